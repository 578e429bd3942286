// The period slider: item arithmetic, Select's clipping, keyboard runs with Shift, mouse
// sliding with the button held, scrolling, read-only notices, header texts, and pictures
// per scale drawn with a fixed font and compared with reference images.
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "foundation/periodcalendar.h"
#include "foundation/perioddate.h"
#include "gui/periodslide.h"
#include "support/referenceimage.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

using enum TSPeriodScale;

QString DateText(TDateTime ADate) { return ToQDate(ADate).toString(Qt::ISODate); }
TDateTime D(int AYear, int AMonth, int ADay) { return EncodeDate(AYear, AMonth, ADay); }

// One recorded notification. Final tells the two callbacks apart: false comes from
// OnSelectionChanging, true from OnSelectionChange. The dates are kept as ISO text, so a failed
// comparison prints readable days.
struct TSSelectionEvent {
  bool Final = false;
  int SetId = 0;
  bool Selected = false;
  QString Begin;
  QString End;
};

class PeriodSlideTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A static local runs its initializer once per process, so the fonts are registered for the
    // first test and stay for the later ones. Both weights are required because item widths are
    // measured in bold.
    static const bool loaded = [] {
      const int regular =
          QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
      const int bold =
          QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
      return regular >= 0 && bold >= 0;
    }();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on to measure
    // or draw with a substitute font.
    ASSERT_TRUE(loaded) << "DejaVu Sans is needed by the slider tests";
    // Inside a shown window, so that resizing reaches the control at once.
    Slide = new TSPeriodSlide(&Host);
    Host.resize(2100, 80);
    Host.show();
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(11);
    Slide->SetHeaderFont(font);
    Slide->SetItemFont(font);
    // The language is fixed so that month names, and the widths and pictures that depend on them,
    // do not vary with the machine's locale.
    Slide->SetFormatSettings(GetLocaleFormatSettings(LocaleItalian));
    Slide->OnSelectionChanging = [this](TSPeriodSlide*, int ASetId, bool ASelected, TDateTime ABegin,
                                        TDateTime AEnd) {
      Events.push_back({false, ASetId, ASelected, DateText(ABegin), DateText(AEnd)});
    };
    Slide->OnSelectionChange = [this](TSPeriodSlide*, int ASetId, bool ASelected, TDateTime ABegin, TDateTime AEnd) {
      Events.push_back({true, ASetId, ASelected, DateText(ABegin), DateText(AEnd)});
    };
    Slide->OnNotifyReadonly = [this](TSPeriodSlide*) { ++ReadOnlyNotices; };
  }

  // The demo's time line: outer December 2009 to January 2012, data through 2011.
  void Configure(TSPeriodScale AScale, int AWidth = 600, TDateTime AOuterBegin = D(2009, 12, 1),
                 TDateTime AOuterEnd = D(2012, 1, 31), int ABeginMonth = 1) {
    Slide->resize(AWidth, 40);
    // The update bracket lets range, scale and begin month change together, so the items are not
    // recounted for half-set combinations such as a new begin date with the old end date.
    Slide->BeginUpdate();
    // The scale's own formats, whatever a case before asked.
    Slide->SetItemDisplay(TSPeriodSlideDisplay::tdAuto);
    Slide->SetBeginMonth(ABeginMonth);
    Slide->SetOuterBeginDate(AOuterBegin);
    Slide->SetOuterEndDate(AOuterEnd);
    // The inner range is kept within the outer one. With the default outer begin, 2009-12-01, it
    // starts on 2010-01-01; an outer begin of 2010-06-01 would move it to that day.
    Slide->SetInnerBeginDate(std::max(AOuterBegin, D(2010, 1, 1)));
    Slide->SetInnerEndDate(std::min(AOuterEnd, D(2011, 12, 31)));
    Slide->SetScale(AScale);
    Slide->SetActive(true);
    Slide->EndUpdate();
    // Must come last: whatever the setup itself reported is dropped, so a test counts its own
    // notifications from zero.
    Events.clear();
  }

  int ItemX(int AItemId) const { return Slide->ItemRect(AItemId).center().x(); }
  // The height comes from the items row, not from the whole control, so that a click here cannot
  // land on the header.
  QPoint ItemPoint(int AItemId) const { return {ItemX(AItemId), Slide->ItemsRect().center().y()}; }

  // AButtons is the state after the event, as Qt defines it: LeftButton for a press, NoButton for
  // a release. A move names no button of its own, so a drag is recognised by AButtons alone.
  void SendMouse(QEvent::Type AType, QPoint APoint, Qt::MouseButtons AButtons,
                 Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    const Qt::MouseButton button = AType == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(AType, APoint, Slide->mapToGlobal(APoint), button, AButtons, AModifiers);
    QApplication::sendEvent(Slide, &event);
  }

  // Sends the press without a release, so a Shift run stays open across several calls. It ends
  // when a test sends KeyUp for Shift itself.
  void Key(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, AKey, AModifiers);
    QApplication::sendEvent(Slide, &press);
  }
  void KeyUp(int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
    QKeyEvent release(QEvent::KeyRelease, AKey, AModifiers);
    QApplication::sendEvent(Slide, &release);
  }

  // Counts one kind of notification: true for finished selections, false for the steps on the way.
  int Count(bool AFinal) const {
    int n = 0;
    for (const TSSelectionEvent& e : Events) n += e.Final == AFinal ? 1 : 0;
    return n;
  }

  QWidget Host;
  // Owned by Host as its child widget and deleted with it, so no test may delete it.
  TSPeriodSlide* Slide = nullptr;
  std::vector<TSSelectionEvent> Events;
  int ReadOnlyNotices = 0;
};

