// The marks buffer: marks saved as a tree of key values from the sheet's mark tracks,
// restored by seeking the keys in the rebuilt blocks, and its tag-file form, whose node
// records carry no tag and are read with every count bounded by the bytes left.
#include "query/marksbuffer.h"

#include <cmath>

#include "data/datablock.h"
#include "data/dataengine.h"
#include "data/datastack.h"
#include "foundation/ansi.h"
#include "foundation/exceptiontext.h"
#include "foundation/messages.h"
#include "query/level.h"
#include "query/sheet.h"
#include "repository/datamart.h"
#include "repository/repositoryobject.h"
#include "repository/tagfilerecords.h"

TS_REGISTER_TAGFILE_CLASS(TSMarksBuffer);

namespace {

constexpr int MarkDataTypesFileTag = 611;
constexpr int MarkPackRowFileTag = 612;
constexpr int MarkLevelEntitiesFileTag = 613;
constexpr int MarkTreeFileTag = 614;

// Records kept as read (a template's stored query) must see where the buffer ends: the
// types and the level entities may be records of the tag alone, and the tree's record is
// one, followed by its untagged node records: none of them opens a nested object. (A node
// record's first field, a Boolean, never reads as a tag that opens or closes one.)
[[maybe_unused]] const bool MarksNestingTagsRegistered = RegisterNestingFileTag(MarkDataTypesFileTag, false) &&
                                                         RegisterNestingFileTag(MarkLevelEntitiesFileTag, false) &&
                                                         RegisterNestingFileTag(MarkTreeFileTag, false);
// The smallest node record: separator, Boolean and child count of one byte each.
constexpr qint64 MinMarkRecordBytes = 3;

// The tracks of the row levels, from the root row level down: the marks live in them.
std::vector<TSLevelTrack*> MarkTracksOf(const TSSheet* ASheet) {
  std::vector<TSLevelTrack*> tracks;
  for (TSLevel* level = ASheet ? ASheet->RootRowLevel : nullptr; level; level = level->ChildLevel)
    if (TSLevelTrack* track = level->MarkLevelTrack(); track && track->DataBlock()) tracks.push_back(track);
    else break;
  return tracks;
}

// The block whose records carry a track's marks and keys: the shelf's in shelf mode.
TSDataBlock& MarkKeyBlock(const TSLevelTrack& ATrack) {
  return ATrack.ShelfMode ? *ATrack.ShelfDataBlock : *ATrack.DataBlock();
}

bool MarkBitOf(const TSBits& ABits, int ARecordIndex) {
  return ARecordIndex >= 0 && ARecordIndex < ABits.Size() && ABits.GetBit(ARecordIndex);
}

// The current rows of the tracks, put back after a walk over their records.
class TSMarkTrackPositions {
 public:
  explicit TSMarkTrackPositions(std::vector<TSLevelTrack*> ATracks) : FTracks(std::move(ATracks)) {
    for (const TSLevelTrack* track : FTracks) FRows.push_back(track->CurrentRowIndex());
  }
  ~TSMarkTrackPositions() {
    for (std::size_t i = 0; i < FTracks.size(); ++i) {
      if (i > 0) FTracks[i]->Synchronize();
      FTracks[i]->InvalidateData();
      FTracks[i]->GotoRow(FRows[i]);
    }
  }

