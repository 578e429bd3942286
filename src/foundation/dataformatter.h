// Value formatters: objects holding one display format that turn Booleans, dates,
// numbers, percentages, strings and durations into display texts, and the default
// display formats of data types and period scales.
#pragma once

#include <QString>

#include <array>

#include "foundation/datetime.h"
#include "foundation/floatformat.h"
#include "foundation/types.h"

struct TFormatSettings;

// The kind of value a format is for.
TS_ENUM(TSDataFormatType,
        dftBoolean, dftDate, dftDays, dftDateTime, dftFloat, dftHours, dftHundredthsOfAnHour, dftInteger,
        dftMinutes, dftNull, dftSeconds, dftString, dftWeeks)

TS_ENUM(TSDataFormatterKind,
        dfkBoolean, dfkDateTime, dfkNumber, dfkPerc, dfkString, dfkTime)

// The units of a duration, largest first.
TS_ENUM(TSTimeFormatterElement,
        tfeFirst, tfpeDays, tfeHours, tfeMinutes, tfeSeconds)

class TSDataFormatter {
 public:
  // AFormatSettings is not owned: the datamart's settings, which outlive its formatters.
  TSDataFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings);
  virtual ~TSDataFormatter() = default;
  TSDataFormatter(const TSDataFormatter&) = delete;
  TSDataFormatter& operator=(const TSDataFormatter&) = delete;

  // The number format given to spreadsheet exports.
  virtual QString GetExcelNumberFormat() const { return Format; }
  // The format of chart series values.
  virtual QString GetSeriesValueFormat() const { return Format; }
  virtual TSDataFormatterKind DataFormatterKind() const = 0;
  // Each formatter writes the values of its kind; the others give an empty text.
  virtual QString FormatBoolean(bool ABoolean) const;
  virtual QString FormatDateTime(TDateTime ADateTime) const;
  virtual QString FormatNumber(double ADouble) const;
  virtual QString FormatString(const QString& AString) const;

  const QString Format;
  const TFormatSettings* const PFormatSettings;
};

class TSBooleanFormatter : public TSDataFormatter {
 public:
  // The format is "false text;true text" ("Falso;Vero").
  TSBooleanFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings);
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkBoolean; }
  QString FormatBoolean(bool ABoolean) const override { return ABoolean ? FTrueFormat : FFalseFormat; }

 private:
  QString FFalseFormat;
  QString FTrueFormat;
};

class TSDateTimeFormatter : public TSDataFormatter {
 public:
  TSDateTimeFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings, TSPeriodScale APeriodScale,
                      int ABeginMonth, int ABeginOfWeek);
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkDateTime; }
  // The period-aware date text of the format, scale, begin month and begin of week.
  QString FormatDateTime(TDateTime ADateTime) const override;

  const quint8 BeginMonth;
  const quint8 BeginOfWeek;
  const TSPeriodScale PeriodScale;
};

class TSNumberFormatter : public TSDataFormatter {
 public:
  TSNumberFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings);
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkNumber; }
  QString FormatNumber(double ADouble) const override;

 protected:
  TSFloatMask FMask;
};

// Fractions shown as percentages: the value times 100 through the mask.
class TSPercFormatter : public TSNumberFormatter {
 public:
  using TSNumberFormatter::TSNumberFormatter;
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkPerc; }
  QString FormatNumber(double ADouble) const override;
};

// The format is a text template whose one "%s" takes the string. Templates come from
// repository files: they go through our own template filler, never printf, and a
// template it cannot fill shows the string as it is.
class TSStringFormatter : public TSDataFormatter {
 public:
  using TSDataFormatter::TSDataFormatter;
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkString; }
  QString FormatString(const QString& AString) const override;
};

// Durations: a value in the units of its data format type written as weeks, days,
// hours, minutes and seconds, one format section per unit, largest first
// ("#,###; #; 0" for hours writes weeks; days; hours).
class TSTimeFormatter : public TSDataFormatter {
 public:
  TSTimeFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings,
                  const TSSystemStringArray& ASystemStringArray, TSDataFormatType ADataFormatType, bool AShowSign);
  TSDataFormatterKind DataFormatterKind() const override { return TSDataFormatterKind::dfkTime; }
  QString GetExcelNumberFormat() const override { return QStringLiteral("#,##0.00"); }
  QString GetSeriesValueFormat() const override { return QStringLiteral("#,##0"); }
  QString FormatNumber(double ADouble) const override;

  TSDataFormatType GetDataFormatType() const { return FDataFormatType; }
  // The number of sections read, -1 when the format could not be read.
  int GetElementCount() const { return FElementCount; }
  bool GetShowSign() const { return FShowSign; }
  // What the reader made of the format, per element (tests and the format editor).
  int Factor(TSTimeFormatterElement AElement) const { return FFactors[Ord(AElement)]; }
  QString Mask(TSTimeFormatterElement AElement) const { return FMasks[Ord(AElement)]; }
  QString ZeroMask(TSTimeFormatterElement AElement) const { return FZeroMasks[Ord(AElement)]; }
  const QString& Prefix() const { return FPrefix; }
  const QString& Suffix() const { return FSuffix; }

 private:
  static constexpr int ElementCount = static_cast<int>(EnumCount<TSTimeFormatterElement>());
  void ReadFormat(const TSSystemStringArray& ASystemStringArray);

  TSDataFormatType FDataFormatType;
  int FElementCount = 0;
  std::array<int, ElementCount> FFactors{};
  std::array<TSFloatMask, ElementCount> FMaskObjects;
  std::array<QString, ElementCount> FMasks;
  QString FPrefix;
  TSTimeFormatterElement FResultElement = TSTimeFormatterElement::tfeFirst;
  std::array<bool, ElementCount> FShowDot{};
  bool FShowSign = false;
  std::array<bool, ElementCount> FShowZero{};
  QString FSuffix;
  std::array<TSFloatMask, ElementCount> FZeroMaskObjects;
  std::array<QString, ElementCount> FZeroMasks;
};

// The format an attribute, period or unit of measurement shows when none is set.
// AFormatUse: 0 the display format, 1 the header format of a period, 2 its item format.
// Italian texts for locale 1040, English otherwise. Empty when there is no default.
QString GetDefaultDisplayFormat(TSDataFormatType ADataFormatType, int ALocaleId, int AFormatUse, bool AThousands,
                                TSPeriodScale APeriodScale, bool AFiscal);
