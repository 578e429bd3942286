// The sheet frame's view: the layout of the grid and its scroll bars, the four kinds of
// scrolling with the row hint, focus, drilling from the keyboard, the grid's fetches,
// marks, sorting with the grid levels re-synchronised, and external links.
#include <QLabel>
#include <QStyle>

#include <algorithm>
#include <utility>

#include "designer/sheetframe.h"
#include "designer/sheetframeseams.h"
#include "formats/formats.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/thread.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "query/column.h"
#include "query/level.h"
#include "query/marksbuffer.h"
#include "query/sheet.h"
#include "repository/entity.h"
#include "shell/eventsound.h"

namespace {

// Fits the grid, the chart and the scroll bars into the frame and answers scrolling, drilling,
// marking and sorting. UpdateView does the full layout: it measures the area, decides which bars
// are needed, corrects the left offset and places the panels. Lighter changes such as a scroll
// step call PrepareGrid and then RepaintGrid. Grid events find their level through the Data
// pointer of the row set and store the new position in its grid level before the grid is prepared.
// While the sheet is reading, UpdateView sets a flag and SheetReadEnded calls it again.
bool HasSheetPref(TSSheetPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->SheetPrefs.Options.Contains(AOption);
}

// A page step of 0 becomes 1, and 40000 becomes 32767.
int ClampedLargeChange(int AValue) { return std::clamp(AValue, 1, 32767); }

// Entities are compared by address. The result is null when no level of the sheet belongs to the
// entity.
TSLevel* SheetLevelOfEntity(const TSSheet& ASheet, const TSLevelEntity* AEntity) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelEntity() == AEntity) return level.get();
  return nullptr;
}

}  // namespace

QLabel* TSSheetFrame::ScrollHintWindow() {
  // One label serves all frames. It has no parent, so it outlives the frame that first asked for
  // it.
  static QLabel* hint = nullptr;
  if (!hint) {
    hint = new QLabel(nullptr, Qt::ToolTip | Qt::FramelessWindowHint);
    hint->setObjectName(QStringLiteral("SheetScrollHint"));
    hint->setMargin(2);
    // Showing the hint must not take the activation from the window being scrolled.
    hint->setAttribute(Qt::WA_ShowWithoutActivating);
  }
  return hint;
}

void TSSheetFrame::RepaintGrid() {
  grGrid->update();
  // repaint draws before it returns, where update alone would wait for the event loop and could
  // merge several scroll steps into one.
  grGrid->repaint();
}

void TSSheetFrame::SheetReadEnded() {
  // The flag is cleared before the call, because UpdateView sets it again if the sheet is still
  // reading.
  if (std::exchange(FFillAfterRead, false)) UpdateView();
}

void TSSheetFrame::UpdateVerticalScrollBar() {
  FVerticalPageSize = GetPageSize();
  FHasVerticalScrollBar = VerticalScrollFlag() && FVerticalPageSize < FVerticalRowCount;
  // UpdateView may call this twice, the second time with less height. The bar's width must be
  // taken off once, so a right bar already counted ends the method here. With an extent of 17, a
  // grid of 800 becomes 783.
  if (FHasRightScrollBar) return;
  FHasRightScrollBar = FHasTopLevelsScrollBar || FHasVerticalScrollBar;
  if (!FHasRightScrollBar) return;
  FVisibleGridWidth -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  grGrid->SetVisibleRect(TRect(0, 0, FVisibleGridWidth, FVisibleGridHeight));
}

