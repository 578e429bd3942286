// Response sheets over the embedded demo: the time groups a sheet adds over the request's
// monthly intervals (whole and partial quarters and half-years), and the links that tell
// which displays can be computed at which level.
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "demodata.h"
#include "data/datablock.h"
#include "data/datastack.h"
#include "formats/formats.h"
#include "foundation/product.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/installdisplays.h"
#include "data/displayfactory.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/section.h"
#include "query/band.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

constexpr TDateTime RsDemoEndOfDay = 86399.0 / 86400.0;

// The primary groups of one interval kind in a block: per interval id, the number of months
// gathered and whether the group cannot be shown.
struct TSRsGroup {
  int Members = 0;
  bool NotApplicable = false;
  TSQuantityDisplay* Display = nullptr;
};
using TSRsGroups = std::map<int, TSRsGroup>;

class ResponseSheetDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  TSDatamart* OpenDemo() {
    TSDemoHome& home = SQLiteHome();
    return home.Written ? Demo.OpenDatamart(home.Folder.path()) : nullptr;
  }

  // A query of the amounts by the levels over monthly intervals of a day selection.
  std::unique_ptr<TSQuery> MonthlyQuery(TSDatamart& ADatamart, const QStringList& ALevels, TDateTime ABegin,
                                        TDateTime AEnd, int AIntervals,
                                        const QStringList& AMeasures = {QStringLiteral("IMPORTO")}) {
    auto* tpl = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    if (!tpl) return nullptr;
    auto query = std::make_unique<TSQuery>(ADatamart.PlayGroundGrant);
    query->KernelObject = tpl;
    if (!query->Open()) return nullptr;
    TSLibrary& library = *ADatamart.Library;
    TSRequest& r = *query->Request;
    for (const QString& code : ALevels) r.LevelEntities.Add(library.Dimensions.FindByCode(code));
    for (const QString& code : AMeasures) r.QuantityEntities.Add(library.Measures.FindByCode(code));
    const auto period = [&library](const char16_t* ACode) {
      return static_cast<TSPeriod*>(library.Periods.FindByCode(QString::fromUtf16(ACode)));
    };
    r.SetScalePeriod(period(u"GIORNO"));
    r.IntervalPeriod = period(u"MESE");
    r.IntervalCount = AIntervals;
    r.IntervalKinds = {TSIntervalKind::ik3Months, TSIntervalKind::ik6Months, TSIntervalKind::ikTotal};
    r.IntervalPeriods[Ord(TSIntervalKind::ik3Months)] = period(u"TRIMESTRE");
    r.IntervalPeriods[Ord(TSIntervalKind::ik6Months)] = period(u"SEMESTRE");
    r.PrimaryScenery()->TimeSet->SetSelection(ABegin, AEnd + RsDemoEndOfDay, true);
    query->Response->CheckHasResponseSheets();
    // The check settles the levels the shot reads, as a document's execution does.
    if (!r.Check(false)) return nullptr;
    return query;
  }

  static TSResponseSheet& Sheet(TSQuery& AQuery) {
    return *static_cast<TSResponseSheet*>(AQuery.Response->ResponseSheets[0]);
  }

  static TSRsGroups Groups(const TSDataBlock& ABlock, const TSResponseSheet& ASheet, TSIntervalKind AKind) {
    TSRsGroups result;
    for (std::size_t i = 0; i < ABlock.Displays.size(); ++i) {
      auto* d = dynamic_cast<TSQuantityDisplay*>(BlockDisplay(&ABlock, i));
      if (!d || d->GetSheet() != &ASheet || d->GetIntervalKind() != AKind ||
          d->GetSectionKind() != TSSectionKind::sckPrimary)
        continue;
      TSRsGroup& g = result[d->GetIntervalId()];
      g.Display = d;
      // A partial group shows nothing: a list group that is not applicable.
      g.NotApplicable = d->Kind == TSDisplayKind::dkGroupList &&
                        d->DisplayStates.Contains(TSDisplayState::dsNotApplicable) &&
                        !d->DisplayStates.Contains(TSDisplayState::dsDefaultVisible);
      if (const auto* list = dynamic_cast<const TSGroupListFetcher*>(d->Fetcher.get()))
        g.Members = int(list->ValueDisplays.size());
    }
    return result;
  }

  static double ValueAt(TSDisplay* ADisplay) {
    ADisplay->DataBlock->GotoRecord(0, true);
    ADisplay->Fetch(false, false, false);
    return ADisplay->AsDouble();
  }

  TSScriptedMessageUI ui;
  TSScriptedShell shell;
  TSDemoSession Demo;
};

}  // namespace

