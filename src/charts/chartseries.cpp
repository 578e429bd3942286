// Series data, point colours and mark texts.
#include "charts/chartseries.h"

#include <algorithm>
#include <cmath>

#include "foundation/floatformat.h"
#include "foundation/product.h"

// Fills a series' points and answers how each one looks. Add and AddNull append to the values,
// null flags, labels and colours together, after padding the colours with clNone for points that
// ResizePoints made without any. ValueColor and MarkText then read these lists by index and cope
// with colours or labels that are shorter than the values.
void TSDrawSeries::Add(double AValue, const QString& ALabel, TColor AColor) {
  // Points loaded in place have no colours of their own stored.
  ValueColors.resize(Values.size(), clNone);
  Values.push_back(AValue);
  Nulls.push_back(0);
  Labels.append(ALabel);
  ValueColors.push_back(AColor);
}

void TSDrawSeries::AddNull(const QString& ALabel) {
  ValueColors.resize(Values.size(), clNone);
  Values.push_back(0);
  Nulls.push_back(1);
  Labels.append(ALabel);
  ValueColors.push_back(clNone);
}

// Points that survive the resize keep their old value and null flag, so a loader has to write each
// one. Labels stays as it was, and a negative count empties the series.
void TSDrawSeries::ResizePoints(int ACount) {
  const std::size_t count = std::size_t(std::max(0, ACount));
  Values.resize(count, 0);
  Nulls.resize(count, 0);
  ValueColors.clear();
}

void TSDrawSeries::Clear() {
  Values.clear();
  Nulls.clear();
  Labels.clear();
  ValueColors.clear();
}

TColor TSDrawSeries::ValueColor(int AIndex) const {
  if (AIndex >= 0 && AIndex < static_cast<int>(ValueColors.size()) && ValueColors[AIndex] != clNone)
    return ValueColors[AIndex];
  // The palette repeats: with 5 colours, point 7 takes entry 2.
  if (ColorEachPoint && Palette && !Palette->isEmpty() && AIndex >= 0) return (*Palette)[AIndex % Palette->size()];
  return Color;
}

QString TSDrawSeries::MarkText(int AIndex, const TFormatSettings* AFormatSettings) const {
  if (AIndex < 0 || AIndex >= Count() || IsNull(AIndex)) return {};
  const double value = Values[AIndex];
  const QString label = AIndex < Labels.size() ? Labels[AIndex] : QString();
  const TFormatSettings& settings = AFormatSettings ? *AFormatSettings : UserFormatSettings();
  // Shares are taken of the summed magnitudes, so negative values count too: of 30, -10 and 60,
  // the second is 10 %. Being a lambda, the walk over the points runs just for the percent styles.
  auto percent = [&] {
    double total = 0;
    for (int i = 0; i < Count(); ++i)
      if (!IsNull(i)) total += std::abs(Values[i]);
    const double share = total > 0 ? std::abs(value) / total * 100 : 0;
    if (!PercentFormat.isEmpty()) return TSFloatMask(PercentFormat).Format(share, settings);
    return QStringLiteral("%1 %").arg(share, 0, 'f', 1);
  };
  const QString number =
      ValueFormat.isEmpty() ? QString::number(value, 'g', 12) : TSFloatMask(ValueFormat).Format(value, settings);
  const QString separator = Marks.MultiLine ? QStringLiteral("\n") : QStringLiteral(" ");
  switch (Marks.Style) {
    case TSMarksStyle::smsValue: return number;
    case TSMarksStyle::smsPercent: return percent();
    case TSMarksStyle::smsLabel: return label;
    case TSMarksStyle::smsLabelValue: return label + separator + number;
    case TSMarksStyle::smsLabelPercent: return label + separator + percent();
    case TSMarksStyle::smsSeriesTitle: return Title;
  }
  return number;
}
