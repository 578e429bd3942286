// Dimension attributes rebuilt from dimension tables, and the parents and higher entities
// that the tables' keys give dimensions.
#include <QtCore/qstringliteral.h>

#include "repository/catalog.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/library.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;

namespace {

// Builds a small catalog by hand and checks what the library derives from it: the attributes of
// each dimension, and its parents and higher entities. Table and Field describe dimension tables
// column by column, and the key kind of a column says how its entity relates to the table's
// dimension. Nothing is derived while the tables are being built. A test has to call the matching
// update on the library after each change and before reading the result.
struct CatalogFixture {
  TSDatamart Datamart;
  TSLibrary& Library = *Datamart.Library;
  TSCatalog& Catalog = *Datamart.Catalog;
  TSDimension* City = NewDimension(u"CITY"_s);
  TSDimension* Region = NewDimension(u"REGION"_s);
  TSDimension* Country = NewDimension(u"COUNTRY"_s);
  TSAttribute* Name = NewAttribute(u"NAME"_s);
  TSAttribute* Zip = NewAttribute(u"ZIP"_s);

  TSDimension* NewDimension(const QString& ACode) {
    auto* dimension = new TSDimension(&Library);
    dimension->SetCode(ACode);
    return dimension;
  }
  TSAttribute* NewAttribute(const QString& ACode) {
    auto* attribute = new TSAttribute(&Library);
    attribute->SetCode(ACode);
    return attribute;
  }
  TSDimensionTable* Table(TSDimension* ADimension) {
    TSDimensionTable* table = Catalog.AddDimensionTable();
    table->SetDimension(ADimension);
    return table;
  }
  // A column is a foreign key unless told otherwise, so the attribute columns in the tests below
  // also carry that kind.
  TSDimensionTableField* Field(TSDimensionTable* ATable, TSEntity* AEntity, TSKeyKind AKeyKind = TSKeyKind::kkForeign) {
    auto* field = static_cast<TSDimensionTableField*>(ATable->AddField());
    field->SetEntity(AEntity);
    field->KeyKind = AKeyKind;
    return field;
  }
};

}  // namespace

TEST(DimensionAttributes, FollowTheTableColumnsAndTakeTheFieldsTextsFirst) {
  CatalogFixture f;
  TSDimensionTable* table = f.Table(f.City);
  f.Field(table, f.City, TSKeyKind::kkPrimary);
  TSDimensionTableField* name = f.Field(table, f.Name);
  f.Field(table, f.Zip);
  // Name is offered both as code and as description. The column kind expected below is ckCode, so
  // the code option wins when both are set.
  name->Options.Include(TSDimensionTableFieldOption::dtfoAsCode);
  name->Options.Include(TSDimensionTableFieldOption::dtfoAsDescription);
  f.Name->SetDescription(u"Nome"_s);
  f.Library.UpdateDimensionAttributes();
  // The table has three columns, but City is the dimension itself and not one of its attributes,
  // which leaves Name and Zip.
  ASSERT_EQ(f.City->DimensionAttributes.Count(), 2);
  auto* first = static_cast<TSDimensionAttribute*>(f.City->DimensionAttributes.GetObject(0));
  EXPECT_EQ(first->GetCode(), u"CITY.NAME"_s);
  EXPECT_EQ(first->GetColumnKind(), TSColumnKind::ckCode);
  // Until it has a description of its own, the dimension attribute shows that of the attribute
  // behind it. Setting one changes only the dimension attribute, and the shared attribute keeps
  // its text for other tables.
  EXPECT_EQ(first->GetDescription(), u"Nome"_s);
  first->SetDescription(u"Nome della città"_s);
  EXPECT_EQ(first->GetDescription(), u"Nome della città"_s);
  EXPECT_EQ(f.Name->GetDescription(), u"Nome"_s);
  EXPECT_TRUE(f.City->HasLookup());
  table->Options.Exclude(TSDimensionTableOption::dtoUseAsShelf);
  EXPECT_FALSE(f.City->HasShelf());

  // The table loses the ZIP column: its dimension attribute goes.
  table->Fields.Delete(2);
  // Deleting the column is not enough. The dimension attributes follow the table only when they
  // are rebuilt.
  f.Library.UpdateDimensionAttributes();
  ASSERT_EQ(f.City->DimensionAttributes.Count(), 1);
  EXPECT_EQ(static_cast<TSDimensionAttribute*>(f.City->DimensionAttributes.GetObject(0))->Attribute, f.Name);
  EXPECT_TRUE(f.Region->DimensionAttributes.IsEmpty());
}

TEST(DimensionKeys, GiveParentsAndClosedHigherEntities) {
  CatalogFixture f;
  TSDimensionTable* city = f.Table(f.City);
  // Country is part of the primary key of the city table, so a city is identified only within its
  // country. That makes Country a parent, while the plain foreign key to Region gives a higher
  // entity but no parent.
  f.Field(city, f.Country, TSKeyKind::kkPrimary);
  f.Field(city, f.City, TSKeyKind::kkPrimary);
  f.Field(city, f.Region, TSKeyKind::kkForeign);
  TSDimensionTable* region = f.Table(f.Region);
  f.Field(region, f.Region, TSKeyKind::kkPrimary);
  // A virtual foreign key has to count like a real one for Region to lie below Country.
  f.Field(region, f.Country, TSKeyKind::kkVirtualForeign);
  f.Library.UpdateDimensionParentAndHigherEntities(true);
  ASSERT_NE(f.City->ParentEntities, nullptr);
  EXPECT_EQ(f.City->ParentEntities->Count(), 1);
  EXPECT_TRUE(f.City->HasAsParent(f.Country));
  EXPECT_TRUE(f.City->HasAsHigher(f.Region, false));
  EXPECT_TRUE(f.City->HasAsHigher(f.Country, false));
  // City reaches Country twice, through its own key and by way of Region, but Country is listed
  // once.
  EXPECT_EQ(f.City->HigherEntities->Count(), 2);

  // Two dimensions above each other: both lose their higher entities.
  TSDimensionTable* country = f.Table(f.Country);
  f.Field(country, f.Country, TSKeyKind::kkPrimary);
  f.Field(country, f.Region, TSKeyKind::kkForeign);
  // Region already points to Country, and the new key points back. With neither above the other,
  // the lists are dropped to null and not left empty, so callers must check the pointer.
  f.Library.UpdateDimensionParentAndHigherEntities(true);
  EXPECT_EQ(f.Region->HigherEntities, nullptr);
  EXPECT_EQ(f.Country->HigherEntities, nullptr);
}
