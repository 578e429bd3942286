// Evaluating a compiled formula against the same formula written as a C++ lambda.
// Both loops run fifty million times in the same process; the counters give the
// nanoseconds per evaluation, the ratio to the lambda and the allocations per evaluation.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "foundation/expressionparser.h"
#include "support/allocations.h"

namespace {

constexpr long long Evaluations = 50'000'000;

// Eleven operators and functions over three variables, none of them foldable.
const char* const Formula = "(a + b) * c - a / (b + 1) + sqrt(abs(c)) * 2 - max(a, b)";

double Reference(double a, double b, double c) {
  return (a + b) * c - a / (b + 1) + std::sqrt(std::fabs(c)) * 2 - std::max(a, b);
}

void BM_EvaluateCompiledFormula(benchmark::State& state) {
  TExpressionParser parser;
  double a = 0, b = 0, c = 0;
  parser.DefineVariable(QStringLiteral("a"), &a);
  parser.DefineVariable(QStringLiteral("b"), &b);
  parser.DefineVariable(QStringLiteral("c"), &c);
  parser.AddExpression(QString::fromLatin1(Formula));

  using Clock = std::chrono::steady_clock;
  for (auto _ : state) {
    // The reference: the same formula, compiled by the C++ compiler, inputs changing.
    auto lambda = [](double x, double y, double z) { return Reference(x, y, z); };
    double sum = 0;
    const auto r0 = Clock::now();
    for (long long i = 0; i < Evaluations; ++i) {
      const double x = static_cast<double>(i & 1023);
      benchmark::DoNotOptimize(x);
      sum += lambda(x, x * 0.5 + 1, 3 - x);
    }
    benchmark::DoNotOptimize(sum);
    const double referenceSeconds = std::chrono::duration<double>(Clock::now() - r0).count();

    const long long allocationsBefore = AllocationCount();
    sum = 0;
    const auto t0 = Clock::now();
    for (long long i = 0; i < Evaluations; ++i) {
      const double x = static_cast<double>(i & 1023);
      benchmark::DoNotOptimize(x);
      a = x;
      b = x * 0.5 + 1;
      c = 3 - x;
      sum += parser.EvaluateCurrent();
    }
    benchmark::DoNotOptimize(sum);
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    const long long allocations = AllocationCount() - allocationsBefore;

    state.SetIterationTime(seconds);
    state.counters["ns_per_eval"] = seconds * 1e9 / Evaluations;
    state.counters["lambda_ns_per_eval"] = referenceSeconds * 1e9 / Evaluations;
    state.counters["ratio_to_lambda"] = seconds / referenceSeconds;
    state.counters["allocs_per_eval"] = static_cast<double>(allocations) / Evaluations;
  }
}

}  // namespace

BENCHMARK(BM_EvaluateCompiledFormula)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
