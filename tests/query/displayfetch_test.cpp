// Displays and fetchers over small loaded stacks: data cells, compares, ratios, group
// lists, lower aggregations, statistics, system counts and the finders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <limits>
#include <optional>

#include "displayfixture.h"
#include "query/level.h"
#include "query/sheet.h"
#include "query/displayfinders.h"
#include "query/fetcherparser.h"

using namespace ulmaro::test;

namespace {

using F = TSFetchFlag;

// Masters 1 and 2 with three and two details; three sums.
TSDisplayStack ThreeSums() {
  // Each row holds the master key, the detail key and the three measures. Detail records are
  // numbered through both masters, 0 to 2 under the first and 3 to 4 under the second. The sums by
  // master are 30, 10, 6 and 2, 2, -9, with totals 32, 12 and -3. Displays are indexed by measure,
  // then by block: 0 the total, 1 the masters, 2 the details.
  return TSDisplayStack({{1, 1, 10, 4, 1},
                         {1, 2, 20, 0, 2},
                         {1, 3, Null, 6, 3},
                         {2, 1, 5, Null, -7},
                         {2, 2, -3, 2, -2}},
                        {TSFunctionKind::fkSum, TSFunctionKind::fkSum, TSFunctionKind::fkSum});
}

// Gives the display created last, so it must be called before anything else is added or sorted.
// The cast is unchecked: the caller has to know the type, and the block must not be empty.
template <typename T>
T* LastDisplay(TSDataBlock* ABlock) {
  return static_cast<T*>(BlockDisplay(ABlock, ABlock->Displays.size() - 1));
}

// Matches on both kind and main display, because a block holds one set of statistics for each main
// display. Displays of other types are skipped by the cast, and null means no match.
TSStatDisplay* FindStat(TSDataBlock* ABlock, TSDisplayKind AKind, const TSDisplay* AMain) {
  for (std::size_t i = 0; i < ABlock->Displays.size(); ++i)
    if (auto* s = dynamic_cast<TSStatDisplay*>(BlockDisplay(ABlock, i)); s && s->Kind == AKind && s->MainDisplay == AMain)
      return s;
  return nullptr;
}

}  // namespace

TEST(DisplayFetchTest, DataCellsReadTheRecordOncePerMove) {
  TSDisplayStack s = ThreeSums();
  ASSERT_TRUE(s.Loaded);
  TSQuantityDisplay* detail = s.Displays[0][2];
  s.Goto({0, 0, 0});
  EXPECT_EQ(TSDisplayStack::Read(detail), 10);
  // A move without unfetching keeps the fetched value; a move that unfetches reads again.
  s.Block(2)->GotoRecord(1, false);
  // The block already stands on record 1, whose value is 20; the 10 is the value fetched on record
  // 0.
  EXPECT_EQ(TSDisplayStack::Read(detail), 10);
  s.Block(2)->GotoRecord(1, true);
  EXPECT_EQ(TSDisplayStack::Read(detail), 20);
  // An internal fetch always reads and never marks.
  s.Block(2)->GotoRecord(0, false);
  detail->Fetch(false, false, true);
  // The display still held 20 from record 1, so 10 shows that the internal fetch went to the
  // record although a value was there.
  EXPECT_EQ(detail->AsDouble(), 10);
  // Fails only if the display still passes as fetched with the old 20.
  EXPECT_FALSE(detail->IsFetched() && detail->AsDouble() == 20);
  // Null: NullDouble and no text, unless the display counts null as zero.
  s.Block(2)->GotoRecord(2, true);
  detail->Fetch(false, false, false);
  EXPECT_TRUE(detail->FetchFlags().Contains(F::ffNull));
  EXPECT_FALSE(detail->CanRead());
  // NullDouble is an ordinary number, as a NaN would never compare equal here. Code that takes
  // AsDouble without asking CanRead first would calculate with it.
  EXPECT_EQ(detail->AsDouble(), NullDouble);
  EXPECT_TRUE(detail->AsText().isEmpty());
  // A null amount gives a valid variant holding a null pointer, unlike a cell that does not apply,
  // whose variant is invalid.
  EXPECT_EQ(detail->AsVariant({}).typeId(), QMetaType::Nullptr);
  // The state is weighed when the value is read, not when it is fetched: the same fetched null
  // turns into 0 without another fetch.
  detail->DisplayStates.Include(TSDisplayState::dsNullAsZero);
  EXPECT_TRUE(detail->CanRead());
  EXPECT_EQ(detail->AsDouble(), 0);
  EXPECT_EQ(detail->AsVariant({}), QVariant(0.0));
  // The master and total cells hold the loaded sums.
  EXPECT_EQ(TSDisplayStack::Read(s.Displays[0][1]), 30);
  // 30 from the first master and 2 from the second.
  EXPECT_EQ(TSDisplayStack::Read(s.Displays[0][0]), 32);
}

TEST(DisplayFetchTest, NotApplicableAndVirtualRecords) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  // Without a data cell there is nothing to show, so the block makes a display of kind dkNone that
  // can never be fetched.
  auto* none = static_cast<TSQuantityDisplay*>(detail->CreateQuantityDisplay(nullptr));
  EXPECT_EQ(none->Kind, TSDisplayKind::dkNone);
  EXPECT_TRUE(none->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
  EXPECT_FALSE(none->CanFetch());
  s.Goto({0, 0, 0});
  none->Fetch(false, false, false);
  EXPECT_TRUE(none->AsText().isEmpty());
  EXPECT_FALSE(none->AsVariant({}).isValid());
  // A block on its virtual record: a quantity is null and virtual.
  detail->CurrentRecordIndex = -3;
  // The record index and this flag are set by hand, past GotoRecord, so the displays have to be
  // unfetched explicitly or they would keep the value of record 0.
  detail->IsVirtualRecord = true;
  detail->UnfetchDisplays();
  s.Displays[0][2]->Fetch(false, false, false);
  // The whole set is compared, so any further flag would fail too.
  EXPECT_EQ(s.Displays[0][2]->FetchFlags(), (TSFetchFlags{F::ffNull, F::ffVirtual}));
  // A pack row without a pack is undefined; with one, the pack's computed value.
  s.Displays[0][2]->Fetch(true, false, true);
  EXPECT_TRUE(s.Displays[0][2]->FetchFlags().Contains(F::ffUndefined));
  TSPack pack;
  // The pack's row cache is given a value and cleared flags, which makes it readable. The fetch
  // for a pack row takes this 77 and ignores the block's record.
  pack.RowFetchCache->Buffer = 77;
  pack.RowFetchCache->FetchFlags.Clear();
  s.Displays[0][2]->Fetcher->SetPack(&pack);
  s.Displays[0][2]->Fetch(true, false, true);
  EXPECT_EQ(s.Displays[0][2]->AsDouble(), 77);
}

