// Repository objects: the kind tables and factory, the file protocol with its legacy
// records, open and close, localized texts and their register.
#include <QtCore/qstringliteral.h>

#include "foundation/systemstrings.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/presentation.h"
#include "repository/repositorykind.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using K = TSRepositoryObjectKind;

// Runs through all kinds and demands that the number of each lead back to it, which also rules out
// two kinds sharing a number.
TEST(RepositoryKinds, FileTagsAreAnExactInverseWithAccessForUnknownNumbers) {
  for (const K kind : EnumValues<K>()) {
    const int tag = RepositoryObjectKindToFileTag(kind);
    EXPECT_TRUE(IsRepositoryObjectFileTag(tag));
    EXPECT_EQ(FileTagToRepositoryObjectKind(tag), kind) << EnumName(kind).toStdString();
  }
  EXPECT_EQ(FileTagToRepositoryObjectKind(1102), K::rokLanguage);
  EXPECT_EQ(FileTagToRepositoryObjectKind(998), K::rokRemoteProcessingService);
  // An unknown number gives rokAccess, which is a real kind with a number of its own. A caller
  // that has to tell the two apart must ask IsRepositoryObjectFileTag first.
  EXPECT_EQ(FileTagToRepositoryObjectKind(12345), K::rokAccess);
  EXPECT_FALSE(IsRepositoryObjectFileTag(12345));
}

// Samples of the kind tables. A kind without its own plural falls back on the singular caption,
// and a code prefix need not follow the name of the kind: fields of period tables share the plain
// FIELD_ prefix.
TEST(RepositoryKinds, CaptionsPluralsImagesAndCodePrefixes) {
  EXPECT_EQ(GetRepositoryObjectKindCaption(K::rokUnitOfMeasurement), u"Unità di misura"_s);
  EXPECT_EQ(GetRepositoryObjectKindPluralCaption(K::rokDimension), u"Dimensioni"_s);
  EXPECT_EQ(GetRepositoryObjectKindPluralCaption(K::rokCatalog), u"Catalogo"_s);  // no plural of its own
  EXPECT_EQ(GetRepositoryObjectKindImageIndex(K::rokUserManager), 90);
  EXPECT_EQ(GetRepositoryObjectKindCodePrefix(K::rokDimension), u"DIMENSION_"_s);
  EXPECT_EQ(GetRepositoryObjectKindCodePrefix(K::rokPeriodTableField), u"FIELD_"_s);
  EXPECT_EQ(GetRepositoryObjectKindCodePrefix(K::rokUnitOfMeasurement), u"UNITOFMEASUREMENT_"_s);
  EXPECT_FALSE(GetRepositoryObjectKindCaption(K::rokPublisher).isEmpty());
  EXPECT_FALSE(GetRepositoryObjectKindCaption(K::rokRemoteServer).isEmpty());
}

// The factory attaches a new object to its owner and returns null if that owner has no place for
// the kind. Callers must therefore expect null and do not own the result.
TEST(RepositoryKinds, FactoryPlacesObjectsWithOwnersThatTakeThem) {
  TSDatawarehouse datawarehouse;
  // The language ends up last in the owner's list, so the returned pointer belongs to the data
  // warehouse.
  auto* language = CreateRepositoryObject(K::rokLanguage, &datawarehouse);
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(datawarehouse.Languages.LastObject(), language);
  auto* datamart = static_cast<TSDatamart*>(CreateRepositoryObject(K::rokDatamart, &datawarehouse));
  ASSERT_NE(datamart, nullptr);
  EXPECT_EQ(datamart->Owner, &datawarehouse);
  // The datamart's single children come from the datamart, and only from a datamart.
  EXPECT_EQ(CreateRepositoryObject(K::rokPresentation, datamart), datamart->Presentation.get());
  // The same kind that succeeded above fails here because the owner is a data warehouse. The calls
  // after it combine further kinds with owners that do not take them.
  EXPECT_EQ(CreateRepositoryObject(K::rokPresentation, &datawarehouse), nullptr);
  EXPECT_EQ(CreateRepositoryObject(K::rokAccess, &datawarehouse), nullptr);
  EXPECT_EQ(CreateRepositoryObject(K::rokLanguage, datamart), nullptr);
  EXPECT_EQ(CreateRepositoryObject(K::rokSMTPServer, &datawarehouse), nullptr);
  EXPECT_NE(CreateRepositoryObject(K::rokLocalization, datamart->Presentation.get()), nullptr);
}

