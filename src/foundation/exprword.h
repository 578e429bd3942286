// The words of the expression language (numbers, strings, variables, functions,
// operators, brackets), the compiled record they run in, and the parser's error.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <exception>
#include <memory>

#include "foundation/enumeration.h"

// Type of a word's result; Booleans are the doubles 1 and 0.
TS_ENUM(TVarType, vtDouble, vtBoolean, vtString, vtLeftBracket, vtRightBracket, vtComma)

class TExprWord;
struct TExpressionRec;

using PDouble = double*;
using PExpressionRec = TExpressionRec*;
// The routine of a word: reads Args, stores its result in Res.
using TDoubleFunc = void (*)(TExpressionRec* Expr);
using TStringFunc = double (*)(const QString& s1, const QString& s2);

// Argument slots of one record; a call with more arguments is refused when compiled.
inline constexpr int MaxArg = 6;

// One instruction of a compiled expression. Compiled expressions are flat arrays of
// these, run in order; an argument points at a constant, at a caller's variable or at
// the Res of an earlier record, so evaluating allocates nothing.
struct TExpressionRec {
  TDoubleFunc Oper = nullptr;
  double Res = 0;
  TExprWord* ExprWord = nullptr;  // not owned
  std::array<const double*, MaxArg> Args{};
};

// The parser's error. It carries the number of the message to show and its
// arguments, or, for the few errors without a number, a plain text.
class EParserException : public std::exception {
 public:
  explicit EParserException(int AMessageId, QStringList AArgs = {});
  explicit EParserException(const QString& AText);

  // 0 when the error carries a plain text.
  int MessageId() const { return FMessageId; }
  const QStringList& Args() const { return FArgs; }
  // The decimal message number, or the plain text.
  QString Text() const;
  const char* what() const noexcept override { return FWhat.constData(); }

 private:
  QStringList FArgs;
  int FMessageId = 0;
  QString FText;
  QByteArray FWhat;
};

// The shared value routine of constants and variables: copies *Args[0] into Res.
void ValueRoutine(TExpressionRec* Expr);

// Lower-cases the ASCII capitals only; other characters stay as they are.
QString AsciiLower(const QString& AText);

class TExprWord {
 public:
  TExprWord(const QString& AName, TDoubleFunc ADoubleFunc);
  virtual ~TExprWord() = default;
  TExprWord(const TExprWord&) = delete;
  TExprWord& operator=(const TExprWord&) = delete;

  virtual bool IsOper() const { return false; }
  virtual QString AsString() const { return {}; }
  // Whether the value may change between evaluations (never folded into a constant).
  virtual bool CanVary() const { return false; }
  virtual TVarType VarType() const { return TVarType::vtDouble; }
  virtual int NFunctionArg() const { return 0; }
  virtual QString Description() const { return {}; }
  virtual const double* AsPointer() const { return nullptr; }
  // True for number literals cut by the tokeniser (the integer-power rewrite looks for them).
  virtual bool IsNumberLiteral() const { return false; }

  const QString& Name() const { return FName; }
  TDoubleFunc DoubleFunc() const { return FDoubleFunc; }
  bool isVariable() const { return FDoubleFunc == &ValueRoutine; }

 private:
  TDoubleFunc FDoubleFunc;
  QString FName;
};

class TDoubleConstant : public TExprWord {
 public:
  // AValue is the number's text in the fixed format (decimal point "."); empty gives NaN.
  // A text that does not convert raises a plain-text EParserException.
  TDoubleConstant(const QString& AName, const QString& AValue);
  static std::unique_ptr<TDoubleConstant> CreateAsDouble(const QString& AName, double AValue);

  const double* AsPointer() const override { return &FValue; }
  bool IsNumberLiteral() const override;
  double Value() const { return FValue; }

 protected:
  TDoubleConstant(const QString& AName, double AValue);
  double FValue;
};

class TConstant : public TDoubleConstant {
 public:
  TConstant(const QString& AName, const QString& ADescr, double AValue)
      : TDoubleConstant(AName, AValue), FDescription(ADescr) {}
  QString Description() const override { return FDescription; }

 private:
  QString FDescription;
};

class TBooleanConstant : public TDoubleConstant {
 public:
  TBooleanConstant(const QString& AName, double AValue) : TDoubleConstant(AName, AValue) {}
  TVarType VarType() const override { return TVarType::vtBoolean; }
};

// An unknown name met while tokenising: kept in the word table, refused by the checks.
class TGeneratedVariable : public TDoubleConstant {
 public:
  explicit TGeneratedVariable(const QString& AName);
  QString AsString() const override { return FAsString; }
  TVarType VarType() const override { return FVarType; }
  bool CanVary() const override { return true; }

