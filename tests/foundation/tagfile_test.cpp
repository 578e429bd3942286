// Tag files: the 701 layout, detection, versions, the Append/Next families, files
// written by the 700 rules, the text formats 400 and 600, and damaged images.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "foundation/ansitagfile.h"
#include "foundation/localestring.h"
#include "foundation/picture.h"
#include "foundation/tagfile.h"

namespace {

// Takes hex digits with spaces between the bytes, so that expected images can be laid out readably
// in the tests.
QByteArray HexImage(const char* AText) { return QByteArray::fromHex(QByteArray(AText).replace(' ', "")); }
// The closing digits select the format; detection refuses a signature whose ending it does not
// know.
const QByteArray Signature701 = "ZFFVERSION_SIGNATURE00701";
const QByteArray Signature700 = "ZFFVERSION_SIGNATURE00700";

// Loads a plain, unpacked image. The result is null when the format is unknown or the first record
// is damaged, so tests of doubtful images check it before use.
std::unique_ptr<TSTagFile> TagFileReaderOf(const QByteArray& AImage) {
  return TSTagFile::CreateTagFileFromStream(AImage, false);
}

// The tag 767 is written as 03 02, which is 3 * 255 + 2. The text follows as its length in bytes,
// 04, and two UTF-16 units with the low byte first.
TEST(TagFile, WritesTheDocumentedBytes) {
  TSTagFile701 tagFile;
  tagFile.AppendString(767, u"A1");
  tagFile.AppendFileTag(EndFileTag);
  EXPECT_EQ(tagFile.Image(), Signature701 + HexImage("FF 02 03 02 04 41 00 31 00 FF 01 09"));
  QByteArray data;
  // The data form leaves out the signature and also the FF that opens the first record; later
  // records keep theirs.
  tagFile.SaveDataToStream(data);
  EXPECT_EQ(data, HexImage("02 03 02 04 41 00 31 00 FF 01 09"));
  TSClipboardFile clip;
  clip.AppendFileTag(EndFileTag);
  // A clipboard file carries no signature, so its image begins directly with a record.
  EXPECT_EQ(clip.Image(), HexImage("FF 01 09"));
  tagFile.Clear();
  // Clear drops the records but leaves the signature, so the file can be written again at once.
  EXPECT_EQ(tagFile.Image(), Signature701);
}

TEST(TagFile, DetectsItsFormat) {
  // Without a signature the separators decide: 09 or 0A means format 400, 01 or 02 means format
  // 600. Data with none of them, even empty data, counts as 400.
  struct {
    QByteArray Image;
    std::optional<TSTagFileClass> Class;
  } cases[] = {
      {{}, TSTagFileClass::tfc400},
      {Signature701 + HexImage("FF 01 09"), TSTagFileClass::tfc701},
      {Signature700 + HexImage("FF 01 39"), TSTagFileClass::tfc700},
      {HexImage("09 41"), TSTagFileClass::tfc400},
      {HexImage("41 0A"), TSTagFileClass::tfc400},
      {HexImage("01 41"), TSTagFileClass::tfc600},
      {HexImage("41 42 02"), TSTagFileClass::tfc600},
      {"abc", TSTagFileClass::tfc400},
      // A signature of a format this program does not know is refused, not misread.
      {"ZFFVERSION_SIGNATURE00702\x01", std::nullopt},
      {"ZFFVERSION_SIGNATUREabcde\x01", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TSTagFile::DetectTagFileClass(c.Image), c.Class) << c.Image.toStdString();
  EXPECT_EQ(TSTagFile::CreateTagFileFromStream("ZFFVERSION_SIGNATURE00702\x01", false), nullptr);
}

TEST(TagFile, VersionsChooseClassesAndStreams) {
  // The rows sit on both sides of each boundary. The last one is the least regular: 7001000 still
  // belongs to format 700, and 701 begins at 7001001.
  struct {
    int Version;
    TSTagFileClass Class;
    bool Stream701;
  } cases[] = {{4000000, TSTagFileClass::tfc400, false}, {5999999, TSTagFileClass::tfc400, false},
               {6000000, TSTagFileClass::tfc600, false}, {6999999, TSTagFileClass::tfc600, false},
               {7000000, TSTagFileClass::tfc700, false}, {7000999, TSTagFileClass::tfc700, false},
               {7001000, TSTagFileClass::tfc700, false}, {7001001, TSTagFileClass::tfc701, true},
               {7001004, TSTagFileClass::tfc701, true},  {7002000, TSTagFileClass::tfc701, true}};
  for (const auto& c : cases) {
    EXPECT_EQ(TSTagFile::TagFileClassOfVersion(c.Version), c.Class) << c.Version;
    // Data streams for versions before 701 exist but cannot be written, so callers have to ask
    // CanWrite first.
    EXPECT_EQ(TSTagFile::CreateDataStream(c.Version)->CanWrite(), c.Stream701) << c.Version;
  }
  // A detected 701 image without a header of its own is read as a current file.
  auto reader = TagFileReaderOf(Signature701 + HexImage("FF 01 09"));
  EXPECT_EQ(reader->FileFormatVersion(), CurrentFileFormatVersion);
  // Without a header of its own, an older file gets the lowest version of its format.
  EXPECT_EQ(TagFileReaderOf(Signature700 + HexImage("FF 01 39"))->FileFormatVersion(), 7000000);
  EXPECT_EQ(TagFileReaderOf(HexImage("39 0A"))->FileFormatVersion(), 4000000);
}

// A reader stands on the first record as soon as it is loaded. Past the last record FieldCount is
// -1, which keeps the end apart from a record with few fields.
TEST(TagFile, EndOfFile) {
  auto onlySignature = TagFileReaderOf(Signature701);
  EXPECT_TRUE(onlySignature->IsEOF());
  EXPECT_EQ(onlySignature->FieldCount(), -1);
  auto empty = TagFileReaderOf({});
  EXPECT_EQ(empty->TagFileClass(), TSTagFileClass::tfc400);
  EXPECT_TRUE(empty->IsEOF());
  // Two records: tag 303 (01 30, that is 255 + 48) with the value 5, then the end tag 9.
  auto two = TagFileReaderOf(Signature701 + HexImage("FF 02 01 30 01 05 FF 01 09"));
  EXPECT_FALSE(two->IsEOF());
  EXPECT_EQ(two->FieldCount(), 2);
  EXPECT_EQ(two->NextFileTag(), 303);
  EXPECT_EQ(two->NextInteger(), 5);
  two->Next();
  EXPECT_FALSE(two->IsEOF());
  EXPECT_EQ(two->NextFileTag(), 9);
  two->Next();
  // Reading the end tag is not yet the end of the file; one more Next has to move past its record.
  EXPECT_TRUE(two->IsEOF());
  EXPECT_EQ(two->FieldCount(), -1);
}

// Comparing the whole image with the bare signature proves that not even a tag was written for the
// missing values.
TEST(TagFile, AppendWritesNothingForNothing) {
  TSTagFile701 tagFile;
  TSLocaleString emptyText;
  TSPicture noPicture;
  tagFile.AppendStream(700, nullptr);
  tagFile.AppendTagFileObject(701, nullptr);
  tagFile.AppendPicture(702, noPicture);
  tagFile.AppendLocaleString(703, &emptyText);
  tagFile.AppendLocaleString(704, nullptr);
  EXPECT_EQ(tagFile.Image(), Signature701);
  const QByteArray empty;
  tagFile.AppendStream(700, &empty);  // an empty stream is something
  // The record has its two fields: tag 700 as 02 BE (2 * 255 + 190) and a stream of length 0.
  EXPECT_EQ(tagFile.Image(), Signature701 + HexImage("FF 02 02 BE 00"));
}

// Append calls start a record with its tag, while Add calls put further fields into the open one.
// Reading follows the writing order: NextFileTag, the value, then Next for the next record. A step
// left out would shift all later checks.
TEST(TagFile, ValuesOfEveryKindRoundTrip) {
  TSTagFile701 w;
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(Qt::red);
  TSPicture picture;
  picture.SetImage(image);
  TSFontParams font{0x00FF00, QStringLiteral("Liberation Sans"), 11, {TFontStyle::fsBold, TFontStyle::fsStrikeOut}};
  TSLocaleString text;
  text.Add(1, QStringLiteral("neutral"));
  text.Add(1033, QStringLiteral("english"));
  w.AppendRect(400, QRect(10, 20, 30, 40));
  w.AppendSize(401, QSize(640, 480));
  w.AppendStringList(402, {QStringLiteral("uno"), QString(), QStringLiteral("tré")});
  w.AppendColor(403, -16777201);
  w.AppendFontParams(404, font);
  w.AppendPicture(405, picture);
  w.AppendLocaleString(406, &text);
  w.AppendEnum(407, TSSortOrder::soDescending);
  w.AppendSet(408, TSObjectStates{TSObjectState::osHidden, TSObjectState::osActive});
  // A null object still gets a record with a null field, unlike the null given to
  // AppendTagFileObject, which writes nothing.
  w.AppendObject(409, nullptr);
  w.AppendDateTime(410, NullDateTime);
  w.AppendDateTime(411, 45000.5);
  // Built by hand to put a name no state has between two real ones; the set read back at the end
  // must drop it and still take the name after it.
  w.AppendFileTag(412);
  w.AddAnsiString(u"osActive");
  w.AddAnsiString(u"osNoSuchState");
  w.AddAnsiString(u"osPublic");
  w.AppendFileTag(EndFileTag);

  auto r = TagFileReaderOf(w.Image());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->NextFileTag(), 400);
  EXPECT_EQ(r->NextRect(), QRect(10, 20, 30, 40));
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextSize(), QSize(640, 480));
  r->Next();
  r->NextFileTag();
  // Index 0 is the tag, so the value is field 1. The Get calls do not move the reading position,
  // which is why NextStringList can read the same field afterwards. Every line ends in CR LF, the
  // empty one too, and é takes the single byte E9.
  EXPECT_EQ(r->GetStream(1), QByteArray("uno\r\n\r\ntr\xE9\r\n"));
  EXPECT_EQ(r->NextStringList(), QStringList({QStringLiteral("uno"), QString(), QStringLiteral("tré")}));
  r->Next();
  r->NextFileTag();
  // The raw number is kept in the file; only the reading as a colour turns it into 0.
  EXPECT_EQ(r->GetInteger(1), -16777201);
  EXPECT_EQ(r->NextColor(), 0);  // a system colour reads back as 0
  r->Next();
  r->NextFileTag();
  TSFontParams expectedFont = font;
  EXPECT_EQ(r->NextFontParams(), expectedFont);
  r->Next();
  r->NextFileTag();
  TSPicture back;
  r->NextPicture(&back);
  EXPECT_EQ(back, picture);
  EXPECT_EQ(back.Image().pixelColor(2, 1), QColor(Qt::red));
  r->Next();
  r->NextFileTag();
  TSLocaleString textBack;
  // Expects the tag to be read already and continues from the field after it.
  textBack.ReadFromTagFile(*r);
  EXPECT_EQ(textBack, text);
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextEnum<TSSortOrder>(), TSSortOrder::soDescending);
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextSet<TSObjectState>(), (TSObjectStates{TSObjectState::osActive, TSObjectState::osHidden}));
  r->Next();
  r->NextFileTag();
  EXPECT_TRUE(r->IsNull(1));
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextDateTime(), NullDateTime);
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextDateTime(), 45000.5);
  r->Next();
  r->NextFileTag();
  EXPECT_EQ(r->NextSet<TSObjectState>(), (TSObjectStates{TSObjectState::osActive, TSObjectState::osPublic}));
}

