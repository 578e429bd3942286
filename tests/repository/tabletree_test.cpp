// Join trees over a small datamart: a star, a snowflake, two tables with the same optional
// attribute, the time dimension's join to its period table, and the links in join order.
#include "physicalfixture.h"
#include "repository/tabletree.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

class TableTree : public RepositoryTest {
 protected:
  TableTree() {
    customer = datamart.Dimension(u"CUSTOMER"_s);
    region = datamart.Dimension(u"REGION"_s);
    product = datamart.Dimension(u"PRODUCT"_s);
    day = datamart.Dimension(u"DAY"_s);
    name = datamart.Attribute(u"NAME"_s);
    phone = datamart.Attribute(u"PHONE"_s);
    regionName = datamart.Attribute(u"REGION_NAME"_s);
    amount = datamart.Measure(u"AMOUNT"_s);
    sales = datamart.Catalog->AddMeasureTable();
    sales->DBMSTableName = u"SALES"_s;
    AddField(sales, u"CUSTOMER_ID"_s, customer);
    AddField(sales, u"PRODUCT_ID"_s, product);
    AddField(sales, u"DAY"_s, day);
    AddField(sales, u"AMOUNT"_s, amount);
  }

  // A dimension table with only its key and its code and description columns.
  TSDimensionTable* LookupTable(TSDimension* ADimension) {
    TSDimensionTable* table = datamart.Catalog->AddDimensionTable();
    table->SetDimension(ADimension);
    AddDimensionField(table, ADimension->GetCode() + u"_ID"_s, ADimension, TSKeyKind::kkPrimary);
    AddDimensionField(table, u"DESCRIPTION"_s, name, TSKeyKind::kkForeign,
                      {TSDimensionTableFieldOption::dtfoAsDescription});
    return table;
  }

  // The dimension tables open first, as the playground opens them.
  void OpenDimensionTables() {
    for (int i = 0; i < datamart.Catalog->DimensionTables.Count(); ++i)
      ASSERT_TRUE(datamart.Catalog->DimensionTables.Item(i)->Open());
  }

  TSTestDatamart datamart;
  TSDimension *customer, *region, *product, *day;
  TSAttribute *name, *phone, *regionName;
  TSMeasure* amount;
  TSMeasureTable* sales;
};

QStringList LinkTexts(const TSKnot* AKnot) {
  TSList links(false);
  AKnot->GetLinks(links);
  QStringList result;
  for (TSObject* item : links) {
    const auto* link = static_cast<TSLink*>(item);
    result << link->LeftField->FullOrigin() + u" = "_s + link->RightField->FullOrigin();
  }
  return result;
}

}  // namespace

TEST_F(TableTree, StarOfLookupTablesStaysOnTheRoot) {
  LookupTable(customer);
  LookupTable(product);
  OpenDimensionTables();
  TSMeasureTableTree tree(sales);
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.Branches.Count(), 1);
  EXPECT_EQ(tree.Knots.Count(), 4);
  for (const TSKnot* knot : tree.Knots) EXPECT_EQ(knot->Branch, tree.Branches[0]);
  EXPECT_EQ(tree.FindKnotByEntity(customer)->Field->GetCode(), u"CUSTOMER_ID"_s);
  EXPECT_EQ(customer->Knot, tree.FindKnotByEntity(customer));
  EXPECT_TRUE(LinkTexts(tree.FindKnotByEntity(amount)).isEmpty());
}

TEST_F(TableTree, SnowflakeJoinsInPassesAndWalksInJoinOrder) {
  TSDimensionTable* customers = LookupTable(customer);
  AddDimensionField(customers, u"REGION_ID"_s, region, TSKeyKind::kkForeign);
  AddDimensionField(customers, u"PHONE"_s, phone);
  TSDimensionTable* regions = LookupTable(region);
  AddDimensionField(regions, u"REGION_NAME"_s, regionName);
  OpenDimensionTables();
  TSMeasureTableTree tree(sales);
  ASSERT_TRUE(tree.Prepare());
  ASSERT_EQ(tree.Branches.Count(), 3);
  const TSKnot* regionKnot = tree.FindKnotByEntity(region);
  ASSERT_NE(regionKnot, nullptr);
  EXPECT_EQ(regionKnot->Branch->JoinLevel, 1);
  EXPECT_EQ(regionKnot->Field->GetCode(), u"REGION_ID"_s);
  // The region's name is reached through the customer's table, then the region's.
  const TSKnot* nameKnot = tree.FindKnotByEntity(regionName);
  ASSERT_NE(nameKnot, nullptr);
  EXPECT_EQ(nameKnot->Branch->JoinLevel, 2);
  EXPECT_EQ(LinkTexts(nameKnot), (QStringList{u"[M0].[CUSTOMER_ID] = [D0].[CUSTOMER_ID]"_s,
                                              u"[D0].[REGION_ID] = [D1].[REGION_ID]"_s}));
  EXPECT_NE(tree.FindKnotByEntity(phone), nullptr);

  // Prepared again, the tree is built from nothing.
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.Branches.Count(), 3);
  EXPECT_EQ(tree.Knots.Count(), 7);
}

