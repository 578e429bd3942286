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
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/sheetobject.h"
#include "query/queryfixture.h"
#include "repository/grant.h"
#include "repository/measure.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// A master series as the chart sees one: a sheet object with its series option.
class TSChartTestSeries : public TSSheetObject {
 public:
  explicit TSChartTestSeries(TSSeriesOption* AOption) : Option(AOption) {}
  TSSheet* GetSheet() const override { return nullptr; }
  TSSheetObjectOption* GetSheetObjectOption() const override { return Option; }
  TSSheetObjectKind SheetObjectKind() const override { return TSSheetObjectKind::sokSeries; }
  TSSeriesOption* Option;
};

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
  TSChartTestSeries* NewMaster(TSChart& AChart, TSSeriesOption* AOption) {
    Masters.push_back(std::make_unique<TSChartTestSeries>(AOption));
    AChart.MasterSerieses.Add(Masters.back().get());
    AChart.VisibleSeriesOptions.AddUnique(AOption);
    return Masters.back().get();
  }

  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSQuery query{&grant};
  TSMeasurement* money = new TSMeasurement(f.Datamart.Library.get());
  TSUnitOfMeasurement* euro = new TSUnitOfMeasurement(money);
  TSResponseSheet* Sheet = nullptr;
  std::vector<std::unique_ptr<TSChartTestSeries>> Masters;
};

}  // namespace ulmaro::test
