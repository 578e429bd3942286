// The sheet frame's structure: its controls, grid levels, bottom level and the grid
// preparation with the fixed columns and the window of pivot columns; the routines the
// sheet views share.
#include "designer/sheetframe.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>

#include <algorithm>
#include <cmath>

#include "designer/gridcellobject.h"
#include "designer/pivotwindow.h"
#include "designer/querypopupmenus.h"
#include "designer/sheetframeseams.h"
#include "designer/sizingmanager.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "formats/userprefs.h"
#include "foundation/color.h"
#include "gui/grid.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/sheetscreenextents.h"
#include "query/sheetstyleprovider.h"
#include "query/slice.h"

namespace {

// The styles the sheet's columns, sections and items were given (the customization's own
// copies) get their painters for the frame's density, as the look's band styles do: all of
// them, or only those not prepared yet (a style picked since). The look lends its border
// width to the painters only: each style keeps its own, which the document stores.
void PrepareCustomSheetStyles(TSSheet& ASheet, int APixelsPerInch, bool AAll) {
  // A sheet without customization has no styles of its own, so the call does nothing.
  // ApplySheetLook passes true to redo every style after a look change, while PrepareGrid passes
  // false on each fill and so pays only for styles that lack the osPrepared state.
  if (!ASheet.SheetCustomization) return;
  for (TSSheetStyle* style : ASheet.SheetCustomization->SheetStyles) {
    if (!AAll && style->States.Contains(TSObjectState::osPrepared)) continue;
    // Preparing may overwrite the style's BorderWidth with the look's, so the own value is kept
    // aside and put back. Each style is prepared in a call of its own, between its own save and
    // restore.
    const qint32 ownBorderWidth = style->BorderWidth;
    ASheet.AcquireSheetLook(true).PrepareSheetStyles({style}, 1.0, APixelsPerInch, true);
    style->BorderWidth = ownBorderWidth;
  }
}

// The list is a local static, built at the first call, so it exists before the first frame
// registers. Frames append themselves at the end of their constructor and leave at the start of
// their destructor. Callers of LiveFrames hold a reference to this same list, so it changes under
// a loop that creates or deletes frames.
QList<TSSheetFrame*>& LiveSheetFrames() {
  static QList<TSSheetFrame*> frames;
  return frames;
}

// 64-bit rounding of a × b / c, as a width rescaled between densities.
int MulDivRounded(int A, int B, int C) {
  // With no density to divide by, the width comes back unchanged.
  if (C == 0) return A;
  // The product is taken in 64 bits so that a large width cannot overflow int. A width of 75 going
  // from 96 to 120 gives 75 × 120 / 96 = 93.75, rounded to 94.
  return int(std::llround(double(qint64(A) * B) / C));
}

}  // namespace

TSGridLevelScrollBar::TSGridLevelScrollBar(QWidget* AParent) : QScrollBar(Qt::Vertical, AParent) {
  setFocusPolicy(Qt::NoFocus);
}

// The sizing manager receives the frame while the controls are still null, because member
// initializers run before the body. The panels and bars come before the bindings that use them,
// and the frame joins the live list last, once it is complete.
TSSheetFrame::TSSheetFrame(QWidget* AOwner)
    : TSFrame(AOwner), FSizingManager(std::make_unique<TSSizingManager>(this)) {
  setAutoFillBackground(true);
  pnlGrid = new QWidget(this);
  grGrid = new TSGrid(pnlGrid);
  grGrid->setFocusPolicy(Qt::StrongFocus);
  grGrid->SetShowContextFocus(false);
  pnlRight = new QWidget(this);
  pnlRight->hide();
  sbVertical = new QScrollBar(Qt::Vertical, pnlRight);
  sbTopLevels = new QScrollBar(Qt::Vertical, pnlRight);
  pnlLeft = new QWidget(this);
  pnlBottom = new QWidget(this);
  pnlBottom->hide();
  sbHorizontal = new QScrollBar(Qt::Horizontal, pnlBottom);
  sbHorizontal->setSingleStep(16);
  sbHorizontal->setPageStep(16);
  for (QScrollBar* bar : {sbVertical, sbTopLevels, sbHorizontal}) bar->setFocusPolicy(Qt::NoFocus);
  BindGridEvents();
  BindScrollBar(sbVertical, &TSSheetFrame::sbVerticalScroll);
  BindScrollBar(sbTopLevels, &TSSheetFrame::sbTopLevelsScroll);
  BindScrollBar(sbHorizontal, &TSSheetFrame::sbHorizontalScroll);
  // The density is recorded here so that the first resize or show event rescales stored widths
  // only if it really finds another density.
  FLastPixelsPerInch = LogicalPixelsPerInch();
  setGeometry(0, 0, 0, 0);
  Clear();
  LiveSheetFrames().append(this);
}

