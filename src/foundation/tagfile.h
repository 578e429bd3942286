// Tag files: records of a numeric tag and typed values over a value stream, written in
// format 701 and read in formats 701 and 700 (the text formats 400 and 600 are in
// ansitagfile.h); the clipboard image without signature; packing, loading, saving.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <vector>

#include "foundation/datastream.h"
#include "foundation/types.h"

class TSCodeObject;
class TSLocaleString;
class TSPicture;
class TSStyle;
class TSTagFileObject;
class TSClipboardFile;

TS_ENUM(TSTagFileFlag,
        tffCanModify, tffComparing, tffConfiguration, tffDBMSCatalog, tffInvalid, tffModified, tffUseStyleCache)
using TSTagFileFlags = TSSet<TSTagFileFlag>;

// The concrete classes of tag files (the factories choose one by detection or version).
TS_ENUM(TSTagFileClass, tfc400, tfc600, tfc700, tfc701, tfcClipboard)

inline constexpr int CurrentFileFormatVersion = 7001004;
inline constexpr int EndFileTag = 9;
// Style references: a registered style by code, and an earlier copy in the same file.
inline constexpr int StyleCodeFileTag = 5;
inline constexpr int StylePositionFileTag = 6;
inline constexpr int LegacyStyleCodeFileTag = 9999100;
inline constexpr int LegacyStylePositionFileTag = 9999200;
inline constexpr char TagFileSignatureText[] = "ZFFVERSION_SIGNATURE";
inline constexpr int TagFileSignatureLength = 25;
// Field positions prepared for one record.
inline constexpr int TagFileFieldCount = 4096;
// How deeply style references may lead into each other.
inline constexpr int MaxStyleDepth = 16;
// How deeply objects may nest in a file (deeper nesting is a damaged or hostile file).
inline constexpr int MaxObjectDepth = 256;

// The silent abort of an object reading: thrown by AddException after the failure is
// recorded, it unwinds every enclosing reading (each adds its tag) up to the operation
// that started the reading, which reports the failure once. Deliberately not a
// std::exception, so that readers that collect failures never mistake it for one.
struct TSTagFileAbort {};

// A new empty file in the temporary folder, readable and writable by this user only,
// that stays until the caller removes it; empty when none can be made.
QString CreateTempFilePath();
// A new empty folder in the temporary folder (the same), or empty.
QString CreateTempFolder();

// A tag that files of older versions used, mapped to its current number; tags that
// need no mapping (and old ones the table lacks) come back unchanged.
int MapLegacyFileTag(int AFileTag);

class TSTagFile {
 public:
  TSTagFile(const TSTagFile&) = delete;
  TSTagFile& operator=(const TSTagFile&) = delete;
  virtual ~TSTagFile();

  // ---- classes, versions, factories
  virtual TSTagFileClass TagFileClass() const = 0;
  // Offset of the separator of the first record: -1 when records start at the first byte.
  virtual int SignatureLength() const { return -1; }
  virtual bool IsClipboard() const { return false; }
  static int DefaultFileFormatVersion(TSTagFileClass AClass);
  static TSTagFileClass TagFileClassOfVersion(int AFileFormatVersion);
  static std::unique_ptr<TSDataStream> CreateDataStream(int AFileFormatVersion);
  // The class of an image; nothing for a signature naming a format this program does
  // not know (such an image is damaged or newer, and must not be read as another format).
  static std::optional<TSTagFileClass> DetectTagFileClass(QByteArrayView AImage);
  // A new tag file of AClass over ADataStream (not owned), or over a stream of its own.
  static std::unique_ptr<TSTagFile> Create(TSTagFileClass AClass, TSDataStream* ADataStream = nullptr,
                                           int AFileFormatVersion = 0);
  // With a source: a reader of the detected class holding a copy of the source's image,
  // positioned on its first record (nullptr when the format is unknown). Without: a
  // format-701 writer over ADataStream or a stream of its own.
  static std::unique_ptr<TSTagFile> CreateTagFile(TSTagFileFlags AFlags, TSDataStream* ADataStream = nullptr,
                                                  const TSTagFile* ASourceTagFile = nullptr);
  static std::unique_ptr<TSTagFile> CreateTagFileFromStream(QByteArrayView AStream, bool ATagFileFormat);
  static std::unique_ptr<TSTagFile> CreateTagFileFromFile(const QString& AFilePath, TSTagFileFlags AFlags,
                                                          bool ATagFileFormat);
  // Resources are the program's own Qt resources under ":/rcdata/", always packed.
  static std::unique_ptr<TSTagFile> CreateTagFileFromResource(const QString& AResourceName);

