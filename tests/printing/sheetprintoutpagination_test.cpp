// Pagination of a sheet printout: where pages begin for combinations of layer flags, breaks,
// heads, totals, titles and keep-together rules (as seed lists over a small sheet with rows
// of fixed heights), what the page sets then print, the page-start questions and the
// failures.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QScopeGuard>

#include <algorithm>
#include <functional>
#include <limits>
#include <set>
#include <tuple>

#include "foundation/printoutabort.h"
#include "query/leveltrack.h"
#include "paginationfixture.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

using Opt = TSLayerSheetPrintoutFormatOption;
using Kind = TSGridRowKind;

struct PaginationCase {
  const char* Name;
  int PageHeight;
  std::function<void(TSPaginationSheet&)> Setup;
  QStringList Seeds;
};

// Masters M1..M4 hold 3, 1, 3 and 1 details; a body row is 10 pixels, no separators unless set.
const std::vector<PaginationCase>& PaginationCases() {
  static const std::vector<PaginationCase> cases{
      {"a parent's first row that does not fit moves the parent's rows to the next page", 35, nullptr,
       {"L2 spsBody [0,0,0] h30", "L2 spsBody [0,1,0] h30", "L2 spsBody [0,2,2] h20"}},
      {"exactly filling the page counts as not fitting", 30, nullptr,
       {"L2 spsBody [0,0,0] h20", "L2 spsBody [0,0,2] h20", "L2 spsBody [0,2,0] h20", "L2 spsBody [0,2,2] h20"}},
      {"one pixel more and the page takes the third row", 31, nullptr,
       {"L2 spsBody [0,0,0] h30", "L2 spsBody [0,1,0] h30", "L2 spsBody [0,2,2] h20"}},
      {"with the body kept on its page a parent's rows move whole rather than split", 35,
       [](TSPaginationSheet& s) { s.Printout.KeepBodyOnPage = true; },
       {"L2 spsBody [0,0,0] h30", "L2 spsBody [0,1,0] h10", "L2 spsBody [0,2,0] h30", "L2 spsBody [0,3,0] h10"}},
      {"each master after the first starts a page with the break layer", 100,
       [](TSPaginationSheet& s) { s.Printout.BreakLayerId = 1; },
       {"L2 spsBody [0,0,0] h30", "L2 spsBody [0,1,0] h10", "L2 spsBody [0,2,0] h30", "L2 spsBody [0,3,0] h10"}},
      {"a totals row that does not fit starts the page under the item cells it totals", 88,
       [](TSPaginationSheet& s) {
         s.Flags(1).Include(Opt::lhspfoPrintTotals);
         s.Printout.SlotHeights[{1, Kind::grkTop}] = 5;
         s.Printout.BodyTotalSeparatorHeight = 2;
       },
       {"L2 spsBody [0,0,0] h84", "L1 spsTotal [0,2,2] h34"}},
      {"heads with separators; a head too low for what follows moves", 40,
       [](TSPaginationSheet& s) {
         s.Printout.HeadLayerId = 1;
         s.Flags(1).Include(Opt::lhspfoPrintHeads);
         s.Printout.SlotHeights[{1, Kind::grkBottom}] = 8;
         s.Printout.HeadSeparatorHeight = 3;
         s.Printout.BlockSeparatorHeight = 4;
       },
       {"L2 spsBody [0,0,0] h31", "L2 spsBody [0,0,2] h35", "L2 spsBody [0,2,0] h31", "L2 spsBody [0,2,2] h35"}},
      {"repeated heads are measured again at every page top", 40,
       [](TSPaginationSheet& s) {
         s.Printout.HeadLayerId = 1;
         s.Flags(1) = {Opt::lhspfoPrintHeads, Opt::lhspfoRepeatHeads};
         s.Printout.SlotHeights[{1, Kind::grkBottom}] = 8;
         s.Printout.HeadSeparatorHeight = 3;
         s.Printout.BlockSeparatorHeight = 4;
       },
       {"L2 spsBody [0,0,0] h31", "L2 spsBody [0,0,2] h21", "L2 spsBody [0,1,0] h21", "L2 spsBody [0,2,0] h31",
        "L2 spsBody [0,2,2] h21", "L2 spsBody [0,3,0] h21"}},
      {"the title block takes one and a half title rows on the first page", 35,
       [](TSPaginationSheet& s) { s.Printout.PrintTitle = true; },
       {"L1 spsTitle [0,0,0] h25", "L2 spsBody [0,0,1] h30", "L2 spsBody [0,2,0] h30", "L2 spsBody [0,3,0] h10"}},
      // Root blocks after the first are parted by the block separator.
      {"the grand total closes the last page after a block separator", 35,
       [](TSPaginationSheet& s) {
         s.Printout.HasGrandTotal = true;
         s.Flags(0).Include(Opt::lhspfoPrintTotals);
         s.Printout.SlotHeights[{0, Kind::grkTotals}] = 6;
         s.Printout.BlockSeparatorHeight = 4;
       },
       {"L2 spsBody [0,0,0] h30", "L2 spsBody [0,1,0] h34", "L2 spsBody [0,2,2] h34"}},
      {"the grand total on heads opens the first page", 35,
       [](TSPaginationSheet& s) {
         s.Printout.HasGrandTotal = true;
         s.Flags(0) = {Opt::lhspfoPrintTotals, Opt::lhspfoPrintTotalsOnHeads};
         s.Printout.SlotHeights[{0, Kind::grkTotals}] = 6;
         s.Printout.BlockSeparatorHeight = 4;
       },
       {"L1 spsGrandTotal [0,0,0] h26", "L2 spsBody [0,0,2] h24", "L2 spsBody [0,2,0] h30", "L2 spsBody [0,3,0] h10"}},
      {"body headers are measured at every page top", 40,
       [](TSPaginationSheet& s) {
         s.Printout.PrintHeaders[std::size_t(Kind::grkColumnHeader)] = true;
         s.Printout.SlotHeights[{2, Kind::grkColumnHeader}] = 7;
       },
       {"L2 spsBody [0,0,0] h37", "L2 spsBody [0,1,0] h37", "L2 spsBody [0,2,2] h27"}},
      {"kept bodies with repeated heads and totals move with their head", 45,
       [](TSPaginationSheet& s) {
         s.Printout.HeadLayerId = 1;
         s.Printout.KeepBodyOnPage = true;
         s.Flags(1) = {Opt::lhspfoPrintHeads, Opt::lhspfoRepeatHeads, Opt::lhspfoPrintTotals};
         s.Printout.SlotHeights[{1, Kind::grkBottom}] = 6;
         s.Printout.SlotHeights[{1, Kind::grkTop}] = 5;
         s.Printout.HeadSeparatorHeight = 2;
         s.Printout.HeadTotalSeparatorHeight = 1;
       },
       {"L2 spsBody [0,0,0] h44", "L2 spsBody [0,1,0] h24", "L2 spsBody [0,2,0] h44", "L2 spsBody [0,3,0] h24"}},
      {"title, breaks, column headers and a grand total together", 50,
       [](TSPaginationSheet& s) {
         s.Printout.PrintTitle = true;
         s.Printout.BreakLayerId = 1;
         s.Printout.HasGrandTotal = true;
         s.Flags(0).Include(Opt::lhspfoPrintTotals);
         s.Flags(1).Include(Opt::lhspfoPrintTotals);
         s.Printout.SlotHeights[{0, Kind::grkTotals}] = 6;
         s.Printout.SlotHeights[{1, Kind::grkTop}] = 5;
         s.Printout.PrintHeaders[std::size_t(Kind::grkColumnHeader)] = true;
         s.Printout.SlotHeights[{2, Kind::grkColumnHeader}] = 7;
         s.Printout.BodySeparatorHeight = 3;
         s.Printout.BlockSeparatorHeight = 4;
       },
       {"L1 spsTitle [0,0,0] h42", "L2 spsBody [0,0,2] h22", "L2 spsBody [0,1,0] h22", "L2 spsBody [0,2,0] h42",
        "L2 spsBody [0,3,0] h32"}},
  };
  return cases;
}

