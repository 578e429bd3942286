// The physical catalog: SQL texts of tables and fields, field order, keys and flags at
// open, aliases and weights, families' tables, and the file round trip of tables, fields
// and SQL views.
#include "physicalfixture.h"
#include "repository/spanning.h"
#include "repository/sqlengine.h"
#include "repository/sqlview.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Builds tables, fields and SQL views in a test datamart and checks the SQL text they yield, the
// state that opening a table computes and what survives a trip through a tag file. Most tests add
// tables through the catalog, bind them to entities and open them; opening sorts the fields,
// counts the keys and sets the flags, so a table is closed before it is changed and opened again
// to see the effect. The round trips write with Image, reread the file and load it into a second
// datamart that already holds entities of the same codes, because tables refer to entities they do
// not carry.
class Catalog : public RepositoryTest {
 protected:
  TSCatalog& catalog() { return *datamart.Catalog; }
  TSTestDatamart datamart;
};

// Writes the catalog into a tag file and reads it into a fresh catalog of another datamart
// holding the same entities.
std::unique_ptr<TSClipboardFile> Image(const TSTagFileObject& AObject) {
  // Any tag file object can be written, so the same helper serves a whole catalog, the SQL engine
  // or a single table. The caller owns the file and may compare it with another image.
  auto file = std::make_unique<TSClipboardFile>();
  AObject.WriteToTagFile(*file);
  return file;
}

}  // namespace

TEST_F(Catalog, FieldOriginsQuoteColumnsAndBracketedNames) {
  TSMeasureTable* table = catalog().AddMeasureTable();
  // No entity is needed here, because only the texts are examined and the table is not opened.
  TSField* sum = AddField(table, u"[QTY] + [FREE QTY]"_s, nullptr);
  // The same code is now taken as an expression instead of a column name, so it is put in
  // parentheses and not quoted as a whole.
  sum->FieldSourceKind = TSFieldSourceKind::fskSQLExpression;
  EXPECT_EQ(table->GetAlias(), u"M0"_s);
  EXPECT_EQ(sum->Origin(), u"([QTY] + [FREE QTY])"_s);
  // The alias is placed before each bracketed name, and the blank inside [FREE QTY] does not split
  // it.
  EXPECT_EQ(sum->FullOrigin(), u"([M0].[QTY] + [M0].[FREE QTY])"_s);
  EXPECT_EQ(sum->GetSQLExpression(), u"[QTY] + [FREE QTY]"_s);
  // An expression has no single column behind it, so the column name stays empty.
  EXPECT_TRUE(sum->GetDBMSColumnName().isEmpty());

  // The cases of the scan: a closing bracket first, no bracket, a plain column.
  const struct {
    const char16_t* Expression;
    const char16_t* Origin;
  } cases[] = {
      {u"A] + [B]", u"(A] + [B])"},
      {u"QTY * 2", u"(QTY * 2)"},
      {u"[A]]", u"([A]])"},
      {u"[A", u"([A)"},
      {u"[A]-[B]]x", u"([A]-[B]]x)"},
  };
  // Whatever the state of its brackets, the expression comes back unchanged between the
  // parentheses.
  for (const auto& c : cases) {
    sum->SetCode(QString::fromUtf16(c.Expression));
    EXPECT_EQ(sum->Origin(), QString::fromUtf16(c.Origin)) << QString::fromUtf16(c.Expression).toStdString();
  }

  TSField* column = AddField(table, u"AMOUNT"_s, nullptr);
  EXPECT_EQ(column->Origin(), u"[AMOUNT]"_s);
  EXPECT_EQ(column->FullOrigin(), u"[M0].[AMOUNT]"_s);
  // A name can never close its quotes early.
  column->SetCode(u"BAD]NAME"_s);
  // The closing bracket inside the name is doubled, so BAD]NAME reads as one name.
  EXPECT_EQ(column->Origin(), u"[BAD]]NAME]"_s);
  datamart.Database->DBMSKind = TSDBMSKind::dbPostgreSQL;
  column->SetCode(u"a\"b"_s);
  // PostgreSQL quotes with double quotes and doubles the one inside the name; the alias stays
  // bare.
  EXPECT_EQ(column->FullOrigin(), u"M0.\"a\"\"b\""_s);
}