  // ---- loading and saving (ATagFileFormat: packed)
  bool LoadFromFile(const QString& AFilePath, bool ATagFileFormat);
  bool LoadFromStream(QByteArrayView ASource, bool ATagFileFormat);
  bool LoadFromResource(const QString& AResourceName);
  // Files are replaced atomically: the old file stays until the new one is complete.
  bool SaveToFile(const QString& AFilePath, bool ATagFileFormat) const;
  bool SaveToStream(QByteArray& AStream, bool ATagFileFormat) const;
  // Appends the records without the signature and the separator of the first record.
  bool SaveDataToStream(QByteArray& AStream) const;
  // Empties the image and writes the signature again.
  void Clear();
  bool IsEqual(const TSTagFile& ATagFile) const { return FDataStream->IsEqual(*ATagFile.FDataStream); }
  const QByteArray& Image() const { return FDataStream->Bytes(); }

  // ---- state
  bool IsEOF() const { return FEOF; }
  int FileFormatVersion() const { return FFileFormatVersion; }
  void SetFileFormatVersion(int AValue) { FFileFormatVersion = AValue; }
  int FieldCount() const { return FFieldCount; }
  int NextIndex() const { return FNextIndex; }
  TSTagFileFlags Flags;
  TSDataStream& DataStream() const { return *FDataStream; }
  // The tags of the objects whose reading failed, innermost first, and the first failure's message.
  QStringList ErrorFileTags;
  QString ExceptionMessage;

  // ---- writing (format 701); every record starts with Append
  void Append() { FDataStream->WriteEndOfLine(); }
  void AppendFileTag(int AFileTag);
  void AddInteger(qint32 AValue) { FDataStream->WriteInteger(AValue); }
  void AddBoolean(bool AValue) { FDataStream->WriteBoolean(AValue); }
  void AddDouble(double AValue) { FDataStream->WriteDouble(AValue); }
  void AddDateTime(TDateTime AValue) { FDataStream->WriteDateTime(AValue); }
  void AddString(QStringView AValue) { FDataStream->WriteString(AValue); }
  void AddAnsiString(QStringView AValue) { FDataStream->WriteAnsiString(AValue); }
  void AddShortString(QStringView AValue) { FDataStream->WriteShortString(AValue); }
  void AddStream(QByteArrayView AValue) { FDataStream->WriteStream(AValue); }
  void AddNull() { FDataStream->WriteNull(); }
  void AddFileTag(int AFileTag) { FDataStream->WriteFileTag(quint32(AFileTag)); }
  void AddAnsiChar(unsigned char AValue) { AddInteger(AValue); }
  void AddColor(qint32 AColor) { AddInteger(AColor); }
  template <TSEnumeration E>
  void AddEnum(E AValue) { AddAnsiString(EnumName(AValue)); }
  // One name field per member, in ascending order of ordinal.
  template <TSEnumeration E>
  void AddSet(const TSSet<E>& AValue) { AValue.ForEach([this](E v) { AddEnum(v); }); }
  void AddObjectCode(const TSCodeObject* AObject);
  void AddRect(const QRect& ARect);
  void AddSize(const QSize& ASize);
  void AddStringList(const QStringList& AList);
  void AddPicture(const TSPicture& APicture);
  void AddFontParams(const TSFontParams& AFontParams);
  void AddLocaleString(const TSLocaleString* ALocaleString);
  void AddTagFileObject(const TSTagFileObject* AObject);
  void AddStyle(const TSStyle& AStyle);

