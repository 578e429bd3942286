// Legacy queries executed on the demo's embedded database and on its PostgreSQL twin: the
// two shots hold the same stacks, and their totals are the DBMS's own GROUP BY. The same
// design built directly through the model gives the same request, response and stacks, and
// the imported document saved in the current format reads back whole.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "data/datablock.h"
#include "data/datacell.h"
#include "data/datastack.h"
#include "enginetargets.h"
#include "foundation/datetime.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "foundation/tagfile.h"
#include "query/query.h"
#include "query/hook.h"
#include "query/queryfile.h"
#include "charts/chart.h"
#include "formats/chartstyle.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/marksbuffer.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "query/request.h"
#include "query/scenery.h"
#include "support/databaseturn.h"
#include "handmadeprintout.h"
#include "legacyqueryfixture.h"
#include "support/responsesheetreader.h"
#include "support/stacktext.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// An object as its tag file writes it.
QByteArray TagImage(const TSTagFileObject& AObject) {
  TSClipboardFile file;
  AObject.WriteToTagFile(file);
  return file.Image();
}

class LegacyQueryTwin : public LegacyQuery {
 protected:
  // The amounts by region through 2011, imported and executed on the demo in AHomePath:
  // the shot's stacks as images, and the totals checked against the DBMS.
  void Run(const QString& AHomePath, QStringList& AImage) {
    TSDatamart* datamart = OpenDemoIn(AHomePath, u"Admin"_s);
    ASSERT_NE(datamart, nullptr);
    TSQueryFile file;
    ASSERT_TRUE(file.LoadFromFile(LegacyQueryFixture(u"query_region"_s))) << Dialogs();
    ASSERT_TRUE(file.Execute()) << Dialogs();
    const TSQuery& query = *file.GetQuery();
    ASSERT_NE(query.Response->Shot, nullptr);
    ASSERT_FALSE(query.Response->Shot->DataStacks.empty());
    const TSDataStack& stack = *query.Response->Shot->DataStacks.front();
    ASSERT_GE(stack.DataBlocks.size(), 2u);
    AImage = StackTextImage(stack);

    ExpectRegionAmountsOfTheDBMS(*datamart, stack, {EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31)});
  }
  // The amount the DBMS sums from the sales rows of the days in ADays (of the regions
  // ARegions, all when empty): the grand total, then one per region, in the first two
  // blocks of the stack.
  static void ExpectRegionAmountsOfTheDBMS(TSDatamart& ADatamart, const TSDataStack& AStack,
                                           std::pair<TDateTime, TDateTime> ADays, const QStringList& ARegions = {}) {
    ASSERT_GE(AStack.DataBlocks.size(), 2u);
    const TSDBMSKind kind = ADatamart.Database->DBMSKind;
    const auto q = [&](const char16_t* AName) { return QuoteDBMSName(kind, QString::fromUtf16(AName)); };
    QString from = u" FROM %1 V, %2 C, %3 P WHERE C.%4 = V.%4 AND P.%5 = C.%5 AND V.%6 BETWEEN %7 AND %8"_s.arg(
        q(u"VENDITE"), q(u"CLIENTI"), q(u"PROVINCE"), q(u"COD_CLIENTE"), q(u"COD_PROVINCIA"), q(u"GIORNO"),
        FormatDBMSDate(kind, ADays.first), FormatDBMSDate(kind, ADays.second));
    if (!ARegions.isEmpty()) from += u" AND P."_s + q(u"COD_REGIONE") + u" IN ('"_s + ARegions.join(u"', '"_s) + u"')"_s;
    std::map<QString, double> expected[2];
    TSDatabaseEngine& engine = *ADatamart.Database->DatabaseEngine();
    const QString selects[2] = {
        u"SELECT '*', SUM(V."_s + q(u"IMPORTO") + u')' + from,
        u"SELECT P."_s + q(u"COD_REGIONE") + u", SUM(V."_s + q(u"IMPORTO") + u')' + from + u" GROUP BY P."_s +
            q(u"COD_REGIONE")};
    for (int b = 0; b < 2; ++b) {
      ASSERT_TRUE(engine.ExecSelect(selects[b], false)) << engine.ErrorMessage.toStdString();
      bool isNull = false;
      for (; !engine.Eof; engine.NextRecord()) expected[b][engine.GetString(0, isNull)] = engine.GetDouble(1, isNull, false);
      engine.CloseSelect();
      ASSERT_FALSE(expected[b].empty());
      const std::map<QString, double> got = StackBlockTotals(*AStack.DataBlocks[std::size_t(b)]);
      ASSERT_EQ(got.size(), expected[b].size()) << b;
      for (const auto& [key, sum] : expected[b]) {
        ASSERT_TRUE(got.contains(key)) << key.toStdString();
        EXPECT_NEAR(got.at(key), sum, 1e-6 * std::max(1.0, std::abs(sum))) << key.toStdString();
      }
    }
  }
  // The demo closed after the documents on it.
  void CloseDemo() {
    Host.Warehouses.clear();
    Demo.Close();
  }
  // ARun on the demo's embedded database, then on its PostgreSQL twin, the server's turn
  // taken: the stacks each gives as text are the same.
  void OnBothDatabases(const std::function<void(const QString&, QStringList&)>& ARun) {
    TSDemoHome& home = SQLiteHome();
    ASSERT_TRUE(home.Written) << home.Error.toStdString();
    QStringList embedded, twin;
    ARun(home.Folder.path(), embedded);
    CloseDemo();
    if (HasFatalFailure()) return;
    const TSEngineTarget& target = EngineTargets()[1];
    ASSERT_EQ(target.Name, u"PostgreSQL"_s);
    ULMARO_REQUIRE_TARGET(target);
    TSDemoTarget& demo = WrittenDemoTarget(target);
    std::optional<TSDatabaseTurn> turn;
    ASSERT_TRUE(demo.Claim(turn)) << demo.Error.toStdString();
    ARun(demo.Folder.path(), twin);
    CloseDemo();
    EXPECT_EQ(twin, embedded);
  }
};

