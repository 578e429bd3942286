// The grid report's layout on paper: where each layer, level, band, section, sector and
// column of the sheet starts on the printed page.
#include <QtGlobal>

#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/borderwidth.h"
#include "foundation/textmeasure.h"
#include "printing/gridreport.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

using GridLayoutOpt = TSLayerSheetPrintoutFormatOption;

// Places objects left to right from X.
struct TSGridPrintoutArranger {
  TSSheet& Sheet;
  TSSheetPrintout& Printout;
  // The running left edge. PositionLayer, PositionSection and PositionBand move it on;
  // PositionSector leaves it alone, so its callers choose the width to step by.
  int X = 0;

  void PositionSector(TSSector& ASector) {
    ASector.InvalidatePrintoutWidth();
    ASector.SetPrintoutLeft(X);
    // Column offsets count from the sector's left edge, so a column without an option lands on
    // that edge.
    for (TSColumn* column : ASector.VisibleColumns)
      column->SetPrintoutLeft(X + (column->ColumnOption ? column->ColumnOption->ColumnPrintoutLeft : 0));
  }

  // Leaves X at the level's right edge. Row numbers sit inside the layer but left of its level:
  // from X = 100, with row numbers 30 wide and sectors of 80 and 40, the level starts at 130 and
  // is 120 wide.
  void PositionLayer(TSLayer& ALayer) {
    TSLevel& level = *ALayer.RightLevel();
    ALayer.PrintoutLeft = X;
    if (Printout.LayerHas(ALayer.Id, GridLayoutOpt::lhspfoPrintRowNumbers)) X += ALayer.PrintoutWidth;
    level.PrintoutLeft = X;
    if (TSSection* items = Sheet.ItemsSection()) {
      for (const auto& group : items->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        TSSliceSector* sector = group->RightSlice->Sector(level.Id);
        if (!sector) continue;
        PositionSector(*sector);
        X += sector->GetPrintoutWidth();
      }
    }
    level.PrintoutWidth = X - level.PrintoutLeft;
  }

  void PositionSection(TSSection& ASection) {
    ASection.SetPrintoutLeft(X);
    for (const auto& group : ASection.SliceGroups) {
      if (!group->Visible || !group->RightSlice) continue;
      TSSlice& slice = *group->RightSlice;
      slice.SetPrintoutLeft(X);
      // The sectors of one slice share the same left edge, so X moves once per slice, by the
      // slice's width.
      for (const auto& sector : slice.Sectors) PositionSector(*sector);
      X += slice.GetPrintoutWidth();
    }
  }

  // Places the visible sections of a band from X; answers the band's right edge.
  int PositionBand(TSBand& ABand) {
    ABand.SetPrintoutLeft(X);
    for (const auto& section : ABand.Sections) {
      if (!section->GetVisible()) continue;
      PositionSection(*section);
      // The section's own width decides where the next one starts, replacing the sum of slice
      // widths that PositionSection left in X.
      X = section->GetPrintoutLeft() + section->GetPrintoutWidth();
    }
    return X;
  }
};

}  // namespace

bool GridSheetExtendedMode(const TSSheet& ASheet) {
  return ASheet.DataStack && ASheet.DataStack->DataEngine && ASheet.DataStack->DataEngine->ExtendedMode;
}