TEST_F(ResponseSheetDemo, MonthsGroupIntoQuartersHalfYearsAndTheYear) {
  TSDatamart* datamart = OpenDemo();
  ASSERT_NE(datamart, nullptr);
  auto query = MonthlyQuery(*datamart, {u"REGIONE"_s}, EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), 12);
  ASSERT_NE(query, nullptr);
  TSResponseSheet& sheet = Sheet(*query);
  sheet.IntervalKinds = {TSIntervalKind::ik3Months, TSIntervalKind::ik6Months, TSIntervalKind::ikTotal,
                         TSIntervalKind::ikWeek};
  ASSERT_TRUE(query->Execute());
  ASSERT_TRUE(sheet.States.Contains(TSObjectState::osOpened));
  DrainDeferredMessages();
  for (const TSMsgBoxRequest& dialog : ui.Dialogs) ADD_FAILURE() << dialog.Text.toStdString();
  ASSERT_NE(sheet.DataStack, nullptr);
  ASSERT_FALSE(sheet.DataStack->DataBlocks.empty());
  // Only the kinds the request has stay.
  EXPECT_FALSE(sheet.IntervalKinds.Contains(TSIntervalKind::ikWeek));
  const TSDataBlock& totals = *sheet.DataStack->DataBlocks.front();
  const struct {
    TSIntervalKind Kind;
    int Groups;
    int Members;
  } cases[] = {{TSIntervalKind::ik3Months, 4, 3}, {TSIntervalKind::ik6Months, 2, 6}, {TSIntervalKind::ikTotal, 1, 12}};
  std::set<int> sections;
  for (const auto& c : cases) {
    SCOPED_TRACE(Ord(c.Kind));
    const TSRsGroups groups = Groups(totals, sheet, c.Kind);
    ASSERT_EQ(int(groups.size()), c.Groups);
    double sum = 0;
    for (const auto& [id, group] : groups) {
      EXPECT_LT(id, c.Groups);
      EXPECT_EQ(group.Members, c.Members);
      EXPECT_FALSE(group.NotApplicable);
      sections.insert(group.Display->GetSectionId());
      sum += ValueAt(group.Display);
    }
    // Every grouping adds up to the same year.
    const TSRsGroups year = Groups(totals, sheet, TSIntervalKind::ikTotal);
    EXPECT_NEAR(sum, ValueAt(year.begin()->second.Display), 1e-6 * std::abs(sum));
  }
  // Each group interval has a section of its own.
  EXPECT_EQ(int(sections.size()), 4 + 2 + 1);

  // Closing takes the sheet's displays out of the blocks.
  TSDataStack* stack = sheet.DataStack;
  sheet.Close();
  for (const auto& block : stack->DataBlocks)
    for (std::size_t i = 0; i < block->Displays.size(); ++i) EXPECT_NE(BlockDisplay(block.get(), i)->GetSheet(), &sheet);
  query->Close();
}

