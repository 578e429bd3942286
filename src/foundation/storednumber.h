// Stored numbers read into the range their dialog allows. Every reader of a file takes its
// numbers through these, once, so that a damaged or hand-edited file opens with values the
// program can compute with and never feeds arithmetic that overflows.
#pragma once

#include <QSize>

#include <algorithm>
#include <cmath>
#include <limits>

#include "foundation/tagfile.h"

// The next integer field, brought into AMin to AMax.
inline qint32 NextIntegerIn(TSTagFile& ATagFile, qint32 AMin, qint32 AMax) {
  return std::clamp(ATagFile.NextInteger(), AMin, AMax);
}

// The next real field, brought into AMin to AMax; NaN has no nearest bound and reads as
// ADefault.
inline double NextDoubleIn(TSTagFile& ATagFile, double AMin, double AMax, double ADefault) {
  const double value = ATagFile.NextDouble();
  return std::isnan(value) ? ADefault : std::clamp(value, AMin, AMax);
}

// A real that no dialog bounds: any finite value; an infinity reads as the largest finite
// value of its sign and NaN as 0.
inline double NextFiniteDouble(TSTagFile& ATagFile) {
  return NextDoubleIn(ATagFile, std::numeric_limits<double>::lowest(), std::numeric_limits<double>::max(), 0);
}

// The next two integer fields as a size whose width and height each keep to their range.
inline QSize NextSizeIn(TSTagFile& ATagFile, QSize AMin, QSize AMax) {
  const qint32 width = NextIntegerIn(ATagFile, AMin.width(), AMax.width());
  return QSize(width, NextIntegerIn(ATagFile, AMin.height(), AMax.height()));
}
