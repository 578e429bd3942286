// Level sorting and top mode: null order, item keys in byte order, two keys, the merge
// sort's tie rule, and the count, share, threshold and filter cuts.
#include <gtest/gtest.h>

#include <numeric>

#include "levelfixture.h"
#include "query/kernelroutines.h"
#include "repository/filter.h"
#include "repository/measure.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

TEST(LevelSortTest, TheMergeTakesTheRightRowFirstOnTies) {
  // Every key equal: each merge puts the right half before the left.
  std::vector<int> track{0, 1, 2, 3}, temp(4);
  MergeSortTrack(track, temp, 0, 3, [](int, int) { return 0; });
  EXPECT_EQ(track, (std::vector<int>{3, 2, 1, 0}));
  // Keys that differ decide; ties inside keep the rule.
  const std::vector<int> keys{1, 0, 1, 0, 2};
  track = {0, 1, 2, 3, 4};
  temp.resize(5);
  MergeSortTrack(track, temp, 0, 4, [&](int a, int b) { return keys[std::size_t(a)] - keys[std::size_t(b)]; });
  EXPECT_EQ(track, (std::vector<int>{3, 1, 2, 0, 4}));
}

// The merge over entries with folded first keys gives exactly the order of the merge
// over row indexes with the buffers' own comparison: keys of every type, prefixes that
// tie on long texts, -0 against 0, nulls and undefined keys, both orders, a second key
// and the filter's rows.
TEST(LevelSortTest, FoldedKeysOrderAsTheBuffersCompare) {
  struct TSKeyCase {
    TSDataType Type;
    std::vector<QByteArray> Values;  // laid out as in a record
  };
  const auto i32 = [](qint32 v) { return QByteArray(reinterpret_cast<const char*>(&v), 4); };
  const auto i16 = [](qint16 v) { return QByteArray(reinterpret_cast<const char*>(&v), 2); };
  const auto f64 = [](double v) { return QByteArray(reinterpret_cast<const char*>(&v), 8); };
  const auto shortText = [](const char* t) { return QByteArray(1, char(std::strlen(t))) + QByteArray(t); };
  const auto ansi = [](const char* t) { return QByteArray(t) + QByteArray(1, '\0'); };
  const auto wide = [](const char16_t* t) {
    const QString text = QString::fromUtf16(t);
    return QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2) + QByteArray(2, '\0');
  };
  const std::vector<TSKeyCase> keys = {
      {TSDataType::dtInteger, {i32(2147483647), i32(-1), i32(0), i32(-2147483647 - 1), i32(5)}},
      {TSDataType::dtSmallint, {i16(-32768), i16(32767), i16(0), i16(-1)}},
      {TSDataType::dtDouble, {f64(-0.0), f64(0.0), f64(-1e300), f64(1e-300), f64(2.5), f64(-2.5)}},
      {TSDataType::dtBoolean, {QByteArray(1, '\0'), QByteArray(1, '\1')}},
      {TSDataType::dtVarChar,
       {shortText("ABCDEFGHI"), shortText("ABCDEFGHJ"), shortText("ABCDEFGH"), shortText(""), shortText("a"),
        shortText("ABCDEFGH\xff"), shortText("\xe8")}},
      {TSDataType::dtLongVarChar, {ansi("prefix-long-1"), ansi("prefix-long-0"), ansi("prefix-l"), ansi(""), ansi("\xe8x")}},
      {TSDataType::dtWideVarChar, {wide(u"abcdX"), wide(u"abcdY"), wide(u"abcd"), wide(u""), wide(u"\uffff"), wide(u"Z")}},
  };
  quint32 seed = 7;
  const auto next = [&] { return seed = seed * 1103515245u + 12345u, int(seed >> 16); };
  for (const TSKeyCase& key : keys) {
    for (const TSSortOrder order : {TSSortOrder::soAscending, TSSortOrder::soDescending}) {
      for (const bool filtered : {false, true}) {
        SCOPED_TRACE(EnumName(key.Type).toStdString() + " " + EnumName(order).toStdString());
        const int rows = 200;
        TSSortBuffer first, second;
        first.BufferKind = TSSortBufferKind::sbkPChar;
        first.KeyCompare = TSSortBuffer::KeyCompareFor(key.Type);
        first.KeyPrefix = TSSortBuffer::KeyPrefixFor(key.Type, first.PrefixExact);
        first.SortOrder = order;
        second.BufferKind = TSSortBufferKind::sbkDouble;
        std::vector<quint8> bits;
        for (int r = 0; r < rows; ++r) {
          const int pick = next() % int(key.Values.size() + 2);
          first.IsNullArray.push_back(pick == 0 ? SortKeyNull : pick == 1 ? SortKeyUndefined : SortKeyValue);
          first.PByteArray.push_back(pick < 2 ? nullptr : key.Values[std::size_t(pick - 2)].constData());
          second.IsNullArray.push_back(next() % 7 == 0 ? SortKeyNull : SortKeyValue);
          second.DoubleArray.push_back(double(next() % 3));
          bits.push_back(quint8(next() % 4 == 0));
        }
        const std::vector<const TSSortBuffer*> buffers{&first, &second};
        const quint8* filter = filtered ? bits.data() : nullptr;
        std::vector<int> expected(rows), temp(rows);
        std::iota(expected.begin(), expected.end(), 0);
        MergeSortTrack(expected, temp, 0, rows - 1, [&](int a, int b) {
          if (filter && filter[b] != filter[a]) return int(filter[b]) - int(filter[a]);
          for (const TSSortBuffer* buffer : buffers) {
            const int c = buffer->Compare(a, b);
            if (c != 0) return buffer->SortOrder == TSSortOrder::soDescending ? -c : c;
          }
          return 0;
        });
        std::vector<int> track(rows);
        std::iota(track.begin(), track.end(), 0);
        std::vector<TSSortEntry> entries, scratch;
        const TSSortEntryCompare compare = MakeSortEntries(track, buffers, filter, entries);
        MergeSortTrack(entries, scratch, 0, rows - 1, compare);
        std::vector<int> got;
        for (const TSSortEntry& e : entries) got.push_back(e.Row);
        EXPECT_EQ(got, expected);
      }
    }
  }
}

