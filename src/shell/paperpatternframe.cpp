/*
 * Renders a paper pattern to a recorded picture and shows it scaled in a scroll box.
 * RenderPaperPattern loads the pattern into the helper's hidden rich view, fills in the merge
 * tags, applies the print area and records the result with DrawPaperPatternPicture. The recording
 * is what lets one helper serve several previews: the next render overwrites the view, not the
 * pictures already taken. From then on zooming only resizes the image widget, whose paintEvent
 * stretches the picture to its size. Link must supply the pattern and the helper first; until then
 * rendering does nothing.
 */
#include "shell/paperpatternframe.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>

#include "formats/paperpattern.h"
#include "formats/patterndocument.h"
#include "foundation/color.h"
#include "gui/dialogform.h"
#include "gui/form.h"
#include "gui/richview.h"
#include "shell/paperpatterneditor.h"
#include "shell/printarea.h"

namespace {
constexpr TColor PaperPatternBoxColor = 0x00AE9A90;
// Measured in the picture's own units, so the shadow shrinks with the page when the preview is
// zoomed out.
constexpr int PaperPatternShadow = 5;
const QColor PaperPatternEdgeColor(192, 192, 192);
const QColor PaperPatternShadowColor(128, 128, 128);
}  // namespace

TSPaperPatternHelperFrame::TSPaperPatternHelperFrame(QWidget* AParent)
    : QFrame(AParent), FMergeTagStringProvider(std::make_unique<TSMergeTagStringProvider>()) {
  rvPaperPattern = new TSRichView(this);
  rvPaperPattern->SetDocument(new TSPatternDocument(rvPaperPattern));
  rvPaperPattern->setReadOnly(true);
  rvPaperPattern->setFocusPolicy(Qt::NoFocus);
  rvPaperPattern->hide();
  hide();
}

TSPaperPatternHelperFrame::~TSPaperPatternHelperFrame() = default;

void TSPaperPatternImage::paintEvent(QPaintEvent*) {
  if (Picture.isNull()) return;
  QPainter painter(this);
  const QRect bounds = Picture.boundingRect();
  // This stretch is the zoom itself: a picture 500 wide in a widget 190 wide is drawn at 0.38.
  // Empty bounds would divide by zero.
  if (bounds.width() > 0 && bounds.height() > 0)
    painter.scale(double(width()) / bounds.width(), double(height()) / bounds.height());
  painter.drawPicture(0, 0, Picture);
}

// The base handler is not called, so the press stays accepted and does not travel on to the
// content widget, whose event filter would step the zoom a second time.
void TSPaperPatternImage::mousePressEvent(QMouseEvent* AEvent) {
  if (OnMouseDown) OnMouseDown(AEvent->button());
}

TSPaperPatternFrame::TSPaperPatternFrame(QWidget* AParent) : TSFrame(AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* top = new QHBoxLayout;
  lblCaption = new QLabel(this);
  pbPaperPattern = new QPushButton(QStringLiteral("Modifica..."), this);
  top->addWidget(lblCaption, 1);
  top->addWidget(pbPaperPattern);
  layout->addLayout(top);
  sbPaperPattern = new QScrollArea(this);
  sbPaperPattern->setFrameShape(QFrame::NoFrame);
  // UpdateImageBounds sizes the content widget by hand, which a resizable scroll area would
  // override.
  sbPaperPattern->setWidgetResizable(false);
  QPalette box = sbPaperPattern->palette();
  box.setColor(QPalette::Window, ColorToQColor(PaperPatternBoxColor));
  sbPaperPattern->setPalette(box);
  sbPaperPattern->setBackgroundRole(QPalette::Window);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  imgPaperPattern = new TSPaperPatternImage(content);
  imgPaperPattern->OnMouseDown = [this](Qt::MouseButton AButton) { imgPaperPatternMouseDown(AButton); };
  sbPaperPattern->setWidget(content);
  sbPaperPattern->viewport()->installEventFilter(this);
  content->installEventFilter(this);
  layout->addWidget(sbPaperPattern, 1);
  connect(pbPaperPattern, &QPushButton::clicked, this, &TSPaperPatternFrame::pbPaperPatternClick);
}

