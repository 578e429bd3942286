// A response sheet opened over a loaded stack lays its bands, sections, slices and columns
// from the displays' coordinates: sections per season in display order after the custom
// sections of calculated fields, counter columns only where the right level has a child,
// chart series on the independent chartable columns, shelf modes without shelves and
// marks of a sheet whose levels changed.
#include <gtest/gtest.h>

#include <map>

#include "formats/seriesoption.h"
#include "opensheetfixture.h"
#include "query/marksbuffer.h"
#include "query/responsesheet.h"
#include "query/series.h"

namespace ulmaro::test {
namespace {

// Where one quantity display of every block sits.
struct TSPlacedQuantity {
  int Value;  // index into the sheet's values
  int Season;
  TSSectionKind Kind;
  int SectionId;
  int SliceId;
  bool AsksExtendedRow = false;
};

class TSPlacedSheet : public TSResponseSheet {
 public:
  TSPlacedSheet(TSBuiltMeasure& ASum, std::vector<TSValue*> AValues, std::vector<TSPlacedQuantity> AQuantities,
                std::vector<TSLevelEntity*> AEntities)
      : Sum(ASum), Values(std::move(AValues)), Quantities(std::move(AQuantities)) {
    for (TSLevelEntity* entity : AEntities) LevelEntities.Add(entity);
  }

  void CreateDisplays(TSDataStack* ADataStack) override {
    for (int b = 0; b < ADataStack->DataBlockCount(); ++b) {
      TSDataBlock* block = ADataStack->DataBlock(b);
      if (block->LevelEntity) {
        auto* code = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        code->SetColumnKind(TSColumnKind::ckCode);
        code->SetValue(block->LevelEntity->GetValue());
        block->KeyDisplay = code;
        auto* description = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        description->SetColumnKind(TSColumnKind::ckDescription);
        description->SetValue(block->LevelEntity->GetValue());
        new TSCounterDisplay(block);
      }
      for (const TSPlacedQuantity& q : Quantities) {
        auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Sum.Cells[std::size_t(b)]));
        d->SetValue(Values[std::size_t(q.Value)]);
        d->SetAggregationKind(Sum.Cells[std::size_t(b)]->AggregationKind);
        d->SetSeasonId(qint8(q.Season));
        d->SetSectionKind(q.Kind);
        d->SetSectionId(qint16(q.SectionId));
        d->SetSliceId(qint16(q.SliceId));
        d->SetBandId(qint8(Ord(TSBandKind::bkData)));
        d->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
        if (q.AsksExtendedRow) {
          d->DisplayStates.Include(TSDisplayState::dsExtended);
          d->DisplayStates.Include(TSDisplayState::dsShowExtendedRow);
        }
      }
    }
    if (ShelfLevelId >= 0) Levels[std::size_t(ShelfLevelId)]->LevelOption->LevelModes.ShelfMode = true;
  }

  TSBuiltMeasure& Sum;
  std::vector<TSValue*> Values;
  std::vector<TSPlacedQuantity> Quantities;
  int ShelfLevelId = -1;
};

struct TSPlacedFixture {
  explicit TSPlacedFixture(std::vector<TSPlacedQuantity> AQuantities)
      : Master(TSDataType::dtInteger), Detail(TSDataType::dtVarChar, 20) {
    Master.SetCode(QStringLiteral("MASTER"));
    Detail.SetCode(QStringLiteral("DETAIL"));
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    Sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    FillLevelRows(Engine, FourMasters());
    Loaded = Stack->Load(&Engine);
    for (int v = 0; v < 3; ++v)
      Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable}));
    Sheet = std::make_unique<TSPlacedSheet>(Sum, std::vector<TSValue*>{Values[0].get(), Values[1].get(), Values[2].get()},
                                            std::move(AQuantities), std::vector<TSLevelEntity*>{&Master, &Detail});
  }
  ~TSPlacedFixture() {
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
  }

  bool Open() {
    Sheet->DataStack = Stack.get();
    return Sheet->Open();
  }
  // The display columns of a slice's sector at a level.
  static std::vector<TSDisplayColumn*> DisplayColumnsAt(const TSSlice* ASlice, int ALevelId) {
    std::vector<TSDisplayColumn*> result;
    for (TSColumn* column : ASlice->Sector(ALevelId)->Columns)
      if (column->IsDisplayColumn()) result.push_back(static_cast<TSDisplayColumn*>(column));
    return result;
  }

  TSTestLevel Master, Detail;
  TSTotalsDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  std::unique_ptr<TSPlacedSheet> Sheet;
  bool Loaded = false;
};

using SK = TSSectionKind;

