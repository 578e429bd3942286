// Facts, themes and templates as files hold them: every field written back, records read in
// any order, stored queries kept as read, and their answers about data updates.
#include <QtCore/qstringliteral.h>

#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/presentation.h"
#include "repository/repositorykind.h"
#include "repository/sqlengine.h"
#include "repository/tagfilerecords.h"
#include "repository/theme.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A library with two families, a time dimension, a plain dimension, two measures, two facts
// and a theme; a template on the theme in the presentation.
struct KernelObjectFixture {
  // Members are built in the order they are declared, so Datamart comes first, Library can then
  // bind to its library, and the families exist before the measures that point at them. Moving a
  // line up past one it uses would read an unset pointer.
  TSDatamart Datamart;
  TSLibrary& Library = *Datamart.Library;
  TSFamily* Sales = NewFamily(u"SALES"_s);
  TSFamily* Stock = NewFamily(u"STOCK"_s);
  TSDimension* Date = NewDimension(u"DATE"_s, true);
  TSDimension* City = NewDimension(u"CITY"_s, false);
  TSMeasure* Amount = NewMeasure(u"AMOUNT"_s, Sales);
  TSMeasure* Pieces = NewMeasure(u"PIECES"_s, Stock);
  // Nothing in the fixture deletes these objects. Each is constructed with its owner, the library
  // for facts and themes and the presentation for the template.
  TSFact* SalesFact = new TSFact(&Library);
  TSFact* StockFact = new TSFact(&Library);
  TSTheme* Theme = new TSTheme(&Library);
  TSTemplate* Template = new TSTemplate(Datamart.Presentation.get());

  // The links are made here, once every object exists. The two facts differ on purpose in history,
  // time dimension and detection kind, so a field lost on the way to the file shows up in at least
  // one of them.
  KernelObjectFixture() {
    SalesFact->SetCode(u"F_SALES"_s);
    SalesFact->Family = Sales;
    SalesFact->TimeDimension = Date;
    SalesFact->PeriodScale = TSPeriodScale::ps3Months;
    SalesFact->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkSQLCommand;
    SalesFact->AcquireDataRangeSQLQuery()->SQLCommand = u"SELECT MIN(D), MAX(D) FROM SALES"_s;
    StockFact->SetCode(u"F_STOCK"_s);
    StockFact->Family = Stock;
    StockFact->Historical = false;
    StockFact->DataRangeDetectionKind = TSDataRangeDetectionKind::drdkSystemTable;
    Theme->SetCode(u"T_ALL"_s);
    Theme->SetDataRangeKind(TSDataRangeKind::drkMinimumRange);
    // The order of these calls is part of what the round trip checks: sales must come back as item
    // 0 and stock as item 1.
    Theme->Facts.Add(SalesFact);
    Theme->Facts.Add(StockFact);
    Theme->Measures.Add(Amount);
    Template->SetCode(u"TPL"_s);
    Template->Theme = Theme;
    Template->UseInHTTPService = true;
    // With the flag off, the list stands for its own members, here CITY alone. Measures is left as
    // constructed, so one template covers both an explicit list and an all-assigned one.
    Template->Dimensions.States().Exclude(TSListState::lsAllAssigned);
    Template->Dimensions.Add(City);
  }
  // The three helpers run from member initialisers, before the constructor body, so they may use
  // nothing but their arguments and Library, which is declared above them.
  TSFamily* NewFamily(const QString& ACode) {
    auto* family = new TSFamily(&Library);
    family->SetCode(ACode);
    return family;
  }
  TSDimension* NewDimension(const QString& ACode, bool ATemporal) {
    auto* dimension = new TSDimension(&Library);
    dimension->SetCode(ACode);
    // The flag decides whether a fact can take the dimension as its time dimension. CITY is the
    // non-temporal one that is refused when a file names it.
    dimension->SetTemporal(ATemporal);
    return dimension;
  }
  TSMeasure* NewMeasure(const QString& ACode, TSFamily* AFamily) {
    auto* measure = new TSMeasure(&Library);
    measure->SetCode(ACode);
    measure->Family = AFamily;
    return measure;
  }
};

// An image of one object's records, written by hand: each row a tag and its string fields.
std::unique_ptr<TSClipboardFile> RecordsImage(std::initializer_list<std::function<void(TSTagFile&)>> ARecords) {
  auto file = std::make_unique<TSClipboardFile>();
  // Records are appended in the order the caller lists them, which lets a test choose the order
  // the reader will meet.
  for (const auto& record : ARecords) record(*file);
  // The end tag closes the object. An image without it reads as unfinished, so callers pass just
  // the records and leave the end to this function.
  file->AppendFileTag(EndFileTag);
  return Reread(*file);
}

}  // namespace

