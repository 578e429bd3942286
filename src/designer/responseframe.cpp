// The view page of a query document: its sheet tabs and sheet frames.
#include "designer/responseframe.h"

#include <QCursor>
#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

#include "designer/controlpanel.h"
#include "designer/querypopupmenus.h"
#include "designer/requestframe.h"
#include "designer/sheetfindform.h"
#include "designer/sheetframe.h"
#include "formats/documenthost.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/chrometabs.h"
#include "gui/dialogform.h"
#include "gui/gradientpaintbox.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "shell/eventsound.h"

namespace {

// The maker is a function-local static, so it exists from the first call on, even when one is
// installed during static initialization. It stays empty until SetResponseSheetFrameMaker fills
// it.
TSResponseSheetFrameMaker& ResponseSheetFrameMakerSlot() {
  static TSResponseSheetFrameMaker maker;
  return maker;
}

// Without user preferences each option reads as off, so the tab strip is then neither auto-hidden
// nor given close buttons.
bool ResponseFrameSheetOption(TSSheetPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->SheetPrefs.Options.Contains(AOption);
}

// A tab carries the address of its sheet as a quintptr, stored by CreateResponseSheetFrame. Qt
// reports "no tab" as -1, both from tabAt beside the tabs and from currentIndex on an empty strip,
// and the range check turns that into nullptr. The address is not checked further, so a tab must
// go when its sheet does.
TSResponseSheet* ResponseFrameTabSheet(const TSChromeTabs& ATabs, int AIndex) {
  return AIndex < 0 || AIndex >= ATabs.count() ? nullptr
                                               : reinterpret_cast<TSResponseSheet*>(ATabs.tabData(AIndex).value<quintptr>());
}

// The panel the sheet frames stand in, their parent widget: what they ask of the response
// frame it forwards.
class TSResponseSheetsHost : public QWidget, public TSResponseSheetFrameOwner {
 public:
  TSResponseSheetsHost(TSResponseFrame& AFrame, QWidget* AParent) : QWidget(AParent), FFrame(AFrame) {}
  // Asked anew at each call, so a frame sees the value that ApplyUserPrefs set last.
  bool AutoHideSheetPeriodSlide() const override { return FFrame.AutoHideSheetPeriodSlide(); }

 private:
  TSResponseFrame& FFrame;
};

}  // namespace

void SetResponseSheetFrameMaker(TSResponseSheetFrameMaker AMaker) { ResponseSheetFrameMakerSlot() = std::move(AMaker); }

QList<TSResponseSheet*> SheetsInTabOrder(const TSResponse& AResponse) {
  QList<TSResponseSheet*> sheets;
  // The sort works on this copy; the response's own list keeps its order. Sheets A, B, C with
  // stored indexes 2, 0, 0 come out as B, C, A.
  for (TSObject* item : AResponse.ResponseSheets) sheets << static_cast<TSResponseSheet*>(item);
  // Stable: sheets stored with the same index keep their order, whatever the sort does.
  std::stable_sort(sheets.begin(), sheets.end(),
                   [](const TSResponseSheet* A, const TSResponseSheet* B) { return A->TabIndex < B->TabIndex; });
  return sheets;
}

