// Number masks: reading them into sections and writing numbers through them.
#include "foundation/floatformat.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "foundation/formatsettings.h"

namespace {

// The value's decimal digits after rounding to ADecimals places: at most 15 significant
// digits, as the value's 15-digit form reads, halves away from zero. ADigits gets the
// digits without leading or trailing zeros, AExponent the power of ten of the first
// digit plus one (0.5 is "5" with exponent 0, 12 is "12" with exponent 2). Answers the
// digit count, 0 for a value that rounds to zero.
int DecimalDigits(double AValue, int ADecimals, char* ADigits, int& AExponent) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(AValue), std::chars_format::scientific, 14);
  *result.ptr = '\0';  // to_chars does not terminate; the exponent is read up to here
  // buffer: d.ddddddddddddddde[+-]xx
  char digits[16];
  int n = 0;
  const char* p = buffer;
  for (; p < result.ptr && *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  const int exponent = std::atoi(p + 1) + 1;
  // Keep the digits up to ADecimals places after the point.
  int keep = exponent + ADecimals;
  if (keep > n) keep = n;
  AExponent = exponent;
  if (keep < 0) return 0;
  bool roundUp = keep < n && digits[keep] >= '5';
  n = keep;
  while (roundUp && n > 0) {
    if (digits[n - 1] == '9') {
      --n;  // becomes 0 and carries; trailing zeros are dropped anyway
    } else {
      ++digits[n - 1];
      roundUp = false;
    }
  }
  if (roundUp) {  // every kept digit was 9, or nothing was kept: the value becomes 10^exponent
    digits[0] = '1';
    n = 1;
    ++AExponent;
  }
  while (n > 0 && digits[n - 1] == '0') --n;
  for (int i = 0; i < n; ++i) ADigits[i] = digits[i];
  return n;
}

// The shortest general form with up to 15 significant digits.
void FormatGeneral(QString& AResult, double AValue, const TFormatSettings& ASettings) {
  char digits[16];
  int exponent = 0;
  char buffer[32];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer - 1, std::fabs(AValue), std::chars_format::scientific, 14);
  *r.ptr = '\0';
  int n = 0;
  for (const char* p = buffer; *p != 'e'; ++p)
    if (*p != '.') digits[n++] = *p;
  exponent = std::atoi(std::strchr(buffer, 'e') + 1) + 1;
  while (n > 0 && digits[n - 1] == '0') --n;
  if (n == 0) {
    AResult += u'0';
    return;
  }
  if (AValue < 0) AResult += u'-';
  if (exponent > 15 || exponent < -3) {
    AResult += QLatin1Char(digits[0]);
    if (n > 1) {
      AResult += ASettings.DecimalSeparator;
      for (int i = 1; i < n; ++i) AResult += QLatin1Char(digits[i]);
    }
    AResult += u'E';
    if (exponent - 1 < 0) AResult += u'-';
    AResult += QString::number(std::abs(exponent - 1));
    return;
  }
  if (exponent <= 0) {
    AResult += u'0';
    AResult += ASettings.DecimalSeparator;
    for (int i = exponent; i < 0; ++i) AResult += u'0';
    for (int i = 0; i < n; ++i) AResult += QLatin1Char(digits[i]);
    return;
  }
  for (int i = 0; i < exponent; ++i) AResult += i < n ? QLatin1Char(digits[i]) : QLatin1Char('0');
  if (n > exponent) {
    AResult += ASettings.DecimalSeparator;
    for (int i = exponent; i < n; ++i) AResult += QLatin1Char(digits[i]);
  }
}

}  // namespace

TSFloatMask::TSFloatMask(QStringView AMask) {
  if (AMask.isEmpty()) return;
  // Cut at ";" outside quotes; at most three sections count.
  int start = 0;
  QChar quote;
  for (int i = 0; i <= AMask.size() && FSections.size() < 3; ++i) {
    if (i < AMask.size()) {
      const QChar c = AMask[i];
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == u'"' || c == u'\'') {
        quote = c;
        continue;
      }
      if (c != u';') continue;
    }
    FSections.push_back(ReadSection(AMask.mid(start, i - start)));
    start = i + 1;
  }
}

TSFloatMask::Section TSFloatMask::ReadSection(QStringView AText) {
  Section s;
  s.Blank = AText.isEmpty();
  bool afterPoint = false;
  auto literal = [&s](QStringView text) {
    if (!s.Elements.empty() && s.Elements.back().Kind == Element::Literal)
      s.Elements.back().Text += text;
    else
      s.Elements.push_back({Element::Literal, false, text.toString()});
  };
  for (int i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    if (c == u'"' || c == u'\'') {
      const int close = AText.indexOf(c, i + 1);
      const int end = close < 0 ? AText.size() : close;
      literal(AText.mid(i + 1, end - i - 1));
      i = end;
    } else if (c == u'0' || c == u'#') {
      const bool zero = c == u'0';
      if (afterPoint) {
        if (zero) s.LastDecimalZero = s.Decimals;
        ++s.Decimals;
      } else {
        if (zero && s.FirstIntegerZero < 0) s.FirstIntegerZero = s.IntegerDigits;
        ++s.IntegerDigits;
      }
      s.Elements.push_back({Element::Digit, zero, {}});
    } else if (c == u'.') {
      if (!afterPoint) s.Elements.push_back({Element::DecimalPoint, false, {}});
      afterPoint = true;  // a second point means nothing
    } else if (c == u',') {
      s.Grouping = true;
    } else {
      literal(AText.mid(i, 1));
    }
  }
  return s;
}

