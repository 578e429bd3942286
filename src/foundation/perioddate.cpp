// The period-aware formatter writes into a fixed buffer and reads names straight from the
// format settings, so that a text under 256 characters costs no allocation but its result.
#include "foundation/perioddate.h"

#include <QVarLengthArray>

#include "foundation/periodcalendar.h"

using namespace ulmaro::calendar;
using PS = TSPeriodScale;

namespace {

using TSBuffer = QVarLengthArray<char16_t, 256>;

// How a day or month name is written, chosen by AppendFormat from the case of the field's letters.
enum class TSNameCase { AsStored, Capitalized, Upper };

// Everything a field needs to know about the date, decoded once per call.
struct TSDateParts {
  TDateTime Date = 0;
  int Day = 0;
  TSCivilDate Civil;
  int Hour = 0, Minute = 0, Second = 0, MSec = 0;
  PS Scale = PS::psDay;
  bool Cyclic = false;
  int BeginMonth = 1;
  int BeginOfWeek = 1;
  // Borrowed from the caller of Format, which sets it before AppendFormat dereferences it; the
  // parts must not outlive that call.
  const TFormatSettings* Settings = nullptr;
};

// Plain ASCII lowering is enough to recognise fields, since every field letter is ASCII; other
// characters come back unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? c + 32 : c; }
bool IsLowerLetter(char16_t c) { return QChar(c).isLower(); }

// A format as read by one level of the formatter: lower-cased on the fly where the long
// date format asks for it, so no lower-cased copy is made.
struct TSFormatView {
  QStringView Text;
  bool Lowered = false;
  qsizetype size() const { return Text.size(); }
  // Lowering applies to every character read, so quoted text of a lowered format comes out in
  // lower case too.
  char16_t operator[](qsizetype i) const {
    const char16_t c = Text[i].unicode();
    return Lowered ? static_cast<char16_t>(QChar(c).toLower().unicode()) : c;
  }
  // True when the text at i starts with AWord, ignoring case (AWord is lower case).
  bool StartsWith(qsizetype i, std::u16string_view AWord) const {
    // A word that would run past the end is refused here, which keeps the indexing in the loop
    // inside the text.
    if (i + static_cast<qsizetype>(AWord.size()) > size()) return false;
    for (std::size_t k = 0; k < AWord.size(); ++k)
      if (Lower((*this)[i + static_cast<qsizetype>(k)]) != AWord[k]) return false;
    return true;
  }
};

void AppendText(TSBuffer& AOut, QStringView AText, TSNameCase ACase = TSNameCase::AsStored) {
  for (qsizetype i = 0; i < AText.size(); ++i) {
    const QChar c = AText[i];
    const bool upper = ACase == TSNameCase::Upper || (ACase == TSNameCase::Capitalized && i == 0);
    AOut.append(upper ? c.toUpper().unicode() : c.unicode());
  }
}

// Digits are produced from the last to the first and then written backwards. ADigits is a minimum,
// never a limit: 7 with 2 digits gives "07", 2024 with 2 digits gives "2024". The minus sign is
// not counted among the digits.
void AppendNumber(TSBuffer& AOut, int AValue, int ADigits) {
  char16_t digits[12];
  int n = 0;
  // Negating in unsigned arithmetic keeps the lowest int from overflowing.
  unsigned v = AValue < 0 ? 0u - static_cast<unsigned>(AValue) : static_cast<unsigned>(AValue);
  // The body runs once even for zero, so 0 still yields a digit.
  do {
    digits[n++] = static_cast<char16_t>(u'0' + v % 10);
    v /= 10;
  } while (v != 0);
  if (AValue < 0) AOut.append(u'-');
  for (int k = n; k < ADigits; ++k) AOut.append(u'0');
  while (n > 0) AOut.append(digits[--n]);
}

// Which fields a cyclic scale prints: those of its position, never those of the time line.
bool CyclicPrints(const TSDateParts& p, char16_t AField, int ACount) {
  // Linear scales print every field. For a cyclic scale AppendFormat skips a refused field but
  // still writes the separators and literal text around it: "dd/mm/yyyy" with psDayOfTheYear gives
  // "05/03/" for 5 March.
  if (!p.Cyclic) return true;
  const PS s = p.Scale;
  const bool monthScale = s == PS::psDayOfTheYear || s == PS::ps10DaysOfTheYear || s == PS::ps15DaysOfTheYear ||
                          s == PS::psMonthOfTheYear || s == PS::ps2MonthsOfTheYear || s == PS::ps3MonthsOfTheYear ||
                          s == PS::ps4MonthsOfTheYear || s == PS::ps6MonthsOfTheYear;
  switch (AField) {
    case u'd':
      if (ACount <= 2) return s != PS::psWeekOfTheMonth && s != PS::psWeekOfTheYear;
      if (ACount <= 4) return s == PS::psDayOfTheWeek;
      return false;
    case u'm': return monthScale;
    case u'x': return s == PS::psDayOfTheYear;
    case u'b': case u'q': case u'r': case u'u': case u'v': case u'f': case u'o': case u'p':
    case u'/': case u':': return true;
    default: return false;
  }
}

// True when an AM/PM field follows an hour field before the next hour field: such hours
// are written on the 12-hour clock.
bool Uses12HourClock(const TSFormatView& f, qsizetype AFrom) {
  // Quoted text is skipped, so an "a" or "h" inside it decides nothing. Outside quotes the first
  // "a" or "h" settles the answer: in "hh:nn am/pm" the hour 15 becomes "03", while in "hh hh
  // am/pm" only the second hour field uses the 12-hour clock.
  bool quoted = false;
  char16_t quote = 0;
  for (qsizetype i = AFrom; i < f.size(); ++i) {
    const char16_t c = f[i];
    if (quoted) {
      if (c == quote) quoted = false;
      continue;
    }
    if (c == u'"' || c == u'\'') {
      quoted = true;
      quote = c;
    } else if (Lower(c) == u'a') {
      return f.StartsWith(i, u"am/pm") || f.StartsWith(i, u"a/p") || f.StartsWith(i, u"ampm");
    } else if (Lower(c) == u'h') {
      return false;
    }
  }
  return false;
}

// Two digits or fewer keep the year within its century, so 2005 gives 5 and the caller pads it to
// "05"; longer runs keep the whole year.
int YearDigits(int AYear, int ACount) { return ACount <= 2 ? AYear % 100 : AYear; }

// Declared ahead because AppendFormat and AppendExpansion call each other.
void AppendFormat(TSBuffer& AOut, const TSDateParts& p, const TSFormatView& f, int ALevel);

// Fields that stand for whole formats of the settings expand twice at most.
void AppendExpansion(TSBuffer& AOut, const TSDateParts& p, QStringView AFormat, bool ALowered, int ALevel) {
  // Format starts at level 0, so fields of levels 0 and 1 expand and those of level 2 write
  // nothing. Without this stop, a ShortDateFormat that itself contains "ddddd" or "c" would
  // recurse without end.
  if (ALevel >= 2) return;
  AppendFormat(AOut, p, TSFormatView{AFormat, ALowered}, ALevel + 1);
}

// Reads the format once from left to right: quoted text, separators, the forms beginning with "a",
// then runs of one field letter. Each branch must move i forward, or the loop would not end.
void AppendFormat(TSBuffer& AOut, const TSDateParts& p, const TSFormatView& f, int ALevel) {
  const TFormatSettings& fs = *p.Settings;
  // Separators, quoted text and literals leave this untouched, which lets "mm" in "hh:mm" still
  // see the hour before it.
  char16_t lastField = 0;
  qsizetype i = 0;
  while (i < f.size()) {
    const char16_t ch = f[i];
    if (ch == u'"' || ch == u'\'') {
      // An unclosed quote copies everything up to the end; i then lies past the size and the loop
      // stops.
      qsizetype j = i + 1;
      while (j < f.size() && f[j] != ch) AOut.append(f[j++]);
      i = j + 1;
      continue;
    }
    if (ch == u'/' || ch == u':') {
      // A null separator in the settings writes nothing in its place.
      const QChar sep = ch == u'/' ? fs.DateSeparator : fs.TimeSeparator;
      if (!sep.isNull()) AOut.append(sep.unicode());
      ++i;
      continue;
    }
    char16_t field = Lower(ch);
    if (field == u'a') {
      // The AM/PM forms and the day-name runs; any other "a" is text.
      int length = 0;
      if (f.StartsWith(i, u"am/pm")) {
        length = 5;
        if (!p.Cyclic) {
          // The letters are copied from the format itself, so they keep its case: in "AM/PM" the
          // "PM" begins 3 characters on, and "am/pm" gives "pm" for the same hour.
          const qsizetype from = p.Hour < 12 ? i : i + 3;
          AOut.append(f[from]);
          AOut.append(f[from + 1]);
        }
      } else if (f.StartsWith(i, u"a/p")) {
        length = 3;
        if (!p.Cyclic) AOut.append(f[p.Hour < 12 ? i : i + 2]);
      } else if (f.StartsWith(i, u"ampm")) {
        length = 4;
        if (!p.Cyclic) AppendText(AOut, p.Hour < 12 ? fs.TimeAMString : fs.TimePMString);
      } else if (f.StartsWith(i, u"aaaa") || f.StartsWith(i, u"aaa")) {
        length = f.StartsWith(i, u"aaaa") ? 4 : 3;
        // The name arrays start with Sunday: ISO weekday 7 becomes index 0, and Monday to Saturday
        // stay 1 to 6.
        const int index = IsoWeekday(p.Day) % 7;
        if (!p.Cyclic) AppendText(AOut, length == 4 ? fs.LongDayNames[index] : fs.ShortDayNames[index]);
      } else {
        AOut.append(ch);
        ++i;
        continue;
      }
      // This also ends the effect of an hour field: in "hh am/pm mm" the "mm" is the month, not
      // the minutes.
      lastField = u'a';
      i += length;
      continue;
    }
    static constexpr std::u16string_view fieldLetters = u"cdmyhnsztgebqruvfwopjkx";
    if (fieldLetters.find(field) == std::u16string_view::npos) {
      AOut.append(ch);
      ++i;
      continue;
    }
    // The run ignores case, so "Mmmm" is one field of four letters.
    qsizetype end = i + 1;
    while (end < f.size() && Lower(f[end]) == field) ++end;
    const int count = static_cast<int>(end - i);
    // The case of names: all capitals, a capital first letter, or as the locale stores them;
    // a lower-case letter right after the run counts as one of its letters.
    bool lowerAfterFirst = end < f.size() && IsLowerLetter(f[end]);
    for (qsizetype k = i + 1; k < end; ++k) lowerAfterFirst = lowerAfterFirst || IsLowerLetter(f[k]);
    // With "marzo" stored, "mmmm" gives "marzo", "Mmmm" gives "Marzo", and "MMMM" before a space
    // gives "MARZO". A lowered format has no capitals left, so its names come out as stored.
    const TSNameCase nameCase = !lowerAfterFirst ? TSNameCase::Upper
                                : QChar(f[i]).isUpper() ? TSNameCase::Capitalized
                                                        : TSNameCase::AsStored;
    // Done before CyclicPrints, so that a cyclic scale judges the field as minutes and drops it
    // instead of printing it as a month. In "hh:mm:mm" the second "mm" follows "n" and is the
    // month.
    if (field == u'm' && lastField == u'h') field = u'n';
    // With a year beginning in January the fiscal and calendar years coincide; left as "k", the
    // field would print the following year.
    if ((field == u'j' || field == u'k') && p.BeginMonth == 1) field = u'y';
    // Kept because lastField already holds the current field, while the year field needs to know
    // which week field came before it.
    const char16_t previousField = lastField;
    lastField = field;
    const qsizetype next = end;
    if (!CyclicPrints(p, field, count)) {
      i = next;
      continue;
    }
    switch (field) {
      case u'c':
        AppendExpansion(AOut, p, fs.ShortDateFormat, f.Lowered, ALevel);
        // Midnight prints the date alone; milliseconds are not considered.
        if (p.Hour != 0 || p.Minute != 0 || p.Second != 0) {
          AOut.append(u' ');
          AppendExpansion(AOut, p, fs.LongTimeFormat, f.Lowered, ALevel);
        }
        break;
      case u'd':
        if (count <= 2) {
          // For psDayOfTheWeek the number is the position in the week, not the day of the month:
          // with weeks beginning on Sunday (7), a Wednesday (3) gives (3 - 7 + 7) % 7 + 1 = 4.
          const int value = p.Scale == PS::psDayOfTheWeek ? (IsoWeekday(p.Day) - p.BeginOfWeek + 7) % 7 + 1 : p.Civil.Day;
          AppendNumber(AOut, value, count);
        } else if (count <= 4) {
          const int index = IsoWeekday(p.Day) % 7;
          AppendText(AOut, count == 3 ? fs.ShortDayNames[index] : fs.LongDayNames[index], nameCase);
        } else if (count == 5) {
          AppendExpansion(AOut, p, fs.ShortDateFormat, f.Lowered, ALevel);
        } else {
          // Lower-cased first, so that the names come out as the locale stores them.
          AppendExpansion(AOut, p, fs.LongDateFormat, true, ALevel);
        }
        break;
      case u'm':
        if (count <= 2) AppendNumber(AOut, p.Civil.Month, count);
        else AppendText(AOut, count == 3 ? fs.ShortMonthNames[p.Civil.Month - 1] : fs.LongMonthNames[p.Civil.Month - 1], nameCase);
        break;
      case u'y': {
        int year = p.Civil.Year;
        // After an ISO week the year must be that of the week, or the two would not match: 30
        // December 2024 lies in week 1 of 2025, so "ww/yyyy" gives "01/2025".
        if (previousField == u'w') {
          int week = 0;
          IsoWeek(p.Day, week, year);
        } else if (previousField == u'p') {
          // The year of the fourth day of the week that holds the date.
          year = CivilDate(DayOf(FirstDateOfPeriod(p.Day, PS::psWeek, 1, p.BeginOfWeek)) + 3).Year;
        }
        AppendNumber(AOut, YearDigits(year, count), count <= 2 ? 2 : 4);
        break;
      }
      case u'j':
      case u'k': {
        // The fiscal year is found from its first day. With begin month 7, a date in March 2024
        // belongs to the year begun on 1 July 2023, so "j" gives 2023 and "k" gives 2024.
        const int start = CivilDate(DayOf(FirstDateOfPeriod(p.Day, PS::ps12Months, p.BeginMonth, 1))).Year;
        const int year = field == u'j' ? start : start + 1;
        AppendNumber(AOut, YearDigits(year, count), count <= 2 ? 2 : 4);
        break;
      }
      case u'h': {
        int hour = p.Hour;
        // On the 12-hour clock 0 becomes 12, 12 stays and 13 becomes 1. The search starts after
        // the run, so this hour field does not stop it.
        if (Uses12HourClock(f, end)) {
          if (hour == 0) hour = 12;
          else if (hour > 12) hour -= 12;
        }
        AppendNumber(AOut, hour, std::min(count, 2));
        break;
      }
      case u'n': AppendNumber(AOut, p.Minute, std::min(count, 2)); break;
      case u's': AppendNumber(AOut, p.Second, std::min(count, 2)); break;
      case u'z': AppendNumber(AOut, p.MSec, std::min(count, 3)); break;
      case u't': AppendExpansion(AOut, p, count == 1 ? fs.ShortTimeFormat : fs.LongTimeFormat, f.Lowered, ALevel); break;
      case u'g': break;  // none of the locales of the table has an alternative calendar
      case u'e': AppendNumber(AOut, p.Civil.Year, count == 1 ? 1 : 2); break;
      case u'b': AppendNumber(AOut, PeriodOfTheYear(p.Civil.Month, 2, p.BeginMonth), 1); break;
      // With begin month 4, March counts as month 15: (15 - 4) / 3 + 1 = 4, the last quarter of
      // the fiscal year.
      case u'q': AppendNumber(AOut, PeriodOfTheYear(p.Civil.Month, 3, p.BeginMonth), 1); break;
      case u'r': AppendNumber(AOut, PeriodOfTheYear(p.Civil.Month, 4, p.BeginMonth), 1); break;
      case u'u': AppendNumber(AOut, PeriodOfTheYear(p.Civil.Month, 6, p.BeginMonth), 1); break;
      case u'v': AppendNumber(AOut, p.Civil.Day <= 10 ? 1 : p.Civil.Day <= 20 ? 2 : 3, 1); break;
      case u'f': AppendNumber(AOut, p.Civil.Day <= 15 ? 1 : 2, 1); break;
      case u'w': {
        int week = 0, year = 0;
        // ISO weeks begin on Monday whatever BeginOfWeek says, unlike the "o" and "p" fields.
        IsoWeek(p.Day, week, year);
        AppendNumber(AOut, week, std::min(count, 2));
        break;
      }
      // Cyclic scales hand over reference dates, which need the plain numbering: 9 January gives
      // (8 + 6) / 7 = 2. 1 January gives 0, the position of a week with fewer than four days in
      // the month.
      case u'o': AppendNumber(AOut, GetWeekOfTheMonth(p.Day, p.Cyclic, p.BeginMonth, p.BeginOfWeek), std::min(count, 2)); break;
      case u'p': {
        // Positions of the week of the year count from 1 January whatever the begin month.
        const int beginMonth = p.Scale == PS::psWeekOfTheYear ? 1 : p.BeginMonth;
        AppendNumber(AOut, GetWeekOfTheYear(p.Day, p.Cyclic, beginMonth, p.BeginOfWeek), std::min(count, 2));
        break;
      }
      // 1 January is day 1 and 1 February day 32, written "032" by longer runs. Reference years
      // are leap years, so there 1 March is day 61.
      case u'x': AppendNumber(AOut, p.Day - DayNumber(p.Civil.Year, 1, 1) + 1, count == 1 ? 1 : 3); break;
    }
    i = next;
  }
}

void Format(TSBuffer& AOut, QStringView AFormat, TDateTime ADate, PS AScale, int ABeginMonth, int ABeginOfWeek,
            const TFormatSettings& AFormatSettings) {
  // Null and out-of-range dates leave the buffer empty, so callers get an empty text. The check
  // comes before CivilDate, whose month and year the fields use without further tests.
  if (IsNullDateTime(ADate) || !IsValidDayNumber(ADate)) return;
  TSDateParts p;
  p.Date = ADate;
  p.Day = DayOf(ADate);
  p.Civil = CivilDate(p.Day);
  DecodeTime(ADate, p.Hour, p.Minute, p.Second, p.MSec);
  p.Scale = AScale;
  p.Cyclic = IsAbstractPeriodScale(AScale);
  // Checked once here because the fields use both values directly, for instance in the weekday
  // position.
  p.BeginMonth = ABeginMonth >= 1 && ABeginMonth <= 12 ? ABeginMonth : 1;
  p.BeginOfWeek = ABeginOfWeek >= 1 && ABeginOfWeek <= 7 ? ABeginOfWeek : 1;
  p.Settings = &AFormatSettings;
  // An empty format acts as the "c" field: the short date, with the time unless it is midnight.
  AppendFormat(AOut, p, TSFormatView{AFormat.isEmpty() ? QStringView(u"C") : AFormat, false}, 0);
}

QString UpperFirst(QString AText) {
  if (!AText.isEmpty()) AText[0] = AText[0].toUpper();
  return AText;
}

}  // namespace

