// TSDataEngineStream, the stored result of one data engine inside a package: the engine's
// kind, the level entities of its main stack (highest first) and that stack's rows as a
// result row stream. A package opening links each stream to its datamart's stream engine
// and opens the engine of the same kind, whose select then reads these rows.
#pragma once

#include <memory>
#include <vector>

#include "data/dataengine.h"
#include "query/storedrecount.h"
#include "repository/playgroundobject.h"

class TSDataStream;
class TSLevelEntity;

inline constexpr int DataEngineStreamKindFileTag = 363;
inline constexpr int DataEngineStreamDataFileTag = 364;
inline constexpr int DataEngineStreamLevelEntityFileTag = 365;
// One line per recount of a shot: the number of its levels and their references, the number
// of its quantities and theirs, then its rows.
inline constexpr int DataEngineStreamRecountFileTag = 371;

class TSDataEngineStream : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSDataEngineStream, TSPlayGroundObject)

 public:
  // AFileFormatVersion: the format of the tag file the rows come from, which says how they
  // are encoded (700 up to 7001000, 701 above).
  explicit TSDataEngineStream(TSObject* AOwner = nullptr, qint32 AFileFormatVersion = 0);
  ~TSDataEngineStream() override;

  TSDataEngineKind DataEngineKind = TSDataEngineKind::dekShot;
  std::unique_ptr<TSDataStream> DataStream;
  qint32 FileFormatVersion = 0;
  // Not owned: the level entities of the engine's main stack, highest first.
  std::vector<TSLevelEntity*> LevelEntities;
  // A shot's stream: the distinct counts above its select's grouping, which a package cannot
  // recount. A package written before they were kept has none, and shows them blank.
  std::vector<TSStoredRecount> Recounts;

  // The rows, then the level entities, of an opened engine (and a shot's recounts); with
  // ARecordHitsOnly only the rows whose record hit is set, each with the keys of the levels
  // above it.
  void Fill(const TSDataEngine& AEngine, bool ARecordHitsOnly);

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // Reads until the end tag. A level entity that does not resolve in the datamart aborts
  // the reading with tag 365; a recount naming an object the datamart does not hold, or
  // whose line is damaged, is passed over (its counts stay blank).
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  void WriteToTagFile(TSTagFile& ATagFile) const override;

 private:
  void ReadRecount(TSTagFile& ATagFile);
};
