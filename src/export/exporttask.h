// The export task: the sheet's export prefs choose the kind, whose exporter runs. Each
// exporter installs itself for its kinds when the program starts.
#pragma once

#include "formats/formattypes.h"
#include "query/task.h"

class TSExportPrefs;

// An exporter: writes what the inputs name as a file of the kind, with the prefs given
// (always the sheet's); true when the file was written. It reports its own failures.
using TSExportFunction = bool (*)(TSTaskInputs& AInputs, TSExportKind AKind, TSExportPrefs& APrefs);
void SetExportFunction(TSExportKind AKind, TSExportFunction AFunction);

// The task of tkExport: false without a sheet, for a kind without exporter, or when the
// exporter fails.
bool ExportTask(TSTaskInputs& AInputs);
