// Scripts that read captions which are scripts themselves: the nested scripters, a circular
// pair, errors passed outwards, the nesting depth and the step budget shared by nested runs.
#include "scriptfixture.h"

using namespace ulmaro::test;

namespace {

class ScriptNesting : public ScriptTest {
 protected:
  ScriptNesting() {
    Bind();
    for (TSScriptTestCaption* caption : {&Column, &Series}) caption->Stack = &Stack;
  }
  // A chain of ACount captions, each a script reading the caption of the next (as the
  // stack's column), the last one a plain text; the stack's column becomes the first.
  void MakeChain(int ACount) {
    Chain.clear();
    for (int i = 0; i < ACount; ++i)
      Chain.push_back(std::make_unique<TSScriptTestCaption>(QString::number(i), QString()));
    for (int i = 0; i < ACount; ++i) {
      Chain[i]->Stack = &Stack;
      Chain[i]->Next = i + 1 < ACount ? Chain[i + 1].get() : nullptr;
      Chain[i]->Script.SetSourceCode(i + 1 < ACount ? QStringLiteral("=Column.Caption") : QStringLiteral("fondo"));
    }
    Stack.DisplayColumn = Chain.front().get();
  }
  std::vector<std::unique_ptr<TSScriptTestCaption>> Chain;
};

}  // namespace

TEST_F(ScriptNesting, ATitleReadsAColumnHeaderThatIsAScript) {
  Column.Script.SetSourceCode(QStringLiteral("=UpperCase(Datamart.Code) + ' ' + Copy(Column.Description, 1, 4)"));
  Column.Next = &Column;
  EXPECT_EQ(Run(QStringLiteral("='Totale ' + Column.Caption")), QStringLiteral("Totale VENDITE Fatt"));
  EXPECT_EQ(Run(QStringLiteral("='Totale ' + Column.Caption"), true), QStringLiteral("Totale VENDITE Fatt"));
  // The nested run had a scripter of its own, kept for the next nested run.
  EXPECT_EQ(ScripterPool().Count(), 2);
  EXPECT_EQ(ScripterNestingLevel(), 0);
}

TEST_F(ScriptNesting, ACircularPairIsReportedInCheckModeOnly) {
  Column.Script.SetSourceCode(QStringLiteral("=Series.Caption"));
  Column.Next = &Column;
  Series.Script.SetSourceCode(QStringLiteral("=Column.Caption"));
  Series.Next = &Column;
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption"), true), QStringLiteral("!9223"));
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption")), QStringLiteral("~ERR~"));
}

TEST_F(ScriptNesting, ANestedErrorIsReportedThroughTheOuterScripter) {
  Column.Script.SetSourceCode(QStringLiteral("=Copy('abc')"));
  Column.Next = &Column;
  EXPECT_EQ(Run(QStringLiteral("='x' + Column.Caption"), true), QStringLiteral("!9225 Copy"));
  EXPECT_EQ(MainScripter()->ErrorElement, QStringLiteral("Copy"));
  // Outside check mode the header shows the error text inside the title.
  EXPECT_EQ(Run(QStringLiteral("='x' + Column.Caption")), QStringLiteral("x~ERR~"));
  Column.Script.SetSourceCode(QStringLiteral("=Query.Caption"));
  Stack.Query = nullptr;
  EXPECT_EQ(Run(QStringLiteral("='x' + Column.Caption"), true), QStringLiteral("!9224 Query"));
}

TEST_F(ScriptNesting, SixteenScriptsNestButNotSeventeen) {
  MakeChain(16);  // with the top-level script, 16 run at once
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption"), true), QStringLiteral("fondo"));
  MakeChain(17);
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption"), true), QStringLiteral("!9250 Script annidati troppo profondamente"));
  EXPECT_TRUE(Run(QStringLiteral("=Column.Caption")).contains(QStringLiteral("~ERR~")));
  EXPECT_EQ(ScripterNestingLevel(), 0);
}

TEST_F(ScriptNesting, NestedRunsShareTheStepBudget) {
  // About 40,000 steps each (1+1+...); results are not cached in check mode.
  QString sum = QStringLiteral("=1");
  for (int i = 0; i < 40000; ++i) sum += QStringLiteral("+1");
  Column.Script.SetSourceCode(sum);
  Column.Next = &Column;
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption + Column.Caption"), true), QStringLiteral("4000140001"));
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption + Column.Caption + Column.Caption"), true),
            QStringLiteral("!9250 Script troppo lungo da eseguire"));
  // The next top-level run has the whole budget again.
  EXPECT_EQ(Run(QStringLiteral("=Column.Caption"), true), QStringLiteral("40001"));
}

TEST_F(ScriptTest, ExpressionsNestAtMost256Deep) {
  const auto nested = [](int ADepth) {
    return u'=' + QString(ADepth - 1, u'(') + u'1' + QString(ADepth - 1, u')');
  };
  EXPECT_EQ(Run(nested(256), true), QStringLiteral("1"));
  EXPECT_EQ(Run(nested(257), true), QStringLiteral("!9220 Espressione annidata troppo profondamente"));
  EXPECT_EQ(Run(u'=' + QString(300, u'-') + u'1', true), QStringLiteral("!9220 Espressione annidata troppo profondamente"));
  EXPECT_EQ(Run(nested(100000)), QStringLiteral("~ERR~"));
  // A long sum is no nesting.
  QString sum = QStringLiteral("=0");
  for (int i = 0; i < 5000; ++i) sum += QStringLiteral(" + 2");
  EXPECT_EQ(Run(sum, true), QStringLiteral("10000"));
}
