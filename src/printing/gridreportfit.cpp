// Fitting a grid report to the paper of its device: measuring headers, columns and texts
// on the device, then trying font steps, landscape, deeper head layers and wrapped texts
// until the grid fits the page width (or the last attempt stands).
#include <QScopeGuard>
#include <QtGlobal>

#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/dataformatter.h"
#include "foundation/systemstrings.h"
#include "foundation/textmeasure.h"
#include "printing/extentstyles.h"
#include "printing/extentstyleloans.h"
#include "printing/gridreport.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "query/textextents.h"

namespace {

using FitLayerOpt = TSLayerSheetPrintoutFormatOption;
using FitFormatOpt = TSSheetPrintoutFormatOption;
using FitBand = TSGridBandKind;
using FitRow = TSGridRowKind;

const TSGridCellPainter* FitPainter(const TSGridCellStyle* AStyle) { return AStyle ? AStyle->Painter() : nullptr; }

// A text's width in a style, with the style's best-fit margin; 0 without a prepared style.
int FitTextExtent(const TSGridCellStyle* AStyle, const QString& AText, bool AWrap) {
  const TSGridCellPainter* painter = FitPainter(AStyle);
  return painter && painter->GridFont ? painter->GetTextExtent(AText, AWrap) + painter->GetBestFitMargin() : 0;
}

int FitLineHeight(const TSGridCellStyle* AStyle) {
  const TSGridCellPainter* painter = FitPainter(AStyle);
  return painter && painter->GridFont ? painter->GetLineHeight() : 0;
}

bool FitLevelIsTotal(const TSLayer& ALayer) {
  const TSLevel* level = ALayer.RightLevel();
  return level && level->LevelKind == TSLevelKind::lvTotal;
}

// The width extent style of a band object, or none before the styles are prepared.
const TSPrinterExtentSheetStyle* FitWidthStyle(const TSBandObjectOption* AOption) {
  return AOption ? AOption->PrinterExtentSheetStyles[1] : nullptr;
}

// One preparation's working values and steps.
class TSGridReportFit {
 public:
  TSGridReportFit(TSGridReport& AReport, TSSheetPrintout& APrintout)
      : Report(AReport), Printout(APrintout), Sheet(*AReport.GetSheet()) {}
  // The data formatters go back first, then the Loans member returns the lent styles as it is
  // destroyed; both also happen when Run throws.
  ~TSGridReportFit() { RestoreDataFormatters(); }

  // Accepts the first layout that fits: the current one, lower font steps, landscape, then the
  // same round again with each further layer as head. Page width and head layer are set before
  // each round because the measuring and the layout read them from the fit and its printout.
  void Run() {
    const TSSheetPrintoutFormat& format = Report.AcquireSheetPrintoutFormat(true);
    Options = format.Options;
    ItemStyle = Printout.SheetPrintoutStyleProvider->SheetPrintoutStyles[0].get();
    // The floor for column widths in MeasureColumns; a Resolution of 6.25 gives 100.
    MinColumnWidth = qRound(16 * Printout.Resolution);
    const bool custom = Report.Options.Contains(TSReportOption::roCustomLayout);
    if (!custom) SetHeadLayer(-1);
    SetPageWidth();
    InitTotalsLayerFlags();
    if (TryLayout(true) || ShrinkFont()) return;
    SetPageWidth();
    if (TryLandscape()) return;
    // A custom layout keeps its head layer, so no further round follows. The last try may have
    // stopped before measuring the data, so everything is measured once more, and the layout that
    // results stands even if it is too wide.
    if (custom) {
      Measure(true);
      FitToPageWidth();
      return;
    }
    for (int i = Printout.RootRowLayerId; i < Printout.BodyLayerId; ++i) {
      if (i == Report.PivotLayerId) continue;
      // With automatic orientation the failed landscape try left the paper turned and PageWidth
      // set for it; both go back to portrait before the next head layer is tried.
      SetPageWidth();
      SetHeadLayer(i);
      // The totals flags depend on which layers are heads, so they are worked out anew after each
      // change of the head layer.
      InitTotalsLayerFlags();
      if (TryLayout(false) || ShrinkFont()) return;
      SetPageWidth();
      if (TryLandscape()) return;
    }
    Measure(true);
    FitToPageWidth();
  }

 private:
  TSGridReport& Report;
  TSSheetPrintout& Printout;
  TSSheet& Sheet;
  TSSheetPrintoutFormatOptions Options;
  const TSSheetPrintoutStyle* ItemStyle = nullptr;
  int MinColumnWidth = 0;
  int PageWidth = 0;
  // True only after a measuring with data. While it holds, PrepareSectorTextExtents remeasures a
  // fetcher's longest text instead of marking the display for a new scan.
  bool ExtentsReady = false;
  bool FontStepStarted = false;
  int ItemsWidth = 0;
  int GrandTotalLabelWidth = 0;
  // Fetchers whose data formatter an alarm formatter replaced, with the former one.
  std::vector<std::pair<TSFetcher*, TSDataFormatter*>> ReplacedFormatters;
  TSExtentStyleLoans Loans;

