// CSV fields in each setting, read back by Python's csv module in the same dialect: texts
// with separators, qualifiers and line breaks, no qualifier, integers, nulls, dates,
// Booleans, both encodings and the refusal of a text Windows-1252 cannot hold; texts that
// look like formulas opened by LibreOffice.
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include "csvtestsupport.h"
#include "export/csvfield.h"
#include "formats/exportformat.h"

namespace {

using namespace ulmaro::test;

// Drives TSCsvFieldWriter on its own, without a sheet: a format is filled in, a writer is built on
// it, fields are appended to a string, and Encode turns that string into the bytes of a file. The
// results are checked at three distances: the string itself, the rows Python's csv module reads,
// and the cells LibreOffice makes of them. A reader in another program catches quoting mistakes
// that a matching parser of our own could share. Each table case gives its dialect, the typed
// values to write and the plain strings expected back, since CSV carries no types.
struct TSCsvCase {
  const char* Name;
  QChar Separator, Decimal, Qualifier;
  bool Unicode;
  std::vector<QVariant> Fields;
  QStringList Expected;  // as Python reads them
};

TEST(CsvField, EveryCaseReadsBackAsWritten) {
  const QDateTime date(QDate(2024, 3, 7), QTime(14, 5, 9));
  // Some values are picked for their limits. 9007199254740993 is 2^53 + 1, which a double cannot
  // hold, so it survives only if integers are not written through one. 0.1 + 0.2 is
  // 0.30000000000000004 as a double and gives 0.3 at fifteen significant digits. A null gives an
  // empty field whether or not it has a type.
  const std::vector<TSCsvCase> cases = {
      {"semicolon, comma decimals, a date", u';', u',', u'"', false,
       {QStringLiteral("Nord"), 1234.5, date},
       {QStringLiteral("Nord"), QStringLiteral("1234,5"), QStringLiteral("07-03-2024 14.05.09")}},
      {"qualifier and separator inside texts", u',', u'.', u'"', false,
       {QStringLiteral("Rossi, \"Bianchi\""), QStringLiteral("a\"b"), QStringLiteral("x,y")},
       {QStringLiteral("Rossi, \"Bianchi\""), QStringLiteral("a\"b"), QStringLiteral("x,y")}},
      {"line breaks inside a text", u';', u',', u'\'', false,
       {QStringLiteral("riga 1\r\nriga 2"), QStringLiteral("l'altro"), 3.0},
       {QStringLiteral("riga 1\r\nriga 2"), QStringLiteral("l'altro"), QStringLiteral("3")}},
      {"no qualifier: bare texts, enclosed only when they would break the line", u'\t', u'.', QChar(), false,
       {QStringLiteral("semplice"), QStringLiteral("con\ttab"), QStringLiteral("con \"virgolette\""), -0.25},
       {QStringLiteral("semplice"), QStringLiteral("con\ttab"), QStringLiteral("con \"virgolette\""),
        QStringLiteral("-0.25")}},
      {"integers, nulls and Booleans", u',', u'.', u'"', false,
       {QVariant(qint64(9007199254740993)), QVariant(42), QVariant(), QVariant(QMetaType(QMetaType::Double)), true,
        false},
       {QStringLiteral("9007199254740993"), QStringLiteral("42"), QString(), QString(), QStringLiteral("vero"),
        QStringLiteral("falso")}},
      {"exponents and fifteen significant digits", u';', u'.', u'"', false,
       {1e-5, 123456789012345678.0, 0.1 + 0.2},
       {QStringLiteral("1E-5"), QStringLiteral("1.23456789012346E17"), QStringLiteral("0.3")}},
      {"UTF-16 little-endian with any character", u';', u',', u'"', true,
       {QStringLiteral("Ωmega – “citato”"), QStringLiteral("€ 5"), 2.5},
       {QStringLiteral("Ωmega – “citato”"), QStringLiteral("€ 5"), QStringLiteral("2,5")}},
      {"Windows-1252 keeps its own characters", u';', u',', u'"', false,
       {QStringLiteral("€ perché – Müller"), 1.0},
       {QStringLiteral("€ perché – Müller"), QStringLiteral("1")}},
  };
  QTemporaryDir folder;
  for (const TSCsvCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSCSVExportFormat format;
    ASSERT_TRUE(format.SetListSeparator(c.Separator));
    ASSERT_TRUE(format.SetDecimalSeparator(c.Decimal));
    ASSERT_TRUE(format.SetTextQualifier(c.Qualifier));
    ASSERT_TRUE(format.SetDateSeparator(u'-'));
    ASSERT_TRUE(format.SetTimeSeparator(u'.'));
    // The slash and colon stand for the separators set above, and nn is the minutes, so 7 March
    // 2024 at 14:05:09 becomes 07-03-2024 14.05.09.
    format.DateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    // The text for false comes first, the one for true second.
    format.BooleanFormat = QStringLiteral("falso;vero");
    format.UnicodeText = c.Unicode;
    const TSCsvFieldWriter writer(format);
    QString text;
    writer.AppendLine(text, c.Fields);
    writer.AppendLine(text, c.Fields);  // a second line: the first ended where it should
    // Both lines are encoded in one call, so the UTF-16 mark appears once, at the start of the
    // file.
    const QByteArray bytes = writer.Encode(text);
    if (c.Unicode) {
      EXPECT_TRUE(bytes.startsWith("\xFF\xFE"));
    }
    const QString path = folder.filePath(QStringLiteral("case.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    QString error;
    // With no qualifier set, Python is still given the double quote, because a field that would
    // break the line, such as the one with a tab, is enclosed in it even then.
    const QList<QStringList> rows =
        ReadCsvWithPython(path, c.Unicode ? QStringLiteral("utf-16") : QStringLiteral("cp1252"), c.Separator,
                          c.Qualifier.isNull() ? QChar(u'"') : c.Qualifier, &error);
    // A file Python refuses gives no rows, so it fails here too, with Python's error and the raw
    // text printed.
    EXPECT_EQ(rows, (QList<QStringList>{c.Expected, c.Expected})) << error.toStdString() << text.toStdString();
  }
}

TEST(CsvField, TextsAreEnclosedWithAQualifierAndNumbersStayBare) {
  TSCSVExportFormat format;
  ASSERT_TRUE(format.SetListSeparator(u';'));
  ASSERT_TRUE(format.SetDecimalSeparator(u','));
  const TSCsvFieldWriter writer(format);
  QString line;
  writer.AppendLine(line, {QStringLiteral("Nord"), 1234.5, QStringLiteral("[Zona][Codice]")});
  // No qualifier was set, so this also pins the double quote as the default. The number stays bare
  // although it holds a comma, because the list separator is a semicolon.
  EXPECT_EQ(line, QStringLiteral("\"Nord\";1234,5;\"[Zona][Codice]\"\r\n"));
}

TEST(CsvField, ATextWindows1252CannotHoldIsRefusedWithTheValue) {
  TSCSVExportFormat format;
  const TSCsvFieldWriter writer(format);
  QString line;
  try {
    // The refusal comes while the field is appended, before any encoding, and the exception
    // carries the value so that a caller can name it.
    writer.AppendField(line, QStringLiteral("Ωmega"));
    ADD_FAILURE() << "no refusal";
  } catch (const ECsvUnencodable& e) {
    EXPECT_EQ(e.Value, QStringLiteral("Ωmega"));
  }
  format.UnicodeText = true;
  // The same text goes through once the format asks for Unicode; a new writer is built after the
  // change.
  const TSCsvFieldWriter unicode(format);
  unicode.AppendField(line, QStringLiteral("Ωmega"));
  EXPECT_TRUE(line.contains(QStringLiteral("Ωmega")));
}

}  // namespace

// Texts a spreadsheet would take for formulas, written in a CSV and opened by LibreOffice
// with formulas evaluated: every one stays a text, and a number stays a number.
TEST(CsvFieldOffice, TextsThatLookLikeFormulasStayTexts) {
  // Without LibreOffice the test is skipped on a developer's machine but fails where CI is "true",
  // so that the check cannot quietly drop out there.
  if (QStandardPaths::findExecutable(QStringLiteral("soffice")).isEmpty()) {
    if (qEnvironmentVariable("CI") == u"true") FAIL() << "soffice is missing";
    GTEST_SKIP() << "soffice is not installed";
  }
  // The texts start with each of =, +, - and @, and with a tab or a carriage return ahead of an
  // equals sign.
  const QStringList texts = {QStringLiteral("=HYPERLINK(\"http://example.com\",\"clic\")"), QStringLiteral("=1+2"),
                             QStringLiteral("+3"), QStringLiteral("-4"), QStringLiteral("@SUM(1;2)"),
                             QStringLiteral("\t=5"), QStringLiteral("\r=6")};
  TSCSVExportFormat format;
  ASSERT_TRUE(format.SetListSeparator(u';'));
  ASSERT_TRUE(format.SetDecimalSeparator(u','));
  format.UnicodeText = true;
  const TSCsvFieldWriter writer(format);
  std::vector<QVariant> fields;
  for (const QString& text : texts) fields.push_back(text);
  // The numbers go last, after the seven texts. -5.5 begins with a minus just as the text "-4"
  // does, yet it has to arrive as a number.
  fields.push_back(-5.5);
  fields.push_back(7.0);
  QString line;
  writer.AppendLine(line, fields);
  QTemporaryDir folder;
  QFile file(folder.filePath(QStringLiteral("formule.csv")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(writer.Encode(line));
  file.close();
  // The profile lives in the temporary folder, which keeps the run apart from the user's own
  // settings and from an office already open.
  QProcess office;
  // Separator ';', quote '"', UTF-16, quoted fields not forced to text, formulas evaluated.
  office.start(QStringLiteral("soffice"),
               {QStringLiteral("-env:UserInstallation=file://") + folder.filePath(QStringLiteral("profile")),
                QStringLiteral("--headless"),
                QStringLiteral("--infilter=CSV:59,34,65535,1,,1040,false,true,false,false,false,-1,true"),
                QStringLiteral("--convert-to"), QStringLiteral("fods"), QStringLiteral("--outdir"), folder.path(),
                file.fileName()});
  ASSERT_TRUE(office.waitForFinished(180000));
  ASSERT_EQ(office.exitCode(), 0) << office.readAllStandardError().toStdString();
  QFile converted(folder.filePath(QStringLiteral("formule.fods")));
  ASSERT_TRUE(converted.open(QIODevice::ReadOnly));
  // The cells of the first row, as the office holds them: (value type, formula?, text).
  QXmlStreamReader xml(&converted);
  QList<std::tuple<QString, bool, QString>> cells;
  bool inCell = false;
  while (!xml.atEnd() && !xml.hasError()) {
    xml.readNext();
    if (xml.isStartElement() && xml.name() == u"table-cell") {
      const QXmlStreamAttributes attributes = xml.attributes();
      // Cells without a value type are empty ones and are left out; inCell is still false at this
      // point, so nothing is added to the cell before.
      if (attributes.value(QStringLiteral("office:value-type")).isEmpty()) continue;
      cells.append({attributes.value(QStringLiteral("office:value-type")).toString(),
                    attributes.hasAttribute(QStringLiteral("table:formula")), QString()});
      inCell = true;
    } else if (xml.isEndElement() && xml.name() == u"table-cell") {
      inCell = false;
    } else if (inCell && xml.isCharacters()) {
      // The reader may deliver a cell's text in several pieces, so they are joined.
      std::get<2>(cells.last()) += xml.text().toString();
    }
  }
  ASSERT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  // Nine cells are expected, seven texts and two numbers. The assertion stops the test before the
  // indexing below could run past the end.
  ASSERT_EQ(cells.size(), texts.size() + 2);
  for (qsizetype i = 0; i < texts.size(); ++i) {
    SCOPED_TRACE(texts[i].toStdString());
    const auto& [type, formula, shown] = cells[i];
    EXPECT_EQ(type.toStdString(), "string");
    EXPECT_FALSE(formula);
    // Only the end of the shown text is compared, so a cell may show something ahead of it. Both
    // sides are trimmed because the tab and the carriage return need not survive the import: for
    // the sixth text just "=5" has to match.
    EXPECT_TRUE(shown.trimmed().endsWith(texts[i].trimmed())) << shown.toStdString();
  }
  // Index 7 holds -5.5 and index 8 holds 7.0; "float" is the type OpenDocument gives to plain
  // numbers.
  EXPECT_EQ(std::get<0>(cells[texts.size()]).toStdString(), "float");
  EXPECT_EQ(std::get<0>(cells[texts.size() + 1]).toStdString(), "float");
  EXPECT_FALSE(std::get<1>(cells[texts.size()]));
}
