// The rows a data engine writes for a package: depth first from the root block, each master
// key once before its children, the detail cells and an end of line per detail record;
// read back as a dataset, every row equals the rows the stack was loaded from.
#include <gtest/gtest.h>

#include <cmath>

#include "foundation/datastream.h"
#include "stackbuilder.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

struct TSRow {
  int Region;
  QString City;
  double Amount;
  bool AmountIsNull;
};

// An engine whose main stack is built by the test.
class TSStackOwnerEngine : public TSDataEngine {
 public:
  TSDataStack* Adopt(std::unique_ptr<TSDataStack> AStack) {
    DataStacks.push_back(std::move(AStack));
    DataStack = DataStacks.back().get();
    return DataStack;
  }
};

struct TSLoaded {
  TSTestLevel Region{TSDataType::dtInteger};
  TSTestLevel City{TSDataType::dtWideVarChar, 20};
  TSStackOwnerEngine Engine;
  TSMemoryEngine Rows;
  TSDataStack* Stack = nullptr;

  explicit TSLoaded(const std::vector<TSRow>& ARows) {
    TSStackBuilder builder(Engine, {&Region, &City}, true);
    builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = Engine.Adopt(std::move(builder.Stack));
    const int region = Rows.AddColumn(TSDataType::dtInteger);
    const int city = Rows.AddColumn(TSDataType::dtWideVarChar);
    const int amount = Rows.AddColumn(TSDataType::dtDouble);
    for (const TSRow& row : ARows) {
      Rows.Add(region, row.Region);
      Rows.AddText(city, row.City);
      Rows.Add(amount, row.Amount, row.AmountIsNull);
    }
    Rows.Start();
    Stack->Load(&Rows);
  }
};

std::vector<TSRow> ReadBack(const QByteArray& ABytes) {
  TSDataStream701 stream;
  stream.SetBytes(ABytes);
  stream.BeginOfFile(0);
  std::vector<TSRow> rows;
  if (ABytes.isEmpty()) return rows;
  EXPECT_EQ(stream.SetFieldCount(-1), 3);
  while (stream.NextRecord() >= 0) {
    TSRow row{};
    row.Region = stream.ReadInteger(0);
    row.City = stream.ReadString(1);
    row.Amount = stream.ReadDouble(2, &row.AmountIsNull);
    rows.push_back(row);
  }
  return rows;
}

void ExpectRows(const std::vector<TSRow>& AActual, const std::vector<TSRow>& AExpected) {
  ASSERT_EQ(AActual.size(), AExpected.size());
  for (std::size_t i = 0; i < AActual.size(); ++i) {
    EXPECT_EQ(AActual[i].Region, AExpected[i].Region) << i;
    EXPECT_EQ(AActual[i].City, AExpected[i].City) << i;
    EXPECT_EQ(AActual[i].AmountIsNull, AExpected[i].AmountIsNull) << i;
    if (!AExpected[i].AmountIsNull) {
      EXPECT_EQ(AActual[i].Amount, AExpected[i].Amount) << i;
    }
  }
}

const std::vector<TSRow> Sample = {
    {1, u"Bari"_s, 5.5, false}, {1, u"Lecce"_s, 0, true}, {1, u"Taranto"_s, -2, false},
    {2, u"Bari"_s, 7, false},   {3, u"Zara"_s, 1e9, false},
};

TEST(DataEngineStreamTest, RowsComeBackAsTheyWereLoaded) {
  TSLoaded loaded(Sample);
  ASSERT_EQ(loaded.Stack->RecordCount(), 5);
  TSDataStream701 stream;
  loaded.Engine.WriteToDataStream(stream, false);
  ExpectRows(ReadBack(stream.Bytes()), Sample);

  // Each master key is written once, before its children: five detail rows and two
  // leading key fields saved for the second and third city of region 1.
  TSDataStream701 plain;
  plain.SetBytes(stream.Bytes());
  plain.BeginOfFile(0);
  plain.SetFieldCount(3);
  std::vector<int> fieldCounts;
  for (int n; (n = plain.NextRecord()) >= 0;) fieldCounts.push_back(n);
  EXPECT_EQ(fieldCounts, (std::vector<int>{3, 2, 2, 3, 3}));
}

TEST(DataEngineStreamTest, OnlyTheRecordsHitAreWrittenWhenAsked) {
  TSLoaded loaded(Sample);
  for (const auto& block : loaded.Stack->DataBlocks) block->RecordHits.SetSize(block->RecordCount);
  // Hit Lecce under region 1 and Zara under region 3, as SetRecordHit does for a record.
  const auto hit = [&](std::vector<int> APath) {
    for (std::size_t i = 0; i < APath.size(); ++i)
      loaded.Stack->DataBlocks[i + 1]->RecordHits.SetBit(APath[i], true);
  };
  hit({0, 1});
  hit({2, 4});
  TSDataStream701 stream;
  loaded.Engine.WriteToDataStream(stream, true);
  ExpectRows(ReadBack(stream.Bytes()), {Sample[1], Sample[4]});
}

TEST(DataEngineStreamTest, AnEmptyStackWritesNothing) {
  TSLoaded loaded({});
  TSDataStream701 stream;
  loaded.Engine.WriteToDataStream(stream, false);
  EXPECT_EQ(stream.Size(), 0);
  TSStackOwnerEngine none;
  none.WriteToDataStream(stream, false);
  EXPECT_EQ(stream.Size(), 0);
}

}  // namespace
