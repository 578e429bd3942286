// The gradient dialog of the gradient frames.
#include "dialogs/chartgradientform.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "dialogs/chartelementframe.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/chartpreviews.h"
#include "formats/chartelements.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

namespace {
// A direction of the style group: the gradient as it is now, turned that way.
class TSGradientDirectionButton : public QToolButton {
 public:
  // AGradient: where the dialog keeps the gradient it edits (set when it opens).
  TSGradientDirectionButton(QWidget* AParent, TSDrawGradient* const* AGradient, TSChartGradientDirection ADirection)
      : QToolButton(AParent), FGradient(AGradient), FDirection(ADirection) {
    setCheckable(true);
    setAutoRaise(true);
    setFixedSize(56, 40);
  }

 protected:
  void paintEvent(QPaintEvent* AEvent) override {
    // The button's own look, with its checked state, is painted first; the sample then goes over
    // its middle.
    QToolButton::paintEvent(AEvent);
    // The dialog's pointer is null until Open sets it, and a button painted before that stays
    // plain.
    if (!*FGradient) return;
    QPainter painter(this);
    // The fixed 56 by 40 button leaves 48 by 32 for the window colour, and the gradient takes 44
    // by 28 inside that, so a border of 2 pixels shows around it.
    const QRect item = rect().adjusted(4, 4, -4, -4);
    painter.fillRect(item, ColorToQColor(clWindow));
    DrawChartGradientItem(painter, item.adjusted(2, 2, -2, -2), **FGradient, FDirection);
  }

 private:
  // Points to the dialog's pointer, not to a gradient: the buttons are built before Open chooses
  // one, and through this they see the choice without being told.
  TSDrawGradient* const* FGradient;
  TSChartGradientDirection FDirection;
};

TSColorPicker* NewGradientColorPicker(QWidget* AParent, const char* AName) {
  auto* picker = new TSColorPicker(AParent);
  picker->setObjectName(QLatin1String(AName));
  return picker;
}
}  // namespace

TfrmChartGradient::TfrmChartGradient(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Sfumatura"));
  SetCanApply(true);
  // Ok always counts as a change: the frame holds the gradient, not a registered object.
  SetOkButtonModalResult(TSModalResult::mrOk);

  gbColors = new QGroupBox(QStringLiteral(" Colori "), ClientArea());
  gbColors->setObjectName(QStringLiteral("gbColors"));
  cpStartColor = NewGradientColorPicker(gbColors, "cpStartColor");
  cpEndColor = NewGradientColorPicker(gbColors, "cpEndColor");
  txtBalance = NewChartSpinEdit(gbColors, "txtBalance", 0, 100);
  cbUseMiddleColor = NewNamedButton<QCheckBox>(gbColors, "cbUseMiddleColor", QStringLiteral("&Utilizza intermedio:"));
  cpMiddleColor = NewGradientColorPicker(gbColors, "cpMiddleColor");
  auto* colors = new QGridLayout(gbColors);
  const std::pair<const char*, QWidget*> rows[] = {
      {"&Iniziale:", cpStartColor}, {"&Finale:", cpEndColor}, {"&Bilanciamento:", txtBalance}};
  int row = 0;
  for (const auto& [caption, control] : rows) {
    auto* label = new QLabel(QString::fromUtf8(caption), gbColors);
    label->setBuddy(control);
    colors->addWidget(label, row, 0);
    colors->addWidget(control, row++, 1, Qt::AlignLeft);
  }
  colors->addWidget(cbUseMiddleColor, row, 0);
  colors->addWidget(cpMiddleColor, row, 1, Qt::AlignLeft);

  gbDirection = new QGroupBox(QStringLiteral(" &Stile "), ClientArea());
  gbDirection->setObjectName(QStringLiteral("gbDirection"));
  DirectionButtons = new QButtonGroup(this);
  DirectionButtons->setExclusive(true);
  auto* directions = new QGridLayout(gbDirection);
  // The direction's ordinal is the button's id in the group, its place in btnDirections and its
  // cell in rows of five: ordinal 7 goes to row 1, column 2. Open and InternalApply rely on this
  // match, and btnDirections must have room for each direction.
  for (TSChartGradientDirection direction : EnumValues<TSChartGradientDirection>()) {
    const int index = Ord(direction);
    auto* button = new TSGradientDirectionButton(gbDirection, &FCustomTeeGradient, direction);
    button->setObjectName(QStringLiteral("btnDirection%1").arg(index));
    DirectionButtons->addButton(button, index);
    directions->addWidget(button, index / 5, index % 5);
    btnDirections[std::size_t(index)] = button;
  }

  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(gbColors);
  layout->addWidget(gbDirection);

  for (TSColorPicker* picker : {cpStartColor, cpEndColor, cpMiddleColor})
    picker->OnChange = [this] { pbApplyClick(); };
  connect(txtBalance, &TSSpinEdit::valueChanged, this, [this] { pbApplyClick(); });
  connect(cbUseMiddleColor, &QCheckBox::clicked, this, [this] {
    EnableColorControls();
    pbApplyClick();
  });
  // idClicked follows the user's clicks and not setChecked, so checking the current direction in
  // Open does not start an Apply.
  connect(DirectionButtons, &QButtonGroup::idClicked, this, [this] { pbApplyClick(); });
}

