// The filter dialogs behind the shell's filter routines.
#include <QApplication>

#include "designer/filterform.h"
#include "designer/scalarfilter.h"
#include "designer/topmodeform.h"
#include "foundation/messages.h"
#include "shell/formlaunchers.h"

namespace {

// The dialog that asks for the filter: the top-mode dialog offers only two comparisons.
bool FilterLauncherCalledFromTopMode() {
  for (QWidget* caller : {QApplication::activeModalWidget(), QApplication::activeWindow()})
    if (qobject_cast<TfrmTopMode*>(caller)) return true;
  return false;
}

class TSDesignerFilterForms : public TSFilterFormLauncher {
 public:
  int OpenScalarFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSRequest* ARequest) override {
    const bool fromTopMode = FilterLauncherCalledFromTopMode();
    TfrmScalarFilter form(QApplication::activeModalWidget());
    return form.Open(AFile, &AFilter, ARequest, fromTopMode);
  }
  int OpenListFilter(TSCustomFormFile* AFile, TSFilter& AFilter, TSDataEngine& AListDataEngine) override {
    Q_UNUSED(AFile);
    Q_UNUSED(AFilter);
    Q_UNUSED(AListDataEngine);
    // The list dialog stands on the list-sheet search frame, which this build lacks.
    ShowEventMessage(WindowNotInBuildEventId, {QStringLiteral("Filtro su elenco")}, false);
    return ModalResultCancel;
  }
};

TSDesignerFilterForms& DesignerFilterForms() {
  static TSDesignerFilterForms forms;
  return forms;
}

}  // namespace

void InstallFilterForms() { SetFilterFormLauncher(&DesignerFilterForms()); }

void UninstallFilterForms() { SetFilterFormLauncher(nullptr); }
