// Query files of the previous version opened on the demo: the binding, the request and the
// sheets they rebuild, what the user's rights drop, and the damaged files that fail with a
// message and no document.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "foundation/codeobject.h"
#include "foundation/product.h"
#include "foundation/tagfile.h"
#include "foundation/zipcrypt.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "formats/workareafile.h"
#include "legacy/legacyfile.h"
#include "legacy/legacyquery.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/hook.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/hookday.h"
#include "repository/period.h"
#include "repository/script.h"
#include "repository/user.h"
#include "support/dataaccessenvironment.h"
#include "support/demohome.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "legacyqueryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

TEST_F(LegacyQuery, RebuildsTheRequestAndTheSheetsOfTheDemo) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  QStringList records = DemoHead();
  records << u"210\tpkCustom\tprSort\tprNodeFilter\tprSmartMarking\tprNoSuchProtection"_s
          << u"2000\tfmSimple\tpmSimple\t"_s << u"2100\tMESE"_s << u"3000\tREGIONE\tPROVINCIA"_s
          << u"4000\tIMPORTO\tQUANTITA"_s
          // A filter with two rows, and one on the count of distinct customers.
          << u"5000\tREGIONE\tfoEqual\t0\t0\t2\tREGIONE"_s << u"5100\tLOM"_s << u"5100\tPIE"_s
          << u"5000\tCLIENTE_C\tfoGreater\t0\t0\t1\tCLIENTE_C"_s << u"5100\t10"_s
          << u"9999\ta record of no known kind"_s
          << u"6000\tRegioni"_s << u"6210\tREGIONE\tPROVINCIA"_s << u"6200\tREGIONE"_s << u"6220\tREGIONE"_s
          << u"6300\tckBar"_s << u"7000\tIMPORTO\tx\tsePrimary"_s << u"7010\tVenduto"_s
          << u"7100\tckRowAbs\tckRowPerc"_s << u"7200\tskData\tskTrend"_s << u"7000\tREGIONE\tx\tseItem"_s
          << u"7100\tckKey\tckRowCount"_s << u"8000\tREGIONE\tIMPORTO\tckRowAbs\tsePrimary\tskDescending"_s
          << u"6000\tProvince"_s << u"6100\t7"_s;
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"vendite.ZQF"_s, records))) << Dialogs();
  EXPECT_EQ(Shown(8107), 0) << Dialogs();
  EXPECT_TRUE(file.Modified());
  EXPECT_TRUE(file.Flags.Contains(TSCustomFileFlag::cffLegacy));

  EXPECT_EQ(file.CustomFormFilePrefs->OpenMode, TSOpenMode::omDesign);
  ASSERT_NE(file.CreationUser, nullptr);
  EXPECT_EQ(file.CreationUser->GetCode(), u"Admin"_s);
  EXPECT_EQ(file.CreationDateTime, 40000.5);
  EXPECT_EQ(file.CustomFormFilePrefs->Permissions,
            (TSPermissions{TSPermission::peLoad, TSPermission::peSave, TSPermission::pePrint, TSPermission::peDesign}));

  TSQuery& query = *file.GetQuery();
  ASSERT_NE(query.KernelObject, nullptr);
  EXPECT_EQ(query.KernelObject->GetCode(), u"VENDITE_REGIONE"_s);
  const TSRequest& request = *query.Request;
  EXPECT_EQ(request.ProtectionKinds, (TSProtectionKinds{TSProtectionKind::prkRequestFilters}));
  EXPECT_EQ(QueryCodes(request.LevelEntities), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  EXPECT_EQ(QueryCodes(request.QuantityEntities), (QStringList{u"IMPORTO"_s, u"QUANTITA"_s}));
  ASSERT_NE(request.GetScalePeriod(), nullptr);
  EXPECT_EQ(request.GetScalePeriod()->GetCode(), u"MESE"_s);
  ASSERT_EQ(request.Filters.Count(), 2) << Dialogs();
  const auto* regions = static_cast<TSFilter*>(request.Filters[0]);
  EXPECT_EQ(regions->FilterOperator, TSFilterOperator::foEqual);
  EXPECT_EQ(regions->GetItemCount(), 2);
  bool isNull = false;
  EXPECT_EQ(regions->AsString(0, 1, isNull), u"PIE"_s);
  const auto* customers = static_cast<TSFilter*>(request.Filters[1]);
  EXPECT_EQ(customers->FilterOperator, TSFilterOperator::foGreater);
  EXPECT_EQ(customers->GetItemCount(), 1);
  EXPECT_EQ(customers->AsNumber(0, 0, isNull), 10);

  const TSResponse& response = *query.Response;
  ASSERT_EQ(response.ResponseSheets.Count(), 2);
  auto* first = static_cast<TSResponseSheet*>(response.ResponseSheets[0]);
  auto* second = static_cast<TSResponseSheet*>(response.ResponseSheets[1]);
  // Index 7 of two sheets is the last.
  EXPECT_EQ(response.CurrentResponseSheet, second);
  EXPECT_EQ(first->TabCaptionScript->GetString(1040), u"Regioni"_s);
  EXPECT_EQ(second->TabCaptionScript->GetString(1040), u"Province"_s);
  EXPECT_EQ(first->ProtectionKinds, (TSProtectionKinds{TSProtectionKind::prkResponseSheetSort}));
  EXPECT_EQ(QueryCodes(first->LevelEntities), QStringList{u"REGIONE"_s});
  EXPECT_EQ(QueryCodes(first->RequestLevelEntities), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  EXPECT_TRUE(first->SheetModes.Contains(TSSheetMode::smChart));
  EXPECT_FALSE(second->SheetModes.Contains(TSSheetMode::smChart));

  const TSSheetCustomization& customization = *first->SheetCustomization;
  const auto* regionOption = static_cast<TSLevelOption*>(customization.LevelOptions[0]);
  const auto* provinceOption = static_cast<TSLevelOption*>(customization.LevelOptions[1]);
  EXPECT_TRUE(regionOption->LevelModes.ChartMode);
  EXPECT_FALSE(provinceOption->LevelModes.ChartMode);

  // Slices: the amount's (with its header), then the region's code and counter.
  ASSERT_EQ(customization.SliceOptions.Count(), 3);
  const auto* amount = static_cast<TSSliceOption*>(customization.SliceOptions[0]);
  EXPECT_EQ(amount->SliceKind, TSSliceKind::slkQuantity);
  EXPECT_EQ(amount->SectionKind, TSSectionKind::sckPrimary);
  EXPECT_EQ(amount->Value->GetCode(), u"IMPORTO"_s);
  EXPECT_EQ(amount->LeftPosition, 0);
  ASSERT_TRUE(amount->HeaderScript);
  EXPECT_EQ(amount->HeaderScript->GetString(1040), u"Venduto"_s);
  EXPECT_EQ(static_cast<TSSliceOption*>(customization.SliceOptions[1])->SliceKind, TSSliceKind::slkCode);
  EXPECT_EQ(static_cast<TSSliceOption*>(customization.SliceOptions[2])->SliceKind, TSSliceKind::slkCounter);

  // Columns: the amount and its share, the region's code and its counter.
  struct TSColumnCase {
    TSDisplayType Type;
    TSDisplayKind Kind;
    TSSectionKind Section;
  };
  const TSColumnCase columns[] = {
      {TSDisplayType::dtValue, TSDisplayKind::dkNone, TSSectionKind::sckPrimary},
      {TSDisplayType::dtStat, TSDisplayKind::dkPerc, TSSectionKind::sckPrimary},
      {TSDisplayType::dtValue, TSDisplayKind::dkNone, TSSectionKind::sckItem},
      {TSDisplayType::dtCounter, TSDisplayKind::dkNone, TSSectionKind::sckItem},
  };
  ASSERT_EQ(customization.ColumnOptions.Count(), int(std::size(columns)));
  for (int i = 0; i < int(std::size(columns)); ++i) {
    const auto* column = static_cast<TSColumnOption*>(customization.ColumnOptions[i]);
    EXPECT_EQ(column->DisplayType, columns[i].Type) << i;
    EXPECT_EQ(column->DisplayKind, columns[i].Kind) << i;
    EXPECT_EQ(column->SectionKind, columns[i].Section) << i;
    EXPECT_EQ(column->LeftPosition, i);
    EXPECT_TRUE(column->GetVisible());
  }
  ASSERT_EQ(customization.SeriesOptions.Count(), 2);
  EXPECT_EQ(static_cast<TSSeriesOption*>(customization.SeriesOptions[1])->SeriesKind, TSSeriesKind::skTrend);

  ASSERT_EQ(regionOption->SortOptions.Count(), 1);
  const auto* sort = static_cast<TSSortOption*>(regionOption->SortOptions[0]);
  EXPECT_EQ(sort->SortOrder, TSSortOrder::soDescending);
  EXPECT_EQ(sort->BandKind, TSBandKind::bkData);
  EXPECT_EQ(sort->SectionKind, TSSectionKind::sckPrimary);
  EXPECT_EQ(sort->DisplayType, TSDisplayType::dtValue);
  EXPECT_EQ(sort->Value->GetCode(), u"IMPORTO"_s);

  // Saved in the current format, the document reads back as a current one.
  const QString saved = Folder.filePath(u"vendite.sqry"_s);
  ASSERT_TRUE(file.SaveToFile(saved)) << Dialogs();
  file.Close();
  TSQueryFile again;
  ASSERT_TRUE(again.LoadFromFile(saved)) << Dialogs();
  EXPECT_FALSE(again.Flags.Contains(TSCustomFileFlag::cffLegacy));
  EXPECT_FALSE(again.Modified());
  EXPECT_EQ(QueryCodes(again.GetQuery()->Request->LevelEntities), (QStringList{u"REGIONE"_s, u"PROVINCIA"_s}));
  EXPECT_EQ(again.GetQuery()->Request->Filters.Count(), 2);
  EXPECT_EQ(again.GetQuery()->Response->ResponseSheets.Count(), 2);
}

// What the user may not see is dropped, each named once, and the drop told once at the end.
TEST_F(LegacyQuery, ObjectsWithoutRightsAreDroppedForTheRestrictedUserOnly) {
  const struct {
    const char16_t* User;
    QStringList Levels;
    QStringList Quantities;
    int Refusals;
  } cases[] = {
      {u"Commerciale", {u"REGIONE"_s}, {u"IMPORTO"_s}, 1},
      {u"Admin", {u"REGIONE"_s, u"AGENTE"_s}, {u"IMPORTO"_s, u"COSTO"_s}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.User).toStdString());
    ASSERT_TRUE(OpenDemo(QString::fromUtf16(c.User)));
    QStringList records = DemoHead();
    records << u"3000\tREGIONE\tAGENTE"_s << u"4000\tIMPORTO\tCOSTO"_s;
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"diritti.zqf"_s, records))) << Dialogs();
    EXPECT_EQ(QueryCodes(file.GetQuery()->Request->LevelEntities), c.Levels);
    EXPECT_EQ(QueryCodes(file.GetQuery()->Request->QuantityEntities), c.Quantities);
    EXPECT_EQ(Shown(9452, {u"AGENTE"_s}), c.Refusals) << Dialogs();
    EXPECT_EQ(Shown(9452, {u"COSTO"_s}), c.Refusals);
    EXPECT_EQ(Shown(8107), c.Refusals);
    file.Close();
    ui.Dialogs.clear();
    Host.Warehouses.clear();
    Demo.Close();
  }
}

