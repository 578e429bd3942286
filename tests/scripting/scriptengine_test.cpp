// The engine's pieces the tables do not reach: declarations, the compiled-script cache, the
// symbols the editor reads, completion and parameter hints, and the fuzz target over its
// seeds and over damaged scripts.
#include <QRandomGenerator>

#include "fuzz/scripttargets.h"
#include "scriptfixture.h"
#include "scripting/scriptcompiler.h"
#include "scripting/scriptinsight.h"
#include "scripting/scriptlibrary.h"
#include "support/fuzzcorpus.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

// A name with no type of its own takes the type and default of the next typed name after it: only
// IntervalId spells out "integer = 0", yet all four parameters must carry both.
TEST(ScriptDeclaration, GroupsShareTheirTypeAndDefault) {
  const std::vector<TSScriptParameter> range =
      ParseScriptDeclaration(QStringLiteral("SceneryId; SeasonId; IntervalKind; IntervalId: integer = 0"));
  ASSERT_EQ(range.size(), 4u);
  for (const TSScriptParameter& parameter : range) {
    EXPECT_EQ(parameter.TypeName, QStringLiteral("integer"));
    EXPECT_TRUE(parameter.HasDefault);
    EXPECT_EQ(parameter.Default.Integer(), 0);
  }
  EXPECT_EQ(range[3].Name, QStringLiteral("IntervalId"));
  // Here S has its own type and no default, so the True written for FirstCharOnly must not spread
  // back to it.
  const std::vector<TSScriptParameter> capitalize =
      ParseScriptDeclaration(QStringLiteral("S: string; FirstCharOnly: boolean = True"));
  ASSERT_EQ(capitalize.size(), 2u);
  EXPECT_FALSE(capitalize[0].HasDefault);
  EXPECT_TRUE(capitalize[1].Default.Boolean());
  // The library is asked in lower case for a routine registered as ChangeFileExt, so the lookup
  // must ignore case.
  const TSScriptRoutine* changeFileExt = ScriptLibrary().FindFunction(u"changefileext");
  ASSERT_TRUE(changeFileExt);
  // Only the first parameter is required; the second has a default, so a script may leave it out.
  EXPECT_EQ(changeFileExt->RequiredCount, 1);
  EXPECT_EQ(changeFileExt->Parameters[1].Default.String(), QString());
}

TEST(ScriptLibraryTables, HoldTheObjectModel) {
  const TSScriptLibrary& library = ScriptLibrary();
  EXPECT_EQ(library.Globals().size(), 17u);
  EXPECT_EQ(library.Shorthands().size(), 17u);
  // Kept in alphabetical order because the registered names are sorted before the comparison. A
  // new library function goes in at its sorted place, whatever the order of registration.
  const QStringList functions = {u"Capitalize"_s, u"ChangeFileExt"_s, u"Copy"_s, u"Date"_s, u"DayOfTheWeek"_s,
                                 u"FormatDateTime"_s, u"FormatFloat"_s, u"FormatTimeRange"_s, u"HookDate"_s,
                                 u"IncDay"_s, u"IncMonth"_s, u"IncWeek"_s, u"IncYear"_s, u"Length"_s,
                                 u"LowerCase"_s, u"Now"_s, u"Pos"_s, u"TimeFrame"_s, u"TimeRange"_s, u"Trim"_s,
                                 u"TrimLeft"_s, u"TrimRight"_s, u"UpperCase"_s};
  QStringList registered;
  for (const auto& function : library.Functions()) registered << function->Name;
  registered.sort();
  EXPECT_EQ(registered, functions);
  // A shorthand is no function of its own: it stands for the property of its object.
  EXPECT_FALSE(library.FindFunction(u"shee_"));
  EXPECT_EQ(library.FindShorthand(u"SHEE_")->Property, QStringLiteral("Title"));
  // A class inherits the members of its parents and may replace them.
  const TSScriptClass* locale = library.FindClass(u"TSScriptLocaleObject");
  ASSERT_TRUE(locale);
  EXPECT_TRUE(locale->InheritsFrom(library.FindClass(u"TSScriptRepositoryObject")));
  // Both classes answer to Code, but with different members: the lookup on the derived class must
  // find its own entry before the inherited one.
  EXPECT_NE(locale->FindMember(u"code"), library.FindClass(u"TSScriptRepositoryObject")->FindMember(u"Code"));
  EXPECT_TRUE(library.FindClass(u"TSScriptQuery")->FindMember(u"Caption"));
  EXPECT_EQ(library.VariableNames().size(), 3u);
}

TEST_F(ScriptTest, ScriptsCompileOncePerRewrittenSource) {
  // The cache outlives a single test, so it is emptied first to make the fill count below start
  // from a known state.
  ClearCompiledScripts();
  const auto first = CompiledScript(QStringLiteral("=1 + 2"));
  EXPECT_EQ(CompiledScript(QStringLiteral("=1 + 2")), first);
  EXPECT_NE(CompiledScript(QStringLiteral("=1 + 3")), first);
  EXPECT_THROW(CompiledScript(QStringLiteral("=1 +")), EScriptCompileError);
  // Asked twice on purpose: a source that failed to compile must fail again, not come back as a
  // cached entry.
  EXPECT_THROW(CompiledScript(QStringLiteral("=1 +")), EScriptCompileError);
  // The cache is bounded: when full it starts again.
  for (int i = 0; i < MaxCompiledScripts; ++i) CompiledScript(QStringLiteral("=%1").arg(i));
  // The loop's MaxCompiledScripts distinct sources, on top of the two compiled above, exceed the
  // bound, so "=1 + 2" has been dropped and is compiled into a new object.
  EXPECT_NE(CompiledScript(QStringLiteral("=1 + 2")), first);
}

