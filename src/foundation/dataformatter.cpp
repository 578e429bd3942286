// Value formatters, the duration format reader and writer, and the default formats.
#include "foundation/dataformatter.h"

#include <cmath>

#include "foundation/formatsettings.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/textformat.h"

// Turns values into text by a format and supplies the default formats. The base class gives an
// empty text for each kind of value, and derived classes override what they handle.
// TSTimeFormatter splits its format once, in ReadFormat, into a mask per time unit; FormatNumber
// then breaks a duration down from weeks to the result unit with the stored factors. The duration
// strings of GetDefaultDisplayFormat follow the section order that ReadFormat expects. The
// settings are held by pointer and must outlive the formatter.
TSDataFormatter::TSDataFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings)
    : Format(AFormat), PFormatSettings(AFormatSettings) {
  Q_ASSERT(AFormatSettings);  // the datamart always hands its settings over
}

QString TSDataFormatter::FormatBoolean(bool) const { return {}; }
QString TSDataFormatter::FormatDateTime(TDateTime) const { return {}; }
QString TSDataFormatter::FormatNumber(double) const { return {}; }
QString TSDataFormatter::FormatString(const QString&) const { return {}; }

TSBooleanFormatter::TSBooleanFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings)
    : TSDataFormatter(AFormat, AFormatSettings) {
  ParseBooleanFormat(AFormat, FFalseFormat, FTrueFormat, AFormatSettings);
}

TSDateTimeFormatter::TSDateTimeFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings,
                                         TSPeriodScale APeriodScale, int ABeginMonth, int ABeginOfWeek)
    : TSDataFormatter(AFormat, AFormatSettings),
      BeginMonth(static_cast<quint8>(ABeginMonth)),
      BeginOfWeek(static_cast<quint8>(ABeginOfWeek)),
      PeriodScale(APeriodScale) {}

QString TSDateTimeFormatter::FormatDateTime(TDateTime ADateTime) const {
  return FormatPeriodDate(Format, ADateTime, PeriodScale, BeginMonth, BeginOfWeek, *PFormatSettings);
}

TSNumberFormatter::TSNumberFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings)
    : TSDataFormatter(AFormat, AFormatSettings), FMask(AFormat) {}

QString TSNumberFormatter::FormatNumber(double ADouble) const { return FMask.Format(ADouble, *PFormatSettings); }

// The ratio is scaled before masking, so 0.25 reaches the mask as 25.
QString TSPercFormatter::FormatNumber(double ADouble) const { return FMask.Format(ADouble * 100, *PFormatSettings); }

QString TSStringFormatter::FormatString(const QString& AString) const {
  const std::optional<QString> text = FormatTemplate(Format, {AString});
  return text ? *text : AString;
}

namespace {

// Indexed by element, weeks first. The ratio of two entries is the number of smaller units in a
// larger one: 168 / 7 = 24 hours in a day.
constexpr int UnitsPerWeek[] = {1, 7, 168, 10080, 604800};

TSTimeFormatterElement ResultElementOf(TSDataFormatType AType) {
  switch (AType) {
    case TSDataFormatType::dftDays: return TSTimeFormatterElement::tfpeDays;
    case TSDataFormatType::dftHours: return TSTimeFormatterElement::tfeHours;
    case TSDataFormatType::dftMinutes: return TSTimeFormatterElement::tfeMinutes;
    case TSDataFormatType::dftSeconds: return TSTimeFormatterElement::tfeSeconds;
    default: return TSTimeFormatterElement::tfeFirst;  // weeks and hundredths of an hour
  }
}

bool IsBlank(const QString& AText) {
  for (QChar c : AText)
    if (c != u' ') return false;
  return true;
}

}  // namespace

TSTimeFormatter::TSTimeFormatter(const QString& AFormat, const TFormatSettings* AFormatSettings,
                                 const TSSystemStringArray& ASystemStringArray, TSDataFormatType ADataFormatType,
                                 bool AShowSign)
    : TSDataFormatter(AFormat, AFormatSettings),
      FDataFormatType(ADataFormatType),
      FResultElement(ResultElementOf(ADataFormatType)),
      FShowSign(AShowSign) {
  ReadFormat(ASystemStringArray);
}