TSSheetFrame::~TSSheetFrame() {
  LiveSheetFrames().removeAll(this);
  // The connected lambda works on the grid. Qt would drop the connection by itself only in the
  // QObject destructor, when the grid is already gone, so it is cut here first.
  QObject::disconnect(FScreenConnection);
  // The grid goes first, while its events still reach a whole frame.
  delete pnlGrid;
}

const QList<TSSheetFrame*>& TSSheetFrame::LiveFrames() { return LiveSheetFrames(); }

void TSSheetFrame::BindGridEvents() {
  TSGrid& g = *grGrid;
  g.OnEnter = [this](TSGrid*) { grGridEnter(); };
  g.OnRowSetEnter = [this](TSGridRowSet* ARowSet) { grGridRowSetEnter(ARowSet); };
  g.OnFocusedRowChanged = [this](TSGridRow*) { grGridFocusedRowChanged(); };
  g.OnReturnKeyDown = [this](TSGridRow* ARow) { grGridReturnKeyDown(ARow); };
  g.OnRowDblClick = [this](TSGridRow* ARow) { grGridReturnKeyDown(ARow); };
  g.OnFetchFromBottom = [this](TSGridRowSet* ARowSet, int ARow) { grGridFetchFromBottom(ARowSet, ARow); };
  g.OnFetchFromTop = [this](TSGridRowSet* ARowSet, int ARow) { grGridFetchFromTop(ARowSet, ARow); };
  g.OnSpaceKeyDown = [this](TSGridRowSet* ARowSet) { grGridSpaceKeyDown(ARowSet); };
  g.OnCheck = [this](TSGridCell* ACell) { grGridCheck(ACell); };
  g.OnCellImageClick = [this](TSGridCell* ACell, int ATag) { grGridCellImageClick(ACell, ATag); };
  g.OnScrollLeft = [this](TSGrid*) { ScrollLeft(); };
  g.OnScrollRight = [this](TSGrid*) { ScrollRight(); };
  g.OnCellBestFit = [this](TSGridCell* ACell, TAnchorKind AAnchor) { ApplyBestFit(ACell, AAnchor); };
  g.OnCellCanSize = [this](TSGridCell* ACell, TAnchorKind AAnchor, bool& ACanSize) {
    grGridCellCanSize(ACell, AAnchor, ACanSize);
  };
  g.OnCellStartSize = [this](TSGridCell* ACell, TAnchorKind AAnchor) { grGridCellStartSize(ACell, AAnchor); };
  g.OnCellSize = [this](TAnchorKind AAnchor, int AGridX, int ASectorX, int ASize) {
    grGridCellSize(AAnchor, AGridX, ASectorX, ASize);
  };
  g.OnCellEndSize = [this](TSGrid*) { grGridCellEndSize(); };
  g.OnCellDragOver = [this](TSGrid* ASender, TSDragObjectEx* ASource, TSGridCell* ATarget, TSDropPosition& APosition,
                            bool& AAccept) { grGridCellDragOver(ASender, ASource, ATarget, APosition, AAccept); };
  g.OnCellDragDrop = [this](TSGridCell* ASource, TSGridCell* ATarget, TSDropPosition APosition) {
    grGridCellDragDrop(ASource, ATarget, APosition);
  };
  // The context menus of the query view choose and show the menu of what was clicked.
  g.OnCellPopup = [this](TSGridCell* ACell, const QPoint&) { QueryPopupMenus().LinkSheetFrame(this, ACell, nullptr, nullptr); };
  g.OnSectorPopup = [this](TSGridSector* ASector, const QPoint&) {
    QueryPopupMenus().LinkSheetFrame(this, ASector, nullptr, nullptr);
  };
  g.OnSelectedRowPopup = [this](TSGrid*) {
    QueryPopupMenus().LinkSheetFrame(this, nullptr, grGrid, QueryPopupMenus().pmIncludeExclude);
  };
}

