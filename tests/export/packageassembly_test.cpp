// Packages assembled from queries executed live on the embedded demo: opened where there is
// neither data warehouse nor database, they give the query's figures; their datamart keeps
// only what the query reads; their lookups only the members the answer names; and a package
// of a user without rights on costs, margins and agents carries none of them.
#include <QDir>
#include <QFile>
#include <QSet>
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
#include "democontent.h"
#include "demomodel.h"
#include "export/packageassembly.h"
#include "export/packagepruning.h"
#include "formats/packageprefs.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/product.h"
#include "query/dataenginestream.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/hook.h"
#include "query/kernel.h"
#include "query/kernelobjectmodel.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/package.h"
#include "query/packageservices.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "foundation/datastream.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "query/scenery.h"
#include "query/shot.h"
#include "repository/catalog.h"
#include "repository/entity.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/layout.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/localization.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/playground.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/table.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/filesizelimit.h"
#include "support/scriptedtasksink.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "support/templatequery.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// A request on the template VENDITE_REGIONE for 2011.
struct TSAssemblyRequest {
  std::vector<const char16_t*> Levels;
  std::vector<const char16_t*> Measures;
  // A filter on this dimension keeping these keys (none: no filter).
  const char16_t* FilterDimension = nullptr;
  std::vector<const char16_t*> FilterKeys = {};
};

// Every block's records: keys as text, numbers to twelve digits, nulls marked.
QStringList StackFigures(TSDataStack& AStack) {
  QStringList figures;
  for (const auto& block : AStack.DataBlocks) {
    figures << u"block "_s + QString::number(block->RecordCount);
    for (int r = 0; r < block->RecordCount; ++r) {
      const quint8* record = block->GetRecordAddress(r);
      QStringList cells;
      for (const auto& cell : block->DataCells) {
        if (cell->AggregationKind == TSAggregationKind::dakSumUnique) continue;
        if (block->IsUndefined(record, cell->Id) || block->IsNull(record, cell->Id))
          cells << u"-"_s;
        else if (cell->DataType() == TSDataType::dtDouble)
          cells << QString::number(cell->GetDouble(record), 'g', 12);
        else
          cells << u"?"_s;
      }
      if (block->KeyDisplay) {
        block->GotoRecord(r, true);
        block->KeyDisplay->Fetch(false, false, false);
        cells << block->KeyDisplay->AsText();
      }
      figures << cells.join(u'|');
    }
  }
  return figures;
}

// The keys of a block's records.
QSet<QString> BlockKeys(TSDataBlock& ABlock) {
  QSet<QString> keys;
  for (int r = 0; r < ABlock.RecordCount; ++r) {
    ABlock.GotoRecord(r, true);
    ABlock.KeyDisplay->Fetch(false, false, false);
    keys.insert(ABlock.KeyDisplay->AsText());
  }
  return keys;
}

TSDataBlock* BlockOfLevel(TSDataStack& AStack, const QString& ACode) {
  for (const auto& block : AStack.DataBlocks)
    if (block->LevelEntity && block->LevelEntity->GetCode() == ACode) return block.get();
  return nullptr;
}

// Whether bytes hold a text in either encoding the files and streams use.
bool ImageHolds(const QByteArray& AImage, const QString& AText) {
  return AImage.contains(AText.toLatin1()) ||
         AImage.contains(QByteArray(reinterpret_cast<const char*>(AText.utf16()), AText.size() * 2));
}

int GAssemblyLanEngines = 0;
std::unique_ptr<TSDatabaseEngine> CountAssemblyLanEngine(TSDatabase*) {
  ++GAssemblyLanEngines;
  return nullptr;
}

class PackageAssemblyDemo : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallDataAccess();
    InstallKernelObjectModel();
    InstallDisplays();
    InstallPackageAssembly();
    ASSERT_TRUE(Home.Written) << Home.Error.toStdString();
    ASSERT_TRUE(PutDemoDatabase(Home.Demo(), Home.Error)) << Home.Error.toStdString();
  }
  void TearDown() override {
    Query.reset();
    Demo.Close();
    UninstallPackageAssembly();
    SetDataBlockDisplayFactory(nullptr);
    RegisterListSheetClass(TSListSheetClass::lscLookupSheet, {});
    InstallDataAccess();
  }

  // Executes the request live as AUser; the datamart stays open for the assembly.
  TSQuery* Execute(const TSAssemblyRequest& ARequest, const QString& AUser = QString::fromUtf16(DemoAdminUser)) {
    Source = Demo.OpenDatamart(Home.Folder.path(), {}, AUser);
    if (!Source) return nullptr;
    TSKernelObject* tpl = Template();
    if (!tpl) return nullptr;
    Query = std::make_unique<TSQuery>(Source->PlayGroundGrant);
    Query->KernelObject = tpl;
    return Run(*Query, ARequest) ? Query.get() : nullptr;
  }

  TSKernelObject* Template() const {
    return static_cast<TSKernelObject*>(Source->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  }

  // Gives the query the request and executes it.
  bool Run(TSQuery& AQuery, const TSAssemblyRequest& ARequest) {
    if (!AQuery.Open()) return false;
    for (const char16_t* code : ARequest.Levels) {
      TSObject* level = Source->Library->Dimensions.FindByCode(QString::fromUtf16(code));
      if (!level) level = Source->Library->Periods.FindByCode(QString::fromUtf16(code));
      if (!level) return false;
      AQuery.Request->LevelEntities.Add(level);
    }
    for (const char16_t* code : ARequest.Measures) {
      TSObject* measure = Source->Library->Measures.FindByCode(QString::fromUtf16(code));
      if (!measure) return false;
      AQuery.Request->QuantityEntities.Add(measure);
    }
    AQuery.Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
    if (ARequest.FilterDimension) {
      auto* dimension = static_cast<TSDimension*>(Source->Library->Dimensions.FindByCode(QString::fromUtf16(ARequest.FilterDimension)));
      if (!dimension) return false;
      auto* filter = new TSFilter(Source);
      filter->SetValue(dimension->GetValue());
      filter->FilterOperator = TSFilterOperator::foEqual;
      for (const char16_t* key : ARequest.FilterKeys) {
        auto* row = new TSDataRecord(true);
        row->AddString(QString::fromUtf16(key), dimension->GetValue()->GetDataType(), false);
        filter->ValueTable->DataTable->DataRecords().Add(row);
      }
      AQuery.Request->AddFilter(nullptr, filter);
    }
    return AQuery.Request->Check(false) && AQuery.Execute();
  }

  // Assembles and saves the package of the executed query.
  bool Assemble(const QString& APath, TSPermissions APermissions = {TSPermission::peLoad, TSPermission::peSave}) {
    TSPackageFile file;
    file.Package->PackagePrefs->Permissions = APermissions;
    if (!BuildPackageContent(*Query, *file.Package)) return false;
    return file.SaveToFile(APath);
  }

  // Leaves nothing but the package: the demo closed, an empty home, no LAN engine.
  void LeaveOnlyPackages() {
    Query.reset();
    Demo.Close();
    Source = nullptr;
    Product().HomePath = Empty.path();
    TSRepository::SetDemoActivation(nullptr);
    GAssemblyLanEngines = 0;
    TSDatabase::SetLanEngineCreate(&CountAssemblyLanEngine);
  }

  // Gives the amount a text in British (2057, kept) and American English (1033, dropped),
  // neither of them the default localization; answers the default's locale.
  quint32 LocalizeAmount() {
    const quint32 defaultId = Source->GetDefaultLocalization()->GetLocaleId();
    EXPECT_NE(defaultId, 2057u);
    EXPECT_NE(defaultId, 1033u);
    auto* amount = static_cast<TSMeasure*>(Source->Library->Measures.FindByCode(u"IMPORTO"_s));
    Source->AcquireLocalization(2057);
    Source->AcquireLocalization(1033);
    amount->SetDescriptionText(KeptAmountText, 2057);
    amount->SetDescriptionText(DroppedAmountText, 1033);
    return defaultId;
  }
  // The package's datamart keeps the default and the British localization with its text.
  static void ExpectBritishKept(TSDatamart& ACopy, quint32 ADefaultId) {
    EXPECT_NE(ACopy.Presentation->GetLocalization(ADefaultId), nullptr);
    EXPECT_NE(ACopy.Presentation->GetLocalization(2057), nullptr);
    EXPECT_EQ(ACopy.Presentation->GetLocalization(1033), nullptr);
    const QByteArray image = ACopy.CopyToClipboardFile()->Image();
    EXPECT_TRUE(ImageHolds(image, KeptAmountText));
    EXPECT_FALSE(ImageHolds(image, DroppedAmountText));
  }
  static inline const QString KeptAmountText = u"Kept amount text"_s;
  static inline const QString DroppedAmountText = u"Dropped amount text"_s;

  TSDemoHome Home{ConfigureDemoSQLite};
  QTemporaryDir Folder, Empty;
  TSDemoSession Demo;
  TSDatamart* Source = nullptr;
  std::unique_ptr<TSQuery> Query;
  TSScriptedMessageUI Ui;
};

}  // namespace

