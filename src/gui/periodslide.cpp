// The period slider: item arithmetic, pending recalculations, selections, mouse and
// keyboard, the scroll repeat and painting.
#include "gui/periodslide.h"

#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"

namespace {

// System colour indexes of the stored colour form.
constexpr TColor SlideSystemColor(int AIndex) { return clSystemColor | AIndex; }
constexpr TColor slideBtnFace = SlideSystemColor(15);
constexpr TColor slideBtnShadow = SlideSystemColor(16);
constexpr TColor slideWindow = SlideSystemColor(5);
constexpr TColor slideWindowText = SlideSystemColor(8);
constexpr TColor slideHighlight = SlideSystemColor(13);
constexpr TColor slideHighlightText = SlideSystemColor(14);

// The date whose item text sets the automatic item width.
const TDateTime SlideReferenceDate = EncodeDate(1995, 11, 16);
// In milliseconds: a held button scrolls at once, again after 500 and then every 50, about 20
// items a second.
constexpr int SlideFirstScrollDelay = 500;
constexpr int SlideScrollInterval = 50;

// The keys that extend the selection when Shift is held in multi-select mode.
bool IsSlideNavigationKey(int AKey) {
  switch (AKey) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Right:
      return true;
    default:
      return false;
  }
}

// The d of the automatic width rule: how many items one header text may span.
int SlideHeaderSpan(TSPeriodScale AScale) {
  using enum TSPeriodScale;
  // A span of 4 lets one header text share the width of four items; 0 leaves the header out of the
  // item width.
  switch (AScale) {
    case psWeek:
    case ps3Months:
      return 4;
    case ps10Days:
    case ps4Months:
      return 3;
    case ps15Days:
    case ps6Months:
      return 2;
    case ps2Months:
      return 6;
    default:
      return 0;
  }
}

}  // namespace

TSPeriodSlide::TSPeriodSlide(QWidget* AParent)
    : QWidget(AParent),
      Color(slideBtnFace),
      FocusColor(slideHighlight),
      HookColor(RGBToColor(255, 0, 0)),
      HeaderFontColor(slideWindowText),
      InnerColor(slideWindowText),
      InnerSelColor(slideHighlightText),
      ItemColor(slideWindow),
      ItemFirstSelColor(RGBToColor(0, 255, 0)),
      ItemSecondSelColor(RGBToColor(255, 255, 0)),
      OuterColor(slideWindowText),
      OuterSelColor(slideHighlightText),
      ReadOnlyColor(slideBtnFace),
      FHeaderFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      FItemFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      FFormatSettings(UserFormatSettings()) {
  const TDateTime today = FromQDate(QDate::currentDate());
  const TDateTime yearAgo = FromQDate(QDate::currentDate().addMonths(-12));
  // Until the owner sets dates, both ranges cover the last twelve months up to today.
  FInnerBeginDate = FOuterBeginDate = yearAgo;
  FInnerEndDate = FOuterEndDate = today;
  setFocusPolicy(Qt::StrongFocus);
  // Moves without a held button must arrive too, or the button under the pointer could not be
  // highlighted.
  setMouseTracking(true);
  // Qt does not clear the background of this widget, so PaintTo has to fill the requested region
  // itself.
  setAttribute(Qt::WA_OpaquePaintEvent);
  // ScrollStep starts the timer again after each step, so the first pause can be longer than the
  // later ones.
  FScrollTimer.setSingleShot(true);
  connect(&FScrollTimer, &QTimer::timeout, this, &TSPeriodSlide::ScrollStep);
}

TSPeriodSlide::~TSPeriodSlide() = default;

// ---- pending recalculations ----

void TSPeriodSlide::BeginUpdate() { ++FUpdateLockCount; }

// Brackets may nest: only the outermost end recalculates and repaints. An end without a begin
// leaves the count at 0.
void TSPeriodSlide::EndUpdate() {
  if (FUpdateLockCount > 0) --FUpdateLockCount;
  if (FUpdateLockCount == 0 && FActive) {
    FPending = pdItems | pdSizes | pdRects;
    Update();
  }
}

void TSPeriodSlide::Update() {
  RunPending();
  repaint();
}

// The order is needed: the items and their formats decide the sizes, the sizes decide the
// rectangles, and each step marks the next as pending. Bringing the selection into view needs the
// page size, so it comes last.
void TSPeriodSlide::RunPending() {
  if (!FActive) return;
  if (FPending & pdItems) CalcItems();
  if (FPending & pdSizes) CalcSizes();
  if (FPending & pdRects) CalcRects();
  KeepSelectionShown();
}

void TSPeriodSlide::MarkPending(int AFlags) {
  FPending |= AFlags;
  Changed();
}

// Outside an update bracket a change takes effect at once, so that what the owner reads
// back (item ids, rectangles) always matches what it set.
void TSPeriodSlide::Changed() {
  if (FUpdateLockCount > 0) return;
  RunPending();
  update();
}

// A count of one period gives id 0, the period that holds the outer begin date. The result is not
// limited to existing items; SearchItemId does that.
int TSPeriodSlide::ExactItemId(TDateTime ADate) const {
  return PeriodsBetween(FScale, FBeginMonth, FBeginOfWeek, FOuterBeginDate, ADate) - 1;
}

// The item holding the date, -1 outside the items: counting periods from the outer begin
// finds the same item as a search for the first item starting after the date.
int TSPeriodSlide::SearchItemId(TDateTime ADate) const {
  if (FOuterEndItemId < 0) return -1;
  const int id = ExactItemId(ADate);
  return id < 0 || id > FOuterEndItemId ? -1 : id;
}

// Counts from the start of the period that holds the outer begin: with months and a begin of 15
// March, item 0 is 1 March and item 2 is 1 May. Item 0 can thus start before the outer range.
TDateTime TSPeriodSlide::ItemDate(int AItemId) const {
  return IncPeriod(FirstDateOfPeriod(FOuterBeginDate, FScale, FBeginMonth, FBeginOfWeek), AItemId, FScale);
}

