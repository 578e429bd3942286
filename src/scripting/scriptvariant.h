// TSScriptVariant, the value a script computes: empty, Boolean, 64-bit integer, double,
// date-time, string or script object, with the conversions and operators of Delphi's
// variants. Where those leave room: an integer overflow is an error, and strings compare by
// UTF-16 code units, case-sensitive.
#pragma once

#include <QString>

#include <exception>

#include "foundation/datetime.h"

struct TFormatSettings;
class TSScriptObject;

enum class TSScriptVarType : quint8 { svEmpty, svBoolean, svInteger, svDouble, svDate, svString, svObject };

// Strings a script makes never grow beyond this many UTF-16 code units.
inline constexpr qsizetype MaxScriptStringLength = 1 << 20;

// A run-time failure of a script, with the text the user reads in the run-time message.
class EScriptError : public std::exception {
 public:
  explicit EScriptError(QString AMessage);
  const char* what() const noexcept override { return FWhat.c_str(); }
  QString Message;

 private:
  std::string FWhat;
};

// A date that a script computes out of the calendar's range.
[[noreturn]] void ThrowScriptInvalidDate();

class TSScriptVariant {
 public:
  TSScriptVariant() = default;
  static TSScriptVariant FromBoolean(bool AValue);
  static TSScriptVariant FromInteger(qint64 AValue);
  static TSScriptVariant FromDouble(double AValue);
  static TSScriptVariant FromDate(TDateTime AValue);
  // Raises EScriptError beyond MaxScriptStringLength.
  static TSScriptVariant FromString(QString AValue);
  static TSScriptVariant FromObject(TSScriptObject* AValue);

  TSScriptVarType Type() const { return FType; }
  bool IsEmpty() const { return FType == TSScriptVarType::svEmpty; }
  bool IsNumeric() const;
  // The stored value, for a variant known to be of that type.
  bool Boolean() const { return FBoolean; }
  qint64 Integer() const { return FInteger; }
  double Double() const { return FDouble; }
  const QString& String() const { return FString; }
  TSScriptObject* Object() const { return FObject; }

  // Conversions as the variant rules make them; EScriptError when there is none.
  bool AsBoolean(const TFormatSettings& ASettings) const;
  qint64 AsInteger(const TFormatSettings& ASettings) const;
  double AsDouble(const TFormatSettings& ASettings) const;
  TDateTime AsDateTime(const TFormatSettings& ASettings) const;
  // The text VarToStr gives: numbers with 15 significant digits, dates with the short date
  // and, when there is one, the long time, Booleans as True and False.
  QString AsString(const TFormatSettings& ASettings) const;
  TSScriptObject* AsObject() const;

  // The type's name in error texts.
  static QString TypeName(TSScriptVarType AType);

 private:
  TSScriptVarType FType = TSScriptVarType::svEmpty;
  union {
    bool FBoolean;
    qint64 FInteger = 0;
    double FDouble;
    TSScriptObject* FObject;
  };
  QString FString;
};

enum class TSScriptOperator : quint8 {
  soAdd, soSubtract, soOr, soXor, soMultiply, soDivide, soIntDiv, soMod, soAnd,
  soEqual, soNotEqual, soLess, soGreater, soLessEqual, soGreaterEqual, soNot, soNegate
};

// The binary operators (the non-short-circuit part of and/or) and the relations.
TSScriptVariant ScriptBinary(TSScriptOperator AOperator, const TSScriptVariant& ALeft, const TSScriptVariant& ARight,
                             const TFormatSettings& ASettings);
TSScriptVariant ScriptUnary(TSScriptOperator AOperator, const TSScriptVariant& AOperand,
                            const TFormatSettings& ASettings);
