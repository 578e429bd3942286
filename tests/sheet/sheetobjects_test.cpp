// The sheet's factories of grid objects, and the default number formats of column options.
#include <gtest/gtest.h>

#include "displayfixture.h"
#include "formats/sheetoptions.h"
#include "levelfixture.h"
#include "repository/measure.h"

namespace ulmaro::test {
namespace {

// A slice has a sector per level; the item slices hide the totals level and code and
// description slices name every sector's headers on their own.
TEST(SheetObjectsTest, SlicesGetASectorPerLevel) {
  TSLevelSheet s(FourMasters());
  TSSection* section = s.Sheet.ItemsSection();
  ASSERT_NE(section, nullptr);
  struct Case {
    TSSliceKind Kind;
    const char* Hidden;       // per level: h hidden, - shown
    const char* Indipendent;  // per level: i independent
  };
  for (const Case& c : {Case{TSSliceKind::slkCode, "h--", "iii"}, Case{TSSliceKind::slkDescription, "h--", "iii"},
                        Case{TSSliceKind::slkCounter, "h--", "i--"}, Case{TSSliceKind::slkQuantity, "---", "i--"}}) {
    TSSlice* slice = s.Sheet.CreateSlice(section, c.Kind, s.Value.get());
    ASSERT_EQ(slice->Sectors.size(), 3u);
    QString hidden, indipendent;
    for (const auto& sector : slice->Sectors) {
      hidden += sector->GetVisible() ? u'-' : u'h';
      const bool own = std::find(slice->IndipendentSectors.begin(), slice->IndipendentSectors.end(), sector.get()) !=
                       slice->IndipendentSectors.end();
      indipendent += own ? u'i' : u'-';
      EXPECT_EQ(sector->GetSlice(), slice);
      EXPECT_EQ(sector->GetBand(), s.Sheet.ItemBand);
    }
    EXPECT_EQ(hidden, QString::fromLatin1(c.Hidden)) << Ord(c.Kind);
    EXPECT_EQ(indipendent, QString::fromLatin1(c.Indipendent)) << Ord(c.Kind);
  }
  EXPECT_EQ(s.Sheet.ItemSlices[std::size_t(Ord(TSSliceKind::slkCounter))]->Kind, TSSliceKind::slkCounter);
  // A quantity slice shares the value's option with the other slices of the value.
  EXPECT_EQ(s.QuantitySlice->ValueOption, section->Slices.back()->ValueOption);
  EXPECT_EQ(s.QuantitySlice->ValueOption->Slices.size(), 2u);
}

// Columns join their sector and level; a sector whose columns come from different slices
// is on the side.
TEST(SheetObjectsTest, ColumnsJoinSectorsAndLevels) {
  TSLevelSheet s(FourMasters());
  TSLevel* master = s.Level(1);
  EXPECT_EQ(master->DisplayColumns.size(), 2u) << "the code and the sum";
  TSSliceSector* codes = s.CodeSlice->Sector(1);
  EXPECT_FALSE(codes->GetIsOnSide());
  TSColumn* sum = s.QuantityColumns[1];
  sum->SetSector(codes);
  EXPECT_TRUE(codes->GetIsOnSide());
  EXPECT_EQ(master->DisplayColumns.size(), 2u) << "the same level";
  sum->SetSector(s.QuantitySlice->Sector(1));
  EXPECT_FALSE(codes->GetIsOnSide());
  // A description column becomes the level's item column in place of a code column.
  TSDataBlock* block = s.Stack->DataBlock(1);
  auto* text = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
  text->SetColumnKind(TSColumnKind::ckDescription);
  TSSlice* descriptions = s.Sheet.CreateSlice(s.Sheet.ItemsSection(), TSSliceKind::slkDescription, nullptr);
  TSDisplayColumn* description = s.Sheet.CreateDisplayColumn(descriptions, descriptions->Sector(1), text, true);
  EXPECT_EQ(master->ItemColumn, description);
  ASSERT_EQ(master->ChartLabelDisplayColumns.size(), 1u);
  EXPECT_EQ(descriptions->IndipendentDisplayColumns.size(), 1u);
  EXPECT_EQ(description->GetLabelColumn()->GetDisplayColumn(), description);
  EXPECT_EQ(description->GetLabelColumn()->GetSector(), descriptions->Sector(1));
}

TEST(ColumnOptionFormatTest, DefaultFormats) {
  TSUnitOfMeasurement unit;
  struct Case {
    const char* UnitFormat;
    TSDisplayKind Kind;
    bool ShowSign;
    const char* Expected;
  };
  using K = TSDisplayKind;
  for (const Case& c : {Case{"#,##0", K::dkNone, false, "#,##0"}, Case{"#,##0", K::dkAvg, false, "#,##0.00"},
                        Case{"#,##0", K::dkDev, false, "#,##0.00"}, Case{"0.0", K::dkAvgLower, false, "0.0"},
                        Case{"#,##0", K::dkMax, false, "#,##0"}, Case{"#,##0", K::dkNone, true, "+#,##0;-#,##0"},
                        Case{"#,##0", K::dkAvg, true, "+#,##0.00;-#,##0.00"}, Case{"#,##0", K::dkPerc, true, "#,##0"},
                        Case{"#,##0", K::dkMinDetail, true, "+#,##0;-#,##0"},
                        Case{"0;(0)", K::dkComp, true, "0;(0)"}}) {
    TSTestQuantityValue value(c.ShowSign ? TSValueStates{TSValueState::vsShowSign} : TSValueStates{});
    unit.SetDisplayFormat(QString::fromLatin1(c.UnitFormat));
    TSColumnOption option;
    option.Value = &value;
    option.DisplayKind = c.Kind;
    EXPECT_EQ(option.GetDefaultDisplayFormat(&unit), QString::fromLatin1(c.Expected)) << Ord(c.Kind);
  }
}

}  // namespace
}  // namespace ulmaro::test
