// The result row stream against a second implementation: a Python script written from the
// stream's byte rules alone (tools/rowstream_vectors.py). The 700 engine reads each of its
// cases as the rows they hold and writes them again byte for byte; and the streams the
// writer makes from real selects on SQLite, PostgreSQL and MariaDB are checked by the script
// against the rows each database's own client reads.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include "enginetargets.h"
#include "foundation/datastream.h"
#include "repository/database.h"
#include "repository/streamengine.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

struct TSRowStreamVector {
  QString Name;
  QString Tag;
  QJsonValue Rows;
  QByteArray Bytes;
};

QList<TSRowStreamVector> RowStreamVectors() {
  QList<TSRowStreamVector> vectors;
  QFile file(TestDataPath(u"rowstream_vectors.txt"_s));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  while (!file.atEnd()) {
    const QString line = QString::fromUtf8(file.readLine()).chopped(1);
    if (line.startsWith(u'#') || line.isEmpty()) continue;
    const QStringList parts = line.split(u'\t');
    EXPECT_EQ(parts.size(), 4) << line.toStdString();
    if (parts.size() != 4) continue;
    const QJsonDocument rows = QJsonDocument::fromJson((u"["_s + parts[2] + u"]"_s).toUtf8());
    vectors.append({parts[0], parts[1], rows.array().at(0), QByteArray::fromHex(parts[3].toLatin1())});
  }
  return vectors;
}

// A text of the vectors: itself, or {"repeat": c, "count": n}.
QString VectorText(const QJsonValue& AValue) {
  if (!AValue.isObject()) return AValue.toString();
  return AValue[u"repeat"_s].toString().repeated(AValue[u"count"_s].toInt());
}

// Compares the current row of the engine with a row of the vectors, column by column.
void ExpectRow(TSStreamEngine700& AEngine, const QJsonArray& ARow) {
  ASSERT_EQ(AEngine.FieldCount, ARow.size());
  for (int i = 0; i < ARow.size(); ++i) {
    SCOPED_TRACE(i);
    const QJsonValue want = ARow[i];
    bool isNull = false;
    EXPECT_EQ(AEngine.IsNull(i), want.isNull());
    if (want.isNull()) continue;
    switch (AEngine.DataTypes[i]) {
      case TSDataType::dtBoolean: EXPECT_EQ(AEngine.GetBoolean(i, isNull), want.toBool()); break;
      case TSDataType::dtDate: EXPECT_EQ(AEngine.GetDate(i, isNull), want.toDouble()); break;
      case TSDataType::dtDateTime: EXPECT_EQ(AEngine.GetDateTime(i, isNull), want.toDouble()); break;
      case TSDataType::dtDouble: EXPECT_EQ(AEngine.GetDouble(i, isNull, false), want.toDouble()); break;
      case TSDataType::dtInteger: EXPECT_EQ(AEngine.GetInteger(i, isNull), want.toInteger()); break;
      case TSDataType::dtSmallint: EXPECT_EQ(AEngine.GetSmallint(i, isNull), want.toInteger()); break;
      case TSDataType::dtChar:
      case TSDataType::dtVarChar: EXPECT_EQ(AEngine.GetShortString(i, isNull), VectorText(want)); break;
      case TSDataType::dtLongVarChar: EXPECT_EQ(AEngine.GetAnsiString(i, isNull), VectorText(want)); break;
      default: EXPECT_EQ(AEngine.GetString(i, isNull), VectorText(want)); break;
    }
    EXPECT_FALSE(isNull);
  }
}

TEST(RowStreamVectors, TheEngineReadsAndWritesWhatTheByteRulesGive) {
  const QList<TSRowStreamVector> vectors = RowStreamVectors();
  ASSERT_GE(vectors.size(), 10);
  for (const TSRowStreamVector& v : vectors) {
    SCOPED_TRACE(v.Name.toStdString());
    TSDataStream701 stream;
    stream.SetBytes(v.Bytes);
    TSStreamEngine700 engine(nullptr);
    ASSERT_TRUE(engine.LinkDataStream(&stream, v.Tag)) << engine.ErrorMessage.toStdString();
    if (v.Rows == QJsonValue(u"damaged"_s)) {
      bool isNull = false;
      EXPECT_THROW(engine.GetString(0, isNull), TSReadError);
      continue;
    }
    // Read: every row as the vector holds it.
    const QJsonArray rows = v.Rows.toArray();
    int read = 0;
    for (; !engine.Eof; engine.NextRecord()) {
      ASSERT_LT(read, rows.size());
      SCOPED_TRACE(read);
      ExpectRow(engine, rows[read++].toArray());
    }
    EXPECT_EQ(read, rows.size());

    // Written again from the engine's rows: the same bytes.
    TSDataStream701 again;
    again.SetBytes(v.Bytes);
    TSStreamEngine700 source(nullptr);
    ASSERT_TRUE(source.LinkDataStream(&again, v.Tag));
    TSDataStream701 written;
    ASSERT_TRUE(source.WriteToDataStream(written));
    EXPECT_EQ(written.Bytes().toHex(' '), v.Bytes.toHex(' '));
  }
}

// The writer over real selects, checked by the script against the rows that each database's
// own client reads (Python's sqlite3 module, psql, the mariadb client): nulls, duplicate
// rows, dates and date-times, and texts around every size step: short ones cut at 255
// bytes, and a long one of 65,536 bytes, which a database engine reads as its first 4000
// characters.
class RowStreamClientTest : public ::testing::TestWithParam<TSEngineTarget> {};

