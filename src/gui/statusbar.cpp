// Status bar panels and indicators, progress stepping, redrawing and window placement.
#include "gui/statusbar.h"

#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QProgressBar>
#include <QScreen>
#include <QPointer>

#include <cmath>

#include "foundation/guiservices.h"
#include "foundation/messages.h"
#include "foundation/types.h"
#include "gui/barmanager.h"
#include "gui/controlhelpers.h"
#include "gui/resources.h"

// ---- the status bar ---------------------------------------------------------------------

TSStatusBar::TSStatusBar(int APanelCount, QWidget* AParent) : QWidget(AParent), FPanels(std::max(7, APanelCount)) {
  // The constructor makes at least seven panels, because the code below addresses panels up to
  // index 6 without checking the count.
  setFixedHeight(fontMetrics().height() + 6);
}

void TSStatusBar::SetPanelText(int AIndex, const QString& AText) {
  // The index is used unchecked, so it must name an existing panel. Unchanged text costs no
  // redraw.
  if (FPanels[AIndex].Text == AText) return;
  FPanels[AIndex].Text = AText;
  update();
}

QRect TSStatusBar::PanelRect(int AIndex) const {
  int left = 0;
  // Panels lie side by side from the left edge. With widths of 100, 300 and 50, panel 2 starts at
  // 400.
  for (int i = 0; i < AIndex; ++i) left += FPanels[i].Width;
  return QRect(left, 0, FPanels[AIndex].Width, height());
}

void TSStatusBar::Repaint() {
  // This counts requests, not paints: Qt may merge several update() calls into one paint event.
  ++FRepaintCount;
  update();
}

void TSStatusBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().window());
  for (int i = 0; i < PanelCount(); ++i) {
    const QRect r = PanelRect(i);
    // Panel 1 gets the remaining width, which can be zero or negative on a narrow bar, so such
    // panels are skipped.
    if (r.width() <= 0) continue;
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(r.topRight(), r.bottomRight());
    // Panels 3 and 5 show icons taken from the indicator bits; text set on them is not drawn.
    if (i == 3 || i == 5) {
      DrawStatusIndicators(painter, i, r);
    } else if (!FPanels[i].Text.isEmpty()) {
      painter.setPen(palette().color(QPalette::WindowText));
      painter.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       FPanels[i].Text);
    }
  }
}

void TSStatusBar::resizeEvent(QResizeEvent* AEvent) {
  QWidget::resizeEvent(AEvent);
  // ArrangeStatusPanels works on the registered main bar only, so any other bar keeps its widths.
  if (this == MainStatusBar()) ArrangeStatusPanels();
}

void TSStatusBar::showEvent(QShowEvent* AEvent) {
  QWidget::showEvent(AEvent);
  // The panels are laid out once the bar shows: before that it has no width of its own.
  if (this == MainStatusBar()) ArrangeStatusPanels();
}

// ---- process-wide registrations ---------------------------------------------------------------

namespace {
// Weak pointers: once the widget is destroyed they read as null, which the functions below take as
// "no bar".
QPointer<TSStatusBar> TheStatusBar;
QPointer<QProgressBar> TheProgressBar;
QString TheStatusText;
int TheIndicators = 0;
}  // namespace

namespace {
// An invalid colour means "not computed yet"; LightPanelColor fills it on first use.
QColor TheLightPanelColor;
}  // namespace

const QColor& LightPanelColor() {
  if (!TheLightPanelColor.isValid()) UpdateLightPanelColor();
  return TheLightPanelColor;
}

TSStatusBar* MainStatusBar() { return TheStatusBar; }
void SetMainStatusBar(TSStatusBar* AStatusBar) { TheStatusBar = AStatusBar; }
QProgressBar* StatusProgressBar() { return TheProgressBar; }
void SetStatusProgressBar(QProgressBar* AProgressBar) { TheProgressBar = AProgressBar; }
const QString& StatusText() { return TheStatusText; }
void SetStatusText(const QString& AText) { TheStatusText = AText; }
int StatusIndicators() { return TheIndicators; }

