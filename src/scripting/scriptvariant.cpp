// Script values: conversions and operators under the variant rules.
#include "scripting/scriptvariant.h"

#include <cmath>
#include <limits>

#include "foundation/formatsettings.h"
#include "foundation/perioddate.h"
#include "foundation/textconvert.h"
#include "foundation/types.h"

namespace {
// Script values are tagged variants, and the code here makes them, converts them and applies the
// script operators to them. Numeric operators and comparisons first turn both operands into a
// TSScriptNumber, work on 64-bit integers when both are integers and on doubles otherwise, and
// wrap the result with a From function. Text is joined or compared directly when both sides are
// textual. Number and date texts, and the extra words for true and false, are read by the format
// settings passed along. What cannot be converted or computed stops the script with EScriptError.
[[noreturn]] void ThrowScriptStringTooLong() { throw EScriptError(QStringLiteral("Stringa troppo lunga")); }
}  // namespace

// The standard string is made from the member Message, as AMessage has already been moved from;
// this needs Message to be declared before FWhat.
EScriptError::EScriptError(QString AMessage) : Message(std::move(AMessage)), FWhat(Message.toStdString()) {}

void ThrowScriptInvalidDate() { throw EScriptError(QStringLiteral("Argomento non valido per comporre una data")); }

TSScriptVariant TSScriptVariant::FromBoolean(bool AValue) {
  TSScriptVariant v;
  v.FType = TSScriptVarType::svBoolean;
  v.FBoolean = AValue;
  return v;
}

TSScriptVariant TSScriptVariant::FromInteger(qint64 AValue) {
  TSScriptVariant v;
  v.FType = TSScriptVarType::svInteger;
  v.FInteger = AValue;
  return v;
}

TSScriptVariant TSScriptVariant::FromDouble(double AValue) {
  TSScriptVariant v;
  v.FType = TSScriptVarType::svDouble;
  v.FDouble = AValue;
  return v;
}

TSScriptVariant TSScriptVariant::FromDate(TDateTime AValue) {
  TSScriptVariant v;
  v.FType = TSScriptVarType::svDate;
  // A date shares the double field with plain numbers, and the type tag alone tells them apart.
  // The range is not checked here but when the date is converted by AsDateTime or AsString.
  v.FDouble = AValue;
  return v;
}

TSScriptVariant TSScriptVariant::FromString(QString AValue) {
  // A string of exactly MaxScriptStringLength characters still passes.
  if (AValue.size() > MaxScriptStringLength) ThrowScriptStringTooLong();
  TSScriptVariant v;
  v.FType = TSScriptVarType::svString;
  v.FString = std::move(AValue);
  return v;
}

TSScriptVariant TSScriptVariant::FromObject(TSScriptObject* AValue) {
  TSScriptVariant v;
  v.FType = TSScriptVarType::svObject;
  v.FObject = AValue;
  return v;
}

bool TSScriptVariant::IsNumeric() const {
  // Booleans and strings that read as numbers do not count here, although ScriptToNumber accepts
  // both.
  return FType == TSScriptVarType::svInteger || FType == TSScriptVarType::svDouble || FType == TSScriptVarType::svDate;
}

// These names go into the conversion errors shown by ThrowConversion, where an integer appears as
// Int64.
QString TSScriptVariant::TypeName(TSScriptVarType AType) {
  switch (AType) {
    case TSScriptVarType::svEmpty: return QStringLiteral("Empty");
    case TSScriptVarType::svBoolean: return QStringLiteral("Boolean");
    case TSScriptVarType::svInteger: return QStringLiteral("Int64");
    case TSScriptVarType::svDouble: return QStringLiteral("Double");
    case TSScriptVarType::svDate: return QStringLiteral("Date");
    case TSScriptVarType::svString: return QStringLiteral("String");
    case TSScriptVarType::svObject: return QStringLiteral("Object");
  }
  return {};
}