TEST_F(PackageAssemblyDemo, OpensWithoutTheDatabaseWithTheQueryFiguresAndOnlyTheMembersUsed) {
  const TSAssemblyRequest request{{u"REGIONE", u"CATEGORIA"}, {u"IMPORTO", u"QUANTITA"}, u"REGIONE", {u"PIE", u"LOM", u"SIC"}};
  TSQuery* query = Execute(request);
  DrainDeferredMessages();
  ASSERT_NE(query, nullptr) << Ui.DialogTexts().join(u'|').toStdString();
  TSDataStack& live = *query->Response->Shot->DataStacks.front();
  const QStringList figures = StackFigures(live);
  TSDataBlock* regions = BlockOfLevel(live, u"REGIONE"_s);
  TSDataBlock* categories = BlockOfLevel(live, u"CATEGORIA"_s);
  ASSERT_TRUE(regions && categories);
  const QSet<QString> regionKeys = BlockKeys(*regions);
  const QSet<QString> categoryKeys = BlockKeys(*categories);
  EXPECT_EQ(regionKeys, (QSet<QString>{u"PIE"_s, u"LOM"_s, u"SIC"_s}));
  // The categories are those the database sold in these regions that year.
  {
    TSDatabaseEngine& engine = *Source->Database->DatabaseEngine();
    ASSERT_TRUE(engine.ExecSelect(
        u"SELECT DISTINCT S.COD_CATEGORIA FROM VENDITE V, CLIENTI C, PROVINCE P, ARTICOLI A, SOTTOCATEGORIE S"
        " WHERE C.COD_CLIENTE = V.COD_CLIENTE AND P.COD_PROVINCIA = C.COD_PROVINCIA"
        " AND A.COD_ARTICOLO = V.COD_ARTICOLO AND S.COD_SOTTOCATEGORIA = A.COD_SOTTOCATEGORIA"
        " AND P.COD_REGIONE IN ('PIE', 'LOM', 'SIC') AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31'"_s,
        false))
        << engine.ErrorMessage.toStdString();
    QSet<QString> sold;
    bool isNull = false;
    for (; !engine.Eof; engine.NextRecord()) sold.insert(engine.GetString(0, isNull));
    engine.CloseSelect();
    EXPECT_EQ(categoryKeys, sold);
  }
  const QString path = Folder.filePath(u"regions.spkg"_s);
  ASSERT_TRUE(Assemble(path));

  LeaveOnlyPackages();
  TSScriptedDocumentHost host;
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path));
  ASSERT_TRUE(package.Open());
  EXPECT_EQ(GAssemblyLanEngines, 0);
  TSQuery& opened = *package.GetQuery();
  ASSERT_TRUE(opened.Response && opened.Response->States.Contains(TSObjectState::osOpened));
  EXPECT_EQ(StackFigures(*opened.Response->Shot->DataStacks.front()), figures);

  // Each level's lookup holds exactly the members the answer shows: the regions the filter
  // kept, the categories sold there.
  TSDatamart& datamart = *package.Package->GetDatamart();
  for (const auto& [code, keys] : {std::pair{u"REGIONE"_s, regionKeys}, std::pair{u"CATEGORIA"_s, categoryKeys}}) {
    SCOPED_TRACE(code.toStdString());
    auto* dimension = static_cast<TSDimension*>(datamart.Library->Dimensions.FindByCode(code));
    ASSERT_NE(dimension, nullptr);
    TSLookup* lookup = AcquireLookup(dimension);
    ASSERT_TRUE(lookup && lookup->Open());
    EXPECT_EQ(BlockKeys(*lookup->DataStack->DetailDataBlock), keys);
  }
  EXPECT_EQ(GAssemblyLanEngines, 0);

  // Written again, the opened package stores the same data through the assembly.
  const QString again = Folder.filePath(u"again.spkg"_s);
  ASSERT_TRUE(package.SaveToFile(again));
  package.Close();
  TSPackageFile reread;
  ASSERT_TRUE(reread.LoadFromFile(again));
  ASSERT_TRUE(reread.Open());
  EXPECT_EQ(StackFigures(*reread.GetQuery()->Response->Shot->DataStacks.front()), figures);
}

