// Stacks loaded from real SELECTs on the embedded DBMS and the test servers: every
// total and master record equals the DBMS's own GROUP BY of the same rows, and stacks
// re-sorted in memory equal the stacks the DBMS orders itself.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <random>

#include "data/datasorter.h"
#include "enginetargets.h"
#include "foundation/dialect.h"
#include "stackbuilder.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

struct TSStackRow {
  std::vector<double> Values;
  std::vector<bool> Nulls;
};

class DataStackDBMSTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(Database);
    Engine = GetParam().Make(&Database);
    ASSERT_TRUE(Engine->Open()) << Engine->ErrorMessage.toStdString();
    Table = u"ulm_stack_"_s + QString::number(QCoreApplication::applicationPid() % 100000);
    Engine->ExecCommand(u"DROP TABLE "_s + Table);
  }
  void TearDown() override {
    if (!Engine) return;
    Engine->CloseSelect();
    Engine->ExecCommand(u"DROP TABLE "_s + Table);
    Engine->Close();
  }

  // Random facts with nulls in keys and values and all-negative groups.
  void Fill(int ARows, bool ATextKeys, bool ABinaryCollation = true) {
    FTextKeys = ATextKeys;
    QString key = ATextKeys ? GetDBMSColumnType(Database.DBMSKind, Database.DBMSVersion, TSDataType::dtVarChar, 10)
                            : u"INTEGER"_s;
    // MariaDB groups texts case-blind by default; these tests group by bytes.
    if (ATextKeys && ABinaryCollation && Database.DBMSKind == TSDBMSKind::dbMySQL) key += u" COLLATE utf8mb4_bin"_s;
    ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + Table + u" (k1 "_s + key + u", k2 "_s + key + u", k3 "_s +
                                    key + u", x DOUBLE PRECISION)"_s))
        << Engine->ErrorMessage.toStdString();
    std::mt19937 random(11);
    const auto keyText = [&](int AMax) -> QString {
      const int v = int(random() % unsigned(AMax + 1));
      if (v == 0) return u"NULL"_s;
      if (!ATextKeys) return QString::number(v);
      // Texts whose byte order differs from a case-blind order.
      static const char* words[] = {"a", "B", "b", "ab", "Ab", "c", "aa", "Z", "z"};
      return u"'"_s + QString::fromLatin1(words[v % 9]) + QString::number(v / 9) + u"'"_s;
    };
    for (int done = 0; done < ARows;) {
      QStringList values;
      for (int i = 0; i < 200 && done < ARows; ++i, ++done) {
        const QString k1 = keyText(6);
        const int xv = int(random() % 2001) - 1000;
        // Group k1 = 1 holds only negative values; one value in 15 is null.
        const QString x = random() % 15 == 0 ? u"NULL"_s
                          : k1 == u"1"_s     ? QString::number(-std::abs(xv) - 1) + u".25"_s
                                             : QString::number(xv) + u".5"_s;
        values << u"("_s + k1 + u", "_s + keyText(5) + u", "_s + keyText(8) + u", "_s + x + u")"_s;
      }
      ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + Table + u" (k1, k2, k3, x) VALUES "_s + values.join(u", "_s)))
          << Engine->ErrorMessage.toStdString();
    }
  }

  // ORDER BY of key columns: nulls first and text keys by bytes, as the load expects.
  QString OrderBy(const QStringList& AKeys, bool ABytes) const {
    QStringList items;
    for (const QString& k : AKeys) {
      QString item = k;
      if (ABytes && FTextKeys) {
        if (Database.DBMSKind == TSDBMSKind::dbPostgreSQL) item += u" COLLATE \"C\""_s;
        if (Database.DBMSKind == TSDBMSKind::dbMySQL) item += u" COLLATE utf8mb4_bin"_s;
      }
      if (Database.DBMSKind == TSDBMSKind::dbPostgreSQL) item += u" NULLS FIRST"_s;
      items << item;
    }
    return u" ORDER BY "_s + items.join(u", "_s);
  }

  // The grouped select a data engine runs: one row per detail key.
  QString Select(const QStringList& AKeys, bool ABytes) const {
    const QString keys = AKeys.join(u", "_s);
    return u"SELECT "_s + keys + u", SUM(x), MAX(x), MIN(x), COUNT(x), AVG(x), COUNT(DISTINCT k2) FROM "_s + Table +
           u" GROUP BY "_s + keys + OrderBy(AKeys, ABytes);
  }

  std::vector<TSStackRow> Read(const QString& ASelect, int AColumns) {
    std::vector<TSStackRow> rows;
    EXPECT_TRUE(Engine->ExecSelect(ASelect, true)) << Engine->ErrorMessage.toStdString();
    while (!Engine->Eof) {
      TSStackRow row;
      for (int i = 0; i < AColumns; ++i) {
        bool isNull;
        row.Values.push_back(Engine->GetDouble(i, isNull, false));
        row.Nulls.push_back(isNull);
      }
      rows.push_back(row);
      Engine->NextRecord();
    }
    Engine->CloseSelect();
    return rows;
  }

  std::unique_ptr<TSStackBuilder> Build(const std::vector<TSLevelEntity*>& AEntities, bool AFromSorter) {
    auto builder = std::make_unique<TSStackBuilder>(DataEngine, AEntities, true, AFromSorter);
    TSDataBlock* k2 = nullptr;
    for (const auto& block : builder->Stack->DataBlocks)
      if (block->LevelEntity == &K2) k2 = block.get();
    for (TSFunctionKind f : {TSFunctionKind::fkSum, TSFunctionKind::fkMax, TSFunctionKind::fkMin,
                             TSFunctionKind::fkAvg})
      builder->AddMeasure(f);
    builder->AddMeasure(TSFunctionKind::fkCountDistinct, k2);
    return builder;
  }

  // Every record of every level against the DBMS's GROUP BY of that level's keys.
  void CompareLevels(TSStackBuilder& ABuilder, const QStringList& AKeys) {
    TSDataStack& stack = *ABuilder.Stack;
    for (int level = 0; level <= int(AKeys.size()); ++level) {
      const QStringList keys = AKeys.mid(0, level);
      const QString select = u"SELECT "_s + (keys.isEmpty() ? QString() : keys.join(u", "_s) + u", "_s) +
                             u"SUM(x), MAX(x), MIN(x), COUNT(x), COUNT(DISTINCT k2) FROM "_s + Table +
                             (keys.isEmpty() ? QString() : u" GROUP BY "_s + keys.join(u", "_s) + OrderBy(keys, true));
      const std::vector<TSStackRow> expected = Read(select, level + 5);
      TSDataBlock* block = stack.DataBlock(level);
      ASSERT_EQ(block->RecordCount, int(expected.size())) << "level " << level;
      const int n = level;
      for (int r = 0; r < block->RecordCount; ++r) {
        const TSStackRow& row = expected[std::size_t(r)];
        const auto near = [&](int AMeasure, int AColumn, const char* AWhat) {
          const double v = CellValue(ABuilder.Measures[std::size_t(AMeasure)].Cells[std::size_t(level)], r);
          if (row.Nulls[std::size_t(AColumn)]) {
            EXPECT_TRUE(std::isnan(v)) << AWhat << " level " << level << " record " << r;
          } else {
            const double e = row.Values[std::size_t(AColumn)];
            EXPECT_NEAR(v, e, 1e-9 * std::max(1.0, std::abs(e))) << AWhat << " level " << level << " record " << r;
          }
        };
        near(0, n, "sum");
        near(1, n + 1, "max");
        near(2, n + 2, "min");
        // Averages are sums over counts; the count is the average's frequency.
        const double count = CellValue(ABuilder.Measures[3].FrequencyCells[std::size_t(level)], r);
        EXPECT_EQ(count, row.Values[std::size_t(n + 3)]) << "count level " << level << " record " << r;
        const double average = CellValue(ABuilder.Measures[3].Cells[std::size_t(level)], r);
        if (row.Values[std::size_t(n + 3)] == 0) {
          EXPECT_TRUE(std::isnan(average));
        } else {
          const double e = row.Values[std::size_t(n)] / row.Values[std::size_t(n + 3)];
          EXPECT_NEAR(average, e, 1e-9 * std::max(1.0, std::abs(e))) << "avg level " << level << " record " << r;
        }
        // Distinct counts come from the record's pile.
        const TSDataCell* distinct = ABuilder.Measures[4].Cells[std::size_t(level)];
        if (distinct->PileOffset >= 0) {
          TSFetchFlags flags;
          const double d = RecordPile(distinct, r)->GetResult(TSAggregationKind::dakCountDistinct, flags);
          EXPECT_EQ(d, row.Values[std::size_t(n + 4)]) << "distinct level " << level << " record " << r;
        }
      }
    }
  }

  // Every record of two stacks of the same order, keys and values alike.
  static void CompareStacks(TSStackBuilder& AExpected, TSStackBuilder& AActual) {
    for (int b = 0; b < AExpected.Stack->DataBlockCount(); ++b) {
      TSDataBlock* e = AExpected.Stack->DataBlock(b);
      TSDataBlock* a = AActual.Stack->DataBlock(b);
      ASSERT_EQ(e->RecordCount, a->RecordCount) << "block " << b;
      for (int r = 0; r < e->RecordCount; ++r) {
        if (e->KeyDataCell) {
          const quint8* er = e->GetRecordAddress(r);
          const quint8* ar = a->GetRecordAddress(r);
          ASSERT_EQ(e->IsNullKey(er), a->IsNullKey(ar)) << "block " << b << " record " << r;
          if (!e->IsNullKey(er)) {
            ASSERT_EQ(CompareKeyValues(e->GetKeyAddress(er), a->GetKeyAddress(ar), e->KeyDataType()), 0)
                << "block " << b << " record " << r;
          }
        }
        if (e->ChildDataBlock) {
          ASSERT_EQ(e->GetChildFirstRecordIndex(r), a->GetChildFirstRecordIndex(r));
        }
        for (std::size_t m = 0; m < AExpected.Measures.size(); ++m) {
          const double ev = CellValue(AExpected.Measures[m].Cells[std::size_t(b)], r);
          const double av = CellValue(AActual.Measures[m].Cells[std::size_t(b)], r);
          if (std::isnan(ev))
            EXPECT_TRUE(std::isnan(av)) << "block " << b << " record " << r << " measure " << m;
          else
            EXPECT_NEAR(av, ev, 1e-9 * std::max(1.0, std::abs(ev))) << "block " << b << " record " << r;
        }
      }
    }
  }

  void Run(bool ATextKeys) {
    const TSDataType type = ATextKeys ? TSDataType::dtVarChar : TSDataType::dtInteger;
    for (TSLevelEntity* k : {&K1, &K2, &K3}) {
      k->SetDataType(type);
      k->SetSize(10);
    }
    Fill(3000, ATextKeys);
    // Keys in byte order: the master key changes are those of the load.
    auto main = Build({&K1, &K2, &K3}, false);
    DataEngine.DataStack = main->Stack.get();
    ASSERT_TRUE(Engine->ExecSelect(Select({u"k1"_s, u"k2"_s, u"k3"_s}, true), true));
    ASSERT_TRUE(main->Stack->Load(Engine.get()));
    Engine->CloseSelect();
    CompareLevels(*main, {u"k1"_s, u"k2"_s, u"k3"_s});

    // Another order, once re-sorted in memory and once ordered by the DBMS.
    TSDataSorter sorter(main->Stack.get());
    for (const std::vector<TSLevelEntity*>& order :
         {std::vector<TSLevelEntity*>{&K3, &K1, &K2}, std::vector<TSLevelEntity*>{&K2, &K3, &K1}}) {
      QStringList keys;
      for (TSLevelEntity* e : order) keys << (e == &K1 ? u"k1"_s : e == &K2 ? u"k2"_s : u"k3"_s);
      auto sorted = Build(order, true);
      sorter.Prepare(sorted->Stack.get());
      TSDataSorterEngine replay;
      replay.Prepare(&sorter, sorted->Stack.get());
      ASSERT_TRUE(sorted->Stack->Load(&replay));
      auto direct = Build(order, false);
      ASSERT_TRUE(Engine->ExecSelect(Select(keys, true), true));
      ASSERT_TRUE(direct->Stack->Load(Engine.get()));
      Engine->CloseSelect();
      CompareStacks(*direct, *sorted);
    }
  }

  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  TSDataEngine DataEngine;
  QString Table;
  TSTestLevel K1, K2, K3;
  bool FTextKeys = false;
};

