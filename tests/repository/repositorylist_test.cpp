// Repository lists: references by code resolved when read, through aliases or the user's
// choice, and sets of references (object links).
#include <QtCore/qstringliteral.h>

#include "repository/datamart.h"
#include "repository/presentation.h"
#include "repository/repositorylist.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using K = TSRepositoryObjectKind;

namespace {

// Seven templates, a scripted object selection and a reader. The selection registers itself when
// constructed and withdraws when destroyed, so no script carries over to the next test.
class RepositoryList : public RepositoryTest {
 protected:
  void SetUp() override {
    for (const char16_t* code : {u"A", u"B", u"C", u"D", u"E", u"F", u"G"})
      templates.AddOwned(std::make_unique<TSTestTemplate>())->SetCode(QString::fromUtf16(code));
  }
  TSRepositoryObject* Template(const QString& ACode) { return templates.FindByCode(ACode); }
  // A record of codes read with tffCanModify when asked.
  std::unique_ptr<TSClipboardFile> Codes(const QStringList& ACodes, bool ACanModify = true) {
    // The codes follow the tag in a single record, so successive reads take one code after
    // another.
    TSClipboardFile file;
    file.AppendFileTag(500);
    for (const QString& code : ACodes) file.AddString(code);
    auto result = Reread(file);
    // This flag decides what happens to a missing object: with it the user is asked for a
    // replacement, without it the reader is marked invalid at once.
    if (ACanModify) result->Flags.Include(TSTagFileFlag::tffCanModify);
    // Steps past the tag, so callers can read the first code directly.
    result->IncNextIndex();
    return result;
  }

  TSRepositoryList templates{true, K::rokTemplate};
  TSScriptedObjectRefInput input;
  TSTestTemplate reader;
};

}  // namespace

