// What the printing tests share: a device of any resolution, and a report whose printout
// lays out a chosen number of page sets and page columns and marks every page it draws
// with a rectangle that tells which page it is.
#pragma once

#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

#include <gtest/gtest.h>

#include <functional>

#include "formats/printoutdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "printing/printout.h"
#include "printing/report.h"

namespace ulmaro::test {

// A device of the virtual device's papers, at any resolution, with no unprintable margins
// unless asked for.
class TestDevice : public TSVirtualDevice {
 public:
  explicit TestDevice(int APixelsPerInchX = 100, int APixelsPerInchY = 0)
      : FPixelsPerInchX(APixelsPerInchX),
        FPixelsPerInchY(APixelsPerInchY > 0 ? APixelsPerInchY : APixelsPerInchX),
        FHandle(MakeMeasuringImage(FPixelsPerInchX, FPixelsPerInchY)) {}
  QPaintDevice* GetHandle() const override { return &FHandle; }
  int GetPixelsPerInchX() const override { return FPixelsPerInchX; }
  int GetPixelsPerInchY() const override { return FPixelsPerInchY; }
  int GetHorizontalMargin() const override { return HorizontalMargin; }
  int GetVerticalMargin() const override { return VerticalMargin; }
  int HorizontalMargin = 0;
  int VerticalMargin = 0;

 private:
  int FPixelsPerInchX;
  int FPixelsPerInchY;
  mutable QImage FHandle;
};

// Page set s, page column c is drawn as a filled rectangle of width c + 1 and height s + 1
// at the content origin; banner page b as one of width 1000 + b.
class TestPrintout : public TSPrintout {
 public:
  using TSPrintout::TSPrintout;
  int PageSetSize = 1;
  int PageSetCount = 1;
  int BannerCount = 0;
  bool PaginateResult = true;
  QList<QPair<int, int>> DrawnPageSets;
  int PaginateCalls = 0;

  bool Paginate() override {
    ++PaginateCalls;
    if (!PaginateResult) return false;
    FPageSetSize = PageSetSize;
    for (int i = 0; i <= PageSetSize; ++i) FPageSetTabs.push_back(i * 100);
    FMaxContentWidth = 100;
    FMaxContentHeight = 200;
    for (int i = 0; i < PageSetCount; ++i) {
      auto seed = std::make_unique<TSGridPrintoutSeed>(1);
      seed->ContentHeight = 100 + i;
      PrintoutSeeds.push_back(std::move(seed));
    }
    return true;
  }
  // When set, every page column is drawn by it instead of its rectangle.
  std::function<void(QPainter&)> DrawContent;

  void DrawPageSet() override {
    DrawnPageSets.append({FCurrentPageSetIndex, FCurrentPageSubSetIndex});
    FContentHeight = static_cast<TSGridPrintoutSeed&>(*PrintoutSeeds[std::size_t(FCurrentPageSetIndex)]).ContentHeight;
    for (std::size_t i = 0; i < PageSetMetafiles.size(); ++i) {
      const auto canvas = PrintoutDevice->CreateMetafileCanvas(*PageSetMetafiles[i]);
      const int column = FCurrentPageSubSetIndex * PageSubSetSize + int(i);
      if (DrawContent)
        DrawContent(*canvas);
      else
        canvas->fillRect(QRect(0, 0, column + 1, FCurrentPageSetIndex + 1), Qt::black);
    }
  }
  void DrawBannerPages() override {
    for (int b = 0; b < BannerCount; ++b) {
      BannerMetafiles.push_back(PrintoutDevice->CreateMetafile());
      const auto canvas = PrintoutDevice->CreateMetafileCanvas(*BannerMetafiles.back());
      canvas->fillRect(QRect(0, 0, 1000 + b, 1), Qt::black);
    }
  }
};

class TestReport : public TSReport {
  TS_TAGFILE_CLASS(TestReport, TSReport)

 public:
  using TSReport::TSReport;
  TSReportKind ReportKind = TSReportKind::rkResponseSheet;
  bool Banner = false;
  bool Cover = false;
  int CustomLayersRead = 0;
  QString TitleText = QStringLiteral("Vendite per regione");

  QString GetAutomaticTitle() const override { return TitleText; }
  TSReportKind Kind() const override { return ReportKind; }
  int ProtectionImageIndex() const override { return 0; }
  bool CanPrintBanner() const override { return Banner; }
  bool CanPrintCover() const override { return Cover; }
  TestPrintout& Test() { return static_cast<TestPrintout&>(Printout()); }

 protected:
  std::unique_ptr<TSPrintout> AcquirePrintout() override { return std::make_unique<TestPrintout>(this); }
  void ReadCustomLayersOption() override { ++CustomLayersRead; }
};

// What DrawPage put on a page: the bounding rectangle of everything drawn.
inline QRect DrawnRect(TSPrintout& APrintout, int APageIndex, double AScale = 1, bool APdf = false) {
  QPicture page;
  {
    QPainter painter(&page);
    APrintout.DrawPage(APageIndex, painter, APdf ? &painter : nullptr, 1, AScale);
  }
  return page.boundingRect();
}

// Draws every page set of the prepared printout onto a PDF at APath, at the device's
// resolution, one recording a page set as the print job plays it.
inline void DrawPageSetsOnPdf(TSPrintout& APrintout, TSPrintoutDevice& ADevice, const QString& APath) {
  QPdfWriter pdf(APath);
  pdf.setResolution(ADevice.GetPixelsPerInchX());
  QPainter painter(&pdf);
  APrintout.PageSetMetafiles.clear();
  APrintout.PageSetMetafiles.push_back(ADevice.CreateMetafile());
  for (int n = 0; n < int(APrintout.PrintoutSeeds.size()); ++n) {
    if (n > 0) pdf.newPage();
    APrintout.FCurrentPageSetIndex = n;
    APrintout.FCurrentPageSubSetIndex = 0;
    APrintout.DrawPageSet();
    APrintout.PageSetMetafiles.front()->Play(painter);
  }
}

}  // namespace ulmaro::test
