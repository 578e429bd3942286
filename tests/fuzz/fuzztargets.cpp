// Fuzz targets: every read operation over whatever the bytes hold.
#include "fuzz/fuzztargets.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <type_traits>

#include "foundation/datatable.h"
#include "foundation/localestring.h"
#include "foundation/picture.h"
#include "foundation/style.h"
#include "foundation/tagfileobject.h"
#include "foundation/zipcrypt.h"
#include "platform/mimeapps.h"
#include "platform/registry.h"
#include "platform/singleinstance.h"

namespace {

template <typename TStream>
void ReadStream(const QByteArray& ABytes, int AFieldCount) {
  TStream stream;
  stream.SetBytes(ABytes);
  stream.BeginOfFile(0);
  try {
    const int positions = stream.SetFieldCount(AFieldCount);
    for (int records = 0; stream.NextRecord() >= 0 && records < 10000; ++records) {
      for (int i = 0; i < positions + 1; ++i) {
        bool isNull = false;
        stream.ReadBoolean(i, &isNull);
        stream.ReadByte(i);
        stream.ReadDouble(i);
        stream.ReadDateTime(i);
        stream.ReadFileTag(i);
        stream.ReadAnsiString(i);
        stream.ReadShortString(i);
        stream.ReadString(i);
        try {
          stream.ReadInteger(i);
          stream.ReadSmallint(i);
          stream.ReadDate(i);
        } catch (const TSReadError&) {
        }
      }
    }
  } catch (const TSReadError&) {
  }
}

class TSFuzzStyle : public TSStyle {
  TS_TAGFILE_CLASS(TSFuzzStyle, TSStyle)
 public:
  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokSheetStyle; }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag == 780) {
      SetCode(ATagFile.NextString());
      return true;
    }
    return inherited::ReadTag(ATagFile, AFileTag);
  }
};

// Reads every record with every kind of value, and nests objects and styles by tag.
class TSFuzzObject : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSFuzzObject, TSTagFileObject)
 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag % 8) {
      case 0: {
        TSFuzzObject nested;
        return ATagFile.NextTagFileObject(nested);
      }
      case 1: {
        TSFuzzStyle style;
        return ATagFile.NextStyle(style);
      }
      case 2: {
        TSPicture picture;
        ATagFile.NextPicture(&picture);
        return true;
      }
      case 3: {
        TSLocaleString text;
        text.ReadFromTagFile(ATagFile);
        return true;
      }
      case 4:
        ATagFile.NextSet<TSObjectState>();
        ATagFile.NextStringList();
        return true;
      case 5:
        ATagFile.NextFontParams();
        ATagFile.NextRect();
        ATagFile.NextSize();
        return true;
      default:
        for (int i = 0; i < ATagFile.FieldCount() + 1; ++i) {
          ATagFile.GetBoolean(i);
          ATagFile.GetDouble(i);
          ATagFile.GetDateTime(i);
          ATagFile.GetString(i);
          ATagFile.GetAnsiString(i);
          ATagFile.GetShortString(i);
          ATagFile.GetLongString(i);
          ATagFile.GetStream(i);
          ATagFile.GetFileTag(i);
          ATagFile.GetColor(i);
          ATagFile.IsNull(i);
        }
        return false;
    }
  }
};

// Reads every object of the image as an AObject, then sorts and writes what was read.
template <class TObject>
void ReadObjects(const QByteArray& AImage, bool AUseStyleCache) {
  std::unique_ptr<TSTagFile> tagFile = TSTagFile::CreateTagFileFromStream(AImage, false);
  if (!tagFile) return;
  tagFile->Flags.Set(TSTagFileFlag::tffUseStyleCache, AUseStyleCache);
  TObject object;
  try {
    // Every object reading ends at its end tag or at the end of the file.
    while (!tagFile->IsEOF()) {
      object.ReadFromTagFile(*tagFile);
      tagFile->Next();
    }
  } catch (const TSTagFileAbort&) {
  } catch (const TSReadError&) {
  }
  if constexpr (std::is_same_v<TObject, TSDataTable>) object.RemoveDuplicates();
  TSTagFile701 again;
  object.WriteToTagFile(again);
}

void ReadTagFile(const QByteArray& AImage) {
  for (bool useStyleCache : {false, true}) ReadObjects<TSFuzzObject>(AImage, useStyleCache);
  ReadObjects<TSDataTable>(AImage, false);
  ReadObjects<TSDataArray>(AImage, false);
}

