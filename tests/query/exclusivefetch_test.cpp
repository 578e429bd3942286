// Fetches that aggregate in piles: calculations exclusive over a lower level (the formula
// per key of that level, then aggregated), group lists on a pack pivot, and which piles a
// percentage compares for sharing on pack rows and pack pivots.
#include <gtest/gtest.h>

#include "displayfixture.h"
#include "query/fetcherparser.h"
#include "repository/entityparser.h"
#include "repository/measure.h"

using namespace ulmaro::test;

namespace {

using F = TSFetchFlag;

// A calculated quantity whose value is exclusive over a level entity.
class TSExclusiveTestValue : public TSTestQuantityValue {
 public:
  TSExclusiveTestValue(TSLevelEntity* ALevelEntity, TSAggregationKind AAggregationKind)
      : TSTestQuantityValue(TSValueStates{}) {
    FParams.LevelEntity = ALevelEntity;
    FParams.AggregationKind = AAggregationKind;
  }
  bool GetExclusive() const override { return true; }
  TSExclusiveParams* GetExclusiveParams() const override { return &FParams; }

 private:
  mutable TSExclusiveParams FParams;
};

// [A]/[B] exclusive over the details: the ratio of every detail, aggregated at the masters
// and the total, beside the ratio of the sums that a row calculation would give.
struct TSExclusiveRatio {
  // ADetailFormula: the detail's own parser of another text (the same formula otherwise).
  TSExclusiveRatio(const std::vector<std::vector<double>>& ARows, TSAggregationKind AKind,
                   const QString& AFormula = u"[A]/[B]"_qs, const QString& ADetailFormula = {})
      : Stack(ARows, {TSFunctionKind::fkSum, TSFunctionKind::fkSum}), Value(&Stack.Detail, AKind) {
    const auto bind = [&](TSParser& AParser, const QString& AText) {
      TSParserError error;
      TSList levels(false);
      QString text = AText;
      EXPECT_TRUE(AParser.BindFormula(text, {{u"A"_qs, Stack.Values[0].get()}, {u"B"_qs, Stack.Values[1].get()}},
                                      levels, error))
          << error.Text.toStdString();
    };
    bind(Parser, AFormula);
    if (!ADetailFormula.isEmpty()) bind(DetailParser, ADetailFormula);
    TSQuantityDisplay* parent = nullptr;
    for (int b = 0; b < 3; ++b) {
      auto* d = static_cast<TSQuantityDisplay*>(Stack.Block(b)->CreateQuantityDisplay(TSDisplayKind::dkCalc));
      d->SetValue(&Value);
      // The detail computes row by row; the levels above aggregate over its keys.
      d->SetAggregationKind(b == 2 ? TSAggregationKind::dakCalc : AKind);
      d->AggregationLevelKind = b == 2 ? TSAggregationLevelKind::alkLower : TSAggregationLevelKind::alkExclusive;
      d->SetParentDisplay(parent);
      parent = d;
      Displays.push_back(d);
    }
    for (TSQuantityDisplay* d : Displays)
      d->Fetcher->GetFetcherParser()->InitParser(d == Displays[2] && !ADetailFormula.isEmpty() ? &DetailParser
                                                                                                : &Parser);
  }

  double Read(const std::vector<int>& ARecords) {
    Stack.Goto(ARecords);
    return TSDisplayStack::Read(Displays[ARecords.size() - 1]);
  }

