// Bands and sections: their options, visibility, widths and tags; and the style provider.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/kernelroutines.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetstyleprovider.h"
#include "slicefixture.h"

namespace {

// Checks how bands and sections find or make their options, decide visibility, share printed
// width, order and tag themselves, and how the style provider picks a style per pivot. Each test
// builds its own sheet, creates bands and then sections on it, and acquires options before
// touching visibility, position or width, since those live in the option objects. Options are
// entered in the sheet's customization, so one stored there beforehand can be found by a later
// acquire. Expected values are mostly small tables run through a loop, with the failing case
// printed.
TEST(BandTest, OptionFoundOrMadeNew) {
  TSSheet sheet;
  auto* stored = new TSBandOption(sheet.SheetCustomization.get());
  stored->BandKind = TSBandKind::bkData;
  TSBand* data = sheet.CreateBand(TSBandKind::bkData);
  TSBand* item = sheet.CreateBand(TSBandKind::bkItem);
  EXPECT_EQ(data->AcquireBandObjectOption(false, false), stored);
  EXPECT_FALSE(stored->OptionFlags.Contains(TSOptionFlag::ofNew));
  auto* made = static_cast<TSBandOption*>(item->AcquireBandObjectOption(false, false));
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->BandKind, TSBandKind::bkItem);
  EXPECT_TRUE(made->OptionFlags.Contains(TSOptionFlag::ofNew));
  // One option stored by hand plus one made for the item band. A third would mean the data band
  // had made its own instead of taking the stored one, which is matched by band kind.
  EXPECT_EQ(sheet.SheetCustomization->BandOptions.Count(), 2);
  EXPECT_EQ(item->Id, 1);
  EXPECT_EQ(sheet.GetBand(TSBandKind::bkItem), item);
}

TEST(BandTest, TotalBandShowsOnlyWithPivotTotals) {
  // The section is forced visible in both rounds, so the format option alone decides the result.
  for (const bool totals : {false, true}) {
    TSSheet sheet;
    sheet.AcquireSheetFormat(false).Options.Set(TSSheetFormatOption::sfoShowPivotTotals, totals);
    TSBand* band = sheet.CreateBand(TSBandKind::bkTotal);
    band->AcquireBandObjectOption(true, true);
    TSSection* section = sheet.CreateSection(band, TSSectionKind::sckPrimary, 0, TSIntervalKind::ikRequest, 0);
    section->AcquireBandObjectOption(true, true);
    section->ForceVisibility();
    band->CheckVisibility();
    EXPECT_EQ(band->GetVisible(), totals);
  }
  // A fresh sheet, now with a data band. Its section has an option but is never forced visible, so
  // the band has nothing to show and stays hidden itself.
  TSSheet sheet;
  TSBand* data = sheet.CreateBand(TSBandKind::bkData);
  data->AcquireBandObjectOption(true, true);
  TSSection* hidden = sheet.CreateSection(data, TSSectionKind::sckPrimary, 0, TSIntervalKind::ikRequest, 0);
  hidden->AcquireBandObjectOption(true, true);
  data->CheckVisibility();
  EXPECT_FALSE(data->GetVisible()) << "no visible section";
}

TEST(BandTest, ExpressionTags) {
  struct Case {
    int Index;
    const char* Tag;
  };
  // Tags count like spreadsheet columns, with no zero digit: 0 to 25 take one letter, the next 676
  // take two, so 701 is the last pair, ZZ, and 702 starts AAA.
  for (const Case& c : {Case{0, "A"}, Case{2, "C"}, Case{25, "Z"}, Case{26, "AA"}, Case{27, "AB"}, Case{51, "AZ"},
                        Case{52, "BA"}, Case{701, "ZZ"}, Case{702, "AAA"}})
    EXPECT_EQ(ExpressionTagOfIndex(c.Index), QString::fromLatin1(c.Tag)) << c.Index;

  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  using K = TSSectionKind;
  for (K kind : {K::sckPrimary, K::sckCompare, K::sckSecondary, K::sckSeasonCompare, K::sckPrimary})
    sheet.CreateSection(band, kind, 0, TSIntervalKind::ikRequest, 0);
  // A tag set beforehand must survive the update and must not use up a letter: the secondary
  // section after it gets B, not C. The season compare section stays empty and uses none either,
  // so the last primary gets C.
  band->Sections[1]->ExpressionTag = QStringLiteral("kept");
  band->UpdateSectionsExpressionTags();
  QStringList tags;
  for (const auto& section : band->Sections) tags << section->ExpressionTag;
  EXPECT_EQ(tags.join(u','), QStringLiteral("A,kept,B,,C"));
}