TSResponseFrame::TSResponseFrame(TSCustomFrame* ACustomFrame, QWidget* AParent) : TSViewFrame(ACustomFrame, AParent) {
  setObjectName(QStringLiteral("ResponseFrame"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  // pnlRequest is null until the panel is made, so this has to come before the layout takes it.
  CreateRequestPanel();
  layout->addWidget(pnlRequest);
  auto* sheets = new TSResponseSheetsHost(*this, this);
  sheets->setObjectName(QStringLiteral("pnlSheets"));
  FSheetsLayout = new QStackedLayout(sheets);
  // Stretch 1 gives the sheets the spare height; the request panel above and the tab strip below
  // keep their own.
  layout->addWidget(sheets, 1);
  ctSheetTabs = new TSChromeTabs(this);
  ctSheetTabs->setObjectName(QStringLiteral("ctSheetTabs"));
  ctSheetTabs->SetBottomUp(true);
  ctSheetTabs->MinTabWidth = 25;
  ctSheetTabs->MaxTabWidth = 200;
  ctSheetTabs->ExtraTabWidth = 4;
  ctSheetTabs->setContentsMargins(ScaledPixels(2), ScaledPixels(2), ScaledPixels(2), ScaledPixels(2));
  ctSheetTabs->setFocusPolicy(Qt::NoFocus);
  ctSheetTabs->SetCloseButtonVisibility(TSCloseButtonVisibility::bvNever);
  ctSheetTabs->SetAddButtonVisibility(TSAddButtonVisibility::avNone);
  // Hidden until UpdateSheetTabsVisibility finds tabs to show.
  ctSheetTabs->hide();
  layout->addWidget(ctSheetTabs);
  // Qt emits currentChanged for changes made in code too, not just for clicks. Code that adds,
  // removes or selects tabs therefore sets FUpdatingTabs, which makes ActiveTabChanged return at
  // once.
  connect(ctSheetTabs, &QTabBar::currentChanged, this, &TSResponseFrame::ActiveTabChanged);
  connect(ctSheetTabs, &QTabBar::tabMoved, this, [this] { TabMoved(); });
  connect(ctSheetTabs, &TSChromeTabs::AddButtonClick, this, [this] { AddResponseSheetFrame(); });
  // The strip never closes a tab itself: the sheet goes only when the user confirms.
  connect(ctSheetTabs, &QTabBar::tabCloseRequested, this, [this](int AIndex) {
    if (TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, AIndex)) DeleteResponseSheet(sheet);
  });
  // A double click on a tab sets the text of that sheet's tab, unless the response is protected.
  connect(ctSheetTabs, &QTabBar::tabBarDoubleClicked, this, [this](int AIndex) {
    if (!CanEditSheetTabCaption()) return;
    TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, AIndex);
    // A sheet without a frame gives nullptr here, which qobject_cast passes on, so the double
    // click then does nothing.
    if (auto* frame = qobject_cast<TSResponseSheetFrame*>(sheet ? ResponseSheetFrameOf(sheet) : nullptr))
      frame->EditTabCaption();
  });
  ctSheetTabs->installEventFilter(this);
  ctSheetTabs->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(ctSheetTabs, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    // The position is in the strip's own coordinates, as tabAt expects. A click beside the tabs
    // finds no sheet and opens no menu.
    TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, ctSheetTabs->tabAt(APos));
    if (TSSheetFrame* frame = sheet ? ResponseSheetFrameOf(sheet) : nullptr)
      QueryPopupMenus().LinkSheetFrame(frame, nullptr, ctSheetTabs, QueryPopupMenus().pmSheetTab);
  });
  CursorPosition = [] { return QCursor::pos(); };
}

TSResponseFrame::~TSResponseFrame() {
  // Must come first: while lent, the design page's controls are children of this page's panels,
  // and Qt would delete them with their parents. RequestFrame must still be alive here, or null.
  ReturnBorrowedControls();
  qDeleteAll(ResponseSheetFrames);
  ResponseSheetFrames.clear();
}

void TSResponseFrame::Init() { ctSheetTabs->Init(); }

// The borrowed controls go back first. The tabs are removed with their signal muted, so the
// response keeps its CurrentResponseSheet, and Response is forgotten last.
void TSResponseFrame::Close() {
  ReturnBorrowedControls();
  ClearResponseSheetFrames();
  Response = nullptr;
}

void TSResponseFrame::ClearResponseSheetFrames() {
  // Removing the active tab makes Qt choose another and emit currentChanged. Unmuted,
  // ActiveTabChanged would make sheet after sheet current and mark the document as changed while
  // the strip is being emptied.
  FUpdatingTabs = true;
  qDeleteAll(ResponseSheetFrames);
  ResponseSheetFrames.clear();
  while (ctSheetTabs->count() > 0) ctSheetTabs->DeleteChromeTab(ctSheetTabs->count() - 1);
  FUpdatingTabs = false;
  ctSheetTabs->hide();
}