TEST(DisplayFetchTest, ComparesOfMainAgainstSecondary) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  // Adds two displays at the end of the block, the absolute compare first and the percentage after
  // it. The lookups by position below depend on that order.
  detail->CreateCompareDisplays(s.Displays[0][2], s.Displays[1][2], TSSectionKind::sckCompare, 2, 0);
  auto* perc = LastDisplay<TSCompareDisplay>(detail);
  auto* comp = static_cast<TSCompareDisplay*>(BlockDisplay(detail, detail->Displays.size() - 2));
  ASSERT_EQ(comp->Kind, TSDisplayKind::dkComp);
  ASSERT_EQ(perc->Kind, TSDisplayKind::dkCompPerc);
  // Both states asked: only the absolute compare is visible and fetched by default.
  EXPECT_TRUE(comp->DisplayStates.Contains(TSDisplayState::dsDefaultVisible));
  EXPECT_FALSE(perc->DisplayStates.Contains(TSDisplayState::dsDefaultVisible));
  // The compare belongs to the season of what it is compared with, not to that of its main
  // display.
  EXPECT_EQ(perc->GetSeasonId(), s.Displays[1][2]->GetSeasonId());
  // The percentage is not visible by default, so its fetcher has to be asked for before it can be
  // read.
  perc->AcquireFetcher();
  const struct {
    int Record;
    double Comp, Perc;
  } cases[] = {
      {0, 6, 2.5},    // 10 against 4
      {1, 20, Null},  // against 0: blank, never an infinity
      {2, Null, Null},  // null main
      {3, Null, Null},  // null secondary
      {4, -5, Null},  // non-positive main
  };
  for (const auto& c : cases) {
    // The master has to be the parent of the detail record: records 0 to 2 go with master 0,
    // records 3 and 4 with master 1.
    s.Goto({0, c.Record < 3 ? 0 : 1, c.Record});
    const double comp_ = TSDisplayStack::Read(comp), perc_ = TSDisplayStack::Read(perc);
    // A blank is read as NaN, which equals nothing, not even itself, so blanks are tested apart
    // from numbers.
    EXPECT_TRUE(std::isnan(c.Comp) ? std::isnan(comp_) : comp_ == c.Comp) << c.Record << " " << comp_;
    EXPECT_TRUE(std::isnan(c.Perc) ? std::isnan(perc_) : perc_ == c.Perc) << c.Record << " " << perc_;
  }
  s.Goto({0, 0, 1});
  perc->Fetch(false, false, false);
  // 20 against 0 has both operands, so it is not null; the dummy flag is what marks the ratio as
  // blank, and its variant is invalid.
  EXPECT_TRUE(perc->FetchFlags().Contains(F::ffDummy));
  EXPECT_FALSE(perc->AsVariant({}).isValid());
}

// A ratio replaces an operand of zero or less by 1e-9 and marks the result as dummy, so 50 against
// 0 gives 50e9 and never an infinity. A delta is (A - B) / B, so 30 against 20 gives 0.5. Between
// equal operands it is 0 and unmarked, even for 0 against 0.
TEST(DisplayFetchTest, RatiosMarkNonPositiveOperands) {
  TSDisplayStack s = ThreeSums();
  // The display needs neither kind nor operands, since CalcRatio is called directly with the
  // numbers.
  auto* display = new TSCompareDisplay(s.Block(2));
  display->CreateFetcher();
  auto* fetcher = static_cast<TSCompareFetcher*>(display->Fetcher.get());
  const struct {
    double A, B;
    bool Delta;
    double Value;
    bool Dummy;
  } cases[] = {
      {50, 25, false, 2, false},   {50, 0, false, 50e9, true},  {0, 25, false, 1e-9 / 25, true},
      {-1, -1, false, 1, true},    {30, 20, true, 0.5, false},  {0, 0, true, 0, false},
      {20, 20, true, 0, false},    {5, 0, true, (5 - 1e-9) / 1e-9, true},
  };
  for (const auto& c : cases) {
    display->DisplayFlags.Set(TSDisplayFlag::dfCompareDelta, c.Delta);
    // A dummy mark left by the previous case would otherwise be taken for this one's.
    fetcher->FetchFlags.Clear();
    fetcher->CalcRatio(c.A, c.B);
    EXPECT_DOUBLE_EQ(fetcher->Buffer, c.Value) << c.A << " " << c.B;
    EXPECT_EQ(fetcher->FetchFlags.Contains(F::ffDummy), c.Dummy) << c.A << " " << c.B;
  }
}

namespace {

// A compare fetcher that counts its calls: the display runs it only when its own reading
// of two plain operands does not apply.
class TSCountedCompareFetcher : public TSCompareFetcher {
 public:
  using TSCompareFetcher::TSCompareFetcher;
  // Counts before handing on, so internal fetches are counted as well. Tests have to compare the
  // count before and after a read rather than look at its absolute value.
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override {
    ++Calls;
    TSCompareFetcher::Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
  }
  int Calls = 0;
};

// Writes a value (NaN: the null bit) into a detail record's cell of a measure, as a new
// load of the block would leave it.
void WriteDetailCell(TSDisplayStack& AStack, int AMeasure, int ARecord, double AValue) {
  TSDataBlock* block = AStack.Block(2);
  // Index 2 picks the measure's cell in the detail block, matching the block taken above.
  const TSDataCell* cell = AStack.Measures[std::size_t(AMeasure)].Cells[2];
  quint8* record = block->GetRecordAddress(ARecord);
  // Only the null bit is set; the old number stays in the record, and readers have to look at the
  // bit first.
  if (std::isnan(AValue)) return TSDataBlock::PutBit(record, block->IsNullOffset, cell->Id);
  // Copied byte by byte because the record is a plain byte buffer whose offsets need not be
  // aligned for a double.
  std::memcpy(record + cell->Offset, &AValue, sizeof AValue);
  // Null bits are packed eight to a byte: cell id 10 lies in byte 1, bit 2, so that byte is masked
  // with 0xFB. Without this a cell that was null would stay null despite its new value.
  record[block->IsNullOffset + (cell->Id >> 3)] &= quint8(~(1u << (cell->Id & 7)));
}

}  // namespace