  TSPrintAreaPrefs& AreaPrefs() const { return Printout.PrintAreaPrefs(); }
  TSLayer& Layer(int AId) const { return *Sheet.Layers[std::size_t(AId)]; }
  int BodyLayerId() const { return qMin(Printout.BodyLayerId, int(Sheet.Layers.size()) - 1); }
  bool IsPivotLayer(int AId) const {
    return Sheet.PivotMode && Sheet.PivotLevel && Layer(AId).RightLevel() == Sheet.PivotLevel;
  }
  // With HeadLayerId at -1 no layer is a head. The pivot layer isn't excluded here; loops that
  // must leave it out test for it themselves.
  bool IsHead(int AId) const { return AId <= Printout.HeadLayerId; }

  void SetHeadLayer(int AId) {
    Report.HeadLayerId = AId;
    Printout.HeadLayerId = AId;
  }

  // The measuring takes its fonts from the prepared styles, so a new step counts only after they
  // are prepared again. An unchanged step leaves early and spares that work.
  void SetFontSizeAdjustment(int AStep) {
    if (Printout.FontSizeAdjustment == AStep) return;
    Printout.FontSizeAdjustment = qint8(AStep);
    Printout.PrepareSheetPrintoutStyles();
  }

  void SetPageWidth() {
    TSPrintAreaPrefs& prefs = AreaPrefs();
    // Automatic orientation begins in portrait, which also undoes an earlier TryLandscape. Paper
    // 210 mm wide with margins of 10 and 10 then leaves 190 mm, or 1900 pixels at 254 pixels per
    // inch.
    if (prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation))
      prefs.PrinterOrientation = TPrinterOrientation::poPortrait;
    float width = 0, height = 0;
    Printout.PrintoutDevice->GetPhysicalPaperSizes(prefs.PrinterOrientation, width, height);
    const bool portrait = prefs.PrinterOrientation == TPrinterOrientation::poPortrait;
    PageWidth = MillimetersToPixels(width - prefs.LeftMargin - prefs.RightMargin,
                                    portrait ? Printout.PixelsPerInchX : Printout.PixelsPerInchY);
    // An automatic font size starts at its first step once; a step lowered later stays.
    if (Report.SheetPrintoutLook->FontSizeAdjustment == -1 && !FontStepStarted)
      SetFontSizeAdjustment(Options.Contains(FitFormatOpt::spfoMinimizePageCount) ? 0 : 3);
    FontStepStarted = true;
  }

