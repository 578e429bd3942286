// TSRequest, the design half of a query: the levels and quantities of the answer, its
// filters in one or two sets, its sceneries with their time selections and hooks, how the
// time is split into intervals and seasons and how the secondary scenery follows the
// primary one; its file form, and the outputs of its check that the shot and the response read.
#pragma once

#include <array>
#include <memory>

#include "query/hook.h"
#include "query/query.h"
#include "query/scenery.h"

class TSCalendar;
class TSFilter;
class TSPeriod;
class TSWarning;

TS_ENUM(TSPeriodMode, pmSimple, pmPrevious, pmLastYear, pmToDate, pmCustom)
TS_ENUM(TSFilterMode, fmSimple, fmDouble)
// rfReadonly: the saved parameters lost what the user may not see, so the document must
// not be saved over its file.
TS_ENUM(TSRequestFlag, rfReadonly, rfUpdateDataRangePending)
using TSRequestFlags = TSSet<TSRequestFlag>;
TS_ENUM(TSRequestOption, roExtendedMode, roFreeMode, roIgnoreDataRange, roPrimarySeasonOnly,
        roShowSeasonCompareSections)
using TSRequestOptions = TSSet<TSRequestOption>;
using TSIntervalKinds = TSSet<TSIntervalKind>;

inline constexpr int RequestCalendarFileTag = 771;
inline constexpr int RequestFilterFileTag = 772;
inline constexpr int RequestHookFileTag = 773;
inline constexpr int RequestIntervalPeriodFileTag = 780;
inline constexpr int RequestLevelEntitiesFileTag = 781;
inline constexpr int RequestModeFileTag = 782;
inline constexpr int RequestOptionsFileTag = 783;
inline constexpr int RequestQuantityEntitiesFileTag = 784;
inline constexpr int RequestScalePeriodFileTag = 785;
inline constexpr int RequestSeasonFileTag = 786;
inline constexpr int RequestSlaveQuantityEntitiesFileTag = 787;
// The primary hook and time of the older format.
inline constexpr int LegacyRequestHookDayFileTag = 18400300;
inline constexpr int LegacyRequestHookOffsetFileTag = 18400400;
inline constexpr int LegacyRequestHookKindFileTag = 18400500;
inline constexpr int LegacyRequestLinkedFileTag = 18400600;
inline constexpr int LegacyRequestSelectionFileTag = 18400700;
inline constexpr int LegacyRequestParametricFileTag = 18400800;

class TSRequest : public TSQueryObject {
  TS_TAGFILE_CLASS(TSRequest, TSQueryObject)

 public:
  explicit TSRequest(TSObject* AOwner = nullptr);
  ~TSRequest() override;

  // Not owned: the calendar of the time selection.
  TSCalendar* Calendar = nullptr;
  // Not owning: the facts the request uses, filled by the check.
  TSCodeObjectList Facts{false};
  TSFilterMode FilterMode = TSFilterMode::fmSimple;
  // Owning: every filter of the request (each scenery lists those that apply to it).
  TSList Filters{true};
  TSRequestFlags Flags;
  // Not owned: the period of each interval kind, filled by the check.
  std::array<TSPeriod*, EnumCount<TSIntervalKind>()> IntervalPeriods{};
  // Owned: index 0 drives the primary scenery, index 1 the secondary one.
  std::array<std::unique_ptr<TSHook>, 2> Hooks;
  // 1 to 127; 1 without an interval period.
  int IntervalCount = 1;
  TSIntervalKinds IntervalKinds;
  // Not owned: the period the answer is split into; nullptr for no split.
  TSPeriod* IntervalPeriod = nullptr;
  // Not owning: the levels of the rows, from the highest to the most detailed.
  TSList LevelEntities{false};
  QString LevelsDescription;
  TSRequestOptions Options;
  TSPeriodMode PeriodMode = TSPeriodMode::pmSimple;
  // Not owning: the measures and counters.
  TSList QuantityEntities{false};
  // Not owning: the periods the time bar may use as scale.
  TSList ScalePeriods{false};
  QString SceneryCaption;
  // One per kind: the primary always; the secondary and comparison ones together, exactly
  // while the request has a secondary scenery.
  std::array<std::unique_ptr<TSScenery>, EnumCount<TSSceneryKind>()> Sceneries;
  int SeasonCount = 1;
  // Not owned: the period the answer is repeated over, SeasonCount times.
  TSPeriod* SeasonPeriod = nullptr;
  // Not owning: the levels the shot aggregates on (the request's and those measures need).
  TSList ShotLevelEntities{false};
  // Not owning: the quantities that are not main measures.
  TSList SlaveQuantityEntities{false};
  QString TimeDimensionsDescription;
  // Not owned: the period of pmToDate.
  TSPeriod* ToDatePeriod = nullptr;
  // Owning: the findings of the last check.
  TSListOf<TSWarning> Warnings{true};