void TSSheetFrame::UpdateView() {
  if (!Sheet || FGridLevels.empty()) return;
  // A closed sheet has no levels: the view fills again once its owner rebuilt it on the open
  // sheet.
  if (!Sheet->Opened()) return;
  // The grid is not filled from a sheet still being read. The request is remembered, and several
  // of them end in a single update.
  if (Sheet->Reading()) {
    FFillAfterRead = true;
    return;
  }
  const int W = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int H = W;
  const TSSheetFormat& format = Sheet->AcquireSheetFormat(true);
  // FVisibleGridWidth is measured afresh below, so the bar must count as absent for
  // UpdateVerticalScrollBar to take its width off again.
  FHasRightScrollBar = false;
  FHasLevelScrollBars = CanShowTopLevels() && HasSheetPref(TSSheetPrefsOption::spoShowLevelScrollBars);
  const TSLevel* bottom = FBottomGridLevel ? FBottomGridLevel->Level : nullptr;
  const TSLevel* rootRow = Sheet->RootRowLevel;
  // The bar appears when more layers lie between root and bottom than the format allows: root
  // layer 1 and bottom layer 5 make 4, so a maximum of 3 shows it and 4 does not.
  FHasTopLevelsScrollBar = CanShowTopLevels() && bottom && rootRow && bottom->Layer && rootRow->Layer &&
                           bottom->Layer->Id - rootRow->Layer->Id > format.MaxTopLevelsCount;
  FLeftWidth = GetExtraGridWidth() + (FHasLevelScrollBars ? W + 1 : 0);
  FVisibleGridHeight = height();
  FVisibleGridWidth = width() - FLeftWidth;
  grGrid->SetVisibleRect(TRect(0, 0, FVisibleGridWidth, FVisibleGridHeight));
  PrepareGrid(-1, -1);
  const bool chart = IsTeeChartVisible();
  if (!chart) {
    FVerticalRowCount = GetRowCount();
    UpdateVerticalScrollBar();
  }
  const bool sizing = States.Contains(TSSheetFrameState::sfsGridSizing);
  // Tested after the vertical bar, which may have narrowed the grid enough to need a horizontal
  // one.
  FHasHorizontalScrollBar = CanShowGrid() && FVisibleGridWidth < FTotalGridWidth;
  if (FHasHorizontalScrollBar) {
    FVisibleGridHeight -= H;
    // The horizontal bar takes height, so fewer rows may fit: 30 rows that just filled the page
    // can now need a vertical bar.
    if (!chart && !sizing) {
      grGrid->SetVisibleRect(TRect(0, 0, FVisibleGridWidth, FVisibleGridHeight));
      UpdateVerticalScrollBar();
    }
  }
  if (chart) UpdateChart();
  if (!sizing) {
    // LeftOffset is 0 or negative. With 800 visible of 1000 the limit is -200, so an offset of
    // -350 left from a narrower view becomes -200. Without a bar a negative offset returns to 0.
    // During column sizing this is skipped, so the columns do not shift under the pointer.
    const int offset = FHasHorizontalScrollBar ? std::max(Sheet->LeftOffset, FVisibleGridWidth - FTotalGridWidth)
                                               : std::max(Sheet->LeftOffset, 0);
    if (offset != Sheet->LeftOffset) {
      Sheet->LeftOffset = offset;
      // The grid was prepared with the old offset and has to be prepared again, and the page size
      // read anew.
      PrepareGrid(-1, -1);
      if (!chart) FVerticalPageSize = GetPageSize();
    }
  }
  LayOutScrollBars();
  if (FHasLevelScrollBars) LayOutLevelScrollBars();
  pnlLeft->setGeometry(0, 0, FLeftWidth, FVisibleGridHeight);
  pnlGrid->setGeometry(FLeftWidth, 0, FVisibleGridWidth, FVisibleGridHeight);
  if (!chart) {
    if (TeeChart) TeeChart->hide();
    RepaintGrid();
    return;
  }
  if (TeeChart->isHidden()) TeeChart->show();
  // The chart stands in for the bottom level, so it takes the keyboard focus when that level is
  // the focused one.
  if (FFocusedGridLevel == FBottomGridLevel && !TeeChart->hasFocus()) TeeChart->setFocus();
  // The levels above the chart are grid rows: a change of columns is drawn there too.
  RepaintGrid();
  TeeChart->repaint();
}