// A hook is assembled over its records and applied by the linked or parametric one; a
// linked record before its hook day is ignored, and the standard protection then covers
// the time too.
TEST_F(LegacyQuery, HooksAreAppliedOnceTheirHookDayIsKnown) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  QStringList records = DemoHead();
  records << u"2100\tMESE"_s << u"2200\thkLinked"_s << u"2230\tMESE\t-5\t-5"_s << u"2220\tCHIUSURA\tMESE\t-1"_s
          << u"2230\tMESE\t-2\t0"_s << u"210\tpkStandard"_s;
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(Write(u"aggancio.zqf"_s, records))) << Dialogs();
  EXPECT_EQ(Shown(8107), 0) << Dialogs();
  const TSRequest& request = *file.GetQuery()->Request;
  const TSHook& hook = *request.Hook(0);
  EXPECT_EQ(hook.Kind, TSHookKind::hkLinked);
  ASSERT_NE(hook.LinkedPeriod, nullptr);
  EXPECT_EQ(hook.LinkedPeriod->GetCode(), u"MESE"_s);
  EXPECT_EQ(hook.LinkedOffsets, (std::array<qint32, 2>{-2, 0}));
  for (const auto& reference : hook.HookReferences) {
    ASSERT_NE(reference->HookDay, nullptr);
    EXPECT_EQ(reference->HookDay->GetCode(), u"CHIUSURA"_s);
    EXPECT_EQ(reference->Offset, -1);
    EXPECT_EQ(reference->OffsetPeriodScale, TSPeriodScale::psMonth);
  }
  EXPECT_EQ(request.ProtectionKinds,
            (TSProtectionKinds{TSProtectionKind::prkRequestSceneries, TSProtectionKind::prkRequestLevelEntities,
                               TSProtectionKind::prkRequestQuantityEntities, TSProtectionKind::prkRequestTime}));
}