class RepositoryObjectFile : public RepositoryTest {};

// The record order is part of the format: code 767, name 768, states 770, then children, then the
// object's own record, and finally the end mark 9. Parts without content are left out.
TEST_F(RepositoryObjectFile, WritesCodeNameStatesThenChildrenThenPropertiesThenEnd) {
  TSDatawarehouse datawarehouse;
  datawarehouse.SetCode(u"DW"_s);
  datawarehouse.SetName(u"Vendite"_s);
  // A mixture of two lasting states and two that are not written, listed out of order, to show
  // both the filtering and the sorting.
  datawarehouse.States = {TSObjectState::osPublic, TSObjectState::osHidden, TSObjectState::osOpened,
                          TSObjectState::osReserved};
  datawarehouse.SetDefaultLanguage(datawarehouse.AcquireLanguage(1040));
  TSClipboardFile file;
  datawarehouse.WriteToTagFile(file);
  const QList<int> tags = RecordTags(file);
  ASSERT_GE(tags.size(), 5);
  EXPECT_EQ(tags.mid(0, 4), (QList<int>{767, 768, 770, 1102}));
  // 377 carries the data warehouse's own properties and follows the children, so these have been
  // read by the time it is reached.
  EXPECT_EQ(tags.mid(tags.size() - 2), (QList<int>{377, 9}));
  file.BeginOfFile();
  file.Next();
  // The second step reaches record 2, the states; the cursor then has to pass the tag.
  file.Next();
  file.IncNextIndex();
  // Only persistent states, in ascending order.
  EXPECT_EQ(file.NextAnsiString(), u"osHidden"_s);
  EXPECT_EQ(file.NextAnsiString(), u"osPublic"_s);
  // No field is left after the two names, so the opened and reserved states were not written.
  EXPECT_EQ(file.NextIndex(), file.FieldCount());

  TSDatamart empty;
  TSClipboardFile emptyFile;
  empty.WriteToTagFile(emptyFile);
  // No code, name or states: the dictionary's parts, then the datamart's state.
  const QList<int> emptyTags = RecordTags(emptyFile);
  ASSERT_GE(emptyTags.size(), 3);
  EXPECT_EQ(emptyTags.first(), 589);
  EXPECT_FALSE(emptyTags.contains(767) || emptyTags.contains(768) || emptyTags.contains(770));
  EXPECT_EQ(emptyTags.mid(emptyTags.size() - 2), (QList<int>{369, 9}));
}

// The record replaces the lasting states as a whole, and a name that is no state is passed over
// without an error.
TEST_F(RepositoryObjectFile, StatesRecordSetsExactlyTheNamedStatesAndIgnoresOtherNames) {
  TSClipboardFile file;
  file.AppendFileTag(770);
  file.AddAnsiString(u"osHidden"_s);
  file.AddAnsiString(u"osNoSuchState"_s);
  file.AddAnsiString(u"osPublic"_s);
  // The end mark closes the object. No opening tag is needed, because the object that reads is
  // already chosen by the caller.
  file.AppendFileTag(9);
  TSDatamart datamart;
  // Would still be present after the reading if Clear had kept it.
  datamart.States.Include(TSObjectState::osDisabled);
  datamart.Clear();  // not prepared: the persistent states go
  ASSERT_TRUE(datamart.ReadFromTagFile(*Reread(file)));
  EXPECT_EQ(datamart.States, (TSObjectStates{TSObjectState::osHidden, TSObjectState::osPublic}));

  TSDatamart prepared;
  // A prepared object is treated differently: clearing it keeps the disabled state.
  prepared.States = {TSObjectState::osPrepared, TSObjectState::osDisabled};
  prepared.Clear();
  EXPECT_TRUE(prepared.States.Contains(TSObjectState::osDisabled));
}

// A tag that nobody understands cannot be skipped, so the exception passes from the datamart
// through the data warehouse to the caller. What was read before it remains, and what follows is
// not read.
TEST_F(RepositoryObjectFile, AnUnknownTagAbortsTheReadingOfEveryEnclosingObject) {
  TSClipboardFile file;
  file.AppendString(767, u"DW"_s);
  // Opens the nested datamart, whose block contains the unknown tag.
  file.AppendFileTag(366);
  file.AppendString(767, u"DM"_s);
  file.AppendString(4242, u"x"_s);
  file.AppendFileTag(9);
  file.AppendString(768, u"never read"_s);
  file.AppendFileTag(9);
  const auto reread = Reread(file);
  TSDatawarehouse datawarehouse;
  EXPECT_THROW(datawarehouse.ReadFromTagFile(*reread), TSTagFileAbort);
  // The tags are collected on the way out, innermost first: the unknown one, then the tag of the
  // object that enclosed it.
  EXPECT_EQ(reread->ErrorFileTags, (QStringList{u"4242"_s, u"366"_s}));
  EXPECT_EQ(datawarehouse.GetCode(), u"DW"_s);
  EXPECT_TRUE(datawarehouse.GetName().isEmpty());
}

