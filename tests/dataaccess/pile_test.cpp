// Piles: aggregates over keys, their null, virtual and undefined states, merges and
// the key order that readers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <random>

#include "foundation/datarecord.h"
#include "stackbuilder.h"

using namespace ulmaro::test;

namespace {

// One component of a key: nothing for a null.
using TSKeyPart = std::optional<double>;

// A block of keys that piles can be keyed by: integer keys 0..n-1, or keys of a type.
struct TSKeyBlock {
  explicit TSKeyBlock(int ACount) : TSKeyBlock(TSDataType::dtInteger, IntegerKeys(ACount)) {}
  TSKeyBlock(TSDataType ADataType, const std::vector<TSKeyPart>& AKeys) : Entity(ADataType) {
    engine.AddColumn(ADataType);
    for (const TSKeyPart& key : AKeys) engine.Add(0, key.value_or(0), !key);
    TSStackBuilder builder(dataEngine, {&Entity}, false);
    Stack = std::move(builder.Stack);
    engine.Start();
    Stack->Load(&engine);
    Block = Stack->DetailDataBlock;
  }
  // Keys arrive in ascending order, as a DBMS sorts them.
  static int Keys(int AIndex) { return AIndex * 3 - 7; }
  static std::vector<TSKeyPart> IntegerKeys(int ACount) {
    std::vector<TSKeyPart> keys;
    for (int i = 0; i < ACount; ++i) keys.push_back(Keys(i));
    return keys;
  }
  void Go(int AIndex) { Block->GotoRecord(AIndex, false); }

  TSTestLevel Entity;
  TSMemoryEngine engine;
  TSDataEngine dataEngine;
  std::unique_ptr<TSDataStack> Stack;
  TSDataBlock* Block = nullptr;
};

const TSFetchFlags None{};
const TSFetchFlags NullFlags{TSFetchFlag::ffNull};
const TSFetchFlags Virtual{TSFetchFlag::ffNull, TSFetchFlag::ffVirtual};

}  // namespace

TEST(PileTest, ResultsOverKeys) {
  TSKeyBlock keys(10);
  struct Case {
    TSAggregationKind Kind, KeyKind;
    std::vector<std::pair<int, double>> Inputs;  // record, value (frequency 2 for weighted cases)
    double Expected;
  };
  const std::vector<Case> cases = {
      // The largest of all-negative values, not the smallest positive double.
      {TSAggregationKind::dakMax, TSAggregationKind::dakSum, {{1, -5}, {2, -3}, {3, -9}}, -3},
      {TSAggregationKind::dakMin, TSAggregationKind::dakSum, {{1, 5}, {2, 3}, {3, 9}}, 3},
      {TSAggregationKind::dakSum, TSAggregationKind::dakSum, {{1, 5}, {1, 4}, {3, 9}}, 18},
      {TSAggregationKind::dakSum, TSAggregationKind::dakMax, {{1, 5}, {1, 4}, {3, 9}}, 14},
      {TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum, {{4, 1}, {1, 1}, {4, 1}, {2, 1}}, 3},
      // Plain mean of the key values unless the keys average themselves.
      {TSAggregationKind::dakAvg, TSAggregationKind::dakSum, {{1, 2}, {2, 4}, {2, 6}}, 6},
  };
  for (const Case& c : cases) {
    TSPile pile(keys.Block, {keys.Block}, c.Kind, c.KeyKind);
    for (const auto& [record, value] : c.Inputs) {
      keys.Go(record);
      pile.SaveDouble(value, 1, None);
    }
    TSFetchFlags flags;
    EXPECT_DOUBLE_EQ(pile.GetResult(flags), c.Expected) << EnumName(c.Kind).toStdString();
    EXPECT_FALSE(flags.Contains(TSFetchFlag::ffNull));
  }
}

