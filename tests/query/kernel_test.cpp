// Facts open into kernels: join trees, dimensions, periods and measures; the kernel's
// history, scales, calendars and hook days; its answers on entities, filters, hook dates and
// time formats; the automatic data-range select.
#include "queryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QStringList KernelCodes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

}  // namespace

TEST(Facts, OpenOnTheirWidestTreeWithTheirFamilysMeasures) {
  TSQueryFixture f;
  TSMeasure* margin = f.NewCalculated(u"MARGIN"_s, {f.Amount});
  TSMeasure* trend = f.NewCalculated(u"TREND"_s, {f.Amount}, {TSExpressionFlag::efHistorical});
  TSMeasure* none = f.NewCalculated(u"NONE"_s, {});
  TSMeasure* mixed = f.NewCalculated(u"MIXED"_s, {f.Amount, f.Pieces});
  f.SortMeasures();

  ASSERT_TRUE(f.SalesFact->Open());
  const TSKernel& kernel = *f.SalesFact->GetKernel();
  const TSTableTreeParams& params = *f.SalesFact->TableTreeParams;
  EXPECT_EQ(params.TableTrees.Count(), 2);
  EXPECT_EQ(params.TableTree->Table, f.SalesTable);
  ASSERT_NE(params.TimeDimensionField, nullptr);
  EXPECT_EQ(params.TimeDimensionField->GetCode(), u"DAY"_s);
  EXPECT_EQ(KernelCodes(kernel.Facts), QStringList{u"F_SALES"_s});
  // In the order of the tree's knots.
  EXPECT_EQ(KernelCodes(kernel.Dimensions), (QStringList{u"CUSTOMER"_s, u"DATE"_s, u"PRODUCT"_s}));
  EXPECT_EQ(KernelCodes(kernel.Periods), (QStringList{u"DAY"_s, u"MONTH"_s}));
  EXPECT_TRUE(kernel.Measures.Contains(f.Amount));
  EXPECT_TRUE(kernel.Measures.Contains(margin));
  EXPECT_TRUE(kernel.Measures.Contains(trend));
  EXPECT_FALSE(kernel.Measures.Contains(none));
  EXPECT_FALSE(kernel.Measures.Contains(mixed));
  EXPECT_FALSE(kernel.Measures.Contains(f.Pieces));
  EXPECT_EQ(kernel.ExtendedDimensions, nullptr);
  EXPECT_EQ(kernel.HistoryKind, TSHistoryKind::hkFull);
  EXPECT_EQ(KernelCodes(kernel.TimeDimensions), QStringList{u"DATE"_s});
  EXPECT_EQ(KernelCodes(kernel.Families), QStringList{u"SALES"_s});
  // Every linear period that includes the day or the month, by scale.
  EXPECT_EQ(KernelCodes(kernel.ScalePeriods), (QStringList{u"DAY"_s, u"MONTH"_s, u"YEAR"_s}));

  f.SalesFact->Close();
  EXPECT_EQ(f.SalesFact->GetKernel(), nullptr);
  EXPECT_EQ(f.SalesFact->TableTreeParams, nullptr);

  // Not historical: no historical formula, no history, no calendars or hook days.
  f.SalesFact->Historical = false;
  new TSHookDay(&f.Library);
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_FALSE(f.SalesFact->GetKernel()->Measures.Contains(trend));
  EXPECT_EQ(f.SalesFact->GetKernel()->HistoryKind, TSHistoryKind::hkNone);
  EXPECT_TRUE(f.SalesFact->GetKernel()->HookDays.IsEmpty());
  EXPECT_FALSE(f.SalesFact->GetKernel()->ScalePeriods.IsEmpty());
}

TEST(Facts, EqualTreesKeepTheLaterTableAndAFactWithoutTablesHasOnlyMeasures) {
  TSQueryFixture f;
  // Both sales tables now reach the same entities.
  TSQueryFixture::Field(f.SalesByCustomer, u"PRODUCT_ID"_s, f.Product);
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_EQ(f.SalesFact->TableTreeParams->TableTree->Table, f.SalesByCustomer);
  f.SalesFact->Close();

  f.Sales->Tables.Clear();
  f.SalesFact->TimeDimension = nullptr;
  // Historical, it has no scale to show its data at: it cannot open.
  EXPECT_FALSE(f.SalesFact->Open());
  f.SalesFact->Historical = false;
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_TRUE(f.SalesFact->GetKernel()->Dimensions.IsEmpty());
  EXPECT_EQ(KernelCodes(f.SalesFact->GetKernel()->Measures), QStringList{u"AMOUNT"_s});
  EXPECT_TRUE(f.SalesFact->GetAutomaticDataRangeSelectCommand().isEmpty());
}

