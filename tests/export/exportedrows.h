// An exported file read back by an outside reader, row by row: a CSV by Python's csv
// module, a workbook by openpyxl or xlrd, a web site by html5lib.
#pragma once

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "csvtestsupport.h"
#include "support/testenv.h"

namespace ulmaro::test {

// One exported cell as its reader gives it: a number, or a text.
struct TSReadCell {
  QString Text;
  std::optional<double> Number;
};
using TSReadRow = QList<TSReadCell>;

inline QJsonObject RunReader(const QString& AScript, const QString& APath) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {TestDataPath(AScript), APath});
  EXPECT_TRUE(python.waitForFinished(120000));
  const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
  EXPECT_FALSE(read.isEmpty()) << python.readAllStandardError().toStdString();
  return read;
}

// A workbook's first sheet, row by row, as openpyxl or xlrd reads it.
inline QList<TSReadRow> WorkbookRows(const QString& APath) {
  std::map<int, std::map<int, TSReadCell>> cells;
  for (const QJsonValue& value : RunReader(QStringLiteral("export/dumpworkbook.py"), APath)[u"cells"].toArray()) {
    const QJsonArray cell = value.toArray();
    TSReadCell& read = cells[cell[0].toInt()][cell[1].toInt()];
    if (cell[2].toString() == u"n") read.Number = cell[3].toDouble();
    else read.Text = cell[3].toString();
  }
  QList<TSReadRow> rows;
  for (const auto& [r, row] : cells) {
    TSReadRow read(row.rbegin()->first + 1);
    for (const auto& [c, cell] : row) read[c] = cell;
    rows << read;
  }
  return rows;
}

// Every row of every page of a web site, as html5lib reads it: texts only.
inline QList<TSReadRow> SiteRows(const QString& AFolder) {
  const QJsonObject site = RunReader(QStringLiteral("export/readsite.py"), AFolder);
  EXPECT_TRUE(site[u"problems"].toArray().isEmpty()) << QJsonDocument(site[u"problems"].toArray()).toJson().toStdString();
  QList<TSReadRow> rows;
  const QJsonObject pages = site[u"pages"].toObject();
  for (auto page = pages.begin(); page != pages.end(); ++page)
    for (const QJsonValue& row : page.value()[u"rows"].toArray()) {
      TSReadRow read;
      for (const QJsonValue& cell : row.toArray()) read << TSReadCell{cell[u"text"].toString(), std::nullopt};
      rows << read;
    }
  return rows;
}

// A CSV written with semicolons and a decimal point: numbers are fields that read as one.
inline QList<TSReadRow> CsvRows(const QString& APath) {
  QString error;
  QList<TSReadRow> rows;
  for (const QStringList& fields : ReadCsvWithPython(APath, QStringLiteral("cp1252"), u';', u'"', &error)) {
    TSReadRow read;
    for (const QString& field : fields) {
      bool ok = false;
      const double number = field.toDouble(&ok);
      read << TSReadCell{field, ok ? std::optional<double>(number) : std::nullopt};
    }
    rows << read;
  }
  EXPECT_TRUE(error.isEmpty()) << error.toStdString();
  return rows;
}

}  // namespace ulmaro::test
