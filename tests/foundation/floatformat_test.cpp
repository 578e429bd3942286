/*
 * Checks number formatting by mask, first against a tab-separated table of locale, mask, value and
 * expected text, then with one mask object used for several values.
 */
#include <QFile>
#include <QTextStream>

#include <limits>

#include "foundation/floatformat.h"
#include "foundation/formatsettings.h"
#include "support/testenv.h"

namespace {

// Lets the table spell out an empty mask or an empty result.
QString Field(const QString& AText) { return AText == u"<empty>" ? QString() : AText; }

TEST(FloatMask, MaskTable) {
  QFile file(ulmaro::test::TestDataPath(QStringLiteral("formatters/floatmasks.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  QTextStream in(&file);
  int cases = 0;
  while (!in.atEnd()) {
    const QString line = in.readLine();
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u'\t');
    ASSERT_EQ(f.size(), 4) << line.toStdString();
    const TFormatSettings& settings = GetLocaleFormatSettings(f[0].toInt());
    const double value = f[2] == u"nan" ? std::numeric_limits<double>::quiet_NaN() : f[2].toDouble();
    EXPECT_EQ(FormatFloat(Field(f[1]), value, settings).toStdString(), Field(f[3]).toStdString()) << line.toStdString();
    ++cases;
  }
  // Keeps a truncated or emptied table from passing without testing anything.
  EXPECT_GT(cases, 40);
}

TEST(FloatMask, ReusedMaskGivesTheSameTexts) {
  const TSFloatMask mask(u"#,##0.00;(#,##0.00)");
  QString text;
  // The section after the semicolon serves negative values and replaces the minus sign with its
  // brackets.
  mask.Format(text, -1234.5, StampFormatSettings());
  EXPECT_EQ(text, QStringLiteral("(1,234.50)"));
  mask.Format(text, 3, StampFormatSettings());
  EXPECT_EQ(text, QStringLiteral("3.00"));
}

}  // namespace