TEST(Facts, AutomaticDataRangeSelectFollowsTheDialect) {
  TSQueryFixture f;
  ASSERT_TRUE(f.SalesFact->Open());
  // Both tables weigh the same: the field of the later one stays.
  const QString alias = f.SalesByCustomer->GetAlias();
  EXPECT_EQ(f.SalesFact->GetAutomaticDataRangeSelectCommand().toStdString(),
            (u"SELECT MIN([DAY]), MAX([DAY]) FROM [SALES_BY_CUSTOMER] AS "_s + alias).toStdString());
  f.Datamart.Database->DBMSKind = TSDBMSKind::dbOracle;
  EXPECT_EQ(f.SalesFact->GetAutomaticDataRangeSelectCommand().toStdString(),
            (u"SELECT MIN(\"DAY\"), MAX(\"DAY\") FROM \"SALES_BY_CUSTOMER\" "_s + alias).toStdString());
}

TEST(Kernel, HistoryKindFollowsTheFactsAndTheRangeKind) {
  TSQueryFixture f;
  // The owner answers the range kind; the kernel's facts are others.
  TSFact* owner = f.NewFact(u"OWNER"_s, f.Sales, f.Date);
  TSKernel kernel(owner);
  struct Case {
    bool OwnerHistorical, SalesHistorical, StockHistorical;
    TSHistoryKind Expected;
  };
  const Case cases[] = {
      {true, false, true, TSHistoryKind::hkPartial},
      {true, true, true, TSHistoryKind::hkFull},
      {true, false, false, TSHistoryKind::hkNone},
      // An owner without a range kind has no history whatever its facts.
      {false, true, true, TSHistoryKind::hkNone},
  };
  for (const Case& c : cases) {
    kernel.Close();
    owner->Historical = c.OwnerHistorical;
    f.SalesFact->Historical = c.SalesHistorical;
    f.StockFact->Historical = c.StockHistorical;
    kernel.Facts.Add(f.SalesFact);
    kernel.Facts.Add(f.StockFact);
    kernel.Periods.Add(f.Day);
    ASSERT_TRUE(kernel.Open());
    EXPECT_EQ(kernel.HistoryKind, c.Expected);
  }
  // No facts: no kernel.
  kernel.Close();
  EXPECT_FALSE(kernel.Open());
}

TEST(Kernel, HookDaysOfTheKernelsFamiliesAndTheDatamart) {
  TSQueryFixture f;
  auto* common = new TSHookDay(&f.Library);
  common->SetCode(u"COMMON"_s);
  auto* sales = new TSHookDay(&f.Library);
  sales->SetCode(u"SALES_DAY"_s);
  sales->Family = f.Sales;
  auto* stock = new TSHookDay(&f.Library);
  stock->SetCode(u"STOCK_DAY"_s);
  stock->Family = f.Stock;
  ASSERT_TRUE(f.SalesFact->Open());
  EXPECT_EQ(KernelCodes(f.SalesFact->GetKernel()->HookDays), (QStringList{u"COMMON"_s, u"SALES_DAY"_s}));
}

