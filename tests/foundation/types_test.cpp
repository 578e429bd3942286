/*
 * Checks the basic data types, time ranges, client greeting codes, built-in captions and locale
 * settings by calling them with fixed input and comparing the results with literal values. Larger
 * sets of cases sit in local tables, and their loops add the failing row's identity to the
 * message. The Italian texts are matched word for word, accents and capitals included, so
 * rewording a caption in the library means changing it here too. Each test builds its own data, so
 * they can run in any order.
 */
#include "foundation/formatsettings.h"
#include "foundation/systemstrings.h"
#include "foundation/types.h"

#include <cstring>

namespace {

TEST(DataTypes, KindsAndSizes) {
  const struct {
    TSDataType Type;
    TSDataTypeKind Kind;
    bool HasSize;
  } cases[] = {
      {TSDataType::dtBoolean, TSDataTypeKind::dtkBoolean, false},
      {TSDataType::dtChar, TSDataTypeKind::dtkString, true},
      {TSDataType::dtDate, TSDataTypeKind::dtkDateTime, false},
      {TSDataType::dtDateTime, TSDataTypeKind::dtkDateTime, false},
      {TSDataType::dtDouble, TSDataTypeKind::dtkNumber, false},
      {TSDataType::dtInteger, TSDataTypeKind::dtkNumber, false},
      {TSDataType::dtLongVarChar, TSDataTypeKind::dtkString, false},
      {TSDataType::dtSmallint, TSDataTypeKind::dtkNumber, false},
      {TSDataType::dtVarChar, TSDataTypeKind::dtkString, true},
      {TSDataType::dtWideChar, TSDataTypeKind::dtkString, true},
      {TSDataType::dtWideVarChar, TSDataTypeKind::dtkString, false},
  };
  // Ties the table to the enum: a data type added without a row here stops the test before the
  // loop, so its kind and size flag cannot go unchecked.
  ASSERT_EQ(std::size(cases), EnumCount<TSDataType>());
  for (const auto& c : cases) {
    EXPECT_EQ(GetDataTypeKind(c.Type), c.Kind) << EnumName(c.Type).toStdString();
    EXPECT_EQ(DataTypeHasSize(c.Type), c.HasSize) << EnumName(c.Type).toStdString();
  }
}

TEST(DataTypes, IsEqualDataComparesWhatEachTypeHolds) {
  // Two nulls count as equal, while a null against a value does not.
  EXPECT_TRUE(IsEqualData(nullptr, nullptr, TSDataType::dtInteger));
  const qint32 one = 1, otherOne = 1, two = 2;
  EXPECT_FALSE(IsEqualData(&one, nullptr, TSDataType::dtInteger));
  // A date is handed over as a 32-bit integer, whereas the date-time below is a double. The
  // comparison has to pick the width from the type, as the untyped pointers carry none.
  EXPECT_TRUE(IsEqualData(&one, &otherOne, TSDataType::dtDate));
  EXPECT_FALSE(IsEqualData(&one, &two, TSDataType::dtInteger));
  const double a = 0.5, b = 0.5, c = 0.25;
  EXPECT_TRUE(IsEqualData(&a, &b, TSDataType::dtDouble));
  EXPECT_FALSE(IsEqualData(&a, &c, TSDataType::dtDateTime));
  const qint16 s1 = 7, s2 = 7;
  EXPECT_TRUE(IsEqualData(&s1, &s2, TSDataType::dtSmallint));
  // Short strings compare the length byte and that many characters, not what follows.
  const unsigned char short1[] = {3, 'a', 'b', 'c', 'x'};
  const unsigned char short2[] = {3, 'a', 'b', 'c', 'y'};
  // Same characters as short1 but length 2 instead of 3, so only the length byte can make the two
  // differ.
  const unsigned char short3[] = {2, 'a', 'b', 'c', 'x'};
  EXPECT_TRUE(IsEqualData(short1, short2, TSDataType::dtVarChar));
  EXPECT_FALSE(IsEqualData(short1, short3, TSDataType::dtChar));
  // The std::string puts the same text at another address, so comparing pointers instead of
  // characters would fail. The temporary lives until the end of the full expression, which covers
  // the call.
  EXPECT_TRUE(IsEqualData("abc", std::string("abc").c_str(), TSDataType::dtLongVarChar));
  EXPECT_FALSE(IsEqualData("abc", "abd", TSDataType::dtLongVarChar));
  EXPECT_TRUE(IsEqualData(u"Città", std::u16string(u"Città").c_str(), TSDataType::dtWideVarChar));
  EXPECT_FALSE(IsEqualData(u"Città", u"Citta", TSDataType::dtWideChar));
}

TEST(TimeRange, IntersectAndDayCount) {
  const TSTimeRange january1to10{EncodeDate(2024, 1, 1), EncodeDate(2024, 1, 10)};
  TSTimeRange r = january1to10;
  // Both end days count: 10 - 1 + 1 = 10.
  EXPECT_EQ(r.GetDayCount(), 10);
  // The ranges only adjoin, as one ends on the 10th and the other begins on the 11th. An empty
  // intersection sets both ends to NullDateTime rather than leaving a begin after its end.
  r.Intersect({EncodeDate(2024, 1, 11), EncodeDate(2024, 1, 20)});
  EXPECT_EQ(r.BeginDateTime, NullDateTime);
  EXPECT_EQ(r.EndDateTime, NullDateTime);
  // Intersect changes the range in place, so the start value is put back before the next case.
  r = january1to10;
  // The later begin (5) and the earlier end (10) remain, which gives 10 - 5 + 1 = 6 days.
  r.Intersect({EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 20)});
  EXPECT_EQ(r, (TSTimeRange{EncodeDate(2024, 1, 5), EncodeDate(2024, 1, 10)}));
  EXPECT_EQ(r.GetDayCount(), 6);
  // Times of day do not add a day until a whole one has passed.
  const TSTimeRange timed{EncodeDate(2024, 1, 1) + 0.75, EncodeDate(2024, 1, 3) + 0.25};
  // From 18:00 on the 1st to 06:00 on the 3rd is 1.5 days: one whole day plus one makes 2,
  // although three calendar dates are touched.
  EXPECT_EQ(timed.GetDayCount(), 2);
}