  TSScenery* Scenery(TSSceneryKind AKind) const { return Sceneries[std::size_t(Ord(AKind))].get(); }
  TSScenery* PrimaryScenery() const { return Scenery(TSSceneryKind::scPrimary); }
  TSScenery* SecondaryScenery() const { return Scenery(TSSceneryKind::scSecondary); }
  TSHook* Hook(int AIndex) const { return Hooks[std::size_t(AIndex)].get(); }
  // Not owned: the unit the time selection is made in.
  TSPeriod* GetScalePeriod() const { return FScalePeriod; }
  // Takes the period's calendar and adjusts the selections to the new scale.
  void SetScalePeriod(TSPeriod* AScalePeriod);

  bool HasSecondaryScenery() const {
    return FilterMode == TSFilterMode::fmDouble || PeriodMode != TSPeriodMode::pmSimple;
  }
  bool HasSeasonCompare() const {
    return SeasonPeriod && Options.Contains(TSRequestOption::roShowSeasonCompareSections);
  }

  // Adds a filter of the scenery (nullptr: of the request), replacing the one it has on the
  // same value; the filter becomes the request's.
  void AddFilter(TSScenery* AScenery, TSFilter* AFilter);
  // Removes the filter from the sceneries and frees it.
  void DeleteFilter(TSScenery* AScenery, TSFilter* AFilter);
  // Each true when something changed.
  bool UpdateIntervalPeriod(TSPeriod* AIntervalPeriod);
  bool UpdateSeasonMode(int ASeasonCount, TSPeriod* ASeasonPeriod);
  bool UpdateRequestMode(TSFilterMode AFilterMode, TSPeriodMode APeriodMode, TSPeriod* AToDatePeriod);
  bool UpdateScalePeriods();
  bool UpdateSecondaryTime();
  void UpdateSceneryCaption();

  // The dates a linked or parametric hook selects; false (after 9809 for a begin after the
  // end) when they cannot be had.
  bool GetHookSelectionDates(const TSHook* AHook, TDateTime& ABeginDate, TDateTime& AEndDate) const;
  // Moves the time selections to where the hooks say; may change the scale period.
  virtual void ApplyHooks(bool ACheckScalePeriod);

  // Validates the request and derives what the shot needs; false when an error was found.
  virtual bool Check(bool AIsDesigning);
  // Repairs a request read from a file against the datamart and the user's rights; false
  // (after 9030) when the user may not use one of its parts.
  bool CheckSavedParams();
  // Whether the levels are in an order the kernel allows (a higher one never after a lower).
  bool CheckHierarchy(const TSList& ALevelEntities) const;
  // Whether the filter may be placed at the level (nullptr: the last level).
  bool CheckFilterLevelEntity(const TSFilter* AFilter, const TSLevelEntity* ALevelEntity) const;

  TSProtectionFamily ProtectionFamily() const override { return TSProtectionFamily::prfRequest; }
  int ProtectionImageIndex() const override { return 1; }
  QString ClassCaption() const override { return QStringLiteral("Impostazione"); }
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;

 protected:
  bool InternalOpen() override;
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  // Widens a hooked selection that is not whole periods of the scale period to whole periods.
  void FitHookedSelection(TSTimeSet& ATimeSet, const TSHook& AHook);

  TSPeriod* FScalePeriod = nullptr;
};