// Months from January 2010 to February 2011 grouped by quarters and by years or fiscal years
// (April to March): each group's header names its period as that period names its members.
TEST_F(ResponseSheetDemo, GroupHeadersNameTheirOwnPeriods) {
  TSDatamart* datamart = OpenDemo();
  ASSERT_NE(datamart, nullptr);
  using Headers = std::map<int, std::string>;
  const Headers quarters{{0, "1° trimestre 2010"}, {1, "2° trimestre 2010"}, {2, "3° trimestre 2010"},
                         {3, "4° trimestre 2010"}, {4, "1° trimestre 2011"}};
  for (const auto& [yearCode, years] : {std::pair{u"ANNO"_s, Headers{{0, "2010"}, {1, "2011"}}},
                                        std::pair{u"ANNO_FISCALE"_s, Headers{{0, "2009-2010"}, {1, "2010-2011"}}}}) {
    SCOPED_TRACE(yearCode.toStdString());
    auto query = MonthlyQuery(*datamart, {u"CATEGORIA"_s}, EncodeDate(2010, 1, 1), EncodeDate(2011, 2, 28), 14);
    ASSERT_NE(query, nullptr);
    TSRequest& r = *query->Request;
    r.SetScalePeriod(static_cast<TSPeriod*>(datamart->Library->Periods.FindByCode(u"MESE"_s)));
    r.IntervalKinds = {TSIntervalKind::ik3Months, TSIntervalKind::ik12Months, TSIntervalKind::ikTotal};
    r.IntervalPeriods[Ord(TSIntervalKind::ik3Months)] =
        static_cast<TSPeriod*>(datamart->Library->Periods.FindByCode(u"TRIMESTRE"_s));
    r.IntervalPeriods[Ord(TSIntervalKind::ik12Months)] =
        static_cast<TSPeriod*>(datamart->Library->Periods.FindByCode(yearCode));
    ASSERT_NE(r.IntervalPeriods[Ord(TSIntervalKind::ik3Months)], nullptr);
    ASSERT_NE(r.IntervalPeriods[Ord(TSIntervalKind::ik12Months)], nullptr);
    TSResponseSheet& sheet = Sheet(*query);
    sheet.IntervalKinds = r.IntervalKinds;
    ASSERT_TRUE(query->Execute());
    ASSERT_TRUE(sheet.States.Contains(TSObjectState::osOpened));
    std::map<TSIntervalKind, Headers> shown;
    for (const auto& band : sheet.Bands)
      for (const auto& section : band->Sections)
        if (section->Kind == TSSectionKind::sckPrimary)
          shown[section->IntervalKind][section->IntervalId] = section->GetTimeFrame().toStdString();
    EXPECT_EQ(shown[TSIntervalKind::ik3Months], quarters);
    EXPECT_EQ(shown[TSIntervalKind::ik12Months], years);
    query->Close();
  }
}

TEST_F(ResponseSheetDemo, PartialQuartersAreNotApplicableOrHidden) {
  TSDatamart* datamart = OpenDemo();
  ASSERT_NE(datamart, nullptr);
  for (const bool hide : {false, true}) {
    SCOPED_TRACE(hide);
    // From the 10th of January to the 20th of November: the first and the last quarter are partial.
    auto query = MonthlyQuery(*datamart, {u"REGIONE"_s}, EncodeDate(2011, 1, 10), EncodeDate(2011, 11, 20), 11);
    ASSERT_NE(query, nullptr);
    TSResponseSheet& sheet = Sheet(*query);
    sheet.IntervalKinds = {TSIntervalKind::ik3Months};
    SetSheetFormatOption(sheet.AcquireSheetFormat(false).Options, TSSheetFormatOption::sfoHideNotAvailableGroups,
                         hide ? 1 : 0);
    ASSERT_TRUE(query->Execute());
    const TSRsGroups groups = Groups(*sheet.DataStack->DataBlocks.front(), sheet, TSIntervalKind::ik3Months);
    if (hide) {
      ASSERT_EQ(groups.size(), 2u);
      for (const auto& [id, group] : groups) {
        EXPECT_EQ(group.Members, 3);
        EXPECT_FALSE(group.NotApplicable);
      }
    } else {
      ASSERT_EQ(groups.size(), 4u);
      EXPECT_TRUE(groups.at(0).NotApplicable);
      EXPECT_FALSE(groups.at(1).NotApplicable);
      EXPECT_FALSE(groups.at(2).NotApplicable);
      EXPECT_TRUE(groups.at(3).NotApplicable);
      EXPECT_EQ(groups.at(1).Members, 3);
    }
    query->Close();
  }
}