void TSSheetFrame::LayOutScrollBars() {
  const int W = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  const int H = W;
  if (FHasRightScrollBar) {
    if (FHasTopLevelsScrollBar) {
      // The bar spans the levels it scrolls, from the top of the first one shown to the bottom of
      // the last, cut at the visible height.
      const TSGridLevel* first = GridLevel(GetFirstTopLevelId());
      const TSGridLevel* last = GridLevel(GetLastTopLevelId());
      const int top = first ? first->Top : 0;
      const int bottom = last ? last->Bottom : 0;
      // Setting range and value would emit the bar's signals as if the user had scrolled.
      const QSignalBlocker blocker(sbTopLevels);
      const int min = Sheet->RootRowLevel && Sheet->RootRowLevel->Layer ? Sheet->RootRowLevel->Layer->Id : 0;
      // Positions are layer ids, not rows: root layer 1 and bottom layer 5 give a range of 1 to 4.
      const int max = FBottomGridLevel->Level->Layer->Id - 1;
      sbTopLevels->setRange(min, std::max(min, max));
      sbTopLevels->setPageStep(std::max(1, GetLastTopLayerId() - FFirstTopLayerId + 1));
      sbTopLevels->setValue(FFirstTopLayerId);
      sbTopLevels->setGeometry(0, top, W, std::max(0, std::min(bottom, FVisibleGridHeight) - top));
    }
    if (FHasVerticalScrollBar) {
      const int T = FBottomGridLevel ? FBottomGridLevel->Top : 0;
      const QSignalBlocker blocker(sbVertical);
      // Qt's range ends where the page starts: the last position shows the last page.
      sbVertical->setRange(0, std::max(0, FVerticalRowCount - FVerticalPageSize));
      sbVertical->setPageStep(ClampedLargeChange(FVerticalPageSize));
      sbVertical->setValue(GetTopRowIndex());
      sbVertical->setGeometry(0, T, W, std::max(0, FVisibleGridHeight - T));
    }
    sbTopLevels->setVisible(FHasTopLevelsScrollBar);
    sbVertical->setVisible(FHasVerticalScrollBar);
    pnlRight->setGeometry(width() - W, 0, W, height());
    pnlRight->show();
  } else {
    pnlRight->hide();
  }
  if (FHasHorizontalScrollBar) {
    const int page = std::max(1, FVisibleGridWidth - FFixedGridWidth + 1);
    const QSignalBlocker blocker(sbHorizontal);
    // The maximum works out as total minus visible width. Total 1000, visible 600 and fixed 100
    // give a page of 501 and a maximum of 400, which matches the limit of -400 that UpdateView
    // puts on LeftOffset.
    sbHorizontal->setRange(0, std::max(0, FTotalGridWidth - FFixedGridWidth - page + 1));
    sbHorizontal->setPageStep(ClampedLargeChange(page));
    // The bar counts from 0 upwards while LeftOffset goes below 0, hence the change of sign here
    // and in the scroll handlers.
    sbHorizontal->setValue(-Sheet->LeftOffset);
    sbHorizontal->setGeometry(0, 0, FLeftWidth + FVisibleGridWidth, H);
    sbHorizontal->show();
    pnlBottom->setGeometry(0, height() - H, width(), H);
    pnlBottom->show();
  } else {
    pnlBottom->hide();
    sbHorizontal->hide();
  }
}

void TSSheetFrame::LayOutLevelScrollBars() {
  const int W = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  // The first and the last grid level are left out.
  for (int i = 1; i + 1 < int(FGridLevels.size()); ++i) {
    TSGridLevel& gridLevel = *FGridLevels[std::size_t(i)];
    TSGridLevelScrollBar* bar = gridLevel.ScrollBar;
    // A bar the user is moving keeps its range, value and place until it is let go.
    if (!bar || bar->IsScrolling) continue;
    const TSLevel* level = gridLevel.Level;
    const int rows = level->NotPackedRowCount();
    // A bar needs at least two rows to choose from and a level among the top levels now shown.
    // Three rows give the range 0 to 2.
    if (rows >= 2 && level->Id >= GetFirstTopLevelId() && level->Id <= GetLastTopLevelId() && !level->IsSideLeftLevel) {
      const QSignalBlocker blocker(bar);
      bar->setRange(0, rows - 1);
      bar->setValue(gridLevel.FocusedRowIndex);
      bar->setGeometry(GetExtraGridWidth(), gridLevel.Top, W, ScaledPixels(32));
      bar->show();
      bar->repaint();
    } else {
      bar->hide();
    }
  }
}

// ---- scrolling

bool TSSheetFrame::SetLeftOffset(int AValue) {
  int offset = 0;
  if (!sbHorizontal->isHidden()) {
    // The bar's maximum is Qt's (the page's start): the far end is minus its maximum.
    offset = std::max(std::min(0, AValue), -sbHorizontal->maximum());
  }
  // False tells the callers that nothing moved, so they leave the bar and its position as they
  // are.
  if (offset == Sheet->LeftOffset) return false;
  Sheet->LeftOffset = offset;
  PrepareGrid(-1, -1);
  RepaintGrid();
  return true;
}