void UpdateStatusIndicators(int AIndicators) {
  TSStatusBar* bar = MainStatusBar();
  if (!bar) {
    // Without a bar the bits are still kept, so a bar registered later shows them. Only the low
    // eight are stored, one for each entry of ImageIndexes.
    TheIndicators = AIndicators & 0xFF;
    return;
  }
  int width = ScaleControlPixels(bar, 24);
  if (!TheStatusText.isEmpty()) width += bar->fontMetrics().horizontalAdvance(TheStatusText);
  // An unchanged call ends here without layout or redraw. With an empty status text this exit is
  // not taken.
  if (!TheStatusText.isEmpty() && bar->PanelText(6) == TheStatusText && bar->PanelWidth(6) == width &&
      AIndicators == TheIndicators)
    return;
  bar->SetPanelText(6, TheStatusText);
  bar->SetPanelWidth(6, width);
  // The bits and the width of panel 6 must be stored before ArrangeStatusPanels, which counts the
  // bits and sums the widths.
  TheIndicators = AIndicators & 0xFF;
  ArrangeStatusPanels();
  bar->Repaint();
}

void ArrangeStatusPanels() {
  TSStatusBar* bar = MainStatusBar();
  // A hidden bar is skipped; its showEvent runs the layout later.
  if (!bar || !bar->isVisible()) return;
  const int icon = bar->Images() ? bar->Images()->Width() : 16;
  const int gap = ScaleControlPixels(bar, 2);
  int set = 0;
  for (int i = 0; i <= 6; ++i)
    if (TheIndicators & (1 << i)) ++set;
  // Room for one icon stays even when no bit is set. With icons of 16 and a gap of 2, three set
  // bits give 56 pixels and none gives 20.
  bar->SetPanelWidth(3, gap + (icon + gap) * std::max(1, set));
  bar->SetPanelWidth(5, icon + gap);
  int others = 0;
  for (int i = 2; i < bar->PanelCount(); ++i) others += bar->PanelWidth(i);
  // Panel 1 takes what the panels from 2 on leave, so their widths must be final by now. On a bar
  // 800 wide with 300 used by them it gets 500.
  bar->SetPanelWidth(1, bar->width() - others);
  if (StatusProgressBar()) PlaceProgressBar(bar, StatusProgressBar());
}

void PlaceProgressBar(TSStatusBar* AStatusBar, QProgressBar* AProgressBar) {
  if (!AStatusBar || !AProgressBar) return;
  const QRect panel = AStatusBar->PanelRect(1);
  const int left = AStatusBar->fontMetrics().horizontalAdvance(AStatusBar->PanelText(1)) + 16;
  const int top = ScaleControlPixels(AStatusBar, 2);
  // The progress bar fills panel 1 behind its text. With the panel at 0 and 500 wide and a text of
  // 84 pixels, it starts at 100 and is 396 wide, ending 4 pixels before the panel does. A text
  // that fills the panel leaves a width of 0.
  AProgressBar->setGeometry(panel.left() + left, top, std::max(0, panel.width() - left - 4),
                            AStatusBar->height() - 2 * top);
}

void DrawStatusIndicators(QPainter& APainter, int APanel, const QRect& ARect) {
  TSStatusBar* bar = MainStatusBar();
  if (!bar || !bar->Images() || (APanel != 3 && APanel != 5)) return;
  static constexpr int ImageIndexes[] = {73, 28, 64, 8, 10, 9, 24, 49};
  const TSVirtualImageList& images = *bar->Images();
  const int gap = ScaleControlPixels(bar, 2);
  int left = ARect.left() + gap;
  // Bits 0 to 6 belong to panel 3 and bit 7 to panel 5; the bit number also selects the entry of
  // ImageIndexes.
  const int first = APanel == 3 ? 0 : 7;
  const int last = APanel == 3 ? 6 : 7;
  for (int i = first; i <= last; ++i) {
    // Clear bits take no space, so icons close up to the left. With icons of 16 and a gap of 2,
    // bits 0 and 4 alone are drawn at offsets 2 and 20.
    if (!(TheIndicators & (1 << i))) continue;
    APainter.drawPixmap(left, ARect.top() + (ARect.height() - images.Height()) / 2, images.Pixmap(ImageIndexes[i]));
    left += images.Width() + gap;
  }
}

void UpdateStatusBarHeight() {
  TSStatusBar* bar = MainStatusBar();
  if (!bar) return;
  const int margin = ScaleControlPixels(bar, 4);
  const int fontHeight = bar->fontMetrics().height();
  // The images are chosen before the height is set, since the height reads them. With a margin of
  // 4 and a font height of 16, a size of 18 is asked for.
  bar->SetImages(&AcquireVirtualImageList(fontHeight + margin / 2));
  bar->setFixedHeight(margin + std::max(fontHeight, bar->Images()->Height()));
  // The explicit call is needed because an unchanged height raises no resize event, although the
  // icon width may be new.
  ArrangeStatusPanels();
}

// ---- progress bars --------------------------------------------------------------------------------