TEST_F(ResponseSheetDemo, LinkingTellsWhatEachLevelCanCompute) {
  TSDatamart* datamart = OpenDemo();
  ASSERT_NE(datamart, nullptr);
  auto query = MonthlyQuery(*datamart, {u"REGIONE"_s, u"PROVINCIA"_s}, EncodeDate(2011, 1, 1),
                            EncodeDate(2011, 12, 31), 1);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute());
  TSResponseSheet& sheet = Sheet(*query);
  ASSERT_EQ(sheet.Levels.size(), 3u);
  sheet.LinkDisplays();
  for (const auto& level : sheet.Levels) {
    SCOPED_TRACE(level->Id);
    TSDataBlock* block = level->DataBlock();
    for (std::size_t i = 0; i < block->Displays.size(); ++i) {
      TSDisplay* d = BlockDisplay(block, i);
      // A counter counts the rows of a master level; at the detail level there is nothing below.
      if (d->DisplayType() == TSDisplayType::dtCounter) {
        if (level->LevelKind == TSLevelKind::lvDetail)
          EXPECT_FALSE(d->CanFetch());
        else
          EXPECT_FALSE(d->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable));
      }
      auto* q = dynamic_cast<TSQuantityDisplay*>(d);
      if (!q || q->Kind != TSDisplayKind::dkDataCell) continue;
      // Each amount reads the one of its up level and of the detail level.
      EXPECT_EQ(q->UpDisplay, level->UpLevel ? q->GetParentDisplay() : nullptr);
      ASSERT_NE(q->LowerDisplays[0], nullptr);
      EXPECT_EQ(q->LowerDisplays[0]->DataBlock, sheet.Levels.back()->DataBlock());
    }
  }
  query->Close();
}

// A share of the total is computed along sums and counts only: of a value aggregated by its
// largest member (which the factory gives no percentage, but a link may meet) it has no base
// and is not available, while the amount's share beside it is.
TEST_F(ResponseSheetDemo, AShareOfTheTotalOfALargestValueHasNoBase) {
  TSDatamart* datamart = OpenDemo();
  ASSERT_NE(datamart, nullptr);
  auto* price = static_cast<TSMeasure*>(datamart->Library->Measures.FindByCode(u"PREZZO_MEDIO"_s));
  ASSERT_NE(price, nullptr);
  const TSFunctionKind kept = price->FunctionKind;
  price->FunctionKind = TSFunctionKind::fkMax;
  const auto restore = qScopeGuard([&] { price->FunctionKind = kept; });
  auto query = MonthlyQuery(*datamart, {u"REGIONE"_s, u"PROVINCIA"_s}, EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31),
                            1, {u"IMPORTO"_s, u"PREZZO_MEDIO"_s});
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute());
  TSResponseSheet& sheet = Sheet(*query);
  // Per level, the share of the total of each measure's primary value.
  std::map<std::pair<int, QString>, TSStatDisplay*> shares;
  for (const auto& level : sheet.Levels) {
    TSDataBlock* block = level->DataBlock();
    if (!block || !level->UpLevel) continue;
    const std::size_t count = block->Displays.size();
    for (std::size_t i = 0; i < count; ++i) {
      auto* main = dynamic_cast<TSQuantityDisplay*>(BlockDisplay(block, i));
      if (!main || main->Kind != TSDisplayKind::dkDataCell || main->GetSectionKind() != TSSectionKind::sckPrimary)
        continue;
      const QString code = main->GetValue()->GetCode();
      if (code == u"PREZZO_MEDIO"_s) {
        EXPECT_EQ(main->FunctionKind, TSFunctionKind::fkMax);
      }
      auto* share = new TSStatDisplay(block);
      share->Kind = TSDisplayKind::dkPercTotal;
      share->MainDisplay = main;
      share->AcquireFetcher();
      shares[{level->Id, code}] = share;
    }
  }
  ASSERT_FALSE(shares.empty());
  sheet.LinkDisplays();
  for (const auto& [key, share] : shares) {
    SCOPED_TRACE(key.second.toStdString() + " at level " + std::to_string(key.first));
    const bool largest = key.second == u"PREZZO_MEDIO"_s;
    EXPECT_EQ(share->DisplayFlags.Contains(TSDisplayFlag::dfNotAvailable), largest);
    EXPECT_EQ(share->SumDisplay == nullptr, largest);
  }
  query->Close();
}
