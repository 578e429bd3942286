// Alarm limits: their test order, units, nulls, and the threshold's own format.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/leveloption.h"
#include "levelfixture.h"
#include "repository/measure.h"
#include "sheetfixture.h"

namespace ulmaro::test {
namespace {

using O = TSAlarmOperator;
using K = TSAlarmKind;

// The walk stops at the first limit that a value passes, so the kind found depends on the sorted
// order as well as on the limits. 120 passes both highs and must give akHighHigh; 50 passes
// neither, because aoGreater is strict.
TEST(AlarmLimitTest, FirstLimitPassedInTestOrder) {
  struct Threshold {
    K Kind;
    O Operator;
    double Limit;
  };
  struct Case {
    std::vector<Threshold> Thresholds;
    double Value;
    K Expected;
  };
  const std::vector<Threshold> highs{{K::akHighHigh, O::aoGreater, 100}, {K::akHigh, O::aoGreater, 50}};
  // Both limits are 50 and the weaker kind is listed first. 50 passes only greater-or-equal, while
  // 51 passes both, so strict greater has to be sorted ahead or 51 would stop at akHigh.
  const std::vector<Threshold> equal{{K::akHigh, O::aoGreaterOrEqual, 50}, {K::akHighHigh, O::aoGreater, 50}};
  // -3 is below both 10 and 0. Unsorted it would stop at akLow; the lowest limit has to be tried
  // first to give akLowLow.
  const std::vector<Threshold> lows{{K::akLow, O::aoSmaller, 10}, {K::akLowLow, O::aoSmallerOrEqual, 0},
                                    {K::akHigh, O::aoGreater, 90}};
  for (const Case& c : {Case{highs, 120, K::akHighHigh}, Case{highs, 70, K::akHigh}, Case{highs, 50, K::akNone},
                        Case{equal, 50, K::akHigh}, Case{equal, 51, K::akHighHigh}, Case{lows, -3, K::akLowLow},
                        Case{lows, 0, K::akLowLow}, Case{lows, 5, K::akLow}, Case{lows, 10, K::akNone},
                        Case{lows, 95, K::akHigh}}) {
    std::vector<TSAlarmLimit> limits;
    for (const Threshold& t : c.Thresholds) limits.push_back({t.Kind, t.Operator, t.Limit});
    SortAlarmLimits(limits);
    K kind = K::akNone;
    for (const TSAlarmLimit& limit : limits)
      if (limit.IsPassedBy(c.Value)) {
        kind = limit.AlarmKind;
        break;
      }
    EXPECT_EQ(kind, c.Expected) << c.Value;
  }
  // Greater limits first from the highest; smaller ones from the lowest, and at an equal
  // limit smaller-or-equal before smaller.
  std::vector<TSAlarmLimit> limits{{K::akLow, O::aoSmaller, 5}, {K::akHigh, O::aoGreaterOrEqual, 7},
                                   {K::akLowLow, O::aoSmallerOrEqual, 5}, {K::akHighHigh, O::aoGreater, 7},
                                   {K::akHigh, O::aoGreater, 9}};
  SortAlarmLimits(limits);
  QStringList order;
  for (const TSAlarmLimit& limit : limits) order << QString::number(Ord(limit.AlarmOperator)) + u'@' + QString::number(limit.Limit);
  // Each entry is the operator's ordinal and its limit: 0 greater, 1 greater-or-equal, 2 smaller,
  // 3 smaller-or-equal.
  EXPECT_EQ(order.join(u' '), QStringLiteral("0@9 0@7 1@7 3@5 2@5"));
}

// The copied option is remembered as a plain pointer while the level's list holds the option
// itself. Clearing the list must reset that pointer to null, or a later reader would get a
// dangling one.
TEST(AlarmOptionTest, CopiedOptionForgottenWithIt) {
  TSLevelOption level;
  auto* option = new TSAlarmOption(&level);
  SetCopiedAlarmOption(option);
  EXPECT_EQ(CopiedAlarmOption(), option);
  level.AlarmOptions.Clear();
  EXPECT_EQ(CopiedAlarmOption(), nullptr);
}

// The master level of the small sheet sums 7, 20, 4 and null (in hours).
struct TSAlarmSheet : TSLevelSheet {
  TSAlarmSheet() : TSLevelSheet(FourMasters()) {
    hours.ConversionFactor = 1;
    Value->Unit = &hours;
    Column = static_cast<TSQuantityColumn*>(QuantityColumns[1]);
    // The formatter's "#" tag shows in a text which formatter wrote it, the column's own or a
    // threshold's.
    Quantities[1]->Fetcher->DataFormatter = &Own;
    Refresh();
  }
  void Threshold(K AKind, O AOperator, double ALimit) {
    TSAlarmThreshold& threshold = Column->AcquireAlarmOption()->Threshold(AKind);
    threshold.Active = true;
    threshold.AlarmOperator = AOperator;
    threshold.Limit = ALimit;
  }
  // "value:kind:text" of every master row.
  QString AlarmTexts() {
    // Thresholds are changed directly on the option, so the column is brought up to date before
    // any row is read.
    Column->UpdateAlarmOption();
    QStringList texts;
    TSLevel* level = Level(1);
    for (int r = 0; r < level->RowCount(); ++r) {
      level->GotoRow(r, false, false);
      // The kind starts at akNone on each row, so one row's alarm cannot carry over to the next.
      K kind = K::akNone;
      const QString text = Column->GetAlarmText(kind);
      texts << text + u':' + QString::number(Ord(kind));
    }
    // Sorting the texts makes the expected strings independent of the order of the rows.
    texts.sort();
    return texts.join(u' ');
  }
  TSUnitOfMeasurement hours;
  TSTaggedFormatter Own{QStringLiteral("#")};
  TSQuantityColumn* Column;
};

TEST(AlarmOptionTest, ColumnTextsAndKinds) {
  TSAlarmSheet s;
  s.Threshold(K::akHigh, O::aoGreater, 6);
  s.Threshold(K::akLow, O::aoSmaller, 5);
  // Null never alarms without null-as-zero; the alarmed cells keep the column's format.
  EXPECT_EQ(s.AlarmTexts(), QStringLiteral("#20:3 #4:2 #7:3 :0"));
  // The null row now counts as 0, which is below the low limit of 5, so it alarms as akLow (2).
  s.Quantities[1]->DisplayStates.Include(TSDisplayState::dsNullAsZero);
  EXPECT_EQ(s.AlarmTexts(), QStringLiteral("#0:2 #20:3 #4:2 #7:3"));
  // A threshold with a format of its own shows its cells in it.
  TSTaggedFormatter high(QStringLiteral("H"));
  // The loop is written out here because AlarmTexts would update the option again after the
  // formatter is set.
  s.Column->UpdateAlarmOption();
  s.Column->AlarmOption->Threshold(K::akHigh).DataFormatter = &high;
  QStringList texts;
  for (int r = 0; r < s.Level(1)->RowCount(); ++r) {
    s.Level(1)->GotoRow(r, false, false);
    K kind = K::akNone;
    texts << s.Column->GetAlarmText(kind);
  }
  texts.sort();
  EXPECT_EQ(texts.join(u' '), QStringLiteral("#0 #4 H20 H7"));
  // A threshold's format only stands in while its cell is written; the fetcher must have the
  // column's formatter again afterwards.
  EXPECT_EQ(s.Quantities[1]->Fetcher->DataFormatter, &s.Own);
}

TEST(AlarmOptionTest, LimitsInAnotherUnit) {
  struct Case {
    double OptionFactor;  // of the unit the limit is entered in; the data is in hours (1)
    double Limit;
    const char* Texts;
  };
  const double inf = std::numeric_limits<double>::infinity();
  // A limit is converted by dividing by its unit's factor: 0.5 / (1/24) = 12, so 20 alarms and 7
  // does not. An infinite factor would turn 10 into 0 and alarm every value, hence such factors
  // leave the limit as entered.
  for (const Case& c : {Case{1.0 / 24, 0.5, "#20:3 #4:0 #7:0 :0"},  // half a day is 12 hours
                        Case{1, 5, "#20:3 #4:0 #7:3 :0"},           // the same factor: as entered
                        Case{0, 10, "#20:3 #4:0 #7:0 :0"},          // no factor: as entered
                        Case{inf, 10, "#20:3 #4:0 #7:0 :0"}, Case{std::nan(""), 10, "#20:3 #4:0 #7:0 :0"}}) {
    TSAlarmSheet s;
    TSUnitOfMeasurement entered;
    entered.ConversionFactor = c.OptionFactor;
    s.Threshold(K::akHigh, O::aoGreater, c.Limit);
    s.Column->AlarmOption->UnitOfMeasurement = &entered;
    EXPECT_EQ(s.AlarmTexts(), QString::fromLatin1(c.Texts)) << c.OptionFactor;
  }
}

TEST(AlarmOptionTest, FormatterPutBackWhenFormattingFails) {
  TSAlarmSheet s;
  // With a limit of 0 the rows 7, 20 and 4 all alarm and reach the failing formatter; the null row
  // does not.
  s.Threshold(K::akHigh, O::aoGreater, 0);
  s.Column->UpdateAlarmOption();
  TSFailingFormatter failing;
  s.Column->AlarmOption->Threshold(K::akHigh).DataFormatter = &failing;
  bool failed = false;
  for (int r = 0; r < s.Level(1)->RowCount(); ++r) {
    s.Level(1)->GotoRow(r, false, false);
    K kind = K::akNone;
    try {
      s.Column->GetAlarmText(kind);
    } catch (const std::runtime_error&) {
      failed = true;
    }
    // Checked after every row, so a formatter left behind by one failure is noticed before the
    // next row is read.
    EXPECT_EQ(s.Quantities[1]->Fetcher->DataFormatter, &s.Own);
  }
  // Without this the test would also pass if the failing formatter were never called.
  EXPECT_TRUE(failed);
}

}  // namespace
}  // namespace ulmaro::test