// The format is read from its last character to its first; the rightmost section is the
// result element's, each further one the next larger element's.
void TSTimeFormatter::ReadFormat(const TSSystemStringArray& ASystemStringArray) {
  const int result = Ord(FResultElement);
  int element = result;
  std::array<QString, ElementCount> labels;
  std::array<bool, ElementCount> stored{};

  // Two masks grow side by side for each section: raw as written, and zero, whose units digit is
  // forced so that a 0 still shows. "#,###" gives raw "#,###" and zero "#,##0". Text to the right
  // of the digits waits in label, since a caption may still have to go before it.
  QString raw, zero, label;
  bool hasDigits = false, showZero = false, showDot = false;
  bool unitsForced = false;  // the rightmost digit of the run already writes a zero
  bool zeroAmongDecimals = false;

  auto resetSection = [&] {
    raw.clear();
    zero.clear();
    label.clear();
    hasDigits = showZero = showDot = unitsForced = zeroAmongDecimals = false;
  };
  auto store = [&] {
    ++FElementCount;
    if (element < 0) {  // more sections than units: the larger ones push the others down
      // Runs from the top so that no entry is overwritten before it is copied. FFactors stay put,
      // as they belong to the unit and not to the section. In an hours format with four sections
      // the rightmost mask moves from index 2 to 3, which FormatNumber does not reach.
      for (int e = ElementCount - 1; e > 0; --e) {
        FMasks[e] = FMasks[e - 1];
        FZeroMasks[e] = FZeroMasks[e - 1];
        FShowDot[e] = FShowDot[e - 1];
        FShowZero[e] = FShowZero[e - 1];
        labels[e] = labels[e - 1];
        stored[e] = stored[e - 1];
      }
      element = 0;
    }
    // The number of result units in one unit of this element: for hours, 168 / 1 = 168 for weeks,
    // 168 / 7 = 24 for days and 1 for hours itself.
    FFactors[element] = UnitsPerWeek[result] / UnitsPerWeek[element];
    FMasks[element] = raw;
    FZeroMasks[element] = zero;
    FShowDot[element] = showDot;
    FShowZero[element] = showZero;
    labels[element] = label;
    stored[element] = true;
    --element;
    resetSection();
  };
  auto text = [&](QChar c, bool AQuoted) {
    if (hasDigits) {
      raw.prepend(c);
      zero.prepend(c);
    } else if (c == u' ' && !AQuoted && element == result) {
      // The unit text of the result element ends the whole text instead.
      FSuffix.prepend(QString(c) + label);
      label.clear();
    } else {
      label.prepend(c);
    }
  };

  QChar quote;
  for (int i = Format.size() - 1; i >= 0; --i) {
    const QChar c = Format[i];
    // Quoted characters are plain text, so a # or semicolon among them neither starts a mask nor
    // ends a section. As the scan runs backwards, the right-hand quote opens the text.
    if (!quote.isNull()) {
      text(c, true);
      if (c == quote) quote = QChar();
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quote = c;
      text(c, true);
      continue;
    }
    switch (c.unicode()) {
      case u'0':
      case u'#':
      case u'.':
      case u',':
        hasDigits = true;
        raw.prepend(c);
        if (c == u'#') {
          // Only the rightmost digit place is forced to 0; later # signs stay, so "###" gives
          // "##0".
          zero.prepend(unitsForced ? QChar(u'#') : QChar(u'0'));
          unitsForced = true;
        } else if (c == u'0') {
          zero.prepend(c);
          showZero = true;
          zeroAmongDecimals = true;
          unitsForced = true;
        } else if (c == u'.') {
          zero = raw;  // the decimals stay as written
          if (zeroAmongDecimals) showDot = true;
          // The digits still to come are the whole part, whose rightmost place must be forced
          // anew: "#.##" gives the zero mask "0.##".
          unitsForced = false;
          zeroAmongDecimals = false;
        } else {
          zero.prepend(c);
        }
        break;
      case u';':
        // A section without digits is not stored; what label holds is carried into the next
        // section to the left.
        if (hasDigits) store();
        break;
      default:
        text(c, false);
        break;
    }
  }
  // Text without digits at the start of the format belongs to no unit and becomes the prefix of
  // the whole result.
  if (hasDigits)
    store();
  else
    FPrefix = label;

  for (int e = 0; e < ElementCount; ++e) {
    if (!stored[e]) continue;
    QString unitLabel = labels[e];
    // A lone section may go without a unit text, but several get captions to tell them apart.
    if (FElementCount > 1 && IsBlank(unitLabel)) {
      static constexpr TSSystemStringKind captions[] = {
          TSSystemStringKind::sskTimeUnitWeeks, TSSystemStringKind::sskTimeUnitDays,
          TSSystemStringKind::sskTimeUnitHours, TSSystemStringKind::sskTimeUnitMinutes,
          TSSystemStringKind::sskTimeUnitSeconds};
      TSSystemStringKind kind = captions[e];
      if (e == 0 && FDataFormatType == TSDataFormatType::dftHundredthsOfAnHour)
        kind = TSSystemStringKind::sskTimeUnitHundredthsOfAnHour;
      const QString caption = ASystemStringArray[static_cast<std::size_t>(Ord(kind))];
      // Quoted, so that no letter of a caption ever reads as a mask character.
      unitLabel.prepend(caption.contains(u'"') ? caption : u'"' + caption + u'"');
    }
    FMasks[e] += unitLabel;
    FZeroMasks[e] += unitLabel;
    FMaskObjects[e] = TSFloatMask(FMasks[e]);
    FZeroMaskObjects[e] = TSFloatMask(FZeroMasks[e]);
  }
}

