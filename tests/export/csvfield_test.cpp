// CSV fields in each setting, read back by Python's csv module in the same dialect: texts
// with separators, qualifiers and line breaks, no qualifier, integers, nulls, dates,
// Booleans, both encodings and the refusal of a text Windows-1252 cannot hold.
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "csvtestsupport.h"
#include "export/csvfield.h"
#include "formats/exportformat.h"

namespace {

using namespace ulmaro::test;

struct TSCsvCase {
  const char* Name;
  QChar Separator, Decimal, Qualifier;
  bool Unicode;
  std::vector<QVariant> Fields;
  QStringList Expected;  // as Python reads them
};

TEST(CsvField, EveryCaseReadsBackAsWritten) {
  const QDateTime date(QDate(2024, 3, 7), QTime(14, 5, 9));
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
    format.DateTimeFormat = QStringLiteral("dd/mm/yyyy hh:nn:ss");
    format.BooleanFormat = QStringLiteral("falso;vero");
    format.UnicodeText = c.Unicode;
    const TSCsvFieldWriter writer(format);
    QString text;
    writer.AppendLine(text, c.Fields);
    writer.AppendLine(text, c.Fields);  // a second line: the first ended where it should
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
    const QList<QStringList> rows =
        ReadCsvWithPython(path, c.Unicode ? QStringLiteral("utf-16") : QStringLiteral("cp1252"), c.Separator,
                          c.Qualifier.isNull() ? QChar(u'"') : c.Qualifier, &error);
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
  EXPECT_EQ(line, QStringLiteral("\"Nord\";1234,5;\"[Zona][Codice]\"\r\n"));
}

TEST(CsvField, ATextWindows1252CannotHoldIsRefusedWithTheValue) {
  TSCSVExportFormat format;
  const TSCsvFieldWriter writer(format);
  QString line;
  try {
    writer.AppendField(line, QStringLiteral("Ωmega"));
    ADD_FAILURE() << "no refusal";
  } catch (const ECsvUnencodable& e) {
    EXPECT_EQ(e.Value, QStringLiteral("Ωmega"));
  }
  format.UnicodeText = true;
  const TSCsvFieldWriter unicode(format);
  unicode.AppendField(line, QStringLiteral("Ωmega"));
  EXPECT_TRUE(line.contains(QStringLiteral("Ωmega")));
}

}  // namespace