// Qt's slider actions become the scroll codes: the drag of the thumb is scTrack, its
// release and every step's end scEndScroll. The handler may change the position.
void TSSheetFrame::BindScrollBar(QScrollBar* ABar, void (TSSheetFrame::*AHandler)(TSScrollCode, int&)) {
  // The handler is a member pointer, so one binding serves the three bars and still reaches an
  // override of a virtual handler such as sbVerticalScroll.
  connect(ABar, &QAbstractSlider::actionTriggered, this, [this, ABar, AHandler](int AAction) {
    TSScrollCode code;
    switch (AAction) {
      case QAbstractSlider::SliderSingleStepSub: code = TSScrollCode::scLineUp; break;
      case QAbstractSlider::SliderSingleStepAdd: code = TSScrollCode::scLineDown; break;
      case QAbstractSlider::SliderPageStepSub: code = TSScrollCode::scPageUp; break;
      case QAbstractSlider::SliderPageStepAdd: code = TSScrollCode::scPageDown; break;
      case QAbstractSlider::SliderToMinimum: code = TSScrollCode::scTop; break;
      case QAbstractSlider::SliderToMaximum: code = TSScrollCode::scBottom; break;
      case QAbstractSlider::SliderMove: code = TSScrollCode::scTrack; break;
      default: return;
    }
    // When Qt emits actionTriggered, the slider position has already moved but the bar's value has
    // not. Writing the position back after the handler therefore lets the handler clamp or replace
    // the step before the value follows.
    int pos = ABar->sliderPosition();
    (this->*AHandler)(code, pos);
    ABar->setSliderPosition(pos);
    // A step by button, page or end is complete at once, so the end code follows immediately. A
    // thumb drag sends many scTrack codes and gets its end from sliderReleased below. The end
    // handler works on a copy: a position it writes does not reach the bar.
    if (code != TSScrollCode::scTrack) {
      int end = pos;
      (this->*AHandler)(TSScrollCode::scEndScroll, end);
    }
  });
  connect(ABar, &QAbstractSlider::sliderReleased, this, [this, ABar, AHandler] {
    int pos = ABar->sliderPosition();
    (this->*AHandler)(TSScrollCode::scEndScroll, pos);
  });
}

// Falls back to 96 when the widget reports no density, so the result is always positive and can be
// used as a divisor when widths are rescaled.
int TSSheetFrame::LogicalPixelsPerInch() const { return logicalDpiX() > 0 ? logicalDpiX() : 96; }

int TSSheetFrame::ScreenWidth() const {
  const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
  return s ? s->geometry().width() : 1024;
}

// The pointers into FGridLevels are reset along with the list that owns the levels, so neither the
// bottom nor the focused level outlives its object.
void TSSheetFrame::Clear() {
  FBottomGridLevel = nullptr;
  // SetBottomLevelId returns early on an unchanged id. With -1 here, the next CreateGridLevels
  // sets the bottom level again even when the new sheet uses the same id as the old one.
  FBottomLevelId = -1;
  FFocusedGridLevel = nullptr;
  FGridLevels.clear();
  FBottomGridRowSet = nullptr;
  FIndicatorGridBand = nullptr;
  FCheckBoxGridBand = nullptr;
  // Zero makes PrepareIndicatorBand count the rows again at the next fill, and also measure the
  // width again when sfsAutoIndicatorWidth is set.
  FIndicatorRowCount = 0;
  FSizingManager->Clear();
}

void TSSheetFrame::CreateGridLevels() {
  Q_ASSERT(Sheet);  // the owner sets the sheet first
  // Levels are appended without emptying the list, so Clear must have run before. GridLevel later
  // uses a level's Id as the index here, which holds only while Sheet->Levels is in Id order from
  // 0.
  for (const auto& level : Sheet->Levels) {
    auto gridLevel = std::make_unique<TSGridLevel>();
    gridLevel->Level = level.get();
    FGridLevels.push_back(std::move(gridLevel));
  }
  // Without a root row level or its right level, the bottom level stays unset. The bottom level is
  // chosen before PrepareBottomLevel, the subclass's step, which runs last when the sheet's
  // objects have their positions.
  if (Sheet->RootRowLevel && Sheet->RootRowLevel->RightLevel) SetBottomLevelId(Sheet->RootRowLevel->RightLevel->Id);
  Sheet->UpdateSheetObjectsPositions();
  PrepareBottomLevel();
}

// Any id out of range, including the -1 that stands for no level, gives nullptr, so callers can
// pass an id unchecked but must check the result.
TSGridLevel* TSSheetFrame::GridLevel(int AId) const {
  return AId >= 0 && AId < int(FGridLevels.size()) ? FGridLevels[std::size_t(AId)].get() : nullptr;
}

TSGridLevel* TSSheetFrame::GetGridLevel(const TSLevel* ALevel) const { return ALevel ? GridLevel(ALevel->Id) : nullptr; }

