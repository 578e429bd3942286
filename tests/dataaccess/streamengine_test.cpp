// The stream engines: the result row stream as the writer makes it from a real select and
// as the engine reads it back, the text records of the older formats, damaged streams,
// and the engine a package's format version chooses.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "enginetargets.h"
#include "foundation/datastream.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/streamengine.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

QByteArray Hex(const char* AText) { return QByteArray::fromHex(AText); }

// A SQLite database with one table of the test's own.
class StreamWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const TSEngineTarget& sqlite = EngineTargets().front();
    sqlite.Configure(Database);
    Engine = sqlite.Make(&Database);
    static int counter = 0;
    Name = u"ROWS_"_s + QString::number(QCoreApplication::applicationPid()) + u'_' + QString::number(++counter);
  }
  void TearDown() override {
    Engine->CloseSelect();
    Engine->ExecCommand(u"DROP TABLE "_s + Name);
    Engine->Close();
  }

  // Fills the table (columns with their declared types) and writes SELECT * as a stream.
  QByteArray Write(const QString& AColumns, const QStringList& ARows) {
    EXPECT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + Name + u" (N INTEGER, "_s + AColumns + u')'));
    int n = 0;
    for (const QString& row : ARows)
      EXPECT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + Name + u" VALUES ("_s + QString::number(++n) + u", "_s +
                                      row + u')'))
          << row.toStdString();
    return WriteSelect(u"SELECT * FROM "_s + Name + u" ORDER BY N"_s, 1);
  }
  // The stream of a select, leaving out its first AFrom columns (the row number).
  QByteArray WriteSelect(const QString& ASelect, int AFrom = 0) {
    const QString select = AFrom == 0 ? ASelect : u"SELECT "_s + Columns(AFrom) + u" FROM ("_s + ASelect + u')';
    EXPECT_TRUE(Engine->ExecSelect(select, true)) << Engine->ErrorMessage.toStdString();
    Tag = FormatDataTypesTag(Engine->DataTypes);
    TSDataStream701 stream;
    EXPECT_TRUE(Engine->WriteToDataStream(stream));
    EXPECT_TRUE(Engine->Eof);
    return stream.Bytes();
  }
  QString Columns(int AFrom) {
    EXPECT_TRUE(Engine->GetDBMSColumns(Name));
    QStringList names = Engine->ColumnNames.mid(AFrom);
    Engine->CloseSelect();
    return names.join(u", "_s);
  }

  TSDatabase Database;
  std::unique_ptr<TSDatabaseEngine> Engine;
  QString Name;
  QString Tag;
};

// The rows of a stream, each column read by its type as text ("~" for null).
QList<QStringList> ReadRows(TSStreamEngine& AEngine, TSDataStream& AStream, const QString& ATag) {
  QList<QStringList> rows;
  EXPECT_TRUE(AEngine.LinkDataStream(&AStream, ATag)) << AEngine.ErrorMessage.toStdString();
  EXPECT_TRUE(AEngine.ExecSelect(u"ignored"_s, true));
  for (; !AEngine.Eof; AEngine.NextRecord()) {
    QStringList row;
    for (int i = 0; i < AEngine.FieldCount; ++i) {
      bool isNull = false;
      QString text;
      switch (AEngine.DataTypes.value(i, TSDataType::dtVarChar)) {
        case TSDataType::dtBoolean: text = AEngine.GetBoolean(i, isNull) ? u"true"_s : u"false"_s; break;
        case TSDataType::dtDate: text = QString::number(AEngine.GetDate(i, isNull)); break;
        case TSDataType::dtDateTime: text = QString::number(AEngine.GetDateTime(i, isNull), 'g', 17); break;
        case TSDataType::dtDouble: text = QString::number(AEngine.GetDouble(i, isNull, false), 'g', 17); break;
        case TSDataType::dtInteger: text = QString::number(AEngine.GetInteger(i, isNull)); break;
        case TSDataType::dtSmallint: text = QString::number(AEngine.GetSmallint(i, isNull)); break;
        case TSDataType::dtChar:
        case TSDataType::dtVarChar: text = AEngine.GetShortString(i, isNull); break;
        case TSDataType::dtLongVarChar: text = AEngine.GetAnsiString(i, isNull); break;
        default: text = AEngine.GetString(i, isNull); break;
      }
      EXPECT_EQ(isNull, AEngine.IsNull(i));
      row << (isNull ? u"~"_s : text);
    }
    rows << row;
  }
  return rows;
}