TEST_F(PeriodSlideTest, ItemsCountThePeriodsOfTheOuterRange) {
  struct Case {
    TSPeriodScale Scale;
    int BeginMonth;
    int Count;
    const char* First;
    const char* Last;
  };
  // The first item is the period containing the outer begin, so it may start earlier: December
  // 2009 lies in the quarter from 2009-10-01. Months give 1 + 12 + 12 + 1 = 26 and days 31 + 365 +
  // 365 + 31 = 792. With years starting in April, January 2012 still belongs to the year from
  // 2011-04-01, which leaves three.
  const Case cases[] = {
      {psMonth, 1, 26, "2009-12-01", "2012-01-01"},
      {ps3Months, 1, 10, "2009-10-01", "2012-01-01"},
      {ps3Months, 4, 10, "2009-10-01", "2012-01-01"},
      {ps12Months, 1, 4, "2009-01-01", "2012-01-01"},
      {ps12Months, 4, 3, "2009-04-01", "2011-04-01"},
      {psDay, 1, 792, "2009-12-01", "2012-01-31"},
      {psWeek, 1, 114, "2009-11-30", "2012-01-30"},
      {ps10Days, 1, 78, "2009-12-01", "2012-01-21"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << EnumName(c.Scale).toStdString() << " from month " << c.BeginMonth);
    Configure(c.Scale, 600, D(2009, 12, 1), D(2012, 1, 31), c.BeginMonth);
    EXPECT_EQ(Slide->ItemCount(), c.Count);
    EXPECT_EQ(DateText(Slide->ItemDate(0)), QString::fromLatin1(c.First));
    // ItemDate gives the first day of a period, so the last item's date can be well before the
    // outer end.
    EXPECT_EQ(DateText(Slide->ItemDate(Slide->ItemCount() - 1)), QString::fromLatin1(c.Last));
  }
}

