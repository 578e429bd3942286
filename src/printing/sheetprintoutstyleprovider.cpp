// TSSheetPrintoutStyleProvider: styles per band object and pivot item, and the extent styles.
#include "printing/sheetprintoutstyleprovider.h"

#include "data/dataengine.h"
#include "data/datastack.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "printing/sheetprintout.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sheet.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"

namespace {

// Widening an extent style keeps, place by place, the roomier cell style for the kind.
void WidenExtentStyle(TSPrinterExtentSheetStyle& AStyle, int AExtentKind, const TSSheetPrintoutStyle& AOther) {
  // The same 0 or 1 indexes PrinterExtentSheetStyles and is cast to TSExtentKind here, so the
  // enum's values and the array's slots must stay in step.
  AStyle.CompareSheetPrintoutStyle(TSExtentKind(AExtentKind), AOther);
}

}  // namespace

TSSheetPrintoutStyleProvider::TSSheetPrintoutStyleProvider(TSSheetPrintout& ASheetPrintout)
    : SheetPrintout(&ASheetPrintout) {}

TSSheetPrintoutStyleProvider::~TSSheetPrintoutStyleProvider() = default;

// A slot stays null until its band kind is first asked for here, and GetSheetPrintoutStyle reads
// that null as "use the item style". Calling this merely to look at a kind therefore changes what
// its bands print with.
TSSheetPrintoutStyle& TSSheetPrintoutStyleProvider::AcquireSheetPrintoutStyle(TSBandKind ABandKind) {
  std::unique_ptr<TSSheetPrintoutStyle>& style = SheetPrintoutStyles[std::size_t(Ord(ABandKind))];
  if (!style) style = std::make_unique<TSSheetPrintoutStyle>();
  return *style;
}

// The most specific source wins: the sheet's own style for the object when Automatic, then the
// style GotoPivot chose, then the style of the object's band kind, and last the item style. A null
// object skips the band step.
TSSheetPrintoutStyle* TSSheetPrintoutStyleProvider::GetSheetPrintoutStyle(const TSBandObject* ABandObject) const {
  if (Automatic) {
    const TSSheet* sheet = SheetPrintout->Sheet;
    if (sheet && sheet->SheetStyleProvider)
      if (const TSSheetStyle* style = sheet->SheetStyleProvider->GetSheetStyle(ABandObject))
        if (style->SheetPrintoutStyle) return style->SheetPrintoutStyle;
  }
  // Comes before the band kind because in a pivot layout the current pivot item, not the band,
  // decides the look.
  if (BandSheetPrintoutStyle) return BandSheetPrintoutStyle;
  const TSBand* band = ABandObject ? ABandObject->GetBand() : nullptr;
  if (band)
    if (TSSheetPrintoutStyle* style = SheetPrintoutStyles[std::size_t(Ord(band->Kind))].get()) return style;
  // May still be null, as this reads the slot without creating a style.
  return SheetPrintoutStyles[std::size_t(Ord(TSBandKind::bkItem))].get();
}

// Must run before the styles of a pivot item are looked up, since GetSheetPrintoutStyle answers
// for whichever item was chosen last.
void TSSheetPrintoutStyleProvider::GotoPivot(TSBandKind ABandKind, int APivotIndex) {
  if (Automatic) {
    if (TSSheet* sheet = SheetPrintout->Sheet; sheet && sheet->SheetStyleProvider)
      sheet->SheetStyleProvider->GotoPivot(ABandKind, APivotIndex);
    // GetSheetPrintoutStyle asks the sheet's provider first in this mode, so moving that provider
    // is enough.
    return;
  }
  // Data items 0, 2 and 4 take the item style and 1, 3 and 5 the data style; a total keeps its own
  // kind whatever its index.
  const bool itemStyle = ABandKind == TSBandKind::bkData && APivotIndex % 2 == 0;
  // Borrowed from the slot and null when the slot is empty, in which case the lookup falls through
  // to the band kind's style.
  BandSheetPrintoutStyle = SheetPrintoutStyles[std::size_t(Ord(itemStyle ? TSBandKind::bkItem : ABandKind))].get();
}