TEST(PileTest, AverageOfAveragesIsWeightedByFrequencies) {
  TSKeyBlock keys(4);
  TSPile pile(keys.Block, {keys.Block}, TSAggregationKind::dakAvg, TSAggregationKind::dakAvg);
  keys.Go(0);
  pile.SaveDouble(10 * 3, 3, None);  // three rows averaging 10
  keys.Go(1);
  pile.SaveDouble(20 * 1, 1, None);
  TSFetchFlags flags;
  EXPECT_DOUBLE_EQ(pile.GetResult(flags), 50.0 / 4);
}

TEST(PileTest, SumUniqueAllowsOneRealKey) {
  TSKeyBlock keys(4);
  TSPile pile(keys.Block, {keys.Block}, TSAggregationKind::dakSumUnique, TSAggregationKind::dakSum);
  keys.Go(0);
  pile.SaveDouble(0, 1, NullFlags);
  keys.Go(1);
  pile.SaveDouble(7, 1, None);
  keys.Go(2);
  pile.SaveDouble(0, 1, NullFlags);
  TSFetchFlags flags;
  EXPECT_DOUBLE_EQ(pile.GetResult(flags), 7);
  keys.Go(3);
  pile.SaveDouble(7, 1, None);  // a second real key, even with the same value
  EXPECT_TRUE(pile.IsUndefined());
  EXPECT_EQ(pile.GetResult(flags), 0);
  pile.Clear();
  EXPECT_FALSE(pile.IsUndefined());
}

