// TSNumberEdit, a single-line edit for a text, an integer or a decimal number: keys are
// filtered as they are typed, the text is parsed on every change and kept in range, and
// focus changes pad, normalise and write back a bound variable.
#pragma once

#include <QLineEdit>
#include <QVariant>

#include <functional>
#include <variant>

#include "foundation/enumeration.h"
#include "foundation/types.h"

TS_ENUM(TEditTypes, etString = 0, etInteger = 1, etFloat = 2)

class TSNumberEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TSNumberEdit(QWidget* AParent = nullptr);

  Qt::Alignment Alignment = Qt::AlignRight;
  TEditTypes EditType = TEditTypes::etInteger;
  qint32 ValueInteger = 0;
  double ValueFloat = 0;
  double ValueMin = 0;
  double ValueMax = 0;
  bool CheckMaxMin = true;
  bool AllowNegative = false;
  int EditPrecision = 0;
  int EditLengthAlign = 0;
  QChar EditKeyByTab = QChar(9);
  bool FirstCharUpper = false;
  QString FirstCharUpList = QStringLiteral(" (");
  TColor ColorOnFocus;
  TColor ColorOnNotFocus;
  TColor FontColorOnFocus;
  TColor FontColorOnNotFocus;
  int WidthOnFocus = 0;
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  std::function<void()> OnChange;

  QString TextAtEnter;
  QString TxtConvert;

  void SetAlignment(Qt::Alignment AAlignment);
  // A null value empties the text without OnChange; numbers go through SetInteger or SetFloat.
  void SetValue(const QVariant& AValue);
  void SetInteger(qint32 AValue);
  void SetFloat(double AValue);
  // Binds a variable (not owned), read when the focus arrives and written when it leaves.
  void BindInteger(qint32* AData) { FPtrToData = AData; }
  void BindFloat(double* AData) { FPtrToData = AData; }
  void BindString(QString* AData) { FPtrToData = AData; }
  void Unbind() { FPtrToData = std::monostate(); }
  // Shows the bound variable.
  void Update();
  void SetTextSilently(const QString& AText);

  // The texts of the two range messages.
  static QString IntegerRangeMessage();
  static QString ConversionMessage();

 protected:
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;

 private:
  // Filters one typed character; a null character means the key is refused.
  QChar FilterKey(QChar AKey);
  void TextChange();
  void ApplyColors(TColor ABackground, TColor AFont);
  QChar DecimalSeparator() const;
  QString FloatText(double AValue) const;
  static QString MoveMinusToFront(const QString& AText);

  bool FChanging = false;
  bool FSilent = false;
  bool FModified = false;
  int FWidth = 0;
  QChar FDecimal;
  std::variant<std::monostate, qint32*, double*, QString*> FPtrToData;
};