// The compare display has two ways to its value: it reads two plain operands itself, or lets its
// fetcher weigh their fetches. Both must give the same value and flags, whatever has changed since
// the last read. This test changes one thing at a time and checks which way was taken.
TEST(DisplayFetchTest, ComparesReadPlainOperandsAsTheirFetchersWould) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  // Built by hand rather than through CreateCompareDisplays, so that the counting fetcher can be
  // put in place of the usual one.
  auto* comp = new TSCompareDisplay(detail);
  comp->Kind = TSDisplayKind::dkComp;
  comp->MainDisplay = s.Displays[0][2];
  comp->SecondaryDisplay = s.Displays[1][2];
  comp->Fetcher = std::make_unique<TSCountedCompareFetcher>(comp);
  auto* fetcher = static_cast<TSCountedCompareFetcher*>(comp->Fetcher.get());
  // Gives a display a new plain fetcher on the detail cell of any measure. This changes what the
  // display reads without changing the display itself, which a compare that remembers its operands
  // has to notice.
  const auto plainFetcher = [&](TSQuantityDisplay* ADisplay, int AMeasure) {
    const auto cell = s.Measures[std::size_t(AMeasure)].Cells[2];
    ADisplay->Fetcher = std::make_unique<TSQuantityDataCellFetcher>(ADisplay, cell);
  };
  // Each step changes something, then reads record Record of the detail block (masters:
  // records 0-2 under the first, 3-4 under the second). Plain: the display reads the
  // operands itself; otherwise its fetcher weighs their fetches.
  const struct {
    const char* Step;
    // Changes add up: each step starts from what the earlier ones left behind, so steps can't be
    // reordered or removed on their own.
    std::function<void()> Change;
    int Record;
    // Whether the count of fetcher calls must stay the same during the read.
    bool Plain;
    std::optional<double> Value;  // none: whatever the fetcher makes of it
  } steps[] = {
      {"first record", [] {}, 0, true, 10 - 4},
      {"operands of the next record", [] {}, 1, true, 20 - 0},
      {"null main", [] {}, 2, false, Null},
      {"another master, null secondary", [] {}, 3, false, Null},
      {"another master, plain", [] {}, 4, true, -3 - 2},
      {"record rewritten", [&] { WriteDetailCell(s, 0, 4, 7.5); }, 4, true, 7.5 - 2},
      {"main made null in place", [&] { WriteDetailCell(s, 0, 4, Null); }, 4, false, Null},
      {"main back", [&] { WriteDetailCell(s, 0, 4, 1); }, 4, true, 1 - 2},
      {"not finite", [&] { WriteDetailCell(s, 0, 4, std::numeric_limits<double>::infinity()); }, 4, true, Null},
      {"another secondary", [&] { comp->SecondaryDisplay = s.Displays[2][2]; }, 1, true, 20 - 2},
      {"secondary not available",
       [&] { s.Displays[2][2]->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable); }, 1, false, std::nullopt},
      {"secondary available", [&] { s.Displays[2][2]->DisplayFlags.Exclude(TSDisplayFlag::dfNotAvailable); }, 0, true,
       10 - 1},
      {"main without a fetcher", [&] { s.Displays[0][2]->Fetcher.reset(); }, 0, false, Null},
      {"main reads the third measure", [&] { plainFetcher(s.Displays[0][2], 2); }, 0, true, 1 - 1},
      {"main reads the first again", [&] { plainFetcher(s.Displays[0][2], 0); }, 0, true, 10 - 1},
      {"null main read as zero",
       [&] {
         // The null bit of record 2 is still set, so the operand is not plain and the fetcher has
         // to apply the state: 0 - 6 gives -6.
         s.Displays[0][2]->DisplayStates.Include(TSDisplayState::dsNullAsZero);
         comp->SecondaryDisplay = s.Displays[1][2];
       },
       2, false, 0 - 6},
      {"a ratio", [&] { comp->Kind = TSDisplayKind::dkCompPerc; }, 0, true, 10.0 / 4},
      {"a ratio against zero: blank", [] {}, 1, true, Null},
      {"a ratio of a null main read as zero", [] {}, 2, false, Null},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.Step);
    // The change comes before the move, so that the read after the move sees it.
    step.Change();
    s.Goto({0, step.Record < 3 ? 0 : 1, step.Record});
    const int calls = fetcher->Calls;
    const double value = TSDisplayStack::Read(comp);
    // Flags and value are kept now, because the direct fetch below overwrites them.
    const TSFetchFlags flags = comp->FetchFlags();
    const double asDouble = comp->AsDouble();
    // An unchanged count means that the display did not use its fetcher. The count is checked
    // before the direct fetch below, which adds one itself.
    EXPECT_EQ(fetcher->Calls == calls, step.Plain);
    if (step.Value) EXPECT_TRUE(std::isnan(*step.Value) ? std::isnan(value) : value == *step.Value) << value;
    // The fetcher's own compare of the operands' fetches gives the same.
    fetcher->FetchFlags.Clear();
    // Runs the fetcher past the display's own choice; the display then answers from the fetcher's
    // result, which the two lines below compare with what was kept.
    fetcher->Fetch(false, false, true);
    EXPECT_EQ(comp->FetchFlags(), flags);
    EXPECT_EQ(comp->AsDouble(), asDouble);
  }
}