 private:
  std::vector<TSLevelTrack*> FTracks;
  std::vector<int> FRows;
};

// Moves a track to one record of its range so that its child can follow.
void GotoMarkRecord(TSLevelTrack& ATrack, int ARecordIndex) {
  ATrack.InvalidateData();
  ATrack.GotoRow(ARecordIndex - MarkKeyBlock(ATrack).FirstRecordIndex);
}

// A seek that fails inside counts as not found.
bool SeekMarkKey(TSDataBlock& ABlock, const void* AKey, int& ARecordIndex) {
  try {
    return ABlock.Seek(AKey, ARecordIndex);
  } catch (const std::exception&) {
    return false;
  }
}

void WriteMarkKey(TSTagFile& ATagFile, const TSDataRecord& ARecord, int AIndex, TSDataType AType) {
  if (ARecord.IsNull(AIndex)) return ATagFile.AddNull();
  switch (AType) {
    case TSDataType::dtBoolean: return ATagFile.AddBoolean(ARecord.GetBoolean(AIndex));
    case TSDataType::dtDate: return ATagFile.AddDateTime(TDateTime(ARecord.GetDate(AIndex)));
    case TSDataType::dtDateTime: return ATagFile.AddDateTime(ARecord.GetDateTime(AIndex));
    case TSDataType::dtDouble: return ATagFile.AddDouble(ARecord.GetDouble(AIndex));
    case TSDataType::dtInteger: return ATagFile.AddInteger(ARecord.GetInteger(AIndex));
    case TSDataType::dtSmallint: return ATagFile.AddInteger(ARecord.GetSmallInt(AIndex));
    case TSDataType::dtLongVarChar: return ATagFile.AddAnsiString(ARecord.GetText(AType, AIndex));
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: return ATagFile.AddString(ARecord.GetString(AIndex));
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: return ATagFile.AddShortString(ARecord.GetText(AType, AIndex));
  }
}

// Reads one key field as the type of its depth; a value that does not fit the type
// raises TSReadError.
void ReadMarkKey(TSTagFile& ATagFile, TSDataRecord& ARecord, TSDataType AType) {
  bool isNull = false;
  switch (AType) {
    case TSDataType::dtBoolean: {
      const bool value = ATagFile.NextBoolean(&isNull);
      ARecord.AddBoolean(value, isNull);
      return;
    }
    case TSDataType::dtDate: {
      // A date is stored as a date-time; its day is kept.
      const TDateTime value = ATagFile.NextDateTime(&isNull);
      if (!isNull && !(std::fabs(value) < 2147483647.0)) throw TSReadError("Data fuori misura");
      ARecord.AddDate(isNull ? 0 : qint32(std::trunc(value)), isNull);
      return;
    }
    case TSDataType::dtDateTime: {
      const TDateTime value = ATagFile.NextDateTime(&isNull);
      ARecord.AddDateTime(value, isNull);
      return;
    }
    case TSDataType::dtDouble: {
      const double value = ATagFile.NextDouble(&isNull);
      ARecord.AddDouble(value, isNull);
      return;
    }
    case TSDataType::dtInteger: {
      const qint32 value = ATagFile.NextInteger(&isNull);
      ARecord.AddInteger(value, isNull);
      return;
    }
    case TSDataType::dtSmallint: {
      const qint32 value = ATagFile.NextInteger(&isNull);
      if (value < -32768 || value > 32767) throw TSReadError("Intero piccolo fuori misura");
      ARecord.AddSmallInt(qint16(value), isNull);
      return;
    }
    case TSDataType::dtLongVarChar: {
      const QString value = ATagFile.NextAnsiString(&isNull);
      ARecord.AddAnsiString(EncodeAnsi(value), AType, isNull);
      return;
    }
    case TSDataType::dtWideChar:
    case TSDataType::dtWideVarChar: {
      const QString value = ATagFile.NextString(&isNull);
      ARecord.AddString(value, AType, isNull);
      return;
    }
    case TSDataType::dtChar:
    case TSDataType::dtVarChar: {
      const QByteArray bytes = EncodeAnsi(ATagFile.NextShortString(&isNull));
      // A counted string holds at most 255 bytes.
      if (bytes.size() > 255) throw TSReadError("Stringa corta fuori misura");
      ARecord.AddAnsiString(bytes, AType, isNull);
      return;
    }
  }
}

}  // namespace

TSMark* TSMark::AddChild() {
  auto* child = new TSMark;
  Children().Add(child);
  return child;
}