TEST(LevelSortTest, KeysOfEveryOrderAndTheirNulls) {
  struct Case {
    int Level;
    bool ByQuantity;
    TSSortOrder Order;
    const char16_t* Rows;
  };
  // Masters: 1 (7), 2 (20), 3 (4), 4 (null). Details of master 1: B (5), a (null), b (2).
  const Case cases[] = {
      {1, true, TSSortOrder::soAscending, u"4 3 1 2"},   // null first
      {1, true, TSSortOrder::soDescending, u"2 1 3 4"},  // null after the values
      {1, false, TSSortOrder::soDescending, u"4 3 2 1"},
      {2, false, TSSortOrder::soAscending, u"B a b"},  // bytes: upper case first
      {2, true, TSSortOrder::soAscending, u"a b B"},
      {2, true, TSSortOrder::soDescending, u"B b a"},
  };
  for (const Case& c : cases) {
    TSLevelSheet s(FourMasters());
    TSLevel* level = s.Level(c.Level);
    TSDisplayColumn* column = c.ByQuantity ? s.QuantityColumns[std::size_t(c.Level)] : level->ItemColumn;
    s.SortBy(c.Level, column, c.Order);
    s.Refresh();
    EXPECT_EQ(s.Rows(c.Level), QString::fromUtf16(c.Rows)) << c.Level << " " << int(c.Order);
  }
  // The item key is the last tie-break, in every order of the first key.
  TSLevelSheet s(FourMasters());
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soAscending);
  s.Refresh();
  ASSERT_EQ(s.Level(1)->SortBuffers.size(), 2u);
  EXPECT_TRUE(s.Level(1)->SortBuffers[1]->Hidden);
  EXPECT_EQ(s.Level(1)->SortBuffers[1]->BufferKind, TSSortBufferKind::sbkPChar);
  std::vector<TSSortBuffer*> buffers{s.Level(1)->SortBuffers[0].get(), s.Level(1)->SortBuffers[1].get()};
  EXPECT_EQ(FindSortBuffer(buffers, s.Keys[1]), buffers[1]);
  EXPECT_EQ(FindSortOption(&s.Level(1)->LevelOption->SortOptions, s.QuantityColumns[1]),
            s.Level(1)->LevelOption->SortOptions[0]);
}

TEST(LevelSortTest, TwoKeysAndEqualFirstKeys) {
  // Equal sums on masters 1 and 3: the second key (the master, descending) orders them.
  const double N = NullKey;
  TSLevelSheet s({{1, u"a"_s, 5}, {2, u"b"_s, 9}, {3, u"c"_s, 5}, {4, u"d"_s, N}});
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
  s.SortBy(1, s.Level(1)->ItemColumn, TSSortOrder::soDescending);
  s.Refresh();
  EXPECT_EQ(s.Rows(1), u"2 3 1 4"_s);
  EXPECT_EQ(s.Level(1)->SortBuffers.size(), 2u);  // no hidden buffer: the item key is sorted
}

TEST(LevelSortTest, IntegerKeysOrderByValue) {
  TSLevelSheet s({{2147483647, u"a"_s, 1}, {-1, u"b"_s, 1}, {0, u"c"_s, 1}});
  s.Refresh();
  EXPECT_EQ(s.Rows(1), u"-1 0 2147483647"_s);
}

namespace {

void SetTopMode(TSLevel* ALevel, TSTopModeKind AKind, double ALimit) {
  ALevel->LevelOption->LevelModes.TopModeKind = AKind;
  ALevel->LevelOption->LevelModes.TopModeLimit = ALimit;
  ALevel->TopMode = true;
}

}  // namespace

