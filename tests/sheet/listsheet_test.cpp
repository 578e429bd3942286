// The list sheets their engines make: one item band and section, slices by slice id with
// the columns in kind order, every level in the detail level's layer, the sorts each kind
// makes or keeps, the item text a filter description reads, and the creators of the classes.
#include <gtest/gtest.h>

#include "formats/datamartprefs.h"
#include "formats/exportprefs.h"
#include "formats/optionprefs.h"
#include "formats/userprefs.h"
#include "foundation/textmeasure.h"
#include "query/fetcher.h"
#include "foundation/datarecord.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "listsheetfixture.h"
#include "query/band.h"
#include "query/column.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "repository/datamart.h"

namespace ulmaro::test {
namespace {

std::vector<TSDisplay*> ColumnDisplays(const TSSlice& ASlice) {
  std::vector<TSDisplay*> result;
  for (const TSDisplayColumn* column : ASlice.IndipendentDisplayColumns) result.push_back(column->Display);
  return result;
}

TEST(ListSheet, TheEngineMakesAndOpensItsClassOfSheet) {
  for (const TSListSheetClass sheetClass : {TSListSheetClass::lscLookupSheet, TSListSheetClass::lscScanSheet}) {
    TSListStack s(sheetClass, ThreeMembers());
    ASSERT_TRUE(s.Loaded);
    s.Engine.Displays = {s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2), s.Name, s.Note};
    TSListSheet* sheet = s.Sheet();
    ASSERT_NE(sheet, nullptr);
    const bool scan = sheetClass == TSListSheetClass::lscScanSheet;
    EXPECT_EQ(sheet->Kind(), scan ? TSSheetKind::shkScan : TSSheetKind::shkLookup);
    EXPECT_EQ(sheet->ClassName(), scan ? QStringLiteral("TSScanSheet") : QStringLiteral("TSLookupSheet"));
    EXPECT_EQ(sheet->ListDataEngine(), &s.Engine);
    EXPECT_TRUE(sheet->Opened());
    EXPECT_EQ(sheet->DataStack, s.Stack.get());
    EXPECT_EQ(sheet->LevelEntities.Count(), 3);
    // Its description is its engine's; it prints and exports as a list.
    EXPECT_EQ(sheet->GetDescription(), QStringLiteral("Elenco item prova"));
    EXPECT_EQ(sheet->GetReportKinds(), TSSet<TSReportKind>{TSReportKind::rkListSheet});
    EXPECT_NE(dynamic_cast<TSListSheetExportPrefs*>(&sheet->AcquireExportPrefs(false)), nullptr);
    // The list's format: column headers, no section or slice headers.
    ASSERT_TRUE(sheet->SheetFormat && sheet->SheetLook);
    const TSSheetFormatOptions& options = sheet->SheetFormat->Options;
    EXPECT_TRUE(options.Contains(TSSheetFormatOption::sfoShowColumnHeaders));
    EXPECT_FALSE(options.Contains(TSSheetFormatOption::sfoShowSectionHeaders));
    EXPECT_FALSE(options.Contains(TSSheetFormatOption::sfoShowSliceHeaders));
    // Made once; closing the engine closes it, and the next acquiring opens it again.
    EXPECT_EQ(s.Sheet(), sheet);
    s.Engine.Close();
    EXPECT_FALSE(sheet->Opened());
    EXPECT_TRUE(s.Engine.Displays.empty());
    s.Engine.DataStack = s.Stack.get();
    s.Engine.Displays = {s.KeyDisplay(2)};
    EXPECT_EQ(s.Sheet(), sheet);
    EXPECT_TRUE(sheet->Opened());
    ASSERT_EQ(sheet->ItemsSection()->Slices.size(), 1u);
  }
}

// A lookup of a level entity with two masters above the detail level: one layer of three
// levels, the masters side-left, no totals.
TEST(ListSheet, EveryLevelStandsInTheDetailLevelsLayer) {
  TSListStack s(TSListSheetClass::lscLookupSheet, ThreeMembers());
  s.Engine.Displays = {s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2), s.Name};
  TSListSheet& sheet = *s.Sheet();
  ASSERT_EQ(sheet.Levels.size(), 3u);
  EXPECT_EQ(sheet.RootLevelId, 0);
  EXPECT_EQ(sheet.TotalsLevel(), nullptr);
  ASSERT_EQ(sheet.Layers.size(), 1u);
  EXPECT_EQ(sheet.Layers[0]->Levels, (std::vector<TSLevel*>{s.Level(0), s.Level(1), s.Level(2)}));
  EXPECT_TRUE(s.Level(0)->IsSideLeftLevel);
  EXPECT_TRUE(s.Level(1)->IsSideLeftLevel);
  EXPECT_FALSE(s.Level(2)->IsSideLeftLevel);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(s.Level(i)->LevelOption->LevelModes.SideMode);
  EXPECT_FALSE(s.Level(2)->LevelOption->LevelModes.SideMode);
  EXPECT_EQ(sheet.BottomLevel, s.Level(2));
  // Every block shows its own level.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(s.Stack->DataBlock(i)->Level, s.Level(i));
  // One item band and section, shown first; no data band.
  ASSERT_EQ(sheet.Bands.size(), 1u);
  EXPECT_EQ(sheet.ItemBand, sheet.Bands[0].get());
  EXPECT_EQ(sheet.DataBand, nullptr);
  TSSection* section = sheet.ItemsSection();
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Kind, TSSectionKind::sckItem);
  ASSERT_NE(section->SectionOption, nullptr);
  EXPECT_EQ(section->SectionOption->LeftPosition, 0);
  EXPECT_TRUE(section->SectionOption->GetVisible());
  // The layer shows one row per detail record.
  sheet.LinkDisplays();
  EXPECT_EQ(s.Level(2)->RowCount(), 3);
}

