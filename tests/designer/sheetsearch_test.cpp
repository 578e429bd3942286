// The search text syntax and the row test: how texts become chains of conditions, a table
// of texts against row texts, long texts compared whole, and the row test on a real level
// reading its code columns.
#include <QFile>

#include <gtest/gtest.h>

#include "designer/sheetsearch.h"
#include "sheetframefixture.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// The conditions as text: alternatives separated by " | ", a chain's conditions by " + ",
// each as kind:text, a sequential chain marked with ">".
QString Describe(const TSSearchConditionList& AList) {
  // An empty list gives an empty string, which is how the table writes a search text that yields
  // no condition.
  QStringList alternatives;
  for (const auto& first : AList) {
    QStringList chain;
    // Each condition owns the one after it through Next, so the walk starts at the list's element
    // and only borrows pointers.
    for (const TSSearchCondition* c = first.get(); c; c = c->Next.get()) {
      if (c->Next) {
        EXPECT_EQ(c->Next->Previous, c);
      }
      // Dropping the first three letters of the enumerator's name turns sckWhole into Whole.
      chain << EnumName(c->Kind).mid(3) + u':' + c->Text;
    }
    // The sequential mark is read from the chain's first condition alone and stands once before
    // the whole chain.
    alternatives << (first->Sequential ? QStringLiteral(">") : QString()) + chain.join(QStringLiteral(" + "));
  }
  return alternatives.join(QStringLiteral(" | "));
}

struct TSParseCase {
  const char* Text;
  bool CaseSensitive;
  const char* Expected;
};

// A percent sign at the end gives Left, at the start Right, at both ends Mid. Inside a word it
// splits it: "ro%si" becomes Left:RO and Right:SI in one sequential chain. A word made only of
// percent signs empties the whole list, so "rossi %" gives nothing, not even ROSSI. In "Città" the
// folding leaves the accented letter as it is.
TSParseCase ParseCases[] = {
    {"rossi mario", false, "Whole:ROSSI | Whole:MARIO"},
    {"rossi+mario", false, "Whole:ROSSI + Whole:MARIO"},
    {"  rossi  + + mario   ", false, "Whole:ROSSI + Whole:MARIO"},
    {"++rossi  mario++", false, "Whole:ROSSI | Whole:MARIO"},
    {"ros% %ssi %os%", false, "Left:ROS | Right:SSI | Mid:OS"},
    {"ro%si", false, ">Left:RO + Right:SI"},
    {"ab%cd%ef", false, ">Left:AB + Mid:CD + Right:EF"},
    {"x+ro%si", false, ">Whole:X + Left:RO + Right:SI"},
    {"%%ab%%", false, "Mid:AB"},
    {"\"rossi mario\" bianchi", false, "Whole:ROSSI MARIO | Whole:BIANCHI"},
    {"\"50% + iva\"", false, "Whole:50% + IVA"},
    {"\"open quote", false, "Whole:OPEN QUOTE"},
    {"%\"a b\"", false, "Right:A B"},
    {"Città", false, "Whole:CITTà"},
    {"Rossi", true, "Whole:Rossi"},
    {"%", false, ""},
    {"%%", false, ""},
    {"rossi+%", false, ""},
    {"rossi %", false, ""},
    {"", false, ""},
    {"   ", false, ""},
    {"\"\"", false, ""},
};

class SearchParseCases : public ::testing::TestWithParam<TSParseCase> {};

TEST_P(SearchParseCases, TextsBecomeChains) {
  const TSParseCase& c = GetParam();
  TSSearchConditionList list;
  const bool parsed = ParseSearchConditions(list, QString::fromUtf8(c.Text), c.CaseSensitive);
  EXPECT_EQ(Describe(list), QString::fromUtf8(c.Expected));
  // The return value must agree with the list: true exactly when at least one chain came out.
  EXPECT_EQ(parsed, !list.empty());
}

INSTANTIATE_TEST_SUITE_P(Table, SearchParseCases, ::testing::ValuesIn(ParseCases));

