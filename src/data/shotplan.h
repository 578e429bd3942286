// The planning of a shot: from what a request asks (facts, levels, quantities, filters,
// sceneries, seasons and intervals) to the seeds, plots, unions and drafts of a data engine.
// The shot fills the input from its request; tests and tools can fill it directly.
#pragma once

#include <functional>
#include <vector>

#include "data/dataplan.h"

class TSDataEngine;
class TSEntity;
class TSFact;
class TSFilter;
class TSLevelEntity;
class TSScenery;
class TSValue;

struct TSShotPlanInput {
  std::vector<TSFact*> Facts;
  // The levels of the main stack, highest first.
  std::vector<TSLevelEntity*> ShotLevelEntities;
  // Measures, dimensions or periods whose quantities are asked for.
  std::vector<TSEntity*> QuantityEntities;
  std::vector<TSEntity*> SlaveQuantityEntities;
  // The request's active filters.
  std::vector<TSFilter*> Filters;
  // Positions 0 (primary), 1 (secondary) and 2 (compare); nullptr where there is none.
  TSScenery* Sceneries[3] = {nullptr, nullptr, nullptr};
  // The scenery's active filter on a value, or nullptr; by default the request filter on it.
  std::function<TSFilter*(TSScenery*, TSValue*)> SceneryFilter;
  // Whether a fact's kernel includes an entity; by default whether its table trees reach it.
  std::function<bool(TSFact*, const TSEntity*)> FactIncludes;
  int SeasonCount = 1;
  int IntervalCount = 1;
  bool PrimarySeasonOnly = false;
  bool FilterModeDouble = false;
  bool LastYear = false;
  bool SeasonCompare = false;
  // The value of the request's scale period, for the time seed of a historical kernel.
  TSValue* ScalePeriodValue = nullptr;
  bool Historical = false;
  std::vector<TSFilter*> RestrictionFilters;
  // Clusters are allowed (structural open, disabled database, or a recent engine).
  bool AllowClusters = true;
};

// Builds the plan into the engine (seeds, plots, unions with drafts, level entities, the
// extended mode and the count-distinct flag). False with the reason in AError: a planning
// fault (message 9521) when AIsRelational is false, else a union without a table tree
// (message 9522, with the fact's code in AError).
bool PlanShot(TSDataEngine& AEngine, const TSShotPlanInput& AInput, qint8& AFirstIntervalId, QString& AError,
              bool& AIsRelational);
