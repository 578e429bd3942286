// Fitting a chart report to its device: the paper orientation by chart kind, the width of
// one graph cell, and how many higher levels print as header columns above the graphs and
// at which font step, so that the header columns fit the graph width.
#include <QtGlobal>

#include <exception>

#include "charts/chart.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/printoutdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/messages.h"
#include "foundation/textmeasure.h"
#include "printing/chartprintout.h"
#include "printing/chartreport.h"
#include "printing/extentstyleloans.h"
#include "printing/gridreport.h"
#include "printing/sheetprintoutstyleprovider.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "query/textextents.h"

namespace {

using ChartFitLayerOpt = TSLayerSheetPrintoutFormatOption;
using ChartFitBand = TSGridBandKind;
using ChartFitRow = TSGridRowKind;

// A style counts as prepared only when its painter has a font, so null covers a missing style, a
// missing painter and a painter without a font, and the measuring helpers below answer 0 for all
// three.
const TSGridCellPainter* ChartFitPainter(const TSGridCellStyle* AStyle) {
  const TSGridCellPainter* painter = AStyle ? AStyle->Painter() : nullptr;
  return painter && painter->GridFont ? painter : nullptr;
}

int ChartFitMargin(const TSGridCellStyle* AStyle) {
  const TSGridCellPainter* painter = ChartFitPainter(AStyle);
  return painter ? painter->GetBestFitMargin() : 0;
}

// A text's width in a style with the style's best-fit margin; 0 without a prepared style.
int ChartFitExtent(const TSGridCellStyle* AStyle, const QString& AText, bool AWrap) {
  const TSGridCellPainter* painter = ChartFitPainter(AStyle);
  return painter ? painter->GetTextExtent(AText, AWrap) + painter->GetBestFitMargin() : 0;
}

int ChartFitLineHeight(const TSGridCellStyle* AStyle) {
  const TSGridCellPainter* painter = ChartFitPainter(AStyle);
  return painter ? painter->GetLineHeight() : 0;
}

// One preparation's working values and steps.
class TSChartReportFit {
 public:
  TSChartReportFit(TSChartReport& AReport, TSChartPrintout& APrintout, TSChart& AChart)
      : Report(AReport), Printout(APrintout), Sheet(*AReport.GetResponseSheet()), Chart(AChart) {}

  // The tries go from small to large changes: the layout as it stands, lower font steps, landscape
  // paper, then the same round again for each further head layer. The first layout that fits ends
  // the run. A custom layout keeps its head layer and gets only the first round.
  void Run() {
    Style = Printout.SheetPrintoutStyleProvider->SheetPrintoutStyles[0].get();
    const bool custom = Report.Options.Contains(TSReportOption::roCustomLayout);
    SetOrientationAndGraphWidth();
    if (Try(true) || DescendFontSize()) return;
    SetOrientationAndGraphWidth();
    if (RetryLandscape()) return;
    if (!custom)
      for (int i = Printout.RootRowLayerId; i < Printout.BodyLayerId; ++i) {
        if (IsPivotLayer(i)) continue;
        // With automatic orientation a failed landscape try leaves the paper turned. Each new head
        // layer starts again from the orientation that suits the chart kind, otherwise
        // RetryLandscape would find no portrait page left to turn.
        SetOrientationAndGraphWidth();
        SetHeadLayer(i);
        if (Try(false) || DescendFontSize()) return;
        SetOrientationAndGraphWidth();
        if (RetryLandscape()) return;
      }
    // Nothing fits: the last layout stands, measured in full.
    Measure(true);
    FitHeadColumns();
  }

  // The width the graph cells leave a header column, in device pixels.
  int Target = 0;

 private:
  TSChartReport& Report;
  TSChartPrintout& Printout;
  TSResponseSheet& Sheet;
  TSChart& Chart;
  const TSSheetPrintoutStyle* Style = nullptr;
  double GraphWidth = 0;
  // Turns true after the first scan of the display texts; from then on a new font step remeasures
  // just the longest text a fetcher remembers.
  bool ExtentsReady = false;
  TSExtentStyleLoans Loans;

