// The chart services installed while a fuzz target reads documents, and only then: the
// chart library reads the chart records of their sheets (axes, series options, looks), and
// a test program that runs the target goes on as it was.
#pragma once

#include "charts/chartservices.h"
#include "query/sheetservices.h"

class TSChartServicesWhileReading {
 public:
  TSChartServicesWhileReading() : FInstalling(!SheetChartServices()) {
    if (FInstalling) InstallChartServices();
  }
  ~TSChartServicesWhileReading() {
    if (FInstalling) UninstallChartServices();
  }
  TSChartServicesWhileReading(const TSChartServicesWhileReading&) = delete;
  TSChartServicesWhileReading& operator=(const TSChartServicesWhileReading&) = delete;

 private:
  bool FInstalling;
};