int TfrmChartGradient::Open(TSChartGradientFrame* AChartGradientFrame) {
  FChartGradientFrame = AChartGradientFrame;
  // The dialog edits the frame's own gradient in place, so each change shows at once. The copy has
  // to be taken here, before an Apply can write to it, for RestoreBackup to have the opening
  // values.
  FCustomTeeGradient = &AChartGradientFrame->CustomGradient();
  FBackupCustomTeeGradient = *FCustomTeeGradient;
  const TSDrawGradient& gradient = *FCustomTeeGradient;
  btnDirections[std::size_t(Ord(gradient.Direction))]->setChecked(true);
  cpStartColor->SetSelectedColor(gradient.StartColor);
  cpEndColor->SetSelectedColor(gradient.EndColor);
  // clNone as the middle colour means that there is none, and InternalApply writes it back for an
  // unchecked box. The picker then starts from silver, which reaches the gradient only once the
  // box is checked.
  SetCheckedSilent(cbUseMiddleColor, gradient.MidColor != clNone);
  cpMiddleColor->SetSelectedColor(gradient.MidColor != clNone ? gradient.MidColor : clSilver);
  txtBalance->InitValue(gradient.Balance);
  EnableColorControls();
  return ShowModal();
}

void TfrmChartGradient::EnableColorControls() {
  const TSChartGradient* linked = FChartGradientFrame ? FChartGradientFrame->ChartGradient() : nullptr;
  // When the linked gradient works out its end colour by itself, the end and middle colours cannot
  // be chosen here; start colour, balance and direction stay open.
  const bool automaticEnd = linked && linked->AutomaticEndColor;
  EnableControl(cpEndColor, !automaticEnd);
  EnableControl(cbUseMiddleColor, !automaticEnd);
  EnableControl(cpMiddleColor, !automaticEnd && cbUseMiddleColor->isChecked());
}

void TfrmChartGradient::InternalApply() {
  if (!FCustomTeeGradient) return;
  TSDrawGradient& gradient = *FCustomTeeGradient;
  gradient.Balance = txtBalance->AsInteger();
  // checkedId is -1 when no button is checked; the gradient then keeps its direction.
  if (const int direction = DirectionButtons->checkedId(); direction >= 0)
    gradient.Direction = static_cast<TSChartGradientDirection>(direction);
  gradient.StartColor = cpStartColor->SelectedColor();
  gradient.EndColor = cpEndColor->SelectedColor();
  gradient.MidColor = cbUseMiddleColor->isChecked() ? cpMiddleColor->SelectedColor() : clNone;
  // The buttons draw from the gradient just changed, so each one is repainted with the new colours
  // and balance, not only the checked one.
  for (QToolButton* button : btnDirections) button->update();
}

void TfrmChartGradient::UpdateApplication() {
  if (FChartGradientFrame) FChartGradientFrame->RefreshControls();
}

void TfrmChartGradient::RestoreBackup() {
  // Copies the values back into the same object, so the frame and the buttons go on using the
  // gradient they already point to.
  if (FCustomTeeGradient) *FCustomTeeGradient = FBackupCustomTeeGradient;
}
