// Data blocks, cells and the stack's load, driven by a scripted in-memory engine:
// record layout, bags, key search, the close of records and the edge cases of the load.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <vector>

#include "data/datasorter.h"
#include "data/displayfactory.h"
#include "stackbuilder.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// NaN compares unequal even to itself, so the checks below test for null with std::isnan and never
// compare against this constant.
constexpr double Null = std::numeric_limits<double>::quiet_NaN();

// Rows of two integer key levels and one value; NaN stands for null.
struct TSTwoLevels {
  // Wires levels, stack and engine together but leaves the load to the test, so a test can still
  // change aggregation kinds, filters or null flags first. A row {1, 2, 5} is master key 1, detail
  // key 2, value 5.
  TSTwoLevels(const std::vector<std::array<double, 3>>& ARows, TSFunctionKind AFunction = TSFunctionKind::fkSum,
              bool ATotals = true)
      : Master(TSDataType::dtInteger), Detail(TSDataType::dtInteger) {
    // The builder is local: the stack is moved out of it below, while Measure keeps the cell
    // pointers that lead into that stack.
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, ATotals);
    Measure = builder.AddMeasure(AFunction);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    for (int c = 0; c < 2; ++c) Engine.AddColumn(TSDataType::dtInteger);
    // An average is loaded from two columns, the count before the value. The value therefore sits
    // in column 3 for fkAvg and in column 2 for the other functions.
    if (AFunction == TSFunctionKind::fkAvg) Engine.AddColumn(TSDataType::dtDouble);
    Engine.AddColumn(TSDataType::dtDouble);
    for (const auto& row : ARows) {
      int c = 0;
      for (; c < 2; ++c) Engine.Add(c, row[std::size_t(c)], std::isnan(row[std::size_t(c)]));
      // A null value counts 0 rows and a real one counts 1, so nulls carry no weight in the
      // averages of the upper levels.
      if (AFunction == TSFunctionKind::fkAvg) Engine.Add(c++, std::isnan(row[2]) ? 0 : 1);  // the count
      Engine.Add(c, row[2], std::isnan(row[2]));
    }
    Engine.Start();
  }
  TSDataBlock* Block(int AId) const { return Stack->DataBlock(AId); }
  // Reads the key from the first four bytes of the record, which holds only for integer keys at
  // offset 0. It copies the bytes because records are packed: with 14-byte records, record 1
  // starts at byte 14, which is not a multiple of four.
  int Key(int ABlock, int ARecord) const {
    qint32 key;
    std::memcpy(&key, Block(ABlock)->GetRecordAddress(ARecord), 4);
    return key;
  }
  // Block ids and cell indexes run alike: 0 is the total, 1 the master, 2 the detail. A null value
  // comes back as NaN.
  double Value(int ABlock, int ARecord) const {
    return CellValue(Measure.Cells[std::size_t(ABlock)], ARecord);
  }

  TSTestLevel Master, Detail;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Measure;
  // Declared last and so destroyed first, while the levels and engines its blocks were built with
  // still exist.
  std::unique_ptr<TSDataStack> Stack;
};

}  // namespace

TEST(DataBlockTest, RecordLayoutAndBags) {
  TSTwoLevels s({{1, 1, 5}});
  TSDataBlock* detail = s.Block(2);
  // Key, value, then the null and undefined bitmaps.
  EXPECT_EQ(detail->DataCell(0)->Offset, 0);
  // The 8-byte value follows the 4-byte key directly, without padding to an 8-byte boundary.
  EXPECT_EQ(detail->DataCell(1)->Offset, 4);
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  // 4 bytes of key and 8 of value put the null bitmap at 12. Two cells need one byte per bitmap,
  // so the undefined bitmap is at 13 and the record ends at 14.
  EXPECT_EQ(detail->IsNullOffset, 12);
  EXPECT_EQ(detail->IsUndefinedOffset, 13);
  EXPECT_EQ(detail->RecordLength, 14);
  EXPECT_EQ(detail->IsVirtualOffset, 0);
  // 65536 / 14 is about 4681, whose base-2 logarithm is about 12.2. A bag therefore takes 2^12 =
  // 4096 records or 57344 bytes; 2^13 records would need 114688.
  EXPECT_EQ(detail->DataBagExponent(), 12);  // Trunc(Log2(65536 / 14))
  // A master record also holds its first child and its child null-key record.
  TSDataBlock* master = s.Block(1);
  // The two 4-byte record indexes follow the same 14 bytes that a detail record has, which gives
  // 14 + 8 = 22.
  EXPECT_EQ(master->ChildRecordIndexOffset, 14);
  EXPECT_EQ(master->RecordLength, 22);
  // The root block holds a single total record, so 2^0 = 1 record per bag is enough.
  EXPECT_EQ(s.Block(0)->DataBagExponent(), 0);

  // A record longer than a bag gets a bag of its own.
  TSDataStack stack;
  TSDataBlock* wide = stack.AddDataBlock(nullptr, TSLevelKind::lvDetail);
  wide->RecordLength = 200000;
  // 65536 / 200000 is below 1 and its logarithm is negative, so the exponent has to stop at 0, one
  // record per bag.
  EXPECT_EQ(wide->DataBagExponentFor(), 0);
  wide->SetDataBagExponent(0);
  const PByte first = wide->AppendRawRecord();
  const PByte second = wide->AppendRawRecord();
  // Checked after the second append: adding a bag must not move the records of earlier bags, since
  // callers hold raw addresses into them.
  EXPECT_EQ(wide->GetRecordAddress(0), first);
  EXPECT_EQ(wide->GetRecordAddress(1), second);
  EXPECT_EQ(wide->DataBagCount(), 2);
  // Dropping every record still leaves the first bag allocated.
  wide->Truncate(0);
  EXPECT_EQ(wide->DataBagCount(), 1);
}

