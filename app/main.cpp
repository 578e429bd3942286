// The program's entry point: product settings and single instance first (a second start
// hands its documents over to the running instance and ends without a window), then the
// splash, the main window's start-up and the event loop.
#include "programservices.h"

#include "foundation/product.h"
#include "gui/producthost.h"
#include "platform/account.h"
#include "shell/ddehandler.h"
#include "shell/login.h"
#include "shell/objectrefinput.h"
#include "shell/pellam.h"
#include "shell/shellapplication.h"
#include "shell/splash.h"

int main(int argc, char* argv[]) {
  // Settings and documents go below the account's home, also when HOME came empty.
  ulmaro::platform::SettleHomeFolder();
  TSShellApplication app(argc, argv);
  InstallProgramServices();
  TSGuiProductHost host;
  host.OnShowSplash = [] { ShowSplash(); };
  // Documents that a second start hands over open when the main window is idle.
  host.OnExecute = [](const QString& AText) { DDEHandler().Execute(AText); };
  // XML open requests other programs hand over go to the main window, once there is one.
  host.OnCopyData = [](int AKind, const QString& AText) {
    TfrmPellam* form = PellamForm();
    return form ? form->CopyDataRequest(AKind, AText) : -1;
  };
  TSProduct product(&host);
  InstallProduct(&product);
  product.Init();
  if (product.LocaleID() == 0) {
    InstallProduct(nullptr);
    return 0;
  }
  // The documents named on this start's own command line open the same way, once the
  // main window is idle; the only data warehouse then does not open by itself.
  for (const QString& command : TSGuiProductHost::CommandLineOpenCommands()) DDEHandler().Execute(command);
  // The model's questions about logins, passwords and connection modes get the dialogs.
  SetLoginUI(&ShellLoginUI());
  SetDataAccessUI(&ShellLoginUI());
  // Files naming a data warehouse, datamart or other object that is gone, and documents
  // opened with Alt or saved to ask, let the user choose the object.
  InstallObjectRefInput();
  SetDemoAdminPassword(product.DemoAdminPassword);
  int result = 0;
  {
    TfrmPellam mainForm;
    host.SetMainForm(&mainForm);
    if (mainForm.Init()) {
      mainForm.Open();
      // Asked to end during the start-up (its dialogs were cancelled): no window, no loop.
      if (app.TerminationRequested()) {
        mainForm.close();
      } else {
        mainForm.show();
        if (mainForm.isVisible()) result = app.exec();
      }
    }
    host.SetMainForm(nullptr);
  }
  FreeSplash();
  SetObjectRefInput(nullptr);
  SetDataAccessUI(nullptr);
  SetLoginUI(nullptr);
  InstallProduct(nullptr);
  return result;
}