namespace {

// Turning the string abc into a boolean, for example, reports "(String) nel tipo (Boolean)".
[[noreturn]] void ThrowConversion(TSScriptVarType AFrom, TSScriptVarType ATo) {
  throw EScriptError(QStringLiteral("Impossibile convertire un valore di tipo (%1) nel tipo (%2)")
                         .arg(TSScriptVariant::TypeName(AFrom), TSScriptVariant::TypeName(ATo)));
}

[[noreturn]] void ThrowOverflow() { throw EScriptError(QStringLiteral("Intero fuori dai limiti")); }

// A number on its way through an operator: an integer or a double, the latter maybe a date.
struct TSScriptNumber {
  // This tells which of Integer and Double holds the value. IsDate goes with a double, so a date
  // is not handled as an integer even when it falls on a whole day.
  bool IsInteger = true;
  bool IsDate = false;
  qint64 Integer = 0;
  double Double = 0;
  double AsDouble() const { return IsInteger ? double(Integer) : Double; }
};

// A string read as a number: an integer when it is one, else a decimal in the settings' form.
bool ScriptStringToNumber(const QString& AText, const TFormatSettings& ASettings, TSScriptNumber& ANumber) {
  // Trying the integer first keeps all 64 bits exact, which a double could not do above 2^53. The
  // caller must pass a fresh ANumber, because the integer path relies on IsInteger still being
  // true.
  bool ok = false;
  const qint64 integer = AText.trimmed().toLongLong(&ok);
  if (ok) {
    ANumber.Integer = integer;
    return true;
  }
  double value = 0;
  // Digits beyond the 64-bit range also come here, so such a number can still be read as a double.
  // On failure ANumber is left as it was.
  if (!TryStrToFloat(AText, value, ASettings)) return false;
  ANumber.IsInteger = false;
  ANumber.Double = value;
  return true;
}

// Booleans count as -1 and 0, as the variant rules make them.
TSScriptNumber ScriptToNumber(const TSScriptVariant& AValue, const TFormatSettings& ASettings, TSScriptVarType ATo) {
  // The fresh number is the integer 0, which is what an empty value yields. ATo does not steer the
  // conversion; it is just the target type named in the error.
  TSScriptNumber n;
  switch (AValue.Type()) {
    case TSScriptVarType::svEmpty: break;
    case TSScriptVarType::svBoolean: n.Integer = AValue.Boolean() ? -1 : 0; break;
    case TSScriptVarType::svInteger: n.Integer = AValue.Integer(); break;
    // The date flag is set first, then the value is read as for a double.
    case TSScriptVarType::svDate: n.IsDate = true; [[fallthrough]];
    case TSScriptVarType::svDouble:
      n.IsInteger = false;
      n.Double = AValue.Double();
      break;
    case TSScriptVarType::svString:
      if (!ScriptStringToNumber(AValue.String(), ASettings, n)) ThrowConversion(AValue.Type(), ATo);
      break;
    case TSScriptVarType::svObject: ThrowConversion(AValue.Type(), ATo);
  }
  return n;
}

qint64 ScriptRoundToInteger(double AValue) {
  // Halves to even, as the variant conversion rounds.
  const double rounded = std::nearbyint(AValue);
  // The test is written as a negation so that NaN, which fails both comparisons, is refused as
  // well. The upper bound is excluded because 2^63 itself does not fit a qint64, and the cast of a
  // value outside the range would be undefined.
  if (!(rounded >= -9223372036854775808.0 && rounded < 9223372036854775808.0)) ThrowOverflow();
  return qint64(rounded);
}

// From 1 January of year 1 to the end of 31 December 9999.
bool ScriptIsValidDate(TDateTime AValue) { return AValue >= -693593.0 && AValue < 2958466.0; }

bool ScriptWordToBoolean(const QString& AText, const TFormatSettings& ASettings, bool& AValue) {
  const QString text = AText.trimmed();
  // The English word is accepted besides the words of the settings, so the "True" and "False" that
  // AsString writes can be read back under other settings.
  auto matches = [&](const QStringList& AWords, const char16_t* ADefault) {
    if (text.compare(QStringView(ADefault), Qt::CaseInsensitive) == 0) return true;
    for (const QString& word : AWords)
      if (text.compare(word, Qt::CaseInsensitive) == 0) return true;
    return false;
  };
  // The true words are tried first, so a word present in both lists means true. AValue stays
  // untouched when neither list matches.
  if (matches(ASettings.TrueBoolStrs, u"True")) {
    AValue = true;
    return true;
  }
  if (matches(ASettings.FalseBoolStrs, u"False")) {
    AValue = false;
    return true;
  }
  return false;
}

}  // namespace

