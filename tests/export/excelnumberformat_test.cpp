// Display formats turned into spreadsheet number formats, and worksheet names.
#include "export/excelnumberformat.h"
#include "foundation/formatsettings.h"

namespace {

struct TSNumberFormatCase {
  const char16_t* Format;
  // The data type can outweigh the format text: with "anything" as input, a boolean gives an empty
  // format and a varchar gives "@".
  TSDataType Type;
  const char16_t* Expected;
};

TEST(ExcelNumberFormat, ConvertsDisplayFormats) {
  // The expected strings are built from these four patterns, so changing one breaks several cases:
  // "ddddd" takes the short date, "dddddd" the long date, "t" the short time, "tt" the long time,
  // and "c" the short date followed by the long time.
  TFormatSettings settings;
  settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
  settings.LongDateFormat = QStringLiteral("dddd d mmmm yyyy");
  settings.ShortTimeFormat = QStringLiteral("hh:nn");
  settings.LongTimeFormat = QStringLiteral("hh:nn:ss");
  const TSNumberFormatCase cases[] = {
      {u"#,##0.00", TSDataType::dtDouble, u"#,##0.00"},
      {u"0 kg", TSDataType::dtDouble, u"0\\ \\k\\g"},
      {u"#,##0 \"pz\"", TSDataType::dtInteger, u"#,##0\\ \"pz\""},
      {u"0.0%", TSDataType::dtDouble, u"0.0%"},
      {u"anything", TSDataType::dtBoolean, u""},
      {u"anything", TSDataType::dtVarChar, u"@"},
      {u"dd/mm/yyyy", TSDataType::dtDate, u"dd/mm/yyyy"},
      {u"dd/mm/yyyy hh:nn:ss", TSDataType::dtDateTime, u"dd/mm/yyyy\\ hh:mm:ss"},
      {u"ddddd", TSDataType::dtDate, u"dd/mm/yyyy"},
      {u"dddddd", TSDataType::dtDate, u"dddd\\ d\\ mmmm\\ yyyy"},
      {u"'anno' yyyy", TSDataType::dtDate, u"\"anno\"\\ yyyy"},
      {u"hh:nn:ss.zzz", TSDataType::dtDateTime, u"dd/mm/yyyy"},  // milliseconds have no code
      // Delphi's whole-date-and-time and time letters keep the time part.
      {u"c", TSDataType::dtDateTime, u"dd/mm/yyyy\\ hh:mm:ss"},
      {u"t", TSDataType::dtDateTime, u"hh:mm"},
      {u"tt", TSDataType::dtDateTime, u"hh:mm:ss"},
      {u"dd/mm/yyyy t", TSDataType::dtDateTime, u"dd/mm/yyyy\\ hh:mm"},
      {u"'c' tt", TSDataType::dtDateTime, u"\"c\"\\ hh:mm:ss"},
      {u"h:nn ampm", TSDataType::dtDateTime, u"h:mm\\ AM/PM"},
      {u"h:nn a/p", TSDataType::dtDateTime, u"h:mm\\ A/P"},
  };
  for (const TSNumberFormatCase& item : cases) {
    EXPECT_EQ(GetExcelNumberFormat(QString::fromUtf16(item.Format), item.Type, settings),
              QString::fromUtf16(item.Expected))
        << QString::fromUtf16(item.Format).toStdString();
  }
}

TEST(ExcelNumberFormat, MakesPercentFormats) {
  EXPECT_EQ(MakeExcelPercentFormat(QStringLiteral("0.00")), QStringLiteral("0.00%"));
  // Each section between semicolons needs its own percent sign, or negatives and zeros would show
  // as bare fractions.
  EXPECT_EQ(MakeExcelPercentFormat(QStringLiteral("0.0;-0.0;0")), QStringLiteral("0.0%;-0.0%;0%"));
  // A second sign must not be added, as a spreadsheet multiplies the shown figure by 100 for each
  // one.
  EXPECT_EQ(MakeExcelPercentFormat(QStringLiteral("0.0%")), QStringLiteral("0.0%"));
}

TEST(ExcelNumberFormat, PercentagesShowTheSheetsFigure) {
  struct TSPercentCase {
    const char* Format;
    TSDisplayKind Kind;
    bool InPercentageUnit;
    const char* Expected;
    // Factor between the sheet's value and the cell's: 25 times 0.01 is stored as 0.25, which
    // "#,##0.00%" shows as 25.00%.
    double Scale;
  };
  // A data cell is scaled when its unit is a percentage or its format already has "%"; the
  // percentage kinds keep 1.0 even then. An empty format stays empty.
  const TSPercentCase cases[] = {
      {"#,##0.00", TSDisplayKind::dkPerc, false, "#,##0.00%", 1.0},  // fractions stay fractions
      {"0.0;-0.0", TSDisplayKind::dkPercTotal, false, "0.0%;-0.0%", 1.0},
      {"0.0", TSDisplayKind::dkIncPrevPerc, false, "0.0%", 1.0},
      {"0.0%", TSDisplayKind::dkCumPerc, true, "0.0%", 1.0},
      {"#,##0.00", TSDisplayKind::dkDataCell, true, "#,##0.00%", 0.01},  // 25 in the unit is 25 %
      {"0.0%", TSDisplayKind::dkDataCell, false, "0.0%", 0.01},
      {"#,##0", TSDisplayKind::dkDataCell, false, "#,##0", 1.0},
      {"", TSDisplayKind::dkPerc, true, "", 1.0},
  };
  for (const TSPercentCase& item : cases) {
    const TSExcelNumberParams params =
        GetExcelNumberParams(QString::fromLatin1(item.Format), item.Kind, item.InPercentageUnit);
    EXPECT_EQ(params.NumberFormat, QString::fromLatin1(item.Expected)) << item.Format;
    // The comparison is exact, so the scale must be the very double written in the table.
    EXPECT_EQ(params.NumberScale, item.Scale) << item.Format;
  }
}

TEST(ExcelNumberFormat, CleansWorksheetNames) {
  // Every replaced character gives one underscore, so "]:" becomes two. The limit is 31 UTF-16
  // units: 30 letters plus a two-unit emoji make 32, and the emoji goes whole, leaving 30. Outer
  // apostrophes are dropped before the empty check, so a name of only apostrophes also gets the
  // default.
  const std::pair<QString, QString> cases[] = {
      {QStringLiteral("Vendite regione"), QStringLiteral("Vendite regione")},
      {QStringLiteral("Vendite [2024]: Nord/Sud?*\\"), QStringLiteral("Vendite _2024__ Nord_Sud___")},
      {QStringLiteral("'citato'"), QStringLiteral("citato")},
      {QString(40, u'a'), QString(31, u'a')},
      {QString(30, u'a') + QStringLiteral("😀"), QString(30, u'a')},  // no half surrogate pair
      {QString(), QStringLiteral("Foglio1")},
      {QStringLiteral("''"), QStringLiteral("Foglio1")},
  };
  for (const auto& [description, expected] : cases) EXPECT_EQ(CleanWorksheetName(description), expected);
}

}  // namespace
