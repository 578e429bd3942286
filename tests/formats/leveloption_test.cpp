// Level options in their customization: modes, sort keys and alarm options round trip;
// older files' inline thresholds, operators and pack flag.
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "repository/repositoryhelpers.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// Only the address of this int matters. It serves as a recognizable TSValue pointer and must never
// be dereferenced, as no TSValue lives there.
int ValueSlot;
TSValue* const Value = reinterpret_cast<TSValue*>(&ValueSlot);

// Stands between value pointers and their stored form: the one value is written as "V", and "V" is
// turned back into the same pointer. The tests can then compare pointers after a round trip.
class OneValue : public TSSheetValueReferences {
 public:
  // Answering false for every value declares it a datamart value, matched by the
  // WriteDatamartValue and ReadDatamartValue pair below.
  bool IsCustom(const TSValue*) const override { return false; }
  QString CustomValueCode(const TSValue*) const override { return {}; }
  TSValue* FindCustomValue(const QString&) const override { return nullptr; }
  void WriteDatamartValue(TSTagFile& ATagFile, const TSValue*) const override { ATagFile.AddString(u"V"); }
  TSValue* ReadDatamartValue(TSTagFile& ATagFile, TSTagFileObject*) override {
    // Any other string gives null, so a reader out of step shows up as a missing Value.
    return ATagFile.NextString() == u"V" ? Value : nullptr;
  }
};

}  // namespace

TEST(LevelOption, ModesSortKeysAndAlarmsRoundTrip) {
  OneValue references;
  TSSheetCustomization customization;
  customization.IsResponseSheet = true;
  customization.ValueReferences = &references;
  // The constructor attaches the option to its parent; no other call adds it, yet it is written
  // with the customization. The same goes for the sort and alarm options made on the level.
  auto* level = new TSLevelOption(&customization);
  level->LevelModes.TopMode = true;
  level->LevelModes.TopModeKind = TSTopModeKind::tmkPerc;
  level->LevelModes.TopModeLimit = 12.5;
  level->LevelModes.PackKind = TSPackKind::pkMerged;
  auto* sort = new TSSortOption(level);
  sort->Value = Value;
  sort->SortOrder = TSSortOrder::soDescending;
  sort->SectionKind = TSSectionKind::sckPrimary;
  // A negative season id, to show that the sign survives the file.
  sort->SeasonId = -2;
  // Run-time state of an open sheet, never stored.
  sort->DisplayColumn = reinterpret_cast<TSDisplayColumn*>(&customization);
  sort->PivotIndex = 7;
  sort->IsPackPivot = true;
  sort->ShowArrow = false;
  // Two sort options exist from here on, but one is expected after reading.
  new TSSortOption(level);  // without a value: not stored
  auto* alarm = new TSAlarmOption(level);
  alarm->Value = Value;
  alarm->BandKind = TSBandKind::bkTotal;
  alarm->Threshold(TSAlarmKind::akHigh).Active = true;
  alarm->Threshold(TSAlarmKind::akHigh).Limit = 1000;
  alarm->Threshold(TSAlarmKind::akHigh).AlarmOperator = TSAlarmOperator::aoGreaterOrEqual;
  alarm->Threshold(TSAlarmKind::akHigh).SetDisplayFormat(QStringLiteral("#,##0"));

  TSTagFile701 w;
  customization.WriteToTagFile(w);
  TSSheetCustomization read;
  // Must be set before reading, because the sort and alarm options get their Value back through
  // ReadDatamartValue.
  read.ValueReferences = &references;
  const auto reader = ReaderOf(w);
  ASSERT_TRUE(read.ReadFromTagFile(*reader));
  EXPECT_FALSE(reader->HasErrors());
  ASSERT_EQ(read.LevelOptions.Count(), 1);
  const auto* readLevel = static_cast<TSLevelOption*>(read.LevelOptions[0]);
  EXPECT_TRUE(readLevel->LevelModes.TopMode);
  EXPECT_EQ(readLevel->LevelModes.TopModeKind, TSTopModeKind::tmkPerc);
  EXPECT_EQ(readLevel->LevelModes.TopModeLimit, 12.5);
  EXPECT_EQ(readLevel->LevelModes.PackKind, TSPackKind::pkMerged);
  ASSERT_EQ(readLevel->SortOptions.Count(), 1);
  EXPECT_EQ(readLevel->SortOptions[0]->SortOrder, TSSortOrder::soDescending);
  EXPECT_EQ(readLevel->SortOptions[0]->SeasonId, -2);
  EXPECT_EQ(readLevel->SortOptions[0]->Value, Value);
  // The run-time fields come back with the values of a new option and not with the 7, true and
  // false set above.
  EXPECT_EQ(readLevel->SortOptions[0]->DisplayColumn, nullptr);
  EXPECT_EQ(readLevel->SortOptions[0]->PivotIndex, 0);
  EXPECT_FALSE(readLevel->SortOptions[0]->IsPackPivot);
  EXPECT_TRUE(readLevel->SortOptions[0]->ShowArrow);
  ASSERT_EQ(readLevel->AlarmOptions.Count(), 1);
  TSAlarmOption* readAlarm = readLevel->AlarmOptions[0];
  EXPECT_EQ(readAlarm->BandKind, TSBandKind::bkTotal);
  // An option made while reading must be tied to the level that was read, not to the one written.
  EXPECT_EQ(readAlarm->LevelOption(), readLevel);
  EXPECT_TRUE(readAlarm->Threshold(TSAlarmKind::akHigh).Active);
  EXPECT_EQ(readAlarm->Threshold(TSAlarmKind::akHigh).Limit, 1000);
  EXPECT_EQ(readAlarm->Threshold(TSAlarmKind::akHigh).GetDisplayFormat(), QStringLiteral("#,##0"));
  // Thresholds are kept per alarm kind: activating akHigh must not touch akLow.
  EXPECT_FALSE(readAlarm->Threshold(TSAlarmKind::akLow).Active);
}