// Sections of equal printed width share an increment in proportion; the last takes the
// rounding remainder. Hidden sections and those without slice groups take nothing.
TEST(BandTest, PrintoutIncrementShares) {
  struct Case {
    std::vector<int> Widths;  // negative: hidden; 0: without slice groups
    int Increment;
    std::vector<int> Shares;
  };
  // In the third case the visible widths add up to 20, so the first section's share of 5 is 2.5,
  // cut to 2, and the last takes the remaining 3. In the fourth, 8 splits 10 to 30 into 2 and 6,
  // around a middle section that gets nothing.
  for (const Case& c : {Case{{10, 10, 10}, 10, {3, 3, 4}}, Case{{10, 30}, 8, {2, 6}}, Case{{10, -10, 10}, 5, {2, 0, 3}},
                        Case{{10, 0, 30}, 8, {2, 0, 6}}}) {
    TSSheet sheet;
    TSBand* band = sheet.CreateBand(TSBandKind::bkData);
    std::vector<TSColumnOption*> columns;
    for (int width : c.Widths) {
      TSSection* section = sheet.CreateSection(band, TSSectionKind::sckPrimary, int(band->Sections.size()) + 1,
                                               TSIntervalKind::ikRequest, 0);
      section->AcquireBandObjectOption(true, true);
      // Width 0 still counts as visible, so that case tests the missing slice groups and not the
      // hidden state.
      section->SectionOption->SetVisible(width >= 0);
      TSSlice* slice = width ? ulmaro::test::AddGroupedSlice(section, 50, std::abs(width)) : nullptr;
      // A null placeholder keeps the column index equal to the section index; the check below
      // reads it as a share of 0.
      columns.push_back(slice ? slice->Columns.front()->ColumnOption : nullptr);
    }
    band->AdjustPrintoutWidth(c.Increment, 1.0, false, -1);
    for (std::size_t i = 0; i < c.Shares.size(); ++i)
      EXPECT_EQ(columns[i] ? columns[i]->PrinterExtentIncrement : 0, c.Shares[i]) << c.Increment << " #" << i;
  }
}

// Without printed widths the increment is shared equally; the last share always takes the
// rounding remainder.
TEST(BandTest, PrintoutSharesOfAnIncrement) {
  struct Case {
    std::vector<qint32> Widths;
    qint32 Total, Increment;
    std::vector<qint32> Shares;
  };
  // The total is passed in by the caller and equals the sum of the widths. A negative increment
  // shrinks: half of -3 is cut towards zero to -1, and the last width takes -2. With total 0, 7
  // over three gives 2, 2 and the remaining 3, and no widths give no shares.
  for (const Case& c : {Case{{0, 0, 0}, 0, 7, {2, 2, 3}}, Case{{5, 5}, 10, -3, {-1, -2}}, Case{{7}, 7, 5, {5}},
                        Case{{}, 0, 5, {}}})
    EXPECT_EQ(SharePrintoutIncrement(c.Widths, c.Total, c.Increment), c.Shares) << c.Increment;
}

TEST(BandTest, SectionsOrderedByTheirOptions) {
  TSSheet sheet;
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  for (int left : {5, -1, 2, 9}) {
    // Season ids run from 1 in creation order and serve as the sections' names in the string
    // compared at the end.
    TSSection* section = sheet.CreateSection(band, TSSectionKind::sckPrimary, int(band->Sections.size()) + 1,
                                             TSIntervalKind::ikRequest, 0);
    section->AcquireBandObjectOption(true, true);
    section->SectionOption->LeftPosition = left;
  }
  band->UpdateSectionsPositions();
  QStringList order;
  for (const auto& section : band->Sections)
    order << QString::number(section->SeasonId) + u':' + QString::number(section->SectionOption->LeftPosition);
  // Sections are sorted by their old positions -1, 2, 5, 9. The -1 stays as it is, while the
  // others are renumbered from 0 without gaps, so 2, 5, 9 become 0, 1, 2.
  EXPECT_EQ(order.join(u' '), QStringLiteral("2:-1 3:0 1:1 4:2"));
}

