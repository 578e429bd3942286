// The rows a chart printout prints above its graphs: the title, the head rows of the head
// layers, and the slice-header, column-header and body rows of the layers between the
// heads and the graph. Which layers print a graph is decided here too.
#include <limits>

#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/textmeasure.h"
#include "printing/chartprintout.h"
#include "printing/chartreport.h"
#include "printing/sheetprintoutcells.h"
#include "printing/sheetprintoutrows.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

using ChartRowsOpt = TSLayerSheetPrintoutFormatOption;
using ChartRowsBand = TSGridBandKind;
using ChartRowsKind = TSGridRowKind;

// As the largest int, this is a bound that no layer id can exceed, so the calls to Prepare need
// not know how many layers the printout has.
constexpr int ChartRowsAllLayers = std::numeric_limits<int>::max();

// Works on one printout through references, so the printout, its sheet and its first style must
// outlive the builder. Rows are made by the Create functions, which answer references; the builder
// files just their addresses in the printout's slots and in the title and body row pointers.
class TSChartPrintoutRowsBuilder {
 public:
  // The initializers build on each other in the order the fields are declared: Items reads S, and
  // Light reads Items. Moving the fields would read them before they are set. A sheet without an
  // items section leaves Items null and Light false.
  explicit TSChartPrintoutRowsBuilder(TSChartPrintout& APrintout)
      : P(APrintout),
        S(*APrintout.Sheet),
        Style(*APrintout.SheetPrintoutStyleProvider->SheetPrintoutStyles[0]),
        Items(S.ItemsSection()),
        Light(Items && Items->SectionOption && Items->SectionOption->ApplyLightAdjustment) {}

  // The slot table is emptied and sized first because the later steps index it without a check. It
  // holds one entry per layer id from 0, so a BodyLayerId of 3 gives four entries, and slots for
  // which no row is made stay null.
  void Build() {
    P.ItemsOffset = 0;
    P.LayersSheetPrintoutRows.assign(std::size_t(P.BodyLayerId + 1), TSSheetPrintoutRowArray{});
    SetGraphLayers();
    if (P.PrintTitle) BuildTitle();
    if (P.PrintHigherLevels) {
      // The smaller of the two ids ends the loop, so a head layer id beyond the body layer never
      // indexes past the slot table: with HeadLayerId 5 and BodyLayerId 3 it stops at 3.
      for (int i = P.RootRowLayerId; i <= qMin(P.HeadLayerId, P.BodyLayerId); ++i) BuildHeadLayer(i);
      BuildBodyLevelRows();
    }
    // Header rows are prepared only now, when the head layers and the layers between have added
    // their cells. Null slots are passed over. The title row is in no slot and the grkBottom rows
    // are not in the list, so neither is prepared here.
    for (auto& rows : P.LayersSheetPrintoutRows)
      for (ChartRowsKind kind : {ChartRowsKind::grkSectionHeader, ChartRowsKind::grkSliceHeader,
                                 ChartRowsKind::grkColumnHeader})
        if (TSSheetPrintoutRow* row = rows[std::size_t(Ord(kind))]) row->Prepare(true, -1, ChartRowsAllLayers);
  }

 private:
  TSChartPrintout& P;
  TSSheet& S;
  const TSSheetPrintoutStyle& Style;
  TSSection* Items;
  bool Light;

  TSLayer& Layer(int AId) const { return *S.Layers[std::size_t(AId)]; }
  // The layer's right level is dereferenced unchecked, so every layer handed to the builder's row
  // methods must have one.
  TSLevel& Level(int AId) const { return *Layer(AId).RightLevel(); }
  bool RowNumbers(int AId) const { return P.LayerHas(AId, ChartRowsOpt::lhspfoPrintRowNumbers); }
  // Answers the pointer itself by reference, so that callers can assign a row to it. The reference
  // holds only while the slot table keeps its size.
  TSSheetPrintoutRow*& Slot(int ALayerId, ChartRowsKind AKind) {
    return P.LayersSheetPrintoutRows[std::size_t(ALayerId)][std::size_t(Ord(AKind))];
  }
  // A column without options of its own sits at the top of its row, at position 0.
  static int ColumnTop(const TSColumn& AColumn) { return AColumn.ColumnOption ? AColumn.ColumnOption->TopPosition : 0; }

