// Every time column of a response sheet over the demo sums the period its header names,
// whatever the scale, hook, seasons, intervals, comparison and filter mode: each case names
// the headers it expects with the days each one means, and the DBMS sums those days.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <map>

#include "demodata.h"
#include "data/displayfactory.h"
#include "foundation/datetime.h"
#include "foundation/product.h"
#include "query/band.h"
#include "query/installdisplays.h"
#include "query/kernelroutines.h"
#include "query/kernelobjectmodel.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/demosalessums.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

struct TSSpsDay {
  int Year, Month, Day;
  TDateTime Date() const { return EncodeDate(Year, Month, Day); }
};

// A header and the days it names.
struct TSSpsHeader {
  const char16_t* Text;
  TSSpsDay First, Last;
};

struct TSSpsCase {
  const char* Name;
  const char16_t* Scale;
  // The primary selection: a parametric hook on the last monthly closing (30 November 2011)
  // with this period at both ends, or, without one, the days given.
  const char16_t* HookPeriod;
  TSSpsDay First, Last;
  TSPeriodMode PeriodMode;
  TSFilterMode FilterMode;
  // The secondary's own days under two free intervals.
  TSSpsDay SecondFirst, SecondLast;
  const char16_t* Split;  // the interval period, none when empty
  int Seasons;
  const char16_t* SeasonPeriod;
  // The scale the time bar is then set to (none when empty), before the hooks apply again
  // as the query's reopening applies them.
  const char16_t* LaterScale;
  std::vector<TSSpsHeader> Headers;
};

const TSSpsCase SpsCases[] = {
    {"AHookedQuarterUnderFiscalYearsWithSeasonsAndTwoFilters", u"TRIMESTRE", u"TRIMESTRE", {}, {},
     TSPeriodMode::pmCustom, TSFilterMode::fmDouble, {2010, 4, 1}, {2011, 3, 31}, u"", 2, u"ANNO_FISCALE",
     u"ANNO_FISCALE",
     {{u"2011-2012 / Filtro1", {2011, 4, 1}, {2012, 3, 31}},
      {u"2010-2011 / Filtro1", {2010, 4, 1}, {2011, 3, 31}},
      {u"2010-2011 / Filtro2", {2010, 4, 1}, {2011, 3, 31}},
      {u"2009-2010 / Filtro2", {2009, 4, 1}, {2010, 3, 31}}}},
    // Fiscal seasons leave no quarter scale: the hooked quarter widens to its fiscal year.
    {"AHookedQuarterWithFiscalSeasons", u"TRIMESTRE", u"TRIMESTRE", {}, {}, TSPeriodMode::pmSimple,
     TSFilterMode::fmSimple, {}, {}, u"", 2, u"ANNO_FISCALE", u"",
     {{u"2011-2012", {2011, 4, 1}, {2012, 3, 31}}, {u"2010-2011", {2010, 4, 1}, {2011, 3, 31}}}},
    {"QuartersOfAFiscalYear", u"ANNO_FISCALE", nullptr, {2011, 4, 1}, {2012, 3, 31}, TSPeriodMode::pmSimple,
     TSFilterMode::fmSimple, {}, {}, u"TRIMESTRE", 1, u"", u"",
     {{u"2° trimestre 2011", {2011, 4, 1}, {2011, 6, 30}},
      {u"3° trimestre 2011", {2011, 7, 1}, {2011, 9, 30}},
      {u"4° trimestre 2011", {2011, 10, 1}, {2011, 12, 31}},
      {u"1° trimestre 2012", {2012, 1, 1}, {2012, 3, 31}}}},
    {"QuartersOfAFiscalYearAndTheYearBefore", u"ANNO_FISCALE", nullptr, {2010, 4, 1}, {2011, 3, 31},
     TSPeriodMode::pmLastYear, TSFilterMode::fmSimple, {}, {}, u"TRIMESTRE", 1, u"", u"",
     {{u"2° trimestre 2010", {2010, 4, 1}, {2010, 6, 30}},
      {u"3° trimestre 2010", {2010, 7, 1}, {2010, 9, 30}},
      {u"4° trimestre 2010", {2010, 10, 1}, {2010, 12, 31}},
      {u"1° trimestre 2011", {2011, 1, 1}, {2011, 3, 31}},
      {u"2° trimestre 2009", {2009, 4, 1}, {2009, 6, 30}},
      {u"3° trimestre 2009", {2009, 7, 1}, {2009, 9, 30}},
      {u"4° trimestre 2009", {2009, 10, 1}, {2009, 12, 31}},
      {u"1° trimestre 2010", {2010, 1, 1}, {2010, 3, 31}}}},
    // Quarter seasons leave no year scale: the year is named by its quarters.
    {"QuarterSeasonsOverAYear", u"ANNO", nullptr, {2011, 1, 1}, {2011, 12, 31}, TSPeriodMode::pmSimple,
     TSFilterMode::fmSimple, {}, {}, u"", 2, u"TRIMESTRE", u"",
     {{u"1° trimestre 2011 - 4° trimestre 2011", {2011, 1, 1}, {2011, 12, 31}},
      {u"4° trimestre 2010 - 3° trimestre 2011", {2010, 10, 1}, {2011, 9, 30}}}},
    {"MonthsWithYearSeasonsAndTwoFilters", u"MESE", nullptr, {2011, 1, 1}, {2011, 6, 30}, TSPeriodMode::pmCustom,
     TSFilterMode::fmDouble, {2010, 7, 1}, {2010, 12, 31}, u"", 2, u"ANNO", u"",
     {{u"Gennaio 2011 - Giugno 2011 / Filtro1", {2011, 1, 1}, {2011, 6, 30}},
      {u"Gennaio 2010 - Giugno 2010 / Filtro1", {2010, 1, 1}, {2010, 6, 30}},
      {u"Luglio 2010 - Dicembre 2010 / Filtro2", {2010, 7, 1}, {2010, 12, 31}},
      {u"Luglio 2009 - Dicembre 2009 / Filtro2", {2009, 7, 1}, {2009, 12, 31}}}},
};