void TSMarksBuffer::Clear() {
  inherited::Clear();
  IsPackRowMarked = false;
  LevelEntities.Clear();
  Marks.Clear();
  FDataTypes.clear();
}

// ---- saving and restoring

void TSMarksBuffer::SaveMarks() {
  if (!States.Contains(TSObjectState::osModified)) return;
  States.Exclude(TSObjectState::osModified);
  Clear();
  if (!Sheet || !Sheet->IsMarked) return;
  const std::vector<TSLevelTrack*> tracks = MarkTracksOf(Sheet);
  if (tracks.empty()) return;
  for (TSLevel* level = Sheet->RootRowLevel; level && FDataTypes.size() < tracks.size(); level = level->ChildLevel) {
    LevelEntities.Add(level->LevelEntity());
    FDataTypes.push_back(MarkKeyBlock(*level->MarkLevelTrack()).KeyDataType());
  }
  IsPackRowMarked = tracks.front()->IsPackRowMarked;
  TSMarkTrackPositions positions(tracks);
  auto* root = new TSMark;
  Marks.Add(root);
  root->IsPackRowMarked = IsPackRowMarked;
  SaveNode(*root, *tracks.front(), 0);
}

void TSMarksBuffer::SaveNode(TSMark& ANode, TSLevelTrack& ATrack, std::size_t ADepth) {
  if (!ATrack.MarkBits.HasBit(true)) return;
  const std::vector<TSLevelTrack*> tracks = MarkTracksOf(Sheet);
  TSLevelTrack* child = ADepth + 1 < FDataTypes.size() ? tracks[ADepth + 1] : nullptr;
  TSDataBlock& block = MarkKeyBlock(ATrack);
  const int first = block.FirstRecordIndex, last = block.LastRecordIndex;
  for (int r = first; r <= last; ++r) {
    if (!MarkBitOf(ATrack.MarkBits, r)) continue;
    const quint8* record = block.GetRecordAddress(r);
    ANode.AddData(block.IsNullKey(record) ? nullptr : block.GetKeyAddress(record), FDataTypes[ADepth]);
    if (!child) continue;
    TSMark* node = ANode.AddChild();
    node->IsPackRowMarked = MarkBitOf(ATrack.PackRowMarkBits, r);
    GotoMarkRecord(ATrack, r);
    child->Synchronize();
    SaveNode(*node, *child, ADepth + 1);
  }
}

bool TSMarksBuffer::RestoreMarks() {
  const std::vector<TSLevelTrack*> tracks = MarkTracksOf(Sheet);
  if (tracks.empty()) return false;
  tracks.front()->IsPackRowMarked = IsPackRowMarked;
  const TSMark* root = RootMark();
  if (!root) return false;
  TSMarkTrackPositions positions(tracks);
  tracks.front()->Synchronize();
  return RestoreNode(*root, *tracks.front(), 0);
}

bool TSMarksBuffer::RestoreNode(const TSMark& ANode, TSLevelTrack& ATrack, std::size_t ADepth) {
  // Keys are sought only in blocks of the type they were saved with: a level that now
  // shows another entity never takes bytes of another type for its keys.
  TSDataBlock& block = MarkKeyBlock(ATrack);
  if (ADepth >= FDataTypes.size() || block.KeyDataType() != FDataTypes[ADepth]) return false;
  const std::vector<TSLevelTrack*> tracks = MarkTracksOf(Sheet);
  TSLevelTrack* child = ADepth + 1 < tracks.size() ? tracks[ADepth + 1] : nullptr;
  bool restored = false;
  for (int k = 0; k < ANode.BufferCount(); ++k) {
    int record = -1;
    if (!SeekMarkKey(block, ANode.Buffer(k), record) || record < block.FirstRecordIndex ||
        record > block.LastRecordIndex)
      continue;  // gone from the data, with every mark under it
    if (record < ATrack.MarkBits.Size()) ATrack.MarkBits.SetBit(record, true);
    restored = true;
    const TSMark* node = k < ANode.Children().Count() ? ANode.Child(k) : nullptr;
    if (!node || !child) continue;
    if (record < ATrack.PackRowMarkBits.Size()) ATrack.PackRowMarkBits.SetBit(record, node->IsPackRowMarked);
    GotoMarkRecord(ATrack, record);
    child->Synchronize();
    restored = RestoreNode(*node, *child, ADepth + 1) || restored;
  }
  return restored;
}