TEST(Kernel, IncludesHigherEntitiesAndFilters) {
  TSQueryFixture f;
  ASSERT_TRUE(f.SalesFact->Open());
  TSKernel& kernel = *f.SalesFact->GetKernel();
  EXPECT_TRUE(kernel.Includes(f.Customer, false));
  EXPECT_TRUE(kernel.Includes(f.Amount, false));
  EXPECT_FALSE(kernel.Includes(f.Pieces, true));
  EXPECT_FALSE(kernel.Includes(nullptr, true));
  EXPECT_TRUE(kernel.Includes(f.Month, false));
  // A member of an extended list needs extended mode.
  TSList extended(false);
  extended.Add(f.Amount);
  kernel.ExtendedMeasures = &extended;
  EXPECT_FALSE(kernel.Includes(f.Amount, false));
  EXPECT_TRUE(kernel.Includes(f.Amount, true));
  kernel.ExtendedMeasures = nullptr;

  // The time dimension is grouped by the periods above its own; a period by a time
  // dimension whose period it determines.
  EXPECT_TRUE(kernel.IsHigherEntity(f.Date, f.Month, false));
  EXPECT_TRUE(kernel.IsHigherEntity(f.Date, f.Year, false));
  EXPECT_FALSE(kernel.IsHigherEntity(f.Customer, f.Month, false));
  auto* monthly = f.NewDimension(u"MONTHLY"_s);
  monthly->SetPeriod(f.Month);
  kernel.TimeDimensions.Add(monthly);
  EXPECT_TRUE(kernel.IsHigherEntity(f.Day, monthly, false));
  EXPECT_FALSE(kernel.IsHigherEntity(f.Year, monthly, false));

  EXPECT_TRUE(kernel.CanCreateFilterOn(TSValueKind::vkItem, f.Customer));
  EXPECT_FALSE(kernel.CanCreateFilterOn(TSValueKind::vkItem, f.Date));
  EXPECT_FALSE(kernel.CanCreateFilterOn(TSValueKind::vkItem, f.Month));
  EXPECT_TRUE(kernel.CanCreateFilterOn(TSValueKind::vkItem, f.MonthOfYear));
  EXPECT_TRUE(kernel.CanCreateFilterOn(TSValueKind::vkQuantity, f.Amount));
  TSMeasure* level = f.NewCalculated(u"LEVEL"_s, {f.Amount}, {TSExpressionFlag::efLevelDependent});
  EXPECT_FALSE(kernel.CanCreateFilterOn(TSValueKind::vkQuantity, level));
}

