// The stored result of one data engine and its tags.
#include "query/dataenginestream.h"

#include "foundation/datastream.h"
#include "foundation/exceptiontext.h"
#include "foundation/tagfile.h"
#include "query/shot.h"
#include "repository/datamart.h"
#include "repository/entity.h"

// Carries the result of a data engine into a package and back. Fill copies kind, rows, level
// entities and recounts from an engine, WriteToTagFile puts them out as tagged lines closed by an
// end tag, and ReadFromTagFile dispatches on those tags. Repository objects travel as references
// that the datamart resolves on reading. An unresolved level entity is raised as a read error,
// whereas a faulty recount line is dropped by itself.
TS_REGISTER_TAGFILE_CLASS(TSDataEngineStream);

namespace {

// Reads the references of one part of a recount line: their number, then each. False for a
// number that the line cannot hold or a reference that does not resolve to a T.
template <typename T>
bool ReadRecountObjects(TSTagFile& ATagFile, TSDatamart& ADatamart, TSTagFileObject* AOwner,
                        std::vector<T*>& AObjects) {
  const qint32 count = ATagFile.NextInteger();
  // The count may not exceed the fields left on the line: with 10 fields and the next index at 4,
  // a count of 7 is refused before anything is read.
  if (count < 0 || count > ATagFile.FieldCount() - ATagFile.NextIndex()) return false;
  bool resolved = true;
  for (qint32 i = 0; i < count; ++i) {
    auto* object = dynamic_cast<T*>(ADatamart.ReadDatamartObjectFromFile(ATagFile, AOwner));
    if (object) AObjects.push_back(object);
    // One failed reference does not stop the loop; the result stays false and AObjects ends up
    // shorter than the count.
    resolved = resolved && object;
  }
  return resolved;
}

// The number goes first because ReadRecountObjects needs it to know where the references end.
void WriteRecountObjects(TSTagFile& ATagFile, const TSDatamart& ADatamart, const auto& AObjects) {
  ATagFile.AddInteger(qint32(AObjects.size()));
  for (const auto* object : AObjects)
    ADatamart.WriteDatamartObjectToFile(ATagFile, dynamic_cast<const TSRepositoryObject*>(object));
}

}  // namespace

TSDataEngineStream::TSDataEngineStream(TSObject* AOwner, qint32 AFileFormatVersion)
    : TSPlayGroundObject(AOwner),
      DataStream(TSTagFile::CreateDataStream(AFileFormatVersion)),
      FileFormatVersion(AFileFormatVersion) {}

TSDataEngineStream::~TSDataEngineStream() = default;

// Replaces all earlier content. Only a shot has recounts; any other engine empties the list, so
// none survive from a previous fill.
void TSDataEngineStream::Fill(const TSDataEngine& AEngine, bool ARecordHitsOnly) {
  DataEngineKind = AEngine.Kind();
  DataStream->Clear();
  AEngine.WriteToDataStream(*DataStream, ARecordHitsOnly);
  LevelEntities = AEngine.LevelEntities;
  const auto* shot = dynamic_cast<const TSShot*>(&AEngine);
  Recounts = shot ? shot->StoredRecounts : std::vector<TSStoredRecount>();
}

// Builds the recount in a local and appends it only when the whole line was read, so Recounts
// never holds a partial one.
void TSDataEngineStream::ReadRecount(TSTagFile& ATagFile) {
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  // Outside bytes: a name the datamart lacks drops the recount, and the user is not asked
  // for another.
  const TSTagFileFlags flags = ATagFile.Flags;
  ATagFile.Flags.Exclude(TSTagFileFlag::tffCanModify);
  TSStoredRecount recount;
  bool ok = false;
  try {
    // The order is that of WriteToTagFile: levels, quantities, rows. The level list may be empty,
    // but at least one quantity and a remaining field for the rows are required.
    ok = ReadRecountObjects(ATagFile, *datamart, this, recount.LevelEntities) &&
         ReadRecountObjects(ATagFile, *datamart, this, recount.QuantityEntities) && !recount.QuantityEntities.empty() &&
         ATagFile.NextIndex() < ATagFile.FieldCount();
    if (ok) ATagFile.NextStream(recount.Rows);
  } catch (const std::exception&) {
    ok = false;
  }
  // Restored after success and caught failure alike, because the following lines are read under
  // the caller's flags.
  ATagFile.Flags = flags;
  if (ok) Recounts.push_back(std::move(recount));
}

// True only when the end tag is met; running out of file first gives false.
bool TSDataEngineStream::ReadFromTagFile(TSTagFile& ATagFile) {
  TSDatamart* datamart = GetDatamart();
  while (!ATagFile.IsEOF()) {
    // Stays -1 when reading the tag itself fails, so the exception is then reported without a real
    // tag.
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      switch (fileTag) {
        case EndFileTag:
          return true;
        case DataEngineStreamKindFileTag:
          // An unreadable kind leaves the current one in place.
          if (const auto kind = ATagFile.NextEnum<TSDataEngineKind>()) DataEngineKind = *kind;
          break;
        case DataEngineStreamDataFileTag: {
          QByteArray bytes;
          ATagFile.NextStream(bytes);
          DataStream->SetBytes(std::move(bytes));
          // Kept together with the bytes, since the version tells how the rows are encoded.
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
        case DataEngineStreamRecountFileTag:
          ReadRecount(ATagFile);
          break;
        default:
          break;
      }
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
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
  if (datamart)
    for (const TSStoredRecount& recount : Recounts) {
      ATagFile.AppendFileTag(DataEngineStreamRecountFileTag);
      WriteRecountObjects(ATagFile, *datamart, recount.LevelEntities);
      WriteRecountObjects(ATagFile, *datamart, recount.QuantityEntities);
      ATagFile.AddStream(recount.Rows);
    }
  ATagFile.AppendFileTag(EndFileTag);
}