TEST(TCPClientKind, GreetingCodesRoundTrip) {
  for (TSTCPClientKind kind : EnumValues<TSTCPClientKind>()) {
    TSTCPClientKind back{};
    ASSERT_TRUE(CodeToTCPClientKind(TCPClientKindToCode(kind), back));
    EXPECT_EQ(back, kind);
  }
  // The round trip would still pass if two kinds swapped their codes, so one code is pinned
  // literally.
  EXPECT_EQ(TCPClientKindToCode(TSTCPClientKind::tckRemoteControl), u"601");
  TSTCPClientKind kind{};
  EXPECT_FALSE(CodeToTCPClientKind("602", kind));
  EXPECT_FALSE(CodeToTCPClientKind("", kind));
  // The code has to match exactly; surrounding blanks are not trimmed.
  EXPECT_FALSE(CodeToTCPClientKind(" 600", kind));
}

TEST(SystemStrings, BuiltInCaptionsOfEveryKind) {
  TSSystemStringArray strings;
  GetDefaultSystemStrings(strings, LocaleEnglishUK);
  EXPECT_EQ(SystemString(strings, TSSystemStringKind::sskBandItem), u"Item");
  EXPECT_EQ(SystemString(strings, TSSystemStringKind::sskQuantityIncPrevPerc), u"Incremento percentuale su precedente");
  EXPECT_EQ(SystemString(strings, TSSystemStringKind::sskTimeUnitWeeks), u"w");
  int empty = 0;
  for (const QString& s : strings) empty += s.isEmpty();
  // An exact count makes any further kind that is left without a caption fail here.
  EXPECT_EQ(empty, 2);  // sskLabelNull and sskQuantityDown
  EXPECT_TRUE(GetDefaultSystemString(LocaleItalian, TSSystemStringKind::sskQuantityDown).isEmpty());
}

TEST(SystemStrings, DisplayKindCaptions) {
  TSSystemStringArray strings;
  GetDefaultSystemStrings(strings, LocaleItalian);
  const struct {
    TSDisplayKind Kind;
    const char16_t* Plain;
    const char16_t* Qualified;
  } cases[] = {
      {TSDisplayKind::dkAvgLower, u"Media", u"Media livelli inferiori"},
      {TSDisplayKind::dkAvg, u"Media", u"Media"},
      {TSDisplayKind::dkMaxDetail, u"Massimo", u"Massimo dettaglio"},
      {TSDisplayKind::dkMax, u"Massimo", u"Massimo"},
      {TSDisplayKind::dkCompPerc, u"Percentuale", u"Percentuale"},
      {TSDisplayKind::dkIncNextPerc, u"Incremento percentuale su successivo", u"Incremento percentuale su successivo"},
      {TSDisplayKind::dkSeek, u"", u""},
      {TSDisplayKind::dkNone, u"Assoluto", u"Assoluto"},
      {TSDisplayKind::dkGroupList, u"Assoluto", u"Assoluto"},
  };
  for (const auto& c : cases) {
    // Without the qualifier, dkAvgLower and dkAvg share one caption; with it, only the kinds that
    // have a qualifier text grow longer.
    EXPECT_EQ(GetDisplayKindCaption(strings, c.Kind, false), QString::fromUtf16(c.Plain)) << EnumName(c.Kind).toStdString();
    EXPECT_EQ(GetDisplayKindCaption(strings, c.Kind, true), QString::fromUtf16(c.Qualified)) << EnumName(c.Kind).toStdString();
  }
  // A language that renames the down qualifier gets it after the plain kinds.
  strings[static_cast<std::size_t>(Ord(TSSystemStringKind::sskQuantityDown))] = "giù";
  // That string is empty by default, which is why dkAvg and dkMax read the same in both columns
  // above.
  EXPECT_EQ(GetDisplayKindCaption(strings, TSDisplayKind::dkCount, true), u"Contatore giù");
}