// Each style is allocated separately, so references and the pointers kept in band object options
// stay valid while the vector grows.
TSPrinterExtentSheetStyle& TSSheetPrintoutStyleProvider::NewExtentStyle(int AExtentKind) {
  PrinterExtentSheetStyles[std::size_t(AExtentKind)].push_back(std::make_unique<TSPrinterExtentSheetStyle>());
  return *PrinterExtentSheetStyles[std::size_t(AExtentKind)].back();
}

// Gives an object its parent's extent style, or a widened copy if the object can print with styles
// of its own. Sections, slices and columns are linked in that order, so each level starts from
// what the level above already needs.
TSPrinterExtentSheetStyle* TSSheetPrintoutStyleProvider::LinkExtentStyle(int AExtentKind,
                                                                         TSPrinterExtentSheetStyle* AParent,
                                                                         TSBandObject& AObject) {
  TSPrinterExtentSheetStyle* result = nullptr;
  TSBandObjectOption* option = AObject.GetBandObjectOption();
  // Copies the parent on the first widening only; later widenings add to the same copy, and the
  // parent is never changed by its children here.
  const auto own = [&]() -> TSPrinterExtentSheetStyle& {
    if (!result) {
      result = &NewExtentStyle(AExtentKind);
      result->AssignPrinterExtentSheetStyle(*AParent);
    }
    return *result;
  };
  if (Automatic) {
    if (option && option->GetSheetStyle() && option->GetSheetStyle()->SheetPrintoutStyle)
      WidenExtentStyle(own(), AExtentKind, *option->GetSheetStyle()->SheetPrintoutStyle);
    const TSSheet* sheet = SheetPrintout->Sheet;
    // Any item option can restyle the object in a pivot layout, so the copy is widened for every
    // one of them. The sheet needs no null check, as the caller skips linking without one.
    if (sheet->PivotMode && sheet->SheetCustomization)
      for (const TSItemOption* item : sheet->SheetCustomization->ItemOptions)
        if (const TSSheetStyle* style = AObject.GetSheetStyle(nullptr, item); style && style->SheetPrintoutStyle)
          WidenExtentStyle(own(), AExtentKind, *style->SheetPrintoutStyle);
  }
  // With nothing of its own to add, the object shares the parent's style instead of holding an
  // equal copy.
  if (!result) result = AParent;
  if (option) option->PrinterExtentSheetStyles[std::size_t(AExtentKind)] = result;
  return result;
}

