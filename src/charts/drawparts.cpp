// Geometry of the chart parts: positions along an axis, marks items.
#include "charts/drawparts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

bool TSDrawTitle::HasText() const {
  for (const QString& line : Text)
    if (!line.isEmpty()) return true;
  return false;
}

static double ChartAxisScaled(const TSDrawAxis& AAxis, double AValue) {
  if (!AAxis.Logarithmic) return AValue;
  return AValue > 0 ? std::log10(AValue) : -1e300;
}

std::pair<double, double> TSDrawAxis::ValueEnds() const {
  // Vertical axes grow upwards; inverted ones the other way. Each offset keeps free the end
  // where its own limit is drawn.
  if (Horizontal() == Inverted) return {IEndPos - MinimumOffset, IStartPos + MaximumOffset};
  return {IStartPos + MinimumOffset, IEndPos - MaximumOffset};
}

double TSDrawAxis::CalcPosValue(double AValue) const {
  const double low = ChartAxisScaled(*this, Minimum), high = ChartAxisScaled(*this, Maximum);
  const auto [lowEnd, highEnd] = ValueEnds();
  double fraction = high > low ? (std::max(ChartAxisScaled(*this, AValue), low - (high - low) * 1e3) - low) / (high - low) : 0;
  // Limits of no number or infinitely apart place every value at the start; values a
  // million spans off the axis stop there, which keeps their pixels in range.
  fraction = std::isfinite(fraction) ? std::clamp(fraction, -1e6, 1e6) : 0;
  return lowEnd + fraction * (highEnd - lowEnd);
}

double TSDrawAxis::CalcPosPoint(int APos) const {
  const double low = ChartAxisScaled(*this, Minimum), high = ChartAxisScaled(*this, Maximum);
  const auto [lowEnd, highEnd] = ValueEnds();
  if (lowEnd == highEnd) return Minimum;
  const double fraction = (APos - lowEnd) / (highEnd - lowEnd);
  const double value = low + fraction * (high - low);
  return Logarithmic ? std::pow(10.0, value) : value;
}

void TSDrawAxis::PositiveLogarithmicLimits(double& AMinimum, double& AMaximum) {
  if (!(AMaximum > 0)) AMaximum = 1;
  if (!(AMinimum > 0)) AMinimum = std::min(1.0, AMaximum / 10);
}

std::vector<double> ChartAxisSteps(double AFirst, double ALast, double AStep, std::size_t AMaxCount,
                                   double ATolerance) {
  std::vector<double> values;
  if (!std::isfinite(AFirst) || !std::isfinite(ALast) || !std::isfinite(AStep) || !(AStep > 0)) return values;
  // The span in steps may overflow to infinity: the bound on the count ends it.
  const double count = std::min(std::floor((ALast - AFirst) / AStep + ATolerance) + 1, double(AMaxCount));
  for (std::size_t i = 0; double(i) < count; ++i) {
    const double v = AFirst + double(i) * AStep;
    if (values.empty() || v != values.back()) values.push_back(v);
  }
  return values;
}

std::size_t TSDrawAxis::LineLimit() const {
  return std::max(ChartMaxAxisTicks, 2 * std::size_t(std::abs(std::int64_t(IEndPos) - IStartPos)));
}

int TSDrawAxis::CalcSizeValue(double AValue) const {
  return static_cast<int>(std::lround(std::abs(CalcPosValue(Minimum + AValue) - CalcPosValue(Minimum))));
}

TSDrawMarksItem& TSDrawMarks::Item(int AIndex) {
  if (AIndex >= static_cast<int>(Items.size())) Items.resize(AIndex + 1);
  return Items[AIndex];
}
