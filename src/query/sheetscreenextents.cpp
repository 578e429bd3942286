#include "query/sheetscreenextents.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "formats/formats.h"
#include "formats/sheetcustomization.h"
#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"
#include "repository/measure.h"

namespace {

// The widest header of an object in a label style's painter, best-fit margin included.
int ExtentHeaderWidth(const TSGridCellStyle* AStyle, const QString& AHeader, bool AMultiLine) {
  const TSGridCellPainter* painter = AStyle ? AStyle->Painter() : nullptr;
  return painter ? painter->GetTextExtent(AHeader, AMultiLine) + painter->GetBestFitMargin() : 0;
}

// A sector measured with the display and label styles of its band kind and row kind.
struct TSExtentMeasuredSector {
  TSSector* Sector;
  const TSGridCellStyle* DisplayStyle;
  const TSGridCellStyle* LabelStyle;
};

TSGridBandKind ExtentSectionBandKind(const TSSection* ASection) {
  return ASection && ASection->SectionOption ? ASection->SectionOption->GridBandKind : TSGridBandKind::gbkItem;
}

std::vector<TSExtentMeasuredSector> ExtentMeasuredSectors(const TSSheet& ASheet, const TSSheetStyle& AStyle) {
  std::vector<TSExtentMeasuredSector> sectors;
  for (const auto& layer : ASheet.Layers) {
    const TSLevel* level = layer->RightLevel();
    if (!level) continue;
    if (ASheet.PivotMode && level == ASheet.PivotLevel) {
      if (ASheet.DataBand && ASheet.DataBand->Sector)
        sectors.push_back({ASheet.DataBand->Sector.get(),
                           AStyle.DisplayGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkPivot),
                           AStyle.LabelGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkPivot)});
      continue;
    }
    const bool total = level->LevelKind == TSLevelKind::lvTotal;
    const TSGridRowKind rowKind = total ? TSGridRowKind::grkTotals : TSGridRowKind::grkTop;
    const int index = total && ASheet.PivotMode && ASheet.PivotLevel ? ASheet.PivotLevel->Id : level->Id;
    for (const auto& band : ASheet.Bands)
      for (const auto& section : band->Sections) {
        const TSGridBandKind kind = ExtentSectionBandKind(section.get());
        for (const auto& slice : section->Slices)
          if (TSSliceSector* sector = slice->Sector(index))
            sectors.push_back({sector, AStyle.DisplayGridCellStyle(kind, rowKind), AStyle.LabelGridCellStyle(kind, rowKind)});
      }
  }
  return sectors;
}

TSDisplay* ExtentMeasuredDisplay(TSColumn* AColumn) {
  auto* display = AColumn->IsDisplayColumn() ? static_cast<TSDisplayColumn*>(AColumn)->Display : nullptr;
  TSDisplay* extent = display ? display->GetTextExtentDisplay() : nullptr;
  return extent && extent->CanFetch() ? extent : nullptr;
}

// A section is as wide as its caption on one line: a period's caption over narrow measures
// would be cut, or broken over lines, where the columns below leave it too little room. The
// lack is shared out between the section's slice groups, each widening the last column of
// its right slice's sectors; a width the user set is kept.
void WidenSectionsToTheirCaptions(TSSheet& ASheet, const TSSheetStyle& AStyle) {
  ASheet.UpdateSheetObjectsPositions();
  for (const auto& band : ASheet.Bands)
    for (const auto& section : band->Sections) {
      if (section->SliceGroups.empty() || !section->GetVisible()) continue;
      const TSGridCellStyle* style = AStyle.LabelGridCellStyle(ExtentSectionBandKind(section.get()), TSGridRowKind::grkSectionHeader);
      const int lack = ExtentHeaderWidth(style, section->GetHeader(), false) - section->GetGridWidth();
      if (lack <= 0) continue;
      // Per slice group, the last column of each sector with its width now.
      std::vector<std::vector<std::pair<TSColumnOption*, int>>> groups;
      for (const auto& group : section->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        std::vector<std::pair<TSColumnOption*, int>> lasts;
        for (TSSliceSector* sector : group->RightSlice->IndipendentSectors) {
          TSColumn* last = nullptr;
          for (TSColumn* column : sector->VisibleColumns)
            if (!last || column->GetGridLeft() + column->GetGridWidth() > last->GetGridLeft() + last->GetGridWidth())
              last = column;
          TSColumnOption* option = last ? last->ColumnOption : nullptr;
          if (option && option->OptionFlags.Contains(TSOptionFlag::ofAutoWidth) &&
              std::none_of(lasts.begin(), lasts.end(), [option](const auto& AKnown) { return AKnown.first == option; }))
            lasts.emplace_back(option, last->GetGridWidth());
        }
        if (!lasts.empty()) groups.push_back(std::move(lasts));
      }
      const int count = int(groups.size());
      for (int i = 0; i < count; ++i) {
        const int share = lack / count + (i < lack % count ? 1 : 0);
        for (const auto& [option, width] : groups[std::size_t(i)]) option->CheckScreenTextExtent(width + share, true);
      }
    }
}

}  // namespace

