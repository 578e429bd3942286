// The fuzz target of the charts a document stores: any bytes, as the plain image of a
// package document, loaded and opened, and the chart of each of its response sheets laid
// out and painted off-screen at a small fixed size, as a sheet view shows it.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzChartDocument(const uint8_t* AData, size_t ASize);
