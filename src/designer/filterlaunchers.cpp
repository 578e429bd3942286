// The filter dialogs behind the shell's filter routines.
#include <QApplication>

#include <memory>

#include "designer/filterform.h"
#include "designer/listfilter.h"
#include "designer/scalarfilter.h"
#include "designer/topmodeform.h"
#include "query/listdataengine.h"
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
    auto* engine = dynamic_cast<TSListDataEngine*>(&AListDataEngine);
    if (!engine) return ModalResultCancel;
    // Without a document the compact list serves a search or a pick from a lookup.
    std::unique_ptr<TfrmListFilter> form = AFile ? std::make_unique<TfrmListFilter>(QApplication::activeModalWidget())
                                                 : std::make_unique<TfrmSmallListFilter>(QApplication::activeModalWidget());
    return form->Open(AFile, &AFilter, engine);
  }
};

TSDesignerFilterForms& DesignerFilterForms() {
  static TSDesignerFilterForms forms;
  return forms;
}

}  // namespace

void InstallFilterForms() { SetFilterFormLauncher(&DesignerFilterForms()); }

void UninstallFilterForms() { SetFilterFormLauncher(nullptr); }
