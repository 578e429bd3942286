/*
 * Keeps one page as a grey image and paints it on a dark viewport. Setters for paper, page count,
 * page and zoom change the state and ask for a repaint; the paint step places the paper with
 * PaperViewRect and takes its pixels from PageImage, which calls OnDrawPage only when the kept
 * image no longer matches. Paper size times FZoom, from ZoomedPaper, is the common measure for
 * scroll ranges, placement and image size. A fitted zoom is worked out again when the paper or the
 * window changes size.
 */
#include "shell/printpreviewview.h"

#include <QKeyEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <utility>

// The dotted guide line, on a transparent layer over the view: Qt draws no inverted pen
// on a widget, so the line is drawn and taken away by repainting the layer.
class TSPrintPreviewGuide : public QWidget {
 public:
  explicit TSPrintPreviewGuide(QWidget* AParent) : QWidget(AParent) {
    // The layer covers the whole viewport, so without this it would take the mouse events meant
    // for the view.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // No background is filled in, so the page stays visible around the line.
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }
  QLine Line;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
    painter.drawLine(Line);
  }
};

TSPrintPreview::TSPrintPreview(QWidget* AParent) : QAbstractScrollArea(AParent) {
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  viewport()->setBackgroundRole(QPalette::Dark);
  viewport()->setAutoFillBackground(true);
  // The viewport is the parent and deletes the layer with itself.
  FGuide = new TSPrintPreviewGuide(viewport());
}

TSPrintPreview::~TSPrintPreview() = default;

void TSPrintPreview::SetPaperSize(int AWidth, int AHeight) {
  if (AWidth == FPaperWidth && AHeight == FPaperHeight) return;
  FPaperWidth = std::max(0, AWidth);
  FPaperHeight = std::max(0, AHeight);
  InvalidatePage();
  // A fitted zoom depends on the paper. ApplyZoom returns early when the zoom comes out the same,
  // so the scroll bars are updated separately below for the new paper size.
  if (FZoomState != TSZoomState::zsZoomOther) ApplyZoom(FittedZoom(FZoomState), FZoomState);
  UpdateScrollBars();
}

// The current page is brought into the new range: from none it becomes 1, and page 10 becomes 4
// when 4 pages are left. Dropping to 0 pages clears it without PageChanged.
void TSPrintPreview::SetTotalPages(int AValue) {
  FTotalPages = std::max(0, AValue);
  InvalidatePage();
  if (FTotalPages == 0)
    FCurrentPage = 0;
  else
    SetCurrentPage(FCurrentPage);
  viewport()->update();
}

void TSPrintPreview::SetCurrentPage(int AValue) {
  const int page = FTotalPages > 0 ? std::clamp(AValue, 1, FTotalPages) : 0;
  if (page == FCurrentPage) return;
  FCurrentPage = page;
  viewport()->update();
  Q_EMIT PageChanged();
}

void TSPrintPreview::SetZoom(int AValue) { ApplyZoom(AValue, TSZoomState::zsZoomOther); }

void TSPrintPreview::SetZoomState(TSZoomState AValue) {
  ApplyZoom(AValue == TSZoomState::zsZoomOther ? FZoom : FittedZoom(AValue), AValue);
}

void TSPrintPreview::ApplyZoom(int AValue, TSZoomState AState) {
  // Clamped before the comparison, so asking for 250 while already at 200 in the same state
  // signals nothing. A change of state alone still signals ZoomChanged.
  const int zoom = std::clamp(AValue, MinZoom, MaxZoom);
  if (zoom == FZoom && AState == FZoomState) return;
  FZoom = zoom;
  FZoomState = AState;
  UpdateScrollBars();
  viewport()->update();
  Q_EMIT ZoomChanged();
}

