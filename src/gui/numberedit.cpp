// The number edit's key filter, change handling and focus steps.
#include "gui/numberedit.h"

#include <QFocusEvent>
#include <QKeyEvent>

#include <cmath>
#include <limits>

#include "foundation/color.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"

namespace {
constexpr TColor clWindow = clSystemColor | 5;
constexpr TColor clWindowText = clSystemColor | 8;
constexpr int NoMaxLength = 32767;  // QLineEdit's default: no limit set

QString KeepOnly(const QString& AText, QStringView AAllowed) {
  QString result;
  for (const QChar c : AText)
    if (AAllowed.contains(c)) result += c;
  return result;
}

// The integer part, or 0 when it does not fit an integer.
qint32 TruncToInt(double AValue) {
  const double t = std::trunc(AValue);
  // The test is negated so that NaN, which fails both comparisons, also gives 0; casting a value
  // outside the range would be undefined.
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) return 0;
  return static_cast<qint32>(t);
}
}  // namespace

TSNumberEdit::TSNumberEdit(QWidget* AParent)
    : QLineEdit(AParent),
      ColorOnFocus(clWindow),
      ColorOnNotFocus(clWindow),
      FontColorOnFocus(clWindowText),
      FontColorOnNotFocus(clWindowText),
      FDecimal(DecimalSeparator()) {
  QLineEdit::setAlignment(Alignment);
  // textChanged comes for typed and program-set text alike, textEdited only for the user's edits,
  // so setText from the code never sets FModified.
  connect(this, &QLineEdit::textChanged, this, &TSNumberEdit::TextChange);
  connect(this, &QLineEdit::textEdited, this, [this] { FModified = true; });
}

QString TSNumberEdit::IntegerRangeMessage() { return QStringLiteral("Range Max. : -2147483647 <-> 2147483647"); }

QString TSNumberEdit::ConversionMessage() {
  return QStringLiteral("Range Max. :\n - Integer : -2147483647 <-> 2147483647\n - Float   : 5.0e-324 <-> 1.7e+308");
}

void TSNumberEdit::SetAlignment(Qt::Alignment AAlignment) {
  Alignment = AAlignment;
  QLineEdit::setAlignment(AAlignment);
}

QChar TSNumberEdit::DecimalSeparator() const { return UserFormatSettings().DecimalSeparator; }

QString TSNumberEdit::FloatText(double AValue) const { return FloatToStr(AValue, UserFormatSettings()); }

// setText runs TextChange before it returns, which still parses the text but holds OnChange back
// while FSilent is set. The old flag is put back, so a nested call does not end the silence of an
// outer one.
void TSNumberEdit::SetTextSilently(const QString& AText) {
  // Restored by the scope, whatever setting the text does.
  struct Silence {
    bool& Flag;
    bool Old;
    ~Silence() { Flag = Old; }
  } silence{FSilent, FSilent};
  FSilent = true;
  FModified = false;
  setText(AText);
}

void TSNumberEdit::SetInteger(qint32 AValue) {
  if (EditType == TEditTypes::etInteger) SetTextSilently(QString::number(AValue));
}

void TSNumberEdit::SetFloat(double AValue) {
  if (EditType == TEditTypes::etFloat) SetTextSilently(FloatText(AValue));
}

void TSNumberEdit::SetValue(const QVariant& AValue) {
  if (AValue.isNull()) {
    SetTextSilently(QString());
  } else if (EditType == TEditTypes::etInteger) {
    SetInteger(AValue.toInt());
  } else if (EditType == TEditTypes::etFloat) {
    SetFloat(AValue.toDouble());
  }
  // A bound variable of the matching type has the last word, because Update shows it over the
  // value just set.
  Update();
}

void TSNumberEdit::Update() {
  if (auto* data = std::get_if<QString*>(&FPtrToData)) {
    if (EditType == TEditTypes::etString) setText(**data);
  } else if (auto* data = std::get_if<qint32*>(&FPtrToData)) {
    if (EditType == TEditTypes::etInteger) setText(QString::number(**data));
  } else if (auto* data = std::get_if<double*>(&FPtrToData)) {
    if (EditType == TEditTypes::etFloat) setText(FloatToStr(**data, UserFormatSettings()));
  }
  update();
}

// Takes the first minus behind the first character to the front: "12-" and "1-2" both become
// "-12", while "-12" stays as it is.
QString TSNumberEdit::MoveMinusToFront(const QString& AText) {
  const qsizetype minus = AText.indexOf(u'-', 1);
  if (minus < 1) return AText;
  if (minus == AText.size() - 1) return u'-' + AText.left(minus);
  return u'-' + AText.left(minus) + AText.mid(minus + 1);
}