// A rectangle is stored as its four edges; edges a damaged file puts beyond any device are
// read back cut to 2^24 from the origin, so that its sides stay numbers.
TEST(TagFile, RectanglesWithEdgesBeyondAnyDeviceReadBackBounded) {
  // 2^24. After the cut the widest side is 2 * 16777216 = 33554432, which fits in 32 bits; the
  // distance from INT32_MIN to INT32_MAX would not.
  constexpr qint32 bound = 16777216;
  const struct {
    qint32 Left, Top, Right, Bottom;
    QRect Expected;
  } cases[] = {
      {10, 20, 40, 60, QRect(10, 20, 30, 40)},
      {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX, QRect(-bound, -bound, 2 * bound, 2 * bound)},
      {INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN, QRect(bound, bound, -2 * bound, -2 * bound)},
      {-1, 0, INT32_MAX, 5, QRect(-1, 0, bound + 1, 5)},
      {INT32_MIN, 7, 0, 7, QRect(-bound, 7, bound, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Left << ' ' << c.Top << ' ' << c.Right << ' ' << c.Bottom);
    TSTagFile701 w;
    w.AppendFileTag(400);
    // Edges are written one by one because a QRect could not carry the extreme ones: its width
    // would overflow. Swapped edges are not put in order, so the third row reads back with
    // negative sides.
    for (qint32 edge : {c.Left, c.Top, c.Right, c.Bottom}) w.AddInteger(edge);
    w.AppendFileTag(EndFileTag);
    auto r = TagFileReaderOf(w.Image());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->NextFileTag(), 400);
    EXPECT_EQ(r->NextRect(), c.Expected);
  }
}