  TSPrintAreaPrefs& AreaPrefs() const { return Printout.PrintAreaPrefs(); }
  TSLayer& Layer(int AId) const { return *Sheet.Layers[std::size_t(AId)]; }
  int LastLayerId() const { return int(Sheet.Layers.size()) - 1; }
  int BodyLayerId() const { return qMin(Printout.BodyLayerId, LastLayerId()); }
  bool IsPivotLayer(int AId) const {
    return Sheet.PivotMode && Sheet.PivotLevel && Layer(AId).RightLevel() == Sheet.PivotLevel;
  }
  // With HeadLayerId at -1 no layer is a head; with 1, layers 0 and 1 are, apart from the pivot
  // layer.
  bool IsHead(int AId) const { return AId <= Printout.HeadLayerId && !IsPivotLayer(AId); }
  const TSGridCellStyle* Head(ChartFitBand ABand, ChartFitRow ARow) const {
    return Style ? Style->HeadGridCellStyle(ABand, ARow) : nullptr;
  }
  const TSGridCellStyle* Label(ChartFitBand ABand, ChartFitRow ARow) const {
    return Style ? Style->LabelGridCellStyle(ABand, ARow) : nullptr;
  }
  const TSGridCellStyle* Display(ChartFitBand ABand, ChartFitRow ARow) const {
    return Style ? Style->DisplayGridCellStyle(ABand, ARow) : nullptr;
  }
  // Head rows print their band-object cells in the head style of their top row: texts of
  // head layers are measured in it wherever the head styles hold no entry.
  const TSGridCellStyle* HeadDisplay(ChartFitBand ABand, ChartFitRow ARow) const {
    if (const TSGridCellStyle* style = Head(ABand, ARow)) return style;
    return Head(ChartFitBand::gbkItem, ChartFitRow::grkTop);
  }

  void SetHeadLayer(int AId) {
    Report.HeadLayerId = AId;
    Printout.HeadLayerId = AId;
  }

  // ---- orientation, graph width and font steps

  void ReadTarget(TPrinterOrientation AOrientation) {
    const TSPrintAreaPrefs& prefs = AreaPrefs();
    const TSChartReportFormat& format = *Report.ChartReportFormat;
    float width = 0, height = 0;
    Printout.PrintoutDevice->GetPhysicalPaperSizes(AOrientation, width, height);
    const int columns = qMax(format.GraphPageSize.width(), 1);
    // On paper 210 mm wide with margins of 10 and 10, two graph columns and an internal margin of
    // 10, each graph gets (210 - 20 - 10) / 2 = 90 mm, which is 900 pixels at 254 pixels per inch.
    GraphWidth = (double(width) - prefs.LeftMargin - prefs.RightMargin - double(columns - 1) * format.InternalMargin) /
                 columns;
    const bool portrait = AOrientation == TPrinterOrientation::poPortrait;
    // In landscape the paper's width runs along the device's Y axis, so that axis gives the
    // resolution.
    Target = MillimetersToPixels(GraphWidth, portrait ? Printout.PixelsPerInchX : Printout.PixelsPerInchY);
  }

  void SetOrientationAndGraphWidth() {
    TSPrintAreaPrefs& prefs = AreaPrefs();
    if (prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation)) {
      switch (Chart.AcquireChartFormat(true)->ChartKind) {
        case TSChartKind::ckHorizontal: prefs.PrinterOrientation = TPrinterOrientation::poPortrait; break;
        case TSChartKind::ckVertical: prefs.PrinterOrientation = TPrinterOrientation::poLandscape; break;
        case TSChartKind::ckPies: {
          const QSize pies = Report.ChartReportFormat->ChartLayout.PiesPageSize;
          // A page of 3 by 2 pies goes landscape and one of 2 by 3 portrait; a square page of 2 by
          // 2 takes landscape because of the >=.
          prefs.PrinterOrientation =
              pies.width() >= pies.height() ? TPrinterOrientation::poLandscape : TPrinterOrientation::poPortrait;
          break;
        }
      }
    }
    ReadTarget(prefs.PrinterOrientation);
    // A step of -1 is replaced by 3 once. After DescendFontSize has lowered it, this test no
    // longer matches, so later rounds keep the lower step.
    if (Printout.FontSizeAdjustment == -1) Printout.FontSizeAdjustment = 3;
  }

  // Works only when the look leaves the font step automatic (-1). From 3 it tries 2, 1 and 0. It
  // doesn't climb back, so once a round has ended at 0, the rounds for deeper head layers return
  // false here at once.
  bool DescendFontSize() {
    if (Report.SheetPrintoutLook->FontSizeAdjustment != -1) return false;
    while (Printout.FontSizeAdjustment > 0) {
      Printout.FontSizeAdjustment = qint8(Printout.FontSizeAdjustment - 1);
      Printout.PrepareSheetPrintoutStyles();
      if (Try(true)) return true;
    }
    return false;
  }

