// Tag files of formats 701 and 700 and the clipboard image: factories, loading and
// saving, the Append/Add/Next/Get operations, style sharing and failure collection.
#include "foundation/tagfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTemporaryFile>

#include <algorithm>

#include "foundation/ansi.h"
#include "foundation/ansitagfile.h"
#include "foundation/codeobject.h"
#include "foundation/localestring.h"
#include "foundation/messages.h"
#include "foundation/picture.h"
#include "foundation/storednumber.h"
#include "foundation/style.h"
#include "foundation/tagfileobject.h"
#include "foundation/zipcrypt.h"
#include "platform/atomicfile.h"

namespace {

// Reads and writes records of tagged fields in a byte image held by a data stream. On loading, a
// packed image is unpacked, and the factories pick the reader's class from its leading bytes;
// reading then starts at the first record behind the signature. Writers open a record and add
// fields in a fixed order, and readers must take them in that same order, because a running field
// index is the only link between them. A repeated style can be written as a code or as the offset
// of its earlier copy, which the reader follows and then returns from.
bool ReadWholeFile(const QString& AFilePath, QByteArray& ABytes) {
  QFile file(AFilePath);
  // The size is tested before anything is read, so an oversized file costs no memory.
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxUnpackedSize()) return false;
  ABytes = file.readAll();
  // A short read counts as a failure rather than giving a truncated image.
  return ABytes.size() == file.size();
}

// The plain image of a file, stream or resource (unpacked when packed).
bool LoadImage(const QString& AFilePath, bool ATagFileFormat, QByteArray& AImage) {
  // Refuses folders and missing paths before either way of reading is tried.
  if (!QFileInfo(AFilePath).isFile()) return false;
  if (ATagFileFormat) return TSZipCrypt().UnzipFileToStream(AFilePath, AImage, TagFileKey, false);
  return ReadWholeFile(AFilePath, AImage);
}

// Qt opens paths that begin with ":/" from the program's built-in resources, so a resource can go
// through the same loading code as a file.
QString ResourcePath(const QString& AResourceName) { return QStringLiteral(":/rcdata/") + AResourceName; }

std::unique_ptr<TSTagFile> CreateFromImage(QByteArray AImage, TSTagFileFlags AFlags) {
  // Only a carrier for the bytes: its own signature is replaced at once, and CreateTagFile chooses
  // the class of the result from the image.
  TSTagFile701 source;
  source.DataStream().SetBytes(std::move(AImage));
  return TSTagFile::CreateTagFile(AFlags, nullptr, &source);
}