void TSPeriodSlide::CalcItems() {
  // Any lower result becomes -1, the one value that stands for a slider without items.
  FOuterEndItemId = std::max(-1, ExactItemId(FOuterEndDate));
  FInnerBeginItemId = ExactItemId(FInnerBeginDate);
  FInnerEndItemId = ExactItemId(FInnerEndDate);
  // Automatic display replaces both formats at each count, so formats set by the owner last only
  // in another display mode or on an abstract scale.
  if (FItemDisplay == TSPeriodSlideDisplay::tdAuto && !IsAbstractPeriodScale(FScale)) {
    using enum TSPeriodScale;
    const QString year = FBeginMonth == 1 ? QStringLiteral("yyyy") : QStringLiteral("jjjj/kk");
    switch (FScale) {
      case psDay: FHeaderFormat = QStringLiteral("mmmm yyyy"); FItemFormat = QStringLiteral("d"); break;
      case psWeek: FHeaderFormat = QStringLiteral("mmmm yyyy"); FItemFormat = QStringLiteral("d/mm"); break;
      case ps10Days: FHeaderFormat = QStringLiteral("mmmm yyyy"); FItemFormat = QStringLiteral("v"); break;
      case ps15Days: FHeaderFormat = QStringLiteral("mmmm yyyy"); FItemFormat = QStringLiteral("f"); break;
      case psMonth: FHeaderFormat = QStringLiteral("yyyy"); FItemFormat = QStringLiteral("mmm"); break;
      case ps2Months: FHeaderFormat = year; FItemFormat = QStringLiteral("b"); break;
      case ps3Months: FHeaderFormat = year; FItemFormat = QStringLiteral("q"); break;
      case ps4Months: FHeaderFormat = year; FItemFormat = QStringLiteral("r"); break;
      case ps6Months: FHeaderFormat = year; FItemFormat = QStringLiteral("u"); break;
      default: FHeaderFormat = year; FItemFormat = year; break;  // ps12Months
    }
  }
  // The new formats change the item width, which the page size used by CapLeftItemId depends on.
  CalcSizes();
  // The focus follows its date, not its number: after a change of scale it lands on the item
  // holding the same date, or on item 0 when the date is outside.
  if (FFocusedDate > 0) FFocusedItemId = SearchItemId(FFocusedDate);
  FFocusedItemId = FOuterEndItemId < 0 ? 0 : std::clamp(FFocusedItemId, 0, FOuterEndItemId);
  CapLeftItemId();
  FPending = (FPending & ~pdItems) | pdSizes | pdRects;
}

void TSPeriodSlide::CalcSizes() {
  if (!FActive) return;
  // Two pixels at 96 dpi, scaled with the screen: 3 at 144 and 4 at 192.
  const int u = static_cast<int>(std::lround(2.0 * logicalDpiX() / 96));
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
  FButtonWidth = u + scrollBar;
  // Selected items are drawn bold, so the bold font is measured; otherwise a text could outgrow
  // its item once selected.
  QFont boldItem = FItemFont;
  boldItem.setBold(true);
  const QFontMetrics itemMetrics(boldItem, this);
  const int t = std::max(scrollBar, itemMetrics.height());
  // With u = 2 and t = 17, an item becomes 17 + 8 = 25 high. The two X add a margin to the
  // measured text.
  if (FAutoSize) {
    FItemHeight = t + 4 * u;
    FItemWidth = itemMetrics.horizontalAdvance(QStringLiteral("XX") + FormatDate(FItemFormat, SlideReferenceDate));
    const QFontMetrics headerMetrics(FHeaderFont, this);
    FHeaderHeight = u + headerMetrics.height();
    // An item must be wide enough for its share of the header: a header text of 120 pixels over a
    // span of 4 asks for at least 30.
    if (const int span = SlideHeaderSpan(FScale); span > 0)
      FItemWidth = std::max(
          FItemWidth,
          headerMetrics.horizontalAdvance(QStringLiteral("XXXX") + FormatDate(FHeaderFormat, SlideReferenceDate)) /
              span);
    setFixedHeight(FHeaderHeight + FItemHeight);
  }
  // The point around which PaintItem centres the text, and the top of the text: for a height of 25
  // and t = 17 that is (25 - 17) / 2 - 1 = 3.
  FItemX = FItemWidth / 2;
  FItemY = (FItemHeight - t) / 2 - 1;
  FPending = (FPending & ~pdSizes) | pdRects;
}

void TSPeriodSlide::CalcRects() {
  if (!FActive) return;
  const int w = width();
  const int h = height();
  const bool hadButtons = FHasButtons;
  // Buttons appear when fewer whole items fit than exist: 300 pixels at 30 each hold 10, so 12
  // items need them.
  FHasButtons = FItemWidth > 0 && w / FItemWidth < ItemCount();
  // Everything fits again, so the view returns to the first item.
  if (hadButtons && !FHasButtons) FLeftItemId = 0;
  FHeaderRect = FHeaderHeight < 1 ? QRect() : QRect(0, 0, w, FHeaderHeight);
  const int top = FHeaderHeight < 1 ? 0 : FHeaderHeight;
  // A QRect built from corners includes its last pixel, so a width of 0 gives corners 0 and -1 and
  // thus an empty button rectangle.
  const int buttonWidth = FHasButtons ? FButtonWidth : 0;
  FLeftButtonRect = QRect(QPoint(0, top), QPoint(buttonWidth - 1, h - 1));
  FRightButtonRect = QRect(QPoint(w - buttonWidth, top), QPoint(w - 1, h - 1));
  FItemsRect = QRect(QPoint(buttonWidth, top), QPoint(w - buttonWidth - 1, h - 1));
  if (FLeftItemId < 0 && FOuterEndItemId >= 0) FLeftItemId = 0;
  // This is the last item shown in full. One cut off at the right edge may follow it, which is why
  // painting goes on to FRightItemId + 1.
  FRightItemId = std::min(FLeftItemId + PageSize() - 1, FOuterEndItemId);
  FPending &= ~pdRects;
}

// Counts whole items only: 100 pixels at 30 each make a page of 3.
int TSPeriodSlide::PageSize() const { return FItemWidth > 0 ? std::max(0, FItemsRect.width()) / FItemWidth : 0; }

// The lower limit is 0, or -1 when there are no items. The upper limit is left to the callers and
// CapLeftItemId.
void TSPeriodSlide::SetLeftItemId(int AValue) {
  AValue = std::max(AValue, std::min(0, FOuterEndItemId));
  if (AValue == FLeftItemId) return;
  FLeftItemId = AValue;
  FRightItemId = std::min(FLeftItemId + PageSize() - 1, FOuterEndItemId);
}