TEST(DataBlockTest, StringKeysCompareByBytes) {
  // Builds the short string form that the comparison reads: one length byte, then the characters
  // without a terminator.
  const auto s = [](const char* AText) {
    QByteArray bytes(1, char(std::strlen(AText)));
    return bytes + AText;
  };
  const auto cmp = [&](const char* A, const char* B) {
    // Both temporary byte arrays live until the end of the full expression, so the pointers stay
    // valid during the call.
    return CompareShortStrings(reinterpret_cast<const quint8*>(s(A).constData()),
                               reinterpret_cast<const quint8*>(s(B).constData()));
  };
  EXPECT_LT(cmp("ab", "abc"), 0);  // a prefix first
  EXPECT_GT(cmp("b", "abc"), 0);   // the first differing byte decides, whatever the lengths
  EXPECT_LT(cmp("B", "a"), 0);     // no case folding
  EXPECT_LT(cmp("z", "\xe0"), 0);  // bytes unsigned
  EXPECT_EQ(cmp("", ""), 0);
  // A null pointer stands for the null key and sorts before a real one, in line with the
  // nulls-first order of the loaded rows.
  EXPECT_LT(CompareKeyValues(nullptr, "x", TSDataType::dtLongVarChar), 0);
}

TEST(DataStackTest, EmptyResultLoadsNothing) {
  TSTwoLevels s({});
  // With no rows the load answers false and does not even create a total record.
  EXPECT_FALSE(s.Stack->Load(&s.Engine));
  for (const auto& block : s.Stack->DataBlocks) EXPECT_EQ(block->RecordCount, 0);
  int index;
  // A null pointer seeks the null key. That search and the one for a real key must both fail
  // cleanly on a block without records.
  EXPECT_FALSE(s.Block(2)->Seek(nullptr, index));
  const qint32 key = 1;
  EXPECT_FALSE(s.Block(2)->Seek(&key, index));
  EXPECT_FALSE(s.Stack->Locate({&key}, false));
}

TEST(DataStackTest, OneRowGivesOneRecordPerLevel) {
  TSTwoLevels s({{4, 9, 2.5}});
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(s.Block(b)->RecordCount, 1);
    // With one row, the total and the master record simply repeat the detail value.
    EXPECT_EQ(s.Value(b, 0), 2.5);
  }
  EXPECT_EQ(s.Block(1)->GetChildFirstRecordIndex(0), 0);
  EXPECT_EQ(s.Block(1)->GetChildLastRecordIndex(0), 0);
  EXPECT_EQ(s.Block(0)->MaxChildRecordCount, 1);
}

TEST(DataStackTest, MasterRecordsFollowKeyChanges) {
  // Key 1 comes back after key 2 (the DBMS did not group it): a second record. A change
  // of the master key with the same detail key closes and reopens the detail record.
  TSTwoLevels s({{1, 1, 1}, {1, 2, 2}, {2, 2, 4}, {1, 2, 8}, {1, 3, 16}});
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  // The master keys arrive as 1, 1, 2, 1, 1, which makes three runs and so three records.
  ASSERT_EQ(s.Block(1)->RecordCount, 3);
  EXPECT_EQ(s.Key(1, 0), 1);
  EXPECT_EQ(s.Key(1, 1), 2);
  EXPECT_EQ(s.Key(1, 2), 1);
  // The runs sum to 1 + 2 = 3, then 4, then 8 + 16 = 24, and the total is 31. A value added to the
  // wrong run would show, since the values are distinct powers of two.
  EXPECT_EQ(s.Value(1, 0), 3);
  EXPECT_EQ(s.Value(1, 1), 4);
  EXPECT_EQ(s.Value(1, 2), 24);
  EXPECT_EQ(s.Value(0, 0), 31);
  // Detail key 2 occurs in three rows in a row, but under masters 1, 2 and 1, so none of them are
  // merged.
  EXPECT_EQ(s.Block(2)->RecordCount, 5);
  // Masters 0 and 1 own detail records 0 to 1 and 2, so the third starts at 3.
  EXPECT_EQ(s.Block(1)->GetChildFirstRecordIndex(2), 3);
  EXPECT_EQ(s.Block(1)->GetChildLastRecordIndex(2), 4);  // the last record ends at the child's end
  EXPECT_EQ(s.Block(1)->MaxChildRecordCount, 2);
}

