// TSSpinEdit, a number box with up and down spinning that can be linked to a lower and
// an upper partner so that a from/to pair stays ordered.
#pragma once

#include <QDoubleSpinBox>
#include <QPointer>

class TSSpinEdit : public QDoubleSpinBox {
  Q_OBJECT

 public:
  explicit TSSpinEdit(QWidget* AParent = nullptr);

  // Links are weak: a destroyed partner is simply gone.
  TSSpinEdit* LowerSpinEdit() const { return FLowerSpinEdit; }
  TSSpinEdit* UpperSpinEdit() const { return FUpperSpinEdit; }
  void SetLowerSpinEdit(TSSpinEdit* AEdit) { FLowerSpinEdit = AEdit; }
  void SetUpperSpinEdit(TSSpinEdit* AEdit) { FUpperSpinEdit = AEdit; }
  bool UseMouseWheel = true;

  // The value shown as an integer, clamped to the range (the text may hold more until
  // the box interprets it).
  int AsInteger() const;
  // Sets the value without raising valueChanged, textChanged or ChangeValue.
  void InitValue(int AValue);
  void SetValues(double AMinimum, double AMaximum, double AValue);

 Q_SIGNALS:
  // The user changed the text, reported when the focus leaves.
  void ChangeValue();

 protected:
  void focusOutEvent(QFocusEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;

 private:
  void ValueStep(double AValue);

  QPointer<TSSpinEdit> FLowerSpinEdit;
  QPointer<TSSpinEdit> FUpperSpinEdit;
  bool FModified = false;
};
