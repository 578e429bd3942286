// A response sheet of a query over the query tests' datamart, with the chart services
// installed, a money measurement in euro and the datamart's system units, for the tests
// of the chart model.
#pragma once

#include <QtCore/qstringliteral.h>

#include <gtest/gtest.h>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "query/band.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "query/sheetobject.h"
#include "query/queryfixture.h"
#include "repository/grant.h"
#include "repository/measure.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// A master series as the chart sees one: a sheet object with its series option.
class ChartModelTest : public testing::Test {
 protected:
  ChartModelTest() {
    InstallChartServices();
    grant.SetDatamart(&f.Datamart);
    query.KernelObject = f.SalesFact;
    f.Datamart.AcquireSystemObjects();
    money->SetCode(QStringLiteral("MONEY"));
    money->SetDescription(QStringLiteral("Valuta"));
    euro->SetCode(QStringLiteral("EUR"));
    euro->SetDescription(QStringLiteral("Euro"));
    Sheet = query.Response->CreateResponseSheet();
  }
  ~ChartModelTest() override { UninstallChartServices(); }

  TSChart& NewChart(TSResponseSheet* ASheet = nullptr) {
    TSResponseSheet* sheet = ASheet ? ASheet : Sheet;
    auto* chart = static_cast<TSChart*>(sheet->AcquireChart());
    chart->AcquireChartFormat(true);
    chart->AcquireChartLayout(true);
    chart->AcquireChartLook(true);
    return *chart;
  }
  TSUnitOfMeasurement* SystemUnit(TSSystemObjectKind AKind) const {
    return static_cast<TSUnitOfMeasurement*>(f.Datamart.SystemObjects[std::size_t(Ord(AKind))]);
  }
  // A visible series option of the sheet for the slice of a section kind and a series kind.
  TSSeriesOption* NewOption(TSSectionKind ASectionKind, TSSeriesKind ASeriesKind = TSSeriesKind::skData) {
    auto* option = new TSSeriesOption(Sheet->SheetCustomization.get());
    option->SectionKind = ASectionKind;
    option->SeriesKind = ASeriesKind;
    option->SetVisible(true);
    return option;
  }
  // A master series on a slice of its own (in a band and a section of the sheet's own).
  TSSeries* NewMaster(TSChart& AChart, TSSeriesOption* AOption) {
    auto* band = new TSBand(Sheet, TSBandKind::bkItem);
    auto* section = new TSSection(band, AOption->SectionKind, 0, TSIntervalKind::ikRequest, 0);
    auto* slice = new TSSlice(section, TSSliceKind::slkQuantity);
    TSSeries* series = NewSliceSeries(*slice, AOption);
    AChart.MasterSerieses.Add(series);
    AChart.VisibleSeriesOptions.AddUnique(AOption);
    return series;
  }
  // One more series of the slice, of the option's kind, linked to the option.
  static TSSeries* NewSliceSeries(TSSlice& ASlice, TSSeriesOption* AOption) {
    auto* series = new TSSeries(&ASlice, AOption->SeriesKind);
    series->SetSeriesOption(AOption);
    return series;
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
  TSMeasurement* money = new TSMeasurement(f.Datamart.Library.get());
  TSUnitOfMeasurement* euro = new TSUnitOfMeasurement(money);
  TSResponseSheet* Sheet = nullptr;
};

}  // namespace ulmaro::test