// Slices follow the slice ids of the sorted displays; a hidden display gets no column and
// starts no slice.
TEST(ListSheet, SlicesAndColumnsFollowTheSortedDisplays) {
  TSListStack s(TSListSheetClass::lscLookupSheet, ThreeMembers());
  s.KeyDisplay(1)->DisplayStates.Include(TSDisplayState::dsHidden);
  // The texts given before the keys, the note before the name.
  s.Engine.Displays = {s.Note, s.Name, s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2)};
  TSListSheet& sheet = *s.Sheet();
  TSSection* section = sheet.ItemsSection();
  ASSERT_EQ(section->Slices.size(), 2u);
  const TSSlice& codes = *section->Slices[0];
  const TSSlice& texts = *section->Slices[1];
  EXPECT_EQ(codes.Kind, TSSliceKind::slkCode);
  EXPECT_EQ(texts.Kind, TSSliceKind::slkDescription);
  EXPECT_EQ(codes.Value, s.Key.GetValue());
  EXPECT_EQ(ColumnDisplays(codes), (std::vector<TSDisplay*>{s.KeyDisplay(0), s.KeyDisplay(2)}));
  // The description before the optional column.
  EXPECT_EQ(ColumnDisplays(texts), (std::vector<TSDisplay*>{s.Name, s.Note}));
  // Every column stands in the last sector: the detail level's.
  for (const auto& slice : section->Slices)
    for (const TSDisplayColumn* column : slice->IndipendentDisplayColumns) EXPECT_EQ(column->GetLevel(), s.Level(2));
  EXPECT_EQ(s.Level(2)->ItemColumn->Display, s.Name);
  // Codes and descriptions are shown; an optional column waits until the user shows it.
  for (const TSDisplayColumn* column : s.Level(2)->DisplayColumns)
    EXPECT_EQ(column->GetVisible(), column->Display != s.Note);
}