// Four fields that raise no question: a known code, a null, an empty text, and an unknown code
// that the caller declares acceptable through the last argument.
TEST_F(RepositoryList, FoundCodesNullsAndAllowedMisses) {
  TSClipboardFile file;
  file.AppendFileTag(500);
  file.AddString(u"G"_s);
  file.AddNull();
  file.AddString({});
  file.AddString(u"zz"_s);
  const auto reread = Reread(file);
  reread->IncNextIndex();
  EXPECT_EQ(templates.ReadObjectRef(*reread, &reader, false), Template(u"G"_s));
  EXPECT_EQ(templates.ReadObjectRef(*reread, &reader, false), nullptr);
  EXPECT_EQ(templates.ReadObjectRef(*reread, &reader, false), nullptr);
  // The unknown code is the sole read with true. With false it would have marked the reader
  // invalid, as the next test shows.
  EXPECT_EQ(templates.ReadObjectRef(*reread, &reader, true), nullptr);
  EXPECT_FALSE(reader.States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(DialogCount(), 0);
}

// If the file may not be changed, no replacement can be stored, so no question is asked. The
// reference becomes null, and both the reader and the file are marked invalid for the caller to
// notice.
TEST_F(RepositoryList, AMissingObjectInAFileThatMayNotChangeInvalidatesTheReader) {
  const auto file = Codes({u"gone"_s}, false);
  EXPECT_EQ(templates.ReadObjectRef(*file, &reader, false), nullptr);
  EXPECT_TRUE(reader.States.Contains(TSObjectState::osInvalid));
  EXPECT_TRUE(file->Flags.Contains(TSTagFileFlag::tffInvalid));
  EXPECT_EQ(DialogCount(), 0);
}

TEST_F(RepositoryList, TheUsersChoiceReplacesAMissingObjectAndIsRememberedWhenAsked) {
  // Two steps answer a missing object: this reply accepts the offer to choose another one, then
  // the scripted selection supplies it.
  ui.QueueAnswer(TSMsgAnswer::Yes);
  input.Choice = Template(u"B"_s);
  input.Remember = true;
  // The same code appears twice, so that the second read can show whether the choice was
  // remembered.
  const auto file = Codes({u"gone"_s, u"gone"_s});
  EXPECT_EQ(templates.ReadObjectRef(*file, &reader, false), Template(u"B"_s));
  EXPECT_TRUE(Shown(7183, {u"modello"_s, u"gone"_s}));
  // The replacement differs from what is stored, so the file counts as modified.
  EXPECT_TRUE(file->Flags.Contains(TSTagFileFlag::tffModified));
  // The alias answers the second time, without a question.
  EXPECT_EQ(templates.ReadObjectRef(*file, &reader, false), Template(u"B"_s));
  EXPECT_EQ(DialogCount(), 1);
  // One request for two reads confirms that the alias was used before the selection was consulted.
  EXPECT_EQ(input.Requests, QStringList{u"gone"_s});
  EXPECT_FALSE(reader.States.Contains(TSObjectState::osInvalid));
  // Emptying the list drops the aliases too; otherwise they would point to objects that are gone.
  templates.Clear();
  EXPECT_EQ(templates.Aliases->Count(), 0);
}

// "<nessun oggetto>" kept for the session (the selection dialog keeps it for the code): the
// next reading is not asked again, and drops the object as the first did, marking the
// reader and the file invalid.
TEST_F(RepositoryList, NoObjectKeptForTheSessionStillInvalidatesTheReader) {
  templates.Aliases = std::make_unique<TSStringList>();
  // An alias with a null object is an answer in its own right, unlike a missing alias, which would
  // lead to the question.
  templates.Aliases->AddObject(u"gone"_s, nullptr);
  const auto file = Codes({u"gone"_s});
  EXPECT_EQ(templates.ReadObjectRef(*file, &reader, false), nullptr);
  EXPECT_EQ(DialogCount(), 0);
  EXPECT_TRUE(input.Requests.isEmpty());
  EXPECT_TRUE(file->Flags.Contains(TSTagFileFlag::tffModified));
  EXPECT_TRUE(file->Flags.Contains(TSTagFileFlag::tffInvalid));
  EXPECT_TRUE(reader.States.Contains(TSObjectState::osInvalid));
}

// Both ways out end in the same exception: declining the question, and accepting it but leaving
// the selection without an object. Neither returns null, which callers could mistake for an empty
// reference.
TEST_F(RepositoryList, RefusingOrCancellingTheChoiceAbortsTheReading) {
  ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_THROW(templates.ReadObjectRef(*Codes({u"gone"_s}), &reader, false), EAbort);
  // Each reading uses up one queued answer, so the second needs its own.
  ui.QueueAnswer(TSMsgAnswer::Yes);
  input.Choice = nullptr;  // the dialog is cancelled
  EXPECT_THROW(templates.ReadObjectRef(*Codes({u"gone"_s}), &reader, false), EAbort);
}

// A link record holds the flag for all objects, the flag for automatic sorting, and then the
// codes. The same list is read three times, and each reading replaces both its contents and its
// flags.
TEST_F(RepositoryList, ObjectLinksStandForAllOrListTheirCodes) {
  TSRepositoryList links(false, K::rokTemplate, &templates, &templates);
  TSClipboardFile file;
  file.AppendFileTag(943);
  file.AddBoolean(true);
  file.AddBoolean(false);
  file.AppendFileTag(943);
  file.AddBoolean(false);
  file.AddBoolean(true);
  file.AddString(u"C"_s);
  file.AddString(u"A"_s);
  auto reread = Reread(file);
  reread->IncNextIndex();
  links.Add(Template(u"D"_s));
  links.ReadObjectLinks(*reread, &reader);
  EXPECT_TRUE(links.IsEmpty());
  EXPECT_TRUE(links.States().Contains(TSListState::lsAllAssigned));
  // While the list stands for all objects it is itself empty, so code that walks the items has to
  // go through GetItemsList, which then returns the source list. After a partial reading it
  // returns the list itself.
  EXPECT_EQ(links.GetItemsList(), &templates);
  reread->Next();
  reread->IncNextIndex();
  links.ReadObjectLinks(*reread, &reader);
  EXPECT_FALSE(links.States().Contains(TSListState::lsAllAssigned));
  EXPECT_TRUE(links.States().Contains(TSListState::lsAutoSort));
  ASSERT_EQ(links.Count(), 2);
  // C stays ahead of A as stored; setting the flag for sorting does not reorder the items during
  // the reading.
  EXPECT_EQ(links[0], Template(u"C"_s));
  EXPECT_EQ(links[1], Template(u"A"_s));
  EXPECT_EQ(links.GetItemsList(), &links);

  // Files before version 7000000 have no sort field and sort automatically.
  TSClipboardFile old;
  old.AppendFileTag(943);
  old.AddBoolean(false);
  // The code directly follows the first flag. The version given to Reread makes the difference,
  // since the current layout expects the sort flag in this place.
  old.AddString(u"E"_s);
  auto oldReread = Reread(old, 6000000);
  oldReread->IncNextIndex();
  links.ReadObjectLinks(*oldReread, &reader);
  EXPECT_TRUE(links.States().Contains(TSListState::lsAutoSort));
  ASSERT_EQ(links.Count(), 1);
  EXPECT_EQ(links[0], Template(u"E"_s));
}

// A reference is stored as a kind number followed by a code, and the number selects the list in
// which the code is looked up. Numbers without such a list yield null, but their fields are still
// consumed.
TEST_F(RepositoryList, DatamartReferencesResolveInTheListOfTheirKind) {
  TSDatamart datamart;
  // Belongs to the presentation's own list, which is where the reference to a template has to be
  // resolved.
  auto* t = datamart.Presentation->Templates.AddOwned(std::make_unique<TSTestTemplate>(datamart.Presentation.get()));
  t->SetCode(u"T"_s);
  TSClipboardFile file;
  file.AppendFileTag(500);
  datamart.WriteDatamartObjectToFile(file, t);
  datamart.WriteDatamartObjectToFile(file, nullptr);
  datamart.WriteDatamartObjectToFile(file, &datamart);  // a kind that is never referred to
  file.AddInteger(77777);  // a number that stands for no kind, with its code
  file.AddString(u"X"_s);
  // The same reference written by hand: 943 is the number of the template kind, and it leads to
  // the same object.
  file.AddInteger(943);
  file.AddString(u"T"_s);
  auto reread = Reread(file);
  reread->IncNextIndex();
  EXPECT_EQ(datamart.ReadDatamartObjectFromFile(*reread, &reader), t);
  // Field 0 is the tag and the first reference fills fields 1 and 2, so field 3 opens the null
  // reference, whose kind number is 22.
  EXPECT_EQ(reread->GetInteger(3), 22);
  EXPECT_EQ(datamart.ReadDatamartObjectFromFile(*reread, &reader), nullptr);
  EXPECT_EQ(datamart.ReadDatamartObjectFromFile(*reread, &reader), nullptr);
  EXPECT_EQ(datamart.ReadDatamartObjectFromFile(*reread, &reader), nullptr);
  EXPECT_EQ(datamart.ReadDatamartObjectFromFile(*reread, &reader), t);  // fields stay in step
  // The cursor ends exactly behind the last field, so no reference consumed too few or too many.
  EXPECT_EQ(reread->NextIndex(), reread->FieldCount());
}

// Opening and closing the list passes on to its objects, as their opened state shows.
TEST_F(RepositoryList, OpensAndClosesEveryObject) {
  templates.OpenObjects();
  for (int i = 0; i < templates.Count(); ++i) EXPECT_TRUE(templates.Item(i)->States.Contains(TSObjectState::osOpened));
  templates.CloseObjects();
  for (int i = 0; i < templates.Count(); ++i) EXPECT_FALSE(templates.Item(i)->States.Contains(TSObjectState::osOpened));
}