// ---- tag file

TSDatamart* TSMarksBuffer::GetDatamart() const {
  if (Datamart) return Datamart;
  const TSDataStack* stack = Sheet ? Sheet->DataStack : nullptr;
  if (stack && stack->DataEngine && stack->DataEngine->Datamart) return stack->DataEngine->Datamart;
  // A sheet read from a document has no stack yet: its own datamart names the marked levels,
  // or the marks of every saved document would be dropped as damaged when it is read.
  return Sheet ? Sheet->GetDatamart() : nullptr;
}

void TSMarksBuffer::WriteTags(TSTagFile& ATagFile) const {
  if (!FDataTypes.empty()) {
    ATagFile.AppendFileTag(MarkDataTypesFileTag);
    for (const TSDataType type : FDataTypes) ATagFile.AddEnum(type);
  }
  if (const TSDatamart* datamart = GetDatamart(); datamart && !LevelEntities.IsEmpty())
    datamart->WriteDatamartObjectsToFile(ATagFile, MarkLevelEntitiesFileTag, LevelEntities);
  if (const TSMark* root = RootMark(); root && !FDataTypes.empty()) {
    ATagFile.AppendFileTag(MarkTreeFileTag);
    WriteNode(ATagFile, *root, 0);
  }
  ATagFile.AppendBoolean(MarkPackRowFileTag, IsPackRowMarked);
  inherited::WriteTags(ATagFile);
}

void TSMarksBuffer::WriteNode(TSTagFile& ATagFile, const TSMark& ANode, std::size_t ADepth) const {
  // Nodes deeper than the stored types are not written, so neither is their count.
  const bool deeper = ADepth + 1 < FDataTypes.size();
  const int children = deeper ? ANode.Children().Count() : 0;
  ATagFile.Append();
  ATagFile.AddBoolean(ANode.IsPackRowMarked);
  ATagFile.AddInteger(children);
  for (int k = 0; k < ANode.BufferCount(); ++k) WriteMarkKey(ATagFile, ANode, k, FDataTypes[ADepth]);
  for (int c = 0; c < children; ++c) WriteNode(ATagFile, *ANode.Child(c), ADepth + 1);
}

bool TSMarksBuffer::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  switch (AFileTag) {
    case MarkDataTypesFileTag:
      FDataTypes.clear();
      while (ATagFile.NextIndex() < ATagFile.FieldCount()) {
        const QString name = ATagFile.NextAnsiString();
        const std::optional<TSDataType> type = EnumFromName<TSDataType>(name);
        if (!type) {
          DropDamagedMarks(ATagFile, QStringLiteral("Tipo di dato sconosciuto: '%1'").arg(name));
          return true;
        }
        FDataTypes.push_back(*type);
      }
      if (FDataTypes.size() > std::size_t(MaxObjectDepth)) DropDamagedMarks(ATagFile, QStringLiteral("Troppi livelli"));
      return true;
    case MarkPackRowFileTag: IsPackRowMarked = ATagFile.NextBoolean(); return true;
    case MarkLevelEntitiesFileTag:
      LevelEntities.Clear();
      if (TSDatamart* datamart = GetDatamart()) datamart->ReadDatamartObjectsFromFile(ATagFile, LevelEntities, this);
      else SetState(TSObjectState::osInvalid, true);
      return true;
    case MarkTreeFileTag: {
      Marks.Clear();
      if (FDataTypes.empty() || States.Contains(TSObjectState::osInvalid)) {
        DropDamagedMarks(ATagFile, QStringLiteral("Segni senza tipi di dato"));
        return true;
      }
      auto* root = new TSMark;
      Marks.Add(root);
      try {
        ATagFile.Next();
        ReadNode(ATagFile, *root, 0);
      } catch (const std::exception& e) {
        DropDamagedMarks(ATagFile, QString::fromStdString(e.what()));
      } catch (const TSTagFileAbort&) {
        DropDamagedMarks(ATagFile, {});
      }
      return true;
    }
    default: return inherited::ReadTag(ATagFile, AFileTag);
  }
}