TEST(DataStackTest, AggregatesOfEachKind) {
  // Master 1 mixes negatives with a null, master 2 has nothing but a null, and master 3 has one
  // positive value. A maximum that started from 0 would give 0 instead of -3 for master 1.
  const std::vector<std::array<double, 3>> rows = {{1, 1, -5}, {1, 2, -3}, {1, 3, Null}, {2, 1, Null}, {3, 1, 6}};
  struct Case {
    TSFunctionKind Function;
    std::vector<double> Masters;
    double Total;
  };
  // The average total is (-5 - 3 + 6) / 3 = -2/3. Averaging the master averages -4 and 6 would
  // wrongly give 1.
  const std::vector<Case> cases = {
      {TSFunctionKind::fkSum, {-8, Null, 6}, -2},
      {TSFunctionKind::fkMax, {-3, Null, 6}, 6},  // all-negative values keep their maximum
      {TSFunctionKind::fkMin, {-5, Null, 6}, -5},
      {TSFunctionKind::fkAvg, {-4, Null, 6}, -2.0 / 3},  // weighted by the counts
  };
  for (const Case& c : cases) {
    TSTwoLevels s(rows, c.Function);
    ASSERT_TRUE(s.Stack->Load(&s.Engine));
    for (int r = 0; r < 3; ++r) {
      // NaN never passes an equality check, so null results need their own branch.
      if (std::isnan(c.Masters[std::size_t(r)]))
        EXPECT_TRUE(std::isnan(s.Value(1, r))) << EnumName(c.Function).toStdString() << " " << r;
      else
        EXPECT_DOUBLE_EQ(s.Value(1, r), c.Masters[std::size_t(r)]) << EnumName(c.Function).toStdString() << " " << r;
    }
    EXPECT_DOUBLE_EQ(s.Value(0, 0), c.Total) << EnumName(c.Function).toStdString();
  }
}

TEST(DataStackTest, SumUniqueAndAverageRules) {
  // Sum-unique: two non-zero children make the parent undefined, even when equal; zeros are ignored.
  TSTwoLevels s({{1, 1, 5}, {1, 2, 0}, {2, 1, 5}, {2, 2, 5}});
  // Must be set before the load, which aggregates while it reads. Only the master cell changes;
  // the total keeps its own kind.
  s.Measure.Cells[1]->AggregationKind = TSAggregationKind::dakSumUnique;
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  TSDataBlock* master = s.Block(1);
  // Children 5 and 0: the zero is ignored, so 5 is the only value left and stands.
  EXPECT_EQ(s.Value(1, 0), 5);
  // Children 5 and 5 make the second master undefined. Such a value carries the null flag as well,
  // so code that checks only for null does not take it for a number.
  EXPECT_TRUE(master->IsUndefined(master->GetRecordAddress(1), s.Measure.Cells[1]->Id));
  EXPECT_TRUE(master->IsNull(master->GetRecordAddress(1), s.Measure.Cells[1]->Id));
  // An undefined child makes the total undefined as well.
  EXPECT_TRUE(s.Block(0)->IsUndefined(s.Block(0)->GetRecordAddress(0), s.Measure.Cells[0]->Id));

  // A master average whose frequency is 0 keeps its weighted sum.
  TSTwoLevels a({{1, 1, 4}, {1, 2, 6}}, TSFunctionKind::fkAvg);
  ASSERT_TRUE(a.Stack->Load(&a.Engine));
  EXPECT_EQ(a.Value(1, 0), 5);
}

TEST(DataStackTest, FiltersDropRecordsAndEmptyMasters) {
  TSTwoLevels s({{1, 1, 5}, {1, 2, 7}, {2, 1, 1}, {2, 2, 2}, {3, 1, 9}});
  TSFilterDataParser filter;
  // The condition is on the detail cell, so it is tested on detail values and not on the master
  // sums: 5, 7 and 9 pass, 1 and 2 do not.
  filter.DataCell = s.Measure.Cells[2];
  filter.FilterOperator = TSFilterOperator::foGreater;
  filter.Double1 = 4;
  // The block is handed the address of a local object, which therefore has to outlive the load.
  s.Block(2)->FilterDataParsers[0].push_back(&filter);
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  // Master 2 keeps no child, so it is dropped and nothing of it reaches the total.
  ASSERT_EQ(s.Block(1)->RecordCount, 2);
  EXPECT_EQ(s.Key(1, 0), 1);
  EXPECT_EQ(s.Key(1, 1), 3);
  EXPECT_EQ(s.Block(2)->RecordCount, 3);
  // The surviving details are numbered without gaps: 5 and 7 are records 0 and 1, so master 3
  // starts at record 2.
  EXPECT_EQ(s.Block(1)->GetChildFirstRecordIndex(1), 2);
  // 5 + 7 = 12, and with 9 the total is 21. It would be 24 if the dropped rows had been added
  // before the filter was applied.
  EXPECT_EQ(s.Value(1, 0), 12);
  EXPECT_EQ(s.Value(0, 0), 21);
}