namespace {

// The tool windows linked to the frame load again from its sheet, which opened anew.
void ReloadResponseFrameTools(TSResponseSheetFrame& AFrame) {
  if (TfrmSheetFind* find = SheetFindIfMade(); find && find->ResponseSheetFrame() == &AFrame)
    find->LinkResponseSheetFrame(&AFrame, true);
  if (TfrmControlPanel* panel = ControlPanelIfMade(); panel && panel->ResponseSheetFrame() == &AFrame)
    panel->LinkResponseSheetFrame(&AFrame, true);
}

}  // namespace

bool TSResponseFrame::AcquireResponseSheetFrames() {
  if (!Response) return false;
  // Compared again in the catch block, to tell whether the failing step has already shown the user
  // a message.
  const int shownBefore = ShownMessageCount();
  // Taken before a tab is made, so that the catch block can tell a first fill, which is undone,
  // from a repeated run, whose frames and tabs stay.
  const bool existing = ctSheetTabs->count() > 0;
  try {
    if (existing) {
      // The same response ran again: the frames stay and show the new data. The run made
      // each sheet's objects anew, so each frame builds its levels and columns again, as a
      // new frame does: a grid left on the old objects would show, and hand out, freed ones.
      for (TSSheetFrame* frame : ResponseSheetFrames) {
        // The sheet is linked and its levels refreshed before the frame is cleared, so that
        // CreateGridLevels further down builds from the objects of the new run.
        if (frame->Sheet && frame->Sheet->Opened()) frame->Sheet->LinkDisplays();
        if (frame->Sheet) frame->Sheet->RefreshLevels(true);
        frame->ApplySheetLook();
        frame->Clear();
        if (!frame->Sheet) continue;
        frame->CreateGridLevels();
        frame->ApplySheetFormat();
        frame->UpdateScreenTextExtents();
        frame->Sheet->UpdateSheetObjectsPositions();
        // The tool windows on the frame let go of the old objects when the sheet closed.
        if (auto* responseSheetFrame = dynamic_cast<TSResponseSheetFrame*>(frame))
          ReloadResponseFrameTools(*responseSheetFrame);
      }
      for (int i = 0; i < ctSheetTabs->count(); ++i) UpdateTabCaption(i);
      return true;
    }
    ctSheetTabs->BeginUpdate();
    // Ends the update when a step raises as well. The destructor runs before the catch block is
    // entered, so ClearResponseSheetFrames there works on a strip that is no longer in an update.
    struct TSTabsUpdateEnd {
      TSChromeTabs* Tabs;
      ~TSTabsUpdateEnd() { Tabs->EndUpdate(); }
    } tabsUpdate{ctSheetTabs};
    // Stored indexes may have gaps: sheets with 2, 5 and 7 get tabs 0, 1 and 2. Their TabIndex
    // stays as stored until UpdateSheetTabsIndexes runs.
    for (TSResponseSheet* sheet : SheetsInTabOrder(*Response)) CreateResponseSheetFrame(*sheet);
    return true;
  } catch (...) {
    // Whatever a step raises: no half of the sheets stays; reported here, so that a refused
    // view page never passes in silence.
    if (!existing) ClearResponseSheetFrames();
    // If the count was 3 before and is 4 now, the user has already seen a message and 9000 is left
    // out.
    if (ShownMessageCount() == shownBefore) NotifyEvent(9000, {}, false);
    return false;
  }
}

// Returns nullptr when no maker is installed or the maker makes no frame; the sheet still gets its
// tab, so callers must allow for a tab without a frame.
TSSheetFrame* TSResponseFrame::CreateResponseSheetFrame(TSResponseSheet& AResponseSheet) {
  TSSheetFrame* frame = nullptr;
  if (const TSResponseSheetFrameMaker& maker = ResponseSheetFrameMakerSlot()) {
    frame = maker(*this, AResponseSheet);
    if (frame) {
      frame->ViewFrame = this;
      // ResponseSheetFrameOf finds a frame by this pointer, so it is set before the frame joins
      // the list.
      frame->Sheet = &AResponseSheet;
      FSheetsLayout->addWidget(frame);
      ResponseSheetFrames << frame;
      WatchGrid(frame);
    }
  }
  // The first tab added to an empty strip becomes current and emits currentChanged. Unmuted, that
  // would overwrite the response's CurrentResponseSheet with the first sheet before AfterShow has
  // read it.
  FUpdatingTabs = true;
  const int index = ctSheetTabs->AddChromeTab(QString(), QVariant::fromValue(reinterpret_cast<quintptr>(&AResponseSheet)), -1);
  FUpdatingTabs = false;
  // The tab is added without text, because the caption is looked up through the sheet address in
  // the tab's data, which exists only now.
  UpdateTabCaption(index);
  return frame;
}

