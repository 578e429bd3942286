// Building and ordering the column tree of a sheet export.
#include "export/excelcell.h"

#include <algorithm>

#include "export/excelnumberformat.h"
#include "formats/formats.h"
#include "foundation/dataformatter.h"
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
#include "repository/datamart.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/value.h"

namespace {

// Builds the tree of columns that a sheet export lays out, and supplies the values of its leaves.
// Build makes a cell tree per layer for the item columns and one per band, with sections, slices
// and display columns below each other. Branches without columns are dropped, siblings are sorted
// by position, and the leaves are collected into flat lists. Exporters then walk those lists,
// calling AsNumber for scaled values, and take the width from ColumnCount. Leaf counts and lists
// must agree, since the output columns are placed by both.
int ExcelCellLeftOf(const TSBandObjectOption* AOption) {
  const auto* option = dynamic_cast<const TSSectionObjectOption*>(AOption);
  return option ? option->LeftPosition : 0;
}

// Only code and description slices give item columns; Build passes over slices of other kinds.
bool IsExcelItemSlice(const TSSlice& ASlice) {
  return ASlice.Kind == TSSliceKind::slkCode || ASlice.Kind == TSSliceKind::slkDescription;
}

}  // namespace

TSExcelCell::TSExcelCell(TSExcelCell* AParent) : Parent(AParent) {}

// Each child is held through its own pointer, so the returned reference stays valid while the
// parent gains or sorts children. It ends when the child is removed.
TSExcelCell& TSExcelCell::Create(TSExcelCell& AParent) {
  return *AParent.Children.emplace_back(std::make_unique<TSExcelCell>(&AParent));
}

// Takes every descendant without children as a leaf. The function of the same name in
// TSExcelColumns goes by DisplayColumn instead.
void TSExcelCell::CollectLeaves(std::vector<TSExcelCell*>& ALeaves) {
  for (const auto& child : Children)
    if (child->Children.empty())
      ALeaves.push_back(child.get());
    else
      child->CollectLeaves(ALeaves);
}

// Counts one more column in this cell and all its ancestors, so ColCount of a section is the
// number of leaves beneath it. Build relies on a zero here to find empty branches.
void TSExcelCell::IncColumnCount() {
  for (TSExcelCell* cell = this; cell; cell = cell->Parent) ++cell->ColCount;
}

QVariant TSExcelCell::AsNumber(TSExportFormatOptions AOptions, bool& AIsShared) const {
  // Set at once, so the caller has a defined flag on the early returns too.
  AIsShared = false;
  if (!DisplayColumn) return {};
  QVariant value = DisplayColumn->AsVariant(AOptions);
  // Only doubles and the two integer types are scaled; dates, texts, Booleans and nulls go back as
  // they are.
  if (value.isNull() || (value.typeId() != QMetaType::Double && value.typeId() != QMetaType::Int &&
                          value.typeId() != QMetaType::LongLong))
    return value;
  const TSDisplay* display = DisplayColumn->Display;
  AIsShared = display && display->FetchFlags().Contains(TSFetchFlag::ffShared);
  // A scale of 1 leaves an integer an integer; any other makes it a double. With a scale of 100,
  // 0.25 gives 25.
  if (NumberScale != 1.0) value = value.toDouble() * NumberScale;
  return value;
}

// Works out the leaf's number format and scale from its display. The reset comes first, so each
// early return leaves an empty format and a scale of 1. DisplayColumn must be set beforehand.
void TSExcelCell::SetNumberParams() {
  NumberFormat.clear();
  NumberScale = 1.0;
  const TSDisplay* display = DisplayColumn ? DisplayColumn->Display : nullptr;
  if (!display || !display->CanFetch()) return;
  // A value of an abstract period (a month of no year, a weekday) has no date to format.
  const TSValue* value = display->GetValue();
  if (value && value->GetPeriod() && value->GetPeriod()->IsAbstract()) return;
  const TSDataFormatter* formatter = display->Fetcher ? display->Fetcher->DataFormatter : nullptr;
  const QString format =
      GetExcelNumberFormat(formatter ? formatter->GetExcelNumberFormat() : QString(), display->GetDataType());
  const TSUnitOfMeasurement* unit = DisplayColumn->GetUnitOfMeasurement();
  // The percent unit is recognised by its system code, and GetExcelNumberParams takes that into
  // account together with the display kind.
  const bool percentUnit =
      unit && unit->GetCode() == GetSystemObjectCode(TSSystemObjectKind::sokPercUnitOfMeasurement);
  const TSExcelNumberParams params = GetExcelNumberParams(format, display->Kind, percentUnit);
  NumberFormat = params.NumberFormat;
  NumberScale = params.NumberScale;
}

