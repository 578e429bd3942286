// TSPeriodSlide, the time selector: the periods of one scale as a strip of equal items
// under a header line, over an outer range of dates with the inner (data) range marked,
// with two independent selections of consecutive periods, a hook marker and scroll
// buttons when the items do not fit. It knows nothing of requests: the owner sets the
// scale, the calendar, the ranges and the formats and listens to the selection events.
#pragma once

#include <QFont>
#include <QPixmap>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <functional>

#include "foundation/color.h"
#include "foundation/datetime.h"
#include "foundation/formatsettings.h"
#include "foundation/types.h"

TS_ENUM(TSPeriodSlideCursorPos, cpNone, cpHeader, cpItems, cpLeftButton, cpRightButton)
// tdAuto: the control chooses its header and item formats from the scale; tdCustom: the
// owner's formats stay.
TS_ENUM(TSPeriodSlideDisplay, tdAuto, tdCustom)

class TSPeriodSlide;
using TSPeriodSlideNotifyEvent = std::function<void(TSPeriodSlide* Sender)>;
using TSPeriodSlideSelectionChange = std::function<void(TSPeriodSlide* Sender, int ASetId, bool ASelected,
                                                        TDateTime ASelectionBeginDate, TDateTime ASelectionEndDate)>;
// Runs before the control's own key handling; setting AKey to 0 consumes the key.
using TSPeriodSlideKeyEvent = std::function<void(TSPeriodSlide* Sender, int& AKey, Qt::KeyboardModifiers AShift)>;
// ADelta > 0 for the wheel turned up; AHandled stops nothing else here.
using TSPeriodSlideWheelEvent = std::function<void(TSPeriodSlide* Sender, int ADelta, bool& AHandled)>;

class TSPeriodSlide : public QWidget {
  Q_OBJECT

 public:
  explicit TSPeriodSlide(QWidget* AParent = nullptr);
  ~TSPeriodSlide() override;

  // No painting while locked; the last EndUpdate recomputes everything when active.
  void BeginUpdate();
  void EndUpdate();
  bool IsUpdating() const { return FUpdateLockCount > 0; }
  // Runs the pending recalculations (items, sizes, rectangles) and repaints at once.
  virtual void Update();