// Builds the styles from the item style outwards and links them down the band tree, once for each
// extent kind. It reads the printout's layer ids and layer flags, so those must be set before the
// call.
void TSSheetPrintoutStyleProvider::PreparePrinterExtentSheetStyles(TSBandKinds ABandKinds) {
  PreparedBandKinds = ABandKinds;
  TSSheet* sheet = SheetPrintout->Sheet;
  const TSSheetPrintoutStyle& item = AcquireSheetPrintoutStyle(TSBandKind::bkItem);
  for (int e = 0; e < 2; ++e) {
    // Ends the styles of the previous call. Objects receive new pointers only as the loops below
    // reach them, so nothing may be measured in between.
    PrinterExtentSheetStyles[std::size_t(e)].clear();
    TSPrinterExtentSheetStyle& itemStyle = NewExtentStyle(e);
    itemStyle.AssignSheetPrintoutStyle(item);
    TSPrinterExtentSheetStyle* dataStyle = &itemStyle;
    // With the item band alone, dataStyle stays an alias of itemStyle and one style serves both;
    // otherwise data and total bands get a separate one.
    if (ABandKinds != TSBandKinds{TSBandKind::bkItem}) {
      dataStyle = &NewExtentStyle(e);
      dataStyle->AssignSheetPrintoutStyle(item);
      // The same pivot column prints in turn with the item, data or total style, so its extent has
      // to fit each kind present.
      if (sheet && sheet->PivotMode) {
        for (TSBandKind kind : {TSBandKind::bkData, TSBandKind::bkTotal})
          if (ABandKinds.Contains(kind)) WidenExtentStyle(*dataStyle, e, AcquireSheetPrintoutStyle(kind));
      }
    }
    if (!sheet) continue;
    if (Automatic && sheet->PivotMode && sheet->SheetCustomization) {
      for (const TSItemOption* option : sheet->SheetCustomization->ItemOptions)
        if (const TSSheetStyle* style = option->GetSheetStyle(); style && style->SheetPrintoutStyle)
          WidenExtentStyle(*dataStyle, e, *style->SheetPrintoutStyle);
      // The item band must also make room for the customized pivot items gathered in dataStyle.
      itemStyle.ComparePrinterExtentSheetStyle(TSExtentKind(e), *dataStyle);
    }
    const bool totalsWide =
        sheet->DataStack && sheet->DataStack->DataEngine && sheet->DataStack->DataEngine->ExtendedMode;
    for (const auto& band : sheet->Bands) {
      const bool itemBand = band->Kind == TSBandKind::bkItem;
      // The item band is linked even while hidden, along with its sections and slices; other bands
      // only when visible.
      if (!itemBand && !band->GetVisible()) continue;
      for (const auto& section : band->Sections) {
        if (!itemBand && !section->GetVisible()) continue;
        TSPrinterExtentSheetStyle* sectionStyle = LinkExtentStyle(e, itemBand ? &itemStyle : dataStyle, *section);
        for (const auto& slice : section->Slices) {
          if (!itemBand && !slice->GetVisible()) continue;
          TSPrinterExtentSheetStyle* sliceStyle = LinkExtentStyle(e, sectionStyle, *slice);
          for (TSDisplayColumn* column : slice->IndipendentDisplayColumns) {
            const TSLevel* level = column->GetLevel();
            // A column without a level or layer counts as layer 0, so it is never dropped for
            // lying below the body layer.
            const int layer = level && level->Layer ? level->Layer->Id : 0;
            if (!column->GetVisible() || layer > SheetPrintout->BodyLayerId) continue;
            TSPrinterExtentSheetStyle* columnStyle = LinkExtentStyle(e, sliceStyle, *column);
            TSLabelColumn* labelColumn = column->GetLabelColumn();
            TSBandObjectOption* columnOption = column->GetBandObjectOption();
            // A label is measured with its column's style, which LinkExtentStyle has just stored
            // in columnOption.
            if (labelColumn && labelColumn->GetVisible() && columnOption)
              if (TSBandObjectOption* labelOption = labelColumn->GetBandObjectOption())
                labelOption->PrinterExtentSheetStyles[std::size_t(e)] =
                    columnOption->PrinterExtentSheetStyles[std::size_t(e)];
            const TSLayerSheetPrintoutFormatOptions flags = SheetPrintout->LayerFlags(layer);
            const bool headLayer = layer <= SheetPrintout->HeadLayerId;
            using F = TSLayerSheetPrintoutFormatOption;
            const bool keyed = slice->Kind == TSSliceKind::slkCode || slice->Kind == TSSliceKind::slkDescription;
            // Only code and description slices on layers that print totals go on, and only if item
            // values can turn up there: on a head layer with totals on heads, with items on
            // totals, or in the engine's extended mode.
            if (!keyed || !flags.Contains(F::lhspfoPrintTotals) ||
                !((flags.Contains(F::lhspfoPrintTotalsOnHeads) && headLayer) ||
                  flags.Contains(F::lhspfoPrintItemsOnTotals) || totalsWide))
              continue;
            // Item values also print on totals rows (or on heads): both places take the
            // larger of the two styles.
            auto& display = columnStyle->DisplayGridCellStyles[std::size_t(Ord(TSGridBandKind::gbkItem))];
            // The row kinds are numbered from grkPivot in this array, so its ordinal is subtracted
            // to get the index.
            const std::size_t top = std::size_t(Ord(TSGridRowKind::grkTop) - Ord(TSGridRowKind::grkPivot));
            const std::size_t bottom = std::size_t(Ord(TSGridRowKind::grkBottom) - Ord(TSGridRowKind::grkPivot));
            // Both are references to the pointers inside the style, so the assignments below
            // replace the entry itself.
            const TSGridCellStyle*& first = display[top];
            const TSGridCellStyle*& second =
                headLayer ? columnStyle->HeadGridCellStyles[1][2] : display[bottom];  // head: gbkItem, grkTop
            const TSExtentKind kind = TSExtentKind(e);
            // With extents of 18 for first and 14 for second, second takes over first's style;
            // equal extents leave both entries alone.
            if (PrinterExtent(first, kind) > PrinterExtent(second, kind))
              second = first;
            else if (PrinterExtent(second, kind) > PrinterExtent(first, kind))
              first = second;
          }
        }
      }
    }
  }
}
