// Building and ordering the column tree of a sheet export.
#include "export/excelcell.h"

#include <algorithm>

#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

int ExcelCellLeftOf(const TSBandObjectOption* AOption) {
  const auto* option = dynamic_cast<const TSSectionObjectOption*>(AOption);
  return option ? option->LeftPosition : 0;
}

bool IsExcelItemSlice(const TSSlice& ASlice) {
  return ASlice.Kind == TSSliceKind::slkCode || ASlice.Kind == TSSliceKind::slkDescription;
}

}  // namespace

TSExcelCell::TSExcelCell(TSExcelCell* AParent) : Parent(AParent) {}

TSExcelCell& TSExcelCell::Create(TSExcelCell& AParent) {
  return *AParent.Children.emplace_back(std::make_unique<TSExcelCell>(&AParent));
}

void TSExcelCell::CollectLeaves(std::vector<TSExcelCell*>& ALeaves) {
  for (const auto& child : Children)
    if (child->Children.empty())
      ALeaves.push_back(child.get());
    else
      child->CollectLeaves(ALeaves);
}

void TSExcelCell::IncColumnCount() {
  for (TSExcelCell* cell = this; cell; cell = cell->Parent) ++cell->ColCount;
}

QVariant TSExcelCell::AsNumber(TSExportFormatOptions AOptions, bool& AIsShared) const {
  AIsShared = false;
  if (!DisplayColumn) return {};
  QVariant value = DisplayColumn->AsVariant(AOptions);
  if (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Int &&
      value.typeId() != QMetaType::LongLong)
    return value;
  const TSDisplay* display = DisplayColumn->Display;
  AIsShared = display && display->FetchFlags().Contains(TSFetchFlag::ffShared);
  if (NumberScale != 1.0) value = value.toDouble() * NumberScale;
  return value;
}

void TSExcelCell::SortChildren() {
  std::stable_sort(Children.begin(), Children.end(), [](const auto& A, const auto& B) {
    if (A->TopPosition != B->TopPosition) return A->TopPosition < B->TopPosition;
    return A->LeftPosition < B->LeftPosition;
  });
}

void TSExcelColumns::CollectLeaves(const TSExcelCell& ACell, std::vector<TSExcelCell*>& ALeaves) {
  for (const auto& child : ACell.Children) {
    if (child->DisplayColumn)
      ALeaves.push_back(child.get());
    else
      CollectLeaves(*child, ALeaves);
  }
}

TSExcelCell& TSExcelColumns::BandCell(TSBandKind AKind) const { return *BandCells[std::size_t(Ord(AKind))]; }
int TSExcelColumns::LeafCount(TSBandKind AKind) const { return LeafCounts[std::size_t(Ord(AKind))]; }
int TSExcelColumns::PivotCount(TSBandKind AKind) const { return PivotCounts[std::size_t(Ord(AKind))]; }

