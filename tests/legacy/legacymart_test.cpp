// The previous version's datamart definition: what a small definition holds once read,
// with and without users, and how damaged records fail the whole load.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/codeobject.h"
#include "legacy/legacymart.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;

namespace {

QString MartPath() { return ulmaro::test::TestDataPath(u"legacy/mart.txt"_s); }

// Reads the raw bytes, which the stream tests compare with what Load hands back. A file that
// cannot be opened gives an empty array.
QByteArray MartImage() {
  QFile file(MartPath());
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A minimal captioned object that keeps code and description in memory. Binding needs no more than
// these two, so the tests can fill a user list without a real repository user.
class TSNamedUser : public TSCaptionObject {
 public:
  TSNamedUser(const QString& ACode, const QString& ADescription) : FCode(ACode), FDescription(ADescription) {}
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }

 private:
  QString FCode;
  QString FDescription;
};

TEST(LegacyMart, ReadsEveryKindOfRecordAndResolvesItsReferences) {
  TQMart mart;
  // Reads by path this time, with no byte array beside it. On failure the reader's own message is
  // printed, which names the cause better than the bare false.
  ASSERT_TRUE(mart.Load(nullptr, MartPath(), nullptr, false)) << mart.LoadError.toStdString();
  EXPECT_EQ(mart.MartCode, u"VENDITE"_s);
  EXPECT_TRUE(mart.Valid);
  EXPECT_EQ(mart.Databases.Count(), 2);
  EXPECT_EQ(mart.Years.Count(), 2);
  EXPECT_EQ(mart.Years[1]->BeginMonth, 7);

  const TQPeriod* day = mart.Periods[0];
  const TQPeriod* month = mart.Periods[1];
  // A period may go without a year, and the reference is then null; the month below points to the
  // second year, which begins in month 7.
  EXPECT_EQ(day->Year, nullptr);
  EXPECT_EQ(month->Year, mart.Years[1]);
  EXPECT_EQ(month->Scale, TSPeriodScale::psMonth);
  EXPECT_EQ(month->DisplayFormat, u"mm/yyyy"_s);
  EXPECT_EQ(month->ItemFormat, u"mmm"_s);
  EXPECT_EQ(month->HeaderFormat, u"Mese"_s);

  // Units: six fields take the upper-cased short caption as code; the database unit,
  // named before its unit was read, is resolved at the end.
  const TQMeasureType* currency = mart.MeasureTypes[0];
  ASSERT_EQ(currency->UnitOfMeasures.Count(), 2);
  EXPECT_EQ(currency->UnitOfMeasures[0]->Code, u"EUR"_s);
  // KEUR cannot be the upper-cased caption, which would be K€, so the code of this unit comes from
  // a field of its own.
  EXPECT_EQ(currency->UnitOfMeasures[1]->Code, u"KEUR"_s);
  EXPECT_EQ(currency->UnitOfMeasures[1]->ShortCaption, u"k€"_s);
  EXPECT_DOUBLE_EQ(currency->UnitOfMeasures[1]->Scale, 1000.0);
  EXPECT_EQ(currency->UnitOfMeasureDB, currency->UnitOfMeasures[1]);
  // Units point back to the measure type that holds them, as fields do to their table and settings
  // to their layout.
  EXPECT_EQ(currency->UnitOfMeasures[0]->MeasureType, currency);

  const TQFamily* sales = mart.FamilyByCode(u"VENDITE"_s);
  ASSERT_NE(sales, nullptr);
  // Family codes are compared with case, so the lower-case spelling finds nothing. The entity
  // lookup on the next line does accept "data" for DATA.
  EXPECT_EQ(mart.FamilyByCode(u"vendite"_s), nullptr);
  EXPECT_EQ(sales->PeriodEntity, mart.EntityByCode(u"data"_s));
  EXPECT_EQ(sales->RangeTable, u"RANGES"_s);
  EXPECT_TRUE(mart.FamilyByCode(u"BUDGET"_s)->Online);
  EXPECT_EQ(mart.FamilyByCode(u"BUDGET"_s)->PeriodEntity, nullptr);

  EXPECT_EQ(mart.Tables[1]->Family, sales);
  EXPECT_EQ(mart.Tables[1]->Weight, 5);
  EXPECT_EQ(mart.Tables[2]->Database, mart.Databases[1]);
  EXPECT_EQ(mart.Tables[3]->Database, nullptr);

  const TQEntity* customer = mart.EntityByCode(u"CLIENTE"_s);
  const TQEntity* region = mart.EntityByCode(u"REGIONE"_s);
  const TQEntity* amount = mart.EntityByCode(u"IMPORTO"_s);
  const TQEntity* margin = mart.EntityByCode(u"MARGINE"_s);
  const TQEntity* date = mart.EntityByCode(u"DATA"_s);
  // The lines below follow all five pointers, so one missing entity has to stop the test here.
  ASSERT_TRUE(customer && region && amount && margin && date);
  // A unit index after a measure type of -1 is not read (the fixture holds 99 there).
  EXPECT_EQ(customer->UnitOfMeasure, nullptr);
  EXPECT_EQ(customer->DisplayFormat, u"%s"_s);
  EXPECT_EQ(customer->DataType, TSDataType::dtVarChar);
  EXPECT_EQ(customer->LookupTable, mart.Tables[0]);
  EXPECT_EQ(customer->AttributeTable, mart.Tables[0]);
  EXPECT_EQ(customer->Parent, region);  // named before its record
  EXPECT_EQ(region->DisplayFormat, QString());  // exactly 21 fields
  EXPECT_EQ(region->LookupTable, nullptr);
  EXPECT_TRUE(date->IsPeriod());
  EXPECT_EQ(date->Period, day);
  EXPECT_EQ(date->PeriodTable, mart.Tables[3]);
  EXPECT_EQ(date->DatabaseFormat, u"yyyymmdd"_s);
  EXPECT_EQ(date->DataType, TSDataType::dtDateTime);
  EXPECT_EQ(amount->Kind, 1);
  EXPECT_EQ(amount->Family, sales);
  EXPECT_EQ(amount->Parent, nullptr);
  // An entity names its unit by position within its measure type, not within the whole file. That
  // is why the measure type must be known before the unit can be resolved.
  EXPECT_EQ(amount->UnitOfMeasure, currency->UnitOfMeasures[1]);
  EXPECT_TRUE(amount->CompareAbs);
  EXPECT_TRUE(amount->ComparePerc);
  EXPECT_FALSE(amount->CompareDelta);
  EXPECT_EQ(margin->Expression, u"IMPORTO*0.1"_s);
  EXPECT_TRUE(margin->CompareDelta);
  EXPECT_EQ(margin->Parent, customer);  // a calculated measure exclusive to the customer

  // Fields are numbered 10, 20, 30 whatever the file says.
  const TQTable* facts = mart.Tables[1];
  ASSERT_EQ(facts->Fields.Count(), 3);
  // The expected numbers follow from the position: 10 for index 0, 20 for index 1 and 30 for index
  // 2.
  for (int i = 0; i < facts->Fields.Count(); ++i) EXPECT_EQ(facts->Fields[i]->SeqNo, 10 * i + 10);
  EXPECT_EQ(facts->Fields[1]->Entity, date);
  EXPECT_EQ(facts->Fields[1]->Kind, TSFieldKind::fkForeignKey);
  EXPECT_FALSE(facts->Fields[1]->Physical);
  EXPECT_EQ(facts->Fields[2]->Table, facts);
  EXPECT_TRUE(mart.Tables[0]->Fields[1]->IsDescription);
  EXPECT_TRUE(facts->IsDBValid());
  EXPECT_EQ(facts->MaxErrorType(), TQOErrorType::etNone);

  const TQLayout* layout = mart.LayoutByCode(u"LAY1"_s);
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->Theme, mart.Themes[0]);
  EXPECT_EQ(layout->Period, month);
  EXPECT_EQ(layout->DataRangeKind, TSDataRangeKind::drkMaximumRange);
  EXPECT_EQ(mart.LayoutByCode(u"LAY2"_s)->DataRangeKind, TSDataRangeKind::drkNone);
  ASSERT_EQ(layout->Settings.Count(), 2);
  const TQSetting* setting = layout->Settings[0];
  EXPECT_EQ(setting->Layout, layout);
  EXPECT_EQ(setting->Entity, customer);
  EXPECT_TRUE(setting->Enabled && setting->Selected && setting->Visible);
  EXPECT_EQ(setting->RowAbs, TSOptionKind::okDisabled);
  // The comparison options have three states, disabled, selected and optional, so they cannot be
  // read as flags the way Enabled, Selected and Visible are.
  EXPECT_EQ(setting->RowPerc, TSOptionKind::okSelected);
  EXPECT_EQ(setting->ProgAbs, TSOptionKind::okOptional);

