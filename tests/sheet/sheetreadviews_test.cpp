// What the views of a sheet learn of its reads: while a reader (an export, a printout, a
// scan) holds the levels' current rows the sheet says it is being read, nested reads
// included, and the views are told once, when the outermost read ends.
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <vector>

#include "foundation/messages.h"
#include "opensheetfixture.h"
#include "query/sheetviews.h"

namespace ulmaro::test {
namespace {

class TSReadEndRecorder : public TSSheetViewsWatcher {
 public:
  void SheetClosing(TSSheet&) override {}
  void SheetReadEnded(TSSheet& ASheet) override { Ended.push_back(&ASheet); }
  std::vector<TSSheet*> Ended;
};

// An export that scans the largest row counts inside its own read: the scan's end leaves the
// sheet in read mode and tells nothing; the export's end tells the views once. An end
// without a read (a guard run twice) opens nothing and tells nothing.
TEST(SheetReadViews, NestedReadsEndOnceWithTheOutermost) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  sheet.LinkDisplays();
  sheet.BottomLevel = s.Level(2);
  TSReadEndRecorder recorder;
  TSSheetViewsWatcher* previous = SheetViewsWatcher();
  SetSheetViewsWatcher(&recorder);
  const auto restore = qScopeGuard([previous] { SetSheetViewsWatcher(previous); });

  EXPECT_FALSE(sheet.Reading());
  sheet.BeginRead(TSReadMode::rmAllLevels, nullptr);
  EXPECT_TRUE(sheet.Reading());
  // Masters hold 3, 1, 3 and 1 details.
  EXPECT_EQ(sheet.GetMaxRowCount(sheet.Layers[2].get()), 3);
  EXPECT_TRUE(sheet.Reading());
  EXPECT_TRUE(recorder.Ended.empty());
  sheet.EndRead();
  EXPECT_FALSE(sheet.Reading());
  EXPECT_EQ(recorder.Ended, std::vector<TSSheet*>{&sheet});

  sheet.EndRead();
  EXPECT_FALSE(sheet.Reading());
  EXPECT_EQ(recorder.Ended.size(), 1u);
  sheet.BeginRead(TSReadMode::rmCurrentPage, nullptr);
  EXPECT_TRUE(sheet.Reading());
  sheet.EndRead();
  EXPECT_EQ(recorder.Ended.size(), 2u);
}

// A read stopped half-way (the user's abort while a scan fetches its rows) still ends: the
// sheet is no longer read and the views, told once, fill again.
TEST(SheetReadViews, AReadStoppedHalfWayStillEnds) {
  TSOpenSheet s(FourMasters());
  ASSERT_TRUE(s.Open());
  TSSheet& sheet = *s.Sheet;
  TSReadEndRecorder recorder;
  TSSheetViewsWatcher* previous = SheetViewsWatcher();
  SetSheetViewsWatcher(&recorder);
  const auto restore = qScopeGuard([previous] { SetSheetViewsWatcher(previous); });

  EXPECT_THROW(sheet.ReadAllLevels([&] {
    EXPECT_TRUE(sheet.Reading());
    throw EAbort();
  }),
               EAbort);
  EXPECT_FALSE(sheet.Reading());
  EXPECT_EQ(recorder.Ended, std::vector<TSSheet*>{&sheet});
}

}  // namespace
}  // namespace ulmaro::test