TEST(DataStackTest, FilterOutcomesLeftOpenTakeTheirNaturalReadings) {
  struct Case {
    TSFilterOperator Operator;
    bool HasNullItem, AllowNulls, Exclude;
    double Value;
    bool Kept;
  };
  // The item list is {3} and the range runs from 3 to 3.5. Between drops 4 as out of range;
  // foFromEqualTo includes its lower bound and keeps 3, while foFromToEqual excludes it and drops
  // 3. ExcludeItems turns the match on 3 into a rejection.
  const std::vector<Case> cases = {
      {TSFilterOperator::foEqual, false, false, false, Null, false},  // a null matching no item fails
      {TSFilterOperator::foNotEqual, false, false, true, Null, false},
      {TSFilterOperator::foEqual, true, false, false, Null, true},
      {TSFilterOperator::foEqual, false, true, false, Null, true},
      {TSFilterOperator::foLike, false, false, false, 3, true},  // the DBMS applied it
      {TSFilterOperator::foEqual, false, false, false, 3, true},
      {TSFilterOperator::foEqual, false, false, true, 3, false},
      {TSFilterOperator::foBetween, false, false, false, 4, false},
      {TSFilterOperator::foFromEqualTo, false, false, false, 3, true},
      {TSFilterOperator::foFromToEqual, false, false, false, 3, false},
  };
  for (const Case& c : cases) {
    TSTwoLevels s({{1, 1, c.Value}});
    TSFilterDataParser filter;
    filter.DataCell = s.Measure.Cells[2];
    filter.FilterOperator = c.Operator;
    filter.HasNullItem = c.HasNullItem;
    filter.AllowNulls = c.AllowNulls;
    filter.ExcludeItems = c.Exclude;
    filter.DoubleArray = {3};
    filter.Double1 = 3;
    filter.Double2 = 3.5;
    // A parser that nothing evaluates passes and changes nothing.
    TSFilterDataParser idle;
    // The idle parser comes first in the same list, so the test also shows that it does not stop
    // the filter after it from being applied.
    s.Block(2)->FilterDataParsers[0] = {&idle, &filter};
    // The load succeeds even when the filter drops the only row; in these tests false is the
    // answer to a result without rows.
    ASSERT_TRUE(s.Stack->Load(&s.Engine));
    EXPECT_EQ(s.Block(2)->RecordCount, c.Kept ? 1 : 0) << EnumName(c.Operator).toStdString() << " " << c.Value;
  }
}

TEST(DataStackTest, LocateAndNullKeys) {
  // Detail records 0 to 4 are the rows in order. The masters are record 0 for the null key, record
  // 1 for key 1 with details 1 to 3, and record 2 for key 5 with detail 4.
  TSTwoLevels s({{Null, 2, 1}, {1, Null, 2}, {1, 3, 4}, {1, 7, 8}, {5, 1, 16}});
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  const qint32 one = 1, seven = 7, five = 5, six = 6;
  // Keys are passed by address, from the top level down. Key 1 narrows the search to details 1 to
  // 3, and 7 is found there as record 3.
  ASSERT_TRUE(s.Stack->Locate({&one, &seven}, false));
  EXPECT_EQ(s.Block(2)->CurrentRecordIndex, 3);
  ASSERT_TRUE(s.Stack->Locate({&one, nullptr}, false));  // the null key of the range
  EXPECT_EQ(s.Block(2)->CurrentRecordIndex, 1);
  ASSERT_TRUE(s.Stack->Locate({nullptr}, false));  // fewer keys: the upper levels only
  EXPECT_EQ(s.Block(1)->CurrentRecordIndex, 0);
  EXPECT_TRUE(s.Block(1)->IsNullKey(s.Block(1)->CurrentRecordAddress));
  EXPECT_FALSE(s.Stack->Locate({&five, nullptr}, false));  // no null key under 5
  EXPECT_FALSE(s.Stack->Locate({&six}, false));
  // Every move sets the key cell's null flag; so for a key cell put in place (or taken
  // away) after earlier moves, while the cell it replaced keeps its last flag.
  TSDataBlock* detail = s.Block(2);
  TSDataCell* key = detail->KeyDataCell;
  TSDataCell* value = detail->DataCell(1);
  // Moves the block through the records and notes the null flag of the given cell after each move,
  // whether or not that cell is the block's key cell at the time.
  const auto keyNullAfterMoves = [&](TSDataCell* ACell, std::initializer_list<int> ARecords) {
    std::vector<bool> flags;
    for (int r : ARecords) {
      detail->GotoRecord(r, true);
      flags.push_back(ACell->FetchFlags.Contains(TSFetchFlag::ffNull));
    }
    return flags;
  };
  EXPECT_EQ(keyNullAfterMoves(key, {1, 2, 1, 3}), (std::vector<bool>{true, false, true, false}));
  // From here the moves flag the value cell. Record 1 has a null key but the value 2, so the true
  // expected for it comes from the record's key and not from the cell's own value.
  detail->KeyDataCell = value;
  value->FetchFlags.Clear();
  EXPECT_EQ(keyNullAfterMoves(value, {3, 1}), (std::vector<bool>{false, true}));
  // The last move with this cell in place went to record 3, whose key is not null. The later stop
  // on record 1 must not have touched it.
  EXPECT_FALSE(key->FetchFlags.Contains(TSFetchFlag::ffNull));
  // Without a key cell there is nothing to flag: the value cell keeps the true left by record 1,
  // although records 0 and 2 have real keys.
  detail->KeyDataCell = nullptr;
  EXPECT_EQ(keyNullAfterMoves(value, {0, 2}), (std::vector<bool>{true, true}));
  detail->KeyDataCell = key;
  EXPECT_EQ(keyNullAfterMoves(key, {2, 1}), (std::vector<bool>{false, true}));
  // A parent on a virtual record gives its child an empty range.
  s.Block(1)->CurrentRecordIndex = -3;
  s.Block(2)->Synchronize();
  // First 0 and last -1 make a loop from first to last run zero times.
  EXPECT_EQ(s.Block(2)->FirstRecordIndex, 0);
  EXPECT_EQ(s.Block(2)->LastRecordIndex, -1);
}