QString TSFloatMask::Format(double AValue, const TFormatSettings& ASettings) const {
  QString result;
  Format(result, AValue, ASettings);
  return result;
}

void TSFloatMask::Format(QString& AResult, double AValue, const TFormatSettings& ASettings) const {
  AResult.resize(0);  // keeps the buffer for the next number
  if (std::isnan(AValue)) {
    AResult += QLatin1String("NAN");
    return;
  }
  if (std::isinf(AValue)) {
    AResult += AValue < 0 ? QLatin1String("-INF") : QLatin1String("INF");
    return;
  }
  if (FSections.empty()) {
    FormatGeneral(AResult, AValue, ASettings);
    return;
  }
  auto usable = [this](int AIndex) { return AIndex < static_cast<int>(FSections.size()) && !FSections[AIndex].Blank; };
  int index = AValue < 0 && usable(1) ? 1 : 0;
  char digits[16];
  int exponent = 0;
  int count = AValue == 0 ? 0 : DecimalDigits(AValue, FSections[index].Decimals, digits, exponent);
  if (count == 0) {
    // Zero, or a value that rounds to zero: the zero section when there is one, no sign.
    index = usable(2) ? 2 : 0;
    FormatSection(AResult, FSections[index], false, digits, 0, 0, ASettings);
    return;
  }
  FormatSection(AResult, FSections[index], AValue < 0 && index == 0, digits, count, exponent, ASettings);
}

void TSFloatMask::FormatSection(QString& AResult, const Section& ASection, bool ANegativeSign, const char* ADigits,
                                int ADigitCount, int AExponent, const TFormatSettings& ASettings) const {
  if (ANegativeSign) AResult += u'-';
  // Integer digits of the number: positions AExponent-1 .. 0 (counted from the point).
  const int integerCount = ADigitCount > 0 && AExponent > 0 ? AExponent : 0;
  auto digitAt = [&](int AIndex) -> QChar {  // AIndex: 0 is the first digit of the number's integer part
    return AIndex >= 0 && AIndex < ADigitCount ? QLatin1Char(ADigits[AIndex]) : QLatin1Char('0');
  };
  // Decimal digits: the j-th decimal is digit index AExponent + j of the digit string.
  auto decimalAt = [&](int j) -> QChar {
    const int k = AExponent + j;
    return k >= 0 && k < ADigitCount ? QLatin1Char(ADigits[k]) : QLatin1Char('0');
  };
  int lastSignificantDecimal = -1;  // the last decimal that is not 0
  for (int j = 0; j < ASection.Decimals; ++j)
    if (decimalAt(j) != u'0') lastSignificantDecimal = j;
  const int decimalsWritten = std::max(lastSignificantDecimal, ASection.LastDecimalZero) + 1;

  auto writeIntegerDigit = [&](int APosition, QChar ADigit) {  // APosition: 1 for the units
    AResult += ADigit;
    if (ASection.Grouping && APosition > 1 && (APosition - 1) % 3 == 0) AResult += ASettings.ThousandSeparator;
  };
  auto writeExcess = [&](int APlaceholders) {
    for (int p = integerCount; p > APlaceholders; --p) writeIntegerDigit(p, digitAt(integerCount - p));
  };

  int integerSeen = 0;
  int decimalSeen = 0;
  bool excessWritten = false;
  for (const Element& e : ASection.Elements) {
    switch (e.Kind) {
      case Element::Literal:
        AResult += e.Text;
        break;
      case Element::DecimalPoint:
        if (!excessWritten) {  // a mask without integer placeholders still shows the integer part
          writeExcess(0);
          excessWritten = true;
        }
        if (decimalsWritten > 0) AResult += ASettings.DecimalSeparator;
        break;
      case Element::Digit:
        if (integerSeen < ASection.IntegerDigits) {
          if (!excessWritten) {
            writeExcess(ASection.IntegerDigits);
            excessWritten = true;
          }
          const int position = ASection.IntegerDigits - integerSeen;  // 1 for the units
          const bool forced = ASection.FirstIntegerZero >= 0 && integerSeen >= ASection.FirstIntegerZero;
          if (position <= integerCount)
            writeIntegerDigit(position, digitAt(integerCount - position));
          else if (forced)
            writeIntegerDigit(position, QLatin1Char('0'));
          ++integerSeen;
        } else {
          if (!excessWritten) {
            writeExcess(0);
            excessWritten = true;
          }
          if (decimalSeen < decimalsWritten) AResult += decimalAt(decimalSeen);
          ++decimalSeen;
        }
        break;
    }
  }
}

QString FormatFloat(QStringView AMask, double AValue, const TFormatSettings& ASettings) {
  return TSFloatMask(AMask).Format(AValue, ASettings);
}
