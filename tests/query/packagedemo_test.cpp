// Packages of the demo's requests, on its embedded database and on its PostgreSQL twin: a
// query executed live, its engines stored as the package assembly stores them (the lookups
// of its levels, its shelves, the shot last) beside a whole copy of the datamart, and the
// package opened where there is no data warehouse and no database at all. Every stack of
// the shot, the lookups and the shelves equals the live one record for record; written
// again, the opened package holds the same rows; a shelf stream marked older than 700,
// naming only its last level, regains the request's levels above it.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>

#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "data/enginechoice.h"
#include "demodata.h"
#include "demodatabase.h"
#include "demomodel.h"
#include "enginetargets.h"
#include "formats/packageprefs.h"
#include "foundation/datarecord.h"
#include "foundation/datastream.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "query/dataenginestream.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/kernelroutines.h"
#include "query/listdataengine.h"
#include "query/column.h"
#include "query/level.h"
#include "query/listsheet.h"
#include "query/package.h"
#include "query/packageservices.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/filter.h"
#include "repository/entity.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "../demo/demotarget.h"
#include "support/databaseturn.h"
#include "support/demohome.h"
#include "support/packagewriter.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A request of the demo: its levels, its measures, the levels of a shelf it uses, the region
// codes its filter keeps (none: no filter) and whether it compares with the year before.
struct TSPackageRequestCase {
  const char* Name;
  std::vector<const char16_t*> Levels;
  std::vector<const char16_t*> Measures;
  std::vector<const char16_t*> ShelfLevels = {};
  std::vector<const char16_t*> FilteredRegions = {};
  bool LastYear = false;
};

const std::vector<TSPackageRequestCase>& PackageRequests() {
  static const std::vector<TSPackageRequestCase> requests = {
      {"OneFactOneLevel", {u"REGIONE"}, {u"IMPORTO"}},
      {"TwoLevelsEveryFunction", {u"CATEGORIA", u"SOTTOCATEGORIA"},
       {u"IMPORTO", u"QUANTITA", u"NUM_RIGHE", u"PREZZO_MEDIO", u"NUM_DOCUMENTI"}},
      {"TwoFactsDerivedTable", {u"REGIONE"}, {u"IMPORTO", u"IMPORTO_BUDGET"}},
      {"DocumentsOnly", {u"REGIONE"}, {u"NUM_DOCUMENTI"}},
      {"TwoFactsCountDistinct", {u"REGIONE"}, {u"NUM_DOCUMENTI", u"IMPORTO_BUDGET"}},
      {"ByMonth", {u"MESE"}, {u"IMPORTO", u"NUM_RIGHE"}},
      {"ShelfProvinces", {u"REGIONE", u"PROVINCIA"}, {u"IMPORTO"}, {u"REGIONE", u"PROVINCIA"}},
      // Filtered rows are stored filtered: opened, the package applies no filter again.
      {"RegionsEqual", {u"REGIONE", u"CATEGORIA"}, {u"IMPORTO"}, {}, {u"PIE", u"LOM"}},
      {"LastYearByMonth", {u"MESE"}, {u"IMPORTO", u"NUM_RIGHE"}, {}, {}, true},
  };
  return requests;
}

// Every record of every block: each cell's null and undefined state or its value (a double
// to twelve digits), and where a master record's children lie.
QByteArray StackImage(const TSDataStack& AStack) {
  TSDataStream701 stream;
  for (const auto& block : AStack.DataBlocks) {
    stream.WriteInteger(block->RecordCount);
    stream.WriteEndOfLine();
    for (int r = 0; r < block->RecordCount; ++r) {
      const quint8* record = block->GetRecordAddress(r);
      for (const auto& cell : block->DataCells) {
        // A distinct count that its children's counts do not give, recounted by the DBMS, is
        // compared too: the package carries the recount.
        if (block->IsUndefined(record, cell->Id))
          stream.WriteShortString(u"undefined");
        else if (block->IsNull(record, cell->Id))
          stream.WriteNull();
        else if (cell->DataType() == TSDataType::dtDouble)
          // Totals summed in another order may differ in their last bit.
          stream.WriteShortString(QString::number(cell->GetDouble(record), 'g', 12));
        else
          cell->Write(*cell, cell->GetDataAddress(const_cast<PByte>(record)), stream);
      }
      if (block->ChildDataBlock) {
        stream.WriteInteger(block->GetChildFirstRecordIndex(r));
        stream.WriteInteger(block->GetChildLastRecordIndex(r));
      }
      stream.WriteEndOfLine();
    }
  }
  return stream.Bytes();
}