QString FormatPeriodDate(QStringView AFormat, TDateTime ADate, TSPeriodScale AScale, int ABeginMonth,
                         int ABeginOfWeek, const TFormatSettings& AFormatSettings) {
  TSBuffer out;
  Format(out, AFormat, ADate, AScale, ABeginMonth, ABeginOfWeek, AFormatSettings);
  // The cast relies on QChar having the layout of char16_t. The characters are copied, since the
  // buffer ends with this call.
  return QString(reinterpret_cast<const QChar*>(out.constData()), out.size());
}

// Fills a string the caller already owns, so its storage can be reused from call to call. AResult
// is touched only after formatting has finished, so AFormat may be a view of its old text.
void FormatPeriodDate(QString& AResult, QStringView AFormat, TDateTime ADate, TSPeriodScale AScale, int ABeginMonth,
                      int ABeginOfWeek, const TFormatSettings& AFormatSettings) {
  TSBuffer out;
  Format(out, AFormat, ADate, AScale, ABeginMonth, ABeginOfWeek, AFormatSettings);
  AResult.resize(out.size());
  if (!out.isEmpty()) std::copy(out.cbegin(), out.cend(), reinterpret_cast<char16_t*>(AResult.data()));
}

QString FormatTimeRange(QStringView AFormat, const TSTimeRange& ATimeRange, TSPeriodScale AScale, int ABeginMonth,
                        int ABeginOfWeek, const TFormatSettings& AFormatSettings) {
  const TDateTime ABegin = ATimeRange.BeginDateTime, AEnd = ATimeRange.EndDateTime;
  if (IsNullDateTime(ABegin) || IsNullDateTime(AEnd)) return QStringLiteral("Non disponibile");
  const QString begin = FormatPeriodDate(AFormat, ABegin, AScale, ABeginMonth, ABeginOfWeek, AFormatSettings);
  // Equal bounds spare the second formatting.
  const QString end = ABegin == AEnd ? begin
                                     : FormatPeriodDate(AFormat, AEnd, AScale, ABeginMonth, ABeginOfWeek, AFormatSettings);
  // The texts are compared, not the dates: 1 to 31 March 2024 with "mmmm yyyy" gives one month
  // name and year instead of the same text twice.
  if (begin == end) return UpperFirst(begin);
  return UpperFirst(begin) + QStringLiteral(" - ") + UpperFirst(end);
}