// A picture is stored as a class name and a stream. Both an unregistered class and a registered
// one with data it cannot load raise TSReadError, and the target picture stays empty.
TEST(TagFile, PicturesOnlyOfRegisteredClasses) {
  TSTagFile701 w;
  w.AppendFileTag(405);
  w.AddAnsiString(u"TMetafile");
  w.AddStream("not allowed");
  w.AppendFileTag(406);
  w.AddAnsiString(u"TPngImage");
  w.AddStream("no png at all");
  auto r = TagFileReaderOf(w.Image());
  TSPicture picture;
  r->NextFileTag();
  EXPECT_THROW(r->NextPicture(&picture), TSReadError);
  r->Next();
  r->NextFileTag();
  EXPECT_THROW(r->NextPicture(&picture), TSReadError);
  EXPECT_FALSE(picture.HasGraphic());
  // Goes back to the first field of the same record, so it can be read again after the failure.
  r->BeginOfLine();
  r->NextFileTag();
  r->NextPicture(nullptr);  // no picture: the two fields are only skipped
  // Tag, class name and stream are fields 0 to 2, so the next one is 3.
  EXPECT_EQ(r->NextIndex(), 3);
}

TEST(TagFile, PackedAndPlainImagesLoadTheSameRecords) {
  TSTagFile701 w;
  w.AppendString(767, u"A1");
  w.AppendInteger(768, -70000);
  w.AppendFileTag(EndFileTag);
  for (bool packed : {true, false}) {
    QByteArray stream;
    ASSERT_TRUE(w.SaveToStream(stream, packed));
    // A plain stream opens with the signature and a packed one does not; the reader is told which
    // it gets by the same flag.
    EXPECT_EQ(stream.startsWith("ZFF"), !packed);
    TSTagFile701 r;
    ASSERT_TRUE(r.LoadFromStream(stream, packed));
    // Compared before any reading, then read through to show that the records are usable and not
    // merely equal.
    EXPECT_TRUE(r.IsEqual(w));
    EXPECT_EQ(r.NextFileTag(), 767);
    EXPECT_EQ(r.NextString(), u"A1");
    r.Next();
    r.NextFileTag();
    EXPECT_EQ(r.NextInteger(), -70000);
  }
  QTemporaryDir dir;
  ASSERT_TRUE(w.SaveToFile(dir.filePath("a.tst"), true));
  // The flags passed in are set on the loaded file, as the next checks show. A missing file or one
  // of the wrong kind gives null instead of an exception.
  auto loaded = TSTagFile::CreateTagFileFromFile(dir.filePath("a.tst"), {TSTagFileFlag::tffModified}, true);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded->Flags.Contains(TSTagFileFlag::tffModified));
  EXPECT_TRUE(loaded->IsEqual(w));
  EXPECT_FALSE(TSTagFile::CreateTagFileFromFile(dir.filePath("missing.tst"), {}, true));
  // A plain image is no packed file.
  ASSERT_TRUE(w.SaveToFile(dir.filePath("plain.tst"), false));
  EXPECT_FALSE(TSTagFile::CreateTagFileFromFile(dir.filePath("plain.tst"), {}, true));
  TSTagFile701 r;
  EXPECT_FALSE(r.LoadFromStream("garbage", true));
}