QString LevelCodes(const std::vector<TSLevelEntity*>& ALevels) {
  QStringList codes;
  for (const TSLevelEntity* level : ALevels) codes << level->GetCode();
  return codes.join(u',');
}

// What a query showed: its shot's stacks, its lookups' and its shelves', by their levels.
std::map<QString, QByteArray> QueryImages(TSQuery& AQuery) {
  std::map<QString, QByteArray> images;
  for (const auto& stack : AQuery.Response->Shot->DataStacks)
    images[u"shot:"_s + LevelCodes(stack->LevelEntities)] = StackImage(*stack);
  for (TSObject* item : AQuery.Request->LevelEntities)
    if (TSLookup* lookup = AcquireLookup(static_cast<TSLevelEntity*>(item)); lookup && lookup->Opened())
      images[u"lookup:"_s + lookup->GetLevelEntity()->GetCode()] = StackImage(*lookup->DataStack);
  for (TSObject* item : AQuery.Shelves) {
    auto* shelf = static_cast<TSShelf*>(item);
    images[u"shelf:"_s + LevelCodes(shelf->LevelEntities)] = StackImage(*shelf->DataStack);
  }
  return images;
}

// The rows of every stream of a package file, in order.
QList<QByteArray> StreamBytes(const QString& APath) {
  QList<QByteArray> result;
  const auto file = TSTagFile::CreateTagFileFromFile(APath, {}, true);
  if (!file) return result;
  while (!file->IsEOF()) {
    if (file->FieldCount() > 1 && file->GetFileTag(0) == DataEngineStreamDataFileTag) result << file->GetStream(1);
    file->Next();
  }
  return result;
}

// The LAN engines that the package's opening asked for: none is the answer.
int GLanEnginesMade = 0;
std::unique_ptr<TSDatabaseEngine> CountLanEngine(TSDatabase*) {
  ++GLanEnginesMade;
  return nullptr;
}

class PackageDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    SetPackageServices(nullptr);
    RegisterListSheetClass(TSListSheetClass::lscLookupSheet, {});
    InstallDataAccess();
    Demo.Close();
  }

  // Executes each request live, packages it, opens the package with nothing else around
  // and compares.
  void CheckPackages(const QString& AHomePath) {
    for (const TSPackageRequestCase& request : PackageRequests()) {
      SCOPED_TRACE(request.Name);
      CheckPackage(AHomePath, request);
      if (HasFatalFailure()) return;
    }
  }

  void CheckPackage(const QString& AHomePath, const TSPackageRequestCase& ACase) {
    const QString path = Folder.filePath(QString::fromLatin1(ACase.Name) + u".spkg"_s);
    const QString damagedPath = Folder.filePath(QString::fromLatin1(ACase.Name) + u"-damaged.spkg"_s);
    std::map<QString, QByteArray> live;
    {
      TSDatamart* datamart = Demo.OpenDatamart(AHomePath);
      ASSERT_NE(datamart, nullptr);
      auto* tpl = static_cast<TSTemplate*>(datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
      ASSERT_NE(tpl, nullptr);
      auto owned = std::make_unique<TSQuery>(datamart->PlayGroundGrant);
      TSQuery& query = *owned;
      query.KernelObject = tpl;
      ASSERT_TRUE(query.Open());
      for (const char16_t* code : ACase.Levels) {
        TSObject* level = datamart->Library->Dimensions.FindByCode(QString::fromUtf16(code));
        if (!level) level = datamart->Library->Periods.FindByCode(QString::fromUtf16(code));
        ASSERT_NE(level, nullptr) << QString::fromUtf16(code).toStdString();
        query.Request->LevelEntities.Add(level);
      }
      for (const char16_t* code : ACase.Measures) {
        TSObject* measure = datamart->Library->Measures.FindByCode(QString::fromUtf16(code));
        ASSERT_NE(measure, nullptr) << QString::fromUtf16(code).toStdString();
        query.Request->QuantityEntities.Add(measure);
      }
      query.Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
      if (ACase.LastYear) {
        ASSERT_TRUE(query.Request->UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr));
        ASSERT_NE(query.Request->SecondaryScenery(), nullptr);
      }
      if (!ACase.FilteredRegions.empty()) {
        auto* region = static_cast<TSDimension*>(datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
        ASSERT_NE(region, nullptr);
        auto* filter = new TSFilter(datamart);
        filter->SetValue(region->GetValue());
        filter->FilterOperator = TSFilterOperator::foEqual;
        for (const char16_t* code : ACase.FilteredRegions) {
          auto* row = new TSDataRecord(true);
          row->AddString(QString::fromUtf16(code), region->GetValue()->GetDataType(), false);
          filter->ValueTable->DataTable->DataRecords().Add(row);
        }
        query.Request->AddFilter(nullptr, filter);
      }
      const bool checked = query.Request->Check(false);
      DrainDeferredMessages();
      QStringList said;
      for (const TSMsgBoxRequest& dialog : ui.Dialogs) said << dialog.Text;
      ASSERT_TRUE(checked) << said.join(u'|').toStdString();
      ASSERT_TRUE(query.Execute());
      if (!ACase.FilteredRegions.empty()) {
        // Totals first, then one record per region the filter kept.
        const TSDataStack& stack = *query.Response->Shot->DataStacks.front();
        ASSERT_GE(stack.DataBlocks.size(), 2u);
        EXPECT_EQ(stack.DataBlocks[1]->RecordCount, int(ACase.FilteredRegions.size()));
      }
      if (!ACase.ShelfLevels.empty()) {
        TSList levels(false);
        for (const char16_t* code : ACase.ShelfLevels)
          levels.Add(datamart->Library->Dimensions.FindByCode(QString::fromUtf16(code)));
        ASSERT_TRUE(query.AcquireShelf(levels, true));
      }
      live = QueryImages(query);
      ASSERT_FALSE(live.empty());
      WritePackage(path, *datamart, query);
      WritePackage(damagedPath, *datamart, query, true);
      query.Close();
      owned.reset();
      Demo.Close();
    }
    const QList<QByteArray> stored = StreamBytes(path);
    ASSERT_FALSE(stored.isEmpty());

    // Nothing but the package: an empty home, and a LAN engine factory that only counts.
    QTemporaryDir empty;
    Product().HomePath = empty.path();
    TSRepository::SetDemoActivation(nullptr);
    GLanEnginesMade = 0;
    TSDatabase::SetLanEngineCreate(&CountLanEngine);
    TSScriptedDocumentHost host;
    TSPackageFile package;
    ASSERT_TRUE(package.LoadFromFile(path));
    ASSERT_TRUE(package.Open());
    EXPECT_EQ(GLanEnginesMade, 0);
    TSQuery& query = *package.GetQuery();
    ASSERT_TRUE(query.Response->States.Contains(TSObjectState::osOpened));
    const std::map<QString, QByteArray> opened = QueryImages(query);
    EXPECT_EQ(opened.size(), live.size());
    for (const auto& [name, image] : live) {
      const auto found = opened.find(name);
      ASSERT_NE(found, opened.end()) << name.toStdString();
      qsizetype at = 0;
      while (at < image.size() && at < found->second.size() && image[at] == found->second[at]) ++at;
      EXPECT_TRUE(found->second == image) << name.toStdString() << " differs at " << at << " of " << image.size() << "/"
                                          << found->second.size() << ": " << image.mid(at - 8, 24).toHex().toStdString()
                                          << " / " << found->second.mid(at - 8, 24).toHex().toStdString();
    }
    CheckPackagedLookups(query, package.Package->GetDatamart(), live);

    // The package's author is a user of its own data warehouse only.
    ASSERT_NE(package.LastEditUser, nullptr);
    EXPECT_EQ(package.LastEditUser->GetDatawarehouse(), package.Package->GetDatawarehouse());

    // Written again, without the assembly it refuses; with it the rows are the same.
    const QString again = Folder.filePath(QString::fromLatin1(ACase.Name) + u"-again.spkg"_s);
    EXPECT_FALSE(package.SaveToFile(again));
    TSTestAssembly assembly;
    SetPackageServices(&assembly);
    ASSERT_TRUE(package.SaveToFile(again));
    SetPackageServices(nullptr);
    EXPECT_EQ(StreamBytes(again), stored);
    package.Close();
    if (!ACase.ShelfLevels.empty()) CheckAnOldShelfRegainsItsLevels(path, live);

    // Rows of another layout than the shot's stack are refused with 9531, never read.
    ui.Dialogs.clear();
    TSPackageFile damaged;
    ASSERT_TRUE(damaged.LoadFromFile(damagedPath));
    EXPECT_FALSE(damaged.Open());
    DrainDeferredMessages();
    const QString refused = SplitMessageMarkup(GetEventMessage(9531, {u"x"_s, u"x"_s})).Text.section(u'\'', 0, 0);
    bool shown = false;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) shown = shown || dialog.Text.startsWith(refused);
    EXPECT_TRUE(shown);
    EXPECT_EQ(GLanEnginesMade, 0);
    InstallDataAccess();
  }

  // A shelf stream of a format before 700 names only its last level: opened, the request's
  // levels above it come in front again, and the shelf is the one stored.
  void CheckAnOldShelfRegainsItsLevels(const QString& APath, const std::map<QString, QByteArray>& ALive) {
    TSPackageFile package;
    ASSERT_TRUE(package.LoadFromFile(APath));
    int shelves = 0;
    for (const auto& stream : package.Package->DataEngineStreams)
      if (stream->DataEngineKind == TSDataEngineKind::dekShelf) {
        ASSERT_GT(stream->LevelEntities.size(), 1u);
        stream->LevelEntities.erase(stream->LevelEntities.begin(), stream->LevelEntities.end() - 1);
        stream->FileFormatVersion = 6000100;
        ++shelves;
      }
    ASSERT_EQ(shelves, 1);
    ASSERT_TRUE(package.Open());
    const std::map<QString, QByteArray> opened = QueryImages(*package.GetQuery());
    int compared = 0;
    for (const auto& [name, image] : ALive) {
      if (!name.startsWith(u"shelf:"_s)) continue;
      const auto found = opened.find(name);
      ASSERT_NE(found, opened.end()) << name.toStdString();
      EXPECT_TRUE(found->second == image) << name.toStdString();
      ++compared;
    }
    EXPECT_EQ(compared, 1);
    package.Close();
  }

  // A packaged lookup is never read again, even from a table kept fresh; a filter names its
  // items through a stored lookup, and by their keys where the package stored none (no
  // engine is asked for either).
  void CheckPackagedLookups(TSQuery& AQuery, TSDatamart* ADatamart, const std::map<QString, QByteArray>& ALive) {
    ASSERT_NE(ADatamart, nullptr);
    ASSERT_TRUE(ADatamart->GetIsPackaged());
    TSDimension* stored = nullptr;
    for (TSObject* item : AQuery.Request->LevelEntities) {
      auto* dimension = dynamic_cast<TSDimension*>(item);
      TSLookup* lookup = dimension ? AcquireLookup(dimension) : nullptr;
      if (!lookup || !lookup->Opened() || !dimension->DimensionTable) continue;
      SCOPED_TRACE(dimension->GetCode().toStdString());
      stored = stored ? stored : dimension;
      TSDimensionTableOptions& options = dimension->DimensionTable->Options;
      const TSDimensionTableOptions saved = options;
      options.Include(TSDimensionTableOption::dtoKeepFresh);
      EXPECT_TRUE(lookup->Open());
      options = saved;
      ASSERT_TRUE(lookup->Opened());
      const auto live = ALive.find(u"lookup:"_s + dimension->GetCode());
      ASSERT_NE(live, ALive.end());
      EXPECT_TRUE(StackImage(*lookup->DataStack) == live->second);
    }
    const auto describe = [&](TSDimension* ADimension, const QString& AKey) {
      TSFilter filter(ADatamart);
      filter.SetValue(ADimension->GetValue());
      filter.FilterOperator = TSFilterOperator::foEqual;
      auto* row = new TSDataRecord(true);
      row->AddString(AKey, filter.GetValue()->GetDataType(), false);
      filter.ValueTable->DataTable->DataRecords().Add(row);
      UpdateFilterDescription(filter);
      return filter.Descriptions.Count() ? filter.Descriptions.Strings(0) : QString();
    };
    if (stored) {
      TSLookup* lookup = AcquireLookup(stored);
      TSDataBlock* detail = lookup->DataStack->DetailDataBlock;
      ASSERT_GT(detail->RecordCount, 0);
      detail->GotoRecord(0, true);
      detail->KeyDisplay->Fetch(false, false, false);
      const QString key = detail->KeyDisplay->AsText();
      // The member as the lookup's sheet names it in its item column.
      TSListSheet* sheet = lookup->AcquireListSheet();
      ASSERT_TRUE(sheet && sheet->Opened());
      TSDisplayColumn* itemColumn = sheet->Levels.back()->ItemColumn;
      ASSERT_NE(itemColumn, nullptr);
      detail->GotoRecord(0, true);
      itemColumn->Display->Fetch(false, false, false);
      const QString name = itemColumn->Display->AsText();
      EXPECT_FALSE(name.isEmpty());
      EXPECT_EQ(describe(stored, key), name);
    }
    // The agents are no level of any request: their lookup was not stored, and stays closed.
    auto* agent = static_cast<TSDimension*>(ADatamart->Library->Dimensions.FindByCode(u"AGENTE"_s));
    ASSERT_NE(agent, nullptr);
    EXPECT_EQ(describe(agent, u"A01"_s), u"Uguale a 'A01'"_s);
    TSLookup* agents = AcquireLookup(agent);
    EXPECT_TRUE(!agents || !agents->Opened());
    EXPECT_EQ(GLanEnginesMade, 0);
    RegisterListSheetClass(TSListSheetClass::lscLookupSheet, {});
  }

  void WritePackage(const QString& APath, TSDatamart& ADatamart, TSQuery& AQuery, bool ADamaged = false) {
    QByteArray image;
    ASSERT_TRUE(WritePackageFile(APath, ADatamart, AQuery, ADamaged, &image));
    // The package fuzz target's demo seeds are these plain images, written where
    // ULMARO_PACKAGE_SEEDS says when it is set.
    if (const QString seeds = qEnvironmentVariable("ULMARO_PACKAGE_SEEDS"); !seeds.isEmpty() && !ADamaged) {
      QFile seed(QDir(seeds).filePath(QFileInfo(APath).completeBaseName()));
      ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
      seed.write(image);
    }
  }

  TSScriptedMessageUI ui;
  QTemporaryDir Folder;
  TSDemoSession Demo;
};

}  // namespace

TEST_F(PackageDemo, PackagesOfTheEmbeddedDemoOpenWithoutADatabase) {
  // A home of its own: the shared one carries what earlier tests of the program did to it.
  TSDemoHome home(ConfigureDemoSQLite);
  ASSERT_TRUE(home.Written) << home.Error.toStdString();
  ASSERT_TRUE(PutDemoDatabase(home.Demo(), home.Error)) << home.Error.toStdString();
  CheckPackages(home.Folder.path());
}

TEST_F(PackageDemo, PackagesOfThePostgreSQLTwinOpenWithoutADatabase) {
  const TSEngineTarget& target = EngineTargets()[1];
  ASSERT_EQ(target.Name, u"PostgreSQL"_s);
  ULMARO_REQUIRE_TARGET(target);
  TSDemoTarget demo(target);
  std::optional<TSDatabaseTurn> turn;
  ASSERT_TRUE(demo.Claim(turn)) << demo.Error.toStdString();
  CheckPackages(demo.Folder.path());
}
