// A number as an Italian reader writes it, for comparing shown texts with figures from the
// DBMS: thousands grouped by '.', decimals after ','; the minus sign in front.
#pragma once

#include <QString>

#include <cmath>

namespace ulmaro::test {

inline QString ItalianNumber(double AValue, int ADecimals) {
  const double scale = std::pow(10.0, ADecimals);
  const double rounded = std::round(std::abs(AValue) * scale) / scale;
  const QString digits = QString::number(rounded, 'f', ADecimals);
  const qsizetype point = digits.indexOf(u'.');
  const QString whole = point < 0 ? digits : digits.left(point);
  QString grouped;
  for (qsizetype i = 0; i < whole.size(); ++i) {
    if (i > 0 && (whole.size() - i) % 3 == 0) grouped += u'.';
    grouped += whole[i];
  }
  if (point >= 0) grouped += u',' + digits.mid(point + 1);
  const bool zero = QString(digits).remove(u'.').count(u'0') == digits.size() - digits.count(u'.');
  return AValue < 0 && !zero ? u'-' + grouped : grouped;
}

// Whether AText writes AValue: a figure that the DBMS and the program compute apart (an
// average) may stand a hair either side of half a last digit, and round either way.
inline bool ItalianNumberMatches(const QString& AText, double AValue, int ADecimals) {
  for (const double nudge : {0.0, -1e-12, 1e-12})
    if (AText == (AValue == 0 ? QString() : ItalianNumber(AValue * (1 + nudge), ADecimals))) return true;
  return false;
}

}  // namespace ulmaro::test
