// The row layout of a sheet printout: which rows each layer prints (title, heads, headers,
// pivot, body, totals, grand total), in which slot, made of which sectors and cells, at the
// printout positions the sheet's layout computed for the device.
#include <limits>

#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/systemstrings.h"
#include "printing/report.h"
#include "printing/sheetprintout.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

using LayoutOpt = TSLayerSheetPrintoutFormatOption;
using LayoutRow = TSGridRowKind;
using LayoutBand = TSGridBandKind;
using TSLayoutSector = TSSheetPrintoutSector;

// Upper layer bound for preparing the title row, whose sector belongs to no real layer, so no
// layer count can cut it off.
constexpr int AllLayoutLayers = std::numeric_limits<int>::max();

// Builds the rows of one printout; a pass over the sheet's objects per kind of row.
class TSSheetPrintoutLayout {
 public:
  // The initialisers run in the order the fields are declared: Light reads Items, and Items and
  // DataLeft read S, so the declarations have to keep that order. Without a data band DataLeft is
  // 0.
  explicit TSSheetPrintoutLayout(TSSheetPrintout& ASheetPrintout)
      : P(ASheetPrintout),
        S(*ASheetPrintout.Sheet),
        Style(ASheetPrintout.SheetPrintoutStyleProvider->AcquireSheetPrintoutStyle(TSBandKind::bkItem)),
        Items(S.ItemsSection()),
        Light(Items && Items->SectionOption && Items->SectionOption->ApplyLightAdjustment),
        DataLeft(S.DataBand ? S.DataBand->GetPrintoutLeft() : 0) {
    // Items may be null; ItemGroups then stays empty and LastItemGroup null. Groups without a
    // right slice are dropped here, which lets BuildTotalsRow read RightSlice->Kind without a
    // check.
    if (Items)
      for (const auto& group : Items->SliceGroups)
        if (group->Visible && group->RightSlice) {
          ItemGroups.push_back(group.get());
          const TSSliceKind kind = group->RightSlice->Kind;
          // Overwritten on each match, so the last visible code or description group wins. With
          // groups of kind code, description and some third kind, the description group is kept
          // although the third one stands further right in ItemGroups.
          if (kind == TSSliceKind::slkCode || kind == TSSliceKind::slkDescription) LastItemGroup = group.get();
        }
    // Band 0 is left out because its place is taken by the item sectors, which are created with
    // band id 0. Hidden bands are dropped once here, so later passes test only sections and
    // groups.
    for (std::size_t b = 1; b < S.Bands.size(); ++b)
      if (S.Bands[b]->GetVisible()) DataBands.push_back(S.Bands[b].get());
    // If HeadLayerId is below RootRowLayerId the loop does not run and F stays false, so the
    // body's item sectors keep their own widths.
    for (int k = P.RootRowLayerId; k <= P.HeadLayerId; ++k) F = F || TotalsOnHeads(k);
  }

  void Build() {
    // Has to come first: the builders store their rows through Slot, which indexes this vector
    // without a bounds check. A BodyLayerId of 2 gives the three entries 0 to 2, and each starts
    // with no rows, so a slot nobody fills reads as null.
    P.LayersSheetPrintoutRows.assign(std::size_t(P.BodyLayerId + 1), TSSheetPrintoutRowArray{});
    BuildTitle();
    // Totals on heads are enough to get a head layer its rows, even when the option for printing
    // heads is off.
    for (int k = P.RootRowLayerId; k <= P.HeadLayerId; ++k)
      if (P.LayerHas(k, LayoutOpt::lhspfoPrintHeads) || TotalsOnHeads(k)) BuildHeadLayer(k);
    if (S.PivotMode && S.PivotLevel) BuildPivotRow();
    // A sheet without levels has no body: it prints like one without rows.
    if (!S.Layers.empty()) BuildBodyRows();
    // Stops one before the body layer, which therefore gets no totals row of its own. With root 0
    // and body 2, layers 0 and 1 are looked at.
    for (int k = P.RootRowLayerId; k <= P.BodyLayerId - 1; ++k)
      if (P.LayerHas(k, LayoutOpt::lhspfoPrintTotals)) BuildTotalsRow(k);
    if (P.HasGrandTotal && P.LayerHas(0, LayoutOpt::lhspfoPrintTotals)) BuildGrandTotalRow();
  }

