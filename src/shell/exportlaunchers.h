// The export and send dialogs of a sheet, which the dialogs library installs at start-up.
// The routines check the document's export permission first; until a dialog is installed
// they show 9950 with its caption and answer Cancel. Each runs within a wait level and
// answers the dialog's modal result (1: the export or the send ran).
#pragma once

#include <functional>

class TSCustomFormFile;
class TSReport;
class TSSheet;
class TSTeeChart;

// The export properties dialog of a sheet of the document; ATeeChart is the chart shown,
// or nullptr. AReport is the report the window showing the sheet prints, for a sheet that
// keeps none of its own (a list sheet's, which its filter dialog holds); without it such a
// sheet's report is not offered.
using TSExportPropertiesLauncher =
    std::function<int(TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart* ATeeChart, TSReport* AReport)>;
void SetExportPropertiesLauncher(TSExportPropertiesLauncher ALauncher);
int OpenExportPropertiesForm(TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart* ATeeChart,
                             TSReport* AReport = nullptr);

// The send-to-spreadsheet window of a sheet of the document.
using TSSendToSpreadsheetLauncher = std::function<int(TSCustomFormFile* AFile, TSSheet& ASheet)>;
void SetSendToSpreadsheetLauncher(TSSendToSpreadsheetLauncher ALauncher);
int OpenSendToSpreadsheetForm(TSCustomFormFile* AFile, TSSheet& ASheet);

// Whether the document lets its sheets be exported or sent; otherwise message 9962. A
// sheet without a document (a lookup list) may always be.
bool CheckExportPermission(const TSCustomFormFile* AFile);