TEST_F(TableTree, SameOptionalAttributeIsReachedOnce) {
  // Two tables of dimensions without dimension attributes carry the same attribute: the
  // knot is stored on the attribute itself, and the second table brings nothing.
  TSDimensionTable* customers = LookupTable(customer);
  AddDimensionField(customers, u"PHONE"_s, phone);
  TSDimensionTable* products = LookupTable(product);
  AddDimensionField(products, u"PHONE"_s, phone);
  OpenDimensionTables();
  TSMeasureTableTree tree(sales);
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.Branches.Count(), 2);
  EXPECT_EQ(tree.FindKnotByEntity(phone)->Field->GetTable(), customers);

  // With dimension attributes each table's column is its own dimension's attribute.
  TSDimensionAttribute* customerPhone = datamart.DimensionAttribute(customer, phone);
  TSDimensionAttribute* productPhone = datamart.DimensionAttribute(product, phone);
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.Branches.Count(), 3);
  EXPECT_EQ(tree.FindKnotByEntity(customerPhone)->Field->GetTable(), customers);
  EXPECT_EQ(tree.FindKnotByEntity(productPhone)->Field->GetTable(), products);
  EXPECT_EQ(tree.FindKnotByEntity(phone), nullptr);
}

TEST_F(TableTree, DimensionTreeJoinsOtherTablesByKey) {
  TSDimensionTable* customers = LookupTable(customer);
  AddDimensionField(customers, u"REGION_ID"_s, region, TSKeyKind::kkForeign);
  TSDimensionTable* regions = LookupTable(region);
  AddDimensionField(regions, u"REGION_NAME"_s, regionName);
  OpenDimensionTables();
  TSTableTree* tree = customers->AcquireTableTree();
  ASSERT_TRUE(tree->Prepare());
  const TSKnot* knot = tree->FindKnotByEntity(regionName);
  ASSERT_NE(knot, nullptr);
  EXPECT_EQ(LinkTexts(knot), QStringList{u"[D0].[REGION_ID] = [D1].[REGION_ID]"_s});

  // A table that is not to be used in relations stays out of other dimensions' trees.
  regions->Options.Exclude(TSDimensionTableOption::dtoUseInRelations);
  ASSERT_TRUE(tree->Prepare());
  EXPECT_EQ(tree->FindKnotByEntity(regionName), nullptr);
  customers->Close();
  EXPECT_EQ(customers->TableTree, nullptr);
}

TEST_F(TableTree, TimeDimensionJoinsItsPeriodTable) {
  TSPeriod* dayPeriod = datamart.Period(u"PDAY"_s, TSPeriodScale::psDay);
  TSPeriod* monthPeriod = datamart.Period(u"PMONTH"_s, TSPeriodScale::psMonth);
  day->SetPeriod(dayPeriod);
  day->SetDataType(TSDataType::dtDateTime);
  day->States.Include(TSObjectState::osDataTyped);
  day->SetDisplayFormat(u"dd/mm/yyyy hh:nn"_s);
  TSPeriodTable* days = datamart.Catalog->AddPeriodTable();
  days->SetPeriod(dayPeriod);
  AddField(days, u"MONTH_ID"_s, monthPeriod);
  AddField(days, u"DAY_ID"_s, dayPeriod);

  TSMeasureTableTree tree(sales);
  tree.TimeDimension = day;
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.TimeDimensionField->GetCode(), u"DAY"_s);
  const TSKnot* periodKnot = tree.FindKnotByEntity(dayPeriod);
  ASSERT_NE(periodKnot, nullptr);
  EXPECT_EQ(periodKnot->Field, tree.TimeDimensionField);
  EXPECT_EQ(periodKnot->FieldDBMSFunctionKind, TSDBMSFunctionKind::dbfkDateOf);
  const TSKnot* monthKnot = tree.FindKnotByEntity(monthPeriod);
  ASSERT_NE(monthKnot, nullptr);
  EXPECT_EQ(monthKnot->LeftFieldsDBMSFunctionKind, TSDBMSFunctionKind::dbfkDateOf);
  EXPECT_EQ(monthKnot->RightFieldsDBMSFunctionKind, TSDBMSFunctionKind::dbfkNone);
  EXPECT_EQ(LinkTexts(monthKnot), QStringList{u"[M0].[DAY] = [P0].[DAY_ID]"_s});

  // A date-only display format joins the raw column.
  day->SetDisplayFormat(u"dd/mm/yyyy"_s);
  ASSERT_TRUE(tree.Prepare());
  EXPECT_EQ(tree.FindKnotByEntity(monthPeriod)->LeftFieldsDBMSFunctionKind, TSDBMSFunctionKind::dbfkNone);

  // A time dimension no table of the tree holds fails the build and leaves it empty.
  tree.TimeDimension = region;
  EXPECT_FALSE(tree.Prepare());
  EXPECT_EQ(tree.Branches.Count(), 0);
  EXPECT_EQ(tree.Knots.Count(), 0);
}