TEST(LevelOption, ClosingClosesTheAlarmAndSortOptionsAndForgetsTheColumns) {
  TSLevelOption level;
  auto* sort = new TSSortOption(&level);
  auto* alarm = new TSAlarmOption(&level);
  // The level's own address serves as a column that is certainly not null, so that the reset to
  // null can be seen.
  const auto column = reinterpret_cast<TSDisplayColumn*>(&level);  // never dereferenced
  ASSERT_TRUE(level.Open());
  ASSERT_TRUE(sort->Open());
  ASSERT_TRUE(alarm->Open());
  sort->DisplayColumn = column;
  // Closing the level alone has to close both children, and the sort option must drop its column,
  // which could otherwise point to something gone after the close.
  level.Close();
  EXPECT_FALSE(sort->States.Contains(TSObjectState::osOpened));
  EXPECT_FALSE(alarm->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(sort->DisplayColumn, nullptr);
}

TEST(LevelOption, OlderFiles) {
  OneValue references;
  TSSheetCustomization customization;
  customization.ValueReferences = &references;
  auto* level = new TSLevelOption(&customization);
  TSTagFile701 w;
  // A version-5 threshold inline, with its display format, and an operator of that time.
  w.AppendEnum(104, TSAlarmKind::akLowLow);
  w.AddBoolean(true);
  // The old operator name has no "or equal" in it, but it is read as aoSmallerOrEqual.
  w.AddAnsiString(u"aoSmaller");
  w.AddDouble(-5);
  // In this old layout the format string follows the limit directly. It ends up in the threshold's
  // DisplayFormatPlayGroundString under 1040.
  w.AddString(u"0.0");
  w.AppendFileTag(104);
  // No alarm kind has this name. The record must not make the reading fail or disturb the
  // threshold read before it.
  w.AddAnsiString(u"akTerrible");
  w.AddBoolean(true);
  w.AddAnsiString(u"aoGreater");
  w.AddDouble(1);
  w.AppendFileTag(EndFileTag);
  TSAlarmOption& alarm = *new TSAlarmOption(level);
  // Read as version 5000000, since the writer's own version would not stand for the old layout.
  ASSERT_TRUE(alarm.ReadFromTagFile(*ReaderOf(w, 5000000)));
  EXPECT_TRUE(alarm.Threshold(TSAlarmKind::akLowLow).Active);
  EXPECT_EQ(alarm.Threshold(TSAlarmKind::akLowLow).AlarmOperator, TSAlarmOperator::aoSmallerOrEqual);
  EXPECT_EQ(alarm.Threshold(TSAlarmKind::akLowLow).Limit, -5);
  EXPECT_EQ(alarm.Threshold(TSAlarmKind::akLowLow).DisplayFormatPlayGroundString->GetString(1040), QStringLiteral("0.0"));

  TSTagFile701 modes;
  // Two flags of older files: together they must give PackKind pkDistinct and TopMode on, while
  // TopModeFilter stays off.
  modes.AppendBoolean(16300600, true);
  modes.AppendBoolean(579, true);
  modes.AppendFileTag(EndFileTag);
  TSLevelModes read;
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(modes, 6000000)));
  EXPECT_EQ(read.PackKind, TSPackKind::pkDistinct);
  EXPECT_TRUE(read.TopMode);
  EXPECT_FALSE(read.TopModeFilter);
}

