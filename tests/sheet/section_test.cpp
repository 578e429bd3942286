// Sections: their options' templates, text extents and printed widths, descriptions,
// widths over slice groups, visibility, order and finders.
#include <gtest/gtest.h>

#include "displayfixture.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/kernelroutines.h"
#include "query/scenery.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "slicefixture.h"

namespace {

using K = TSSectionKind;
using I = TSIntervalKind;

// A new option copies the nearest stored one: the same interval without season, the same
// kind of interval without id, the whole request; the first two keep the template's light
// adjustment, the last (and none) lighten every interval but the request.
TEST(SectionOptionTest, TemplatesOfNewOptions) {
  // One option already in the sheet before the section asks for its own. Marker is written to
  // GridBandKind, a value that is copied with the template, so it tells which stored option was
  // used.
  struct Stored {
    K Kind;
    int Season;
    I Interval;
    int Id;
    TSGridBandKind Marker;
  };
  struct Case {
    const char* Name;
    std::vector<Stored> Options;
    K Kind;
    int Season;
    I Interval;
    int Id;
    // The marker the new option must end with: the template's own, or the kind's default when no
    // template fits.
    TSGridBandKind Expected;
    // The stored options never set ApplyLightAdjustment, so a template that passes its own value
    // on yields false here. True can only come from the lightening of a new option.
    bool Light;
  };
  using G = TSGridBandKind;
  // In the first row both stored options lack a season, and the one with interval id 3 must win
  // over the one with id 0. In the last row a stored option of the same kind and interval exists,
  // yet its gbkCustom must not reach the item section.
  const std::vector<Case> cases = {
      {"season-less, same interval", {{K::sckSecondary, 0, I::ikMonth, 3, G::gbkItem}, {K::sckSecondary, 0, I::ikMonth, 0, G::gbkCustom}},
       K::sckSecondary, 2, I::ikMonth, 3, G::gbkItem, false},
      {"interval id 0", {{K::sckSecondary, 0, I::ikMonth, 0, G::gbkCustom}}, K::sckSecondary, 0, I::ikMonth, 3, G::gbkCustom, false},
      {"the request", {{K::sckPrimary, 0, I::ikRequest, 0, G::gbkItem}}, K::sckPrimary, 2, I::ikMonth, 3, G::gbkItem, true},
      {"another kind is no template", {{K::sckPrimary, 0, I::ikMonth, 3, G::gbkItem}}, K::sckSecondary, 2, I::ikMonth, 3,
       G::gbkSecondary, true},
      {"none: by kind", {}, K::sckCompare, 0, I::ikRequest, 0, G::gbkCompare, false},
      {"the item section copies none", {{K::sckItem, 0, I::ikRequest, 0, G::gbkCustom}}, K::sckItem, 1, I::ikRequest, 0,
       G::gbkItem, false},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh sheet, since options left from an earlier case would be candidates
    // for a template.
    TSSheet sheet;
    for (const Stored& stored : c.Options) {
      // The constructor enters the option in the customization it is given, which is how the sheet
      // finds it later. The test therefore keeps no pointer to it.
      auto* option = new TSSectionOption(sheet.SheetCustomization.get());
      option->SectionKind = stored.Kind;
      option->SeasonId = qint8(stored.Season);
      option->IntervalKind = stored.Interval;
      option->IntervalId = qint8(stored.Id);
      option->GridBandKind = stored.Marker;
      // Set only to show that it is not copied: the new option must come out with an empty format
      // whichever template it used.
      option->DisplayFormat = QStringLiteral("mmm");
    }
    TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkData), c.Kind, c.Season, c.Interval, c.Id);
    auto* option = static_cast<TSSectionOption*>(section->AcquireBandObjectOption(true, true));
    EXPECT_EQ(option->GridBandKind, c.Expected) << c.Name;
    EXPECT_EQ(option->ApplyLightAdjustment, c.Light) << c.Name;
    EXPECT_TRUE(option->DisplayFormat.isEmpty()) << c.Name;
    // The keys are those asked for, not the template's: in the first row the template has season 0
    // and the new option must have 2.
    EXPECT_EQ(option->SeasonId, c.Season) << c.Name;
    EXPECT_EQ(option->IntervalId, c.Id) << c.Name;
    // A position of -1 means not placed yet. The section gets a real one when it is first shown,
    // as the Visibility test checks.
    EXPECT_EQ(option->LeftPosition, -1) << c.Name;
    EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofNew)) << c.Name;
  }
}