 private:
  QString FAsString;
  TVarType FVarType = TVarType::vtDouble;
};

// A variable read through the caller's double at every evaluation.
class TDoubleVariable : public TExprWord {
 public:
  TDoubleVariable(const QString& AName, PDouble AValue) : TExprWord(AName, &ValueRoutine), FValue(AValue) {}
  const double* AsPointer() const override { return FValue; }
  bool CanVary() const override { return true; }

 private:
  PDouble FValue;
};

// A quoted string; it has no numeric value (AsPointer is nil).
class TStringConstant : public TExprWord {
 public:
  explicit TStringConstant(const QString& AValue);
  QString AsString() const override { return FValue; }
  TVarType VarType() const override { return TVarType::vtString; }

 private:
  QString FValue;
};

class TLeftBracket : public TExprWord {
 public:
  TLeftBracket() : TExprWord(QStringLiteral("("), nullptr) {}
  TVarType VarType() const override { return TVarType::vtLeftBracket; }
};

class TRightBracket : public TExprWord {
 public:
  TRightBracket() : TExprWord(QStringLiteral(")"), nullptr) {}
  TVarType VarType() const override { return TVarType::vtRightBracket; }
};

class TComma : public TExprWord {
 public:
  TComma() : TExprWord(QStringLiteral(","), nullptr) {}
  TVarType VarType() const override { return TVarType::vtComma; }
};

class TFunction : public TExprWord {
 public:
  // A function (not an operator), precedence 0.
  TFunction(const QString& AName, const QString& ADescr, TDoubleFunc ADoubleFunc, int ANFunctionArg);
  // Raises "9224" for more than six arguments.
  static std::unique_ptr<TFunction> CreateOper(const QString& AName, TDoubleFunc ADoubleFunc, int ANFunctionArg,
                                               bool AIsOper, int AOperPrec);

  bool IsOper() const override { return FIsOper; }
  int NFunctionArg() const override { return FNFunctionArg; }
  QString Description() const override { return FDescription; }
  int OperPrec() const { return FOperPrec; }

 protected:
  TFunction(const QString& AName, const QString& ADescr, TDoubleFunc ADoubleFunc, int ANFunctionArg, bool AIsOper,
            int AOperPrec);

 private:
  QString FDescription;
  bool FIsOper = false;
  int FNFunctionArg = 0;
  int FOperPrec = 0;
};

class TVaryingFunction : public TFunction {
 public:
  TVaryingFunction(const QString& AName, const QString& ADescr, TDoubleFunc ADoubleFunc, int ANFunctionArg)
      : TFunction(AName, ADescr, ADoubleFunc, ANFunctionArg) {}
  bool CanVary() const override { return true; }
};

class TBooleanFunction : public TFunction {
 public:
  TBooleanFunction(const QString& AName, TDoubleFunc ADoubleFunc, int ANFunctionArg, int AOperPrec)
      : TFunction(AName, {}, ADoubleFunc, ANFunctionArg, true, AOperPrec) {}
  TVarType VarType() const override { return TVarType::vtBoolean; }
};

// A function of one or two string words (no numeric arguments); its routine runs Evaluate.
class TSimpleStringFunction : public TFunction {
 public:
  TSimpleStringFunction(const QString& AName, const QString& ADescr, TStringFunc AStringFunc, TExprWord* ALeftArg,
                        TExprWord* ARightArg);
  bool CanVary() const override;
  // StringFunc of the left word's string and the right word's (empty without one).
  double Evaluate() const;
  TStringFunc StringFunc() const { return FStringFunc; }
  TExprWord* LeftArg() const { return FLeftArg; }
  TExprWord* RightArg() const { return FRightArg; }

 private:
  TExprWord* FLeftArg;   // not owned
  TExprWord* FRightArg;  // not owned
  TStringFunc FStringFunc;
};

class TVaryingStringFunction : public TSimpleStringFunction {
 public:
  using TSimpleStringFunction::TSimpleStringFunction;
  bool CanVary() const override { return true; }
};

// A comparison of two strings by character code: = > < >= <= <> and "in" (the left
// string equals one of the comma-separated items of the right one, taken as they stand).
class TLogicalStringOper : public TSimpleStringFunction {
 public:
  // Any other operator raises a plain-text EParserException.
  TLogicalStringOper(const QString& AOper, TExprWord* ALeftArg, TExprWord* ARightArg);
  TVarType VarType() const override { return TVarType::vtBoolean; }
};