TEST_F(PackageAssemblyDemo, TheDatamartKeepsOnlyWhatTheQueryReads) {
  // Agents only filter the request: their table stays as a lookup, with code and description.
  const TSAssemblyRequest request{{u"REGIONE"}, {u"IMPORTO"}, u"AGENTE", {u"A01", u"A02"}};
  TSQuery* query = Execute(request);
  ASSERT_NE(query, nullptr);
  TSPackage package;
  ASSERT_TRUE(BuildPackageContent(*query, package));
  TSDatamart& copy = *package.GetDatamart();

  // The template of the query and its theme only.
  ASSERT_EQ(copy.Presentation->Templates.Count(), 1);
  EXPECT_EQ(copy.Presentation->Templates.Item(0)->GetCode(), u"VENDITE_REGIONE"_s);
  ASSERT_EQ(copy.Library->Themes.Count(), 1);
  EXPECT_EQ(copy.Library->Themes.Item(0)->GetCode(), static_cast<TSTemplate*>(query->KernelObject)->Theme->GetCode());

  // Measures: the request's and, per family of the kernel, one at least; never the others.
  EXPECT_NE(copy.Library->Measures.FindByCode(u"IMPORTO"_s), nullptr);
  for (const QString& code : {u"COSTO"_s, u"MARGINE"_s, u"QUANTITA"_s})
    EXPECT_EQ(copy.Library->Measures.FindByCode(code), nullptr) << code.toStdString();
  EXPECT_EQ(copy.Catalog->SystemTables.Count(), 0);

  // Every field of a kept table is numbered by its source, from 0, as a column.
  for (TSRepositoryList* tables : {&copy.Catalog->DimensionTables, &copy.Catalog->MeasureTables, &copy.Catalog->PeriodTables})
    for (TSObject* item : *tables) {
      auto* table = static_cast<TSTable*>(item);
      SCOPED_TRACE(table->GetCode().toStdString());
      ASSERT_GT(table->Fields.Count(), 0);
      int next = 0;
      for (TSObject* field : table->Fields) {
        const int number = static_cast<TSField*>(field)->GetCode().toInt();
        EXPECT_LE(number, next);
        if (number == next) ++next;
        EXPECT_EQ(static_cast<TSField*>(field)->FieldSourceKind, TSFieldSourceKind::fskDBMSColumn);
        EXPECT_NE(static_cast<TSField*>(field)->GetEntity(), nullptr);
      }
    }

  auto* agent = static_cast<TSDimension*>(copy.Library->Dimensions.FindByCode(u"AGENTE"_s));
  ASSERT_NE(agent, nullptr);
  ASSERT_NE(agent->DimensionTable, nullptr);
  for (TSObject* item : agent->DimensionTable->Fields) {
    const auto* field = static_cast<TSDimensionTableField*>(item);
    if (!field->GetAttribute()) continue;
    EXPECT_TRUE(field->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode) ||
                field->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription));
  }
  // The product tree is no level, no filter and no step of the joins to the regions: gone
  // with its tables. The customers stay as the join from the sales to their regions.
  for (const QString& code : {u"CATEGORIA"_s, u"SOTTOCATEGORIA"_s}) {
    EXPECT_EQ(copy.Library->Dimensions.FindByCode(code), nullptr) << code.toStdString();
    for (TSObject* item : copy.Catalog->DimensionTables)
      EXPECT_NE(static_cast<TSDimensionTable*>(item)->GetDimension(), nullptr);
  }
  EXPECT_NE(copy.Library->Dimensions.FindByCode(u"CLIENTE"_s), nullptr);

  // A filter-only lookup holds the filter's members only.
  ASSERT_GE(package.DataEngineStreams.size(), 3u);
  EXPECT_EQ(package.DataEngineStreams.back()->DataEngineKind, TSDataEngineKind::dekShot);

  // A filter-only dimension whose table is no lookup keeps no table.
  auto* sourceAgent = static_cast<TSDimension*>(Source->Library->Dimensions.FindByCode(u"AGENTE"_s));
  sourceAgent->DimensionTable->Options.Exclude(TSDimensionTableOption::dtoUseAsLookup);
  TSPackage withoutLookup;
  ASSERT_TRUE(BuildPackageContent(*query, withoutLookup));
  sourceAgent->DimensionTable->Options.Include(TSDimensionTableOption::dtoUseAsLookup);
  TSDatamart& reduced = *withoutLookup.GetDatamart();
  auto* keptAgent = static_cast<TSDimension*>(reduced.Library->Dimensions.FindByCode(u"AGENTE"_s));
  ASSERT_NE(keptAgent, nullptr);
  EXPECT_EQ(keptAgent->DimensionTable, nullptr);
  EXPECT_EQ(reduced.Catalog->DimensionTables.Count(), copy.Catalog->DimensionTables.Count() - 1);
}

// A query on a theme keeps that theme and no template; a theme that keeps no history (no
// data range) leaves no calendar, hook day or period table in the package.
TEST_F(PackageAssemblyDemo, AQueryOnAThemeWithoutHistoryKeepsTheThemeAlone) {
  Source = Demo.OpenDatamart(Home.Folder.path(), {}, QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(Source, nullptr);
  auto* tpl = static_cast<TSTemplate*>(Template());
  ASSERT_TRUE(tpl && tpl->Theme);
  ASSERT_GT(Source->Catalog->PeriodTables.Count(), 0);
  ASSERT_GT(Source->Library->Calendars.Count(), 0);
  tpl->Theme->SetDataRangeKind(TSDataRangeKind::drkNone);
  Query = std::make_unique<TSQuery>(Source->PlayGroundGrant);
  Query->KernelObject = tpl->Theme;
  ASSERT_TRUE(Run(*Query, TSAssemblyRequest{{u"REGIONE"}, {u"IMPORTO"}})) << Ui.DialogTexts().join(u'|').toStdString();
  const TSKernel* kernel = Query->KernelObject->GetKernel();
  ASSERT_NE(kernel, nullptr);
  ASSERT_FALSE(kernel->IsHistorical());
  TSPackage package;
  ASSERT_TRUE(BuildPackageContent(*Query, package));
  TSDatamart& copy = *package.GetDatamart();
  EXPECT_EQ(copy.Presentation->Templates.Count(), 0);
  ASSERT_EQ(copy.Library->Themes.Count(), 1);
  EXPECT_EQ(copy.Library->Themes.Item(0)->GetCode(), tpl->Theme->GetCode());
  EXPECT_EQ(copy.Catalog->PeriodTables.Count(), 0);
  EXPECT_EQ(copy.Library->Calendars.Count(), 0);
  EXPECT_EQ(copy.Library->HookDays.Count(), 0);
  EXPECT_TRUE(package.HookDayDates.empty());
}

// A query on a template that keeps history (the demo's sales by day) keeps the calendar its
// request names, its hook's period, the period tables and the hook days the run found, each
// with the date it had then (the counterpart of the theme without history above).
TEST_F(PackageAssemblyDemo, AQueryOnAHistoricalTemplateKeepsItsCalendarHookPeriodAndHookDays) {
  Source = Demo.OpenDatamart(Home.Folder.path(), {}, QString::fromUtf16(DemoAdminUser));
  ASSERT_NE(Source, nullptr);
  TSLibrary& library = *Source->Library;
  Query = std::make_unique<TSQuery>(Source->PlayGroundGrant);
  Query->KernelObject = Template();
  ASSERT_TRUE(Query->Open());
  const TSKernel* kernel = Query->KernelObject->GetKernel();
  ASSERT_TRUE(kernel && kernel->IsHistorical());
  TSRequest& request = *Query->Request;
  request.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  request.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  // Three months up to the month before the last monthly closing, on the fiscal calendar.
  request.Calendar = static_cast<TSCalendar*>(library.Calendars.FindByCode(u"ESERCIZIO"_s));
  ASSERT_NE(request.Calendar, nullptr);
  request.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s)));
  TSHook& hook = *request.Hook(0);
  hook.Kind = TSHookKind::hkLinked;
  hook.LinkedPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"MESE"_s));
  hook.LinkedOffsets = {-2, 0};
  for (const auto& reference : hook.HookReferences) {
    reference->Kind = TSHookReferenceKind::hrkHookDay;
    reference->HookDay = static_cast<TSHookDay*>(library.HookDays.FindByCode(QString::fromUtf16(demo::ClosingHookDay)));
    reference->Offset = -1;
    reference->OffsetPeriodScale = TSPeriodScale::psMonth;
  }
  request.ApplyHooks(true);
  const bool executed = request.Check(false) && Query->Execute();
  DrainDeferredMessages();
  ASSERT_TRUE(executed) << Ui.DialogTexts().join(u'|').toStdString();

  TSPackage package;
  ASSERT_TRUE(BuildPackageContent(*Query, package));
  TSDatamart& copy = *package.GetDatamart();
  ASSERT_EQ(copy.Library->Calendars.Count(), 1);
  EXPECT_EQ(copy.Library->Calendars.Item(0)->GetCode(), u"ESERCIZIO"_s);
  EXPECT_NE(copy.Library->Periods.FindByCode(u"MESE"_s), nullptr);
  EXPECT_GT(copy.Catalog->PeriodTables.Count(), 0);
  for (TSObject* item : copy.Catalog->PeriodTables)
    EXPECT_NE(static_cast<TSPeriodTable*>(item)->GetPeriod(), nullptr) << static_cast<TSTable*>(item)->GetCode().toStdString();
  // Every hook day kept has its date; the demo's own (the system's "@" ones aside) those of
  // its hook-day table.
  std::map<QString, qint32> dates, demoDates;
  for (const TSHookDayDate& date : package.HookDayDates) {
    dates[date.Code] = date.Date;
    if (!date.Code.startsWith(u'@')) demoDates[date.Code] = date.Date;
  }
  const std::map<QString, qint32> expected{
      {QString::fromUtf16(demo::ClosingHookDay), qint32(EncodeDate(2011, 11, 30))},
      {QString::fromUtf16(demo::LastLoadHookDay), qint32(EncodeDate(2011, 12, 31))}};
  EXPECT_EQ(demoDates, expected);
  QStringList kept, dated;
  for (TSObject* item : copy.Library->HookDays) kept << static_cast<TSHookDay*>(item)->GetCode();
  for (const auto& [code, date] : dates) dated << code;
  kept.sort();
  EXPECT_EQ(kept, dated);
}