// One older file with the superseded record forms, read as version 7000000 and again as the
// current version. The code WRONG marks blocks that must be skipped; it would show up if one were
// read into the data warehouse.
TEST_F(RepositoryObjectFile, LegacyRecordsOfOlderFiles) {
  TSClipboardFile file;
  // A child by kind tag: a language of the data warehouse.
  file.AppendFileTag(1);
  // Here the kind is a number in field 1 and not the record's own tag.
  file.AddInteger(1102);
  file.AppendFileTag(1103);
  file.AddAnsiString(u"sskBandTotal"_s);
  file.AddString(u"Somma"_s);
  file.AppendFileTag(9);
  // A child of a number that stands for no kind, with a nested child: skipped whole,
  // never read into another object.
  file.AppendFileTag(1);
  file.AddInteger(12345);
  file.AppendString(767, u"WRONG"_s);
  // The nested child has its own end mark. The skipping has to count levels, or it would stop at
  // the inner mark and treat the outer one as the end of the data warehouse.
  file.AppendFileTag(1);
  file.AddInteger(1102);
  file.AppendFileTag(9);
  file.AppendFileTag(9);
  // A child the owner has no place for (a datamart's access control): skipped as well.
  file.AppendFileTag(1);
  file.AddInteger(100);
  file.AppendString(767, u"WRONG"_s);
  file.AppendFileTag(9);
  // An object named by kind and code: its block is skipped.
  file.AppendFileTag(2);
  file.AddInteger(366);
  file.AddString(u"DM"_s);
  file.AppendString(767, u"WRONG"_s);
  file.AppendFileTag(9);
  // States of version-6 files.
  file.AppendFileTag(20);
  // Three states go in, but osHidden is dropped from records of this form, as the expectations
  // show.
  file.AddAnsiString(u"osDisabled"_s);
  file.AddAnsiString(u"osHidden"_s);
  file.AddAnsiString(u"osPublic"_s);
  // The older tag for the code. It comes after the skipped blocks, so reading it proves that the
  // reader is back in step.
  file.AppendString(40, u"DW"_s);
  file.AppendFileTag(9);

  TSDatawarehouse datawarehouse;
  ASSERT_TRUE(datawarehouse.ReadFromTagFile(*Reread(file, 7000000)));
  EXPECT_EQ(datawarehouse.GetCode(), u"DW"_s);
  ASSERT_EQ(datawarehouse.Languages.Count(), 1);
  auto* language = static_cast<TSLanguage*>(datawarehouse.Languages.FirstObject());
  EXPECT_EQ(SystemString(language->SystemStrings, TSSystemStringKind::sskBandTotal), u"Somma"_s);
  EXPECT_TRUE(datawarehouse.States.Contains(TSObjectState::osDisabled));
  EXPECT_TRUE(datawarehouse.States.Contains(TSObjectState::osPublic));
  EXPECT_FALSE(datawarehouse.States.Contains(TSObjectState::osHidden));
  // The object named by kind and code was not created either.
  EXPECT_EQ(datawarehouse.Datamarts.Count(), 0);

  // Files of the current release know no legacy record.
  TSDatawarehouse current;
  // The same bytes now fail, since the older tags count as unknown.
  EXPECT_THROW(current.ReadFromTagFile(*Reread(file)), TSTagFileAbort);
}

// Older still: the child's kind is written as a name instead of a number. The same bytes are read
// as version 5 and as version 6 to show where the rules for the name record differ.
TEST_F(RepositoryObjectFile, VersionSixFilesNameTheChildKind) {
  TSClipboardFile file;
  file.AppendFileTag(1);
  file.AddAnsiString(u"rokLanguage"_s);
  file.AppendFileTag(9);
  file.AppendString(41, u"Magazzino"_s);  // one field: too few in files before version 6
  file.AppendFileTag(9);
  TSDatawarehouse datawarehouse;
  ASSERT_TRUE(datawarehouse.ReadFromTagFile(*Reread(file, 5000000)));
  // The connection's default language, which older files leave implicit, and the file's.
  EXPECT_EQ(datawarehouse.Languages.Count(), 2);
  EXPECT_TRUE(datawarehouse.GetName().isEmpty());
  // From version 6 on a single field is enough, so the name that was ignored above is now taken
  // over.
  TSDatawarehouse version6;
  ASSERT_TRUE(version6.ReadFromTagFile(*Reread(file, 6000000)));
  EXPECT_EQ(version6.GetName(), u"Magazzino"_s);
}

