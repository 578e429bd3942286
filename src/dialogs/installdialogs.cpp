// The start-up installation of the dialogs library.
#include "dialogs/installdialogs.h"

#include "dialogs/alarmoptionform.h"
#include "dialogs/axisforms.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/gridcellstyleform.h"
#include "dialogs/legendforms.h"
#include "dialogs/seriesmarkforms.h"
#include "dialogs/titlewallforms.h"

// The chart element frames and the style editors are created by the dialogs that hold
// them; the dialogs that the sheet and chart commands open by class name register here.
void InstallDialogs() {
  InstallAlarmOptionForm();
  InstallAxisForms();
  InstallChartFormatForms();
  InstallGridCellStyleForm();
  InstallLegendForms();
  InstallSeriesMarkForms();
  InstallTitleWallForms();
}