bool TSScriptVariant::AsBoolean(const TFormatSettings& ASettings) const {
  switch (FType) {
    case TSScriptVarType::svEmpty: return false;
    case TSScriptVarType::svBoolean: return FBoolean;
    case TSScriptVarType::svInteger: return FInteger != 0;
    case TSScriptVarType::svDouble:
    case TSScriptVarType::svDate: return FDouble != 0;
    case TSScriptVarType::svString: {
      bool value = false;
      // Words come before numbers: True is taken here, while "0" and "2", unless listed as words,
      // go on to the number test and give false and true. Text that is neither, like an object,
      // leaves the switch and ends in the conversion error.
      if (ScriptWordToBoolean(FString, ASettings, value)) return value;
      TSScriptNumber n;
      if (ScriptStringToNumber(FString, ASettings, n)) return n.AsDouble() != 0;
      break;
    }
    case TSScriptVarType::svObject: break;
  }
  ThrowConversion(FType, TSScriptVarType::svBoolean);
}

qint64 TSScriptVariant::AsInteger(const TFormatSettings& ASettings) const {
  const TSScriptNumber n = ScriptToNumber(*this, ASettings, TSScriptVarType::svInteger);
  // Doubles and dates are rounded with halves to even, so 2.5 gives 2 and 3.5 gives 4; the boolean
  // True gives -1.
  return n.IsInteger ? n.Integer : ScriptRoundToInteger(n.Double);
}

double TSScriptVariant::AsDouble(const TFormatSettings& ASettings) const {
  return ScriptToNumber(*this, ASettings, TSScriptVarType::svDouble).AsDouble();
}

TDateTime TSScriptVariant::AsDateTime(const TFormatSettings& ASettings) const {
  TDateTime value = 0;
  // A string is tried as a date first. If that fails, it goes on as a number of days, so numeric
  // text can still become a date.
  if (FType == TSScriptVarType::svString && TryStrToDateTime(FString, value, ASettings)) return value;
  // Without this line a boolean would pass through ScriptToNumber as -1 or 0 and come out as a
  // date.
  if (FType == TSScriptVarType::svBoolean) ThrowConversion(FType, TSScriptVarType::svDate);
  value = ScriptToNumber(*this, ASettings, TSScriptVarType::svDate).AsDouble();
  // An empty value counts as 0, which lies inside the valid range, so it gives the date numbered 0
  // and no error.
  if (!ScriptIsValidDate(value)) ThrowScriptInvalidDate();
  return value;
}

QString TSScriptVariant::AsString(const TFormatSettings& ASettings) const {
  switch (FType) {
    case TSScriptVarType::svEmpty: return {};
    case TSScriptVarType::svBoolean: return FBoolean ? QStringLiteral("True") : QStringLiteral("False");
    case TSScriptVarType::svInteger: return QString::number(FInteger);
    case TSScriptVarType::svDouble: return FloatToStr(FDouble, ASettings);
    case TSScriptVarType::svDate:
      // The range is checked before formatting, since date arithmetic can produce a date value
      // outside the calendar.
      if (!ScriptIsValidDate(FDouble)) ThrowScriptInvalidDate();
      return FormatPeriodDate(u"c", FDouble, TSPeriodScale::psDay, 1, 1, ASettings);
    case TSScriptVarType::svString: return FString;
    case TSScriptVarType::svObject: break;
  }
  ThrowConversion(FType, TSScriptVarType::svString);
}