TEST_F(PeriodSlideTest, SelectSwapsClipsAndWidensToWholePeriods) {
  Configure(psMonth);
  struct Case {
    TDateTime Begin;
    TDateTime End;
    int First;  // -1: the set ends empty
    int Last;
    const char* SelBegin;
    const char* SelEnd;
  };
  // Item 0 is December 2009, so March 2010 is item 3 and May 2010 is item 5. Dates inside a month
  // widen to all of it: 15 March to 10 May becomes 1 March to 31 May.
  const Case cases[] = {
      {D(2010, 3, 1), D(2010, 5, 31), 3, 5, "2010-03-01", "2010-05-31"},
      {D(2010, 5, 31), D(2010, 3, 1), 3, 5, "2010-03-01", "2010-05-31"},       // swapped
      {D(2010, 3, 15), D(2010, 5, 10), 3, 5, "2010-03-01", "2010-05-31"},      // inside periods
      {D(2008, 1, 1), D(2010, 1, 15), 0, 1, "2009-12-01", "2010-01-31"},       // clipped at the outer begin
      {D(2011, 11, 5), D(2013, 6, 1), 23, 25, "2011-11-01", "2012-01-31"},     // clipped at the outer end
      {D(2008, 1, 1), D(2008, 6, 1), -1, -1, "", ""},                          // ends before the outer begin
      {D(2012, 6, 1), D(2013, 6, 1), -1, -1, "", ""},                          // begins after the outer end
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << DateText(c.Begin).toStdString() << " .. " << DateText(c.End).toStdString());
    // Clears what the case before selected. Without it, a range wholly outside the outer dates
    // could not be seen to leave the set empty.
    Slide->Unselect(false);
    Slide->Select(c.Begin, c.End, true);
    EXPECT_EQ(Slide->FirstSelectedItemId(), c.First);
    EXPECT_EQ(Slide->LastSelectedItemId(), c.Last);
    EXPECT_EQ(Slide->IsSelected(), c.First >= 0);
    if (c.First >= 0) {
      EXPECT_EQ(DateText(Slide->SelectionBeginDate()), QString::fromLatin1(c.SelBegin));
      EXPECT_EQ(DateText(Slide->SelectionEndDate()), QString::fromLatin1(c.SelEnd));
    } else {
      // An empty set reports date 0, so callers must ask IsSelected before using its dates.
      EXPECT_EQ(Slide->SelectionBeginDate(), 0);
    }
  }
  EXPECT_TRUE(Events.empty()) << "a programmatic Select notifies nobody";
}

TEST_F(PeriodSlideTest, TwoSetsAreIndependentAndScaleChangesEmptyBoth) {
  Configure(psMonth);
  int scaleChanges = 0;
  Slide->OnScaleChange = [&](TSPeriodSlide*) { ++scaleChanges; };
  Slide->Select(D(2010, 1, 1), D(2010, 6, 30), false, 0);
  Slide->Select(D(2011, 1, 1), D(2011, 6, 30), false, 1);
  // Counted from December 2009 as item 0: January 2010 is 1 and January 2011, twelve months later,
  // is 13.
  EXPECT_EQ(Slide->FirstSelectedItemId(0), 1);
  EXPECT_EQ(Slide->FirstSelectedItemId(1), 13);
  // Unselect takes no set number here and works on the current set, so set 1 has to be made
  // current first. Set 0 must survive.
  Slide->SetSetId(1);
  Slide->Unselect(false);
  EXPECT_TRUE(Slide->IsSelected(0));
  EXPECT_FALSE(Slide->IsSelected(1));
  // Set 1 is filled again so that the scale change has two sets to empty.
  Slide->Select(D(2011, 1, 1), D(2011, 6, 30), false, 1);
  Slide->SetScale(ps3Months);
  EXPECT_EQ(scaleChanges, 1);
  EXPECT_FALSE(Slide->IsSelected(0));
  EXPECT_FALSE(Slide->IsSelected(1));
  Slide->Select(D(2010, 1, 1), D(2010, 6, 30), false, 0);
  // Changing the item display counts as a scale change too: it raises the same callback and
  // empties the selection, although the scale itself stays at three months.
  Slide->SetItemDisplay(TSPeriodSlideDisplay::tdCustom);
  EXPECT_EQ(scaleChanges, 2);
  EXPECT_FALSE(Slide->IsSelected(0));
}