  bool Active() const { return FActive; }
  void SetActive(bool AValue);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool AValue);
  int BeginMonth() const { return FBeginMonth; }
  void SetBeginMonth(int AValue);
  int BeginOfWeek() const { return FBeginOfWeek; }
  void SetBeginOfWeek(int AValue);
  TSPeriodSlideCursorPos CursorPos() const { return FCursorPos; }
  bool HasButtons() const { return FHasButtons; }
  const QFont& HeaderFont() const { return FHeaderFont; }
  void SetHeaderFont(const QFont& AFont);
  const QFont& ItemFont() const { return FItemFont; }
  void SetItemFont(const QFont& AFont);
  const QString& HeaderFormat() const { return FHeaderFormat; }
  void SetHeaderFormat(const QString& AValue);
  const QString& ItemFormat() const { return FItemFormat; }
  void SetItemFormat(const QString& AValue);
  int HeaderHeight() const { return FHeaderHeight; }
  void SetHeaderHeight(int AValue);
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int AValue);
  int ItemWidth() const { return FItemWidth; }
  void SetItemWidth(int AValue);
  TDateTime HookDate() const { return FHookDate; }
  void SetHookDate(TDateTime AValue);
  bool ShowHook() const { return FShowHook; }
  void SetShowHook(bool AValue);
  TDateTime InnerBeginDate() const { return FInnerBeginDate; }
  void SetInnerBeginDate(TDateTime AValue);
  TDateTime InnerEndDate() const { return FInnerEndDate; }
  void SetInnerEndDate(TDateTime AValue);
  TDateTime OuterBeginDate() const { return FOuterBeginDate; }
  void SetOuterBeginDate(TDateTime AValue);
  TDateTime OuterEndDate() const { return FOuterEndDate; }
  void SetOuterEndDate(TDateTime AValue);
  TSPeriodSlideDisplay ItemDisplay() const { return FItemDisplay; }
  void SetItemDisplay(TSPeriodSlideDisplay AValue);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool AValue) { FMultiSelect = AValue; }
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool AValue);
  bool RoundCorners() const { return FRoundCorners; }
  void SetRoundCorners(bool AValue);
  TSPeriodScale Scale() const { return FScale; }
  void SetScale(TSPeriodScale AValue);
  int SetId() const { return FSetId; }
  void SetSetId(int AValue) { FSetId = AValue == 1 ? 1 : 0; }
  bool UsePictures() const { return FUsePictures; }
  void SetUsePictures(bool AValue);
  const TFormatSettings& FormatSettings() const { return FFormatSettings; }
  void SetFormatSettings(const TFormatSettings& AValue);

  // Colours, in the stored form (negative values are system colours). Setting one and
  // calling Update (or setting them inside BeginUpdate/EndUpdate) shows them.
  TColor Color;
  TColor FocusColor;
  TColor HookColor;
  TColor HeaderFontColor;
  TColor InnerColor;
  TColor InnerSelColor;
  TColor ItemColor;
  TColor ItemFirstSelColor;
  TColor ItemSecondSelColor;
  TColor OuterColor;
  TColor OuterSelColor;
  TColor ReadOnlyColor;
  // Pictures used instead of the colours where one is loaded and UsePictures is on.
  QPixmap ItemPicture;
  QPixmap ItemFirstSelPicture;
  QPixmap ItemSecondSelPicture;
  QPixmap SlidePicture;

  int FocusedItemId() const { return FFocusedItemId; }
  void SetFocusedItemId(int AValue);
  int ItemCount() const { return FOuterEndItemId + 1; }
  int PageSize() const;
  int LeftItemId() const { return FLeftItemId; }
  int RightItemId() const { return FRightItemId; }
  TDateTime LeftDate() const;
  TDateTime RightDate() const;
  // The first date of item n: n periods after the period holding OuterBeginDate.
  TDateTime ItemDate(int AItemId) const;
  int InnerBeginItemId() const { return FInnerBeginItemId; }
  int InnerEndItemId() const { return FInnerEndItemId; }
  // The anchor and the moving end of a set, -1 when it is empty.
  int FirstSelectedItemId(int ASetId = -1) const { return FSets[SetIndex(ASetId)].First; }
  int LastSelectedItemId(int ASetId = -1) const { return FSets[SetIndex(ASetId)].Last; }
  QRect HeaderRect() const { return FHeaderRect; }
  QRect ItemsRect() const { return FItemsRect; }
  QRect LeftButtonRect() const { return FLeftButtonRect; }
  QRect RightButtonRect() const { return FRightButtonRect; }
  // The rectangle of item n in the control, clipped to the items rectangle.
  QRect ItemRect(int AItemId) const;
  int ItemAtX(int AX) const;
  bool IsScrolling() const { return FScrolling; }
  bool IsSliding() const { return FSliding; }

  // Every operation with ASetId takes the current set for -1.
  bool IsSelected(int ASetId = -1) const;
  void Select(TDateTime ABeginDate, TDateTime AEndDate, bool AUserInput, int ASetId = -1);
  void SelectAll(bool AUserInput, int ASetId = -1);
  void Unselect(bool AUserInput, int ASetId = -1);
  TDateTime SelectionBeginDate(int ASetId = -1) const;
  TDateTime SelectionEndDate(int ASetId = -1) const;
  void ShowFocused();
  void ShowLast();
  void ShowSelected();
  // One step of the scroll repeat, as the timer runs it.
  void ScrollStep();

  // Events. OnStartDrag runs when the header is dragged with the left button: the owner
  // runs its drag there; the control paints itself veiled until it returns.
  TSPeriodSlideNotifyEvent OnNotifyReadonly;
  TSPeriodSlideNotifyEvent OnScaleChange;
  TSPeriodSlideSelectionChange OnSelectionChange;
  TSPeriodSlideSelectionChange OnSelectionChanging;
  TSPeriodSlideNotifyEvent OnStartDrag;
  TSPeriodSlideKeyEvent OnKeyDown;
  TSPeriodSlideWheelEvent OnMouseWheel;

  // Draws the control as it would paint itself (for tests and pictures of it).
  void PaintTo(QPainter& APainter);
  void PaintTo(QPainter& APainter, const QRegion& ARegion);

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void keyReleaseEvent(QKeyEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;

 private:
  struct TSSelectionSet {
    int First = -1;  // the anchor
    int Last = -1;   // the moving end
    TDateTime BeginDate = 0;
    TDateTime EndDate = 0;
  };
  enum TSPending { pdItems = 1, pdSizes = 2, pdRects = 4 };

  int SetIndex(int ASetId) const { return (ASetId < 0 ? FSetId : ASetId) == 1 ? 1 : 0; }
  int ExactItemId(TDateTime ADate) const;
  int SearchItemId(TDateTime ADate) const;
  void MarkPending(int AFlags);
  void Changed();
  void RunPending();
  void CalcItems();
  void CalcSizes();
  void CalcRects();
  void SetLeftItemId(int AValue);
  void CapLeftItemId();
  void MakeItemVisible(int AItemId);
  void KeepSelectionShown();
  void UpdateSetDates(int ASetIndex, bool ANotify);
  void NotifySelectionChange(int ASetIndex);
  bool IsItemSelected(int ASetIndex, int AItemId) const;
  void SetScrolling(bool AValue);
  void SetCursorPos(TSPeriodSlideCursorPos AValue);
  void RepaintButton(TSPeriodSlideCursorPos AButton);
  bool CanScrollLeft() const { return FLeftItemId > 0; }
  bool CanScrollRight() const { return FRightItemId >= 0 && FRightItemId < FOuterEndItemId; }
  QString HeaderText(int AItemId, bool AForced, int& AOffset) const;
  QString FormatDate(const QString& AFormat, TDateTime ADate) const;
  void PaintButton(QPainter& APainter, bool ALeft);
  void PaintHeader(QPainter& APainter);
  void PaintItems(QPainter& APainter, const QRegion& ARegion);
  void PaintItem(QPainter& APainter, int AItemId);

  bool FActive = false;
  bool FAutoSize = true;
  int FBeginMonth = 1;
  int FBeginOfWeek = 1;
  TSPeriodSlideCursorPos FCursorPos = TSPeriodSlideCursorPos::cpNone;
  bool FHasButtons = false;
  QFont FHeaderFont;
  QFont FItemFont;
  QString FHeaderFormat;
  QString FItemFormat;
  int FHeaderHeight = 0;
  int FItemHeight = 0;
  int FItemWidth = 0;
  TDateTime FHookDate = 0;
  bool FShowHook = false;
  TDateTime FInnerBeginDate = 0;
  TDateTime FInnerEndDate = 0;
  TDateTime FOuterBeginDate = 0;
  TDateTime FOuterEndDate = 0;
  TSPeriodSlideDisplay FItemDisplay = TSPeriodSlideDisplay::tdAuto;
  bool FMultiSelect = false;
  bool FReadOnly = false;
  bool FRoundCorners = true;
  TSPeriodScale FScale = TSPeriodScale::psMonth;
  int FSetId = 0;
  bool FUsePictures = false;
  TFormatSettings FFormatSettings;

  int FFocusedItemId = -1;
  TDateTime FFocusedDate = 0;
  int FInnerBeginItemId = -1;
  int FInnerEndItemId = -1;
  int FOuterEndItemId = -1;
  int FLeftItemId = -1;
  int FRightItemId = -1;
  int FButtonWidth = 0;
  int FItemX = 0;
  int FItemY = 0;
  bool FLeftButtonPressed = false;
  bool FRightButtonPressed = false;
  QRect FHeaderRect;
  QRect FItemsRect;
  QRect FLeftButtonRect;
  QRect FRightButtonRect;
  std::array<TSSelectionSet, 2> FSets;
  bool FScrolling = false;
  QTimer FScrollTimer;
  bool FShiftDown = false;
  bool FSliding = false;
  bool FDragging = false;
  // The selection was asked into view and the user has not scrolled since: it stays in view
  // while the slider gets its items and its width.
  bool FKeepSelectionShown = false;
  int FPending = 0;
  int FUpdateLockCount = 0;
};
