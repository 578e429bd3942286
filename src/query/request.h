// TSRequest, the design half of a query, with the fields the query and the response read
// (its levels, its time split into seasons and intervals, its sceneries); its editing,
// check and hooks come with the request designer's model.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "query/query.h"

class TSPeriod;

TS_ENUM(TSPeriodMode, pmSimple, pmPrevious, pmLastYear, pmToDate, pmCustom)
// rfReadonly: the saved parameters lost what the user may not see, so the document must
// not be saved over its file.
TS_ENUM(TSRequestFlag, rfReadonly, rfUpdateDataRangePending)
using TSRequestFlags = TSSet<TSRequestFlag>;
using TSIntervalKinds = TSSet<TSIntervalKind>;

// The time selection of a scenery: one request time range per season.
class TSTimeSet : public TSObject {
 public:
  std::vector<TSTimeRange> RequestTimeRanges;

  // The range of a season; a null range for a season the selection does not reach.
  TSTimeRange GetRequestTimeRange(int ASeason) const;
};

// One scenery of the request: its filters and its time selection.
class TSScenery : public TSObject {
 public:
  // Not owning: the request's filters that apply to the scenery, and the period filters
  // among them, rebuilt at each opening of the response.
  TSList Filters{false};
  TSList PeriodFilters{false};
  TSTimeSet TimeSet;
};

class TSRequest : public TSQueryObject {
  TS_TAGFILE_CLASS(TSRequest, TSQueryObject)

 public:
  explicit TSRequest(TSObject* AOwner = nullptr);
  ~TSRequest() override;

  TSRequestFlags Flags;
  TSIntervalKinds IntervalKinds;
  int IntervalCount = 1;
  // Not owned: the period the answer is split into; nullptr for no split.
  TSPeriod* IntervalPeriod = nullptr;
  // Not owned: the period of each interval kind, filled by the check.
  std::array<TSPeriod*, EnumCount<TSIntervalKind>()> IntervalPeriods{};
  // Not owning: the levels of the rows, from the highest to the most detailed.
  TSList LevelEntities{false};
  TSPeriodMode PeriodMode = TSPeriodMode::pmSimple;
  // Not owned: the unit the time selection is made in.
  TSPeriod* ScalePeriod = nullptr;
  int SeasonCount = 1;
  // The primary scenery always; the secondary one while the request has it.
  std::unique_ptr<TSScenery> PrimaryScenery = std::make_unique<TSScenery>();
  std::unique_ptr<TSScenery> SecondaryScenery;

  // Fills the warnings of the request; false when it cannot run.
  virtual bool Check(bool AIsDesigning);
  // Moves the time selections to where the hooks say.
  virtual void ApplyHooks(bool ACheckScalePeriod);

  void Clear() override;

 protected:
  bool InternalOpen() override;
};
