// Derived series' functions, computed from the source's values in one pass each (the
// fits solve a small least-squares system).
#include "charts/chartfunctions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "charts/chartseries.h"

namespace {

// The least-squares polynomial of at most ADegree through the source's values, or false
// when the source has no value. Positions are scaled to 0..1 so that the powers of ten
// thousand points stay well within a double.
bool FitChartPolynomial(const TSDrawSeries& ASource, int ADegree, std::vector<double>& ACoefficients, double& AFrom,
                        double& AScale) {
  // Positions are collected in rising order, so the front and back are the fitted range's ends; a
  // gap leaves no entry.
  std::vector<double> xs, ys;
  for (int i = 0; i < ASource.Count(); ++i)
    if (!ASource.IsNull(i) && std::isfinite(ASource.Values[i])) {
      xs.push_back(i);
      ys.push_back(ASource.Values[i]);
    }
  if (xs.empty()) return false;
  AFrom = xs.front();
  // With values from item 2 to item 6 the scale is 0.25 and item 4 stands at 0.5. A single value
  // gets scale 0, which avoids a division by zero and puts every position at 0.
  AScale = xs.back() > xs.front() ? 1.0 / (xs.back() - xs.front()) : 0.0;
  // A polynomial through m points has a degree of at most m - 1: three points asked for degree 5
  // start at degree 2.
  for (int degree = std::clamp(ADegree, 0, static_cast<int>(xs.size()) - 1); degree >= 0; --degree) {
    const int n = degree + 1;
    // The normal equations: a[i][j] sums t^(i+j) and b[i] sums y * t^i over the points. The
    // highest exponent is 2n - 2, hence 2n - 1 powers; a straight line (n = 2) needs t^0, t^1 and
    // t^2.
    std::vector<double> a(std::size_t(n * n), 0.0), b(std::size_t(n), 0.0), powers(std::size_t(2 * n - 1));
    for (std::size_t k = 0; k < xs.size(); ++k) {
      const double t = (xs[k] - AFrom) * AScale;
      double p = 1;
      for (double& power : powers) {
        power = p;
        p *= t;
      }
      for (int i = 0; i < n; ++i) {
        b[std::size_t(i)] += ys[k] * powers[std::size_t(i)];
        for (int j = 0; j < n; ++j) a[std::size_t(i * n + j)] += powers[std::size_t(i + j)];
      }
    }
    // Gaussian elimination with partial pivoting; a singular system tries a lower degree.
    bool singular = false;
    for (int col = 0; col < n && !singular; ++col) {
      int pivot = col;
      for (int row = col + 1; row < n; ++row)
        if (std::abs(a[std::size_t(row * n + col)]) > std::abs(a[std::size_t(pivot * n + col)])) pivot = row;
      // The pivot is the largest entry left in the column, so if it is this small the whole rest
      // of the column is, and the division below would magnify rounding errors.
      if (std::abs(a[std::size_t(pivot * n + col)]) < 1e-12) {
        singular = true;
        break;
      }
      if (pivot != col) {
        for (int j = 0; j < n; ++j) std::swap(a[std::size_t(col * n + j)], a[std::size_t(pivot * n + j)]);
        std::swap(b[std::size_t(col)], b[std::size_t(pivot)]);
      }
      for (int row = col + 1; row < n; ++row) {
        const double f = a[std::size_t(row * n + col)] / a[std::size_t(col * n + col)];
        // Starts at col because the entries to its left were already cleared by the earlier
        // columns.
        for (int j = col; j < n; ++j) a[std::size_t(row * n + j)] -= f * a[std::size_t(col * n + j)];
        b[std::size_t(row)] -= f * b[std::size_t(col)];
      }
    }
    // Ends at degree 0 at the latest: the matrix is then just the number of points, at least 1,
    // and the fit is their mean.
    if (singular) continue;
    ACoefficients.assign(std::size_t(n), 0.0);
    // Solved from the last row up, since each row needs the coefficients after its own. They are
    // stored lowest power first, as Calculate reads them.
    for (int row = n - 1; row >= 0; --row) {
      double sum = b[std::size_t(row)];
      for (int j = row + 1; j < n; ++j) sum -= a[std::size_t(row * n + j)] * ACoefficients[std::size_t(j)];
      ACoefficients[std::size_t(row)] = sum / a[std::size_t(row * n + row)];
    }
    return true;
  }
  return false;
}

// The point a window [AFirst, ALast] puts its value on.
int AlignedChartPoint(TSFunctionPeriodAlign AAlign, int AFirst, int ALast) {
  switch (AAlign) {
    case TSFunctionPeriodAlign::fpaFirst: return AFirst;
    case TSFunctionPeriodAlign::fpaLast: return ALast;
    case TSFunctionPeriodAlign::fpaCenter: break;
  }
  // The half is rounded down: the window 3 to 6 puts its value on point 4.
  return AFirst + (ALast - AFirst) / 2;
}

}  // namespace

