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
#include "legacy/legacyqueryreader.h"
#include "foundation/datarecord.h"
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
  // Two filters (two regions; more than 10 customers), two sheets with their options and an
  // unknown record; the extension in capitals.
  const QString path = Folder.filePath(u"vendite.ZQF"_s);
  ASSERT_TRUE(QFile::copy(LegacyQueryFixture(u"query_demo"_s), path));
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(path)) << Dialogs();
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
    // Levels REGIONE and AGENTE, quantities IMPORTO and COSTO.
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_rights"_s))) << Dialogs();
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
  // A linked hook (2200), a linked record before the hook day (2230, -5), the hook day
  // (2220: CHIUSURA, a month back), the linked record (2230: -2, 0), then pkStandard.
  TSQueryFile file;
  ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_hook"_s))) << Dialogs();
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
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_calendar_"_s + QString::fromUtf16(c.Code).toLower())))
        << Dialogs();
    const TSCalendar* calendar = file.GetQuery()->Request->Calendar;
    EXPECT_EQ(calendar ? calendar->GetCode() : QString(), c.Taken ? QString::fromUtf16(c.Code) : QString());
    EXPECT_EQ(Shown(8107), c.Taken ? 0 : 1) << Dialogs();
    ui.Dialogs.clear();
  }
}

// A file that cannot be bound or read gives no document, after one message saying why and no other.
TEST_F(LegacyQuery, DamagedFilesFailWithTheirMessage) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  const struct {
    const char16_t* Fixture;
    int Message;
    QString Argument;  // the file's path when empty
  } cases[] = {
      {u"query_damaged_template", 9454, u"NESSUNO"_s},
      // Permission pmSave only: the file is named.
      {u"query_damaged_permission", 9451, u"query_damaged_permission.zqf"_s},
      // Levels before the template.
      {u"query_damaged_levels", 9359, {}},
      // Sheet levels (6200) before any sheet.
      {u"query_damaged_sheetlevels", 9359, {}},
      // A statistic (ckRowPerc) without its quantity.
      {u"query_damaged_statistic", 9359, {}},
  };
  for (const auto& c : cases) {
    const QString path = LegacyQueryFixture(QString::fromUtf16(c.Fixture));
    SCOPED_TRACE(path.toStdString());
    TSQueryFile file;
    EXPECT_FALSE(file.LoadFromFile(path));
    EXPECT_EQ(Shown(c.Message, {c.Argument.isEmpty() ? path : c.Argument}), 1) << Dialogs();
    // Nothing follows the reason.
    EXPECT_EQ(ui.Dialogs.size(), 1) << Dialogs();
    ui.Dialogs.clear();
  }
}

// A filter whose keys or rows do not fit its value is left out with warning 8103, which
// names it; the rest of the request stays.
TEST_F(LegacyQuery, FiltersThatDoNotFitTheirValueAreLeftOut) {
  ASSERT_TRUE(OpenDemo(u"Admin"_s));
  // Each a level REGIONE and a filter on the region with two regions, whose record (5000)
  // or rows (5100) do not fit.
  const char16_t* const cases[] = {
      u"query_filter_otherkey",     // keyed by PROVINCIA
      u"query_filter_extrakey",     // REGIONE twice
      u"query_filter_pastend",      // 1000000000 rows
      u"query_filter_twofields",    // a row of two fields
      u"query_filter_otherrecord",  // a level record where a row should be
  };
  for (const char16_t* fixture : cases) {
    SCOPED_TRACE(QString::fromUtf16(fixture).toStdString());
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(QString::fromUtf16(fixture)))) << Dialogs();
    EXPECT_EQ(file.GetQuery()->Request->Filters.Count(), 0);
    EXPECT_EQ(QueryCodes(file.GetQuery()->Request->LevelEntities).first(), u"REGIONE"_s);
    EXPECT_EQ(Shown(8103, {u"Regione"_s}), 1) << Dialogs();
    EXPECT_EQ(Shown(8103, {u"Regione"_s}), Shown(8102, {u"Regione"_s}));
    ui.Dialogs.clear();
  }
}

// A stored date key is a whole day when a calendar holds it (1 January 0001 to 31 December
// 9999); anything else (no number, beyond either end) does not fit the value, as a smallint
// out of its range does not, and leaves the filter out.
TEST(LegacyFilterKeys, DatesNoCalendarHoldsDoNotFit) {
  const struct {
    const char* Text;
    bool Fits;
    qint32 Day;
  } cases[] = {{"40000.75", true, 40000}, {"-693593", true, -693593}, {"2958465.5", true, 2958465},
               {"2958466", false, 0},     {"-693594", false, 0},      {"1e19", false, 0},
               {"-2.49576e+19", false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    auto tagFile = TSTagFile::Create(TSTagFileClass::tfc400, nullptr, 4000000);
    ASSERT_TRUE(tagFile->LoadFromStream(QByteArray("5100\t") + c.Text + '\n', false));
    tagFile->BeginOfFile();
    TSDataRecord record;
    EXPECT_EQ(AddLegacyCell(record, *tagFile, 1, TSDataType::dtDate), c.Fits);
    if (c.Fits) EXPECT_EQ(record.GetDate(0), c.Day);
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
