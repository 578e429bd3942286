/*
 * Puts typed values into records, views and sorted vectors and checks what comes back out. A
 * record is a row of buffers read by position, and many accessors take the type from the caller,
 * so a read has to name the type its buffer was added with. Conversions are driven by a data file:
 * AddInput stores a line's input, ConvertData changes the buffer in place, and Output renders the
 * result for comparison. Views and vectors hold addresses, so the values they point at have to
 * outlive them.
 */
#include "foundation/datarecord.h"

#include "foundation/periodcalendar.h"
#include "foundation/product.h"
#include "support/testenv.h"

#include <QFile>
#include <QTextStream>

#include <cmath>

using namespace Qt::StringLiterals;
using DT = TSDataType;

namespace {

TDateTime Date(int y, int m, int d) { return ulmaro::calendar::DayNumber(y, m, d); }

// Fills a record's next buffer from the table's input form of a value.
void AddInput(TSDataRecord& ARecord, DT AType, const QString& AText) {
  switch (AType) {
    case DT::dtBoolean: ARecord.AddBoolean(AText == u"1"); break;
    case DT::dtDate: {
      const QDate d = QDate::fromString(AText, Qt::ISODate);
      ARecord.AddDate(static_cast<qint32>(FromQDate(d)));
      break;
    }
    case DT::dtDateTime: ARecord.AddDateTime(FromQDateTime(QDateTime::fromString(AText, Qt::ISODateWithMs))); break;
    case DT::dtDouble: ARecord.AddDouble(AText.toDouble()); break;
    case DT::dtInteger: ARecord.AddInteger(AText.toInt()); break;
    case DT::dtSmallint: ARecord.AddSmallInt(static_cast<qint16>(AText.toInt())); break;
    default: ARecord.AddString(AText, AType); break;
  }
}

// The table's output form of a buffer.
QString Output(const TSDataRecord& ARecord, DT AType) {
  // Null has to be asked first: the typed getters return a plain 0 for a null buffer, which would
  // print like a stored zero.
  if (ARecord.IsNull(0)) return u"NULL"_s;
  switch (AType) {
    case DT::dtBoolean: return ARecord.GetBoolean(0) ? u"true"_s : u"false"_s;
    case DT::dtDate: return ToQDate(ARecord.GetDate(0)).toString(Qt::ISODate);
    case DT::dtDateTime:
      // The null date is a stored value, not a null buffer, so it gets a word of its own in the
      // table.
      if (ARecord.GetDateTime(0) == NullDateTime) return u"NULLDATE"_s;
      return ToQDateTime(ARecord.GetDateTime(0)).toString(Qt::ISODateWithMs);
    case DT::dtDouble: return QString::number(ARecord.GetDouble(0), 'g', 17);
    case DT::dtInteger: return QString::number(ARecord.GetInteger(0));
    case DT::dtSmallint: return QString::number(ARecord.GetSmallInt(0));
    default: return ARecord.GetText(AType, 0);
  }
}

TEST(DataRecordConversion, TableOfEveryPairOfTypes) {
  QFile file(ulmaro::test::TestDataPath(u"data_conversions.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  // Indexed by the ordinals of source and destination, which therefore must stay below 11.
  bool covered[11][11] = {};
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u'\t');
    ASSERT_EQ(f.size(), 4) << line.toStdString();
    const auto source = EnumFromName<DT>(f[0]);
    const auto dest = EnumFromName<DT>(f[2]);
    ASSERT_TRUE(source && dest) << line.toStdString();
    TSDataRecord record;
    AddInput(record, *source, f[1]);
    const bool ok = record.ConvertData(0, *source, *dest);
    // Marked before the outcome is looked at, so a pair whose expected result is FAIL counts as
    // covered too.
    covered[Ord(*source)][Ord(*dest)] = true;
    if (f[3] == u"FAIL") {
      EXPECT_FALSE(ok) << line.toStdString();
      EXPECT_TRUE(record.IsNull(0)) << line.toStdString();
      continue;
    }
    EXPECT_TRUE(ok) << line.toStdString();
    const QString got = Output(record, *dest);
    if (*dest == DT::dtDouble && f[3] != u"NULL") {
      EXPECT_NEAR(got.toDouble(), f[3].toDouble(), 1e-9) << line.toStdString();
    } else {
      EXPECT_EQ(got, f[3]) << line.toStdString();
    }
  }
  // Every kind of source meets every kind of destination (texts as one kind each way).
  const DT kinds[] = {DT::dtBoolean, DT::dtDate, DT::dtDateTime, DT::dtDouble, DT::dtInteger, DT::dtSmallint};
  for (DT s : kinds) {
    for (DT d : kinds) {
      if (s == d) continue;
      EXPECT_TRUE(covered[Ord(s)][Ord(d)]) << EnumName(s).toStdString() << " to " << EnumName(d).toStdString();
    }
  }
}

TEST(DataRecordConversion, EqualTypesNullsAndViews) {
  TSDataRecord record;
  record.AddInteger(5);
  record.AddInteger(0, true);
  EXPECT_TRUE(record.ConvertData(0, DT::dtInteger, DT::dtInteger));
  EXPECT_EQ(record.GetInteger(0), 5);
  EXPECT_TRUE(record.ConvertData(1, DT::dtInteger, DT::dtWideVarChar));
  EXPECT_TRUE(record.IsNull(1));
  // A view cannot hold a converted value: it keeps what it points at.
  qint32 value = 7;
  TSDataRecord view(false);
  view.AddData(&value, DT::dtInteger);
  EXPECT_FALSE(view.ConvertData(0, DT::dtInteger, DT::dtDouble));
  EXPECT_EQ(view.GetInteger(0), 7);
}

TEST(DataRecord, AddVariant) {
  TSDataRecord r;
  EXPECT_TRUE(r.AddVariant(u"12.5", DT::dtDouble));
  EXPECT_EQ(r.GetDouble(0), 12.5);
  EXPECT_FALSE(r.AddVariant(u"12,5", DT::dtDouble));
  EXPECT_FALSE(r.AddVariant(u"abc", DT::dtInteger));
  EXPECT_FALSE(r.AddVariant(u"1", DT::dtBoolean));
  EXPECT_FALSE(r.AddVariant(u"40000", DT::dtSmallint));
  EXPECT_EQ(r.BufferCount(), 1);  // failures add no buffer
  EXPECT_TRUE(r.AddVariant(u"-123", DT::dtSmallint));
  EXPECT_EQ(r.GetSmallInt(1), -123);
  EXPECT_TRUE(r.AddVariant(u"05/03/2024 14:30", DT::dtDateTime));
  // Day comes before month, and 14:30 adds 14.5 / 24 of a day. Asked for as a date, the same text
  // loses its time.
  EXPECT_NEAR(r.GetDateTime(2), Date(2024, 3, 5) + 14.5 / 24, 1e-9);
  EXPECT_TRUE(r.AddVariant(u"05/03/2024 14:30", DT::dtDate));
  EXPECT_EQ(r.GetDate(3), Date(2024, 3, 5));
  // A counted string has one byte for its length, so 300 characters are cut to 255 and the call
  // still succeeds; the long type keeps all 300.
  EXPECT_TRUE(r.AddVariant(QString(300, u'x'), DT::dtVarChar));
  EXPECT_EQ(r.GetShortString(4).size(), 255);
  EXPECT_TRUE(r.AddVariant(QString(300, u'x'), DT::dtLongVarChar));
  bool isNull = true;
  EXPECT_EQ(r.GetAnsiString(5, isNull).size(), 300);
  EXPECT_FALSE(isNull);
  // With the null flag set the text is not judged, so even a word succeeds for an integer. Six
  // successful calls came before, which puts this buffer at position 6.
  EXPECT_TRUE(r.AddVariant(u"whatever", DT::dtInteger, true));
  EXPECT_TRUE(r.IsNull(6));
}

TEST(DataRecord, RenderingsByType) {
  const TFormatSettings& it = GetLocaleFormatSettings(LocaleItalian);
  TSDataRecord r;
  r.AddBoolean(true);
  r.AddDateTime(Date(2024, 3, 5) + 0.75);
  r.AddDate(static_cast<qint32>(Date(2024, 3, 5)));
  r.AddDouble(12.5);
  r.AddInteger(1);
  r.AddSmallInt(-3);
  r.AddString(u"1", DT::dtWideVarChar);
  r.AddString(u"3,25", DT::dtVarChar);
  r.AddString(u"05/03/2024", DT::dtLongVarChar);
  bool isNull = true;
  // True is "-1" as text but 1 as a number further down.
  EXPECT_EQ(r.AsString(DT::dtBoolean, 0, isNull, it), u"-1");
  EXPECT_FALSE(isNull);
  EXPECT_EQ(r.AsString(DT::dtDateTime, 1, isNull, it), u"05/03/2024");
  EXPECT_EQ(r.AsString(DT::dtDateTime, 1, isNull, GetLocaleFormatSettings(LocaleEnglishUS)), u"3/5/2024");
  EXPECT_EQ(r.AsString(DT::dtDate, 2, isNull, it), u"05/03/2024");
  EXPECT_EQ(r.AsString(DT::dtDouble, 3, isNull, it), u"12,5");
  EXPECT_EQ(r.AsString(DT::dtSmallint, 5, isNull, it), u"-3");

  EXPECT_TRUE(r.AsBoolean(DT::dtBoolean, 0, isNull));
  // These two read as false although neither is zero: buffer 3 holds 12.5.
  EXPECT_FALSE(r.AsBoolean(DT::dtDateTime, 1, isNull));
  EXPECT_FALSE(r.AsBoolean(DT::dtDouble, 3, isNull));
  EXPECT_TRUE(r.AsBoolean(DT::dtInteger, 4, isNull));
  EXPECT_TRUE(r.AsBoolean(DT::dtWideVarChar, 6, isNull));
  EXPECT_FALSE(r.AsBoolean(DT::dtVarChar, 7, isNull));

  EXPECT_EQ(r.AsNumber(DT::dtBoolean, 0, isNull), 1);
  EXPECT_EQ(r.AsNumber(DT::dtDate, 2, isNull), Date(2024, 3, 5));
  EXPECT_EQ(r.AsNumber(DT::dtVarChar, 7, isNull), 3.25);
  EXPECT_EQ(r.AsNumber(DT::dtLongVarChar, 8, isNull), 0);  // no number

  EXPECT_EQ(r.AsDateTime(DT::dtLongVarChar, 8, isNull), Date(2024, 3, 5));
  EXPECT_EQ(r.AsDateTime(DT::dtInteger, 4, isNull), 1);
  EXPECT_EQ(r.AsDateTime(DT::dtBoolean, 0, isNull), 0);
  EXPECT_EQ(r.AsDateTime(DT::dtVarChar, 7, isNull), 0);  // no date
}

// Texts convert in the user's default format, the product's: another locale reads and
// writes other separators, while AddVariant's numbers keep ".".
TEST(DataRecord, UserFormatIsTheProducts) {
  TSProduct english;
  english.SetLocaleID(LocaleEnglishUK);
  // Installing takes a pointer to a local object, so the product has to be taken out again before
  // the function ends; the results that depend on it are captured in between.
  InstallProduct(&english);
  TSDataRecord r;
  r.AddDouble(12.5);
  r.AddString(u"3.25", DT::dtWideVarChar);
  EXPECT_TRUE(r.AddVariant(u"12.5", DT::dtDouble));
  bool isNull = false;
  const QString text = r.AsString(DT::dtDouble, 0, isNull, english.FormatSettings);
  const double number = r.AsNumber(DT::dtWideVarChar, 1, isNull);
  InstallProduct(nullptr);
  EXPECT_EQ(text, u"12.5");
  EXPECT_EQ(number, 3.25);
  EXPECT_EQ(r.GetDouble(2), 12.5);
  // Same buffer and same settings argument as above, but a comma now: the separator of a double
  // follows the installed product, and with none installed it is the comma.
  EXPECT_EQ(r.AsString(DT::dtDouble, 0, isNull, english.FormatSettings), u"12,5");
}

TEST(DataRecord, NullBuffers) {
  TSDataRecord r;
  r.AddInteger(5, true);
  r.AddDateTime(1, true);
  r.AddString(u"x", DT::dtLongVarChar, true);
  r.AddString(u"x", DT::dtWideChar, true);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(r.IsNull(i));
  // A null reads as its type's empty value, whatever was passed in with the flag: the 5 above
  // gives 0. Callers that must tell it from a stored zero need IsNull or the isNull result.
  EXPECT_EQ(r.GetInteger(0), 0);
  EXPECT_EQ(r.GetDateTime(1), NullDateTime);
  bool isNull = false;
  EXPECT_TRUE(r.GetAnsiString(2, isNull).isEmpty());
  EXPECT_TRUE(isNull);
  EXPECT_TRUE(r.GetString(3).isEmpty());
  EXPECT_EQ(r.AsNumber(DT::dtInteger, 0, isNull), 0);
  EXPECT_TRUE(isNull);
  EXPECT_EQ(r.AsString(DT::dtWideChar, 3, isNull, StampFormatSettings()), u"");
  EXPECT_TRUE(isNull);
  EXPECT_FALSE(r.AsBoolean(DT::dtDateTime, 1, isNull));
  EXPECT_TRUE(isNull);
  // Outside the record everything reads as null.
  EXPECT_TRUE(r.IsNull(9));
  EXPECT_TRUE(r.IsNull(-1));
  EXPECT_FALSE(r.AddString(u"x", DT::dtInteger));
}

TEST(DataRecord, Windows1252Texts) {
  TSDataRecord r;
  // In Windows-1252 the euro sign is byte 80 and é is E9. The Japanese character has no code there
  // and is stored as a question mark.
  r.AddString(u"€é", DT::dtVarChar);
  r.AddString(u"€é日", DT::dtLongVarChar);
  r.AddAnsiString(QByteArray("\x80\xe9", 2), DT::dtWideVarChar);
  r.AddShortString(QByteArray(300, 'a'), DT::dtChar);
  EXPECT_EQ(r.GetShortString(0), QByteArray("\x80\xe9", 2));
  bool isNull = true;
  EXPECT_EQ(r.GetAnsiString(1, isNull), QByteArray("\x80\xe9?", 3));
  EXPECT_EQ(r.GetString(2), u"€é");
  EXPECT_EQ(r.GetText(DT::dtVarChar, 0), u"€é");
  EXPECT_EQ(r.GetShortString(3).size(), 255);
}

TEST(DataRecord, ViewsAndClones) {
  TSDataRecord owner;
  owner.AddInteger(42);
  owner.AddString(u"abc", DT::dtWideVarChar);
  owner.AddInteger(0, true);
  {
    const std::unique_ptr<TSDataRecord> clone = owner.CreateClone();
    EXPECT_FALSE(clone->OwnsData());
    ASSERT_EQ(clone->BufferCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(clone->Buffer(i), owner.Buffer(i));
    // The clone reads the owner's memory: a change there shows through.
    *const_cast<std::byte*>(owner.Buffer(0)) = std::byte{43};
    EXPECT_EQ(clone->GetInteger(0), 43);
    EXPECT_FALSE(clone->AddInteger(1));  // a view has nowhere to keep a value
  }
  // Destroying the clone freed nothing of the owner's.
  EXPECT_EQ(owner.GetInteger(0), 43);
  EXPECT_EQ(owner.GetString(1), u"abc");
  EXPECT_TRUE(owner.IsNull(2));
}

TEST(DataRecord, ClearingAndGrowing) {
  TSDataRecord r;
  // The two new positions are null and count as not yet filled: the first two additions go into
  // them and only the third makes the record longer.
  r.SetBufferCount(2);
  EXPECT_TRUE(r.IsNull(0));
  r.AddInteger(1);
  r.AddInteger(2);
  r.AddInteger(3);
  EXPECT_EQ(r.BufferCount(), 3);
  // Clearing the buffers keeps all three positions as nulls and starts filling from the front
  // again, so the 9 lands at position 0. Clear drops the positions themselves.
  r.ClearBuffers();
  EXPECT_EQ(r.BufferCount(), 3);
  EXPECT_TRUE(r.IsNull(2));
  r.AddInteger(9);
  EXPECT_EQ(r.GetInteger(0), 9);
  r.SetBufferCount(1);
  r.AddInteger(8);
  EXPECT_EQ(r.BufferCount(), 2);
  r.Clear();
  EXPECT_EQ(r.BufferCount(), 0);
  const qint32 five = 5;
  r.SetData(3, &five, DT::dtInteger);  // grows the record
  EXPECT_EQ(r.BufferCount(), 4);
  EXPECT_EQ(r.GetInteger(3), 5);
  r.Clear();

  TSLinkedDataRecord linked;
  linked.AddInteger(1);
  auto child = std::make_unique<TSLinkedDataRecord>();
  child->AddString(u"child", DT::dtWideChar);
  linked.Children().AddOwned(std::move(child));
  EXPECT_EQ(linked.Children().Count(), 1);
  linked.Clear();
  EXPECT_EQ(linked.Children().Count(), 0);
  EXPECT_EQ(linked.BufferCount(), 0);
}

TEST(DataVector, SortedSearchAndUniqueInsertion) {
  // The extremes differ by 4000000000, more than a signed 32-bit integer can hold, so a comparison
  // by subtraction would sort them wrongly.
  const qint32 values[] = {2000000000, -2000000000, 0, 7};
  TSDataVector v(DT::dtInteger);
  bool isNew = false;
  for (const qint32& value : values) {
    v.AddUnique(&value, isNew);
    EXPECT_TRUE(isNew);
  }
  EXPECT_EQ(v.AddUnique(nullptr, isNew), 0);  // null sorts first
  EXPECT_TRUE(isNew);
  const qint32 again = 7;
  // The order is now null, -2000000000, 0, 7, 2000000000. A value already there is not inserted;
  // its position, 3, is returned.
  EXPECT_EQ(v.AddUnique(&again, isNew), 3);
  EXPECT_FALSE(isNew);
  ASSERT_EQ(v.DataList().size(), 5u);
  EXPECT_EQ(v.DataList()[1], &values[1]);
  EXPECT_EQ(v.DataList()[4], &values[0]);
  int index = -1;
  const qint32 missing = 5;
  EXPECT_FALSE(v.LocateAddress(&missing, index));
  // A search that misses gives the place where the value would go: 5 belongs before 7, at position
  // 3.
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(v.LocateAddress(nullptr, index));
  EXPECT_EQ(index, 0);

  TSDataVector empty(DT::dtDouble);
  EXPECT_FALSE(empty.LocateAddress(&missing, index));
  EXPECT_EQ(index, 0);
}

TEST(DataVector, TextOrders) {
  // Counted strings: byte by byte over the shorter length, then the shorter first.
  const char ab[] = "\x02" "ab", abc[] = "\x03" "abc", b[] = "\x01" "b", high[] = "\x01" "\xe9";
  // The first byte of each array is its length. The shared two bytes are equal, so "ab" sorts
  // before "abc"; below, "b" comes after "abc" on its first byte although it is shorter.
  EXPECT_LT(CompareDataValues(ab, abc, DT::dtVarChar), 0);
  EXPECT_GT(CompareDataValues(b, abc, DT::dtChar), 0);
  EXPECT_GT(CompareDataValues(high, b, DT::dtChar), 0);  // bytes compare unsigned
  EXPECT_LT(CompareDataValues("B", "a", DT::dtLongVarChar), 0);
  EXPECT_GT(CompareDataValues("\xe9", "z", DT::dtLongVarChar), 0);
  EXPECT_LT(CompareDataValues(u"Z", u"a", DT::dtWideVarChar), 0);
  EXPECT_LT(CompareDataValues(u"a", u"ab", DT::dtWideChar), 0);
  EXPECT_EQ(CompareDataValues(u"ab", u"ab", DT::dtWideChar), 0);
  const double x = -1.5, y = 2.0;
  EXPECT_LT(CompareDataValues(&x, &y, DT::dtDateTime), 0);
  EXPECT_EQ(CompareDataValues(nullptr, nullptr, DT::dtDouble), 0);
  EXPECT_LT(CompareDataValues(nullptr, &x, DT::dtDouble), 0);
}

}  // namespace