TSScriptObject* TSScriptVariant::AsObject() const {
  // An empty value is refused too; it does not stand for a missing object.
  if (FType != TSScriptVarType::svObject) ThrowConversion(FType, TSScriptVarType::svObject);
  return FObject;
}

namespace {

// Empty counts as text so that, beside a string, it is joined or compared as text. Beside a number
// it is not treated this way and becomes 0.
bool IsTextual(const TSScriptVariant& AValue) {
  return AValue.Type() == TSScriptVarType::svString || AValue.Type() == TSScriptVarType::svEmpty;
}

TSScriptVariant ScriptArithmetic(TSScriptOperator AOperator, const TSScriptVariant& ALeft, const TSScriptVariant& ARight,
                                 const TFormatSettings& ASettings) {
  using Op = TSScriptOperator;
  // Both sides are converted before the operator is looked at, the left one first, so when neither
  // converts the error names the type of the left.
  const TSScriptNumber l = ScriptToNumber(ALeft, ASettings, TSScriptVarType::svDouble);
  const TSScriptNumber r = ScriptToNumber(ARight, ASettings, TSScriptVarType::svDouble);
  switch (AOperator) {
    case Op::soAdd:
    case Op::soSubtract:
    case Op::soMultiply: {
      if (l.IsInteger && r.IsInteger) {
        qint64 result = 0;
        const bool overflow = AOperator == Op::soAdd        ? __builtin_add_overflow(l.Integer, r.Integer, &result)
                              : AOperator == Op::soSubtract ? __builtin_sub_overflow(l.Integer, r.Integer, &result)
                                                            : __builtin_mul_overflow(l.Integer, r.Integer, &result);
        // An integer result outside 64 bits stops the script; it neither wraps round nor turns
        // into a double.
        if (overflow) ThrowOverflow();
        return TSScriptVariant::FromInteger(result);
      }
      const double result = AOperator == Op::soAdd        ? l.AsDouble() + r.AsDouble()
                            : AOperator == Op::soSubtract ? l.AsDouble() - r.AsDouble()
                                                          : l.AsDouble() * r.AsDouble();
      // A date moved by a number stays a date; the distance of two dates is a number.
      const bool date = AOperator == Op::soAdd ? l.IsDate != r.IsDate : AOperator == Op::soSubtract && l.IsDate && !r.IsDate;
      return date ? TSScriptVariant::FromDate(result) : TSScriptVariant::FromDouble(result);
    }
    case Op::soDivide:
      // The result is a double even for two integers, so 6 / 2 gives 3 as a double. The check is
      // needed because floating-point division would return infinity or NaN and not stop.
      if (r.AsDouble() == 0) throw EScriptError(QStringLiteral("Divisione per zero in virgola mobile"));
      return TSScriptVariant::FromDouble(l.AsDouble() / r.AsDouble());
    case Op::soIntDiv:
    case Op::soMod: {
      // Operands are rounded before dividing: 7.5 div 2 becomes 8 div 2 and gives 4. A divisor of
      // 0.4 rounds to 0 and is caught by the next check.
      const qint64 a = l.IsInteger ? l.Integer : ScriptRoundToInteger(l.Double);
      const qint64 b = r.IsInteger ? r.Integer : ScriptRoundToInteger(r.Double);
      if (b == 0) throw EScriptError(QStringLiteral("Divisione per zero"));
      // The quotient would be 2^63, one more than a qint64 holds, and C++ leaves both / and %
      // undefined for this pair. The remainder is mathematically 0, so just the division reports
      // an overflow.
      if (a == std::numeric_limits<qint64>::min() && b == -1) {
        if (AOperator == Op::soMod) return TSScriptVariant::FromInteger(0);
        ThrowOverflow();
      }
      // Division cuts towards zero and the remainder takes the sign of the left side: -7 div 2
      // gives -3 and -7 mod 2 gives -1.
      return TSScriptVariant::FromInteger(AOperator == Op::soIntDiv ? a / b : a % b);
    }
    default: break;
  }
  return {};
}

TSScriptVariant ScriptLogical(TSScriptOperator AOperator, const TSScriptVariant& ALeft, const TSScriptVariant& ARight,
                              const TFormatSettings& ASettings) {
  using Op = TSScriptOperator;
  const bool leftBoolean = ALeft.Type() == TSScriptVarType::svBoolean;
  const bool rightBoolean = ARight.Type() == TSScriptVarType::svBoolean;
  // The operator is logical when one side is a boolean and the other a boolean or a string. Other
  // pairs, two strings included, go to the bitwise form below.
  if ((leftBoolean && (rightBoolean || ARight.Type() == TSScriptVarType::svString)) ||
      (rightBoolean && ALeft.Type() == TSScriptVarType::svString)) {
    // Both sides are converted before they are combined, so a right side that cannot be read fails
    // even when the left one already settles the result.
    const bool a = ALeft.AsBoolean(ASettings);
    const bool b = ARight.AsBoolean(ASettings);
    return TSScriptVariant::FromBoolean(AOperator == Op::soAnd ? a && b : AOperator == Op::soOr ? a || b : a != b);
  }
  // A boolean beside a number turns into -1, all bits set, or 0: True and 6 gives 6, and False or
  // 6 gives 6. Doubles are rounded to integers first.
  const qint64 a = ALeft.AsInteger(ASettings);
  const qint64 b = ARight.AsInteger(ASettings);
  return TSScriptVariant::FromInteger(AOperator == Op::soAnd ? a & b : AOperator == Op::soOr ? a | b : a ^ b);
}

// -1, 0 or 1.
int ScriptCompare(const TSScriptVariant& ALeft, const TSScriptVariant& ARight, const TFormatSettings& ASettings) {
  if (IsTextual(ALeft) && IsTextual(ARight)) {
    // Case counts and the order follows the character codes, so 'Z' comes before 'a'.
    const int c = QString::compare(ALeft.String(), ARight.String(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  // Two booleans need their own branch to rank False below True; as numbers, True would be -1 and
  // come first.
  if (ALeft.Type() == TSScriptVarType::svBoolean && ARight.Type() == TSScriptVarType::svBoolean)
    return int(ALeft.Boolean()) - int(ARight.Boolean());
  // A string beside a number is compared by value, so '10' is greater than 9, and text that is no
  // number raises the conversion error. True equals -1 here, not 1.
  const TSScriptNumber l = ScriptToNumber(ALeft, ASettings, TSScriptVarType::svDouble);
  const TSScriptNumber r = ScriptToNumber(ARight, ASettings, TSScriptVarType::svDouble);
  // Comparing as integers keeps large values apart that would become the same double.
  if (l.IsInteger && r.IsInteger) return l.Integer < r.Integer ? -1 : l.Integer > r.Integer ? 1 : 0;
  const double a = l.AsDouble();
  const double b = r.AsDouble();
  return a < b ? -1 : a > b ? 1 : 0;
}

}  // namespace

TSScriptVariant ScriptBinary(TSScriptOperator AOperator, const TSScriptVariant& ALeft, const TSScriptVariant& ARight,
                             const TFormatSettings& ASettings) {
  using Op = TSScriptOperator;
  switch (AOperator) {
    case Op::soAdd:
      // Two strings are joined, so '1' + '2' gives '12', whereas '1' + 2 goes to arithmetic and
      // gives 3.
      if (IsTextual(ALeft) && IsTextual(ARight)) {
        if (ALeft.IsEmpty() && ARight.IsEmpty()) return {};
        // The lengths are added as 64-bit numbers before joining, so a string over the limit is
        // refused without being built.
        if (qint64(ALeft.String().size()) + ARight.String().size() > MaxScriptStringLength)
          ThrowScriptStringTooLong();
        return TSScriptVariant::FromString(ALeft.String() + ARight.String());
      }
      return ScriptArithmetic(AOperator, ALeft, ARight, ASettings);
    case Op::soSubtract:
    case Op::soMultiply:
    case Op::soDivide:
    case Op::soIntDiv:
    case Op::soMod: return ScriptArithmetic(AOperator, ALeft, ARight, ASettings);
    case Op::soAnd:
    case Op::soOr:
    case Op::soXor: return ScriptLogical(AOperator, ALeft, ARight, ASettings);
    default: break;
  }
  const bool objects = ALeft.Type() == TSScriptVarType::svObject || ARight.Type() == TSScriptVarType::svObject;
  // Objects can be tested for identity but not ordered: with < and the like they go on to
  // ScriptCompare, whose number conversion refuses them.
  if (objects && (AOperator == Op::soEqual || AOperator == Op::soNotEqual)) {
    // An object and a value of another type are unequal, with no error.
    const bool same = ALeft.Type() == ARight.Type() && ALeft.Object() == ARight.Object();
    // For soNotEqual the right side is false, so the comparison turns the answer round.
    return TSScriptVariant::FromBoolean(same == (AOperator == Op::soEqual));
  }
  const int c = ScriptCompare(ALeft, ARight, ASettings);
  switch (AOperator) {
    case Op::soEqual: return TSScriptVariant::FromBoolean(c == 0);
    case Op::soNotEqual: return TSScriptVariant::FromBoolean(c != 0);
    case Op::soLess: return TSScriptVariant::FromBoolean(c < 0);
    case Op::soGreater: return TSScriptVariant::FromBoolean(c > 0);
    case Op::soLessEqual: return TSScriptVariant::FromBoolean(c <= 0);
    case Op::soGreaterEqual: return TSScriptVariant::FromBoolean(c >= 0);
    default: return {};
  }
}

TSScriptVariant ScriptUnary(TSScriptOperator AOperator, const TSScriptVariant& AOperand,
                            const TFormatSettings& ASettings) {
  if (AOperator == TSScriptOperator::soNot) {
    if (AOperand.Type() == TSScriptVarType::svBoolean) return TSScriptVariant::FromBoolean(!AOperand.Boolean());
    if (AOperand.Type() == TSScriptVarType::svString) {
      TSScriptNumber n;
      // A string that reads as a number skips this return and is inverted bit by bit, so not '5'
      // gives -6 as not 5 does. Other strings must be a word for true or false, or AsBoolean
      // raises the error.
      if (!ScriptStringToNumber(AOperand.String(), ASettings, n))
        return TSScriptVariant::FromBoolean(!AOperand.AsBoolean(ASettings));
    }
    // An empty value counts as 0 and gives -1; doubles are rounded first.
    return TSScriptVariant::FromInteger(~AOperand.AsInteger(ASettings));
  }
  // What is not soNot is handled as a change of sign. A boolean goes through its number, so minus
  // True gives 1.
  const TSScriptNumber n = ScriptToNumber(AOperand, ASettings, TSScriptVarType::svDouble);
  if (n.IsInteger) {
    // The smallest 64-bit integer has no positive counterpart, and negating it would be undefined.
    if (n.Integer == std::numeric_limits<qint64>::min()) ThrowOverflow();
    return TSScriptVariant::FromInteger(-n.Integer);
  }
  // A negated date keeps its type.
  return n.IsDate ? TSScriptVariant::FromDate(-n.Double) : TSScriptVariant::FromDouble(-n.Double);
}