TEST(DisplayFetchTest, GroupListsAggregateTheirMembers) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* master = s.Block(1);
  const auto group = [&](TSAggregationKind AKind, std::vector<TSDisplay*> AMembers) {
    // Created without a sheet, on the master block. Creation already supplies the group list
    // fetcher, so its members can be set at once.
    auto* d = static_cast<TSSheetDisplay*>(master->CreateSheetDisplay(nullptr, TSDisplayKind::dkGroupList));
    d->SetAggregationKind(AKind);
    static_cast<TSGroupListFetcher*>(d->Fetcher.get())->ValueDisplays = std::move(AMembers);
    return d;
  };
  std::vector<TSDisplay*> members = {s.Displays[0][1], s.Displays[1][1], s.Displays[2][1]};
  // A group aggregates by its members' kind (a time group's members are one measure).
  const auto read = [&](TSSheetDisplay* AGroup, int AMaster) {
    // The four groups share the same members, so their kind is set anew for each read.
    for (TSDisplay* m : members) m->SetAggregationKind(AGroup->GetAggregationKind());
    s.Goto({0, AMaster});
    // A group keeps values by record, and one kept from an earlier read would hide a wrong result.
    AGroup->Fetcher->ClearCache();
    return TSDisplayStack::Read(AGroup);
  };
  auto* sum = group(TSAggregationKind::dakSum, members);
  auto* max = group(TSAggregationKind::dakMax, members);
  auto* min = group(TSAggregationKind::dakMin, members);
  auto* copy = group(TSAggregationKind::dakCopy, members);
  // 30 + 10 + 6.
  EXPECT_EQ(read(sum, 0), 46);
  EXPECT_EQ(read(max, 0), 30);
  EXPECT_EQ(read(min, 0), 6);
  EXPECT_EQ(read(copy, 0), 6);
  // Master 2: members 2, 2 and -9.
  EXPECT_EQ(read(sum, 1), -5);
  EXPECT_EQ(read(min, 1), -9);
  // The cached value is reused on returning to a record.
  for (TSDisplay* m : members) m->SetAggregationKind(TSAggregationKind::dakSum);
  // From here on values are read without clearing the cache, unlike in the lambda above.
  s.Goto({0, 0});
  EXPECT_EQ(TSDisplayStack::Read(sum), 46);
  s.Goto({0, 1});
  EXPECT_EQ(TSDisplayStack::Read(sum), -5);
  s.Goto({0, 0});
  // Without its last member the group would add up to 30 + 10 = 40, so 46 can only be the kept
  // value. Code that changes the members of a group has to clear its cache.
  static_cast<TSGroupListFetcher*>(sum->Fetcher.get())->ValueDisplays.pop_back();
  EXPECT_EQ(TSDisplayStack::Read(sum), 46);

  // Unique sums: a second member with a value makes the sum undefined.
  TSDisplayStack u({{1, 1, 0, 5, 5}, {1, 2, 0, 5, 0}}, {TSFunctionKind::fkSum, TSFunctionKind::fkSum, TSFunctionKind::fkSum});
  TSDataBlock* detail = u.Block(2);
  auto* unique = static_cast<TSSheetDisplay*>(detail->CreateSheetDisplay(nullptr, TSDisplayKind::dkGroupList));
  unique->SetAggregationKind(TSAggregationKind::dakSumUnique);
  static_cast<TSGroupListFetcher*>(unique->Fetcher.get())->ValueDisplays = {u.Displays[0][2], u.Displays[1][2],
                                                                            u.Displays[2][2]};
  for (auto* d : {u.Displays[0][2], u.Displays[1][2], u.Displays[2][2]}) d->SetAggregationKind(TSAggregationKind::dakSumUnique);
  u.Goto({0, 0, 0});
  // The second and third members both hold 5 in this record; two values are undefined even when
  // they are equal.
  EXPECT_TRUE(std::isnan(TSDisplayStack::Read(unique)));
  EXPECT_TRUE(unique->FetchFlags().Contains(F::ffUndefined));
  u.Goto({0, 0, 1});
  // The members are 0, 5 and 0. Zeros don't count as values, so the 5 stands alone.
  EXPECT_EQ(TSDisplayStack::Read(unique), 5);
}

TEST(DisplayFetchTest, GroupAveragesWeighByFrequencyAndNeverDivideByZeroWeight) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  auto* average = static_cast<TSSheetDisplay*>(detail->CreateSheetDisplay(nullptr, TSDisplayKind::dkGroupList));
  average->SetAggregationKind(TSAggregationKind::dakAvg);
  // Members averaging over weights read from other displays: 10 weighted 4, 1 weighted 6.
  s.Displays[0][2]->SetAggregationKind(TSAggregationKind::dakAvg);
  s.Displays[2][2]->SetAggregationKind(TSAggregationKind::dakAvg);
  // Both members take their weight from the second measure, which is 4 in record 0 and 0 in record
  // 1.
  s.Displays[0][2]->Fetcher->SetFrequencyDisplay(s.Displays[1][2]);
  s.Displays[2][2]->Fetcher->SetFrequencyDisplay(s.Displays[1][2]);
  static_cast<TSGroupListFetcher*>(average->Fetcher.get())->ValueDisplays = {s.Displays[0][2], s.Displays[2][2]};
  s.Goto({0, 0, 0});
  // 44 / 8 = 5.5; with equal weights this is also the plain mean of 10 and 1.
  EXPECT_DOUBLE_EQ(TSDisplayStack::Read(average), (10 * 4 + 1 * 4) / 8.0);
  // Record 1 weighs both members 0: no average at all.
  s.Goto({0, 0, 1});
  // The weights add up to 0, so the division is not made and the result is marked undefined.
  EXPECT_TRUE(std::isnan(TSDisplayStack::Read(average)));
  EXPECT_TRUE(average->FetchFlags().Contains(F::ffUndefined));
  EXPECT_EQ(average->AsDouble(), NullDouble);
}

