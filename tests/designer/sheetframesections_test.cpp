// Sections on a response sheet with several: the demo's amounts of 2011 month by month,
// each month a section of the data band. Random drops of section headers through the grid's
// drop handler reorder the sections as a plain list moved the same way would, and the
// stored positions stay within the number of sections; with the categories on the pivot, a
// section of the total band shows and hides its month's section of the data band.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "responsesheetframefixture.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

// The first cell of the grid that shows a section or a slice (their headers).
TSGridCell* SectionHeaderCell(TSGrid& AGrid, const TSSheetObject* AObject) {
  for (const auto& rowSet : AGrid.GridStrip->Children)
    for (const auto& row : rowSet->Children)
      for (const auto& sector : static_cast<TSGridRow*>(row.get())->GridSectors)
        for (const auto& cell : sector->GridCells)
          if (cell->Data == static_cast<const void*>(AObject)) return cell.get();
  return nullptr;
}

// The data band's sections in the order the sheet places them.
std::vector<TSSection*> PlacedSections(const TSBand& ABand) {
  std::vector<TSSection*> sections;
  for (const auto& section : ABand.Sections) sections.push_back(section.get());
  std::stable_sort(sections.begin(), sections.end(), [](const TSSection* A, const TSSection* B) {
    return A->SectionOption->LeftPosition < B->SectionOption->LeftPosition;
  });
  return sections;
}

TEST(SheetFrameSections, RandomSectionDropsMoveLikeAPlainList) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"PROVINCIA"_s}, 1600, 500);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
  format.Options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
  format.Options.Include(TSSheetFormatOption::sfoShowSectionHeaders);
  format.Options.Exclude(TSSheetFormatOption::sfoAutoSectionPosition);
  f.ShowFrame();
  TSBand& band = *f.Sheet().DataBand;
  ASSERT_GE(band.Sections.size(), 3u);
  const std::size_t count = band.Sections.size();
  std::vector<TSSection*> expected = PlacedSections(band);
  std::mt19937 random(4242);
  int refused = 0;
  for (int move = 0; move < 300; ++move) {
    SCOPED_TRACE(move);
    const std::size_t s = random() % count, t = random() % count;
    const bool right = random() % 2 == 1;
    TSSection* source = expected[s];
    TSSection* target = expected[t];
    TSGridCell* sourceCell = SectionHeaderCell(*f.Frame->grGrid, source);
    TSGridCell* targetCell = SectionHeaderCell(*f.Frame->grGrid, target);
    ASSERT_TRUE(sourceCell && targetCell);
    f.Frame->grGridCellDragDrop(sourceCell, targetCell,
                                right ? TSDropPosition::dpOnRight : TSDropPosition::dpOnLeft);
    if (source == target) {
      ++refused;
    } else {
      expected.erase(expected.begin() + std::ptrdiff_t(s));
      const auto at = std::find(expected.begin(), expected.end(), target) + (right ? 1 : 0);
      expected.insert(at, source);
    }
    ASSERT_EQ(PlacedSections(band), expected);
    for (const auto& section : band.Sections) {
      EXPECT_GE(section->SectionOption->LeftPosition, 0);
      EXPECT_LT(section->SectionOption->LeftPosition, qint32(count));
    }
  }
  EXPECT_GT(refused, 0);
}

TEST(SheetFrameSections, ATotalBandSectionStandsForItsDataBandSection) {
  // The categories on the pivot, the regions and provinces on the rows.
  TSResponseSheetFrameFixture f({u"CATEGORIA"_s, u"REGIONE"_s, u"PROVINCIA"_s}, 1600, 500);
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Sheet().SheetModes.Include(TSSheetMode::smPivot);
  f.Query->Close();
  ASSERT_TRUE(f.Query->Open());
  ASSERT_TRUE(f.Query->Request->Check(false));
  ASSERT_TRUE(f.Query->Execute());
  TSResponseSheet& sheet = f.Sheet();
  f.ShowFrame();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_TRUE(sheet.TotalBand && sheet.DataBand);
  ASSERT_GE(sheet.TotalBand->Sections.size(), 2u);
  TSSection* total = sheet.TotalBand->Sections[1].get();
  TSSection* data =
      FindSection(sheet.DataBand->Sections, total->Kind, total->SeasonId, total->IntervalKind, total->IntervalId);
  ASSERT_NE(data, nullptr);
  ASSERT_NE(data, total);
  ASSERT_TRUE(data->GetVisible());
  const auto visibleDataSections = [&] {
    int count = 0;
    for (const auto& section : sheet.DataBand->Sections) count += section->GetVisible() ? 1 : 0;
    return count;
  };
  const int before = visibleDataSections();
  f.Frame->ToggleBandObjectVisibility(total);
  EXPECT_FALSE(data->GetVisible());
  EXPECT_EQ(visibleDataSections(), before - 1);
  f.Frame->ToggleBandObjectVisibility(total);
  EXPECT_TRUE(data->GetVisible());
  EXPECT_EQ(visibleDataSections(), before);
}

