// The response frame's request panel: the scenery buttons and the period slider that the
// design page lends, laid out above the sheets, and the timer that hides the panel and
// shows it again when the mouse rests at the top of the grid.
#include <QApplication>
#include <QMouseEvent>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/userprefs.h"
#include "gui/chrometabs.h"
#include "gui/gradientpaintbox.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/periodslide.h"
#include "query/kernel.h"
#include "query/request.h"

namespace {

void SetRequestPanelColor(QWidget* APanel, const QColor& AColor) {
  QPalette palette = APanel->palette();
  palette.setColor(QPalette::Window, AColor);
  APanel->setPalette(palette);
  APanel->setAutoFillBackground(true);
}

// A tick count at which the panel shows or hides: the mouse rested three ticks.
constexpr int RequestPanelRestTicks = 2;

}  // namespace

void TSResponseFrame::CreateRequestPanel() {
  pnlRequest = new QWidget(this);
  pnlRequest->setObjectName(QStringLiteral("pnlRequest"));
  auto* layout = new QVBoxLayout(pnlRequest);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  pnlResponseSceneries = new QWidget(pnlRequest);
  pnlResponseSceneries->setObjectName(QStringLiteral("pnlResponseSceneries"));
  SetRequestPanelColor(pnlResponseSceneries, QColor(196, 216, 249));
  gpbGradient = CreateSceneryGradientLine(pnlResponseSceneries);
  pnlResponsePeriodSlide = new QWidget(pnlRequest);
  pnlResponsePeriodSlide->setObjectName(QStringLiteral("pnlResponsePeriodSlide"));
  SetRequestPanelColor(pnlResponsePeriodSlide, QColor(222, 234, 252));
  layout->addWidget(pnlResponseSceneries);
  layout->addWidget(pnlResponsePeriodSlide);
  // The gradient line follows the bottom edge, the slider the width.
  pnlResponseSceneries->installEventFilter(this);
  pnlResponsePeriodSlide->installEventFilter(this);
  pnlRequest->hide();
  tmrRequestPanel = new QTimer(this);
  tmrRequestPanel->setInterval(100);
  connect(tmrRequestPanel, &QTimer::timeout, this, &TSResponseFrame::RequestPanelTimerTick);
}

bool TSResponseFrame::CanShowRequestPanel() const {
  if (!Response || !RequestFrame || !RequestFrame->Request) return false;
  const TSKernel* kernel = RequestFrame->Request->GetKernel();
  const TSUserPrefs* prefs = UserPrefs();
  return kernel && kernel->IsHistorical() && prefs &&
         prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoShowSheetPeriodSlide);
}

void TSResponseFrame::UpdateRequestPanelVisibility() {
  const TSUserPrefs* prefs = UserPrefs();
  const bool autoHide = prefs && prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoAutoHideSheetPeriodSlide);
  pnlRequest->setVisible(CanShowRequestPanel() && !autoHide);
}

void TSResponseFrame::UpdateContent() {
  // The borrowed controls are here only while the design page is not.
  if (!RequestFrame || RequestFrame->IsDesigning) return;
  RequestFrame->UpdateContent();
  const int margin = RequestFrame->Margin();
  pnlResponseSceneries->setFixedHeight(
      std::max(RequestFrame->rbPrimaryScenery->geometry().bottom() + 1 + margin - gpbGradient->height(), 0));
  TSPeriodSlide* slide = RequestFrame->psTime;
  slide->move(slide->x(), margin);
  pnlResponsePeriodSlide->setFixedHeight(slide->geometry().bottom() + 1 + margin);
  pnlRequest->setFixedHeight(pnlResponseSceneries->height() + pnlResponsePeriodSlide->height());
}

void TSResponseFrame::WatchGrid(TSSheetFrame* AFrame) {
  if (!AFrame->grGrid) return;
  // The sheet frame's own mouse handler watches the resting mouse.
  AFrame->grGrid->setMouseTracking(true);
}

bool TSResponseFrame::IsMouseInRequestPanelRect(const QPoint& AGlobal) const {
  const auto* frame = dynamic_cast<const TSResponseSheetFrame*>(CurrentResponseSheetFrame());
  if (!frame || !frame->RequestPanelRect.contains(frame->mapFromGlobal(AGlobal))) return false;
  // Over a title or a header the mouse means the grid, not the panel.
  const TSGridCell* cell = frame->grGrid ? frame->grGrid->GetGridCell(frame->grGrid->mapFromGlobal(AGlobal)) : nullptr;
  return !cell || cell->IsBackground();
}

void TSResponseFrame::RequestPanelTimerTick() {
  const QPoint mouse = CursorPosition();
  if (pnlRequest->isVisibleTo(this)) {
    // A menu open over the panel keeps it up, and for a while after it closed.
    if (QApplication::activePopupWidget()) {
      RequestPanelTicks = -RequestPanelRestTicks;
      return;
    }
    bool outside;
    const QWidget* modal = QApplication::activeModalWidget();
    if (!isVisible() || !QApplication::activeWindow() || (modal && modal != window())) {
      RequestPanelTicks = RequestPanelRestTicks;
      outside = true;
    } else {
      outside = !pnlRequest->rect().contains(pnlRequest->mapFromGlobal(mouse));
    }
    if (!outside) {
      RequestPanelTicks = 0;
      return;
    }
    if (RequestPanelTicks < RequestPanelRestTicks) {
      ++RequestPanelTicks;
      return;
    }
    pnlRequest->hide();
    if (auto* frame = dynamic_cast<TSResponseSheetFrame*>(CurrentResponseSheetFrame())) frame->AcquireFocus(nullptr);
    tmrRequestPanel->stop();
    RequestPanelTicks = 0;
    return;
  }
  if (!IsMouseInRequestPanelRect(mouse)) {
    tmrRequestPanel->stop();
    RequestPanelTicks = 0;
    return;
  }
  if (RequestPanelTicks < RequestPanelRestTicks) {
    ++RequestPanelTicks;
    return;
  }
  // Shown, the timer goes on and watches for the mouse leaving.
  pnlRequest->show();
  RequestPanelTicks = 0;
}

bool TSResponseFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == pnlResponseSceneries && AEvent->type() == QEvent::Resize) {
    gpbGradient->setGeometry(0, pnlResponseSceneries->height() - gpbGradient->height(), pnlResponseSceneries->width(),
                             gpbGradient->height());
    gpbGradient->raise();
  } else if (AWatched == pnlResponsePeriodSlide && AEvent->type() == QEvent::Resize && RequestFrame &&
             RequestFrame->psTime->parentWidget() == pnlResponsePeriodSlide) {
    RequestFrame->UpdatePeriodSlideParent(pnlResponsePeriodSlide);
  } else if (AWatched == ctSheetTabs && AEvent->type() == QEvent::MouseButtonPress) {
    // A right click chooses the tab under the mouse and goes no further.
    const auto* mouse = static_cast<QMouseEvent*>(AEvent);
    if (mouse->button() == Qt::RightButton) {
      const int index = ctSheetTabs->tabAt(mouse->position().toPoint());
      if (index >= 0) ctSheetTabs->setCurrentIndex(index);
      return true;
    }
  }
  return TSViewFrame::eventFilter(AWatched, AEvent);
}

// The next tick hides the panel (once the mouse is away from it).
void TSResponseFrame::HideRequestPanelSoon() { RequestPanelTicks = RequestPanelRestTicks; }
