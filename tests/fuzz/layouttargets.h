// The fuzz target of stored settings used as the program uses them: a first byte chooses a
// record (a chart's format, layout or look, its report, a sheet's format, look or report,
// its export preferences, a member of the user preferences in the settings store, a work
// area); the rest puts extreme numbers into the fields of the record's stored form, which
// the record's own reader reads back; then the chart is laid out and painted, the report
// paginated and drawn, the picture written or the window bounds applied.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzLayouts(const uint8_t* AData, size_t ASize);