QList<QStringList> ReadBack(const QByteArray& ABytes, const QString& ATag) {
  TSStreamEngine700 engine(nullptr);
  TSDataStream701 stream;
  stream.SetBytes(ABytes);
  return ReadRows(engine, stream, ATag);
}

TEST_F(StreamWriterTest, LaterRecordsHoldOnlyTheColumnsThatChanged) {
  const QByteArray bytes = Write(u"K VARCHAR(5), V INTEGER"_s, {u"'A', 1"_s, u"'A', 2"_s, u"'B', 2"_s});
  EXPECT_EQ(Tag, u"0805"_s);
  // (A, 1) whole; then 2 alone; then (B, 2) whole.
  EXPECT_EQ(bytes, Hex("0141" "0101" "ff" "0102" "ff" "0142" "0102" "ff"));
  EXPECT_EQ(ReadBack(bytes, Tag), (QList<QStringList>{{u"A"_s, u"1"_s}, {u"A"_s, u"2"_s}, {u"B"_s, u"2"_s}}));
}

TEST_F(StreamWriterTest, ARowEqualToTheOneBeforeIsKeptAsItsLastColumn) {
  const QByteArray bytes = Write(u"K VARCHAR(5), V INTEGER"_s, {u"'A', 1"_s, u"'A', 1"_s, u"'A', 1"_s});
  EXPECT_EQ(bytes, Hex("0141" "0101" "ff" "0101" "ff" "0101" "ff"));
  EXPECT_EQ(ReadBack(bytes, Tag).size(), 3);
}

TEST_F(StreamWriterTest, ANullNeverEqualsAValue) {
  // A null after a value and a value after a null are written, whatever the value's text;
  // the row after a null that repeats it holds only what changed.
  const QByteArray bytes = Write(u"K VARCHAR(5), V INTEGER"_s,
                                 {u"'A', 1"_s, u"NULL, 1"_s, u"NULL, 2"_s, u"char(0, 0), 2"_s, u"'', 2"_s});
  EXPECT_EQ(bytes, Hex("0141" "0101" "ff"
                       "fe" "0101" "ff"
                       "0102" "ff"
                       "020000" "0102" "ff"
                       "00" "0102" "ff"));
  EXPECT_EQ(ReadBack(bytes, Tag), (QList<QStringList>{{u"A"_s, u"1"_s},
                                                      {u"~"_s, u"1"_s},
                                                      {u"~"_s, u"2"_s},
                                                      {QString(2, QChar(0)), u"2"_s},
                                                      {QString(), u"2"_s}}));
}