 private:
  // The on-heads option has no effect by itself; the layer must print totals as well.
  bool TotalsOnHeads(int ALayerId) const {
    return P.LayerHas(ALayerId, LayoutOpt::lhspfoPrintTotals) && P.LayerHas(ALayerId, LayoutOpt::lhspfoPrintTotalsOnHeads);
  }
  bool Prints(LayoutRow AKind) const { return P.PrintHeaders[std::size_t(AKind)]; }
  TSLayer& Layer(int AId) const { return *S.Layers[std::size_t(AId)]; }
  TSLevel& Level(int AId) const { return *Layer(AId).RightLevel(); }
  // A sector ending where the data band begins.
  int ToDataBand(int ALeft) const { return DataLeft - ALeft - P.BandSeparatorWidth; }
  // Returns a reference to the stored pointer, so callers assign through it. ALayerId must lie
  // between 0 and BodyLayerId. The slot's kind is only a key and may differ from the kind the row
  // was created with, as for the bottom row of a head layer.
  TSSheetPrintoutRow*& Slot(int ALayerId, LayoutRow AKind) {
    return P.LayersSheetPrintoutRows[std::size_t(ALayerId)][std::size_t(AKind)];
  }
  // Header rows take no separator height, hence the fixed 0.
  TSSheetPrintoutRow& HeaderRow(TSSheetPrintoutRowKind AKind, LayoutRow AGridRowKind) {
    return TSSheetPrintoutHeaderRow::Create(P, AKind, AGridRowKind, 0);
  }
  static int TopPosition(const TSColumn& AColumn) {
    return AColumn.ColumnOption ? AColumn.ColumnOption->TopPosition : 0;
  }
  // Null both when the group has no right slice and when the slice has no sector for the level.
  // Callers skip the group then and leave its place on the row empty.
  static TSSliceSector* RightSector(const TSSliceGroup& AGroup, int ALevelId) {
    return AGroup.RightSlice ? AGroup.RightSlice->Sector(ALevelId) : nullptr;
  }

