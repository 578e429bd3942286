// Our code against a plain reference doing the same work, measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

using Clock = std::chrono::steady_clock;

// Seconds since AStart.
inline double Seconds(Clock::time_point AStart) {
  return std::chrono::duration<double>(Clock::now() - AStart).count();
}

struct TSBestTimes {
  double Reference = 0;
  double Ours = 0;
};

// Runs both loops (each answering its time in seconds) in every iteration, each first in
// every other one so that neither always meets a warm cache; reports the best time of
// each and their ratio. The iteration time is ours.
template <typename R, typename O>
TSBestTimes CompareBest(benchmark::State& AState, long long AItems, R AReference, O AOurs) {
  TSBestTimes best{1e300, 1e300};
  bool oursFirst = false;
  for (auto _ : AState) {
    double time = 0;
    if (oursFirst) time = AOurs();
    best.Reference = std::min(best.Reference, AReference());
    if (!oursFirst) time = AOurs();
    best.Ours = std::min(best.Ours, time);
    AState.SetIterationTime(time);
    oursFirst = !oursFirst;
  }
  AState.counters["reference_s"] = best.Reference;
  AState.counters["ours_s"] = best.Ours;
  AState.counters["ratio"] = best.Ours / best.Reference;
  AState.SetItemsProcessed(AState.iterations() * AItems);
  return best;
}
