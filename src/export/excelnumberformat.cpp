/*
 * Translates Delphi display formats into spreadsheet number formats character by character,
 * tracking whether the position is inside quoted text. Date-time formats pass through two stages:
 * composite letters are expanded from the format settings, then the result is converted, with no
 * value when a letter cannot be carried over. The percentage step takes a spreadsheet format and
 * returns a factor with it; the two belong together. Worksheet names are cleaned independently of
 * all this.
 */
#include "export/excelnumberformat.h"

#include <optional>
#include <utility>

#include "foundation/formatsettings.h"
#include "foundation/product.h"

namespace {

bool IsExcelFormatQuote(QChar AChar) { return AChar == u'"' || AChar == u'\''; }

QString ConvertNumberFormat(const QString& AFormat) {
  QString result;
  bool outside = true;
  for (QChar c : AFormat) {
    if (IsExcelFormatQuote(c)) {
      result += u'"';
      outside = !outside;
    } else if (QStringView(u"#%0;,.").contains(c)) {
      result += c;
    } else {
      if (outside) result += u'\\';
      result += c;
    }
  }
  return result;
}

// Delphi's whole-date and time letters, which the spreadsheet does not know, written out
// as the formats they stand for: "c" the short date and long time, "t" the short time,
// "tt" the long time; "dddddd" and "ddddd" the long and the short date.
QString ExpandDelphiDateTimeLetters(const QString& AFormat, const TFormatSettings& ASettings) {
  QString format = AFormat;
  // Six letters go before five, since replacing ddddd first would eat into dddddd and leave a
  // stray d.
  format.replace(QStringLiteral("dddddd"), ASettings.LongDateFormat);
  format.replace(QStringLiteral("ddddd"), ASettings.ShortDateFormat);
  QString result;
  bool outside = true;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format.at(i);
    if (IsExcelFormatQuote(c)) outside = !outside;
    const QChar lower = c.toLower();
    if (outside && lower == u'c') {
      // The expansion goes straight to the result, so its own letters are not expanded again.
      result += ASettings.ShortDateFormat + u' ' + ASettings.LongTimeFormat;
    } else if (outside && lower == u't') {
      const bool isLong = i + 1 < format.size() && format.at(i + 1).toLower() == u't';
      result += isLong ? ASettings.LongTimeFormat : ASettings.ShortTimeFormat;
      if (isLong) ++i;
    } else {
      result += c;
    }
  }
  return result;
}

// The morning and afternoon markers: Delphi's "ampm" shows the locale's words, which the
// spreadsheet's "AM/PM" stands for; read letter by letter, their "m" would be a month.
int DateTimeMarkerLength(const QString& AFormat, int AIndex, QString& AMarker) {
  static const std::pair<QStringView, QStringView> markers[] = {
      {u"am/pm", u"AM/PM"}, {u"ampm", u"AM/PM"}, {u"a/p", u"A/P"}};
  for (const auto& [delphi, spreadsheet] : markers) {
    if (QStringView(AFormat).mid(AIndex, delphi.size()).compare(delphi, Qt::CaseInsensitive) == 0) {
      AMarker = spreadsheet.toString();
      return int(delphi.size());
    }
  }
  return 0;
}

std::optional<QString> ConvertDateTimeFormat(const QString& AFormat) {
  QString result;
  bool outside = true;
  for (int i = 0; i < AFormat.size(); ++i) {
    const QChar c = AFormat.at(i);
    QString marker;
    // Markers are tried before single letters, and only outside quotes. The index moves by the
    // length read, not the length written: ampm skips 4 characters although AM/PM has 5.
    if (const int length = outside ? DateTimeMarkerLength(AFormat, i, marker) : 0) {
      result += marker;
      i += length - 1;
    } else if (IsExcelFormatQuote(c)) {
      result += u'"';
      outside = !outside;
    } else if (QStringView(u"/:DHMSYdhmsy").contains(c)) {
      result += c;
    } else if (c == u'N' || c == u'n') {
      // Delphi writes minutes as n, the spreadsheet as m: hh:nn:ss becomes hh:mm:ss. Quoted text
      // keeps its n.
      result += outside ? QChar(u'm') : c;
    } else if (c.isLetter() && !QStringView(u"AILOPXailopx").contains(c)) {
      // One such letter outside quotes, for example the z of milliseconds, abandons the whole
      // conversion, and the caller falls back to the short date format. The letters listed above
      // are escaped as literal text instead.
      if (outside) return std::nullopt;
      result += c;
    } else {
      if (outside) result += u'\\';
      result += c;
    }
  }
  return result;
}

}  // namespace

QString GetExcelNumberFormat(const QString& AFormat, TSDataType AType, const TFormatSettings& ASettings) {
  switch (GetDataTypeKind(AType)) {
    case TSDataTypeKind::dtkBoolean:
      return QString();
    case TSDataTypeKind::dtkString:
      return QStringLiteral("@");
    case TSDataTypeKind::dtkNumber:
      return ConvertNumberFormat(AFormat);
    case TSDataTypeKind::dtkDateTime:
      break;
  }
  return ConvertDateTimeFormat(ExpandDelphiDateTimeLetters(AFormat, ASettings)).value_or(ASettings.ShortDateFormat);
}

QString GetExcelNumberFormat(const QString& AFormat, TSDataType AType) {
  return GetExcelNumberFormat(AFormat, AType, Product().FormatSettings);
}

QString MakeExcelPercentFormat(const QString& AFormat) {
  if (AFormat.contains(u'%')) return AFormat;
  QString result = AFormat;
  // Signs the sections before the last one, which gets its sign below: 0.0;-0.0 becomes
  // 0.0%;-0.0%.
  result.replace(u';', QStringLiteral("%;"));
  return result + u'%';
}

TSExcelNumberParams GetExcelNumberParams(const QString& ANumberFormat, TSDisplayKind ADisplayKind,
                                         bool AInPercentageUnit) {
  if (ANumberFormat.isEmpty()) return {};
  static const TSDisplayKinds fractionKinds = {
      TSDisplayKind::dkCompPerc, TSDisplayKind::dkCumPerc,     TSDisplayKind::dkDevPerc,
      TSDisplayKind::dkPerc,     TSDisplayKind::dkPercPivot,   TSDisplayKind::dkPercTotal,
      TSDisplayKind::dkIncNextPerc, TSDisplayKind::dkIncPrevPerc};
  // Tested before the unit because these values are fractions already: scaling 0.25 by 0.01 would
  // show 0.25 % instead of 25 %.
  if (fractionKinds.Contains(ADisplayKind)) return {MakeExcelPercentFormat(ANumberFormat), 1.0};
  const QString format = AInPercentageUnit ? MakeExcelPercentFormat(ANumberFormat) : ANumberFormat;
  // A percent sign the format brought along counts as well: 25 is written as 0.25 and shows as 25
  // %.
  return {format, format.contains(u'%') ? 0.01 : 1.0};
}

QString CleanWorksheetName(const QString& ADescription, const QString& AFallback) {
  QString name;
  for (QChar c : ADescription) name += QStringView(u"[]:*?/\\").contains(c) || c.unicode() < 0x20 ? QChar(u'_') : c;
  while (name.startsWith(u'\'')) name.remove(0, 1);
  // The cut comes before the trailing quotes are removed, as it may expose a new one at the end.
  // If the 31st unit is the first half of a surrogate pair it goes too, leaving 30.
  if (name.size() > 31) name.truncate(name.at(30).isHighSurrogate() ? 30 : 31);
  while (name.endsWith(u'\'')) name.chop(1);
  return name.trimmed().isEmpty() ? AFallback : name;
}