  // One band-object cell per visible column of ASector; AHeadersOnly keeps the columns
  // whose header shows. Value columns wrap with AValueWrap, the others with AOtherWrap.
  void ColumnCells(TSLayoutSector& ATarget, const TSSector& ASector, bool AHeadersOnly, bool AValueWrap,
                   bool AOtherWrap) {
    for (TSColumn* column : ASector.VisibleColumns) {
      // Leaving out a column does not move the others, since each cell takes its left, width and
      // line from its own column.
      if (AHeadersOnly && !column->GetHeaderVisible()) continue;
      const bool wrap = column->IsDisplayColumn() ? AValueWrap : AOtherWrap;
      TSSheetPrintoutBandObjectCell::Create(ATarget, column, column->GetPrintoutLeft(), column->GetPrintoutWidth(),
                                            TopPosition(*column), wrap);
    }
  }
  // Per visible data band, section and slice group: AVisit(band, section, group).
  template <class TVisit>
  void ForDataSliceGroups(TVisit AVisit) {
    // The order is band, section, group, the same as in DataHeaderSectors. A hidden section takes
    // its groups with it, even those marked visible.
    for (TSBand* band : DataBands)
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        for (const auto& group : section->SliceGroups)
          if (group->Visible) AVisit(*band, *section, *group);
      }
  }
  // The value sectors of a totals or closing row: one per data slice group, at the
  // group's sector for ALevelId, its columns' values unwrapped.
  void DataValueSectors(TSSheetPrintoutRow& ARow, int ALayerId, int ALevelId) {
    // The return inside the lambda skips one group only; the visit goes on with the next.
    ForDataSliceGroups([&](TSBand& ABand, TSSection&, TSSliceGroup& AGroup) {
      TSSliceSector* s = RightSector(AGroup, ALevelId);
      if (!s) return;
      // The position comes from the sector of the level asked for, while the sector is tagged with
      // the layer of the row. The two differ for the grand total, which uses layer 0 but may take
      // its values from the pivot level.
      TSLayoutSector& sector = TSLayoutSector::Create(ARow, ABand.Id, ALayerId, s->GetPrintoutLeft(),
                                                      s->GetPrintoutWidth(), Light, AGroup.RightSlice);
      ColumnCells(sector, *s, false, false, P.MultiLineHeaders);
    });
  }
  // Fills the row-number column of a header row with an empty, styled cell, so the column keeps
  // its look above the numbers that RowNumberIndicator prints.
  void RowNumberLabel(TSSheetPrintoutRow& ARow, int ALayerId, const TSGridCellStyle* AStyle) {
    const TSLayer& layer = Layer(ALayerId);
    TSLayoutSector& sector =
        TSLayoutSector::Create(ARow, 0, ALayerId, layer.PrintoutLeft, layer.PrintoutWidth, false, nullptr);
    TSSheetPrintoutLabelCell::Create(sector, AStyle, layer.PrintoutLeft, layer.PrintoutWidth, 0, QString(), false);
  }
  // The cell holds a pointer to the level and not a number, because the same row is reused for
  // many records. ALight is separate from the Light field: body rows pass Light, while head and
  // totals rows pass false.
  void RowNumberIndicator(TSSheetPrintoutRow& ARow, int ALayerId, const TSGridCellStyle* AStyle, bool ALight) {
    const TSLayer& layer = Layer(ALayerId);
    TSLayoutSector& sector =
        TSLayoutSector::Create(ARow, 0, ALayerId, layer.PrintoutLeft, layer.PrintoutWidth, ALight, nullptr);
    TSSheetPrintoutIndicatorCell::Create(sector, AStyle, layer.PrintoutLeft, layer.PrintoutWidth, 0, &Level(ALayerId));
  }
  // The item sectors of a closing or totals row: one per item slice group (AGroups), the
  // last item slice group's widened to the data band and right-aligned when AToDataBand.
  void ItemValueSectors(TSSheetPrintoutRow& ARow, int ALayerId, const std::vector<TSSliceGroup*>& AGroups,
                        bool AToDataBand) {
    for (TSSliceGroup* group : AGroups) {
      TSSliceSector* s = RightSector(*group, Level(ALayerId).Id);
      if (!s) continue;
      // LastItemGroup is null when there is no code or description group, and then no sector is
      // widened.
      const bool widen = AToDataBand && group == LastItemGroup;
      const int left = s->GetPrintoutLeft();
      // With the data band at 500, a separator of 10 and a sector starting at 120, the widened
      // sector is 500 - 120 - 10 = 370 wide and ends at 490, one separator before the data band.
      TSLayoutSector& sector =
          TSLayoutSector::Create(ARow, 0, ALayerId, left, widen ? ToDataBand(left) : s->GetPrintoutWidth(), Light, nullptr);
      ColumnCells(sector, *s, false, P.MultiLineCells, P.MultiLineCells);
      // Comes after the cells are created and the width is final, as at the other AlignRight
      // calls.
      if (widen) sector.AlignRight();
    }
  }

  void BuildTitle() {
    if (!P.PrintTitle) return;
    TSSheetPrintoutRow& row = HeaderRow(TSSheetPrintoutRowKind::sprkHead, LayoutRow::grkSectionHeader);
    P.TitleSheetPrintoutRow = &row;
    // Band and layer are -1 since the title belongs to neither. It starts at the left edge and
    // takes the whole title width.
    TSLayoutSector& sector = TSLayoutSector::Create(row, -1, -1, 0, P.TitleWidth, false, nullptr);
    TSSheetPrintoutLabelCell::Create(sector, Style.TitleGridCellStyle(), 0, P.TitleWidth, 0,
                                     P.Report ? P.Report->Title() : QString(), false);
    // The title is prepared at once, unlike the other rows built here, because the next line needs
    // its measured height.
    row.Prepare(true, -1, AllLayoutLayers);
    // One and a half times the title's height, with the fraction cut off: a height of 21 gives 31.
    P.TitleSeparatorHeight = qint32(row.GetHeight() * 1.5);
  }

  // Builds up to three header rows and one bottom row for head layer k. The bottom row is created
  // in every case and carries the layer's item values. With totals on heads it also carries the
  // data totals, and the header rows get the data bands' headers, so the layer reads as a table of
  // its own.
  void BuildHeadLayer(int k) {
    const bool toh = TotalsOnHeads(k);
    const bool rowNumbers = P.LayerHas(k, LayoutOpt::lhspfoPrintRowNumbers);
    TSLevel& level = Level(k);
    TSSheetPrintoutRow* sectionRow = nullptr;
    TSSheetPrintoutRow* sliceRow = nullptr;
    TSSheetPrintoutRow* columnRow = nullptr;
    // Section headers concern data bands only, so a layer without totals on its heads has no use
    // for this row.
    if (Prints(LayoutRow::grkSectionHeader) && toh)
      sectionRow = Slot(k, LayoutRow::grkSectionHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkSectionHeader);

    const bool itemSlices = P.LayerHas(k, LayoutOpt::lhspfoPrintItemSliceHeaders);
    // Two independent reasons can create the row: the layer's own item header, or the data slice
    // headers above totals. Which of them applied is checked again before the data headers are
    // added.
    if (itemSlices || (Prints(LayoutRow::grkSliceHeader) && toh)) {
      sliceRow = Slot(k, LayoutRow::grkSliceHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkHead, LayoutRow::grkSliceHeader);
      if (itemSlices) {
        if (rowNumbers) RowNumberLabel(*sliceRow, k, Style.HeadGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkSliceHeader));
        // With totals on heads the sector reaches to the data band, but the label cell below keeps
        // the level's own width; AlignRight then deals with the difference.
        TSLayoutSector& sector = TSLayoutSector::Create(*sliceRow, 0, k, level.PrintoutLeft,
                                                        toh ? ToDataBand(level.PrintoutLeft) : level.PrintoutWidth,
                                                        Light, nullptr);
        TSSheetPrintoutLabelCell::Create(sector, Style.HeadGridCellStyle(LayoutBand::gbkItem, LayoutRow::grkSliceHeader),
                                         level.PrintoutLeft, level.PrintoutWidth, 0, Layer(k).Description(), false);
        if (toh) sector.AlignRight();
      }
    }

    const bool itemColumns = P.LayerHas(k, LayoutOpt::lhspfoPrintItemColumnHeaders);
    // Same double reason as for the slice row: item column headers of the layer, or data column
    // headers above totals.
    if (itemColumns || (Prints(LayoutRow::grkColumnHeader) && toh)) {
      columnRow = Slot(k, LayoutRow::grkColumnHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkHead, LayoutRow::grkColumnHeader);
      if (itemColumns) {
        if (rowNumbers)
          RowNumberLabel(*columnRow, k, Style.HeadGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkColumnHeader));
        for (TSSliceGroup* group : ItemGroups) {
          TSSliceSector* s = RightSector(*group, level.Id);
          if (!s) continue;
          // Matches the widening ItemValueSectors does in the bottom row, so a header stays over
          // its values.
          const bool widen = toh && group == LastItemGroup;
          const int left = s->GetPrintoutLeft();
          TSLayoutSector& sector = TSLayoutSector::Create(
              *columnRow, 0, k, left, widen ? ToDataBand(left) : s->GetPrintoutWidth(), Light, nullptr);
          ColumnCells(sector, *s, true, P.MultiLineHeaders, P.MultiLineHeaders);
          if (widen) sector.AlignRight();
        }
      }
    }

    // sliceRow or columnRow may exist only for the item headers. Passing null for a kind that
    // Prints refuses keeps data headers out of such a row.
    if (toh && (sectionRow || Prints(LayoutRow::grkSliceHeader) || Prints(LayoutRow::grkColumnHeader)))
      DataHeaderSectors(k, sectionRow, Prints(LayoutRow::grkSliceHeader) ? sliceRow : nullptr,
                        Prints(LayoutRow::grkColumnHeader) ? columnRow : nullptr);

    const TSGridCellStyle* separatorStyle = Style.HeadGridCellStyle(LayoutBand::gbkItem, LayoutRow::grkSliceHeader);
    // The separator is one line of the slice header's font, or 0 when the style or its painter is
    // missing.
    const int separator =
        separatorStyle && separatorStyle->Painter() ? separatorStyle->Painter()->GridFont->FontHeight() : 0;
    // Created with kind grkTop but stored under grkBottom, so the slot's key does not tell the
    // row's own kind. The grkTop slot of the layer is left to BuildTotalsRow.
    TSSheetPrintoutRow& bottom = TSSheetPrintoutRow::Create(
        P, toh ? TSSheetPrintoutRowKind::sprkTotal : TSSheetPrintoutRowKind::sprkHead, LayoutRow::grkTop, separator);
    Slot(k, LayoutRow::grkBottom) = &bottom;
    if (rowNumbers)
      RowNumberIndicator(bottom, k,
                         toh ? Style.DisplayGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkTop)
                             : Style.HeadGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkTop),
                         false);
    // The last code or description group is widened only when data totals follow on the same row.
    ItemValueSectors(bottom, k, ItemGroups, toh);
    if (toh) DataValueSectors(bottom, k, level.Id);
  }

  // The data bands' section, slice and column headers of the rows given (any may be
  // missing), for ALayerId; slices and columns come from the body layer's sectors.
  void DataHeaderSectors(int ALayerId, TSSheetPrintoutRow* ASectionRow, TSSheetPrintoutRow* ASliceRow,
                         TSSheetPrintoutRow* AColumnRow) {
    // Left and width come from the body level even when the headers are for a head layer, so a
    // head's data headers stand at the same place as those of the body.
    const int bodyLevelId = Level(P.BodyLayerId).Id;
    for (TSBand* band : DataBands)
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        if (ASectionRow) {
          TSLayoutSector& sector = TSLayoutSector::Create(*ASectionRow, band->Id, ALayerId, section->GetPrintoutLeft(),
                                                          section->GetPrintoutWidth(), Light, nullptr);
          TSSheetPrintoutBandObjectCell::Create(sector, section.get(), section->GetPrintoutLeft(),
                                                section->GetPrintoutWidth(), 0, P.MultiLineHeaders);
        }
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible) continue;
          TSSliceSector* s = RightSector(*group, bodyLevelId);
          if (!s) continue;
          const int left = s->GetPrintoutLeft();
          const int width = s->GetPrintoutWidth();
          // The sector is created even if every slice header in the group is hidden; it then
          // simply has no cells.
          if (ASliceRow) {
            TSLayoutSector& sector = TSLayoutSector::Create(*ASliceRow, band->Id, ALayerId, left, width, Light, nullptr);
            // A slice whose header is hidden keeps its line, so the following ones keep theirs.
            for (std::size_t i = 0; i < group->Slices.size(); ++i)
              if (group->Slices[i]->GetHeaderVisible())
                TSSheetPrintoutBandObjectCell::Create(sector, group->Slices[i], left, width, int(i), P.MultiLineHeaders);
          }
          if (AColumnRow) {
            // Tagged with the body layer and the group's right slice, unlike the section and slice
            // sectors above, which carry ALayerId and no slice.
            TSLayoutSector& sector =
                TSLayoutSector::Create(*AColumnRow, band->Id, P.BodyLayerId, left, width, Light, group->RightSlice);
            ColumnCells(sector, *s, true, P.MultiLineHeaders, P.MultiLineHeaders);
          }
        }
      }
  }

  // The pivot row has one sector for the data band, with the columns of the band's own sector, and
  // one for the total band. Either band may be missing.
  void BuildPivotRow() {
    TSLevel& pivot = *S.PivotLevel;
    TSSheetPrintoutRow& row = TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkPivot, 0);
    P.PivotSheetPrintoutRow = &row;
    // Stored under grkTop although the row's kind is grkPivot. PivotSheetPrintoutRow gives direct
    // access to it without knowing the pivot level's layer.
    Slot(pivot.Layer->Id, LayoutRow::grkTop) = &row;
    if (TSBand* data = S.DataBand) {
      TSLayoutSector& sector = TSLayoutSector::Create(row, data->Id, pivot.Layer->Id, data->GetPrintoutLeft(),
                                                      data->GetPrintoutWidth(), Light, nullptr);
      // A data band without a sector leaves an empty sector on the row.
      if (data->Sector) ColumnCells(sector, *data->Sector, false, P.MultiLineCells, P.MultiLineHeaders);
    }
    if (TSBand* total = S.TotalBand) {
      TSLayoutSector& sector = TSLayoutSector::Create(row, total->Id, pivot.Layer->Id, total->GetPrintoutLeft(),
                                                      total->GetPrintoutWidth(), Light, nullptr);
      TSSheetPrintoutBandCell::Create(sector, total, total->GetPrintoutLeft(), total->GetPrintoutWidth(), 0, false);
    }
  }

  // Creates the body's header rows and the body row, fills them with the item side layer by layer,
  // widens the last item sector if needed and adds the data side last. The widening relies on that
  // order.
  void BuildBodyRows() {
    const int body = P.BodyLayerId;
    // No local pointer is kept: BodyDataSectors reads the slot again and finds null there if the
    // row was not created.
    if (Prints(LayoutRow::grkSectionHeader))
      Slot(body, LayoutRow::grkSectionHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkSectionHeader);
    TSSheetPrintoutRow* sliceRow = nullptr;
    TSSheetPrintoutRow* columnRow = nullptr;
    if (Prints(LayoutRow::grkSliceHeader))
      sliceRow = Slot(body, LayoutRow::grkSliceHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkSliceHeader);
    if (Prints(LayoutRow::grkColumnHeader))
      columnRow = Slot(body, LayoutRow::grkColumnHeader) = &HeaderRow(TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkColumnHeader);
    TSSheetPrintoutRow& bodyRow =
        TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkBody, LayoutRow::grkBottom, P.RowSeparatorHeight);
    P.BodySheetPrintoutRow = Slot(body, LayoutRow::grkBottom) = &bodyRow;

    // Layers up to HeadLayerId have rows of their own from BuildHeadLayer, so the body starts
    // after them. With root 0, head 1 and body 3 it covers layers 2 and 3, side by side on the
    // same rows.
    for (int k = qMax(P.RootRowLayerId, P.HeadLayerId + 1); k <= body; ++k) {
      const bool rowNumbers = P.LayerHas(k, LayoutOpt::lhspfoPrintRowNumbers);
      // False when the column header row does not exist, so the uses of columnRow guarded by ch
      // need no null check.
      const bool ch = columnRow && P.LayerHas(k, LayoutOpt::lhspfoPrintItemColumnHeaders);
      TSLevel& level = Level(k);
      if (sliceRow && P.LayerHas(k, LayoutOpt::lhspfoPrintItemSliceHeaders)) {
        if (rowNumbers) RowNumberLabel(*sliceRow, k, Style.LabelGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkSliceHeader));
        // Only the innermost layer borders the data band, so only its slice header is stretched.
        // The column and body rows are treated after the loop.
        const bool widen = F && k == body;
        TSLayoutSector& sector = TSLayoutSector::Create(
            *sliceRow, 0, k, level.PrintoutLeft, widen ? ToDataBand(level.PrintoutLeft) : level.PrintoutWidth, Light,
            nullptr);
        TSSheetPrintoutLabelCell::Create(sector, Style.LabelGridCellStyle(LayoutBand::gbkItem, LayoutRow::grkSliceHeader),
                                         level.PrintoutLeft, level.PrintoutWidth, 0, Layer(k).Description(),
                                         P.MultiLineHeaders);
        if (widen) sector.AlignRight();
      }
      if (rowNumbers) {
        if (ch) RowNumberLabel(*columnRow, k, Style.LabelGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkColumnHeader));
        RowNumberIndicator(bodyRow, k, Style.DisplayGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkBottom), Light);
      }
      // With the item section missing or hidden, the layer still gets its slice header and row
      // number from above, but no item columns.
      if (!Items || !Items->GetVisible()) continue;
      for (TSSliceGroup* group : ItemGroups) {
        TSSliceSector* s = RightSector(*group, level.Id);
        if (!s) continue;
        if (ch) {
          TSLayoutSector& sector = TSLayoutSector::Create(*columnRow, 0, k, s->GetPrintoutLeft(), s->GetPrintoutWidth(),
                                                          Light, group->RightSlice);
          ColumnCells(sector, *s, true, P.MultiLineHeaders, P.MultiLineHeaders);
        }
        // The body sector is made whether or not column headers print. It takes left and width
        // from the same sector as the header, which keeps the two aligned.
        TSLayoutSector& sector = TSLayoutSector::Create(bodyRow, 0, k, s->GetPrintoutLeft(), s->GetPrintoutWidth(),
                                                        Light, group->RightSlice);
        ColumnCells(sector, *s, false, P.MultiLineCells, P.MultiLineHeaders);
      }
    }
    // Runs before the data sectors are added; after that the last sector of a row would belong to
    // a data band and the wrong one would be stretched. The slice row is not in the list because
    // its sector was widened when it was created.
    if (F) {
      for (TSSheetPrintoutRow* row : {columnRow, &bodyRow}) {
        if (!row) continue;
        for (auto it = row->SheetPrintoutSectors.rbegin(); it != row->SheetPrintoutSectors.rend(); ++it) {
          // Goes backwards past sectors that got no cells, for instance a group whose column
          // headers are all hidden. Stretching one of those would leave the last visible header
          // where it was.
          if ((*it)->SheetPrintoutCells.empty()) continue;
          (*it)->FWidth = ToDataBand((*it)->FLeft);
          (*it)->AlignRight();
          // One sector per row is enough; going on would stretch earlier sectors over their
          // neighbours.
          break;
        }
      }
    }
    BodyDataSectors(sliceRow, columnRow, bodyRow);
  }

  void BodyDataSectors(TSSheetPrintoutRow* ASliceRow, TSSheetPrintoutRow* AColumnRow, TSSheetPrintoutRow& ABodyRow) {
    const int body = P.BodyLayerId;
    const int bodyLevelId = Level(body).Id;
    TSSheetPrintoutRow* sectionRow = Slot(body, LayoutRow::grkSectionHeader);
    DataHeaderSectors(body, sectionRow, ASliceRow, AColumnRow);
    // Uses the same body level sectors as the headers, so values and headers share left edge and
    // width.
    ForDataSliceGroups([&](TSBand& ABand, TSSection&, TSSliceGroup& AGroup) {
      TSSliceSector* s = RightSector(AGroup, bodyLevelId);
      if (!s) return;
      TSLayoutSector& sector = TSLayoutSector::Create(ABodyRow, ABand.Id, body, s->GetPrintoutLeft(),
                                                      s->GetPrintoutWidth(), Light, AGroup.RightSlice);
      ColumnCells(sector, *s, false, P.MultiLineCells, P.MultiLineHeaders);
    });
  }

  // The totals row of layer k has its row number, then either the layer's code and description
  // values or a single total label, then the data totals at the layer's level.
  void BuildTotalsRow(int k) {
    TSSheetPrintoutRow& row = TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkTotal, LayoutRow::grkTop, 0);
    Slot(k, LayoutRow::grkTop) = &row;
    TSLevel& level = Level(k);
    if (P.LayerHas(k, LayoutOpt::lhspfoPrintRowNumbers))
      RowNumberIndicator(row, k, Style.DisplayGridCellStyle(LayoutBand::gbkIndicator, LayoutRow::grkTop), false);
    if (P.LayerHas(k, LayoutOpt::lhspfoPrintItemsOnTotals)) {
      std::vector<TSSliceGroup*> groups;
      for (TSSliceGroup* group : ItemGroups) {
        // The same test as in the constructor, so LastItemGroup is the last entry of groups
        // whenever groups is not empty. The stretch asked for below thus falls on the rightmost
        // entry.
        const TSSliceKind kind = group->RightSlice->Kind;
        if (kind == TSSliceKind::slkCode || kind == TSSliceKind::slkDescription) groups.push_back(group);
      }
      ItemValueSectors(row, k, groups, true);
    } else {
      // Without item values one label covers the space from the level's left edge to the data
      // band. Sector and cell have the same width here, so no AlignRight is needed.
      const int width = ToDataBand(level.PrintoutLeft);
      TSLayoutSector& sector = TSLayoutSector::Create(row, 0, k, level.PrintoutLeft, width, Light, nullptr);
      TSSheetPrintoutLabelCell::Create(sector, Style.DisplayGridCellStyle(LayoutBand::gbkItem, LayoutRow::grkTop),
                                       level.PrintoutLeft, width, 0,
                                       SystemString(SheetSystemStrings(S.ItemBand), TSSystemStringKind::sskBandTotal),
                                       false);
    }
    DataValueSectors(row, k, level.Id);
  }

  void BuildGrandTotalRow() {
    // Tied to layer 0 and stored under its grkTotals slot, so it does not clash with that layer's
    // own totals row under grkTop.
    TSSheetPrintoutRow& row = TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkTotal, LayoutRow::grkTotals, 0);
    Slot(0, LayoutRow::grkTotals) = &row;
    // Starts at 0 and covers the full DataLeft, because the grand total belongs to no single
    // level. Unlike ToDataBand, this does not subtract the band separator.
    TSLayoutSector& sector = TSLayoutSector::Create(row, 0, 0, 0, DataLeft, Light, nullptr);
    TSSheetPrintoutLabelCell::Create(
        sector, Style.DisplayGridCellStyle(LayoutBand::gbkItem, LayoutRow::grkTotals), 0, DataLeft, 0,
        SystemString(SheetSystemStrings(S.ItemBand), TSSystemStringKind::sskLabelGrandTotal), false);
    // In pivot mode the values come from the pivot level's sectors, otherwise from those of level
    // id 0. Groups without such a sector are left blank.
    DataValueSectors(row, 0, S.PivotMode && S.PivotLevel ? S.PivotLevel->Id : 0);
  }

  // P and S are references into the printout being built, so a layout must not outlive it.
  TSSheetPrintout& P;
  TSSheet& S;
  TSSheetPrintoutStyle& Style;
  TSSection* Items;
  const bool Light;
  const int DataLeft;
  // Visible item groups that have a right slice, in section order.
  std::vector<TSSliceGroup*> ItemGroups;
  TSSliceGroup* LastItemGroup = nullptr;
  std::vector<TSBand*> DataBands;
  // Some head layer prints totals on its heads.
  bool F = false;
};

}  // namespace

// The layout object is a temporary that lives for this one call. The rows are created against the
// printout and stay reachable through its slots and row pointers afterwards.
void TSSheetPrintout::CreateSheetPrintoutRows() { TSSheetPrintoutLayout(*this).Build(); }