  // Applies only where automatic orientation has chosen portrait: a fixed orientation is not
  // overruled, and a chart already in landscape has nothing else to try. On failure the
  // preferences stay in landscape until SetOrientationAndGraphWidth runs again.
  bool RetryLandscape() {
    TSPrintAreaPrefs& prefs = AreaPrefs();
    if (!prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation) ||
        prefs.PrinterOrientation != TPrinterOrientation::poPortrait)
      return false;
    prefs.PrinterOrientation = TPrinterOrientation::poLandscape;
    ReadTarget(TPrinterOrientation::poLandscape);
    return Try(false);
  }

  // With AFirstMeasuring, a pass that leaves the fetchers' text widths as they are comes first,
  // and a layout too wide even so is dropped before the texts are measured. The full measuring has
  // the last word.
  bool Try(bool AFirstMeasuring) {
    if (AFirstMeasuring) {
      Measure(false);
      if (!FitHeadColumns()) return false;
    }
    Measure(true);
    return FitHeadColumns();
  }

  // ---- the header columns' layout

  template <typename F>
  void ForEachItemSector(const TSLevel& ALevel, F AVisit) const {
    // Only sectors in code and description slices are visited; other slice kinds take no header
    // column. A sheet without a visible items section gets no visits, so widths summed through
    // this method come out as 0.
    TSSection* items = Sheet.ItemsSection();
    if (!items || !items->GetVisible()) return;
    for (const auto& group : items->SliceGroups) {
      if (!group->Visible || !group->RightSlice) continue;
      const TSSliceKind kind = group->RightSlice->Kind;
      if (kind != TSSliceKind::slkCode && kind != TSSliceKind::slkDescription) continue;
      if (TSSliceSector* sector = group->RightSlice->Sector(ALevel.Id); sector && sector->GetVisible())
        AVisit(*sector);
    }
  }

  // Returns the x after the layer's last sector. With AX 100, row numbers 30 wide and sectors of
  // 80 and 60, the level starts at 130, the sectors at 130 and 210, the level's width is 140 and
  // the result 270.
  int PlaceLayer(TSLayer& ALayer, int AX) {
    TSLevel& level = *ALayer.RightLevel();
    level.PrintoutWidth = 0;
    ALayer.PrintoutLeft = AX;
    if (Printout.LayerHas(ALayer.Id, ChartFitLayerOpt::lhspfoPrintRowNumbers)) AX += ALayer.PrintoutWidth;
    level.PrintoutLeft = AX;
    ForEachItemSector(level, [&](TSSliceSector& ASector) {
      // The cached width has to go before GetPrintoutWidth is read below, or columns changed for a
      // new weight would not count.
      ASector.InvalidatePrintoutWidth();
      ASector.SetPrintoutLeft(AX);
      for (TSColumn* column : ASector.VisibleColumns)
        column->SetPrintoutLeft(AX + (column->ColumnOption ? column->ColumnOption->ColumnPrintoutLeft : 0));
      AX += ASector.GetPrintoutWidth();
    });
    level.PrintoutWidth = AX - level.PrintoutLeft;
    return AX;
  }

  // Head layers overlap in x, each shifted by the indent from the one before, so the widest of
  // them counts. The layers below them stand side by side, so their widths add up.
  int HeadColumnsWidth() {
    const TSSheetPrintoutFormat& format = *Report.SheetPrintoutFormat;
    int indent = MillimetersToPixels(format.LevelHeaderIndent, Printout.PixelsPerInchX);
    if (format.Options.Contains(TSSheetPrintoutFormatOption::spfoAutoLevelHeaderIndent)) {
      const TSGridCellPainter* painter = ChartFitPainter(Head(ChartFitBand::gbkItem, ChartFitRow::grkSliceHeader));
      indent = painter ? 2 * painter->GridFont->FontHeight() : 0;
    }
    int left = 0, width = 0;
    for (int i = Printout.RootRowLayerId; i <= qMin(Printout.HeadLayerId, BodyLayerId()); ++i) {
      PlaceLayer(Layer(i), left);
      const TSLevel& level = *Layer(i).RightLevel();
      width = qMax(width, level.PrintoutLeft + level.PrintoutWidth);
      // With an indent of 20, two head layers start at 0 and 20, and the item band at 40, where
      // the first layer below the heads begins too.
      left = Layer(i).PrintoutLeft + indent;
    }
    if (Sheet.ItemBand) Sheet.ItemBand->SetPrintoutLeft(left);
    for (int i = qMax(Printout.RootRowLayerId, Printout.HeadLayerId + 1); i <= BodyLayerId(); ++i) {
      if (IsPivotLayer(i)) continue;
      PlaceLayer(Layer(i), left);
      const TSLevel& level = *Layer(i).RightLevel();
      left = level.PrintoutLeft + level.PrintoutWidth + Printout.BandSeparatorWidth;
    }
    return qMax(width, left);
  }

  int LevelSectorsWidth(const TSLevel& ALevel) const {
    int width = 0;
    ForEachItemSector(ALevel, [&](TSSliceSector& ASector) { width += ASector.GetPrintoutWidth(); });
    return width;
  }

  // Lays the header columns out for one weight from a clean start: it drops the widths and
  // widenings of the last weight, places the layers, widens levels narrower than their option
  // asks, and places them again, because a widening moves what stands to its right.
  int ApplyWeight(double w) {
    if (Sheet.ItemBand) UpdateBandReportBounds(*Sheet.ItemBand, w, true);
    HeadColumnsWidth();
    if (TSSection* items = Sheet.ItemsSection())
      for (int i = Printout.RootRowLayerId; i <= BodyLayerId(); ++i) {
        const TSLevel& level = *Layer(i).RightLevel();
        if (!level.LevelEntity() || !level.LevelOption) continue;
        // A level whose option asks for 300 while its sectors take 220 is widened by 80; a level
        // already wide enough gives 0 or less and stays as it is.
        const int extra = level.LevelOption->GetPrintoutWidth(w) - LevelSectorsWidth(level);
        if (extra >= 1) items->AdjustPrintoutWidth(extra, w, false, level.Id);
      }
    return HeadColumnsWidth();
  }

  // Searches the smallest multi-line weight whose header columns fit the graph width;
  // without a fit the columns end at weight 1.
  bool FitHeadColumns() {
    if (!Printout.PrintHigherLevels) return true;
    const bool multi = Printout.MultiLineCells;
    double x = multi ? 0.0 : 1.0;
    double step = 1.0 - x;
    double best = 1.0;
    const double x0 = x;
    int last = -1;
    bool found = false;
    // The search takes a higher weight to mean narrower columns. With wrapping, 0 is tried first.
    // If it is too wide, 1 follows, and if 1 fits, halving starts at 0.5 and goes on to 0.25 after
    // a fit or 0.75 after a miss. If 1 is too wide as well, x becomes 1.5 and the loop ends with
    // nothing found.
    while (step >= 0 && x <= 1.0) {
      const int width = ApplyWeight(x);
      // Two tries in a row with the same width end the search. Without wrapping this happens on
      // the second pass, since a step of 0 leaves x at 1.
      if (width == last) break;
      last = width;
      if (width <= Target) {
        found = true;
        best = x;
        if (!(multi && x > 0 && width < Target)) break;
        step /= 2;
        x -= step;
      } else if (x == 0) {
        x = 1.0;
      } else {
        step /= 2;
        x += step;
      }
    }
    // The last weight tried need not be the best one, so the best is applied again. When it equals
    // the starting weight, its layout is already in place.
    if (best != x0) ApplyWeight(best);
    return found;
  }

  // ---- measuring

  void MeasureHeader(const TSGridCellStyle* AStyle, const QString& AText, TSColumnOption& AOption, bool AWrap) {
    AOption.PrinterExtent = ChartFitExtent(AStyle, AText, false);
    AOption.PrinterLineHeight = ChartFitLineHeight(AStyle);
    if (AWrap) {
      AOption.PrinterMultiLineExtent = ChartFitExtent(AStyle, AText, true);
      AOption.OptionFlags.Include(TSOptionFlag::ofCanWrapPrintoutText);
    } else {
      AOption.PrinterMultiLineExtent = AOption.PrinterExtent;
    }
  }

  static TSDisplay* TextDisplay(TSColumn* AColumn) {
    TSDisplayColumn* column = AColumn->GetDisplayColumn();
    if (!column || !column->Display) return nullptr;
    TSDisplay* display = column->Display->GetTextExtentDisplay();
    return display && display->CanFetch() ? display : nullptr;
  }

  void Measure(bool AMeasureDisplays) {
    Printout.TitleWidth = Printout.PrintTitle && Style
                              ? ChartFitExtent(Style->TitleGridCellStyle(), Report.Title(), false)
                              : 0;
    if (!Printout.PrintHigherLevels) return;
    // Headers come before columns because MeasureColumns merges the text widths into the extents
    // that the headers have set.
    MeasureCaptionsAndHeaders();
    if (AMeasureDisplays) MeasureDisplayTexts();
    MeasureColumns();
  }

  void MeasureCaptionsAndHeaders() {
    for (int i = Printout.RootRowLayerId; i <= BodyLayerId(); ++i) {
      TSLayer& layer = Layer(i);
      TSLevel& level = *layer.RightLevel();
      if (!level.LevelEntity() || !level.LevelOption) continue;
      const bool head = IsHead(i);
      level.LevelOption->ClearPrinterExtents();
      if (Printout.LayerHas(i, ChartFitLayerOpt::lhspfoPrintRowNumbers))
        layer.PrintoutWidth =
            ChartFitExtent(head ? Head(ChartFitBand::gbkItem, ChartFitRow::grkTop)
                                : Display(ChartFitBand::gbkItem, ChartFitRow::grkTop),
                           QString::number(layer.MaxRowCount), false);
      const TSGridCellStyle* caption = Label(ChartFitBand::gbkItem, head ? ChartFitRow::grkTop : ChartFitRow::grkSectionHeader);
      level.LevelOption->PrinterExtent = ChartFitExtent(caption, layer.Description(), false);
      level.LevelOption->PrinterLineHeight = ChartFitLineHeight(caption);
      ForEachItemSector(level, [&](TSSliceSector& ASector) {
        for (TSColumn* column : ASector.VisibleColumns) {
          TSColumnOption* option = column->ColumnOption;
          if (!option) continue;
          // MeasureColumns raises these extents with qMax, so values from a larger font step must
          // be cleared here or they would keep the column wide.
          option->ClearPrinterExtents();
          if (column->GetHeaderVisible() && Printout.PrintHeaders[2])
            MeasureHeader(head ? Head(ChartFitBand::gbkItem, ChartFitRow::grkColumnHeader)
                               : Label(ChartFitBand::gbkItem, ChartFitRow::grkColumnHeader),
                          column->GetHeader(), *option, !head && Printout.MultiLineHeaders);
        }
      });
    }
  }

  void MeasureDisplayTexts() {
    const int printer = Ord(TSTextDeviceKind::dkPrinter);
    bool marked = false;
    for (int i = Printout.RootRowLayerId; i <= LastLayerId(); ++i) {
      const bool head = IsHead(i);
      const TSGridCellStyle* style = head ? HeadDisplay(ChartFitBand::gbkItem, ChartFitRow::grkBottom)
                                          : Display(ChartFitBand::gbkItem, ChartFitRow::grkBottom);
      ForEachItemSector(*Layer(i).RightLevel(), [&](TSSliceSector& ASector) {
        for (TSColumn* column : ASector.VisibleColumns) {
          TSDisplay* display = column->IsDisplayColumn() ? TextDisplay(column) : nullptr;
          if (!display) continue;
          TSFetcher& fetcher = *display->Fetcher;
          // After a scan the fetcher remembers its longest texts, so a new font step measures one
          // string instead of the data again. The margin is taken off: a result of 106 with a
          // margin of 6 is stored as 100, because MeasureColumns adds the margin itself.
          if (ExtentsReady && display->DisplayFlags.Contains(TSDisplayFlag::dfHasMaxText)) {
            fetcher.TextExtents[printer] = ChartFitExtent(style, fetcher.MaxText, false) - ChartFitMargin(style);
            fetcher.MultiLineExtents[printer] =
                !Printout.MultiLineCells || display->DisplayStates.Contains(TSDisplayState::dsHasMinMaxDoubles)
                    ? fetcher.TextExtents[printer]
                    : ChartFitExtent(style, fetcher.MaxMultiLineText, true) - ChartFitMargin(style);
          } else {
            // A display without a usable longest text is marked for the scan below. Its flag goes
            // first, so that an old longest text is not taken up again.
            display->DisplayFlags.Exclude(TSDisplayFlag::dfHasMaxText);
            Loans.Lend(*display, style);
            marked = true;
          }
        }
      });
    }
    if (!marked) return;
    const TSTextMeasurerOf measurerOf = [](const TSGridCellStyle* AStyle) -> const TSTextMeasurer& {
      static const TSFontMeasurer fallback{QFont()};
      const TSGridCellPainter* painter = ChartFitPainter(AStyle);
      return painter ? static_cast<const TSTextMeasurer&>(*painter->GridFont) : fallback;
    };
    TSExtentStyleLoans::Measure(Sheet, measurerOf, Printout.MultiLineCells, true);
    ExtentsReady = true;
  }

  void MeasureColumns() {
    const int printer = Ord(TSTextDeviceKind::dkPrinter);
    for (int i = Printout.RootRowLayerId; i <= LastLayerId(); ++i) {
      const bool head = IsHead(i);
      ForEachItemSector(*Layer(i).RightLevel(), [&](TSSliceSector& ASector) {
        for (const ChartFitRow r : {ChartFitRow::grkBottom, ChartFitRow::grkTop}) {
          const bool wrap = !head && Printout.MultiLineCells;
          const TSGridCellStyle* display = head ? HeadDisplay(ChartFitBand::gbkItem, r) : Display(ChartFitBand::gbkItem, r);
          for (TSColumn* column : ASector.VisibleColumns) {
            TSColumnOption* option = column->ColumnOption;
            const TSColumnKind kind = column->GetKind();
            if (!option || (kind != TSColumnKind::ckCode && kind != TSColumnKind::ckDescription &&
                            kind != TSColumnKind::ckOptional))
              continue;
            TSDisplay* text = column->IsDisplayColumn() ? TextDisplay(column) : nullptr;
            if (!text) {
              MeasureHeader(Label(ChartFitBand::gbkItem, head ? ChartFitRow::grkTop : r), column->GetHeader(), *option,
                            Printout.MultiLineHeaders);
              continue;
            }
            const int margin = ChartFitMargin(display);
            // With a header of 90, a text of 70 and a margin of 6 the extent stays 90; a text of
            // 100 raises it to 106.
            option->PrinterExtent = qMax(option->PrinterExtent, text->Fetcher->TextExtents[printer] + margin);
            if (wrap) {
              option->PrinterMultiLineExtent =
                  qMax(option->PrinterMultiLineExtent, text->Fetcher->MultiLineExtents[printer] + margin);
              option->OptionFlags.Include(TSOptionFlag::ofCanWrapPrintoutText);
            } else {
              // Texts of head layers don't wrap, so their multi-line extent rises with the
              // single-line one and a higher weight can't narrow them.
              option->PrinterMultiLineExtent = qMax(option->PrinterMultiLineExtent, option->PrinterExtent);
            }
            option->PrinterLineHeight = ChartFitLineHeight(display);
          }
        }
      });
    }
  }
};

}  // namespace

