// The chart library's part of the response sheet: making, reading and asking after a
// sheet's chart. Installed once at start-up (and by the tests that need charts).
#pragma once

void InstallChartServices();
void UninstallChartServices();