  // A layer prints its graph unless the user turned the layer's totals off.
  void SetGraphLayers() {
    const auto* report = P.ChartReport();
    // The report's per-layer flags count only if its custom options contain this option; otherwise
    // every layer from the root row layer to the body layer prints a graph.
    const bool custom = report->CustomLayerSheetPrintoutFormatOptions.Contains(ChartRowsOpt::lhspfoPrintTotals);
    // The flags only ever grow here, so entries already present keep their other options.
    if (P.LayersFlags.size() < std::size_t(P.BodyLayerId + 1)) P.LayersFlags.resize(std::size_t(P.BodyLayerId + 1));
    for (int i = P.RootRowLayerId; i <= P.BodyLayerId; ++i) {
      const bool graph = !custom || report->LayerFlag(ChartRowsOpt::lhspfoPrintTotals, i);
      TSLayerSheetPrintoutFormatOptions& flags = P.LayersFlags[std::size_t(i)];
      // The option is set or cleared explicitly, because an entry may still carry the choice of an
      // earlier run.
      graph ? flags.Include(ChartRowsOpt::lhspfoPrintTotals) : flags.Exclude(ChartRowsOpt::lhspfoPrintTotals);
    }
  }

  // The item slices whose sectors print: those of code and description slice groups.
  template <typename F>
  void ForEachSlice(int ALevelId, F AVisit) {
    // Without an items section nothing is visited: the rows are still made, but they get no column
    // cells.
    if (!Items) return;
    for (const auto& group : Items->SliceGroups) {
      if (!group->Visible || !group->RightSlice) continue;
      TSSlice& slice = *group->RightSlice;
      if (slice.Kind != TSSliceKind::slkCode && slice.Kind != TSSliceKind::slkDescription) continue;
      // A slice may have no sector for this level, or a hidden one; either way the visitor is not
      // called, so it can rely on a visible sector.
      if (TSSliceSector* sector = slice.Sector(ALevelId); sector && sector->GetVisible()) AVisit(slice, *sector);
    }
  }

  TSSheetPrintoutSector& LayerSector(TSSheetPrintoutRow& ARow, int ALayerId, int ALeft, int AWidth, bool ALight,
                                     TSSlice* ASlice = nullptr) {
    return TSSheetPrintoutSector::Create(ARow, 0, ALayerId, ALeft, AWidth, ALight, ASlice);
  }

  // Puts a cell without text in a header row, over the same left and width that RowNumberIndicator
  // uses for the layer, so header and number cells line up.
  void RowNumberLabel(TSSheetPrintoutRow& ARow, int AId, const TSGridCellStyle* AStyle) {
    const TSLayer& layer = Layer(AId);
    TSSheetPrintoutSector& sector = LayerSector(ARow, AId, layer.PrintoutLeft, layer.PrintoutWidth, false);
    TSSheetPrintoutLabelCell::Create(sector, AStyle, layer.PrintoutLeft, layer.PrintoutWidth, 0, QString(), false);
  }

  // The cell receives the level instead of a text, unlike the empty label that the header rows get
  // in this place.
  void RowNumberIndicator(TSSheetPrintoutRow& ARow, int AId, const TSGridCellStyle* AStyle) {
    const TSLayer& layer = Layer(AId);
    TSSheetPrintoutSector& sector = LayerSector(ARow, AId, layer.PrintoutLeft, layer.PrintoutWidth, false);
    TSSheetPrintoutIndicatorCell::Create(sector, AStyle, layer.PrintoutLeft, layer.PrintoutWidth, 0, &Level(AId));
  }

  // The text is the layer's description, but the extent is that of its level; the row number cells
  // take the layer's own extent instead.
  void LevelCaption(TSSheetPrintoutRow& ARow, int AId, const TSGridCellStyle* AStyle, bool ALight, bool AWrap) {
    const TSLevel& level = Level(AId);
    TSSheetPrintoutSector& sector = LayerSector(ARow, AId, level.PrintoutLeft, level.PrintoutWidth, ALight);
    TSSheetPrintoutLabelCell::Create(sector, AStyle, level.PrintoutLeft, level.PrintoutWidth, 0, Layer(AId).Description(),
                                     AWrap);
  }

  // The title belongs to no layer, hence the ids of -1, and spans TitleWidth from the left edge.
  // Without a report the row is still made, with an empty text.
  void BuildTitle() {
    TSSheetPrintoutRow& row =
        TSSheetPrintoutHeaderRow::Create(P, TSSheetPrintoutRowKind::sprkHead, ChartRowsKind::grkSectionHeader, 0);
    P.TitleSheetPrintoutRow = &row;
    TSSheetPrintoutSector& sector = TSSheetPrintoutSector::Create(row, -1, -1, 0, P.TitleWidth, false, nullptr);
    TSSheetPrintoutLabelCell::Create(sector, Style.TitleGridCellStyle(), 0, P.TitleWidth, 0,
                                     P.Report ? P.Report->Title() : QString(), false);
    // The height read below depends on this call, so the row must be prepared after its cell is
    // made and before the separator is worked out.
    row.Prepare(true, -1, ChartRowsAllLayers);
    // One and a half title heights, cut to whole pixels: a height of 33 gives 49.
    P.TitleSeparatorHeight = qint32(row.GetHeight() * 1.5);
  }

