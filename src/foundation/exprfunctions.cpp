// The routines of the standard words. Each routine first turns a NaN argument into a
// NaN result (null propagates; "isnull" is the one word that looks at nulls), then
// computes; the check is compiled into the routine so that evaluation is one call per
// record.
#include "foundation/exprfunctions.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/exprcollection.h"
#include "foundation/exprword.h"

namespace {

// Computes the standard operators and functions of the expression language and enters them in a
// word list. Small functions on plain doubles do the arithmetic; the Routine templates wrap them
// into the one-record signature, reading arguments through Args and leaving the answer in Res. Two
// tables tie names to routines, and RegisterStandardWords turns each row into a word object that
// AddWord hands to the list. Apart from the per-thread random engine, nothing is remembered
// between calls.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Doubles whose rounded value fits a 64-bit integer: [-2^63, 2^63).
constexpr double Int64Low = -9223372036854775808.0;
constexpr double Int64High = 9223372036854775808.0;

// Rounding to the nearest integer with halves to even, as a 64-bit integer; false when
// the value has no such integer (the result is then null).
bool RoundToInt64(double x, std::int64_t& r) {
  const double v = std::nearbyint(x);  // the default rounding mode is to nearest, ties to even
  // The negated in-range test also refuses NaN, for which both comparisons are false. The upper
  // bound is exclusive because 2^63 is one more than the largest 64-bit integer.
  if (!(v >= Int64Low && v < Int64High)) return false;
  r = static_cast<std::int64_t>(v);
  return true;
}

bool TruncToInt64(double x, std::int64_t& r) {
  const double v = std::trunc(x);
  if (!(v >= Int64Low && v < Int64High)) return false;
  r = static_cast<std::int64_t>(v);
  return true;
}

// Truth test behind "not" and "if": x is rounded and only its lowest eight bits count. So 0.4 and
// 256 (0x100) both read as zero, while -1, with low byte 0xFF, does not.
bool LowByteZero(double x, bool& zero) {
  std::int64_t r = 0;
  if (!RoundToInt64(x, r)) return false;
  zero = (r & 0xFF) == 0;
  return true;
}

// For n = 5 (binary 101) the result takes x, skips x^2 and takes x^4. A negative n is computed as
// a positive power and inverted at the end; the unsigned negation holds even for the lowest 64-bit
// value, which has no signed counterpart.
double IntPower(double x, std::int64_t n) {
  // Repeated squaring, as an integer power is computed by multiplication.
  std::uint64_t e = n < 0 ? 0 - static_cast<std::uint64_t>(n) : static_cast<std::uint64_t>(n);
  double result = 1;
  double base = x;
  while (e != 0) {
    if (e & 1) result *= base;
    base *= base;
    e >>= 1;
  }
  return n < 0 ? 1 / result : result;
}

double Power10(int d) { return IntPower(10, d); }

// Pseudo-random numbers in [0, 1): one small generator per thread, seeded once.
double NextRandom() {
  thread_local std::mt19937_64 engine{std::random_device{}()};
  // The top 53 bits fill a double's precision exactly, so the largest result is 1 - 2^-53 and 1
  // itself never comes out.
  return static_cast<double>(engine() >> 11) * 0x1.0p-53;
}

double Percent(double x) { return x * 0.01; }
double Negate(double x) { return -x; }
double Identity(double x) { return x; }
// A negative base is null here whatever the exponent; IntegerPower accepts one, so -2 to the power
// 3 gives -8 there.
double Power(double x, double y) { return x < 0 ? NaN : std::pow(x, y); }
double IntegerPower(double x, double y) {
  std::int64_t n = 0;
  return RoundToInt64(y, n) ? IntPower(x, n) : NaN;
}
double Multiply(double x, double y) { return x * y; }
double Divide(double x, double y) { return std::fabs(y) < 1e-30 ? NaN : x / y; }
double IntegerDivide(double x, double y) {
  std::int64_t a = 0, b = 0;
  // Operands are rounded before dividing and the quotient is cut towards zero: 7.6 div 2 is 8 / 2
  // = 4, and -7 div 2 is -3.
  if (!RoundToInt64(x, a) || !RoundToInt64(y, b) || b == 0) return NaN;
  if (b == -1) return -static_cast<double>(a);  // the one quotient that overflows 64 bits
  return static_cast<double>(a / b);
}
double Modulo(double x, double y) {
  std::int64_t a = 0, b = 0;
  if (!RoundToInt64(x, a) || !RoundToInt64(y, b) || b == 0) return NaN;
  // Any integer leaves remainder 0 by -1; answering here keeps the lowest 64-bit value out of a %
  // b, where it would overflow.
  if (b == -1) return 0;
  return static_cast<double>(a % b);
}
double Add(double x, double y) { return x + y; }
double Subtract(double x, double y) { return x - y; }
double Greater(double x, double y) { return x > y ? 1 : 0; }
double GreaterEqual(double x, double y) { return x + 1e-30 >= y ? 1 : 0; }
double LessEqual(double x, double y) { return y + 1e-30 >= x ? 1 : 0; }
double Less(double x, double y) { return x < y ? 1 : 0; }
double Different(double x, double y) { return std::fabs(x - y) > 1e-30 ? 1 : 0; }
double Equal(double x, double y) { return std::fabs(x - y) < 1e-30 ? 1 : 0; }
double Not(double x) {
  bool zero = false;
  return LowByteZero(x, zero) ? (zero ? 1 : 0) : NaN;
}
// Op selects 0 for or, 1 for and, 2 for xor. The bits of the rounded integers are combined, not
// truth values: 6 and 3 gives 2, but 1 and 2 gives 0.
template <int Op>
double Bitwise(double x, double y) {
  std::int64_t a = 0, b = 0;
  if (!RoundToInt64(x, a) || !RoundToInt64(y, b)) return NaN;
  if constexpr (Op == 0) return static_cast<double>(a | b);
  if constexpr (Op == 1) return static_cast<double>(a & b);
  return static_cast<double>(a ^ b);
}
double Exp(double x) { return std::exp(x); }
// A condition of 0.4 rounds to 0 and selects z. Both branches already have their values when this
// runs, and Routine3 answers null if either is null, even the one not chosen.
double If(double x, double y, double z) {
  bool zero = false;
  if (!LowByteZero(x, zero)) return NaN;
  return zero ? z : y;
}
double Sqr(double x) { return x * x; }
double Sqrt(double x) { return x < 0 ? NaN : std::sqrt(x); }
double Abs(double x) { return std::fabs(x); }
double Round(double x) {
  std::int64_t r = 0;
  return RoundToInt64(x, r) ? static_cast<double>(r) : NaN;
}
double Trunc(double x) {
  std::int64_t r = 0;
  return TruncToInt64(x, r) ? static_cast<double>(r) : NaN;
}
double Ln(double x) { return x < 0 ? NaN : std::log(x); }
double Log10(double x) { return x < 0 ? NaN : std::log10(x); }
double LogN(double x, double y) { return x < 0 ? NaN : std::log(y) / std::log(x); }
double Max(double x, double y) { return y > x ? y : x; }
double Min(double x, double y) { return x > y ? y : x; }
// ceil and floor answer 32-bit integers; beyond that range the result is null.
double To32(double v) { return v >= -2147483648.0 && v <= 2147483647.0 ? v : NaN; }
// The range is checked after rounding: 2147483647.5 still has a floor, but its ceil, 2147483648,
// is null.
double Ceil(double x) { return To32(std::ceil(x)); }
double Floor(double x) { return To32(std::floor(x)); }
double SameFloatValue(double x, double y, double z) {
  double e = z;
  // A tolerance of 0 asks for the default, 1e-12 of the smaller magnitude but at least 1e-12: for
  // 1000 and 2000 it is 1e-9.
  if (e == 0) e = std::max(std::min(std::fabs(x), std::fabs(y)) * 1e-12, 1e-12);
  return (x > y ? x - y : y - x) <= e ? 1 : 0;
}
double CompareValue(double x, double y, double z) {
  if (SameFloatValue(x, y, z) == 1) return 0;
  return x < y ? -1 : 1;
}
// y is the power of ten to round to: -2 keeps two decimals, 2 rounds to hundreds. Shifting by half
// a unit before cutting sends halves away from zero, so 1250 with y = 2 becomes 100 * trunc(13) =
// 1300. The limits on d keep the factor finite and above zero.
double SimpleRoundTo(double x, double y) {
  std::int64_t d = 0;
  if (!RoundToInt64(y, d) || d < -308 || d > 308) return NaN;
  const double f = Power10(static_cast<int>(d));
  return x < 0 ? f * std::trunc(x / f - 0.5) : f * std::trunc(x / f + 0.5);
}
double Curr(double x) { return SimpleRoundTo(x, -2); }
double EnsureRange(double x, double y, double z) {
  if (x < y) return y;
  if (x > z) return z;
  return x;
}
double Heav(double x) { return x < 0 ? 0 : 1; }
double InRange(double x, double y, double z) { return y <= x && x <= z ? 1 : 0; }
double Log2(double x) { return x < 0 ? NaN : std::log2(x); }
double RoundTo(double x, double y) {
  // SimpleRoundTo answers null for a bad digit count; this one raises, so evaluating an expression
  // can throw.
  std::int64_t d = 0;
  if (!RoundToInt64(y, d) || d < -20 || d > 20)
    throw EParserException(QStringLiteral("Invalid argument to roundto: digits outside -20..20"));
  if (d == 0) return std::nearbyint(x);
  // Scaling by the exact power of ten on the right side keeps decimal results exact
  // (1234.5678 to -2 is 1234.57, not 1234.5700000000002).
  const double f = Power10(static_cast<int>(d < 0 ? -d : d));
  const double scaled = d < 0 ? x * f : x / f;
  if (std::fabs(scaled) >= 4503599627370496.0) return x;  // 2^52: no fraction left to round
  // Halves go to the even neighbour, unlike in SimpleRoundTo: 1250 with d = 2 scales to 12.5,
  // rounds to 12 and gives 1200.
  const double r = std::nearbyint(scaled);
  return d < 0 ? r / f : r * f;
}
double Sign(double x) { return x < 0 ? -1 : (x > 0 ? 1 : 0); }
// Compares exactly, without rounding: 0.3 gives 1 here, although "if" and "not" take 0.3 as zero.
double Zero(double x) { return x == 0 ? 0 : 1; }

// F is fixed at compile time, so each instantiation is an ordinary function whose address fits
// TDoubleFunc. Args[0] must already point at a double.
template <double (*F)(double)>
void Routine1(TExpressionRec* Expr) {
  const double x = *Expr->Args[0];
  Expr->Res = std::isnan(x) ? NaN : F(x);
}

template <double (*F)(double, double)>
void Routine2(TExpressionRec* Expr) {
  const double x = *Expr->Args[0];
  const double y = *Expr->Args[1];
  Expr->Res = std::isnan(x) || std::isnan(y) ? NaN : F(x, y);
}

template <double (*F)(double, double, double)>
void Routine3(TExpressionRec* Expr) {
  const double x = *Expr->Args[0];
  const double y = *Expr->Args[1];
  const double z = *Expr->Args[2];
  Expr->Res = std::isnan(x) || std::isnan(y) || std::isnan(z) ? NaN : F(x, y, z);
}

void RandomRoutine(TExpressionRec* Expr) { Expr->Res = NextRandom(); }
double Rnd(double x) { return std::trunc(NextRandom() * x); }
// Registered without Routine1, which would answer NaN before the null could be tested.
void IsNullRoutine(TExpressionRec* Expr) { Expr->Res = std::isnan(*Expr->Args[0]) ? 1 : 0; }


struct OperEntry {
  const char16_t* Name;
  TDoubleFunc Func;
  int Args;
  int Prec;
  bool IsBoolean;
};

// One-argument minus and plus have names of their own, "-@" and "+@", because AddWord expects each
// name to be new. Precedence numbers run from 10 for the signs to 70 for or, and and xor, which
// share one level.
const OperEntry Operators[] = {
    {u"%", Routine1<Percent>, 1, 10, false},
    {u"-@", Routine1<Negate>, 1, 10, false},
    {u"+@", Routine1<Identity>, 1, 10, false},
    {u"^", Routine2<Power>, 2, 20, false},
    {u"^@", Routine2<IntegerPower>, 2, 20, false},
    {u"*", Routine2<Multiply>, 2, 30, false},
    {u"/", Routine2<Divide>, 2, 30, false},
    {u"div", Routine2<IntegerDivide>, 2, 30, false},
    {u"mod", Routine2<Modulo>, 2, 30, false},
    {u"+", Routine2<Add>, 2, 40, false},
    {u"-", Routine2<Subtract>, 2, 40, false},
    {u">", Routine2<Greater>, 2, 50, true},
    {u">=", Routine2<GreaterEqual>, 2, 50, true},
    {u"<=", Routine2<LessEqual>, 2, 50, true},
    {u"<", Routine2<Less>, 2, 50, true},
    {u"<>", Routine2<Different>, 2, 50, true},
    {u"=", Routine2<Equal>, 2, 50, true},
    {u"not", Routine1<Not>, 1, 60, true},
    {u"or", Routine2<Bitwise<0>>, 2, 70, true},
    {u"and", Routine2<Bitwise<1>>, 2, 70, true},
    {u"xor", Routine2<Bitwise<2>>, 2, 70, true},
};

struct FunctionEntry {
  const char16_t* Name;
  TDoubleFunc Func;
  int Args;
  const char16_t* Description;
  bool Varying;
};

// Rows may share a routine: "int" is "trunc" and "power" is "^". A routine whose result changes
// between calls needs Varying set, or its first value could be folded into a constant.
const FunctionEntry Functions[] = {
    {u"random", RandomRoutine, 0, u"random number between 0 and 1", true},
    {u"exp", Routine1<Exp>, 1, u"the value of e raised to the power of x", false},
    {u"if", Routine3<If>, 3, u"if x=True(or 1) then y else z", false},
    {u"sqr", Routine1<Sqr>, 1, u"the square of a number (x*x)", false},
    {u"sqrt", Routine1<Sqrt>, 1, u"the square root of a number", false},
    {u"abs", Routine1<Abs>, 1, u"absolute value", false},
    {u"round", Routine1<Round>, 1, u"round to the nearest integer", false},
    {u"trunc", Routine1<Trunc>, 1, u"truncates a real number to an integer", false},
    {u"ln", Routine1<Ln>, 1, u"natural logarithm of x", false},
    {u"log10", Routine1<Log10>, 1, u"logarithm base 10 of x", false},
    {u"logn", Routine2<LogN>, 2, u"logarithm base x of y", false},
    {u"power", Routine2<Power>, 2, u"power: x^y", false},
    {u"intpower", Routine2<IntegerPower>, 2, u"integer power: x^y", false},
    {u"max", Routine2<Max>, 2, u"the maximum of both arguments", false},
    {u"min", Routine2<Min>, 2, u"the minimum of both arguments", false},
    {u"ceil", Routine1<Ceil>, 1, u"ceil", false},
    {u"comparevalue", Routine3<CompareValue>, 3, u"comparevalue", false},
    {u"curr", Routine1<Curr>, 1, u"curr", false},
    {u"ensurerange", Routine3<EnsureRange>, 3, u"ensurerange", false},
    {u"floor", Routine1<Floor>, 1, u"floor", false},
    {u"heav", Routine1<Heav>, 1, u"heav", false},
    {u"inrange", Routine3<InRange>, 3, u"inrange", false},
    {u"int", Routine1<Trunc>, 1, u"int", false},
    {u"isnull", IsNullRoutine, 1, u"isnull", false},
    {u"log2", Routine1<Log2>, 1, u"log2", false},
    {u"rnd", Routine1<Rnd>, 1, u"rnd", true},
    {u"roundto", Routine2<RoundTo>, 2, u"roundto", false},
    {u"samevalue", Routine3<SameFloatValue>, 3, u"samevalue", false},
    {u"sign", Routine1<Sign>, 1, u"sign", false},
    {u"simpleroundto", Routine2<SimpleRoundTo>, 2, u"simpleroundto", false},
    {u"zero", Routine1<Zero>, 1, u"zero", false},
};

// Ownership passes to the list only when Add answers true; otherwise the unique_ptr still holds
// the word and deletes it. The if is needed beside the assertion, which release builds normally
// compile out.
void AddWord(TExpressList& AList, std::unique_ptr<TExprWord> AWord) {
  const bool added = AList.Add(AWord.get());
  Q_ASSERT(added);  // the standard names are distinct
  if (added) AWord.release();
}

}  // namespace

void RegisterStandardWords(TExpressList& AList) {
  AddWord(AList, std::make_unique<TLeftBracket>());
  AddWord(AList, std::make_unique<TRightBracket>());
  AddWord(AList, std::make_unique<TComma>());
  for (const OperEntry& e : Operators) {
    const QString name = QString::fromUtf16(e.Name);
    if (e.IsBoolean)
      AddWord(AList, std::make_unique<TBooleanFunction>(name, e.Func, e.Args, e.Prec));
    else
      AddWord(AList, TFunction::CreateOper(name, e.Func, e.Args, true, e.Prec));
  }
  for (const FunctionEntry& e : Functions) {
    const QString name = QString::fromUtf16(e.Name);
    const QString description = QString::fromUtf16(e.Description);
    if (e.Varying)
      AddWord(AList, std::make_unique<TVaryingFunction>(name, description, e.Func, e.Args));
    else
      AddWord(AList, std::make_unique<TFunction>(name, description, e.Func, e.Args));
  }
  // Null is simply a constant holding NaN, which is why the routines can propagate it with isnan
  // alone.
  AddWord(AList, std::make_unique<TConstant>(QStringLiteral("null"), QStringLiteral("null"), NaN));
}
