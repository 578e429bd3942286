// Caption scripts: constant texts, runs through the engine with the result cache per
// caption object, re-entry, check runs, and the file location that holds a script.
#include <QtCore/qstringliteral.h>

#include "repository/datamart.h"
#include "repository/filelocation.h"
#include "repository/script.h"
#include "repositoryfixture.h"
#include "support/scriptedscripter.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs caption scripts against a shared stack and the caption objects a and b, whose codes A and B
// show up in the scripted engine's answers. A test that wants a formula evaluated creates a
// TSScriptedScripter first, and its Runs counter tells real evaluations from cached ones. Results
// are kept with the script, while the stack lists the scripts that hold results for it, so both
// sides have to be kept in step. The file location tests leave the engine out and pass tag records
// through a TSClipboardFile and Reread.
class Script : public RepositoryTest {
 protected:
  Script() {
    a.SetCode(u"A"_s);
    b.SetCode(u"B"_s);
  }
  TSTestTemplate a, b;
  TSScriptStack stack;
  TSTestTemplate owner;
};

}  // namespace

TEST_F(Script, PlainTextsAreShownUnchangedWithoutTheEngine) {
  TSScriptedScripter engine;
  TSScript script(&owner);
  script.SetSourceCode(u"Vendite"_s);
  QString result;
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"Vendite"_s);
  EXPECT_EQ(engine.Runs, 0);
  EXPECT_TRUE(script.Flags.Contains(TSScriptFlag::sfConst));
}

TEST_F(Script, EmptyScriptsAnswerFalseAndLeaveTheResult) {
  TSScript script(&owner);
  // A non-empty start value shows that the result is not even cleared. A caller has to look at the
  // return value, because the text may be left from before.
  QString result = u"kept"_s;
  EXPECT_FALSE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"kept"_s);
}

TEST_F(Script, FormulasRunOncePerCaptionObjectUntilTheStackIsCleared) {
  TSScriptedScripter engine;
  TSScript script(&owner);
  script.SetSourceCode(u"=Title"_s);
  QString result;
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"=Title:A"_s);
  ASSERT_TRUE(script.Execute(&stack, &b, result));
  EXPECT_EQ(result, u"=Title:B"_s);
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"=Title:A"_s);
  // Three calls gave two runs: one for A, one for B, and the second call for A came from the
  // cache. The stack counts scripts and not results, so two results of one script are a single
  // entry.
  EXPECT_EQ(engine.Runs, 2);
  EXPECT_EQ(stack.CachedScripts.Count(), 1);

  // A new source is taken by the next run of an object not cached; cached ones keep theirs.
  script.SetSourceCode(u"=Other"_s);
  TSTestTemplate c;
  c.SetCode(u"C"_s);
  ASSERT_TRUE(script.Execute(&stack, &c, result));
  EXPECT_EQ(result, u"=Other:C"_s);
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"=Title:A"_s);

  // Clearing from the stack's side must also empty the script, or a would go on answering with the
  // old source.
  stack.ClearCachedScripts();
  EXPECT_EQ(script.CacheScriptStack(), nullptr);
  EXPECT_EQ(script.CachedResultCount(), 0);
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"=Other:A"_s);
  // The four runs are A and B with the first source, then C and A again with the second.
  EXPECT_EQ(engine.Runs, 4);
}

TEST_F(Script, AResultIsNeverGivenToAnotherObjectMadeAtTheSameAddress) {
  TSScriptedScripter engine;
  TSScript script(&owner);
  script.SetSourceCode(u"=Code"_s);
  QString result;
  // Both objects are built in this one buffer, so they share an address. A cache that compared
  // bare pointers would answer FIRST for the second object.
  alignas(TSTestTemplate) unsigned char place[sizeof(TSTestTemplate)];
  auto* first = new (place) TSTestTemplate;
  first->SetCode(u"FIRST"_s);
  ASSERT_TRUE(script.Execute(&stack, first, result));
  // Placement new brings no automatic destruction, so each object is ended by hand, and the first
  // one before its storage is used again.
  first->~TSTestTemplate();
  auto* second = new (place) TSTestTemplate;
  second->SetCode(u"SECOND"_s);
  ASSERT_TRUE(script.Execute(&stack, second, result));
  EXPECT_EQ(result, u"=Code:SECOND"_s);
  second->~TSTestTemplate();
}

TEST_F(Script, ScriptsAndStacksForgetEachOtherWhicheverGoesFirst) {
  TSScriptedScripter engine;
  QString result;
  {
    TSScript script(&owner);
    script.SetSourceCode(u"=X"_s);
    ASSERT_TRUE(script.Execute(&stack, &a, result));
    EXPECT_EQ(stack.CachedScripts.Count(), 1);
  }
  // The script died with the inner scope while the stack lives on. An entry left behind would be a
  // dangling pointer.
  EXPECT_EQ(stack.CachedScripts.Count(), 0);
  TSScript script(&owner);
  script.SetSourceCode(u"=X"_s);
  {
    TSScriptStack shortLived;
    ASSERT_TRUE(script.Execute(&shortLived, &a, result));
    EXPECT_EQ(script.CacheScriptStack(), &shortLived);
    // A run with another stack moves the cache there: the first stack lists it no more.
    ASSERT_TRUE(script.Execute(&stack, &b, result));
    EXPECT_EQ(shortLived.CachedScripts.Count(), 0);
  }
  // The end of shortLived must not disturb a cache that has already moved to the other stack.
  EXPECT_EQ(script.CacheScriptStack(), &stack);
}