TEST(DisplayFetchTest, LowerAggregationsWalkTheChildRecords) {
  TSDisplayStack s = ThreeSums();
  // Makes a calculated display without a formula: it aggregates the child display of the block
  // below. The kind and the child are set before the parser is initialised, and the null parser
  // says that there is no expression to evaluate.
  const auto lower = [&](int ABlock, TSAggregationKind AKind, TSDisplay* AChild) {
    auto* d = static_cast<TSQuantityDisplay*>(s.Block(ABlock)->CreateQuantityDisplay(TSDisplayKind::dkCalc));
    d->SetAggregationKind(AKind);
    d->SetChildDisplay(AChild);
    d->Fetcher->GetFetcherParser()->InitParser(nullptr);
    return d;
  };
  auto* avgMaster = lower(1, TSAggregationKind::dakAvg, s.Displays[0][2]);
  // Aggregates the masters' averages, not the details, so it depends on the frequency each of
  // those averages keeps.
  auto* avgTotal = lower(0, TSAggregationKind::dakAvg, avgMaster);
  auto* sumMaster = lower(1, TSAggregationKind::dakSum, s.Displays[0][2]);
  auto* maxMaster = lower(1, TSAggregationKind::dakMax, s.Displays[2][2]);
  auto* minMaster = lower(1, TSAggregationKind::dakMin, s.Displays[2][2]);
  s.Goto({0, 0});
  EXPECT_EQ(TSDisplayStack::Read(avgMaster), 15);  // 10 and 20, the null not counted
  // The number of values the average was taken over; the total uses it as the master's weight.
  EXPECT_EQ(avgMaster->Fetcher->GetFetcherParser()->Frequency(0), 2);
  EXPECT_EQ(TSDisplayStack::Read(sumMaster), 30);
  // The third measure has 1, 2 and 3 under the first master.
  EXPECT_EQ(TSDisplayStack::Read(minMaster), 1);
  s.Goto({0, 1});
  // The larger of -7 and -2. A maximum that started from 0 would wrongly stay at 0.
  EXPECT_EQ(TSDisplayStack::Read(maxMaster), -2);  // all negative
  // The total weighs each master's average by the values it was taken over.
  s.Goto({0});
  // Master 2 averages 5 and -3 to 1, so the result is 32 / 4 = 8, the average of the four detail
  // values that are not null.
  EXPECT_DOUBLE_EQ(TSDisplayStack::Read(avgTotal), (15 * 2 + 1 * 2) / 4.0);
  // The walk leaves the child block where it was.
  s.Goto({0, 1, 4});
  // An internal fetch makes the walk over the children happen now, while the detail block stands
  // on its last record.
  avgMaster->Fetch(false, false, true);
  // Other displays read from the same block, so a walk that left it elsewhere would change what
  // they show.
  EXPECT_EQ(s.Block(2)->CurrentRecordIndex, 4);
}

