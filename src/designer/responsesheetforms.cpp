// The response-sheet dialog bases and the table of their makers.
#include "designer/responsesheetforms.h"

#include <QHash>

#include "designer/responsesheetframe.h"
#include "foundation/messages.h"

namespace {

// The table is a local static, built on the first call, so a registration made during another
// file's static initialization still finds it constructed.
QHash<QString, TSResponseSheetDialogMaker>& ResponseSheetDialogMakers() {
  static QHash<QString, TSResponseSheetDialogMaker> makers;
  return makers;
}

}  // namespace

// UpdateSheet runs first because it may add the actions read below; it runs even without a frame,
// and then nothing is redrawn.
void TfrmResponseSheetForm::UpdateApplication() {
  TSWaitScope wait(true);
  UpdateSheet();
  if (!FResponseSheetFrame) return;
  // Reopening wins: with both actions in the set, the frame gets UpdateSheet(true); with
  // rsuaUpdateSheet alone, UpdateSheet(false).
  const bool reopen = FResponseSheetUpdateActions.Contains(TSResponseSheetUpdateAction::rsuaReopenSheet);
  if (reopen || FResponseSheetUpdateActions.Contains(TSResponseSheetUpdateAction::rsuaUpdateSheet))
    FResponseSheetFrame->UpdateSheet(reopen);
  else
    FResponseSheetFrame->UpdateView();
}

int TfrmSheetObjectForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) {
  FResponseSheetFrame = AResponseSheetFrame;
  FSheetObject = ASheetObject;
  InternalOpenSheetObject(AResponseSheetFrame, ASheetObject);
  return ShowModal();
}

// Only adds to the set, so a rsuaReopenSheet already there stays and still forces the reopen.
void TfrmSheetObjectForm::UpdateSheet() {
  FResponseSheetUpdateActions.Include(TSResponseSheetUpdateAction::rsuaUpdateSheet);
}

// The level goes only to the hook; a dialog that needs it later must keep it itself.
int TfrmLevelForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSLevel* ALevel) {
  FResponseSheetFrame = AResponseSheetFrame;
  InternalOpenLevel(AResponseSheetFrame, ALevel);
  return ShowModal();
}

// A second maker under the same name replaces the first.
void RegisterResponseSheetDialog(const QString& AClassName, TSResponseSheetDialogMaker AMaker) {
  if (AMaker)
    ResponseSheetDialogMakers().insert(AClassName, std::move(AMaker));
  else
    ResponseSheetDialogMakers().remove(AClassName);
}

QStringList ResponseSheetDialogClasses() {
  // QHash keeps no order, hence the sort.
  QStringList names = ResponseSheetDialogMakers().keys();
  names.sort();
  return names;
}

// The lookup adds no entry for an unknown name; the caller owns the dialog.
std::unique_ptr<TfrmResponseSheetFrameForm> CreateResponseSheetDialog(const QString& AClassName) {
  const auto it = ResponseSheetDialogMakers().constFind(AClassName);
  return it == ResponseSheetDialogMakers().constEnd() ? nullptr : (*it)();
}

int TfrmAlarmOptionForm::Open(TSResponseSheetFrame* AResponseSheetFrame, TSQuantityColumn* AQuantityColumn,
                              TSSheetStyle* ASheetStyle) {
  FResponseSheetFrame = AResponseSheetFrame;
  InternalOpenAlarmOption(AResponseSheetFrame, AQuantityColumn, ASheetStyle);
  return ShowModal();
}

// The hook gets no frame argument, so the field is set before it runs.
int TfrmGridCellStyleForm::Open(TSResponseSheetFrame* AResponseSheetFrame, QWidget* APaintBox,
                                TSGridCellStyle* AGridCellStyle) {
  FResponseSheetFrame = AResponseSheetFrame;
  InternalOpenGridCellStyle(APaintBox, AGridCellStyle);
  return ShowModal();
}