TEST(DataStackTest, TextKeysAreSoughtInByteOrderOnTheMainStack) {
  // The DBMS's collation sorted case-blind: "a" "B" "c"; the search sorts the range by bytes first.
  TSTestLevel key(TSDataType::dtVarChar, 10);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&key}, false);
  // Marks this stack as the engine's main stack, the case under test; it has to be set before the
  // searches below.
  dataEngine.DataStack = builder.Stack.get();
  TSMemoryEngine engine;
  engine.AddColumn(TSDataType::dtVarChar);
  // In byte order "B" (0x42) comes before "a" (0x61), so a binary search over the rows as they
  // arrived could miss keys.
  for (const char* text : {"a", "B", "b", "c"}) engine.AddText(0, QString::fromLatin1(text));
  engine.Start();
  ASSERT_TRUE(builder.Stack->Load(&engine));
  TSDataBlock* block = builder.Stack->DetailDataBlock;
  for (const auto& [text, record] : std::vector<std::pair<const char*, int>>{{"a", 0}, {"B", 1}, {"b", 2}, {"c", 3}}) {
    QByteArray bytes(1, char(std::strlen(text)));
    bytes += text;
    int index = -1;
    ASSERT_TRUE(block->Seek(bytes.constData(), index)) << text;
    // The index found is the record's place in the load order, not its place in the byte-sorted
    // order: "B" sorts first but is record 1.
    EXPECT_EQ(index, record) << text;
  }
  // The literal is split because a hex escape takes every hex digit that follows: "\x01A" would be
  // one character instead of the length 1 and the letter A.
  const QByteArray missing("\x01" "A", 2);
  int index;
  EXPECT_FALSE(block->Seek(missing.constData(), index));
}

TEST(DataCellTest, TextCellsKeepTheirValuesInBounds) {
  TSTestLevel key(TSDataType::dtInteger);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&key}, false);
  TSDataBlock* block = builder.Stack->DetailDataBlock;
  // These cells are added by hand after the key. The integer cell comes last, so a text that
  // overran its slot would damage a value the test can check.
  TSDataCell* fixed = CreateDataCell(block, TSDataType::dtChar, 3);
  TSDataCell* wideFixed = CreateDataCell(block, TSDataType::dtWideChar, 2);
  TSDataCell* wide = CreateDataCell(block, TSDataType::dtWideVarChar);
  TSDataCell* narrow = CreateDataCell(block, TSDataType::dtVarChar);
  TSDataCell* after = CreateDataCell(block, TSDataType::dtInteger);
  TSMemoryEngine engine;
  for (TSDataType t : {TSDataType::dtInteger, TSDataType::dtChar, TSDataType::dtWideChar, TSDataType::dtWideVarChar,
                       TSDataType::dtVarChar, TSDataType::dtInteger})
    engine.AddColumn(t);
  // Column 0 feeds the key, so the added cells read columns 1 to 5, in the order in which the
  // engine's columns were added.
  int seq = 1;
  for (TSDataCell* cell : {fixed, wideFixed, wide, narrow, after}) {
    auto column = std::make_unique<TSDataColumn>();
    column->SeqNo = seq++;
    cell->DataColumn = builder.Stack->AddDataColumn(std::move(column));
  }
  // 70000 characters take 140002 bytes with the terminator, more than one 65536-byte bag holds.
  const QString huge(70000, u'x');
  engine.Add(0, 1);
  engine.AddText(1, u"abcdef"_s);
  engine.AddText(2, u"wxyz"_s);
  engine.AddText(3, huge);
  engine.AddText(4, u"v"_s);
  engine.Add(5, 42);
  engine.Add(0, 2);
  engine.AddText(1, {}, true);
  engine.AddText(2, {}, true);
  engine.AddText(3, {}, true);
  engine.AddText(4, {}, true);
  engine.Add(5, 43);
  engine.Start();
  ASSERT_TRUE(builder.Stack->Load(&engine));
  PByte r0 = block->GetRecordAddress(0);
  // "abcdef" is cut to the three characters of the slot, and the length byte says 3, not 6.
  EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(fixed->GetDataAddress(r0)), 4), QByteArray("\x03" "abc", 4));
  // Six bytes are two characters of two bytes and the terminator, so the cut text is still
  // terminated.
  EXPECT_EQ(std::memcmp(wideFixed->GetDataAddress(r0), u"wx\0", 6), 0);
  EXPECT_EQ(after->GetDouble(r0), 42);  // the cut values did not run into the next slot
  // The two extra bytes compare the terminator as well.
  EXPECT_EQ(std::memcmp(wide->GetDataAddress(r0), huge.utf16(), huge.size() * 2 + 2), 0);
  PByte r1 = block->GetRecordAddress(1);
  // A null wide text is an empty text of its own; a null short string keeps what the engine gave.
  EXPECT_EQ(std::memcmp(wide->GetDataAddress(r1), u"", 2), 0);
  // Readers can follow the address without a null check; whether the value is null is told by the
  // record's bitmap.
  EXPECT_NE(wide->GetDataAddress(r1), nullptr);
  EXPECT_TRUE(block->IsNull(r1, wide->Id));
  // The first byte of a short string is its length, so 0 is an empty text.
  EXPECT_EQ(narrow->GetDataAddress(r1)[0], 0);
  EXPECT_TRUE(block->IsNull(r1, narrow->Id));
  EXPECT_EQ(after->GetDouble(r1), 43);
}