TEST(DisplayFetchTest, StatisticsOfAMeasure) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* master = s.Block(1);
  TSQuantityDisplay* main = s.Displays[0][1];
  master->CreateStatDisplays(main);
  // Summable with both compares: every statistic kind exists.
  int count = 0;
  for (std::size_t i = 0; i < master->Displays.size(); ++i)
    if (auto* st = dynamic_cast<TSStatDisplay*>(BlockDisplay(master, i)); st && st->MainDisplay == main) ++count;
  // Counts the statistic kinds created for one display; adding a kind for summable measures
  // changes this number.
  EXPECT_EQ(count, 23);
  TSStatDisplay* perc = FindStat(master, TSDisplayKind::dkPerc, main);
  TSStatDisplay* countStat = FindStat(master, TSDisplayKind::dkCount, main);
  TSStatDisplay* avg = FindStat(master, TSDisplayKind::dkAvg, main);
  TSStatDisplay* max = FindStat(master, TSDisplayKind::dkMax, main);
  TSStatDisplay* min = FindStat(master, TSDisplayKind::dkMin, main);
  TSStatDisplay* dev = FindStat(master, TSDisplayKind::dkDev, main);
  TSStatDisplay* cumPerc = FindStat(master, TSDisplayKind::dkCumPerc, main);
  // Stops here if one is missing, since the lines below use the pointers without checking.
  ASSERT_TRUE(perc && countStat && avg && max && min && dev && cumPerc);
  // Partners as the sheet links them.
  perc->SumDisplay = s.Displays[0][0];
  countStat->SetAggregatedDisplay(s.Displays[0][2]);
  // An average divides its sum display by its aggregated display, here 30 by the count of 2. The
  // count is therefore linked to the detail cells, and the average to the count.
  avg->SumDisplay = main;
  avg->SetAggregatedDisplay(countStat);
  max->SetAggregatedDisplay(s.Displays[0][2]);
  min->SetAggregatedDisplay(s.Displays[0][2]);
  // The deviation is taken from this partner: 30 against the total of 32 gives -2.
  dev->SetAggregatedDisplay(s.Displays[0][0]);
  cumPerc->SumDisplay = main;
  // Fetchers are asked for once the partners are linked.
  for (TSStatDisplay* st : {perc, countStat, avg, max, min, dev, cumPerc}) st->AcquireFetcher();
  s.Goto({0, 0});
  EXPECT_DOUBLE_EQ(TSDisplayStack::Read(perc), 30.0 / 32);
  // The first master has three details, but the null one is not counted.
  EXPECT_EQ(TSDisplayStack::Read(countStat), 2);
  EXPECT_EQ(TSDisplayStack::Read(avg), 15);
  EXPECT_EQ(TSDisplayStack::Read(max), 20);
  EXPECT_EQ(TSDisplayStack::Read(min), 10);
  EXPECT_EQ(TSDisplayStack::Read(dev), 30 - 32);
  EXPECT_EQ(TSDisplayStack::Read(cumPerc), 1);  // no group above the row
  s.Goto({0, 1});
  // The details of the second master are 5 and -3.
  EXPECT_EQ(TSDisplayStack::Read(max), 5);
  EXPECT_EQ(TSDisplayStack::Read(min), -3);
  // A total of 0 gives no percentage and a count of 0 no average: undefined, not infinite.
  perc->SumDisplay = s.Displays[1][2];
  s.Goto({0, 0, 1});
  // The second measure is 0 in detail record 1, so the percentage would be 30 / 0.
  EXPECT_TRUE(std::isnan(TSDisplayStack::Read(perc)));
  EXPECT_TRUE(perc->FetchFlags().Contains(F::ffUndefined));
  countStat->SetAggregatedDisplay(s.Displays[1][2]);  // null in master 2's first detail only
  // The average now takes its count straight from that detail cell, whose value is 0 in record 1.
  avg->SetAggregatedDisplay(s.Displays[1][2]);
  s.Goto({0, 0, 1});
  EXPECT_TRUE(std::isnan(TSDisplayStack::Read(avg)));
  // Statistics not applicable where their partners cannot exist.
  EXPECT_TRUE(FindStat(s.Block(0), TSDisplayKind::dkPerc, nullptr) == nullptr);
  s.Block(0)->CreateStatDisplays(s.Displays[0][0]);
  // The display exists in the total block but does not apply: there is no block above whose sum it
  // could be a share of.
  EXPECT_TRUE(FindStat(s.Block(0), TSDisplayKind::dkPerc, s.Displays[0][0])
                  ->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
  s.Block(2)->CreateStatDisplays(s.Displays[0][2]);
  // The details are the lowest block, so there are no records beneath them to average.
  EXPECT_TRUE(FindStat(s.Block(2), TSDisplayKind::dkAvg, s.Displays[0][2])
                  ->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
}

TEST(DisplayFetchTest, StatisticsOfProgressiveValues) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  TSQuantityDisplay* main = s.Displays[0][2];
  detail->CreateStatDisplays(main);
  TSProgressiveFetchCache here, next;
  // The next row's increment is reached through this link; the statistics do not move the block to
  // find it.
  here.NextProgressiveFetchCache = &next;
  // From here on the statistics take the row's values from these caches: the 30 set below counts,
  // not the 10 of the record.
  main->ProgressiveFetchCache = &here;
  here.MainFetchCache->Buffer = 30;
  here.MainFetchCache->FetchFlags.Clear();
  here.IncrementFetchCache->Buffer = 10;  // 20 before
  here.IncrementFetchCache->FetchFlags.Clear();
  here.CumulativeFetchCache->Buffer = 60;
  here.CumulativeFetchCache->FetchFlags.Clear();
  next.IncrementFetchCache->Buffer = 5;
  next.IncrementFetchCache->FetchFlags.Clear();
  // The row before had 30 - 10 = 20, so the percentage against it is 30 / 20. The next row has 30
  // + 5 = 35, so the increment towards it is -5 and the percentage 30 / 35. The running total of
  // 60 is divided by the sum display's 32.
  const struct {
    TSDisplayKind Kind;
    double Value;
  } cases[] = {{TSDisplayKind::dkIncPrev, 10},   {TSDisplayKind::dkIncPrevPerc, 1.5},
               {TSDisplayKind::dkIncNext, -5},   {TSDisplayKind::dkIncNextPerc, 30.0 / 35},
               {TSDisplayKind::dkCum, 60},       {TSDisplayKind::dkCumPerc, 60.0 / 32}};
  s.Goto({0, 0, 0});
  for (const auto& c : cases) {
    TSStatDisplay* st = FindStat(detail, c.Kind, main);
    ASSERT_NE(st, nullptr);
    st->SumDisplay = s.Displays[0][0];
    st->AcquireFetcher();
    EXPECT_DOUBLE_EQ(TSDisplayStack::Read(st), c.Value) << EnumNameView(c.Kind);
    // Progressive values depend on the order of the rows, so sorting the rows by them would change
    // the values being sorted.
    EXPECT_FALSE(st->CanSort());
  }
  // The last row has no next row: its next increment is undefined.
  here.NextProgressiveFetchCache = nullptr;
  TSStatDisplay* incNext = FindStat(detail, TSDisplayKind::dkIncNext, main);
  // The block has not moved, so an internal fetch is needed to read again with the link gone.
  incNext->Fetch(false, false, true);
  EXPECT_TRUE(incNext->FetchFlags().Contains(F::ffUndefined));
  // The caches are locals destroyed before the stack, so the display must let go of them first.
  main->ProgressiveFetchCache = nullptr;
}

// A period without sales: every amount is null. The running total and its share show no
// value in every row and in the total, which starts its own run.
TEST(DisplayFetchTest, RunningSharesOfNoValueAreNoValue) {
  TSDisplayStack s({{1, 1, Null}, {1, 2, Null}, {2, 1, Null}}, {TSFunctionKind::fkSum});
  ASSERT_TRUE(s.Loaded);
  // Goes through the total, the masters and the details, as each level finds its sum display
  // differently.
  for (int b = 0; b < 3; ++b) {
    SCOPED_TRACE(b);
    TSDataBlock* block = s.Block(b);
    TSQuantityDisplay* main = s.Displays[0][std::size_t(b)];
    block->CreateStatDisplays(main);
    for (TSDisplayKind kind : {TSDisplayKind::dkCum, TSDisplayKind::dkCumPerc}) {
      TSStatDisplay* st = FindStat(block, kind, main);
      ASSERT_NE(st, nullptr) << EnumNameView(kind);
      // The total's run is its own; a row's run is within its parent.
      st->SumDisplay = b == 0 ? main : s.Displays[0][std::size_t(b - 1)];
      st->AcquireFetcher();
      // One index for each block from the total down to this one: for the details {0, 0, 0}.
      s.Goto(std::vector<int>(std::size_t(b + 1), 0));
      st->Fetch(false, false, false);
      EXPECT_TRUE(st->FetchFlags().Contains(F::ffNull)) << EnumNameView(kind);
      // Null against null must not come out as a full share.
      EXPECT_NE(st->AsDouble(), 1) << EnumNameView(kind);
    }
  }
}