TEST_F(ScriptTest, TheRewrittenSourceIsKeptWithTheScriptUntilItsSourceChanges) {
  TSScript script;
  script.SetSourceCode(QStringLiteral("=datamart"));
  Bind();
  QString result;
  ASSERT_TRUE(script.Execute(&Stack, nullptr, result));
  EXPECT_EQ(result, QStringLiteral("Vendite Italia"));
  EXPECT_EQ(script.ScripterSourceCode, QStringLiteral("=datamar_"));
  script.SetSourceCode(QStringLiteral("=user"));
  // Without this the second Execute could answer with the result kept from the first.
  script.ClearCache();
  ASSERT_TRUE(script.Execute(&Stack, nullptr, result));
  EXPECT_EQ(result, QStringLiteral("Mario Rossi"));
  EXPECT_EQ(script.ScripterSourceCode, QStringLiteral("=use_"));
}

TEST(ScriptInsight, CompletionOffersTheNamesThatFit) {
  // Gives each entry as "text/kind number", in list order, so the comparisons with a whole list
  // below also fix the order.
  const auto names = [](const QString& AText, qsizetype APosition) {
    QStringList result;
    for (const TSScriptCompletionEntry& entry : ScriptCompletionList(AText, APosition))
      result << entry.Text + u'/' + QString::number(int(entry.Kind));
    return result;
  };
  // The list is not narrowed to the typed prefix: after "=Da" it still holds Copy.
  const QStringList top = names(QStringLiteral("=Da"), 3);
  EXPECT_TRUE(top.contains(QStringLiteral("Datamart/3")));
  EXPECT_TRUE(top.contains(QStringLiteral("Copy(S: string; Index: integer; Count: integer)/5")));
  EXPECT_TRUE(top.contains(QStringLiteral("Date/5")));
  EXPECT_FALSE(top.filter(QStringLiteral("shee_")).size());
  EXPECT_EQ(names(QStringLiteral("=Query."), 7),
            QStringList({u"DataUpdate/0"_s, u"DataUpdateDateTime/0"_s, u"Execution/0"_s, u"ExecutionDateTime/0"_s,
                         u"Levels/0"_s, u"Scenery/0"_s, u"TimeDimensions/0"_s, u"Caption/0"_s,
                         u"Description/0"_s}));
  // Position 25 is the end of the text. The members come from the class TimeRange returns, and all
  // three are offered although only BeginDateTime starts with "Be".
  EXPECT_EQ(names(QStringLiteral("='a' + TimeRange(1, 2).Be"), 25),
            QStringList({u"BeginDateTime/0"_s, u"EndDateTime/0"_s, u"DayCount/0"_s}));
  EXPECT_TRUE(names(QStringLiteral("=Nothing."), 9).isEmpty());
  // Without the leading "=" the text is plain, not a script, so nothing is completed.
  EXPECT_TRUE(names(QStringLiteral("Query."), 6).isEmpty());
}

TEST(ScriptInsight, ParameterHintsNameTheOpenCall) {
  // Positions count the characters before the cursor: 6 is just after "Copy(", 26 inside the
  // literal 'a' of the inner Pos call, 36 after the 2, where Pos is closed and Copy is open again,
  // and 39 after the "+", where no call is open.
  const QString text = QStringLiteral("=Copy(Query.Levels, Pos('a', 'b'), 2) + FormatFloat('0', ");
  EXPECT_EQ(ScriptParameterHint(text, 6), QStringLiteral("Copy(S: string; Index: integer; Count: integer)"));
  EXPECT_EQ(ScriptParameterHint(text, 26), QStringLiteral("Pos(SubStr: string; S: string)"));
  EXPECT_EQ(ScriptParameterHint(text, 36), QStringLiteral("Copy(S: string; Index: integer; Count: integer)"));
  EXPECT_EQ(ScriptParameterHint(text, 39), QString());
  EXPECT_EQ(ScriptParameterHint(text, text.size()), QStringLiteral("FormatFloat(Format: string; Value: double)"));
  // A bare parenthesis groups an expression and is no call, so it gives no hint.
  EXPECT_EQ(ScriptParameterHint(QStringLiteral("=(1 + 2"), 7), QString());
}

TEST(ScriptFuzz, SeedsAndDamagedScriptsRunWithinTheirBudgets) {
  RunCommittedSeeds(FuzzScript, QStringLiteral("script"));
  // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
  QRandomGenerator random(31);
  RunDamagedImage(FuzzScript,
                  QByteArrayLiteral("Query.Description + ' - ' + FormatDateTime('mmmm yyyy', Date) + ' ' + "
                                    "UpperCase(datamar_) + Copy(Sheet.Levels(2), 1, 3) + TimeRange(1,1,1,1).DayCount"),
                  200, random);
  // Runs that end in an error must unwind too: a level left above zero would count against the
  // nesting limit of later scripts.
  EXPECT_EQ(ScripterNestingLevel(), 0);
}

TEST(ScriptFuzz, SheetSeedsAndDamagedScriptsLeaveTheSheetsStack) {
  RunCommittedSeeds(FuzzSheetScript, QStringLiteral("sheetscript"));
  QRandomGenerator random(35);
  RunDamagedImage(FuzzSheetScript,
                  QByteArrayLiteral("series + ' ' + Axis.Header + ' ' + Layer.DownLayer + Copy(Sheet.Levels(2), 1, 3) + "
                                    "Value.UnitOfMeasurement + report + Column.Header"),
                  60, random);
  EXPECT_EQ(ScripterNestingLevel(), 0);
}
