// Families, hook days, data ranges, data updates and spannings: the value flags, the day
// counts, the spanning choice, and the file records with their order rules.
#include "physicalfixture.h"
#include "repository/hookday.h"
#include "repository/spanning.h"
#include "repository/sqlengine.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using RF = TSDataRangeFlag;

// A family or hook day record with the given records in order.
std::unique_ptr<TSClipboardFile> Records(const std::function<void(TSTagFile&)>& AWrite) {
  auto file = std::make_unique<TSClipboardFile>();
  // The code comes first and the end tag last, with the caller's records in between in the order
  // given. The order is what the tests are about, so it must not be rearranged here.
  file->AppendString(CodeFileTag, u"X"_s);
  AWrite(*file);
  file->AppendFileTag(EndFileTag);
  return Reread(*file);
}

// Writes the query as an object under its tag. The older form, a bare string after a tag of its
// own, is written directly by the tests.
void AppendQuery(TSTagFile& AFile, int AFileTag, const QString& ACommand) {
  TSSQLQuery query;
  query.SQLCommand = ACommand;
  AFile.AppendTagFileObject(AFileTag, &query);
}

}  // namespace

TEST(DataRange, UpdateFlagsAndChanges) {
  TSDataRange range;
  EXPECT_EQ(range.Flags, TSDataRangeFlags{RF::drfUndefined});
  const TDateTime a = EncodeDate(2024, 1, 1), b = EncodeDate(2024, 12, 31);
  // A range that becomes known changes even with the dates it held.
  range.BeginDate = a;
  // The dates are assigned directly and not through Update, so the range still counts as
  // undefined. Update then reports a change although both dates are equal to those passed in.
  range.EndDate = b;
  EXPECT_TRUE(range.Update(a, b));
  EXPECT_EQ(range.Flags, TSDataRangeFlags{RF::drfUpdated});
  EXPECT_FALSE(range.Update(a, b));
  // An end before the begin makes the range invalid, but the call still counts as an update.
  EXPECT_TRUE(range.Update(b, a));
  EXPECT_EQ(range.Flags, (TSDataRangeFlags{RF::drfInvalid, RF::drfUpdated}));
  // Only Clear takes the invalid flag away.
  EXPECT_TRUE(range.Update(a, b));
  EXPECT_TRUE(range.Flags.Contains(RF::drfInvalid));
  // Starts the null case without the invalid flag, which would otherwise still be set.
  range.Clear();
  // A null begin keeps the range undefined but stores the dates.
  EXPECT_TRUE(range.Update(NullDateTime, b));
  EXPECT_EQ(range.Flags, (TSDataRangeFlags{RF::drfUndefined, RF::drfUpdated}));
  EXPECT_EQ(range.BeginDate, NullDateTime);

  TSDataUpdate update;
  EXPECT_TRUE(update.Update(a));
  EXPECT_EQ(update.Flags, TSDataRangeFlags{RF::drfUpdated});
  // Clear resets the flags but leaves the time in place. The same time therefore counts as no
  // change, unlike a range that becomes known.
  update.Clear();
  EXPECT_FALSE(update.Update(a));  // known again, but the same time
  EXPECT_EQ(update.Flags, TSDataRangeFlags{RF::drfUpdated});
  EXPECT_TRUE(update.Update(NullDateTime));
  EXPECT_EQ(update.DateTime, NullDateTime);
}