TEST(KernelObjects, LibraryRoundTripKeepsEveryFieldOfFactsAndThemes) {
  KernelObjectFixture source;
  // The image comes from the library alone, so the template, which belongs to the presentation, is
  // not part of this round trip.
  const auto image = source.Library.CopyToClipboardFile();
  TSDatamart target;
  ASSERT_TRUE(target.Library->PasteFromClipboardFile(*image));
  // Reading adds the datamart's system objects; from then on the image stays the same.
  TSDatamart again, third;
  // The temporary image lives until the end of the whole statement, so it is still there while the
  // paste reads it.
  ASSERT_TRUE(again.Library->PasteFromClipboardFile(*target.Library->CopyToClipboardFile()));
  ASSERT_TRUE(third.Library->PasteFromClipboardFile(*again.Library->CopyToClipboardFile()));
  // The second and third copies are compared, not the source and the first, because the source
  // does not yet hold the system objects that reading adds.
  EXPECT_TRUE(third.Library->IsEqual(again.Library.get()));

  TSLibrary& library = *target.Library;
  // FindByCode gives a general object, hence the cast. A null result stays null through it, so the
  // assertions below still stop the test before a field is read.
  auto* sales = static_cast<TSFact*>(library.Facts.FindByCode(u"F_SALES"_s));
  auto* stock = static_cast<TSFact*>(library.Facts.FindByCode(u"F_STOCK"_s));
  ASSERT_NE(sales, nullptr);
  ASSERT_NE(stock, nullptr);
  // Links are compared by address: the fact must point at the family of the target library, not at
  // the source's family or at a copy that happens to have the same code.
  EXPECT_EQ(sales->Family, library.Families.FindByCode(u"SALES"_s));
  EXPECT_EQ(sales->TimeDimension, library.Dimensions.FindByCode(u"DATE"_s));
  EXPECT_TRUE(sales->Historical);
  // These three came back as defaults before: they are written now.
  EXPECT_EQ(sales->PeriodScale, TSPeriodScale::ps3Months);
  EXPECT_EQ(sales->DataRangeDetectionKind, TSDataRangeDetectionKind::drdkSQLCommand);
  ASSERT_NE(sales->DataRangeSQLQuery, nullptr);
  EXPECT_EQ(sales->DataRangeSQLQuery->SQLCommand, u"SELECT MIN(D), MAX(D) FROM SALES"_s);
  EXPECT_FALSE(stock->Historical);
  // A fact without a time dimension comes back with a null pointer, and neither the code of the
  // other fact's dimension nor a default slips in.
  EXPECT_EQ(stock->TimeDimension, nullptr);
  EXPECT_EQ(stock->DataRangeDetectionKind, TSDataRangeDetectionKind::drdkSystemTable);
  EXPECT_EQ(stock->GetDataRangeKind(), TSDataRangeKind::drkNone);

  auto* theme = static_cast<TSTheme*>(library.Themes.FindByCode(u"T_ALL"_s));
  ASSERT_NE(theme, nullptr);
  EXPECT_EQ(theme->GetDataRangeKind(), TSDataRangeKind::drkMinimumRange);
  // The count is asserted, not just expected, because the next lines index the list.
  ASSERT_EQ(theme->Facts.Count(), 2);
  EXPECT_EQ(theme->Facts.Item(0), sales);
  EXPECT_EQ(theme->Facts.Item(1), stock);
  ASSERT_EQ(theme->Measures.Count(), 1);
  EXPECT_EQ(theme->Measures.Item(0), library.Measures.FindByCode(u"AMOUNT"_s));
}