// A calendar of the template's theme becomes the request's; an unknown one is dropped and told.
TEST_F(LegacyQuery, CalendarsComeFromTheTemplatesTheme) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  const struct {
    const char16_t* Code;
    bool Taken;
  } cases[] = {{u"ESERCIZIO", true}, {u"NESSUNO", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(QString::fromUtf16(c.Code).toStdString());
    QStringList records = DemoHead();
    records << u"2090\t"_s + QString::fromUtf16(c.Code);
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"calendario.zqf"_s, records))) << Dialogs();
    const TSCalendar* calendar = file.GetQuery()->Request->Calendar;
    EXPECT_EQ(calendar ? calendar->GetCode() : QString(), c.Taken ? QString::fromUtf16(c.Code) : QString());
    EXPECT_EQ(Shown(8107), c.Taken ? 0 : 1) << Dialogs();
    ui.Dialogs.clear();
  }
}

// A file that cannot be bound or read gives no document, after one message saying why.
TEST_F(LegacyQuery, DamagedFilesFailWithTheirMessage) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  const QString unreadable = u"9359"_s;
  const struct {
    const char* Name;
    QStringList Records;
    int Message;
    QString Argument;  // the file's path when empty
  } cases[] = {
      {"unknown template", DemoHead(u"NESSUNO"_s), 9454, u"NESSUNO"_s},
      {"no load permission",
       {u"0"_s, u"100\tDEMO"_s, u"110\tVENDITE"_s, u"120\tVENDITE_REGIONE"_s, u"220\tpmSave"_s},
       9451,
       u"case.zqf"_s},
      {"levels before the template", {u"0"_s, u"3000\tREGIONE"_s}, 9359, {}},
      {"sheet levels before any sheet", DemoHead() << u"6200\tREGIONE"_s, 9359, {}},
      {"a statistic without its quantity", DemoHead() << u"6000\tA"_s << u"7100\tckRowPerc"_s, 9359, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = Write(u"case.zqf"_s, c.Records);
    TSQueryFile file;
    EXPECT_FALSE(file.LoadFromFile(path));
    EXPECT_EQ(Shown(c.Message, {c.Argument.isEmpty() ? path : c.Argument}), 1) << Dialogs();
    ui.Dialogs.clear();
  }
}