TEST_F(PackageAssemblyDemo, APackageOfTheRestrictedUserCarriesNoConfidentialValue) {
  const TSAssemblyRequest request{{u"REGIONE", u"CLIENTE"}, {u"IMPORTO"}};
  TSQuery* query = Execute(request, QString::fromUtf16(DemoRestrictedUser));
  ASSERT_NE(query, nullptr);
  const QString path = Folder.filePath(u"commerciale.spkg"_s);
  ASSERT_TRUE(Assemble(path));
  LeaveOnlyPackages();

  TSScriptedDocumentHost host;
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path));
  const TSLibrary& library = *package.Package->GetDatamart()->Library;
  for (const QString& code : {u"COSTO"_s, u"MARGINE"_s, u"MARGINE_PERC"_s})
    EXPECT_EQ(const_cast<TSLibrary&>(library).Measures.FindByCode(code), nullptr) << code.toStdString();
  EXPECT_EQ(const_cast<TSLibrary&>(library).Dimensions.FindByCode(u"AGENTE"_s), nullptr);

  // Nowhere in the file: neither the names of the confidential objects nor an agent's code
  // or name, in either text encoding the files use.
  const QByteArray image = package.CopyToClipboardFile()->Image();
  QStringList forbidden{u"COSTO"_s, u"MARGINE"_s, u"AGENTE"_s, u"AGENTI"_s};
  for (const auto& agent : demo::AgentContent) forbidden << QString::fromUtf16(agent.Code) << QString::fromUtf16(agent.Description);
  for (const QString& text : forbidden) EXPECT_FALSE(ImageHolds(image, text)) << text.toStdString();
  ASSERT_TRUE(package.Open());
  EXPECT_EQ(GAssemblyLanEngines, 0);
}

TEST_F(PackageAssemblyDemo, CreatePackageSavesAViewOnlyDocumentAndACancelSavesNothing) {
  Source = Demo.OpenDatamart(Home.Folder.path());
  ASSERT_NE(Source, nullptr);
  auto owned = std::make_unique<TSQueryFile>();
  TSQueryFile& queryFile = *owned;
  ForgetStoredQuery(Template());
  ASSERT_TRUE(queryFile.LoadFromKernelObject(Template()));
  ASSERT_TRUE(Run(*queryFile.GetQuery(), {{u"REGIONE"}, {u"IMPORTO"}}));
  queryFile.PackagePrefs->Permissions = {TSPermission::peSave, TSPermission::pePrint};
  const QString path = Folder.filePath(u"created.spkg"_s);

  // Cancelled and confirmed at the third step: no file, and the progress ends.
  {
    TSScriptedTaskSink sink;
    sink.AbortAt(2);
    Ui.QueueAnswer(6);
    EXPECT_FALSE(CreatePackage(queryFile, path));
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(sink.Ends, 1);
    DrainDeferredMessages();
    for (const TSMsgBoxRequest& dialog : Ui.Dialogs) EXPECT_FALSE(dialog.Text.contains(u"EAbort"_s));
  }
  {
    TSScriptedTaskSink sink;
    ASSERT_TRUE(CreatePackage(queryFile, path));
    ASSERT_EQ(sink.Begins.size(), 1);
    EXPECT_EQ(sink.Begins[0].EventId, 6570);
    EXPECT_EQ(sink.Begins[0].Max, 7);
    EXPECT_EQ(sink.Ends, 1);
  }
  const quint32 localeId = Source->GetActiveLocalization()->GetLocaleId();
  owned.reset();
  LeaveOnlyPackages();

  TSScriptedDocumentHost host;
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path));
  EXPECT_EQ(package.CustomFormFilePrefs->OpenMode, TSOpenMode::omView);
  // The chosen permissions, and loading, which a package always grants.
  EXPECT_EQ(package.CustomFormFilePrefs->Permissions,
            (TSPermissions{TSPermission::peLoad, TSPermission::peSave, TSPermission::pePrint}));
  EXPECT_EQ(package.CreationUserCode(), QString::fromUtf16(DemoAdminUser));
  // No localization was chosen: the query datamart's active one is.
  EXPECT_EQ(package.Package->PackagePrefs->LocalizationLocaleId, localeId);
  ASSERT_TRUE(package.Open());
  EXPECT_GT(package.GetQuery()->Response->Shot->DataStacks.front()->DataBlocks.size(), 1u);
}

TEST_F(PackageAssemblyDemo, ShelfModeStoresEveryMemberAndKeepsTheSheetsInShelfMode) {
  const TSAssemblyRequest request{{u"REGIONE"}, {u"IMPORTO"}, u"REGIONE", {u"PIE"}};
  TSQuery* query = Execute(request);
  ASSERT_NE(query, nullptr);
  ASSERT_GT(query->Response->ResponseSheets.Count(), 0);
  static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0])->SheetModes.Include(TSSheetMode::smShelf);
  const auto regionStreamSize = [](const TSPackage& APackage) {
    for (const auto& stream : APackage.DataEngineStreams)
      if (stream->DataEngineKind == TSDataEngineKind::dekLookup && stream->LevelEntities.size() == 1 &&
          stream->LevelEntities[0]->GetCode() == u"REGIONE"_s)
        return stream->DataStream->Bytes().size();
    return qsizetype(-1);
  };
  const auto sheetInShelfMode = [](const TSPackage& APackage) {
    return static_cast<TSResponseSheet*>(APackage.Query->Response->ResponseSheets[0])->SheetModes.Contains(TSSheetMode::smShelf);
  };

  TSPackage hitsOnly;
  hitsOnly.PackagePrefs->Permissions = {TSPermission::peLoad};
  ASSERT_TRUE(BuildPackageContent(*query, hitsOnly));
  TSPackage everything;
  everything.PackagePrefs->Permissions = {TSPermission::peLoad, TSPermission::peShelfMode};
  ASSERT_TRUE(BuildPackageContent(*query, everything));

  // One region against all of them; the lookup of the live query keeps every member.
  EXPECT_GT(regionStreamSize(hitsOnly), 0);
  EXPECT_GT(regionStreamSize(everything), 3 * regionStreamSize(hitsOnly));
  EXPECT_FALSE(sheetInShelfMode(hitsOnly));
  EXPECT_TRUE(sheetInShelfMode(everything));
  // Stores in the same order: the lookups, the shot last.
  for (const TSPackage* package : {&hitsOnly, &everything}) {
    ASSERT_FALSE(package->DataEngineStreams.empty());
    EXPECT_EQ(package->DataEngineStreams.front()->DataEngineKind, TSDataEngineKind::dekLookup);
    EXPECT_EQ(package->DataEngineStreams.back()->DataEngineKind, TSDataEngineKind::dekShot);
  }
}

