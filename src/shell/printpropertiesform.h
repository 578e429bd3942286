// TfrmPrintProperties, the "Stampa" dialog: the print settings a document keeps for one of
// its report kinds, edited in place. Ok and an unchanged Ok both let the caller print
// (mrOk, mrIgnore); "Applica" keeps the settings and closes without printing (mrClose).
#pragma once

#include <memory>

#include "foundation/tagfile.h"
#include "foundation/types.h"
#include "gui/designform.h"

class TSCustomFormFile;
class TSPrintPrefs;
class TSPrintPropertiesFrame;

class TfrmPrintProperties : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmPrintProperties(QWidget* AParent = nullptr);

  TSPrintPropertiesFrame* framePrintProperties = nullptr;

  // Shows the document's print prefs of that report kind; the modal result.
  int Open(TSCustomFormFile& ACustomFormFile, TSReportKind AReportKind);

  // On mrOk the prefs count as changed, and the document too when the prefs are kept with
  // it or the choice to keep them changed.
  int GetOkModalResult() override;
  bool IsChangedFromBackup() override;
  void pbApplyClick();

 private:
  TSCustomFormFile* FCustomFormFile = nullptr;
  bool FIsPersistent = false;
  TSPrintPrefs* FPrintPrefs = nullptr;
  // The prefs once the printer's values are in: Ok counts only the user's changes to them.
  std::unique_ptr<TSClipboardFile> FLinkedPrintPrefs;
};