QStringList SplitLines(const QString& AText) {
  // Lines end at CR LF, at CR or at LF; a break at the very end adds no empty line.
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (c != u'\r' && c != u'\n') continue;
    lines << AText.mid(start, i - start);
    // Skips the LF of a CR LF pair, which would otherwise add an empty line: "a", CR LF, "b" gives
    // two lines, while two LFs in a row still give an empty one.
    if (c == u'\r' && i + 1 < AText.size() && AText[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  if (start < AText.size()) lines << AText.mid(start);
  return lines;
}

}  // namespace

// ---- construction and factories ----------------------------------------------------

TSTagFile::TSTagFile(TSDataStream* ADataStream, int AFileFormatVersion)
    : FFileFormatVersion(AFileFormatVersion == 0 ? CurrentFileFormatVersion : AFileFormatVersion) {
  // A stream passed in stays the caller's and must outlive this object; without one, the object
  // makes and owns a stream that suits its version.
  if (ADataStream) {
    FDataStream = ADataStream;
  } else {
    FOwnedDataStream = CreateDataStream(FFileFormatVersion);
    FDataStream = FOwnedDataStream.get();
  }
  FDataStream->SetFieldCount(TagFileFieldCount);
}

TSTagFile::~TSTagFile() = default;

TSTagFile701::TSTagFile701(TSDataStream* ADataStream, int AFileFormatVersion)
    : TSTagFile(ADataStream, AFileFormatVersion) {
  // This empties the stream, so bytes meant to be read must be set after construction, as
  // CreateTagFile does.
  WriteSignature();
}

// Lets a derived class start without a signature; a call from the constructor above would run this
// class's WriteSignature even for a derived object.
TSTagFile701::TSTagFile701(TSDataStream* ADataStream, int AFileFormatVersion, TSNoSignature)
    : TSTagFile(ADataStream, AFileFormatVersion) {}

TSClipboardFile::TSClipboardFile(TSDataStream* ADataStream, int AFileFormatVersion)
    : TSTagFile701(ADataStream, AFileFormatVersion, TSNoSignature{}) {
  FDataStream->Clear();
}

void TSTagFile701::WriteSignature() {
  FDataStream->Clear();
  FDataStream->AppendBytes(QByteArrayView(TagFileSignatureText));
  // These five characters are what DetectTagFileClass compares to recognise the class.
  FDataStream->AppendBytes("00701");
}

int TSTagFile::DefaultFileFormatVersion(TSTagFileClass AClass) {
  switch (AClass) {
    case TSTagFileClass::tfc400: return 4000000;
    case TSTagFileClass::tfc600: return 6000000;
    case TSTagFileClass::tfc700: return 7000000;
    // A 701 image without a header of its own is a current file: the fix-ups for
    // files of earlier 701 releases must not run on it.
    case TSTagFileClass::tfc701:
    case TSTagFileClass::tfcClipboard: return CurrentFileFormatVersion;
  }
  return CurrentFileFormatVersion;
}

// The upper limit of class 700 is inclusive: 7001000 is still tfc700 and 7001001 is tfc701, the
// same border that CreateDataStream uses. Zero does not mean the current version here; it falls
// into the first class.
TSTagFileClass TSTagFile::TagFileClassOfVersion(int AFileFormatVersion) {
  if (AFileFormatVersion < 6000000) return TSTagFileClass::tfc400;
  if (AFileFormatVersion < 7000000) return TSTagFileClass::tfc600;
  if (AFileFormatVersion > 7001000) return TSTagFileClass::tfc701;
  return TSTagFileClass::tfc700;
}

std::unique_ptr<TSDataStream> TSTagFile::CreateDataStream(int AFileFormatVersion) {
  if (AFileFormatVersion == 0 || AFileFormatVersion > 7001000) return std::make_unique<TSDataStream701>();
  return std::make_unique<TSDataStream700>();
}

std::optional<TSTagFileClass> TSTagFile::DetectTagFileClass(QByteArrayView AImage) {
  if (AImage.isEmpty()) return TSTagFileClass::tfc400;
  if (AImage.size() >= TagFileSignatureLength && AImage.startsWith(QByteArrayView(TagFileSignatureText))) {
    const QByteArrayView version = AImage.sliced(20, 5);
    if (version == "00700") return TSTagFileClass::tfc700;
    if (version == "00701") return TSTagFileClass::tfc701;
    // A signature with a version other than these two is refused, and CreateTagFile then answers
    // null, rather than being taken for an older format.
    return std::nullopt;
  }
  // Without a signature the first byte that is 1, 2, 9 or 10 decides: the bytes 65, 9, 1 give
  // tfc400, because 9 comes before 1. An image with none of them is tfc400 too.
  for (char b : AImage) {
    if (b == 1 || b == 2) return TSTagFileClass::tfc600;
    if (b == 9 || b == 10) return TSTagFileClass::tfc400;
  }
  return TSTagFileClass::tfc400;
}

std::unique_ptr<TSTagFile> TSTagFile::Create(TSTagFileClass AClass, TSDataStream* ADataStream, int AFileFormatVersion) {
  switch (AClass) {
    case TSTagFileClass::tfc400: return std::unique_ptr<TSTagFile>(new TSTagFile400(ADataStream, AFileFormatVersion));
    case TSTagFileClass::tfc600: return std::unique_ptr<TSTagFile>(new TSTagFile600(ADataStream, AFileFormatVersion));
    case TSTagFileClass::tfc700: return std::unique_ptr<TSTagFile>(new TSTagFile700(ADataStream, AFileFormatVersion));
    case TSTagFileClass::tfc701: return std::make_unique<TSTagFile701>(ADataStream, AFileFormatVersion);
    case TSTagFileClass::tfcClipboard: return std::make_unique<TSClipboardFile>(ADataStream, AFileFormatVersion);
  }
  return nullptr;
}

std::unique_ptr<TSTagFile> TSTagFile::CreateTagFile(TSTagFileFlags AFlags, TSDataStream* ADataStream,
                                                    const TSTagFile* ASourceTagFile) {
  std::unique_ptr<TSTagFile> result;
  if (!ASourceTagFile) {
    // A new file without a source is written in the current format, into ADataStream when one is
    // given.
    result = std::make_unique<TSTagFile701>(ADataStream, CurrentFileFormatVersion);
    result->Flags = AFlags;
    return result;
  }
  const auto detected = DetectTagFileClass(ASourceTagFile->Image());
  if (!detected) return nullptr;
  // The result gets a stream of its own; ADataStream plays no part when there is a source.
  result = Create(*detected, nullptr, DefaultFileFormatVersion(*detected));
  // Set after the construction, which may have written a signature into the stream.
  result->FDataStream->SetBytes(ASourceTagFile->Image());
  result->Flags = AFlags;
  try {
    // Reads the first record, so damage there gives null; damage further on reaches the reader as
    // TSReadError.
    result->BeginOfFile();
  } catch (const TSReadError&) {
    return nullptr;
  }
  return result;
}

std::unique_ptr<TSTagFile> TSTagFile::CreateTagFileFromStream(QByteArrayView AStream, bool ATagFileFormat) {
  QByteArray image;
  if (ATagFileFormat) {
    if (!TSZipCrypt().UnzipStreamToStream(AStream, image, TagFileKey)) return nullptr;
  } else {
    image = AStream.toByteArray();
  }
  return CreateFromImage(std::move(image), {});
}

std::unique_ptr<TSTagFile> TSTagFile::CreateTagFileFromFile(const QString& AFilePath, TSTagFileFlags AFlags,
                                                            bool ATagFileFormat) {
  QByteArray image;
  if (!LoadImage(AFilePath, ATagFileFormat, image)) return nullptr;
  return CreateFromImage(std::move(image), AFlags);
}

std::unique_ptr<TSTagFile> TSTagFile::CreateTagFileFromResource(const QString& AResourceName) {
  QByteArray image;
  if (!LoadImage(ResourcePath(AResourceName), true, image)) return nullptr;
  return CreateFromImage(std::move(image), {});
}

// ---- loading and saving ---------------------------------------------------------------

bool TSTagFile::LoadFromFile(const QString& AFilePath, bool ATagFileFormat) {
  QByteArray image;
  if (!LoadImage(AFilePath, ATagFileFormat, image)) return false;
  // LoadImage has already unpacked the bytes, hence false: unpacking them a second time would
  // fail.
  return LoadFromStream(image, false);
}

// Unlike CreateTagFile this does not detect the format: the image must suit the class this object
// already has.
bool TSTagFile::LoadFromStream(QByteArrayView ASource, bool ATagFileFormat) {
  QByteArray image;
  if (ATagFileFormat) {
    if (!TSZipCrypt().UnzipStreamToStream(ASource, image, TagFileKey)) return false;
  } else {
    image = ASource.toByteArray();
  }
  // The old image is replaced before the new one is tried, so after a failure the earlier content
  // is gone.
  FDataStream->SetBytes(std::move(image));
  try {
    BeginOfFile();
  } catch (const TSReadError&) {
    return false;
  }
  return true;
}

bool TSTagFile::LoadFromResource(const QString& AResourceName) { return LoadFromFile(ResourcePath(AResourceName), true); }

bool TSTagFile::SaveToFile(const QString& AFilePath, bool ATagFileFormat) const {
  if (ATagFileFormat) return TSZipCrypt().ZipStreamToFile(Image(), AFilePath, {}, TagFileKey);
  return SaveFileAtomically(AFilePath, Image());
}

bool TSTagFile::SaveToStream(QByteArray& AStream, bool ATagFileFormat) const {
  if (ATagFileFormat) return TSZipCrypt().ZipStreamToStream(Image(), AStream, {}, TagFileKey);
  // Replaces what AStream held, whereas SaveDataToStream appends to it.
  AStream = Image();
  return true;
}

bool TSTagFile::SaveDataToStream(QByteArray& AStream) const {
  // Leaves out the signature and the byte that opens the first record; AddStyle opens that record
  // itself with Append().
  const qsizetype from = std::max(0, SignatureLength() + 1);
  if (from < Image().size()) AStream.append(QByteArrayView(Image()).sliced(from));
  return true;
}

void TSTagFile::Clear() {
  FDataStream->Clear();
  // The cached positions point into the image just emptied; kept, they would make AddStyle refer
  // to styles that are no longer there.
  FTagFileCaches.clear();
  WriteSignature();
}

// ---- writing ----------------------------------------------------------------------------

void TSTagFile::AppendFileTag(int AFileTag) {
  Append();
  AddFileTag(AFileTag);
}

void TSTagFile::AddObjectCode(const TSCodeObject* AObject) {
  // A missing object still takes up a field, so the fields after it keep their index.
  if (AObject)
    AddString(AObject->GetCode());
  else
    AddNull();
}

// Rectangles keep the Windows convention: right and bottom lie just outside.
void TSTagFile::AddRect(const QRect& ARect) {
  AddInteger(ARect.left());
  AddInteger(ARect.top());
  // QRect::right() would be one less: left 10 and width 5 give 15 here but 14 there. NextRect gets
  // the width back as 15 - 10.
  AddInteger(ARect.left() + ARect.width());
  AddInteger(ARect.top() + ARect.height());
}

void TSTagFile::AddSize(const QSize& ASize) {
  AddInteger(ASize.width());
  AddInteger(ASize.height());
}

void TSTagFile::AddStringList(const QStringList& AList) {
  QByteArray text;
  // The list becomes one field, with a break after each line, so that a list holding one empty
  // line reads back as such and not as an empty list. A line that itself contains a break comes
  // back as several.
  for (const QString& line : AList) {
    AppendAnsi(text, line);
    text.append("\r\n");
  }
  AddStream(text);
}

void TSTagFile::AddPicture(const TSPicture& APicture) {
  // Adds no field at all; AppendPicture makes the same test before it opens the record, so that no
  // record holds a tag alone.
  if (!APicture.HasGraphic()) return;
  AddAnsiString(APicture.GraphicClass());
  AddStream(APicture.Data());
}

void TSTagFile::AddFontParams(const TSFontParams& AFontParams) {
  // NextFontParams takes these fields by position; a change of order here needs the same change
  // there.
  AddColor(AFontParams.Color);
  AddString(AFontParams.Name);
  AddInteger(AFontParams.Size);
  AddBoolean(AFontParams.Style.Contains(TFontStyle::fsBold));
  AddBoolean(AFontParams.Style.Contains(TFontStyle::fsItalic));
  AddBoolean(AFontParams.Style.Contains(TFontStyle::fsUnderline));
  AddBoolean(AFontParams.Style.Contains(TFontStyle::fsStrikeOut));
}

void TSTagFile::AddLocaleString(const TSLocaleString* ALocaleString) {
  if (ALocaleString) ALocaleString->WriteToTagFile(*this);
}

void TSTagFile::AddTagFileObject(const TSTagFileObject* AObject) {
  if (AObject) AObject->WriteToTagFile(*this);
}

void TSTagFile::AppendStream(int AFileTag, const QByteArray* AStream) {
  // Only a null pointer drops the record; an empty array is still written, as an empty field.
  if (!AStream) return;
  AppendFileTag(AFileTag);
  AddStream(*AStream);
}

void TSTagFile::AppendPicture(int AFileTag, const TSPicture& APicture) {
  if (!APicture.HasGraphic()) return;
  AppendFileTag(AFileTag);
  AddPicture(APicture);
}

void TSTagFile::AppendLocaleString(int AFileTag, const TSLocaleString* ALocaleString) {
  // An empty text leaves no record, so a reader cannot tell it from one that was never set.
  if (!ALocaleString || ALocaleString->IsEmpty()) return;
  AppendFileTag(AFileTag);
  AddLocaleString(ALocaleString);
}

void TSTagFile::AppendTagFileObject(int AFileTag, const TSTagFileObject* AObject) {
  if (!AObject) return;
  AppendFileTag(AFileTag);
  AddTagFileObject(AObject);
}

TSTagFile::TSTagFileCache& TSTagFile::AcquireTagFileCache(const QString& AClassType) {
  // Kept apart by class, so a style is compared only with earlier styles of its own kind.
  for (TSTagFileCache& cache : FTagFileCaches)
    if (cache.ClassType == AClassType) return cache;
  FTagFileCaches.push_back({AClassType, {}});
  return FTagFileCaches.back();
}

void TSTagFile::AddStyle(const TSStyle& AStyle) {
  // The reader needs the same flag: without it NextStyle would hand a reference record to the
  // style as if it were content.
  if (!Flags.Contains(TSTagFileFlag::tffUseStyleCache)) {
    AStyle.WriteToTagFile(*this);
    return;
  }
  std::unique_ptr<TSClipboardFile> image = AStyle.CopyToClipboardFile();
  // Registered styles are tried first, so a match stores a code, and the file later follows what
  // that style then contains. Those with a FilePath are passed over.
  for (TSStyle* registered : AStyle.UserPrefsList()) {
    if (registered && registered->FilePath.isEmpty() && registered->AcquireCacheClipboardFile().IsEqual(*image)) {
      AppendFileTag(StyleCodeFileTag);
      AddString(registered->GetCode());
      return;
    }
  }
  TSTagFileCache& cache = AcquireTagFileCache(AStyle.ClassName());
  // Compares images byte for byte through IsEqual, so the reference stands for the same content,
  // not merely the same name.
  for (const TSTagFileBuffer& buffer : cache.TagFileBuffers) {
    if (buffer.TagFile->IsEqual(*image)) {
      AppendFileTag(StylePositionFileTag);
      AddInteger(static_cast<qint32>(buffer.Position));
      return;
    }
  }
  Append();
  // Taken after Append(), so it is the address of the record's first field. If the size is then
  // 501, ReadStyleAt will look for the line end at byte 500.
  const qint64 position = FDataStream->Size();
  QByteArray records;
  image->SaveDataToStream(records);
  FDataStream->AppendBytes(records);
  // Offsets are written as 32-bit integers: copies beyond that are simply not shared.
  if (position <= std::numeric_limits<qint32>::max()) cache.TagFileBuffers.push_back({std::move(image), position});
}

// ---- reading ------------------------------------------------------------------------------

void TSTagFile::BeginOfFile() {
  FDataStream->BeginOfFile(SignatureLength() + 1);
  FEOF = false;
  // The first record is already current on return; callers read its fields straight away and call
  // Next only to go on.
  Next();
}

bool TSTagFile::AdvanceEOF() {
  FNextIndex = 0;
  FFieldCount = 0;
  FEOF = FDataStream->EndOfLineAddress() >= FDataStream->EndOfStreamAddress();
  // -1 marks the end of the file, as against 0 for a record without readable fields.
  if (FEOF) FFieldCount = -1;
  return FEOF;
}

void TSTagFile::Next() {
  if (AdvanceEOF()) return;
  // Kept because ReadStyleAt accepts only positions before the record being read.
  FRecordAddress = FDataStream->EndOfLineAddress() + 1;
  try {
    FFieldCount = FDataStream->NextRecord();
  } catch (const TSReadError&) {
    // No fields of a broken record can then be taken for valid ones by code that catches the
    // error.
    FFieldCount = 0;
    throw;
  }
  if (FFieldCount < 0) FEOF = true;
}

void TSTagFile::NextStream(QByteArray& ADestStream) {
  const int index = FNextIndex++;
  // A null field leaves ADestStream as it was, but is still stepped over.
  if (!IsNull(index)) ADestStream = GetStream(index);
}

namespace {

// The largest distance from the origin of a stored rectangle's edges (as Qt's largest widget
// size): a rectangle read back has sides of at most twice that.
constexpr qint32 MaxStoredRectCoordinate = 1 << 24;

}  // namespace

QRect TSTagFile::NextRect() {
  // Edges beyond any device are cut to its bound, so that the sides of a damaged rectangle
  // are still numbers (never an overflow of right - left) and bounded for whoever uses them.
  const auto edge = [this] { return std::clamp(NextInteger(), -MaxStoredRectCoordinate, MaxStoredRectCoordinate); };
  // Declarators of one declaration are evaluated from left to right, which keeps the stored order;
  // as arguments of one call the four reads could run in any order.
  const qint32 left = edge(), top = edge(), right = edge(), bottom = edge();
  // The largest side is 16777216 - (-16777216) = 33554432, which fits in 32 bits.
  return QRect(left, top, right - left, bottom - top);
}

QSize TSTagFile::NextSize() {
  // Read in a statement of its own, since the order of two reads within one call is not fixed.
  const qint32 width = NextInteger();
  return QSize(width, NextInteger());
}

QStringList TSTagFile::NextStringList() { return SplitLines(DecodeAnsi(GetStream(FNextIndex++))); }

void TSTagFile::NextPicture(TSPicture* APicture) {
  const QString graphicClass = NextAnsiString();
  const QByteArray data = GetStream(FNextIndex++);
  // Both fields are taken before this test, so a caller without a picture still moves past them.
  if (!APicture) return;
  if (TSPicture::GraphicFormat(graphicClass).isEmpty())
    throw TSReadError("'" + graphicClass.toStdString() + "' is not a registered graphic class");
  if (!APicture->SetGraphic(graphicClass, data)) throw TSReadError("the picture cannot be decoded");
}

TSFontParams TSTagFile::NextFontParams() {
  TSFontParams result;
  result.Color = NextColor();
  result.Name = NextString();
  // A size beyond the field's 16 bits reads as the nearer end rather than wrapping round.
  result.Size = static_cast<qint16>(
      NextIntegerIn(*this, std::numeric_limits<qint16>::min(), std::numeric_limits<qint16>::max()));
  const TFontStyle styles[] = {TFontStyle::fsBold, TFontStyle::fsItalic, TFontStyle::fsUnderline, TFontStyle::fsStrikeOut};
  // The array above holds the styles in the order in which AddFontParams writes them.
  for (TFontStyle s : styles) result.Style.Set(s, NextBoolean());
  return result;
}

bool TSTagFile::NextTagFileObject(TSTagFileObject& AObject) {
  // Objects can contain objects and the nesting comes from the file, so the limit stops a damaged
  // one from exhausting the stack.
  if (FObjectDepth >= MaxObjectDepth) throw TSReadError("objects nested too deeply");
  Next();
  ++FObjectDepth;
  try {
    const bool result = AObject.ReadFromTagFile(*this);
    // Lowered on both ways out, so that a caller which catches the error can go on reading with
    // the right depth.
    --FObjectDepth;
    return result;
  } catch (...) {
    --FObjectDepth;
    throw;
  }
}

bool TSTagFile::NextStyle(TSStyle& AStyle) {
  Next();
  if (!Flags.Contains(TSTagFileFlag::tffUseStyleCache)) return AStyle.ReadFromTagFile(*this);
  if (FEOF) return false;
  const int fileTag = NextFileTag();
  if (fileTag == StyleCodeFileTag || fileTag == LegacyStyleCodeFileTag) {
    // The content comes from the registered style as it is now, not from this file. When no style
    // has the code the result is false and AStyle is left alone.
    const QString code = NextString();
    for (TSStyle* registered : AStyle.UserPrefsList())
      if (registered && registered->GetCode() == code) return AStyle.ReadFromTagFile(registered->AcquireCacheClipboardFile());
    return false;
  }
  if (fileTag == StylePositionFileTag || fileTag == LegacyStylePositionFileTag) return ReadStyleAt(AStyle, NextInteger());
  // The tag just read belongs to the style's own content, so the record is read again from its
  // start.
  BeginOfLine();
  return AStyle.ReadFromTagFile(*this);
}

bool TSTagFile::ReadStyleAt(TSStyle& AStyle, qint64 APosition) {
  // Only the first field of an earlier record may be referred to, and references may
  // lead into each other only so deep: a file cannot send the reader in circles.
  const QByteArray& image = Image();
  // The two range tests come first and keep the index within the image. The lowest position
  // allowed is the first field of the first record, after the signature and the byte that opens
  // the record.
  if (APosition < SignatureLength() + 2 || APosition >= FRecordAddress ||
      static_cast<unsigned char>(image[APosition - 1]) != PrefixEndOfLine)
    throw TSReadError("invalid style reference");
  if (FStyleDepth >= MaxStyleDepth) throw TSReadError("style references nested too deeply");
  // The whole reading place is saved, because Next() overwrites all of these.
  const qint64 endOfLine = FDataStream->EndOfLineAddress();
  const qint64 recordAddress = FRecordAddress;
  const bool eof = FEOF;
  const int fieldCount = FFieldCount, nextIndex = FNextIndex;
  // Next() reads from the byte after the line end, so this makes APosition the start of the next
  // record.
  FDataStream->SetEndOfLineAddress(APosition - 1);
  ++FStyleDepth;
  bool result = false;
  try {
    Next();
    result = AStyle.ReadFromTagFile(*this);
  } catch (...) {
    // Only the depth is put back after an error; the reading place stays in the earlier record.
    --FStyleDepth;
    throw;
  }
  --FStyleDepth;
  // Without this, reading would go on behind the earlier copy instead of behind the reference.
  FDataStream->SetEndOfLineAddress(endOfLine);
  FRecordAddress = recordAddress;
  FEOF = eof;
  FFieldCount = fieldCount;
  FNextIndex = nextIndex;
  return result;
}

void TSTagFile::SkipObject() {
  while (!FEOF) {
    Next();
    // Leaves the end record current, so the caller's Next() moves to what follows the object. A
    // file without one is read to its end.
    if (!FEOF && GetFileTag(0) == EndFileTag) return;
  }
}

qint32 TSTagFile::GetInteger(int AIndex, bool* AIsNull) const { return FDataStream->ReadInteger(AIndex, AIsNull); }
bool TSTagFile::GetBoolean(int AIndex, bool* AIsNull) const { return FDataStream->ReadBoolean(AIndex, AIsNull); }
double TSTagFile::GetDouble(int AIndex, bool* AIsNull) const { return FDataStream->ReadDouble(AIndex, AIsNull); }
TDateTime TSTagFile::GetDateTime(int AIndex, bool* AIsNull) const { return FDataStream->ReadDateTime(AIndex, AIsNull); }
QString TSTagFile::GetString(int AIndex, bool* AIsNull) const { return FDataStream->ReadString(AIndex, AIsNull); }
QString TSTagFile::GetAnsiString(int AIndex, bool* AIsNull) const { return FDataStream->ReadAnsiString(AIndex, AIsNull); }
unsigned char TSTagFile::NextAnsiChar() {
  const qint32 value = NextInteger();
  // Refused rather than cut to a byte, where 256 would silently become 0.
  if (value < 0 || value > 255) throw TSReadError("character code out of range");
  return static_cast<unsigned char>(value);
}

QString TSTagFile::GetShortString(int AIndex, bool* AIsNull) const { return FDataStream->ReadShortString(AIndex, AIsNull); }
// A copy, so it stays valid when the reader moves on or the image is replaced.
QByteArray TSTagFile::GetStream(int AIndex) const { return FDataStream->FieldBytes(AIndex).toByteArray(); }
bool TSTagFile::IsNull(int AIndex) const { return FDataStream->IsNull(AIndex); }

// Older formats number their tags differently, so they are translated here and readers compare
// with one set; the 701 class reads its tags as they are.
int TSTagFile::GetFileTag(int AIndex) const { return MapLegacyFileTag(GetInteger(AIndex)); }

int TSTagFile701::GetFileTag(int AIndex) const { return static_cast<int>(FDataStream->ReadFileTag(AIndex)); }

qint32 TSTagFile::GetColor(int AIndex) const {
  const qint32 color = GetInteger(AIndex);
  // A negative value becomes 0.
  return color < 0 ? 0 : color;
}

// ---- failures ---------------------------------------------------------------------------

void TSTagFile::AddException(const QString& AMessage, int AFileTag) {
  // The first message is kept, while the tags of later failures are still collected. This method
  // never returns: the exception takes control out of the object being read.
  if (ExceptionMessage.isEmpty()) ExceptionMessage = AMessage;
  ErrorFileTags << QString::number(AFileTag);
  throw TSTagFileAbort{};
}

bool TSTagFile::NotifyError(const QString& AFilePath) const {
  if (!HasErrors()) return false;
  // The tags form a single text, for example 12-40 after failures at 12 and 40.
  NotifyEvent(9373, {QFileInfo(AFilePath).fileName(), ExceptionMessage, ErrorFileTags.join(u'-')});
  return true;
}

void TSTagFile::SetInvalid(TSTagFileObject* AObject) {
  // Marks the file as a whole; the object is marked as well when there is one.
  Flags.Include(TSTagFileFlag::tffInvalid);
  if (AObject) AObject->SetState(TSObjectState::osInvalid, true);
}

// ---- temporary files ---------------------------------------------------------------------

QString CreateTempFilePath() {
  QTemporaryFile file(QDir::tempPath() + QStringLiteral("/ulmaro-XXXXXX"));
  // Otherwise the file would vanish when this function returns. It exists, empty, under the
  // returned name, and the caller has to delete it; an empty result means it could not be made.
  file.setAutoRemove(false);
  return file.open() ? file.fileName() : QString();
}

QString CreateTempFolder() {
  QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/ulmaro-XXXXXX"));
  // The folder likewise outlives this object and is the caller's to remove.
  folder.setAutoRemove(false);
  return folder.isValid() ? folder.path() : QString();
}