QChar TSNumberEdit::FilterKey(QChar AKey) {
  const QString current = text();
  if (AKey == u'\x1b') {
    if (current == TextAtEnter) return AKey;  // nothing to undo: the form may use Escape
    // The null result uses the key up; a following Escape, finding the text restored, is handed
    // on.
    SetTextSilently(TextAtEnter);
    return QChar();
  }
  switch (EditType) {
    case TEditTypes::etInteger: {
      // The longest integer with a sign, -2147483647, has 11 characters. A limit the owner set is
      // left alone.
      if ((current.contains(u'-') || AKey == u'-') && maxLength() == NoMaxLength) setMaxLength(11);
      if (AKey == u'\b' || AKey == u'\r' || AKey.isDigit()) return AKey;
      if (AKey == u'-' && !current.contains(u'-')) return AKey;
      return QChar();
    }
    case TEditTypes::etFloat: {
      if (AKey == u'\b' || AKey == u'\r' || AKey.isDigit()) return AKey;
      if (AKey == u'-') return current.contains(u'-') ? QChar() : AKey;
      // Comma and point both give the user's decimal separator, and a second one of either kind is
      // refused.
      if (AKey == u',' || AKey == u'.') {
        if (current.contains(u',') || current.contains(u'.')) return QChar();
        return DecimalSeparator();
      }
      return QChar();
    }
    case TEditTypes::etString: {
      if (!FirstCharUpper) return AKey;
      // The last character of the text counts, not the one before the cursor: with the default
      // list, a letter typed after "New " becomes upper case, as does one that replaces the whole
      // text.
      const bool allSelected = !current.isEmpty() && selectedText() == current;
      if (current.isEmpty() || allSelected || FirstCharUpList.contains(current.back())) return AKey.toUpper();
      return AKey;
    }
  }
  return AKey;
}

void TSNumberEdit::keyPressEvent(QKeyEvent* AEvent) {
  const QString typed = AEvent->text();
  if (typed.size() != 1) {
    QLineEdit::keyPressEvent(AEvent);
    return;
  }
  const QChar key = typed.front();
  if (key == EditKeyByTab) {
    focusNextChild();
    return;
  }
  if (key == u'-' && !AllowNegative) return;
  // Other control characters (the shortcuts for copy, paste, select all) keep their
  // meaning; the change handling cleans whatever they bring in.
  if (key.unicode() < 32 && key != u'\x1b' && key != u'\b' && key != u'\r') {
    QLineEdit::keyPressEvent(AEvent);
    return;
  }
  const QChar filtered = FilterKey(key);
  // Returning without ignore() leaves the event accepted, so a refused key does not travel on to
  // the parent.
  if (filtered.isNull()) return;
  if (filtered == u'\x1b') {
    AEvent->ignore();
    return;
  }
  if (filtered == key) {
    QLineEdit::keyPressEvent(AEvent);
    return;
  }
  // The edit inserts the event's text, so a changed character needs a new event; key code and
  // modifiers stay the same.
  QKeyEvent replaced(AEvent->type(), AEvent->key(), AEvent->modifiers(), QString(filtered));
  QLineEdit::keyPressEvent(&replaced);
}

// Parses the text into ValueInteger and ValueFloat. A setText in here calls the method again
// before it returns, so those branches return at once and leave OnChange to the inner call.
void TSNumberEdit::TextChange() {
  auto raiseChange = [this] {
    if (OnChange && !FSilent) OnChange();
  };
  const QString current = text();
  if (EditType == TEditTypes::etString || current.isEmpty()) {
    raiseChange();
    return;
  }
  const bool isInteger = EditType == TEditTypes::etInteger;
  if (KeepOnly(current, isInteger ? u"+-0123456789" : u"+,-.0123456789").isEmpty()) return;
  ValueFloat = 0;
  ValueInteger = 0;
  // Pasted text loses what cannot belong to a number: "1 200" becomes "1200".
  const QString cleaned = KeepOnly(current, u",-.0123456789");
  if (cleaned != current) {
    // The change handling runs again on the cleaned text and finishes there.
    setText(cleaned);
    return;
  }
  // A lone minus is the start of a number: both values stay 0, and neither a message nor OnChange
  // comes yet.
  if (current == u"-") return;
  TxtConvert = MoveMinusToFront(current);
  const TFormatSettings& settings = UserFormatSettings();
  bool converted = true;
  if (isInteger) {
    // Read as a double first, so that 3000000000 gets the range message and not the conversion
    // message.
    double wide = 0;
    converted = TryStrToFloat(TxtConvert, wide, settings);
    if (converted && (wide > 2147483647.0 || wide < -2147483647.0)) {
      ShowMessageBox(IntegerRangeMessage(), {}, {}, TSMsgFlag::OK);
      ValueInteger = 0;
    } else if (converted) {
      // ValueFloat is read from the same digits with a decimal part added, "12" as "12.0" where
      // the point is the separator, because the range checks use it for integer edits too.
      converted = TryStrToInt(TxtConvert, ValueInteger) &&
                  TryStrToFloat(TxtConvert + settings.DecimalSeparator + u'0', ValueFloat, settings);
    }
  } else {
    converted = TryStrToFloat(TxtConvert, ValueFloat, settings) && std::isfinite(ValueFloat);
    if (converted) ValueInteger = TruncToInt(ValueFloat);
  }
  if (!converted) {
    ShowMessageBox(ConversionMessage(), {}, {}, TSMsgFlag::OK);
    ValueInteger = 0;
    ValueFloat = 0;
    raiseChange();
    return;
  }
  // Only the maximum acts during typing; with a minimum of 10, the first digit of 15 would already
  // be too low, so the minimum waits for focusOutEvent. With a maximum of 10.5, an entry of 10.7
  // becomes 10 and one of 12.7 becomes 10.5.
  if (CheckMaxMin && ValueFloat > ValueMax) {
    // The integer part is what is clamped, for decimal edits too.
    ValueFloat = std::max(std::min(double(ValueInteger), ValueMax), ValueMin);
    ValueInteger = TruncToInt(ValueFloat);
    const QString clamped = FloatText(ValueFloat);
    if (clamped != current) {
      // The value now lies within the limits, so focusOutEvent need not check it again.
      FModified = false;
      setText(clamped);
      return;
    }
  }
  raiseChange();
}