// A document opening sets the range, the scale and its saved selection under one update:
// the selection holds even though the items are counted only at the end.
TEST_F(PeriodSlideTest, ASelectionMadeWhileUpdatesAreHeldIsKept) {
  Configure(ps3Months);
  Slide->BeginUpdate();
  Slide->SetOuterBeginDate(D(2009, 1, 1));
  Slide->SetOuterEndDate(D(2012, 1, 31));
  Slide->SetScale(psMonth);
  // At this moment the items from Configure were quarters starting in October 2009. Item numbers
  // worked out against those would be wrong after EndUpdate, so the dates have to decide.
  Slide->Select(D(2011, 1, 1), D(2011, 12, 31), false, 0);
  Slide->EndUpdate();
  ASSERT_TRUE(Slide->IsSelected(0));
  // The outer range now begins in January 2009, so January 2011 is item 24 and December 2011 is
  // item 35.
  EXPECT_EQ(Slide->FirstSelectedItemId(0), 24);
  EXPECT_EQ(Slide->LastSelectedItemId(0), 35);
  EXPECT_EQ(Slide->SelectionBeginDate(0), D(2011, 1, 1));
  EXPECT_EQ(Slide->SelectionEndDate(0), D(2011, 12, 31));
}

TEST_F(PeriodSlideTest, ShiftRunsExtendFromTheOldFocusedItem) {
  Configure(psMonth);
  Slide->SetMultiSelect(true);
  // The focused item becomes the anchor of the run. Two Shift steps leave the first item at 3 and
  // move the last one from 4 to 5, with one changing event for each step.
  Slide->SetFocusedItemId(3);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 3);
  EXPECT_EQ(Slide->LastSelectedItemId(), 5);
  EXPECT_EQ(Slide->FocusedItemId(), 5);
  EXPECT_EQ(Count(false), 2);
  EXPECT_EQ(Count(true), 0) << "the run is final only when Shift is released";
  KeyUp(Qt::Key_Shift);
  ASSERT_EQ(Count(true), 1);
  EXPECT_EQ(Events.back().Begin, u"2010-03-01"_s);
  EXPECT_EQ(Events.back().End, u"2010-05-31"_s);

  // A new run starts from where the focus is now.
  Key(Qt::Key_Left);
  // The plain Left before this moved the focus from 5 to 4, so the new run is anchored at 4 and
  // ends at 3. First is the anchor and Last the moving end; code that loops over a run must expect
  // First to be greater than Last.
  Key(Qt::Key_Left, Qt::ShiftModifier);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 4);
  EXPECT_EQ(Slide->LastSelectedItemId(), 3);
  // Without Shift the keys only move the focus; Enter selects the focused item alone.
  Key(Qt::Key_Home);
  EXPECT_EQ(Slide->FocusedItemId(), 0);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 4);
  Key(Qt::Key_End);
  EXPECT_EQ(Slide->FocusedItemId(), Slide->ItemCount() - 1);
  EXPECT_EQ(Slide->RightItemId(), Slide->ItemCount() - 1) << "the focused item is brought into view";
  Events.clear();
  Key(Qt::Key_Return);
  EXPECT_EQ(Slide->FirstSelectedItemId(), Slide->ItemCount() - 1);
  EXPECT_EQ(Slide->LastSelectedItemId(), Slide->ItemCount() - 1);
  EXPECT_EQ(Count(true), 1) << "Enter ends its selection at once";
  Key(Qt::Key_Delete);
  EXPECT_FALSE(Slide->IsSelected());
  // The asterisk of the keypad selects the whole outer range, from item 0 to the last.
  Key(Qt::Key_Asterisk, Qt::KeypadModifier);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 0);
  EXPECT_EQ(Slide->LastSelectedItemId(), Slide->ItemCount() - 1);
}

TEST_F(PeriodSlideTest, PagingMovesViewAndFocusByAPage) {
  Configure(psDay, 400);
  const int page = Slide->PageSize();
  // More than 3 items per page guarantees that a page up from item 2 would go below zero, which
  // the last check of this test relies on.
  ASSERT_GT(page, 3);
  Slide->SetFocusedItemId(2);
  Key(Qt::Key_PageDown);
  EXPECT_EQ(Slide->LeftItemId(), page);
  // Paging moves view and focus by the same amount, so the focused item keeps its place on the
  // screen.
  EXPECT_EQ(Slide->FocusedItemId(), 2 + page);
  Key(Qt::Key_PageUp);
  // The first page up returns to view 0 and focus 2. The second has no page left to scroll, and
  // the focus stops at 0 instead of going negative.
  Key(Qt::Key_PageUp);
  EXPECT_EQ(Slide->LeftItemId(), 0);
  EXPECT_EQ(Slide->FocusedItemId(), 0);
}