int ProgressBarStep(const QProgressBar* ABar) { return std::max(1, ABar->property("step").toInt()); }
// The tag keeps the exact position last asked for, while the bar's own value is rounded down to a
// multiple of the step.
int ProgressBarTag(const QProgressBar* ABar) { return ABar->property("tag").toInt(); }

void InitProgressBar(QProgressBar* ABar, int AMin, int AMax, int AMessageId) {
  if (!ABar) return;
  ABar->setMinimum(AMin);
  // The minimum is set first because the step is computed from the whole range.
  SetProgressBarMax(ABar, AMax);
  ABar->setValue(AMin);
  ABar->setProperty("tag", AMin);
  NotifyStatus(AMessageId);
  ABar->repaint();
}

void SetProgressBarMax(QProgressBar* ABar, int AMax) {
  if (!ABar) return;
  ABar->setMaximum(AMax);
  // A step is about a fiftieth of the range: 0 to 999 gives 20, and 0 to 10 gives 0.22, raised to
  // 1. The cast to double comes before the subtraction, so a wide range cannot overflow an int.
  const double steps = (static_cast<double>(AMax) - ABar->minimum() + 1) / 50.0;
  ABar->setProperty("step", std::max(1, static_cast<int>(std::nearbyint(steps))));
}

bool SetProgressBarPosition(QProgressBar* ABar, int APosition) {
  if (!ABar) return false;
  ABar->setProperty("tag", APosition);
  const int step = ProgressBarStep(ABar);
  // ProgressBarStep returns at least 1, so the division holds even for a bar that was never
  // initialised. With a step of 20, position 57 becomes 40; a following 59 gives 40 again and
  // returns false without touching the bar.
  const int p = APosition / step * step;
  if (p == ABar->value()) return false;
  // Going one past and back makes the bar draw the new position at once instead of
  // animating toward it.
  if (p < ABar->maximum()) ABar->setValue(p + 1);
  ABar->setValue(p);
  return true;
}

// ---- windows and monitors ---------------------------------------------------------------------------

void SetRedraw(QWidget* AControl, bool ARedraw) {
  if (!AControl || !AControl->isVisible()) return;
  AControl->setUpdatesEnabled(ARedraw);
  // repaint() draws at once instead of waiting for the event loop.
  if (ARedraw) AControl->repaint();
}

void SetNormalBounds(QWidget* AForm, const QRect& ARect) {
  if (!AForm) return;
  if (AForm->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) {
    // Qt keeps the normal rectangle of a maximised window itself; it is set by passing
    // through the normal state without showing it.
    const Qt::WindowStates state = AForm->windowState();
    AForm->setWindowState(Qt::WindowNoState);
    AForm->setGeometry(ARect);
    AForm->setWindowState(state);
    return;
  }
  AForm->setGeometry(ARect);
}

namespace {

bool IsSizeable(const QWidget* AForm) {
  // Equal minimum and maximum sizes are what setFixedSize leaves behind, so they count as not
  // sizeable.
  return AForm->minimumSize() != AForm->maximumSize() && !(AForm->windowFlags() & Qt::MSWindowsFixedSizeDialogHint);
}

QScreen* FormScreen(const QWidget* AForm) {
  QScreen* screen = AForm->screen();
  return screen ? screen : QGuiApplication::primaryScreen();
}

}  // namespace

void ApplyMonitorDpiChange(QWidget* AForm, int AOldPPI, int ANewPPI, QRect ARect) {
  Q_UNUSED(AOldPPI);
  Q_UNUSED(ANewPPI);
  if (!AForm) return;
  SetRedraw(AForm, false);
  // The destructor turns redrawing back on however the function is left, after the geometry and
  // glyphs are done.
  struct RedrawOnExit {
    QWidget* Form;
    ~RedrawOnExit() { SetRedraw(Form, true); }
  } redraw{AForm};
  // Without a given rectangle a sizeable form keeps its position and is only cut to the work area
  // less 16 pixels. On a work area of 1920 by 1040, a form of 2000 by 900 becomes 1904 by 900. A
  // fixed-size form keeps its geometry.
  if (ARect.isEmpty() && IsSizeable(AForm)) {
    const QRect work = FormScreen(AForm)->availableGeometry();
    ARect = AForm->geometry();
    ARect.setWidth(std::min(ARect.width(), work.width() - 16));
    ARect.setHeight(std::min(ARect.height(), work.height() - 16));
  }
  if (!ARect.isEmpty()) AForm->setGeometry(ARect);
  for (TSBarManager* manager : AForm->findChildren<TSBarManager*>()) {
    // The font goes in before the glyphs are prepared. The two measures are passed because the
    // call needs them and are not used afterwards.
    manager->SetFont(AForm->font());
    int glyphSize = 0, textHeight = 0;
    manager->PrepareGlyphs(AForm, glyphSize, textHeight);
  }
}

