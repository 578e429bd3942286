// TSChartPrintout, the printout of a chart report: graphs of the chart, one per row of the
// layer above each printed layer, placed in a grid of graph cells per page, with the
// header rows of the higher levels above each graph. A graph with more items than one
// chart page continues in the next cells. Every page is a page set of its own.
#pragma once

#include <QSize>

#include <memory>

#include "printing/sheetprintout.h"

class TSChart;
class TSChartReport;
class TSTeeChart;

class TSChartPrintoutSeed : public TSSheetPrintoutSeed {
 public:
  using TSSheetPrintoutSeed::TSSheetPrintoutSeed;
  // Graph cells used on the page.
  qint32 GraphCount = 0;
  // The first item (axis point or pie) the page's first cell shows; 0 for a new graph.
  qint32 StartIndex = 0;
};

// The largest bitmap a graph is drawn into, in pixels: a fixed budget (64 MB at 32 bits
// per pixel), so that high print qualities on fine printers never exhaust memory.
inline constexpr QSize MaxBitmapRect{4096, 4096};

class TSChartPrintout : public TSSheetPrintout {
 public:
  TSChartPrintout(TSReport* AReport, TSSheet* ASheet);
  ~TSChartPrintout() override;

  bool FPrintAsBitmap = false;
  // Half the report format's internal margin, in device pixels.
  qint32 InternalMarginX = 0;
  qint32 InternalMarginY = 0;
  // Graph cells per page.
  qint32 MaxGraphCount = 0;
  // Header rows of the higher levels print above the graphs.
  bool PrintHigherLevels = false;
  // The chart control that draws the graphs; made by Paginate, kept until Clear.
  std::unique_ptr<TSTeeChart> TeeChart;

  TSChartReport* ChartReport() const;
  TSChart* Chart() const;

  // Sets the control up, builds the header rows and records a seed per page; false after
  // a failure, which it has reported (message 9543, or the user's cancel).
  bool Paginate() override;
  // Draws the graphs and head blocks of the current page set's page.
  void DrawPageSet() override;
  // The parameter page of the request of the chart's response.
  void DrawBannerPages() override;
  void Clear() override;
  // The title row, and with PrintHigherLevels the head and body-level header rows printed
  // above the graphs; which layers print a graph.
  void CreateSheetPrintoutRows() override;

  // The chart control's resolution for bitmap graphs of BitmapPrintQuality 1 to 4: from
  // the screen's size at quality 1 up to the bitmap budget at quality 4, never above the
  // printout's own resolution.
  static int BitmapPixelsPerInch(int APixelsPerInchX, QSize AScreen, QSize APrintArea, int ABitmapPrintQuality);
};
