// The shared routines: dependency order of measures, best fitting periods, descriptions,
// the notice for missing objects and the enumeration mappings.
#include "queryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// The cast is unchecked, so every item in the list must really be a TSCodeObject.
QStringList RoutineCodes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

}  // namespace

TEST(KernelRoutines, MeasuresComeAfterWhatTheyAreComputedFrom) {
  TSQueryFixture f;
  // Listed before their operands, and one chain of three.
  TSMeasure* c = f.NewCalculated(u"C"_s, {});
  TSMeasure* b = f.NewCalculated(u"B"_s, {c});
  TSMeasure* a = f.NewCalculated(u"A"_s, {b, f.Amount});
  // Depends on no other calculated measure, so it need not wait for the chain of C, B and A.
  TSMeasure* d = f.NewCalculated(u"D"_s, {f.Pieces});
  TSList list(false);
  for (TSObject* item : {static_cast<TSObject*>(a), static_cast<TSObject*>(f.Amount), static_cast<TSObject*>(b),
                         static_cast<TSObject*>(d), static_cast<TSObject*>(c), static_cast<TSObject*>(f.Pieces)})
    list.Add(item);
  SortMeasuresByDependency(list);
  // The two fixture measures lead in their listed order. D and C wait for no calculated measure
  // and keep their listed order too, so D comes first. B has to follow C, and A has to follow B,
  // although A was listed at the very front.
  EXPECT_EQ(RoutineCodes(list), (QStringList{u"AMOUNT"_s, u"PIECES"_s, u"D"_s, u"C"_s, u"B"_s, u"A"_s}));

  // A cycle (which the library reports) still gives every measure once.
  c->CalcParams->Measures.Add(a);
  // A reads B, B reads C and C now reads A. The list is sorted again from the order the first sort
  // left.
  SortMeasuresByDependency(list);
  EXPECT_EQ(list.Count(), 6);
  for (TSObject* item : {static_cast<TSObject*>(a), static_cast<TSObject*>(b), static_cast<TSObject*>(c)})
    EXPECT_TRUE(list.Contains(item));
}

TEST(KernelRoutines, BestFittingPeriodHasTheMostDaysAndFitsBothEnds) {
  TSQueryFixture f;
  TSPeriod* quarter = f.NewPeriod(u"QUARTER"_s, TSPeriodScale::ps3Months);
  TSPeriod* year2 = f.NewPeriod(u"YEAR2"_s, TSPeriodScale::ps12Months);
  TSList candidates(false);
  candidates.Add(f.Month);
  candidates.Add(quarter);
  // The range is a whole quarter and also three whole months, so both candidates fit. The quarter
  // wins by length although the month is listed first.
  EXPECT_EQ(FindBestFittingPeriod(candidates, f.Year, year2, EncodeDate(2011, 1, 1), EncodeDate(2011, 3, 31)), quarter);
  // The end of February closes a month but falls inside a quarter, which leaves only the month.
  EXPECT_EQ(FindBestFittingPeriod(candidates, f.Year, year2, EncodeDate(2011, 1, 1), EncodeDate(2011, 2, 28)), f.Month);
  // The end still fits a month, but a start on the second day fits neither candidate, and one bad
  // end is enough to rule a period out.
  EXPECT_EQ(FindBestFittingPeriod(candidates, f.Year, year2, EncodeDate(2011, 1, 2), EncodeDate(2011, 2, 28)), nullptr);
  // Each of the two periods must include the candidate.
  EXPECT_EQ(FindBestFittingPeriod(candidates, f.Year, f.Month, EncodeDate(2011, 1, 1), EncodeDate(2011, 3, 31)), f.Month);
}

