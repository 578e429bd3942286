// The demo's amounts of 2011 by region and category, read in sort order as the grid and the
// printouts read them: categories set beside their region keep their own order under each
// region, as the database's rows give them, also where they all tie on the sorted column.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "data/datastack.h"
#include "formats/leveloption.h"
#include "query/level.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/library.h"
#include "support/demosalesreport.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The sales of 2011 joined to their regions and categories (the embedded demo).
const QString SalesOf2011 =
    u" FROM VENDITE V, CLIENTI C, PROVINCE P, REGIONI R, ARTICOLI A, SOTTOCATEGORIE S, CATEGORIE K"
    " WHERE C.COD_CLIENTE = V.COD_CLIENTE AND P.COD_PROVINCIA = C.COD_PROVINCIA AND R.COD_REGIONE = P.COD_REGIONE"
    " AND A.COD_ARTICOLO = V.COD_ARTICOLO AND S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA"
    " AND K.COD_CATEGORIA = S.COD_CATEGORIA AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"_s;

class SideLevelSortDemo : public TSDemoSalesReportTest {
 protected:
  // The amounts of 2011 by region and category, without monthly columns.
  TSResponseSheet* RegionsByCategory(bool AOnThePivot = false) {
    return SalesSheet(
        [AOnThePivot](TSRequest& ARequest, TSLibrary& ALibrary) {
          ARequest.LevelEntities.Clear();
          QStringList codes{u"REGIONE"_s, u"CATEGORIA"_s};
          if (AOnThePivot) codes.prepend(u"CANALE"_s);
          for (const QString& code : codes) ARequest.LevelEntities.Add(ALibrary.Dimensions.FindByCode(code));
          ARequest.IntervalPeriod = nullptr;
        },
        [AOnThePivot](TSResponse& AResponse) {
          if (AOnThePivot && AResponse.ResponseSheets.Count() > 0)
            static_cast<TSResponseSheet*>(AResponse.ResponseSheets[0])->SheetModes.Include(TSSheetMode::smPivot);
        });
  }
  TSLevel* LevelOf(const QString& ACode) const {
    for (const auto& level : Sheet->Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level.get();
    return nullptr;
  }
  // Opens the sheet again, as a dialog that changed its options does.
  bool Reopen() {
    Sheet->Close();
    Sheet->DataStack = Sheet->Response->Shot->AcquireDataStack(Sheet->LevelEntities);
    return Sheet->DataStack && Sheet->Open();
  }
  void ExpectCategoriesInTheirOwnOrder(bool AByRegion, bool AOnThePivot);
  // Rows of a select, fields joined by "/".
  QStringList Select(const QString& ASelect) {
    TSDatabaseEngine& engine = *Sheet->GetDatamart()->Database->DatabaseEngine();
    QStringList rows;
    EXPECT_TRUE(engine.ExecSelect(ASelect, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) {
      QStringList fields;
      for (int f = 0; f < engine.FieldCount; ++f) fields << engine.GetString(f, isNull).trimmed();
      rows << fields.join(u'/');
    }
    engine.CloseSelect();
    return rows;
  }
};

// "Affianca a livello superiore" on the regions: under each region its categories run in
// the order of their descriptions, as the database's rows sorted by description give them;
// also when the user sorts the categories by the region's name beside them, on which every
// category of a region ties; on rows and with the sales channel on the pivot.
TEST_F(SideLevelSortDemo, CategoriesBesideTheirRegionKeepTheirOwnOrder) {
  for (const bool pivot : {false, true})
    for (const bool byRegion : {false, true}) {
      SCOPED_TRACE(byRegion ? "sorted by the region's name" : "as opened");
      SCOPED_TRACE(pivot ? "the sales channel on the pivot" : "on rows");
      ExpectCategoriesInTheirOwnOrder(byRegion, pivot);
    }
}

void SideLevelSortDemo::ExpectCategoriesInTheirOwnOrder(bool AByRegion, bool AOnThePivot) {
  if (File) File.reset();
  ASSERT_NE(RegionsByCategory(AOnThePivot), nullptr) << FailureText();
  ASSERT_EQ(Sheet->PivotMode, AOnThePivot);
  TSLevel* region = LevelOf(u"REGIONE"_s);
  ASSERT_NE(region, nullptr);
  region->LevelOption->LevelModes.SideMode = true;
  ASSERT_TRUE(Reopen());
  region = LevelOf(u"REGIONE"_s);
  TSLevel* category = LevelOf(u"CATEGORIA"_s);
  ASSERT_TRUE(region && category && region->IsSideLeftLevel && category->IsSideRightLevel);
  if (AByRegion) {
    // A click on the header of the region's name, which the side shows as the categories'
    // item column.
    ASSERT_NE(category->ItemColumn, nullptr);
    TSLevel& items = region->PivotAuxMode && region->PivotAuxLevel ? *region->PivotAuxLevel : *region;
    ASSERT_EQ(category->ItemColumn->Display->DataBlock, items.DataBlock());
    Sheet->UpdateSort(category, 0, category->ItemColumn, TSSortOrder::soAscending, false);
  }
  // Sorted here by code point, as the sheet compares texts.
  QStringList expected = Select(u"SELECT DISTINCT R.DES_REGIONE, K.DES_CATEGORIA"_s + SalesOf2011);
  ASSERT_GT(expected.size(), 20);
  std::sort(expected.begin(), expected.end(), [](const QString& A, const QString& B) {
    const QStringList a = A.split(u'/'), b = B.split(u'/');
    return a[0] != b[0] ? a[0] < b[0] : a[1] < b[1];
  });
  QStringList shown;
  Sheet->BeginRead(TSReadMode::rmAllLevels, nullptr);
  for (int r = 0; r < category->RowCount(); ++r) {
    category->GotoRow(r, true, false);
    QStringList names;
    // On the pivot a level's items stand in its auxiliary level, which has every row.
    for (TSLevel* level : {region, category}) names << TSResponseSheetReader::KeyOf(*level);
    shown << names.join(u'/');
  }
  Sheet->EndRead();
  // Compared by code: the descriptions of the expected rows name the same rows.
  EXPECT_EQ(shown.size(), expected.size());
  const std::map<QString, QString> regionCode = [&] {
    std::map<QString, QString> codes;
    for (const QString& row : Select(u"SELECT DES_REGIONE, COD_REGIONE FROM REGIONI"_s))
      codes[row.section(u'/', 0, 0)] = row.section(u'/', 1);
    return codes;
  }();
  const std::map<QString, QString> categoryCode = [&] {
    std::map<QString, QString> codes;
    for (const QString& row : Select(u"SELECT DES_CATEGORIA, COD_CATEGORIA FROM CATEGORIE"_s))
      codes[row.section(u'/', 0, 0)] = row.section(u'/', 1);
    return codes;
  }();
  // Under each region its categories, in the order of their descriptions.
  std::map<QString, QStringList> expectedUnder, shownUnder;
  for (const QString& row : expected)
    expectedUnder[regionCode.at(row.section(u'/', 0, 0))] << categoryCode.at(row.section(u'/', 1));
  for (const QString& row : shown) shownUnder[row.section(u'/', 0, 0)] << row.section(u'/', 1);
  EXPECT_EQ(shownUnder.size(), expectedUnder.size());
  for (const auto& [region, categories] : expectedUnder)
    EXPECT_EQ(shownUnder[region].join(u' ').toStdString(), categories.join(u' ').toStdString()) << region.toStdString();
}

}  // namespace
}  // namespace ulmaro::test
