// Reading a written CSV file back with Python's csv module.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "support/testenv.h"

namespace ulmaro::test {

// The rows of the file as Python's csv module reads them in the dialect; an empty list
// with AError set when it refuses the file.
inline QList<QStringList> ReadCsvWithPython(const QString& APath, const QString& AEncoding, QChar ADelimiter,
                                            QChar AQuote, QString* AError = nullptr) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {TestDataPath(QStringLiteral("export/readcsv.py")), APath,
                                                     AEncoding, QString(ADelimiter), QString(AQuote)});
  python.waitForFinished(60000);
  if (python.exitCode() != 0) {
    if (AError) *AError = QString::fromUtf8(python.readAllStandardError());
    return {};
  }
  QList<QStringList> rows;
  for (const QJsonValue& row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
    QStringList fields;
    for (const QJsonValue& field : row.toArray()) fields << field.toString();
    rows << fields;
  }
  return rows;
}

}  // namespace ulmaro::test
