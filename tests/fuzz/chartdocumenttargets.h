// The fuzz target of the charts a document stores: any bytes, as the plain image of a
// package document, loaded and opened, and the chart of each of its response sheets laid
// out and painted off-screen at a small fixed size, as a sheet view shows it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

class TSResponseSheet;
class TSTeeChart;

int FuzzChartDocument(const uint8_t* AData, size_t ASize);

// The sheet's stored chart, charted as a sheet view first shows it (displays linked, levels
// on their first rows, the series built, the control prepared for the bottom level) on a
// small control, which AUse then draws; the chart is closed again afterwards.
void ChartSheetChart(TSResponseSheet& ASheet, const std::function<void(TSTeeChart&)>& AUse);
// The same, drawn on a small image.
void DrawSheetChart(TSResponseSheet& ASheet);