TEST_F(Catalog, TableOriginsFollowSpanningAndView) {
  TSMeasureTable* table = catalog().AddMeasureTable();
  table->DBMSTableName = u"SALES"_s;
  EXPECT_EQ(table->Origin(), u"[SALES]"_s);
  EXPECT_EQ(table->GetTreeDescription(), u"SALES"_s);

  TSSpanningParams* spannings = table->AcquireSpanningParams();
  auto* spanning = spannings->Spannings.AddOwned(std::make_unique<TSSpanning>());
  spanning->DBMSTableName = u"SALES_2024"_s;
  // The list owns the spanning, and this pointer selects the one in force. While it is set, its
  // table name replaces the table's own.
  spannings->Spanning = spanning;
  EXPECT_EQ(table->Origin(), u"[SALES_2024]"_s);
  table->ReleaseSpanningParams();

  // The source kind decides alone: the table name SALES is still stored but no longer used, and
  // without a view both texts are empty.
  table->TableSourceKind = TSTableSourceKind::tskSQLView;
  EXPECT_EQ(table->Origin(), u""_s);  // no view
  EXPECT_EQ(table->GetTreeDescription(), u""_s);
  auto* view = new TSSQLView(datamart.SQLEngine.get());
  view->SetCode(u"V_SALES"_s);
  view->SQLQuery->SQLCommand = u"SELECT * FROM S"_s;
  table->TableSource = view;
  // The table gives the bare query in parentheses; only the view's own origin adds a name to it.
  EXPECT_EQ(table->Origin(), u"(SELECT * FROM S)"_s);
  EXPECT_EQ(table->GetTreeDescription(), u"V_SALES"_s);
  EXPECT_EQ(view->Origin(), u"(SELECT * FROM S) AS V_SALES"_s);
  datamart.Database->DBMSKind = TSDBMSKind::dbOracle;
  // Oracle does not accept AS before a table alias, so the keyword is dropped.
  EXPECT_EQ(view->Origin(), u"(SELECT * FROM S) V_SALES"_s);
  // The query points back to its view, a link the view has to set up itself.
  EXPECT_EQ(view->SQLQuery->SQLView, view);
}

// The caption falls back in steps: the code of the entity, else the code of the field, else ten
// blanks, so that it is not empty.
TEST_F(Catalog, FieldTreeTexts) {
  TSMeasureTable* table = catalog().AddMeasureTable();
  TSField* field = AddField(table, {}, nullptr);
  EXPECT_EQ(field->GetTreeCaption(), QString(10, u' '));
  field->SetCode(u"QTY"_s);
  EXPECT_EQ(field->GetTreeCaption(), u"QTY"_s);
  field->SetEntity(datamart.Measure(u"QUANTITY"_s));
  EXPECT_EQ(field->GetTreeCaption(), u"QUANTITY"_s);
  // Once the caption shows the entity, the description still tells which column it comes from.
  EXPECT_EQ(field->GetTreeDescription(), u"QTY"_s);
}