TEST_F(Script, WithoutAnEngineAFormulaGivesTheErrorText) {
  TSScript script(&owner);
  script.SetSourceCode(u"=Title"_s);
  QString result;
  // Execute answers true here as well, so true means that there is a text to show, not that the
  // formula worked. The error text is not cached and cannot stand in for a later answer.
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(result, u"~ERR~"_s);
  EXPECT_EQ(script.CachedResultCount(), 0);
}

TEST_F(Script, AScriptThatAsksForItselfEndsSilentlyAndACheckRunReportsIt) {
  TSScriptedScripter engine;
  TSScript script(&owner);
  script.SetSourceCode(u"=Self"_s);
  // Evaluating the script now leads back to the same script, which Execute has to detect while the
  // outer run is still going on.
  engine.Nested = &script;
  QString result;
  EXPECT_THROW(script.Execute(&stack, &a, result), EAbort);
  EXPECT_EQ(engine.ErrorEventId, 0);
  // Check mode is set through a free function and not on the script or stack, so the test switches
  // it off again itself before the last run.
  SetScriptCheckMode(true);
  EXPECT_THROW(script.Execute(&stack, &a, result), EAbort);
  EXPECT_EQ(engine.ErrorEventId, 9223);
  // Nothing is cached during a check run, and the script can run again afterwards.
  engine.Nested = nullptr;
  // The earlier runs ended by exception. If the mark of a running script survived that, this call
  // would abort too.
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(script.CachedResultCount(), 0);
  SetScriptCheckMode(false);
  ASSERT_TRUE(script.Execute(&stack, &a, result));
  EXPECT_EQ(script.CachedResultCount(), 1);
}

TEST_F(Script, SourceCodeChangesAreReportedAndEmptyScriptsFreed) {
  std::unique_ptr<TSScript> script;
  // The return value tells whether the source changed: empty on no script is false, a first text
  // true, the same text again false, and emptying it true, which also resets the pointer.
  EXPECT_FALSE(owner.SetScriptSourceCode(script, {}));
  EXPECT_EQ(script, nullptr);
  EXPECT_TRUE(owner.SetScriptSourceCode(script, u"=A"_s));
  ASSERT_NE(script, nullptr);
  EXPECT_FALSE(owner.SetScriptSourceCode(script, u"=A"_s));
  EXPECT_TRUE(owner.SetScriptSourceCode(script, {}));
  EXPECT_EQ(script, nullptr);
}

TEST_F(Script, ScriptsFollowTheLanguageOfTheirDatamart) {
  TSDatamart datamart;
  datamart.SetDefaultLocalization(datamart.AcquireLocalization(1040));
  datamart.SetActiveLocalization(datamart.AcquireLocalization(2057));
  TSTestTemplate inDatamart(&datamart);
  std::unique_ptr<TSScript> script;
  inDatamart.SetScriptSourceCode(script, u"Sales"_s);
  script->SetSourceCode(u"Vendite"_s, 1040);
  QString result;
  ASSERT_TRUE(script->Execute(&stack, &a, result));
  EXPECT_EQ(result, u"Sales"_s);
  // Two texts were set but there is one locale string: the text of the default language 1040 is
  // not counted here.
  EXPECT_EQ(datamart.LocaleStrings->Count(), 1);
  datamart.DeleteLocaleStrings(2057);
  datamart.SetActiveLocalization(nullptr);
  script->SetSourceCode(script->GetSourceCode(), 1040);  // taken again at the next run
  ASSERT_TRUE(script->Execute(&stack, &a, result));
  EXPECT_EQ(result, u"Vendite"_s);
}

// ---- file locations ------------------------------------------------------------------

TEST(FileLocation, ThreeRecordsRoundTripAndMissingRecordsKeepTheirField) {
  TSFileLocation location;
  location.FolderPath = u"/srv/packages"_s;
  location.SetScriptSourceCode(location.FileNameScript, u"=Sheet.Title"_s);
  TSClipboardFile file;
  location.WriteToTagFile(file);
  // Record 1113 carries the folder, and 9 ends the list.
  EXPECT_EQ(RecordTags(file), (QList<int>{1112, 1113, 9}));
  TSFileLocation copy;
  ASSERT_TRUE(copy.ReadFromTagFile(*Reread(file)));
  EXPECT_EQ(copy.FolderPath, u"/srv/packages"_s);
  ASSERT_NE(copy.FileNameScript, nullptr);
  EXPECT_EQ(copy.FileNameScript->GetSourceCode(), u"=Sheet.Title"_s);
  EXPECT_TRUE(copy.IsEqual(&location));

  TSClipboardFile partial;
  // An unknown tag such as 4321 is passed over and does not stop the reading.
  partial.AppendString(4321, u"ignored"_s);
  partial.AppendFileTag(1112);
  partial.AppendFileTag(9);
  TSFileLocation kept;
  kept.FolderPath = u"/kept"_s;
  ASSERT_TRUE(kept.ReadFromTagFile(*Reread(partial)));
  EXPECT_EQ(kept.FolderPath, u"/kept"_s);
  EXPECT_EQ(kept.FileNameScript, nullptr);  // an empty script is not kept

  TSClipboardFile unended;
  unended.AppendString(1113, u"/half"_s);
  // Without the end record reading answers false, yet fields already read stay changed: /half has
  // replaced /kept. A caller cannot take false to mean that the object is untouched.
  EXPECT_FALSE(kept.ReadFromTagFile(*Reread(unended)));
  EXPECT_EQ(kept.FolderPath, u"/half"_s);
  kept.Clear();
  EXPECT_EQ(kept.FileNameScript, nullptr);
}