TEST_F(PackageAssemblyDemo, OnlyTheDefaultAndTheChosenLocalizationStayWithTheirTexts) {
  TSQuery* query = Execute({{u"REGIONE"}, {u"IMPORTO"}});
  ASSERT_NE(query, nullptr);
  const quint32 defaultId = LocalizeAmount();
  TSPackage package;
  package.PackagePrefs->LocalizationLocaleId = 2057;
  ASSERT_TRUE(BuildPackageContent(*query, package));
  ExpectBritishKept(*package.GetDatamart(), defaultId);
}

TEST_F(PackageAssemblyDemo, AFilterOnlyLookupHoldsTheMembersOfThisRunOnly) {
  TSQuery* query = Execute({{u"REGIONE"}, {u"IMPORTO"}, u"AGENTE", {u"A01", u"A02"}});
  ASSERT_NE(query, nullptr);
  const auto agentRows = [](const TSPackage& APackage) {
    for (const auto& stream : APackage.DataEngineStreams)
      if (stream->DataEngineKind == TSDataEngineKind::dekLookup && stream->LevelEntities.size() == 1 &&
          stream->LevelEntities[0]->GetCode() == u"AGENTE"_s)
        return stream->DataStream->Bytes();
    return QByteArray();
  };
  TSPackage first;
  ASSERT_TRUE(BuildPackageContent(*query, first));
  EXPECT_TRUE(ImageHolds(agentRows(first), u"A01"_s));
  EXPECT_FALSE(ImageHolds(agentRows(first), u"A03"_s));

  // The filter's members change; in shelf mode too, the earlier run's hits are gone.
  auto* filter = static_cast<TSFilter*>(query->Request->Filters[0]);
  filter->ValueTable->DataTable->DataRecords().Clear();
  auto* row = new TSDataRecord(true);
  row->AddString(u"A03"_s, filter->GetValue()->GetDataType(), false);
  filter->ValueTable->DataTable->DataRecords().Add(row);
  TSPackage second;
  second.PackagePrefs->Permissions = {TSPermission::peLoad, TSPermission::peShelfMode};
  ASSERT_TRUE(BuildPackageContent(*query, second));
  const QByteArray rows = agentRows(second);
  EXPECT_TRUE(ImageHolds(rows, u"A03"_s));
  EXPECT_FALSE(ImageHolds(rows, u"A01"_s));
  EXPECT_FALSE(ImageHolds(rows, u"A02"_s));
}

// A lookup that a query's save opened with its structure only (no rows) is stored with the
// members the package needs, as the database names them: a level's and a filter's alone,
// in a plain package and in shelf mode.
TEST_F(PackageAssemblyDemo, ALookupASaveOpenedWithoutItsRowsIsStoredWithItsMembers) {
  TSQuery* query = Execute({{u"REGIONE"}, {u"IMPORTO"}, u"AGENTE", {u"A01"}});
  ASSERT_NE(query, nullptr);
  TSDatabaseEngine& engine = *Source->Database->DatabaseEngine();
  const auto nameOf = [&](const QString& ASelect) {
    EXPECT_TRUE(engine.ExecSelect(ASelect, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    const QString name = engine.Eof ? QString() : engine.GetString(0, isNull).trimmed();
    engine.CloseSelect();
    return name;
  };
  const QString agent = nameOf(u"select \"DES_AGENTE\" from \"AGENTI\" where \"COD_AGENTE\" = 'A01'"_s);
  // A region of the answer: one where the agent sold in the year asked for.
  const QString region = nameOf(
      u"select min(r.\"DES_REGIONE\") from \"REGIONI\" r join \"PROVINCE\" p on p.\"COD_REGIONE\" = r.\"COD_REGIONE\" "
      u"join \"CLIENTI\" c on c.\"COD_PROVINCIA\" = p.\"COD_PROVINCIA\" join \"VENDITE\" v on v.\"COD_CLIENTE\" = "
      u"c.\"COD_CLIENTE\" where v.\"COD_AGENTE\" = 'A01' and v.\"GIORNO\" between '2011-01-01' and '2011-12-31'"_s);
  ASSERT_FALSE(agent.isEmpty());
  ASSERT_FALSE(region.isEmpty());
  const auto lookupOf = [&](const QString& ACode) {
    return AcquireLookup(static_cast<TSLevelEntity*>(Source->Library->Dimensions.FindByCode(ACode)));
  };
  const auto rowsOf = [](const TSPackage& APackage, const QString& ACode) {
    for (const auto& stream : APackage.DataEngineStreams)
      if (stream->DataEngineKind == TSDataEngineKind::dekLookup && stream->LevelEntities.size() == 1 &&
          stream->LevelEntities[0]->GetCode() == ACode)
        return stream->DataStream->Bytes();
    return QByteArray();
  };
  for (const TSPermissions permissions : {TSPermissions{TSPermission::peLoad},
                                          TSPermissions{TSPermission::peLoad, TSPermission::peShelfMode}}) {
    SCOPED_TRACE(permissions.Contains(TSPermission::peShelfMode) ? "shelf mode" : "plain");
    for (const QString& code : {u"REGIONE"_s, u"AGENTE"_s}) {
      TSLookup* lookup = lookupOf(code);
      ASSERT_NE(lookup, nullptr);
      const TSStructuralOpenScope saving;
      lookup->Close();
      lookup->SkipExecution = true;
      ASSERT_TRUE(lookup->Open());
      ASSERT_EQ(lookup->RecordCount(), 0);
    }
    TSPackage package;
    package.PackagePrefs->Permissions = permissions;
    ASSERT_TRUE(BuildPackageContent(*query, package));
    EXPECT_TRUE(ImageHolds(rowsOf(package, u"AGENTE"_s), agent)) << agent.toStdString();
    EXPECT_TRUE(ImageHolds(rowsOf(package, u"REGIONE"_s), region)) << region.toStdString();
  }
}

// Without a chosen localization the package takes the one the query's datamart shows, not
// its default: the package names that locale and keeps its texts beside the default's; a
// third localization goes with its texts.
TEST_F(PackageAssemblyDemo, WithoutAChosenLocalizationThePackageTakesTheActiveOne) {
  Source = Demo.OpenDatamart(Home.Folder.path());
  ASSERT_NE(Source, nullptr);
  const quint32 defaultId = LocalizeAmount();
  Source->SetActiveLocalization(Source->AcquireLocalization(2057));
  auto owned = std::make_unique<TSQueryFile>();
  ForgetStoredQuery(Template());
  ASSERT_TRUE(owned->LoadFromKernelObject(Template()));
  ASSERT_TRUE(Run(*owned->GetQuery(), {{u"REGIONE"}, {u"IMPORTO"}}));
  ASSERT_EQ(owned->PackagePrefs->LocalizationLocaleId, 0u);
  const QString path = Folder.filePath(u"active.spkg"_s);
  ASSERT_TRUE(CreatePackage(*owned, path)) << Ui.DialogTexts().join(u'|').toStdString();
  owned.reset();
  LeaveOnlyPackages();

  TSScriptedDocumentHost host;
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(path));
  EXPECT_EQ(package.Package->PackagePrefs->LocalizationLocaleId, 2057u);
  ExpectBritishKept(*package.Package->GetDatamart(), defaultId);
}

// A package that the disk cannot hold is not written: the earlier file stays byte for byte,
// nothing half-written is left beside it, and a numbered message names the path.
TEST_F(PackageAssemblyDemo, AFailedWriteLeavesTheEarlierPackageAndSaysSo) {
  Source = Demo.OpenDatamart(Home.Folder.path());
  ASSERT_NE(Source, nullptr);
  auto owned = std::make_unique<TSQueryFile>();
  ForgetStoredQuery(Template());
  ASSERT_TRUE(owned->LoadFromKernelObject(Template()));
  ASSERT_TRUE(Run(*owned->GetQuery(), {{u"REGIONE", u"CATEGORIA"}, {u"IMPORTO"}}));
  const QString path = Folder.filePath(u"full.spkg"_s);
  const QByteArray earlier = "an earlier package";
  {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(earlier);
  }
  {
    TSScriptedTaskSink sink;
    const TSFileSizeLimit limit(4096);
    EXPECT_FALSE(CreatePackage(*owned, path));
    EXPECT_EQ(sink.Ends, 1);
  }
  DrainDeferredMessages();
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), earlier);
  EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"full.spkg"_s});
  ASSERT_EQ(Ui.Dialogs.size(), 1) << Ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(Ui.Dialogs[0].Text, GetEventMessage(9903, {path}));
}