void TSSheetFrame::sbHorizontalScroll(TSScrollCode AScrollCode, int& AScrollPos) {
  // Working the bar may have taken the focus, so the end of the scroll gives it back to the grid.
  if (AScrollCode == TSScrollCode::scEndScroll) {
    grGrid->setFocus();
    return;
  }
  // The offset may have been limited, so the bar is told the position actually reached.
  if (SetLeftOffset(-AScrollPos)) AScrollPos = -Sheet->LeftOffset;
}

void TSSheetFrame::ScrollLeft() {
  const Qt::KeyboardModifiers shift = SheetFrameKeyboardModifiers();
  // Shift goes to the left end, Ctrl moves by a page and a plain step is 60 pixels. At bar value
  // 250, Shift adds 250 to an offset of -250 and reaches 0.
  const int step = shift.testFlag(Qt::ShiftModifier)     ? sbHorizontal->value()
                   : shift.testFlag(Qt::ControlModifier) ? sbHorizontal->pageStep()
                                                         : 60;
  if (SetLeftOffset(Sheet->LeftOffset + step)) sbHorizontal->setValue(-Sheet->LeftOffset);
}

void TSSheetFrame::ScrollRight() {
  const Qt::KeyboardModifiers shift = SheetFrameKeyboardModifiers();
  // Shift goes to the right end: maximum 400 and value 150 give a step of 250, taking the offset
  // from -150 to -400.
  const int step = shift.testFlag(Qt::ShiftModifier)     ? sbHorizontal->maximum() - sbHorizontal->value()
                   : shift.testFlag(Qt::ControlModifier) ? sbHorizontal->pageStep()
                                                         : 60;
  if (SetLeftOffset(Sheet->LeftOffset - step)) sbHorizontal->setValue(-Sheet->LeftOffset);
}

void TSSheetFrame::sbTopLevelsScroll(TSScrollCode AScrollCode, int& AScrollPos) {
  if (AScrollCode == TSScrollCode::scEndScroll) {
    grGrid->setFocus();
    return;
  }
  // std::clamp needs an upper limit not below the lower one, which the inner max ensures.
  AScrollPos = std::clamp(AScrollPos, sbTopLevels->minimum(), std::max(sbTopLevels->minimum(), sbTopLevels->maximum()));
  if (AScrollPos == FFirstTopLayerId) return;
  FFirstTopLayerId = AScrollPos;
  // Another first layer changes which levels are shown, so the whole layout is done again, not
  // just the rows.
  UpdateView();
}

void TSSheetFrame::sbVerticalScroll(TSScrollCode AScrollCode, int& AScrollPos) {
  if (AScrollCode == TSScrollCode::scEndScroll) {
    // After a drag that showed just the hint, the grid catches up here. The tracking flag is
    // cleared after the repaint, so the grid is still prepared and drawn with it set.
    if (States.Contains(TSSheetFrameState::sfsVerticalTracking)) {
      ScrollHintWindow()->hide();
      struct ClearTracking {
        TSSheetFrameStates& States;
        ~ClearTracking() { States.Exclude(TSSheetFrameState::sfsVerticalTracking); }
      } clear{States};
      FBottomGridLevel->TopRowIndex = AScrollPos;
      PrepareGrid(-1, -1);
      RepaintGrid();
    }
    grGrid->setFocus();
    return;
  }
  if (!FBottomGridLevel) return;
  // R - P is the last row that can stand on top: 100 rows with a page of 30 give 70. Without a row
  // set both are 0.
  const int R = FBottomGridRowSet ? FBottomGridRowSet->RowCount : 0;
  const int P = FBottomGridRowSet ? FBottomGridRowSet->PageSize() : 0;
  if (ClampScrollPos(AScrollCode, AScrollPos, R - P)) return;
  if (AScrollPos == sbVertical->value()) return;
  // When a grid update takes more than 50 ms, redrawing at every thumb movement would lag. The
  // hint alone follows the thumb, and the rows wait for scEndScroll.
  if (AScrollCode == TSScrollCode::scTrack && FGridUpdateTickCount > 50) {
    States.Include(TSSheetFrameState::sfsVerticalTracking);
    ShowRowHint(AScrollPos);
    return;
  }
  FBottomGridLevel->TopRowIndex = AScrollPos;
  PrepareGrid(-1, -1);
  RepaintGrid();
}