TEST(SheetPrintoutPagination, SeedsOfEachCase) {
  for (const PaginationCase& c : PaginationCases()) {
    SCOPED_TRACE(c.Name);
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Printout.PrintArea.Height = c.PageHeight;
    if (c.Setup) c.Setup(s);
    ASSERT_TRUE(s.Printout.Paginate());
    EXPECT_EQ(SeedTexts(s.Printout).join(u'\n').toStdString(), c.Seeds.join(u'\n').toStdString());
    // One page column; no page holds more than its height.
    EXPECT_EQ(s.Printout.FPageSetSize, 1);
    for (const auto& seed : s.Printout.PrintoutSeeds)
      EXPECT_LT(static_cast<const TSGridPrintoutSeed&>(*seed).ContentHeight, c.PageHeight);
  }
}

// Drawing every page set of every case: each detail's body row prints exactly once, each
// total and head at most once per page, every row inside its page's measured content and
// none over another.
TEST(SheetPrintoutPageSets, EveryPieceMeasuredPrintsOnceInsideItsPage) {
  const std::set<std::pair<int, int>> details{{0, 0}, {0, 1}, {0, 2}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {3, 0}};
  TestDevice device;
  for (const PaginationCase& c : PaginationCases()) {
    SCOPED_TRACE(c.Name);
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Printout.PrintArea.Height = c.PageHeight;
    if (c.Setup) c.Setup(s);
    ASSERT_TRUE(s.Printout.Paginate());
    s.Printout.DrawEveryPageSet(device);
    std::map<std::pair<int, int>, int> bodies;
    std::map<QString, int> once;
    for (const TSPrintedRow& row : s.Printout.Printed) {
      SCOPED_TRACE(QStringLiteral("page %1: %2 at %3").arg(row.Page).arg(row.Name).arg(row.Top).toStdString());
      const auto& seed = static_cast<const TSGridPrintoutSeed&>(*s.Printout.PrintoutSeeds[std::size_t(row.Page)]);
      EXPECT_GE(row.Top, 0);
      EXPECT_LE(row.Top + row.Height, seed.ContentHeight);
      if (row.Name == u"body") ++bodies[{row.Master, row.Detail}];
      if (row.Name == u"title" || row.Name.startsWith(u"L0 ")) ++once[row.Name];
      if (row.Name == u"L1 grkTop") ++once[QStringLiteral("total %1").arg(row.Master)];
    }
    std::set<std::pair<int, int>> printed;
    for (const auto& [detail, count] : bodies) {
      EXPECT_EQ(count, 1) << detail.first << "," << detail.second;
      printed.insert(detail);
    }
    EXPECT_EQ(printed, details);
    for (const auto& [name, count] : once) EXPECT_EQ(count, 1) << name.toStdString();
    // Rows of one page lie one below the other.
    std::vector<TSPrintedRow> byTop(s.Printout.Printed.begin(), s.Printout.Printed.end());
    std::sort(byTop.begin(), byTop.end(), [](const TSPrintedRow& A, const TSPrintedRow& B) {
      return std::tie(A.Page, A.Top) < std::tie(B.Page, B.Top);
    });
    // The body row's item cells print layer by layer; those of a whole body row count once.
    std::set<std::pair<int, int>> bodyTops;
    for (const TSPrintedRow& row : byTop)
      if (row.Name == u"body") bodyTops.insert({row.Page, row.Top});
    std::map<int, int> bottom;
    for (const TSPrintedRow& row : byTop) {
      if (row.Name == u"body items" && bodyTops.count({row.Page, row.Top})) continue;
      EXPECT_GE(row.Top, bottom[row.Page]) << row.Name.toStdString() << " on page " << row.Page;
      bottom[row.Page] = row.Top + row.Height;
    }
  }
}