TEST_P(DataStackDBMSTest, IntegerKeysAgreeWithGroupBy) { Run(false); }

TEST_P(DataStackDBMSTest, TextKeysAgreeWithGroupBy) { Run(true); }

// MariaDB's default collation groups keys that differ only in letter case: the DBMS
// answers one group (spelled as it likes) where a byte-wise grouping has two. Which one
// the data engine asks for is the data engine's to settle.
TEST_P(DataStackDBMSTest, MariaDBDefaultCollationGroupsCaseBlind) {
  if (Database.DBMSKind != TSDBMSKind::dbMySQL) GTEST_SKIP() << "MariaDB only";
  ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + Table + u" (k1 VARCHAR(10), x DOUBLE PRECISION)"_s));
  ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + Table + u" VALUES ('b', 1), ('B', 2), ('b', 4)"_s));
  K1.SetDataType(TSDataType::dtVarChar);
  const auto load = [&](const QString& AGroupBy) {
    auto builder = std::make_unique<TSStackBuilder>(DataEngine, std::vector<TSLevelEntity*>{&K1}, true);
    builder->AddMeasure(TSFunctionKind::fkSum);
    EXPECT_TRUE(Engine->ExecSelect(u"SELECT k1, SUM(x) FROM "_s + Table + u" GROUP BY "_s + AGroupBy +
                                       u" ORDER BY "_s + AGroupBy,
                                   true));
    EXPECT_TRUE(builder->Stack->Load(Engine.get()));
    Engine->CloseSelect();
    return builder;
  };
  auto caseBlind = load(u"k1"_s);
  ASSERT_EQ(caseBlind->Stack->DetailDataBlock->RecordCount, 1);
  EXPECT_EQ(CellValue(caseBlind->Measures[0].Cells[1], 0), 7);
  auto bytes = load(u"k1 COLLATE utf8mb4_bin"_s);
  ASSERT_EQ(bytes->Stack->DetailDataBlock->RecordCount, 2);
  EXPECT_EQ(CellValue(bytes->Measures[0].Cells[1], 0), 2);  // "B" before "b"
  EXPECT_EQ(CellValue(bytes->Measures[0].Cells[1], 1), 5);
  EXPECT_EQ(CellValue(bytes->Measures[0].Cells[0], 0), 7);
}

