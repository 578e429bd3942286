// The level options of a sheet customization in their stored form: the level's modes,
// its sort keys and the alarm options of its quantity columns with their thresholds.
// Level entities and units are datamart objects, referred to by kind and code.
#pragma once

#include <array>

#include "formats/sheetoptions.h"

class TSDataFormatter;
class TSFilter;
class TSRepositoryObject;
class TSUnitOfMeasurement;
// The sheet classes sort and alarm options point at while their sheet is open.
class TSDisplayColumn;
class TSQuantityColumn;

TS_ENUM(TSPackKind, pkNone, pkDistinct, pkMerged)
TS_ENUM(TSTopModeKind, tmkAll, tmkCount, tmkFilter, tmkPerc, tmkThreshold)
TS_ENUM(TSAlarmOperator, aoGreater, aoGreaterOrEqual, aoSmaller, aoSmallerOrEqual)

class TSLevelOption;

class TSAlarmThreshold : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSAlarmThreshold, TSPlayGroundObject)

 public:
  explicit TSAlarmThreshold(TSObject* AOwner = nullptr) : TSPlayGroundObject(AOwner) {}
  bool Active = false;
  TSAlarmOperator AlarmOperator = TSAlarmOperator::aoGreater;
  // Not owned (the datamart caches its formatters): the threshold's own number format
  // for the column's unit, made by the column; never stored.
  TSDataFormatter* DataFormatter = nullptr;
  std::unique_ptr<TSPlayGroundString> DisplayFormatPlayGroundString;
  double Limit = 0;

  QString GetDisplayFormat() const { return GetPlayGroundStringText(DisplayFormatPlayGroundString.get()); }
  void SetDisplayFormat(const QString& AValue) { SetPlayGroundText(DisplayFormatPlayGroundString, AValue); }
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

// A threshold prepared for testing, its limit in the unit of the value's data.
struct TSAlarmLimit {
  TSAlarmKind AlarmKind = TSAlarmKind::akNone;
  TSAlarmOperator AlarmOperator = TSAlarmOperator::aoGreater;
  double Limit = 0;

  bool IsPassedBy(double AValue) const;
};

// Sorts the limits into their test order: greater limits first, from the highest (at an
// equal limit, greater before greater-or-equal), then smaller ones from the lowest (at an
// equal limit, smaller-or-equal before smaller).
void SortAlarmLimits(std::vector<TSAlarmLimit>& ALimits);

class TSAlarmOption : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSAlarmOption, TSPlayGroundObject)

 public:
  // The level option's alarm options take the new option.
  explicit TSAlarmOption(TSLevelOption* AOwner = nullptr);
  // The option that the user copied last is forgotten with it.
  ~TSAlarmOption() override;

  // The active thresholds in test order, made by the column; never stored.
  std::vector<TSAlarmLimit> AlarmLimits;
  // Not owned: the column served while the sheet is open.
  TSQuantityColumn* QuantityColumn = nullptr;

  // Indexed by alarm kind from akLowLow to akHighHigh.
  std::array<std::unique_ptr<TSAlarmThreshold>, 4> AlarmThresholds;
  TSBandKind BandKind = TSBandKind::bkItem;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  TSDisplayType DisplayType = TSDisplayType::dtNone;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 IntervalId = 0;
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  // Not owned: the unit the limits are entered in.
  TSUnitOfMeasurement* UnitOfMeasurement = nullptr;
  TSValue* Value = nullptr;

  TSAlarmThreshold& Threshold(TSAlarmKind AKind) { return *AlarmThresholds[Ord(AKind) - 1]; }
  TSLevelOption* LevelOption() const;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  // The sheet has already unlinked the column; the option forgets it.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  int FLegacyDisplayType = -1;
};

// The alarm option the user copied last, process-wide (not owned; nullptr for none).
TSAlarmOption* CopiedAlarmOption();
void SetCopiedAlarmOption(TSAlarmOption* AOption);

class TSSortOption : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSSortOption, TSPlayGroundObject)

 public:
  // The level option's sort options take the new option.
  explicit TSSortOption(TSLevelOption* AOwner = nullptr);

  TSBandKind BandKind = TSBandKind::bkItem;
  TSDataArray DataArray;
  TSDisplayKind DisplayKind = TSDisplayKind::dkNone;
  TSDisplayType DisplayType = TSDisplayType::dtNone;
  TSIntervalKind IntervalKind = TSIntervalKind::ikRequest;
  qint8 IntervalId = 0;
  qint8 SeasonId = 0;
  TSSectionKind SectionKind = TSSectionKind::sckItem;
  TSSortOrder SortOrder = TSSortOrder::soAscending;
  TSValue* Value = nullptr;

  // Run-time state of an open sheet, never stored. Not owned: the column sorted by,
  // linked by the sheet. PivotIndex is the pivot column of a bkData key (-1 while its
  // stored key is not resolved yet); the key of the pack pivot has IsPackPivot; ShowArrow
  // is false for a pivot column that the pivot's top mode cuts away.
  TSDisplayColumn* DisplayColumn = nullptr;
  qint32 PivotIndex = 0;
  bool IsPackPivot = false;
  bool ShowArrow = true;

  TSLevelOption* LevelOption() const;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  // Closing forgets the sheet's column.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  int FLegacyDisplayType = -1;
};

class TSLevelModes : public TSFormatObject {
  TS_TAGFILE_CLASS(TSLevelModes, TSFormatObject)

 public:
  TSLevelModes();
  ~TSLevelModes() override;

  // The values of Clear.
  bool BreakMode = true;
  bool ChartMode = true;
  TSLevelOption* LevelOption = nullptr;  // the owner
  TSPackKind PackKind = TSPackKind::pkMerged;
  bool ShelfMode = false;
  bool SideMode = false;
  bool TopMode = true;
  // The filter of tmkFilter, owned here and made for the level option's datamart (its
  // owner, through which it resolves its value and level).
  std::unique_ptr<TSFilter> TopModeFilter;
  TSTopModeKind TopModeKind = TSTopModeKind::tmkAll;
  double TopModeLimit = 0;
  // Not owned: the unit of a threshold.
  TSUnitOfMeasurement* TopModeUnitOfMeasurement = nullptr;

  // Break and chart mode on, side mode off, the top mode back to every row; the shelf
  // mode stays.
  void Clear() override;
  // With ASetAll the kind goes back to tmkAll; every row means a merged pack, the top mode
  // on and no limit; the unit and the filter go when the kind does not use them.
  void CleanTopMode(bool ASetAll);
  // ALevelCaption with the top mode in brackets ("Città [10 item]"); unchanged in side
  // mode, without top mode or with every row.
  QString GetTopModeLevelCaption(const QString& ALevelCaption) const;
  // A top-mode filter that no longer fits sends the modes back to every row.
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSLevelOption : public TSGridObjectOption {
  TS_TAGFILE_CLASS(TSLevelOption, TSGridObjectOption)

 public:
  explicit TSLevelOption(TSSheetCustomization* AOwner = nullptr);

  TSListOf<TSAlarmOption> AlarmOptions;
  TSDataArray DataArray;
  bool IsOnPivot = false;
  TSRepositoryObject* LevelEntity = nullptr;
  TSLevelModes LevelModes;
  TSListOf<TSRepositoryObject> PivotLevelEntities{false};
  TSListOf<TSSortOption> SortOptions;

  // Deletes the sort options that sort by data (band kind bkData), after the pivot changed.
  void DeleteDataSortOptions();

 protected:
  // Closing closes the alarm and sort options first.
  void InternalClose() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