void TSNumberEdit::ApplyColors(TColor ABackground, TColor AFont) {
  QPalette p = palette();
  p.setColor(QPalette::Base, ColorToQColor(ABackground));
  p.setColor(QPalette::Text, ColorToQColor(AFont));
  setPalette(p);
}

void TSNumberEdit::focusInEvent(QFocusEvent* AEvent) {
  QLineEdit::focusInEvent(AEvent);
  if (EditType == TEditTypes::etFloat && maxLength() == NoMaxLength) setMaxLength(16);
  ApplyColors(ColorOnFocus, FontColorOnFocus);
  TextAtEnter = text();
  if (WidthOnFocus > 0) {
    FWidth = width();
    resize(WidthOnFocus, height());
  }
  if (!std::holds_alternative<std::monostate>(FPtrToData)) Update();
  if (OnEnter) OnEnter();
}

// The order matters: the range check comes first, then padding, sign and decimals reshape the
// text, each through setText and so through TextChange. The bound variable is written last and
// gets the values parsed from the final text.
void TSNumberEdit::focusOutEvent(QFocusEvent* AEvent) {
  QLineEdit::focusOutEvent(AEvent);
  if (CheckMaxMin && FModified) {
    // An emptied edit gets its last parsed value back, limited to the range.
    if (text().trimmed().isEmpty() || ValueFloat < ValueMin || ValueFloat > ValueMax) {
      ValueFloat = std::max(std::min(ValueFloat, ValueMax), ValueMin);
      ValueInteger = TruncToInt(ValueFloat);
      FModified = false;
      setText(FloatText(ValueFloat));
    }
  }
  ApplyColors(ColorOnNotFocus, FontColorOnNotFocus);
  if (WidthOnFocus > 0) resize(FWidth, height());
  // Padding can put zeros before a sign: with a length of 4, "-5" becomes "00-5", which the next
  // step turns into "-005".
  if (EditType == TEditTypes::etInteger && EditLengthAlign > 0 && text().size() < EditLengthAlign)
    setText(text().rightJustified(EditLengthAlign, u'0'));
  if (EditType != TEditTypes::etString) {
    const QString normal = MoveMinusToFront(text());
    if (normal != text()) setText(normal);
  }
  // Decimals are cut, not rounded: with a precision of 2 and the point as separator, "3.149"
  // becomes "3.14", "7" becomes "7.00" and an empty text "0.00".
  if (EditType == TEditTypes::etFloat && EditPrecision > 0) {
    QString t = text().isEmpty() ? QStringLiteral("0") : text();
    FDecimal = DecimalSeparator();
    const qsizetype at = t.indexOf(FDecimal);
    if (at >= 0)
      t = t.left(at + 1) + t.mid(at + 1, EditPrecision).leftJustified(EditPrecision, u'0');
    else
      t += FDecimal + QString(EditPrecision, u'0');
    if (t != text()) setText(t);
  }
  if (auto* data = std::get_if<qint32*>(&FPtrToData)) {
    if (EditType == TEditTypes::etInteger) **data = ValueInteger;
  } else if (auto* data = std::get_if<double*>(&FPtrToData)) {
    if (EditType == TEditTypes::etFloat) **data = ValueFloat;
  } else if (auto* data = std::get_if<QString*>(&FPtrToData)) {
    if (EditType == TEditTypes::etString) **data = text();
  }
  if (OnExit) OnExit();
}