// Text keys go from the row straight into the stack: each record's key equals the text the
// engine's GetString reads for that row, in a var cell and cut to a fixed slot of three
// characters (a text whose bytes may not fit the slot takes the slower way).
TEST_P(DataStackDBMSTest, TextKeysAreStoredAsTheEngineReadsThem) {
  ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + Table + u" (k1 "_s +
                                  GetDBMSColumnType(Database.DBMSKind, Database.DBMSVersion, TSDataType::dtWideVarChar, 20) +
                                  u", x DOUBLE PRECISION)"_s))
      << Engine->ErrorMessage.toStdString();
  QStringList values = {u"'ab'"_s, u"'wide \u00e9'"_s, u"'\u00e0\u00e9'"_s, u"'trail  '"_s, u"''"_s,
                        u"'\u4E2D\u6587'"_s, u"NULL"_s};
  // A character beyond 16 bits where the test server's character set holds one; the
  // embedded DBMS keeps any bytes as text: invalid UTF-8 and a byte-order mark decode as
  // everywhere else (replaced, kept).
  if (Database.DBMSKind != TSDBMSKind::dbMySQL) values << u"'\U0001F600 ok'"_s;
  if (Database.DBMSKind == TSDBMSKind::dbSQLite)
    values << u"CAST(X'41FF42' AS TEXT)"_s << u"CAST(X'EFBBBF41' AS TEXT)"_s << u"CAST(X'41E282' AS TEXT)"_s;
  for (int i = 0; i < int(values.size()); ++i)
    ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + Table + u" VALUES ("_s + values[i] + u", "_s +
                                    QString::number(i) + u")"_s))
        << Engine->ErrorMessage.toStdString();
  const QString select = u"SELECT k1, SUM(x) FROM "_s + Table + u" GROUP BY k1"_s + OrderBy({u"k1"_s}, true);
  QStringList expected;
  std::vector<bool> nulls;
  ASSERT_TRUE(Engine->ExecSelect(select, true)) << Engine->ErrorMessage.toStdString();
  for (; !Engine->Eof; Engine->NextRecord()) {
    bool isNull = false;
    expected << Engine->GetString(0, isNull);
    nulls.push_back(isNull);
  }
  Engine->CloseSelect();
  ASSERT_EQ(expected.size(), values.size());
  struct TSCase {
    const char* Name;
    TSDataType DataType;
    int Size;
  };
  for (const TSCase& c : {TSCase{"var cell", TSDataType::dtWideVarChar, 20}, TSCase{"fixed slot", TSDataType::dtWideChar, 3}}) {
    SCOPED_TRACE(c.Name);
    K1.SetDataType(c.DataType);
    K1.SetSize(c.Size);
    auto builder = std::make_unique<TSStackBuilder>(DataEngine, std::vector<TSLevelEntity*>{&K1}, true);
    builder->AddMeasure(TSFunctionKind::fkSum);
    ASSERT_TRUE(Engine->ExecSelect(select, true));
    ASSERT_TRUE(builder->Stack->Load(Engine.get()));
    Engine->CloseSelect();
    const TSDataBlock& block = *builder->Stack->DetailDataBlock;
    ASSERT_EQ(block.RecordCount, int(expected.size()));
    for (int r = 0; r < block.RecordCount; ++r) {
      const quint8* record = block.GetRecordAddress(r);
      ASSERT_EQ(block.IsNullKey(record), bool(nulls[std::size_t(r)])) << r;
      if (nulls[std::size_t(r)]) continue;
      const auto* key = reinterpret_cast<const char16_t*>(block.GetKeyAddress(record));
      const QString want = c.DataType == TSDataType::dtWideChar ? expected[r].left(c.Size) : expected[r];
      EXPECT_EQ(QString::fromUtf16(key), want) << r;
    }
  }
}

const std::vector<TSEngineTarget> StackTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s || t.Name == u"MariaDB"_s) targets.push_back(t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Engines, DataStackDBMSTest, ::testing::ValuesIn(StackTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