QString GetLongDateTimeFormat(const TFormatSettings& AFormatSettings) {
  // Lowering the letters makes FormatPeriodDate write names as the locale stores them; quoted text
  // in the formats is lowered as well.
  return (AFormatSettings.LongDateFormat + u' ' + AFormatSettings.LongTimeFormat).toLower();
}

QString GetShortDateTimeFormat(const TFormatSettings& AFormatSettings, bool ALongTime) {
  return AFormatSettings.ShortDateFormat + u' ' +
         (ALongTime ? AFormatSettings.LongTimeFormat : AFormatSettings.ShortTimeFormat);
}

namespace {

// The fields a text may give, each -1 until read.
struct TSParsedFields {
  // Zero cannot mark a missing field, because hour, minute and second 0 are real values.
  int Day = -1, Month = -1, Hour = -1, Minute = -1, Second = -1, Week = -1, DayOfYear = -1;
  int Bimester = -1, Quarter = -1, FourMonths = -1, Semester = -1, Decade = -1, Half = -1;
  int Year = -1, FiscalStart = -1, FiscalEnd = -1;
};

// There is no overflow check: callers pass at most four characters. An empty text reads as 0, and
// after a failure AValue holds only the digits read so far.
bool ReadDigits(QStringView AText, int& AValue) {
  AValue = 0;
  for (QChar c : AText) {
    if (c < u'0' || c > u'9') return false;
    AValue = AValue * 10 + (c.unicode() - u'0');
  }
  return true;
}

// Matches text and format side by side with fixed field widths, so "05/03/2024" fits "dd/mm/yyyy"
// but "5/3/2024" does not. Values are stored without a range check, which is left to the caller; a
// field given twice keeps its last value.
bool ReadFields(QStringView AText, QStringView AFormat, TSParsedFields& AFields) {
  static constexpr std::u16string_view letters = u"dmhnswxbqruvfyjk";
  qsizetype pos = 0;
  char16_t lastField = 0;
  qsizetype i = 0;
  while (i < AFormat.size()) {
    char16_t field = Lower(AFormat[i].unicode());
    if (letters.find(field) == std::u16string_view::npos) {
      // Any other character of the format stands for one character of the text.
      if (++pos > AText.size()) return false;
      ++i;
      continue;
    }
    qsizetype end = i + 1;
    while (end < AFormat.size() && Lower(AFormat[end].unicode()) == field) ++end;
    const qsizetype count = end - i;
    // The same rule as in AppendFormat, so "hh:mm" reads minutes just as it writes them.
    if (field == u'm' && lastField == u'h') field = u'n';
    lastField = field;
    const bool year = field == u'y' || field == u'j' || field == u'k';
    const qsizetype wanted = field == u'x' ? 3 : std::u16string_view(u"bqruvf").find(field) != std::u16string_view::npos ? 1 : 2;
    if (year ? count != 2 && count != 4 : count != wanted) return false;
    if (pos + count > AText.size()) return false;
    int value = 0;
    if (!ReadDigits(AText.mid(pos, count), value)) return false;
    // Two-digit years span 1951 to 2050: 50 gives 2050 and 51 gives 1951.
    if (year && count == 2) value += value < 51 ? 2000 : 1900;
    // Every letter in the list above needs a case below, since the pointer is dereferenced without
    // a test.
    int* target = nullptr;
    switch (field) {
      case u'd': target = &AFields.Day; break;
      case u'm': target = &AFields.Month; break;
      case u'h': target = &AFields.Hour; break;
      case u'n': target = &AFields.Minute; break;
      case u's': target = &AFields.Second; break;
      case u'w': target = &AFields.Week; break;
      case u'x': target = &AFields.DayOfYear; break;
      case u'b': target = &AFields.Bimester; break;
      case u'q': target = &AFields.Quarter; break;
      case u'r': target = &AFields.FourMonths; break;
      case u'u': target = &AFields.Semester; break;
      case u'v': target = &AFields.Decade; break;
      case u'f': target = &AFields.Half; break;
      case u'y': target = &AFields.Year; break;
      case u'j': target = &AFields.FiscalStart; break;
      case u'k': target = &AFields.FiscalEnd; break;
    }
    *target = value;
    pos += count;
    i = end;
  }
  // Text left over is not the layout of the format.
  return pos == AText.size();
}

bool ValidDate(int AYear, int AMonth, int ADay) {
  // The month is tested before DaysInMonth, which uses it as an array index.
  return AYear >= 1 && AYear <= 9999 && AMonth >= 1 && AMonth <= 12 && ADay >= 1 && ADay <= DaysInMonth(AYear, AMonth);
}

}  // namespace