TEST(DataCellTest, ClusterFlagsAndVarStorageRollback) {
  TSTestLevel key(TSDataType::dtInteger);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&key}, false);
  TSDataBlock* block = builder.Stack->DetailDataBlock;
  TSDataCell* cluster = CreateDataCell(block, TSDataType::dtBoolean);
  cluster->BindCluster();
  auto column = std::make_unique<TSDataColumn>();
  column->SeqNo = 0;
  // The cluster cell reads the same engine column 0 as the key, so the integers added below are
  // its input.
  cluster->DataColumn = builder.Stack->AddDataColumn(std::move(column));
  TSMemoryEngine engine;
  engine.AddColumn(TSDataType::dtInteger);
  // No load runs here. The test does by hand what fetching needs: an engine to read from, a record
  // length and a bag size.
  block->DatabaseEngine = &engine;
  block->RecordLength = 16;
  block->SetDataBagExponent(block->DataBagExponentFor());
  // Value 0 sets both virtual flags, 1 only ffVirtual, and 2 none.
  const std::vector<std::pair<int, TSFetchFlags>> cases = {
      {0, {TSFetchFlag::ffExtendedVirtual, TSFetchFlag::ffVirtual}}, {1, {TSFetchFlag::ffVirtual}}, {2, {}}};
  for (const auto& [value, flags] : cases) engine.Add(0, value);
  engine.Start();
  for (const auto& [value, flags] : cases) {
    block->AppendRawRecord();
    // Cleared before each fetch, so the comparison sees only the flags that this fetch sets.
    cluster->FetchFlags.Clear();
    cluster->Fetch(*cluster);
    EXPECT_TRUE(cluster->FetchFlags == flags) << value;
    engine.NextRecord();
  }

  // Var storage: deleting the record whose value starts a bag frees the later bags.
  TSTestLevel textKey(TSDataType::dtWideVarChar);
  TSStackBuilder texts(dataEngine, {&textKey}, false);
  TSDataBlock* textBlock = texts.Stack->DetailDataBlock;
  // The cast relies on a dtWideVarChar key being kept in variable storage outside the record.
  auto* cell = static_cast<TSVarDataCell*>(textBlock->KeyDataCell);
  TSMemoryEngine textEngine;
  textEngine.AddColumn(TSDataType::dtWideVarChar);
  // Two values of 30002 bytes fill a bag: bags [0, 1], [2, 3], [4].
  for (int i = 0; i < 5; ++i) textEngine.AddText(0, QString(15000, QChar(u'a' + i)));
  textEngine.Start();
  ASSERT_TRUE(texts.Stack->Load(&textEngine));
  // A third value would need 90006 bytes in a 65536-byte bag, so five values take three bags.
  EXPECT_EQ(cell->StorageSize(), 3 * 65536);
  // Record 2 is the first value of the second bag. Its address is taken before the delete, to
  // compare with the write position afterwards.
  const PByte start = cell->GetDataAddress(textBlock->GetRecordAddress(2));
  // Rolls the storage back to where the value of record 2 began: the bag of record 4 is freed, and
  // the second bag stays for reuse.
  cell->DeleteRecord(2);
  EXPECT_EQ(cell->StorageSize(), 2 * 65536);
  // The write position is back at the start of the second bag, so the next value goes there.
  EXPECT_EQ(cell->CurrentRecordAddress, start);
  EXPECT_EQ(std::memcmp(cell->GetDataAddress(textBlock->GetRecordAddress(1)), QString(15000, u'b').utf16(), 30002), 0);
}

TEST(DataCellTest, AcquirePileTwiceGivesTheSamePile) {
  TSTwoLevels s({{1, 1, 1}});
  TSDataCell* cell = s.Measure.Cells[0];
  // A pile is looked up by the block and aggregation kinds asked for, so several users of one cell
  // can share it; the different kind at the end gets a pile of its own.
  TSPile* a = cell->AcquirePile(s.Block(2), TSAggregationKind::dakSum, TSAggregationKind::dakSum, nullptr);
  TSPile* b = cell->AcquirePile(s.Block(2), TSAggregationKind::dakSum, TSAggregationKind::dakSum, nullptr);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(s.Block(2)->IsPileKey);
  EXPECT_NE(a, cell->AcquirePile(s.Block(2), TSAggregationKind::dakMax, TSAggregationKind::dakSum, nullptr));
}

