// The start-up installation of the dialogs library.
#include "dialogs/installdialogs.h"

#include "dialogs/alarmoptionform.h"
#include "dialogs/axisforms.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/exportproperties.h"
#include "dialogs/gridcellstyleform.h"
#include "dialogs/legendforms.h"
#include "dialogs/preferencesform.h"
#include "dialogs/reportpropertiesforms.h"
#include "dialogs/seriesformatforms.h"
#include "dialogs/seriesmarkforms.h"
#include "dialogs/seriesstyleforms.h"
#include "dialogs/sheetcolumnforms.h"
#include "dialogs/sheetformatforms.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "dialogs/titlewallforms.h"
#include "dialogs/toexcelform.h"
#include "dialogs/unitofmeasurementform.h"
#include "shell/maincommands.h"

// The chart element frames and the style editors are created by the dialogs that hold
// them; the dialogs that the sheet and chart commands open by class name register here, and
// the export and send windows as the export and send commands' launchers.
void InstallDialogs() {
  InstallAlarmOptionForm();
  InstallAxisForms();
  InstallChartFormatForms();
  InstallChartLookForms();
  InstallExportPropertiesForm();
  InstallGridCellStyleForm();
  InstallLegendForms();
  InstallReportPropertiesForms();
  InstallSeriesFormatForms();
  InstallSeriesMarkForms();
  InstallSeriesStyleForms();
  InstallTitleWallForms();
  InstallSheetColumnForms();
  InstallSheetFormatForms();
  InstallSheetStyleOptionForms();
  InstallToExcelForm();
  InstallUnitOfMeasurementForm();
  // The main window's preferences command.
  SetMainCommandHandler(QStringLiteral("mniPreferences"), [](const TSCommandRow&, bool) { OpenPreferencesForm(); });
}
