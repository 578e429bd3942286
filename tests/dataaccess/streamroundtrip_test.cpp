// Rows of a real select written as a result row stream and read back through the stream
// engine answer every getter as the engine of the DBMS did, on every server.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "enginetargets.h"
#include "foundation/datastream.h"
#include "foundation/dialect.h"
#include "repository/streamengine.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Checks that a select written to a stream by a server's engine and read back by TSStreamEngine700
// matches the select itself. SetUp connects one engine per target and settles a table name. The
// test fills the table, writes each select to a stream, links that stream, then runs the select
// again and steps both engines side by side. The second run is needed because writing consumes the
// first one up to its Eof. Doubles and date-times pass through AsStored before comparison, as the
// stream keeps fewer digits than a double holds.
class StreamRoundTripTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(Database);
    Engine = GetParam().Make(&Database);
    Kind = Database.DBMSKind;
    static int counter = 0;
    // The counter separates tests of one process and the last five digits of the process id
    // separate processes, so process 1234567 starts with STREAM_34567_1 and the name stays short.
    Table = u"STREAM_"_s + QString::number(QCoreApplication::applicationPid() % 100000) + u'_' +
            QString::number(++counter);
    // The result is ignored: normally there is no such table, but a run that ended early may have
    // left one under the same name.
    Engine->ExecCommand(u"DROP TABLE "_s + Table);
  }
  void TearDown() override {
    // GoogleTest calls TearDown even when SetUp ended early, and Engine is still null if that
    // happened before Make.
    if (!Engine) return;
    // A failed ASSERT can leave the test with a select still open on the table about to be
    // dropped.
    Engine->CloseSelect();
    Engine->ExecCommand(u"DROP TABLE "_s + Table);
    Engine->Close();
  }
  QString Column(TSDataType AType, int ALength = 0) {
    return GetDBMSColumnType(Kind, Database.DBMSVersion, AType, ALength);
  }
  void Run(const QString& ACommand) {
    // EXPECT lets the test go on after a failed command; the text is cut because the longest
    // inserts carry 4000 characters of data.
    EXPECT_TRUE(Engine->ExecCommand(ACommand)) << ACommand.left(200).toStdString() << ": "
                                               << Engine->ErrorMessage.toStdString();
  }

  TSDatabase Database;
  // Made with a pointer to Database, so it must stay declared after it: members are destroyed in
  // reverse order and the engine goes first.
  std::unique_ptr<TSDatabaseEngine> Engine;
  TSDBMSKind Kind = TSDBMSKind::dbAccess;
  QString Table;
};

// A double as the result row stream keeps it: 15 significant digits.
double AsStored(double AValue) {
  // Using the stream's own writer and reader makes the expected value follow the format's
  // rounding: 0.1 + 0.2, held as 0.30000000000000004, comes back as 0.3.
  TSDataStream701 stream;
  stream.WriteDouble(AValue);
  stream.WriteEndOfLine();
  stream.BeginOfFile(0);
  stream.SetFieldCount(1);
  stream.NextRecord();
  return stream.ReadDouble(0);
}

// Compares the value of one column as both engines give it, by the column's type.
void ExpectSameValue(TSDatabaseEngine& ANative, TSDatabaseEngine& AStream, int AIndex, TSDataType AType) {
  bool nativeNull = false, streamNull = false;
  switch (AType) {
    case TSDataType::dtBoolean:
      EXPECT_EQ(ANative.GetBoolean(AIndex, nativeNull), AStream.GetBoolean(AIndex, streamNull));
      break;
    case TSDataType::dtDate: EXPECT_EQ(ANative.GetDate(AIndex, nativeNull), AStream.GetDate(AIndex, streamNull)); break;
    case TSDataType::dtDateTime:
      // Only the native side is rounded, as the stream's value already was. 23:59:58 is
      // 86398/86400 of a day, which has no finite decimal form, so the raw values could differ.
      EXPECT_EQ(AsStored(ANative.GetDateTime(AIndex, nativeNull)), AStream.GetDateTime(AIndex, streamNull));
      break;
    case TSDataType::dtDouble:
      EXPECT_EQ(AsStored(ANative.GetDouble(AIndex, nativeNull, false)), AStream.GetDouble(AIndex, streamNull, false));
      break;
    case TSDataType::dtInteger:
      EXPECT_EQ(ANative.GetInteger(AIndex, nativeNull), AStream.GetInteger(AIndex, streamNull));
      break;
    case TSDataType::dtSmallint:
      EXPECT_EQ(ANative.GetSmallint(AIndex, nativeNull), AStream.GetSmallint(AIndex, streamNull));
      break;
    case TSDataType::dtChar:
    case TSDataType::dtVarChar:
      EXPECT_EQ(ANative.GetShortString(AIndex, nativeNull), AStream.GetShortString(AIndex, streamNull));
      break;
    case TSDataType::dtLongVarChar:
      EXPECT_EQ(ANative.GetAnsiString(AIndex, nativeNull), AStream.GetAnsiString(AIndex, streamNull));
      break;
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar:
      EXPECT_EQ(ANative.GetString(AIndex, nativeNull), AStream.GetString(AIndex, streamNull));
      break;
  }
  // The flags come from the getters and IsNull answers separately, so both ways of asking must
  // agree between the engines.
  EXPECT_EQ(nativeNull, streamNull);
  EXPECT_EQ(ANative.IsNull(AIndex), AStream.IsNull(AIndex));
}