TEST(SeriesOption, RoundTripsWithItsFormatsAndStyles) {
  OneValue references;
  TSSheetCustomization customization;
  customization.IsResponseSheet = true;
  customization.ValueReferences = &references;
  auto* series = new TSSeriesOption(&customization);
  series->ChartSeriesStyle = TSChartSeriesStyle::cssAreaStairs;
  series->SeriesKind = TSSeriesKind::skMovingAverage;
  series->FunctionPeriod = 3;
  series->SeasonId = -1;
  series->Position = 4;
  series->SeriesStyle.CustomColor = 0x00FF00;
  series->SeriesMarkFormat.SeriesMarkKind = TSSeriesMarkKind::smkItemPerc;
  // AcquireScript is handed the LegendScript member and returns the script to fill. The text is
  // stored under 1040 and has to be asked for with the same number after reading.
  series->AcquireScript(series->LegendScript)->SetSourceCode(QStringLiteral("Media"), 1040);
  series->Value = Value;
  // The kind is not set anywhere here; it follows from the style, and cssAreaStairs counts as an
  // area.
  EXPECT_EQ(series->ChartSeriesKind(), TSChartSeriesKind::cskArea);
  TSTagFile701 w;
  customization.WriteToTagFile(w);
  TSSheetCustomization read;
  read.ValueReferences = &references;
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w)));
  ASSERT_EQ(read.SeriesOptions.Count(), 1);
  const auto* readSeries = static_cast<TSSeriesOption*>(read.SeriesOptions[0]);
  EXPECT_EQ(readSeries->ChartSeriesStyle, TSChartSeriesStyle::cssAreaStairs);
  EXPECT_EQ(readSeries->SeriesKind, TSSeriesKind::skMovingAverage);
  EXPECT_EQ(readSeries->SeasonId, -1);
  EXPECT_EQ(readSeries->Position, 4);
  EXPECT_EQ(readSeries->SeriesStyle.CustomColor, 0x00FF00);
  EXPECT_EQ(readSeries->SeriesMarkFormat.SeriesMarkKind, TSSeriesMarkKind::smkItemPerc);
  EXPECT_EQ(readSeries->LegendScript->GetString(1040), QStringLiteral("Media"));
  EXPECT_EQ(readSeries->Value, Value);

  // Older section keys: the interval id counts only for the request interval.
  for (const auto group : {TSGroupKind6XXXXXX::gkNone, TSGroupKind6XXXXXX::gkMonth}) {
    TSTagFile701 old;
    old.AppendEnum(19000330, group);
    old.AppendInteger(19000410, 7);
    old.AppendFileTag(EndFileTag);
    // Made without a customization, which is enough here because the old records name no value.
    TSSeriesOption option;
    ASSERT_TRUE(option.ReadFromTagFile(*ReaderOf(old, 6000000)));
    EXPECT_EQ(option.IntervalId, group == TSGroupKind6XXXXXX::gkNone ? 7 : 0);
  }
}