TEST(ListSheet, ALookupSortsByItsItemColumnAScanByEveryCode) {
  for (const TSListSheetClass sheetClass : {TSListSheetClass::lscLookupSheet, TSListSheetClass::lscScanSheet}) {
    const bool scan = sheetClass == TSListSheetClass::lscScanSheet;
    SCOPED_TRACE(scan ? "scan" : "lookup");
    TSListStack s(sheetClass, ThreeMembers());
    s.Engine.Displays = {s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2), s.Name, s.Note};
    TSListSheet& sheet = *s.Sheet();
    TSLevelOption* detail = s.Level(2)->LevelOption;
    std::vector<TSDisplay*> sorted;
    for (TSObject* item : detail->SortOptions) {
      auto* sort = static_cast<TSSortOption*>(item);
      EXPECT_EQ(sort->SortOrder, TSSortOrder::soAscending);
      sorted.push_back(sort->DisplayColumn->Display);
    }
    const std::vector<TSDisplay*> expected =
        scan ? std::vector<TSDisplay*>{s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2)} : std::vector<TSDisplay*>{s.Name};
    EXPECT_EQ(sorted, expected);
    // A side-left level's sort that no column matches is kept by a lookup and dropped by a
    // scan, which leaves the master without sorts: its codes stand in the detail sector.
    TSLevelOption* master = s.Level(0)->LevelOption;
    EXPECT_TRUE(master->SortOptions.IsEmpty());
    auto* stored = new TSSortOption(master);
    stored->BandKind = TSBandKind::bkItem;
    stored->SortOrder = TSSortOrder::soDescending;
    sheet.Close();
    s.Sheet();
    EXPECT_EQ(master->SortOptions.Count(), scan ? 0 : 1);
  }
}

// The text a filter shows for a member: the lowest level's item column on the stack's
// current record; nothing while the sheet is closed.
TEST(ListSheet, TheItemTextIsTheDetailItemColumns) {
  TSListStack s(TSListSheetClass::lscLookupSheet, ThreeMembers());
  s.Engine.Displays = {s.KeyDisplay(0), s.KeyDisplay(1), s.KeyDisplay(2), s.Name, s.Note};
  TSListSheet& sheet = *s.Sheet();
  TSDataBlock* detail = s.Stack->DetailDataBlock;
  for (int r = 0; r < 3; ++r) {
    detail->GotoRecord(r, true);
    EXPECT_EQ(sheet.GetItemText(), ThreeMembers()[std::size_t(r)].Name);
  }
  sheet.Close();
  EXPECT_EQ(sheet.GetItemText(), QString());
  // Without a description the member's own code names it, and the lookup sorts by it; a
  // list that shows no code of its own has no item column.
  for (const bool ownKey : {true, false}) {
    sheet.Close();
    s.Engine.Displays = {s.KeyDisplay(1)};
    if (ownKey) s.Engine.Displays.push_back(s.KeyDisplay(2));
    s.Sheet();
    if (!ownKey) {
      EXPECT_EQ(s.Level(2)->ItemColumn, nullptr);
      continue;
    }
    ASSERT_NE(s.Level(2)->ItemColumn, nullptr);
    EXPECT_EQ(s.Level(2)->ItemColumn->Display, s.KeyDisplay(2));
    ASSERT_EQ(s.Level(2)->LevelOption->SortOptions.Count(), 1);
    // Located by its keys, as a filter's description finds it.
    TSDataRecord keys(true);
    keys.AddInteger(2);
    keys.AddInteger(20);
    keys.AddString(u"C3", TSDataType::dtVarChar);
    ASSERT_TRUE(s.Engine.LocateRecord(keys));
    EXPECT_EQ(sheet.GetItemText(), QStringLiteral("C3"));
  }
}

// Ten pixels a character.
class TSTenPixelMeasurer : public TSTextMeasurer {
 public:
  int TextWidth(const QString& AText) const override { return 10 * int(AText.size()); }
  int FontHeight() const override { return 12; }
};