// Orders by top and then by left position, so a cell at top 0, left 5 comes before one at top 1,
// left 0. The sort is stable: cells with equal positions keep the order in which they were added.
void TSExcelCell::SortChildren() {
  std::stable_sort(Children.begin(), Children.end(), [](const auto& A, const auto& B) {
    if (A->TopPosition != B->TopPosition) return A->TopPosition < B->TopPosition;
    return A->LeftPosition < B->LeftPosition;
  });
}

// Stops at the first cell with a display column on each branch, so a header cell without columns
// gives no leaf.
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

// Item leaves count once, band leaves once per pivot. With 3 item leaves and a data band of 4
// leaves over 5 pivots the result is 23. The product is taken in 64 bits, so it does not overflow
// an int.
qint64 TSExcelColumns::ColumnCount() const {
  qint64 columns = LeafCount(TSBandKind::bkItem);
  for (TSBandKind kind : ShownBands) columns += qint64(LeafCount(kind)) * PivotCount(kind);
  return columns;
}

// Fills the whole object for one sheet. Leaf counts and lists are added to and not cleared, so it
// is meant to run once on a fresh object.
void TSExcelColumns::Build(TSSheet& ASheet, const TSExcelColumnsOptions& AOptions, TSReadMode AReadMode,
                           TSReadOptions AReadOptions) {
  ASheet.GetReadParams(AReadMode, AReadOptions, FirstLayer, BodyLayer, MarkedOnly);
  for (auto& cell : BandCells) cell = std::make_unique<TSExcelCell>();
  // A leaf for each visible display column of the sector that belongs to the slice.
  const auto addLeaves = [&](TSExcelCell& ASliceCell, const TSSector& ASector, const TSSlice& ASlice,
                             TSBandKind AKind, bool ASkipEmpty) {
    for (TSColumn* column : ASector.VisibleColumns) {
      // A sector can hold columns of several slices, so those of other slices are passed over here
      // and picked up in their own turn.
      if (!column->IsDisplayColumn() || column->Slice != &ASlice || !column->GetVisible()) continue;
      TSDisplayColumn* display = column->GetDisplayColumn();
      if (ASkipEmpty && display->Display && display->Display->DisplayStates.Contains(TSDisplayState::dsEmpty))
        continue;
      TSExcelCell& leaf = TSExcelCell::Create(ASliceCell);
      leaf.DisplayColumn = display;
      if (AOptions.ShowColumnHeaders) leaf.Header = column->GetHeader();
      if (column->ColumnOption) {
        leaf.LeftPosition = column->ColumnOption->LeftPosition;
        leaf.TopPosition = column->ColumnOption->TopPosition;
      }
      // Needs the DisplayColumn set above, from which it reads the format.
      leaf.SetNumberParams();
      leaf.IncColumnCount();
      ++LeafCounts[std::size_t(Ord(AKind))];
    }
    ASliceCell.SortChildren();
  };
  const auto addSliceCell = [](TSExcelCell& AParent, TSSlice& ASlice, bool AHeader) -> TSExcelCell& {
    TSExcelCell& cell = TSExcelCell::Create(AParent);
    if (AHeader) cell.Header = ASlice.GetHeader();
    cell.LeftPosition = ExcelCellLeftOf(ASlice.GetBandObjectOption());
    return cell;
  };
  // A slice or section that got no columns takes no place in the output.
  const auto dropIfEmpty = [](TSExcelCell& AParent) {
    // Looks only at the last child, so it must run right after that child is filled and before the
    // parent is sorted. The reference to the dropped cell is dead afterwards.
    if (!AParent.Children.empty() && AParent.Children.back()->ColCount == 0) AParent.Children.pop_back();
  };

  // Item columns, per layer and level, of the code and description slices.
  TSSection* items = ASheet.ItemsSection();
  if (FirstLayer && BodyLayer) {
    // Layer Ids serve as indexes into Layers, and both ends are included.
    for (int k = FirstLayer->Id; k <= BodyLayer->Id; ++k) {
      TSLayer* layer = ASheet.Layers[std::size_t(k)].get();
      // This cell has no parent, so its column count ends here and does not reach a band cell.
      auto layerCell = std::make_unique<TSExcelCell>();
      if (AOptions.ShowSliceHeaders) layerCell->Header = layer->GetCaption();
      if (items && items->GetVisible())
        for (TSLevel* level : layer->Levels)
          for (const auto& group : items->SliceGroups) {
            if (!group->Visible || !group->RightSlice) continue;
            // The sector comes from the group's right slice and serves all slices of the group;
            // addLeaves sorts out which column belongs to which.
            TSSliceSector* sector = group->RightSlice->Sector(level->Id);
            if (!sector || !sector->GetVisible()) continue;
            for (TSSlice* slice : group->Slices) {
              if (!slice->GetVisible() || !IsExcelItemSlice(*slice)) continue;
              TSExcelCell& sliceCell = addSliceCell(*layerCell, *slice, false);
              // Item columns stay even when their display is empty; only band columns follow
              // SkipEmptyDisplays.
              addLeaves(sliceCell, *sector, *slice, TSBandKind::bkItem, false);
              dropIfEmpty(*layerCell);
            }
          }
      layerCell->SortChildren();
      // Added even when the layer has no columns, so that entry 0 is always the first layer and
      // the next ones follow by Id.
      LayerLeaves.emplace_back();
      CollectLeaves(*layerCell, LayerLeaves.back());
      LayerCells.push_back(std::move(layerCell));
    }
  }

  // Band columns at the bottom level.
  TSLevel* bottom = BodyLayer ? BodyLayer->RightLevel() : nullptr;
  // The data band comes first, and the total band joins only in pivot mode. ShownBands keeps this
  // order for the output.
  for (TSBand* band : {ASheet.DataBand, ASheet.PivotMode ? ASheet.TotalBand : nullptr}) {
    if (!band || !band->GetVisible() || !bottom) continue;
    ShownBands.push_back(band->Kind);
    TSExcelCell& bandCell = BandCell(band->Kind);
    for (const auto& section : band->Sections) {
      if (!section->GetVisible()) continue;
      TSExcelCell& sectionCell = TSExcelCell::Create(bandCell);
      if (AOptions.ShowSectionHeaders) sectionCell.Header = section->GetHeader();
      sectionCell.LeftPosition = ExcelCellLeftOf(section->GetBandObjectOption());
      for (const auto& group : section->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        // Band columns are taken from the bottom level alone, the right level of the body layer.
        TSSliceSector* sector = group->RightSlice->Sector(bottom->Id);
        if (!sector || !sector->GetVisible()) continue;
        for (TSSlice* slice : group->Slices) {
          if (!slice->GetVisible()) continue;
          TSExcelCell& sliceCell = addSliceCell(sectionCell, *slice, AOptions.ShowSliceHeaders);
          addLeaves(sliceCell, *sector, *slice, band->Kind, AOptions.SkipEmptyDisplays);
          dropIfEmpty(sectionCell);
        }
      }
      sectionCell.SortChildren();
      dropIfEmpty(bandCell);
    }
    // Sorting must come before the leaves are collected, as the list keeps the order it finds.
    bandCell.SortChildren();
    CollectLeaves(bandCell, BandLeaves[std::size_t(Ord(band->Kind))]);
  }
  if (ASheet.PivotMode && ASheet.DataBand)
    PivotCounts[std::size_t(Ord(TSBandKind::bkData))] = std::max(1, ASheet.DataBand->PivotCount);

  // Pivot header cells: the data band's own columns, one header row each.
  if (ASheet.PivotMode && ASheet.DataBand && ASheet.DataBand->Sector) {
    // Pivot header cells hang under the item band cell for ownership only. They are not added to
    // LeafCounts and so do not widen the output.
    TSExcelCell& itemCell = BandCell(TSBandKind::bkItem);
    for (TSColumn* column : ASheet.DataBand->Sector->VisibleColumns) {
      if (!column->IsDisplayColumn() || !column->GetVisible()) continue;
      TSExcelCell& cell = TSExcelCell::Create(itemCell);
      cell.DisplayColumn = column->GetDisplayColumn();
      // The header spans all data columns of one pivot, so this has to follow the building of the
      // bands.
      cell.ColCount = LeafCount(TSBandKind::bkData);
      if (column->ColumnOption) {
        cell.LeftPosition = column->ColumnOption->LeftPosition;
        cell.TopPosition = column->ColumnOption->TopPosition;
      }
      cell.SetNumberParams();
      PivotHeaderCells.push_back(&cell);
    }
  }
}