// A sheet without rows to print: here one whose row levels are gone.
TEST(SheetPrintoutPageSets, AnEmptySheetPrintsItsTitleAndTheNoDataTextOnce) {
  std::map<bool, int> tops;
  int titleBlock = 0;
  for (const bool title : {true, false}) {
    SCOPED_TRACE(title ? "with title" : "without title");
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    TSLevel* const root = s.Sheet.Sheet->RootRowLevel;
    s.Sheet.Sheet->RootRowLevel = nullptr;
    const auto restore = qScopeGuard([&] { s.Sheet.Sheet->RootRowLevel = root; });
    s.Printout.PrintTitle = title;
    ASSERT_TRUE(s.Printout.Paginate());
    EXPECT_EQ(SeedTexts(s.Printout), QStringList{title ? "L0 spsTitle [0,0,0] hmax" : "L1 spsNoData [0,0,0] hmax"});
    TestDevice device;
    s.Printout.DrawEveryPageSet(device);
    const std::set<TSPrintedRow> titleOnly{{0, QStringLiteral("title"), 0, 10, 0, 0}};
    EXPECT_EQ(s.Printout.Printed, title ? titleOnly : std::set<TSPrintedRow>{});
    // The no-data text lies below the title block (the fixture's rows draw nothing).
    QImage page(s.Printout.PrintArea.Width, s.Printout.PrintArea.Height, QImage::Format_RGB32);
    page.fill(Qt::white);
    {
      QPainter painter(&page);
      s.Printout.PageSetMetafiles.front()->Play(painter);
    }
    int top = -1;
    for (int y = 0; y < page.height() && top < 0; ++y)
      for (int x = 0; x < page.width() && top < 0; ++x)
        if (page.pixel(x, y) != qRgb(255, 255, 255)) top = y;
    EXPECT_GE(top, 0);
    tops[title] = top;
    if (title) titleBlock = s.Printout.TitleSeparatorHeight;
  }
  // Antialiased glyph tops may reach one pixel above the text's box.
  EXPECT_NEAR(tops[true], titleBlock, 1);
  EXPECT_LE(tops[false], 1);
}

