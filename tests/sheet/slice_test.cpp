// Slices and slice groups: their options' templates, default visibility and places, the
// conversion of values to the unit their option chose, widths within a group.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/sheetoptions.h"
#include "levelfixture.h"
#include "repository/measure.h"
#include "slicefixture.h"

namespace ulmaro::test {
namespace {

using K = TSSectionKind;
using I = TSIntervalKind;

// A new value slice copies the stored option of its value nearest to it: a coarser season
// or interval of its own section kind, else the primary section's of the same time.
TEST(SliceOptionTest, TemplatesOfNewOptions) {
  // One option placed in the sheet's customization before the slice asks for its own. Marker goes
  // into the grid width, so the width of the new option tells which stored one was copied.
  struct Stored {
    K Kind;
    int Season;
    I Interval;
    int Id;
    int Marker;  // grid width
  };
  // Kind, Season, Interval and Id describe the section that asks; Expected is the Marker of the
  // option that must serve as template, or 0 when none may.
  struct Case {
    const char* Name;
    std::vector<Stored> Options;
    K Kind;
    int Season;
    I Interval;
    int Id;
    int Expected;
  };
  // In the third case both stored options could serve, and 55 wins over 77: a season-less option
  // of the section's own kind ranks before the primary's exact time. In the last the primary's
  // interval id is 3 and the section asks for 2, so nothing is copied.
  const std::vector<Case> cases = {
      {"the primary section's", {{K::sckPrimary, 1, I::ikMonth, 2, 77}}, K::sckSecondary, 1, I::ikMonth, 2, 77},
      {"the primary section's in a comparison", {{K::sckPrimary, 1, I::ikMonth, 2, 77}}, K::sckCompare, 1, I::ikMonth, 2, 77},
      {"season-less before the primary's", {{K::sckPrimary, 1, I::ikMonth, 2, 77}, {K::sckSecondary, 0, I::ikMonth, 2, 55}},
       K::sckSecondary, 1, I::ikMonth, 2, 55},
      {"interval id 0", {{K::sckSecondary, 0, I::ikMonth, 0, 44}}, K::sckSecondary, 1, I::ikMonth, 2, 44},
      {"the request", {{K::sckSecondary, 0, I::ikRequest, 0, 33}}, K::sckSecondary, 0, I::ikMonth, 2, 33},
      {"another time of the primary is none", {{K::sckPrimary, 1, I::ikMonth, 3, 77}}, K::sckSecondary, 1, I::ikMonth, 2, 0},
  };
  for (const Case& c : cases) {
    // A fresh sheet for each case keeps the options of one case from serving as templates in the
    // next.
    TSSheet sheet;
    TSTestQuantityValue value, other;
    for (const Stored& stored : c.Options) {
      auto* option = new TSSliceOption(sheet.SheetCustomization.get());
      option->SliceKind = TSSliceKind::slkQuantity;
      option->Value = &value;
      option->SectionKind = stored.Kind;
      option->SeasonId = qint8(stored.Season);
      option->IntervalKind = stored.Interval;
      option->IntervalId = qint8(stored.Id);
      option->GridWidth = stored.Marker;
      // A second marker, the same for all stored options: the new option must show 6 when a
      // template was copied and -1 when there was none.
      option->LeftPosition = 6;
    }
    // The decoy has the very section kind asked for but belongs to another value. If the search
    // ignored the value, 999 could turn up as the grid width.
    auto* decoy = new TSSliceOption(sheet.SheetCustomization.get());
    decoy->SliceKind = TSSliceKind::slkQuantity;
    decoy->Value = &other;
    decoy->SectionKind = c.Kind;
    decoy->GridWidth = 999;
    TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkData), c.Kind, c.Season, c.Interval, c.Id);
    auto* slice = new TSSlice(section, TSSliceKind::slkQuantity);
    // The value has to be set before the option is acquired, because the search for a template
    // goes by it.
    slice->Value = &value;
    auto* option = static_cast<TSSliceOption*>(slice->AcquireBandObjectOption(true, true));
    EXPECT_EQ(option->GridWidth, c.Expected) << c.Name;
    EXPECT_EQ(option->LeftPosition, c.Expected ? 6 : -1) << c.Name;
    // Only the layout comes from the template; section kind, season and interval are the section's
    // own. In the case "the request" the template holds ikRequest and id 0, yet the new option
    // must hold ikMonth and id 2.
    EXPECT_EQ(option->SectionKind, c.Kind) << c.Name;
    EXPECT_EQ(option->SeasonId, c.Season) << c.Name;
    EXPECT_EQ(option->IntervalKind, c.Interval) << c.Name;
    EXPECT_EQ(option->IntervalId, c.Id) << c.Name;
    EXPECT_EQ(option->Value, &value) << c.Name;
    EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofNew)) << c.Name;
    ASSERT_EQ(option->Slices.size(), 1u);
    EXPECT_EQ(option->Slices.front(), slice);
    // A second call must return the same option and not add another one for the same value and
    // time.
    EXPECT_EQ(slice->AcquireBandObjectOption(true, true), option) << "found again";
  }
}