TEST(KernelRoutines, DescriptionsAndMissingObjects) {
  TSQueryFixture f;
  TSList list(false);
  list.Add(f.Customer);
  list.Add(f.Product);
  list.Add(f.Date);
  // Both bounds are indexes and both are included, so 0 to 1 joins two items and leaves out the
  // third.
  EXPECT_EQ(JoinDescriptions(list, 0, 1), u"CUSTOMER, PRODUCT"_s);
  // A start after the end is an empty range and gives an empty text, not the item at index 2.
  EXPECT_EQ(JoinDescriptions(list, 2, 1), QString());

  TSDimension* shipped = f.NewDimension(u"SHIPPED"_s);
  TSFact* third = f.NewFact(u"F_THIRD"_s, f.Sales, shipped);
  TSFact* none = f.NewFact(u"F_NONE"_s, f.Sales, nullptr);
  TSList facts(false);
  for (TSObject* fact : {static_cast<TSObject*>(third), static_cast<TSObject*>(f.SalesFact),
                         static_cast<TSObject*>(none), static_cast<TSObject*>(f.StockFact)})
    facts.Add(fact);
  // The result does not follow the list, where the fact with SHIPPED stands first. The fact
  // without a time dimension adds neither a name nor a separator.
  EXPECT_EQ(GetTimeDimensionsDescription(facts), u"DATE, SHIPPED"_s);
  // F_THIRD and F_NONE belong to the other family and must be passed over.
  EXPECT_EQ(FindFactByFamily(&facts, f.Stock), f.StockFact);
  EXPECT_EQ(FindFactByFamily(nullptr, f.Stock), nullptr);

  TSScriptedMessageUI ui;
  NotifyMissingObject(QString(), TSRepositoryObjectKind::rokDatamart);
  NotifyMissingObject(u"T9"_s, TSRepositoryObjectKind::rokTheme);
  // The notices are deferred, so they have to be drained before the dialogs are counted.
  DrainDeferredMessages();
  // Stops the test on a wrong count, because the next lines index both dialogs.
  ASSERT_EQ(ui.Dialogs.size(), 2u);
  // Without a code the text names only the kind of object; with one, as in the second dialog, it
  // quotes the code.
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(9456, {GetRepositoryObjectKindCaption(TSRepositoryObjectKind::rokDatamart)}));
  EXPECT_EQ(ui.Dialogs[1].Text, u"Tema 'T9' inesistente o diritti insufficienti."_s);
}

TEST(KernelRoutines, Mappings) {
  // Starts on a value that neither successful call returns, so the checks show that the routine
  // wrote its result.
  TSIntervalKind kind = TSIntervalKind::ikRequest;
  EXPECT_TRUE(PeriodScaleToIntervalKind(TSPeriodScale::psWeek, kind));
  EXPECT_EQ(kind, TSIntervalKind::ikWeek);
  EXPECT_TRUE(PeriodScaleToIntervalKind(TSPeriodScale::ps12Months, kind));
  EXPECT_EQ(kind, TSIntervalKind::ik12Months);
  // Not every scale has an interval kind. The return value tells, so callers must test it before
  // they use the output.
  EXPECT_FALSE(PeriodScaleToIntervalKind(TSPeriodScale::psDay, kind));
  EXPECT_FALSE(PeriodScaleToIntervalKind(TSPeriodScale::psMonthOfTheYear, kind));
  EXPECT_EQ(SectionKindToGridBandKind(TSSectionKind::sckSeasonCompare), TSGridBandKind::gbkCompare);
  EXPECT_EQ(SectionKindToGridBandKind(TSSectionKind::sckSecondary), TSGridBandKind::gbkSecondary);
  // Pies are compared with the exact set, data alone, while the vertical chart is only checked for
  // containing the trend.
  EXPECT_EQ(GetSeriesKinds(TSChartKind::ckPies), TSSeriesKinds{TSSeriesKind::skData});
  EXPECT_TRUE(GetSeriesKinds(TSChartKind::ckVertical).Contains(TSSeriesKind::skTrend));
  EXPECT_EQ(ColumnKindRank(TSColumnKind::ckQuantity), 4);
  EXPECT_EQ(ColumnKindRank(TSColumnKind::ckCode), 0);
}