TEST(SheetSearch, TextsAgainstRowsFromTheTable) {
  // Each case line has four fields parted by tabs: search text, case flag, row texts parted by
  // "|", and expected result.
  QFile file(TestDataPath(QStringLiteral("designer/search_match_cases.txt")));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  int cases = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList fields = line.split(u'\t');
    ASSERT_EQ(fields.size(), 4) << line.toStdString();
    const bool caseSensitive = fields[1] == u"1";
    // Splitting an empty string would give one empty text, so a row without texts is built as an
    // empty list.
    const QStringList texts = fields[2].isEmpty() ? QStringList() : fields[2].split(u'|');
    TSSearchConditionList list;
    ParseSearchConditions(list, fields[0], caseSensitive);
    EXPECT_EQ(MatchSearchTexts(list, texts, caseSensitive), fields[3] == u"1") << line.toStdString();
    ++cases;
  }
  // Without this count a file emptied or cut short would pass unnoticed.
  EXPECT_GT(cases, 30);
}

// Column texts are compared whole; the search text keeps its first 255 characters.
TEST(SheetSearch, LongTextsAreComparedWhole) {
  TSSearchConditionList list;
  ASSERT_TRUE(ParseSearchConditions(list, QStringLiteral("rossi"), false));
  // The word sought starts at index 301, beyond the limit that holds for search texts.
  EXPECT_TRUE(MatchSearchTexts(list, {QString(300, u'x') + QStringLiteral(" Rossi")}, false));
  EXPECT_TRUE(MatchSearchTexts(list, {QString(300, u'ü') + QStringLiteral(" Rossi")}, false));
  ASSERT_TRUE(ParseSearchConditions(list, QString(300, u'a'), false));
  ASSERT_EQ(list.front()->Text.size(), MaxSearchTextLength);
  EXPECT_TRUE(MatchSearchTexts(list, {QString(MaxSearchTextLength, u'a')}, false));
  // The condition was cut to 255 letters, and a run of 300 is another word, so Whole does not
  // match.
  EXPECT_FALSE(MatchSearchTexts(list, {QString(300, u'a')}, false));
  // The percent sign is character 301 and is cut off with the tail, so the kind stays Whole
  // instead of Left.
  ASSERT_TRUE(ParseSearchConditions(list, QString(300, u'a') + u'%', false));
  EXPECT_EQ(list.front()->Kind, TSSearchConditionKind::sckWhole);
}

TEST(SheetSearch, RowsOfALevelByItsCodeColumn) {
  TSSheetFrameFixture f(12);
  ASSERT_TRUE(f.OpenOk);
  f.Open.Sheet->LinkDisplays();
  TSLevel& level = *f.Open.Level(1);
  const auto found = [&](const QString& AText) {
    TSSearchConditionList list;
    ParseSearchConditions(list, AText, false);
    QStringList rows;
    for (int r = 0; r < level.RowCount(); ++r) {
      // The row test reads the level's current row, so the level must be moved before each call.
      level.GotoRow(r, false, false);
      if (SearchInRow(level, list, false)) rows << SearchColumnTexts(level).join(u',');
    }
    return rows.join(u' ');
  };
  EXPECT_EQ(found(QStringLiteral("1")), QStringLiteral("1"));
  EXPECT_EQ(found(QStringLiteral("1%")), QStringLiteral("1 10 11 12"));
  // Right:2 finds 2 and 12, Whole:3 finds 3; the result follows the order of the rows, not of the
  // alternatives.
  EXPECT_EQ(found(QStringLiteral("%2 3")), QStringLiteral("2 3 12"));
  EXPECT_EQ(found(QStringLiteral("%")), QString());
  // The quantity column is not searched.
  level.GotoRow(0, false, false);
  EXPECT_EQ(SearchColumnTexts(level), QStringList{QStringLiteral("1")});
}

}  // namespace
}  // namespace ulmaro::test
