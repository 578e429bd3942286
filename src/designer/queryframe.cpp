// The query frame: its two pages, the warnings list and the switch to the view page.
#include "designer/queryframe.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "data/dataengine.h"
#include "designer/datasource.h"
#include "designer/querybreak.h"
#include "designer/querypopupmenus.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "foundation/messages.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/splitter.h"
#include "gui/virtualtree.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/datawarehouse.h"
#include "repository/warning.h"
#include "shell/eventsound.h"

namespace {

constexpr int QueryFrameWarningsHeight = 60;

void SetQueryFrameBackground(QWidget* AWidget, const QColor& AColor) {
  QPalette palette = AWidget->palette();
  palette.setColor(QPalette::Window, AColor);
  palette.setColor(QPalette::Base, AColor);
  AWidget->setPalette(palette);
  AWidget->setAutoFillBackground(true);
}

// Whether the user holds Shift now, as the data warehouses' shell reads it.
bool QueryFrameShiftPressed() {
  TSDatawarehouseShell* shell = DatawarehouseShell();
  return shell && shell->IsShiftKeyPressed();
}

}  // namespace

TSQueryFrame::TSQueryFrame(QWidget* AParent) : TSPagedFrame(AParent) {
  setObjectName(QStringLiteral("QueryFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  FPagesHost = new QWidget(this);
  FPagesHost->setObjectName(QStringLiteral("pnlPages"));
  FPagesLayout = new QGridLayout(FPagesHost);
  FPagesLayout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(FPagesHost, 1);
  RequestFrame = new TSRequestFrame(this, FPagesHost);
  ResponseFrame = new TSResponseFrame(this, FPagesHost);
  AdoptPage(RequestFrame);
  AdoptPage(ResponseFrame);
  setTabOrder(RequestFrame, ResponseFrame);

  splWarnings = new TSSplitter(Qt::BottomEdge, this);
  splWarnings->setObjectName(QStringLiteral("splWarnings"));
  splWarnings->setFixedHeight(5);
  splWarnings->MinSize = QueryFrameWarningsHeight;
  SetQueryFrameBackground(splWarnings, QColor(222, 234, 252));
  vtvWarnings = new TSVirtualTree(this);
  vtvWarnings->setObjectName(QStringLiteral("vtvWarnings"));
  vtvWarnings->setFocusPolicy(Qt::NoFocus);
  vtvWarnings->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(vtvWarnings, &QWidget::customContextMenuRequested, this, [this] {
    QueryPopupMenus().LinkQueryFrame(this);
    Menus().PopupBarMenu(vtvWarnings, QueryPopupMenus().pmWarnings);
  });
  vtvWarnings->setMinimumHeight(QueryFrameWarningsHeight);
  vtvWarnings->resize(vtvWarnings->width(), QueryFrameWarningsHeight);
  SetQueryFrameBackground(vtvWarnings, QColor(249, 250, 255));
  vtvWarnings->Kind = TSVirtualTreeKind::vtkWarnings;
  FWarningDataSource = std::make_unique<TSWarningDataSource>();
  FWarningDataSource->Link(nullptr, vtvWarnings, true, true, false);
  vtvWarnings->header()->hide();
  splWarnings->SetControl(vtvWarnings);
  layout->addWidget(splWarnings);
  layout->addWidget(vtvWarnings);
  splWarnings->setVisible(false);

  RequestFrame->OnUpdateWarningsVisibility = [this] { UpdateWarningsVisibility(); };
}

TSQueryFrame::~TSQueryFrame() {
  // The pages go before the frame's own parts: they still reach it while they close.
  delete ResponseFrame;
  ResponseFrame = nullptr;
  delete RequestFrame;
  RequestFrame = nullptr;
}

void TSQueryFrame::AdoptPage(TSPageFrame* APageFrame) {
  const bool visible = APageFrame->isVisibleTo(APageFrame->parentWidget());
  APageFrame->setParent(FPagesHost);
  // Both pages fill the same place; only the current one is visible.
  FPagesLayout->addWidget(APageFrame, 0, 0);
  APageFrame->setVisible(visible);
}

void TSQueryFrame::SetQuery(TSQuery* AQuery) {
  fQuery = AQuery;
  RequestFrame->Request = AQuery ? AQuery->Request.get() : nullptr;
  ResponseFrame->Response = AQuery ? AQuery->Response.get() : nullptr;
}

void TSQueryFrame::Init() {
  RequestFrame->hide();
  ResponseFrame->hide();
  RequestFrame->Init();
  ResponseFrame->Init();
}

bool TSQueryFrame::IsPackaged() const { return fQuery && fQuery->GetIsPackaged(); }

bool TSQueryFrame::Open(TSQuery* AQuery) {
  SetQuery(AQuery);
  if (!fQuery) return false;
  bool result = false;
  if (IsPackaged()) {
    result = ResponseFrame->AcquireResponseSheetFrames();
  } else {
    result = RequestFrame->Open();
    if (result) ResponseFrame->RequestFrame = RequestFrame;
  }
  if (!result) return false;
  ApplyUserPrefs();
  return true;
}

void TSQueryFrame::Close() {
  RequestFrame->Close();
  ResponseFrame->Close();
  ResponseFrame->RequestFrame = nullptr;
  SetQuery(nullptr);
}

void TSQueryFrame::SetPageMode(TSPageMode APageMode) {
  const int shownBefore = ShownMessageCount();
  try {
    TSPagedFrame::SetPageMode(APageMode);
  } catch (...) {
    // A page that fails to show is reported and goes; the current page stays in front.
    if (ShownMessageCount() == shownBefore) NotifyEvent(9000, {}, false);
    TSPageFrame* failed = GetPageFrame(APageMode);
    TSPageFrame* current = CurrentPageFrame();
    if (failed && failed != current) failed->hide();
    if (current && current->isHidden() && parentWidget() && parentWidget()->isVisible()) current->show();
  }
}

TSPageFrame* TSQueryFrame::GetPageFrame(TSPageMode APageMode) const {
  switch (APageMode) {
    case TSPageMode::pmDesign:
      return RequestFrame;
    case TSPageMode::pmView:
      return ResponseFrame;
    default:
      return nullptr;
  }
}

void TSQueryFrame::FrameChanged() {
  TSPagedFrame::FrameChanged();
  if (fQuery) fQuery->Unwritten = true;
  UpdateWarningsVisibility();
}

bool TSQueryFrame::CanShowPage(TSPageMode APageMode) const {
  if (APageMode == TSPageMode::pmDesign) return fQuery && !IsPackaged();
  if (APageMode != TSPageMode::pmView || !fQuery) return false;
  // The stored response of a package is all there is: nothing runs, no sound, no veil.
  if (IsPackaged()) return true;
  return ExecuteForView();
}

bool TSQueryFrame::ExecuteForView() const {
  const int shownBefore = ShownMessageCount();
  bool result = false;
  try {
    BeginModalBusy(false);
    // The input queued meanwhile is dropped and the focus comes back, also on failure.
    struct TSQueryFrameBusyEnd {
      ~TSQueryFrameBusyEnd() { EndModalBusy(true); }
    } busyEnd;
    const TSResponse& response = *fQuery->Response;
    if (response.States.Contains(TSObjectState::osOpened) && TracedDataEngineKinds().IsEmpty() &&
        !QueryFrameShiftPressed())
      return true;
    if (!RequestFrame->CheckRequest()) return false;
    PlayEventSound(QStringLiteral("EXECUTE"));
    RequestFrame->ShowBlendedForm(true);
    // A refused switch leaves no veil; an accepted one keeps it until the view page is up.
    struct TSQueryFrameVeilEnd {
      TSRequestFrame* Page;
      const bool& Result;
      ~TSQueryFrameVeilEnd() {
        if (!Result) Page->ShowBlendedForm(false);
      }
    } veilEnd{RequestFrame, result};
    // The run ends where the user stopped it, and says so (a broken select itself is silent).
    TSQueryRunBreak runBreak;
    if (fQuery->Execute()) {
      result = ResponseFrame->AcquireResponseSheetFrames();
      // A response without its sheets' frames is never shown: the next switch runs again.
      if (!result) fQuery->Response->Close();
    } else if (runBreak.Requested()) {
      NotifyEvent(9918, {}, false);
    }
  } catch (...) {
    // The switch is refused, never in silence, and the next one runs again.
    result = false;
    fQuery->Response->Close();
    if (ShownMessageCount() == shownBefore) NotifyEvent(9000, {}, false);
  }
  return result;
}

void TSQueryFrame::AcquireFocus() {
  if (TSPageFrame* page = CurrentPageFrame()) page->AcquireFocus();
}

void TSQueryFrame::ApplyUserPrefs() {
  TSPagedFrame::ApplyUserPrefs();
  if (!fQuery) return;
  if (!IsPackaged()) {
    // Only the warnings come out of a design-time check.
    fQuery->Request->Check(true);
    UpdateWarningsVisibility();
    RequestFrame->ApplyUserPrefs();
  }
  ResponseFrame->ApplyUserPrefs();
}

bool TSQueryFrame::CanDesign() const { return fQuery && !IsPackaged(); }

void TSQueryFrame::ShowPageFrame() {
  if (TSPageFrame* page = CurrentPageFrame()) page->Show();
}

void TSQueryFrame::FillWarnings() {
  TSList* warnings = fQuery && fQuery->Request && !IsPackaged() ? &fQuery->Request->Warnings : nullptr;
  FWarningDataSource->Link(warnings, vtvWarnings, true, true, false);
  vtvWarnings->header()->hide();
}

void TSQueryFrame::UpdateWarningsVisibility() {
  const bool visible =
      !FWarningDisabled && fQuery && fQuery->Request && fQuery->Request->Warnings.Count() > 0;
  if (visible) FillWarnings();
  splWarnings->setVisible(visible);
}

void TSQueryFrame::DisableWarnings() {
  FWarningDisabled = true;
  UpdateWarningsVisibility();
}