TEST_F(StreamWriterTest, SizePrefixesOfLongTexts) {
  struct Case {
    int Length;
    const char* Prefix;
  };
  const Case cases[] = {{250, "fa"}, {251, "fbfb"}, {255, "fbff"}, {256, "fc0001"}, {300, "fc2c01"}};
  QStringList rows;
  for (const Case& c : cases) rows << u"substr(hex(zeroblob("_s + QString::number(c.Length) + u")), 1, "_s +
                                          QString::number(c.Length) + u')';
  const QByteArray bytes = Write(u"L TEXT"_s, rows);
  EXPECT_EQ(Tag, u"06"_s);
  qsizetype at = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Length);
    const QByteArray prefix = Hex(c.Prefix);
    ASSERT_EQ(bytes.mid(at, prefix.size()), prefix);
    at += prefix.size() + c.Length;
    ASSERT_EQ(bytes.at(at), char(PrefixEndOfLine));
    ++at;
  }
  EXPECT_EQ(at, bytes.size());
  EXPECT_EQ(ReadBack(bytes, Tag).size(), 5);
  // A wide text of 65,536 characters takes the four-byte size: 131,072 bytes.
  const QString wideTable = Name + u'W';
  ASSERT_TRUE(Engine->ExecCommand(u"CREATE TABLE "_s + wideTable + u" (W NTEXT)"_s));
  ASSERT_TRUE(Engine->ExecCommand(u"INSERT INTO "_s + wideTable + u" VALUES (substr(hex(zeroblob(65536)), 1, 65536))"_s));
  const QByteArray wide = WriteSelect(u"SELECT W FROM "_s + wideTable);
  Engine->ExecCommand(u"DROP TABLE "_s + wideTable);
  EXPECT_EQ(Tag, u"10"_s);
  EXPECT_EQ(wide.left(5), Hex("fd00000200"));
  EXPECT_EQ(wide.size(), 5 + 131072 + 1);
  EXPECT_EQ(ReadBack(wide, Tag), (QList<QStringList>{{QString(65536, u'0')}}));
}

TEST_F(StreamWriterTest, ShortTextsAreCutAt255Bytes) {
  const QByteArray bytes = Write(u"V VARCHAR(300)"_s, {u"substr(hex(zeroblob(300)), 1, 300)"_s});
  // A declared size over 255 makes the column long text: a short one stays cut.
  EXPECT_EQ(Tag, u"06"_s);
  const QByteArray shortBytes = WriteSelect(u"SELECT CAST(V AS VARCHAR(10)) AS V FROM "_s + Name);
  EXPECT_EQ(Tag, u"08"_s);
  EXPECT_EQ(shortBytes, Hex("fbff") + QByteArray(255, '0') + Hex("ff"));
  EXPECT_EQ(bytes.size(), 3 + 300 + 1);
}

TEST_F(StreamWriterTest, AnEmptySelectWritesNothing) {
  const QByteArray bytes = Write(u"V INTEGER"_s, {});
  EXPECT_TRUE(bytes.isEmpty());
  TSStreamEngine700 engine(nullptr);
  TSDataStream701 stream;
  EXPECT_TRUE(engine.LinkDataStream(&stream, {}));
  EXPECT_TRUE(engine.Eof);
  EXPECT_TRUE(engine.ExecSelect(u"ignored"_s, true));
  EXPECT_TRUE(engine.Eof);
}

TEST(StreamEngineTest, TheRowsAreReadOnce) {
  TSDataStream701 stream;
  stream.SetBytes(Hex("020101ff020102ff"));
  TSStreamEngine700 engine(nullptr);
  ASSERT_TRUE(engine.LinkDataStream(&stream, u"05"_s));
  engine.NextRecord();
  engine.NextRecord();
  EXPECT_TRUE(engine.Eof);
  // The last record closed the select and emptied the stream.
  EXPECT_EQ(stream.Size(), 0);
  EXPECT_TRUE(engine.ExecSelect(u"again"_s, true));
  EXPECT_TRUE(engine.Eof);
}

TEST(StreamEngineTest, DataTypesTags) {
  EXPECT_EQ(FormatDataTypesTag({TSDataType::dtInteger, TSDataType::dtVarChar, TSDataType::dtWideVarChar}),
            u"050810"_s);
  struct Case {
    const char16_t* Tag;
    int Columns;
    bool Fits;
  };
  const Case cases[] = {{u"0508", 2, true}, {u"050", 2, false}, {u"050810", 2, false}, {u"0511", 2, false},
                        {u"05 8", 2, false}, {u"", 0, true},    {u"-1", 1, false},    {u"\u0665\u0665", 1, false}};
  for (const Case& c : cases) {
    QList<TSDataType> types(c.Columns, TSDataType::dtDouble);
    EXPECT_EQ(ParseDataTypesTag(QString::fromUtf16(c.Tag), c.Columns, types), c.Fits) << QString::fromUtf16(c.Tag).toStdString();
    if (!c.Fits) EXPECT_EQ(types, QList<TSDataType>(c.Columns, TSDataType::dtDouble));
  }
}