// Works in local vectors that begin with every point null; a point gets a value through put alone,
// so whatever a function skips stays null in the target.
void TSChartFunction::Calculate(const TSDrawSeries& ASource, TSDrawSeries& ATarget) const {
  const int n = ASource.Count();
  std::vector<double> values(std::size_t(n), 0.0);
  std::vector<char> nulls(std::size_t(n), 1);
  const auto has = [&](int AIndex) { return !ASource.IsNull(AIndex) && std::isfinite(ASource.Values[AIndex]); };
  const auto put = [&](int AIndex, double AValue) {
    values[std::size_t(AIndex)] = AValue;
    nulls[std::size_t(AIndex)] = 0;
  };
  // The mean of the values in [AFirst, ALast]; false when none has one.
  const auto mean = [&](int AFirst, int ALast, double& AMean) {
    double sum = 0;
    int count = 0;
    // Both ends are clipped to the source, and nulls lower the divisor instead of counting as
    // zero.
    for (int i = std::max(0, AFirst); i <= ALast && i < n; ++i)
      if (has(i)) {
        sum += ASource.Values[i];
        ++count;
      }
    if (count == 0) return false;
    AMean = sum / count;
    return true;
  };
  // Windows hold at least one point. The average still looks at the raw Period, where 0 means all
  // the points.
  const int period = std::max(1, Period);
  switch (Kind) {
    case TSSeriesKind::skCumulative: {
      double sum = 0;
      // A null point stays null but does not break the sum: 1, null, 3 gives 1, null, 4.
      for (int i = 0; i < n; ++i)
        if (has(i)) put(i, sum += ASource.Values[i]);
      break;
    }
    case TSSeriesKind::skAverage: {
      const int group = Period <= 0 ? std::max(1, n) : period;
      // Ten points with a Period of 4 form the groups 0 to 3, 4 to 7 and 8 to 9; the last is
      // averaged over its two points. A null point takes its group's mean too, unless the whole
      // group is null.
      for (int first = 0; first < n; first += group) {
        const int last = std::min(n, first + group) - 1;
        double m;
        if (mean(first, last, m))
          for (int i = first; i <= last; ++i) put(i, m);
      }
      break;
    }
    case TSSeriesKind::skMovingAverage:
      // A running sum over the window keeps ten thousand points linear in the period.
      {
        double sum = 0;
        int count = 0;
        for (int last = 0; last < n; ++last) {
          if (has(last)) {
            sum += ASource.Values[last];
            ++count;
          }
          const int first = last - period + 1;
          // The point that just left the window goes out under the same test that let it in, or
          // sum and count would drift apart. With period 3, last = 5 drops point 2.
          if (first > 0 && has(first - 1)) {
            sum -= ASource.Values[first - 1];
            --count;
          }
          // Nothing is put before the first full window, so with period 3 and centre alignment the
          // first and last points stay null.
          if (first >= 0 && count > 0) put(AlignedChartPoint(PeriodAlign, first, last), sum / count);
        }
      }
      break;
    case TSSeriesKind::skMomentum:
      // A period of 2 compares neighbours: 3, 5, 9 gives 2 and 4. Both ends need a value; nulls
      // between them do not matter. Period 1 compares a point with itself and gives 0.
      for (int last = period - 1; last < n; ++last) {
        const int first = last - period + 1;
        if (has(first) && has(last))
          put(AlignedChartPoint(PeriodAlign, first, last), ASource.Values[last] - ASource.Values[first]);
      }
      break;
    case TSSeriesKind::skTrend:
    case TSSeriesKind::skCurveFitting: {
      std::vector<double> c;
      double from = 0, scale = 0;
      if (!FitChartPolynomial(ASource, Kind == TSSeriesKind::skTrend ? 1 : PolyDegree, c, from, scale)) break;
      // The curve has a value at every item, also where the source is null or before its first
      // value. Positions must be scaled as they were for the fit.
      for (int i = 0; i < n; ++i) {
        const double t = (i - from) * scale;
        double y = 0;
        // Horner's scheme from the highest power down: coefficients 1, 2, 3 at t = 2 give 3, then
        // 8, then 17.
        for (auto k = c.rbegin(); k != c.rend(); ++k) y = y * t + *k;
        put(i, y);
      }
      break;
    }
    case TSSeriesKind::skData: break;
  }
  ATarget.Values = std::move(values);
  ATarget.Nulls = std::move(nulls);
  ATarget.Labels = ASource.Labels;
  // One entry per point, as in Values and Nulls; colours the target had from an earlier
  // calculation are dropped.
  ATarget.ValueColors.assign(std::size_t(n), clNone);
}