// Keeps the last page full: with a last id of 11 and a page of 5, the view starts at 7 at the
// latest and shows 7 to 11.
void TSPeriodSlide::CapLeftItemId() { SetLeftItemId(std::min(FLeftItemId, FOuterEndItemId - PageSize() + 1)); }

// The result is cut to the items area, so an item partly out of view gets a narrower rectangle and
// one wholly outside an empty one.
QRect TSPeriodSlide::ItemRect(int AItemId) const {
  const QRect r(FItemsRect.left() + (AItemId - FLeftItemId) * FItemWidth, FItemsRect.top(), FItemWidth,
                FItemsRect.height());
  return r & FItemsRect;
}

int TSPeriodSlide::ItemAtX(int AX) const {
  if (!FItemsRect.contains(AX, FItemsRect.top()) || FItemWidth <= 0) return -1;
  // With the area starting at 18, items 30 wide and item 4 leftmost, x = 80 gives 62 / 30 = 2, so
  // item 6. The space behind the last item gives -1.
  const int id = (AX - FItemsRect.left()) / FItemWidth + FLeftItemId;
  return id > FOuterEndItemId ? -1 : id;
}

// Without items the answer is 0, which stands for no date throughout the slider.
TDateTime TSPeriodSlide::LeftDate() const { return FLeftItemId < 0 ? 0 : ItemDate(FLeftItemId); }
TDateTime TSPeriodSlide::RightDate() const { return FRightItemId < 0 ? 0 : ItemDate(FRightItemId); }

// ---- properties ----

void TSPeriodSlide::SetActive(bool AValue) {
  FActive = AValue;
  if (FActive) {
    FPending = pdItems | pdSizes | pdRects;
    if (FUpdateLockCount == 0) RunPending();
  }
  update();
}

void TSPeriodSlide::SetAutoSize(bool AValue) {
  FAutoSize = AValue;
  MarkPending(pdSizes);
}

// A month outside 1 to 12 falls back to 1.
void TSPeriodSlide::SetBeginMonth(int AValue) {
  FBeginMonth = AValue >= 1 && AValue <= 12 ? AValue : 1;
  MarkPending(pdItems);
}

void TSPeriodSlide::SetBeginOfWeek(int AValue) {
  FBeginOfWeek = AValue >= 1 && AValue <= 7 ? AValue : 1;
  MarkPending(pdItems);
}

