// The words of the expression language and the parser's error.
#include "foundation/exprword.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <typeinfo>

// Builds the words an expression is compiled from and the exception raised for bad input. A word
// pairs a lower-cased name with a routine: constants share ValueRoutine, numeric functions bring
// their own, and string functions share one that goes back through the record's ExprWord to
// Evaluate. Constructors do the validation, so a malformed number, too many arguments or an
// unknown string operator throws before a word exists.
EParserException::EParserException(int AMessageId, QStringList AArgs)
    : FArgs(std::move(AArgs)), FMessageId(AMessageId), FWhat(QByteArray::number(AMessageId)) {}

EParserException::EParserException(const QString& AText) : FText(AText), FWhat(AText.toUtf8()) {}

QString EParserException::Text() const { return FMessageId != 0 ? QString::number(FMessageId) : FText; }

// Its address doubles as a mark: isVariable compares against it, and so is true for constants as
// well.
void ValueRoutine(TExpressionRec* Expr) { Expr->Res = *Expr->Args[0]; }

QString AsciiLower(const QString& AText) {
  QString result = AText;
  for (QChar& c : result)
    if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + 32);
  return result;
}

TExprWord::TExprWord(const QString& AName, TDoubleFunc ADoubleFunc) : FDoubleFunc(ADoubleFunc), FName(AsciiLower(AName)) {}