TEST(SheetPrintoutPagination, APageStartedAfterPlacedChildrenRecordsTheirTotalsAsDue) {
  TSPaginationSheet s;
  ASSERT_TRUE(s.Opened);
  const auto& cases = PaginationCases();
  const auto totals = std::find_if(cases.begin(), cases.end(),
                                   [](const PaginationCase& c) { return QLatin1String(c.Name).startsWith(QLatin1String("a totals row")); });
  ASSERT_NE(totals, cases.end());
  totals->Setup(s);
  s.Printout.PrintArea.Height = 88;
  ASSERT_TRUE(s.Printout.Paginate());
  ASSERT_EQ(s.Printout.PrintoutSeeds.size(), 2u);
  const auto& seed = static_cast<const TSGridPrintoutSeed&>(*s.Printout.PrintoutSeeds[1]);
  EXPECT_TRUE(seed.GridPrintoutStates[1].Contains(TSGridPrintoutState::gpsHasTotal));
  EXPECT_TRUE(seed.GridPrintoutStates[0].Contains(TSGridPrintoutState::gpsHasTotal));
  // The walk left the sheet where it found it.
  EXPECT_EQ(s.Sheet.Level(1)->CurrentRowIndex(), 0);
}

TEST(SheetPrintoutPagination, TheCurrentPagePrintsTheBookmarkedParentOnly) {
  TSPaginationSheet s;
  ASSERT_TRUE(s.Opened);
  // The user stands on the third master, the body its details.
  s.Sheet.Sheet->BottomLevel = s.Sheet.Level(2);
  s.Sheet.Sheet->RefreshLevels(true);
  s.Sheet.Level(1)->GotoRow(2, true, false);
  s.Sheet.Level(1)->SynchronizeChildLevel(true);
  s.Printout.ReadMode = TSReadMode::rmCurrentPage;
  s.Flags(1).Include(Opt::lhspfoPrintTotals);
  s.Printout.SlotHeights[{1, Kind::grkTop}] = 5;
  ASSERT_TRUE(s.Printout.Paginate());
  // Its three details and its total; layer 0 has no bookmarked row.
  EXPECT_EQ(SeedTexts(s.Printout), QStringList{"L2 spsBody [-1,2,0] h35"})
      << SeedTexts(s.Printout).join(u' ').toStdString();
  EXPECT_EQ(s.Sheet.Level(1)->CurrentRowIndex(), 2);
}