// The result is not clamped; callers do that. It is measured on the viewport's size without scroll
// bars, so a bar appearing or going does not alter the fit. Without paper the current zoom stays,
// which also avoids dividing by zero.
int TSPrintPreview::FittedZoom(TSZoomState AState) const {
  if (FPaperWidth <= 0 || FPaperHeight <= 0) return FZoom;
  // Without scroll bars when the paper fits; fitted to one side, the other may scroll.
  const QSize room = maximumViewportSize();
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // Fitting the width leaves space for a vertical bar. With 841 pixels of room, a bar of 17 and
  // paper 1000 wide: 841 - 17 - 20 - 4 = 800, which gives 80 per cent.
  const int width = room.width() - (AState == TSZoomState::zsZoomToWidth ? scrollBar : 0);
  const int height = room.height() - (AState == TSZoomState::zsZoomToHeight ? scrollBar : 0);
  const int byWidth = (width - 2 * HorizontalMargin - ShadowWidth) * 100 / FPaperWidth;
  const int byHeight = (height - 2 * VerticalMargin - ShadowWidth) * 100 / FPaperHeight;
  switch (AState) {
    case TSZoomState::zsZoomToWidth: return byWidth;
    case TSZoomState::zsZoomToHeight: return byHeight;
    case TSZoomState::zsZoomToFit: return std::min(byWidth, byHeight);
    case TSZoomState::zsZoomOther: break;
  }
  return FZoom;
}

QSize TSPrintPreview::ZoomedPaper() const { return {FPaperWidth * FZoom / 100, FPaperHeight * FZoom / 100}; }

void TSPrintPreview::UpdateScrollBars() {
  const QSize paper = ZoomedPaper();
  const QSize content(paper.width() + ShadowWidth + 2 * HorizontalMargin, paper.height() + ShadowWidth + 2 * VerticalMargin);
  const QSize view = viewport()->size();
  // A range of 0 hides the bar, as the policy is to show it only when needed.
  horizontalScrollBar()->setRange(0, std::max(0, content.width() - view.width()));
  horizontalScrollBar()->setPageStep(view.width());
  horizontalScrollBar()->setSingleStep(20);
  verticalScrollBar()->setRange(0, std::max(0, content.height() - view.height()));
  verticalScrollBar()->setPageStep(view.height());
  verticalScrollBar()->setSingleStep(20);
}

QRect TSPrintPreview::PaperViewRect() const {
  const QSize paper = ZoomedPaper();
  const QSize box(paper.width() + ShadowWidth, paper.height() + ShadowWidth);
  const QSize view = viewport()->size();
  // Each axis is centred when it fits, else scrolled. Paper 400 wide makes a box of 404: in a view
  // of 600 it starts at 98; in a view of 300 the bar runs to 124, where the box starts at -114 and
  // ends at 290, keeping the margin of 10.
  const int x = box.width() + 2 * HorizontalMargin <= view.width() ? (view.width() - box.width()) / 2
                                                                    : HorizontalMargin - horizontalScrollBar()->value();
  const int y = box.height() + 2 * VerticalMargin <= view.height() ? (view.height() - box.height()) / 2
                                                                    : VerticalMargin - verticalScrollBar()->value();
  return {QPoint(x, y), box};
}

void TSPrintPreview::InvalidatePage() {
  // Pages count from 1, so 0 matches no page and forces a new drawing.
  FImagePage = 0;
  FPageImage = QImage();
  viewport()->update();
}

const QImage& TSPrintPreview::PageImage() {
  const QSize paper = ZoomedPaper();
  if (FCurrentPage < 1 || paper.isEmpty()) {
    FPageImage = QImage();
    FImagePage = 0;
    return FPageImage;
  }
  if (FImagePage == FCurrentPage && FImageZoom == FZoom && FPageImage.size() == paper) return FPageImage;
  QImage page(paper, QImage::Format_RGB32);
  page.fill(Qt::white);
  if (OnDrawPage) {
    QPainter painter(&page);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setClipRect(QRect(QPoint(), paper));
    // The owner draws in pixels at 100 per cent; the scale turns them into image pixels.
    painter.scale(FZoom / 100.0, FZoom / 100.0);
    OnDrawPage(FCurrentPage, painter);
  }
  // The preview shows the page in grey tones, whatever the printer prints. The tones are
  // written into the page itself: a grey image of its own would be converted back to the
  // window's colour format at every paint, and making it costs a pass of its own.
  for (int y = 0; y < page.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(page.scanLine(y));
    for (int x = 0; x < page.width(); ++x) {
      const int grey = qGray(line[x]);
      line[x] = qRgb(grey, grey, grey);
    }
  }
  FPageImage = std::move(page);
  FImagePage = FCurrentPage;
  FImageZoom = FZoom;
  return FPageImage;
}

