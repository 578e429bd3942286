// The reports of grid-shaped sheets: TSGridReport, and its two kinds, the response-sheet
// report (whose printout opens with the banner pages of the request) and the list-sheet
// report, with their printouts.
#pragma once

#include "printing/sheetprintout.h"
#include "printing/sheetreport.h"

class TSResponseSheet;

// The sheet's data engine runs in extended mode: totals rows carry their items.
bool GridSheetExtendedMode(const TSSheet& ASheet);
class TSBand;
// Drops the band's cached printed widths down to its columns; with AWithColumns the
// columns of its slices are laid out again for the multi-line weight, without what an
// earlier fit added to them.
void UpdateBandReportBounds(TSBand& ABand, double AMultiLineWeight, bool AWithColumns);

class TSGridReport : public TSSheetReport {
  TS_TAGFILE_ABSTRACT_CLASS(TSGridReport, TSSheetReport)

 public:
  using TSSheetReport::TSSheetReport;

  // The sheet report's part, then the grid laid out on paper.
  void PrepareForDevice() override;
  // Places the layers, levels, bands, sections, sectors and columns of the grid on paper
  // side by side from the left, at the printout widths they have; answers the total width.
  // The items section widens to a grand total label wider than it; AItemsWidth, when
  // given, receives the width of the item band.
  int ArrangePrintout(TSSheetPrintout& APrintout, int AGrandTotalLabelWidth = 0, int* AItemsWidth = nullptr);
};

class TSResponseSheetPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  // The parameter page of the request whose response owns the sheet.
  void DrawBannerPages() override;
};

class TSListSheetPrintout : public TSSheetPrintout {
 public:
  using TSSheetPrintout::TSSheetPrintout;
  void DrawBannerPages() override {}
};

class TSResponseSheetReport : public TSGridReport {
  TS_TAGFILE_CLASS(TSResponseSheetReport, TSGridReport)

 public:
  using TSGridReport::TSGridReport;

  QString ClassCaption() const override { return QStringLiteral("Report"); }
  TSReportKind Kind() const override { return TSReportKind::rkResponseSheet; }
  int ProtectionImageIndex() const override { return 4; }
  bool CanPrintBanner() const override { return true; }
  TSResponseSheet* GetResponseSheet() const;
  // Counts the lookups' record hits and scans the displays' extremes first.
  void PrepareForDevice() override;

 protected:
  std::unique_ptr<TSPrintout> AcquirePrintout() override;
};

class TSListSheetReport : public TSGridReport {
  TS_TAGFILE_CLASS(TSListSheetReport, TSGridReport)

 public:
  using TSGridReport::TSGridReport;

  QString ClassCaption() const override { return QStringLiteral("Report elenco item"); }
  TSReportKind Kind() const override { return TSReportKind::rkListSheet; }
  int ProtectionImageIndex() const override { return 0; }
  // A list printed with column headers prints its item column headers too; the format
  // keeps the change.
  void PrepareForDevice() override;

 protected:
  std::unique_ptr<TSPrintout> AcquirePrintout() override;
};
