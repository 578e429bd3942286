// The response sheet: its records (with the chart's and the report's kept as read), the
// pivot level its levels allow, where new sections go, and what its modes grant a package.
#include <gtest/gtest.h>

#include <utility>

#include "foundation/tagfile.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "opensheetfixture.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/repositoryhelpers.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

TEST(ResponseSheetFileTest, RecordsRoundTripWithTheChartAndReportKeptAsRead) {
  TSClipboardFile source;
  // A chart and a sheet report of a library this build does not hold.
  source.AppendFileTag(789);
  source.AppendInteger(1, 42);
  source.AppendString(2, u"grafico"_s);
  source.AppendFileTag(EndFileTag);
  source.AppendSet(793, TSSet<TSIntervalKind>{TSIntervalKind::ikMonth, TSIntervalKind::ik3Months});
  source.AppendFileTag(796);
  source.AppendInteger(1, 7);
  source.AppendFileTag(EndFileTag);
  source.AppendInteger(798, 3);
  source.AppendSet(854, TSSheetModes{TSSheetMode::smChart});
  source.AppendFileTag(EndFileTag);
  TSResponseSheet sheet;
  auto image = Reread(source);
  ASSERT_TRUE(sheet.ReadFromTagFile(*image));
  EXPECT_EQ(sheet.IntervalKinds, (TSSet<TSIntervalKind>{TSIntervalKind::ikMonth, TSIntervalKind::ik3Months}));
  EXPECT_EQ(sheet.TabIndex, 3);
  // Without the charts library the chart's record is kept as read.
  EXPECT_EQ(sheet.Chart, nullptr);
  ASSERT_NE(sheet.SheetReportRecords, nullptr);
  sheet.AcquireScript(sheet.TitleScript)->SetSourceCode(u"Vendite"_s, 1040);

  const auto written = sheet.CopyToClipboardFile();
  const QList<int> tags = RecordTags(*written);
  for (int tag : {789, 793, 794, 796, 798, 799}) EXPECT_TRUE(tags.contains(tag)) << tag;
  // The sheet's own records come before the sheet part's.
  EXPECT_LT(tags.indexOf(799), tags.indexOf(845));
  TSResponseSheet read;
  auto reread = Reread(*written);
  ASSERT_TRUE(read.ReadFromTagFile(*reread));
  EXPECT_EQ(read.CopyToClipboardFile()->Image(), written->Image());
  ASSERT_NE(read.TitleScript, nullptr);
  EXPECT_EQ(read.TitleScript->GetSourceCode(), u"Vendite"_s);

  // Out of chart mode the chart is not written; an empty set of interval kinds neither.
  read.SheetModes.Clear();
  read.IntervalKinds.Clear();
  const QList<int> plain = RecordTags(*read.CopyToClipboardFile());
  EXPECT_FALSE(plain.contains(789));
  EXPECT_FALSE(plain.contains(793));
}

TEST(ResponseSheetFileTest, OlderFilesNameGroupKindsAndHoldTheScriptsAsText) {
  TSClipboardFile older;
  older.AppendSet(793, TSSet<TSGroupKind6XXXXXX>{TSGroupKind6XXXXXX::gkMonth, TSGroupKind6XXXXXX::gkTotal});
  older.AppendString(19200100, u"Schede"_s);
  older.AppendString(19200200, u"Titolo"_s);
  older.AppendFileTag(EndFileTag);
  TSResponseSheet sheet;
  auto image = Reread(older, Version7000000 - 1);
  ASSERT_TRUE(sheet.ReadFromTagFile(*image));
  EXPECT_EQ(sheet.IntervalKinds, (TSSet<TSIntervalKind>{TSIntervalKind::ikMonth, TSIntervalKind::ikTotal}));
  ASSERT_TRUE(sheet.TabCaptionScript && sheet.TitleScript);
  EXPECT_EQ(sheet.TabCaptionScript->GetSourceCode(), u"Schede"_s);
  EXPECT_EQ(sheet.TitleScript->GetSourceCode(), u"Titolo"_s);
}