TEST_F(LegacyQueryTwin, StacksOnSQLiteAndPostgreSQLAreEqualAndTotalTheGroupBy) {
  OnBothDatabases([&](const QString& AHomePath, QStringList& AImage) { Run(AHomePath, AImage); });
}

}  // namespace

namespace {

TSLevel* LevelOf(TSSheet& ASheet, const QString& ACode) {
  for (const auto& level : ASheet.Levels)
    if (level->LevelEntity() && level->LevelEntity()->GetCode() == ACode) return level.get();
  return nullptr;
}

// The keys of the marked rows of the query's opened sheets ("LOM", "LOM/MI"), each
// sheet's marks then saved again from its rows.
QStringList MarkedRows(TSQuery& AQuery) {
  QStringList rows;
  const std::function<void(TSLevel&, const QString&)> walk = [&](TSLevel& ALevel, const QString& APath) {
    for (int row = 0; row < ALevel.RowCount(); ++row) {
      ALevel.GotoRow(row, true, false);
      const QString key = APath + TSResponseSheetReader::KeyOf(ALevel);
      if (ALevel.IsMarkedRow()) rows << key;
      if (!ALevel.ChildLevel || ALevel.IsPackRow()) continue;
      ALevel.SynchronizeChildLevel(true);
      walk(*ALevel.ChildLevel, key + u'/');
    }
  };
  for (TSObject* item : AQuery.Response->ResponseSheets) {
    auto& sheet = *static_cast<TSResponseSheet*>(item);
    if (!sheet.Opened() || !sheet.IsMarked || !sheet.RootRowLevel) continue;
    rows << u"#"_s + sheet.TabCaptionScript->GetString(1040);
    sheet.LinkDisplays();
    walk(*sheet.RootRowLevel, {});
    sheet.MarksBuffer->SetState(TSObjectState::osModified, true);
    sheet.SaveMarks();
  }
  return rows;
}

// The entity, with the request's extended mode on when the template offers it only there,
// as the designer's trees offer it.
TSObject* Offered(TSRequest& ARequest, TSObject* AEntity) {
  if (!ARequest.GetKernel()->Includes(static_cast<TSEntity*>(AEntity), false))
    ARequest.Options.Include(TSRequestOption::roExtendedMode);
  return AEntity;
}

// A sheet of the response with its tab caption, as the designer adds one.
TSResponseSheet& NewSheet(TSResponse& AResponse, const QString& ACaption) {
  TSResponseSheet& sheet = *AResponse.CreateResponseSheet();
  sheet.AcquireScript(sheet.TabCaptionScript)->SetSourceCode(ACaption, 1040);
  sheet.AcquireChart();
  return sheet;
}

// A quantity's slice on the primary section, at the quantity's position.
TSSliceOption& AddQuantitySlice(TSResponseSheet& ASheet, TSValue* AValue, int ALeftPosition) {
  auto* option = new TSSliceOption(ASheet.SheetCustomization.get());
  option->LeftPosition = ALeftPosition;
  option->SectionKind = TSSectionKind::sckPrimary;
  option->SliceKind = TSSliceKind::slkQuantity;
  option->Value = AValue;
  option->SetVisible(true);
  return *option;
}

// A visible column of the primary section, after the others.
void AddColumn(TSResponseSheet& ASheet, TSValue* AValue, TSDisplayType AType, TSDisplayKind AKind) {
  TSSheetCustomization& customization = *ASheet.SheetCustomization;
  auto* option = new TSColumnOption(&customization);
  option->DisplayType = AType;
  option->DisplayKind = AKind;
  option->SectionKind = TSSectionKind::sckPrimary;
  option->Value = AValue;
  option->LeftPosition = customization.ColumnOptions.Count() - 1;
  option->SetVisible(true);
}

// A sheet "Torta" charting the amount by region as pies with its look, as the chart dialogs
// set it: a red wall paper shading from blue to green, uniform item sizes, twelve items a
// page, the first and last axis grids shown, a legend without border or background drawn
// on the chart and never added on its own, 3D 15 deep, coloured side and bottom walls; the
// amount's pie in a crossed cylinder look with dashed borders, marks with callouts and the
// legend "Venduto"; the amount shown in euros.
void SetUpHandMadePie(TSDatamart& ADatamart, TSResponse& AResponse) {
  TSResponseSheet& sheet = NewSheet(AResponse, u"Torta"_s);
  sheet.SheetModes.Include(TSSheetMode::smChart);
  auto& chart = dynamic_cast<TSChart&>(*sheet.Chart);
  TSChartFormat& format = *chart.AcquireChartFormat(true);
  format.ChartKind = TSChartKind::ckPies;
  TSChartStyle& style = chart.AcquireChartLook(true)->ChartStyle;
  TSChartLayout& layout = *chart.AcquireChartLayout(true);
  TSWallPaper& paper = style.ChartPanelStyle.WallPaper;
  paper.Color = 255;
  paper.Kind = TSWallPaperKind::wpkGradient;
  paper.Gradient.Direction = TSChartGradientDirection::cgdLeftRight;
  paper.Gradient.StartColor = 16711680;
  paper.Gradient.EndColor = 65280;
  layout.Options.Include(TSChartLayoutOption::cloUniformItemSize);
  layout.Options.Exclude(TSChartLayoutOption::cloUniformAxisScale);
  layout.Options.Include(TSChartLayoutOption::cloBestChartPageSize);
  layout.Options.Include(TSChartLayoutOption::cloCustomChartPageSize);
  layout.ChartPageSize = 12;
  const struct {
    TColor Color;
    bool Shown;
  } grids[] = {{12345, true}, {333, false}, {444, true}};
  for (std::size_t axis = 0; axis < std::size(grids); ++axis) {
    style.AxisStyles[axis].Grid.Pen.Color = grids[axis].Color;
    if (grids[axis].Shown) format.AxisFormats[axis].Options.Include(TSAxisFormatOption::afoShowGrid);
    else format.AxisFormats[axis].Options.Exclude(TSAxisFormatOption::afoShowGrid);
  }
  TSChartShape& legend = style.LegendStyles[0].Shape;
  legend.Border.Color = 111;
  legend.Border.Visible = false;
  legend.Background.Color = 222;
  legend.Background.Kind = TSChartBackgroundKind::cbkTransparent;
  format.LegendFormats[0].Options.Include(TSLegendFormatOption::lfoDrawOnChart);
  format.Options.Exclude(TSChartFormatOption::cfoAutomaticLegends);
  format.LegendKinds.Exclude(TSLegendKind::lkChart);
  format.Options.Include(TSChartFormatOption::cfoShow3D);
  format.Depth = 15;
  style.WallStyles[0].Background.Kind = TSChartBackgroundKind::cbkTransparent;
  style.WallStyles[1].Background.Color = 555;
  style.WallStyles[2].Background.Color = 666;

  auto* amount = static_cast<TSMeasure*>(ADatamart.Library->Measures.FindByCode(u"IMPORTO"_s));
  AddQuantitySlice(sheet, amount->GetValue(), 0);
  auto* series = new TSSeriesOption(sheet.SheetCustomization.get());
  series->SeriesKind = TSSeriesKind::skData;
  series->Value = amount->GetValue();
  series->SectionKind = TSSectionKind::sckPrimary;
  series->SetVisible(true);
  series->ChartSeriesStyle = TSChartSeriesStyle::cssPie;
  series->SeriesColorKind = TSSeriesColorKind::sckAutomatic;
  // The previous version stored a period of 3 with this data series: it is computed over all
  // items, the only choice its kind offers.
  series->FunctionPeriod = 0;
  series->FunctionPeriodAlign = TSFunctionPeriodAlign::fpaCenter;
  series->Position = 2;
  series->AcquireScript(series->LegendScript)->SetSourceCode(u"Venduto"_s, 1040);
  TSSeriesStyle& look = series->SeriesStyle;
  look.ColorEachPoint[std::size_t(Ord(TSChartSeriesFamily::csfPie))] = true;
  look.Background.Color = 255;
  look.Background.Kind = TSChartBackgroundKind::cbkBrush;
  look.Background.Brush.BrushId = 9;  // the built-in crossed pattern
  look.BarOffsetPercent = 10;
  look.BarSeriesStyle = TSBarSeriesStyle::bssCylinder;
  look.BarWidthPercent = 60;
  look.BorderPen.Color = 1000;
  look.BorderPen.Style = TPenStyle::psDash;
  look.BorderPen.Width = 2;
  look.LinePen.Color = 2000;
  look.LinePen.Visible = false;
  look.LinePen.Width = 3;
  look.Pointer.Background.Color = 3000;
  look.Pointer.Height = look.Pointer.Width = 7;
  look.Pointer.Style = TSeriesPointerStyle::psCircle;
  look.Pointer.Visible = true;
  look.CustomColor = 4000;
  series->SeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
  series->SeriesMarkFormat.SeriesMarkKind = TSSeriesMarkKind::smkItem;
  series->SeriesMarkFormat.Options.Include(TSSeriesMarkFormatOption::smfoShowCallout);
  series->SeriesMarkStyle.Callout.Pen.Style = TPenStyle::psDash;
  series->SeriesMarkStyle.Shape.Background.Kind = TSChartBackgroundKind::cbkTransparent;

  auto* euros = new TSValueOption(sheet.SheetCustomization.get());
  euros->Value = amount->GetValue();
  euros->SetUnitOfMeasurement(
      static_cast<TSUnitOfMeasurement*>(amount->Measurement->UnitOfMeasurements.FindByCode(u"EUR"_s)));
}

// The request's levels, as the designer's trees offer them.
void AddLevels(TSDatamart& ADatamart, TSRequest& ARequest, const QStringList& ACodes) {
  for (const QString& code : ACodes)
    ARequest.LevelEntities.Add(Offered(ARequest, ADatamart.Library->Dimensions.FindByCode(code)));
}

// The request's quantities: measures, or dimensions counted.
void AddQuantities(TSDatamart& ADatamart, TSRequest& ARequest, const QStringList& ACodes) {
  for (const QString& code : ACodes) {
    TSObject* entity = ADatamart.Library->Measures.FindByCode(code);
    ARequest.QuantityEntities.Add(Offered(ARequest, entity ? entity : ADatamart.Library->Dimensions.FindByCode(code)));
  }
}

// The amounts through 2011, by month: imported from the legacy records, and built by hand on
// the same template; both executed. Each case file of tests/data/legacy holds the records
// of one design, and its Build makes the same on the model.
struct TSTwoWaysCase {
  const char16_t* Fixture;
  std::function<void(TSDatamart&, TSRequest&)> Build;
  // A hook chooses the time instead of the user's selection; the dates it must select.
  std::optional<std::pair<TDateTime, TDateTime>> Hooked = std::nullopt;
  // The sheets made before the run, and what is done on them after it.
  std::function<void(TSDatamart&, TSResponse&)> Sheets = nullptr;
  std::function<void(TSResponse&)> Executed = nullptr;
  // The regions whose amounts the DBMS sums for the first two blocks of the stack (all when
  // empty; none for a filter on a count, which plain sums cannot follow).
  std::optional<QStringList> SummedRegions = QStringList{};
};

const TSTwoWaysCase TwoWaysCases[] = {
    // The template's own design: the amount by region.
    {u"query_region",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       ARequest.QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(u"IMPORTO"_s));
     }},
    // Two regions filtered, by province.
    {u"query_twoways_filter",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s});
       for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s})
         ARequest.QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(code));
       auto* region = static_cast<TSDimension*>(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s));
       auto* filter = new TSFilter(&ADatamart);
       filter->FilterOperator = TSFilterOperator::foEqual;
       filter->SetValue(region->GetValue());
       for (const QString& code : {u"LOM"_s, u"PIE"_s}) {
         auto* row = new TSDataRecord(true);
         row->AddString(code, region->GetValue()->GetDataType(), false);
         filter->ValueTable->DataTable->DataRecords().Add(row);
       }
       ARequest.AddFilter(nullptr, filter);
     },
     std::nullopt, nullptr, nullptr, QStringList{u"LOM"_s, u"PIE"_s}},
    // Three levels, four quantities: a counted dimension and a calculated measure among them.
    {u"query_twoways_levels",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s, u"CATEGORIA"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s, u"QUANTITA"_s, u"MARGINE"_s, u"CLIENTE"_s});
     }},
    // Regions where more than 20 customers bought: a filter on the count of distinct
    // customers, whose one key is the count itself.
    {u"query_twoways_distinct",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
       auto* customer = static_cast<TSDimension*>(Offered(ARequest, ADatamart.Library->Dimensions.FindByCode(u"CLIENTE"_s)));
       auto* filter = new TSFilter(&ADatamart);
       filter->FilterOperator = TSFilterOperator::foGreater;
       filter->SetValue(customer->GetCountDistinctValue());
       const std::unique_ptr<TSList> keys = filter->GetValue()->GetKeyValues();
       ASSERT_TRUE(keys && keys->Count() == 1);
       auto* row = new TSDataRecord(true);
       if (static_cast<TSValue*>((*keys)[0])->GetDataType() == TSDataType::dtDouble)
         row->AddDouble(20, false);
       else
         row->AddInteger(20, false);
       filter->ValueTable->DataTable->DataRecords().Add(row);
       ARequest.AddFilter(nullptr, filter);
     },
     std::nullopt, nullptr, nullptr, std::nullopt},
    // Three months up to the month before the last monthly closing (30 November 2011).
    {u"query_twoways_hook",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
       TSHook& hook = *ARequest.Hook(0);
       hook.Kind = TSHookKind::hkLinked;
       hook.LinkedPeriod = static_cast<TSPeriod*>(ADatamart.Library->Periods.FindByCode(u"MESE"_s));
       hook.LinkedOffsets = {-2, 0};
       for (const auto& reference : hook.HookReferences) {
         reference->Kind = TSHookReferenceKind::hrkHookDay;
         reference->HookDay = static_cast<TSHookDay*>(ADatamart.Library->HookDays.FindByCode(u"CHIUSURA"_s));
         reference->Offset = -1;
         reference->OffsetPeriodScale = TSPeriodScale::psMonth;
       }
       // As the hook dialog applies what the user chose.
       ARequest.ApplyHooks(true);
     },
     std::pair{EncodeDate(2011, 8, 1), EncodeDate(2011, 10, 31)}},
    // A sheet "Segni" marking Lombardia and Piemonte, and Milano under Lombardia: marked
    // by hand on the sheet the run opened.
    {u"query_twoways_marks",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
     },
     std::nullopt,
     [](TSDatamart&, TSResponse& AResponse) { NewSheet(AResponse, u"Segni"_s).SheetModes.Include(TSSheetMode::smMark); },
     [](TSResponse& AResponse) {
       auto& sheet = *static_cast<TSResponseSheet*>(AResponse.ResponseSheets[0]);
       ASSERT_TRUE(sheet.Opened());
       sheet.LinkDisplays();
       TSLevel& regions = *LevelOf(sheet, u"REGIONE"_s);
       for (int row = 0; row < regions.RowCount(); ++row) {
         regions.GotoRow(row, true, false);
         const QString region = TSResponseSheetReader::KeyOf(regions);
         if (region != u"LOM"_s && region != u"PIE"_s) continue;
         regions.MarkLevelTrack()->SetMarkBit(regions.MarkLevelTrack()->MarkBits, true);
         if (region != u"LOM"_s) continue;
         regions.SynchronizeChildLevel(true);
         TSLevel& provinces = *LevelOf(sheet, u"PROVINCIA"_s);
         for (int child = 0; child < provinces.RowCount(); ++child) {
           provinces.GotoRow(child, true, false);
           if (TSResponseSheetReader::KeyOf(provinces) == u"MI"_s)
             provinces.MarkLevelTrack()->SetMarkBit(provinces.MarkLevelTrack()->MarkBits, true);
         }
       }
       sheet.SetIsMarked(true);
       sheet.MarksBuffer->SetState(TSObjectState::osModified, true);
       sheet.SaveMarks();
     }},
    // Two sheets: "Regioni" on the region of the two request levels, charted in
    // horizontal bars, the amount headed "Venduto" with its share, data and trend
    // series, sorted by amount descending; "Province" with the quantity.
    {u"query_twoways_sheets",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s, u"PROVINCIA"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s, u"QUANTITA"_s});
     },
     std::nullopt,
     [](TSDatamart& ADatamart, TSResponse& AResponse) {
       TSLibrary& library = *ADatamart.Library;
       auto* region = static_cast<TSLevelEntity*>(library.Dimensions.FindByCode(u"REGIONE"_s));
       auto* province = static_cast<TSLevelEntity*>(library.Dimensions.FindByCode(u"PROVINCIA"_s));
       TSValue* amount = static_cast<TSValueEntity*>(library.Measures.FindByCode(u"IMPORTO"_s))->GetValue();
       TSValue* quantity = static_cast<TSValueEntity*>(library.Measures.FindByCode(u"QUANTITA"_s))->GetValue();
       TSResponseSheet& regions = NewSheet(AResponse, u"Regioni"_s);
       regions.RequestLevelEntities.Clear();
       for (TSLevelEntity* level : {region, province}) {
         regions.RequestLevelEntities.Add(level);
         regions.AcquireLevelOption(level)->LevelModes.ChartMode = level == region;
       }
       regions.LevelEntities.Clear();
       regions.LevelEntities.Add(region);
       regions.SheetModes.Include(TSSheetMode::smChart);
       dynamic_cast<TSChart&>(*regions.Chart).AcquireChartFormat(true)->ChartKind = TSChartKind::ckHorizontal;
       TSSliceOption& sold = AddQuantitySlice(regions, amount, 0);
       sold.AcquireScript(sold.HeaderScript)->SetSourceCode(u"Venduto"_s, 1040);
       AddColumn(regions, amount, TSDisplayType::dtValue, TSDisplayKind::dkNone);
       AddColumn(regions, amount, TSDisplayType::dtStat, TSDisplayKind::dkPerc);
       for (TSSeriesKind kind : {TSSeriesKind::skData, TSSeriesKind::skTrend}) {
         auto* series = new TSSeriesOption(regions.SheetCustomization.get());
         series->SeriesKind = kind;
         series->Value = amount;
         series->SectionKind = TSSectionKind::sckPrimary;
         series->SetVisible(true);
       }
       auto* sort = new TSSortOption(FindLevelOption(&regions.SheetCustomization->LevelOptions, region));
       sort->SectionKind = TSSectionKind::sckPrimary;
       sort->BandKind = TSBandKind::bkData;
       sort->DisplayType = TSDisplayType::dtValue;
       sort->SortOrder = TSSortOrder::soDescending;
       sort->Value = amount;
       sort->Open();
       TSResponseSheet& provinces = NewSheet(AResponse, u"Province"_s);
       AddQuantitySlice(provinces, quantity, 1);
       AddColumn(provinces, quantity, TSDisplayType::dtValue, TSDisplayKind::dkNone);
       AResponse.CurrentResponseSheet = &regions;
     }},
    // The pie with its look and the amount in euros.
    {u"query_twoways_pie",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
     },
     std::nullopt, &SetUpHandMadePie},
    // A sheet "Grafico" charting the amount by region in bars, whose chart printout has
    // margins, paper and every footer flag.
    {u"query_twoways_chartprintout",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
     },
     std::nullopt,
     [](TSDatamart&, TSResponse& AResponse) {
       TSResponseSheet& sheet = NewSheet(AResponse, u"Grafico"_s);
       sheet.SheetModes.Include(TSSheetMode::smChart);
       auto& chart = dynamic_cast<TSChart&>(*sheet.Chart);
       chart.AcquireChartFormat(true)->ChartKind = TSChartKind::ckVertical;
       SetUpHandMadeChartPrintout(chart);
     }},
    // A sheet "Regioni" whose printout has a custom title, margins, paper, layers and
    // every footer flag.
    {u"query_pdf",
     [](TSDatamart& ADatamart, TSRequest& ARequest) {
       AddLevels(ADatamart, ARequest, {u"REGIONE"_s});
       AddQuantities(ADatamart, ARequest, {u"IMPORTO"_s});
     },
     std::nullopt,
     [](TSDatamart&, TSResponse& AResponse) { ASSERT_NE(SetUpHandMadePrintout(NewSheet(AResponse, u"Regioni"_s)), nullptr); }},
};