TEST_F(Catalog, DimensionTableOpenSortsAndFlags) {
  TSDimension* customer = datamart.Dimension(u"CUSTOMER"_s);
  TSDimension* region = datamart.Dimension(u"REGION"_s);
  TSAttribute* name = datamart.Attribute(u"NAME"_s);
  TSAttribute* phone = datamart.Attribute(u"PHONE"_s);
  TSDimensionTable* table = catalog().AddDimensionTable();
  table->SetDimension(customer);
  // SetDimension links both ways, so the dimension knows its table before anything is opened.
  EXPECT_EQ(customer->DimensionTable, table);
  // Stored in an order the sort must change.
  AddDimensionField(table, u"PHONE"_s, phone);
  AddDimensionField(table, u"NAME"_s, name, TSKeyKind::kkForeign, {TSDimensionTableFieldOption::dtfoAsDescription});
  AddDimensionField(table, u"REGION_ID"_s, region, TSKeyKind::kkForeign);
  AddDimensionField(table, u"CUSTOMER_ID"_s, customer, TSKeyKind::kkPrimary);

  ASSERT_TRUE(table->Open());
  EXPECT_EQ(table->KeyCount, 1);
  // The primary key comes first, then the other dimension, then the attributes. NAME stays among
  // the attributes although its key kind is kkForeign.
  EXPECT_EQ(FieldCodes(table), (QStringList{u"CUSTOMER_ID"_s, u"REGION_ID"_s, u"NAME"_s, u"PHONE"_s}));
  // The whole set is compared, so a flag too many fails as well.
  EXPECT_EQ(table->Flags, (TSDimensionTableFlags{TSDimensionTableFlag::dtfHasForeignKeys,
                                                 TSDimensionTableFlag::dtfHasOptionalAttributes}));
  // The cast relies on the fields of this table having been added by AddDimensionField. The index
  // is the position after sorting, so 0 is CUSTOMER_ID and 2 is NAME.
  const auto needsKnot = [&](int AIndex) {
    return static_cast<TSDimensionTableField*>(table->Field(AIndex))
        ->Flags.Contains(TSDimensionTableFieldFlag::dtffNeedsKnot);
  };
  EXPECT_TRUE(needsKnot(0));
  EXPECT_TRUE(needsKnot(1));
  EXPECT_FALSE(needsKnot(2));  // the description a lookup shows itself
  EXPECT_TRUE(needsKnot(3));
  EXPECT_TRUE(table->Field(0)->GetIsKey());
  EXPECT_FALSE(table->Field(1)->GetIsKey());
  // The flags are computed at open, so the table has to be closed and opened again for the changed
  // option to show.
  table->Close();

  // Not used as a lookup: the description column must be reached through joins too.
  table->Options.Exclude(TSDimensionTableOption::dtoUseAsLookup);
  ASSERT_TRUE(table->Open());
  EXPECT_TRUE(needsKnot(2));
  table->Close();

  // A measure column makes the table count members.
  AddField(table, u"CREDIT"_s, datamart.Measure(u"CREDIT"_s));
  // CREDIT is added with AddField and not AddDimensionField; the fields of this table are not all
  // of the dimension kind from here on.
  ASSERT_TRUE(table->Open());
  EXPECT_TRUE(table->Flags.Contains(TSDimensionTableFlag::dtfHasMeasures));
  table->Close();

  // A column without entity cannot be opened.
  AddField(table, u"X"_s, nullptr);
  EXPECT_FALSE(table->Open());
}

TEST_F(Catalog, DimensionFieldsFollowTheirParents) {
  TSDimension* city = datamart.Dimension(u"CITY"_s);
  TSDimension* country = datamart.Dimension(u"COUNTRY"_s);
  TSDimension* zone = datamart.Dimension(u"ZONE"_s);
  city->AcquireParentEntities().Add(country);  // a city is keyed by its country
  TSDimensionTable* table = catalog().AddDimensionTable();
  table->SetDimension(city);
  AddDimensionField(table, u"CITY_ID"_s, city, TSKeyKind::kkPrimary);
  AddDimensionField(table, u"ZONE_ID"_s, zone, TSKeyKind::kkForeign);
  AddDimensionField(table, u"COUNTRY_ID"_s, country, TSKeyKind::kkPrimary);
  ASSERT_TRUE(table->Open());
  // COUNTRY_ID was added last but leads, since a parent goes before the entity it keys. ZONE_ID is
  // no primary key and follows both.
  EXPECT_EQ(FieldCodes(table), (QStringList{u"COUNTRY_ID"_s, u"CITY_ID"_s, u"ZONE_ID"_s}));
  // Both parts of the composite key count.
  EXPECT_EQ(table->KeyCount, 2);
}