bool TSSheetFrame::ClampScrollPos(TSScrollCode AScrollCode, int& AScrollPos, int ALast) {
  // True means a line step ran past an end and there is nothing to draw. Page steps are limited
  // but go on. With ALast 70, a line down to 71 gives 70 and true, while a page down to 95 gives
  // 70 and false. A negative ALast, when all rows fit, gives 0 for both. Other codes pass
  // unchanged.
  switch (AScrollCode) {
    case TSScrollCode::scLineUp:
      if (AScrollPos >= 0) return false;
      AScrollPos = 0;
      return true;
    case TSScrollCode::scLineDown:
      if (AScrollPos <= ALast) return false;
      AScrollPos = std::max(0, ALast);
      return true;
    case TSScrollCode::scPageUp: AScrollPos = std::max(AScrollPos, 0); return false;
    case TSScrollCode::scPageDown: AScrollPos = std::max(0, std::min(AScrollPos, ALast)); return false;
    default: return false;
  }
}

// The row number beside the thumb, right of it by 8 pixels left of the bar.
void TSSheetFrame::ShowRowHint(int AScrollPos) {
  QLabel* hint = ScrollHintWindow();
  // Positions count from 0, the row shown to the user from 1.
  hint->setText(QStringLiteral("Riga: %1").arg(AScrollPos + 1));
  hint->setMaximumWidth(200);
  hint->adjustSize();
  const int R = FBottomGridRowSet ? FBottomGridRowSet->RowCount : 0;
  const int P = FBottomGridRowSet ? FBottomGridRowSet->PageSize() : 0;
  const int A = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, sbVertical);
  // The thumb's place is worked out from the bar's measures, leaving out a square button at each
  // end. A height of 234 with buttons of 17 leaves a track of 200.
  const int track = sbVertical->height() - 2 * A;
  const int minThumb = style()->pixelMetric(QStyle::PM_ScrollBarSliderMin, nullptr, sbVertical);
  // The thumb takes the page's share of the track: 25 of 100 rows make 50 of 200, unless the
  // style's minimum is larger.
  const int thumb = R > 0 ? std::max(minThumb, int(std::lround(double(track) * P / R))) : minThumb;
  // With track 200, thumb 50, 100 rows and a page of 25, position 30 lies 150 * 30 / 75 = 60 below
  // the upper button. If all rows fit, the offset is 0 and the division is avoided.
  const int y = sbVertical->y() + A + (R - P > 0 ? int(std::lround(double(track - thumb) * AScrollPos / (R - P))) : 0);
  const QPoint topRight = pnlRight->mapToGlobal(QPoint(-ScaledPixels(8), y));
  hint->move(topRight.x() - hint->width(), topRight.y());
  hint->show();
  hint->repaint();
}

// ---- focus, drilling and fetching

void TSSheetFrame::grGridEnter() {
  // A level that already has the focus keeps it when the grid is entered again.
  if (FBottomGridRowSet && !FFocusedGridLevel) SetFocusedGridLevel(FBottomGridLevel);
}

void TSSheetFrame::grGridRowSetEnter(TSGridRowSet* AGridRowSet) {
  if (AGridRowSet && AGridRowSet->Data) SetFocusedGridLevel(GetGridLevel(static_cast<TSLevel*>(AGridRowSet->Data)));
}

void TSSheetFrame::grGridFocusedRowChanged() {
  // The position is copied into the grid level, since drilling, searching and recording the drill
  // path read it from there.
  if (FFocusedGridLevel) FFocusedGridLevel->FocusedRowIndex = grGrid->FocusedRowIndex();
}

void TSSheetFrame::grGridReturnKeyDown(TSGridRow* AGridRow) {
  if (!AGridRow || !AGridRow->GridRowSet() || !AGridRow->GridRowSet()->Data) return;
  TSLevel* level = static_cast<TSLevel*>(AGridRow->GridRowSet()->Data);
  if (level->LevelKind != TSLevelKind::lvMaster || level->IsOnPivot()) return;
  // The level must stand on the row before IsPackRow is asked, as that question concerns the
  // current row. A pack row is not drilled into.
  level->GotoRow(AGridRow->Position, false, false);
  if (level->IsPackRow()) return;
  TSGridLevel* gridLevel = GetGridLevel(level);
  // The row is stored before DrillDown, so the drill starts from the row on which Return was
  // pressed.
  gridLevel->FocusedRowIndex = AGridRow->Position;
  PlayEventSound(QStringLiteral("DRILL"));
  DrillDown(gridLevel, gridLevel->IsAtBottom, false, true);
  UpdateView();
}