// Keeps three things in step: the frame's id and pointer, the IsAtBottom flag of the old and new
// grid level, and the sheet's own BottomLevel. An id out of range clears the pointers. The sheet
// must be set unless the id is unchanged.
void TSSheetFrame::SetBottomLevelId(int AValue) {
  if (AValue == FBottomLevelId) return;
  if (FBottomGridLevel) FBottomGridLevel->IsAtBottom = false;
  FBottomLevelId = AValue;
  FBottomGridLevel = GridLevel(AValue);
  Sheet->BottomLevel = AValue >= 0 && AValue < int(Sheet->Levels.size()) ? Sheet->Levels[std::size_t(AValue)].get() : nullptr;
  if (FBottomGridLevel) FBottomGridLevel->IsAtBottom = true;
  const TSLevel* bottom = Sheet->BottomLevel;
  // Without a layer there is nothing to count from, and the first top layer keeps its previous
  // value.
  if (!bottom || !bottom->Layer) return;
  // The first top layer is the larger of two limits: a, the lowest layer allowed, and b, which
  // leaves at most MaxTopLevelsCount layers above the bottom one. With the pivot level on layer 1,
  // a is 2; a bottom layer 5 and a maximum of 2 give b = 3, so layer 3 is first. A maximum of 4
  // gives b = 1, and a wins with 2.
  int a = 0;
  if (Sheet->PivotMode && Sheet->PivotLevel && Sheet->PivotLevel->Layer)
    a = Sheet->PivotLevel->Layer->Id + 1;
  else if (Sheet->RootLevel() && Sheet->RootLevel()->Layer)
    a = Sheet->RootLevel()->Layer->Id;
  const int b = bottom->Layer->Id - Sheet->AcquireSheetFormat(true).MaxTopLevelsCount;
  FFirstTopLayerId = std::max(a, b);
}

void TSSheetFrame::SetFocusedGridLevel(TSGridLevel* AValue) {
  FFocusedGridLevel = AValue;
  FFocusedLevelEntity = AValue && AValue->Level ? AValue->Level->LevelEntity() : nullptr;
}

// Compares ids rather than reading the IsAtBottom flag; a null grid level, or one without a level,
// counts as not at the bottom.
bool TSSheetFrame::IsAtBottom(const TSGridLevel* AGridLevel) const {
  return AGridLevel && AGridLevel->Level && AGridLevel->Level->Id == FBottomLevelId;
}

bool TSSheetFrame::IsTeeChartVisible() const {
  return TeeChart && FBottomGridLevel && FBottomGridLevel->Level && FBottomGridLevel->Level->ChartMode();
}

// The base frame does not drill; a subclass that does overrides this.
void TSSheetFrame::DrillDown(TSGridLevel*, bool, bool, bool) {}

// PrepareGrid drops the bottom row set when it clears the grid, so the page size and row count
// read 0 from then until a row set is assigned again.
int TSSheetFrame::GetPageSize() const { return FBottomGridRowSet ? FBottomGridRowSet->PageSize() : 0; }

int TSSheetFrame::GetTopRowIndex() const { return FBottomGridLevel ? FBottomGridLevel->TopRowIndex : 0; }

int TSSheetFrame::GetRowCount() const { return FBottomGridRowSet ? FBottomGridRowSet->RowCount : 0; }

void TSSheetFrame::UpdateChartLook(int, int) {}

bool TSSheetFrame::CanEditSheetFormat() const { return ViewFrame && ViewFrame->EditMode(); }

TSSheetStyle* TSSheetFrame::FirstSheetStyle() const {
  if (!Sheet) return nullptr;
  // The cast is unchecked: it relies on the look holding its band styles as TSSheetStyle objects.
  return static_cast<TSSheetStyle*>(&Sheet->AcquireSheetLook(true).AcquireGridStyle(TSBandKind::bkItem));
}

void TSSheetFrame::ApplySheetFormat() {
  if (Sheet) ApplySheetFormatToSheet(*Sheet);
}

// The look prepared for the frame's density, its band styles handed to the sheet's style
// provider; the first style colours the frame and the grid.
void TSSheetFrame::ApplySheetLook() {
  if (!Sheet) return;
  TSSheetLook& look = Sheet->AcquireSheetLook(true);
  // Called for its effect, not its result. The item style must exist before the look is prepared,
  // because it stands in for a missing data or total style below and is dereferenced unchecked to
  // colour the frame and the grid.
  look.AcquireGridStyle(TSBandKind::bkItem);
  look.Prepare(1.0, LogicalPixelsPerInch(), true);
  for (TSBandKind kind : {TSBandKind::bkItem, TSBandKind::bkData, TSBandKind::bkTotal})
    Sheet->SheetStyleProvider->BandSheetStyles[std::size_t(Ord(kind))] =
        look.SheetStyle(kind) ? look.SheetStyle(kind) : look.SheetStyle(TSBandKind::bkItem);
  PrepareCustomSheetStyles(*Sheet, LogicalPixelsPerInch(), true);
  TSSheetStyle* style = look.SheetStyle(TSBandKind::bkItem);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, ColorToQColor(style->Colors[0]));
  for (QWidget* widget : {static_cast<QWidget*>(this), pnlGrid, pnlLeft, pnlRight}) {
    widget->setAutoFillBackground(true);
    widget->setPalette(palette);
  }
  ApplySheetStyleToGrid(*grGrid, *style);
}