  TSDisplayStack Stack;
  TSExclusiveTestValue Value;
  TSParser Parser, DetailParser;
  std::vector<TSQuantityDisplay*> Displays;
};

bool SameExclusiveValue(double AExpected, double AGot) {
  return std::isnan(AExpected) ? std::isnan(AGot) : AExpected == AGot;
}

TEST(ExclusiveFetchTest, CalculationsPerKeyOfTheExclusiveLevel) {
  // Master 1: ratios 2.5, 3 and a null; master 2: 4 and 2; master 3: 1. A detail key is
  // one member wherever it appears: at the total its operands add up over the masters
  // before the formula runs (key 1: 22 / 10, key 2: 15 / 6, key 3: null).
  const std::vector<std::vector<double>> rows = {{1, 1, 10, 4}, {1, 2, 9, 3}, {1, 3, Null, 6},
                                                 {2, 1, 8, 2},  {2, 2, 6, 3}, {3, 1, 4, 4}};
  const struct {
    TSAggregationKind Kind;
    double Masters[3];
    double Total;
  } cases[] = {
      {TSAggregationKind::dakSum, {5.5, 6, 1}, 4.7},
      {TSAggregationKind::dakAvg, {2.75, 3, 1}, 2.35},
      {TSAggregationKind::dakMax, {3, 4, 1}, 2.5},
      {TSAggregationKind::dakMin, {2.5, 2, 1}, 2.2},
  };
  for (const auto& c : cases) {
    TSExclusiveRatio x(rows, c.Kind);
    ASSERT_TRUE(x.Stack.Loaded);
    const std::string kind(EnumNameView(c.Kind));
    for (const TSQuantityDisplay* d : x.Displays)
      ASSERT_FALSE(d->DisplayStates.Contains(TSDisplayState::dsNotApplicable)) << kind;
    // Each master, then again from the cache, then the total over every key.
    for (int pass = 0; pass < 2; ++pass)
      for (int m = 0; m < 3; ++m) EXPECT_EQ(x.Read({0, m}), c.Masters[m]) << kind << " master " << m;
    EXPECT_DOUBLE_EQ(x.Read({0}), c.Total) << kind;
    // The ratio of the sums is another number: the formula ran per detail.
    EXPECT_NE(x.Read({0, 0}), 19.0 / 13) << kind;
  }
}

TEST(ExclusiveFetchTest, PilesCollectedAgainAfterTheCachesAreClearedStartEmpty) {
  // [A]+[B] per detail key, summed: the piles of a second collection reuse the memory of
  // the first, and a key left over from it would count twice.
  const std::vector<std::vector<double>> rows = {{1, 1, 10, 4}, {1, 2, 9, 3}, {1, 3, Null, 6},
                                                 {2, 1, 8, 2},  {2, 2, 6, 3}, {3, 1, 4, 4}};
  TSExclusiveRatio x(rows, TSAggregationKind::dakSum, u"[A]+[B]"_qs);
  ASSERT_TRUE(x.Stack.Loaded);
  const double masters[] = {26, 19, 8};
  for (int round = 0; round < 3; ++round) {
    for (int m = 0; m < 3; ++m) EXPECT_EQ(x.Read({0, m}), masters[m]) << "round " << round << " master " << m;
    // Key 1: 22 + 10, key 2: 15 + 6, key 3 null.
    EXPECT_EQ(x.Read({0}), 53) << "round " << round;
    // As a reload or a sort does: every display's and every operand's piles are forgotten.
    for (TSQuantityDisplay* d : x.Displays) d->Fetcher->ClearCache();
    for (const auto& operand : x.Stack.Displays)
      for (TSQuantityDisplay* d : operand) d->Fetcher->ClearCache();
  }
}

// A detail computing the same formula lends its value to a key that only its record has;
// a detail of another text leaves every key to the formula per key. Both agree, whatever
// the keys: in order, a key again after others (its operands add up before the formula
// runs), null operands, a zero divisor.
TEST(ExclusiveFetchTest, DetailValuesServeKeysOfOneRecordAsTheFormulaPerKey) {
  const struct {
    const char* Name;
    std::vector<std::vector<double>> Rows;
    double Master, Total;
  } cases[] = {
      {"in order", {{1, 1, 10, 4}, {1, 2, 9, 3}, {2, 1, 8, 2}}, 5.5, 18.0 / 6 + 3},
      {"a key again", {{1, 3, 10, 4}, {1, 1, 9, 3}, {1, 3, 6, 2}, {2, 1, 8, 2}}, 3 + 16.0 / 6, 17.0 / 5 + 16.0 / 6},
      {"nulls", {{1, 1, Null, 4}, {1, 2, 9, Null}, {1, 3, 8, 2}, {2, 1, 6, 2}}, 4, 6.0 / 6 + 4},
      {"zero divisor", {{1, 1, 10, 0}, {1, 2, 9, 3}, {2, 1, 8, 2}}, 3, 18.0 / 2 + 3},
  };
  for (const auto& c : cases) {
    TSExclusiveRatio shared(c.Rows, TSAggregationKind::dakSum);
    TSExclusiveRatio apart(c.Rows, TSAggregationKind::dakSum, u"[A]/[B]"_qs, u"([A])/[B]"_qs);
    ASSERT_TRUE(shared.Stack.Loaded && apart.Stack.Loaded) << c.Name;
    EXPECT_DOUBLE_EQ(shared.Read({0, 0}), c.Master) << c.Name;
    EXPECT_DOUBLE_EQ(shared.Read({0}), c.Total) << c.Name;
    for (int m = 0; m < 2; ++m) {
      EXPECT_EQ(shared.Read({0, m}), apart.Read({0, m})) << c.Name << " master " << m;
      EXPECT_EQ(shared.Displays[1]->FetchFlags(), apart.Displays[1]->FetchFlags()) << c.Name << " master " << m;
    }
    EXPECT_EQ(shared.Read({0}), apart.Read({0})) << c.Name;
  }
  // Many details, some keys twice, a null and a zero divisor among them: the masters and the
  // total read the same through the detail's formula as through the formula per key.
  std::vector<std::vector<double>> many;
  for (int i = 0; i < 3000; ++i) {
    const double a = i % 97 == 5 ? Null : 1 + i % 13, b = i % 211 == 7 ? 0 : 1 + i % 7;
    many.push_back({double(1 + i / 1000), double(1 + i % 1000), a, b});
    if (i % 250 == 3) many.push_back({double(1 + i / 1000), double(1 + i % 1000), 2, 5});
  }
  TSExclusiveRatio manyShared(many, TSAggregationKind::dakSum);
  TSExclusiveRatio manyApart(many, TSAggregationKind::dakSum, u"[A]/[B]"_qs, u"([A])/[B]"_qs);
  ASSERT_TRUE(manyShared.Stack.Loaded && manyApart.Stack.Loaded);
  for (int m = 0; m < 3; ++m) {
    EXPECT_EQ(manyShared.Read({0, m}), manyApart.Read({0, m})) << "master " << m;
    EXPECT_EQ(manyShared.Displays[1]->FetchFlags(), manyApart.Displays[1]->FetchFlags()) << "master " << m;
  }
  EXPECT_EQ(manyShared.Read({0}), manyApart.Read({0}));
  // A detail of another formula lends nothing: the keys take the exclusive formula.
  TSExclusiveRatio other(cases[0].Rows, TSAggregationKind::dakSum, u"[A]/[B]"_qs, u"[A]+[B]"_qs);
  EXPECT_DOUBLE_EQ(other.Read({0, 0}), cases[0].Master);
  // Details keyed by their master: a key of two records, whose operands add up before the
  // formula runs, is no one record's value.
  TSExclusiveRatio byMaster(cases[0].Rows, TSAggregationKind::dakSum);
  byMaster.Stack.Block(2)->KeyDataBlocks = {byMaster.Stack.Block(1)};
  for (TSQuantityDisplay* d : byMaster.Displays) d->Fetcher->GetFetcherParser()->InitParser(&byMaster.Parser);
  EXPECT_DOUBLE_EQ(byMaster.Read({0, 0}), 19.0 / 7);
  EXPECT_DOUBLE_EQ(byMaster.Read({0}), 19.0 / 7 + 4);
}

TEST(ExclusiveFetchTest, ExclusiveCalculationsNeverShowAFailedKey) {
  const struct {
    const char* Name;
    std::vector<std::vector<double>> Rows;
    double Master;
  } cases[] = {
      // A key whose ratio overflows: no infinity, the value is undefined.
      {"overflow", {{1, 1, 10, 4}, {1, 2, 1e308, 0.1}}, Null},
      // A zero divisor makes its key null, as a row calculation does.
      {"zero divisor", {{1, 1, 10, 4}, {1, 2, 1, 0}}, 2.5},
      // Only null keys: null.
      {"all null", {{1, 1, Null, 4}, {1, 2, 3, Null}}, Null},
      // A null key beside a value: the value.
      {"one null", {{1, 1, 10, 4}, {1, 2, Null, 2}}, 2.5},
  };
  for (const auto& c : cases) {
    TSExclusiveRatio x(c.Rows, TSAggregationKind::dakSum);
    const double got = x.Read({0, 0});
    EXPECT_TRUE(SameExclusiveValue(c.Master, got)) << c.Name << " " << got;
    EXPECT_TRUE(std::isfinite(x.Displays[1]->AsDouble())) << c.Name;
    if (std::string(c.Name) == "overflow") {
      EXPECT_TRUE(x.Displays[1]->FetchFlags().Contains(F::ffUndefined));
      // The total over that key is undefined too, never a sum with an infinity in it.
      EXPECT_TRUE(std::isnan(x.Read({0})));
    }
  }
}

TEST(ExclusiveFetchTest, ExclusiveCalculationWithoutItsLevelIsNotApplicable) {
  TSDisplayStack s({{1, 1, 1, 1}}, {TSFunctionKind::fkSum, TSFunctionKind::fkSum});
  TSTestLevel elsewhere;
  TSExclusiveTestValue value(&elsewhere, TSAggregationKind::dakSum);
  TSParser parser;
  TSParserError error;
  TSList levels(false);
  QString text = u"[A]+[B]"_qs;
  ASSERT_TRUE(parser.BindFormula(text, {{u"A"_qs, s.Values[0].get()}, {u"B"_qs, s.Values[1].get()}}, levels, error));
  auto* d = static_cast<TSQuantityDisplay*>(s.Block(1)->CreateQuantityDisplay(TSDisplayKind::dkCalc));
  d->SetValue(&value);
  d->SetAggregationKind(TSAggregationKind::dakSum);
  d->AggregationLevelKind = TSAggregationLevelKind::alkExclusive;
  d->Fetcher->GetFetcherParser()->InitParser(&parser);
  EXPECT_TRUE(d->DisplayStates.Contains(TSDisplayState::dsNotApplicable));
  EXPECT_EQ(d->Fetcher->GetModelPile(), nullptr);
}

// Piles keyed by the detail records of a stack.
struct TSDetailPiles {
  explicit TSDetailPiles(TSDisplayStack& AStack) : Stack(AStack) {}
  // A new pile holding the detail records' keys, each with its frequency.
  TSPile* Make(const std::vector<std::pair<int, int>>& AKeys,
               TSAggregationKind AKind = TSAggregationKind::dakSum) {
    TSDataBlock* detail = Stack.Block(2);
    auto* pile = new TSPile(detail, {detail}, AKind, TSAggregationKind::dakSum);
    TSDataBlockBookmark bookmark;
    detail->SaveDataBlockBookMark(bookmark);
    for (const auto& [record, frequency] : AKeys) {
      detail->GotoRecord(record, false);
      pile->SaveDouble(1, frequency, {});
    }
    detail->RestoreDataBlockBookMark(bookmark);
    return pile;
  }
  // A pile for a pack pivot's cache, which does not own it: kept here.
  TSPile* MakeKept(const std::vector<std::pair<int, int>>& AKeys,
                   TSAggregationKind AKind = TSAggregationKind::dakSum) {
    return Kept.emplace_back(Make(AKeys, AKind)).get();
  }
  TSDisplayStack& Stack;
  std::vector<std::unique_ptr<TSPile>> Kept;
};

// A pack whose row value is AValue, with piles of the pack row and the pack pivot.
void FillTestPack(TSPack& APack, double AValue, TSPile* ARowPile, TSPile* APivotPile) {
  APack.RowFetchCache->Buffer = AValue;
  APack.RowFetchCache->FetchFlags.Clear();
  APack.RowFetchCache->Pile = ARowPile;
  APack.PivotFetchCache->Buffer = AValue;
  APack.PivotFetchCache->FetchFlags.Clear();
  APack.PivotFetchCache->Pile = APivotPile;
}

TEST(ExclusiveFetchTest, GroupListsMergeTheirMembersPackPivotPiles) {
  TSDisplayStack s({{1, 1, 3, 4}, {1, 2, 5, 6}, {2, 3, 7, 8}}, {TSFunctionKind::fkSum, TSFunctionKind::fkSum});
  TSDetailPiles piles(s);
  TSDataBlock* master = s.Block(1);
  auto* group = static_cast<TSSheetDisplay*>(master->CreateSheetDisplay(nullptr, TSDisplayKind::dkGroupList));
  group->SetAggregationKind(TSAggregationKind::dakCountDistinct);
  auto* fetcher = static_cast<TSGroupListFetcher*>(group->Fetcher.get());
  TSDisplay* a = s.Displays[0][1];
  TSDisplay* b = s.Displays[1][1];
  fetcher->ValueDisplays = {a, b};
  TSPack groupPack, packA, packB;
  FillTestPack(groupPack, 99, nullptr, piles.MakeKept({}, TSAggregationKind::dakCountDistinct));
  // The members' packed columns hold details 0 and 1, and 1 and 2: three distinct keys.
  FillTestPack(packA, 2, nullptr, piles.MakeKept({{0, 1}, {1, 1}}));
  FillTestPack(packB, 2, nullptr, piles.MakeKept({{1, 1}, {2, 1}}));
  group->Fetcher->SetPack(&groupPack);
  a->Fetcher->SetPack(&packA);
  b->Fetcher->SetPack(&packB);
  s.Goto({0, 0});
  for (int pass = 0; pass < 2; ++pass) {
    group->Fetch(false, true, true);
    EXPECT_EQ(group->AsDouble(), 3) << pass;  // not 4: the shared detail counts once
    EXPECT_FALSE(group->FetchFlags().Contains(F::ffNull));
  }
  // On the pack row the group reads its own pack's row value.
  group->Fetch(true, false, true);
  EXPECT_EQ(group->AsDouble(), 99);
  // An undefined member makes the pack pivot undefined.
  packA.RowFetchCache->FetchFlags = {F::ffUndefined};
  group->Fetch(false, true, true);
  EXPECT_TRUE(group->FetchFlags().Contains(F::ffUndefined));
}

// Which piles a percentage compares: each case names the sum's and the main display's
// pile; only that pair shares a key (the sum's key counted twice, the main's once).
TEST(ExclusiveFetchTest, PercentagesCompareThePilesOfTheirPackCaches) {
  TSDisplayStack s({{1, 1, 3, 6}, {1, 2, 5, 10}}, {TSFunctionKind::fkSum, TSFunctionKind::fkSum});
  TSDetailPiles piles(s);
  TSDataBlock* master = s.Block(1);
  TSDataBlock* detail = s.Block(2);
  TSQuantityDisplay* main = s.Displays[0][1];
  TSQuantityDisplay* sum = s.Displays[1][1];
  master->CreateStatDisplays(main);
  enum Source { Current, PackRow, PackPivot };
  const struct {
    TSDisplayKind Kind;
    bool IsPackRow, IsPackPivot;
    Source Sum, Main;
  } cases[] = {
      {TSDisplayKind::dkPercPivot, false, false, Current, Current},
      {TSDisplayKind::dkPercPivot, false, true, Current, PackPivot},
      {TSDisplayKind::dkPercPivot, true, false, PackRow, PackRow},
      {TSDisplayKind::dkPercPivot, true, true, PackRow, PackRow},
      {TSDisplayKind::dkPerc, false, false, Current, Current},
      {TSDisplayKind::dkPerc, true, false, Current, PackRow},
      {TSDisplayKind::dkPerc, false, true, PackPivot, PackPivot},
      {TSDisplayKind::dkPerc, true, true, PackPivot, PackRow},
      {TSDisplayKind::dkPercTotal, true, true, PackPivot, PackRow},
  };
  TSPile model(detail, {detail}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  sum->Fetcher->SetModelPile(&model);
  for (const auto& c : cases) {
    TSStatDisplay* perc = nullptr;
    for (std::size_t i = 0; i < master->Displays.size(); ++i)
      if (auto* st = dynamic_cast<TSStatDisplay*>(BlockDisplay(master, i)); st && st->Kind == c.Kind) perc = st;
    ASSERT_NE(perc, nullptr);
    perc->SumDisplay = sum;
    perc->DisplayFlags.Include(TSDisplayFlag::dfCheckSharing);
    perc->DisplayStates.Exclude(TSDisplayState::dsNotApplicable);
    perc->AcquireFetcher();
    // The chosen sum pile counts detail 0 twice, the others once; the chosen main pile
    // holds detail 0, the others detail 1.
    std::vector<std::unique_ptr<TSPile>> current;
    const auto sumPile = [&](Source ASource) { return piles.Make({{0, c.Sum == ASource ? 2 : 1}}); };
    const auto mainPile = [&](Source ASource) { return piles.Make({{c.Main == ASource ? 0 : 1, 1}}); };
    TSPack sumPack, mainPack;
    // The pack pivots' piles are the test's to free, the pack rows' their caches'.
    const auto kept = [&](TSPile* APile) { return piles.Kept.emplace_back(APile).get(); };
    FillTestPack(sumPack, 10, sumPile(PackRow), kept(sumPile(PackPivot)));
    FillTestPack(mainPack, 4, mainPile(PackRow), kept(mainPile(PackPivot)));
    current.emplace_back(sumPile(Current));
    current.emplace_back(mainPile(Current));
    sum->Fetcher->SetPack(&sumPack);
    main->Fetcher->SetPack(&mainPack);
    sum->Fetcher->SetCurrentPile(current[0].get());
    main->Fetcher->SetCurrentPile(current[1].get());
    s.Goto({0, 0});
    perc->Fetch(c.IsPackRow, c.IsPackPivot, true);
    const std::string name =
        std::string(EnumNameView(c.Kind)) + (c.IsPackRow ? " row" : "") + (c.IsPackPivot ? " pivot" : "");
    EXPECT_TRUE(perc->FetchFlags().Contains(F::ffShared)) << name;
    EXPECT_GT(perc->AsDouble(), 0) << name;
    // Without the sharing check no pile is compared.
    perc->DisplayFlags.Exclude(TSDisplayFlag::dfCheckSharing);
    perc->Fetch(c.IsPackRow, c.IsPackPivot, true);
    EXPECT_FALSE(perc->FetchFlags().Contains(F::ffShared)) << name;
    sum->Fetcher->SetPack(nullptr);
    main->Fetcher->SetPack(nullptr);
  }
  sum->Fetcher->SetModelPile(nullptr);
}

}  // namespace