TEST(SheetPrintoutPagination, UnmarkedRowsLeaveOneOmissionMarkAfterTheLayersLastRow) {
  struct Case {
    const char* Name;
    bool MarkedOnly;
    std::vector<int> MarkedMasters;
    QString Seed;
  };
  // Every detail is marked; the omission mark takes one body row after the masters.
  const std::vector<Case> cases{{"every row printed", false, {0, 2}, "L2 spsBody [0,0,0] h80"},
                                {"masters 2 and 4 left out", true, {0, 2}, "L2 spsBody [0,0,0] h70"},
                                {"nothing left out, no mark", true, {0, 1, 2, 3}, "L2 spsBody [0,0,0] h80"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Sheet.Sheet->RefreshLevels(true);
    TSLevel* master = s.Sheet.Level(1);
    TSLevelTrack& masters = *master->MarkLevelTrack();
    for (int row : c.MarkedMasters) {
      master->GotoRow(row, true, false);
      masters.SetMarkBit(masters.MarkBits, true);
    }
    s.Sheet.Level(2)->MarkLevelTrack()->MarkBits.SetBits(true);
    master->GotoRow(0, true, false);
    s.Printout.MarkedOnly = c.MarkedOnly;
    ASSERT_TRUE(s.Printout.Paginate());
    EXPECT_EQ(SeedTexts(s.Printout), QStringList{c.Seed}) << SeedTexts(s.Printout).join(u' ').toStdString();
  }
}

// ---- page starts: events, Esc and the page count

class ScriptedAbortUI : public TSPrintoutAbortUI {
 public:
  ScriptedAbortUI() { SetPrintoutAbortUI(this); }
  ~ScriptedAbortUI() override { SetPrintoutAbortUI(nullptr); }
  void ProcessPendingEvents() override { ++Processed; }
  bool EscapePressed() override { return ++Asked == EscapeAt; }
  int Processed = 0;
  int Asked = 0;
  int EscapeAt = 0;
};

TEST(SheetPrintoutPagination, EscAtAPageStartAsksWhetherToStop) {
  for (const int answer : {TSMsgAnswer::Yes, TSMsgAnswer::No}) {
    SCOPED_TRACE(answer == TSMsgAnswer::Yes ? "stop" : "go on");
    TSScriptedMessageUI messages;
    ScriptedAbortUI abort;
    abort.EscapeAt = 2;
    messages.QueueAnswer(answer);
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Printout.PrintArea.Height = 35;
    EXPECT_EQ(s.Printout.Paginate(), answer == TSMsgAnswer::No);
    EXPECT_EQ(messages.DialogTexts(), QStringList{GetEventMessage(7402)});
    EXPECT_EQ(abort.Processed, answer == TSMsgAnswer::Yes ? 2 : 3);
  }
}

TEST(SheetPrintoutPagination, TooManyPagesAskOnceTheLimitIsPassedAndYesQuadruplesIt) {
  for (const int answer : {TSMsgAnswer::Yes, TSMsgAnswer::No}) {
    SCOPED_TRACE(answer == TSMsgAnswer::Yes ? "yes" : "no");
    TSScriptedMessageUI messages;
    messages.QueueAnswer(answer);
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Printout.PrintArea.Height = 35;  // three pages
    s.Printout.PageCountLimit = 1;
    EXPECT_EQ(s.Printout.Paginate(), answer == TSMsgAnswer::Yes);
    // Asked as the second page started, and only then: four pages are allowed afterwards.
    EXPECT_EQ(messages.DialogTexts(), QStringList{SplitMessageMarkup(GetEventMessage(7403, {"1"})).Text});
    EXPECT_EQ(s.Printout.PageCountLimit, answer == TSMsgAnswer::Yes ? 4 : 1);
    EXPECT_EQ(s.Printout.PrintoutSeeds.size(), answer == TSMsgAnswer::Yes ? 3u : 2u);
  }
}

TEST(SheetPrintoutPagination, AFailureIsReportedOnceUnlessEscWasSeenBefore) {
  for (const bool esc : {false, true}) {
    SCOPED_TRACE(esc ? "after Esc" : "plain");
    TSScriptedMessageUI messages;
    ScriptedAbortUI abort;
    abort.EscapeAt = esc ? 1 : 0;
    messages.QueueAnswer(TSMsgAnswer::No);  // go on after Esc
    TSPaginationSheet s;
    ASSERT_TRUE(s.Opened);
    s.Printout.BodyThrowAtPrepare = 5;
    EXPECT_FALSE(s.Printout.Paginate());
    const QStringList texts = messages.DialogTexts();
    ASSERT_EQ(texts.size(), 1);
    if (esc)
      EXPECT_EQ(texts[0], GetEventMessage(7402));
    else
      EXPECT_EQ(texts[0], SplitMessageMarkup(GetEventMessage(9543, {"riga non misurabile"})).Text);
    // The sheet was read back to where it stood.
    EXPECT_EQ(s.Sheet.Level(1)->CurrentRowIndex(), 0);
  }
}

}  // namespace
}  // namespace ulmaro::test