void TSSheetFrame::UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) {
  TSFrame::UpdatePixelsPerInch(AOldPixelsPerInch, ANewPixelsPerInch);
  if (Sheet) {
    Sheet->AcquireSheetLook(true).Prepare(1.0, ANewPixelsPerInch, true);
    // Only an opened sheet has its stored column widths rescaled: from 96 to 144, a width of 100
    // becomes 150. Options of other types are skipped by the cast. Text extents measured at the
    // old density are discarded before the objects are placed again, and the view is rebuilt last
    // from the new sizes.
    if (Sheet->States.Contains(TSObjectState::osOpened) && Sheet->SheetCustomization) {
      for (TSSheetObjectOption* object : Sheet->SheetCustomization->ColumnOptions)
        if (auto* option = dynamic_cast<TSColumnOption*>(object))
          option->GridWidth = MulDivRounded(option->GridWidth, ANewPixelsPerInch, AOldPixelsPerInch);
      Sheet->SheetCustomization->InvalidateScreenTextExtents();
      Sheet->UpdateSheetObjectsPositions();
    }
  }
  UpdateChartLook(AOldPixelsPerInch, ANewPixelsPerInch);
  UpdateView();
}

void TSSheetFrame::AdjustGridBounds(const QRect& ARect) {
  // Each dimension grows on its own: a grid of 1920 × 1080 given a rectangle of 800 × 1200 becomes
  // 1920 × 1200.
  if (grGrid->width() < ARect.width() || grGrid->height() < ARect.height())
    grGrid->setGeometry(0, 0, std::max(grGrid->width(), ARect.width()), std::max(grGrid->height(), ARect.height()));
}

// Makes the grid at least as large as the screen, so later frame resizes within that size leave
// its geometry alone.
void TSSheetFrame::SetGridBoundsFromMonitor() {
  const QWidget* parent = parentWidget() ? parentWidget()->window() : window();
  const QScreen* s = parent && parent->screen() ? parent->screen() : QGuiApplication::primaryScreen();
  if (s) AdjustGridBounds(QRect(QPoint(0, 0), s->geometry().size()));
}

void TSSheetFrame::FrameResize() { AdjustGridBounds(rect()); }

bool TSSheetFrame::event(QEvent* AEvent) {
  // The base class handles the event first, so FollowScreen already sees the new screen. Show is
  // handled too, since a frame can be shown on a screen it got without a change event.
  const bool result = TSFrame::event(AEvent);
  if (AEvent->type() == QEvent::ScreenChangeInternal || AEvent->type() == QEvent::Show) FollowScreen();
  return result;
}

void TSSheetFrame::FollowScreen() {
  // The old connection is cut before a new one is made. Otherwise each show would add another, and
  // the frame would keep reacting to a screen it has left.
  QObject::disconnect(FScreenConnection);
  if (QScreen* s = screen())
    FScreenConnection = connect(s, &QScreen::geometryChanged, this, [this] {
      SetGridBoundsFromMonitor();
      UpdateView();
    });
  CheckPixelsPerInch();
  SetGridBoundsFromMonitor();
  UpdateView();
}

void TSSheetFrame::resizeEvent(QResizeEvent* AEvent) {
  TSFrame::resizeEvent(AEvent);
  CheckPixelsPerInch();
  FrameResize();
}

// Stored widths rescale only when the frame's own logical density changed.
void TSSheetFrame::CheckPixelsPerInch() {
  const int ppi = LogicalPixelsPerInch();
  if (ppi == FLastPixelsPerInch) return;
  const int old = FLastPixelsPerInch;
  // The new density is stored before the update runs. A resize or show event arriving during the
  // update then finds nothing changed and does not rescale the widths a second time.
  FLastPixelsPerInch = ppi;
  UpdatePixelsPerInch(old, ppi);
}

// ---- grid preparation

namespace {

// The largest row number any level can show: lower levels (side by side, or expanded) count
// their own rows, often far more than the root level's; a pack row shows the distinct count.
int LargestRowNumber(const TSSheet& ASheet) {
  int largest = 0;
  for (const auto& level : ASheet.Levels) {
    if (level->LevelKind == TSLevelKind::lvTotal || level->IsPivotLevel) continue;
    // More rows than unpacked rows means the level shows a pack row. With 21 rows, 20 of them not
    // packed, and 350 distinct ones, the largest number is 350, not 21.
    const bool packRow = level->RowCount() > level->NotPackedRowCount();
    largest = std::max({largest, level->RowCount(), packRow ? level->DistinctRowCount() : 0});
  }
  return largest;
}

}  // namespace

