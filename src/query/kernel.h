// TSKernel, the dimensional view a kernel object (fact, theme, template) offers a query:
// its facts, the dimensions, periods and measures a request may use (some only in extended
// mode), the scales and calendars of time selections, the hook days, and whether the data
// depend on time.
#pragma once

#include <memory>

#include "foundation/codeobject.h"
#include "foundation/datetime.h"
#include "repository/playgroundobject.h"

class TSEntity;
class TSHookDay;
class TSKernelObject;
class TSValue;

TS_ENUM(TSHistoryKind, hkNone, hkPartial, hkFull)

class TSKernel : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSKernel, TSPlayGroundObject)

 public:
  // AOwner is the kernel object; a template's kernel shares the extended lists of its theme's
  // kernel, which must be open.
  explicit TSKernel(TSObject* AOwner = nullptr);
  ~TSKernel() override;

  // Every list refers to objects of the datamart's library and owns none.
  TSList Attributes{false};
  TSList Calendars{false};
  TSList Dimensions{false};
  // The subsets usable only in extended mode: a theme's own, a template's theme's, a fact none.
  TSList* ExtendedDimensions = nullptr;
  TSList* ExtendedMeasures = nullptr;
  TSList* ExtendedPeriods = nullptr;
  TSCodeObjectList Facts{false};
  TSList Families{false};
  bool HasTimePart = false;
  TSHistoryKind HistoryKind = TSHistoryKind::hkNone;
  TSList HookDays{false};
  TSList Measures{false};
  TSList Periods{false};
  TSList ScalePeriods{false};
  TSList TimeDimensions{false};

  bool IsHistorical() const { return HistoryKind != TSHistoryKind::hkNone; }
  TSKernelObject* GetKernelObject() const;

  // Whether a request may use the entity (a dimension attribute stands for its dimension).
  bool Includes(const TSEntity* AEntity, bool AAllowExtendedMode) const;
  // Whether AHigherEntity groups ALowerEntity, time dimensions and periods included.
  bool IsHigherEntity(const TSEntity* ALowerEntity, const TSEntity* AHigherEntity, bool AIncludeLower) const;
  // Whether a filter may be built on a value of the kind over the entity.
  bool CanCreateFilterOn(TSValueKind AValueKind, const TSEntity* AEntity) const;
  // The date a hook day stands for today; false (after message 9810 for a date that cannot be
  // determined) leaves AHookDate as it was.
  bool GetHookDayHookDate(const TSHookDay* AHookDay, TDateTime& AHookDate, TDateTime ATodayDate) const;
  // The display format of the time dimensions with a time part; empty without one.
  QString GetTimeDisplayFormat() const;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  bool InternalOpen() override;
  void InternalClose() override { Clear(); }

 private:
  bool Build();
  std::unique_ptr<TSList> FOwnedExtendedDimensions;
  std::unique_ptr<TSList> FOwnedExtendedMeasures;
  std::unique_ptr<TSList> FOwnedExtendedPeriods;
};
