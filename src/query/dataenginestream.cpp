// The stored result of one data engine and its tags.
#include "query/dataenginestream.h"

#include "foundation/datastream.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/entity.h"

TS_REGISTER_TAGFILE_CLASS(TSDataEngineStream);

TSDataEngineStream::TSDataEngineStream(TSObject* AOwner, qint32 AFileFormatVersion)
    : TSPlayGroundObject(AOwner),
      DataStream(TSTagFile::CreateDataStream(AFileFormatVersion)),
      FileFormatVersion(AFileFormatVersion) {}

TSDataEngineStream::~TSDataEngineStream() = default;

void TSDataEngineStream::Fill(const TSDataEngine& AEngine, bool ARecordHitsOnly) {
  DataEngineKind = AEngine.Kind();
  DataStream->Clear();
  AEngine.WriteToDataStream(*DataStream, ARecordHitsOnly);
  LevelEntities = AEngine.LevelEntities;
}

bool TSDataEngineStream::ReadFromTagFile(TSTagFile& ATagFile) {
  TSDatamart* datamart = GetDatamart();
  while (!ATagFile.IsEOF()) {
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      switch (fileTag) {
        case EndFileTag:
          return true;
        case DataEngineStreamKindFileTag:
          if (const auto kind = ATagFile.NextEnum<TSDataEngineKind>()) DataEngineKind = *kind;
          break;
        case DataEngineStreamDataFileTag: {
          QByteArray bytes;
          ATagFile.NextStream(bytes);
          DataStream->SetBytes(std::move(bytes));
          FileFormatVersion = ATagFile.FileFormatVersion();
          break;
        }
        case DataEngineStreamLevelEntityFileTag: {
          auto* level = datamart ? dynamic_cast<TSLevelEntity*>(datamart->ReadDatamartObjectFromFile(ATagFile, this))
                                 : nullptr;
          if (!level) throw TSReadError("Livello non trovato");
          LevelEntities.push_back(level);
          break;
        }
        default:
          break;
      }
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(QString::fromStdString(e.what()), fileTag);
    }
  }
  return false;
}

void TSDataEngineStream::WriteToTagFile(TSTagFile& ATagFile) const {
  const TSDatamart* datamart = GetDatamart();
  ATagFile.AppendEnum(DataEngineStreamKindFileTag, DataEngineKind);
  ATagFile.AppendStream(DataEngineStreamDataFileTag, &DataStream->Bytes());
  for (const TSLevelEntity* level : LevelEntities) {
    ATagFile.AppendFileTag(DataEngineStreamLevelEntityFileTag);
    if (datamart) datamart->WriteDatamartObjectToFile(ATagFile, level);
  }
  ATagFile.AppendFileTag(EndFileTag);
}
