// CSV field texts, enclosing and encoding.
#include "export/csvfield.h"

#include <QDateTime>

#include "formats/exportformat.h"
#include "foundation/ansi.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "foundation/textconvert.h"

// Turns values into CSV fields, joins them into lines and encodes the finished text. AppendLine
// calls AppendField for each value, which takes the plain text from FieldText and then decides on
// the apostrophe and the enclosing. Encode runs last, over the whole text. The settings start from
// the user's own, with the three separators replaced by those of the format, which is kept by
// reference and must outlive the writer.
TSCsvFieldWriter::TSCsvFieldWriter(const TSCSVExportFormat& AFormat)
    : FFormat(AFormat),
      FSettings(UserFormatSettings()),
      FSeparator(AFormat.GetListSeparator()),
      FQualifier(AFormat.GetTextQualifier()) {
  FSettings.DateSeparator = AFormat.GetDateSeparator();
  FSettings.DecimalSeparator = AFormat.GetDecimalSeparator();
  FSettings.TimeSeparator = AFormat.GetTimeSeparator();
}

QString TSCsvFieldWriter::FieldText(const QVariant& AValue) const {
  // A null string passes on to the text case, so it counts as an empty text rather than a missing
  // value.
  if (AValue.isNull() && AValue.typeId() != QMetaType::QString) return {};
  switch (AValue.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: return FloatToStr(AValue.toDouble(), FSettings);
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return AValue.toString();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
      return FormatPeriodDate(FFormat.DateTimeFormat, FromQDateTime(AValue.toDateTime()), TSPeriodScale::psDay, 1, 1,
                              FSettings);
    case QMetaType::Bool: return FormatBoolean(FFormat.BooleanFormat, AValue.toBool(), &FSettings);
    case QMetaType::QString: return AValue.toString();
    default: return {};
  }
}

// A spreadsheet takes a text starting with one of these for a formula (or a number to
// compute); a leading apostrophe keeps it a text.
static bool CsvLooksLikeFormula(const QString& AText) {
  static const QString starters = QStringLiteral("=+-@\t\r");
  return !AText.isEmpty() && starters.contains(AText[0]);
}

void TSCsvFieldWriter::AppendField(QString& ALine, const QVariant& AValue) const {
  const bool isText = AValue.typeId() == QMetaType::QString;
  QString text = FieldText(AValue);
  // Only texts get the apostrophe; a negative number such as -5 stays a number.
  if (isText && CsvLooksLikeFormula(text)) text.prepend(u'\'');
  if (!FFormat.UnicodeText && isText && !IsAnsiText(text)) throw ECsvUnencodable{text};
  // Without a qualifier a double quote forces enclosing too, because it is then the enclosing
  // character: 5" pipe becomes "5"" pipe".
  const bool breaksLine = text.contains(FSeparator) || text.contains(u'\r') || text.contains(u'\n') ||
                          (!FQualifier.isNull() && text.contains(FQualifier)) ||
                          (FQualifier.isNull() && text.contains(u'"'));
  // With a qualifier set every text is enclosed, even an empty one, while other values are
  // enclosed only when they would break the line.
  if (!(isText && !FQualifier.isNull()) && !breaksLine) {
    ALine += text;
    return;
  }
  const QChar quote = FQualifier.isNull() ? QChar(u'"') : FQualifier;
  ALine += quote;
  for (QChar ch : text) {
    if (ch == quote) ALine += quote;
    ALine += ch;
  }
  ALine += quote;
}

void TSCsvFieldWriter::AppendLine(QString& AText, const std::vector<QVariant>& AFields) const {
  for (std::size_t c = 0; c < AFields.size(); ++c) {
    if (c > 0) AText += FSeparator;
    AppendField(AText, AFields[c]);
  }
  AText += u"\r\n";
}

QByteArray TSCsvFieldWriter::Encode(const QString& AText) const {
  if (!FFormat.UnicodeText) return EncodeAnsi(AText);
  QByteArray bytes;
  bytes.reserve(2 + AText.size() * 2);
  bytes.append("\xFF\xFE", 2);
  for (QChar ch : AText) {
    const char16_t unit = ch.unicode();
    // The low byte goes first, so U+20AC becomes AC 20. A character beyond the basic plane is two
    // units, written one after the other.
    bytes.append(char(unit & 0xFF));
    bytes.append(char(unit >> 8));
  }
  return bytes;
}