TEST(TagFile, Format700WrittenByItsOwnRules) {
  // Tag 120100 (an old tag) as decimal text, the value 232 in the binary form, then the
  // end tag 9 as text: read through the legacy mapping as tag 101.
  const QByteArray image = Signature700 + HexImage("FF 06 31 32 30 31 30 30 03 64 21 28 02 C9 2F FF 01 39");
  auto r = TagFileReaderOf(image);
  ASSERT_EQ(r->TagFileClass(), TSTagFileClass::tfc700);
  EXPECT_EQ(r->NextFileTag(), 101);
  EXPECT_EQ(r->NextInteger(), 232);
  // A third field of the same record, so no Next comes between the two values.
  EXPECT_EQ(r->NextDouble(), -1.5);
  r->Next();
  EXPECT_EQ(r->NextFileTag(), EndFileTag);
}

// Tags without an entry in the table come back unchanged, such as 9, 99999 and 120300, so current
// tags pass through the mapping unharmed.
TEST(TagFile, LegacyTagsMapByTheirTable) {
  const std::pair<int, int> cases[] = {{100000, 100}, {120100, 101},   {120200, 102},    {200000, 115},
                                       {500050, 283}, {700201, 343},   {16900100, 1105}, {20900100, 997},
                                       {9, 9},        {99999, 99999}, {120300, 120300}, {9999100, 9999100}};
  for (const auto& [old, current] : cases) EXPECT_EQ(MapLegacyFileTag(old), current) << old;
  // Format 701 reads tags as they stand.
  TSTagFile701 w;
  // Would turn into 101 if the mapping were applied here as it is for format 700.
  w.AppendFileTag(120100);
  EXPECT_EQ(TagFileReaderOf(w.Image())->NextFileTag(), 120100);
}