TEST(SectionTest, NewOptionCopiesTheNearestCoarserOne) {
  TSSheet sheet;
  auto* coarse = new TSSectionOption(sheet.SheetCustomization.get());
  coarse->SectionKind = TSSectionKind::sckPrimary;
  coarse->IntervalKind = TSIntervalKind::ikRequest;
  coarse->GridBandKind = TSGridBandKind::gbkSecondary;
  coarse->DisplayFormat = QStringLiteral("mmm");
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  // Season 2 of a monthly interval finds nothing at season 0 of its interval: the
  // request-wide option serves as template, and the interval makes it light.
  TSSection* section = sheet.CreateSection(band, TSSectionKind::sckPrimary, 2, TSIntervalKind::ikMonth, 3);
  auto* option = static_cast<TSSectionOption*>(section->AcquireBandObjectOption(true, true));
  // The template is copied, not shared: the new option must carry this section's own season and
  // interval, which would otherwise overwrite those of the request-wide option.
  ASSERT_NE(option, coarse);
  EXPECT_EQ(option->GridBandKind, TSGridBandKind::gbkSecondary);
  // Not everything is carried over: the grid band kind comes from the template, but its display
  // format is dropped.
  EXPECT_TRUE(option->DisplayFormat.isEmpty());
  EXPECT_TRUE(option->ApplyLightAdjustment);
  EXPECT_EQ(option->SeasonId, 2);
  EXPECT_EQ(option->IntervalKind, TSIntervalKind::ikMonth);
  EXPECT_EQ(option->IntervalId, 3);
  EXPECT_EQ(option->LeftPosition, -1);
  EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofNew));
  EXPECT_EQ(option->Section, section);
  // Without template the grid band kind follows the section kind.
  TSSection* compare = sheet.CreateSection(band, TSSectionKind::sckCompare, 0, TSIntervalKind::ikRequest, 0);
  // The options stored so far are both of the primary kind, so a compare section finds no
  // template. Its interval is the whole request, so it isn't made light.
  auto* made = static_cast<TSSectionOption*>(compare->AcquireBandObjectOption(true, true));
  EXPECT_EQ(made->GridBandKind, SectionKindToGridBandKind(TSSectionKind::sckCompare));
  EXPECT_FALSE(made->ApplyLightAdjustment);
}

TEST(SheetStyleProviderTest, DataPivotsAlternateAndCachesResetOnGotoPivot) {
  TSSheet sheet;
  TSSheetStyle item, data, total, own, sectionStyle;
  TSSheetStyleProvider& provider = *sheet.SheetStyleProvider;
  provider.BandSheetStyles = {&item, &data, &total};
  TSBand* band = sheet.CreateBand(TSBandKind::bkData);
  band->AcquireBandObjectOption(true, true);
  TSSection* section = sheet.CreateSection(band, TSSectionKind::sckPrimary, 0, TSIntervalKind::ikRequest, 0);
  section->AcquireBandObjectOption(true, true);

  // An item option with a style of its own wins for its pivot.
  auto* itemOption = new TSItemOption(sheet.SheetCustomization.get());
  itemOption->SetSheetStyle(&own);
  // The list is indexed by pivot within the data kind. Pivots 0 and 1 hold null and pivots 3 and 4
  // lie past the end; these fall back to the band styles.
  sheet.ItemOptions[std::size_t(Ord(TSBandKind::bkData))] = {nullptr, nullptr, itemOption};
  struct Case {
    TSBandKind Kind;
    int Pivot;
    const TSSheetStyle* Expected;
  };
  // Data pivots alternate by parity: even ones take the item style, odd ones the data style. Item
  // and total bands keep their own style; the item band does so even at pivot 1.
  for (const Case& c : {Case{TSBandKind::bkData, 0, &item}, Case{TSBandKind::bkData, 1, &data},
                        Case{TSBandKind::bkData, 3, &data}, Case{TSBandKind::bkData, 4, &item},
                        Case{TSBandKind::bkTotal, 0, &total}, Case{TSBandKind::bkItem, 1, &item}}) {
    provider.GotoPivot(c.Kind, c.Pivot);
    EXPECT_EQ(provider.BandSheetStyle, c.Expected) << Ord(c.Kind) << " " << c.Pivot;
    EXPECT_EQ(provider.GetSheetStyle(section), c.Expected);
  }
  provider.GotoPivot(TSBandKind::bkData, 2);
  // The expected style is read back through the option, so the check doesn't depend on whether the
  // setter keeps the pointer it was given.
  EXPECT_EQ(provider.BandSheetStyle, itemOption->GetSheetStyle());
  // A band answers its kind's style, whatever the pivot.
  EXPECT_EQ(provider.GetSheetStyle(band), itemOption->GetSheetStyle());

  // The section is cached until the next GotoPivot.
  provider.GotoPivot(TSBandKind::bkData, 1);
  // This read fills the cache. Without it the next one would have nothing stored to return and
  // would pick up the style assigned in between.
  EXPECT_EQ(provider.GetSheetStyle(section), &data);
  // Assigned directly, bypassing GotoPivot, so the band style changes while the cached section
  // style stays.
  provider.BandSheetStyle = &sectionStyle;
  EXPECT_EQ(provider.GetSheetStyle(section), &data) << "cached";
  // Moving the pivot drops the cached section style and also replaces the band style assigned by
  // hand, so the answer is the even pivot's item style.
  provider.GotoPivot(TSBandKind::bkData, 0);
  EXPECT_EQ(provider.GetSheetStyle(section), &item) << "recomputed after GotoPivot";
}

}  // namespace