// The base step and the formats come first, because the fit reads the look, the chart report
// format and the printout. A report without a chart, a sheet or layers returns before the fit,
// whose constructor dereferences the sheet.
void TSChartReport::PrepareForDevice() {
  if (TSResponseSheet* sheet = GetResponseSheet()) sheet->SetLookupsRecordHits();
  TSSheetReport::PrepareForDevice();
  AcquireChartReportFormat(true);
  AcquireChartPrintoutLook(true);
  TSChartPrintout& printout = ChartPrintout();
  printout.PrintHigherLevels = AcquirePrintoutPrefs(true).Options.Contains(TSPrintoutPrefsOption::ppoPrintHigherLevels);
  if (!Options.Contains(TSReportOption::roCustomLayout)) {
    HeadLayerId = -1;
    printout.HeadLayerId = -1;
  }
  TSChart* chart = GetChart();
  TSResponseSheet* sheet = GetResponseSheet();
  if (!chart || !sheet || sheet->Layers.empty()) return;
  TSChartReportFit fit(*this, printout, *chart);
  try {
    fit.Run();
  } catch (const EAbort&) {
    // An abort passes on without a message. Other standard exceptions are shown first and then
    // turned into an abort.
    printout.Clear();
    throw;
  } catch (const std::exception& e) {
    // A failed fit must not print a half-applied layout.
    ShowEventMessage(9543, {QString::fromUtf8(e.what())}, false);
    printout.Clear();
    throw EAbort();
  }
}
