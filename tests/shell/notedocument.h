// A real document file class for the shell's tests, holding one note, and the least
// document window over it: a frame that switches pages as it is told.
#pragma once

#include <memory>

#include "formats/customformfile.h"
#include "foundation/tagfile.h"
#include "gui/frame.h"
#include "shell/customform.h"
#include "shell/formfiledocument.h"

namespace ulmaro::test {

class TSNoteFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSNoteFile, TSCustomFormFile)

 public:
  TSNoteFile() { ResetPermissions(); }
  QString Note;
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag != 7777) return inherited::ReadTag(ATagFile, AFileTag);
    Note = ATagFile.NextString();
    return true;
  }
  void WriteTags(TSTagFile& ATagFile) const override {
    ATagFile.AppendString(7777, Note);
    inherited::WriteTags(ATagFile);
  }
};

class TSNoteFrame : public TSCustomFrame {
 public:
  void SetPageMode(TSPageMode APageMode) override { FPageMode = APageMode; }
};

class TfrmNoteWindow : public TfrmCustom {
 public:
  explicit TfrmNoteWindow(std::unique_ptr<TSCustomFormDocument> ADocument)
      : TfrmCustom(std::move(ADocument)), FFrame(new TSNoteFrame) {
    FFrame->CustomFormFile = CustomFormFile();
    setWidget(FFrame);
  }
  TSCustomFrame* GetCustomFrame() const override { return FFrame; }
  TSCustomFormFile& File() const { return static_cast<TSFormFileDocument*>(CustomFormFile())->File(); }
  // The note of a note document.
  TSNoteFile& Note() const { return static_cast<TSNoteFile&>(File()); }

 protected:
  bool InternalOpen() override { return true; }

 private:
  TSNoteFrame* FFrame;
};

// Document windows are note windows while it lives.
struct TSNoteWindows {
  TSNoteWindows() {
    SetCustomFormCreator([](std::unique_ptr<TSCustomFormDocument> ADocument) -> TfrmCustom* {
      return new TfrmNoteWindow(std::move(ADocument));
    });
  }
  ~TSNoteWindows() { SetCustomFormCreator(nullptr); }
};

}  // namespace ulmaro::test