namespace {

// Numbers are written with "." whatever the user's locale; only what the tokeniser
// can cut is accepted: digits, one ".", an exponent.
bool ParseFixedNumber(const QString& AText, double& AValue) {
  const QByteArray bytes = AText.toLatin1();
  int i = 0;
  const int n = bytes.size();
  // Counts digits on both sides of the point, so "5." and ".5" pass while "." alone is refused.
  int digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++digits;
  if (i < n && bytes[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i < n && (bytes[i] == 'e' || bytes[i] == 'E')) {
    ++i;
    if (i < n && (bytes[i] == '+' || bytes[i] == '-')) ++i;
    int exponentDigits = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(bytes[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return false;
  }
  // The whole text must be used up: "1.2.3" stops at the second point and fails. A leading sign
  // has already failed for want of digits.
  if (i != n) return false;
  bool ok = false;
  AValue = QString::fromLatin1(bytes).toDouble(&ok);
  // toDouble refuses overflow; the number is then as large as a double goes.
  if (!ok) AValue = std::numeric_limits<double>::infinity();
  return true;
}

}  // namespace

TDoubleConstant::TDoubleConstant(const QString& AName, const QString& AValue)
    : TExprWord(AName, &ValueRoutine), FValue(std::numeric_limits<double>::quiet_NaN()) {
  // An empty text is no error; the value stays the NaN set above, that is, null.
  if (AValue.isEmpty()) return;
  if (!ParseFixedNumber(AValue, FValue))
    throw EParserException(QStringLiteral("'%1' is not a valid floating point value").arg(AValue));
}

TDoubleConstant::TDoubleConstant(const QString& AName, double AValue) : TExprWord(AName, &ValueRoutine), FValue(AValue) {}

// Uses new because the constructor taking a double is protected, out of reach of std::make_unique.
std::unique_ptr<TDoubleConstant> TDoubleConstant::CreateAsDouble(const QString& AName, double AValue) {
  return std::unique_ptr<TDoubleConstant>(new TDoubleConstant(AName, AValue));
}

// Only plain constants with a name are literals: folded results have none, and the
// subclasses are named words ("null", unknown names).
bool TDoubleConstant::IsNumberLiteral() const { return typeid(*this) == typeid(TDoubleConstant) && !Name().isEmpty(); }

TGeneratedVariable::TGeneratedVariable(const QString& AName)
    : TDoubleConstant(AName, std::numeric_limits<double>::quiet_NaN()) {}

// The name keeps the quotes and the value loses them: 'Ab' is named 'ab' and has the value Ab.
TStringConstant::TStringConstant(const QString& AValue) : TExprWord(AValue, &ValueRoutine) {
  // The value keeps its letter case; only the name is lower-cased.
  if (AValue.size() >= 1 && AValue.front() == u'\'' && AValue.back() == u'\'')
    FValue = AValue.mid(1, AValue.size() - 2);
  else
    FValue = AValue;
}

TFunction::TFunction(const QString& AName, const QString& ADescr, TDoubleFunc ADoubleFunc, int ANFunctionArg)
    : TFunction(AName, ADescr, ADoubleFunc, ANFunctionArg, false, 0) {}

// Six arguments pass and seven raise 9224, with the name as the caller spelled it, not
// lower-cased.
TFunction::TFunction(const QString& AName, const QString& ADescr, TDoubleFunc ADoubleFunc, int ANFunctionArg,
                     bool AIsOper, int AOperPrec)
    : TExprWord(AName, ADoubleFunc),
      FDescription(ADescr),
      FIsOper(AIsOper),
      FNFunctionArg(ANFunctionArg),
      FOperPrec(AOperPrec) {
  // A record has six argument slots; a word wanting more could never be called.
  if (ANFunctionArg > MaxArg) throw EParserException(9224, {AName});
}

std::unique_ptr<TFunction> TFunction::CreateOper(const QString& AName, TDoubleFunc ADoubleFunc, int ANFunctionArg,
                                                 bool AIsOper, int AOperPrec) {
  return std::unique_ptr<TFunction>(new TFunction(AName, {}, ADoubleFunc, ANFunctionArg, AIsOper, AOperPrec));
}

namespace {

// The cast relies on ExprWord being a TSimpleStringFunction, whose constructor is the one place
// that installs this routine. Args is not read; the strings come from the words themselves.
void StringFunctionRoutine(TExpressionRec* Expr) {
  Expr->Res = static_cast<const TSimpleStringFunction*>(Expr->ExprWord)->Evaluate();
}

double StringEqual(const QString& s1, const QString& s2) { return s1 == s2 ? 1 : 0; }
// The comparison is case-sensitive and by character code, so "a" (97) is greater than "B" (66).
double StringGreater(const QString& s1, const QString& s2) { return QString::compare(s1, s2) > 0 ? 1 : 0; }
double StringLess(const QString& s1, const QString& s2) { return QString::compare(s1, s2) < 0 ? 1 : 0; }
double StringGreaterEqual(const QString& s1, const QString& s2) { return QString::compare(s1, s2) >= 0 ? 1 : 0; }
double StringLessEqual(const QString& s1, const QString& s2) { return QString::compare(s1, s2) <= 0 ? 1 : 0; }
double StringDifferent(const QString& s1, const QString& s2) { return s1 != s2 ? 1 : 0; }
// Whole items are compared: "2" is not in "1,12", and a blank after a comma belongs to its item.
// An empty string matches an empty item, as in "a,,b".
double StringIn(const QString& s1, const QString& s2) {
  for (QStringView item : QStringView(s2).split(u','))
    if (item == s1) return 1;
  return 0;
}

TStringFunc StringOperFunc(const QString& AOper) {
  static const struct {
    const char16_t* Oper;
    TStringFunc Func;
  } table[] = {{u"=", StringEqual},         {u">", StringGreater},    {u"<", StringLess}, {u">=", StringGreaterEqual},
               {u"<=", StringLessEqual},    {u"<>", StringDifferent}, {u"in", StringIn}};
  for (const auto& entry : table)
    if (AOper == QStringView(entry.Oper)) return entry.Func;
  throw EParserException(AOper + QStringLiteral(" is not a valid string operand"));
}

}  // namespace

// Declares no numeric arguments, as the operands are held as words. They are not owned and must
// outlive this object.
TSimpleStringFunction::TSimpleStringFunction(const QString& AName, const QString& ADescr, TStringFunc AStringFunc,
                                             TExprWord* ALeftArg, TExprWord* ARightArg)
    : TFunction(AName, ADescr, &StringFunctionRoutine, 0),
      FLeftArg(ALeftArg),
      FRightArg(ARightArg),
      FStringFunc(AStringFunc) {}

bool TSimpleStringFunction::CanVary() const {
  return (FLeftArg && FLeftArg->CanVary()) || (FRightArg && FRightArg->CanVary());
}

// Strings are fetched anew at each evaluation. A word that does not override AsString, such as a
// number, takes part as an empty string.
double TSimpleStringFunction::Evaluate() const {
  const QString left = FLeftArg ? FLeftArg->AsString() : QString();
  const QString right = FRightArg ? FRightArg->AsString() : QString();
  return FStringFunc(left, right);
}

// The operator is looked up as passed, before the base class lower-cases the name, so "in" is
// found but "IN" raises.
TLogicalStringOper::TLogicalStringOper(const QString& AOper, TExprWord* ALeftArg, TExprWord* ARightArg)
    : TSimpleStringFunction(AOper, {}, StringOperFunc(AOper), ALeftArg, ARightArg) {}