namespace {

// The least width and height of the main window's normal rectangle on its screen.
constexpr int MinMainFormSide = 50;

void SetDefaultMainFormPosition(TSMainFormPosition& APosition) {
  QScreen* primary = QGuiApplication::primaryScreen();
  const QRect work = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
  const int dx = static_cast<int>(work.width() * 0.05);
  const int dy = static_cast<int>(work.height() * 0.05);
  // indexOf gives -1 when the primary screen is not listed; the index then becomes 0.
  APosition.Monitor = std::max<int>(0, QGuiApplication::screens().indexOf(primary));
  // A twentieth is taken off each side: a work area of 1000 by 800 leaves a rectangle of 900 by
  // 720.
  APosition.NormalRect = work.adjusted(dx, dy, -dx, -dy);
  APosition.WindowState = 2;
}

}  // namespace

bool IsUsableMainFormRect(const QRect& ARect) {
  if (ARect.width() <= 0 || ARect.height() <= 0) return false;
  for (QScreen* screen : QGuiApplication::screens()) {
    // The least size must be met on a single screen. A rectangle showing 30 pixels of width on
    // each of two screens is refused.
    const QRect shown = ARect.intersected(screen->availableGeometry());
    if (shown.width() >= MinMainFormSide && shown.height() >= MinMainFormSide) return true;
  }
  return false;
}

void ApplyMainFormPosition(QWidget* AMainForm) {
  if (!AMainForm) return;
  // This is a reference, so every correction below also changes the remembered position.
  TSMainFormPosition& position = RememberedMainFormPosition();
  const QList<QScreen*> screens = QGuiApplication::screens();
  if (position.Monitor < 0 || position.Monitor >= screens.size()) SetDefaultMainFormPosition(position);
  QRect work = screens.value(position.Monitor, QGuiApplication::primaryScreen())->availableGeometry();
  // Parts outside the work area are cut off, not moved in. If less than 50 pixels remain either
  // way, the default position replaces it.
  position.NormalRect = position.NormalRect.intersected(work);
  if (position.NormalRect.width() < MinMainFormSide || position.NormalRect.height() < MinMainFormSide) {
    SetDefaultMainFormPosition(position);
    work = screens.value(position.Monitor, QGuiApplication::primaryScreen())->availableGeometry();
  }
  // The normal rectangle is set before the window is maximised, so that restoring the window has
  // it to return to.
  AMainForm->setGeometry(position.NormalRect);
  if (position.WindowState == 2)
    AMainForm->setWindowState(Qt::WindowMaximized);
  else
    AMainForm->setWindowState(Qt::WindowNoState);
}

void UpdateLightPanelColor() {
  const QColor window = QApplication::palette().color(QPalette::Base);
  // The result is cached, so this must run again after a palette change; LightPanelColor
  // recomputes only an invalid colour.
  TheLightPanelColor = window == QColor(Qt::white) ? QColor(0xF7, 0xF7, 0xF7) : QApplication::palette().color(QPalette::Button);
}

void DrawGradientKindItem(QComboBox* ACombo, QPainter& APainter, int AIndex, QRect ARect, TColor AFromColor,
                          TColor AToColor) {
  if (!ACombo || !ACombo->isEnabled() || AIndex < 0 || AIndex >= ACombo->count()) return;
  APainter.fillRect(ARect, QApplication::palette().color(QPalette::Base));
  // For a combo 24 high, a rectangle starting at 48 is shrunk by 2 on each side, leaving a border
  // of the base colour; one starting at 3 is filled completely.
  if (ARect.top() >= ACombo->height()) ARect.adjust(2, 2, -2, -2);
  // The kind comes from the item's data, so the order of the items does not matter.
  const auto kind = static_cast<TSGradientKind>(ACombo->itemData(AIndex).toInt());
  switch (kind) {
    case TSGradientKind::gkFromLeftToRight: FillGradient(APainter, ARect, AFromColor, AToColor, true); break;
    // The reversed directions reuse the same fill with the two colours swapped; the last argument
    // is true for the horizontal kinds.
    case TSGradientKind::gkFromRightToLeft: FillGradient(APainter, ARect, AToColor, AFromColor, true); break;
    case TSGradientKind::gkFromTopToBottom: FillGradient(APainter, ARect, AFromColor, AToColor, false); break;
    case TSGradientKind::gkFromBottomToTop: FillGradient(APainter, ARect, AToColor, AFromColor, false); break;
  }
}
