// The spin edit: partner bounds follow the value, silent initialisation, clamped reads.
#include "gui/spinedit.h"

#include <QLineEdit>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <cmath>

// Both ways of changing the value reach ValueStep, through valueChanged or straight from
// InitValue, and it makes the value the lower partner's maximum and the upper partner's minimum.
// Linking alone moves no bound; the next value change does. Typing sets FModified, which
// focusOutEvent turns into one ChangeValue signal.
TSSpinEdit::TSSpinEdit(QWidget* AParent) : QDoubleSpinBox(AParent) {
  setDecimals(0);
  setKeyboardTracking(true);
  connect(this, &QDoubleSpinBox::valueChanged, this, &TSSpinEdit::ValueStep);
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { FModified = true; });
}

void TSSpinEdit::ValueStep(double AValue) {
  if (FLowerSpinEdit) FLowerSpinEdit->setMaximum(AValue);
  if (FUpperSpinEdit) FUpperSpinEdit->setMinimum(AValue);
}

// Text that does not parse falls back to value(). With a range of 5 to 100, a half-typed 2 reads
// as 5.
int TSSpinEdit::AsInteger() const {
  bool ok = false;
  double value = locale().toDouble(cleanText(), &ok);
  if (!ok) value = this->value();
  if (value < minimum()) return int(std::lround(minimum()));
  if (value > maximum()) return int(std::lround(maximum()));
  return int(std::lround(value));
}

void TSSpinEdit::InitValue(int AValue) {
  const QSignalBlocker blocker(this);
  setValue(AValue);
  // The partners follow even though nobody is told of the change.
  ValueStep(value());
  FModified = false;
}

void TSSpinEdit::SetValues(double AMinimum, double AMaximum, double AValue) {
  setMinimum(AMinimum);
  setMaximum(AMaximum);
  setValue(AValue);
}

void TSSpinEdit::focusOutEvent(QFocusEvent* AEvent) {
  if (cleanText().trimmed().isEmpty()) setValue(minimum());
  if (FModified) {
    FModified = false;
    Q_EMIT ChangeValue();
  }
  QDoubleSpinBox::focusOutEvent(AEvent);
}

void TSSpinEdit::wheelEvent(QWheelEvent* AEvent) {
  if (!UseMouseWheel) {
    // An ignored wheel event goes on to the parent, so a surrounding scroll area can still scroll.
    AEvent->ignore();
    return;
  }
  QDoubleSpinBox::wheelEvent(AEvent);
}