TSResponseSheet* TSResponseFrame::CurrentResponseSheet() const {
  return ResponseFrameTabSheet(*ctSheetTabs, ctSheetTabs->currentIndex());
}

TSSheetFrame* TSResponseFrame::CurrentResponseSheetFrame() const { return ResponseSheetFrameOf(CurrentResponseSheet()); }

// The sheet's address is only compared, not followed. Null is refused first, as it would otherwise
// match a frame that has no sheet.
TSSheetFrame* TSResponseFrame::ResponseSheetFrameOf(const TSResponseSheet* ASheet) const {
  if (!ASheet) return nullptr;
  for (TSSheetFrame* frame : ResponseSheetFrames)
    if (frame->Sheet == ASheet) return frame;
  return nullptr;
}

QList<TSResponseSheet*> TSResponseFrame::TabSheets() const {
  QList<TSResponseSheet*> sheets;
  // One entry per tab, so a position in the list is also a tab index; SetCurrentResponseSheet
  // relies on this.
  for (int i = 0; i < ctSheetTabs->count(); ++i) sheets << ResponseFrameTabSheet(*ctSheetTabs, i);
  return sheets;
}

void TSResponseFrame::SetCurrentResponseSheet(TSResponseSheet* ASheet) {
  BeginUpdateBar();
  // Ends the bar update on each way out, including the early return for a sheet without a tab.
  struct TSBarEnd {
    ~TSBarEnd() { EndUpdateBar(true); }
  } barEnd;
  const int index = TabSheets().indexOf(ASheet);
  // Null, or a sheet that has no tab, clears the response's current sheet and leaves the tabs and
  // the front frame as they are.
  if (Response) Response->CurrentResponseSheet = index >= 0 ? ASheet : nullptr;
  if (index < 0) return;
  if (TSSheetFrame* frame = ResponseSheetFrameOf(ASheet)) FSheetsLayout->setCurrentWidget(frame);
  // Muted so that a selection made in code does not mark the document as changed; only
  // ActiveTabChanged, which follows the user, does that.
  FUpdatingTabs = true;
  ctSheetTabs->setCurrentIndex(index);
  FUpdatingTabs = false;
}

bool TSResponseFrame::IsResponseProtected() const {
  return Response && Response->IsProtected(TSProtectionKind::prkResponseSheets);
}

bool TSResponseFrame::CanAddSheet() const { return Response && !IsResponseProtected(); }

// The last sheet has to stay: with one sheet this is false, with two it is true unless the
// response is protected.
bool TSResponseFrame::CanDeleteSheet() const { return CanAddSheet() && Response->ResponseSheets.Count() > 1; }

// Unlike CanAddSheet, this is also true without a response; the double click handler still needs a
// tab with a sheet and a frame.
bool TSResponseFrame::CanEditSheetTabCaption() const { return !IsResponseProtected(); }

void TSResponseFrame::UpdateSheetTabsIndexes() {
  for (int i = 0; i < ctSheetTabs->count(); ++i) {
    TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, i);
    if (!sheet) continue;
    // After the third of tabs A, B, C is dragged to the front, C, A, B get 0, 1, 2. The stored
    // index is 16 bits wide, which holds positions up to 32767.
    sheet->TabIndex = qint16(i);
  }
}