// Each database's column types for the same table, and the script's name of its client.
struct TSClientSchema {
  QString Target;
  QString DoubleType, TextType, TimestampType;
  QString Source;
};

const TSClientSchema& ClientSchema(const QString& ATarget) {
  static const QList<TSClientSchema> schemas = {
      {u"SQLite"_s, u"DOUBLE"_s, u"TEXT"_s, u"TIMESTAMP"_s, u"sqlite:"_s},
      {u"PostgreSQL"_s, u"DOUBLE PRECISION"_s, u"TEXT"_s, u"TIMESTAMP"_s, u"postgresql"_s},
      // TEXT holds at most 65,535 bytes there; TIMESTAMP would follow the session's time zone.
      {u"MariaDB"_s, u"DOUBLE"_s, u"MEDIUMTEXT"_s, u"DATETIME"_s, u"mariadb"_s},
  };
  for (const TSClientSchema& schema : schemas)
    if (schema.Target == ATarget) return schema;
  return schemas.front();
}

std::vector<TSEngineTarget> ClientTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s || t.Name == u"MariaDB"_s) targets.push_back(t);
  return targets;
}

TEST_P(RowStreamClientTest, StreamsOfRealSelectsMatchWhatTheDatabasesClientReads) {
  ULMARO_REQUIRE_TARGET(GetParam());
  const TSClientSchema& schema = ClientSchema(GetParam().Name);
  QTemporaryDir folder;
  TSDatabase database;
  GetParam().Configure(database);
  std::unique_ptr<TSDatabaseEngine> engine = GetParam().Make(&database);
  const auto exec = [&](const QString& ACommand) {
    EXPECT_TRUE(engine->ExecCommand(ACommand)) << engine->ErrorMessage.toStdString() << " " << ACommand.toStdString();
  };
  exec(u"DROP TABLE IF EXISTS ROWSTREAM_ROWS"_s);
  exec(u"CREATE TABLE ROWSTREAM_ROWS (N INTEGER, K VARCHAR(10), D %1, S VARCHAR(300), L %2, DY DATE, TS %3)"_s.arg(
      schema.DoubleType, schema.TextType, schema.TimestampType));
  const auto text = [](QChar AChar, int ACount) { return u'\'' + QString(ACount, AChar) + u'\''; };
  const QStringList rows = {
      u"1, 'A', 1.5, 'perché', 'città', '2011-03-15', '2011-03-15 18:30:00'"_s,
      u"2, 'A', 1.5, 'perché', 'città', '2011-03-15', '2011-03-15 18:30:00'"_s,
      u"3, NULL, NULL, NULL, NULL, NULL, NULL"_s,
      u"4, 'B', 0.1, "_s + text(u'x', 250) + u", "_s + text(u'y', 250) + u", '1899-12-30', '2000-01-01 00:00:01'"_s,
      u"5, 'B', -2.5e-7, "_s + text(u'x', 251) + u", "_s + text(u'y', 251) + u", '1900-03-01', NULL"_s,
      u"6, 'C', 1e20, "_s + text(u'x', 255) + u", "_s + text(u'y', 255) + u", NULL, '2011-12-31 23:59:59'"_s,
      u"7, 'C', 0, "_s + text(u'x', 256) + u", "_s + text(u'y', 256) + u", '2011-01-01', NULL"_s,
      u"8, '', 0, '', "_s + text(u'z', 65536) + u", '2011-01-01', NULL"_s,
  };
  for (const QString& row : rows) exec(u"INSERT INTO ROWSTREAM_ROWS VALUES ("_s + row + u')');
  const QStringList selects = {
      u"SELECT K, D, S, L, DY, TS FROM ROWSTREAM_ROWS ORDER BY N"_s,
      // Duplicate rows, and nulls among values.
      u"SELECT K, D FROM ROWSTREAM_ROWS ORDER BY N"_s,
      u"SELECT DY, K, N FROM ROWSTREAM_ROWS ORDER BY N"_s,
  };
  const QString source = schema.Source + (schema.Source == u"sqlite:"_s ? database.DatabaseName : QString());
  QFile manifest(folder.filePath(u"manifest.tsv"_s));
  ASSERT_TRUE(manifest.open(QIODevice::WriteOnly));
  for (int i = 0; i < selects.size(); ++i) {
    ASSERT_TRUE(engine->ExecSelect(selects[i], true)) << engine->ErrorMessage.toStdString();
    const QString tag = FormatDataTypesTag(engine->DataTypes);
    TSDataStream701 stream;
    ASSERT_TRUE(engine->WriteToDataStream(stream));
    const QString name = u"select"_s + QString::number(i);
    QFile out(folder.filePath(name + u".rows"_s));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(stream.Bytes());
    manifest.write((QStringList{name, tag, source, selects[i]}.join(u'\t') + u'\n').toUtf8());
  }
  manifest.close();

  QProcess script;
  script.start(u"python3"_s, {QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tools/rowstream_vectors.py"_s, u"check"_s,
                              folder.path()});
  ASSERT_TRUE(script.waitForFinished(60000));
  EXPECT_EQ(script.exitCode(), 0) << script.readAllStandardOutput().toStdString()
                                  << script.readAllStandardError().toStdString();
  exec(u"DROP TABLE ROWSTREAM_ROWS"_s);
  engine->Close();
}

INSTANTIATE_TEST_SUITE_P(Clients, RowStreamClientTest, ::testing::ValuesIn(ClientTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