// The most precise field present decides the date: day, ten-day slot, half month, month, day of
// the year, week, longer period, then the year alone. ADate is written only on success.
bool TryStrToPeriodDate(TDateTime& ADate, QStringView AText, QStringView AFormat, int ABeginMonth) {
  TSParsedFields f;
  if (!ReadFields(AText, AFormat, f)) return false;
  const int b = ABeginMonth >= 1 && ABeginMonth <= 12 ? ABeginMonth : 1;
  // Time fields the text does not give count as zero.
  const int hour = std::max(f.Hour, 0), minute = std::max(f.Minute, 0), second = std::max(f.Second, 0);
  if (hour > 23 || minute > 59 || second > 59) return false;

  // A calendar year names the year of every month; a fiscal year (the year in which it
  // begins) holds the months before the begin month in the following calendar year.
  const bool fiscal = f.Year < 0;
  // A calendar year wins over a fiscal one, and the starting year over the ending one. An ending
  // year of 2024 becomes the starting year 2023. A text without any year is refused.
  const int year = f.Year >= 0 ? f.Year : f.FiscalStart >= 0 ? f.FiscalStart : f.FiscalEnd >= 0 ? f.FiscalEnd - 1 : -1;
  if (year < 0) return false;
  // With begin month 7 and fiscal year 2023, March gives 2024 and September stays in 2023.
  auto yearOf = [&](int AMonth) { return fiscal && AMonth < b ? year + 1 : year; };

  int y = 0, m = 0, d = 0;
  // When the text has no month, m becomes -1 here and ValidDate refuses the date at the end.
  auto inMonth = [&](int ADay) {
    y = yearOf(f.Month);
    m = f.Month;
    d = ADay;
  };
  if (f.Day >= 0) {
    inMonth(f.Day);
  } else if (f.Decade >= 0) {
    if (f.Decade < 1 || f.Decade > 3) return false;
    // Slots 1, 2 and 3 begin on days 1, 11 and 21.
    inMonth(10 * f.Decade - 9);
  } else if (f.Half >= 0) {
    if (f.Half < 1 || f.Half > 2) return false;
    // The halves begin on days 1 and 16.
    inMonth(15 * f.Half - 14);
  } else if (f.Month >= 0) {
    inMonth(1);
  } else if (f.DayOfYear >= 0) {
    // The limit keeps the day inside its year: 366 is accepted for 2024 and refused for 2023,
    // where it would spill into January.
    if (year > 9999 || f.DayOfYear < 1 || f.DayOfYear > (IsLeapYear(year) ? 366 : 365)) return false;
    const TSCivilDate c = CivilDate(DayNumber(year, 1, 1) + f.DayOfYear - 1);
    y = c.Year, m = c.Month, d = c.Day;
  } else if (f.Week >= 0) {
    // ISO week 1 holds 4 January; the weeks of "w" texts are ISO weeks.
    if (year > 9999 || f.Week < 1 || f.Week > 53) return false;
    const int jan4 = DayNumber(year, 1, 4);
    // Steps back to the Monday of week 1, then on by whole weeks. 4 January 2024 is a Thursday, so
    // week 1 begins on 1 January and week 2 on 8 January.
    const int day = jan4 - (IsoWeekday(jan4) - 1) + 7 * (f.Week - 1);
    int week = 0, weekYear = 0;
    IsoWeek(day, week, weekYear);
    // For 2024, week 53 would begin on 30 December, which IsoWeek places in week 1 of 2025.
    if (week != f.Week) return false;  // week 53 of a year of 52 weeks
    const TSCivilDate c = CivilDate(day);
    y = c.Year, m = c.Month, d = c.Day;
  } else {
    const struct {
      int Number, Months;
    } periods[] = {{f.Bimester, 2}, {f.Quarter, 3}, {f.FourMonths, 4}, {f.Semester, 6}};
    m = 0;
    // Only the first period given is used, in the order of the table.
    for (const auto& period : periods) {
      if (period.Number < 0) continue;
      if (period.Number < 1 || period.Number > 12 / period.Months) return false;
      // With begin month 7, quarter 3 gives 7 + 2 * 3 = 13, wrapped to January; for fiscal year
      // 2023 yearOf then gives 2024.
      m = b + (period.Number - 1) * period.Months;
      if (m > 12) m -= 12;
      break;
    }
    // Without any period the text names the whole (fiscal) year: its first day.
    if (m == 0) m = fiscal ? b : 1;
    y = yearOf(m);
    d = 1;
  }
  // One check for every branch, catching for example 31 February.
  if (!ValidDate(y, m, d)) return false;
  ADate = DayNumber(y, m, d) + EncodeTime(hour, minute, second, 0);
  return true;
}