// A copy is made by writing the source and reading it back, so it contains what the file format
// carries, nested datamarts and their texts included.
TEST_F(RepositoryObjectFile, CopiesAndComparisonsGoThroughTheImage) {
  TSDatawarehouse source;
  source.SetCode(u"DW"_s);
  source.SetDefaultLanguage(source.AcquireLanguage(1040));
  // Created with its owner, the datamart joins the owner's list, which is responsible for it from
  // then on.
  auto* datamart = new TSDatamart(&source);
  datamart->SetCode(u"DM"_s);
  // Has to precede the texts, which are stored by language.
  datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
  datamart->SetDescription(u"Vendite"_s);
  datamart->SetGuide(u"Le vendite per cliente"_s);
  // A datamart read from a file has its system objects: the source has them too.
  datamart->AcquireSystemObjects();
  TSDatawarehouse copy;
  copy.Assign(&source);
  EXPECT_TRUE(copy.IsEqual(&source));
  ASSERT_EQ(copy.Datamarts.Count(), 1);
  auto* copied = static_cast<TSDatamart*>(copy.Datamarts.FirstObject());
  EXPECT_EQ(copied->GetGuide(), u"Le vendite per cliente"_s);
  EXPECT_EQ(copied->GetDescription(), u"Vendite"_s);
}

// ---- open and close ----------------------------------------------------------------

namespace {
// Counts how often the two hooks run and can be told to fail, which makes the order of calls in
// Open and Close visible.
class TSOpenProbe : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSOpenProbe, TSDatamartNameObject)

 public:
  using TSDatamartNameObject::TSDatamartNameObject;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return K::rokTemplate; }
  bool Succeed = true;
  int Opens = 0;
  int Closes = 0;
  TSObjectStates StatesWhileOpening;

 protected:
  bool InternalOpen() override {
    ++Opens;
    // Copied during the call, since the opening state exists only while the hook runs.
    StatesWhileOpening = States;
    return Succeed;
  }
  void InternalClose() override { ++Closes; }
};
}  // namespace

// Follows the two counters through the whole life of one object: two failed openings, a successful
// one, and a close.
TEST(PlayGroundObject, OpenRunsOnceAndAFailedOpenUndoesItsWork) {
  TSOpenProbe probe;
  probe.Succeed = false;
  EXPECT_FALSE(probe.Open());
  EXPECT_FALSE(probe.Open());
  // A failure is no obstacle to another attempt, and each failed attempt also runs the closing
  // hook, so that hook must cope with work that was only partly done.
  EXPECT_EQ(probe.Opens, 2);
  EXPECT_EQ(probe.Closes, 2);
  EXPECT_TRUE(probe.States.Contains(TSObjectState::osOpenFailed));
  EXPECT_FALSE(probe.States.Contains(TSObjectState::osOpened));
  EXPECT_TRUE(probe.StatesWhileOpening.Contains(TSObjectState::osOpening));
  EXPECT_FALSE(probe.States.Contains(TSObjectState::osOpening));

  probe.Succeed = true;
  EXPECT_TRUE(probe.Open());
  EXPECT_TRUE(probe.Open());  // already open: nothing runs
  // Two failures and one success make three; the repeated call on the open object adds none.
  EXPECT_EQ(probe.Opens, 3);
  EXPECT_FALSE(probe.States.Contains(TSObjectState::osOpenFailed));
  probe.States.Include(TSObjectState::osUnwritten);
  probe.Close();
  probe.Close();  // closed: nothing runs
  // Two closings after the failed attempts and one real one. The second Close finds the object
  // closed and does not count.
  EXPECT_EQ(probe.Closes, 3);
  EXPECT_FALSE(probe.States.Contains(TSObjectState::osOpened));
  EXPECT_FALSE(probe.States.Contains(TSObjectState::osUnwritten));
}

// ---- localized texts -----------------------------------------------------------------