TEST(TagFile, DamagedImagesFailCleanly) {
  // A field size running past the end in the first record: the file cannot be loaded.
  EXPECT_FALSE(TagFileReaderOf(Signature701 + HexImage("FF 05 41")));
  // ... in a later record: Next raises the read failure that object readings collect.
  auto r = TagFileReaderOf(Signature701 + HexImage("FF 01 05 FF FD 00 00 00 10 00"));
  ASSERT_TRUE(r);
  // Only the first record is checked on loading; later ones are read when Next reaches them, so
  // damage there shows up as an exception in the middle of reading.
  EXPECT_THROW(r->Next(), TSReadError);
  // After the failure the reader does not raise the same error again but stands at the end, so a
  // loop up to IsEOF finishes.
  r->Next();
  EXPECT_TRUE(r->IsEOF());
}

// Each call records its tag in order and then throws. Only the first message is kept, since later
// errors often follow from the first.
TEST(TagFile, AddExceptionCollectsTagsAndAborts) {
  TSTagFile701 t;
  EXPECT_THROW(t.AddException(QStringLiteral("first"), 1004), TSTagFileAbort);
  EXPECT_THROW(t.AddException({}, 979), TSTagFileAbort);
  EXPECT_THROW(t.AddException(QStringLiteral("second"), 303), TSTagFileAbort);
  EXPECT_EQ(t.ErrorFileTags.join(u'-'), u"1004-979-303");
  EXPECT_EQ(t.ExceptionMessage, u"first");
}