// Two seasons of one interval, with a secondary scenery in season 0 and a calculated field
// of the custom season -1: the custom section first, then per season the sections of the
// displays' section ids in display order, one slice per slice id.
TEST(ResponseSheetObjects, SectionsAndSlicesFromTheDisplaysCoordinates) {
  TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0},
                     {1, 0, SK::sckPrimary, 0, 1},
                     {0, 0, SK::sckSecondary, 1, 0},
                     {0, 1, SK::sckPrimary, 0, 0},
                     {2, -1, SK::sckPrimary, 0, 0}});
  ASSERT_TRUE(s.Loaded);
  auto* custom = new TSSectionOption(s.Sheet->SheetCustomization.get());
  custom->SeasonId = -1;
  custom->SectionKind = SK::sckPrimary;
  ASSERT_TRUE(s.Open());
  TSResponseSheet& sheet = *s.Sheet;
  ASSERT_TRUE(sheet.ItemBand && sheet.DataBand);
  EXPECT_EQ(sheet.TotalBand, nullptr) << "no total band outside pivot mode";

  struct TSExpected {
    SK Kind;
    int Season;
    std::size_t Slices;
  };
  const TSExpected expected[] = {{SK::sckPrimary, -1, 1}, {SK::sckPrimary, 0, 2}, {SK::sckSecondary, 0, 1}, {SK::sckPrimary, 1, 1}};
  const auto& sections = sheet.DataBand->Sections;
  ASSERT_EQ(sections.size(), std::size(expected));
  for (std::size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(sections[i]->Kind, expected[i].Kind);
    EXPECT_EQ(sections[i]->SeasonId, expected[i].Season);
    EXPECT_EQ(sections[i]->Slices.size(), expected[i].Slices);
  }
  EXPECT_EQ(sections[0]->SectionOption, custom);
  EXPECT_EQ(custom->Section, sections[0].get());
  EXPECT_EQ(sections[1]->Slices[0]->Value, s.Values[0].get());
  EXPECT_EQ(sections[1]->Slices[1]->Value, s.Values[1].get());
  EXPECT_EQ(sections[3]->Slices[0]->Value, s.Values[0].get());
  // Every level has its quantity column in each slice, at its own sector.
  for (const auto& section : sections)
    for (const auto& slice : section->Slices)
      for (int level = 0; level < 3; ++level) {
        const auto columns = TSPlacedFixture::DisplayColumnsAt(slice.get(), level);
        ASSERT_EQ(columns.size(), 1u) << "level " << level;
        EXPECT_EQ(columns[0]->Display->DataBlock, s.Stack->DataBlock(level));
        EXPECT_EQ(columns[0]->GetKind(), TSColumnKind::ckQuantity);
      }
}

// The counter column of a level exists only when the level's right level has a child;
// code and description columns go into the item band's slices of their kinds.
TEST(ResponseSheetObjects, CounterColumnOnlyAboveTheLastLevel) {
  TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}});
  ASSERT_TRUE(s.Loaded);
  ASSERT_TRUE(s.Open());
  TSResponseSheet& sheet = *s.Sheet;
  ASSERT_EQ(sheet.ItemBand->Sections.size(), 1u);
  const auto& slices = sheet.ItemBand->Sections[0]->Slices;
  ASSERT_EQ(slices.size(), 3u);
  std::map<TSSliceKind, const TSSlice*> byKind;
  for (const auto& slice : slices) byKind[slice->Kind] = slice.get();
  ASSERT_EQ(byKind.size(), 3u);
  struct TSCase {
    int Level;
    std::size_t Codes, Descriptions, Counters;
  };
  for (const TSCase c : {TSCase{0, 0, 0, 0}, TSCase{1, 1, 1, 1}, TSCase{2, 1, 1, 0}}) {
    SCOPED_TRACE(c.Level);
    EXPECT_EQ(TSPlacedFixture::DisplayColumnsAt(byKind[TSSliceKind::slkCode], c.Level).size(), c.Codes);
    EXPECT_EQ(TSPlacedFixture::DisplayColumnsAt(byKind[TSSliceKind::slkDescription], c.Level).size(), c.Descriptions);
    EXPECT_EQ(TSPlacedFixture::DisplayColumnsAt(byKind[TSSliceKind::slkCounter], c.Level).size(), c.Counters);
  }
  // A description column names the level's items.
  EXPECT_EQ(s.Sheet->Levels[2]->ItemColumn->GetKind(), TSColumnKind::ckDescription);
}

