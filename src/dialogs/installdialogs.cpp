// The start-up installation of the dialogs library.
#include "dialogs/installdialogs.h"

// The chart element frames and the style editors are created by the dialogs that hold
// them, so nothing is registered yet; the dialogs that the sheet and chart commands open
// by class name register here as they come.
void InstallDialogs() {}