void TSSheetFrame::grGridFetchFromBottom(TSGridRowSet* AGridRowSet, int ARowIndex) {
  FetchRow(AGridRowSet, ARowIndex, true);
}

void TSSheetFrame::grGridFetchFromTop(TSGridRowSet* AGridRowSet, int ARowIndex) {
  FetchRow(AGridRowSet, ARowIndex, false);
}

// The grid needs the row after its last (or before its first) one: the bottom level shows
// it at the bottom (at the top); an upper level drills to show the rows under it.
void TSSheetFrame::FetchRow(TSGridRowSet* AGridRowSet, int ARowIndex, bool AFromBottom) {
  TSGridLevel* gridLevel = AGridRowSet && AGridRowSet->Data ? GetGridLevel(static_cast<TSLevel*>(AGridRowSet->Data)) : nullptr;
  if (!gridLevel) return;
  // Stored first, because the drill below starts from the focused row.
  gridLevel->FocusedRowIndex = grGrid->FocusedRowIndex();
  if (!gridLevel->IsAtBottom) {
    DrillDown(gridLevel, true, false, false);
    UpdateView();
    return;
  }
  if (AFromBottom) {
    // From the bottom, the row to end with is given and the top row follows from it. From the top,
    // the top row itself is set.
    PrepareGrid(0, ARowIndex);
  } else {
    gridLevel->TopRowIndex = ARowIndex;
    PrepareGrid(-1, -1);
  }
  RepaintGrid();
  // The grid has already moved, so the bar follows without signalling a scroll of its own.
  // TopRowIndex is read after PrepareGrid for that reason.
  const QSignalBlocker blocker(sbVertical);
  sbVertical->setValue(gridLevel->TopRowIndex);
}

// ---- marks

// Include and exclude keep their marks like a toggle does: the buffer is flagged so the
// document saves them.
void TSSheetFrame::SetMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) {
  MarksChanged(SetRowMarks(AGridRowSet, ARowIndex, AValue, DoSetSelection));
}

void TSSheetFrame::ToggleMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) {
  MarksChanged(ToggleRowMark(AGridRowSet, ARowIndex, DoSetSelection));
}

void TSSheetFrame::MarksChanged(bool AIsMarked) {
  // The result of SetRowMarks or ToggleRowMark becomes the state of the whole sheet, and it is set
  // before the grid is prepared and drawn.
  Sheet->IsMarked = AIsMarked;
  PrepareGrid(-1, -1);
  RepaintGrid();
  if (Sheet->MarksBuffer) Sheet->MarksBuffer->SetState(TSObjectState::osModified, true);
  FrameChanged();
}

void TSSheetFrame::grGridSpaceKeyDown(TSGridRowSet* AGridRowSet) {
  // The grid may have no focused row, for instance when it is empty, and then Space does nothing.
  if (Sheet->CanMark() && grGrid->FocusedGridRow()) ToggleMarks(AGridRowSet, grGrid->FocusedGridRow()->Position, false);
}

void TSSheetFrame::grGridCheck(TSGridCell* AGridCell) {
  TSGridRow* row = AGridCell ? AGridCell->GridRow() : nullptr;
  if (row) ToggleMarks(row->GridRowSet(), row->Position, false);
}

void TSSheetFrame::ClearMarks() {
  Sheet->SetIsMarked(false);
  if (Sheet->MarksBuffer) Sheet->MarksBuffer->SetState(TSObjectState::osModified, true);
  FrameChanged();
  UpdateView();
}

// ---- sorting and the drill path

void TSSheetFrame::SortLevel(TSLevel* ALevel) {
  Sheet->SortLevel(ALevel, FBottomLevelId);
  if (OnSortLevel) OnSortLevel(this);
  // Row positions kept by the grid levels belong to the old order, so they are matched anew before
  // UpdateView. Sorting a level above the bottom asks for the drill path to be found again: level
  // 1 over bottom 3 passes true, level 3 itself passes false and leaves it to the user's
  // preference.
  SynchronizeGridLevels(ALevel->Id < FBottomLevelId);
  FrameChanged();
  UpdateView();
}