TEST(DisplayFetchTest, SystemCountsAndCounters) {
  TSDisplayStack s = ThreeSums();
  std::vector<TSSystemDisplay*> system;
  for (int b = 0; b < 3; ++b) {
    TSDataBlock* block = s.Block(b);
    // Each block gets a display of each system kind, so the lookup by block and kind below never
    // returns null.
    for (TSSystemDisplayKind k : EnumValues<TSSystemDisplayKind>()) {
      auto* d = new TSSystemDisplay(block, k);
      d->AcquireFetcher();
    }
    // Added last in its block, which is what lets LastDisplay find it further down.
    auto* counter = new TSCounterDisplay(block);
    counter->AcquireFetcher();
  }
  const auto read = [&](int ABlock, TSSystemDisplayKind AKind) {
    return TSDisplayStack::Read(FindSystemDisplay(s.Block(ABlock), AKind));
  };
  s.Goto({0, 0, 1});
  EXPECT_EQ(read(1, TSSystemDisplayKind::sdkDownRecordCount), 3);
  // Lower counts the detail records at the bottom, while down counts the records one block below:
  // 5 details against 2 masters.
  EXPECT_EQ(read(0, TSSystemDisplayKind::sdkLowerRecordCount), 5);
  EXPECT_EQ(read(0, TSSystemDisplayKind::sdkDownRecordCount), 2);
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkRecordCount), 3);
  // Peers are the detail records under both masters; the record count above stops at the 3 of the
  // current one.
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkPeerRecordCount), 5);
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkItemCount), 1);
  EXPECT_TRUE(std::isnan(read(2, TSSystemDisplayKind::sdkNull)));
  // The counter of a master shows its three detail records.
  EXPECT_EQ(TSDisplayStack::Read(LastDisplay<TSCounterDisplay>(s.Block(1))), 3);
  // With a level: row numbers and counts come from it; a pack row counts the packed rows.
  TSSheet sheet;
  TSLevel& level = *sheet.AddLevel();
  level.LevelTrack->SetDataBlock(s.Block(2));
  TSLevelOption option;
  option.LevelModes.TopModeKind = TSTopModeKind::tmkCount;
  // One row stays on top, and the other two of the first master go into the pack.
  option.LevelModes.TopModeLimit = 1;
  level.LevelOption = &option;
  level.TopMode = true;
  level.Synchronize(true);  // three rows under the first master, one on top and the pack
  // Rows count from 0 here, so this is the pack row, shown below as number 2.
  level.GotoRow(1, false, false);
  s.Block(2)->Level = &level;
  // Linking the level by hand unfetches nothing, and values read without it would otherwise
  // remain.
  s.Block(2)->UnfetchDisplays();
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkRowNumber), 2);
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkDistinctRowNumber), 2);
  // The top row and the pack, not the three records behind them.
  EXPECT_EQ(read(2, TSSystemDisplayKind::sdkRowCount), 2);
  TSDisplay* distinct = FindSystemDisplay(s.Block(2), TSSystemDisplayKind::sdkDistinctRowNumber);
  distinct->Fetch(true, false, true);
  // One top row and two packed ones: on the pack row the number reaches the last row it covers.
  EXPECT_EQ(distinct->AsDouble(), 3);
  TSDisplay* items = FindSystemDisplay(s.Block(2), TSSystemDisplayKind::sdkItemCount);
  items->Fetch(true, false, true);
  // The two records in the pack.
  EXPECT_EQ(items->AsDouble(), 2);
  // The sheet and its level are destroyed before the stack, so the block must not keep pointing at
  // the level.
  s.Block(2)->Level = nullptr;
}

TEST(DisplayFetchTest, FindersKeepTheFirstMatchBeforeAndAfterSorting) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* master = s.Block(1);
  const TSValue* value = s.Values[1].get();
  // A second display of the same identity, then a sheet's display that only its sheet sees.
  auto* twin = static_cast<TSQuantityDisplay*>(master->CreateQuantityDisplay(s.Measures[1].Cells[1]));
  // With the same value it is indistinguishable from the display made before it, so only the order
  // of creation decides which one is found.
  twin->SetValue(s.Values[1].get());
  auto* sheetOnly = static_cast<TSSheetDisplay*>(master->CreateSheetDisplay(reinterpret_cast<TSObject*>(&s), TSDisplayKind::dkCalc));
  sheetOnly->SetValue(s.Values[2].get());
  // The section is what sends this display to the end of the sorted list, and it keeps the
  // searches below from taking it for the ordinary display of the same value.
  sheetOnly->SetSectionId(5);
  const auto find = [&](const TSValue* AValue, const TSSheet* ASheet) {
    return FindQuantityDisplay(master, ASheet, AValue, TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0);
  };
  const auto* sheet = reinterpret_cast<const TSSheet*>(&s);
  // The first pass searches the list as created, the second after sorting; the answers must be the
  // same.
  for (int pass = 0; pass < 2; ++pass) {
    EXPECT_EQ(find(value, nullptr), s.Displays[1][1]) << pass;
    EXPECT_EQ(find(s.Values[2].get(), nullptr), s.Displays[2][1]) << pass;
    EXPECT_EQ(find(s.Values[2].get(), sheet), s.Displays[2][1]) << pass;
    // No statistics have been created on the masters yet, so a search by their kind finds nothing.
    EXPECT_EQ(FindDisplay(master, nullptr, value, TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0,
                          TSDisplayKind::dkPerc),
              nullptr);
    SortDisplays(master);
  }
  // Sorted by band, season, interval, section and slice, then by creation.
  for (std::size_t i = 1; i < master->Displays.size(); ++i)
    EXPECT_LT(CompareDisplays(BlockDisplay(master, i - 1), BlockDisplay(master, i)), 0);
  EXPECT_EQ(BlockDisplay(master, master->Displays.size() - 1), sheetOnly);
  // A display added after sorting is found too.
  master->CreateStatDisplays(s.Displays[0][1]);
  // The list was sorted before the statistics were added, so the search must not rely on the order
  // of the whole list.
  EXPECT_NE(FindDisplay(master, nullptr, s.Values[0].get(), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0,
                        TSDisplayKind::dkPerc),
            nullptr);
  // The option displays find their child and parent by kind.
  s.Block(2)->CreateStatDisplays(s.Displays[0][2]);
  TSStatDisplay* perc = FindStat(master, TSDisplayKind::dkPerc, s.Displays[0][1]);
  // The percentage on the masters is paired with the percentage of the same measure on the
  // details, not with its main display.
  EXPECT_EQ(perc->GetChildDisplay(), FindStat(s.Block(2), TSDisplayKind::dkPerc, s.Displays[0][2]));
}

