/*
 * Checks how values become display text: durations split into units, then numbers, percentages,
 * strings, booleans and dates, and last the default format chosen for each data type. A formatter
 * is built from a format string and locale settings, and time formatters also take unit captions
 * and the unit their values are counted in. Two helpers supply the English settings and the
 * captions, so expected texts stay short. The default formats are checked both as strings in a
 * table and by running those for durations through a formatter.
 */
#include <cmath>
#include <limits>

#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"

namespace {

// Fills in the unit captions alone, each at the ordinal of its kind. These letters are what shows
// up in results such as "2d 2h".
TSSystemStringArray UnitCaptions() {
  TSSystemStringArray strings;
  strings[Ord(TSSystemStringKind::sskTimeUnitWeeks)] = QStringLiteral("w");
  strings[Ord(TSSystemStringKind::sskTimeUnitDays)] = QStringLiteral("d");
  strings[Ord(TSSystemStringKind::sskTimeUnitHours)] = QStringLiteral("h");
  strings[Ord(TSSystemStringKind::sskTimeUnitMinutes)] = QStringLiteral("m");
  strings[Ord(TSSystemStringKind::sskTimeUnitSeconds)] = QStringLiteral("s");
  strings[Ord(TSSystemStringKind::sskTimeUnitHundredthsOfAnHour)] = QStringLiteral("ch");
  return strings;
}

// Formatters take the settings by pointer, so this passes on the address of the object returned by
// reference rather than that of a local copy.
const TFormatSettings* English() { return &GetLocaleFormatSettings(LocaleEnglishUK); }

// Three sections over hours give weeks, days and hours, with factors 168, 24 and 1. The split goes
// from the largest unit down: 1000 hours are 5 weeks (840), leaving 160, then 6 days (144),
// leaving 16 hours.
TEST(TimeFormatter, HoursAsWeeksDaysAndHours) {
  const TSTimeFormatter f(QStringLiteral("#,###; #; 0"), English(), UnitCaptions(), TSDataFormatType::dftHours, false);
  EXPECT_EQ(f.GetElementCount(), 3);
  EXPECT_EQ(f.Factor(TSTimeFormatterElement::tfeFirst), 168);
  EXPECT_EQ(f.Factor(TSTimeFormatterElement::tfpeDays), 24);
  EXPECT_EQ(f.Factor(TSTimeFormatterElement::tfeHours), 1);
  // The mask must end in 0 so that a zero count is still written as a digit, and the caption is
  // quoted so that its letter is not read as a format code.
  EXPECT_EQ(f.ZeroMask(TSTimeFormatterElement::tfeFirst), QStringLiteral("#,##0\"w\""));
  EXPECT_EQ(f.FormatNumber(50).toStdString(), "2d 2h");  // no weeks
  // Leading zero units are dropped, but the last unit stays, so zero does not become an empty
  // text.
  EXPECT_EQ(f.FormatNumber(0).toStdString(), "0h");
  EXPECT_EQ(f.FormatNumber(-3).toStdString(), "-3h");
  // Once a larger unit is written, the smaller ones follow even at zero. 170 is 168 plus 2, and
  // the empty day count stays between them.
  EXPECT_EQ(f.FormatNumber(170).toStdString(), "1w 0d 2h");  // zero days between written units
  EXPECT_EQ(f.FormatNumber(1000).toStdString(), "5w 6d 16h");
  // Both exported formats are plain number patterns without unit captions, and they differ in
  // their decimals.
  EXPECT_EQ(f.GetExcelNumberFormat(), QStringLiteral("#,##0.00"));
  EXPECT_EQ(f.GetSeriesValueFormat(), QStringLiteral("#,##0"));
  EXPECT_EQ(f.DataFormatterKind(), TSDataFormatterKind::dfkTime);
}

// Text inside the section becomes the suffix and takes the place of the caption, so the result is
// "1.50 h" and no second unit letter follows.
TEST(TimeFormatter, OneSectionWithItsOwnUnitText) {
  const TSTimeFormatter f(QStringLiteral("0.00 h"), English(), UnitCaptions(), TSDataFormatType::dftHours, false);
  EXPECT_EQ(f.GetElementCount(), 1);
  EXPECT_EQ(f.Suffix(), QStringLiteral(" h"));
  EXPECT_EQ(f.FormatNumber(1.5).toStdString(), "1.50 h");
  EXPECT_EQ(f.FormatNumber(0).toStdString(), "0.00 h");

  // The last argument asks for a sign on positive values too; negative ones look the same either
  // way.
  const TSTimeFormatter signed_(QStringLiteral("0.00 h"), English(), UnitCaptions(), TSDataFormatType::dftHours, true);
  EXPECT_EQ(signed_.FormatNumber(1.5).toStdString(), "+1.50 h");
  EXPECT_EQ(signed_.FormatNumber(-1.5).toStdString(), "-1.50 h");
}

TEST(TimeFormatter, SingleHashWritesNothingBelowOne) {
  const TSTimeFormatter f(QStringLiteral("#"), English(), UnitCaptions(), TSDataFormatType::dftMinutes, false);
  EXPECT_EQ(f.FormatNumber(0), QString());
  // Rounding would turn 0.6 into 1, but a value below one gives an empty text with this mask.
  EXPECT_EQ(f.FormatNumber(0.6), QString());
  EXPECT_EQ(f.FormatNumber(7).toStdString(), "7");
}

TEST(TimeFormatter, DefaultFormatsOfEveryDurationType) {
  // Worked by hand: 1505 minutes are one day (1440) plus 65, so 1h 5m remain; 3725 seconds are one
  // hour (3600) plus 125, so 2m 5s remain. Weeks and hundredths of an hour have a single section
  // and show no caption.
  const struct {
    TSDataFormatType Type;
    double Value;
    const char* Text;
  } cases[] = {
      {TSDataFormatType::dftDays, 10, "1w 3d"},
      {TSDataFormatType::dftMinutes, 1505, "1d 1h 5m"},
      {TSDataFormatType::dftSeconds, 3725, "1h 2m 5s"},
      {TSDataFormatType::dftSeconds, 0, "0s"},
      {TSDataFormatType::dftWeeks, 1234, "1,234"},
      {TSDataFormatType::dftHundredthsOfAnHour, 250, "250"},
  };
  for (const auto& c : cases) {
    // The format is requested for the same type that the formatter gets, because the number of
    // sections has to match the units that type can be split into.
    const QString format = GetDefaultDisplayFormat(c.Type, LocaleEnglishUK, 0, true, TSPeriodScale::psDay, false);
    const TSTimeFormatter f(format, English(), UnitCaptions(), c.Type, false);
    EXPECT_EQ(f.FormatNumber(c.Value).toStdString(), c.Text) << format.toStdString();
  }
}

// Quoted text before the first semicolon is not counted as a unit, so three parts give two
// elements. The prefix is returned with its quotes still on.
TEST(TimeFormatter, TextBeforeTheSectionsIsAPrefix) {
  const TSTimeFormatter f(QStringLiteral("'T:';#; 0"), English(), UnitCaptions(), TSDataFormatType::dftHours, false);
  EXPECT_EQ(f.Prefix(), QStringLiteral("'T:'"));
  EXPECT_EQ(f.GetElementCount(), 2);
}

TEST(DataFormatter, NumbersPercentagesStringsAndBooleans) {
  const TSNumberFormatter number(QStringLiteral("#,##0.00"), English());
  EXPECT_EQ(number.FormatNumber(1234.567), QStringLiteral("1,234.57"));
  EXPECT_EQ(number.DataFormatterKind(), TSDataFormatterKind::dfkNumber);
  EXPECT_EQ(number.FormatString(QStringLiteral("x")), QString());  // not its kind

  const TSPercFormatter perc(QStringLiteral("0.0%"), &GetLocaleFormatSettings(LocaleItalian));
  // The value is a fraction: 0.1234 becomes 12.34 percent, cut to one decimal and written with the
  // Italian comma.
  EXPECT_EQ(perc.FormatNumber(0.1234), QStringLiteral("12,3%"));

  const TSStringFormatter text(QStringLiteral("Code: %s (%%)"), English());
  EXPECT_EQ(text.FormatString(QStringLiteral("A1")), QStringLiteral("Code: A1 (%)"));
  // Templates come from files: a bad one never reads past its arguments.
  const TSStringFormatter hostile(QStringLiteral("%s %s %n %d"), English());
  // The single argument fills the first %s. The remaining placeholders add nothing, and no
  // trailing spaces are left behind.
  EXPECT_EQ(hostile.FormatString(QStringLiteral("A1")), QStringLiteral("A1"));

  // The false text comes first and the true text second.
  const TSBooleanFormatter boolean(QStringLiteral("Falso;Vero"), English());
  EXPECT_EQ(boolean.FormatBoolean(true), QStringLiteral("Vero"));
  EXPECT_EQ(boolean.FormatBoolean(false), QStringLiteral("Falso"));
}

TEST(DataFormatter, DatesGoThroughThePeriodTexts) {
  const TSDateTimeFormatter quarter(QStringLiteral("q'° trimestre' yyyy"), &GetLocaleFormatSettings(LocaleItalian),
                                    TSPeriodScale::ps3Months, 1, 1);
  // May lies in the second block of three months, so q gives 2. The quoted part is copied
  // literally, which keeps its letters from being read as date codes.
  EXPECT_EQ(quarter.FormatDateTime(EncodeDate(2024, 5, 17)), QStringLiteral("2° trimestre 2024"));
  EXPECT_EQ(quarter.DataFormatterKind(), TSDataFormatterKind::dfkDateTime);
}

TEST(DefaultDisplayFormat, Table) {
  using T = TSDataFormatType;
  using S = TSPeriodScale;
  const struct {
    T Type;
    int Locale;
    // Selects a variant for the same type and scale: a month gives "Mmmm yyyy" for 0 but the
    // shorter "mmm" for 2. Some combinations have no format and return an empty string.
    int Use;
    // Changes floats and integers, as in "#,##0.00" against "###0.00". Hours keep the separator in
    // their first section even when this is false.
    bool Thousands;
    S Scale;
    // Replaces the single year yyyy with the pair jjjj-kkkk, as the two Italian quarter rows show.
    bool Fiscal;
    // UTF-16 literals keep the degree sign intact whatever the narrow character set is; both sides
    // are converted to UTF-8 for the comparison.
    const char16_t* Format;
  } cases[] = {
      {T::dftBoolean, 1040, 0, false, S::psDay, false, u"Falso;Vero"},
      {T::dftBoolean, 2057, 0, false, S::psDay, false, u"False;True"},
      {T::dftFloat, 1040, 0, true, S::psDay, false, u"#,##0.00"},
      {T::dftFloat, 1040, 0, false, S::psDay, false, u"###0.00"},
      {T::dftInteger, 2057, 0, true, S::psDay, false, u"#,##0"},
      {T::dftInteger, 2057, 0, false, S::psDay, false, u"0"},
      {T::dftHours, 2057, 0, false, S::psDay, false, u"#,###; #; 0"},
      {T::dftNull, 2057, 0, false, S::psDay, false, u""},
      {T::dftString, 2057, 0, false, S::psDay, false, u""},
      {T::dftDate, 1040, 0, false, S::ps3Months, false, u"q'° trimestre' yyyy"},
      {T::dftDate, 2057, 0, false, S::ps3Months, false, u"'quarter #'q yyyy"},
      {T::dftDate, 1040, 0, false, S::ps3Months, true, u"q'° trimestre' jjjj-kkkk"},
      {T::dftDate, 1040, 0, false, S::ps6MonthsOfTheYear, false, u"u'° semestre'"},
      {T::dftDate, 1040, 0, false, S::ps10Days, false, u"v'° decade' mmmm yyyy"},
      {T::dftDate, 2057, 0, false, S::ps10DaysOfTheYear, false, u"'third 'v mmmm"},
      {T::dftDate, 2057, 0, false, S::ps15DaysOfTheMonth, false, u"'half 'f"},
      {T::dftDateTime, 2057, 0, false, S::psDay, false, u"ddddd"},
      {T::dftDate, 2057, 0, false, S::psMonth, false, u"Mmmm yyyy"},
      {T::dftDate, 2057, 0, false, S::ps12Months, true, u"jjjj-kkkk"},
      {T::dftDate, 2057, 0, false, S::psDayOfTheWeek, false, u"Dddd"},
      {T::dftDate, 2057, 0, false, S::psWeekOfTheYear, false, u"p"},
      {T::dftDate, 2057, 1, false, S::psWeek, false, u"Mmmm yyyy"},
      {T::dftDate, 2057, 1, false, S::ps4Months, true, u"jjjj-kkkk"},
      {T::dftDate, 2057, 1, false, S::psMonthOfTheYear, false, u""},
      {T::dftDate, 2057, 2, false, S::psDay, false, u"d"},
      {T::dftDate, 1040, 2, false, S::ps10Days, false, u"v'° dec'"},
      {T::dftDate, 2057, 2, false, S::ps15Days, false, u"'half 'f"},
      {T::dftDate, 2057, 2, false, S::psMonth, false, u"mmm"},
      {T::dftDate, 1040, 2, false, S::ps2Months, false, u"b'° bim'"},
      {T::dftDate, 2057, 2, false, S::ps4Months, false, u"'trd #'r"},
      {T::dftDate, 2057, 2, false, S::psDayOfTheMonth, false, u""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetDefaultDisplayFormat(c.Type, c.Locale, c.Use, c.Thousands, c.Scale, c.Fiscal).toStdString(),
              QString::fromUtf16(c.Format).toStdString())
        << EnumName(c.Type).toStdString() << " " << EnumName(c.Scale).toStdString() << " use " << c.Use;
}

}  // namespace
