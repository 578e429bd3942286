// The base of the chart element frames: the enable pass that a visibility check box
// drives through embedded frames, the binding of option check boxes to the members of an
// enumeration by their names, and the small builders the dialogs share.
#pragma once

#include <QCheckBox>

class QGroupBox;
class TfrmInputForm;

#include "foundation/enumeration.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"

// A control's Tag, an integer property of the control (0 when never set).
int ControlTag(const QWidget* AControl);
void SetControlTag(QWidget* AControl, int ATag);

class TSChartElementFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSChartElementFrame(QWidget* AParent = nullptr);

  // The check box whose state governs the rest of the frame: the frame's own "cbVisible"
  // while it is not hidden, else none.
  virtual QCheckBox* GetVisibleCheckBox() const;
  // The frame's own rules for controls that depend on others; run at the end of every pass.
  virtual void UpdateControlsState() {}

  // Fills the controls from the linked object, then runs the enable pass.
  void UpdateControls();
  // Enables or disables the frame and runs the pass with the new state.
  void SetEnabled(bool AEnabled);
  // The enable pass, asked to take ARequested (see the .cpp for the walk).
  void UpdateEnabledState(bool ARequested);

 protected:
  // A child's change event: reruns the pass unless the controls are being filled, then
  // raises OnChange.
  void VisibleChanged();

 private:
  void WalkControls(QWidget* AContainer, QCheckBox* ACheckBox, bool AFrameFlag, bool AContentFlag);
};

// A check box or radio button with its caption, named as the option binding and the tests
// find it.
template <class TButton>
TButton* NewNamedButton(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* button = new TButton(ACaption, AParent);
  button->setObjectName(QLatin1String(AName));
  return button;
}

// A group box named AName with its caption, holding AContent (when given) as its only child.
QGroupBox* NewFrameGroup(QWidget* AParent, const char* AName, const QString& ACaption, QWidget* AContent);

// AContent over the whole of the dialog's client area, edge to edge: the body of a dialog
// that is one frame or one page control.
void FillClientArea(TfrmInputForm& AForm, QWidget* AContent);

// Option check boxes: every check box below AContainer whose name begins with "cb" names
// the member APrefix + the rest of its name. The member's ordinal becomes the box's Tag
// (-1 when no member has that name) and the box is checked when the set holds it.
template <TSEnumeration E>
void LinkOptionCheckBoxes(QWidget* AContainer, const QString& APrefix, const TSSet<E>& AOptions);
// Clears the set and adds the member of every checked box whose Tag names one (0 to 7, the
// bits an option set is stored in); a box with Tag -1 never changes the set.
template <TSEnumeration E>
void ApplyOptionCheckBoxes(QWidget* AContainer, TSSet<E>& AOptions);

// ---- templates

// The check boxes below AContainer whose names begin with "cb", in creation order.
QList<QCheckBox*> OptionCheckBoxes(QWidget* AContainer);

template <TSEnumeration E>
void LinkOptionCheckBoxes(QWidget* AContainer, const QString& APrefix, const TSSet<E>& AOptions) {
  for (QCheckBox* box : OptionCheckBoxes(AContainer)) {
    const auto member = EnumFromName<E>(APrefix + box->objectName().mid(2));
    SetControlTag(box, member ? Ord(*member) : -1);
    SetCheckedSilent(box, member && AOptions.Contains(*member));
  }
}

template <TSEnumeration E>
void ApplyOptionCheckBoxes(QWidget* AContainer, TSSet<E>& AOptions) {
  AOptions.Clear();
  for (QCheckBox* box : OptionCheckBoxes(AContainer)) {
    const int tag = ControlTag(box);
    if (box->isChecked() && tag >= 0 && tag <= 7 && IsEnumValue<E>(tag)) AOptions.Include(static_cast<E>(tag));
  }
}
