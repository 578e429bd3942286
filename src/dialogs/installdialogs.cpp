// The start-up installation of the dialogs library.
#include "dialogs/installdialogs.h"

#include "dialogs/axisforms.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/exportproperties.h"
#include "dialogs/legendforms.h"
#include "dialogs/seriesmarkforms.h"
#include "dialogs/titlewallforms.h"
#include "dialogs/toexcelform.h"

// The chart element frames and the style editors are created by the dialogs that hold
// them; the dialogs that the sheet and chart commands open by class name register here, and
// the export and send windows as the export and send commands' launchers.
void InstallDialogs() {
  InstallAxisForms();
  InstallChartFormatForms();
  InstallChartLookForms();
  InstallExportPropertiesForm();
  InstallLegendForms();
  InstallSeriesMarkForms();
  InstallTitleWallForms();
  InstallToExcelForm();
}