// Until the user decides, descriptions and values show, counters only in scan sheets, and
// codes as the datamart's presentation says (no datamart here); item slices take their
// standard places.
TEST(SliceOptionTest, DefaultVisibilityAndPlaces) {
  struct Case {
    TSSliceKind Kind;
    TSSheetKind SheetKind;
    bool Pending;
    int Left;
  };
  using S = TSSliceKind;
  // The two counter cases differ only in the sheet kind, which changes the pending flag but not
  // the place. A value has no standard place among the item slices, hence -1.
  for (const Case& c : {Case{S::slkCode, TSSheetKind::shkResponse, false, 0},
                        Case{S::slkDescription, TSSheetKind::shkResponse, true, 1},
                        Case{S::slkCounter, TSSheetKind::shkResponse, false, 2},
                        Case{S::slkCounter, TSSheetKind::shkScan, true, 2},
                        Case{S::slkQuantity, TSSheetKind::shkResponse, true, -1}}) {
    TSSheet sheet;
    // The sheet kind must be set before the option is acquired, since the counter's default
    // visibility depends on it.
    sheet.SheetKind = c.SheetKind;
    TSTestQuantityValue value;
    TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkItem), K::sckItem, 0, I::ikRequest, 0);
    auto* slice = new TSSlice(section, c.Kind);
    if (c.Kind == S::slkQuantity) slice->Value = &value;
    slice->AcquireBandObjectOption(true, false);
    EXPECT_EQ(slice->SliceOption->OptionFlags.Contains(TSOptionFlag::ofVisiblePending), c.Pending) << Ord(c.Kind);
    EXPECT_EQ(slice->SliceOption->LeftPosition, c.Left) << Ord(c.Kind);
    // This holds for the pending cases too: the flag alone does not make a slice visible.
    EXPECT_FALSE(slice->GetVisible());
  }
}

// Shown again, a value goes after the section's other slices but the counter, and an item
// slice brings every item slice back to its standard place.
TEST(SliceOptionTest, ShownAgainTakesItsPlace) {
  TSSheet sheet;
  TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkItem), K::sckItem, 0, I::ikRequest, 0);
  TSTestQuantityValue first, second;
  TSSlice* code = new TSSlice(section, TSSliceKind::slkCode);
  TSSlice* description = new TSSlice(section, TSSliceKind::slkDescription);
  TSSlice* counter = new TSSlice(section, TSSliceKind::slkCounter);
  TSSlice* shown = new TSSlice(section, TSSliceKind::slkQuantity);
  shown->Value = &first;
  TSSlice* hidden = new TSSlice(section, TSSliceKind::slkQuantity);
  hidden->Value = &second;
  // Every slice needs its option first, as the lines below reach straight into SliceOption.
  for (const auto& slice : section->Slices) slice->AcquireBandObjectOption(true, false);
  // The counter stands at 7, beyond the shown value at 3. The newly shown value must get 3 + 1 =
  // 4; were the counter included, it would get 8.
  counter->SliceOption->LeftPosition = 7;
  shown->SliceOption->LeftPosition = 3;
  // Set beforehand so that the check below proves that showing the slice clears it.
  hidden->SliceOption->SideMode = true;
  SetSliceOptionVisible(*hidden->SliceOption, true);
  EXPECT_EQ(hidden->SliceOption->LeftPosition, 4);
  EXPECT_FALSE(hidden->SliceOption->SideMode);
  EXPECT_FALSE(hidden->SliceOption->OptionFlags.Contains(TSOptionFlag::ofVisiblePending));
  EXPECT_TRUE(hidden->GetVisible());

  // The places are disturbed on purpose: description 9, code -1 and counter still 7. Showing only
  // the code must bring all three back to 0, 1 and 2.
  description->SliceOption->LeftPosition = 9;
  code->SliceOption->LeftPosition = -1;
  SetSliceOptionVisible(*code->SliceOption, true);
  EXPECT_EQ(code->SliceOption->LeftPosition, 0);
  EXPECT_EQ(description->SliceOption->LeftPosition, 1);
  EXPECT_EQ(counter->SliceOption->LeftPosition, 2);
  EXPECT_EQ(hidden->SliceOption->LeftPosition, 4) << "values keep their places";
}