TEST(PileTest, VirtualAndNullInputs) {
  TSKeyBlock keys(4);
  TSPile pile(keys.Block, {keys.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  keys.Go(0);
  pile.SaveDouble(5, 1, Virtual);
  keys.Go(1);
  pile.SaveDouble(5, 1, Virtual);
  TSFetchFlags flags;
  EXPECT_EQ(pile.GetResult(flags), 0);
  EXPECT_TRUE(flags.Contains(TSFetchFlag::ffNull));
  EXPECT_TRUE(flags.Contains(TSFetchFlag::ffVirtual));
  keys.Go(2);
  pile.SaveDouble(0, 1, NullFlags);
  pile.GetResult(flags);
  EXPECT_TRUE(flags.Contains(TSFetchFlag::ffNull));
  EXPECT_FALSE(flags.Contains(TSFetchFlag::ffVirtual));
  keys.Go(3);
  pile.SaveDouble(4, 1, None);
  EXPECT_EQ(pile.GetResult(flags), 4);
  EXPECT_FALSE(flags.Contains(TSFetchFlag::ffNull));
}

TEST(PileTest, MergeOfAnUndefinedPileIsSticky) {
  TSKeyBlock keys(4);
  TSPile target(keys.Block, {keys.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  TSPile source(keys.Block, {keys.Block}, TSAggregationKind::dakSumUnique, TSAggregationKind::dakSum);
  keys.Go(0);
  source.SaveDouble(1, 1, None);
  keys.Go(1);
  source.SaveDouble(2, 1, None);
  target.MergePile(&source);
  EXPECT_TRUE(target.IsUndefined());
  target.SaveDouble(3, 1, None);
  TSFetchFlags flags;
  EXPECT_EQ(target.GetResult(flags), 0);
}

TEST(PileTest, MergeKeepsKeysAndFrequencies) {
  TSKeyBlock keys(6);
  TSPile a(keys.Block, {keys.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  TSPile b(keys.Block, {keys.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  for (int r : {5, 1, 3}) {
    keys.Go(r);
    a.SaveDouble(r, 1, None);
  }
  for (int r : {3, 0}) {
    keys.Go(r);
    b.SaveDouble(10, 2, None);
  }
  a.MergePile(&b);
  ASSERT_EQ(a.KeyCount(), 4);
  const std::vector<double> values = {10, 1, 13, 5};
  const std::vector<int> frequencies = {2, 1, 3, 1};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.KeyBuffer(i), values[std::size_t(i)]);
    EXPECT_EQ(a.KeyFrequency(i), frequencies[std::size_t(i)]);
  }
  keys.Go(3);
  EXPECT_EQ(a.Locate(), 2);
  EXPECT_TRUE(a.GetIsShared(nullptr, false));
  keys.Go(1);
  EXPECT_FALSE(a.GetIsShared(nullptr, false));
  keys.Go(4);
  EXPECT_EQ(a.Locate(), -1);
  EXPECT_TRUE(a.GetIsShared(&b, false));  // key 3 has frequency 2 in b and 3 in a
}

// Keys arriving out of order keep key order for every reader, and two piles fed the
// same keys in different orders have key i in common.
TEST(PileTest, KeyOrderDoesNotDependOnArrival) {
  const int n = 5000;
  TSKeyBlock keys(n);
  std::vector<int> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::mt19937 random(7);
  std::shuffle(order.begin(), order.end(), random);
  TSPile a(keys.Block, {keys.Block}, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum);
  TSPile b(keys.Block, {keys.Block}, TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum);
  for (int k = 0; k < n; ++k) {
    keys.Go(order[std::size_t(k)]);
    a.SaveDouble(order[std::size_t(k)], 1, None);
    if (k % 100 == 0) a.KeyBuffer(0);  // readers in between see a sorted pile too
  }
  for (int k = n - 1; k >= 0; --k) {
    keys.Go(k);
    b.SaveDouble(k, 1, None);
  }
  ASSERT_EQ(a.KeyCount(), n);
  for (int i = 0; i < n; ++i) {
    int key;
    std::memcpy(&key, a.KeyValue(i, 0), 4);
    ASSERT_EQ(key, TSKeyBlock::Keys(i));
    ASSERT_EQ(a.KeyBuffer(i), b.KeyBuffer(i));
  }
  TSFetchFlags flags;
  EXPECT_EQ(a.GetResult(flags), n);
}

TEST(PileTest, SubPilesCountDistinctLowerMembers) {
  TSKeyBlock outer(3), inner(5);
  TSPile pile(outer.Block, {outer.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum, inner.Block,
              TSAggregationKind::dakCountDistinct, TSAggregationKind::dakSum);
  const std::vector<std::pair<int, int>> inputs = {{0, 1}, {0, 2}, {0, 1}, {2, 4}, {2, 1}};
  for (const auto& [o, i] : inputs) {
    outer.Go(o);
    inner.Go(i);
    pile.SaveDouble(1, 1, None);
  }
  TSFetchFlags flags;
  EXPECT_EQ(pile.GetResult(flags), 4);  // two members under key 0, two under key 2
  EXPECT_EQ(pile.GetResult(TSAggregationKind::dakCountDistinct, flags), 3);  // 1, 2 and 4
}

TEST(PileTest, ExplicitRecordKeys) {
  TSPile pile({TSDataType::dtInteger, TSDataType::dtVarChar}, TSAggregationKind::dakSum, TSAggregationKind::dakSum,
              nullptr);
  const auto save = [&](int AKey, const char* AText, double AValue) {
    TSDataRecord record;
    record.AddInteger(AKey);
    record.AddShortString(AText, TSDataType::dtVarChar, AText == nullptr);
    pile.SaveDouble(AValue, record);
  };
  save(2, "b", 1);
  save(2, "a", 2);
  save(2, nullptr, 4);
  save(2, "a", 8);
  ASSERT_EQ(pile.KeyCount(), 3);
  EXPECT_EQ(pile.KeyValue(0, 1), nullptr);  // the null key first
  EXPECT_EQ(pile.KeyBuffer(1), 10);
  TSFetchFlags flags;
  EXPECT_EQ(pile.GetResult(flags), 15);
}

namespace {

// Two doubles of a key, NaN and minus zero as a pile takes them: every NaN and both zeros
// are one key each.
bool SameKeyPart(const TSKeyPart& A, const TSKeyPart& B) {
  if (!A || !B) return !A && !B;
  if (std::isnan(*A) || std::isnan(*B)) return std::isnan(*A) && std::isnan(*B);
  return *A == *B;
}

}  // namespace

// Keys compared with the last key only while they arrive in key order, and hashed once one
// does not: whatever the arrival, each distinct key has the sum and frequency of its inputs,
// and readers see the keys in key order.
TEST(PileTest, KeysInAndOutOfArrivalOrderAggregateAlike) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const TSKeyPart null;
  struct Case {
    const char* Name;
    std::vector<std::pair<TSKeyPart, TSKeyPart>> Keys;
  };
  const std::vector<Case> cases = {
      {"ascending", {{1, 0}, {2, 0}, {3, 0}}},
      {"runs of one key", {{1, 0}, {1, 0}, {2, 0}, {2, 0}, {2, 0}, {5, 0}}},
      {"a key again after others", {{1, 0}, {2, 0}, {3, 0}, {2, 0}, {4, 0}, {1, 0}}},
      {"descending", {{3, 0}, {2, 0}, {1, 0}, {2, 0}}},
      {"nulls first, in order", {{null, 0}, {null, 0}, {1, null}, {1, 0}, {1, 2}}},
      {"a null after others", {{1, 0}, {2, 0}, {null, 0}, {2, 0}, {null, 0}}},
      {"the second part decides", {{1, 1}, {1, 2}, {2, 1}, {1, 2}, {2, 1}}},
      {"minus zero is zero", {{0, 1}, {-0.0, 1}, {1, 1}}},
      // A NaN equals every number in key order: the keys around it are no order.
      {"a NaN between ordered keys", {{2, 1}, {nan, 2}, {1, 3}, {2, 1}}},
      {"a NaN again", {{nan, 1}, {nan, 1}, {1, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSPile pile({TSDataType::dtDouble, TSDataType::dtDouble}, TSAggregationKind::dakSum, TSAggregationKind::dakSum,
                nullptr);
    struct TSExpected {
      std::pair<TSKeyPart, TSKeyPart> Key;
      double Sum = 0;
      int Frequency = 0;
    };
    std::vector<TSExpected> expected;
    for (std::size_t i = 0; i < c.Keys.size(); ++i) {
      const auto& [a, b] = c.Keys[i];
      TSDataRecord record;
      record.AddDouble(a.value_or(0), !a);
      record.AddDouble(b.value_or(0), !b);
      // Each input its own bit: a sum tells which inputs a key took.
      const double value = double(1 << i);
      pile.SaveDouble(value, record);
      auto it = std::find_if(expected.begin(), expected.end(), [&a = a, &b = b](const TSExpected& e) {
        return SameKeyPart(e.Key.first, a) && SameKeyPart(e.Key.second, b);
      });
      if (it == expected.end()) it = expected.insert(expected.end(), {{a, b}});
      it->Sum += value;
      ++it->Frequency;
    }
    ASSERT_EQ(pile.KeyCount(), int(expected.size()));
    const auto part = [&](int AKey, int AComponent) -> TSKeyPart {
      const void* address = pile.KeyValue(AKey, AComponent);
      if (!address) return {};
      double d;
      std::memcpy(&d, address, sizeof d);
      return d;
    };
    std::vector<std::pair<TSKeyPart, TSKeyPart>> seen;
    for (int k = 0; k < pile.KeyCount(); ++k) {
      const std::pair<TSKeyPart, TSKeyPart> key{part(k, 0), part(k, 1)};
      const auto it = std::find_if(expected.begin(), expected.end(), [&](const TSExpected& e) {
        return SameKeyPart(e.Key.first, key.first) && SameKeyPart(e.Key.second, key.second);
      });
      ASSERT_NE(it, expected.end()) << "key " << k;
      EXPECT_EQ(pile.KeyBuffer(k), it->Sum) << "key " << k;
      EXPECT_EQ(pile.KeyFrequency(k), it->Frequency) << "key " << k;
      seen.push_back(key);
    }
    // Key order: nulls first, then by value, part by part (a NaN has no place to check).
    const auto less = [](const TSKeyPart& A, const TSKeyPart& B) { return !A ? bool(B) : B && *A < *B; };
    for (std::size_t k = 1; k < seen.size(); ++k) {
      const auto& [a0, a1] = seen[k - 1];
      const auto& [b0, b1] = seen[k];
      if ((a0 && std::isnan(*a0)) || (b0 && std::isnan(*b0))) continue;
      EXPECT_TRUE(less(a0, b0) || (SameKeyPart(a0, b0) && less(a1, b1))) << "keys " << k - 1 << " and " << k;
    }
  }
}

// Keys added in order are found by a search, before and after a key out of order.
TEST(PileTest, SearchFindsKeysAddedInOrder) {
  TSKeyBlock keys(12);
  TSPile pile(keys.Block, {keys.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
  for (int r : {0, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9}) {
    keys.Go(r);
    pile.SaveDouble(1, 1, None);
  }
  for (int r = 0; r < 10; ++r) {
    keys.Go(r);
    EXPECT_EQ(pile.Locate(), r);
    EXPECT_EQ(pile.GetIsShared(nullptr, false), r == 1) << r;
  }
  for (int r : {4, 11, 10}) {
    keys.Go(r);
    pile.SaveDouble(1, 1, None);
  }
  ASSERT_EQ(pile.KeyCount(), 12);
  for (int r = 0; r < 12; ++r) {
    keys.Go(r);
    EXPECT_EQ(pile.Locate(), r);
    EXPECT_EQ(pile.KeyFrequency(r), r == 1 || r == 4 ? 2 : 1) << r;
  }
  pile.Clear();
  keys.Go(3);
  EXPECT_EQ(pile.Locate(), -1);
  pile.SaveDouble(1, 1, None);
  EXPECT_EQ(pile.Locate(), 0);
}

namespace {

// Two piles hold the same keys in the same order with the same values and frequencies,
// answer the same results, and find the same keys.
void ExpectSamePiles(TSPile& AActual, TSPile& AExpected, const std::function<void(int)>& AGo, int ARecords) {
  ASSERT_EQ(AActual.KeyCount(), AExpected.KeyCount());
  for (int k = 0; k < AActual.KeyCount(); ++k) {
    const void* a = AActual.KeyValue(k, 0);
    const void* e = AExpected.KeyValue(k, 0);
    ASSERT_EQ(a == nullptr, e == nullptr) << "key " << k;
    if (a) EXPECT_EQ(std::memcmp(a, e, sizeof(double)), 0) << "key " << k;
    const double av = AActual.KeyBuffer(k), ev = AExpected.KeyBuffer(k);
    EXPECT_TRUE(av == ev || (std::isnan(av) && std::isnan(ev))) << "key " << k << ": " << av << " against " << ev;
    EXPECT_EQ(AActual.KeyFrequency(k), AExpected.KeyFrequency(k)) << "key " << k;
  }
  TSFetchFlags actualFlags, expectedFlags;
  EXPECT_EQ(AActual.GetResult(actualFlags), AExpected.GetResult(expectedFlags));
  EXPECT_EQ(actualFlags, expectedFlags);
  for (int r = 0; r < ARecords; ++r) {
    AGo(r);
    EXPECT_EQ(AActual.Locate(), AExpected.Locate()) << "record " << r;
    EXPECT_EQ(AActual.GetIsShared(nullptr, false), AExpected.GetIsShared(nullptr, false)) << "record " << r;
  }
}

}  // namespace

// A pile that takes the keys another pile has just taken from the same records (reading
// them from that pile while it has taken all of its keys) holds what a pile taking each key
// itself holds: keys in order or not, again after others, null and NaN, a key it missed,
// the other pile emptied, and inputs after a search; also once the other pile has grown,
// been emptied or gone.
TEST(PileTest, KeysTakenFromAnotherPileAreThoseItWouldTakeItself) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Records 0 (a null key), 1 (NaN) and 2.. ascending.
  std::vector<TSKeyPart> keys = {std::nullopt, nan, -2.5, 0.0, 1.0, 3.0, 7.0};
  const int many = 3000;
  for (int i = 0; i < many; ++i) keys.push_back(10.0 + i);
  TSKeyBlock block(TSDataType::dtDouble, keys);
  const int records = int(keys.size());
  struct Case {
    const char* Name;
    std::vector<int> Records;
    // Inputs (by position) that the following pile does not take.
    std::vector<int> Missed{};
    // The position before which the first pile is emptied.
    int ClearAt = -1;
    // What becomes of the first pile after the inputs, before the follower is read.
    enum { Kept, Grown, Cleared, Gone } SourceAfter = Kept;
  };
  std::vector<int> inOrder(static_cast<std::size_t>(many));
  std::iota(inOrder.begin(), inOrder.end(), 7);
  std::vector<int> manyThenBack = inOrder;
  for (int r : {9, 2, 500, many + 6, 7}) manyThenBack.push_back(r);
  const std::vector<Case> cases = {
      {"in key order", {2, 3, 4, 5, 6}},
      {"runs of one key", {2, 2, 3, 3, 3, 6}},
      {"a key again after others", {2, 3, 4, 3, 5, 2}},
      {"out of order", {6, 4, 2, 3, 5}},
      {"a null key first and again", {0, 2, 3, 0, 4}},
      {"a NaN key", {2, 3, 1, 4, 1, 2}},
      {"a key the follower missed", {2, 3, 4, 5}, {1}},
      {"a missed key taken again", {2, 3, 3, 4}, {1}},
      {"the first pile emptied", {2, 3, 4, 2, 5}, {}, 3},
      {"many keys in order", inOrder},
      {"many keys, then some again", manyThenBack},
      {"the first pile growing after", {2, 3, 4}, {}, -1, Case::Grown},
      {"the first pile emptied after", inOrder, {}, -1, Case::Cleared},
      {"the first pile gone after", inOrder, {}, -1, Case::Gone},
      {"the first pile gone after a key out of order", {2, 4, 3, 5}, {}, -1, Case::Gone},
  };
  const auto go = [&](int ARecord) { block.Go(ARecord); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const auto makeSource = [&] {
      return std::make_unique<TSPile>(block.Block, std::vector{block.Block}, TSAggregationKind::dakSum,
                                      TSAggregationKind::dakSum);
    };
    auto source = makeSource();
    TSPile follower(block.Block, {block.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
    TSPile itself(block.Block, {block.Block}, TSAggregationKind::dakSum, TSAggregationKind::dakSum);
    for (std::size_t i = 0; i < c.Records.size(); ++i) {
      if (int(i) == c.ClearAt) source->Clear();
      block.Go(c.Records[i]);
      // Now and then a null input, which is not stored as a number.
      const TSFetchFlags flags = i % 5 == 4 ? NullFlags : None;
      const double value = double(i % 7) + 0.25;
      source->SaveDouble(value * 3, 1, flags);
      if (std::find(c.Missed.begin(), c.Missed.end(), int(i)) != c.Missed.end()) continue;
      follower.SaveDoubleAtKeyOf(*source, value, 1, flags);
      itself.SaveDouble(value, 1, flags);
    }
    // The follower's keys outlive what the first pile does with its own.
    switch (c.SourceAfter) {
      case Case::Kept: break;
      case Case::Grown:
        for (int r = 7; r < records; ++r) {
          block.Go(r);
          source->SaveDouble(1, 1, None);
        }
        break;
      case Case::Cleared: source->Clear(); break;
      case Case::Gone: source = makeSource(); break;
    }
    ExpectSamePiles(follower, itself, go, records);
    // Inputs after the searches (and their hash index) still land alike.
    for (int r : {records - 1, 3, 2}) {
      block.Go(r);
      source->SaveDouble(1, 1, None);
      follower.SaveDoubleAtKeyOf(*source, 2, 1, None);
      itself.SaveDouble(2, 1, None);
    }
    ExpectSamePiles(follower, itself, go, records);
  }
}