  const TQProfile* profile = mart.Profiles[0];
  EXPECT_FALSE(profile->ProfileLayouts.Omit);
  // Omit reverses the meaning of a list. The layouts named here are the ones granted, while the
  // entity named is the only one held back. Reading Items without looking at Omit would grant the
  // opposite.
  EXPECT_TRUE(profile->ProfileEntities.Omit);
  EXPECT_EQ(profile->ProfileEntities.Items, std::vector<TQEntity*>{mart.Entities[4]});
  EXPECT_EQ(profile->ProfileLayouts.Items, std::vector<TQLayout*>{mart.Layouts[0]});

  ASSERT_EQ(mart.Filters.Count(), 2);
  // Rows are joined by " ! " and the values of a row by commas. A row without values still shows,
  // as "()", so the text has as many groups as the filter has rows.
  EXPECT_EQ(mart.Filters[0]->StringValues(), u"CLIENTE = (MI) ! (RM,TO) ! ()"_s);
  EXPECT_EQ(mart.Filters[1]->StringValues(), u"REGIONE <> (NORD)"_s);
  // Without a user list, user records are skipped.
  EXPECT_EQ(mart.Users.Count(), 0);
}

TEST(LegacyMart, BindsUsersOfTheGivenListIgnoringCase) {
  TSNamedUser admin(u"ADMIN"_s, u"Amministratore"_s);
  TSCodeObjectList users(false);
  users.Add(&admin);
  TQMart mart;
  ASSERT_TRUE(mart.Load(&users, MartPath(), nullptr, false));
  // Both user records are kept although only one finds its user. The unmatched one stays in the
  // list with a null user and profile.
  ASSERT_EQ(mart.Users.Count(), 2);
  EXPECT_EQ(mart.Users[0]->User, &admin);
  EXPECT_EQ(mart.Users[0]->Profile, mart.Profiles[0]);
  EXPECT_EQ(mart.Users[0]->Filters, std::vector<TQFilter*>{mart.Filters[0]});
  EXPECT_EQ(mart.Users[0]->DisplayValue(), u"[ADMIN] Amministratore"_s);
  EXPECT_EQ(mart.Users[1]->User, nullptr);
  EXPECT_EQ(mart.Users[1]->Profile, nullptr);
  // The dots stand in for the missing code, and the blank after the bracket remains although no
  // description follows.
  EXPECT_EQ(mart.Users[1]->DisplayValue(), u"[...] "_s);
  EXPECT_EQ(mart.GetObjectByUser(&admin), mart.Users[0]);
  // Users[1] holds a null user, so a plain pointer comparison would return it here. A search for
  // null has to give null instead.
  EXPECT_EQ(mart.GetObjectByUser(nullptr), nullptr);
}