QString DateTimeToStamp(TDateTime ADateTime) {
  // 5 March 2024 at 07:08:09 gives "20240305070809"; milliseconds are lost. A null date gives an
  // empty stamp, which TryStampToDateTime reads back as null.
  return FormatPeriodDate(u"yyyymmddhhnnss", ADateTime, PS::psDay, 1, 1, StampFormatSettings());
}

bool TryStampToDateTime(QStringView AText, TDateTime& AResult) {
  if (AText.isEmpty()) {
    AResult = NullDateTime;
    return true;
  }
  // The exact length keeps every slice below inside the text. On failure AResult stays as it was.
  if (AText.size() != 14) return false;
  int v[6];
  static constexpr int at[6] = {0, 4, 6, 8, 10, 12};
  for (int k = 0; k < 6; ++k)
    if (!ReadDigits(AText.mid(at[k], k == 0 ? 4 : 2), v[k])) return false;
  if (!ValidDate(v[0], v[1], v[2]) || v[3] > 23 || v[4] > 59 || v[5] > 59) return false;
  AResult = DayNumber(v[0], v[1], v[2]) + EncodeTime(v[3], v[4], v[5], 0);
  return true;
}

TDateTime StampToDateTime(QStringView AText) {
  TDateTime result = NullDateTime;
  // An unreadable stamp and an empty one both give the null date; TryStampToDateTime tells them
  // apart.
  return TryStampToDateTime(AText, result) ? result : NullDateTime;
}
