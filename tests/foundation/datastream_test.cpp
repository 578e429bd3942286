// The value stream: encodings against an independently computed table, round trips,
// record framing, dataset mode, format 700 and damaged input.
#include <QFile>

#include <cmath>
#include <limits>
#include <random>

#include "foundation/datastream.h"
#include "support/testenv.h"

namespace {

QByteArray Hex(const char* AText) { return QByteArray::fromHex(QByteArray(AText).replace(' ', "")); }

// One line of the table. Back is what reading must give, which can differ from Input when a string
// is kept only in part. For the string kinds Bytes holds just what precedes the characters, and
// the test appends those itself.
struct Vector {
  QString Kind, Input;
  QByteArray Bytes;
  QString Back;
};

std::vector<Vector> LoadVectors() {
  QFile file(ulmaro::test::TestDataPath("datastream_vectors.txt"));
  // A fatal assertion cannot be used in a function that returns a value. If the file does not
  // open, the list comes back empty and the size check of the caller stops the test.
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  std::vector<Vector> result;
  for (const QByteArray& line : file.readAll().split('\n')) {
    if (line.isEmpty() || line.startsWith('#')) continue;
    const QList<QByteArray> cols = line.split('\t');
    result.push_back({QString::fromLatin1(cols[0]), QString::fromLatin1(cols[1]), Hex(cols[2].constData()),
                      QString::fromLatin1(cols[3])});
  }
  return result;
}

// Reads the single record of a stream of fields (no signature, no separator).
std::unique_ptr<TSDataStream701> ReaderOf(const QByteArray& ABytes) {
  auto s = std::make_unique<TSDataStream701>();
  s->SetBytes(ABytes);
  s->BeginOfFile(0);
  // Sixteen positions limit what may be read through this helper: a record with more fields than
  // positions throws.
  s->SetFieldCount(16);
  s->NextRecord();
  return s;
}

double ParseDouble(const QString& AText) {
  if (AText == "nan") return std::numeric_limits<double>::quiet_NaN();
  if (AText == "inf") return std::numeric_limits<double>::infinity();
  if (AText == "-inf") return -std::numeric_limits<double>::infinity();
  return std::strtod(AText.toLatin1().constData(), nullptr);
}

// A NaN is unequal to itself, so a pair of them needs its own case.
bool SameDouble(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

TEST(DataStream, EncodingsMatchTheIndependentTable) {
  const std::vector<Vector> vectors = LoadVectors();
  ASSERT_GT(vectors.size(), 80u);
  for (const Vector& v : vectors) {
    SCOPED_TRACE((v.Kind + " " + v.Input).toStdString());
    TSDataStream701 w;
    QByteArray expected = v.Bytes;
    if (v.Kind == "integer") {
      w.WriteInteger(v.Input.toInt());
      EXPECT_EQ(ReaderOf(w.Bytes())->ReadInteger(0), v.Back.toInt());
    } else if (v.Kind == "tag") {
      w.WriteFileTag(v.Input.toUInt());
      EXPECT_EQ(ReaderOf(w.Bytes())->ReadFileTag(0), v.Back.toUInt());
    } else if (v.Kind == "double") {
      w.WriteDouble(ParseDouble(v.Input));
      EXPECT_TRUE(SameDouble(ReaderOf(w.Bytes())->ReadDouble(0), ParseDouble(v.Back)));
    } else if (v.Kind == "datetime") {
      const TDateTime d = v.Input == "null" ? NullDateTime : ParseDouble(v.Input);
      w.WriteDateTime(d);
      EXPECT_EQ(ReaderOf(w.Bytes())->ReadDateTime(0), v.Back == "null" ? NullDateTime : ParseDouble(v.Back));
    } else {
      const int n = v.Input.toInt();
      const QString text(n, QChar('x'));
      if (v.Kind == "string") w.WriteString(text);
      if (v.Kind == "ansistring") w.WriteAnsiString(text);
      if (v.Kind == "shortstring") w.WriteShortString(text);
      const int kept = v.Back.toInt();
      expected += v.Kind == "string" ? QByteArray(text.size() * 2, 0) : QByteArray(kept, 'x');
      // Each character takes two bytes, low byte first. For n = 2 the four zeros appended above
      // become 78 00 78 00.
      if (v.Kind == "string")
        for (int i = 0; i < n; ++i) expected[expected.size() - 2 * n + 2 * i] = 'x';
      auto r = ReaderOf(w.Bytes());
      const QString back = v.Kind == "string" ? r->ReadString(0) : v.Kind == "ansistring" ? r->ReadAnsiString(0) : r->ReadShortString(0);
      EXPECT_EQ(back, QString(kept, QChar('x')));
    }
    // The round trip alone would pass if writer and reader shared a mistake, so the bytes are
    // compared as well.
    EXPECT_EQ(w.Bytes().toHex(' '), expected.toHex(' '));
  }
}

TEST(DataStream, OtherKindsHaveTheirFixedBytes) {
  TSDataStream701 w;
  w.WriteBoolean(true);
  w.WriteBoolean(false);
  w.WriteByte(200);
  w.WriteString(u"Ab");
  w.WriteAnsiString(u"Ab");
  w.WriteNull();
  w.WriteSmallint(-300);
  w.WriteAnsiString(u"\u20ACé");
  w.WriteStream(QByteArray("\xFF\x00", 2));
  // Each field is a size byte followed by that many bytes: Ab takes 04 as a wide string and 02 as
  // an ansi one, while a null is a lone FE. The FF inside the last field is data because its size
  // has already been read.
  EXPECT_EQ(w.Bytes(), Hex("01 01 01 00 01 C8 04 41 00 62 00 02 41 62 FE 02 FF AD 02 80 E9 02 FF 00"));
  auto r = ReaderOf(w.Bytes());
  bool isNull = false;
  EXPECT_TRUE(r->ReadBoolean(0));
  EXPECT_FALSE(r->ReadBoolean(1));
  EXPECT_EQ(r->ReadByte(2), 200);
  EXPECT_EQ(r->ReadString(3), u"Ab");
  EXPECT_EQ(r->ReadAnsiString(4), u"Ab");
  EXPECT_EQ(r->ReadString(5, &isNull), QString());
  EXPECT_TRUE(isNull);
  EXPECT_EQ(r->ReadSmallint(6), -300);
  EXPECT_EQ(r->ReadAnsiString(7), u"\u20ACé");
  EXPECT_EQ(r->FieldBytes(8), QByteArray("\xFF\x00", 2));
}

TEST(DataStream, EmptyIsNotNull) {
  // Field 0 has size 0 and is empty; field 1 is null. Both can read as the same value, as
  // ReadDateTime shows, so the flag is what tells them apart.
  auto r = ReaderOf(Hex("00 FE"));
  bool isNull = true;
  EXPECT_EQ(r->ReadString(0, &isNull), QString());
  EXPECT_FALSE(isNull);
  EXPECT_EQ(r->ReadInteger(0), 0);
  EXPECT_EQ(r->ReadDouble(0), 0.0);
  EXPECT_FALSE(r->ReadBoolean(0));
  EXPECT_EQ(r->ReadDateTime(0), NullDateTime);
  EXPECT_EQ(r->ReadDateTime(1, &isNull), NullDateTime);
  EXPECT_TRUE(isNull);
  // A field beyond the record reads as null, never as what an earlier record left.
  EXPECT_TRUE(r->IsNull(2));
  EXPECT_EQ(r->ReadInteger(3, &isNull), 0);
  EXPECT_TRUE(isNull);
}

TEST(DataStream, EveryIntegerAndFifteenDigitDoubleRoundTrips) {
  std::mt19937_64 random(7);
  TSDataStream701 w;
  std::vector<qint32> ints = {0, 127, -127, 128, -128, std::numeric_limits<qint32>::max(), std::numeric_limits<qint32>::min()};
  for (int i = 0; i < 2000; ++i) ints.push_back(static_cast<qint32>(random()));
  std::vector<double> doubles;
  for (int i = 0; i < 4000; ++i) {
    // m with 1 to 15 digits, e within -63..63: every one must come back unchanged.
    const int digits = 1 + int(random() % 15);
    const quint64 m = 1 + random() % quint64(std::pow(10.0, digits));
    const int e = int(random() % 127) - 63;
    char text[64];
    // Going through decimal text gives the double nearest to m and e. Multiplying by a power of
    // ten would add rounding of its own, and the comparison below is exact.
    std::snprintf(text, sizeof text, "%llue%d", static_cast<unsigned long long>(m), e);
    doubles.push_back((i % 2 ? -1 : 1) * std::strtod(text, nullptr));
  }
  for (qint32 v : ints) w.WriteInteger(v);
  for (double v : doubles) w.WriteDouble(v);
  auto r = std::make_unique<TSDataStream701>();
  r->SetBytes(w.Bytes());
  r->BeginOfFile(0);
  // All values form a single record: 2007 integers first, then 4000 doubles, which is why the
  // doubles are read at an offset of ints.size().
  r->SetFieldCount(int(ints.size() + doubles.size()));
  r->NextRecord();
  for (size_t i = 0; i < ints.size(); ++i) ASSERT_EQ(r->ReadInteger(int(i)), ints[i]);
  for (size_t i = 0; i < doubles.size(); ++i) ASSERT_EQ(r->ReadDouble(int(ints.size() + i)), doubles[i]) << i;
}

TEST(DataStream, RecordsEndAtSeparatorOrAtTheLastByte) {
  TSDataStream701 s;
  s.SetBytes(Hex("01 05 FF FF 01 07 01 08"));
  s.BeginOfFile(0);
  s.SetFieldCount(4);
  // NextRecord returns the number of fields. The second FF closes a record with none, the last
  // record ends with the data and needs no separator, and -1 means there is nothing left.
  EXPECT_EQ(s.NextRecord(), 1);
  EXPECT_EQ(s.ReadInteger(0), 5);
  EXPECT_EQ(s.NextRecord(), 0);
  EXPECT_EQ(s.NextRecord(), 2);
  EXPECT_EQ(s.ReadInteger(1), 8);
  EXPECT_EQ(s.NextRecord(), -1);
}

TEST(DataStream, DatasetModeFillsTheLastPositions) {
  TSDataStream701 s;
  s.SetBytes(Hex("01 01 01 02 01 03 FF 01 09 FF 01 04 01 05 FF FF"));
  s.BeginOfFile(0);
  // With -1 the count is taken from the first record, which is still delivered by the next call.
  // Later records may hold just their last fields, the earlier ones keeping the previous values: 1
  // 2 3, then 9 gives 1 2 9, then 4 5 gives 1 4 5.
  ASSERT_EQ(s.SetFieldCount(-1), 3);
  EXPECT_EQ(s.NextRecord(), 3);
  EXPECT_EQ(s.NextRecord(), 1);
  EXPECT_EQ(s.ReadInteger(0), 1);
  EXPECT_EQ(s.ReadInteger(1), 2);
  EXPECT_EQ(s.ReadInteger(2), 9);
  EXPECT_EQ(s.NextRecord(), 2);
  EXPECT_EQ(s.ReadInteger(0), 1);
  EXPECT_EQ(s.ReadInteger(1), 4);
  EXPECT_EQ(s.ReadInteger(2), 5);
  // A record equal to the previous one holds no field and changes nothing.
  EXPECT_EQ(s.NextRecord(), 0);
  EXPECT_EQ(s.ReadInteger(2), 5);
  EXPECT_EQ(s.NextRecord(), -1);
}

TEST(DataStream, DamagedRecordsAreRejected) {
  const char* cases[] = {
      "05 01 02",           // size beyond the end
      "FB",                 // size byte missing
      "FC 01",              // half a 2-byte size
      "FD 00 00 00 80 41",  // 4-byte size of 2 GiB
      "FD FF FF FF FF",     // 4-byte size that would wrap
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    TSDataStream701 s;
    s.SetBytes(Hex(c));
    s.BeginOfFile(0);
    s.SetFieldCount(4);
    EXPECT_THROW(s.NextRecord(), TSReadError);
    // After the failure the stream reports its end, so a reading loop does not meet the same
    // damage again.
    EXPECT_EQ(s.NextRecord(), -1);
  }
  TSDataStream701 s;
  s.SetBytes(Hex("00 00 00"));
  s.BeginOfFile(0);
  s.SetFieldCount(2);
  EXPECT_THROW(s.NextRecord(), TSReadError);  // more fields than positions
}

TEST(DataStream, Format700Numbers) {
  TSDataStream700 s;
  s.SetBytes(Hex("03 64 21 28 02 C9 2F 03 31 32 35 01 30 00 02 2D 37 03 31 2C 35 03 61 62 63 00"));
  s.BeginOfFile(0);
  s.SetFieldCount(16);
  ASSERT_EQ(s.NextRecord(), 9);
  EXPECT_EQ(s.ReadInteger(0), 232);
  EXPECT_EQ(s.ReadDouble(1), -1.5);
  // As an integer the same field gives its digits without sign or decimal point: -1.5 becomes 15.
  EXPECT_EQ(s.ReadInteger(1), 15);
  EXPECT_EQ(s.ReadInteger(2), 125);
  EXPECT_EQ(s.ReadDouble(2), 125.0);
  EXPECT_FALSE(s.ReadBoolean(3));  // "0"
  // Here an empty field reads as true, the opposite of the 701 reader above.
  EXPECT_TRUE(s.ReadBoolean(4));   // empty
  EXPECT_EQ(s.ReadInteger(5), -7);
  EXPECT_EQ(s.ReadDouble(6), 1.5);
  EXPECT_EQ(s.ReadDouble(7), 0.0);  // text that is no number
  EXPECT_EQ(s.ReadDateTime(8), NullDateTime);
  TSDataStream700 bad;
  bad.SetBytes(Hex("02 31 78"));
  bad.BeginOfFile(0);
  bad.SetFieldCount(1);
  bad.NextRecord();
  // The record itself is well formed, so NextRecord accepts "1x" and the trouble shows at the
  // read: an integer throws, a double gives 0.
  EXPECT_THROW(bad.ReadInteger(0), TSReadError);
  EXPECT_EQ(bad.ReadDouble(0), 0.0);
}

}  // namespace