TEST(StreamEngineTest, ATagThatDoesNotFitIsIgnored) {
  TSDataStream701 stream;
  stream.SetBytes(Hex("0141020101ff"));
  TSStreamEngine700 engine(nullptr);
  ASSERT_TRUE(engine.LinkDataStream(&stream, u"080510"_s));
  EXPECT_EQ(engine.FieldCount, 2);
  EXPECT_EQ(engine.DataTypes, (QList<TSDataType>{TSDataType::dtVarChar, TSDataType::dtVarChar}));
}

// Every type of the result row stream, written by the stream's own writers and read by
// the engine's getters.
TEST(StreamEngineTest, EveryDataTypeAndNulls) {
  TSDataStream701 stream;
  stream.WriteBoolean(true);
  stream.WriteDate(45000);
  stream.WriteDateTime(45000.75);
  stream.WriteDouble(-1234.5);
  stream.WriteInteger(-2147483647 - 1);
  stream.WriteSmallint(-32768);
  stream.WriteShortString(u"perché"_s);
  stream.WriteShortString(u"ab"_s);
  stream.WriteAnsiString(QString(300, u'é'));
  stream.WriteString(u"wide ü"_s);
  stream.WriteString(u"\u20ac"_s);
  stream.WriteEndOfLine();
  for (int i = 0; i < 11; ++i) stream.WriteNull();
  stream.WriteEndOfLine();
  TSStreamEngine700 engine(nullptr);
  ASSERT_TRUE(engine.LinkDataStream(&stream, u"0002030405070108060910"_s));
  bool isNull = true;
  EXPECT_TRUE(engine.GetBoolean(0, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_EQ(engine.GetDate(1, isNull), 45000);
  EXPECT_EQ(engine.GetDateTime(2, isNull), 45000.75);
  EXPECT_EQ(engine.GetDouble(3, isNull, true), -1234.5);
  EXPECT_EQ(engine.GetInteger(4, isNull), -2147483647 - 1);
  EXPECT_EQ(engine.GetSmallint(5, isNull), -32768);
  EXPECT_EQ(engine.GetShortString(6, isNull), u"perché"_s);
  EXPECT_EQ(engine.GetShortString(7, isNull), u"ab"_s);
  EXPECT_EQ(engine.GetAnsiString(8, isNull), QString(300, u'é'));
  EXPECT_EQ(engine.GetString(9, isNull), u"wide ü"_s);
  EXPECT_EQ(engine.GetString(10, isNull), u"\u20ac"_s);
  EXPECT_FALSE(isNull);
  // Out of range: null, not a fault.
  EXPECT_TRUE(engine.IsNull(11));
  EXPECT_EQ(engine.GetInteger(-1, isNull), 0);
  EXPECT_TRUE(isNull);

  engine.NextRecord();
  ASSERT_FALSE(engine.Eof);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(engine.IsNull(i)) << i;
  EXPECT_FALSE(engine.GetBoolean(0, isNull));
  EXPECT_TRUE(isNull);
  EXPECT_EQ(engine.GetDateTime(2, isNull), NullDateTime);
  EXPECT_EQ(engine.GetDouble(3, isNull, false), 0);
  EXPECT_TRUE(engine.GetString(10, isNull).isEmpty());
  // A zero stays a value for the stream engine.
  TSDataStream701 zero;
  zero.WriteDouble(0);
  zero.WriteEndOfLine();
  ASSERT_TRUE(engine.LinkDataStream(&zero, u"04"_s));
  EXPECT_EQ(engine.GetDouble(0, isNull, true), 0);
  EXPECT_FALSE(isNull);
}

// Damaged streams never read past their bytes: a damaged first record links no rows, a
// damaged later record fails the reading at that record, and a wide field of an odd
// number of bytes fails its getter.
TEST(StreamEngineTest, DamagedStreams) {
  struct Case {
    const char* Name;
    QByteArray Bytes;
    bool Links;
  };
  const Case cases[] = {
      {"size past the end", Hex("05414243ff"), false},
      {"two-byte size cut", Hex("fc01"), false},
      {"four-byte size past the end", Hex("fdffffffff41ff"), false},
      {"last record without its end", Hex("0141020101ff0142"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSDataStream701 stream;
    stream.SetBytes(c.Bytes);
    TSStreamEngine700 engine(nullptr);
    EXPECT_EQ(engine.LinkDataStream(&stream, {}), c.Links);
    if (!c.Links) {
      EXPECT_TRUE(engine.Eof);
      EXPECT_FALSE(engine.ErrorMessage.isEmpty());
    }
  }

  TSDataStream701 later;
  later.SetBytes(Hex("01410101ff" "014101410141ff" "fc1000ff"));
  TSStreamEngine700 engine(nullptr);
  ASSERT_TRUE(engine.LinkDataStream(&later, u"0805"_s));
  // A record of more fields than the first.
  EXPECT_THROW(engine.NextRecord(), TSReadError);
  EXPECT_TRUE(engine.Eof);
  EXPECT_EQ(later.Size(), 0);

  TSDataStream701 odd;
  odd.SetBytes(Hex("03410042ff"));
  ASSERT_TRUE(engine.LinkDataStream(&odd, u"10"_s));
  bool isNull;
  EXPECT_THROW(engine.GetString(0, isNull), TSReadError);

  // A first record wider than any stack: refused before anything is sized for it.
  QByteArray wide(MaxStreamColumnCount + 1, char(PrefixNull));
  wide += char(PrefixEndOfLine);
  TSDataStream701 tooWide;
  tooWide.SetBytes(wide);
  EXPECT_FALSE(engine.LinkDataStream(&tooWide, {}));
  QByteArray widest(MaxStreamColumnCount, char(PrefixNull));
  widest += char(PrefixEndOfLine);
  tooWide.SetBytes(widest);
  EXPECT_TRUE(engine.LinkDataStream(&tooWide, {}));
  EXPECT_EQ(engine.FieldCount, MaxStreamColumnCount);
}

// ---- formats 400 and 600 ------------------------------------------------------------------

template <typename TEngine>
QList<QStringList> ReadText(const QByteArray& ABytes) {
  TEngine engine(nullptr);
  TSDataStream701 stream;
  stream.SetBytes(ABytes);
  return ReadRows(engine, stream, {});
}

TEST(TextStreamEngineTest, Format400) {
  // A CR LF pair inside a field is data; an empty field is null; the last record may end
  // with the stream.
  EXPECT_EQ(ReadText<TSStreamEngine400>("a\tb\r\nc\n"), (QList<QStringList>{{u"a"_s, u"b\r\nc"_s}}));
  EXPECT_EQ(ReadText<TSStreamEngine400>("a\t1\t\nx\n\t\n2"),
            (QList<QStringList>{{u"a"_s, u"1"_s, u"~"_s},
                                {u"a"_s, u"1"_s, u"x"_s},
                                {u"a"_s, u"~"_s, u"~"_s},
                                {u"a"_s, u"~"_s, u"2"_s}}));
}

TEST(TextStreamEngineTest, Format600) {
  // A later record of one field replaces only the third column.
  EXPECT_EQ(ReadText<TSStreamEngine600>("a\1b\1c\2d\2\1e\1f\2"),
            (QList<QStringList>{{u"a"_s, u"b"_s, u"c"_s}, {u"a"_s, u"b"_s, u"d"_s}, {u"~"_s, u"e"_s, u"f"_s}}));
  // The tag of the newer formats does not apply.
  TSStreamEngine600 engine(nullptr);
  TSDataStream701 stream;
  stream.SetBytes("1\2");
  ASSERT_TRUE(engine.LinkDataStream(&stream, u"05"_s));
  EXPECT_TRUE(engine.DataTypes.isEmpty());
}

TEST(TextStreamEngineTest, GettersReadTheTextAsItsType) {
  TSStreamEngine600 engine(nullptr);
  TSDataStream701 stream;
  stream.SetBytes(QByteArray("0\1" "x\1" "45000\1" "45000.5\1" "-12.75\1" "-7.9\1" "40000\1" "caf\xe9\1", 41) +
                  QByteArray(1, '\0') + "\1" + QByteArray(300, 'y') + "\1" + "99999999999\2");
  ASSERT_TRUE(engine.LinkDataStream(&stream, {}));
  ASSERT_EQ(engine.FieldCount, 11);
  bool isNull = true;
  EXPECT_FALSE(engine.GetBoolean(0, isNull));
  EXPECT_FALSE(isNull);
  EXPECT_TRUE(engine.GetBoolean(1, isNull));
  EXPECT_EQ(engine.GetByte(1, isNull), 'x');
  EXPECT_EQ(engine.GetDate(2, isNull), 45000);
  EXPECT_EQ(engine.GetDateTime(3, isNull), 45000.5);
  EXPECT_EQ(engine.GetDouble(4, isNull, false), -12.75);
  EXPECT_EQ(engine.GetInteger(5, isNull), -7);
  EXPECT_EQ(engine.GetSmallint(6, isNull), 32767);
  EXPECT_EQ(engine.GetShortString(7, isNull), u"café"_s);
  EXPECT_EQ(engine.GetString(7, isNull), u"café"_s);
  EXPECT_EQ(engine.GetAnsiString(8, isNull), QString());
  EXPECT_FALSE(isNull);
  EXPECT_EQ(engine.GetShortString(9, isNull).size(), 255);
  EXPECT_EQ(engine.GetAnsiString(9, isNull).size(), 300);
  EXPECT_EQ(engine.GetInteger(10, isNull), 2147483647);
  // A date that is no integer fails as damaged data.
  EXPECT_THROW(engine.GetDate(3, isNull), TSReadError);
}

TEST(TextStreamEngineTest, ARecordWiderThanTheFirstIsDamaged) {
  TSStreamEngine400 engine(nullptr);
  TSDataStream701 stream;
  stream.SetBytes("a\tb\nc\td\te\n");
  ASSERT_TRUE(engine.LinkDataStream(&stream, {}));
  EXPECT_THROW(engine.NextRecord(), TSReadError);
  EXPECT_TRUE(engine.Eof);
  stream.SetBytes(QByteArray(MaxStreamColumnCount, '\t') + "\n");
  EXPECT_FALSE(engine.LinkDataStream(&stream, {}));
}

// ---- the engine of packaged data ----------------------------------------------------------

TEST(PackageStreamEngineTest, TheFormatVersionChoosesTheEngine) {
  struct Case {
    qint32 Version;
    const char* Engine;
  };
  const Case cases[] = {{4000000, "400"}, {5999999, "400"}, {6000000, "600"}, {6999999, "600"},
                        {7000000, "700"}, {7001004, "700"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Version);
    // A packaged data warehouse is one owned by its package.
    TSObject package;
    TSDatawarehouse datawarehouse(&package);
    datawarehouse.PackageFileFormatVersion = c.Version;
    auto* datamart = new TSDatamart(&datawarehouse);
    TSDatabase* database = datamart->Database.get();
    ASSERT_TRUE(database->Open());
    TSDatabaseEngine* engine = database->DatabaseEngine();
    EXPECT_EQ(engine->Kind(), TSDatabaseEngineKind::dekStream);
    const std::string chosen = dynamic_cast<TSStreamEngine400*>(engine)   ? "400"
                               : dynamic_cast<TSStreamEngine600*>(engine) ? "600"
                               : dynamic_cast<TSStreamEngine700*>(engine) ? "700"
                                                                          : "none";
    EXPECT_EQ(chosen, c.Engine);
    // No initialisation commands, no work table of its own.
    EXPECT_TRUE(database->MandatoryInitCommands.isEmpty());
    database->Close();
  }
}

}  // namespace