  // A record of the tag followed by the value. AppendStream, AppendPicture,
  // AppendLocaleString and AppendTagFileObject write nothing, not even the tag, when
  // there is nothing to write.
  void AppendInteger(int AFileTag, qint32 AValue) { AppendFileTag(AFileTag); AddInteger(AValue); }
  void AppendBoolean(int AFileTag, bool AValue) { AppendFileTag(AFileTag); AddBoolean(AValue); }
  void AppendDouble(int AFileTag, double AValue) { AppendFileTag(AFileTag); AddDouble(AValue); }
  void AppendDateTime(int AFileTag, TDateTime AValue) { AppendFileTag(AFileTag); AddDateTime(AValue); }
  void AppendString(int AFileTag, QStringView AValue) { AppendFileTag(AFileTag); AddString(AValue); }
  void AppendAnsiChar(int AFileTag, unsigned char AValue) { AppendFileTag(AFileTag); AddAnsiChar(AValue); }
  void AppendColor(int AFileTag, qint32 AValue) { AppendFileTag(AFileTag); AddColor(AValue); }
  template <TSEnumeration E>
  void AppendEnum(int AFileTag, E AValue) { AppendFileTag(AFileTag); AddEnum(AValue); }
  template <TSEnumeration E>
  void AppendSet(int AFileTag, const TSSet<E>& AValue) { AppendFileTag(AFileTag); AddSet(AValue); }
  void AppendObject(int AFileTag, const TSCodeObject* AObject) { AppendFileTag(AFileTag); AddObjectCode(AObject); }
  void AppendRect(int AFileTag, const QRect& AValue) { AppendFileTag(AFileTag); AddRect(AValue); }
  void AppendSize(int AFileTag, const QSize& AValue) { AppendFileTag(AFileTag); AddSize(AValue); }
  void AppendStringList(int AFileTag, const QStringList& AValue) { AppendFileTag(AFileTag); AddStringList(AValue); }
  void AppendFontParams(int AFileTag, const TSFontParams& AValue) { AppendFileTag(AFileTag); AddFontParams(AValue); }
  void AppendStyle(int AFileTag, const TSStyle& AStyle) { AppendFileTag(AFileTag); AddStyle(AStyle); }
  void AppendStream(int AFileTag, const QByteArray* AStream);
  void AppendPicture(int AFileTag, const TSPicture& APicture);
  void AppendLocaleString(int AFileTag, const TSLocaleString* ALocaleString);
  void AppendTagFileObject(int AFileTag, const TSTagFileObject* AObject);

  // ---- reading the current record; the Next operations consume fields from NextIndex on
  // Positions after the signature and reads the first record.
  void BeginOfFile();
  // Moves to the following record; EOF turns true on the Next after the last record.
  // A damaged record raises TSReadError.
  virtual void Next();
  int NextFileTag() { return GetFileTag(FNextIndex++); }
  qint32 NextInteger(bool* AIsNull = nullptr) { return GetInteger(FNextIndex++, AIsNull); }
  bool NextBoolean(bool* AIsNull = nullptr) { return GetBoolean(FNextIndex++, AIsNull); }
  double NextDouble(bool* AIsNull = nullptr) { return GetDouble(FNextIndex++, AIsNull); }
  TDateTime NextDateTime(bool* AIsNull = nullptr) { return GetDateTime(FNextIndex++, AIsNull); }
  QString NextString(bool* AIsNull = nullptr) { return GetString(FNextIndex++, AIsNull); }
  QString NextAnsiString(bool* AIsNull = nullptr) { return GetAnsiString(FNextIndex++, AIsNull); }
  QString NextShortString(bool* AIsNull = nullptr) { return GetShortString(FNextIndex++, AIsNull); }
  QString NextLongString() { return GetLongString(FNextIndex++); }
  // Replaces ADestStream by the field's bytes; a null field leaves it alone.
  void NextStream(QByteArray& ADestStream);
  // One Windows-1252 character, stored as its byte's number; a number that is no byte is
  // a damaged record and raises TSReadError.
  unsigned char NextAnsiChar();
  // A negative colour (a system colour) reads as 0.
  qint32 NextColor() { return GetColor(FNextIndex++); }
  // The value of the name in the field; nothing for an empty or unknown name.
  template <TSEnumeration E>
  std::optional<E> NextEnum() { return EnumFromName<E>(NextAnsiString()); }
  // The names up to the record's end; names this build does not know are skipped.
  template <TSEnumeration E>
  TSSet<E> NextSet() {
    TSSet<E> result;
    while (FNextIndex < FFieldCount)
      if (const auto v = NextEnum<E>()) result.Include(*v);
    return result;
  }
  QRect NextRect();
  QSize NextSize();
  QStringList NextStringList();
  // With no picture the two fields are only skipped. A graphic class that is not
  // registered, or bytes that do not decode, raise TSReadError.
  void NextPicture(TSPicture* APicture);
  TSFontParams NextFontParams();
  // Next, then the object reads itself; answers its result. Nesting deeper than
  // MaxObjectDepth raises TSReadError.
  bool NextTagFileObject(TSTagFileObject& AObject);
  // Reads what AddStyle wrote, starting on the tag record.
  bool NextStyle(TSStyle& AStyle);
  // Back to the current record's tag.
  void BeginOfLine() { FNextIndex = 0; }
  void IncNextIndex(int AIncrement = 1) { FNextIndex += AIncrement; }
  // Moves on until the current record's tag is 9 or the end is reached.
  void SkipObject();