TEST(LevelSortTest, TopModeCuts) {
  struct Case {
    TSTopModeKind Kind;
    double Limit;
    TSSortOrder Order;
    int TopRows;
  };
  // Masters by sum: 20, 7, 4 and a null; ascending the null comes first.
  const Case cases[] = {
      {TSTopModeKind::tmkCount, 3, TSSortOrder::soDescending, 3},
      {TSTopModeKind::tmkCount, 0, TSSortOrder::soDescending, 0},
      {TSTopModeKind::tmkPerc, 50, TSSortOrder::soDescending, 2},  // ceiling of 4 x 0.5
      {TSTopModeKind::tmkPerc, 60, TSSortOrder::soDescending, 3},  // ceiling of 2.4
      {TSTopModeKind::tmkThreshold, 5, TSSortOrder::soDescending, 2},
      {TSTopModeKind::tmkThreshold, 7, TSSortOrder::soAscending, 2},
      {TSTopModeKind::tmkThreshold, 100, TSSortOrder::soAscending, 4},
      {TSTopModeKind::tmkThreshold, 100, TSSortOrder::soNone, 4},
  };
  for (const Case& c : cases) {
    TSLevelSheet s(FourMasters());
    s.SortBy(1, s.QuantityColumns[1], c.Order);
    SetTopMode(s.Level(1), c.Kind, c.Limit);
    s.Refresh();
    EXPECT_EQ(s.Level(1)->TopModeRowCount(), c.TopRows) << int(c.Kind) << " " << c.Limit;
  }
}

TEST(LevelSortTest, TheFilterPutsItsRowsFirst) {
  for (const bool exclude : {false, true}) {
    TSLevelSheet s(FourMasters());
    s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
    SetTopMode(s.Level(1), TSTopModeKind::tmkFilter, 0);
    auto filter = std::make_unique<TSFilter>();
    filter->ExcludeItems = exclude;
    filter->ValueTable = std::make_unique<TSValueTable>();
    for (int key : {3, 4, 3, 8}) {  // one item listed twice, one without data
      auto* record = new TSDataRecord(true);
      record->AddInteger(key);
      filter->ValueTable->DataTable->DataRecords().Add(record);
    }
    s.Level(1)->LevelOption->LevelModes.TopModeFilter = std::move(filter);
    s.Refresh();
    EXPECT_EQ(s.Level(1)->TopModeFilterHitsCount(), exclude ? 2 : 2);
    EXPECT_EQ(s.Level(1)->TopModeRowCount(), 2);
    EXPECT_EQ(s.Rows(1), exclude ? u"2 1 *"_s : u"3 4 *"_s);
  }
}

TEST(LevelSortTest, SharesSumTheRowsPercentagesInSortOrder) {
  // Sums 20, 7, 4 and a null of 31: shares 0.645, 0.226, 0.129.
  struct Case {
    double Limit;
    int TopRows;
  };
  for (const Case& c : {Case{50, 1}, Case{70, 2}, Case{90, 3}, Case{100, 3}, Case{101, 4}}) {
    TSLevelSheet s(FourMasters());
    TSDataBlock* block = s.Stack->DataBlock(1);
    block->CreateStatDisplays(s.Quantities[1]);
    TSDisplay* perc = FindDisplay(block, nullptr, s.Value.get(), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest,
                                  0, TSDisplayKind::dkPerc);
    ASSERT_NE(perc, nullptr);
    static_cast<TSStatDisplay*>(perc)->SumDisplay = s.Quantities[0];  // the share of the total
    // A share column sorts by the quantity it shares out.
    s.SortBy(1, s.AddColumn(1, perc), TSSortOrder::soDescending);
    SetTopMode(s.Level(1), TSTopModeKind::tmkPerc, c.Limit);
    s.Refresh();
    EXPECT_EQ(s.Level(1)->SortBuffers[0]->SortDisplay, s.Quantities[1]);
    EXPECT_EQ(s.Level(1)->TopModeRowCount(), c.TopRows) << c.Limit;
  }
}

TEST(LevelSortTest, ThresholdsInTheColumnsUnit) {
  // Sums in hours shown in days: 20 h, 7 h and 4 h are 0.83, 0.29 and 0.17 days.
  TSUnitOfMeasurement hours, days;
  hours.ConversionFactor = 1;
  days.ConversionFactor = 1.0 / 24;
  TSLevelSheet s(FourMasters());
  s.Value->Unit = &hours;
  s.QuantitySlice->ValueOption->SetUnitOfMeasurement(&days);
  s.QuantityColumns[1]->AcquireBandObjectOption(true, false);
  s.SortBy(1, s.QuantityColumns[1], TSSortOrder::soDescending);
  SetTopMode(s.Level(1), TSTopModeKind::tmkThreshold, 0.5);
  s.Refresh();
  EXPECT_EQ(s.Level(1)->TopModeRowCount(), 1);
  EXPECT_EQ(s.Level(1)->TopModeUnitOfMeasurement(), &days);
}