TEST(Kernel, HookDatesOfEveryFunction) {
  TSQueryFixture f;
  ASSERT_TRUE(f.SalesFact->Open());
  const TSKernel& kernel = *f.SalesFact->GetKernel();
  TSDataRange& range = *f.SalesFact->AcquireDataRange();
  range.Update(EncodeDate(2010, 3, 1), EncodeDate(2011, 12, 31));
  f.Sales->DataUpdate.Update(EncodeDate(2011, 12, 30) + 0.75);
  TSScriptedMessageUI ui;
  auto* hook = new TSHookDay(&f.Library);
  hook->SetCode(u"H"_s);
  hook->DateDetectionKind = TSDateDetectionKind::dtkFunction;
  // Thursday 15 May 2014; weeks begin on Monday.
  const TDateTime today = EncodeDate(2014, 5, 15);
  TDateTime date = 1.0;
  EXPECT_FALSE(kernel.GetHookDayHookDate(hook, date, today));  // never determined
  EXPECT_EQ(date, 1.0);
  hook->States.Include(TSObjectState::osUpdated);
  using F = TSDateFunctionKind;
  struct Case {
    F Kind;
    TSPeriodScale Scale;
    TDateTime Expected;
  };
  const Case cases[] = {
      {F::dfkDataUpdateDay, TSPeriodScale::psMonth, EncodeDate(2011, 12, 30)},
      {F::dfkFirstDay, TSPeriodScale::psMonth, EncodeDate(2010, 3, 1)},
      {F::dfkLastDay, TSPeriodScale::psMonth, EncodeDate(2011, 12, 31)},
      {F::dfkFirstDayOfPeriod, TSPeriodScale::ps3Months, EncodeDate(2014, 4, 1)},
      {F::dfkLastDayOfPeriod, TSPeriodScale::ps3Months, EncodeDate(2014, 6, 30)},
      {F::dfkLastMonth, TSPeriodScale::psMonth, EncodeDate(2014, 4, 30)},
      {F::dfkLastWeek, TSPeriodScale::psMonth, EncodeDate(2014, 5, 11)},
      {F::dfkToday, TSPeriodScale::psMonth, today},
      {F::dfkTomorrow, TSPeriodScale::psMonth, today + 1},
      {F::dfkYesterday, TSPeriodScale::psMonth, today - 1},
      // 1 May 2014 is a Thursday: its week (from Monday 28 April) counts for May.
      {F::dfkFirstWeekOfPeriod, TSPeriodScale::psMonth, EncodeDate(2014, 4, 28)},
      // 31 May 2014 is a Saturday: its week ends on Sunday 1 June, 1 day after: kept.
      {F::dfkLastWeekOfPeriod, TSPeriodScale::psMonth, EncodeDate(2014, 6, 1)},
      {F::dfkFirstWeekOfPeriod, TSPeriodScale::psWeek, EncodeDate(2014, 5, 12)},
      {F::dfkLastWeekOfPeriod, TSPeriodScale::psDay, today},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + " " + EnumName(c.Scale).toStdString());
    hook->DateFunctionKind = c.Kind;
    hook->FunctionPeriodScale = c.Scale;
    date = 0;
    ASSERT_TRUE(kernel.GetHookDayHookDate(hook, date, today));
    EXPECT_EQ(date, c.Expected);
  }
  // 1 August 2014 is a Friday: its week begins 4 days earlier and belongs to July.
  hook->DateFunctionKind = F::dfkFirstWeekOfPeriod;
  hook->FunctionPeriodScale = TSPeriodScale::psMonth;
  ASSERT_TRUE(kernel.GetHookDayHookDate(hook, date, EncodeDate(2014, 8, 20)));
  EXPECT_EQ(date, EncodeDate(2014, 8, 4));
  // A cyclic scale has no period around today: the date cannot be computed.
  hook->FunctionPeriodScale = TSPeriodScale::psMonthOfTheYear;
  date = 7;
  EXPECT_FALSE(kernel.GetHookDayHookDate(hook, date, today));
  EXPECT_EQ(date, 7);
  // So can no data-update day without a load time.
  f.Sales->DataUpdate.Flags = {TSDataRangeFlag::drfUndefined};
  hook->DateFunctionKind = F::dfkDataUpdateDay;
  EXPECT_FALSE(kernel.GetHookDayHookDate(hook, date, today));
  DrainDeferredMessages();
  int notices = 0;
  for (const TSMsgBoxRequest& dialog : ui.Dialogs)
    notices += dialog.Text == GetEventMessage(9810, {u"H"_s}) ? 1 : 0;
  EXPECT_EQ(notices, 3);

  hook->DateDetectionKind = TSDateDetectionKind::dtkFixed;
  hook->FixedDate = EncodeDate(2001, 2, 3);
  ASSERT_TRUE(kernel.GetHookDayHookDate(hook, date, today));
  EXPECT_EQ(date, EncodeDate(2001, 2, 3));
  hook->DateDetectionKind = TSDateDetectionKind::dtkSQLCommand;
  hook->HookDate = EncodeDate(2002, 3, 4);
  ASSERT_TRUE(kernel.GetHookDayHookDate(hook, date, today));
  EXPECT_EQ(date, EncodeDate(2002, 3, 4));
}

TEST(Kernel, TimeDisplayFormatOfTimeDimensionsWithATimePart) {
  TSQueryFixture f;
  f.Date->SetDataType(TSDataType::dtDateTime);
  f.Date->SetDisplayFormat(u"dd/mm/yyyy hh:nn"_s);
  ASSERT_TRUE(f.SalesFact->Open());
  TSKernel& kernel = *f.SalesFact->GetKernel();
  ASSERT_TRUE(kernel.HasTimePart);
  EXPECT_EQ(kernel.GetTimeDisplayFormat(), u"dd/mm/yyyy hh:nn"_s);
  auto* other = f.NewDimension(u"SHIPPED"_s);
  other->SetDataType(TSDataType::dtDateTime);
  other->SetDisplayFormat(u"dd/mm/yy hh:nn:ss"_s);
  kernel.TimeDimensions.Add(other);
  const TFormatSettings& settings = GetDatamartFormatSettings(&kernel);
  EXPECT_EQ(kernel.GetTimeDisplayFormat(), settings.ShortDateFormat + u' ' + settings.ShortTimeFormat);
  kernel.HasTimePart = false;
  EXPECT_TRUE(kernel.GetTimeDisplayFormat().isEmpty());
}
