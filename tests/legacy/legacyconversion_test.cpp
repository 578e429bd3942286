// The previous version's datamart definition converted into a current datamart: the
// whole result against a listing kept beside the fixture, and the rules the listing does
// not show at a glance (fact codes, table kinds, themes shared, restrictions and profiles
// outside packages only).
#include <QFile>

#include <gtest/gtest.h>

#include "foundation/codeobject.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "legacy/legacyconversion.h"
#include "legacy/legacymart.h"
#include "query/package.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/sqlengine.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "support/scriptedui.h"
#include "support/testenv.h"
#include "legacydatamartimage.h"

using namespace Qt::StringLiterals;

namespace {

// Opened without the Text flag, so the bytes reach the reader exactly as stored. A file that
// cannot be opened gives an empty array here and no failure of its own.
QByteArray FixtureImage() {
  QFile file(ulmaro::test::TestDataPath(u"legacy/mart.txt"_s));
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A null pointer fails the cast just as an object without a code does, so both print as "-". The
// listing relies on this to show an absent reference without a check at each call.
QString Code(const TSObject* AObject) {
  const auto* coded = dynamic_cast<const TSCodeObject*>(AObject);
  return coded ? coded->GetCode() : u"-"_s;
}

// Keeps the order of the list, so the expectations built on it check order as well as content. An
// empty list gives an empty string, not "-".
QString Codes(const TSList& AList) {
  QStringList codes;
  for (TSObject* object : AList) codes << Code(object);
  return codes.join(u',');
}

template <TSEnumeration E>
QString Name(E AValue) {
  return EnumName(AValue);
}

// The four texts go into one arg() call, which replaces the markers in a single pass. A percent
// sign with a digit inside a description is therefore not taken for a marker, as it could be with
// chained calls.
QString Line(const char* AKind, const TSCodeObject* AObject, const QString& ADescription, const QStringList& AFields) {
  return QStringLiteral("%1 %2 \"%3\" %4").arg(QLatin1String(AKind), AObject->GetCode(), ADescription, AFields.join(u' '));
}

// Gives one bracketed text for each table, its fields parted by commas. A plain field reads
// CODE:ENTITY, while a field of a dimension table goes on with its key kind and a "+" before each
// option. A table without fields gives "[]".
QString FieldsImage(const TSTable& ATable) {
  QStringList fields;
  for (TSObject* object : ATable.Fields) {
    auto* field = static_cast<TSField*>(object);
    QString text = field->GetCode() + u':' + Code(field->GetEntity());
    if (auto* dimensionField = dynamic_cast<TSDimensionTableField*>(field)) {
      text += u':' + Name(dimensionField->KeyKind);
      dimensionField->Options.ForEach([&](TSDimensionTableFieldOption o) { text += u'+' + Name(o); });
    }
    fields << text;
  }
  return u'[' + fields.join(u',') + u']';
}

// The converted datamart, one object a line: kind, code, description and key fields.
}  // namespace

// Builds the lines in a fixed order of kinds and, within a kind, in the order of the datamart's
// own list. The comparison with the listing is line by line, so a change to this order, to the
// fields or to their spelling needs the same change in mart_expected.txt.
QStringList ulmaro::test::LegacyDatamartImage(TSDatamart& ADatamart) {
  TSLibrary& library = *ADatamart.Library;
  QStringList lines;
  for (TSObject* o : library.Calendars) {
    auto* c = static_cast<TSCalendar*>(o);
    lines << Line("calendar", c, c->GetDescription(), {QString::number(c->BeginMonth)});
  }
  for (TSObject* o : library.Periods) {
    auto* p = static_cast<TSPeriod*>(o);
    lines << Line("period", p, p->GetDescription(),
                  {Name(p->PeriodScale), Code(p->Calendar), u"mask="_s + p->DataMask, Name(p->GetDataType()),
                   QString::number(p->GetSize()), p->GetItemFormat(), p->GetHeaderFormat()});
  }
  for (TSObject* o : library.Families) {
    auto* f = static_cast<TSFamily*>(o);
    lines << Line("family", f, f->GetDescription(), {Name(f->DataUpdateKind), Name(f->DataUpdateDetectionKind)});
  }
  // Pointers to the three lists let one loop print them all, with the kind's name carried beside
  // each list into the line.
  const std::pair<const char*, TSRepositoryList*> tables[] = {{"dimensiontable", &ADatamart.Catalog->DimensionTables},
                                                              {"measuretable", &ADatamart.Catalog->MeasureTables},
                                                              {"periodtable", &ADatamart.Catalog->PeriodTables}};
  for (const auto& [kind, list] : tables)
    for (TSObject* o : *list) {
      auto* t = static_cast<TSTable*>(o);
      QStringList fields{t->DBMSTableName, QString::number(t->GetHeaviness()), FieldsImage(*t)};
      // Both casts are tried on every table. A measure table matches neither and ends with its
      // fields, while the other two kinds add the code of the dimension or period they belong to.
      if (auto* d = dynamic_cast<TSDimensionTable*>(t)) fields << u"dimension="_s + Code(d->GetDimension());
      if (auto* p = dynamic_cast<TSPeriodTable*>(t)) fields << u"period="_s + Code(p->GetPeriod());
      lines << Line(kind, t, t->GetDescription(), fields);
    }
  for (TSObject* o : library.Measurements) {
    auto* m = static_cast<TSMeasurement*>(o);
    lines << Line("measurement", m, m->GetDescription(), {u"default="_s + Code(m->GetDefaultUnitOfMeasurement())});
    // Units are printed straight after their measurement. Their lines carry no owner's code, so
    // this position alone tells which measurement a unit belongs to.
    for (TSObject* u : m->UnitOfMeasurements) {
      auto* unit = static_cast<TSUnitOfMeasurement*>(u);
      lines << Line("unit", unit, unit->GetDescription(),
                    {unit->GetSymbol(), QString::number(unit->ConversionFactor), unit->GetDisplayFormat()});
    }
  }
  for (TSObject* o : library.Dimensions) {
    auto* d = static_cast<TSDimension*>(o);
    lines << Line("dimension", d, d->GetDescription(),
                  {Name(d->GetDataType()), QString::number(d->GetSize()), d->GetTemporal() ? u"temporal"_s : u"-"_s,
                   u"period="_s + Code(d->GetPeriod()), u"table="_s + Code(d->DimensionTable),
                   u"attributes="_s + Codes(d->DimensionAttributes)});
  }
  for (TSObject* o : library.Attributes) {
    auto* a = static_cast<TSAttribute*>(o);
    lines << Line("attribute", a, a->GetDescription(), {Name(a->GetDataType()), QString::number(a->GetSize())});
  }
  for (TSObject* o : library.Measures) {
    auto* m = static_cast<TSMeasure*>(o);
    QStringList options;
    m->Options.ForEach([&](TSMeasureOption v) { options << Name(v); });
    // ExclusiveParams is read only when the measure says it is exclusive, and CalcParams only when
    // it is set. A measure that is not calculated therefore prints an empty expression, and one
    // that is not exclusive prints "no".
    lines << Line("measure", m, m->GetDescription(),
                  {Name(m->GetKind()), u"family="_s + Code(m->Family), options.join(u'+'),
                   u"units="_s + Code(m->Measurement) + u'/' + Code(m->DataUnitOfMeasurement) + u'/' +
                       Code(m->DisplayUnitOfMeasurement),
                   u"exclusive="_s + (m->GetExclusive() ? Code(m->ExclusiveParams->LevelEntity) : u"no"_s),
                   u"expression="_s + (m->CalcParams ? m->CalcParams->Expression : QString())});
  }
  for (TSObject* o : library.Facts) {
    auto* f = static_cast<TSFact*>(o);
    // The range command is printed as it stands, so the listing also pins the SQL text made from a
    // family's range table. A fact without such a query leaves an empty field, which shows as two
    // blanks in a row.
    lines << Line("fact", f, f->GetDescription(),
                  {u"family="_s + Code(f->Family), f->Historical ? u"historical"_s : u"-"_s,
                   u"time="_s + Code(f->TimeDimension), Name(f->PeriodScale), Name(f->DataRangeDetectionKind),
                   f->DataRangeSQLQuery ? f->DataRangeSQLQuery->SQLCommand : QString(),
                   f->States.Contains(TSObjectState::osLegacy) ? u"legacy"_s : u"-"_s});
  }
  for (TSObject* o : library.Themes) {
    auto* t = static_cast<TSTheme*>(o);
    lines << Line("theme", t, t->GetDescription(), {Name(t->GetDataRangeKind()), u"facts="_s + Codes(t->Facts)});
  }
  for (TSObject* o : ADatamart.Presentation->Templates) {
    auto* t = static_cast<TSTemplate*>(o);
    // A template may have no query. Quantities and scale then print as nothing after the equals
    // sign, whereas a request without a scale period prints "scale=-", which keeps the two cases
    // apart.
    TSRequest* request = t->GetQuery() ? t->GetQuery()->Request.get() : nullptr;
    lines << Line("template", t, t->GetDescription(),
                  {u"theme="_s + Code(t->Theme), u"measures="_s + Codes(t->Measures),
                   u"quantities="_s + (request ? Codes(request->QuantityEntities) : QString()),
                   u"scale="_s + (request ? Code(request->GetScalePeriod()) : QString())});
  }
  // This loop and the next add no lines for a datamart inside a package, where both lists stay
  // empty. They matter only to a caller that passes a standalone datamart.
  for (TSObject* o : ADatamart.Access->Profiles) {
    auto* p = static_cast<TSProfile*>(o);
    lines << Line("profile", p, p->GetDescription(),
                  {u"attributes="_s + Codes(p->Attributes), u"dimensions="_s + Codes(p->Dimensions),
                   u"measures="_s + Codes(p->Measures), u"templates="_s + Codes(p->Templates), u"themes="_s + Codes(p->Themes)});
  }
  for (TSObject* o : ADatamart.Access->Restrictions) {
    auto* r = static_cast<TSRestriction*>(o);
    lines << Line("restriction", r, r->GetDescription(), {Code(r->Dimension), Name(r->RestrictionOperator)});
  }
  return lines;
}

namespace {

using ulmaro::test::LegacyDatamartImage;

// Takes the direct children of AItem only, in their current order, and does not descend into them.
// That is enough to tell file order from caption order at a layout root.
QStringList LayoutCaptions(const TSLayoutItem& AItem) {
  QStringList captions;
  for (int i = 0; i < AItem.ChildCount(); ++i) captions << AItem.Child(i)->GetLocalizedObject()->GetDescription();
  return captions;
}

TEST(LegacyMartConversion, GivesTheDatamartOfTheListing) {
  QByteArray image = FixtureImage();
  TQMart mart;
  // With an empty path the definition is read from the bytes passed by pointer, and the null user
  // list leaves the user records out. The assertion ends the test here, because converting a mart
  // that failed to load would only add misleading failures.
  ASSERT_TRUE(mart.Load(nullptr, QString(), &image, false));
  TSPackage package;
  TSDatamart& datamart = *package.GetDatamart();
  ASSERT_TRUE(ConvertLegacyMart(datamart, mart, nullptr));

  QFile expected(ulmaro::test::TestDataPath(u"legacy/mart_expected.txt"_s));
  ASSERT_TRUE(expected.open(QIODevice::ReadOnly | QIODevice::Text));
  // The final line end of the listing would otherwise yield an empty last element, and the two
  // lists would differ in length.
  const QStringList expectedLines = QString::fromUtf8(expected.readAll()).split(u'\n', Qt::SkipEmptyParts);
  const QStringList lines = LegacyDatamartImage(datamart);
  // A mismatch prints the whole converted image, which can be compared with the listing file as
  // text.
  EXPECT_EQ(lines, expectedLines) << lines.join(u'\n').toStdString();

  // These settings belong to the datamart itself and have no line in the image, so they are
  // checked one by one.
  EXPECT_TRUE(datamart.Presentation->AddMeasurementDescription);
  EXPECT_TRUE(datamart.Presentation->ShowCodeSlice);
  EXPECT_EQ(datamart.Catalog->BeginOfWeek, 1);
  // A package's datamart gets neither profiles nor restrictions, and keeps the file's order.
  EXPECT_EQ(datamart.Access->Profiles.Count(), 0);
  EXPECT_EQ(datamart.Access->Restrictions.Count(), 0);
  EXPECT_EQ(LayoutCaptions(*datamart.Presentation->DimensionsLayoutRoot),
            (QStringList{u"Cliente"_s, u"Regione"_s, u"Data"_s}));
  EXPECT_EQ(LayoutCaptions(*datamart.Presentation->TemplatesLayoutRoot), (QStringList{u"Vendite"_s, u"Budget"_s}));
}

// A definition of the fixture's first records, with AExtra appended.
QByteArray Definition(const QByteArray& AExtra) {
  // Each record is a line of fields parted by tabs, with the record kind first. Later records
  // refer to earlier ones by position within their kind, from 0: here GIORNO is period 0, MESE is
  // period 1 and TH is theme 0. Families, tables, entities and layouts in AExtra therefore start
  // at 0 as well.
  return "0\tM\t1\n"
         "6\tGIORNO\tGiorno\t0\tdd\t-1\tdd\tGiorno\n"
         "6\tMESE\tMese\t2\tmm\t-1\tmm\tMese\n"
         "8\tTH\tTema\n" +
         AExtra;
}

struct TSConverted {
  // Loads and converts in one step, so that a test can go straight to the result. The image is
  // taken by value because Load wants a pointer to a modifiable array.
  explicit TSConverted(QByteArray AImage, bool APackaged = true, const TSList* AUsers = nullptr) {
    // A constructor cannot use the ASSERT macros, since they return from the function. A failed
    // load is therefore recorded with its message and the conversion below still runs.
    EXPECT_TRUE(Mart.Load(nullptr, QString(), &AImage, false)) << Mart.LoadError.toStdString();
    if (!APackaged) Standalone = std::make_unique<TSDatamart>();
    Datamart = APackaged ? Package.GetDatamart() : Standalone.get();
    ConvertLegacyMart(*Datamart, Mart, AUsers);
  }
  TSLibrary& Library() const { return *Datamart->Library; }
  TQMart Mart;
  TSPackage Package;
  std::unique_ptr<TSDatamart> Standalone;
  // Points into either Package or Standalone and owns nothing, so it is valid only as long as this
  // object lives.
  TSDatamart* Datamart = nullptr;
};

TEST(LegacyMartConversion, FactsAreNamedByFamilyAndTimeDimension) {
  // Two families of one code with the same period entity; the second fact gets an index.
  TSConverted c(Definition("2\tSALES\tVendite\t0\t0\t\n"
                           "2\tSALES\tVendite bis\t0\t0\t\n"
                           "2\tSTOCK\tGiacenze\t0\t0\tRANGES; DROP TABLE X\n"
                           "1\tMONTH\t0\t2\t8\tMese di vendita\tM\t-1\t\t-1\t-1\t1\t-1\t\t-1\t\t0\t0\t0\t-1\t0\n"));
  // All three families name entity 0, MONTH, although its record comes after theirs. The code is
  // made of the family code, "_BY_" and the entity code, which gives SALES_BY_MONTH twice, and the
  // second one takes the suffix 1.
  const TSRepositoryList& facts = c.Library().Facts;
  ASSERT_EQ(facts.Count(), 3);
  EXPECT_EQ(Code(facts.GetObject(0)), u"SALES_BY_MONTH"_s);
  EXPECT_EQ(static_cast<TSFact*>(facts.GetObject(0))->GetDescription(), u"Vendite per Mese di vendita"_s);
  EXPECT_EQ(Code(facts.GetObject(1)), u"SALES_BY_MONTH1"_s);
  // A range table that is no plain name is never put into the command.
  auto* stock = static_cast<TSFact*>(facts.GetObject(2));
  // Without a usable range table the fact falls back to automatic detection and gets no query
  // object at all, rather than one with an empty command.
  EXPECT_EQ(stock->DataRangeDetectionKind, TSDataRangeDetectionKind::drdkAutomatic);
  EXPECT_EQ(stock->DataRangeSQLQuery, nullptr);
}

TEST(LegacyMartConversion, RangeTableNamesThatMayStandInTheCommand) {
  // The accepted names show letters, digits, underscore, dollar sign and a schema prefix with a
  // dot. The refused ones show a leading digit, blank, semicolon, hyphens, either kind of quote, a
  // letter outside ASCII and the empty name.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"RANGES", true},       {u"dbo.RANGES_2", true}, {u"SYS$R", true},  {u"2RANGES", false},
      {u"R; DROP TABLE X", false}, {u"R--", false},     {u"", false},      {u"\"R\"", false},
      {u"R'", false},          {u"Tabellà", false}};
  // The cases share one expectation line, so the name is added to the message to tell which of
  // them failed.
  for (const auto& [name, plain] : cases) EXPECT_EQ(IsLegacyRangeTableName(QString::fromUtf16(name)), plain) << QString::fromUtf16(name).toStdString();
}

TEST(LegacyMartConversion, TableKindsFollowTheirFields) {
  // Entities: a day dimension with a period, a month one with a period, a plain one.
  TSConverted c(Definition("7\t-1\tcal\tCalendario\t-1\t0\n"
                           "7\t-1\tmisto\tMisto\t-1\t0\n"
                           "7\t-1\tvuota\tVuota\t-1\t0\n"
                           "1\tDAY\t0\t2\t8\tGiorno\tG\t-1\t\t-1\t-1\t0\t-1\t\t-1\t\t0\t0\t0\t-1\t0\n"
                           "1\tMON\t0\t4\t4\tMese\tM\t-1\t\t-1\t-1\t1\t-1\t\t-1\t\t0\t0\t0\t-1\t0\n"
                           "1\tSHOP\t0\t7\t5\tNegozio\tN\t-1\t\t-1\t-1\t-1\t-1\t\t-1\t\t0\t0\t0\t-1\t0\n"
                           "3\t0\tDAT\t0\t0\t1\t0\t0\t0\t0\n"
                           "3\t0\tMON\t1\t1\t1\t0\t0\t0\t0\n"
                           "3\t1\tDAT\t0\t0\t1\t0\t0\t0\t0\n"
                           "3\t1\tSHOP\t2\t0\t1\t0\t0\t0\t0\n"));
  // Table 0 has only fields whose entities carry a period, DAY and MON, and becomes a period
  // table. Table 1 mixes DAY with SHOP, which has no period, and stays a dimension table. Table 2
  // has no fields, and an empty table does not count as a period table either.
  TSCatalog& catalog = *c.Datamart->Catalog;
  ASSERT_EQ(catalog.PeriodTables.Count(), 1);
  auto* calendar = static_cast<TSPeriodTable*>(catalog.PeriodTables.GetObject(0));
  // The record spells the code "cal"; the converted table carries it in upper case.
  EXPECT_EQ(calendar->GetCode(), u"CAL"_s);
  // The key field of the day dimension gives the table the day period.
  EXPECT_EQ(Code(calendar->GetPeriod()), u"GIORNO"_s);
  // The field was read with entity MON, yet in a period table it refers to the period behind that
  // entity, hence MESE and not MON.
  EXPECT_EQ(Code(static_cast<TSField*>(calendar->Fields.GetObject(1))->GetEntity()), u"MESE"_s);
  // Both remaining tables are listed in file order, the one without fields included.
  EXPECT_EQ(Codes(catalog.DimensionTables), u"MISTO,VUOTA"_s);
}

TEST(LegacyMartConversion, LayoutsOfFactsWithoutTimeShareTheirTheme) {
  // Measures of a family without period entity: the layouts get drkNone and one theme.
  TSConverted c(Definition("2\tBUDGET\tBudget\t1\t-1\t\n"
                           "1\tAMOUNT\t1\t3\t8\tImporto\tI\t-1\t\t-1\t-1\t-1\t-1\t\t0\t\t0\t0\t0\t-1\t0\n"
                           "1\tRATIO\t3\t3\t8\tRapporto\tR\t-1\t\t-1\t-1\t-1\t-1\t\t-1\tAMOUNT/2\t0\t0\t0\t-1\t0\n"
                           "4\tL1\tPrimo\t0\t-1\t1\n"
                           "5\t0\t1\t0\t1\t1\t1\t0\t0\t0\t0\n"
                           "5\t0\t2\t1\t1\t0\t1\t0\t0\t0\t0\n"
                           "4\tL2\tSecondo\t0\t1\t2\n"
                           "5\t1\t1\t0\t1\t0\t1\t0\t0\t0\t0\n"
                           "5\t1\t2\t1\t0\t1\t1\t0\t0\t0\t0\n"));
  // The two layout records end in different values, 1 and 2, yet both read as drkNone because
  // their measures belong to a family without time. With equal range kinds and equal facts,
  // nothing is left to part their themes.
  EXPECT_EQ(c.Mart.Layouts[0]->DataRangeKind, TSDataRangeKind::drkNone);
  EXPECT_EQ(c.Mart.Layouts[1]->DataRangeKind, TSDataRangeKind::drkNone);
  ASSERT_EQ(c.Library().Themes.Count(), 1);
  auto* theme = static_cast<TSTheme*>(c.Library().Themes.GetObject(0));
  // The theme record is coded TH, but the converted theme gets a generated code. A test that looks
  // for the legacy code would not find it.
  EXPECT_EQ(theme->GetCode(), u"THEME_1"_s);
  EXPECT_EQ(Codes(theme->Facts), u"BUDGET"_s);
  const TSRepositoryList& templates = c.Datamart->Presentation->Templates;
  ASSERT_EQ(templates.Count(), 2);
  auto* first = static_cast<TSTemplate*>(templates.GetObject(0));
  auto* second = static_cast<TSTemplate*>(templates.GetObject(1));
  EXPECT_EQ(first->Theme, theme);
  EXPECT_EQ(second->Theme, theme);
  // Only enabled and visible settings count; only selected ones are asked for.
  EXPECT_EQ(Codes(first->Measures), u"AMOUNT,RATIO"_s);
  EXPECT_EQ(Codes(first->GetQuery()->Request->QuantityEntities), u"AMOUNT"_s);
  // In the second layout RATIO has its first flag at 0, so it is left out although its second
  // flag, the one for selection, is 1. AMOUNT is offered there but not selected.
  EXPECT_EQ(Codes(second->Measures), u"AMOUNT"_s);
  EXPECT_EQ(Code(second->GetQuery()->Request->GetScalePeriod()), u"MESE"_s);
  // No setting of the first layout names a dimension, and its dimension list is then marked as all
  // assigned. The measures are named one by one, so their list must not carry that state.
  EXPECT_TRUE(first->Dimensions.States().Contains(TSListState::lsAllAssigned));
  EXPECT_FALSE(first->Measures.States().Contains(TSListState::lsAllAssigned));
}

TEST(LegacyMartConversion, ALayoutWithoutThemeEndsTheConversion) {
  // The first -1 is the theme reference. Loading accepts it, since -1 means no reference, so the
  // missing theme comes to light only in the conversion.
  QByteArray image = Definition("4\tL1\tPrimo\t-1\t-1\t1\n");
  TQMart mart;
  ASSERT_TRUE(mart.Load(nullptr, QString(), &image, false));
  TSPackage package;
  // The conversion reports this case by an exception and not by returning false, so callers have
  // to handle both ways.
  EXPECT_THROW(ConvertLegacyMart(*package.GetDatamart(), mart, nullptr), TSLegacyConversionError);
}

TEST(LegacyMartConversion, OutsideAPackageRestrictionsAndProfilesReachTheGrants) {
  // Both users live on the stack and are put into two lists below, so neither list may delete
  // them.
  TSUser admin;
  admin.SetCode(u"ADMIN"_s);
  TSUser other;
  other.SetCode(u"OTHER"_s);
  TSCodeObjectList users(false);
  users.Add(&admin);
  users.Add(&other);
  // A long value row for the first filter, and a filter of a measure, which restricts nothing.
  QByteArray image = FixtureImage() + "14\t0\t" + QByteArray(300, 'x') + "\n13\t4\t0\n14\t2\tX\n";
  // Collects the dialogs that would otherwise be shown, so that their number and text can be
  // checked after the conversion.
  ulmaro::test::TSScriptedMessageUI ui;
  TQMart mart;
  // The user list is needed already at load time: it is here that user records are read and bound
  // to ADMIN or OTHER by code.
  ASSERT_TRUE(mart.Load(&users, QString(), &image, false));
  TSDatamart datamart;
  auto* grant = new TSGrant(&admin);
  // The grants have to be tied to the datamart before the conversion, which hands out profile and
  // restriction codes to the grants it finds there.
  grant->SetDatamart(&datamart);
  auto* otherGrant = new TSGrant(&other);
  otherGrant->SetDatamart(&datamart);
  TSList userList(false);
  userList.Add(&admin);
  userList.Add(&other);
  // The conversion still succeeds although one filter cannot be used. The third filter, on entity
  // 4 (IMPORTO), is reported and dropped, which leaves the two restrictions counted below.
  ASSERT_TRUE(ConvertLegacyMart(datamart, mart, &userList));
  // Messages are queued and not shown at once. Without this call the dialog list would still be
  // empty at the next line.
  DrainDeferredMessages();
  ASSERT_EQ(ui.Dialogs.size(), 1);
  EXPECT_TRUE(ui.Dialogs[0].Text.contains(u"Errore in caricamento filtro entità 'IMPORTO'."_s));

  const TSRepositoryList& restrictions = datamart.Access->Restrictions;
  ASSERT_EQ(restrictions.Count(), 2);
  auto* first = static_cast<TSRestriction*>(restrictions.GetObject(0));
  auto* second = static_cast<TSRestriction*>(restrictions.GetObject(1));
  EXPECT_EQ(first->GetCode(), u"RESTRICTION1"_s);
  EXPECT_EQ(second->GetCode(), u"RESTRICTION2"_s);
  // The long value row makes the first description longer than 250 characters.
  EXPECT_EQ(first->GetDescription().size(), 253);
  EXPECT_TRUE(first->GetDescription().endsWith(u"xxx..."_s));
  EXPECT_TRUE(first->GetDescription().startsWith(u"CLIENTE = (MI) ! (RM,TO)"_s));
  EXPECT_EQ(Code(first->Dimension), u"CLIENTE"_s);
  EXPECT_EQ(first->RestrictionOperator, TSRestrictionOperator::roInclude);
  // Rows of as many values as the dimension has keys become the filter's members.
  const TSListOf<TSDataRecord>& members = first->Filter->ValueTable->DataTable->DataRecords();
  ASSERT_GE(members.Count(), 1);
  // A record holds its values untyped towards this test: the text is obtained by passing the type
  // of the table's first column along with column 0. MI comes from the first value row, which
  // holds a single value.
  EXPECT_EQ(members[0]->GetText(first->Filter->ValueTable->DataTable->DataTypes()[0], 0), u"MI"_s);
  EXPECT_EQ(second->GetDescription(), u"REGIONE <> (NORD)"_s);
  // The comparison in the filter decides the operator: "=" became roInclude above, and "<>"
  // becomes roExclude here.
  EXPECT_EQ(second->RestrictionOperator, TSRestrictionOperator::roExclude);

  const TSRepositoryList& profiles = datamart.Access->Profiles;
  ASSERT_EQ(profiles.Count(), 1);
  auto* profile = static_cast<TSProfile*>(profiles.GetObject(0));
  EXPECT_EQ(profile->GetCode(), u"COMM"_s);
  EXPECT_EQ(profile->GetDescription(), u"Commerciale"_s);
  // The entity list omits IMPORTO: every other entity is granted.
  EXPECT_EQ(Codes(profile->Measures), u"MARGINE"_s);
  EXPECT_EQ(Codes(profile->Dimensions), u"CLIENTE,REGIONE,DATA"_s);
  EXPECT_EQ(Codes(profile->Attributes), u"RAGSOC"_s);
  // The layout list of this profile is not an omitting one, so it grants just what it names. LAY2
  // is missing for that reason.
  EXPECT_EQ(Codes(profile->Templates), u"LAY1"_s);
  EXPECT_EQ(profile->Themes.Count(), 1);

  // Only the bound legacy user with a grant on the datamart receives them.
  ASSERT_EQ(grant->ProfileCodes.Count(), 1);
  EXPECT_EQ(grant->ProfileCodes[0], u"COMM"_s);
  ASSERT_EQ(grant->RestrictionCodes.Count(), 1);
  // The grant refers to restrictions by code. The legacy user holds only the first filter, so
  // RESTRICTION2 exists in the datamart without being assigned to this grant.
  EXPECT_EQ(grant->RestrictionCodes[0], u"RESTRICTION1"_s);
  EXPECT_EQ(otherGrant->ProfileCodes.Count(), 0);
  EXPECT_EQ(otherGrant->RestrictionCodes.Count(), 0);

  // Outside a package the layout roots are sorted by caption.
  EXPECT_EQ(LayoutCaptions(*datamart.Presentation->DimensionsLayoutRoot),
            (QStringList{u"Cliente"_s, u"Data"_s, u"Regione"_s}));
  EXPECT_EQ(LayoutCaptions(*datamart.Presentation->TemplatesLayoutRoot), (QStringList{u"Budget"_s, u"Vendite"_s}));
}

}  // namespace