TEST(Spanning, DayCountsAndTheSmallestCoveringCopy) {
  TSSpanning spanning;
  spanning.BeginDateTime = spanning.EndDateTime = EncodeDate(2024, 1, 1);
  // Both ends count, so a span that begins and ends on the same day has one day, and 1 to 31
  // January has 31.
  EXPECT_EQ(spanning.DayCount(), 1);
  spanning.EndDateTime = EncodeDate(2024, 1, 31);
  EXPECT_EQ(spanning.DayCount(), 31);
  // 0.75 of a day is 18:00. The time of day must not add to the count.
  spanning.EndDateTime = EncodeDate(2024, 1, 31) + 0.75;
  EXPECT_EQ(spanning.DayCount(), 31);

  TSDimension day, other;
  TSSpanningParams params;
  // Adds a copy to the end of the list. The list owns it, and the returned pointer is used only to
  // fill it in.
  const auto add = [&](TSDimension* ADimension, const char16_t* AName, TDateTime ABegin, TDateTime AEnd) {
    auto* s = params.Spannings.AddOwned(std::make_unique<TSSpanning>());
    s->Dimension = ADimension;
    s->DBMSTableName = QString::fromUtf16(AName);
    s->BeginDateTime = ABegin;
    s->EndDateTime = AEnd;
  };
  // Sorted shortest first, as the preparation leaves them.
  add(&other, u"OTHER_MONTH", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
  add(&day, u"SALES_MONTH", EncodeDate(2024, 3, 1), EncodeDate(2024, 3, 31));
  add(&day, u"SALES_YEAR", EncodeDate(2024, 1, 1), EncodeDate(2024, 12, 31));
  // 5 to 31 March fits into the month copy, whose last day is included. OTHER_MONTH covers the
  // same dates and stands first, but belongs to another dimension and must be passed over.
  EXPECT_EQ(params.ChooseSpanning(&day, EncodeDate(2024, 3, 5), EncodeDate(2024, 3, 31))->DBMSTableName,
            u"SALES_MONTH"_s);
  // The range begins in February, so the March copy covers only a part of it and the choice falls
  // to the year.
  EXPECT_EQ(params.ChooseSpanning(&day, EncodeDate(2024, 2, 5), EncodeDate(2024, 3, 5))->DBMSTableName,
            u"SALES_YEAR"_s);
  // One day before the year copy begins is enough to leave no copy, and partial cover is never
  // accepted.
  EXPECT_EQ(params.ChooseSpanning(&day, EncodeDate(2023, 12, 31), EncodeDate(2024, 3, 5)), nullptr);
  // Choosing only returns a copy and does not store it in the parameters.
  EXPECT_EQ(params.Spanning, nullptr);
}

TEST_F(RepositoryTest, FamilyKeepsItsQueryOnlyWhenNeeded) {
  TSTestDatamart datamart;
  TSFamily* family = datamart.Family(u"SALES"_s);
  // The query before the kinds: the defaults say it is not needed.
  auto file = Records([](TSTagFile& AFile) {
    AppendQuery(AFile, FamilyDataUpdateSQLQueryFileTag, u"SELECT MAX(D) FROM T"_s);
    AFile.AppendEnum(FamilyDataUpdateDetectionKindFileTag, TSDataUpdateDetectionKind::dudkSQLCommand);
  });
  ASSERT_TRUE(family->ReadFromTagFile(*file));
  EXPECT_EQ(family->DataUpdateDetectionKind, TSDataUpdateDetectionKind::dudkSQLCommand);
  // The record still reads successfully. The query is judged against the kinds known when it is
  // met, and is not brought back when a later record would have called for it.
  EXPECT_EQ(family->DataUpdateSQLQuery, nullptr);

  // With both kinds in front, the query is known to be needed when its text arrives, so it is kept
  // even in the older form.
  file = Records([](TSTagFile& AFile) {
    AFile.AppendEnum(FamilyDataUpdateDetectionKindFileTag, TSDataUpdateDetectionKind::dudkSQLCommand);
    AFile.AppendEnum(FamilyDataUpdateKindFileTag, TSDataUpdateKind::dukBatch);
    AFile.AppendFileTag(FamilyLegacySQLTextFileTag);
    AFile.AddAnsiString(u"SELECT MAX(D)\r\nFROM T"_s);
  });
  ASSERT_TRUE(family->ReadFromTagFile(*file));
  ASSERT_NE(family->DataUpdateSQLQuery, nullptr);
  // The line break in the older text becomes a single space, so the two halves of the command do
  // not run together.
  EXPECT_EQ(family->DataUpdateSQLQuery->SQLCommand, u"SELECT MAX(D) FROM T"_s);
  // The engine is not in the record. The query takes it from the datamart of its family.
  EXPECT_EQ(family->DataUpdateSQLQuery->SQLEngine(), datamart.SQLEngine.get());

  // What is written reads back the same.
  TSClipboardFile image;
  // The kinds must be written before the query, or the copy would drop it just as the first record
  // did.
  family->WriteToTagFile(image);
  TSFamily* copy = datamart.Family(u"COPY"_s);
  auto reread = Reread(image);
  ASSERT_TRUE(copy->ReadFromTagFile(*reread));
  EXPECT_TRUE(copy->IsEqual(family));
  EXPECT_EQ(copy->DataUpdateSQLQuery->SQLCommand, u"SELECT MAX(D) FROM T"_s);

  // Live data have no load time to read.
  family->DataUpdateKind = TSDataUpdateKind::dukLive;
  EXPECT_FALSE(family->NeedsDataUpdateSQLQuery());
}

TEST_F(RepositoryTest, HookDayRoundTripAndQueryOrder) {
  TSTestDatamart datamart;
  TSFamily* family = datamart.Family(u"SALES"_s);
  TSHookDay day(&datamart);
  day.SetCode(u"CLOSE"_s);
  day.DateDetectionKind = TSDateDetectionKind::dtkSQLCommand;
  day.DateFunctionKind = TSDateFunctionKind::dfkLastWeekOfPeriod;
  day.AcquireDateSQLQuery()->SQLCommand = u"SELECT MAX(D) FROM T"_s;
  day.Family = family;
  day.FixedDate = EncodeDate(2024, 6, 30);
  day.FunctionPeriodScale = TSPeriodScale::ps3Months;
  day.SetGuide(u"Chiusura"_s);
  TSClipboardFile image;
  day.WriteToTagFile(image);
  // The copy is built on the same datamart, so the family reference can lead back to the very same
  // object.
  TSHookDay copy(&datamart);
  auto reread = Reread(image);
  ASSERT_TRUE(copy.ReadFromTagFile(*reread));
  EXPECT_EQ(copy.DateDetectionKind, TSDateDetectionKind::dtkSQLCommand);
  EXPECT_EQ(copy.DateFunctionKind, TSDateFunctionKind::dfkLastWeekOfPeriod);
  ASSERT_NE(copy.DateSQLQuery, nullptr);
  EXPECT_EQ(copy.DateSQLQuery->SQLCommand, u"SELECT MAX(D) FROM T"_s);
  EXPECT_EQ(copy.Family, family);
  EXPECT_EQ(copy.FixedDate, EncodeDate(2024, 6, 30));
  EXPECT_EQ(copy.FunctionPeriodScale, TSPeriodScale::ps3Months);
  EXPECT_EQ(copy.GetGuide(), u"Chiusura"_s);
  // A calendar that was never set must stay null through the round trip and not turn into some
  // default object.
  EXPECT_EQ(copy.FunctionCalendar, nullptr);
  EXPECT_TRUE(copy.IsEqual(&day));

  // The query before the detection kind is dropped.
  auto file = Records([](TSTagFile& AFile) {
    AFile.AppendFileTag(HookDayLegacySQLTextFileTag);
    AFile.AddAnsiString(u"SELECT 1"_s);
    AFile.AppendEnum(HookDayDateDetectionKindFileTag, TSDateDetectionKind::dtkSQLCommand);
  });
  TSHookDay late(&datamart);
  ASSERT_TRUE(late.ReadFromTagFile(*file));
  // Reading succeeds but the query is lost, because the default detection kind was still in force
  // when its text was read.
  EXPECT_EQ(late.DateSQLQuery, nullptr);
}
