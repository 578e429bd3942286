// TSHookDay, a named reference date of a datamart (today, the last day with data, a fixed
// date, a date read from the database) that requests can be anchored to.
#pragma once

#include <memory>

#include "foundation/datetime.h"
#include "repository/localizedobject.h"

class TSCalendar;
class TSFamily;
class TSSQLQuery;

TS_ENUM(TSDateDetectionKind,
        dtkFixed, dtkFunction, dtkSQLCommand, dtkSystemTable)
TS_ENUM(TSDateFunctionKind,
        dfkDataUpdateDay, dfkFirstDay, dfkFirstDayOfPeriod, dfkFirstWeekOfPeriod, dfkLastDay, dfkLastDayOfPeriod,
        dfkLastMonth, dfkLastWeek, dfkLastWeekOfPeriod, dfkToday, dfkTomorrow, dfkYesterday)

inline constexpr int HookDayDateDetectionKindFileTag = 520;
inline constexpr int HookDayDateFunctionKindFileTag = 521;
inline constexpr int HookDayDateSQLQueryFileTag = 522;
inline constexpr int HookDayFamilyFileTag = 523;
inline constexpr int HookDayFixedDateFileTag = 524;
inline constexpr int HookDayFunctionPeriodScaleFileTag = 525;
inline constexpr int HookDayLegacySQLTextFileTag = 2800300;

class TSHookDay : public TSGuideObject {
  TS_TAGFILE_CLASS(TSHookDay, TSGuideObject)

 public:
  // With the library as owner the hook day joins (and belongs to) its HookDays.
  explicit TSHookDay(TSObject* AOwner = nullptr);
  ~TSHookDay() override;

  TSDateDetectionKind DateDetectionKind = TSDateDetectionKind::dtkSystemTable;
  TSDateFunctionKind DateFunctionKind = TSDateFunctionKind::dfkDataUpdateDay;
  // Owned; kept only while NeedsDateSQLQuery.
  std::unique_ptr<TSSQLQuery> DateSQLQuery;
  // Not owned.
  TSFamily* Family = nullptr;
  TDateTime FixedDate = NullDateTime;
  // Not owned; no file sets it, so period functions use a year that begins in January.
  TSCalendar* FunctionCalendar = nullptr;
  TSPeriodScale FunctionPeriodScale = TSPeriodScale::psMonth;
  // The date last read from the database.
  TDateTime HookDate = NullDateTime;

  bool NeedsDateSQLQuery() const { return DateDetectionKind == TSDateDetectionKind::dtkSQLCommand; }
  TSSQLQuery* AcquireDateSQLQuery();

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokHookDay; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// The SQL engine of an object's datamart, for the queries it owns; nullptr without one.
class TSSQLEngine;
TSSQLEngine* GetObjectSQLEngine(const TSPlayGroundObject* AObject);