// Undefined values survive a re-sort, so the totals of both stacks agree.
TEST(DataSorterTest, ReSortedStackKeepsUndefinedValues) {
  TSTwoLevels s({{1, 1, 5}, {1, 2, 6}, {2, 1, 7}});
  // Flags the second row's value, the 6 under master 1 and detail 2. Its null flag is set too, as
  // undefined values are also null in the stack.
  s.Engine.Columns[2].Undefined = {0, 1, 0};
  s.Engine.Columns[2].Nulls = {0, 1, 0};
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  TSDataBlock* total = s.Block(0);
  ASSERT_TRUE(total->IsUndefined(total->GetRecordAddress(0), s.Measure.Cells[0]->Id));

  TSDataSorter sorter(s.Stack.get());
  TSDataEngine dataEngine;
  // The levels are swapped, detail first, and the last argument builds the stack to be fed by the
  // sorter instead of a select.
  TSStackBuilder sorted(dataEngine, {&s.Detail, &s.Master}, true, true);
  TSBuiltMeasure& measure = sorted.AddMeasure(TSFunctionKind::fkSum);
  // The order matters: the main stack is loaded first, then the sorter is prepared for the new
  // stack, then the replay engine for both, and only then does the new stack load from the replay.
  sorter.Prepare(sorted.Stack.get());
  TSDataSorterEngine replay;
  replay.Prepare(&sorter, sorted.Stack.get());
  ASSERT_TRUE(sorted.Stack->Load(&replay));
  TSDataBlock* sortedTotal = sorted.Stack->DataBlock(0);
  EXPECT_TRUE(sortedTotal->IsUndefined(sortedTotal->GetRecordAddress(0), measure.Cells[0]->Id));
  // Detail key 1 (both masters) has 12; key 2 is undefined.
  EXPECT_EQ(CellValue(measure.Cells[1], 0), 12);
  EXPECT_TRUE(sorted.Stack->DataBlock(1)->IsUndefined(sorted.Stack->DataBlock(1)->GetRecordAddress(1),
                                                      measure.Cells[1]->Id));
}

TEST(DataSorterTest, EmptyMainStackAndNullKeysFirst) {
  TSTwoLevels empty({});
  empty.Stack->Load(&empty.Engine);
  TSDataSorter none(empty.Stack.get());
  TSDataEngine dataEngine;
  TSStackBuilder order(dataEngine, {&empty.Detail, &empty.Master}, true, true);
  none.Prepare(order.Stack.get());
  TSDataSorterEngine replay;
  replay.Prepare(&none, order.Stack.get());
  // With no records to replay, the engine stands at its end straight after Prepare.
  EXPECT_TRUE(replay.Eof);

  // The null master comes third here, not first, so the order checked below must come from the
  // sorter and not from the input.
  TSTwoLevels s({{1, 3, 1}, {1, Null, 2}, {Null, 3, 4}, {2, Null, 8}});
  ASSERT_TRUE(s.Stack->Load(&s.Engine));
  TSDataSorter sorter(s.Stack.get());
  TSStackBuilder sorted(dataEngine, {&s.Detail, &s.Master}, true, true);
  TSBuiltMeasure& measure = sorted.AddMeasure(TSFunctionKind::fkSum);
  sorter.Prepare(sorted.Stack.get());
  TSDataSorterEngine sortedReplay;
  sortedReplay.Prepare(&sorter, sorted.Stack.get());
  ASSERT_TRUE(sorted.Stack->Load(&sortedReplay));
  TSDataBlock* first = sorted.Stack->DataBlock(1);
  ASSERT_EQ(first->RecordCount, 2);
  EXPECT_TRUE(first->IsNullKey(first->GetRecordAddress(0)));
  // The null detail key collects 2 and 8 from masters 1 and 2; key 3 collects 1 and 4.
  EXPECT_EQ(CellValue(measure.Cells[1], 0), 10);
  EXPECT_EQ(CellValue(measure.Cells[1], 1), 5);
  // Under detail key 3, the null master first.
  TSDataBlock* second = sorted.Stack->DataBlock(2);
  // Records 0 and 1 belong to the null detail key, so key 3 starts at record 2.
  EXPECT_TRUE(second->IsNullKey(second->GetRecordAddress(2)));
}