bool UpdateSheetScreenTextExtents(TSSheet& ASheet, const TSSheetStyle& AStyle, int AExternalLinkExtent) {
  if (!ASheet.SheetCustomization) return false;
  ASheet.CalcDisplayMinMaxDoubles(TSDisplayFlag::dfPartialScan);
  bool missing = false;
  for (TSSheetObjectOption* object : ASheet.SheetCustomization->ColumnOptions)
    if (auto* option = dynamic_cast<TSColumnOption*>(object); option && option->IsColumnVisible() && option->ScreenTextExtent == 0)
      missing = true;
  if (!missing) return false;
  const TSSheetFormat& format = ASheet.AcquireSheetFormat(true);
  const bool multiLine = format.Options.Contains(TSSheetFormatOption::sfoMultiLineHeaders);
  const std::vector<TSExtentMeasuredSector> sectors = ExtentMeasuredSectors(ASheet, AStyle);

  // The displays of the columns still unmeasured measure their texts in their style.
  for (const TSExtentMeasuredSector& m : sectors) {
    if (!m.Sector->GetVisible()) continue;
    for (TSColumn* column : m.Sector->VisibleColumns) {
      if (!column->ColumnOption || column->ColumnOption->ScreenTextExtent != 0) continue;
      if (TSDisplay* display = ExtentMeasuredDisplay(column)) {
        display->Fetcher->TextExtentGridCellStyle = m.DisplayStyle;
        display->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
      }
    }
  }
  ASheet.CalcScreenTextExtents();

  const auto measureHeader = [&](TSBandObject& AObject, TSSectionObjectOption* AOption, const TSGridCellStyle* ALabelStyle) {
    if (AOption) AOption->CheckScreenTextExtent(ExtentHeaderWidth(ALabelStyle, AObject.GetHeader(), multiLine), true);
  };
  for (const auto& band : ASheet.Bands)
    for (const auto& section : band->Sections) {
      const TSGridBandKind kind = ExtentSectionBandKind(section.get());
      if (section->SliceGroups.empty()) {
        measureHeader(*section, section->SectionOption, AStyle.LabelGridCellStyle(kind, TSGridRowKind::grkSectionHeader));
        continue;
      }
      for (const auto& slice : section->Slices) {
        for (TSSliceSector* sector : slice->IndipendentSectors)
          for (TSColumn* column : sector->VisibleColumns)
            measureHeader(*column, column->ColumnOption, AStyle.LabelGridCellStyle(kind, TSGridRowKind::grkColumnHeader));
        measureHeader(*slice, slice->SliceOption, AStyle.LabelGridCellStyle(kind, TSGridRowKind::grkSliceHeader));
      }
    }

  const bool showUnits = format.Options.Contains(TSSheetFormatOption::sfoShowUnitOfMeasurements);
  for (const TSExtentMeasuredSector& m : sectors) {
    if (!m.Sector->GetVisible()) continue;
    const TSGridCellPainter* painter = m.DisplayStyle ? m.DisplayStyle->Painter() : nullptr;
    for (TSColumn* column : m.Sector->VisibleColumns) {
      TSColumnOption* option = column->ColumnOption;
      if (!option) continue;
      TSDisplay* display = ExtentMeasuredDisplay(column);
      if (!display || !painter) {
        measureHeader(*column, option, m.LabelStyle);
        continue;
      }
      int extent = display->Fetcher->TextExtents[std::size_t(Ord(TSTextDeviceKind::dkScreen))] + painter->GetBestFitMargin();
      const TSColumnKind kind = column->GetKind();
      if (showUnits && (kind == TSColumnKind::ckCounter || kind == TSColumnKind::ckQuantity))
        if (const TSUnitOfMeasurement* unit = column->GetUnitOfMeasurement())
          extent += painter->GetTextExtent(unit->GetSymbol(), false);
      if (static_cast<TSDisplayColumn*>(column)->Display->GetExternalLinkDisplay())
        extent += AExternalLinkExtent;
      option->CheckScreenTextExtent(extent, true);
    }
  }

  // A slice is as wide as its columns: a slice of one column widens that column to the
  // slice's caption, so that a measure's caption above its one display shows whole.
  for (const auto& band : ASheet.Bands)
    for (const auto& section : band->Sections)
      for (const auto& slice : section->Slices) {
        const TSSectionObjectOption* sliceOption = slice->SliceOption;
        if (!sliceOption || sliceOption->ScreenTextExtent == 0) continue;
        for (TSSliceSector* sector : slice->IndipendentSectors)
          if (sector->VisibleColumns.size() == 1)
            if (TSColumnOption* option = sector->VisibleColumns.front()->ColumnOption)
              option->CheckScreenTextExtent(sliceOption->ScreenTextExtent, true);
      }
  if (format.Options.Contains(TSSheetFormatOption::sfoShowSectionHeaders)) WidenSectionsToTheirCaptions(ASheet, AStyle);
  return true;
}

void ApplySheetFormatToSheet(TSSheet& ASheet) {
  // The format decides what shows: a sheet no view has shown gets the default one here.
  ASheet.AcquireSheetFormat(true);
  ASheet.ScriptStack.ClearCachedScripts();
  if (ASheet.TotalBand) ASheet.TotalBand->CheckVisibility();
  ASheet.UpdateSheetObjectsPositions();
  if (ASheet.SheetCustomization) ASheet.SheetCustomization->InvalidateScreenTextExtents();
}

void PrepareSheetScreenLayout(TSSheet& ASheet) {
  if (!ASheet.Opened()) return;
  // Links this sheet's displays again: a stack shared with other sheets may be linked to theirs.
  ASheet.LinkDisplays();
  ApplySheetFormatToSheet(ASheet);
  TSSheetStyleProvider* provider = ASheet.SheetStyleProvider.get();
  if (!provider) return;
  auto& itemStyle = provider->BandSheetStyles[std::size_t(Ord(TSBandKind::bkItem))];
  if (!itemStyle) ASheet.PrepareSheetLook(96);
  // A link picture of the pages (16 pixels) with the grid's padding and margin beside it.
  constexpr int ExternalLinkExtent = 16 + 1 + 2;
  // New widths reach the columns' bounds as a view's layout would place them.
  if (itemStyle && UpdateSheetScreenTextExtents(ASheet, *itemStyle, ExternalLinkExtent)) ASheet.UpdateSheetObjectsPositions();
}
