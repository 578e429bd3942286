// Where the sheet's sections stand in each order the sheet format offers, and the look the
// sheet prepares for the screen with the styles it hands its style provider.
#include <gtest/gtest.h>

#include <map>

#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "foundation/datetime.h"
#include "query/sheet.h"
#include "query/sheetstyleprovider.h"

namespace ulmaro::test {
namespace {

using O = TSSheetFormatOption;

TEST(SheetLayout, SectionsStandInTheOrderTheFormatAsks) {
  struct Section {
    char Name;
    TSSectionKind Kind;
    int Season;
    int Year;
    bool Opened;
    int Left;
  };
  // The item section, two seasons of the primary section, a compare section of season 1 and
  // a section of the request that is not shown now.
  const std::vector<Section> sections = {{'A', TSSectionKind::sckItem, 0, 2024, true, 4},
                                         {'B', TSSectionKind::sckPrimary, 0, 2024, true, 2},
                                         {'C', TSSectionKind::sckPrimary, 1, 2023, true, 0},
                                         {'D', TSSectionKind::sckCompare, 1, 2024, true, 1},
                                         {'E', TSSectionKind::sckPrimary, 0, 2022, false, 3}};
  struct Case {
    TSSheetFormatOptions Options;
    const char* Order;
  };
  const std::vector<Case> cases = {
      {{}, "CDBEA"},
      {{O::sfoAutoSectionPosition}, "ACDBE"},
      {{O::sfoAutoSectionPosition, O::sfoGroupSectionsBySectionKind}, "ACBDE"},
      {{O::sfoAutoSectionPosition, O::sfoGroupSectionsBySectionKind, O::sfoShowSeasonsFromLast}, "ABCDE"},
      {{O::sfoAutoSectionPosition, O::sfoShowSeasonsFromLast}, "ABDCE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Order);
    TSSheet sheet;
    std::map<const TSObject*, char> names;
    for (const Section& s : sections) {
      auto* option = new TSSectionOption(sheet.SheetCustomization.get());
      option->SectionKind = s.Kind;
      option->SeasonId = qint8(s.Season);
      option->SortTimeRange.BeginDateTime = EncodeDate(s.Year, 1, 1);
      option->SortTimeRange.EndDateTime = EncodeDate(s.Year, 12, 31);
      option->LeftPosition = s.Left;
      if (s.Opened) option->States.Include(TSObjectState::osOpened);
      names[option] = s.Name;
    }
    sheet.AcquireSheetFormat(false).Options = c.Options;
    sheet.UpdateSheetObjectsPositions();
    QString order;
    const TSList& options = sheet.SheetCustomization->SectionOptions;
    for (int i = 0; i < options.Count(); ++i) {
      order += QLatin1Char(names[options[i]]);
      EXPECT_EQ(static_cast<TSSectionOption*>(options[i])->LeftPosition, i);
    }
    EXPECT_EQ(order, QLatin1String(c.Order));
  }
}

// A band without a style of its own is shown in the look's first style.
TEST(SheetLayout, ThePreparedLookGivesEachBandItsStyle) {
  TSSheet sheet;
  sheet.PrepareSheetLook(96);
  ASSERT_NE(sheet.SheetLook, nullptr);
  TSSheetLook& look = *sheet.SheetLook;
  TSSheetStyle* item = look.SheetStyle(TSBandKind::bkItem);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->States.Contains(TSObjectState::osPrepared));
  const auto& styles = sheet.SheetStyleProvider->BandSheetStyles;
  for (TSSheetStyle* style : styles) EXPECT_EQ(style, item);
  auto* data = static_cast<TSSheetStyle*>(&look.AcquireGridStyle(TSBandKind::bkData));
  sheet.PrepareSheetLook(96);
  EXPECT_EQ(styles[std::size_t(Ord(TSBandKind::bkItem))], item);
  EXPECT_EQ(styles[std::size_t(Ord(TSBandKind::bkData))], data);
  EXPECT_EQ(styles[std::size_t(Ord(TSBandKind::bkTotal))], item);
  EXPECT_TRUE(data->States.Contains(TSObjectState::osPrepared));
}

}  // namespace
}  // namespace ulmaro::test