TEST_P(StreamRoundTripTest, EveryGetterAnswersAsTheNativeEngine) {
  Run(u"CREATE TABLE "_s + Table + u" (ID "_s + Column(TSDataType::dtInteger) + u", B "_s +
      Column(TSDataType::dtBoolean) + u", C "_s + Column(TSDataType::dtChar, 5) + u", D "_s +
      Column(TSDataType::dtDate) + u", DT "_s + Column(TSDataType::dtDateTime) + u", F "_s +
      Column(TSDataType::dtDouble) + u", I "_s + Column(TSDataType::dtInteger) + u", L "_s +
      Column(TSDataType::dtLongVarChar, 4000) + u", S "_s + Column(TSDataType::dtSmallint) + u", V "_s +
      Column(TSDataType::dtVarChar, 20) + u", WC "_s + Column(TSDataType::dtWideChar, 3) + u", WV "_s +
      Column(TSDataType::dtWideVarChar, 10) + u')');
  // The INSERT names no columns, so the values must keep the order of the CREATE TABLE above.
  const auto insert = [&](int AId, bool AFlag, const QString& AChar, TDateTime ADate, TDateTime AStamp, double ANumber,
                          qint32 AInteger, const QString& ALong, qint16 ASmall, const QString& AVar,
                          const QString& AWideChar, const QString& AWide) {
    Run(u"INSERT INTO "_s + Table + u" VALUES ("_s + QString::number(AId) + u", "_s + FormatDBMSBoolean(Kind, AFlag) +
        u", "_s + FormatDBMSString(AChar) + u", "_s + FormatDBMSDate(Kind, ADate) + u", "_s +
        FormatDBMSDateTime(Kind, AStamp) + u", "_s + FormatDBMSNumber(ANumber) + u", "_s +
        FormatDBMSNumber(AInteger) + u", "_s + FormatDBMSString(ALong) + u", "_s + FormatDBMSNumber(ASmall) +
        u", "_s + FormatDBMSString(AVar) + u", "_s + FormatDBMSString(AWideChar) + u", "_s + FormatDBMSString(AWide) +
        u')');
  };
  const TDateTime date = EncodeDate(2024, 2, 29);
  const TDateTime stamp = EncodeDate(1999, 12, 31) + EncodeTime(23, 59, 58, 0);
  insert(1, true, u"ab"_s, date, stamp, -1234.5, 2147483647, u"perché €"_s, -32768, u"v"_s, u"ü"_s, u"wide é"_s);
  // A row equal to the one before but for its key, which is written last.
  insert(2, true, u"ab"_s, date, stamp, -1234.5, 2147483647, u"perché €"_s, -32768, u"v"_s, u"ü"_s, u"wide é"_s);
  Run(u"INSERT INTO "_s + Table + u" (ID) VALUES (3)"_s);
  Run(u"INSERT INTO "_s + Table + u" (ID, F, I, S) VALUES (4, 0, 0, 0)"_s);
  Run(u"INSERT INTO "_s + Table + u" (ID) VALUES (5)"_s);
  int id = 6;
  // The lengths straddle the stream's size prefixes: 250 fits one byte, 251 and 255 take two, 256
  // and 4000 take three.
  for (int length : {250, 251, 255, 256, 4000})
    insert(id++, false, u"x"_s, EncodeDate(1899, 12, 30), EncodeDate(1900, 1, 1) + 0.5, 1e-7, -1, QString(length, u'L'),
           1, QString(20, u'V'), u"abc"_s, QString(10, u'W'));

  // With ID last, row 2 differs from row 1 in its final column alone, so its record holds just
  // that field.
  const QString select = u"SELECT B, C, D, DT, F, I, L, S, V, WC, WV, ID FROM "_s + Table + u" ORDER BY ID"_s;
  // The duplicate rows of a select without its key: every row stays.
  const QString keyless = u"SELECT B, C, D, DT, F, I, L, S, V, WC, WV FROM "_s + Table + u" ORDER BY ID"_s;
  for (const QString& statement : {select, keyless}) {
    SCOPED_TRACE(statement.toStdString());
    ASSERT_TRUE(Engine->ExecSelect(statement, true)) << Engine->ErrorMessage.toStdString();
    const QList<TSDataType> types = Engine->DataTypes;
    // The stream's bytes carry no column types; without a fitting tag the stream engine would
    // treat the columns as dtVarChar.
    const QString tag = FormatDataTypesTag(types);
    TSDataStream701 stream;
    ASSERT_TRUE(Engine->WriteToDataStream(stream)) << Engine->ErrorMessage.toStdString();
    ASSERT_TRUE(Engine->Eof);

    TSStreamEngine700 streamEngine(nullptr);
    ASSERT_TRUE(streamEngine.LinkDataStream(&stream, tag)) << streamEngine.ErrorMessage.toStdString();
    // The statement does not matter here: the stream engine answers with the rows already linked.
    ASSERT_TRUE(streamEngine.ExecSelect(statement, true));
    EXPECT_EQ(streamEngine.DataTypes, types);
    ASSERT_TRUE(Engine->ExecSelect(statement, true));
    int rows = 0;
    while (!Engine->Eof) {
      SCOPED_TRACE(rows);
      ASSERT_FALSE(streamEngine.Eof);
      ASSERT_EQ(streamEngine.FieldCount, Engine->FieldCount);
      for (int i = 0; i < Engine->FieldCount; ++i) {
        SCOPED_TRACE(i);
        ExpectSameValue(*Engine, streamEngine, i, types[i]);
      }
      ++rows;
      Engine->NextRecord();
      streamEngine.NextRecord();
    }
    // The assertion inside the loop catches a stream that ends early, this one a stream with rows
    // left over.
    EXPECT_TRUE(streamEngine.Eof);
    // Two full rows, three sparse ones and five by length; the count also keeps two empty results
    // from passing as equal.
    EXPECT_EQ(rows, 10);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, StreamRoundTripTest, ::testing::ValuesIn(EngineTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