// An independent chartable column gets a data series and its six derived series, each on
// the option the customization keeps for its value, kind and section.
TEST(ResponseSheetObjects, SevenSeriesPerIndependentChartableColumn) {
  TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}, {1, 0, SK::sckPrimary, 0, 1}});
  ASSERT_TRUE(s.Loaded);
  auto* trend = new TSSeriesOption(s.Sheet->SheetCustomization.get());
  trend->Value = s.Values[1].get();
  trend->SeriesKind = TSSeriesKind::skTrend;
  trend->SectionKind = SK::sckPrimary;
  ASSERT_TRUE(s.Open());
  const auto& slices = s.Sheet->DataBand->Sections[0]->Slices;
  ASSERT_EQ(slices.size(), 2u);
  const TSSeriesKind order[] = {TSSeriesKind::skData,         TSSeriesKind::skCumulative,  TSSeriesKind::skAverage,
                                TSSeriesKind::skMovingAverage, TSSeriesKind::skCurveFitting, TSSeriesKind::skMomentum,
                                TSSeriesKind::skTrend};
  for (const auto& slice : slices) {
    // Only the totals level's sector is independent: one column charts.
    ASSERT_EQ(slice->Serieses.size(), std::size(order));
    const TSSeries* master = slice->Serieses[0].get();
    const TSDisplayColumn* column = TSPlacedFixture::DisplayColumnsAt(slice.get(), 0)[0];
    EXPECT_EQ(master->MasterSeries, nullptr);
    ASSERT_EQ(master->SlaveSerieses.size(), 6u);
    for (std::size_t i = 0; i < std::size(order); ++i) {
      const TSSeries* series = slice->Serieses[i].get();
      EXPECT_EQ(series->Kind, order[i]);
      EXPECT_EQ(series->DisplayColumn, column);
      if (i > 0) {
        EXPECT_EQ(series->MasterSeries, master);
        EXPECT_EQ(master->SlaveSerieses[i - 1], series);
      }
      const bool linked = slice->Value == s.Values[1].get() && order[i] == TSSeriesKind::skTrend;
      EXPECT_EQ(series->SeriesOption, linked ? trend : nullptr) << i;
    }
  }
  EXPECT_EQ(trend->Series, slices[1]->Serieses[6].get());
  s.Sheet->Close();
  EXPECT_EQ(trend->Series, nullptr) << "closing frees the series, which leave their options";
}

// A shelf-mode level whose shelf the query does not hold leaves shelf mode, with or
// without the sheet's shelf mode; no track shows shelves.
TEST(ResponseSheetObjects, ShelfModeWithoutShelfIsLeft) {
  for (const bool sheetShelves : {false, true}) {
    SCOPED_TRACE(sheetShelves);
    TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}});
    ASSERT_TRUE(s.Loaded);
    s.Sheet->ShelfLevelId = 2;
    if (sheetShelves) s.Sheet->SheetModes.Include(TSSheetMode::smShelf);
    ASSERT_TRUE(s.Open());
    EXPECT_FALSE(s.Sheet->Levels[2]->LevelOption->LevelModes.ShelfMode);
    for (const auto& level : s.Sheet->Levels) EXPECT_FALSE(level->LevelTrack->ShelfMode);
    EXPECT_EQ(s.Sheet->Levels[2]->LevelTrack->ShelfDataBlock, nullptr);
  }
}

// Marks saved for other level entities cannot be found again: a sheet whose level
// entities changed opens with its marks cleared, and so does a sheet out of mark mode.
TEST(ResponseSheetObjects, ChangedLevelEntitiesClearTheMarks) {
  const struct {
    bool Modified;
    bool MarkMode;
    bool Kept;
  } cases[] = {{false, true, true}, {true, true, false}, {false, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "modified " << c.Modified << ", mark mode " << c.MarkMode);
    TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}});
    ASSERT_TRUE(s.Loaded);
    s.Sheet->MarksBuffer->LevelEntities.Add(&s.Master);
    if (c.MarkMode) s.Sheet->SheetModes.Include(TSSheetMode::smMark);
    if (c.Modified) s.Sheet->States.Include(TSObjectState::osModified);
    ASSERT_TRUE(s.Open());
    EXPECT_EQ(s.Sheet->MarksBuffer->LevelEntities.Count(), c.Kept ? 1 : 0);
    EXPECT_FALSE(s.Sheet->IsMarked) << "no mark was restored";
  }
}

// In extended mode the extended row is hidden unless a visible column of a right level asks
// for it; a change of that answer refreshes the levels and is reported.
TEST(ResponseSheetObjects, ExtendedRowSettledByTheVisibleDisplays) {
  for (const bool asks : {false, true}) {
    SCOPED_TRACE(asks);
    TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0, asks}});
    ASSERT_TRUE(s.Loaded);
    s.DataEngine.ExtendedMode = true;
    ASSERT_TRUE(s.Open());
    TSResponseSheet& sheet = *s.Sheet;
    sheet.CanHideExtendedRow = false;
    EXPECT_EQ(sheet.UpdateLevelBuffers(), !asks) << "changed and refreshed";
    EXPECT_EQ(sheet.CanHideExtendedRow, !asks);
    // Each right level keeps its own answer, which its block reads to cut the row.
    for (const auto& level : sheet.Levels) {
      if (level->IsRightLevel() && level->LevelKind != TSLevelKind::lvTotal) {
        EXPECT_EQ(level->HideExtendedRow, !asks) << level->Id;
      }
    }
    EXPECT_FALSE(sheet.UpdateLevelBuffers()) << "the same answer again changes nothing";
  }
}