TEST_F(PeriodSlideTest, SlidingWithTheButtonHeldSelectsARun) {
  Configure(psMonth, 1200);
  Slide->SetMultiSelect(true);
  SendMouse(QEvent::MouseButtonPress, ItemPoint(2), Qt::LeftButton);
  EXPECT_TRUE(Slide->IsSliding());
  SendMouse(QEvent::MouseMove, ItemPoint(3), Qt::LeftButton);
  // Two pixels from the centre is still item 3. Events follow changes of item and not pixels,
  // which is why three are counted below: the press on 2, then 3, then 5.
  SendMouse(QEvent::MouseMove, ItemPoint(3) + QPoint(2, 0), Qt::LeftButton);  // same item: no event
  SendMouse(QEvent::MouseMove, ItemPoint(5), Qt::LeftButton);
  EXPECT_EQ(Count(false), 3);
  EXPECT_EQ(Count(true), 0);
  SendMouse(QEvent::MouseButtonRelease, ItemPoint(5), Qt::NoButton);
  ASSERT_EQ(Count(true), 1);
  // Item 2 is February 2010, the pressed anchor, and item 5 is May, where the button was released.
  EXPECT_EQ(Events.back().Begin, u"2010-02-01"_s);
  EXPECT_EQ(Events.back().End, u"2010-05-31"_s);
  EXPECT_FALSE(Slide->IsSliding());

  // Shift with the press keeps the anchor and moves the end only.
  Events.clear();
  // The earlier selection ran from 2 to 5. The Shift press keeps 2 as the anchor and moves the end
  // to 8, where a plain press would start anew at 8.
  SendMouse(QEvent::MouseButtonPress, ItemPoint(8), Qt::LeftButton, Qt::ShiftModifier);
  SendMouse(QEvent::MouseButtonRelease, ItemPoint(8), Qt::NoButton);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 2);
  EXPECT_EQ(Slide->LastSelectedItemId(), 8);

  // Moving without the button selects nothing.
  Events.clear();
  SendMouse(QEvent::MouseMove, ItemPoint(10), Qt::NoButton);
  EXPECT_TRUE(Events.empty());
}

TEST_F(PeriodSlideTest, AClickWithoutMultiSelectIsFinalAtOnce) {
  Configure(psMonth, 1200);
  SendMouse(QEvent::MouseButtonPress, ItemPoint(4), Qt::LeftButton);
  // The press on item 4 has already ended the selection, so dragging on to item 6 with the button
  // held changes nothing. Both counts stay at 1.
  SendMouse(QEvent::MouseMove, ItemPoint(6), Qt::LeftButton);
  SendMouse(QEvent::MouseButtonRelease, ItemPoint(6), Qt::NoButton);
  EXPECT_EQ(Count(false), 1);
  EXPECT_EQ(Count(true), 1);
  EXPECT_EQ(Slide->FirstSelectedItemId(), 4);
  EXPECT_EQ(Slide->LastSelectedItemId(), 4);
}

