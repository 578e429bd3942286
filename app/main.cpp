// The program's entry point: product settings and single instance first (a second start
// hands over to the running instance and ends without a window), then the splash, the
// main window's start-up and the event loop.
#include "data/enginechoice.h"
#include "foundation/product.h"
#include "gui/messagebox.h"
#include "gui/producthost.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "shell/shellapplication.h"
#include "shell/splash.h"

int main(int argc, char* argv[]) {
  TSShellApplication app(argc, argv);
  InstallDataAccess();
  InstallGuiMessageServices();
  TSGuiProductHost host;
  host.OnShowSplash = [] { ShowSplash(); };
  TSProduct product(&host);
  InstallProduct(&product);
  product.Init();
  if (product.LocaleID() == 0) {
    InstallProduct(nullptr);
    return 0;
  }
  // The model's questions about logins, passwords and connection modes get the dialogs.
  SetLoginUI(&ShellLoginUI());
  SetDataAccessUI(&ShellLoginUI());
  SetDemoAdminPassword(product.DemoAdminPassword);
  int result = 0;
  {
    TfrmPellam mainForm;
    host.SetMainForm(&mainForm);
    if (mainForm.Init()) {
      mainForm.Open();
      mainForm.show();
      if (app.TerminationRequested()) mainForm.close();
      if (mainForm.isVisible()) result = app.exec();
    }
    host.SetMainForm(nullptr);
  }
  FreeSplash();
  SetDataAccessUI(nullptr);
  SetLoginUI(nullptr);
  InstallProduct(nullptr);
  return result;
}