QString TSTimeFormatter::FormatNumber(double ADouble) const {
  if (std::isnan(ADouble)) return {};
  const TFormatSettings& settings = *PFormatSettings;
  QString sign;
  if (ADouble < 0) {
    sign = QStringLiteral("-");
    ADouble = -ADouble;
  } else if (FShowSign) {
    sign = QStringLiteral("+");
  }
  QString text = FPrefix;
  bool written = false;
  const int result = Ord(FResultElement);
  for (int e = 0; e <= result; ++e) {
    // An element without a section is passed over and its share stays in the rest: with sections
    // for days and hours only, 200 hours become 8 days and 8 hours.
    if (FFactors[e] <= 0) continue;
    if (e != result) {
      // Larger units take whole counts and leave the rest to the next. With weeks, days and hours,
      // 200 hours give 1 week, then 1 day of the remaining 32 hours, then 8 hours.
      const double n = std::trunc(ADouble / FFactors[e]);
      ADouble -= n * FFactors[e];
      if (n != 0) {
        text += FMaskObjects[e].Format(n, settings);
        // Once a unit is written, the smaller ones show even at 0: 170 hours give 1 week, 0 days
        // and 2 hours.
        written = true;
      } else if (written || FShowZero[e]) {
        text += FZeroMaskObjects[e].Format(0, settings);
        written = true;
      }
    } else if (written || FShowZero[e]) {
      // The result unit takes the rest with its fraction. The zero mask serves for other values
      // too, as it differs from the plain one only in the forced units digit.
      text += FZeroMaskObjects[e].Format(ADouble, settings);
    } else if (ADouble > 0 && (FShowDot[e] || ADouble >= 1)) {
      text += FMaskObjects[e].Format(ADouble, settings);
    }
  }
  // When larger units drop out, the text may start with the blank of a later section, such as "
  // #"; left in place, it would part the sign from the number.
  int blanks = 0;
  while (blanks < text.size() && text[blanks] == u' ') ++blanks;
  text.remove(0, blanks);
  // A value that writes nothing gets no sign, yet the suffix still follows.
  if (!text.isEmpty()) text.prepend(sign);
  return text + FSuffix;
}