TEST_F(Catalog, MeasureTableKeysAliasesAndWeights) {
  // Created first to take the alias M0, so that the table under test has to get M1.
  TSMeasureTable* first = catalog().AddMeasureTable();
  TSMeasureTable* table = catalog().AddMeasureTable();
  AddField(table, u"QTY"_s, datamart.Measure(u"QTY"_s));
  AddField(table, u"PRODUCT_ID"_s, datamart.Dimension(u"PRODUCT"_s));
  AddField(table, u"AMOUNT"_s, datamart.Measure(u"AMOUNT"_s));
  AddField(table, u"CUSTOMER_ID"_s, datamart.Dimension(u"CUSTOMER"_s));
  ASSERT_TRUE(table->Open());
  // Dimensions go before measures, and here each group ends up in alphabetical order although the
  // columns were added mixed.
  EXPECT_EQ(FieldCodes(table), (QStringList{u"CUSTOMER_ID"_s, u"PRODUCT_ID"_s, u"AMOUNT"_s, u"QTY"_s}));
  // No key kind is given in a measure table: its two dimension columns are the keys.
  EXPECT_EQ(table->KeyCount, 2);
  EXPECT_EQ(table->GetAlias(), u"M1"_s);
  // The first measure of the datamart, QTY, is used again, so two tables hold the same entity.
  AddField(first, u"QTY"_s, datamart.Measures.Item(0) ? static_cast<TSEntity*>(datamart.Measures.Item(0)) : nullptr);
  ASSERT_TRUE(first->Open());
  // A table of measures alone opens too and simply has no key.
  EXPECT_EQ(first->KeyCount, 0);

  const struct {
    int Heaviness;
    double Weight;
  } weights[] = {{0, 1.0}, {1, 1.0}, {-5, 1.0}, {16, 2.0}, {81, 3.0}};
  // The expected weights follow the fourth root: 16 gives 2 and 81 gives 3. Zero and negative
  // values give 1, so a weight does not drop below one.
  for (const auto& w : weights) {
    table->SetHeaviness(w.Heaviness);
    EXPECT_DOUBLE_EQ(table->GetWeight(), w.Weight) << w.Heaviness;
  }

  for (int i = 0; i < 3; ++i) catalog().AddDimensionTable();
  // The alias number is the position in the list of that kind of table, so the third dimension
  // table is D2 and the first period table P0, whatever measure tables exist.
  EXPECT_EQ(static_cast<TSTable*>(catalog().DimensionTables.Item(2))->GetAlias(), u"D2"_s);
  EXPECT_EQ(static_cast<TSTable*>(catalog().AddPeriodTable())->GetAlias(), u"P0"_s);
}

TEST_F(Catalog, PeriodTableOwnPeriodFirstThenByScale) {
  TSPeriod* day = datamart.Period(u"DAY"_s, TSPeriodScale::psDay);
  TSPeriod* month = datamart.Period(u"MONTH"_s, TSPeriodScale::psMonth);
  TSPeriod* year = datamart.Period(u"YEAR"_s, TSPeriodScale::ps12Months);
  TSPeriodTable* table = catalog().AddPeriodTable();
  AddField(table, u"YEAR_ID"_s, year);
  AddField(table, u"DAY_ID"_s, day);
  AddField(table, u"MONTH_ID"_s, month);
  // Without its own period the table cannot open.
  EXPECT_FALSE(table->Open());
  // Having a MONTH_ID column is not enough; the table must be told which period is its own.
  table->SetPeriod(month);
  EXPECT_EQ(month->PeriodTable, table);
  ASSERT_TRUE(table->Open());
  // MONTH leads as the table's own period, and the others follow from the finer scale to the
  // coarser one, although YEAR was added first.
  EXPECT_EQ(FieldCodes(table), (QStringList{u"MONTH_ID"_s, u"DAY_ID"_s, u"YEAR_ID"_s}));
  EXPECT_EQ(table->KeyCount, 1);
  table->Close();
  // Moving the table to another period must also clear the link of the old one, or MONTH would go
  // on pointing to a table that is no longer its own.
  table->SetPeriod(day);
  EXPECT_EQ(month->PeriodTable, nullptr);
  EXPECT_EQ(day->PeriodTable, table);
}