// A filter from a cell names the item the cell shows: a level cell its level's value, an
// item column (code or description) its level's; the rest row of top mode stands for many items and names none,
// and a quantity names nothing.
TEST(ResponseSheetObjects, FiltersFromCellsNameTheItemShown) {
  TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}});
  ASSERT_TRUE(s.Loaded);
  ASSERT_TRUE(s.Open());
  TSResponseSheet& sheet = *s.Sheet;
  TSLevel* master = sheet.Levels[1].get();
  ASSERT_NE(master->ItemColumn, nullptr);
  const TSColumnKind itemKind = master->ItemColumn->GetKind();
  ASSERT_TRUE(itemKind == TSColumnKind::ckCode || itemKind == TSColumnKind::ckDescription);
  TSLevelModes& modes = master->LevelOption->LevelModes;
  modes.TopModeKind = TSTopModeKind::tmkCount;
  modes.TopModeLimit = 2;
  master->TopMode = true;
  sheet.RefreshLevels(true);
  ASSERT_EQ(master->TopModeRowCount(), 2);

  TSSheetFilterCell levelCell;
  levelCell.Level = master;
  EXPECT_EQ(sheet.CanCreateFilter(levelCell), s.Master.GetValue());
  const struct {
    int FocusedRow;
    bool Named;
  } rows[] = {{0, true}, {1, true}, {2, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(r.FocusedRow);
    TSSheetFilterCell cell;
    cell.SheetObject = master->ItemColumn;
    cell.FocusedRow = r.FocusedRow;
    EXPECT_EQ(sheet.CanCreateFilter(cell), r.Named ? s.Master.GetValue() : nullptr);
  }
  const std::vector<TSDisplayColumn*> quantities =
      TSPlacedFixture::DisplayColumnsAt(sheet.DataBand->Sections.front()->Slices.front().get(), 1);
  ASSERT_FALSE(quantities.empty());
  TSSheetFilterCell quantityCell;
  quantityCell.SheetObject = quantities.front();
  EXPECT_EQ(sheet.CanCreateFilter(quantityCell), nullptr);
  sheet.Close();
}

// Opening binds each alarm option of a level to the quantity column of its coordinates; an
// option whose column no longer exists (another season here) is deleted.
TEST(ResponseSheetObjects, AlarmOptionsBindToTheirQuantityColumnsOrGo) {
  TSPlacedFixture s({{0, 0, SK::sckPrimary, 0, 0}});
  ASSERT_TRUE(s.Loaded);
  ASSERT_TRUE(s.Open());
  TSResponseSheet& sheet = *s.Sheet;
  TSLevel* master = sheet.Levels[1].get();
  TSQuantityColumn* column = nullptr;
  for (TSDisplayColumn* c : master->DisplayColumns)
    if (auto* quantity = dynamic_cast<TSQuantityColumn*>(c); quantity && !column) column = quantity;
  ASSERT_NE(column, nullptr);
  // The stack's display outlives the sheet's columns, which closing frees.
  const TSDisplay& display = *column->Display;
  const TSBandKind bandKind = column->GetBand()->Kind;
  TSLevelOption* option = master->LevelOption;
  const auto alarmOn = [&](qint8 ASeasonId) {
    auto* alarm = new TSAlarmOption(option);
    alarm->BandKind = bandKind;
    alarm->Value = display.GetValue();
    alarm->SeasonId = ASeasonId;
    alarm->IntervalId = display.GetIntervalId();
    alarm->SectionKind = display.GetSectionKind();
    alarm->IntervalKind = display.GetIntervalKind();
    alarm->DisplayType = display.DisplayType();
    alarm->DisplayKind = display.OptionDisplayKind();
    return alarm;
  };
  sheet.Close();
  TSAlarmOption* bound = alarmOn(display.GetSeasonId());
  alarmOn(qint8(display.GetSeasonId() + 5));
  ASSERT_TRUE(s.Open());
  ASSERT_EQ(sheet.Levels[1]->LevelOption, option);
  ASSERT_EQ(option->AlarmOptions.Count(), 1);
  EXPECT_EQ(option->AlarmOptions[0], bound);
  ASSERT_NE(bound->QuantityColumn, nullptr);
  EXPECT_EQ(bound->QuantityColumn->AlarmOption, bound);
  EXPECT_EQ(bound->QuantityColumn->Display->GetValue(), display.GetValue());
  EXPECT_TRUE(bound->States.Contains(TSObjectState::osOpened));
  sheet.Close();
}

}  // namespace
}  // namespace ulmaro::test