void TSSheetFrame::SynchronizeGridLevels(bool ADoSmartDrillDown) {
  Sheet->InvalidateData();
  if (!Sheet->RootRowLevel) return;
  TSGridLevel* R = GetGridLevel(Sheet->RootRowLevel->RightLevel);
  if (!R) return;
  const TSLayer* rootLayer = Sheet->RootRowLevel->Layer;
  int row = 0;
  // The old path is taken up again if enough top level entities were recorded for the root layer
  // and Locate finds the row, which it returns in row. Otherwise the sheet starts from its first
  // row below.
  if ((ADoSmartDrillDown || HasSheetPref(TSSheetPrefsOption::spoSmartDrillDown)) && rootLayer &&
      int(rootLayer->Levels.size()) <= int(FTopLevelEntities.size()) && R->Level->Locate(row)) {
    R->FocusedRowIndex = row;
    if (FFocusedLevelEntity) {
      const TSLevel* level = SheetLevelOfEntity(*Sheet, FFocusedLevelEntity);
      // Grid levels are looked up by the right level of a layer, so a focused level further left
      // is mapped to it. An entity no longer in the sheet gives the focus to R.
      SetFocusedGridLevel(level ? GetGridLevel(level->RightLevel) : R);
    }
    DrillDown(R, true, true, FFocusedGridLevel == nullptr);
    return;
  }
  SetFocusedGridLevel(R);
  // Must come before UpdateTopLevelEntities, which moves the levels to the focused rows and
  // records what it finds there.
  R->FocusedRowIndex = 0;
  UpdateTopLevelEntities();
}

void TSSheetFrame::UpdateTopLevelEntities() {
  const TSLevel* bottom = Sheet->BottomLevel;
  if (!bottom || !bottom->Layer) return;
  const TSLevel* leftOfBottomLayer = bottom->Layer->LeftLevel();
  // The whole bottom layer is left out, not just the bottom level: with bottom 4 and a left level
  // 3 in its layer, the last top level is 2.
  const int lastTop = leftOfBottomLayer ? leftOfBottomLayer->Id - 1 : bottom->Id - 1;
  FTopLevelEntities.clear();
  const int rootRowId = Sheet->RootRowLevel ? Sheet->RootRowLevel->Id : 0;
  for (int id = rootRowId; id <= lastTop; ++id)
    FTopLevelEntities.push_back(Sheet->Levels[std::size_t(id)]->LevelEntity());
  TSLevel* moved = nullptr;
  for (int id = Sheet->RootLevelId; id <= lastTop; ++id) {
    TSLevel* level = Sheet->Levels[std::size_t(id)].get();
    if (!level->LevelOption) continue;
    // Levels before the root row have no row chosen in the grid, so what was recorded for them is
    // dropped.
    if (id < rootRowId) {
      level->LevelOption->DataArray.ClearBuffers();
      continue;
    }
    TSLevel* right = level->RightLevel;
    // Levels with the same right level share its row. It is moved once for the first of them, and
    // the others read from the row it already stands on.
    if (right && right != moved) {
      const TSGridLevel* gridLevel = GetGridLevel(right);
      right->GotoRow(gridLevel ? gridLevel->FocusedRowIndex : 0, false, false);
      moved = right;
    }
    // Runs after GotoRow, so that the array holds the values of the focused row.
    level->UpdateDataArray(level->LevelOption->DataArray);
  }
}

// ---- external links

// A link of the data opens only through the shell's guarded opener; a local path gets the
// same question as a link first, since that opener would open it unasked.
void TSSheetFrame::grGridCellImageClick(TSGridCell* AGridCell, int AImageTag) {
  if (AImageTag == TSImageTextGridCell::ExternalLinkImageTag) OpenCellExternalLink(AGridCell);
}

void TSSheetFrame::OpenCellExternalLink(TSGridCell* AGridCell) {
  if (!AGridCell || !AGridCell->Data) return;
  if (static_cast<TSSheetObject*>(AGridCell->Data)->SheetObjectKind() != TSSheetObjectKind::sokColumn) return;
  // A column cell of another type yields an empty link and ends at the next test.
  auto* cell = dynamic_cast<TSImageTextGridCell*>(AGridCell);
  const QString link = cell ? cell->ExternalLinkURL() : QString();
  if (link.isEmpty()) return;
  // The question is put for local paths alone, and an answer other than 6 leaves the path
  // unopened. Other kinds of target go straight to OpenExternalLink.
  if (ClassifyShellTarget(link, {}).Kind == TSShellTargetKind::stkLocalPath && NotifyEvent(7190, {link}) != 6) return;
  OpenExternalLink(link);
}