// The screen texts of a list are measured over every record, through the view's measurer;
// without one in the views' grid fonts (unmeasured, a list's text columns kept the width of
// their headers).
TEST(ListSheet, ScreenTextsAreMeasuredOverEveryRecord) {
  for (const TSListSheetClass sheetClass : {TSListSheetClass::lscLookupSheet, TSListSheetClass::lscScanSheet}) {
    TSListStack s(sheetClass, ThreeMembers());
    s.Engine.Displays = {s.KeyDisplay(2), s.Name};
    TSListSheet& sheet = *s.Sheet();
    ASSERT_NE(s.Name->Fetcher, nullptr);
    s.Name->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
    sheet.CalcScreenTextExtents();
    EXPECT_FALSE(s.Name->DisplayFlags.Contains(TSDisplayFlag::dfCalcTextExtent));
    EXPECT_EQ(s.Name->Fetcher->MaxText, QStringLiteral("Gamma"));
    EXPECT_GT(s.Name->Fetcher->TextExtents[std::size_t(Ord(TSTextDeviceKind::dkScreen))], 0);
    s.Name->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
    const TSTenPixelMeasurer measurer;
    sheet.ScreenMeasurerOf = [&](const TSGridCellStyle*) -> const TSTextMeasurer& { return measurer; };
    sheet.CalcScreenTextExtents();
    EXPECT_EQ(s.Name->Fetcher->MaxText, QStringLiteral("Gamma"));
    EXPECT_EQ(s.Name->Fetcher->TextExtents[std::size_t(Ord(TSTextDeviceKind::dkScreen))], 50);
  }
}

// A new column takes its twin of the datamart's default customization for the sheet's kind
// when the user wants it, and only then.
TEST(ListSheet, NewColumnsTakeTheirTwinsOfTheDefaultCustomization) {
  for (const bool useDefaults : {true, false}) {
    SCOPED_TRACE(useDefaults);
    TSDatamart datamart;
    auto prefs = std::make_unique<TSDatamartPrefs>(&datamart);
    TSSheetCustomization& defaults = prefs->GetSheetCustomization(TSSheetKind::shkLookup);
    datamart.DatamartPrefs = std::move(prefs);
    TSUserPrefs user;
    if (useDefaults) user.SheetPrefs.Options.Include(TSSheetPrefsOption::spoUseSheetCustomization);
    InstallUserPrefs(&user);
    TSListStack s(TSListSheetClass::lscLookupSheet, ThreeMembers());
    s.Engine.Datamart = &datamart;
    auto* twin = new TSColumnOption(&defaults);
    twin->Value = s.Name->GetValue();
    twin->DisplayType = s.Name->DisplayType();
    twin->DisplayKind = s.Name->OptionDisplayKind();
    twin->GridWidth = 77;
    s.Engine.Displays = {s.KeyDisplay(2), s.Name};
    s.Sheet();
    const TSColumnOption* option = s.Level(2)->ItemColumn->ColumnOption;
    ASSERT_NE(option, nullptr);
    EXPECT_NE(option, twin);
    EXPECT_EQ(option->GridWidth, useDefaults ? 77 : 0);
    EXPECT_EQ(option->OptionFlags.Contains(TSOptionFlag::ofNew), !useDefaults);
    s.Engine.ListSheet.reset();
    InstallUserPrefs(nullptr);
  }
}

TEST(ListSheet, AnInstalledCreatorReplacesTheClassesOwnSheets) {
  TSListStack s(TSListSheetClass::lscScanSheet, ThreeMembers());
  int made = 0;
  RegisterListSheetClass(TSListSheetClass::lscScanSheet, [&](TSListDataEngine* AOwner) {
    ++made;
    return std::make_unique<TSLookupSheet>(AOwner);
  });
  EXPECT_EQ(s.Sheet()->Kind(), TSSheetKind::shkLookup);
  EXPECT_EQ(made, 1);
  RegisterListSheetClass(TSListSheetClass::lscScanSheet, {});
  s.Engine.ListSheet.reset();
  EXPECT_EQ(s.Sheet()->Kind(), TSSheetKind::shkScan);
  EXPECT_EQ(made, 1);
}

}  // namespace
}  // namespace ulmaro::test