  bool TryLandscape() {
    TSPrintAreaPrefs& prefs = AreaPrefs();
    if (!prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation) ||
        prefs.PrinterOrientation != TPrinterOrientation::poPortrait)
      return false;
    prefs.PrinterOrientation = TPrinterOrientation::poLandscape;
    float width = 0, height = 0;
    // The height of the portrait page is the width of the landscape one: 297 mm less margins of 10
    // and 10 leaves 277 mm, or 2770 pixels at 254 per inch. The resolution is that of the Y axis
    // because the page is turned.
    Printout.PrintoutDevice->GetPhysicalPaperSizes(TPrinterOrientation::poPortrait, width, height);
    PageWidth = MillimetersToPixels(height - prefs.LeftMargin - prefs.RightMargin, Printout.PixelsPerInchY);
    return TryLayout(false);
  }

  // Only an automatic font step is lowered: from 3 it goes through 2, 1 and 0. With
  // spfoMinimizePageCount the step starts at 0, so this returns false without a try, as it does in
  // later rounds once 0 has been reached.
  bool ShrinkFont() {
    if (Report.SheetPrintoutLook->FontSizeAdjustment != -1) return false;
    while (Printout.FontSizeAdjustment > 0) {
      SetFontSizeAdjustment(Printout.FontSizeAdjustment - 1);
      if (TryLayout(true)) return true;
    }
    return false;
  }

  // Quick: headers and pivot levels alone first decide whether measuring the data is worth
  // it.
  bool TryLayout(bool AQuick) {
    if (AQuick) Measure(false);
    // Without AQuick this first fit works with the extents the last measuring left. A layout too
    // wide here is not measured with its data, so after a false result the extents may still be
    // those of an earlier pass.
    if (!FitToPageWidth()) return false;
    Measure(true);
    return FitToPageWidth();
  }

  void InitTotalsLayerFlags() {
    const bool extended = GridSheetExtendedMode(Sheet);
    for (int i = 0; i <= Printout.BodyLayerId && std::size_t(i) < Printout.LayersFlags.size(); ++i) {
      TSLayerSheetPrintoutFormatOptions& flags = Printout.LayersFlags[std::size_t(i)];
      const bool heads = flags.Contains(FitLayerOpt::lhspfoPrintHeads);
      bool items;
      // A per-layer choice in the report goes before the format's option. Without one, items go on
      // the totals row when the format asks for it or when the layer is a head that prints no
      // heads.
      if (Report.CustomLayerSheetPrintoutFormatOptions.Contains(FitLayerOpt::lhspfoPrintItemsOnTotals))
        items = Report.LayerFlag(FitLayerOpt::lhspfoPrintItemsOnTotals, i);
      else
        items = Options.Contains(FitFormatOpt::spfoPrintItemsOnTotals) || (IsHead(i) && !heads);
      // Extended mode turns the items on for a layer that had them off, except for a head layer
      // that prints its heads.
      if (extended && !items) items = !(IsHead(i) && heads);
      const bool skip = Report.CustomLayerSheetPrintoutFormatOptions.Contains(FitLayerOpt::lhspfoSkipRedundantTotals)
                            ? Report.LayerFlag(FitLayerOpt::lhspfoSkipRedundantTotals, i)
                            : Options.Contains(FitFormatOpt::spfoSkipRedundantTotals);
      items ? flags.Include(FitLayerOpt::lhspfoPrintItemsOnTotals) : flags.Exclude(FitLayerOpt::lhspfoPrintItemsOnTotals);
      skip ? flags.Include(FitLayerOpt::lhspfoSkipRedundantTotals) : flags.Exclude(FitLayerOpt::lhspfoSkipRedundantTotals);
    }
    // Which cells print item values on totals rows and heads shapes the extent styles.
    TSSheetPrintoutStyleProvider& provider = *Printout.SheetPrintoutStyleProvider;
    provider.PreparePrinterExtentSheetStyles(provider.PreparedBandKinds);
  }

  // ---- the multi-line weight

  bool FitToPageWidth() {
    // The search takes a higher weight to mean a narrower grid and looks for the smallest one that
    // fits. With a PageWidth of 1900, say weight 0 gives 2400, 1 gives 1700 and fits, 0.5 gives
    // 2000 and 0.75 gives 1850, which becomes the best so far; 0.625 is tried next.
    double w = Printout.MultiLineCells ? 0 : 1;
    const double start = w;
    double step = 1 - w;
    // Starting at 1 makes a search without any fit end in the layout for the full weight.
    double best = 1;
    int previous = -1;
    bool fits = false;
    while (step >= 0 && w <= 1) {
      const int width = ComputeLayout(w);
      // A repeated width ends the search. In a single-line printout the weight stays at 1 and the
      // step at 0, so a grid that doesn't fit ends here on the second pass.
      if (width == previous) break;
      if (width <= PageWidth) {
        fits = true;
        best = w;
        if (!(Printout.MultiLineCells && w > 0 && width < PageWidth)) break;
        step /= 2;
        previous = width;
        w -= step;
      } else {
        previous = width;
        if (w != 0) {
          step /= 2;
          w += step;
        } else {
          w = 1;
        }
      }
      // Halving ends once the step no longer moves the weight.
      if (step > 0 && step < 1.0 / 1024) break;
    }
    // The last weight computed may be one that didn't fit, so the best one is laid out again. When
    // it equals the start, its layout already stands.
    if (best != start) ComputeLayout(best);
    return fits;
  }

  int LevelItemsWidth(const TSLevel& ALevel) const {
    int width = 0;
    if (TSSection* items = Sheet.ItemsSection())
      for (const auto& group : items->SliceGroups)
        if (group->Visible && group->RightSlice)
          if (TSSliceSector* sector = group->RightSlice->Sector(ALevel.Id); sector && sector->GetVisible())
            width += sector->GetPrintoutWidth();
    return width;
  }

  // The order of the steps matters: reset the bands, arrange, widen the items, then sections and
  // slices for their headers, then the pivot's data band, and arrange once more because the
  // widenings moved what stands to their right. The result is the total width that FitToPageWidth
  // compares with the page.
  int ComputeLayout(double w) {
    for (const auto& band : Sheet.Bands) UpdateBandReportBounds(*band, w, true);
    Report.ArrangePrintout(Printout, GrandTotalLabelWidth, &ItemsWidth);
    TSSection* items = Sheet.ItemsSection();
    if (items && items->GetVisible()) {
      for (int i = 0; i <= BodyLayerId(); ++i) {
        TSLevel& level = *Layer(i).RightLevel();
        if (!level.LevelEntity() || !level.LevelOption) continue;
        // A level whose option asks for 300 while its sectors take 220 is widened by 80; a level
        // that is wide enough gives 0 or less and is left alone.
        const int extra = level.LevelOption->GetPrintoutWidth(w) - LevelItemsWidth(level);
        if (extra >= 1) items->AdjustPrintoutWidth(extra, w, false, level.Id);
      }
      if (BodyLayerId() >= 0) {
        TSLevel& body = *Layer(BodyLayerId()).RightLevel();
        // The body level is stretched to the right edge of the items: with an ItemsWidth of 500
        // and a body level ending at 460, 40 are added. A wide grand total label can push that
        // edge beyond the columns.
        const int extra = ItemsWidth - (body.PrintoutLeft + body.PrintoutWidth);
        if (extra > 0) items->AdjustPrintoutWidth(extra, w, false, body.Id);
      }
    }
    for (std::size_t b = 1; b < Sheet.Bands.size(); ++b) {
      TSBand& band = *Sheet.Bands[b];
      if (!band.GetVisible()) continue;
      for (const auto& section : band.Sections) {
        if (!section->GetVisible()) continue;
        const TSSectionOption* option = section->SectionOption;
        if (section->SliceGroups.empty()) {
          // Its header alone: the option's width for the weight.
          if (option) section->AdjustPrintoutWidth(option->GetPrintoutWidth(w) - section->GetPrintoutWidth(), w, true, -1);
          continue;
        }
        if (option) {
          // A section's own header may need more room than its slices give. When it doesn't, only
          // the cached width is dropped, so that it is worked out again from what the section
          // holds now.
          const int extra = option->GetPrintoutWidth(w) - section->GetPrintoutWidth();
          if (extra >= 1)
            section->AdjustPrintoutWidth(extra, w, true, -1);
          else
            section->InvalidatePrintoutWidth();
        }
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          // The widest visible header decides for the group, and the last slice with such a header
          // takes the extra: headers of 90 and 120 over a right slice of 100 add 20 to it. A group
          // without visible headers is left alone.
          int widest = 0;
          TSSlice* last = nullptr;
          for (TSSlice* slice : group->Slices) {
            if (!slice->GetVisible() || !slice->SliceOption ||
                !slice->SliceOption->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible))
              continue;
            widest = qMax(widest, slice->SliceOption->GetPrintoutWidth(w));
            last = slice;
          }
          if (!last) continue;
          const int extra = widest - group->RightSlice->GetPrintoutWidth();
          if (extra >= 1)
            last->AdjustPrintoutWidth(extra, w, false, -1);
          else
            last->InvalidatePrintoutWidth();
        }
      }
    }
    if (Sheet.PivotMode && Sheet.DataBand) {
      TSBand& data = *Sheet.DataBand;
      if (TSSector* sector = data.Sector.get()) {
        // UpdateBandReportBounds goes through a band's sections and doesn't touch its own Sector,
        // so the pivot's columns are laid out for the weight here. The arrange that follows comes
        // before the sector's width is compared with the band's.
        sector->UpdateColumnsReportBounds(w);
        Report.ArrangePrintout(Printout, GrandTotalLabelWidth, &ItemsWidth);
        const int extra = sector->GetPrintoutWidth() - data.GetPrintoutWidth();
        if (extra > 0)
          data.AdjustPrintoutWidth(extra, w, false, -1);
        else
          data.InvalidatePrintoutWidth();
      }
      if (Sheet.TotalBand) UpdateBandReportBounds(*Sheet.TotalBand, w, false);
    }
    return Report.ArrangePrintout(Printout, GrandTotalLabelWidth, &ItemsWidth);
  }

 public:
  // Static and public so that the free function of the same name, which the chart fit calls too,
  // can use it without a fit object. Hidden sections lose their cached width, but their slices are
  // not visited.
  static void UpdateBandReportBounds(TSBand& ABand, double w, bool AWithColumns) {
    ABand.InvalidatePrintoutWidth();
    for (const auto& section : ABand.Sections) {
      section->InvalidatePrintoutWidth();
      if (!section->GetVisible()) continue;
      for (const auto& group : section->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        for (TSSlice* slice : group->Slices) slice->InvalidatePrintoutWidth();
        TSSlice& right = *group->RightSlice;
        for (const auto& sector : right.Sectors) {
          sector->InvalidatePrintoutWidth();
          for (TSColumn* column : sector->VisibleColumns) column->InvalidatePrintoutWidth();
        }
        if (!AWithColumns) continue;
        for (TSSliceSector* sector : right.IndipendentSectors) {
          // Widenings of an earlier weight stay in the options. Without this reset the search
          // would add them up, an extra of 80 becoming 160 at the second weight, and the columns
          // would grow with the number of tries.
          for (TSColumnOption* option : sector->GetColumnOptions()) option->PrinterExtentIncrement = 0;
          sector->UpdateColumnsReportBounds(w);
        }
      }
    }
  }

 private:
  // ---- measuring

  TSGridRowKind ExtentRowKind(int ALayer, TSGridBandKind k, TSGridRowKind r) const {
    // The order of the tests matters: a total layer goes before the rest, header rows of the
    // indicator and item bands keep their kind even in head layers, and only then do heads become
    // top rows. What remains is a bottom row in those two bands and in the body layer, and a top
    // row elsewhere.
    if (FitLevelIsTotal(Layer(ALayer))) return FitRow::grkTotals;
    const bool itemLike = k == FitBand::gbkIndicator || k == FitBand::gbkItem;
    if (itemLike && (r == FitRow::grkSectionHeader || r == FitRow::grkSliceHeader || r == FitRow::grkColumnHeader))
      return r;
    if (IsHead(ALayer)) return FitRow::grkTop;
    if (itemLike || ALayer == Printout.BodyLayerId) return FitRow::grkBottom;
    return FitRow::grkTop;
  }

  const TSGridCellStyle* DisplayExtentStyle(int ALayer, const TSPrinterExtentSheetStyle& X, TSGridBandKind k,
                                            TSGridRowKind r) const {
    const TSGridRowKind rk = ExtentRowKind(ALayer, k, r);
    const bool itemLike = k == FitBand::gbkIndicator || k == FitBand::gbkItem;
    const bool totalsOnHeads = Printout.LayerHas(ALayer, FitLayerOpt::lhspfoPrintTotals) &&
                               Printout.LayerHas(ALayer, FitLayerOpt::lhspfoPrintTotalsOnHeads);
    // A head layer takes head styles only in the indicator and item bands, and not when its totals
    // print on the heads. Where the head styles hold no entry, the display style steps in.
    if (IsHead(ALayer) && itemLike && !FitLevelIsTotal(Layer(ALayer)) && !totalsOnHeads)
      if (const TSGridCellStyle* head = ExtentHeadStyle(X, k, rk)) return head;
    return ExtentDisplayStyle(X, k, rk);
  }

  const TSGridCellStyle* LabelExtentStyle(int ALayer, const TSPrinterExtentSheetStyle& X, TSGridBandKind k,
                                          TSGridRowKind r) const {
    const TSGridRowKind rk = ExtentRowKind(ALayer, k, r);
    const bool itemLike = k == FitBand::gbkIndicator || k == FitBand::gbkItem;
    if (IsHead(ALayer) && itemLike && !FitLevelIsTotal(Layer(ALayer)))
      if (const TSGridCellStyle* head = ExtentHeadStyle(X, k, rk)) return head;
    return ExtentLabelStyle(X, k, rk);
  }

  void MeasureHeader(const TSGridCellStyle* AStyle, const QString& AText, TSGridObjectOption& AOption, bool AMulti) {
    // This sets the extents instead of raising them, so the headers must be measured before
    // MeasureColumns merges the text widths in with qMax.
    AOption.PrinterExtent = FitTextExtent(AStyle, AText, false);
    AOption.PrinterLineHeight = FitLineHeight(AStyle);
    auto* multi = dynamic_cast<TSSectionObjectOption*>(&AOption);
    if (!multi) return;
    if (AMulti) {
      multi->PrinterMultiLineExtent = FitTextExtent(AStyle, AText, true);
      multi->OptionFlags.Include(TSOptionFlag::ofCanWrapPrintoutText);
      if (Options.Contains(FitFormatOpt::spfoMinimizeColumnsWidth))
        multi->OptionFlags.Include(TSOptionFlag::ofMinimizeColumnsWidth);
    } else {
      multi->PrinterMultiLineExtent = multi->PrinterExtent;
    }
  }

  // The level whose sectors show a layer's values: the pivot level for a totals layer of a
  // pivot sheet.
  TSLevel* ValueLevel(int ALayer) const {
    TSLevel* level = Layer(ALayer).RightLevel();
    return FitLevelIsTotal(Layer(ALayer)) && Sheet.PivotMode && Sheet.PivotLevel ? Sheet.PivotLevel : level;
  }

  template <typename F>
  void ForEachValueSector(int ALayer, F AVisit) {
    const TSLevel* level = ValueLevel(ALayer);
    if (!level) return;
    for (const auto& band : Sheet.Bands) {
      if (!band->GetVisible()) continue;
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        // The band kind comes from the section, not from the band, so the callback can pick the
        // styles of the section its sector prints in.
        const TSGridBandKind k = SectionKindToGridBandKind(section->Kind);
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          if (TSSliceSector* sector = group->RightSlice->Sector(level->Id); sector && sector->GetVisible())
            AVisit(*band, *sector, k);
        }
      }
    }
  }

  void Measure(bool AWithData) {
    const TSGridCellStyle* title = ItemStyle ? ItemStyle->TitleGridCellStyle() : nullptr;
    Printout.TitleWidth = Printout.PrintTitle ? FitTextExtent(title, Report.Title(), false) : 0;
    const TSPrinterExtentSheetStyle* itemExtent =
        Printout.SheetPrintoutStyleProvider->PrinterExtentSheetStyles[1].empty()
            ? nullptr
            : Printout.SheetPrintoutStyleProvider->PrinterExtentSheetStyles[1].front().get();
    for (int i = 0; i <= BodyLayerId(); ++i) {
      // The pivot layer is measured elsewhere: PrepareTextExtents and MeasureAllColumns reach its
      // columns through the data band's sector.
      if (IsPivotLayer(i)) continue;
      TSLayer& layer = Layer(i);
      TSLevel& level = *layer.RightLevel();
      if (!level.LevelEntity() || !level.LevelOption) {
        layer.PrintoutWidth = 0;
        continue;
      }
      level.LevelOption->ClearPrinterExtents();
      if (Printout.LayerHas(i, FitLayerOpt::lhspfoPrintRowNumbers) && itemExtent)
        layer.PrintoutWidth = FitTextExtent(DisplayExtentStyle(i, *itemExtent, FitBand::gbkItem, FitRow::grkTop),
                                            QString::number(layer.MaxRowCount), false);
    }
    MeasureSectionHeaders(itemExtent);
    // Stays 0 unless a grand total row prints in a visible item band. ArrangePrintout uses it to
    // widen an items section narrower than the label.
    GrandTotalLabelWidth = 0;
    if (Sheet.ItemBand && Sheet.ItemBand->GetVisible() && Printout.HasGrandTotal &&
        Printout.LayerHas(0, FitLayerOpt::lhspfoPrintTotals) && itemExtent)
      GrandTotalLabelWidth =
          FitTextExtent(ExtentDisplayStyle(*itemExtent, FitBand::gbkItem, FitRow::grkTotals),
                        SystemString(SheetSystemStrings(Sheet.ItemBand), TSSystemStringKind::sskLabelGrandTotal), false);
    // Texts come before columns because MeasureColumns reads the widths that this step leaves in
    // the fetchers. The headers were measured earlier because the columns build on their extents.
    PrepareTextExtents(AWithData);
    MeasureAllColumns(AWithData);
  }

  void MeasureSectionHeaders(const TSPrinterExtentSheetStyle* AItemExtent) {
    const bool multiHeaders = Printout.MultiLineHeaders;
    const auto& print = Printout.PrintHeaders;
    for (const auto& band : Sheet.Bands) {
      if (!band->GetVisible()) continue;
      for (const auto& section : band->Sections) {
        if (!section->GetVisible()) continue;
        if (section->SectionOption) section->SectionOption->ClearPrinterExtents();
        if (section->Kind == TSSectionKind::sckItem) {
          // Header styles of the item section change with the layer, so it gets a pass of its own
          // that goes layer by layer.
          MeasureItemSection(*section, AItemExtent);
          continue;
        }
        const TSGridBandKind k = SectionKindToGridBandKind(section->Kind);
        const TSPrinterExtentSheetStyle* sx = FitWidthStyle(section->SectionOption);
        // PrintHeaders is indexed by header row: 0 for sections, 1 for slices, 2 for columns. An
        // object whose header isn't printed keeps its cleared extents, so the header takes no
        // room.
        if (print[0] && section->GetHeaderVisible() && sx && section->SectionOption)
          MeasureHeader(ExtentLabelStyle(*sx, k, FitRow::grkSectionHeader), section->GetHeader(),
                        *section->SectionOption, multiHeaders);
        for (const auto& group : section->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          for (TSSlice* slice : group->Slices) {
            if (!slice->GetVisible() || !slice->SliceOption) continue;
            slice->SliceOption->ClearPrinterExtents();
            const TSPrinterExtentSheetStyle* x = FitWidthStyle(slice->SliceOption);
            if (print[1] && slice->GetHeaderVisible() && x)
              MeasureHeader(ExtentLabelStyle(*x, k, FitRow::grkSliceHeader), slice->GetHeader(), *slice->SliceOption,
                            multiHeaders);
          }
          for (TSSliceSector* sector : group->RightSlice->IndipendentSectors)
            for (TSColumn* column : sector->VisibleColumns) {
              TSColumnOption* option = column->ColumnOption;
              if (!option) continue;
              // Cleared even when no header prints, since MeasureColumns raises these values with
              // qMax and the width of a larger font would stay otherwise.
              option->ClearPrinterExtents();
              const TSPrinterExtentSheetStyle* x = FitWidthStyle(option);
              if (print[2] && column->GetHeaderVisible() && x)
                MeasureHeader(ExtentLabelStyle(*x, k, FitRow::grkColumnHeader), column->GetHeader(), *option,
                              multiHeaders);
            }
        }
      }
    }
  }

  void MeasureItemSection(TSSection& AItems, const TSPrinterExtentSheetStyle* AItemExtent) {
    for (int i = 0; i <= BodyLayerId(); ++i) {
      if (IsPivotLayer(i)) continue;
      TSLayer& layer = Layer(i);
      TSLevel& level = *layer.RightLevel();
      const bool head = IsHead(i) && i != Report.PivotLayerId;
      if (level.LevelEntity() && level.LevelOption && AItemExtent &&
          Printout.LayerHas(i, FitLayerOpt::lhspfoPrintItemSliceHeaders)) {
        const TSGridCellStyle* style = LabelExtentStyle(i, *AItemExtent, FitBand::gbkItem, FitRow::grkSliceHeader);
        level.LevelOption->PrinterExtent = FitTextExtent(style, layer.Description(), false);
        level.LevelOption->PrinterLineHeight = FitLineHeight(style);
      }
      for (const auto& group : AItems.SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        TSSlice& right = *group->RightSlice;
        if (right.SliceOption) right.SliceOption->ClearPrinterExtents();
        TSSliceSector* sector = right.Sector(level.Id);
        if (!sector || !sector->GetVisible()) continue;
        const TSPrinterExtentSheetStyle* x = FitWidthStyle(right.SliceOption);
        for (TSColumn* column : sector->VisibleColumns) {
          TSColumnOption* option = column->ColumnOption;
          if (!option) continue;
          option->ClearPrinterExtents();
          if (x && Printout.LayerHas(i, FitLayerOpt::lhspfoPrintItemColumnHeaders) && column->GetHeaderVisible())
            MeasureHeader(LabelExtentStyle(i, *x, FitBand::gbkItem, FitRow::grkColumnHeader), column->GetHeader(),
                          *option, !head && Printout.MultiLineHeaders);
        }
      }
    }
  }

  static TSDisplay* ExtentDisplay(TSColumn* AColumn) {
    TSDisplayColumn* column = AColumn->GetDisplayColumn();
    if (!column || !column->Display) return nullptr;
    TSDisplay* display = column->Display->GetTextExtentDisplay();
    return display && display->CanFetch() ? display : nullptr;
  }

  void PrepareSectorTextExtents(TSSector& ASector, int ALayer, TSGridBandKind k, TSGridRowKind r, bool& AChanged) {
    for (TSColumn* column : ASector.VisibleColumns) {
      TSDisplay* display = column->IsDisplayColumn() ? ExtentDisplay(column) : nullptr;
      const TSPrinterExtentSheetStyle* x = column->ColumnOption ? FitWidthStyle(column->ColumnOption) : nullptr;
      if (!display || !x) continue;
      TSFetcher& fetcher = *display->Fetcher;
      // Pivot displays are lent their style in each pass, with or without data, because the quick
      // pass has to know the pivot columns' widths.
      if (r == FitRow::grkPivot) {
        Loans.Lend(*display, ExtentDisplayStyle(*x, FitBand::gbkItem, FitRow::grkPivot));
        AChanged = true;
        continue;
      }
      const TSGridCellStyle* st = DisplayExtentStyle(ALayer, *x, k, FitRow::grkTop);
      if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column); quantity && Printout.PrintAlarms) {
        st = ChooseAlarmFormatter(*quantity, fetcher, *x, ExtentRowKind(ALayer, k, r), st);
        Printout.AlarmExtentStyles[quantity] = st;
      }
      const int printer = Ord(TSTextDeviceKind::dkPrinter);
      // With the longest text known from an earlier scan, a new font or layout measures that one
      // string. The margin is taken off, so a result of 106 with a margin of 6 is stored as 100,
      // and MeasureColumns adds the margin of its own row.
      if (ExtentsReady && display->DisplayFlags.Contains(TSDisplayFlag::dfHasMaxText)) {
        fetcher.TextExtents[printer] = FitTextExtent(st, fetcher.MaxText, false) - FitBestFit(st);
        fetcher.MultiLineExtents[printer] =
            !Printout.MultiLineCells || display->DisplayStates.Contains(TSDisplayState::dsHasMinMaxDoubles)
                ? fetcher.TextExtents[printer]
                : FitTextExtent(st, fetcher.MaxMultiLineText, true) - FitBestFit(st);
      } else {
        display->DisplayFlags.Exclude(TSDisplayFlag::dfHasMaxText);
        Loans.Lend(*display, st);
        AChanged = true;
      }
    }
  }

  static int FitBestFit(const TSGridCellStyle* AStyle) {
    const TSGridCellPainter* painter = FitPainter(AStyle);
    return painter && painter->GridFont ? painter->GetBestFitMargin() : 0;
  }

  // An alarm style whose formatter prints a wide number wider than the column's own takes
  // its place while measuring; the fetcher's formatter is given back at the end.
  const TSGridCellStyle* ChooseAlarmFormatter(TSQuantityColumn& AColumn, TSFetcher& AFetcher,
                                              const TSPrinterExtentSheetStyle& X, TSGridRowKind rk,
                                              const TSGridCellStyle* AStyle) {
    if (!AColumn.AlarmOption || !AFetcher.DataFormatter) return AStyle;
    const double sample = 1000000;
    // The candidates all print the same number, so their widths can be compared. With 60 for the
    // column's own style, 72 for akHigh and 68 for akHighHigh, akHigh is chosen. On a tie the
    // earlier candidate stays, because only a greater width wins.
    int widest = FitTextExtent(AStyle, AFetcher.DataFormatter->FormatNumber(sample), false);
    const TSGridCellStyle* chosenStyle = AStyle;
    TSDataFormatter* chosen = nullptr;
    for (TSAlarmKind kind : {TSAlarmKind::akLowLow, TSAlarmKind::akLow, TSAlarmKind::akHigh, TSAlarmKind::akHighHigh}) {
      const TSAlarmThreshold& threshold = AColumn.AlarmOption->Threshold(kind);
      if (!threshold.Active) continue;
      // A threshold without a formatter of its own can still win through its style, for example by
      // a wider font; the number format then stays the column's.
      TSDataFormatter* formatter = threshold.DataFormatter ? threshold.DataFormatter : AFetcher.DataFormatter;
      const TSGridCellStyle* style = ExtentAlarmStyle(X, kind, rk);
      const int width = FitTextExtent(style, formatter->FormatNumber(sample), false);
      if (width > widest) {
        widest = width;
        chosenStyle = style;
        chosen = formatter;
      }
    }
    // The former formatter is recorded before it is replaced, otherwise RestoreDataFormatters
    // could not give it back. When only the style won, the fetcher is left as it is.
    if (chosen && chosen != AFetcher.DataFormatter) {
      ReplacedFormatters.emplace_back(&AFetcher, AFetcher.DataFormatter);
      AFetcher.DataFormatter = chosen;
    }
    return chosenStyle;
  }

  void RestoreDataFormatters() {
    // Latest first, so a fetcher replaced twice gets its own formatter back.
    for (auto it = ReplacedFormatters.rbegin(); it != ReplacedFormatters.rend(); ++it) it->first->DataFormatter = it->second;
    ReplacedFormatters.clear();
  }

  void PrepareTextExtents(bool AWithData) {
    bool changed = false;
    for (int i = 0; i <= BodyLayerId(); ++i) {
      if (IsPivotLayer(i)) {
        if (Sheet.DataBand)
          if (TSSector* sector = Sheet.DataBand->Sector.get())
            PrepareSectorTextExtents(*sector, i, FitBand::gbkItem, FitRow::grkPivot, changed);
        continue;
      }
      if (!AWithData) continue;
      ForEachValueSector(i, [&](TSBand&, TSSector& ASector, TSGridBandKind k) {
        PrepareSectorTextExtents(ASector, i, k, FitRow::grkBottom, changed);
      });
    }
    if (!changed) return;
    const TSTextMeasurerOf measurerOf = [](const TSGridCellStyle* AStyle) -> const TSTextMeasurer& {
      static const TSFontMeasurer fallback{QFont()};
      const TSGridCellPainter* painter = FitPainter(AStyle);
      if (painter && painter->GridFont) return *painter->GridFont;
      return fallback;
    };
    // Without measuring the lookups' texts the item columns would keep their minimum width.
    TSExtentStyleLoans::Measure(Sheet, measurerOf, Printout.MultiLineCells, AWithData);
    // A quick pass that marked pivot displays turns this off again, so the next pass with data
    // marks the displays anew instead of using their remembered texts.
    ExtentsReady = AWithData;
  }

  void MeasureColumns(TSSector& ASector, int ALayer, TSGridBandKind k, TSGridRowKind r, bool AWithData) {
    const bool unitShown = Sheet.SheetFormat && Sheet.SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowUnitOfMeasurements);
    const int printer = Ord(TSTextDeviceKind::dkPrinter);
    for (TSColumn* column : ASector.VisibleColumns) {
      TSColumnOption* option = column->ColumnOption;
      const TSPrinterExtentSheetStyle* x = option ? FitWidthStyle(option) : nullptr;
      if (!option || !x) continue;
      if (!column->IsDisplayColumn()) {
        MeasureHeader(LabelExtentStyle(ALayer, *x, k, r), column->GetHeader(), *option, Printout.MultiLineHeaders);
        continue;
      }
      // The quick pass has not measured the texts of ordinary rows, so only the pivot row counts
      // in it.
      if (!AWithData && r != FitRow::grkPivot) continue;
      TSDisplay* display = ExtentDisplay(column);
      if (!display) continue;
      const TSGridCellStyle* st = DisplayExtentStyle(ALayer, *x, k, r);
      const TSColumnKind kind = column->GetKind();
      int unit = 0;
      if (kind == TSColumnKind::ckQuantity && unitShown)
        if (const TSUnitOfMeasurement* uom = column->GetUnitOfMeasurement())
          unit = FitTextExtent(st, uom->GetSymbol(), false) - FitBestFit(st);
      const TSFetcher& fetcher = *display->Fetcher;
      // With a text of 80, a unit symbol of 20 and a margin of 6, single is 106. The unit was
      // measured with a margin that has been taken off again, so the margin counts once.
      const int single = fetcher.TextExtents[printer] + unit + FitBestFit(st);
      option->PrinterExtent = qMax(option->PrinterExtent, single);
      // Only these three kinds may wrap, and not in head layers. Other columns, quantities among
      // them, need their full width at each weight, so their multi-line extent follows the
      // single-line one.
      const bool wraps = (kind == TSColumnKind::ckCode || kind == TSColumnKind::ckDescription ||
                          kind == TSColumnKind::ckOptional) &&
                         !IsHead(ALayer) && Printout.MultiLineCells;
      if (wraps) {
        option->PrinterMultiLineExtent =
            qMax(option->PrinterMultiLineExtent, fetcher.MultiLineExtents[printer] + FitBestFit(st));
        option->OptionFlags.Include(TSOptionFlag::ofCanWrapPrintoutText);
      } else {
        option->PrinterMultiLineExtent = qMax(option->PrinterMultiLineExtent, single);
      }
      option->PrinterLineHeight = FitLineHeight(st);
      // Neither extent may stay below the floor: with a MinColumnWidth of 100, a column that needs
      // 60 gets 100.
      option->PrinterExtent = qMax(option->PrinterExtent, MinColumnWidth);
      option->PrinterMultiLineExtent = qMax(option->PrinterMultiLineExtent, MinColumnWidth);
    }
  }

  void MeasureAllColumns(bool AWithData) {
    for (int i = 0; i <= BodyLayerId(); ++i) {
      if (IsPivotLayer(i)) {
        if (Sheet.DataBand)
          if (TSSector* sector = Sheet.DataBand->Sector.get()) {
            for (TSColumn* column : sector->VisibleColumns)
              if (column->ColumnOption) column->ColumnOption->ClearPrinterExtents();
            MeasureColumns(*sector, i, FitBand::gbkItem, FitRow::grkPivot, AWithData);
          }
        continue;
      }
      ForEachValueSector(i, [&](TSBand& ABand, TSSector& ASector, TSGridBandKind k) {
        // Bands other than the item band are measured for bottom rows in the body layer alone; in
        // higher layers they count only through the totals rows below, and only if those print.
        if (&ABand == Sheet.ItemBand || i == Printout.BodyLayerId) MeasureColumns(ASector, i, k, FitRow::grkBottom, AWithData);
        if (Printout.LayerHas(i, FitLayerOpt::lhspfoPrintTotals)) MeasureColumns(ASector, i, k, FitRow::grkTop, AWithData);
        if (Printout.HasGrandTotal && Printout.LayerHas(0, FitLayerOpt::lhspfoPrintTotals))
          MeasureColumns(ASector, i, k, FitRow::grkTotals, AWithData);
      });
    }
  }
};

}  // namespace

void TSGridReport::PrepareForDevice() {
  // The base step runs first, then the fit. A report without a sheet or layers stops in between,
  // since the fit dereferences the sheet and indexes its layers.
  TSSheetReport::PrepareForDevice();
  if (!GetSheet() || GetSheet()->Layers.empty()) return;
  // The fit gives the replaced data formatters back also when a step throws.
  TSGridReportFit fit(*this, SheetPrintout());
  fit.Run();
}

void UpdateBandReportBounds(TSBand& ABand, double AMultiLineWeight, bool AWithColumns) {
  TSGridReportFit::UpdateBandReportBounds(ABand, AMultiLineWeight, AWithColumns);
}