// A re-sort reads each text key where the main stack keeps it: the sorted blocks must
// hold the same texts, whatever their lengths (a prefix, the empty text, accents), and
// the same sums as the rows grouped by hand.
TEST(DataSorterTest, ReSortedTextKeysKeepTheirCharactersAndSums) {
  TSTestLevel master(TSDataType::dtWideVarChar, 20), detail(TSDataType::dtWideVarChar, 20);
  TSDataEngine dataEngine;
  TSStackBuilder builder(dataEngine, {&master, &detail}, true);
  builder.AddMeasure(TSFunctionKind::fkSum);
  dataEngine.DataStack = builder.Stack.get();
  TSMemoryEngine engine;
  engine.AddColumn(TSDataType::dtWideVarChar);
  engine.AddColumn(TSDataType::dtWideVarChar);
  engine.AddColumn(TSDataType::dtDouble);
  // Sorted by master, then detail, as a select would give them.
  const std::vector<std::tuple<QString, QString, double>> rows = {
      {u""_s, u"AB"_s, 1},      {u""_s, u"ABC"_s, 2},    {u"AB"_s, u"AB"_s, 4},     {u"AB"_s, u"città"_s, 8},
      {u"ABC"_s, u""_s, 16},    {u"ABC"_s, u"AB"_s, 32}, {u"città"_s, u"ABC"_s, 64}, {u"città"_s, u"città"_s, 128}};
  for (const auto& [m, d, v] : rows) {
    engine.AddText(0, m);
    engine.AddText(1, d);
    engine.Add(2, v);
  }
  engine.Start();
  ASSERT_TRUE(builder.Stack->Load(&engine));

  TSDataSorter sorter(builder.Stack.get());
  TSDataEngine sortedEngine;
  TSStackBuilder sorted(sortedEngine, {&detail, &master}, true, true);
  TSBuiltMeasure& measure = sorted.AddMeasure(TSFunctionKind::fkSum);
  sorter.Prepare(sorted.Stack.get());
  TSDataSorterEngine replay;
  replay.Prepare(&sorter, sorted.Stack.get());
  ASSERT_TRUE(sorted.Stack->Load(&replay));

  // Reads a key back as 16-bit characters up to the zero terminator; an empty text stops at once.
  // The characters are copied out because a key address need not be aligned.
  const auto keyText = [](const TSDataBlock* ABlock, int ARecord) {
    const quint8* key = ABlock->GetKeyAddress(ABlock->GetRecordAddress(ARecord));
    QString text;
    for (char16_t c; std::memcpy(&c, key, 2), c != 0; key += 2) text += QChar(c);
    return text;
  };
  // The detail texts first, each with the sum of its rows, in the order of their characters.
  std::map<QString, double> byDetail;
  // The pair puts the detail text first, so the map iterates in the level order of the re-sorted
  // stack.
  std::map<std::pair<QString, QString>, double> byBoth;
  for (const auto& [m, d, v] : rows) {
    // The values are distinct powers of two, so a sum tells which rows went into it: "AB" gets 1 +
    // 4 + 32 = 37.
    byDetail[d] += v;
    byBoth[{d, m}] += v;
  }
  const TSDataBlock* first = sorted.Stack->DataBlock(1);
  ASSERT_EQ(first->RecordCount, int(byDetail.size()));
  int record = 0;
  // The map iterates in ascending text order, with the empty text first and "AB" before "ABC",
  // which has to be the record order of the block.
  for (const auto& [text, sum] : byDetail) {
    EXPECT_EQ(keyText(first, record), text) << record;
    EXPECT_EQ(CellValue(measure.Cells[1], record), sum) << text.toStdString();
    ++record;
  }
  const TSDataBlock* second = sorted.Stack->DataBlock(2);
  ASSERT_EQ(second->RecordCount, int(byBoth.size()));
  record = 0;
  for (const auto& [keys, sum] : byBoth) {
    // The second block holds the master key. Its records run on across the detail keys, so one
    // counter covers all the pairs.
    EXPECT_EQ(keyText(second, record), keys.second) << record;
    EXPECT_EQ(CellValue(measure.Cells[2], record), sum) << record;
    ++record;
  }
}

// Blocks create their displays through the installed factory; compare displays need both displays.
TEST(DataBlockTest, DisplaysComeFromTheInstalledFactory) {
  struct TSRecordingFactory : TSDataBlockDisplayFactory {
    TSObject* CreateItemDisplay(TSDataBlock* ABlock, TSDataCell*) override { return Add(ABlock, "item"); }
    TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDataCell*) override { return Add(ABlock, "quantity"); }
    TSObject* CreateQuantityDisplay(TSDataBlock* ABlock, TSDisplayKind) override { return Add(ABlock, "kind"); }
    TSObject* CreateSeekDisplay(TSDataBlock* ABlock, TSObject*, TSObject*) override { return Add(ABlock, "seek"); }
    TSObject* CreateSheetDisplay(TSDataBlock* ABlock, TSObject*, TSDisplayKind) override { return Add(ABlock, "sheet"); }
    void CreateCompareDisplays(TSDataBlock* ABlock, TSObject*, TSObject*, TSSectionKind, int, int) override {
      Add(ABlock, "compare");
    }
    void CreateStatDisplays(TSDataBlock* ABlock, TSObject*) override { Add(ABlock, "stat"); }
    void LinkExternalLinkDisplays(TSDataBlock*) override {}
    // Stands in for a real display: it notes the call and leaves a plain object in the block's
    // list. The block owns it; the returned pointer stays valid when the list grows, because the
    // object itself is on the heap.
    TSObject* Add(TSDataBlock* ABlock, const char* AWhat) {
      Calls.push_back(AWhat);
      ABlock->Displays.push_back(std::make_unique<TSObject>());
      return ABlock->Displays.back().get();
    }
    std::vector<std::string> Calls;
  } factory;
  TSTwoLevels s({{1, 1, 1}});
  TSDataBlock* block = s.Block(2);
  // Without a factory the block answers null instead of failing.
  EXPECT_EQ(block->CreateItemDisplay(block->KeyDataCell), nullptr);  // no factory installed
  SetDataBlockDisplayFactory(&factory);
  TSObject* main = block->CreateQuantityDisplay(s.Measure.Cells[2]);
  ASSERT_NE(main, nullptr);
  // One of the two displays is missing, so the block must not call the factory.
  block->CreateCompareDisplays(main, nullptr, TSSectionKind::sckCompare, 0, 0);
  block->CreateCompareDisplays(main, main, TSSectionKind::sckCompare, 0, 0);
  block->CreateStatDisplays(main);
  // The installed factory is global and this one is a local object, so it is taken out before it
  // goes out of scope.
  SetDataBlockDisplayFactory(nullptr);
  // "compare" appears once for the two calls above.
  EXPECT_EQ(factory.Calls, (std::vector<std::string>{"quantity", "compare", "stat"}));
  EXPECT_EQ(block->Displays.size(), 3u);
}
