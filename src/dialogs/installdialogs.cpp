// The start-up installation of the dialogs library.
#include "dialogs/installdialogs.h"

#include "dialogs/axisforms.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/legendforms.h"
#include "dialogs/sheetcolumnforms.h"
#include "dialogs/sheetformatforms.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "dialogs/seriesmarkforms.h"
#include "dialogs/titlewallforms.h"
#include "dialogs/unitofmeasurementform.h"

// The chart element frames and the style editors are created by the dialogs that hold
// them; the dialogs that the sheet and chart commands open by class name register here.
void InstallDialogs() {
  InstallAxisForms();
  InstallChartFormatForms();
  InstallLegendForms();
  InstallSeriesMarkForms();
  InstallTitleWallForms();
  InstallSheetColumnForms();
  InstallSheetFormatForms();
  InstallSheetStyleOptionForms();
  InstallUnitOfMeasurementForm();
}