TEST(LegacyMart, ReadsFromAStreamAndHandsBackTheFileBytes) {
  QByteArray image = MartImage();
  TQMart fromStream;
  // An empty path makes the byte array the source. When a path is given, as below, the same
  // argument is filled by the load.
  ASSERT_TRUE(fromStream.Load(nullptr, QString(), &image, false));
  EXPECT_EQ(fromStream.Entities.Count(), 6);

  // A valid mart read from a file fills the stream given beside the name.
  QByteArray stream;
  TQMart fromFile;
  ASSERT_TRUE(fromFile.Load(nullptr, MartPath(), &stream, false));
  EXPECT_EQ(stream, image);

  TQMart none;
  EXPECT_FALSE(none.Load(nullptr, QString(), nullptr, false));
  EXPECT_FALSE(none.Load(nullptr, u"/nonexistent/mart.txt"_s, nullptr, false));
  // LoadError is for damaged content. Having no source, or a file that does not exist, fails the
  // load but leaves the message empty, so a caller has to look at the return value first.
  EXPECT_TRUE(none.LoadError.isEmpty());
}

// A copy of the fixture with the record at ALine (0-based) replaced, or appended when ALine is -1.
QByteArray WithRecord(int ALine, const QByteArray& ARecord) {
  QList<QByteArray> lines = MartImage().split('\n');
  // The line end closing the fixture leaves an empty last piece. If it stayed, an appended record
  // would follow a blank line.
  if (lines.last().isEmpty()) lines.removeLast();
  if (ALine < 0)
    lines.append(ARecord);
  else
    lines[ALine] = ARecord;
  return lines.join('\n') + '\n';
}