TEST(DisplayFetchTest, KindMappings) {
  // The two mappings are not interchangeable: dkMaxLower has the depth of the details but the
  // level kind llkLower, while dkCountDetail gives detail in both.
  const struct {
    TSDisplayKind Kind;
    TSAggregationDepthKind Depth;
    TSLowerLevelKind Lower;
  } cases[] = {
      {TSDisplayKind::dkAvg, TSAggregationDepthKind::adkDown, TSLowerLevelKind::llkDown},
      {TSDisplayKind::dkCountDetail, TSAggregationDepthKind::adkDetail, TSLowerLevelKind::llkDetail},
      {TSDisplayKind::dkMaxLower, TSAggregationDepthKind::adkDetail, TSLowerLevelKind::llkLower},
      {TSDisplayKind::dkMin, TSAggregationDepthKind::adkDown, TSLowerLevelKind::llkDown},
      {TSDisplayKind::dkPerc, TSAggregationDepthKind::adkNone, TSLowerLevelKind::llkNone},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DisplayKindToAggregationDepthKind(c.Kind), c.Depth) << EnumNameView(c.Kind);
    EXPECT_EQ(DisplayKindToLowerLevelKind(c.Kind), c.Lower) << EnumNameView(c.Kind);
  }
}

TEST(DisplayFetchTest, DataCellDisplaysShareTheCellsPiles) {
  // Installs the factory through which blocks make their displays; it has to be there before a
  // block is asked for one.
  InstallDisplays();
  {
    TSTestLevel master(TSDataType::dtInteger), detail(TSDataType::dtInteger);
    TSDataEngine engine;
    TSStackBuilder builder(engine, {&master, &detail}, true);
    TSDataBlock* detailBlock = builder.Stack->DataBlock(2);
    // A distinct count can't be added up from lower results, so this measure needs the piles that
    // a sum would do without.
    TSBuiltMeasure& distinct = builder.AddMeasure(TSFunctionKind::fkCountDistinct, detailBlock);
    for (TSDataCell* cell : distinct.Cells) {
      auto* d = static_cast<TSDisplay*>(cell->DataBlock->CreateQuantityDisplay(cell));
      // The display shows the cell's pile; the cell keeps owning it.
      EXPECT_EQ(d->Fetcher->GetModelPile(), cell->ModelPile());
    }
  }
  // The factory is withdrawn only after the inner scope has destroyed the builder and the displays
  // made through it.
  SetDataBlockDisplayFactory(nullptr);
}

TEST(DisplayFetchTest, RowCalculationsReadTheirOperandDisplays) {
  TSDisplayStack s = ThreeSums();
  TSDataBlock* detail = s.Block(2);
  // Binds the names in the formula to the values of the three measures and makes a display that
  // evaluates it row by row. The parser is passed in by reference because the display goes on
  // using it after this returns.
  const auto calc = [&](QString AExpression, TSParser& AParser) {
    TSParserError error;
    TSList levels(false);
    EXPECT_TRUE(AParser.BindFormula(AExpression,
                                    {{u"A"_qs, s.Values[0].get()}, {u"B"_qs, s.Values[1].get()}, {u"C"_qs, s.Values[2].get()}},
                                    levels, error))
        << error.Text.toStdString();
    auto* d = static_cast<TSQuantityDisplay*>(detail->CreateQuantityDisplay(TSDisplayKind::dkCalc));
    d->SetAggregationKind(TSAggregationKind::dakCalc);
    // Set before the parser is initialised, which is when the operands can take it away again.
    d->DisplayStates.Include(TSDisplayState::dsNullAsZero);
    d->Fetcher->GetFetcherParser()->InitParser(&AParser);
    return d;
  };
  TSParser sumParser, ratioParser;
  auto* sum = calc(u"[A]+[B]*[C]"_qs, sumParser);
  auto* ratio = calc(u"[A]/[B]"_qs, ratioParser);
  // An operand that does not count null as zero keeps the calculation from doing so.
  EXPECT_FALSE(sum->DisplayStates.Contains(TSDisplayState::dsNullAsZero));
  EXPECT_FALSE(sum->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
  // Record 0 gives 10 + 4 * 1 = 14 and 10 / 4; record 4 gives -3 + 2 * -2 = -7 and -3 / 2 = -1.5.
  // Unlike a percentage compare, a formula does not blank a ratio with a negative operand.
  // Dividing 20 by 0 and calculating with a null both give a blank.
  const struct {
    int Record;
    double Sum, Ratio;
  } cases[] = {{0, 14, 2.5}, {1, 20, Null}, {2, Null, Null}, {4, -7, -1.5}};
  for (const auto& c : cases) {
    s.Goto({0, c.Record < 3 ? 0 : 1, c.Record});
    const double got = TSDisplayStack::Read(sum), gotRatio = TSDisplayStack::Read(ratio);
    EXPECT_TRUE(std::isnan(c.Sum) ? std::isnan(got) : got == c.Sum) << c.Record << " " << got;
    EXPECT_TRUE(std::isnan(c.Ratio) ? std::isnan(gotRatio) : gotRatio == c.Ratio) << c.Record << " " << gotRatio;
    // Never an infinity: a division by zero is not readable.
    EXPECT_TRUE(std::isfinite(ratio->AsDouble()));
  }
  // An operand missing at the block makes the calculation not applicable.
  TSParser missing;
  TSParserError error;
  TSList levels(false);
  QString text = u"[A]+[X]"_qs;
  // A value that no display in the stack carries.
  TSTestQuantityValue other(TSValueStates{});
  // Binding succeeds, as it checks the formula against the names and not against a block; the
  // missing operand only shows when the display's parser is initialised.
  ASSERT_TRUE(missing.BindFormula(text, {{u"A"_qs, s.Values[0].get()}, {u"X"_qs, &other}}, levels, error));
  auto* d = static_cast<TSQuantityDisplay*>(detail->CreateQuantityDisplay(TSDisplayKind::dkCalc));
  d->SetAggregationKind(TSAggregationKind::dakCalc);
  d->Fetcher->GetFetcherParser()->InitParser(&missing);
  EXPECT_TRUE(d->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
}