// The pointers are kept for later renders and for the editor, so all three objects must stay alive
// as long as this frame uses them.
void TSPaperPatternFrame::Link(TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper,
                               TSPaperPattern* APaperPattern) {
  FPrintAreaPrefs = APrintAreaPrefs;
  FPaperPatternHelper = APaperPatternHelper;
  fPaperPattern = APaperPattern;
  RenderPaperPattern(true);
}

void TSPaperPatternFrame::UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) {
  TSFrame::UpdatePixelsPerInch(AOldPixelsPerInch, ANewPixelsPerInch);
  RenderPaperPattern(true);
}

QPicture DrawPaperPatternPicture(TSRichView& AView, const TSPaperPattern& APattern) {
  QTextDocument& document = *AView.document();
  const int width = int(std::ceil(document.size().width()));
  const int height = int(std::ceil(document.size().height()));
  const int s = PaperPatternShadow;
  QPicture picture;
  QPainter canvas(&picture);
  canvas.fillRect(QRect(0, 0, width, height), Qt::white);
  canvas.setBrush(Qt::NoBrush);
  // Width 0 makes a cosmetic pen: the edges stay one pixel wide however far the picture is scaled
  // down.
  const QPen solid(PaperPatternEdgeColor, 0);
  QPen dotted = solid;
  dotted.setStyle(Qt::DotLine);
  const QPoint topLeft(0, 0), topRight(width, 0), bottomLeft(0, height), bottomRight(width, height);
  const QColor& shadow = PaperPatternShadowColor;
  switch (APattern.Kind()) {
    case TSPaperPatternKind::pfkBody:
      canvas.setPen(solid);
      canvas.drawLine(topLeft, bottomLeft);
      canvas.drawLine(topRight, bottomRight);
      canvas.setPen(dotted);
      canvas.drawLine(topLeft, topRight);
      canvas.drawLine(bottomLeft, bottomRight);
      // A QRect built from two points includes both corners: with a width of 100 the strip covers
      // columns 101 to 105, just outside the edge line.
      canvas.fillRect(QRect(QPoint(width + 1, s), QPoint(width + s, height + s)), shadow);
      break;
    case TSPaperPatternKind::pfkFooter:
      canvas.setPen(solid);
      canvas.drawPolyline(QList<QPoint>{topLeft, bottomLeft, bottomRight, topRight});
      canvas.setPen(dotted);
      canvas.drawLine(topLeft, topRight);
      canvas.fillRect(QRect(QPoint(width + 1, s), QPoint(width + s, height + s)), shadow);
      canvas.fillRect(QRect(QPoint(s, height + 1), QPoint(width + s, height + s)), shadow);
      break;
    case TSPaperPatternKind::pfkHeader:
      canvas.setPen(solid);
      canvas.drawPolyline(QList<QPoint>{bottomLeft, topLeft, topRight, bottomRight});
      canvas.setPen(dotted);
      canvas.drawLine(bottomLeft, bottomRight);
      // Stops at the page height and has no strip below, because the sheet continues under a
      // header.
      canvas.fillRect(QRect(QPoint(width + 1, s), QPoint(width + s, height)), shadow);
      break;
  }
  // Drawn after the white fill, which would otherwise cover the text.
  document.drawContents(&canvas, QRectF(0, 0, width + s, height + s));
  canvas.end();
  // The picture spans the shadow too, whatever the drawing reached.
  picture.setBoundingRect(QRect(0, 0, width + s, height + s));
  return picture;
}

void TSPaperPatternFrame::RenderPaperPattern(bool AResetZoom) {
  if (!FPaperPatternHelper || !fPaperPattern) return;
  TSRichView& view = *FPaperPatternHelper->rvPaperPattern;
  // A damaged pattern shows as an empty page.
  ReadPatternDocument(fPaperPattern->DataStream, *view.document());
  // Must follow the read, which brings in the tags to fill, and precede the drawing, because the
  // sample texts affect the layout.
  FPaperPatternHelper->MergeTagStringProvider().FillRVData(*view.document(), true);
  ApplyPrintAreaToRichView(view, FPrintAreaPrefs, fPaperPattern);
  view.setTextCursor(QTextCursor(view.document()));
  imgPaperPattern->Picture = DrawPaperPatternPicture(view, *fPaperPattern);
  if (AResetZoom) imgPaperPattern->FitsBox = true;
  // Needed with the zoom kept too, since an edited pattern may have a picture of another size.
  FitImageToBox();
}