  // Each head layer gets rows of its own: a slice header and a column header if its options ask
  // for them, then always the row with the layer's values. All three take their horizontal
  // positions from the same layer, level and columns, which keeps them aligned.
  void BuildHeadLayer(int AId) {
    const TSLevel& level = Level(AId);
    if (P.LayerHas(AId, ChartRowsOpt::lhspfoPrintItemSliceHeaders)) {
      TSSheetPrintoutRow& row =
          TSSheetPrintoutHeaderRow::Create(P, TSSheetPrintoutRowKind::sprkHead, ChartRowsKind::grkSliceHeader, 0);
      Slot(AId, ChartRowsKind::grkSliceHeader) = &row;
      if (RowNumbers(AId))
        RowNumberLabel(row, AId, Style.HeadGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkSliceHeader));
      LevelCaption(row, AId, Style.HeadGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkSliceHeader), false,
                   false);
    }
    if (P.LayerHas(AId, ChartRowsOpt::lhspfoPrintItemColumnHeaders)) {
      TSSheetPrintoutRow& row =
          TSSheetPrintoutHeaderRow::Create(P, TSSheetPrintoutRowKind::sprkHead, ChartRowsKind::grkColumnHeader, 0);
      Slot(AId, ChartRowsKind::grkColumnHeader) = &row;
      if (RowNumbers(AId))
        RowNumberLabel(row, AId, Style.HeadGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkColumnHeader));
      const TSGridCellStyle* header = Style.HeadGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkColumnHeader);
      // ForEachSlice calls the visitor before it returns, so capturing the local row and style by
      // reference holds. The same goes for the other visitors here.
      ForEachSlice(level.Id, [&](TSSlice& ASlice, TSSliceSector& ASector) {
        TSSheetPrintoutSector& sector =
            LayerSector(row, AId, ASector.GetPrintoutLeft(), ASector.GetPrintoutWidth(), Light, &ASlice);
        for (TSColumn* column : ASector.VisibleColumns)
          TSSheetPrintoutLabelCell::Create(sector, header, column->GetPrintoutLeft(), column->GetPrintoutWidth(),
                                           ColumnTop(*column), column->GetHeader(), P.MultiLineHeaders);
      });
    }
    const TSGridCellStyle* top = Style.HeadGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkSliceHeader);
    // The gap of a head row is the font height of the slice-header style. If the style, its
    // painter or its font is absent, the gap is 0.
    const int separator = top && top->Painter() && top->Painter()->GridFont ? top->Painter()->GridFont->FontHeight() : 0;
    TSSheetPrintoutRow& row =
        TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkHead, ChartRowsKind(0), separator);
    // The slot, not the kind the row was created with, marks this as the layer's bottom row; code
    // that looks for it has to go through the slot.
    Slot(AId, ChartRowsKind::grkBottom) = &row;
    if (RowNumbers(AId))
      RowNumberIndicator(row, AId, Style.HeadGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkTop));
    const TSGridCellStyle* label = Style.LabelGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkTop);
    ForEachSlice(level.Id, [&](TSSlice& ASlice, TSSliceSector& ASector) {
      TSSheetPrintoutSector& sector =
          LayerSector(row, AId, ASector.GetPrintoutLeft(), ASector.GetPrintoutWidth(), Light, &ASlice);
      for (TSColumn* column : ASector.VisibleColumns) {
        // A display column prints through a cell bound to the column itself; any other column has
        // just its header to show, so it becomes a label.
        if (column->IsDisplayColumn())
          TSSheetPrintoutBandObjectCell::Create(sector, column, column->GetPrintoutLeft(), column->GetPrintoutWidth(),
                                                ColumnTop(*column), false);
        else
          TSSheetPrintoutLabelCell::Create(sector, label, column->GetPrintoutLeft(), column->GetPrintoutWidth(),
                                           ColumnTop(*column), column->GetHeader(), false);
      }
    });
  }

  // Unlike the head layers, the layers between the heads and the graph share one set of rows,
  // filed under the body layer. With root 0, HeadLayerId 0 and BodyLayerId 3, layers 1 and 2 both
  // add their cells to the same slice header, column header and body row.
  void BuildBodyLevelRows() {
    const int body = P.BodyLayerId;
    TSSheetPrintoutRow* sliceHeader = nullptr;
    TSSheetPrintoutRow* columnHeader = nullptr;
    // Each header row is made only if its entry in PrintHeaders is set; otherwise its pointer
    // stays null, and the loop below tests that pointer before adding cells.
    if (P.PrintHeaders[1]) {
      sliceHeader =
          &TSSheetPrintoutHeaderRow::Create(P, TSSheetPrintoutRowKind::sprkBody, ChartRowsKind::grkSliceHeader, 0);
      Slot(body, ChartRowsKind::grkSliceHeader) = sliceHeader;
    }
    if (P.PrintHeaders[2]) {
      columnHeader =
          &TSSheetPrintoutHeaderRow::Create(P, TSSheetPrintoutRowKind::sprkBody, ChartRowsKind::grkColumnHeader, 0);
      Slot(body, ChartRowsKind::grkColumnHeader) = columnHeader;
    }
    TSSheetPrintoutRow& bodyRow =
        TSSheetPrintoutRow::Create(P, TSSheetPrintoutRowKind::sprkBody, ChartRowsKind::grkBottom, P.RowSeparatorHeight);
    // The body row is made even if no layer lies between the heads and the graph, so this pointer
    // and the body layer's grkBottom slot always name the same row.
    P.BodySheetPrintoutRow = &bodyRow;
    Slot(body, ChartRowsKind::grkBottom) = &bodyRow;
    // Starting at the later of the two ids covers a printout without head layers: HeadLayerId -1
    // with root 0 starts at 0. The body layer is left out because its content is the graph.
    for (int i = qMax(P.RootRowLayerId, P.HeadLayerId + 1); i <= body - 1; ++i) {
      if (sliceHeader) {
        if (RowNumbers(i))
          RowNumberLabel(*sliceHeader, i, Style.LabelGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkSliceHeader));
        LevelCaption(*sliceHeader, i, Style.LabelGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkSliceHeader), Light,
                     P.MultiLineHeaders);
      }
      const TSLevel& level = Level(i);
      ForEachSlice(level.Id, [&](TSSlice& ASlice, TSSliceSector& ASector) {
        if (RowNumbers(i)) {
          if (columnHeader)
            RowNumberLabel(*columnHeader, i,
                           Style.LabelGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkColumnHeader));
          RowNumberIndicator(bodyRow, i, Style.DisplayGridCellStyle(ChartRowsBand::gbkIndicator, ChartRowsKind::grkBottom));
        }
        // Header and body sectors take the same left and width, which keeps a column's header
        // above its value. Without a column header row the pointer is null and only the body
        // sector is filled.
        TSSheetPrintoutSector* headerSector =
            columnHeader ? &LayerSector(*columnHeader, i, ASector.GetPrintoutLeft(), ASector.GetPrintoutWidth(), Light, &ASlice)
                         : nullptr;
        TSSheetPrintoutSector& bodySector =
            LayerSector(bodyRow, i, ASector.GetPrintoutLeft(), ASector.GetPrintoutWidth(), Light);
        for (TSColumn* column : ASector.VisibleColumns) {
          const int left = column->GetPrintoutLeft();
          const int width = column->GetPrintoutWidth();
          // A column with a hidden header loses only this cell; its body cell is still made below.
          if (headerSector && column->GetHeaderVisible())
            TSSheetPrintoutLabelCell::Create(*headerSector,
                                             Style.LabelGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkColumnHeader),
                                             left, width, ColumnTop(*column), column->GetHeader(), P.MultiLineHeaders);
          // Values wrap according to MultiLineCells, while labels that stand in for a value follow
          // MultiLineHeaders. In the head layers' value rows neither wraps.
          if (column->IsDisplayColumn())
            TSSheetPrintoutBandObjectCell::Create(bodySector, column, left, width, ColumnTop(*column), P.MultiLineCells);
          else
            TSSheetPrintoutLabelCell::Create(bodySector,
                                             Style.LabelGridCellStyle(ChartRowsBand::gbkItem, ChartRowsKind::grkBottom),
                                             left, width, ColumnTop(*column), column->GetHeader(), P.MultiLineHeaders);
        }
      });
    }
  }
};

}  // namespace

// Both checks must come before the builder, whose constructor dereferences the sheet and the first
// style. If either is missing, the printout is left as it was, with its rows and layer flags
// unchanged. The style provider itself must already exist.
void TSChartPrintout::CreateSheetPrintoutRows() {
  if (!Sheet || !SheetPrintoutStyleProvider->SheetPrintoutStyles[0]) return;
  TSChartPrintoutRowsBuilder(*this).Build();
}