TEST_F(PeriodSlideTest, ButtonsScrollAndASlideFollowsTheScroll) {
  Configure(psDay, 400);
  ASSERT_TRUE(Slide->HasButtons());
  EXPECT_EQ(Slide->LeftItemId(), 0);
  const QPoint right = Slide->RightButtonRect().center();
  // The pointer is moved over the button before pressing, as a real mouse would do; CursorPos
  // follows such moves even with no button held.
  SendMouse(QEvent::MouseMove, right, Qt::NoButton);
  EXPECT_EQ(Slide->CursorPos(), TSPeriodSlideCursorPos::cpRightButton);
  SendMouse(QEvent::MouseButtonPress, right, Qt::LeftButton);
  EXPECT_EQ(Slide->LeftItemId(), 1) << "the first step comes with the press";
  EXPECT_TRUE(Slide->IsScrolling());
  // Waiting runs the event loop, which the repeated steps need. How many steps fit into 700 ms
  // depends on the machine, so the check is for more than two and not for an exact item.
  QTest::qWait(700);
  EXPECT_GT(Slide->LeftItemId(), 2) << "the repeat runs while the button is held";
  SendMouse(QEvent::MouseButtonRelease, right, Qt::NoButton);
  EXPECT_FALSE(Slide->IsScrolling());
  // Read after the release and compared again after a further wait, to prove that no late step
  // arrives once scrolling has ended.
  const int stopped = Slide->LeftItemId();
  QTest::qWait(120);
  EXPECT_EQ(Slide->LeftItemId(), stopped);

  // Sliding onto the left button scrolls back and the moving end follows the shown item.
  Slide->SetMultiSelect(true);
  Events.clear();
  // The anchor must be an item in view, so it is taken relative to the stopped position and not as
  // a fixed number.
  SendMouse(QEvent::MouseButtonPress, ItemPoint(stopped + 2), Qt::LeftButton);
  SendMouse(QEvent::MouseMove, Slide->LeftButtonRect().center(), Qt::LeftButton);
  EXPECT_TRUE(Slide->IsScrolling());
  // The first step comes at once with the move onto the button. No wait lies in between, so the
  // view can be checked for exactly one item back. The moving end of the selection is the leftmost
  // item shown.
  EXPECT_EQ(Slide->LeftItemId(), stopped - 1);
  EXPECT_EQ(Slide->LastSelectedItemId(), stopped - 1);
  SendMouse(QEvent::MouseButtonRelease, Slide->LeftButtonRect().center(), Qt::NoButton);
  EXPECT_FALSE(Slide->IsScrolling());
  EXPECT_EQ(Count(true), 1);
  // Scrolling moved the end alone. The anchor stays on the pressed item, so this run goes
  // backwards, from stopped + 2 down to stopped - 1.
  EXPECT_EQ(Slide->FirstSelectedItemId(), stopped + 2);
}

TEST_F(PeriodSlideTest, AnOuterRangeThatFitsHasNoButtons) {
  Configure(psMonth, 400);
  ASSERT_TRUE(Slide->HasButtons());
  // Scrolls away from the start first; otherwise the return to item 0 after widening would prove
  // nothing.
  Slide->SetFocusedItemId(20);
  Slide->ShowFocused();
  EXPECT_GT(Slide->LeftItemId(), 0);
  // At this width all the items fit. The buttons vanish and the view has to go back to 0, since
  // without buttons a scrolled view would hide the first items.
  Slide->resize(2000, Slide->height());
  EXPECT_FALSE(Slide->HasButtons());
  EXPECT_EQ(Slide->LeftItemId(), 0);
  EXPECT_EQ(Slide->LeftButtonRect().width(), 0);
}