// A fact keeps its query only when its detection kind ends up as drdkSQLCommand. The query may be
// read before the kind is known, so the choice cannot depend on which record comes first.
TEST(KernelObjects, FactKeepsItsQueryWhateverTheOrderOfItsRecords) {
  TSSQLQuery query;
  query.SQLCommand = u"SELECT 1, 2"_s;
  struct Case {
    const char* Name;
    std::optional<TSDataRangeDetectionKind> Kind;
    // Chooses between code, kind, query and code, query, kind. With no kind the flag makes no
    // difference, since that record is then left out.
    bool KindFirst;
    bool Kept;
  };
  // The first two rows differ in order alone and both keep the query. The third reads the query,
  // then a kind that has no use for it, and ends with a null pointer. The last never names a kind,
  // so the fact's initial one decides, and the query is dropped too.
  const Case cases[] = {
      {"kind first", TSDataRangeDetectionKind::drdkSQLCommand, true, true},
      {"query first", TSDataRangeDetectionKind::drdkSQLCommand, false, true},
      {"automatic, query first", TSDataRangeDetectionKind::drdkAutomatic, false, false},
      {"no kind", std::nullopt, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    KernelObjectFixture fixture;
    const auto kind = [&](TSTagFile& AFile) {
      // An empty Kind writes no record at all, which is not the same as writing a default value.
      if (c.Kind) AFile.AppendEnum(FactDataRangeDetectionKindFileTag, *c.Kind);
    };
    const auto sql = [&](TSTagFile& AFile) { AFile.AppendTagFileObject(FactDataRangeSQLQueryFileTag, &query); };
    const auto code = [](TSTagFile& AFile) { AFile.AppendString(CodeFileTag, u"F_NEW"_s); };
    auto image = c.KindFirst ? RecordsImage({code, kind, sql}) : RecordsImage({code, sql, kind});
    // Each case has its own fixture and a new fact, so no kind or query is carried over from the
    // case before.
    auto* fact = new TSFact(&fixture.Library);
    ASSERT_TRUE(fact->ReadFromTagFile(*image));
    EXPECT_EQ(fact->GetCode(), u"F_NEW"_s);
    // This has to stop the case on a mismatch, because the next check dereferences the query
    // whenever it should have been kept.
    ASSERT_EQ(fact->DataRangeSQLQuery != nullptr, c.Kept);
    if (c.Kept) {
      EXPECT_EQ(fact->DataRangeSQLQuery->SQLCommand, u"SELECT 1, 2"_s);
    }
  }
}

TEST(KernelObjects, OlderRecordsAreReadAndNeverWritten) {
  KernelObjectFixture fixture;
  auto image = RecordsImage({[](TSTagFile& F) { F.AppendString(CodeFileTag, u"F_OLD"_s); },
                      [](TSTagFile& F) {
                        // The older record is a tag followed by 8-bit text, not a nested query
                        // object. It is placed before the kind, so the text also has to survive
                        // until the kind is read.
                        F.AppendFileTag(FactLegacySQLTextFileTag);
                        F.AddAnsiString(u"SELECT A,\r\nB"_s);
                      },
                      [](TSTagFile& F) { F.AppendEnum(FactDataRangeDetectionKindFileTag, TSDataRangeDetectionKind::drdkSQLCommand); },
                      [](TSTagFile& F) { F.AppendString(FactTimeDimensionFileTag, u"date"_s); }});
  auto* fact = new TSFact(&fixture.Library);
  ASSERT_TRUE(fact->ReadFromTagFile(*image));
  ASSERT_NE(fact->DataRangeSQLQuery, nullptr);
  // The line break of the old text becomes one space: "SELECT A,", a carriage return, a line feed
  // and "B" turn into "SELECT A, B".
  EXPECT_EQ(fact->DataRangeSQLQuery->SQLCommand, u"SELECT A, B"_s);
  // The file says "date" and the library has DATE, so the code is matched without regard to case.
  EXPECT_EQ(fact->TimeDimension, fixture.Date);
  EXPECT_FALSE(RecordTags(*fact->CopyToClipboardFile()).contains(FactLegacySQLTextFileTag));

  // The old record holds a boolean, and reading it sets a state on a theme that already exists.
  // Writing the theme afterwards leaves the old tag out.
  auto hidden = RecordsImage({[](TSTagFile& F) { F.AppendBoolean(KernelObjectLegacyHiddenFileTag, true); }});
  ASSERT_TRUE(fixture.Theme->ReadFromTagFile(*hidden));
  EXPECT_TRUE(fixture.Theme->States.Contains(TSObjectState::osHidden));
  EXPECT_FALSE(RecordTags(*fixture.Theme->CopyToClipboardFile()).contains(KernelObjectLegacyHiddenFileTag));

  // A time dimension that is not one of the library's marks the file as having lost content.
  auto missing = RecordsImage({[](TSTagFile& F) { F.AppendString(FactTimeDimensionFileTag, u"CITY"_s); }});
  auto* other = new TSFact(&fixture.Library);
  // The read itself still succeeds. CITY exists but is not temporal, so the link stays null and
  // the loss is recorded on the file, not on the fact.
  ASSERT_TRUE(other->ReadFromTagFile(*missing));
  EXPECT_EQ(other->TimeDimension, nullptr);
  EXPECT_TRUE(missing->Flags.Contains(TSTagFileFlag::tffInvalid));
}

TEST(KernelObjects, TemplateRoundTripKeepsListsThemeAndItsStoredQueryAsRead) {
  KernelObjectFixture source;
  // A stored query as a later build writes it: a reference, nested objects, a null field.
  TSClipboardFile queryImage;
  // This image is the body of the query without the tag that opens it. Tag 742 opens an object
  // holding 750 and the nested 760, and the two end tags in a row close 760 and then 742. Tag 743
  // opens an object that is closed at once, and the final end tag closes the query itself.
  queryImage.AppendString(741, u"T_ALL"_s);
  queryImage.AppendFileTag(742);
  queryImage.AppendInteger(750, 3);
  // The null is a second field of record 750 and has no tag of its own, which is why the expected
  // list goes straight from 750 to 760.
  queryImage.AddNull();
  queryImage.AppendFileTag(760);
  queryImage.AppendString(761, u"nested"_s);
  queryImage.AppendFileTag(EndFileTag);
  queryImage.AppendFileTag(EndFileTag);
  queryImage.AppendFileTag(743);
  queryImage.AppendFileTag(EndFileTag);
  queryImage.AppendFileTag(EndFileTag);
  auto query = Reread(queryImage);
  source.Template->QueryRecords = std::make_unique<TSTagFileRecords>();
  query->BeginOfFile();
  // The records reader starts on the record that opens the object.
  TSClipboardFile opened;
  opened.AppendFileTag(TemplateQueryFileTag);
  auto whole = std::make_unique<TSClipboardFile>();
  // The opening tag has to come directly before the body, so the bytes of the two images are
  // joined. The position is then set back to the start for the reader.
  whole->DataStream().SetBytes(opened.Image() + queryImage.Image());
  whole->BeginOfFile();
  ASSERT_TRUE(source.Template->QueryRecords->ReadFromTagFile(*whole));

  const auto image = source.Template->CopyToClipboardFile();
  const QList<int> tags = RecordTags(*image);
  // The query is the last thing the template writes. Of the three closing 9s, the first ends 743,
  // the second the query and the third the template.
  EXPECT_EQ(tags.mid(tags.indexOf(TemplateQueryFileTag)),
            (QList<int>{TemplateQueryFileTag, 741, 742, 750, 760, 761, 9, 9, 743, 9, 9, 9}));

  TSDatamart target;
  // The library goes in before the template is read, because the template names its theme and
  // dimension by code and they must be found in the target.
  ASSERT_TRUE(target.Library->PasteFromClipboardFile(*source.Library.CopyToClipboardFile()));
  auto* read = new TSTemplate(target.Presentation.get());
  auto reread = Reread(*image);
  ASSERT_TRUE(read->ReadFromTagFile(*reread));
  EXPECT_FALSE(reread->HasErrors());
  EXPECT_EQ(read->GetCode(), u"TPL"_s);
  EXPECT_EQ(read->Theme, target.Library->Themes.FindByCode(u"T_ALL"_s));
  EXPECT_TRUE(read->UseInHTTPService);
  EXPECT_FALSE(read->Dimensions.States().Contains(TSListState::lsAllAssigned));
  ASSERT_EQ(read->Dimensions.Count(), 1);
  EXPECT_EQ(read->Dimensions.Item(0), target.Library->Dimensions.FindByCode(u"CITY"_s));
  EXPECT_TRUE(read->Measures.States().Contains(TSListState::lsAllAssigned));
  // An all-assigned list hands out the library's own list, compared here by address, and not a
  // copy of its items.
  EXPECT_EQ(read->Measures.GetItemsList(), &target.Library->Measures);
  ASSERT_NE(read->QueryRecords, nullptr);
  // Written back byte for byte.
  EXPECT_TRUE(read->CopyToClipboardFile()->IsEqual(*image));
}

TEST(KernelObjects, StoredQueryThatTheFileEndsInsideIsAReadError) {
  KernelObjectFixture fixture;
  TSClipboardFile file;
  file.AppendString(CodeFileTag, u"TPL2"_s);
  file.AppendFileTag(TemplateQueryFileTag);
  file.AppendFileTag(742);
  file.AppendInteger(750, 1);
  // This one end tag closes 742, so the file stops with both the query and the template still
  // open.
  file.AppendFileTag(EndFileTag);
  auto image = Reread(file);
  auto* read = new TSTemplate(fixture.Datamart.Presentation.get());
  EXPECT_FALSE(read->PasteFromClipboardFile(*image));
  EXPECT_TRUE(image->HasErrors());
  // The half-read query is not attached to the template. A caller that sees the failure does not
  // find a partial one.
  EXPECT_EQ(read->QueryRecords, nullptr);
}

TEST(KernelObjects, FactoryPlacesEachKindWithItsOwner) {
  KernelObjectFixture fixture;
  using K = TSRepositoryObjectKind;
  TSRepositoryObject* fact = CreateRepositoryObject(K::rokFact, &fixture.Library);
  TSRepositoryObject* theme = CreateRepositoryObject(K::rokTheme, &fixture.Library);
  TSRepositoryObject* tpl = CreateRepositoryObject(K::rokTemplate, fixture.Datamart.Presentation.get());
  ASSERT_NE(fact, nullptr);
  ASSERT_NE(theme, nullptr);
  ASSERT_NE(tpl, nullptr);
  EXPECT_TRUE(fixture.Library.Facts.Contains(fact));
  EXPECT_TRUE(fixture.Library.Themes.Contains(theme));
  EXPECT_TRUE(fixture.Datamart.Presentation->Templates.Contains(tpl));
  // A template belongs to a presentation. Asked to make one for a library, the factory returns
  // null instead of an object without a place, so callers must test the result.
  EXPECT_EQ(CreateRepositoryObject(K::rokTemplate, &fixture.Library), nullptr);
  // The new template already reaches the library's dimensions, although it was given just the
  // presentation as owner.
  EXPECT_EQ(static_cast<TSTemplate*>(tpl)->Dimensions.GetItemsList(), &fixture.Library.Dimensions);
}

TEST(KernelObjects, DataUpdatesOfFactsThemesAndTemplates) {
  KernelObjectFixture fixture;
  const TDateTime loaded = EncodeDate(2011, 12, 30) + EncodeTime(18, 30, 0, 0);
  fixture.Sales->DataUpdate.Update(loaded);
  // The undefined flag is taken off in a separate step after the date is set. The stock family
  // gets neither step and stands for one that was never loaded.
  fixture.Sales->DataUpdate.Flags.Exclude(TSDataRangeFlag::drfUndefined);
  EXPECT_EQ(fixture.SalesFact->GetDataUpdateDateTime(), loaded);
  // The stock family was never loaded: no date, and the theme takes the latest known one.
  EXPECT_EQ(fixture.StockFact->GetDataUpdateDateTime(), NullDateTime);
  EXPECT_EQ(fixture.Theme->GetDataUpdateKind(), TSDataUpdateKind::dukBatch);
  // The theme joins a loaded family and an unloaded one. The missing date does not win: the result
  // is 30 December 2011 at 18:30, and the template gets the same through its theme.
  EXPECT_EQ(fixture.Theme->GetDataUpdateDateTime(), loaded);
  EXPECT_EQ(fixture.Template->GetDataUpdateDateTime(), loaded);
  EXPECT_EQ(fixture.StockFact->GetDataUpdateTimeFrame(), u"Non disponibile"_s);
  // The wording of the dated text is left open. It must merely exist and differ from the text for
  // an unknown date.
  EXPECT_FALSE(fixture.Theme->GetDataUpdateTimeFrame().isEmpty());
  EXPECT_NE(fixture.Theme->GetDataUpdateTimeFrame(), u"Non disponibile"_s);

  // Both families are switched before the theme is asked, so the test says nothing about a theme
  // with one live and one batch family.
  fixture.Sales->DataUpdateKind = TSDataUpdateKind::dukLive;
  fixture.Stock->DataUpdateKind = TSDataUpdateKind::dukLive;
  EXPECT_EQ(fixture.Theme->GetDataUpdateKind(), TSDataUpdateKind::dukLive);
  EXPECT_EQ(fixture.Template->GetDataUpdateTimeFrame(), u"In tempo reale"_s);

  // A template borrows its theme's range and never frees it.
  TSDataRange* range = fixture.Template->AcquireDataRange();
  EXPECT_EQ(range, fixture.Theme->GetDataRange());
  // After the release the theme must still return the same pointer, so releasing only ends the
  // template's use of it.
  fixture.Template->ReleaseDataRange();
  EXPECT_EQ(fixture.Theme->GetDataRange(), range);
  EXPECT_EQ(fixture.Template->GetDataRangeKind(), TSDataRangeKind::drkMinimumRange);
}
