// The window document over a document file.
#include "shell/formfiledocument.h"

TSFormFileDocument::TSFormFileDocument(std::unique_ptr<TSCustomFormFile> AFile) : FFile(std::move(AFile)) {
  Q_ASSERT(FFile);  // a window always shows a document
}

TSFormFileDocument::~TSFormFileDocument() = default;

void TSFormFileDocument::Close() {
  FFile->Close();
  FFile->UnlockFile();
}