TEST(TagFile, TemporaryFilesAreNewAndPrivate) {
  const QString a = CreateTempFilePath(), b = CreateTempFilePath();
  ASSERT_FALSE(a.isEmpty());
  EXPECT_NE(a, b);
  // The file is already on disk at this point and belongs to the caller, who has to delete it. The
  // mask must come out empty: others may neither read nor write, and the group may not read.
  EXPECT_EQ(QFile::permissions(a) & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup), QFile::Permissions());
  QFile::remove(a);
  QFile::remove(b);
  const QString folder = CreateTempFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(QDir(folder).isEmpty());
  QDir(folder).removeRecursively();
}

// ---- the text formats ------------------------------------------------------------------

TEST(AnsiTagFile, Format400Records) {
  // 09 separates fields and 0A ends a record, but 0D 0A is a line break inside a text, so B and C
  // stay one field. A block is 08, a four-byte length with the low byte first (05 00 00 00) and
  // then that many raw bytes.
  auto r = TagFileReaderOf(HexImage("41 09 42 0D 0A 43 0A 31 32 35 09 31 09 00 09 09 08 05 00 00 00 09 0A 01 02 0D"));
  ASSERT_EQ(r->TagFileClass(), TSTagFileClass::tfc400);
  ASSERT_EQ(r->FieldCount(), 2);
  EXPECT_EQ(r->GetString(0), u"A");
  EXPECT_EQ(r->GetString(1), u"B\r\nC");
  r->Next();
  ASSERT_EQ(r->FieldCount(), 5);
  EXPECT_EQ(r->GetInteger(0), 125);
  EXPECT_EQ(r->GetDouble(0), 125.0);
  EXPECT_TRUE(r->GetBoolean(1));
  // Starts as true, so the check below passes only if GetString clears it. Nothing at all between
  // two separators is null, as in field 3.
  bool isNull = true;
  EXPECT_EQ(r->GetString(2, &isNull), QString());
  EXPECT_FALSE(isNull);  // a single byte 0 is the empty string
  EXPECT_TRUE(r->IsNull(3));
  EXPECT_EQ(r->GetDateTime(3), NullDateTime);
  EXPECT_EQ(r->GetStream(4), HexImage("09 0A 01 02 0D"));  // a block holds separators whole
  r->Next();
  EXPECT_TRUE(r->IsEOF());
}

TEST(AnsiTagFile, Format600Records) {
  // Here 01 separates fields and 02 ends a record. A block is 03, a four-byte length and its
  // bytes, so the 01 02 inside it does not split anything. Two separators in a row enclose a null
  // field.
  auto r = TagFileReaderOf(HexImage("31 01 01 78 02 03 02 00 00 00 01 02 01 30 02 31 32"));
  ASSERT_EQ(r->TagFileClass(), TSTagFileClass::tfc600);
  ASSERT_EQ(r->FieldCount(), 3);
  EXPECT_EQ(r->GetString(0), u"1");
  EXPECT_TRUE(r->IsNull(1));
  EXPECT_EQ(r->GetString(2), u"x");
  r->Next();
  ASSERT_EQ(r->FieldCount(), 2);
  EXPECT_EQ(r->GetStream(0), HexImage("01 02"));
  EXPECT_FALSE(r->GetBoolean(1));  // "0"
  r->Next();
  EXPECT_EQ(r->FieldCount(), 1);  // the last record ends with the data
  EXPECT_EQ(r->GetInteger(0), 12);
  r->Next();
  EXPECT_TRUE(r->IsEOF());
}

// The first block claims 255 bytes with one left, and the second ends within its own length. Both
// sit in the first record, so loading fails.
TEST(AnsiTagFile, BlocksRunningPastTheEndAreRejected) {
  EXPECT_FALSE(TagFileReaderOf(HexImage("31 01 03 FF 00 00 00 41")));
  EXPECT_FALSE(TagFileReaderOf(HexImage("08 05 00")));
  // The same damage in the second record, 9 bytes claimed and one present, lets the file load and
  // fails at Next.
  auto r = TagFileReaderOf(HexImage("31 0A 08 09 00 00 00 41"));
  ASSERT_TRUE(r);
  EXPECT_THROW(r->Next(), TSReadError);
}

}  // namespace
