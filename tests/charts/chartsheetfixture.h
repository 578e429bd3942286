// A response sheet opened over a loaded stack (a master and a detail level of the level
// tests' rows) whose data band holds quantity slices of values in chosen units, with its
// chart and a chart control without a window: what the series build runs on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/teechart.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "opensheetfixture.h"
#include "query/band.h"
#include "query/responsesheet.h"
#include "query/series.h"
#include "repository/measure.h"
#include "support/ctrlkeyui.h"

class TSDatamart;

namespace ulmaro::test {

// One quantity display per block: a value (index into the sheet's values) at a section
// and slice of the data band.
struct TSChartQuantity {
  int Value;
  TSSectionKind Kind = TSSectionKind::sckPrimary;
  int SectionId = 0;
  int SliceId = 0;
};

class TSChartSheet : public TSResponseSheet {
 public:
  TSChartSheet(TSBuiltMeasure& ASum, std::vector<TSValue*> AValues, std::vector<TSChartQuantity> AQuantities,
               std::vector<TSLevelEntity*> AEntities)
      : Sum(ASum), Values(std::move(AValues)), Quantities(std::move(AQuantities)) {
    for (TSLevelEntity* entity : AEntities) LevelEntities.Add(entity);
  }

  void CreateDisplays(TSDataStack* ADataStack) override {
    for (int b = 0; b < ADataStack->DataBlockCount(); ++b) {
      TSDataBlock* block = ADataStack->DataBlock(b);
      if (block->LevelEntity) {
        auto* code = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
        code->SetColumnKind(TSColumnKind::ckCode);
        code->SetValue(block->LevelEntity->GetValue());
        block->KeyDisplay = code;
      }
      for (const TSChartQuantity& q : Quantities) {
        auto* d = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(Sum.Cells[std::size_t(b)]));
        d->SetValue(Values[std::size_t(q.Value)]);
        d->SetAggregationKind(Sum.Cells[std::size_t(b)]->AggregationKind);
        d->SetSectionKind(q.Kind);
        d->SetSectionId(qint16(q.SectionId));
        d->SetSliceId(qint16(q.SliceId));
        d->SetBandId(qint8(Ord(TSBandKind::bkData)));
        d->DisplayStates.Include(TSDisplayState::dsDefaultVisible);
      }
    }
  }

  // A datamart of the test's own, for its customizations; else the sheet's (none).
  TSDatamart* GetDatamart() const override { return TestDatamart ? TestDatamart : TSResponseSheet::GetDatamart(); }

  TSBuiltMeasure& Sum;
  std::vector<TSValue*> Values;
  std::vector<TSChartQuantity> Quantities;
  TSDatamart* TestDatamart = nullptr;
};

class TSChartSheetFixture {
 public:
  // AUnits: the unit of each value (nullptr: a value without unit); ARows: the level rows.
  TSChartSheetFixture(std::vector<TSChartQuantity> AQuantities, std::vector<TSUnitOfMeasurement*> AUnits,
                      const std::vector<TSLevelRow>& ARows = FourMasters())
      : Master(TSDataType::dtInteger), Detail(TSDataType::dtVarChar, 20) {
    InstallChartServices();
    Master.SetCode(QStringLiteral("MASTER"));
    Detail.SetCode(QStringLiteral("DETAIL"));
    InstallDisplays();
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    Sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    FillLevelRows(Engine, ARows);
    Loaded = Stack->Load(&Engine);
    std::vector<TSValue*> values;
    for (TSUnitOfMeasurement* unit : AUnits) {
      Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable}));
      Values.back()->Unit = unit;
      values.push_back(Values.back().get());
    }
    Sheet = std::make_unique<TSChartSheet>(Sum, values, std::move(AQuantities),
                                           std::vector<TSLevelEntity*>{&Master, &Detail});
  }
  ~TSChartSheetFixture() {
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
    UninstallChartServices();
  }

  TSUnitOfMeasurement* NewUnit(const char* ACode) {
    auto* unit = new TSUnitOfMeasurement(Measurement.get());
    unit->SetCode(QString::fromLatin1(ACode));
    return unit;
  }
  bool Open() {
    Sheet->DataStack = Stack.get();
    return Sheet->Open();
  }
  // What a sheet view does before it charts: displays linked, levels on their first rows.
  void Refresh() {
    Sheet->LinkDisplays();
    Sheet->RefreshLevels(true);
  }
  // The sheet's chart of the kind, set up on the control.
  TSChart& Chart(TSChartKind AKind) {
    auto* chart = static_cast<TSChart*>(Sheet->AcquireChart());
    chart->AcquireChartFormat(true)->ChartKind = AKind;
    chart->AcquireChartLayout(true);
    // The program's default look has no palette of its own; these are the tests'.
    chart->AcquireChartLook(true)->ChartStyle.ColorPalette.Colors = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF};
    chart->InitTeeChart(TeeChart, chart->ChartLayout.get(), chart->ChartLook.get());
    return *chart;
  }
  // The data series of the data band's slice of a section and slice position.
  TSSeries& Series(std::size_t ASection, std::size_t ASlice, TSSeriesKind AKind = TSSeriesKind::skData) const {
    const auto& serieses = Sheet->DataBand->Sections[ASection]->Slices[ASlice]->Serieses;
    for (const auto& series : serieses)
      if (series->Kind == AKind) return *series;
    ADD_FAILURE() << "no such series";
    return *serieses.front();
  }
  // The option of a series, made and placed and shown as the user would.
  TSSeriesOption& ShowSeries(TSSeries& ASeries, qint32 APosition, TSChartSeriesStyle AStyle = TSChartSeriesStyle::cssBar) {
    auto* option = new TSSeriesOption(Sheet->SheetCustomization.get());
    option->Value = ASeries.Slice->Value;
    option->SeriesKind = ASeries.Kind;
    option->SectionKind = ASeries.Slice->Section->Kind;
    option->ChartSeriesStyle = AStyle;
    option->Position = APosition;
    option->SetVisible(true);
    ASeries.SetSeriesOption(option);
    option->Open();
    return *option;
  }

  std::unique_ptr<TSMeasurement> Measurement = std::make_unique<TSMeasurement>();
  TSTestLevel Master, Detail;
  TSTotalsDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  std::unique_ptr<TSChartSheet> Sheet;
  TSTeeChart TeeChart;
  bool Loaded = false;
};

}  // namespace ulmaro::test
