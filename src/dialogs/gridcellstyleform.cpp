// The cell style dialog of a response sheet.
#include "dialogs/gridcellstyleform.h"

#include <QPushButton>

#include "designer/responsesheetframe.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/gridcellstyleframe.h"
#include "foundation/gridcellstyle.h"

TfrmGridCellStyle::TfrmGridCellStyle(QWidget* AParent) : TfrmGridCellStyleForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto cella"));
  setProperty("helpContext", 4000);
  frameGridCellStyle = new TSGridCellStyleFrame(ClientArea());
  frameGridCellStyle->setObjectName(QStringLiteral("frameGridCellStyle"));
  FillClientArea(*this, frameGridCellStyle);
  // Each change shows on the sheet at once, so there is nothing left for an Apply button.
  frameGridCellStyle->OnChange = [this](TSPrefsFrame*) { pbApplyClick(); };
  SetCanApply(false);
}

void TfrmGridCellStyle::InternalOpenGridCellStyle(QWidget* APaintBox, TSGridCellStyle* AGridCellStyle) {
  FPaintBox = APaintBox;
  fGridCellStyle = AGridCellStyle;
  BackupObject(AGridCellStyle);
  frameGridCellStyle->Link(AGridCellStyle);
}

void TfrmGridCellStyle::InternalApply() {
  if (fGridCellStyle) frameGridCellStyle->Apply(*fGridCellStyle);
}

bool TfrmGridCellStyle::NeedsApplication() {
  // The base keeps the applied images current; the sheet is refreshed every time.
  TfrmGridCellStyleForm::NeedsApplication();
  return true;
}

void TfrmGridCellStyle::PrepareApplication() {
  // The sheet look prepares the painters again, this style's among them.
  if (FResponseSheetFrame) FResponseSheetFrame->ApplySheetLook();
}

void TfrmGridCellStyle::UpdateSheet() {
  if (FPaintBox) FPaintBox->update();
}

void InstallGridCellStyleForm() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmGridCellStyle"), [] { return std::make_unique<TfrmGridCellStyle>(); });
}