// The pivot level a response sheet keeps, by the side modes of its levels and the parents
// of their entities.
TEST(ResponseSheetPivotTest, ThePivotLevelIsChosenByTheLevelsBelowIt) {
  const struct {
    const char* Name;
    bool MasterSide;
    bool DetailUnderMaster;
    bool Pivot;
    int PivotLevelId;
    bool MasterSideAfter;
  } cases[] = {
      {"the first level", false, false, true, 1, false},
      // A side-mode master leaves only the last level: the master leaves side mode.
      {"a side-mode master", true, false, true, 1, false},
      // A level whose parent is on the pivot cannot stay below it.
      {"a detail under its parent", false, true, false, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    TSOpenSheet s({{1, u"A"_s, 10.0}, {2, u"B"_s, 5.0}});
    ASSERT_TRUE(s.Loaded);
    if (c.DetailUnderMaster) s.Detail.AcquireParentEntities().Add(&s.Master);
    TSResponseSheet sheet;
    sheet.LevelEntities.Add(&s.Master);
    sheet.LevelEntities.Add(&s.Detail);
    sheet.SheetModes.Include(TSSheetMode::smPivot);
    auto* master = new TSLevelOption(sheet.SheetCustomization.get());
    master->LevelEntity = &s.Master;
    master->LevelModes.SideMode = c.MasterSide;
    sheet.DataStack = s.Stack.get();
    // The pivot's auxiliary stack is the shot's to make; choosing the pivot level needs none.
    TSDataEngine* engine = std::exchange(s.Stack->DataEngine, nullptr);
    ASSERT_TRUE(sheet.Open());
    s.Stack->DataEngine = engine;
    EXPECT_EQ(sheet.PivotMode, c.Pivot);
    EXPECT_EQ(sheet.PivotLevel ? sheet.PivotLevel->Id : -1, c.PivotLevelId);
    EXPECT_EQ(master->LevelModes.SideMode, c.MasterSideAfter);
    if (sheet.PivotLevel) {
      EXPECT_TRUE(sheet.PivotLevel->IsPivotLevel);
      EXPECT_EQ(sheet.RootRowLevel, sheet.PivotLevel->ChildLevel);
    }
    sheet.Close();
    s.Detail.ReleaseParentEntities();
  }
}

TEST(ResponseSheetSectionsTest, NewSectionsGoBesideTheirNeighboursAndAllAreRenumbered) {
  TSResponseSheet sheet;
  const auto option = [&sheet](TSSectionKind AKind, int ASeason, TSIntervalKind AInterval, int APosition, bool AOpened) {
    auto* o = new TSSectionOption(sheet.SheetCustomization.get());
    o->SectionKind = AKind;
    o->SeasonId = qint8(ASeason);
    o->IntervalKind = AInterval;
    o->LeftPosition = APosition;
    if (AOpened) o->States.Include(TSObjectState::osOpened);
    return o;
  };
  using K = TSIntervalKind;
  TSSectionOption* items = option(TSSectionKind::sckItem, 0, K::ikRequest, 0, true);
  TSSectionOption* unused = option(TSSectionKind::sckPrimary, 0, K::ikRequest, 1, false);
  TSSectionOption* season0 = option(TSSectionKind::sckPrimary, 0, K::ikRequest, 2, true);
  TSSectionOption* season1 = option(TSSectionKind::sckPrimary, 1, K::ikRequest, 3, true);
  TSSectionOption* monthly = option(TSSectionKind::sckPrimary, 1, K::ikMonth, -1, true);
  TSSectionOption* later = option(TSSectionKind::sckPrimary, 0, K::ikMonth, -1, true);
  sheet.AcquireBandObjectOptions();
  // The old sections keep their order; each new one follows the section before it in the
  // automatic order (latest season first, the request's section before its months): the
  // monthly section of season 1 follows season 1, that of season 0 follows season 0.
  EXPECT_EQ(items->LeftPosition, 0);
  EXPECT_EQ(unused->LeftPosition, 1);
  EXPECT_EQ(season0->LeftPosition, 2);
  EXPECT_EQ(later->LeftPosition, 3);
  EXPECT_EQ(season1->LeftPosition, 4);
  EXPECT_EQ(monthly->LeftPosition, 5);
  EXPECT_TRUE(monthly->GetVisible());
  EXPECT_TRUE(later->GetVisible());

  // Without a new section the places stay as they are.
  season0->LeftPosition = 9;
  sheet.AcquireBandObjectOptions();
  EXPECT_EQ(season0->LeftPosition, 9);
}

TEST(ResponseSheetModesTest, APackageOfAShelfModeSheetGrantsShelfMode) {
  TSQuery query;
  auto* sheet = query.Response->CreateResponseSheet();
  EXPECT_EQ(query.GetForcedPackagePermissions(), TSPermissions{TSPermission::peLoad});
  TSLevel* level = sheet->AddLevel();
  level->LevelOption = new TSLevelOption(sheet->SheetCustomization.get());
  level->LevelOption->LevelModes.ShelfMode = true;
  // The level alone is not enough: the sheet must be in shelf mode too.
  EXPECT_EQ(query.GetForcedPackagePermissions(), TSPermissions{TSPermission::peLoad});
  sheet->SheetModes.Include(TSSheetMode::smShelf);
  EXPECT_EQ(query.GetForcedPackagePermissions(), (TSPermissions{TSPermission::peLoad, TSPermission::peShelfMode}));
  level->LevelOption->LevelModes.ShelfMode = false;
  EXPECT_EQ(query.GetForcedPackagePermissions(), TSPermissions{TSPermission::peLoad});

  // Only shelf mode asks for a permission, which a sheet without data warehouse lacks.
  EXPECT_TRUE(sheet->CanChangeSheetMode(TSSheetMode::smPivot));
  EXPECT_FALSE(sheet->CanChangeSheetMode(TSSheetMode::smShelf));
}

TEST(ResponseSheetCaptionTest, TheTabCaptionIsTheSheetsUnlessAScriptGivesOne) {
  TSResponse response;
  TSResponseSheet* sheet = response.CreateResponseSheet();
  EXPECT_EQ(sheet->GetCaption(), u"Foglio 1"_s);
  EXPECT_EQ(sheet->GetTabCaption(), u"Foglio 1"_s);
  // Without a tab caption script of its own the tab shows the title; an empty one counts
  // as none.
  sheet->AcquireScript(sheet->TitleScript)->SetSourceCode(u"Vendite"_s);
  EXPECT_EQ(sheet->GetTabCaption(), u"Vendite"_s);
  sheet->AcquireScript(sheet->TabCaptionScript)->SetSourceCode(QString());
  EXPECT_EQ(sheet->GetTabCaption(), u"Vendite"_s);
  sheet->TabCaptionScript->SetSourceCode(u"Nord"_s);
  EXPECT_EQ(sheet->GetTabCaption(), u"Nord"_s);
}

}  // namespace
}  // namespace ulmaro::test
