// TSFormFileDocument: a query or package document file as the document of a window: the
// window's questions about path, marks, captions and saving go to the file it owns.
#pragma once

#include <memory>

#include "formats/customformfile.h"
#include "shell/customdocument.h"

class TSFormFileDocument : public TSCustomFormDocument {
 public:
  explicit TSFormFileDocument(std::unique_ptr<TSCustomFormFile> AFile);
  ~TSFormFileDocument() override;

  TSCustomFormFile& File() const { return *FFile; }

  bool CanDesign() const override { return FFile->CanDesign(); }
  void SetModified(bool AValue) override { FFile->SetModified(AValue); }
  TSCustomFileKind Kind() const override { return FFile->Kind(); }
  QString FilePath() const override { return FFile->GetFilePath(); }
  bool Modified() const override { return FFile->Modified(); }
  bool Readonly() const override { return FFile->Readonly(); }
  bool Legacy() const override { return FFile->Flags.Contains(TSCustomFileFlag::cffLegacy); }
  void SetLegacy(bool AValue) override { FFile->Flags.Set(TSCustomFileFlag::cffLegacy, AValue); }
  bool Unwritten() const override { return FFile->States.Contains(TSObjectState::osUnwritten) || Modified(); }
  QString FormCaption() const override { return FFile->GetFormCaption(); }
  QString Description() const override { return FFile->GetDescription(); }
  QString InitialDir() const override { return FFile->InitialDir(); }
  TSDatamart* GetDatamart() const override { return FFile->GetDatamart(); }
  bool SaveToFile(const QString& APath) override { return FFile->SaveToFile(APath); }
  // Closes the document's content and gives up the file lock.
  void Close() override;
  TSCustomFormFile* FormFile() const override { return FFile.get(); }

 private:
  std::unique_ptr<TSCustomFormFile> FFile;
};