void TSSheetFrame::PrepareIndicatorBand() {
  const TSSheetFormat& format = Sheet->AcquireSheetFormat(true);
  if (!format.Options.Contains(TSSheetFormatOption::sfoShowRowNumbers)) {
    FIndicatorWidth = 0;
    FIndicatorGridBand = nullptr;
    return;
  }
  // Zero means not counted yet, so the levels are walked once and not at every fill. The width is
  // reset only in automatic mode; otherwise a width already set stays.
  if (FIndicatorRowCount == 0) {
    FIndicatorRowCount = LargestRowNumber(*Sheet);
    if (States.Contains(TSSheetFrameState::sfsAutoIndicatorWidth)) FIndicatorWidth = 0;
  }
  // Measured only when no width is known. The painter's own text extent and margins are used when
  // the style has a painter, else the grid's font.
  if (FIndicatorWidth == 0) {
    const TSSheetStyle* style = FirstSheetStyle();
    const TSGridCellStyle* cellStyle =
        style ? style->DisplayGridCellStyle(TSGridBandKind::gbkIndicator, TSGridRowKind::grkTop) : nullptr;
    const TSGridCellPainter* painter = cellStyle ? cellStyle->Painter() : nullptr;
    // The width of the text of at least 10, so that a short sheet does not narrow it.
    const QString text = QString::number(std::max(10, FIndicatorRowCount));
    FIndicatorWidth = painter ? painter->GetTextExtent(text, false) + painter->DCLeftMargin + painter->DCRightMargin + 1
                              : grGrid->fontMetrics().horizontalAdvance(text) + 5;
  }
  FIndicatorGridBand = TSGridBand::Create(grGrid->GridBand.get(), -1, FIndicatorWidth, false);
}

namespace {

// A band object's grid band for one pivot, with those of its visible sections and of the
// right slices of their visible slice groups inside it.
TSGridBand* AddSheetGridBand(TSGridBandObject& AObject, TSGridBand* AParent) {
  TSGridBand* gridBand = TSGridBand::Create(AParent, -1, AObject.GetGridWidth(), false);
  gridBand->Data = static_cast<TSSheetObject*>(&AObject);
  // The object collects one grid band per pivot shown. PrepareGrid calls ClearGridBands on each
  // band before rebuilding, as the bands of the previous fill were freed with the grid's content.
  AObject.AppendGridBand(gridBand);
  if (auto* band = dynamic_cast<TSBand*>(&AObject)) {
    for (const auto& section : band->Sections) {
      if (!section->GetVisible()) continue;
      TSGridBand* sectionBand = AddSheetGridBand(*section, gridBand);
      if (const TSSectionOption* option = section->SectionOption) {
        sectionBand->Kind = option->GridBandKind;
        sectionBand->ApplyLightAdjustment = option->ApplyLightAdjustment;
      }
    }
  } else if (auto* section = dynamic_cast<TSSection*>(&AObject)) {
    // A slice group contributes just its right slice, and only when both the group and that slice
    // are visible.
    for (const auto& group : section->SliceGroups)
      if (group->Visible && group->RightSlice && group->RightSlice->GetVisible())
        AddSheetGridBand(*group->RightSlice, gridBand)->Kind = gridBand->Kind;
  }
  return gridBand;
}

// A scrolling pivot's band and every column band made inside it move with the grid's
// offset: the children took their state from a parent not yet marked.
void MarkScrollable(TSGridLayer& ALayer) {
  ALayer.States.Include(TSGridLayerState::glsScrollable);
  for (const auto& child : ALayer.Children) MarkScrollable(*child);
}

}  // namespace

void TSSheetFrame::AddPivotGridBands() {
  const TSSheetStyle* style = FirstSheetStyle();
  const int separator = style ? style->BandSeparatorWidth : 0;
  // The last visible band with a non-empty pivot range is found first, so that separators stand
  // between grid bands but not after the final one. A fixed band with one pivot and a scrolling
  // band with pivots 0 to 2 make four grid bands and three separators.
  TSBand* lastBand = nullptr;
  for (const auto& band : Sheet->Bands)
    if (band->GetVisible() && band->FirstPivotIndex <= band->LastPivotIndex) lastBand = band.get();
  for (const auto& band : Sheet->Bands) {
    if (!band->GetVisible()) continue;
    for (int j = band->FirstPivotIndex; j <= band->LastPivotIndex; ++j) {
      std::vector<TSGridBand*> made{AddSheetGridBand(*band, grGrid->GridBand.get())};
      if (separator > 0 && !(band.get() == lastBand && j == band->LastPivotIndex)) {
        TSGridBand* sep = TSGridBand::Create(grGrid->GridBand.get(), -1, separator, false);
        sep->Options.Include(TSGridLayerOption::gloSeparator);
        made.push_back(sep);
      }
      // A separator shares the fate of the band before it: both count towards the fixed width or
      // both scroll.
      for (TSGridBand* gridBand : made) {
        if (band->Fixed)
          FFixedGridWidth += gridBand->Width();
        else
          MarkScrollable(*gridBand);
      }
    }
  }
}