// The displays of a value convert to the unit its option chose; a factor that cannot be
// computed (a zero, infinite or undefined factor) falls back to 1, still marked converted.
TEST(SliceTest, ConversionFactors) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* Name;
    double OptionFactor;  // 0: no unit of the option's own
    double ValueFactor;
    double Factor;
    bool Applied;
  };
  // The factor is the option's unit over the value's: 1000 / 1 = 1000 and 1 / 1000 = 0.001.
  // Dividing 1000 by infinity gives 0, which is as useless as a factor as infinity or NaN, so
  // these cases expect 1.
  for (const Case& c : {Case{"kilos over grams", 1000, 1, 1000, true}, Case{"grams over kilos", 1, 1000, 0.001, true},
                        Case{"the value's own unit", 0, 1, 1, false}, Case{"zero divisor", 1000, 0, 1, true},
                        Case{"infinite divisor", 1000, inf, 1, true}, Case{"undefined factor", nan, 1, 1, true}}) {
    TSLevelSheet s({{1, QStringLiteral("a"), 5}});
    TSUnitOfMeasurement valueUnit, optionUnit;
    valueUnit.ConversionFactor = c.ValueFactor;
    optionUnit.ConversionFactor = c.OptionFactor;
    s.Value->Unit = &valueUnit;
    // Holds in every case, a zero or infinite unit factor included, and before the option has a
    // unit of its own.
    ASSERT_TRUE(s.QuantitySlice->HasConversionFactor());
    s.QuantitySlice->ValueOption->SetUnitOfMeasurement(c.OptionFactor == 0 ? nullptr : &optionUnit);
    s.QuantitySlice->UpdateConversionFactors();
    for (TSQuantityDisplay* display : s.Quantities) {
      EXPECT_DOUBLE_EQ(display->GetConversionFactor(), c.Factor) << c.Name;
      // The flag tells apart two cases with the same factor 1: a fallback, where a unit was
      // chosen, and no chosen unit at all.
      EXPECT_EQ(display->DisplayFlags.Contains(TSDisplayFlag::dfApplyConversionFactor), c.Applied) << c.Name;
    }
  }
  EXPECT_EQ(SliceConversionFactor(nullptr, nullptr), 1.0);
}

// Within a group the right slice carries the widths; a header that is not shown does not
// widen the group on paper.
TEST(SliceGroupTest, CountsAndWidths) {
  TSSheet sheet;
  TSSection* section = sheet.CreateSection(sheet.CreateBand(TSBandKind::bkData), K::sckPrimary, 0, I::ikRequest, 0);
  // A value for each slice gives each an option of its own, so the header and visibility changes
  // below reach one slice at a time.
  TSTestQuantityValue values[3];
  auto* group = new TSSliceGroup(section);
  section->SliceGroups.emplace_back(group);
  const int widths[] = {60, 90, 120};
  for (int i = 0; i < 3; ++i) {
    TSSlice* slice = AddSliceWithSector(section, TSSliceKind::slkQuantity);
    slice->Value = &values[i];
    slice->AcquireBandObjectOption(true, false);
    SetSliceOptionVisible(*slice->SliceOption, true);
    // Screen and paper get the same width, so the two results can be compared directly below.
    AddOptionColumn(slice, 0, 0, 0, widths[i], true)->PrinterExtent = widths[i];
    LayOutSlice(slice);
    // Slice and group refer to each other, and the test has to set both directions itself.
    slice->SliceGroup = group;
    group->Slices.push_back(slice);
  }
  group->RightSlice = group->Slices.front();
  // With the headers of the second and third slice off, all three slices still count as visible
  // but only one header does.
  group->Slices[1]->SliceOption->OptionFlags.Exclude(TSOptionFlag::ofHeaderVisible);
  group->Slices[2]->SliceOption->OptionFlags.Exclude(TSOptionFlag::ofHeaderVisible);
  EXPECT_EQ(group->VisibleSliceCount(), 3);
  EXPECT_EQ(group->VisibleHeaderCount(), 1);
  TSSlice* right = group->RightSlice;
  TSSlice* other = group->Slices[2];
  EXPECT_TRUE(right->IsRightSlice());
  EXPECT_FALSE(other->IsRightSlice());
  EXPECT_TRUE(other->GetIsOnSide());
  EXPECT_EQ(right->GetGridWidth(), 60) << "its own sectors";
  // Its own column is 120 wide, but a slice on the side answers with the width of the group's
  // right slice.
  EXPECT_EQ(other->GetGridWidth(), 60) << "the right slice's";
  EXPECT_EQ(right->GetPrintoutWidth(), 60) << "the other headers are not shown";
  group->Slices[1]->SliceOption->OptionFlags.Include(TSOptionFlag::ofHeaderVisible);
  // The printed width was already read above, so it is invalidated after the header flag changes
  // and before it is read again.
  right->InvalidatePrintoutWidth();
  // The widest shown header decides, not the sum: 90 from the second slice beats 60, and the third
  // slice's 120 stays out because its header is still off.
  EXPECT_EQ(right->GetPrintoutWidth(), 90);
  right->SetPrintoutLeft(12);
  EXPECT_EQ(other->GetPrintoutLeft(), 12);
  // A hidden slice drops out of both counts, although its header was switched on above: two slices
  // remain, and only the right one shows a header.
  SetSliceOptionVisible(*group->Slices[1]->SliceOption, false);
  EXPECT_EQ(group->VisibleSliceCount(), 2);
  EXPECT_EQ(group->VisibleHeaderCount(), 1);
}

}  // namespace
}  // namespace ulmaro::test
