/*
 * Checks the enumeration helpers: names to values and back, ordinals with gaps, and sets that keep
 * each value in the bit of its ordinal.
 */
#include "foundation/types.h"

namespace {

// The ordinals are 0, 4, 5 and 10, so 1 to 3 and 6 to 9 belong to no value.
TS_ENUM(TSGapped, gA, gB = 4, gC, gD = 10)

TEST(Enumeration, NamesRoundTripForEveryValue) {
  for (TSPeriodScale s : EnumValues<TSPeriodScale>()) EXPECT_EQ(EnumFromName<TSPeriodScale>(EnumName(s)), s);
  for (TSRepositoryObjectKind k : EnumValues<TSRepositoryObjectKind>())
    EXPECT_EQ(EnumFromName<TSRepositoryObjectKind>(EnumName(k)), k);
  EXPECT_EQ(EnumName(TSDataType::dtWideVarChar), u"dtWideVarChar");
  EXPECT_EQ(Ord(TSDataType::dtWideVarChar), 10);
}

TEST(Enumeration, ExplicitOrdinalsCountOn) {
  EXPECT_EQ(EnumCount<TSGapped>(), 4u);
  EXPECT_EQ(Ord(TSGapped::gC), 5);
  EXPECT_EQ(EnumName(static_cast<TSGapped>(5)), u"gC");
  EXPECT_TRUE(EnumName(static_cast<TSGapped>(3)).isEmpty());
  EXPECT_TRUE(IsEnumValue<TSGapped>(10));
  EXPECT_FALSE(IsEnumValue<TSGapped>(1));
  // Bits run from 0 to the highest ordinal, 10: eleven bits for four values.
  EXPECT_EQ(TSSet<TSGapped>::BitCount, 11u);
}

TEST(Enumeration, UnknownOrMiscasedNamesAreNotValues) {
  EXPECT_FALSE(EnumFromName<TSSortOrder>(u"soascending").has_value());
  EXPECT_FALSE(EnumFromName<TSSortOrder>(u"soNonee").has_value());
  EXPECT_FALSE(EnumFromName<TSSortOrder>(u"").has_value());
}

TEST(EnumerationSet, BitNumberIsTheOrdinal) {
  TSObjectStates s{TSObjectState::osActive, TSObjectState::osUpdating};
  // Ordinal 31 needs an unsigned 64-bit one, as shifting a plain int that far reaches its sign
  // bit.
  EXPECT_EQ(s.ToBits(), (1ull << 0) | (1ull << 31));
  EXPECT_TRUE(s.Contains(TSObjectState::osUpdating));
  s.Exclude(TSObjectState::osActive);
  EXPECT_EQ(s.Count(), 1u);
  EXPECT_EQ(TSObjectStates::FromBits(1ull << 31), s);
  std::vector<TSObjectState> order;
  (s | TSObjectStates{TSObjectState::osHidden}).ForEach([&](TSObjectState v) { order.push_back(v); });
  // ForEach goes by rising ordinal: osHidden comes first though it was added last.
  EXPECT_EQ(order, (std::vector{TSObjectState::osHidden, TSObjectState::osUpdating}));
  EXPECT_TRUE((s - s).IsEmpty());
}

}  // namespace
