// The bases of the response-sheet dialogs: TfrmResponseSheetForm rebuilds or refreshes the
// sheet after an Apply, TfrmSheetObjectForm edits one sheet object; and the table of
// dialog makers by class name through which the frame's launchers create the dialogs, so
// that each dialog registers itself where it is built.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "foundation/enumeration.h"
#include "gui/designform.h"

class TSLevel;
class TSSheetObject;

TS_ENUM(TSResponseSheetUpdateAction, rsuaReopenSheet, rsuaUpdateSheet)
using TSResponseSheetUpdateActions = TSSet<TSResponseSheetUpdateAction>;

class TfrmResponseSheetForm : public TfrmResponseSheetFrameForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetFrameForm::TfrmResponseSheetFrameForm;

  TSResponseSheetUpdateActions ResponseSheetUpdateActions() const { return FResponseSheetUpdateActions; }
  // After an Apply: the dialog chooses its update actions (UpdateSheet), then the frame
  // rebuilds its sheet (reopened for rsuaReopenSheet) or only updates its view.
  void UpdateApplication() override;

 protected:
  virtual void UpdateSheet() {}
  TSResponseSheetUpdateActions FResponseSheetUpdateActions;
};

class TfrmSheetObjectForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;

  // Fills the dialog from the frame and the object, then shows it modally.
  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject);
  TSSheetObject* SheetObject() const { return FSheetObject; }

 protected:
  virtual void InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) = 0;
  void UpdateSheet() override;
  TSSheetObject* FSheetObject = nullptr;
};

// A dialog opened on one level of the sheet (the top-mode dialog).
class TfrmLevelForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;

  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSLevel* ALevel);

 protected:
  virtual void InternalOpenLevel(TSResponseSheetFrame* AResponseSheetFrame, TSLevel* ALevel) = 0;
};

// Makes a new dialog of a class; the dialog issues register theirs.
using TSResponseSheetDialogMaker = std::function<std::unique_ptr<TfrmResponseSheetFrameForm>()>;
// Registers (or with an empty maker removes) the maker of a class.
void RegisterResponseSheetDialog(const QString& AClassName, TSResponseSheetDialogMaker AMaker);
// The classes registered, sorted.
QStringList ResponseSheetDialogClasses();
// A new dialog of the class; nullptr while no maker is registered.
std::unique_ptr<TfrmResponseSheetFrameForm> CreateResponseSheetDialog(const QString& AClassName);
// The same as the dialog base a launcher opens it through; nullptr when it is not one.
template <class TForm>
std::unique_ptr<TForm> CreateResponseSheetDialogAs(const QString& AClassName) {
  std::unique_ptr<TfrmResponseSheetFrameForm> form = CreateResponseSheetDialog(AClassName);
  auto* typed = dynamic_cast<TForm*>(form.get());
  if (!typed) return nullptr;
  form.release();
  return std::unique_ptr<TForm>(typed);
}

class QWidget;
class TSGridCellStyle;
class TSQuantityColumn;
class TSSheetStyle;

// The cell style dialog: opened on one cell style of the sheet, with the caller's paint box
// (or none) to repaint after each change.
class TfrmGridCellStyleForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;

  int Open(TSResponseSheetFrame* AResponseSheetFrame, QWidget* APaintBox, TSGridCellStyle* AGridCellStyle);

 protected:
  virtual void InternalOpenGridCellStyle(QWidget* APaintBox, TSGridCellStyle* AGridCellStyle) = 0;
};

// The alarm dialog: opened on a quantity column and its style at the pivot item.
class TfrmAlarmOptionForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;

  int Open(TSResponseSheetFrame* AResponseSheetFrame, TSQuantityColumn* AQuantityColumn, TSSheetStyle* ASheetStyle);

 protected:
  virtual void InternalOpenAlarmOption(TSResponseSheetFrame* AResponseSheetFrame, TSQuantityColumn* AQuantityColumn,
                                       TSSheetStyle* ASheetStyle) = 0;
};

class TSSector;
class TSValue;
class TSSectionOption;
class TSSheetStyleObjectOption;

// The displayed columns dialog: opened on a sector and one of its values.
class TfrmOptionDisplayKindsForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;
  virtual int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSector* ASector, TSValue* AValue) = 0;
};

// The section band kind dialog: opened on a section's option.
class TfrmSectionGridBandKindForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;
  virtual int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSectionOption* ASectionOption) = 0;
};

// The style dialogs of one sheet object: its option and, for a pivot item, the item's option
// (either may be absent), the styles each would show without a style of its own, and whether
// the choice is forced onto the item.
class TfrmSheetStyleObjectOptionForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;
  virtual int Open(TSResponseSheetFrame* AResponseSheetFrame, TSSheetStyleObjectOption* AOption,
                   TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
                   TSSheetStyle* AAutomaticItemSheetStyle, bool AForceItem) = 0;
};

// The same for one cell style (by its Id) of the object's style; AAutomatic: the edited
// option follows the automatic style.
class TfrmSheetStyleObjectOptionGridCellStyleForm : public TfrmResponseSheetForm {
  Q_OBJECT

 public:
  using TfrmResponseSheetForm::TfrmResponseSheetForm;
  virtual int Open(TSResponseSheetFrame* AResponseSheetFrame, int AGridCellStyleId, TSSheetStyleObjectOption* AOption,
                   TSSheetStyleObjectOption* AItemOption, TSSheetStyle* AAutomaticSheetStyle,
                   TSSheetStyle* AAutomaticItemSheetStyle, bool AAutomatic, bool AForceItem) = 0;
};
