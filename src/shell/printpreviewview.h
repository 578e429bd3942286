// TSPrintPreview, the page view of the print preview window: one page of a printout at a
// time on a paper with a shadow, at a zoom of 30 to 200 per cent or fitted to the window's
// width, height or both, scrolled when larger than the window. The page is drawn by its
// owner (OnDrawPage) and kept as an image until the page, the zoom or the content changes.
// A dotted guide line can be laid over it (the margin being dragged on a ruler).
#pragma once

#include <QAbstractScrollArea>
#include <QImage>

#include <functional>

#include "printing/report.h"

class TSPrintPreviewGuide;

class TSPrintPreview : public QAbstractScrollArea {
  Q_OBJECT

 public:
  static constexpr int MinZoom = 30;
  static constexpr int MaxZoom = 200;
  static constexpr int ZoomStep = 10;
  // Room around the paper, and the paper's shadow, in pixels.
  static constexpr int HorizontalMargin = 10;
  static constexpr int VerticalMargin = 16;
  static constexpr int ShadowWidth = 4;

  explicit TSPrintPreview(QWidget* AParent = nullptr);
  ~TSPrintPreview() override;

  // Draws a page (from 1) on a painter whose units are the paper's pixels at 100 %.
  std::function<void(int APage, QPainter& ACanvas)> OnDrawPage;

  // The paper's size in pixels at 100 %.
  void SetPaperSize(int AWidth, int AHeight);
  int PaperWidth() const { return FPaperWidth; }
  int PaperHeight() const { return FPaperHeight; }
  int TotalPages() const { return FTotalPages; }
  void SetTotalPages(int AValue);
  // 0 while there is no page.
  int CurrentPage() const { return FCurrentPage; }
  // Kept within 1 and the total pages (0 without pages); PageChanged when it moved.
  void SetCurrentPage(int AValue);
  int Zoom() const { return FZoom; }
  // Kept within the limits; the zoom state becomes zsZoomOther.
  void SetZoom(int AValue);
  TSZoomState ZoomState() const { return FZoomState; }
  // Fits the zoom to the window as the state says; zsZoomOther keeps the zoom.
  void SetZoomState(TSZoomState AValue);
  // The paper with its shadow, in viewport coordinates.
  QRect PaperViewRect() const;
  // Draws the page again (its content changed).
  void InvalidatePage();

  // A dotted line across the view: vertical at AX (AVertical) or horizontal at AY; nothing
  // when the position lies before the view.
  void ShowGuide(bool AVertical, int APosition);
  void HideGuide();
  bool GuideVisible() const;
  // The guide's line in viewport coordinates (empty when hidden).
  QLine GuideLine() const;

  // The page as shown now, for tests and checks.
  const QImage& PageImage();

 Q_SIGNALS:
  void ZoomChanged();
  void PageChanged();
  void Scrolled();
  void Resized();

 protected:
  // Page Down and Page Up turn the pages; so do the arrows along a side the page fits.
  void keyPressEvent(QKeyEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void scrollContentsBy(int ADx, int ADy) override;

 private:
  // The zoom the state gives for the window's size.
  int FittedZoom(TSZoomState AState) const;
  void ApplyZoom(int AValue, TSZoomState AState);
  void UpdateScrollBars();
  QSize ZoomedPaper() const;

  int FPaperWidth = 0;
  int FPaperHeight = 0;
  int FTotalPages = 0;
  int FCurrentPage = 0;
  int FZoom = 100;
  TSZoomState FZoomState = TSZoomState::zsZoomOther;
  // The drawn page, for the page and zoom it was drawn at.
  QImage FPageImage;
  int FImagePage = 0;
  int FImageZoom = 0;
  TSPrintPreviewGuide* FGuide = nullptr;
};