TEST_F(Catalog, FamiliesListEachMeasureTableOnce) {
  TSFamily* sales = datamart.Family(u"SALES"_s);
  TSFamily* internal = datamart.Family(u"INTERNAL"_s);
  internal->States.Include(TSObjectState::osInternal);
  TSMeasureTable* kept = catalog().AddMeasureTable();
  // Entered by hand, as no measure ties this table to the internal family; the update has to leave
  // it there.
  internal->Tables.Add(kept);
  TSMeasure* qty = datamart.Measure(u"QTY"_s);
  TSMeasure* amount = datamart.Measure(u"AMOUNT"_s);
  qty->Family = sales;
  // Both measures belong to one family and sit in one table, which is the case that could list the
  // table twice.
  amount->Family = sales;
  TSMeasureTable* table = catalog().AddMeasureTable();
  AddField(table, u"QTY"_s, qty);
  AddField(table, u"AMOUNT"_s, amount);
  sales->Tables.Add(kept);  // a stale entry goes
  // The update rebuilds the lists from the fields. The table kept has no field of SALES, so it
  // leaves that family, while the internal family is passed over.
  catalog().UpdateMeasureTableFamilies();
  ASSERT_EQ(sales->Tables.Count(), 1);
  EXPECT_EQ(sales->Tables[0], table);
  EXPECT_EQ(internal->Tables.Count(), 1);
}

