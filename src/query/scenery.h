// TSScenery, one scenery of a request (its filters and its time selection), and TSTimeSet,
// the time selection on the time bar and the ranges made from it: per season, per period
// or interval, for SQL (exclusive end) with its condition text, its data availability and
// its caption.
#pragma once

#include <memory>

#include "foundation/codeobject.h"
#include "foundation/datetime.h"
#include "foundation/list.h"
#include "foundation/types.h"

class TSHook;
class TSLevelEntity;
class TSPeriod;
class TSRequest;
class TSScenery;

TS_ENUM(TSSceneryKind, scPrimary, scSecondary, scCompare)
TS_ENUM(TSTimeSetFlag, tsfSelected, tsfSelecting)
using TSTimeSetFlags = TSSet<TSTimeSetFlag>;

// 23:59:59, the end of a selection made without time part.
inline constexpr TDateTime EndOfDayTime = 86399.0 / 86400.0;

class TSTimeSet : public TSObject {
 public:
  explicit TSTimeSet(TSScenery* AScenery) : Scenery(AScenery) {}

  TSTimeSetFlags Flags;
  // Not owned: the owner.
  TSScenery* Scenery;

  // The request's hook of the scenery's kind; nullptr for the comparison scenery.
  TSHook* Hook() const;

  // The selection: while dragging the temporary one; with a manual hook the hook's own
  // date-times; otherwise the dates the hook computed, kept here.
  TDateTime SelectionBeginDate() const;
  TDateTime SelectionBeginTime() const;
  TDateTime SelectionEndDate() const;
  TDateTime SelectionEndTime() const;
  TDateTime SelectionBeginDateTime() const { return SelectionBeginDate() + SelectionBeginTime(); }
  TDateTime SelectionEndDateTime() const { return SelectionEndDate() + SelectionEndTime(); }
  void SetSelectionBeginDate(TDateTime AValue);
  void SetSelectionBeginTime(TDateTime AValue);
  void SetSelectionEndDate(TDateTime AValue);
  void SetSelectionEndTime(TDateTime AValue);

  // No selection, both dates null.
  void Clear();
  // Selects from ABeginDateTime to AEndDateTime; without time part the selection runs from
  // midnight to 23:59:59. A null end removes the selection and keeps the dates.
  void SetSelection(TDateTime ABeginDateTime, TDateTime AEndDateTime, bool AHasTimePart);
  // Back to the selection before the last change.
  void UndoSelection();
  // Widens the selection to whole periods of the request's scale (under the previous and
  // to-date modes, to the one period holding its begin).
  void AdjustSelection();

  // The dates moved back ASeasonId seasons of the request's season period.
  void GetSeasonTimeRange(TDateTime& ABeginDate, TDateTime& AEndDate, int ASeasonId) const;
  // The selected range of a season, with the selection's times; null without a selection.
  TSTimeRange GetRequestTimeRange(int ASeasonId) const;
  // The days of APeriod's periods (or of interval AIntervalId) within the request range.
  TSTimeRange GetPeriodTimeRange(const TSPeriod* APeriod, const TSPeriod* AIntervalPeriod, int ASeasonId,
                                 int AIntervalId) const;
  // The range written into SQL: the end is exclusive, in whole milliseconds, at midnight
  // after the last included day or one second after a selection's end of day.
  TSTimeRange GetSQLTimeRange(const TSPeriod* APeriod, const TSPeriod* AIntervalPeriod, int ASeasonId,
                              int AIntervalId) const;
  // "(field >= begin) AND (field < end)" with the SQL range of the level entity's period,
  // the bounds written as the dialect's literals (date, date-time, or escaped period keys).
  QString AsSQLText(const TSLevelEntity* ALevelEntity, const QString& AFieldName, int ASeasonId,
                    int AIntervalId) const;
  // 0 no data, 1 partial, 2 full, against the kernel object's data range.
  int GetSelectionDataAvailability(int ASeasonId) const;
  // The selected time as text ("non selezionato" without a selection).
  QString GetRequestTimeFrame(int ASeasonId, const QString& ADisplayFormat) const;

  // The fields of the time bar's drag (tsfSelecting) and of the undo.
  TDateTime FTempBeginDate = NullDateTime, FTempBeginTime = 0, FTempEndDate = NullDateTime, FTempEndTime = 0;
  TDateTime FUndoBeginDate = NullDateTime, FUndoBeginTime = 0, FUndoEndDate = NullDateTime, FUndoEndTime = 0;

 private:
  TSRequest* Request() const;
  bool IsManual() const;
  TDateTime FSelectionBeginDate = NullDateTime;
  TDateTime FSelectionBeginTime = 0;
  TDateTime FSelectionEndDate = NullDateTime;
  TDateTime FSelectionEndTime = 0;
};

class TSScenery : public TSCaptionObject {
 public:
  TSScenery(TSRequest* ARequest, TSSceneryKind AKind);
  ~TSScenery() override;

  // Not owning: the request's filters that apply to the scenery, and the period filters
  // among them, rebuilt at each opening of the response.
  TSList Filters{false};
  TSSceneryKind Kind;
  TSList PeriodFilters{false};
  // Not owned: the owner.
  TSRequest* Request;
  std::unique_ptr<TSTimeSet> TimeSet;

  // The answered time of a season: the data update's time frame without history.
  QString GetTimeFrame(int ASeasonId, const QString& ADisplayFormat) const;
  // " / Filtro1" or " / Filtro2" under two filter sets.
  void AddFilterModeDescription(QString& AString) const;
  QString GetLongCaption(int ASeasonId, const QString& ADisplayFormat) const;

  QString GetCaption() const override { return GetLongCaption(0, {}); }
  QString GetDescription() const override;
  int GetImageIndex() const override;
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};