// The stored extent grows up to a limit, and the grid width follows it only under several
// conditions. Each case breaks one of them.
TEST(SectionOptionTest, ScreenTextExtents) {
  struct Case {
    int Extent;
    bool AutoWidth, SetWidth;
    int WidthBefore, ExtentBefore;
    int Stored, Width;
  };
  // An extent of 350 is cut to 200 and widens the column from 100 to 200. With 150 a width of 180
  // stays, as measuring does not narrow. Without the auto width flag, or without SetWidth, the
  // extent is stored but the width stays 100. In the last case 120 is below the stored 130, so
  // neither value changes.
  for (const Case& c : {Case{350, true, true, 100, 0, 200, 200}, Case{150, true, true, 180, 0, 150, 180},
                        Case{150, false, true, 100, 0, 150, 100}, Case{150, true, false, 100, 0, 150, 100},
                        Case{120, true, true, 100, 130, 130, 100}}) {
    TSSectionOption option;
    option.OptionFlags.Set(TSOptionFlag::ofAutoWidth, c.AutoWidth);
    option.GridWidth = c.WidthBefore;
    option.ScreenTextExtent = c.ExtentBefore;
    option.CheckScreenTextExtent(c.Extent, c.SetWidth);
    EXPECT_EQ(option.ScreenTextExtent, c.Stored) << c.Extent;
    EXPECT_EQ(option.GridWidth, c.Width) << c.Extent;
  }
  // A width that is not the measured text's is the user's.
  TSSectionOption option;
  option.ScreenTextExtent = 90;
  // A width equal to the extent leaves the column automatic, while 91 against 90 clears the flag.
  // After that CheckScreenTextExtent no longer changes the width, as the third case above shows.
  option.SetGridWidth(90);
  EXPECT_TRUE(option.OptionFlags.Contains(TSOptionFlag::ofAutoWidth));
  option.SetGridWidth(91);
  EXPECT_FALSE(option.OptionFlags.Contains(TSOptionFlag::ofAutoWidth));
}

// The weight moves a wrapping column from its one-line extent towards its multi-line one, and the
// increment is added afterwards. For weight 0.25 that is 100 - 0.25 * (100 - 40) + 5 = 90, and for
// weight 1 it is 40 + 5 = 45.
TEST(SectionOptionTest, PrintoutWidths) {
  struct Case {
    bool Wrap, Minimize;
    double Weight;
    int Width;
  };
  // Minimize counts only together with Wrap: alone it leaves the full 100 + 5, with Wrap it gives
  // 45 even at weight 0.25.
  for (const Case& c : {Case{false, false, 0.25, 105}, Case{false, true, 0.25, 105}, Case{true, false, 0.25, 90},
                        Case{true, false, 1.0, 45}, Case{true, true, 0.25, 45}}) {
    TSSectionOption option;
    option.PrinterExtent = 100;
    option.PrinterExtentIncrement = 5;
    option.PrinterMultiLineExtent = 40;
    option.OptionFlags.Set(TSOptionFlag::ofCanWrapPrintoutText, c.Wrap);
    option.OptionFlags.Set(TSOptionFlag::ofMinimizeColumnsWidth, c.Minimize);
    EXPECT_EQ(option.GetPrintoutWidth(c.Weight), c.Width) << c.Wrap << c.Minimize << c.Weight;
    option.ClearPrinterExtents();
    EXPECT_EQ(option.PrinterMultiLineExtent, 0);
  }
}

TEST(SectionTest, Descriptions) {
  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  // A negative season marks a custom section, and its number without the sign appears in the
  // description: -3 gives "Sezione 3".
  TSSection* first = sheet.CreateSection(band, K::sckPrimary, -1, I::ikRequest, 0);
  TSSection* second = sheet.CreateSection(band, K::sckSecondary, -3, I::ikRequest, 0);
  TSSection* compare = sheet.CreateSection(band, K::sckSeasonCompare, 0, I::ikRequest, 0);
  // The compare section has season 0 itself and builds its text from these two links, so they must
  // be set before its description is read.
  compare->PrimarySection = first;
  compare->SecondarySection = second;
  EXPECT_EQ(second->GetDescription(), QStringLiteral("Sezione 3"));
  EXPECT_EQ(compare->GetDescription(), QStringLiteral("Confronto Sezione 1 / Sezione 3"));
  EXPECT_TRUE(first->GetTimeFrame().isEmpty()) << "a custom section has no dates";
  TSSectionOption option;
  // The option reaches the same text from its own SeasonId, with no section attached.
  option.SeasonId = -3;
  EXPECT_EQ(option.GetCustomSectionDescription(), QStringLiteral("Sezione 3"));
  TSSection* items = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkItem), K::sckItem, 0, I::ikRequest, 0);
  EXPECT_FALSE(items->GetDescription().isEmpty());
  EXPECT_EQ(items->GetImageIndex(), 75);
  EXPECT_EQ(compare->GetImageIndex(), 74);
}