// In pivot mode a column shown once the sheet is open takes one option with its twin in the
// other band (the same value, display kind and section there), so the row totals show it at
// once as well, not only after the sheet is reopened.
TEST(SheetFrameSections, AColumnShownInPivotModeShowsInTheOtherBandAtOnce) {
  TSResponseSheetFrameFixture f({u"CATEGORIA"_s, u"REGIONE"_s}, 1600, 500, {u"IMPORTO"_s},
                                QString::fromUtf16(DemoAdminUser), false, {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Sheet().SheetModes.Include(TSSheetMode::smPivot);
  f.Query->Close();
  ASSERT_TRUE(f.Query->Open());
  ASSERT_TRUE(f.Query->Request->Check(false));
  ASSERT_TRUE(f.Query->Execute());
  TSResponseSheet& sheet = f.Sheet();
  f.ShowFrame();
  ASSERT_TRUE(sheet.PivotMode && sheet.Opened());
  ASSERT_TRUE(sheet.TotalBand && sheet.DataBand);
  // The twin of a column in the other band: the same section, value and display kind.
  const auto twinOf = [&](const TSDisplayColumn& AColumn, const TSBand& AOther) -> TSDisplayColumn* {
    const TSSection& section = *AColumn.Slice->Section;
    for (const auto& other : AOther.Sections) {
      if (other->Kind != section.Kind || other->SeasonId != section.SeasonId ||
          other->IntervalKind != section.IntervalKind || other->IntervalId != section.IntervalId)
        continue;
      for (const auto& slice : other->Slices) {
        if (slice->Value != AColumn.Slice->Value) continue;
        for (const auto& column : slice->Columns) {
          auto* display = dynamic_cast<TSDisplayColumn*>(column.get());
          if (display && display->Display && display->GetKind() == AColumn.GetKind() &&
              display->Display->OptionDisplayKind() == AColumn.Display->OptionDisplayKind())
            return display;
        }
      }
    }
    return nullptr;
  };
  // A quantity column of the data band not shown yet, with a twin in the total band.
  TSDisplayColumn* shown = nullptr;
  TSDisplayColumn* twin = nullptr;
  for (const auto& section : sheet.DataBand->Sections)
    for (const auto& slice : section->Slices)
      for (const auto& column : slice->Columns) {
        auto* display = dynamic_cast<TSDisplayColumn*>(column.get());
        if (shown || !display || !display->Display || display->GetKind() != TSColumnKind::ckQuantity ||
            display->ColumnOption)
          continue;
        if (TSDisplayColumn* other = twinOf(*display, *sheet.TotalBand); other && !other->ColumnOption) {
          shown = display;
          twin = other;
        }
      }
  ASSERT_NE(shown, nullptr) << "every quantity column already has its option";
  ASSERT_TRUE(f.Frame->SetBandObjectOptionVisible(shown, true));
  f.Frame->UpdateBandObjectVisibility(shown);
  ASSERT_NE(shown->ColumnOption, nullptr);
  EXPECT_EQ(twin->ColumnOption, shown->ColumnOption);
  EXPECT_TRUE(twin->GetVisible());
  const auto& visible = twin->GetSector() ? twin->GetSector()->VisibleColumns : std::vector<TSColumn*>{};
  EXPECT_NE(std::find(visible.begin(), visible.end(), twin), visible.end()) << "the row totals show it";
}

// Four values in the year's section: random drops of slice headers left or right of
// another slice of the same section reorder that section's slices as a plain list would,
// with the stored positions within the number of slices; a drop on itself changes nothing.
TEST(SheetFrameSections, RandomSliceDropsMoveLikeAPlainList) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s}, 900, 300,
                                {u"IMPORTO"_s, u"QUANTITA"_s, u"PREZZO_MEDIO"_s, u"NUM_DOCUMENTI"_s},
                                QString::fromUtf16(DemoAdminUser), false, {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
  for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowColumnHeaders, TSSheetFormatOption::sfoShowSectionHeaders,
                                     TSSheetFormatOption::sfoShowSliceHeaders})
    format.Options.Include(option);
  f.ShowFrame();
  TSSection& section = *f.Sheet().DataBand->Sections.front();
  const std::size_t count = section.Slices.size();
  ASSERT_EQ(count, 4u);
  const auto shownSlices = [&section] {
    std::vector<TSSlice*> slices;
    for (const auto& slice : section.Slices) slices.push_back(slice.get());
    return slices;
  };
  std::vector<TSSlice*> expected = shownSlices();
  std::mt19937 random(2718);
  for (int move = 0; move < 200; ++move) {
    SCOPED_TRACE(move);
    const std::size_t s = random() % count, t = random() % count;
    const bool right = random() % 2 == 1;
    TSSlice* source = expected[s];
    TSSlice* target = expected[t];
    TSGridCell* sourceCell = SectionHeaderCell(*f.Frame->grGrid, source);
    TSGridCell* targetCell = SectionHeaderCell(*f.Frame->grGrid, target);
    ASSERT_TRUE(sourceCell && targetCell);
    f.Frame->grGridCellDragDrop(sourceCell, targetCell, right ? TSDropPosition::dpOnRight : TSDropPosition::dpOnLeft);
    if (source != target) {
      expected.erase(expected.begin() + std::ptrdiff_t(s));
      const auto at = std::find(expected.begin(), expected.end(), target) + (right ? 1 : 0);
      expected.insert(at, source);
    }
    ASSERT_EQ(shownSlices(), expected);
    for (const auto& slice : section.Slices) {
      EXPECT_GE(slice->SliceOption->LeftPosition, 0);
      EXPECT_LT(slice->SliceOption->LeftPosition, qint32(count));
    }
  }
}

}  // namespace
