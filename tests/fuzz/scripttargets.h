// The fuzz target of caption scripts: any bytes, as UTF-8 text after "=", compiled and run
// on a context with objects bound, outside and in check mode. A run must end within its
// budgets, give a caption outside check mode and leave the scripters as it found them.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzScript(const uint8_t* AData, size_t ASize);
// The same over a response sheet with its chart and report: the text is the series' legend
// script, the axis header, the chart title, the report's custom title and the sheet's tab
// caption in turn. Each run must also leave the sheet's script stack with the sheet alone.
int FuzzSheetScript(const uint8_t* AData, size_t ASize);