TEST(LegacyMart, DamagedRecordsFailTheWholeLoad) {
  struct TSCase {
    const char* Name;
    // Position of the record to replace in the fixture, counted from 0, or -1 to append the record
    // after all the others.
    int Line;
    QByteArray Record;
  };
  // Many indexes are the first one out of range. The fixture has tables 0 to 3, layouts and
  // filters 0 and 1, and entities 0 to 5; an appended entity becomes number 6, so its parent is
  // given as 7. For the loop, REGIONE (entity 1) names CLIENTE (entity 0), which already names
  // REGIONE. A record added to the fixture shifts these numbers. The last record needs its
  // explicit length because it contains zero bytes.
  const TSCase cases[] = {
      {"entity naming a table not read yet", 18,
       "1\tCLIENTE\t0\t7\t10\tCliente\tCli\t-1\t\t1\t9\t-1\t0\tx\t-1\t\t0\t0\t0\t-1\t0"},
      {"entity naming a unit its measure type lacks", 22,
       "1\tIMPORTO\t1\t3\t8\tImporto\tImp\t-1\t\t0\t-1\t-1\t-1\t\t0\t\t1\t1\t0\t0\t2"},
      {"index below -1", 14, "7\t-2\tclienti\tClienti\t-1\t0"},
      {"field of a table that does not exist", -1, "3\t4\tX\t0\t0\t1\t1\t0\t0\t1"},
      {"setting of a layout that does not exist", -1, "5\t2\t1\t0\t1\t1\t1\t0\t1\t2\t0"},
      {"values of a filter that does not exist", -1, "14\t2\tX"},
      {"unit of a measure type that does not exist", -1, "18\t1\ta\tb\t1\t#"},
      {"profile entity beyond the entities", -1, "19\t0\t6"},
      {"field kind the type lacks", -1, "3\t0\tX\t0\t3\t1\t1\t0\t0\t1"},
      {"option kind the type lacks", -1, "5\t0\t1\t0\t1\t1\t1\t0\t1\t7\t0"},
      {"index beyond the integer range", -1, "13\t99999999999\t0"},
      {"parent beyond the entities", -1, "1\tX\t0\t7\t1\tX\tX\t-1\t\t7\t-1\t-1\t-1\t\t-1\t\t0\t0\t0\t-1\t0"},
      {"parent chain that loops", 19,
       "1\tREGIONE\t0\t7\t20\tRegione\tReg\t-1\t\t0\t-1\t-1\t-1\tRegioni\t-1\t\t0\t0\t0\t-1\t0"},
      {"entity that is its own parent", 19,
       "1\tREGIONE\t0\t7\t20\tRegione\tReg\t-1\t\t1\t-1\t-1\t-1\tRegioni\t-1\t\t0\t0\t0\t-1\t0"},
      {"period entity beyond the entities", -1, "2\tX\tX\t0\t6\t"},
      {"database unit beyond the units", -1, "17\tX\tX\t0"},
      {"block running past the end", -1, QByteArray("11\t\x08\x10\x00\x00\x00" "AB", 9)},
  };
  for (const TSCase& c : cases) {
    // Adds the case name to each failure inside the loop, since all cases share the same
    // expectation lines.
    SCOPED_TRACE(c.Name);
    QByteArray image = WithRecord(c.Line, c.Record);
    // A new mart for each case, so that nothing left from one load can hide or cause a failure in
    // the next.
    TQMart mart;
    EXPECT_FALSE(mart.Load(nullptr, QString(), &image, false));
    EXPECT_FALSE(mart.LoadError.isEmpty());
    // Most damaged records are appended, so the sound entities and tables before them had already
    // been read. They must be gone after the failure, because a half-filled mart would hold
    // unresolved references.
    EXPECT_EQ(mart.Entities.Count(), 0);
    EXPECT_EQ(mart.Tables.Count(), 0);
    EXPECT_FALSE(mart.Valid);
  }
}