// Without slice groups the option gives the width; with them, the visible groups' right
// slices, which also share a printed increment in proportion to their widths.
TEST(SectionTest, WidthsOverSliceGroups) {
  TSSheet sheet;
  TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkData), K::sckPrimary, 0, I::ikRequest, 0);
  // The option must be acquired before the next line writes through SectionOption.
  section->AcquireBandObjectOption(true, true);
  section->SectionOption->GridWidth = 77;
  EXPECT_EQ(section->GetGridWidth(), 77);
  // The two numbers are the slice's grid width and its printed width. The visible slices give 40 +
  // 60 = 100 on the screen and 30 + 90 = 120 on paper.
  TSSlice* narrow = ulmaro::test::AddGroupedSlice(section, 40, 30);
  TSSlice* wide = ulmaro::test::AddGroupedSlice(section, 60, 90);
  TSSlice* hidden = ulmaro::test::AddGroupedSlice(section, 500, 500);
  // The last group is the one of the slice just added. Its 500 would dominate both sums if hidden
  // groups were counted.
  section->SliceGroups.back()->Visible = false;
  // The group was hidden by writing its field directly and a width has been read before, so both
  // widths are invalidated by hand before they are read again.
  section->InvalidateGridWidth();
  section->InvalidatePrintoutWidth();
  EXPECT_EQ(section->GetGridWidth(), 100);
  EXPECT_EQ(section->GetPrintoutWidth(), 120);
  // The narrow slice's share is 41 * 30 / 120 = 10.25, taken as 10, and the wide one gets the 31
  // left. The shares must add up to the whole increment, so that the section prints at 120 + 41 =
  // 161.
  section->AdjustPrintoutWidth(41, 1.0, false, -1);
  EXPECT_EQ(narrow->Columns.front()->ColumnOption->PrinterExtentIncrement, 10);
  EXPECT_EQ(wide->Columns.front()->ColumnOption->PrinterExtentIncrement, 31) << "the remainder";
  EXPECT_EQ(hidden->Columns.front()->ColumnOption->PrinterExtentIncrement, 0);
  EXPECT_EQ(section->GetPrintoutWidth(), 161);
}

// Shown for the first time, a section goes to the end of its band and shows its first
// slice; one without visible columns hides again; another visible section with a header
// lets it hide.
TEST(SectionTest, Visibility) {
  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  band->AcquireBandObjectOption(true, true);
  TSSection* placed = sheet.CreateSection(band, K::sckPrimary, 1, I::ikRequest, 0);
  placed->AcquireBandObjectOption(true, true);
  // The highest position in the band, so the section shown later must land at 4 + 1 = 5.
  placed->SectionOption->LeftPosition = 4;
  TSSection* section = sheet.CreateSection(band, K::sckPrimary, 2, I::ikRequest, 0);
  section->AcquireBandObjectOption(true, true);
  // The slices only point to these values, which belong to the test.
  ulmaro::test::TSTestQuantityValue values[2];
  for (auto& value : values) {
    auto* slice = new TSSlice(section, TSSliceKind::slkQuantity);
    slice->Value = &value;
    slice->AcquireBandObjectOption(true, false);
  }
  EXPECT_FALSE(placed->CanHide()) << "no other visible section";
  // Only the second section is shown. The first stays hidden throughout, which is why it may hide
  // afterwards while the second may not.
  SetSectionOptionVisible(*section->SectionOption, true);
  EXPECT_EQ(section->SectionOption->LeftPosition, 5);
  EXPECT_TRUE(section->Slices[0]->GetVisible());
  EXPECT_FALSE(section->Slices[1]->GetVisible());
  EXPECT_TRUE(placed->CanHide());
  EXPECT_FALSE(section->CanHide()) << "the other one is hidden";
  // CheckVisibility hides the section although CanHide has just refused: having no columns to show
  // outweighs being the last visible section. The band, left with no visible section, goes with
  // it.
  section->CheckVisibility();
  EXPECT_FALSE(section->GetVisible()) << "its slices show no columns";
  EXPECT_FALSE(band->GetVisible());
}