void TSPrintPreview::keyPressEvent(QKeyEvent* AEvent) {
  // Arrow and page keys on the numeric pad carry this modifier and must count as plain keys.
  const Qt::KeyboardModifiers modifiers = AEvent->modifiers() & ~Qt::KeypadModifier;
  if (modifiers == Qt::NoModifier && FTotalPages > 0) {
    int turn = 0;
    switch (AEvent->key()) {
      case Qt::Key_PageDown: turn = 1; break;
      case Qt::Key_PageUp: turn = -1; break;
      // An arrow scrolls a page larger than the view, else it turns the page.
      case Qt::Key_Down: turn = verticalScrollBar()->maximum() > 0 ? 0 : 1; break;
      case Qt::Key_Up: turn = verticalScrollBar()->maximum() > 0 ? 0 : -1; break;
      case Qt::Key_Right: turn = horizontalScrollBar()->maximum() > 0 ? 0 : 1; break;
      case Qt::Key_Left: turn = horizontalScrollBar()->maximum() > 0 ? 0 : -1; break;
      default: break;
    }
    if (turn != 0) {
      // A new page is seen from its top.
      if (FCurrentPage + turn >= 1 && FCurrentPage + turn <= FTotalPages)
        verticalScrollBar()->setValue(0);
      // At the first or last page this changes nothing, but the key is still consumed.
      SetCurrentPage(FCurrentPage + turn);
      AEvent->accept();
      return;
    }
  }
  QAbstractScrollArea::keyPressEvent(AEvent);
}

void TSPrintPreview::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (FCurrentPage < 1) return;
  const QRect box = PaperViewRect();
  const QRect paper(box.topLeft(), box.size() - QSize(ShadowWidth, ShadowWidth));
  painter.fillRect(paper.translated(ShadowWidth, ShadowWidth), Qt::black);
  painter.drawImage(paper.topLeft(), PageImage());
  painter.setPen(Qt::black);
  // A one-pixel outline reaches one pixel past the rectangle's width and height, so it is drawn
  // smaller to stay on the paper.
  painter.drawRect(paper.adjusted(0, 0, -1, -1));
}

void TSPrintPreview::resizeEvent(QResizeEvent* AEvent) {
  QAbstractScrollArea::resizeEvent(AEvent);
  FGuide->setGeometry(viewport()->rect());
  if (FZoomState != TSZoomState::zsZoomOther) {
    // Clamped before comparing, as in ApplyZoom, so a fit beyond the limits does not signal at
    // every resize.
    const int zoom = std::clamp(FittedZoom(FZoomState), MinZoom, MaxZoom);
    if (zoom != FZoom) {
      FZoom = zoom;
      Q_EMIT ZoomChanged();
    }
  }
  UpdateScrollBars();
  Q_EMIT Resized();
}

void TSPrintPreview::scrollContentsBy(int, int) {
  // The paper's place is computed from the scroll bars at paint time, so a repaint is all that
  // scrolling needs.
  viewport()->update();
  Q_EMIT Scrolled();
}

void TSPrintPreview::ShowGuide(bool AVertical, int APosition) {
  if (APosition < 0) {
    HideGuide();
    return;
  }
  const QRect area = viewport()->rect();
  FGuide->setGeometry(area);
  FGuide->Line = AVertical ? QLine(APosition, 0, APosition, area.height() - 1) : QLine(0, APosition, area.width() - 1, APosition);
  FGuide->show();
  FGuide->raise();
  FGuide->update();
}

void TSPrintPreview::HideGuide() {
  FGuide->hide();
  FGuide->Line = QLine();
}

// Asks whether the layer itself was hidden, so the answer does not depend on the window being on
// screen.
bool TSPrintPreview::GuideVisible() const { return !FGuide->isHidden(); }

QLine TSPrintPreview::GuideLine() const { return GuideVisible() ? FGuide->Line : QLine(); }