TEST(LegacyMart, AFailedLoadNamesFileMessageAndRecordKind) {
  ulmaro::test::TSScriptedMessageUI ui;
  QByteArray image = WithRecord(-1, "3\t4\tX\t0\t0\t1\t1\t0\t0\t1");
  TQMart mart;
  // Before any failed load there is nothing to report, so the call returns false and shows no
  // dialog.
  EXPECT_FALSE(mart.NotifyLoadError(u"pacchetto.zqp"_s));
  ASSERT_FALSE(mart.Load(nullptr, QString(), &image, false));
  // The kind is the first field of the offending record, here 3 for a table field; it comes back
  // as "Tag: 3." in the message.
  EXPECT_EQ(mart.LoadErrorKind, 3);
  ASSERT_TRUE(mart.NotifyLoadError(u"pacchetto.zqp"_s));
  // The notification is deferred, so the dialog exists only after the queue has been drained.
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  // The message may be divided between the main and the expandable text. Joining them keeps the
  // checks independent of where each part is placed.
  const QString text = ui.Dialogs[0].Text + ui.Dialogs[0].ExpandedText;
  EXPECT_TRUE(text.contains(u"Errore in lettura file 'pacchetto.zqp'."_s)) << text.toStdString();
  EXPECT_TRUE(text.contains(u"Tag: 3."_s)) << text.toStdString();
}

TEST(LegacyMart, ReferencesOfMinusOneAndUnknownKindsAreNoFault) {
  // Owner indexes of -1 attach nothing; kinds 9, 20 and unknown ones are skipped; a
  // record kind is taken as a byte (256 + 8 is a theme).
  QByteArray image = WithRecord(-1, "3\t-1\tX\t0\t0\t1\t1\t0\t0\t1");
  // Records whose owner is -1 may also be shorter than usual: with nothing to attach to, their
  // missing fields are no fault. Only the last record adds an object, a third theme.
  image += "5\t-1\t1\n14\t-1\tX\n18\t-1\ta\n19\t-1\t-1\n264\tTH3\tAltro\n";
  TQMart mart;
  ASSERT_TRUE(mart.Load(nullptr, QString(), &image, false)) << mart.LoadError.toStdString();
  EXPECT_EQ(mart.Themes.Count(), 3);
  EXPECT_EQ(mart.Themes[2]->Code, u"TH3"_s);
  int fields = 0;
  for (const auto& table : mart.Tables) fields += table->Fields.Count();
  // Summed over all tables, so that the ownless field would be noticed whichever table it ended up
  // in.
  EXPECT_EQ(fields, 6);
  // The profile record with -1 must not add a null entry beside the entity the fixture already
  // lists.
  EXPECT_EQ(mart.Profiles[0]->ProfileEntities.Items.size(), 1u);
}

}  // namespace