void PrintTo(const TSSpsCase& ACase, std::ostream* AStream) { *AStream << ACase.Name; }

class SectionPeriodSums : public ::testing::TestWithParam<TSSpsCase> {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

}  // namespace

TEST_P(SectionPeriodSums, EveryColumnSumsThePeriodItsHeaderNames) {
  const TSSpsCase& c = GetParam();
  TSDemoHome& home = SQLiteHome();
  ASSERT_TRUE(home.Written);
  TSDatamart* datamart = Demo.OpenDatamart(home.Folder.path());
  ASSERT_NE(datamart, nullptr);
  TSLibrary& library = *datamart->Library;
  const auto period = [&library](const char16_t* ACode) {
    return ACode && *ACode ? static_cast<TSPeriod*>(library.Periods.FindByCode(QString::fromUtf16(ACode))) : nullptr;
  };
  auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  ASSERT_NE(tpl, nullptr);
  TSQuery query(datamart->PlayGroundGrant);
  query.KernelObject = tpl;
  ASSERT_TRUE(query.Open());
  TSRequest& r = *query.Request;
  r.LevelEntities.Clear();
  r.LevelEntities.Add(library.Dimensions.FindByCode(u"CATEGORIA"_s));
  r.QuantityEntities.Clear();
  r.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  r.Calendar = static_cast<TSCalendar*>(library.Calendars.FindByCode(u"ESERCIZIO"_s));
  ASSERT_NE(r.Calendar, nullptr);
  r.UpdateScalePeriods();
  r.SetScalePeriod(period(c.Scale));
  ASSERT_EQ(r.GetScalePeriod(), period(c.Scale));
  r.UpdateIntervalPeriod(period(c.Split));
  r.UpdateSeasonMode(c.Seasons, period(c.SeasonPeriod));
  r.UpdateRequestMode(c.FilterMode, c.PeriodMode, nullptr);
  if (c.HookPeriod) {
    TSHook& hook = *r.Hook(0);
    hook.Kind = TSHookKind::hkParametric;
    hook.ParametricPeriods = {period(c.HookPeriod), period(c.HookPeriod)};
    for (const auto& reference : hook.HookReferences) {
      reference->Kind = TSHookReferenceKind::hrkHookDay;
      reference->HookDay = static_cast<TSHookDay*>(library.HookDays.FindByCode(QString::fromUtf16(demo::ClosingHookDay)));
    }
  } else {
    r.PrimaryScenery()->TimeSet->SetSelection(c.First.Date(), c.Last.Date() + EndOfDayTime, false);
  }
  r.ApplyHooks(true);
  if (c.PeriodMode == TSPeriodMode::pmCustom)
    r.SecondaryScenery()->TimeSet->SetSelection(c.SecondFirst.Date(), c.SecondLast.Date() + EndOfDayTime, true);
  if (TSPeriod* later = period(c.LaterScale)) {
    // The time bar's scale menu on the secondary scenery, then the hooks as a reopening
    // applies them.
    r.SetScalePeriod(later);
    r.ApplyHooks(false);
  }
  r.UpdateScalePeriods();
  query.Response->CheckHasResponseSheets();
  ASSERT_TRUE(r.Check(false));
  ASSERT_TRUE(query.Execute());
  DrainDeferredMessages();
  for (const TSMsgBoxRequest& dialog : ui.Dialogs) ADD_FAILURE() << dialog.Text.toStdString();
  auto& sheet = *static_cast<TSResponseSheet*>(query.Response->ResponseSheets[0]);
  ASSERT_TRUE(sheet.States.Contains(TSObjectState::osOpened));

  // What the DBMS sums for the days each expected header names.
  TSDatabaseEngine& engine = *datamart->Database->DatabaseEngine();
  std::map<QString, double> expected;
  for (const TSSpsHeader& header : c.Headers) {
    const QString days = u"V.\"GIORNO\" >= '%1' and V.\"GIORNO\" <= '%2'"_s.arg(
        ToQDate(header.First.Date()).toString(Qt::ISODate), ToQDate(header.Last.Date()).toString(Qt::ISODate));
    double sum = 0;
    for (const auto& [key, value] : DemoSalesSums(engine, u"C.\"COD_CLIENTE\""_s, days)) sum += value;
    expected[QString::fromUtf16(header.Text)] = sum;
  }
  // What the sheet shows on its totals row under each time column's header.
  std::map<QString, double> shown;
  for (const auto& [text, cell] : TSResponseSheetReader(sheet).Read(false)) {
    const TSSheetCellKey& key = cell.first;
    // The sums themselves: a cell, or a group of intervals' sum of its members.
    const bool sum = key.DisplayKind == TSDisplayKind::dkDataCell || key.DisplayKind == TSDisplayKind::dkGroupCalc ||
                     key.DisplayKind == TSDisplayKind::dkGroupList || key.DisplayKind == TSDisplayKind::dkGroupPeriod;
    if (!sum || !key.Row.isEmpty() || key.Value != u"IMPORTO"_s ||
        (key.SectionKind != TSSectionKind::sckPrimary && key.SectionKind != TSSectionKind::sckSecondary))
      continue;
    const TSSection* section = nullptr;
    for (const auto& band : sheet.Bands)
      if (band->Kind == key.Band)
        section = FindSection(band->Sections, key.SectionKind, key.SeasonId, key.IntervalKind, key.IntervalId);
    ASSERT_NE(section, nullptr) << text.toStdString();
    shown[section->GetDescription()] = cell.second.Blank() ? 0 : cell.second.Number;
  }
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [header, sum] : expected) {
    SCOPED_TRACE(header.toStdString());
    ASSERT_TRUE(shown.count(header)) << [&shown] {
      std::string all;
      for (const auto& [h, v] : shown) all += h.toStdString() + " = " + std::to_string(v) + "; ";
      return all;
    }();
    EXPECT_NEAR(shown[header], sum, 0.005 + 1e-9 * std::abs(sum));
  }
  query.Close();
}

INSTANTIATE_TEST_SUITE_P(Combinations, SectionPeriodSums, ::testing::ValuesIn(SpsCases),
                         [](const ::testing::TestParamInfo<TSSpsCase>& AInfo) { return std::string(AInfo.param.Name); });