void TSExcelColumns::Build(TSSheet& ASheet, const TSExcelColumnsOptions& AOptions) {
  bool markedOnly = false;
  ASheet.GetReadParams(TSReadMode::rmAllLevels, {}, FirstLayer, BodyLayer, markedOnly);
  for (auto& cell : BandCells) cell = std::make_unique<TSExcelCell>();
  // A leaf for each visible display column of the sector that belongs to the slice.
  const auto addLeaves = [&](TSExcelCell& ASliceCell, const TSSector& ASector, const TSSlice& ASlice,
                             TSBandKind AKind, bool ASkipEmpty) {
    for (TSColumn* column : ASector.VisibleColumns) {
      if (!column->IsDisplayColumn() || column->Slice != &ASlice || !column->GetVisible()) continue;
      TSDisplayColumn* display = column->GetDisplayColumn();
      if (ASkipEmpty && display->Display && display->Display->DisplayStates.Contains(TSDisplayState::dsEmpty))
        continue;
      auto* leaf = new TSExcelCell(&ASliceCell);
      ASliceCell.Children.emplace_back(leaf);
      leaf->DisplayColumn = display;
      if (AOptions.ShowColumnHeaders) leaf->Header = column->GetHeader();
      if (column->ColumnOption) {
        leaf->LeftPosition = column->ColumnOption->LeftPosition;
        leaf->TopPosition = column->ColumnOption->TopPosition;
      }
      leaf->IncColumnCount();
      ++LeafCounts[std::size_t(Ord(AKind))];
    }
    ASliceCell.SortChildren();
  };
  const auto addSliceCell = [](TSExcelCell& AParent, TSSlice& ASlice, bool AHeader) -> TSExcelCell& {
    auto* cell = new TSExcelCell(&AParent);
    AParent.Children.emplace_back(cell);
    if (AHeader) cell->Header = ASlice.GetHeader();
    cell->LeftPosition = ExcelCellLeftOf(ASlice.GetBandObjectOption());
    return *cell;
  };

  // Item columns, per layer and level, of the code and description slices.
  TSSection* items = ASheet.ItemsSection();
  if (FirstLayer && BodyLayer) {
    for (int k = FirstLayer->Id; k <= BodyLayer->Id; ++k) {
      TSLayer* layer = ASheet.Layers[std::size_t(k)].get();
      auto layerCell = std::make_unique<TSExcelCell>();
      if (AOptions.ShowSliceHeaders) layerCell->Header = layer->GetCaption();
      if (items && items->GetVisible())
        for (TSLevel* level : layer->Levels)
          for (const auto& group : items->SliceGroups) {
            if (!group->Visible || !group->RightSlice) continue;
            TSSliceSector* sector = group->RightSlice->Sector(level->Id);
            if (!sector || !sector->GetVisible()) continue;
            for (TSSlice* slice : group->Slices) {
              if (!slice->GetVisible() || !IsExcelItemSlice(*slice)) continue;
              TSExcelCell& sliceCell = addSliceCell(*layerCell, *slice, false);
              addLeaves(sliceCell, *sector, *slice, TSBandKind::bkItem, false);
            }
          }
      layerCell->SortChildren();
      LayerCells.push_back(std::move(layerCell));
    }
  }

  // Band columns at the bottom level.
  TSLevel* bottom = BodyLayer ? BodyLayer->RightLevel() : nullptr;
  for (TSBand* band : {ASheet.DataBand, ASheet.PivotMode ? ASheet.TotalBand : nullptr}) {
    if (!band || !band->GetVisible() || !bottom) continue;
    TSExcelCell& bandCell = BandCell(band->Kind);
    for (const auto& section : band->Sections) {
      if (!section->GetVisible()) continue;
      auto* sectionCell = new TSExcelCell(&bandCell);
      bandCell.Children.emplace_back(sectionCell);
      if (AOptions.ShowSectionHeaders) sectionCell->Header = section->GetHeader();
      sectionCell->LeftPosition = ExcelCellLeftOf(section->GetBandObjectOption());
      for (const auto& group : section->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        TSSliceSector* sector = group->RightSlice->Sector(bottom->Id);
        if (!sector || !sector->GetVisible()) continue;
        for (TSSlice* slice : group->Slices) {
          if (!slice->GetVisible()) continue;
          TSExcelCell& sliceCell = addSliceCell(*sectionCell, *slice, AOptions.ShowSliceHeaders);
          addLeaves(sliceCell, *sector, *slice, band->Kind, AOptions.SkipEmptyDisplays);
        }
      }
      sectionCell->SortChildren();
    }
    bandCell.SortChildren();
  }

  // Pivot header cells: the data band's own columns, one header row each.
  if (ASheet.PivotMode && ASheet.DataBand && ASheet.DataBand->Sector) {
    TSExcelCell& itemCell = BandCell(TSBandKind::bkItem);
    for (TSColumn* column : ASheet.DataBand->Sector->VisibleColumns) {
      if (!column->IsDisplayColumn() || !column->GetVisible()) continue;
      auto* cell = new TSExcelCell(&itemCell);
      itemCell.Children.emplace_back(cell);
      cell->DisplayColumn = column->GetDisplayColumn();
      cell->ColCount = LeafCount(TSBandKind::bkData);
      if (column->ColumnOption) {
        cell->LeftPosition = column->ColumnOption->LeftPosition;
        cell->TopPosition = column->ColumnOption->TopPosition;
      }
      PivotHeaderCells.push_back(cell);
    }
  }
}
