/*
 * Checks the edge behaviour of small containers: growing, shrinking, searching, sorting and
 * reading past the end. Each test builds its own objects, so no state passes between tests and
 * their order does not matter. Within a test the steps build on each other: a container is
 * changed, checked and changed again, so moving a line alters the values expected after it.
 * Several checks pin down what a return value means, such as -1 from a search that has just
 * inserted the value.
 */
#include "foundation/bits.h"
#include "foundation/memorystream.h"
#include "foundation/nativeintlist.h"
#include "foundation/objectstack.h"
#include "foundation/stringlist.h"
#include "foundation/track.h"

#include <QTemporaryDir>

namespace {

// Storage grows in 32-bit words: 33 bits need two words, hence 8 bytes. Writing past the end
// enlarges the set, so bit 40 makes the size 41, while reading past the end throws. Negative
// indexes throw for both.
TEST(Bits, GrowsByWordsAndChecksIndexes) {
  TSBits bits;
  EXPECT_EQ(bits.MemSize(), 0);
  bits.SetSize(33);
  EXPECT_EQ(bits.MemSize(), 8);
  bits.SetBit(40, true);
  EXPECT_EQ(bits.Size(), 41);
  EXPECT_TRUE(bits.GetBit(40));
  EXPECT_THROW(bits.GetBit(41), EBitsError);
  EXPECT_THROW(bits.GetBit(-1), EBitsError);
  EXPECT_THROW(bits.SetBit(-1, true), EBitsError);
  bits.SetBit(40, false);
  EXPECT_TRUE(bits.IsOff());
}

TEST(Bits, BitsBeyondTheSizeComeBackClear) {
  TSBits bits;
  bits.SetSize(10);
  bits.SetBits(true);
  // Bits 5 to 9 were set before this shrink. They must not reappear when the size grows again.
  bits.SetSize(5);
  bits.SetSize(40);
  EXPECT_TRUE(bits.GetBit(4));
  EXPECT_FALSE(bits.GetBit(5));
  EXPECT_FALSE(bits.HasBit(true, 5));
  // Built without ever setting a bit above 4, so it equals the other set only if the stale bits
  // were really cleared.
  TSBits same;
  for (int i = 0; i < 5; ++i) same.SetBit(i, true);
  same.SetSize(40);
  EXPECT_TRUE(bits.IsEqual(same));
  TSBits copy;
  copy.Assign(bits);
  EXPECT_TRUE(copy.IsEqual(bits));
  copy.SetBit(39, true);
  EXPECT_FALSE(copy.IsEqual(bits));
}

TEST(Bits, HasBitOverRangesAcrossWords) {
  TSBits bits;
  bits.SetSize(200);
  EXPECT_FALSE(bits.HasBit(true));
  EXPECT_TRUE(bits.HasBit(false));
  // Each single bit found by ranges that start and end inside, on and across word edges.
  for (int bit : {0, 31, 32, 63, 64, 100, 199}) {
    bits.SetBits(false);
    bits.SetBit(bit, true);
    EXPECT_TRUE(bits.HasBit(true)) << bit;
    EXPECT_TRUE(bits.HasBit(true, bit, bit)) << bit;
    // Reaching 40 bits to each side crosses at least one word edge. For bit 64 the range is 24 to
    // 104, which starts in word 0, ends in word 3 and has two whole words between.
    EXPECT_TRUE(bits.HasBit(true, std::max(0, bit - 40), std::min(199, bit + 40))) << bit;
    // At bit 0 the end would be -1, which stands for the last bit and would search the whole set.
    if (bit > 0) {
      EXPECT_FALSE(bits.HasBit(true, 0, bit - 1)) << bit;
    }
    if (bit < 199) {
      EXPECT_FALSE(bits.HasBit(true, bit + 1)) << bit;
    }
    bits.SetBits(true);
    bits.SetBit(bit, false);
    EXPECT_TRUE(bits.HasBit(false, 0, -1)) << bit;
    // The last word holds bits 192 to 223, but the size ends at 199. The spare bits must not count
    // as clear ones.
    if (bit < 199) {
      EXPECT_FALSE(bits.HasBit(false, bit + 1, -1)) << bit;
    }
  }
}

// Items are added in the order given and sorted only when the order is set; with soNone they stay
// as written.
TSNativeIntList Ints(std::initializer_list<qint64> AItems, TSSortOrder AOrder) {
  TSNativeIntList list;
  for (qint64 i : AItems) list.Add(i);
  list.SetSortOrder(AOrder);
  return list;
}

TEST(NativeIntList, SeekFindsAndInsertsInBothOrders) {
  TSNativeIntList up = Ints({5, 1, 3}, TSSortOrder::soAscending);
  EXPECT_EQ(up.Items(), (std::vector<qint64>{1, 3, 5}));
  EXPECT_EQ(up.Seek(3, false), 1);
  // Returns -1 because the value was not there, although it has now been inserted. A caller that
  // needs its position must seek again.
  EXPECT_EQ(up.Seek(4, true), -1);
  EXPECT_EQ(up.Items(), (std::vector<qint64>{1, 3, 4, 5}));
  EXPECT_EQ(up.SortOrder(), TSSortOrder::soAscending);
  // Covers insertion at the front, in the middle and at the end, plus a value too large for 32
  // bits.
  for (qint64 v : {qint64(0), qint64(9), qint64(2), qint64(-7), qint64(1) << 40}) up.Seek(v, true);
  EXPECT_EQ(up.Items(), (std::vector<qint64>{-7, 0, 1, 2, 3, 4, 5, 9, qint64(1) << 40}));

  TSNativeIntList down = Ints({1, 5, 3}, TSSortOrder::soDescending);
  EXPECT_EQ(down.Seek(4, true), -1);
  EXPECT_EQ(down.Seek(0, true), -1);
  EXPECT_EQ(down.Seek(6, true), -1);
  EXPECT_EQ(down.Items(), (std::vector<qint64>{6, 5, 4, 3, 1, 0}));
  EXPECT_EQ(down.Seek(3, false), 3);

  TSNativeIntList empty;
  empty.SetSortOrder(TSSortOrder::soAscending);
  EXPECT_EQ(empty.Seek(7, true), -1);
  EXPECT_EQ(empty.Items(), (std::vector<qint64>{7}));

  TSNativeIntList none = Ints({3, 1}, TSSortOrder::soNone);
  EXPECT_EQ(none.Seek(1, true), 1);
  // Without an order there is no place to keep, so the new value goes to the end.
  EXPECT_EQ(none.Seek(2, true), -1);
  EXPECT_EQ(none.Items(), (std::vector<qint64>{3, 1, 2}));
}

TEST(NativeIntList, AddUnsortsAndRemoveDuplicatesNeedsAnOrder) {
  TSNativeIntList list = Ints({1, 1, 2, 2, 2}, TSSortOrder::soAscending);
  list.RemoveDuplicates();
  EXPECT_EQ(list.Items(), (std::vector<qint64>{1, 2}));
  // Add drops the order even though 2 would fit at the end. RemoveDuplicates then leaves the list
  // alone, since it relies on equal values being neighbours.
  list.Add(2);
  EXPECT_EQ(list.SortOrder(), TSSortOrder::soNone);
  list.RemoveDuplicates();
  EXPECT_EQ(list.Items(), (std::vector<qint64>{1, 2, 2}));
  // Signed 64-bit order, not the order of the bits.
  TSNativeIntList big = Ints({-1, std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::min()},
                             TSSortOrder::soDescending);
  EXPECT_EQ(big.Items(), (std::vector<qint64>{std::numeric_limits<qint64>::max(), -1, std::numeric_limits<qint64>::min()}));
}

TEST(StringList, SortedListIgnoresDuplicatesButAllowsPlacedInsertion) {
  TSSortedStringList list;
  EXPECT_EQ(list.Add("b"), 0);
  EXPECT_EQ(list.Add("a"), 0);
  EXPECT_EQ(list.Add("B"), 1);  // a duplicate ignoring case: its index, not added
  EXPECT_EQ(list.Count(), 2);
  // Placed insertion trusts the caller's index, so the caller must keep the order. The plain
  // sorted list below refuses it instead.
  EXPECT_TRUE(list.InsertObject(1, "ab", nullptr, 7));
  EXPECT_EQ(list.ToStringList(), (QStringList{"a", "ab", "b"}));
  EXPECT_EQ(list.IndexOf("AB"), 1);
  EXPECT_EQ(list.Values(1), 7);
  TSStringList plainSorted(true);
  EXPECT_FALSE(plainSorted.Insert(0, "x"));
}

TEST(StringList, CustomSortByCarriedIntegers) {
  TSStringList list;
  list.AddObject("three", nullptr, 3);
  list.AddObject("one", nullptr, 1);
  list.AddObject("two", nullptr, 2);
  // Sorting by text would give one, three, two; the carried integers give one, two, three.
  list.CustomSort(CompareStringListObjects);
  EXPECT_EQ(list.ToStringList(), (QStringList{"one", "two", "three"}));
  std::unique_ptr<TSStringList> lazy;
  EXPECT_TRUE(AcquireStringList(lazy, true)->Sorted());
  ReleaseStringList(lazy);
  EXPECT_EQ(lazy, nullptr);
}

TEST(ObjectStack, ReadsByPositionFromTheFirstPushed) {
  TSObjectStack stack;
  // Made-up addresses suffice because the stack is only asked to hold and return pointers, never
  // to follow them.
  TSObject* a = reinterpret_cast<TSObject*>(0x10);
  TSObject* b = reinterpret_cast<TSObject*>(0x20);
  stack.Push(a);
  stack.Push(b);
  EXPECT_EQ(stack.GetObject(0), a);
  EXPECT_EQ(stack.Peek(), b);
  EXPECT_EQ(stack.Pop(), b);
  EXPECT_EQ(stack.Pop(), a);
  EXPECT_EQ(stack.Pop(), nullptr);
  EXPECT_THROW(stack.GetObject(0), std::out_of_range);
}

TEST(Track, NewEntriesAreUnfilled) {
  TSTrack track;
  track.SetCount(3);
  track.Indexes[1] = 5;
  track.SetCount(4);
  EXPECT_EQ(track.Indexes, (std::vector<int>{-1, 5, -1, -1}));
  track.Invalidate();
  EXPECT_EQ(track.Indexes, (std::vector<int>{-1, -1, -1, -1}));
}

TEST(MemoryStream, LoadsComparesAndWrapsOutsideMemory) {
  QTemporaryDir dir;
  TSMemoryStream stream;
  const char data[] = "abc\0def";
  // The length is passed explicitly because the data has a zero byte in the middle; a string
  // length would stop at 3.
  stream.Write(data, 7);
  ASSERT_TRUE(stream.SaveToFile(dir.filePath("x.bin")));
  TSMemoryStream loaded;
  ASSERT_TRUE(loaded.LoadFromFile(dir.filePath("x.bin"), false));
  EXPECT_TRUE(loaded.IsEqual(stream));
  // A failed load also empties the stream, which held 7 bytes before.
  EXPECT_FALSE(loaded.LoadFromFile(dir.filePath("missing.bin")));
  EXPECT_EQ(loaded.Size(), 0);

  TSMemoryStream wrapped;
  wrapped.SetPointer(data, 7);
  EXPECT_EQ(wrapped.Memory(), data);
  EXPECT_TRUE(wrapped.IsEqual(stream));
  char buffer[8] = {};
  // Three bytes before the end is position 4. Asking for 8 bytes yields the 3 that remain, and the
  // zeroed buffer terminates the string.
  wrapped.Seek(-3, TSMemoryStream::TSSeekOrigin::soEnd);
  EXPECT_EQ(wrapped.Read(buffer, 8), 3);
  EXPECT_STREQ(buffer, "def");
  // Writing works on a private copy: the outside memory is left alone.
  wrapped.Seek(0, TSMemoryStream::TSSeekOrigin::soBeginning);
  wrapped.Write("X", 1);
  EXPECT_EQ(data[0], 'a');
  EXPECT_FALSE(wrapped.IsEqual(stream));
}

}  // namespace