namespace {

bool IsScale(TSPeriodScale AScale, std::initializer_list<TSPeriodScale> AScales) {
  for (TSPeriodScale s : AScales)
    if (s == AScale) return true;
  return false;
}

// The letter and texts of the multi-month scales, long and short.
struct MultiMonthTexts {
  QChar Letter;
  const char16_t* LongItalian;
  const char16_t* ShortItalian;
  const char16_t* LongOther;
  const char16_t* ShortOther;
};

// Gives nullptr for every scale but the eight tested here, so callers may dereference the result
// only for those.
const MultiMonthTexts* MultiMonth(TSPeriodScale AScale) {
  using S = TSPeriodScale;
  static const MultiMonthTexts two{u'b', u"'° bimestre'", u"'° bim'", u"'bimester #'", u"'bim #'"};
  static const MultiMonthTexts three{u'q', u"'° trimestre'", u"'° trim'", u"'quarter #'", u"'qtr #'"};
  static const MultiMonthTexts four{u'r', u"'° quadrimestre'", u"'° quadr'", u"'third #'", u"'trd #'"};
  static const MultiMonthTexts six{u'u', u"'° semestre'", u"'° sem'", u"'semester #'", u"'sem #'"};
  if (IsScale(AScale, {S::ps2Months, S::ps2MonthsOfTheYear})) return &two;
  if (IsScale(AScale, {S::ps3Months, S::ps3MonthsOfTheYear})) return &three;
  if (IsScale(AScale, {S::ps4Months, S::ps4MonthsOfTheYear})) return &four;
  if (IsScale(AScale, {S::ps6Months, S::ps6MonthsOfTheYear})) return &six;
  return nullptr;
}

// Italian puts the letter first (q'° trimestre'), other languages last ('quarter #'q).
QString MultiMonthFormat(const MultiMonthTexts& ATexts, bool AItalian, bool ALong) {
  const QString letter(ATexts.Letter);
  if (AItalian) return letter + QString::fromUtf16(ALong ? ATexts.LongItalian : ATexts.ShortItalian);
  return QString::fromUtf16(ALong ? ATexts.LongOther : ATexts.ShortOther) + letter;
}

// Gives the text of a period standing alone. The recurring scales leave out the larger parts:
// ps10Days adds month and year, ps10DaysOfTheYear only the month, ps10DaysOfTheMonth neither.
QString DateDisplayFormat(TSPeriodScale AScale, bool AItalian, const QString& AYear) {
  using S = TSPeriodScale;
  const QString tenDays = AItalian ? QStringLiteral("v'° decade'") : QStringLiteral("'third 'v");
  const QString fifteenDays = AItalian ? QStringLiteral("f'° quindicina'") : QStringLiteral("'half 'f");
  switch (AScale) {
    case S::psDay:
    case S::psWeek: return QStringLiteral("ddddd");
    case S::ps10Days: return tenDays + QStringLiteral(" mmmm yyyy");
    case S::ps10DaysOfTheMonth: return tenDays;
    case S::ps10DaysOfTheYear: return tenDays + QStringLiteral(" mmmm");
    case S::ps15Days: return fifteenDays + QStringLiteral(" mmmm yyyy");
    case S::ps15DaysOfTheMonth: return fifteenDays;
    case S::ps15DaysOfTheYear: return fifteenDays + QStringLiteral(" mmmm");
    case S::psMonth: return QStringLiteral("Mmmm yyyy");
    case S::ps2Months:
    case S::ps3Months:
    case S::ps4Months:
    case S::ps6Months: return MultiMonthFormat(*MultiMonth(AScale), AItalian, true) + u' ' + AYear;
    case S::ps2MonthsOfTheYear:
    case S::ps3MonthsOfTheYear:
    case S::ps4MonthsOfTheYear:
    case S::ps6MonthsOfTheYear: return MultiMonthFormat(*MultiMonth(AScale), AItalian, true);
    case S::ps12Months: return AYear;
    case S::psDayOfTheWeek: return QStringLiteral("Dddd");
    case S::psDayOfTheMonth: return QStringLiteral("d");
    case S::psDayOfTheYear: return QStringLiteral("d mmmm");
    case S::psWeekOfTheMonth: return QStringLiteral("o");
    case S::psWeekOfTheYear: return QStringLiteral("p");
    case S::psMonthOfTheYear: return QStringLiteral("Mmmm");
  }
  return {};
}

// Gives the part that neighbouring items share and DateItemFormat leaves out: for psDay the header
// has month and year, the item only the day. Recurring scales get an empty format.
QString DateHeaderFormat(TSPeriodScale AScale, const QString& AYear) {
  using S = TSPeriodScale;
  if (IsScale(AScale, {S::psDay, S::psWeek, S::ps10Days, S::ps15Days})) return QStringLiteral("Mmmm yyyy");
  if (IsScale(AScale, {S::psMonth, S::ps2Months, S::ps3Months, S::ps4Months, S::ps6Months, S::ps12Months}))
    return AYear;
  return {};
}

QString DateItemFormat(TSPeriodScale AScale, bool AItalian, const QString& AYear) {
  using S = TSPeriodScale;
  switch (AScale) {
    case S::psDay:
    case S::psWeek: return QStringLiteral("d");
    case S::ps10Days: return AItalian ? QStringLiteral("v'° dec'") : QStringLiteral("'trd 'v");
    case S::ps15Days: return AItalian ? QStringLiteral("f'° quind'") : QStringLiteral("'half 'f");
    case S::psMonth: return QStringLiteral("mmm");
    case S::ps2Months:
    case S::ps3Months:
    case S::ps4Months:
    case S::ps6Months: return MultiMonthFormat(*MultiMonth(AScale), AItalian, false);
    case S::ps12Months: return AYear;
    default: return {};
  }
}

}  // namespace