// The regions' table has an attribute beside its code and description (the area). As a
// level of the request, the region keeps its table with every field; used only by a filter,
// its table stays as a lookup with the code and the description alone, the area gone from
// the table and the library; a filter-only table that is no lookup is not kept at all.
TEST_F(PackageAssemblyDemo, AFilterOnlyLookupKeepsOnlyItsCodeAndDescriptionFields) {
  struct Case {
    const char* Name;
    std::vector<const char16_t*> Levels;
    bool Lookup;
    bool KeepsTable;
    bool KeepsArea;
  };
  const Case cases[] = {{"level", {u"REGIONE", u"CATEGORIA"}, true, true, true},
                        {"filter only", {u"CATEGORIA"}, true, true, false},
                        {"filter only, no lookup", {u"CATEGORIA"}, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    Query.reset();
    Demo.Close();
    TSQuery* query = Execute({c.Levels, {u"IMPORTO"}, u"REGIONE", {u"PIE", u"LOM"}});
    ASSERT_NE(query, nullptr) << Ui.DialogTexts().join(u'|').toStdString();
    auto* sourceRegion = static_cast<TSDimension*>(Source->Library->Dimensions.FindByCode(u"REGIONE"_s));
    ASSERT_TRUE(sourceRegion && sourceRegion->DimensionTable);
    TSDimensionTable& sourceTable = *sourceRegion->DimensionTable;
    int sourceAreaFields = 0;
    for (TSObject* item : sourceTable.Fields) {
      const auto* field = static_cast<TSDimensionTableField*>(item);
      sourceAreaFields += field->GetAttribute() && field->GetAttribute()->GetCode() == u"AREA"_s;
    }
    ASSERT_EQ(sourceAreaFields, 1);
    if (!c.Lookup) sourceTable.Options.Exclude(TSDimensionTableOption::dtoUseAsLookup);
    TSPackage package;
    const bool built = BuildPackageContent(*query, package);
    sourceTable.Options.Include(TSDimensionTableOption::dtoUseAsLookup);
    ASSERT_TRUE(built);

    TSDatamart& copy = *package.GetDatamart();
    auto* region = static_cast<TSDimension*>(copy.Library->Dimensions.FindByCode(u"REGIONE"_s));
    ASSERT_NE(region, nullptr);
    EXPECT_EQ(copy.Library->Attributes.FindByCode(u"AREA"_s) != nullptr, c.KeepsArea);
    ASSERT_EQ(region->DimensionTable != nullptr, c.KeepsTable);
    if (!c.KeepsTable) continue;
    int areaFields = 0, codeFields = 0, descriptionFields = 0;
    for (TSObject* item : region->DimensionTable->Fields) {
      const auto* field = static_cast<TSDimensionTableField*>(item);
      if (!field->GetAttribute()) continue;
      areaFields += field->GetAttribute()->GetCode() == u"AREA"_s;
      codeFields += field->Options.Contains(TSDimensionTableFieldOption::dtfoAsCode);
      descriptionFields += field->Options.Contains(TSDimensionTableFieldOption::dtfoAsDescription);
    }
    EXPECT_EQ(areaFields, c.KeepsArea ? 1 : 0);
    EXPECT_EQ(descriptionFields, 1);
  }
}

// The customers' table carries their telephone. A user who may see it packages it with
// the customers' lookup; a user whose rights leave the telephone out gets a package whose
// customers' table has no such field and whose file holds none of the numbers.
TEST_F(PackageAssemblyDemo, LookupFieldsOfAttributesWithoutRightsStayOut) {
  for (const bool allowed : {true, false}) {
    SCOPED_TRACE(allowed ? "telephone allowed" : "telephone not allowed");
    Query.reset();
    Demo.Close();
    Source = Demo.OpenDatamart(Home.Folder.path(), {}, QString::fromUtf16(DemoRestrictedUser));
    ASSERT_NE(Source, nullptr);
    TSObject* phone = Source->Library->Attributes.FindByCode(u"TELEFONO"_s);
    ASSERT_NE(phone, nullptr);
    TSGrant* grant = Source->PlayGroundGrant;
    ASSERT_TRUE(grant && grant->GrantParams);
    ASSERT_TRUE(grant->HasRightOn(static_cast<TSRepositoryObject*>(phone)));
    if (!allowed) grant->GrantParams->ListOfKind(TSRepositoryObjectKind::rokAttribute)->Remove(phone);
    ASSERT_EQ(grant->HasRightOn(static_cast<TSRepositoryObject*>(phone)), allowed);
    Query = std::make_unique<TSQuery>(Source->PlayGroundGrant);
    Query->KernelObject = Template();
    ASSERT_TRUE(Run(*Query, {{u"REGIONE", u"CLIENTE"}, {u"IMPORTO"}})) << Ui.DialogTexts().join(u'|').toStdString();
    TSQuery* query = Query.get();
    // Telephones of customers the answer shows.
    QStringList phones;
    {
      TSDatabaseEngine& engine = *Source->Database->DatabaseEngine();
      ASSERT_TRUE(engine.ExecSelect(
          u"SELECT DISTINCT C.TELEFONO FROM CLIENTI C, VENDITE V WHERE V.COD_CLIENTE = C.COD_CLIENTE"
          " AND C.TELEFONO IS NOT NULL AND V.GIORNO BETWEEN '2011-01-01' AND '2011-12-31' ORDER BY 1"_s,
          false))
          << engine.ErrorMessage.toStdString();
      bool isNull = false;
      for (; !engine.Eof && phones.size() < 5; engine.NextRecord()) phones << engine.GetString(0, isNull);
      engine.CloseSelect();
    }
    ASSERT_EQ(phones.size(), 5);

    TSPackageFile file;
    file.Package->PackagePrefs->Permissions = {TSPermission::peLoad};
    ASSERT_TRUE(BuildPackageContent(*query, *file.Package));
    auto* customer = static_cast<TSDimension*>(file.Package->GetDatamart()->Library->Dimensions.FindByCode(u"CLIENTE"_s));
    ASSERT_TRUE(customer && customer->DimensionTable);
    int phoneFields = 0;
    for (TSObject* item : customer->DimensionTable->Fields)
      if (const TSAttribute* attribute = static_cast<TSField*>(item)->GetAttribute())
        phoneFields += attribute->GetCode() == u"TELEFONO"_s;
    EXPECT_EQ(phoneFields, allowed ? 1 : 0);
    const QByteArray image = file.CopyToClipboardFile()->Image();
    for (const QString& number : phones) EXPECT_EQ(ImageHolds(image, number), allowed) << number.toStdString();
  }
}

// ---- the pruning of a small datamart of our own ----------------------------------------

// A package whose datamart holds two dimension tables and one more:
// - T_ZONE of the zones (lookup): the key "COD_ZONA", the description "des_zona", a note,
//   the same key again as an expression, the group's key and the key once more in lower
//   case;
// - T_GRUPPI of the groups, which nothing retains;
// - T_CANALI of the channels, retained with the channel's description but not the channel.
// Beside them the facts' tables T_VENDITE (zone, channel, amount, cost, the amount again in
// lower case) and T_COSTI (channel, cost), and the period tables T_CALENDARIO (day, month,
// year) and T_MESI (month, year).
struct TSFabricatedMart {
  TSFabricatedMart() {
    TSLibrary& library = *Mart.Library;
    for (TSDimension** dimension : {&Zone, &Group, &Channel}) {
      *dimension = new TSDimension(&library);
      (*dimension)->SetDataType(TSDataType::dtWideVarChar);
    }
    Zone->SetCode(u"ZONA"_s);
    Group->SetCode(u"GRUPPO"_s);
    Channel->SetCode(u"CANALE"_s);
    Description = new TSAttribute(&library);
    Description->SetCode(u"DESCRIZIONE"_s);
    Note = new TSAttribute(&library);
    Note->SetCode(u"NOTE"_s);
    const TSDimensionTableFieldOptions asDescription{TSDimensionTableFieldOption::dtfoAsDescription};
    Zones = Table(u"T_ZONE"_s, Zone);
    Field(*Zones, u"COD_ZONA"_s, Zone, TSKeyKind::kkPrimary);
    Field(*Zones, u"des_zona"_s, Description, TSKeyKind::kkForeign, asDescription);
    Field(*Zones, u"NOTE"_s, Note);
    Field(*Zones, u"COD_ZONA"_s, Zone).FieldSourceKind = TSFieldSourceKind::fskSQLExpression;
    Field(*Zones, u"COD_GRUPPO"_s, Group);
    Field(*Zones, u"cod_zona"_s, Zone);
    Zones->KeyCount = 1;
    TSDimensionTable* groups = Table(u"T_GRUPPI"_s, Group);
    Field(*groups, u"COD_GRUPPO"_s, Group, TSKeyKind::kkPrimary);
    Channels = Table(u"T_CANALI"_s, Channel);
    Field(*Channels, u"COD_CANALE"_s, Channel, TSKeyKind::kkPrimary);
    Field(*Channels, u"DES_CANALE"_s, Description, TSKeyKind::kkForeign, asDescription);
    library.UpdateDimensionAttributes();

    Amount = new TSMeasure(&library);
    Amount->SetCode(u"IMPORTO"_s);
    Cost = new TSMeasure(&library);
    Cost->SetCode(u"COSTO"_s);
    TSMeasureTable* sales = Mart.Catalog->AddMeasureTable();
    sales->SetCode(u"T_VENDITE"_s);
    for (const auto& [code, entity] : std::initializer_list<std::pair<QString, TSEntity*>>{
             {u"COD_ZONA"_s, Zone}, {u"COD_CANALE"_s, Channel}, {u"IMPORTO"_s, Amount}, {u"COSTO"_s, Cost},
             {u"importo"_s, Amount}})
      TableField(*sales, code, entity);
    sales->KeyCount = 2;
    TSMeasureTable* costs = Mart.Catalog->AddMeasureTable();
    costs->SetCode(u"T_COSTI"_s);
    TableField(*costs, u"COD_CANALE"_s, Channel);
    TableField(*costs, u"COSTO"_s, Cost);
    costs->KeyCount = 1;

    for (TSPeriod** period : {&Day, &Month, &Year}) *period = new TSPeriod(&library);
    Day->SetCode(u"GIORNO"_s);
    Month->SetCode(u"MESE"_s);
    Year->SetCode(u"ANNO"_s);
    TSPeriodTable* calendar = Mart.Catalog->AddPeriodTable();
    calendar->SetCode(u"T_CALENDARIO"_s);
    calendar->SetPeriod(Day);
    TableField(*calendar, u"DATA"_s, Day);
    TableField(*calendar, u"MESE"_s, Month);
    TableField(*calendar, u"ANNO"_s, Year);
    calendar->KeyCount = 1;
    TSPeriodTable* months = Mart.Catalog->AddPeriodTable();
    months->SetCode(u"T_MESI"_s);
    months->SetPeriod(Month);
    TableField(*months, u"MESE"_s, Month);
    TableField(*months, u"ANNO"_s, Year);
    months->KeyCount = 1;
  }
  static void TableField(TSTable& ATable, const QString& ACode, TSEntity* AEntity) {
    TSField* field = ATable.AddField();
    field->SetCode(ACode);
    field->SetEntity(AEntity);
  }
  TSDimensionTable* Table(const QString& ACode, TSDimension* ADimension) {
    TSDimensionTable* table = Mart.Catalog->AddDimensionTable();
    table->SetCode(ACode);
    table->SetDimension(ADimension);
    return table;
  }
  TSDimensionTableField& Field(TSDimensionTable& ATable, const QString& ACode, TSEntity* AEntity,
                               TSKeyKind AKeyKind = TSKeyKind::kkForeign, TSDimensionTableFieldOptions AOptions = {}) {
    auto* field = static_cast<TSDimensionTableField*>(ATable.AddField());
    field->SetCode(ACode);
    field->SetEntity(AEntity);
    field->KeyKind = AKeyKind;
    field->Options = AOptions;
    return *field;
  }
  static QStringList CodesOf(const TSRepositoryList& AList) {
    QStringList codes;
    for (TSObject* item : AList) codes << static_cast<TSRepositoryObject*>(item)->GetCode();
    return codes;
  }
  // Each field of the table as "code=entity".
  static QStringList FieldsOf(const TSTable& ATable) {
    QStringList fields;
    for (TSObject* item : ATable.Fields) {
      const auto* field = static_cast<const TSField*>(item);
      EXPECT_EQ(field->FieldSourceKind, TSFieldSourceKind::fskDBMSColumn);
      fields << field->GetCode() + u'=' + (field->GetEntity() ? field->GetEntity()->GetCode() : QString());
    }
    return fields;
  }

  TSPackage Package;
  TSDatamart& Mart = *Package.GetDatamart();
  TSDimension *Zone = nullptr, *Group = nullptr, *Channel = nullptr;
  TSAttribute *Description = nullptr, *Note = nullptr;
  TSDimensionTable *Zones = nullptr, *Channels = nullptr;
  TSMeasure *Amount = nullptr, *Cost = nullptr;
  TSPeriod *Day = nullptr, *Month = nullptr, *Year = nullptr;
};

// A dimension's objects and the pruning of the dimension tables: all fields or only code and
// description; a table that is no lookup retained only for all fields; the fields renumbered
// by source kind and code (the lower-case key shares the key's number, the expression gets
// its own); fields of entities not retained gone, and so are the tables not retained and a
// retained table left without a field of a dimension.
TEST(PackagePruningFabricated, DimensionTablesKeepTheRetainedFieldsNumberedBySource) {
  struct Case {
    const char* Name;
    bool AllFields;
    bool Lookup;
    QStringList Tables;
    QStringList ZoneFields;
  };
  const Case cases[] = {
      {"code and description", false, true, {u"T_ZONE"_s}, {u"0=ZONA"_s, u"1=DESCRIZIONE"_s, u"2=ZONA"_s, u"0=ZONA"_s}},
      {"all fields", true, true, {u"T_ZONE"_s},
       {u"0=ZONA"_s, u"1=DESCRIZIONE"_s, u"2=NOTE"_s, u"3=ZONA"_s, u"0=ZONA"_s}},
      {"all fields of no lookup", true, false, {u"T_ZONE"_s},
       {u"0=ZONA"_s, u"1=DESCRIZIONE"_s, u"2=NOTE"_s, u"3=ZONA"_s, u"0=ZONA"_s}},
      {"no lookup", false, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSFabricatedMart mart;
    if (!c.Lookup) mart.Zones->Options.Exclude(TSDimensionTableOption::dtoUseAsLookup);
    TSQuery query;
    TSPackagePruning pruning(query, mart.Package);
    pruning.RetainEntity(mart.Zone);
    pruning.AddDimensionObjects(mart.Zone, c.AllFields);
    pruning.DimensionTables.Retain(mart.Channels);
    for (TSObject* item : mart.Channel->DimensionAttributes) pruning.RetainEntity(static_cast<TSEntity*>(item));
    EXPECT_EQ(pruning.Retained(TSEntityKind::ekAttribute).ContainsCode(u"NOTE"_s), c.AllFields);
    pruning.PruneCatalogTables(mart.Mart.Catalog->DimensionTables, pruning.DimensionTables);
    ASSERT_EQ(TSFabricatedMart::CodesOf(mart.Mart.Catalog->DimensionTables), c.Tables);
    if (c.Tables.isEmpty()) {
      EXPECT_EQ(mart.Zone->DimensionTable, nullptr);
      continue;
    }
    EXPECT_EQ(TSFabricatedMart::FieldsOf(*mart.Zones), c.ZoneFields);
    EXPECT_EQ(mart.Zones->KeyCount, 1);
  }
}

// The facts' tables and the period tables that a historical kernel keeps: a table the run
// does not retain goes; in one it does, the fields of entities not retained go (the amount
// in lower case shares the amount's number); a retained table left with no field of a
// dimension, measure or period goes too, and its key count never exceeds its fields.
TEST(PackagePruningFabricated, MeasureAndPeriodTablesKeepTheFieldsOfRetainedEntities) {
  struct Case {
    const char* Name;
    QStringList Entities;
    QStringList MeasureTables, PeriodTables;
    // What is left: each table with its fields.
    std::map<QString, QStringList> MeasureFields, PeriodFields;
  };
  const Case cases[] = {
      {"the amount by zone, days and months",
       {u"ZONA"_s, u"IMPORTO"_s, u"GIORNO"_s, u"MESE"_s},
       {u"T_VENDITE"_s, u"T_COSTI"_s},
       {u"T_CALENDARIO"_s},
       {{u"T_VENDITE"_s, {u"0=ZONA"_s, u"1=IMPORTO"_s, u"1=IMPORTO"_s}}},
       {{u"T_CALENDARIO"_s, {u"0=GIORNO"_s, u"1=MESE"_s}}}},
      {"amount and cost by channel, years",
       {u"CANALE"_s, u"IMPORTO"_s, u"COSTO"_s, u"ANNO"_s},
       {u"T_VENDITE"_s, u"T_COSTI"_s},
       {u"T_CALENDARIO"_s, u"T_MESI"_s},
       {{u"T_VENDITE"_s, {u"0=CANALE"_s, u"1=IMPORTO"_s, u"2=COSTO"_s, u"1=IMPORTO"_s}},
        {u"T_COSTI"_s, {u"0=CANALE"_s, u"1=COSTO"_s}}},
       {{u"T_CALENDARIO"_s, {u"0=ANNO"_s}}, {u"T_MESI"_s, {u"0=ANNO"_s}}}},
      {"tables retained, none of their entities", {}, {u"T_VENDITE"_s, u"T_COSTI"_s}, {u"T_MESI"_s}, {}, {}},
      {"entities retained, none of the tables", {u"ZONA"_s, u"IMPORTO"_s, u"MESE"_s}, {}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TSFabricatedMart mart;
    TSLibrary& library = *mart.Mart.Library;
    TSCatalog& catalog = *mart.Mart.Catalog;
    TSQuery query;
    TSPackagePruning pruning(query, mart.Package);
    for (const QString& code : c.Entities)
      for (TSRepositoryList* list : {&library.Dimensions, &library.Measures, &library.Periods})
        if (auto* entity = dynamic_cast<TSEntity*>(list->FindByCode(code))) pruning.RetainEntity(entity);
    for (const QString& code : c.MeasureTables) pruning.MeasureTables.Retain(catalog.MeasureTables.FindByCode(code));
    for (const QString& code : c.PeriodTables) pruning.PeriodTables.Retain(catalog.PeriodTables.FindByCode(code));
    pruning.PruneCatalogTables(catalog.MeasureTables, pruning.MeasureTables);
    pruning.PruneCatalogTables(catalog.PeriodTables, pruning.PeriodTables);
    for (const auto& [tables, expected] : {std::pair{&catalog.MeasureTables, &c.MeasureFields},
                                           std::pair{&catalog.PeriodTables, &c.PeriodFields}}) {
      std::map<QString, QStringList> left;
      for (TSObject* item : *tables) {
        const auto* table = static_cast<TSTable*>(item);
        left[table->GetCode()] = TSFabricatedMart::FieldsOf(*table);
        EXPECT_LE(table->KeyCount, table->Fields.Count()) << table->GetCode().toStdString();
      }
      EXPECT_EQ(left, *expected);
    }
  }
}

// The library's dimensions kept by code with the dimensions' layout tree: a dimension that
// goes leaves the tree wherever it stood (in a folder too), the folder and the kept ones
// stay. A list that does not own its objects (a template's) loses them and the layout its
// nodes, while the library still holds them.
TEST(PackagePruningFabricated, KeepObjectsByCodeTakesTheDeletedOutOfTheLayout) {
  for (const bool owning : {true, false}) {
    SCOPED_TRACE(owning ? "the library's list" : "a template's list");
    TSFabricatedMart mart;
    TSLibrary& library = *mart.Mart.Library;
    TSLayoutRoot& root = *mart.Mart.Presentation->DimensionsLayoutRoot;
    TSLayoutFolder* folder = root.AddLayoutFolder();
    folder->AddLayoutObject(mart.Zone);
    folder->AddLayoutObject(mart.Group);
    root.AddLayoutObject(mart.Channel);
    TSRepositoryList templateList(false, TSRepositoryObjectKind::rokDimension);
    for (TSObject* item : library.Dimensions) templateList.Add(item);
    TSRepositoryList& list = owning ? library.Dimensions : templateList;
    TSQuery query;
    TSPackagePruning pruning(query, mart.Package);
    TSRetainedList retained;
    retained.Retain(mart.Zone);
    pruning.KeepObjectsByCode(list, retained, &root);
    EXPECT_EQ(TSFabricatedMart::CodesOf(list), QStringList{u"ZONA"_s});
    EXPECT_EQ(TSFabricatedMart::CodesOf(library.Dimensions),
              owning ? QStringList{u"ZONA"_s} : QStringList({u"ZONA"_s, u"GRUPPO"_s, u"CANALE"_s}));
    ASSERT_EQ(root.ChildCount(), 1);
    EXPECT_EQ(root.Child(0), folder);
    ASSERT_EQ(folder->ChildCount(), 1);
    EXPECT_EQ(folder->Child(0)->GetLocalizedObject(), mart.Zone);
  }
}