// A filter whose keys or rows do not fit its value is left out with warning 8103, which
// names it; the rest of the request stays.
TEST_F(LegacyQuery, FiltersThatDoNotFitTheirValueAreLeftOut) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  const struct {
    const char* Name;
    QStringList Filter;
  } cases[] = {
      {"another key", {u"5000\tREGIONE\tfoEqual\t0\t0\t1\tPROVINCIA"_s, u"5100\tLOM"_s}},
      {"a key too many", {u"5000\tREGIONE\tfoEqual\t0\t0\t1\tREGIONE\tREGIONE"_s, u"5100\tLOM"_s}},
      {"rows past the end of the file", {u"5000\tREGIONE\tfoEqual\t0\t0\t1000000000\tREGIONE"_s, u"5100\tLOM"_s}},
      {"a row of two fields", {u"5000\tREGIONE\tfoEqual\t0\t0\t1\tREGIONE"_s, u"5100\tLOM\tPIE"_s}},
      {"a row of another record", {u"5000\tREGIONE\tfoEqual\t0\t0\t1\tREGIONE"_s, u"3000\tPROVINCIA"_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    QStringList records = DemoHead();
    records << u"3000\tREGIONE"_s << c.Filter;
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(Write(u"filtro.zqf"_s, records))) << Dialogs();
    EXPECT_EQ(file.GetQuery()->Request->Filters.Count(), 0);
    EXPECT_EQ(QueryCodes(file.GetQuery()->Request->LevelEntities).first(), u"REGIONE"_s);
    EXPECT_EQ(Shown(8103, {u"Regione"_s}), 1) << Dialogs();
    EXPECT_EQ(Shown(8103, {u"Regione"_s}), Shown(8102, {u"Regione"_s}));
    ui.Dialogs.clear();
  }
}

TEST(LegacyFiles, KindsExtensionsAndDispatch) {
  TSCustomFileKind kind = TSCustomFileKind::cfkWorkArea;
  EXPECT_TRUE(Product().FileNameToCustomFileKind(u"/tmp/VENDITE.ZQF"_s, kind));
  EXPECT_EQ(kind, TSCustomFileKind::cfkQuery);
  EXPECT_TRUE(Product().FileNameToCustomFileKind(u"mensile.zqp"_s, kind));
  EXPECT_EQ(kind, TSCustomFileKind::cfkPackage);
  EXPECT_EQ(GetLegacyFileExtension(TSCustomFileKind::cfkQuery), u".zqf"_s);
  EXPECT_EQ(GetLegacyFileExtension(TSCustomFileKind::cfkPackage), u".zqp"_s);
  EXPECT_EQ(GetLegacyFileExtension(TSCustomFileKind::cfkWorkArea), QString());
  EXPECT_EQ(GetLegacyVersionCaption(), u"Pellam 3.x"_s);

  // A work area has no legacy form: a header of 0 to 9 is refused at the kind check.
  InstallLegacyFiles();
  TSScriptedMessageUI ui;
  QTemporaryDir folder;
  for (const char* header : {"0", "1", "9"}) {
    const QString path = folder.filePath(u"area.swa"_s);
    ASSERT_TRUE(TSZipCrypt().ZipStreamToFile(QByteArray(header) + "\n3000\tx\n", path, {}, TagFileKey));
    TSWorkAreaFile area;
    EXPECT_FALSE(area.LoadFromFile(path)) << header;
  }
  SetLegacyFileReader({});
}

}  // namespace