QByteArray Bytes(const uint8_t* AData, size_t ASize) {
  return QByteArray(reinterpret_cast<const char*>(AData), static_cast<qsizetype>(ASize));
}

}  // namespace

int FuzzDataStream(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes = Bytes(AData, ASize);
  ReadStream<TSDataStream701>(bytes, 64);
  ReadStream<TSDataStream701>(bytes, -1);
  ReadStream<TSDataStream700>(bytes, 64);
  return 0;
}

int FuzzTagFile(const uint8_t* AData, size_t ASize) {
  ReadTagFile(Bytes(AData, ASize));
  return 0;
}

int FuzzUnpack(const uint8_t* AData, size_t ASize) {
  // A small cap: a zip bomb must be refused, not tried.
  SetMaxUnpackedSize(16 * 1024 * 1024);
  const QByteArray bytes = Bytes(AData, ASize);
  QByteArray image;
  for (quint16 key : {TagFileKey, quint16(0)})
    if (TSZipCrypt().UnzipStreamToStream(bytes, image, key)) ReadTagFile(image);
  return 0;
}

int FuzzRegistry(const uint8_t* AData, size_t ASize) {
  // The store lives in its own folder, so that the bytes never meet a real user's settings.
  static const QTemporaryDir home;
  static const bool pointed = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    return QDir().mkpath(TSRegistry::StoreFolder());
  }();
  if (!pointed) return 0;
  // An input that is no store file is moved aside: each run starts from an empty folder.
  QDir folder(TSRegistry::StoreFolder());
  for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) folder.remove(name);
  {
    QFile file(TSRegistry::StoreFolder() + QStringLiteral("/software.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(AData), qint64(ASize));
  }
  TSRegistry registry;
  // Walk a few levels of keys, reading every value as every type.
  QStringList pending{QStringLiteral("\\SOFTWARE")};
  for (int visited = 0; !pending.isEmpty() && visited < 64; ++visited) {
    const QString key = pending.takeFirst();
    if (!registry.OpenKeyReadOnly(key)) continue;
    for (const QString& name : registry.GetValueNames()) {
      registry.GetDataType(name);
      registry.ReadString(name);
      registry.ReadInteger(name);
      registry.ReadBinaryData(name);
    }
    for (const QString& sub : registry.GetKeyNames()) pending << key + u'\\' + sub;
    registry.CloseKey();
  }
  // Writing goes through the same file: whatever was read must be written back whole.
  if (registry.OpenKey(QStringLiteral("\\SOFTWARE\\Tolvar\\Velkor7"), true)) {
    registry.WriteString(QStringLiteral("Probe"), QStringLiteral("x=\\y"));
    registry.CopyKey(QStringLiteral("\\SOFTWARE\\Tolvar\\Velkor7"), QStringLiteral("\\SOFTWARE\\Tolvar\\Copy"));
    registry.DeleteKey(QStringLiteral("\\SOFTWARE\\Tolvar\\Copy"));
  }
  return 0;
}

int FuzzInstanceRequest(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  // The lines as the running instance cuts them: at most the longest request, each.
  for (qsizetype start = 0; start < bytes.size();) {
    const qsizetype end = bytes.indexOf('\n', start);
    // The hand-over of copy-data requests has the long lines.
    const bool longLine = bytes.mid(start, 10) == "copydata0 " || bytes.mid(start, 10) == "copydata1 ";
    const qsizetype length =
        std::min<qsizetype>(end < 0 ? bytes.size() - start : end + 1 - start,
                            (longLine ? TSSingleInstance::MaxLongLineBytes : TSSingleInstance::MaxLineBytes) + 1);
    const QByteArray line = bytes.mid(start, length);
    start += length;
    TSInstanceRequest request;
    if (!TSSingleInstance::DecodeRequest(line, request)) continue;
    // What was read is what a second start would have sent for it.
    TSInstanceRequest again;
    if (!TSSingleInstance::DecodeRequest(TSSingleInstance::EncodeRequest(request), again) || !(again == request))
      __builtin_trap();
  }
  return 0;
}

int FuzzMimeAssociations(const uint8_t* AData, size_t ASize) {
  const QByteArray bytes(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  const TSMimeAssociations associations = ReadMimeAssociations(bytes, QString::fromUtf16(XlsxMimeType));
  // Every id read is a nonempty, trimmed entry of its list.
  for (const QStringList* list : {&associations.Added, &associations.Removed})
    for (const QString& id : *list)
      if (id.isEmpty() || id != id.trimmed() || id.contains(u';')) __builtin_trap();
  return 0;
}