  // Field AIndex of the current record, without moving NextIndex.
  virtual qint32 GetInteger(int AIndex, bool* AIsNull = nullptr) const;
  virtual bool GetBoolean(int AIndex, bool* AIsNull = nullptr) const;
  virtual double GetDouble(int AIndex, bool* AIsNull = nullptr) const;
  virtual TDateTime GetDateTime(int AIndex, bool* AIsNull = nullptr) const;
  virtual QString GetString(int AIndex, bool* AIsNull = nullptr) const;
  virtual QString GetAnsiString(int AIndex, bool* AIsNull = nullptr) const;
  virtual QString GetShortString(int AIndex, bool* AIsNull = nullptr) const;
  virtual QString GetLongString(int AIndex) const { return GetAnsiString(AIndex); }
  virtual QByteArray GetStream(int AIndex) const;
  virtual int GetFileTag(int AIndex) const;
  qint32 GetColor(int AIndex) const;
  virtual bool IsNull(int AIndex) const;

  // ---- failures
  // Records the failure (the first message, and the tag) and raises the silent abort.
  // An empty message adds only the tag (an enclosing object of a failed one).
  [[noreturn]] void AddException(const QString& AMessage, int AFileTag);
  // Shows message 9373 when failures were collected; answers whether it did.
  bool NotifyError(const QString& AFilePath) const;
  bool HasErrors() const { return !ExceptionMessage.isEmpty() || !ErrorFileTags.isEmpty(); }
  // Marks that a reading dropped content (and the object, when given).
  void SetInvalid(TSTagFileObject* AObject = nullptr);

 protected:
  TSTagFile(TSDataStream* ADataStream, int AFileFormatVersion);
  virtual void WriteSignature() {}
  // Recomputes EOF from where the previous record ended; answers it.
  bool AdvanceEOF();

  std::unique_ptr<TSDataStream> FOwnedDataStream;
  TSDataStream* FDataStream = nullptr;
  bool FEOF = true;
  int FFieldCount = -1;
  int FNextIndex = 0;
  int FFileFormatVersion = CurrentFileFormatVersion;

 private:
  struct TSTagFileBuffer {
    std::unique_ptr<TSClipboardFile> TagFile;
    qint64 Position = 0;
  };
  struct TSTagFileCache {
    QString ClassType;
    std::vector<TSTagFileBuffer> TagFileBuffers;
  };
  TSTagFileCache& AcquireTagFileCache(const QString& AClassType);
  bool ReadStyleAt(TSStyle& AStyle, qint64 APosition);

  std::vector<TSTagFileCache> FTagFileCaches;
  int FStyleDepth = 0;
  int FObjectDepth = 0;
  qint64 FRecordAddress = -1;  // first byte of the current record
};

// Format 700: read only, with the 700 number encodings and the legacy tag mapping.
class TSTagFile700 : public TSTagFile {
 public:
  TSTagFileClass TagFileClass() const override { return TSTagFileClass::tfc700; }
  int SignatureLength() const override { return TagFileSignatureLength; }

 protected:
  friend class TSTagFile;
  using TSTagFile::TSTagFile;
};

// Format 701: the only format written; tags are read as they stand.
class TSTagFile701 : public TSTagFile {
 public:
  explicit TSTagFile701(TSDataStream* ADataStream = nullptr, int AFileFormatVersion = 0);
  TSTagFileClass TagFileClass() const override { return TSTagFileClass::tfc701; }
  int SignatureLength() const override { return TagFileSignatureLength; }
  int GetFileTag(int AIndex) const override;

 protected:
  struct TSNoSignature {};
  TSTagFile701(TSDataStream* ADataStream, int AFileFormatVersion, TSNoSignature);
  void WriteSignature() override;
};

// The in-memory image used for copies and comparisons: format 701 without signature,
// so its first byte is the separator of its first record. It never touches the system clipboard.
class TSClipboardFile : public TSTagFile701 {
 public:
  explicit TSClipboardFile(TSDataStream* ADataStream = nullptr, int AFileFormatVersion = 0);
  TSTagFileClass TagFileClass() const override { return TSTagFileClass::tfcClipboard; }
  int SignatureLength() const override { return 0; }
  bool IsClipboard() const override { return true; }

 protected:
  void WriteSignature() override {}
};