int TSGridReport::ArrangePrintout(TSSheetPrintout& APrintout, int AGrandTotalLabelWidth, int* AItemsWidth) {
  TSSheet& sheet = *GetSheet();
  TSGridPrintoutArranger arranger{sheet, APrintout};
  // A reference, so each assignment to x below moves the arranger too.
  int& x = arranger.X;
  int right = 0;
  const TSSheetPrintoutFormat& format = AcquireSheetPrintoutFormat(true);
  const TSSheetPrintoutStyle* item = APrintout.SheetPrintoutStyleProvider->SheetPrintoutStyles[0].get();
  int indent = MillimetersToPixels(format.LevelHeaderIndent, APrintout.PixelsPerInchX);
  if (format.Options.Contains(TSSheetPrintoutFormatOption::spfoAutoLevelHeaderIndent)) {
    const TSGridCellStyle* head =
        item ? item->HeadGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkSliceHeader) : nullptr;
    // The automatic indent replaces the one in millimetres even when no painter is found, and is
    // then 0. A font height of 16 gives 32.
    indent = head && head->Painter() ? 2 * head->Painter()->GridFont->FontHeight() : 0;
  }
  const auto layer = [&sheet](int AId) -> TSLayer& { return *sheet.Layers[std::size_t(AId)]; };
  const int layerCount = int(sheet.Layers.size());
  // Is -1 for a sheet without layers, which the hidden-items branch tests before it uses the
  // index.
  const int bodyLayerId = qMin(APrintout.BodyLayerId, layerCount - 1);
  TSSection* items = sheet.ItemsSection();
  if (items && items->GetVisible()) {
    bool totalsWithItemsMet = false;
    const bool extendedMode = GridSheetExtendedMode(sheet);
    for (int i = qMax(APrintout.RootRowLayerId, 0); i <= qMin(APrintout.HeadLayerId, bodyLayerId); ++i) {
      const bool totalsWithItems =
          APrintout.LayerHas(i, GridLayoutOpt::lhspfoPrintTotals) &&
          (extendedMode || APrintout.LayerHas(i, GridLayoutOpt::lhspfoPrintTotalsOnHeads) ||
           APrintout.LayerHas(i, GridLayoutOpt::lhspfoPrintItemsOnTotals));
      if (APrintout.LayerHas(i, GridLayoutOpt::lhspfoPrintHeads) || totalsWithItems) {
        arranger.PositionLayer(layer(i));
        const TSLevel& level = *layer(i).RightLevel();
        // x steps back after each head layer, so the furthest right edge is kept separately.
        right = qMax(right, level.PrintoutLeft + level.PrintoutWidth);
        // Head layers overlap across the page, each indented from the last printed one: with an
        // indent of 20 they start at 0, 20 and 40. A layer that prints neither heads nor such
        // totals adds no indent.
        x = layer(i).PrintoutLeft + indent;
      }
      totalsWithItemsMet = totalsWithItemsMet || totalsWithItems;
    }
    if (sheet.ItemBand) sheet.ItemBand->SetPrintoutLeft(x);
    // Layers below the heads stand side by side, starting after the last indent. The pivot level
    // is skipped in pivot mode and does not move x.
    for (int i = qMax(APrintout.RootRowLayerId, APrintout.HeadLayerId + 1); i <= bodyLayerId; ++i) {
      if (layer(i).RightLevel() == sheet.PivotLevel && sheet.PivotMode) continue;
      arranger.PositionLayer(layer(i));
      const TSLevel& level = *layer(i).RightLevel();
      x = level.PrintoutLeft + level.PrintoutWidth + (i < bodyLayerId ? APrintout.BandSeparatorWidth : 0);
    }
    // Totals in the item columns of a head layer may reach past the body layers. With right = 340
    // and x = 300 the data band must start after 340, or it would overlap them.
    if (totalsWithItemsMet) x = qMax(x, right);
  } else {
    x = bodyLayerId >= 0 && APrintout.LayerHas(bodyLayerId, GridLayoutOpt::lhspfoPrintRowNumbers)
            ? layer(bodyLayerId).PrintoutWidth
            : 0;
  }
  if (APrintout.HasGrandTotal && APrintout.LayerHas(0, GridLayoutOpt::lhspfoPrintTotals) &&
      AGrandTotalLabelWidth > x) {
    // A label 150 wide over items 120 wide passes the missing 30 to the items section.
    if (items) items->AdjustPrintoutWidth(AGrandTotalLabelWidth - x, 0, false, -1);
    x = AGrandTotalLabelWidth;
  }
  const int itemsWidth = x;
  if (AItemsWidth) *AItemsWidth = itemsWidth;
  x += APrintout.BandSeparatorWidth;
  int dataWidth = 0;
  if (TSBand* data = sheet.DataBand) {
    const int dataLeft = x;
    // Includes one trailing separator, making it the step from one pivot repetition to the next. A
    // band from 210 to 410 with a separator of 10 gives 210; three repetitions take 630, so the
    // total band starts at 840.
    dataWidth = arranger.PositionBand(*data) + APrintout.BandSeparatorWidth - dataLeft;
    if (sheet.PivotMode) {
      // The pivot row's sector heads the band's first repetition.
      if (data->Sector) {
        // PositionBand left x at the band's right edge, so it goes back first.
        x = dataLeft;
        arranger.PositionSector(*data->Sector);
      }
      dataWidth *= qMax(data->PivotCount, 1);
      if (TSBand* total = sheet.TotalBand; total && total->GetVisible()) {
        x = dataLeft + dataWidth;
        arranger.PositionBand(*total);
        dataWidth += total->GetPrintoutWidth();
      }
    }
  }
  const int border = item ? ScaleBorderWidth(item->BorderWidth, APrintout.Resolution) : 0;
  // Wide heads without totals did not push the data band, but still count here: right = 900 beats
  // items and data ending at 840.
  return qMax(right, itemsWidth + APrintout.BandSeparatorWidth + dataWidth) + border;
}