void TSMarksBuffer::ReadNode(TSTagFile& ATagFile, TSMark& ANode, std::size_t ADepth) {
  if (ATagFile.IsEOF() || ATagFile.FieldCount() < 2) throw TSReadError("Record di segni mancante");
  ANode.IsPackRowMarked = ATagFile.NextBoolean();
  const qint32 children = ATagFile.NextInteger();
  // Each child takes a record of its own: a count beyond the bytes left is damage, as is
  // a child below the deepest stored type.
  const TSDataStream& stream = ATagFile.DataStream();
  const qint64 left = stream.EndOfStreamAddress() - stream.EndOfLineAddress();
  if (children < 0 || children > left / MinMarkRecordBytes || (children > 0 && ADepth + 1 >= FDataTypes.size()))
    throw TSReadError("Numero di segni non valido");
  while (ATagFile.NextIndex() < ATagFile.FieldCount()) ReadMarkKey(ATagFile, ANode, FDataTypes[ADepth]);
  for (qint32 c = 0; c < children; ++c) {
    ATagFile.Next();
    ReadNode(ATagFile, *ANode.AddChild(), ADepth + 1);
  }
}

void TSMarksBuffer::DropDamagedMarks(TSTagFile& ATagFile, const QString& AMessage) {
  if (ATagFile.ExceptionMessage.isEmpty()) ATagFile.ExceptionMessage = AMessage;
  if (!ATagFile.ErrorFileTags.contains(QString::number(MarkTreeFileTag)))
    ATagFile.ErrorFileTags << QString::number(MarkTreeFileTag);
  ATagFile.SetInvalid(this);
  // The node records carry no tag: the buffer's own records start again at the first
  // record, this one included, whose first field reads as one of its later tags (or its end).
  const auto standOnBufferRecord = [&] {
    int tag = -1;
    try {
      if (ATagFile.IsEOF() || ATagFile.FieldCount() < 1) return false;
      tag = ATagFile.GetFileTag(0);
    } catch (const std::exception&) {
      return false;
    }
    if (tag != MarkPackRowFileTag && tag != EndFileTag) return false;
    ATagFile.BeginOfLine();
    FStandsOnNextRecord = true;
    return true;
  };
  if (standOnBufferRecord()) return;
  while (!ATagFile.IsEOF()) {
    const qint64 before = ATagFile.DataStream().EndOfLineAddress();
    try {
      ATagFile.Next();
    } catch (const std::exception& e) {
      // Bytes that cannot even be split into records end the document's reading.
      if (ATagFile.DataStream().EndOfLineAddress() == before)
        ATagFile.AddException(ExceptionText(e), MarkTreeFileTag);
      continue;
    }
    if (standOnBufferRecord()) return;
  }
}

bool TSMarksBuffer::ReadFromTagFile(TSTagFile& ATagFile) {
  // The loop of every object, except that a damaged tree leaves the file standing on the
  // record to read next.
  bool ended = false;
  while (!ended && !ATagFile.IsEOF()) {
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      if (fileTag == EndFileTag) {
        ended = true;
        break;
      }
      FStandsOnNextRecord = false;
      ReadTag(ATagFile, fileTag);
      if (!FStandsOnNextRecord) ATagFile.Next();
      FStandsOnNextRecord = false;
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  // A buffer left invalid holds nothing: the sheet opens unmarked.
  if (States.Contains(TSObjectState::osInvalid)) Clear();
  return ended;
}