// One design a test, on the demo's embedded database and then on its PostgreSQL twin: on
// each the imported and the hand-built query give equal requests, responses and stacks,
// and the two databases give the same stacks.
class LegacyQueryTwoWays : public LegacyQueryTwin, public ::testing::WithParamInterface<int> {
 protected:
  const TSTwoWaysCase& Case() const { return TwoWaysCases[GetParam()]; }

  // Both ways on the demo in AHomePath; the imported query's stacks as text in AStack.
  void RunBothWays(const QString& AHomePath, QStringList& AStack) {
    const TSTwoWaysCase& c = Case();
    TSDatamart* opened = OpenDemoIn(AHomePath, u"Admin"_s);
    ASSERT_NE(opened, nullptr);
    TSDatamart& datamart = *opened;
    // The imported document, closed and freed before its saved copy reopens.
    auto file = std::make_unique<TSQueryFile>();
    ASSERT_TRUE(file->LoadFromFile(LegacyQueryFixture(QString::fromUtf16(c.Fixture)))) << Dialogs();
    // Opened as the main window opens a document: a hook selects its time then.
    ASSERT_TRUE(file->Open() && file->Execute()) << Dialogs();
    TSQuery& imported = *file->GetQuery();

    TSQuery built(datamart.PlayGroundGrant);
    built.KernelObject = static_cast<TSTemplate*>(datamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    ASSERT_NE(built.KernelObject, nullptr);
    ASSERT_TRUE(built.Open());
    built.Request->SetScalePeriod(static_cast<TSPeriod*>(datamart.Library->Periods.FindByCode(u"MESE"_s)));
    if (!c.Hooked) built.Request->PrimaryScenery()->TimeSet->SetSelection(40544, 40908, false);
    c.Build(datamart, *built.Request);
    if (c.Sheets) c.Sheets(datamart, *built.Response);
    for (const TSQuery* query : std::initializer_list<const TSQuery*>{&imported, &built}) {
      const TSTimeSet& time = *query->Request->PrimaryScenery()->TimeSet;
      EXPECT_TRUE(time.Flags.Contains(TSTimeSetFlag::tsfSelected));
      if (c.Hooked) {
        EXPECT_EQ(std::pair(time.SelectionBeginDate(), time.SelectionEndDate()), *c.Hooked);
      }
    }
    ASSERT_TRUE(built.Request->Check(false) && built.Execute()) << Dialogs();
    EXPECT_EQ(imported.Request->Filters.Count(), built.Request->Filters.Count());
    if (c.Executed) c.Executed(*built.Response);
    // The marks as rows of the opened sheets, then as the sheets would save them.
    const QStringList marked = MarkedRows(imported);
    EXPECT_EQ(marked, MarkedRows(built));
    if (c.Executed) EXPECT_EQ(marked, (QStringList{u"#Segni"_s, u"LOM"_s, u"LOM/MI"_s, u"PIE"_s}));

    EXPECT_EQ(TagImage(*imported.Request), TagImage(*built.Request));
    ExpectEqualImages(TagImage(*imported.Response), TagImage(*built.Response));
    AStack = StackTextImage(*imported.Response->Shot->DataStacks.front());
    EXPECT_GT(AStack.size(), 4);
    if (c.SummedRegions)
      ExpectRegionAmountsOfTheDBMS(datamart, *imported.Response->Shot->DataStacks.front(),
                                   c.Hooked.value_or(std::pair{EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31)}),
                                   *c.SummedRegions);
    EXPECT_EQ(AStack, StackTextImage(*built.Response->Shot->DataStacks.front()));
    built.Close();

    // Saved in the current format, the imported document reopens as it was: saved again, it
    // reads back as the same document, edit stamps aside, and it runs to the same request
    // and stacks.
    const QString saved = Folder.filePath(QString::fromUtf16(c.Fixture) + u".sqry"_s);
    const QString resaved = Folder.filePath(QString::fromUtf16(c.Fixture) + u"_2.sqry"_s);
    ASSERT_TRUE(file->SaveToFile(saved)) << Dialogs();
    const QByteArray request = TagImage(*imported.Request);
    file->Close();
    file.reset();
    {
      TSQueryFile again;
      ASSERT_TRUE(again.LoadFromFile(saved)) << Dialogs();
      EXPECT_FALSE(again.Flags.Contains(TSCustomFileFlag::cffLegacy));
      ASSERT_TRUE(again.SaveToFile(resaved)) << Dialogs();
    }
    TSQueryFile first, second;
    ASSERT_TRUE(first.LoadFromFile(saved) && second.LoadFromFile(resaved)) << Dialogs();
    second.LastEditDateTime = first.LastEditDateTime;
    ExpectEqualImages(TagImage(second), TagImage(first));
    second.Close();
    ASSERT_TRUE(first.Open() && first.Execute()) << Dialogs();
    EXPECT_EQ(TagImage(*first.GetQuery()->Request), request);
    EXPECT_EQ(StackTextImage(*first.GetQuery()->Response->Shot->DataStacks.front()), AStack);
    first.Close();
    EXPECT_EQ(Dialogs(), "");
  }

  // Two images equal, or where they first differ.
  static void ExpectEqualImages(const QByteArray& AGot, const QByteArray& AExpected) {
    qsizetype at = 0;
    while (at < AGot.size() && at < AExpected.size() && AGot[at] == AExpected[at]) ++at;
    EXPECT_TRUE(AGot == AExpected) << "differ at " << at << ": " << AGot.mid(at - 16, 48).toHex(' ').toStdString()
                                   << " / " << AExpected.mid(at - 16, 48).toHex(' ').toStdString();
  }
};

TEST_P(LegacyQueryTwoWays, ImportedOrBuiltGiveEqualRequestsResponsesAndStacksOnBothDatabases) {
  OnBothDatabases([&](const QString& AHomePath, QStringList& AStack) { RunBothWays(AHomePath, AStack); });
}

INSTANTIATE_TEST_SUITE_P(Designs, LegacyQueryTwoWays, ::testing::Range(0, int(std::size(TwoWaysCases))),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return QString::fromUtf16(TwoWaysCases[AInfo.param].Fixture).toStdString();
                         });

}  // namespace
