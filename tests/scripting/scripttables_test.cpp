// The scripter over the tables of tests/data/script: the shorthand rewrite, values and
// conversions, compile and run-time errors, and every global object bound, unbound and
// skipped, in and out of check mode.
#include "scriptfixture.h"

using namespace ulmaro::test;

TEST(ScriptRewrite, ReplacesShorthandWordsOutsideStringsAndRuns) {
  for (const QStringList& row : ScriptTable(QStringLiteral("rewrite.txt"))) {
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(TSScripter::RewriteSource(row[0]), row[1]) << row[0].toStdString();
  }
}

TEST_F(ScriptTest, ValuesAndConversionsFollowTheVariantRules) {
  for (const QStringList& row : ScriptTable(QStringLiteral("values.txt"))) {
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(Run(row[0], true), row[1]) << row[0].toStdString();
    // Outside check mode a failure is the error text and nothing else.
    EXPECT_EQ(Run(row[0]), row[1].startsWith(u'!') ? QStringLiteral("~ERR~") : row[1]) << row[0].toStdString();
  }
}

TEST_F(ScriptTest, ErrorsGiveTheirMessageAndNameInCheckModeOnly) {
  Bind();
  for (const QStringList& row : ScriptTable(QStringLiteral("errors.txt"))) {
    ASSERT_EQ(row.size(), 2);
    EXPECT_EQ(Run(row[0], true), row[1]) << row[0].toStdString();
    EXPECT_EQ(Run(row[0]), QStringLiteral("~ERR~")) << row[0].toStdString();
  }
}

TEST_F(ScriptTest, GlobalObjectsReadTheirContext) {
  for (const QStringList& row : ScriptTable(QStringLiteral("context.txt"))) {
    ASSERT_EQ(row.size(), 4);
    Unbind();
    for (const auto& object : MainScripter()->ScriptObjects()) object->SkipNotifyContextError = false;
    if (row[1] == u"bound") Bind();
    else if (row[1] == u"skipped") SkipContextErrors();
    else ASSERT_EQ(row[1], u"unbound");
    EXPECT_EQ(Run(row[0], row[2] == u"check"), row[3]) << row[0].toStdString() << ' ' << row[1].toStdString();
  }
}
