// Value and text conversions that never look at the machine's locale.
#include "foundation/textconvert.h"

#include <charconv>
#include <cmath>
#include <string>

#include "foundation/periodcalendar.h"

// Converts numbers and date-times to and from text using only the format settings passed in.
// Numbers go through std::to_chars and std::from_chars, with the decimal separator swapped on the
// way. Date-times are split at the first blank and handed to TryDate and TryTime, which both
// collect digits with ReadNumber and check ranges before encoding. The Try functions return false
// for text they do not accept, and set the caller's value only on success.
QString FloatToStr(double AValue, const TFormatSettings& AFormatSettings) {
  if (std::isnan(AValue)) return QStringLiteral("NAN");
  if (std::isinf(AValue)) return AValue > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
  // Ample for 15 significant digits with sign, point and exponent, so the conversion cannot run
  // out of room.
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof buffer, AValue, std::chars_format::general, 15);
  const std::string_view text(buffer, static_cast<std::size_t>(r.ptr - buffer));
  QString result;
  result.reserve(static_cast<qsizetype>(text.size()));
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '.') {
      result += AFormatSettings.DecimalSeparator;
    } else if (c == 'e') {
      // "e+20" becomes "E20" and "e-05" "E-5".
      result += u'E';
      std::size_t j = i + 1;
      if (text[j] == '-') result += u'-';
      if (text[j] == '-' || text[j] == '+') ++j;
      while (j + 1 < text.size() && text[j] == '0') ++j;
      for (; j < text.size(); ++j) result += QLatin1Char(text[j]);
      // The inner loop has already copied the rest of the exponent.
      break;
    } else {
      result += QLatin1Char(c);
    }
  }
  return result;
}

bool TryStrToFloat(QStringView AText, double& AValue, const TFormatSettings& AFormatSettings) {
  const QStringView text = AText.trimmed();
  std::string plain;
  plain.reserve(static_cast<std::size_t>(text.size()));
  // The scan checks the layout and builds a copy with '.' and 'e' for from_chars; these flags
  // record which parts have appeared.
  bool digits = false, separator = false, exponent = false, exponentDigits = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c >= u'0' && c <= u'9') {
      plain += static_cast<char>(c.unicode());
      (exponent ? exponentDigits : digits) = true;
    } else if ((c == u'+' || c == u'-') && (i == 0 || (exponent && (text[i - 1] == u'e' || text[i - 1] == u'E')))) {
      // A plus is accepted but not copied, because from_chars rejects a leading one.
      if (c == u'-') plain += '-';
    } else if (c == AFormatSettings.DecimalSeparator && !separator && !exponent) {
      plain += '.';
      separator = true;
    } else if ((c == u'e' || c == u'E') && digits && !exponent) {
      plain += 'e';
      exponent = true;
    } else {
      return false;
    }
  }
  // Refuses "." and "1E", while "5." and ".5" pass.
  if (!digits || (exponent && !exponentDigits)) return false;
  double value = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // A number outside the range of double, such as "1E999", fails here through the error code.
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size()) return false;
  AValue = value;
  return true;
}

bool TryStrToInt(QStringView AText, qint32& AValue) {
  const QStringView text = AText.trimmed();
  qsizetype i = 0;
  const bool negative = !text.isEmpty() && text[0] == u'-';
  if (!text.isEmpty() && (text[0] == u'-' || text[0] == u'+')) ++i;
  // Empty text and a lone sign end here.
  if (i == text.size()) return false;
  qint64 value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < u'0' || text[i] > u'9') return false;
    value = value * 10 + (text[i].unicode() - u'0');
    // The bound is one above the largest qint32, so that the digits of -2147483648 pass; the
    // unsigned 2147483648 is refused after the sign is applied. Testing at each digit also keeps
    // the qint64 from overflowing.
    if (value > 2147483648LL) return false;
  }
  if (negative) value = -value;
  if (value > 2147483647LL) return false;
  AValue = static_cast<qint32>(value);
  return true;
}