void TSSheetFrame::PrepareGrid(int ATopRowIndex, int ABottomRowIndex) {
  // The grid keeps the rows it shows until the read is over.
  if (Sheet && Sheet->Reading()) {
    // Records that a fill was requested, so the view can be filled once the read has ended. The
    // return comes before BeginUpdate, which therefore needs no matching end here.
    FFillAfterRead = true;
    return;
  }
  grGrid->BeginUpdate();
  // The destructor closes the update on every way out, including the early return when the grid
  // cannot be shown. Paint rectangles are calculated before the update ends.
  struct Finish {
    TSGrid* Grid;
    ~Finish() {
      Grid->CalculatePaintRects();
      Grid->EndUpdate();
    }
  } finish{grGrid};
  grGrid->Clear();
  // The clear freed every row set: none is kept past it, whatever the fill below builds.
  FBottomGridRowSet = nullptr;
  for (const auto& gridLevel : FGridLevels) gridLevel->GridRowSet = nullptr;
  // A style picked for a column, section or item since the look was applied paints too.
  PrepareCustomSheetStyles(*Sheet, LogicalPixelsPerInch(), false);
  for (const auto& band : Sheet->Bands) band->ClearGridBands();
  // With no grid to show, everything the last fill measured is reset, so the next real fill counts
  // rows and measures widths afresh.
  if (!CanShowGrid()) {
    grGrid->hide();
    if (FBottomGridLevel) FBottomGridLevel->Top = 0;
    FFixedGridWidth = FIndicatorRowCount = FIndicatorWidth = FCheckBoxWidth = FTotalGridWidth = 0;
    FGridUpdateTickCount = 0;
    FSnapX = 0;
    FFocusedLevelEntity = nullptr;
    FIndicatorGridBand = FCheckBoxGridBand = nullptr;
    FSnapToStartSizingX = false;
    return;
  }
  const qint64 start = SheetFrameTickCount();
  // Declared after Finish and so destroyed before it: the grid is shown again and the duration
  // taken while the update is still open. The time covers the fill but not the final paint
  // rectangles.
  struct Timing {
    TSSheetFrame* Frame;
    qint64 Start;
    ~Timing() {
      Frame->grGrid->show();
      Frame->FGridUpdateTickCount = SheetFrameTickCount() - Start;
    }
  } timing{this, start};
  const TSSheetFormat& format = Sheet->AcquireSheetFormat(true);
  grGrid->MaxCellLinesCount = format.MaxCellLinesCount;
  grGrid->MaxHeaderLinesCount = format.MaxHeaderLinesCount;

  PrepareIndicatorBand();
  if (Sheet->CanMark()) {
    FCheckBoxWidth = grGrid->CheckBoxSize + 9;
    FCheckBoxGridBand = TSGridBand::Create(grGrid->GridBand.get(), -1, FCheckBoxWidth, false);
  } else {
    FCheckBoxWidth = 0;
    FCheckBoxGridBand = nullptr;
  }
  // The item band stays fixed only if it ends before the right edge of the visible grid; otherwise
  // it scrolls with the rest. With 300 for the band, 40 for row numbers and 24 for check boxes,
  // the sum of 364 is fixed in a grid 800 wide but scrolls in one 350 wide.
  if (Sheet->ItemBand)
    Sheet->ItemBand->Fixed =
        Sheet->ItemBand->GetGridWidth() + FIndicatorWidth + FCheckBoxWidth < grGrid->VisibleRect().Right;

  const TSSheetStyle* style = FirstSheetStyle();
  // The pivot window is worked out on plain copies of the band values. Hidden bands are copied
  // too, so that index i means the same band when the results are written back.
  std::vector<TSPivotWindowBand> window;
  for (const auto& band : Sheet->Bands)
    window.push_back({band->GetVisible(), band->Fixed, band->GetGridWidth(), band->PivotCount, band->FirstPivotIndex,
                      band->LastPivotIndex});
  TSPivotWindowParams params;
  params.SeparatorWidth = style ? style->BandSeparatorWidth : 0;
  params.LeftOffset = Sheet->LeftOffset;
  params.GridSizing = States.Contains(TSSheetFrameState::sfsGridSizing);
  params.GridLeftOffset = grGrid->LeftOffset();
  // The row-number and check-box widths go in here, which is why both columns are prepared before
  // the window is calculated.
  params.StartWidth = FIndicatorWidth + FCheckBoxWidth;
  params.ScreenWidth = ScreenWidth();
  const TSPivotWindow result = CalcPivotWindow(window, params);
  for (std::size_t i = 0; i < window.size(); ++i) {
    Sheet->Bands[i]->FirstPivotIndex = window[i].FirstPivotIndex;
    Sheet->Bands[i]->LastPivotIndex = window[i].LastPivotIndex;
  }
  FTotalGridWidth = result.TotalGridWidth + GetExtraGridWidth();
  // AddPivotGridBands only adds to this width, so it must start from zero at each fill.
  FFixedGridWidth = 0;
  AddPivotGridBands();
  grGrid->GridBandUpdated();

  // The subclass fills the rows once the grid bands exist, and the left offset is applied only
  // after that.
  FillGridRows(ATopRowIndex, ABottomRowIndex);
  grGrid->GridStripUpdated();
  grGrid->SetLeftOffset(result.GridLeft);
  const TSUserPrefs* prefs = UserPrefs();
  grGrid->SetUseMarkTextColors(Sheet->IsMarked && prefs &&
                               prefs->SheetPrefs.Options.Contains(TSSheetPrefsOption::spoMarkTextColor));
}

