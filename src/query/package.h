// TSPackage, a query kept with the data it needs, so that it opens without a database: its
// own data warehouse and datamart (a reduced copy of the source's), under which everything
// packaged runs; the stored results of the query's data engines; the dates of the hook
// days; the times of its data; its preferences; and the query. Opening replays the stored
// streams through the datamart's stream engine: each engine of the same kind reads its rows.
#pragma once

#include <QString>

#include <memory>
#include <vector>

#include "foundation/datetime.h"
#include "repository/kernelobject.h"
#include "repository/playgroundobject.h"

class TSDataEngine;
class TSDataEngineStream;
class TSDatamart;
class TSDatawarehouse;
class TSPackagePrefs;
class TSQuery;

// The format version of the streams this version writes, and the first versions of the
// formats that changed their layout.
inline constexpr qint32 PackageStreamFormatVersion = 7001004;
inline constexpr qint32 PackageStreamFormat700Version = 7000000;

inline constexpr int PackageFormatVersionFileTag = 640;
inline constexpr int PackageDataEngineStreamFileTag = 641;
inline constexpr int PackageDatamartFileTag = 642;
inline constexpr int PackageDatamartPrefsFileTag = 643;
inline constexpr int PackageDataUpdateDateTimeFileTag = 644;
inline constexpr int PackageDatawarehouseCodeFileTag = 645;
inline constexpr int PackageExecutionDateTimeFileTag = 646;
inline constexpr int PackageHookDayDateFileTag = 647;
inline constexpr int PackagePackagePrefsFileTag = 648;
inline constexpr int PackageQueryFileTag = 650;
inline constexpr int PackageDataRangeFileTag = 652;
inline constexpr int PackageLanguageFileTag = 1104;

// A hook day's code with the date (a whole day number) the package stores for it.
struct TSHookDayDate {
  QString Code;
  qint32 Date = 0;
};

class TSPackage : public TSPlayGroundObject, public TSPackageData {
  TS_TAGFILE_CLASS(TSPackage, TSPlayGroundObject)

 public:
  // Makes the package's data warehouse with one datamart, whose user is its grant of full
  // rights, the query on that grant and the preferences.
  explicit TSPackage(TSObject* AOwner = nullptr);
  ~TSPackage() override;

  // The format version of the stored streams.
  qint32 DatabaseEngineFileFormatVersion = PackageStreamFormatVersion;
  std::vector<std::unique_ptr<TSDataEngineStream>> DataEngineStreams;
  // When the source data were last updated, and when the query was executed.
  TDateTime DataUpdateDateTime = NullDateTime;
  TDateTime ExecutionDateTime = NullDateTime;
  // Milliseconds the last open took.
  quint32 ExecutionTicks = 0;
  std::vector<TSHookDayDate> HookDayDates;
  std::unique_ptr<TSPackagePrefs> PackagePrefs;
  std::unique_ptr<TSQuery> Query;

  // Everything below the package works on the package's own data warehouse and datamart,
  // and so counts as packaged.
  TSDatamart* GetDatamart() const override { return FDatamart; }
  TSDatawarehouse* GetDatawarehouse() const override { return FDatawarehouse.get(); }
  TDateTime GetPackageDataUpdateDateTime() const override { return DataUpdateDateTime; }
  TDateTime GetPackageExecutionDateTime() const override { return ExecutionDateTime; }

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

  // Opens the engine (a failed open adds nothing) and appends a stream of its rows (with
  // ARecordHitsOnly only the rows hit, with the keys above them) and its level entities.
  // What the package's assembly calls for each engine it keeps, the shot's last.
  bool AddDataEngineStream(TSDataEngine& AEngine, bool ARecordHitsOnly);

  // Empties the query, the streams, the datamart and the hook-day dates.
  void Clear() override;
  // Reads until the end tag; a datamart that cannot be read, a hook day the datamart
  // lacks or a stream's level that does not resolve aborts the reading.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  // An opened package's streams were emptied by its replay: they are stored again from
  // the query's engines first, through the package services; without them writing raises.
  void WriteToTagFile(TSTagFile& ATagFile) const override;
  // Whether writing the package can give it its data: it is not opened, or the package
  // services are there to store them again.
  bool CanWriteDataEngineStreams() const;

 protected:
  // Opens the datamart's database on its stream engine and the grant, then replays every
  // stored stream in order: a lookup, a shelf, the shot (when the query opens and its
  // request passes its check; otherwise the package opens without a response).
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  bool ReplayDataEngineStream(TSDataEngineStream& AStream);
  // A shelf stream of a format before the result row stream lists only its last level:
  // the request's levels above it, nearest last, come in front.
  void CompleteShelfLevels(TSDataEngineStream& AStream) const;

  // Owned through the data warehouse.
  TSDatamart* FDatamart = nullptr;
  std::unique_ptr<TSDatawarehouse> FDatawarehouse;
};
