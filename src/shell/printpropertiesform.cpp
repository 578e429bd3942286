// The print dialog over the print properties frame.
#include "shell/printpropertiesform.h"

#include <QPushButton>
#include <QVBoxLayout>

#include "formats/customformfile.h"
#include "formats/printerdevice.h"
#include "foundation/messages.h"
#include "shell/printpropertiesframe.h"

TfrmPrintProperties::TfrmPrintProperties(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmPrintProperties"));
  setWindowTitle(QStringLiteral("Stampa"));
  framePrintProperties = new TSPrintPropertiesFrame(ClientArea());
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(framePrintProperties);
  // Apply closes the dialog here, without printing.
  disconnect(pbApply, &QPushButton::clicked, this, nullptr);
  connect(pbApply, &QPushButton::clicked, this, [this] { pbApplyClick(); });
}

int TfrmPrintProperties::Open(TSCustomFormFile& ACustomFormFile, TSReportKind AReportKind) {
  FCustomFormFile = &ACustomFormFile;
  FPrintPrefs = &ACustomFormFile.GetPrintPrefs(AReportKind);
  FIsPersistent = FPrintPrefs->IsPersistent();
  // The backup comes before the printer's values: Cancel gives the prefs back as they were.
  BackupObject(FPrintPrefs);
  TSPrinterDevice& device = GlobalPrinterDevice();
  // Prefs nobody set show the driver's defaults.
  if (!FPrintPrefs->IsCustom()) device.Printer.LinkDriver(FPrintPrefs);
  device.LinkPrintPrefs(FPrintPrefs, false);
  // Only the user's changes count as changes: an unchanged Ok answers mrIgnore.
  FLinkedPrintPrefs = FPrintPrefs->CopyToClipboardFile();
  framePrintProperties->Link(FPrintPrefs);
  setProperty("helpContext", AReportKind == TSReportKind::rkChart ? 5200 : 5100);
  return ShowModal();
}

bool TfrmPrintProperties::IsChangedFromBackup() {
  return FPrintPrefs && FPrintPrefs->IsPersistent() != FIsPersistent;
}

int TfrmPrintProperties::GetOkModalResult() {
  int result = TfrmDesignForm::GetOkModalResult();
  if (result == TSModalResult::mrOk && !IsChangedFromBackup() && FPrintPrefs && FLinkedPrintPrefs &&
      FPrintPrefs->CopyToClipboardFile()->IsEqual(*FLinkedPrintPrefs))
    result = TSModalResult::mrIgnore;
  if (result == TSModalResult::mrOk && FPrintPrefs) {
    FPrintPrefs->SetState(TSObjectState::osModified, true);
    if (FPrintPrefs->IsPersistent() || IsChangedFromBackup()) FCustomFormFile->SetModified(true);
  }
  return result;
}

void TfrmPrintProperties::pbApplyClick() {
  try {
    if (!Apply()) return;
    GetOkModalResult();
    SetModalResult(TSModalResult::mrClose);
  } catch (const std::exception& e) {
    NotifyException(e);
  }
}