void TSResponseFrame::UpdateSheetTabsVisibility() {
  const int count = ctSheetTabs->count();
  // With the auto-hide option on, one tab is hidden and two are shown; with it off, a single tab
  // shows too. An empty strip stays hidden either way.
  const bool visible = count > 0 && !(ResponseFrameSheetOption(TSSheetPrefsOption::spoAutoHideTabSet) && count < 2);
  if (visible) {
    ctSheetTabs->BeginUpdate();
    const bool locked = IsResponseProtected();
    TSCloseButtonVisibility close = TSCloseButtonVisibility::bvAll;
    if (!CanDeleteSheet() || count <= 1 || !ResponseFrameSheetOption(TSSheetPrefsOption::spoShowTabCloseButtons))
      close = TSCloseButtonVisibility::bvNever;
    else if (ResponseFrameSheetOption(TSSheetPrefsOption::spoShowTabCloseButtonOnActiveOnly))
      close = TSCloseButtonVisibility::bvActive;
    ctSheetTabs->SetCloseButtonVisibility(close);
    ctSheetTabs->SetAddButtonVisibility(locked ? TSAddButtonVisibility::avNone : TSAddButtonVisibility::avRightFloating);
    ctSheetTabs->SetDragType(locked ? TSTabDragType::dtNone : TSTabDragType::dtWithinContainer);
    ctSheetTabs->EndUpdate();
  }
  // isVisibleTo tells whether the strip would show if this page did. isVisible would be false on a
  // page that is itself hidden, and the comparison would then be wrong.
  if (visible != ctSheetTabs->isVisibleTo(this)) {
    ctSheetTabs->setVisible(visible);
    // The grid area changed its size.
    if (TSSheetFrame* frame = CurrentResponseSheetFrame(); frame && !FrameActiveControl) frame->UpdateView();
  }
  if (visible) ctSheetTabs->SendMouseLeave();
}

void TSResponseFrame::ClearCachedScripts() {
  for (int i = 0; i < ctSheetTabs->count(); ++i) {
    // The cached results go before the caption is written, since the caption may come from a
    // script and would otherwise show the old result.
    if (TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, i)) sheet->ScriptStack.ClearCachedScripts();
    UpdateTabCaption(i);
  }
  // Only the page in front is redrawn. A parent frame that is not paged gives nullptr here and no
  // redraw.
  const auto* paged = dynamic_cast<const TSPagedFrame*>(CustomFrame());
  if (paged && paged->CurrentPageFrame() == this)
    if (TSSheetFrame* frame = CurrentResponseSheetFrame()) frame->UpdateView();
}

void TSResponseFrame::UpdateTabCaption(int AIndex) {
  // Qt reads a single "&" as a mnemonic mark, so "R&D" is set as "R&&D" and shows as "R&D". An
  // index without a sheet changes nothing.
  if (const TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, AIndex))
    ctSheetTabs->setTabText(AIndex, sheet->GetTabCaption().replace(u'&', QStringLiteral("&&")));
}

void TSResponseFrame::AfterShow() {
  TSViewFrame::AfterShow();
  // The mark is kept in the response, so later shows skip this block and leave the tab the user
  // chose.
  if (Response && !Response->ResponseStates.Contains(TSResponseState::rsResponseFrameLinked)) {
    // The first show after a run or a load selects the sheet the document names.
    const QList<TSResponseSheet*> sheets = TabSheets();
    // The stored sheet counts only if it has a tab; otherwise the first tab's sheet is taken, and
    // with no tabs nullptr, which clears the response's current sheet.
    TSResponseSheet* current = sheets.contains(Response->CurrentResponseSheet) ? Response->CurrentResponseSheet
                               : sheets.isEmpty()                                ? nullptr
                                                                                 : sheets.first();
    SetCurrentResponseSheet(current);
    UpdateSheetTabsVisibility();
    Response->ResponseStates.Include(TSResponseState::rsResponseFrameLinked);
    PlayEventSound(QStringLiteral("SHEET"));
  }
  // The design page lends its scenery buttons and period slider while this page shows.
  if (RequestFrame) {
    // Done at each show, not just the first, because the controls have one parent at a time and
    // may have gone back to the design page since.
    RequestFrame->SetSceneryRadionButtonsParent(pnlResponseSceneries);
    RequestFrame->UpdatePeriodSlideParent(pnlResponsePeriodSlide);
  }
  UpdateContent();
  UpdateRequestPanelVisibility();
}