TEST_F(Catalog, TablesFieldsViewsKeysAliasesAndWeightsRoundTrip) {
  TSDimension* customer = datamart.Dimension(u"CUSTOMER"_s);
  TSAttribute* name = datamart.Attribute(u"NAME"_s);
  TSPeriod* day = datamart.Period(u"DAY"_s, TSPeriodScale::psDay);
  auto* view = new TSSQLView(datamart.SQLEngine.get());
  view->SetCode(u"V_SALES"_s);
  view->Options = {TSSQLViewOption::sqloSQLPassThrough};
  // The doubled quotes inside the command check that the text passes through the file character by
  // character.
  view->SQLQuery->SQLCommand = u"SELECT * FROM SALES WHERE X = 'a''b'"_s;

  TSDimensionTable* customers = catalog().AddDimensionTable();
  customers->SetCode(u"CUSTOMERS"_s);
  customers->DBMSTableName = u"T_CUSTOMER"_s;
  customers->SetDimension(customer);
  customers->Options = {TSDimensionTableOption::dtoKeepFresh, TSDimensionTableOption::dtoUseAsShelf};
  AddDimensionField(customers, u"ID"_s, customer, TSKeyKind::kkPrimary);
  TSDimensionTableField* nameField =
      AddDimensionField(customers, u"NAME"_s, name, TSKeyKind::kkForeign,
                        {TSDimensionTableFieldOption::dtfoAsDescription, TSDimensionTableFieldOption::dtfoAsLink});
  nameField->SetDescription(u"Ragione sociale"_s);
  nameField->SetDisplayFormat(u"!>"_s);
  nameField->SetGuide(u"Il nome"_s);
  nameField->SetNullLabel(u"(nessuno)"_s);

  TSMeasureTable* sales = catalog().AddMeasureTable();
  sales->SetCode(u"SALES"_s);
  sales->TableSourceKind = TSTableSourceKind::tskSQLView;
  sales->TableSource = view;
  // 16 is chosen because its weight, 2, differs from the 1 of an unset heaviness.
  sales->SetHeaviness(16);
  AddField(sales, u"CUSTOMER_ID"_s, customer);
  TSField* expression = AddField(sales, u"[QTY] * [PRICE]"_s, datamart.Measure(u"AMOUNT"_s));
  expression->FieldSourceKind = TSFieldSourceKind::fskSQLExpression;

  TSPeriodTable* days = catalog().AddPeriodTable();
  days->SetCode(u"DAYS"_s);
  days->DBMSTableName = u"T_DAY"_s;
  days->SetPeriod(day);
  AddField(days, u"DAY_ID"_s, day);
  TSMeasureTable* hidden = catalog().AddMeasureTable();
  hidden->States.Include(TSObjectState::osInternal);
  // Any value but 1 would do, as 1 is what a file without this entry gives.
  catalog().BeginOfWeek = 7;

  // The SQL engine carries the views, the dictionary the catalog.
  auto engineImage = Image(*datamart.SQLEngine);
  auto catalogImage = Image(catalog());

  // The second datamart gets entities with the codes the tables name, but no view: that has to
  // come from the engine's image.
  TSTestDatamart copy;
  TSDimension* customer2 = copy.Dimension(u"CUSTOMER"_s);
  copy.Attribute(u"NAME"_s);
  copy.Measure(u"AMOUNT"_s);
  TSPeriod* day2 = copy.Period(u"DAY"_s, TSPeriodScale::psDay);
  auto engineReread = Reread(*engineImage);
  // The engine is read before the catalog, because the sales table refers to V_SALES and finds it
  // only if the view already exists.
  ASSERT_TRUE(copy.SQLEngine->ReadFromTagFile(*engineReread));
  ASSERT_EQ(copy.SQLEngine->SQLViews.Count(), 1);
  auto* view2 = static_cast<TSSQLView*>(copy.SQLEngine->SQLViews[0]);
  EXPECT_EQ(view2->GetCode(), u"V_SALES"_s);
  EXPECT_EQ(view2->Options, view->Options);
  EXPECT_EQ(view2->SQLQuery->SQLCommand, view->SQLQuery->SQLCommand);

  auto catalogReread = Reread(*catalogImage);
  ASSERT_TRUE(copy.Catalog->ReadFromTagFile(*catalogReread));
  // Checked apart from the return value, as a read can finish and still have recorded errors.
  EXPECT_FALSE(catalogReread->HasErrors());
  TSCatalog& c = *copy.Catalog;
  EXPECT_EQ(c.BeginOfWeek, 7);
  ASSERT_EQ(c.DimensionTables.Count(), 1);
  ASSERT_EQ(c.MeasureTables.Count(), 1);  // the internal table is not written
  ASSERT_EQ(c.PeriodTables.Count(), 1);
  auto* customers2 = static_cast<TSDimensionTable*>(c.DimensionTables.Item(0));
  EXPECT_EQ(customers2->DBMSTableName, u"T_CUSTOMER"_s);
  EXPECT_EQ(customers2->GetDimension(), customer2);
  EXPECT_EQ(customer2->DimensionTable, customers2);
  EXPECT_EQ(customers2->Options, customers->Options);
  ASSERT_EQ(customers2->Fields.Count(), 2);
  // The table has not been opened, so its fields are still in stored order and index 1 is NAME.
  auto* name2 = static_cast<TSDimensionTableField*>(customers2->Field(1));
  EXPECT_EQ(static_cast<TSDimensionTableField*>(customers2->Field(0))->KeyKind, TSKeyKind::kkPrimary);
  EXPECT_EQ(name2->KeyKind, TSKeyKind::kkForeign);
  EXPECT_EQ(name2->Options, nameField->Options);
  EXPECT_EQ(name2->GetEntity(), copy.Attributes.Item(0));
  EXPECT_EQ(name2->GetDescription(), u"Ragione sociale"_s);
  EXPECT_EQ(name2->GetDisplayFormat(), u"!>"_s);
  EXPECT_EQ(name2->GetGuide(), u"Il nome"_s);
  EXPECT_EQ(name2->GetNullLabel(), u"(nessuno)"_s);

  auto* sales2 = static_cast<TSMeasureTable*>(c.MeasureTables.Item(0));
  EXPECT_EQ(sales2->TableSourceKind, TSTableSourceKind::tskSQLView);
  // The link must lead to the view of the copy and not to the one of the first datamart.
  EXPECT_EQ(sales2->TableSource, view2);
  EXPECT_EQ(sales2->GetHeaviness(), 16);
  EXPECT_DOUBLE_EQ(sales2->GetWeight(), 2.0);
  EXPECT_EQ(sales2->Origin(), u"(SELECT * FROM SALES WHERE X = 'a''b')"_s);
  ASSERT_EQ(sales2->Fields.Count(), 2);
  EXPECT_EQ(sales2->Field(1)->FieldSourceKind, TSFieldSourceKind::fskSQLExpression);
  EXPECT_EQ(sales2->Field(1)->GetEntity(), copy.Measures.Item(0));
  // The alias is not stored in the expression; it comes from the table's place in the new catalog,
  // here M0.
  EXPECT_EQ(sales2->Field(1)->FullOrigin(), u"([M0].[QTY] * [M0].[PRICE])"_s);

  auto* days2 = static_cast<TSPeriodTable*>(c.PeriodTables.Item(0));
  EXPECT_EQ(days2->GetPeriod(), day2);
  EXPECT_EQ(day2->PeriodTable, days2);

  // Written again, each table gives the same image.
  EXPECT_TRUE(Image(*customers2)->IsEqual(*Image(*customers)));
  EXPECT_TRUE(Image(*sales2)->IsEqual(*Image(*sales)));
  EXPECT_TRUE(Image(*days2)->IsEqual(*Image(*days)));
  // The engine's image is compared as well, so the view too is written back exactly as it was.
  EXPECT_TRUE(Image(*copy.SQLEngine)->IsEqual(*engineImage));
  // Opened only after the images are compared, because opening may reorder the fields. CUSTOMER_ID
  // is the one key.
  ASSERT_TRUE(sales2->Open());
  EXPECT_EQ(sales2->KeyCount, 1);
}