void TSPeriodSlide::SetHeaderFont(const QFont& AFont) {
  FHeaderFont = AFont;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetItemFont(const QFont& AFont) {
  FItemFont = AFont;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetHeaderFormat(const QString& AValue) {
  FHeaderFormat = AValue;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetItemFormat(const QString& AValue) {
  FItemFormat = AValue;
  MarkPending(pdSizes);
}

// A size set by the owner is kept: the automatic sizes would replace it.
void TSPeriodSlide::SetHeaderHeight(int AValue) {
  FAutoSize = false;
  FHeaderHeight = AValue;
  setFixedHeight(FHeaderHeight + FItemHeight);
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetItemHeight(int AValue) {
  FAutoSize = false;
  FItemHeight = AValue;
  setFixedHeight(FHeaderHeight + FItemHeight);
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetItemWidth(int AValue) {
  FAutoSize = false;
  FItemWidth = AValue;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetHookDate(TDateTime AValue) {
  FHookDate = AValue;
  // Setting a hook date also switches on a slider that was not active yet.
  if (!FActive) SetActive(true);
  update();
}

void TSPeriodSlide::SetShowHook(bool AValue) {
  FShowHook = AValue;
  update();
}

void TSPeriodSlide::SetInnerBeginDate(TDateTime AValue) {
  FInnerBeginDate = AValue;
  MarkPending(pdItems);
}

void TSPeriodSlide::SetInnerEndDate(TDateTime AValue) {
  FInnerEndDate = AValue;
  MarkPending(pdItems);
}

void TSPeriodSlide::SetOuterBeginDate(TDateTime AValue) {
  FOuterBeginDate = AValue;
  MarkPending(pdItems);
}

void TSPeriodSlide::SetOuterEndDate(TDateTime AValue) {
  FOuterEndDate = AValue;
  MarkPending(pdItems);
}

// Goes through SetScale so that the formats are chosen again, which also drops the selections and
// raises OnScaleChange.
void TSPeriodSlide::SetItemDisplay(TSPeriodSlideDisplay AValue) {
  FItemDisplay = AValue;
  SetScale(FScale);
}

void TSPeriodSlide::SetReadOnly(bool AValue) {
  FReadOnly = AValue;
  update();
}

void TSPeriodSlide::SetRoundCorners(bool AValue) {
  FRoundCorners = AValue;
  update();
}

// A new scale makes every item another period: both selections are dropped.
void TSPeriodSlide::SetScale(TSPeriodScale AValue) {
  FScale = AValue;
  for (TSSelectionSet& set : FSets) set.First = set.Last = -1;
  // The dates are cleared without raising the selection events.
  for (int i = 0; i < 2; ++i) UpdateSetDates(i, false);
  // The handler runs before the items are counted for the new scale.
  if (OnScaleChange) OnScaleChange(this);
  FPending |= pdItems;
  if (FUpdateLockCount == 0) Update();
}

void TSPeriodSlide::SetUsePictures(bool AValue) {
  FUsePictures = AValue;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetFormatSettings(const TFormatSettings& AValue) {
  FFormatSettings = AValue;
  MarkPending(pdSizes);
}

void TSPeriodSlide::SetFocusedItemId(int AValue) {
  if (AValue == FFocusedItemId) return;
  FFocusedItemId = AValue;
  // The date is kept beside the id so that CalcItems can find the item again after a recount.
  FFocusedDate = AValue >= 0 ? ItemDate(AValue) : 0;
  update(FItemsRect);
}

// ---- selections ----

bool TSPeriodSlide::IsSelected(int ASetId) const {
  const TSSelectionSet& set = FSets[SetIndex(ASetId)];
  return set.First >= 0 && set.Last >= 0;
}

bool TSPeriodSlide::IsItemSelected(int ASetIndex, int AItemId) const {
  const TSSelectionSet& set = FSets[ASetIndex];
  if (set.First < 0 || set.Last < 0) return false;
  // First is where the selection began and Last the end that moves, so they can be reversed: First
  // 7 and Last 3 hold items 3 to 7.
  return AItemId >= std::min(set.First, set.Last) && AItemId <= std::max(set.First, set.Last);
}

// Derives the dates of a set from its two ids. With ANotify, OnSelectionChanging reports each
// step; OnSelectionChange follows at once only in single selection, because a multi-selection ends
// later, with a mouse release, a key release or Enter.
void TSPeriodSlide::UpdateSetDates(int ASetIndex, bool ANotify) {
  TSSelectionSet& set = FSets[ASetIndex];
  if (set.First >= 0 && set.Last >= 0) {
    const int low = std::min(set.First, set.Last);
    const int high = std::max(set.First, set.Last);
    set.BeginDate = std::max(FOuterBeginDate, ItemDate(low));
    // The end is the day before the next item starts. With months and an outer range from 15 March
    // to December, items 0 and 1 give 15 March to 30 April.
    set.EndDate = std::min(FOuterEndDate, ItemDate(high + 1) - 1);
  } else {
    set.BeginDate = set.EndDate = 0;
  }
  update(FItemsRect);
  if (!ANotify) return;
  if (OnSelectionChanging)
    OnSelectionChanging(this, ASetIndex, IsSelected(ASetIndex), SelectionBeginDate(ASetIndex),
                        SelectionEndDate(ASetIndex));
  if (!FMultiSelect) NotifySelectionChange(ASetIndex);
}

void TSPeriodSlide::NotifySelectionChange(int ASetIndex) {
  if (OnSelectionChange)
    OnSelectionChange(this, ASetIndex, IsSelected(ASetIndex), SelectionBeginDate(ASetIndex),
                      SelectionEndDate(ASetIndex));
}

// Selects whole periods by date, without raising the selection events. In months, with an outer
// range from 1 January to 31 December, 10 March to 5 May grows to 1 March to 31 May, which are
// items 2 to 4.
void TSPeriodSlide::Select(TDateTime ABeginDate, TDateTime AEndDate, bool AUserInput, int ASetId) {
  Q_UNUSED(AUserInput);
  const int index = SetIndex(ASetId);
  TSSelectionSet& set = FSets[index];
  if (ABeginDate > AEndDate) std::swap(ABeginDate, AEndDate);
  ABeginDate = std::max(ABeginDate, FOuterBeginDate);
  AEndDate = std::min(AEndDate, FOuterEndDate);
  // A date at the outer limit stays there, since its period may reach beyond the range.
  if (ABeginDate > FOuterBeginDate) ABeginDate = FirstDateOfPeriod(ABeginDate, FScale, FBeginMonth, FBeginOfWeek);
  if (AEndDate < FOuterEndDate) AEndDate = LastDateOfPeriod(AEndDate, FScale, FBeginMonth, FBeginOfWeek);
  // A span lying whole periods outside the outer range is left reversed by the clipping and so
  // empties the selection.
  if (ABeginDate > AEndDate) {
    set.First = set.Last = -1;
  } else {
    set.First = ExactItemId(ABeginDate);
    set.Last = ExactItemId(AEndDate);
    // The last item from the outer end as it stands: while updates are held (a document
    // opening sets range, scale and selection at once) the items are not counted yet.
    if (set.First > set.Last || set.First < 0 || set.Last > ExactItemId(FOuterEndDate)) set.First = set.Last = -1;
  }
  UpdateSetDates(index, false);
}

void TSPeriodSlide::SelectAll(bool AUserInput, int ASetId) {
  Select(FOuterBeginDate, FOuterEndDate, AUserInput, ASetId);
  // Select raises no event, so a multi-selection made by the user is reported from here.
  if (AUserInput && FMultiSelect) NotifySelectionChange(FSetId);
}

void TSPeriodSlide::Unselect(bool AUserInput, int ASetId) {
  const int index = SetIndex(ASetId);
  FSets[index].First = FSets[index].Last = -1;
  UpdateSetDates(index, AUserInput);
}

TDateTime TSPeriodSlide::SelectionBeginDate(int ASetId) const {
  const int index = SetIndex(ASetId);
  if (!IsSelected(index)) return 0;
  // The present outer range is applied at each reading, so a range narrowed after the selection
  // still limits the date.
  return std::max(FOuterBeginDate, FirstDateOfPeriod(FSets[index].BeginDate, FScale, FBeginMonth, FBeginOfWeek));
}

TDateTime TSPeriodSlide::SelectionEndDate(int ASetId) const {
  const int index = SetIndex(ASetId);
  if (!IsSelected(index)) return 0;
  return std::min(FOuterEndDate, LastDateOfPeriod(FSets[index].EndDate, FScale, FBeginMonth, FBeginOfWeek));
}

// ---- bringing items into view ----

void TSPeriodSlide::MakeItemVisible(int AItemId) {
  if (AItemId < 0) return;
  if (AItemId > FRightItemId) {
    SetLeftItemId(AItemId - PageSize() + 1);
  } else if (AItemId < FLeftItemId) {
    SetLeftItemId(std::min(AItemId, FOuterEndItemId - PageSize() + 1));
  } else {
    return;
  }
  update();
}

void TSPeriodSlide::ShowFocused() {
  // Ends the hold set by ShowSelected, which could otherwise scroll back to the selection at the
  // next recalculation.
  FKeepSelectionShown = false;
  if (FFocusedItemId >= 0) MakeItemVisible(FFocusedItemId);
}

void TSPeriodSlide::ShowLast() {
  FKeepSelectionShown = false;
  SetLeftItemId(FOuterEndItemId - PageSize() + 1);
  FFocusedItemId = FOuterEndItemId;
  update();
}

void TSPeriodSlide::ShowSelected() {
  // A slider being opened has no items or width yet: it shows its selection once it has.
  FKeepSelectionShown = true;
  KeepSelectionShown();
}

// Does nothing until there are items, a page and a selection. The flag stays set, so RunPending
// and resizeEvent try again until user input, ShowFocused or ShowLast clears it.
void TSPeriodSlide::KeepSelectionShown() {
  if (!FKeepSelectionShown || !FActive || FUpdateLockCount > 0 || PageSize() < 1 || !IsSelected()) return;
  const TSSelectionSet& set = FSets[FSetId];
  const int low = std::min(set.First, set.Last);
  const int high = std::max(set.First, set.Last);
  // A selection that sticks out on both sides already fills the view.
  if (low < FLeftItemId && high > FRightItemId) return;
  // A hidden start goes before a hidden end: for a view of 5 to 9, a selection of 3 to 6 scrolls
  // to 3, and one of 8 to 12 brings in 12 on the right.
  MakeItemVisible(low < FLeftItemId ? low : high);
}

// ---- scrolling ----

void TSPeriodSlide::SetScrolling(bool AValue) {
  // Mouse moves repeat this call with the same value; the check keeps them from adding steps or
  // restarting the pause.
  if (AValue == FScrolling) return;
  FScrolling = AValue;
  if (!FScrolling) {
    FScrollTimer.stop();
    return;
  }
  // The first step comes at once, the repeat after a pause unless a selection slides.
  ScrollStep();
  // ScrollStep may have ended the scrolling at the edge of the items. If not, it has started the
  // short interval, and this start replaces that with the proper first pause.
  if (FScrolling) FScrollTimer.start(FSliding ? SlideScrollInterval : SlideFirstScrollDelay);
}

// Called by SetScrolling and by the timer. It ends the scrolling itself when neither button flag
// is set or the view has reached the end in its direction.
void TSPeriodSlide::ScrollStep() {
  const bool left = FLeftButtonPressed;
  if (!FScrolling || (!left && !FRightButtonPressed) || (left ? !CanScrollLeft() : !CanScrollRight())) {
    FScrolling = false;
    FScrollTimer.stop();
    return;
  }
  const int step = left ? -1 : 1;
  FLeftItemId += step;
  FRightItemId += step;
  // When a selection is dragged past the edge, its moving end follows the item that comes into
  // view.
  if (FSliding) {
    FSets[FSetId].Last = left ? FLeftItemId : FRightItemId;
    UpdateSetDates(FSetId, true);
  }
  // Shift what is shown by one item and paint only the column that comes into view.
  const QRect whole(FItemsRect.topLeft(), QSize(PageSize() * FItemWidth, FItemsRect.height()));
  // The pixels move against the view: a step to the right shifts them one item width to the left.
  // The header is redrawn in full, as its texts can span several items.
  scroll(-step * FItemWidth, 0, whole);
  update(FHeaderRect);
  // On the right the area also takes in the cut-off item behind the last whole one.
  update(left ? QRect(whole.topLeft(), QSize(FItemWidth, whole.height()))
              : QRect(QPoint(whole.right() - FItemWidth + 1, whole.top()), FItemsRect.bottomRight()));
  if (FScrolling) FScrollTimer.start(SlideScrollInterval);
}

// ---- mouse ----

void TSPeriodSlide::SetCursorPos(TSPeriodSlideCursorPos AValue) {
  if (AValue == FCursorPos) return;
  const TSPeriodSlideCursorPos old = FCursorPos;
  FCursorPos = AValue;
  // The button left behind and the one entered both change their look.
  RepaintButton(old);
  RepaintButton(AValue);
}

void TSPeriodSlide::RepaintButton(TSPeriodSlideCursorPos AButton) {
  if (AButton == TSPeriodSlideCursorPos::cpLeftButton) update(FLeftButtonRect);
  if (AButton == TSPeriodSlideCursorPos::cpRightButton) update(FRightButtonRect);
}

void TSPeriodSlide::mouseMoveEvent(QMouseEvent* AEvent) {
  using enum TSPeriodSlideCursorPos;
  const QPoint p = AEvent->position().toPoint();
  TSPeriodSlideCursorPos pos = cpNone;
  if (FHeaderRect.contains(p)) pos = cpHeader;
  else if (FItemsRect.contains(p)) pos = cpItems;
  else if (FLeftButtonRect.contains(p)) pos = cpLeftButton;
  else if (FRightButtonRect.contains(p)) pos = cpRightButton;
  // The position is followed before the test for a held button, so that hovering alone is enough
  // to highlight.
  SetCursorPos(pos);
  if (!(AEvent->buttons() & Qt::LeftButton)) return;
  if (FSliding) {
    // Between the buttons the pointer picks the item; beyond them it scrolls to that side for as
    // long as it stays there.
    if (p.x() > FLeftButtonRect.right() && p.x() < FRightButtonRect.left()) {
      SetScrolling(false);
      FLeftButtonPressed = FRightButtonPressed = false;
      const int id = ItemAtX(p.x());
      // Moves within the same item raise no further event.
      if (id >= 0 && id != FSets[FSetId].Last) {
        FSets[FSetId].Last = id;
        UpdateSetDates(FSetId, true);
      }
    } else {
      // The pressed flags serve here as the scroll direction that ScrollStep reads.
      FLeftButtonPressed = p.x() <= FLeftButtonRect.right();
      FRightButtonPressed = !FLeftButtonPressed;
      SetScrolling(true);
    }
    return;
  }
  if (FLeftButtonPressed || FRightButtonPressed) {
    // Scrolling pauses when the pointer slides off the held button and resumes when it returns.
    SetScrolling((FLeftButtonPressed && pos == cpLeftButton) || (FRightButtonPressed && pos == cpRightButton));
    return;
  }
  if (pos == cpHeader && OnStartDrag && !FDragging) {
    // Stays set for the whole call, so moves arriving during the drag start no second one. The two
    // repaints show and remove the veil drawn by PaintTo.
    FDragging = true;
    repaint();
    OnStartDrag(this);
    FDragging = false;
    repaint();
  }
}

void TSPeriodSlide::mousePressEvent(QMouseEvent* AEvent) {
  // User input ends the hold from ShowSelected, here as in the wheel and key handlers, so the view
  // stays where the user puts it.
  FKeepSelectionShown = false;
  using enum TSPeriodSlideCursorPos;
  QToolTip::hideText();
  const QPoint p = AEvent->position().toPoint();
  const bool left = AEvent->button() == Qt::LeftButton;
  if (FItemsRect.contains(p)) {
    const int id = ItemAtX(p.x());
    if (id < 0) return;
    // Any mouse button moves the focus, but only the left one selects.
    SetFocusedItemId(id);
    if (!left) return;
    if (FReadOnly) {
      if (OnNotifyReadonly) OnNotifyReadonly(this);
      return;
    }
    TSSelectionSet& set = FSets[FSetId];
    set.Last = id;
    // In multi-select mode Shift keeps the old start: with First 3, a Shift click on 7 selects 3
    // to 7. Otherwise, or with nothing selected, the clicked item is the new start.
    if (!(FMultiSelect && (AEvent->modifiers() & Qt::ShiftModifier)) || set.First < 0) set.First = id;
    FSliding = FMultiSelect;
    UpdateSetDates(FSetId, true);
  } else if (left && FLeftButtonRect.contains(p) && FHasButtons) {
    // At the end of the items the button stays unpressed and nothing scrolls.
    FLeftButtonPressed = CanScrollLeft();
    SetScrolling(FLeftButtonPressed);
    update(FLeftButtonRect);
  } else if (left && FRightButtonRect.contains(p) && FHasButtons) {
    FRightButtonPressed = CanScrollRight();
    SetScrolling(FRightButtonPressed);
    update(FRightButtonRect);
  }
}

void TSPeriodSlide::mouseReleaseEvent(QMouseEvent* AEvent) {
  Q_UNUSED(AEvent);
  // A multi-selection by mouse is complete only now; its steps raised OnSelectionChanging alone.
  if (FSliding) {
    FSliding = false;
    NotifySelectionChange(FSetId);
  }
  FLeftButtonPressed = FRightButtonPressed = false;
  SetScrolling(false);
  update(FLeftButtonRect);
  update(FRightButtonRect);
}

// The control takes no double clicks: a second click is one more press.
void TSPeriodSlide::mouseDoubleClickEvent(QMouseEvent* AEvent) { mousePressEvent(AEvent); }

void TSPeriodSlide::leaveEvent(QEvent* AEvent) {
  SetScrolling(false);
  if (FCursorPos == TSPeriodSlideCursorPos::cpLeftButton || FCursorPos == TSPeriodSlideCursorPos::cpRightButton) {
    RepaintButton(FCursorPos);
    CalcRects();
  }
  FCursorPos = TSPeriodSlideCursorPos::cpNone;
  QWidget::leaveEvent(AEvent);
}

void TSPeriodSlide::wheelEvent(QWheelEvent* AEvent) {
  FKeepSelectionShown = false;
  bool handled = false;
  // The handler goes first. If it leaves the event unhandled, the base class ignores it, so that a
  // parent can scroll.
  if (OnMouseWheel) OnMouseWheel(this, AEvent->angleDelta().y(), handled);
  if (handled) AEvent->accept();
  else QWidget::wheelEvent(AEvent);
}

// ---- keyboard ----

void TSPeriodSlide::keyPressEvent(QKeyEvent* AEvent) {
  FKeepSelectionShown = false;
  int key = AEvent->key();
  const Qt::KeyboardModifiers shift = AEvent->modifiers();
  if (OnKeyDown) OnKeyDown(this, key, shift);
  // The handler can take a key by setting it to 0.
  if (key == 0) return;
  // Kept from before the move, because it becomes the start of a Shift selection below.
  const int focused = FFocusedItemId;
  int n = -1;
  switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
      if (FReadOnly) {
        if (OnNotifyReadonly) OnNotifyReadonly(this);
      } else if (focused >= 0) {
        FSets[FSetId].First = FSets[FSetId].Last = focused;
        UpdateSetDates(FSetId, true);
        // Enter has no key-up step that ends the selection as Space has: it ends here.
        if (key != Qt::Key_Space && FMultiSelect) NotifySelectionChange(FSetId);
      }
      n = focused;
      break;
    case Qt::Key_PageUp:
      // View and focus both move by a page, so the focus keeps its place in the view except near
      // the ends.
      SetLeftItemId(std::max(0, FLeftItemId - PageSize()));
      n = std::max(0, focused - PageSize());
      break;
    case Qt::Key_PageDown:
      // With 12 items and a page of 5 the view stops at 7; the outer max gives 0 when all items
      // fit.
      SetLeftItemId(std::max(0, std::min(ItemCount() - PageSize(), FLeftItemId + PageSize())));
      n = std::min(ItemCount() - 1, focused + PageSize());
      break;
    case Qt::Key_End:
      n = FOuterEndItemId;
      break;
    case Qt::Key_Home:
      n = 0;
      break;
    case Qt::Key_Left:
      // At the first item n stays -1 and the key has no effect; the right arrow behaves the same
      // at the last item.
      if (focused > 0) n = focused - 1;
      break;
    case Qt::Key_Right:
      if (focused < FOuterEndItemId) n = focused + 1;
      break;
    case Qt::Key_Delete:
      Unselect(true);
      return;
    case Qt::Key_Asterisk:
      if (shift & Qt::KeypadModifier) {
        SelectAll(true);
        return;
      }
      QWidget::keyPressEvent(AEvent);
      return;
    default:
      QWidget::keyPressEvent(AEvent);
      return;
  }
  if (n < 0 || FOuterEndItemId < 0) return;
  if (FMultiSelect && (shift & Qt::ShiftModifier) && IsSlideNavigationKey(key)) {
    if (FReadOnly) {
      if (OnNotifyReadonly) OnNotifyReadonly(this);
    } else {
      TSSelectionSet& set = FSets[FSetId];
      // The first Shift move fixes the start at the old focus, and FShiftDown keeps it there for
      // the next ones: from item 4, two steps to the right select 4 to 5, then 4 to 6.
      if (!FShiftDown || set.First < 0) {
        FShiftDown = true;
        set.First = focused;
      }
      set.Last = n;
      UpdateSetDates(FSetId, true);
    }
  }
  SetFocusedItemId(n);
  MakeItemVisible(n);
}

void TSPeriodSlide::keyReleaseEvent(QKeyEvent* AEvent) {
  // Auto-repeat sends releases while a key is still held; without this check a held Space would
  // report its selection again and again.
  if (AEvent->isAutoRepeat()) return;
  FShiftDown = AEvent->modifiers() & Qt::ShiftModifier;
  if (AEvent->key() == Qt::Key_Shift) FShiftDown = false;
  // Letting go of Shift or Space closes a keyboard selection.
  if (AEvent->key() == Qt::Key_Shift || AEvent->key() == Qt::Key_Space) NotifySelectionChange(FSetId);
}

void TSPeriodSlide::focusInEvent(QFocusEvent* AEvent) {
  if (FFocusedItemId < 0 && FLeftItemId >= 0) FFocusedItemId = FLeftItemId;
  update();
  QWidget::focusInEvent(AEvent);
}

void TSPeriodSlide::focusOutEvent(QFocusEvent* AEvent) {
  update();
  QWidget::focusOutEvent(AEvent);
}

void TSPeriodSlide::resizeEvent(QResizeEvent* AEvent) {
  if (FActive) {
    CalcRects();
    // Needs the page size from CalcRects. With a last id of 11, a left id of 7 and a page grown to
    // 8, the view moves back to 4 and leaves no gap at the right.
    CapLeftItemId();
    KeepSelectionShown();
  }
  QWidget::resizeEvent(AEvent);
}

// ---- painting ----

QString TSPeriodSlide::FormatDate(const QString& AFormat, TDateTime ADate) const {
  return FormatPeriodDate(AFormat, ADate, FScale, FBeginMonth, FBeginOfWeek, FFormatSettings);
}

QString TSPeriodSlide::HeaderText(int AItemId, bool AForced, int& AOffset) const {
  using enum TSPeriodScale;
  AOffset = 0;
  if (FScale == ps12Months || IsAbstractPeriodScale(FScale)) return {};
  const TDateTime date = ItemDate(AItemId);
  // Used by PaintHeader when no item in view opens a new month or year.
  if (AForced) return FormatDate(FHeaderFormat, date);
  int y = 0, m = 0, d = 0;
  DecodeDate(date, y, m, d);
  switch (FScale) {
    case psDay:
    case ps10Days:
    case ps15Days:
      return d == 1 ? FormatDate(FHeaderFormat, date) : QString();
    case psWeek:
      // Only the first week starting in a month, on day 1 to 7, carries its name. For a start on
      // the 5th and items 70 wide, the offset below is -4 * 10 = -40.
      if (DayOfTheWeek(date) != FBeginOfWeek || d >= 8) return {};
      // The month's name starts over its 1st day, inside the week that holds it.
      AOffset = -(d - 1) * (FItemWidth / 7);
      return FormatDate(FHeaderFormat, date);
    default:
      return m == FBeginMonth ? FormatDate(FHeaderFormat, date) : QString();
  }
}

void TSPeriodSlide::paintEvent(QPaintEvent* AEvent) {
  // Dates, scale and selection may not fit together while updates are held; EndUpdate repaints an
  // active slider.
  if (FUpdateLockCount > 0) return;
  QPainter painter(this);
  PaintTo(painter, AEvent->region());
}

void TSPeriodSlide::PaintTo(QPainter& APainter) { PaintTo(APainter, QRegion(rect())); }

// Only what the region needs is drawn: a scroll step repaints one column of items.
void TSPeriodSlide::PaintTo(QPainter& APainter, const QRegion& ARegion) {
  if (!FActive) {
    APainter.setPen(ColorToQColor(slideBtnShadow));
    APainter.setBrush(ColorToQColor(slideBtnFace));
    APainter.drawRect(rect().adjusted(0, 0, -1, -1));
    return;
  }
  // Ids and rectangles must be current before they are compared with the region.
  RunPending();
  for (const QRect& r : ARegion) APainter.fillRect(r, ColorToQColor(Color));
  if (ARegion.intersects(FLeftButtonRect)) PaintButton(APainter, true);
  if (ARegion.intersects(FHeaderRect)) PaintHeader(APainter);
  if (ARegion.intersects(FItemsRect)) {
    APainter.save();
    // Keeps a cut-off last item from running into the right button.
    APainter.setClipRect(FItemsRect);
    PaintItems(APainter, ARegion);
    APainter.restore();
  }
  if (ARegion.intersects(FRightButtonRect)) PaintButton(APainter, false);
  if (FDragging) {
    QColor veil = ColorToQColor(Color);
    veil.setAlpha(120);
    APainter.fillRect(rect(), veil);
  }
}

void TSPeriodSlide::PaintButton(QPainter& APainter, bool ALeft) {
  if (!FHasButtons) return;
  const QRect r = ALeft ? FLeftButtonRect : FRightButtonRect;
  const bool enabled = ALeft ? CanScrollLeft() : CanScrollRight();
  const bool pressed = ALeft ? FLeftButtonPressed : FRightButtonPressed;
  const bool otherPressed = ALeft ? FRightButtonPressed : FLeftButtonPressed;
  // A button is highlighted only under the pointer, and not while a selection slides or the other
  // button is held.
  const bool hot = FCursorPos == (ALeft ? TSPeriodSlideCursorPos::cpLeftButton : TSPeriodSlideCursorPos::cpRightButton) &&
                   !FSliding && !otherPressed;
  QStyleOptionButton option;
  option.initFrom(this);
  option.rect = r;
  option.state = QStyle::State_None;
  if (enabled) option.state |= QStyle::State_Enabled;
  if (hot && enabled) option.state |= QStyle::State_MouseOver;
  // A held button looks raised again once the pointer has left it, in step with the paused
  // scrolling.
  option.state |= hot && pressed ? QStyle::State_Sunken : QStyle::State_Raised;
  style()->drawPrimitive(QStyle::PE_PanelButtonTool, &option, &APainter, this);
  option.rect = r.adjusted(2, 2, -2, -2);
  style()->drawPrimitive(ALeft ? QStyle::PE_IndicatorArrowLeft : QStyle::PE_IndicatorArrowRight, &option, &APainter,
                         this);
}

void TSPeriodSlide::PaintHeader(QPainter& APainter) {
  if (FHeaderRect.isEmpty() || FLeftItemId < 0) return;
  APainter.save();
  APainter.setClipRect(FHeaderRect);
  APainter.fillRect(FHeaderRect, ColorToQColor(Color));
  APainter.setFont(FHeaderFont);
  APainter.setPen(ColorToQColor(FReadOnly ? ReadOnlyColor : HeaderFontColor));
  const QFontMetrics metrics(FHeaderFont, this);
  bool any = false;
  const int last = std::min(FRightItemId + 1, FOuterEndItemId);
  for (int id = FLeftItemId; id <= last; ++id) {
    int offset = 0;
    const QString text = HeaderText(id, false, offset);
    if (text.isEmpty()) continue;
    any = true;
    // A text whose place lies left of the area, as a negative week offset can give, starts at the
    // edge instead.
    const int x = std::max(FItemsRect.left(), FItemsRect.left() + (id - FLeftItemId) * FItemWidth + offset);
    APainter.drawText(x, FHeaderRect.top() + metrics.ascent(), text);
  }
  // When no header begins in view, as with days 5 to 20 of a month, the leftmost item's month or
  // year is shown.
  if (!any) {
    int offset = 0;
    const QString text = HeaderText(FLeftItemId, true, offset);
    if (!text.isEmpty()) APainter.drawText(FItemsRect.left(), FHeaderRect.top() + metrics.ascent(), text);
  }
  APainter.restore();
}

void TSPeriodSlide::PaintItems(QPainter& APainter, const QRegion& ARegion) {
  if (FLeftItemId < 0 || FOuterEndItemId < 0) return;
  const int last = std::min(FRightItemId + 1, FOuterEndItemId);
  for (int id = FLeftItemId; id <= last; ++id)
    if (ARegion.intersects(ItemRect(id))) PaintItem(APainter, id);
  // The space behind the last item is filled here when the items end before the area does.
  if (last == FOuterEndItemId) {
    const int right = FItemsRect.left() + (last + 1 - FLeftItemId) * FItemWidth;
    const QRect rest(QPoint(right, FItemsRect.top()), FItemsRect.bottomRight());
    if (rest.width() > 0) {
      if (FUsePictures && !SlidePicture.isNull()) APainter.drawPixmap(rest, SlidePicture);
      else APainter.fillRect(rest, ColorToQColor(Color));
    }
  }
}

void TSPeriodSlide::PaintItem(QPainter& APainter, int AItemId) {
  const int w = FItemWidth;
  const int h = FItemsRect.height();
  const QPoint origin(FItemsRect.left() + (AItemId - FLeftItemId) * w, FItemsRect.top());
  APainter.save();
  APainter.translate(origin);
  // The clip is intersected with the one set by PaintTo, so a cut-off item stays inside the items
  // area.
  APainter.setClipRect(QRect(0, 0, w, h), Qt::IntersectClip);
  const QRect whole(0, 0, w, h);
  APainter.fillRect(whole, ColorToQColor(Color));
  const bool first = IsItemSelected(0, AItemId);
  const bool second = IsItemSelected(1, AItemId);
  const bool pictures = FUsePictures;
  // The second set is painted over the whole item, and the first set then covers it or only its
  // upper part.
  if (second) {
    if (pictures && !ItemSecondSelPicture.isNull())
      APainter.drawPixmap(QRect(0, 0, ItemSecondSelPicture.width(), h), ItemSecondSelPicture);
    else APainter.fillRect(whole, ColorToQColor(ItemSecondSelColor));
  }
  if (first) {
    // Where both sets hold the item, the first set takes its top half.
    const int top = second ? h / 2 + 1 : h;
    // With both sets and a height of 25, a picture takes the top 12 rows and a colour the top 13.
    if (pictures && !ItemFirstSelPicture.isNull()) {
      const QPixmap scaled = ItemFirstSelPicture.scaled(ItemFirstSelPicture.width(), h);
      APainter.drawPixmap(QPoint(0, 0), scaled, QRect(0, 0, scaled.width(), second ? h / 2 : h));
    } else {
      APainter.fillRect(QRect(0, 0, w, top), ColorToQColor(ItemFirstSelColor));
    }
  }
  if (!first && !second) {
    if (pictures && !ItemPicture.isNull()) APainter.drawPixmap(whole, ItemPicture);
    else APainter.fillRect(whole, ColorToQColor(ItemColor));
  }
  const bool inner = AItemId >= FInnerBeginItemId && AItemId <= FInnerEndItemId;
  TColor textColor;
  // Selection goes before the read-only colour, so a selected item keeps its contrast in a
  // read-only slider.
  if (first || second) textColor = inner ? InnerSelColor : OuterSelColor;
  else if (FReadOnly) textColor = ReadOnlyColor;
  else textColor = inner ? InnerColor : OuterColor;
  QFont font = FItemFont;
  font.setBold(first || second);
  APainter.setFont(font);
  APainter.setPen(ColorToQColor(textColor));
  const QString text = FormatDate(FItemFormat, ItemDate(AItemId));
  const QFontMetrics metrics(font, this);
  // With FItemX 35 and a text 20 pixels wide, the text starts at 25.
  APainter.drawText(FItemX - metrics.horizontalAdvance(text) / 2, FItemY + metrics.ascent(), text);
  if (FRoundCorners) {
    // The four corner pixels in the background colour make the item look rounded.
    APainter.setPen(ColorToQColor(Color));
    APainter.drawPoint(0, 0);
    APainter.drawPoint(w - 1, 0);
    APainter.drawPoint(0, h - 1);
    APainter.drawPoint(w - 1, h - 1);
  }
  if (FShowHook) {
    const TDateTime date = ItemDate(AItemId);
    // The mark goes on the item whose period holds the hook date, as a dot 4 pixels wide near the
    // upper right corner.
    if (date <= FHookDate && LastDateOfPeriod(date, FScale, FBeginMonth, FBeginOfWeek) >= FHookDate) {
      APainter.setPen(Qt::NoPen);
      APainter.setBrush(ColorToQColor(HookColor));
      APainter.setRenderHint(QPainter::Antialiasing, false);
      APainter.drawEllipse(QRect(QPoint(w - 6, 1), QPoint(w - 3, 4)));
    }
  }
  // The frame shows only with the keyboard focus, although the focused item is remembered without
  // it.
  if (hasFocus() && AItemId == FFocusedItemId) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = QRect(1, 1, w - 1, h - 2);
    option.backgroundColor = ColorToQColor(ItemColor);
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &APainter, this);
  }
  APainter.restore();
}
