// TfrmDesignForm, the input dialog that edits model objects in place: each registered
// object has a backup image (taken at registration) and an applied image (taken at each
// Apply), so that Apply shows the effect at once, Cancel restores everything and Ok tells
// whether anything changed. TfrmResponseSheetFrameForm and TfrmWorkForm complete it.
#pragma once

#include <memory>
#include <vector>

#include "gui/dialogform.h"

class QPushButton;
class TSClipboardFile;
class TSResponseSheetFrame;
class TSTagFileObject;

class TfrmDesignForm : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmDesignForm(QWidget* AParent = nullptr);
  ~TfrmDesignForm() override;

  QPushButton* pbApply = nullptr;
  bool CanApply() const;
  void SetCanApply(bool AValue);

  // Registers an object (nothing for nullptr or one already registered).
  void BackupObject(TSTagFileObject* AObject);
  void BackupObjects(std::initializer_list<TSTagFileObject*> AObjects);
  void RestoreBackupObject(TSTagFileObject* AObject);
  // Makes the object's current state its applied image (after the dialog committed it).
  void UpdateAppliedObject(TSTagFileObject* AObject);
  void pbApplyClick();
  int RegisteredObjectCount() const { return static_cast<int>(FBackupObjects.size()); }

  virtual void RestoreBackup() {}
  virtual bool IsChangedSinceApplied() { return IsChangedFromBackup(); }
  virtual bool IsChangedFromBackup() { return FOkModalResult == TSModalResult::mrOk; }
  virtual bool IsProtected() { return false; }
  virtual void NotifyProtection() {}

  // Runs at every activation: a protected dialog disables Ok and says so.
  virtual void Activate();
  int GetOkModalResult() override;
  bool NeedsApplication() override;

  // The modal result the Ok button carries by design (mrNone, or mrOk for dialogs that
  // always count as changed).
  void SetOkButtonModalResult(int AResult) { FOkModalResult = AResult; }

 protected:
  TSClipboardFile* GetBackupClipboardFile(const TSTagFileObject* AObject) const;
  bool IsBackupEqual(const TSTagFileObject* AObject) const;
  void RestoreBackupObjects();
  void DoClose(int AResult) override;
  void changeEvent(QEvent* AEvent) override;

 private:
  int IndexOf(const TSTagFileObject* AObject) const;
  void ClearObjects();

  std::vector<std::unique_ptr<TSClipboardFile>> FAppliedClipboardFiles;
  std::vector<std::unique_ptr<TSClipboardFile>> FBackupClipboardFiles;
  std::vector<TSTagFileObject*> FBackupObjects;
  int FOkModalResult = TSModalResult::mrNone;
  // While the protection notice shows, and whether it left the dialog inactive.
  bool FNotifying = false;
  bool FNoticeTookActivation = false;
};

// A design form bound to one response-sheet frame (the chart and sheet option dialogs).
class TfrmResponseSheetFrameForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  using TfrmDesignForm::TfrmDesignForm;
  int Open(TSResponseSheetFrame* AResponseSheetFrame);
  TSResponseSheetFrame* ResponseSheetFrame() const { return FResponseSheetFrame; }

 protected:
  virtual void InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) { Q_UNUSED(AResponseSheetFrame); }
  TSResponseSheetFrame* FResponseSheetFrame = nullptr;
};

// The sizeable base of the work windows (explorer, favourites, trace, pattern editor).
class TfrmWorkForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmWorkForm(QWidget* AParent = nullptr);

 protected:
  void DoShow() override;
};