namespace {

// Reads an unsigned number at APos; false when there is none.
bool ReadNumber(QStringView AText, qsizetype& APos, int& AValue, int& ADigits) {
  AValue = 0;
  ADigits = 0;
  // Nine digits always fit an int. A tenth stays unread and makes the caller's next check fail.
  while (APos < AText.size() && AText[APos] >= u'0' && AText[APos] <= u'9' && ADigits < 9) {
    AValue = AValue * 10 + (AText[APos++].unicode() - u'0');
    ++ADigits;
  }
  return ADigits > 0;
}

bool TryDate(QStringView AText, const TFormatSettings& fs, int& ADay) {
  // The order of day, month and year is the order of their letters in the short date format.
  int order[3] = {0, 1, 2};  // positions of d, m, y
  {
    int next = 0;
    bool seen[3] = {false, false, false};
    for (QChar c : fs.ShortDateFormat) {
      const char16_t l = c.toLower().unicode();
      const int k = l == u'd' ? 0 : l == u'm' ? 1 : l == u'y' ? 2 : -1;
      if (k >= 0 && !seen[k]) {
        seen[k] = true;
        // Only the first occurrence of a letter counts: "yyyy-mm-dd" gives y 0, m 1 and d 2, so
        // order becomes {2, 1, 0}.
        order[k] = next++;
      }
    }
    // A format lacking one of the letters falls back to day, month, year.
    if (next != 3) order[0] = 0, order[1] = 1, order[2] = 2;
  }
  int parts[3] = {0, 0, 0}, digits[3] = {0, 0, 0};
  qsizetype pos = 0;
  const QChar separator = fs.DateSeparator.isNull() ? QChar(u'/') : fs.DateSeparator;
  for (int k = 0; k < 3; ++k) {
    if (k > 0) {
      if (pos >= AText.size() || AText[pos] != separator) return false;
      ++pos;
    }
    if (!ReadNumber(AText, pos, parts[k], digits[k])) return false;
  }
  if (pos != AText.size()) return false;
  int year = parts[order[2]];
  // The count of digits decides, not the value: "50" becomes 2050 and "51" 1951, but "0050" stays
  // year 50.
  if (digits[order[2]] <= 2) year += year < 51 ? 2000 : 1900;
  const int month = parts[order[1]], day = parts[order[0]];
  // The month is checked before DaysInMonth is called with it.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > ulmaro::calendar::DaysInMonth(year, month))
    return false;
  ADay = ulmaro::calendar::DayNumber(year, month, day);
  return true;
}

bool TryTime(QStringView AText, const TFormatSettings& fs, double& ATime) {
  QStringView text = AText;
  int pm = -1;  // -1 no AM/PM word, 0 AM, 1 PM
  const struct {
    QString Word;
    int Value;
  } words[] = {{fs.TimeAMString, 0}, {fs.TimePMString, 1}, {QStringLiteral("AM"), 0}, {QStringLiteral("PM"), 1}};
  // The words of the settings are tried before the English ones. Empty words are passed over,
  // since any text ends with an empty string.
  for (const auto& w : words)
    if (!w.Word.isEmpty() && text.endsWith(w.Word, Qt::CaseInsensitive)) {
      pm = w.Value;
      text = text.chopped(w.Word.size()).trimmed();
      break;
    }
  const QChar separator = fs.TimeSeparator.isNull() ? QChar(u':') : fs.TimeSeparator;
  int v[3] = {0, 0, 0}, ms = 0, n = 0, d = 0;
  qsizetype pos = 0;
  for (int k = 0; k < 3 && pos <= text.size(); ++k) {
    if (k > 0) {
      // Ends the loop after fewer than three numbers, as in "10:30"; n keeps how many were read.
      if (pos >= text.size() || text[pos] != separator) break;
      ++pos;
    }
    if (!ReadNumber(text, pos, v[k], d)) return false;
    n = k + 1;
  }
  if (n >= 3 && pos < text.size() && (text[pos] == u'.' || text[pos] == fs.DecimalSeparator)) {
    ++pos;
    // The digits are a fraction of a second, so they are padded to three: ".5" reads 5 with d = 1,
    // then grows to 50 and 500.
    if (!ReadNumber(text, pos, ms, d) || d > 3) return false;
    while (d++ < 3) ms *= 10;
  }
  // A lone number is no time, and nothing may follow the last part.
  if (n < 2 || pos != text.size()) return false;
  int hour = v[0];
  if (pm >= 0) {
    if (hour < 1 || hour > 12) return false;
    // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
    hour = hour % 12 + (pm == 1 ? 12 : 0);
  }
  if (hour > 23 || v[1] > 59 || v[2] > 59) return false;
  ATime = EncodeTime(hour, v[1], v[2], ms);
  return true;
}

}  // namespace

bool TryStrToDateTime(QStringView AText, TDateTime& AValue, const TFormatSettings& AFormatSettings) {
  const QStringView text = AText.trimmed();
  if (text.isEmpty()) return false;
  const qsizetype blank = text.indexOf(u' ');
  int day = 0;
  double time = 0;
  if (blank < 0) {
    // The date is tried first, which decides for texts that fit both forms when the two separators
    // are the same.
    if (TryDate(text, AFormatSettings, day)) {
      AValue = day;
      return true;
    }
    if (!TryTime(text, AFormatSettings, time)) return false;
    AValue = time;
    return true;
  }
  // For "10:30 PM" the part before the blank is no date, so the whole text is tried as a time.
  if (!TryDate(text.left(blank), AFormatSettings, day)) {
    // A time with its AM/PM word after a blank.
    if (!TryTime(text, AFormatSettings, time)) return false;
    AValue = time;
    return true;
  }
  // Trimming allows several blanks between date and time.
  if (!TryTime(text.mid(blank + 1).trimmed(), AFormatSettings, time)) return false;
  AValue = ulmaro::calendar::Combine(day, time);
  return true;
}