TEST(SectionTest, SlicesOrderedByTheirOptions) {
  TSSheet sheet;
  TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkData), K::sckPrimary, 0, I::ikRequest, 0);
  ulmaro::test::TSTestQuantityValue values[4];
  // Sorted, these give the slices 1, 2, 0, 3. The unplaced -1 comes first and keeps its value, and
  // the others are renumbered from 0 without gaps, so 2, 5, 9 become 0, 1, 2.
  const int lefts[] = {5, -1, 2, 9};
  for (int i = 0; i < 4; ++i) {
    auto* slice = new TSSlice(section, TSSliceKind::slkQuantity);
    slice->Value = &values[std::size_t(i)];
    slice->AcquireBandObjectOption(true, false);
    slice->SliceOption->LeftPosition = lefts[i];
  }
  section->UpdateSlicesPositions();
  QStringList order;
  // The distance of a slice's value from the start of the array names the slice by its creation
  // index, whatever its place now.
  for (const auto& slice : section->Slices)
    order << QString::number(static_cast<ulmaro::test::TSTestQuantityValue*>(slice->Value) - values) + u':' + QString::number(slice->SliceOption->LeftPosition);
  EXPECT_EQ(order.join(u' '), QStringLiteral("1:-1 2:0 0:1 3:2"));
  // Ids follow the new order: the slice at index 2 was created first.
  EXPECT_EQ(section->Slices[2]->Id, 2);
  EXPECT_EQ(FindSlice(section->Slices, &values[3]), section->Slices[3].get());
  // Built like the other four but held by no slice, so the search must give null.
  ulmaro::test::TSTestQuantityValue other;
  EXPECT_EQ(FindSlice(section->Slices, &other), nullptr);
}

TEST(SectionTest, FindSectionByItsKeys) {
  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  TSSection* a = sheet.CreateSection(band, K::sckPrimary, 0, I::ikMonth, 3);
  TSSection* b = sheet.CreateSection(band, K::sckPrimary, -2, I::ikMonth, 3);
  // Has the same keys as the first section. The finder must still return the first one.
  sheet.CreateSection(band, K::sckPrimary, 0, I::ikMonth, 3);
  struct Case {
    K Kind;
    int Season;
    I Interval;
    int Id;
    TSSection* Expected;
  };
  // Seasons are compared as bytes, so 254 finds the section of season -2 (256 - 2). The last three
  // cases each change one key, kind, interval or id, and must find nothing.
  for (const Case& c : {Case{K::sckPrimary, 0, I::ikMonth, 3, a}, Case{K::sckPrimary, -2, I::ikMonth, 3, b},
                        Case{K::sckPrimary, 254, I::ikMonth, 3, b}, Case{K::sckSecondary, 0, I::ikMonth, 3, nullptr},
                        Case{K::sckPrimary, 0, I::ikWeek, 3, nullptr}, Case{K::sckPrimary, 0, I::ikMonth, 4, nullptr}})
    EXPECT_EQ(FindSection(band->Sections, c.Kind, c.Season, c.Interval, c.Id), c.Expected) << c.Season << " " << c.Id;
}

// For an ordinary season the section's kind decides the scenery. A custom section, with a negative
// season, reports 0 for both scenery and interval, although it was created with a month.
TEST(SectionTest, ScriptStackNamesTheTime) {
  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  struct Case {
    K Kind;
    int Season;
    int Scenery;
    int Interval;
  };
  for (const Case& c : {Case{K::sckPrimary, 1, int(Ord(TSSceneryKind::scPrimary)), int(Ord(I::ikMonth))},
                        Case{K::sckSecondary, 1, int(Ord(TSSceneryKind::scSecondary)), int(Ord(I::ikMonth))},
                        Case{K::sckSeasonCompare, 1, int(Ord(TSSceneryKind::scCompare)), int(Ord(I::ikMonth))},
                        Case{K::sckPrimary, -1, 0, 0}}) {
    TSSection* section = sheet.CreateSection(band, c.Kind, c.Season, I::ikMonth, 2);
    // A value no case expects, so the check fails if FillScriptStack leaves the field alone, also
    // where 0 is due.
    sheet.ScriptStack.SceneryKind = 9;
    section->FillScriptStack();
    EXPECT_EQ(sheet.ScriptStack.Section, section);
    EXPECT_EQ(sheet.ScriptStack.SceneryKind, c.Scenery) << c.Season;
    EXPECT_EQ(sheet.ScriptStack.IntervalKind, c.Interval) << c.Season;
    // The stack holds the season as an unsigned byte, so -1 is read back as 255.
    EXPECT_EQ(sheet.ScriptStack.SeasonId, quint8(c.Season));
    // Emptying must drop the section pointer, so that the stack does not go on naming a section
    // after its script is done.
    section->EmptyScriptStack();
    EXPECT_EQ(sheet.ScriptStack.Section, nullptr);
  }
}

}  // namespace