// Solves 1 + s / 5 >= ratio for the tighter side. A 500 x 400 picture in a 200 x 400 box has
// ratios 2.5 and 1, so s = ceil(7.5) = 8; the factor 2.6 then gives 192 x 153, which fits.
int TSPaperPatternFrame::GetMaxZoomStep() const {
  const QRect picture = imgPaperPattern->Picture.boundingRect();
  const QSize box = sbPaperPattern->viewport()->size();
  if (picture.isEmpty() || box.isEmpty()) return 0;
  const double ratio = std::max(double(picture.width()) / box.width(), double(picture.height()) / box.height());
  return int(std::ceil((ratio - 1) * 5));
}

void TSPaperPatternFrame::UpdateImageBounds() {
  const QRect picture = imgPaperPattern->Picture.boundingRect();
  const double factor = 1 + imgPaperPattern->ZoomStep / 5.0;
  const int height = int(picture.height() / factor);
  const int width = int(picture.width() / factor);
  const QSize box = sbPaperPattern->viewport()->size();
  // The 2 makes up for the two pixels taken off the widget below: width 200 in a box of 300 gives
  // left 51 and a widget of 198, leaving 51 on the right.
  const int left = std::max(1, (box.width() - width + 2) / 2);
  const int top = std::max(1, (box.height() - height + 2) / 2);
  QWidget* content = sbPaperPattern->widget();
  // Never smaller than the box, so the picture can be centred; larger than it, the content makes
  // the scroll bars appear.
  content->resize(std::max(box.width(), left + width), std::max(box.height(), top + height));
  sbPaperPattern->horizontalScrollBar()->setValue(0);
  sbPaperPattern->verticalScrollBar()->setValue(0);
  imgPaperPattern->setGeometry(left, top, std::max(0, width - 2), std::max(0, height - 2));
  imgPaperPattern->update();
}

void TSPaperPatternFrame::FitImageToBox() {
  // The lower bound of 0 keeps a picture smaller than the box at full size instead of enlarging
  // it.
  if (imgPaperPattern->FitsBox) imgPaperPattern->ZoomStep = std::max(0, GetMaxZoomStep());
  UpdateImageBounds();
}

void TSPaperPatternFrame::imgPaperPatternMouseDown(Qt::MouseButton AButton) {
  int& step = imgPaperPattern->ZoomStep;
  if (AButton == Qt::LeftButton) step = std::max(0, step - 1);
  else if (AButton == Qt::RightButton) step = std::min(step + 1, GetMaxZoomStep());
  else return;
  // From now on a resize of the box only centres the picture again, until a render with AResetZoom
  // restores the fit.
  imgPaperPattern->FitsBox = false;
  UpdateImageBounds();
}

bool TSPaperPatternFrame::eventFilter(QObject* AObject, QEvent* AEvent) {
  // The box gets its size when the dialog is laid out, after the pattern was rendered.
  if (AEvent->type() == QEvent::Resize && AObject == sbPaperPattern->viewport()) FitImageToBox();
  if (AEvent->type() == QEvent::MouseButtonPress &&
      (AObject == sbPaperPattern->viewport() || AObject == sbPaperPattern->widget()))
    imgPaperPatternMouseDown(static_cast<QMouseEvent*>(AEvent)->button());
  return TSFrame::eventFilter(AObject, AEvent);
}

void TSPaperPatternFrame::pbPaperPatternClick() {
  if (!fPaperPattern) return;
  TSWaitScope wait(true);
  TfrmPaperPatternEditor editor(window());
  if (editor.Open(fPaperPattern, FPrintAreaPrefs) != TSModalResult::mrOk) return;
  // The zoom the user chose survives the edit. On any result but mrOk neither the render nor the
  // change notice happens.
  RenderPaperPattern(false);
  Changed();
}

void TSPaperPatternFrame::Changed() {
  // An empty std::function throws when called, hence the test.
  if (OnChange) OnChange();
  FrameChanged();
}