TEST(SystemStrings, PeriodScaleCaptionsAndWordOrder) {
  EXPECT_EQ(GetPeriodScaleCaption(LocaleItalian, TSPeriodScale::ps12Months, false), u"Anno");
  EXPECT_EQ(GetPeriodScaleCaption(LocaleItalian, TSPeriodScale::ps12Months, true), u"Anno fiscale");
  // The locale decides the word order: the qualifier comes first here, and the noun then loses its
  // capital.
  EXPECT_EQ(GetPeriodScaleCaption(LocaleEnglishUK, TSPeriodScale::ps12Months, true), u"Fiscale anno");
  EXPECT_EQ(GetPeriodScaleCaption(LocaleItalian, TSPeriodScale::ps6MonthsOfTheYear, false), u"Semestre dell'anno");
  // For a scale within the year the qualifier belongs to the year, so it closes the phrase.
  EXPECT_EQ(GetPeriodScaleCaption(LocaleItalian, TSPeriodScale::psDayOfTheYear, true), u"Giorno dell'anno fiscale");
  // With false only the first letter is raised and the rest stays as it is; with true the rest is
  // lowered as well. Empty text has no first letter and must come back empty.
  EXPECT_EQ(Capitalize("éTÉ", false), u"ÉTÉ");
  EXPECT_EQ(Capitalize("éTÉ", true), u"Été");
  EXPECT_EQ(Capitalize("", true), u"");
}

TEST(SystemStrings, PeriodScaleCountCaptionsAreSingularForOne) {
  const struct {
    TSPeriodScale Scale;
    int Count;
    const char16_t* Caption;
  } cases[] = {
      {TSPeriodScale::ps12Months, 1, u"Anno"},
      {TSPeriodScale::ps12Months, 3, u"Anni"},
      {TSPeriodScale::ps10Days, 0, u"Decadi"},
      {TSPeriodScale::psDayOfTheWeek, 2, u"Giorni della settimana"},
      {TSPeriodScale::psDayOfTheWeek, 1, u"Giorno della settimana"},
      {TSPeriodScale::ps15DaysOfTheYear, 4, u"Quindicine dell'anno"},
      {TSPeriodScale::ps6MonthsOfTheYear, 2, u"Semestri dell'anno"},
  };
  // Only a count of 1 takes the singular, so 0 is plural ("Decadi"). In compound captions just the
  // leading noun changes: "Giorni della settimana".
  for (const auto& c : cases)
    EXPECT_EQ(GetPeriodScaleCountCaption(c.Scale, c.Count), QString::fromUtf16(c.Caption)) << Ord(c.Scale) << ' ' << c.Count;
}

TEST(FormatSettings, ItalianWritesDatesAndNumbersTheItalianWay) {
  const TFormatSettings& it = GetLocaleFormatSettings(LocaleItalian);
  // 5 March 2024, a Tuesday, and 1234567.5 as the Italian settings spell them.
  const QDate date = ToQDate(EncodeDate(2024, 3, 5));
  // Works on a copy, because replace changes the string in place. The slash in the format stands
  // for the separator, so it is exchanged last.
  const QString shortDate = QString(it.ShortDateFormat)
                                .replace(QStringLiteral("dd"), QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0')))
                                .replace(QStringLiteral("mm"), QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0')))
                                .replace(QStringLiteral("yyyy"), QString::number(date.year()))
                                .replace(u'/', it.DateSeparator);
  EXPECT_EQ(shortDate, u"05/03/2024");
  // Qt numbers Monday 1 to Sunday 7, while the name list starts with Sunday at 0. The remainder
  // turns 7 into 0 and leaves Tuesday at 2.
  EXPECT_EQ(it.LongDayNames[static_cast<std::size_t>(date.dayOfWeek() % 7)], u"martedì");
  EXPECT_EQ(it.LongMonthNames[static_cast<std::size_t>(date.month() - 1)], u"marzo");
  // Neutral marks stand in for the separators, so the second replacement cannot hit characters the
  // first one put in.
  const QString number = QStringLiteral("1#234#567!5").replace(u'#', it.ThousandSeparator).replace(u'!', it.DecimalSeparator);
  EXPECT_EQ(number, u"1.234.567,5");
  EXPECT_EQ(it.FalseBoolStrs, (QStringList{"No", "Falso", "N", "F"}));
  EXPECT_EQ(it.TrueBoolStrs.first(), u"Sì");
  // Any other locale, known or not, has the English words.
  EXPECT_EQ(GetLocaleFormatSettings(LocaleEnglishUS).TrueBoolStrs, (QStringList{"Yes", "True", "Y", "T"}));
  // value() gives an empty string for a missing index, so a list that is too short fails the
  // comparison instead of stopping the program.
  EXPECT_EQ(GetLocaleFormatSettings(1031).FalseBoolStrs.value(1), u"False");
  EXPECT_EQ(StampFormatSettings().DecimalSeparator, u'.');
}

}  // namespace