void TSResponseFrame::ReturnBorrowedControls() {
  // The design page's controls never go down with this page.
  if (!RequestFrame || RequestFrame->IsDesigning) return;
  RequestFrame->SetSceneryRadionButtonsParent(RequestFrame->pnlRequestSceneries);
  RequestFrame->UpdatePeriodSlideParent(RequestFrame->pnlRequestPeriodSlide);
}

void TSResponseFrame::AcquireFocus() {
  TSSheetFrame* frame = CurrentResponseSheetFrame();
  // Without a current frame the base class is not called either, so the focus stays where it was.
  if (!frame) return;
  TSViewFrame::AcquireFocus();
  frame->UpdateView();
}

void TSResponseFrame::ApplyUserPrefs() {
  // Set before ClearCachedScripts, which may redraw the current frame: the sheet frames ask for
  // this value through their owner. The option alone is not enough; the request panel must also be
  // able to show.
  FAutoHideSheetPeriodSlide = ResponseFrameSheetOption(TSSheetPrefsOption::spoAutoHideSheetPeriodSlide) && CanShowRequestPanel();
  ClearCachedScripts();
  UpdateSheetTabsVisibility();
  UpdateRequestPanelVisibility();
}

QWidget* TSResponseFrame::GetFirstControl() {
  TSSheetFrame* frame = CurrentResponseSheetFrame();
  if (!frame) return nullptr;
  // The grid comes first if it shows within its frame and can be reached with Tab, then the chart,
  // then the first control Tab would find. Asking relative to the frame gives the right answer
  // before the page itself is visible.
  if (frame->grGrid && frame->grGrid->isVisibleTo(frame) && frame->grGrid->focusPolicy() & Qt::TabFocus)
    return frame->grGrid;
  return frame->TeeChart ? frame->TeeChart : FindFirstTabControl(frame);
}

bool TSResponseFrame::IsProtected() const {
  if (!Response) return false;
  // Protection of whatever kind counts here, while IsResponseProtected asks about the sheets
  // alone. A page can thus be protected and still allow sheets to be added.
  return !Response->ProtectionKinds.IsEmpty();
}

void TSResponseFrame::ReleaseFocus() {
  // Counterpart of AcquireFocus, which does nothing without a frame; here the remembered control
  // is still dropped, because UpdateSheetTabsVisibility skips its redraw while one is set.
  if (CurrentResponseSheetFrame())
    TSViewFrame::ReleaseFocus();
  else
    FrameActiveControl = nullptr;
}

void TSResponseFrame::UpdateProtection() {
  // The tab buttons and dragging follow the protection even while the page is hidden; only the
  // redraw waits for a visible page.
  UpdateSheetTabsVisibility();
  if (isVisible()) UpdateView();
}

void TSResponseFrame::UpdateView() {
  if (TSSheetFrame* frame = CurrentResponseSheetFrame()) frame->UpdateView();
}

void TSResponseFrame::EditModeChanged() {
  TSSheetFrame* frame = CurrentResponseSheetFrame();
  // The typed text is taken over before the redraw below.
  if (!frame) return;
  // Leaving edit mode keeps what the user typed into a cell.
  if (!EditMode() && frame->grGrid) frame->grGrid->EndEdit(true);
  frame->UpdateView();
}

bool TSResponseFrame::CanRefresh() const {
  return Response && !DocumentHost().Datawarehouses().isEmpty();
}

void TSResponseFrame::ActiveTabChanged(int AIndex) {
  if (FUpdatingTabs) return;
  TSResponseSheet* sheet = ResponseFrameTabSheet(*ctSheetTabs, AIndex);
  // Choosing the sheet that is already current must not mark the document as changed.
  if (!sheet || (Response && Response->CurrentResponseSheet == sheet)) return;
  TSWaitScope wait(true);
  SetCurrentResponseSheet(sheet);
  AcquireFocus();
  // The current sheet is part of the document.
  FrameChanged();
}

void TSResponseFrame::TabMoved() {
  // Renumbered before the change is announced, so that whoever reacts to it finds the new order in
  // the sheets.
  UpdateSheetTabsIndexes();
  FrameChanged();
}
