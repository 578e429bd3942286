// The fields and lines of a CSV file in the settings of a CSV format: the text of each kind
// of value, the enclosing that keeps a field whole, and the file's encoding.
#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <vector>

#include "foundation/formatsettings.h"

class TSCSVExportFormat;

// A text the chosen encoding cannot hold: the export stops instead of writing "?".
struct ECsvUnencodable {
  QString Value;
};

class TSCsvFieldWriter {
 public:
  explicit TSCsvFieldWriter(const TSCSVExportFormat& AFormat);

  // A number in the general 15-digit form with the CSV decimal separator, an integer as
  // it is, a date-time in the CSV date format and separators, a Boolean in the format's
  // words, a text as it is; empty for a null or empty value.
  QString FieldText(const QVariant& AValue) const;
  // Appends the field: a text enclosed in the qualifier (qualifiers inside doubled); any
  // field holding the separator, the qualifier or a line break enclosed as well, in double
  // quotes when the qualifier is none. Without Unicode text, a text that Windows-1252
  // cannot hold raises ECsvUnencodable. A text starting with '=', '+', '-', '@', a tab or a
  // carriage return gets a leading apostrophe, so that no spreadsheet runs it as a formula.
  void AppendField(QString& ALine, const QVariant& AValue) const;
  // The fields separated by the list separator, then CR LF.
  void AppendLine(QString& AText, const std::vector<QVariant>& AFields) const;
  // The file's bytes: UTF-16 little-endian after FF FE, or Windows-1252.
  QByteArray Encode(const QString& AText) const;

 private:
  const TSCSVExportFormat& FFormat;
  TFormatSettings FSettings;
  QChar FSeparator;
  QChar FQualifier;
};