TEST_F(Catalog, SecondTableOfADimensionStaysUnbound) {
  TSDimension* customer = datamart.Dimension(u"CUSTOMER"_s);
  TSDimensionTable* first = catalog().AddDimensionTable();
  first->SetDimension(customer);
  TSDimensionTable* second = catalog().AddDimensionTable();
  // Two tables claim the same dimension, so the file holds a conflict that the reader has to
  // settle.
  second->SetDimension(customer);
  auto image = Image(catalog());
  TSTestDatamart copy;
  TSDimension* customer2 = copy.Dimension(u"CUSTOMER"_s);
  auto reread = Reread(*image);
  ASSERT_TRUE(copy.Catalog->ReadFromTagFile(*reread));
  ASSERT_EQ(copy.Catalog->DimensionTables.Count(), 2);
  // The first table in the file keeps the dimension. The later one is still loaded, so the count
  // stays at two, but without a dimension, and the link between dimension and table remains one to
  // one.
  EXPECT_EQ(customer2->DimensionTable, copy.Catalog->DimensionTables.Item(0));
  EXPECT_EQ(static_cast<TSDimensionTable*>(copy.Catalog->DimensionTables.Item(1))->GetDimension(), nullptr);
}

TEST_F(Catalog, BeginOfWeekDefaultsToMonday) {
  TSClipboardFile file;
  // The file is written by hand with a code and the end tag only, so it says nothing about the
  // week or the system tables.
  file.AppendString(CodeFileTag, u"C"_s);
  file.AppendFileTag(EndFileTag);
  TSTestDatamart copy;
  // A value other than the default is set first, so the 1 found at the end cannot be a leftover of
  // construction.
  copy.Catalog->BeginOfWeek = 3;
  copy.Catalog->Clear();
  auto reread = Reread(file);
  ASSERT_TRUE(copy.Catalog->ReadFromTagFile(*reread));
  EXPECT_EQ(copy.Catalog->BeginOfWeek, 1);
  // Without system tables in the file the four exist, unused.
  EXPECT_EQ(copy.Catalog->SystemTables.Count(), 4);
}