TEST(PlayGroundObject, LocalizedTextsFollowTheDatamartAndLeaveItsRegisterWhenFreed) {
  TSDatawarehouse datawarehouse;
  auto* datamart = new TSDatamart(&datawarehouse);
  datamart->SetDefaultLocalization(datamart->AcquireLocalization(1040));
  // Active and default language differ, so the lookups below can show which of the two they use.
  datamart->SetActiveLocalization(datamart->AcquireLocalization(2057));
  auto* probe = datamart->Presentation->Templates.AddOwned(std::make_unique<TSTestTemplate>(datamart->Presentation.get()));
  probe->SetCode(u"T1"_s);
  EXPECT_EQ(probe->GetActiveLocaleId(), 2057u);
  EXPECT_EQ(probe->GetDefaultLocaleId(), 1040u);

  // An empty text never leaves a string behind.
  probe->SetDescription({});
  EXPECT_EQ(probe->DescriptionPlayGroundString, nullptr);
  EXPECT_EQ(probe->GetDescription(), u"T1"_s);  // the code stands in
  EXPECT_TRUE(probe->GetTreeDescription().isEmpty());

  probe->SetDescription(u"Sales"_s);
  // The previous line stored its text for the active language 2057; this one names the default
  // language explicitly.
  probe->SetDescriptionText(u"Vendite"_s, 1040);
  EXPECT_EQ(probe->GetDescription(), u"Sales"_s);
  // Both languages share one string object, so the register holds one entry and not two.
  EXPECT_EQ(datamart->LocaleStrings->Count(), 1);
  // Switching the language of the datamart changes what the object returns, without touching the
  // object.
  datamart->SetActiveLocalization(datamart->GetDefaultLocalization());
  EXPECT_EQ(probe->GetDescription(), u"Vendite"_s);

  // Dropping a language drops its text from every registered string.
  probe->DeleteLocaleStrings(1040);
  EXPECT_EQ(probe->DescriptionPlayGroundString->GetIndex(1040), -1);
  // Removing the other language moves the remaining text to the first place.
  EXPECT_EQ(probe->DescriptionPlayGroundString->GetIndex(2057), 0);

  // The list owns the object, so removing it destroys it together with its string; the pointer
  // must not be used afterwards.
  datamart->Presentation->Templates.Remove(probe);
  EXPECT_EQ(datamart->LocaleStrings->Count(), 0);
}

// Without a datamart above it, an object takes its language from the data warehouse.
TEST(PlayGroundObject, ObjectsOutsideADatamartUseTheDataWarehouseLanguage) {
  TSDatawarehouse datawarehouse;
  datawarehouse.SetDefaultLanguage(datawarehouse.AcquireLanguage(1033));
  TSLanguage* italian = datawarehouse.AcquireLanguage(1040);
  datawarehouse.SetActiveLanguage(italian);
  EXPECT_EQ(italian->GetActiveLocaleId(), 1040u);
  EXPECT_EQ(italian->GetDefaultLocaleId(), 1033u);
  // With no active language the default one, 1033, steps in.
  datawarehouse.SetActiveLanguage(nullptr);
  EXPECT_EQ(italian->GetActiveLocaleId(), 1033u);
  EXPECT_FALSE(italian->GetIsPackaged());
  TSDatamart lonely;  // neither datamart localization nor data warehouse: the program's locale
  EXPECT_EQ(lonely.GetActiveLocaleId(), TSLocaleString::ProductLocaleId());
}

// The description is made unique by adding the code in brackets, but only if another object in the
// given list has exactly the same text.
TEST(RepositoryObject, UniqueDescriptionAddsTheCodeOnlyWhenTheCaptionIsShared) {
  TSRepositoryList list(true, K::rokTemplate);
  auto* a = list.AddOwned(std::make_unique<TSTestTemplate>());
  auto* b = list.AddOwned(std::make_unique<TSTestTemplate>());
  auto* c = list.AddOwned(std::make_unique<TSTestTemplate>());
  a->SetCode(u"A"_s);
  b->SetCode(u"B"_s);
  c->SetCode(u"C"_s);
  a->SetDescription(u"Ordini"_s);
  b->SetDescription(u"Ordini"_s);
  c->SetDescription(u"ordini"_s);  // comparison is exact
  EXPECT_EQ(a->GetUniqueDescription(&list), u"Ordini (A)"_s);
  EXPECT_EQ(c->GetUniqueDescription(&list), u"ordini"_s);
  // With neither a code nor a description, the caption of the kind takes their place.
  TSTestTemplate bare;
  EXPECT_EQ(bare.GetTreeCaption(), u"Modello"_s);
}