// AFormatUse, APeriodScale and AFiscal matter only for dates, AThousands only for floats and
// integers. A locale other than Italian gets the English texts.
QString GetDefaultDisplayFormat(TSDataFormatType ADataFormatType, int ALocaleId, int AFormatUse, bool AThousands,
                                TSPeriodScale APeriodScale, bool AFiscal) {
  using T = TSDataFormatType;
  const bool italian = ALocaleId == LocaleItalian;
  switch (ADataFormatType) {
    case T::dftBoolean: return italian ? QStringLiteral("Falso;Vero") : QStringLiteral("False;True");
    case T::dftDate:
    case T::dftDateTime: {
      const QString year = AFiscal ? QStringLiteral("jjjj-kkkk") : QStringLiteral("yyyy");
      switch (AFormatUse) {
        case 0: return DateDisplayFormat(APeriodScale, italian, year);
        case 1: return DateHeaderFormat(APeriodScale, year);
        case 2: return DateItemFormat(APeriodScale, italian, year);
        default: return {};
      }
    }
    // Like the other duration formats with several sections, this has one per unit from weeks down
    // to the result unit. The closing 0 keeps the result unit visible for a zero duration, while #
    // lets larger units drop out.
    case T::dftDays: return QStringLiteral("#,###; 0");
    case T::dftFloat: {
      QString mask = AThousands ? QStringLiteral("#,##0") : QStringLiteral("###0");
      mask += u'.';
      // Two currency decimals give "#,##0.00", or "###0.00" without thousands.
      mask += QString(GetLocaleFormatSettings(ALocaleId).CurrencyDecimals, u'0');
      return mask;
    }
    case T::dftHours: return QStringLiteral("#,###; #; 0");
    case T::dftHundredthsOfAnHour: return QStringLiteral("#,##0");
    case T::dftInteger: return AThousands ? QStringLiteral("#,##0") : QStringLiteral("0");
    case T::dftMinutes: return QStringLiteral("#,###; #; #; 0");
    case T::dftNull: return {};
    case T::dftSeconds: return QStringLiteral("#,###; #; #; #; 0");
    case T::dftString: return {};
    case T::dftWeeks: return QStringLiteral("#,##0");
  }
  return {};
}