// ---- routines

void ApplySheetStyleToGrid(TSGrid& AGrid, const TSSheetStyle& ASheetStyle) {
  AGrid.SetBorderWidth(ASheetStyle.BorderWidth);
  AGrid.SetCollapseBorders(ASheetStyle.CollapseBorders());
  AGrid.SetColor(ASheetStyle.Colors[0]);
  // Entry 0 went through SetColor above; entries 1 to 7 are copied directly, as far as both arrays
  // reach.
  for (std::size_t i = 1; i <= 7 && i < AGrid.Colors.size() && i < ASheetStyle.Colors.size(); ++i)
    AGrid.Colors[i] = ASheetStyle.Colors[i];
}

namespace {

// The sheet object a cell carries. Level caption and background cells carry a level, which
// is no sheet object: the data is compared with the levels of the sheet of the frame whose
// grid holds the cell before it is taken as a sheet object; a cell of no sheet frame has none.
TSSheetObject* GridCellSheetObject(const TSGridCell* AGridCell) {
  if (!AGridCell || !AGridCell->Data || !AGridCell->Grid()) return nullptr;
  const TSSheetFrame* frame = nullptr;
  // Walks up the parents to the nearest sheet frame, since the grid sits in a panel and not
  // directly in the frame.
  for (QWidget* w = AGridCell->Grid()->parentWidget(); w && !frame; w = w->parentWidget())
    frame = qobject_cast<const TSSheetFrame*>(w);
  return frame && frame->Sheet ? SheetObjectOf(frame->Sheet, AGridCell->Data) : nullptr;
}

}  // namespace

bool IsItemGridCell(const TSGridCell* AGridCell) {
  auto* column = dynamic_cast<TSColumn*>(GridCellSheetObject(AGridCell));
  if (!column || !column->IsDisplayColumn()) return false;
  const bool header = dynamic_cast<const TSHeaderGridCell*>(AGridCell) != nullptr;
  // True when both sides agree: a header cell of a column on the pivot columns, or a non-header
  // cell of a column elsewhere. The two mixed cases are false.
  return header == column->IsOnPivotColumns();
}

TSSheet* GetGridCellSheet(const TSGridCell* AGridCell) {
  TSSheetObject* object = GridCellSheetObject(AGridCell);
  return object ? object->GetSheet() : nullptr;
}

void SetExternalLinkImage(TSDisplay* ADisplay, TSImageTextGridCell* ACell, bool AEmpty) {
  QString link;
  // With AEmpty or no display nothing is fetched, and the link stays empty. An empty link text
  // takes the same path as a missing link display.
  if (!AEmpty && ADisplay) {
    if (TSItemDisplay* linkDisplay = ADisplay->GetExternalLinkDisplay()) {
      linkDisplay->Fetch(false, false, false);
      link = linkDisplay->GetText();
    }
  }
  if (!link.isEmpty())
    ACell->AddImage(33, false, TSImageTextGridCell::ExternalLinkImageTag, link);
  else
    ACell->AddImage(-1, false, -1);
}

int MaxAutoColumnWidth(const QWidget* AFrame) {
  const QScreen* s = AFrame && AFrame->screen() ? AFrame->screen() : QGuiApplication::primaryScreen();
  // Whole-number division: a screen 1920 wide allows 640, and the fallback of 1024, used when
  // there is no screen, allows 341.
  return (s ? s->geometry().width() : 1024) / 3;
}