TEST_F(PeriodSlideTest, ReadOnlyNotifiesAndKeepsTheSelection) {
  Configure(psMonth, 1200);
  Slide->SetMultiSelect(true);
  Slide->Select(D(2010, 1, 1), D(2010, 3, 31), false);
  Slide->SetReadOnly(true);
  Slide->SetFocusedItemId(5);
  Key(Qt::Key_Return);
  EXPECT_EQ(ReadOnlyNotices, 1);
  SendMouse(QEvent::MouseButtonPress, ItemPoint(8), Qt::LeftButton);
  // Press and release together give one notice, so the count goes from 1 to 2 for the whole click.
  SendMouse(QEvent::MouseButtonRelease, ItemPoint(8), Qt::NoButton);
  EXPECT_EQ(ReadOnlyNotices, 2);
  EXPECT_EQ(Slide->FocusedItemId(), 8) << "a click still moves the focus";
  Key(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(ReadOnlyNotices, 3);
  EXPECT_EQ(Slide->FocusedItemId(), 9) << "so does a Shift-extension";
  Key(Qt::Key_Space);
  EXPECT_EQ(ReadOnlyNotices, 4);
  // January to March 2010 are items 1 to 3, as selected before read-only was set. Enter, click,
  // Shift step and Space have each given a notice and left them alone.
  EXPECT_EQ(Slide->FirstSelectedItemId(), 1);
  EXPECT_EQ(Slide->LastSelectedItemId(), 3);
  EXPECT_EQ(Count(false), 0);
}

TEST_F(PeriodSlideTest, AutomaticFormatsFollowTheScaleAndTheFiscalYear) {
  struct Case {
    TSPeriodScale Scale;
    int BeginMonth;
    const char* Header;
    const char* Item;
  };
  // The begin month takes part in the choice of formats: the rows starting in April use "jjjj/kk"
  // in the header where the others of a month or longer use "yyyy".
  const Case cases[] = {
      {psDay, 1, "mmmm yyyy", "d"},     {psWeek, 1, "mmmm yyyy", "d/mm"}, {ps10Days, 1, "mmmm yyyy", "v"},
      {ps15Days, 1, "mmmm yyyy", "f"},  {psMonth, 1, "yyyy", "mmm"},      {ps2Months, 1, "yyyy", "b"},
      {ps3Months, 4, "jjjj/kk", "q"},   {ps4Months, 1, "yyyy", "r"},      {ps6Months, 4, "jjjj/kk", "u"},
      {ps12Months, 4, "jjjj/kk", "jjjj/kk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Scale).toStdString());
    Configure(c.Scale, 600, D(2009, 12, 1), D(2012, 1, 31), c.BeginMonth);
    EXPECT_EQ(Slide->HeaderFormat(), QString::fromLatin1(c.Header));
    EXPECT_EQ(Slide->ItemFormat(), QString::fromLatin1(c.Item));
  }
  // Custom formats stay whatever the scale.
  Slide->SetItemDisplay(TSPeriodSlideDisplay::tdCustom);
  // Set after the switch to custom display. The scale change that follows would replace an
  // automatic header format, but must leave this one as it is.
  Slide->SetHeaderFormat(u"jjjj'/'kkkk"_s);
  Slide->SetScale(psMonth);
  EXPECT_EQ(Slide->HeaderFormat(), u"jjjj'/'kkkk"_s);
}

TEST_F(PeriodSlideTest, AutomaticSizesComeFromTheFonts) {
  Configure(psMonth);
  QFont bold(QStringLiteral("DejaVu Sans"));
  bold.setPixelSize(11);
  // SetUp gave the slider a plain item font, yet the width is measured in bold, so a caption drawn
  // bold still fits its item.
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  // The sample text comes from a fixed date and not from today, so the width does not change with
  // the month in which the test runs.
  const QString reference = FormatPeriodDate(u"mmm", D(1995, 11, 16), psMonth, 1, 1, GetLocaleFormatSettings(1040));
  EXPECT_EQ(Slide->ItemWidth(), metrics.horizontalAdvance(u"XX"_s + reference));
  // Configure asked for a height of 40, but the control sets its own from its two rows. Callers
  // can choose the width only.
  EXPECT_EQ(Slide->height(), Slide->HeaderHeight() + Slide->ItemHeight());
  // A week is narrow: its width comes from a quarter of the header text.
  Configure(psWeek);
  QFont plain(QStringLiteral("DejaVu Sans"));
  plain.setPixelSize(11);
  const QString header =
      FormatPeriodDate(u"mmmm yyyy", D(1995, 11, 16), psWeek, 1, 1, GetLocaleFormatSettings(1040));
  // A lower bound and not an equality, because the item text may need more room than a quarter of
  // the header does.
  EXPECT_GE(Slide->ItemWidth(), QFontMetrics(plain).horizontalAdvance(u"XXXX"_s + header) / 4);
}

TEST_F(PeriodSlideTest, FocusComesToTheLeftItemAndShowSelectedScrolls) {
  Configure(psDay, 400);
  Slide->Select(D(2011, 6, 1), D(2011, 6, 3), false);
  Slide->ShowSelected();
  // The view came from the left, so it scrolls just far enough for the selection's end to touch
  // the right edge.
  EXPECT_EQ(Slide->RightItemId(), Slide->LastSelectedItemId());
  Slide->ShowLast();
  EXPECT_EQ(Slide->RightItemId(), Slide->ItemCount() - 1);
  // ShowLast takes the focus along to the last item, not just the view.
  EXPECT_EQ(Slide->FocusedItemId(), Slide->ItemCount() - 1);
  Slide->ShowSelected();
  // Now the view comes from the right, and the same call stops with the selection's first item at
  // the left edge. The result depends on where the view was before.
  EXPECT_EQ(Slide->LeftItemId(), Slide->FirstSelectedItemId());
}

// ---- pictures ----

class PeriodSlidePaintTest : public PeriodSlideTest {
 protected:
  // Draws through PaintTo into an image, so no screen contents are involved. The magenta ground
  // makes any area the slider leaves unpainted stand out in the comparison, and the final
  // conversion drops the alpha channel.
  QImage Render() {
    QImage image(Slide->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    Slide->PaintTo(painter);
    // The painter has to end before the image is read, so that all drawing has reached it.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(PeriodSlidePaintTest, EveryScaleLooksAsItsReference) {
  struct Case {
    const char* Name;
    TSPeriodScale Scale;
    int BeginMonth;
    const char* HeaderFormat;  // nullptr: the automatic one
  };
  const Case cases[] = {
      {"slide-day", psDay, 1, nullptr},
      {"slide-week", psWeek, 1, nullptr},
      {"slide-10days", ps10Days, 1, nullptr},
      {"slide-15days", ps15Days, 1, nullptr},
      {"slide-month", psMonth, 1, nullptr},
      {"slide-month-fiscal", psMonth, 4, "jjjj'/'kkkk"},
      {"slide-2months", ps2Months, 1, nullptr},
      {"slide-quarter", ps3Months, 1, nullptr},
      {"slide-4months", ps4Months, 1, nullptr},
      {"slide-half-year-fiscal", ps6Months, 4, nullptr},
      {"slide-year", ps12Months, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Configure(c.Scale, 480, D(2009, 12, 1), D(2012, 1, 31), c.BeginMonth);
    if (c.HeaderFormat) {
      Slide->BeginUpdate();
      // Custom display comes first, since it is the mode in which a header format of one's own is
      // kept. The next Configure returns the slider to automatic formats.
      Slide->SetItemDisplay(TSPeriodSlideDisplay::tdCustom);
      Slide->SetScale(c.Scale);
      Slide->SetHeaderFormat(QString::fromLatin1(c.HeaderFormat));
      Slide->EndUpdate();
    }
    Slide->SetMultiSelect(true);
    const TDateTime begin = Slide->ItemDate(1);
    // The end is the last day of item 2's period, not its first: for months the range is
    // 2010-01-01 to 2010-02-28.
    Slide->Select(begin, LastDateOfPeriod(Slide->ItemDate(2), c.Scale, c.BeginMonth, 1), false, 0);
    // The sets overlap on purpose: set 0 covers items 1 and 2, set 1 covers 2 and 3. One picture
    // thus shows each set alone, both together on item 2, and the hook on the unselected item 4.
    Slide->Select(Slide->ItemDate(2), LastDateOfPeriod(Slide->ItemDate(3), c.Scale, c.BeginMonth, 1), false, 1);
    Slide->SetShowHook(true);
    Slide->SetHookDate(Slide->ItemDate(4));
    ExpectLooksLike(Render(), u"gui/"_s + QString::fromLatin1(c.Name));
  }
}

TEST_F(PeriodSlidePaintTest, ReadOnlyAndInactiveLooks) {
  Configure(psMonth, 480);
  Slide->SetReadOnly(true);
  Slide->Select(D(2010, 1, 1), D(2010, 2, 28), false);
  ExpectLooksLike(Render(), u"gui/slide-readonly"_s);
  // A separate slider on which SetActive is never called. It has no parent and is not shown, which
  // PaintTo does not need.
  TSPeriodSlide inactive;
  inactive.resize(100, 30);
  QImage image(inactive.size(), QImage::Format_RGB32);
  image.fill(Qt::magenta);
  QPainter painter(&image);
  inactive.PaintTo(painter);
  painter.end();
  // The centre of the 100 by 30 image. It has to be the background colour: neither the magenta
  // ground nor any item may show there.
  EXPECT_EQ(image.pixelColor(50, 15), ColorToQColor(clSystemColor | 15)) << "an inactive control is an empty frame";
}

}  // namespace
}  // namespace ulmaro::test
