// A look at the main window after the bundled demo data warehouse was opened through its
// login: the program's own repository lists the demo, the login dialog is answered with
// what it proposes ("Admin" and the demo password), the demo datamart opens, and the
// window is captured.
// Run: mainwindowshot [--screenshot FILE.png]   (tools/mainwindow-screenshot runs it under Xvfb)
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

#include "data/enginechoice.h"
#include "foundation/product.h"
#include "gui/dialogform.h"
#include "gui/messagebox.h"
#include "query/kernelobjectmodel.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "repository/user.h"
#include "shell/login.h"
#include "shell/pellam.h"

int main(int argc, char* argv[]) {
  // The look never touches the settings of the person running it: its home holds only a
  // link to the demo the build wrote beside the program.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
  qputenv("ULMARO_HOME", home.path().toLocal8Bit());
  const QString demo = QStringLiteral(ULMARO_DEMO_FOLDER);
  if (!QFile::exists(demo + QStringLiteral("/System")) || !QFile::link(demo, home.filePath("Demo"))) {
    std::fprintf(stderr, "mainwindowshot: no demo in %s (build the target demo)\n", qPrintable(demo));
    return 1;
  }
  QApplication app(argc, argv);
  InstallDataAccess();
  InstallKernelObjectModel();
  InstallGuiMessageServices();
  TSProduct product;
  product.InitDefaults();
  InstallProduct(&product);
  SetLoginUI(&ShellLoginUI());
  SetDataAccessUI(&ShellLoginUI());
  SetDemoAdminPassword(product.DemoAdminPassword);
  // The user accepts what the login dialog proposes.
  SetShellDialogScript([](TfrmDialogForm& AForm) {
    if (auto* input = dynamic_cast<TfrmInputForm*>(&AForm)) input->pbOkClick();
  });

  int code = 1;
  {
    TfrmPellam form;
    if (form.Init() && form.Open()) {
      TSDatawarehouse* demoWarehouse = nullptr;
      for (TSDatawarehouse* datawarehouse : form.Datawarehouses())
        if (datawarehouse->IsDemo) demoWarehouse = datawarehouse;
      // The demo opens through its login, as the user would open it.
      if (demoWarehouse && demoWarehouse->Open()) {
        form.SetPrimaryDatawarehouse(demoWarehouse);
        for (int i = 0; i < demoWarehouse->PlaygroundDatamarts.Count(); ++i) {
          auto* datamart = static_cast<TSDatamart*>(demoWarehouse->PlaygroundDatamarts.Item(i));
          if (datamart->IsDemo && datamart->Open()) form.SetPrimaryDatamart(datamart);
        }
        const TSUser* user = demoWarehouse->GetLoginUser();
        std::printf("demo: logged in as %s, datamart %s\n", user ? qPrintable(user->GetCode()) : "nobody",
                    form.PrimaryDatamart() ? qPrintable(form.PrimaryDatamart()->GetCode()) : "none");
        form.setWindowState(Qt::WindowNoState);
        form.resize(960, 640);
        form.show();
        const int shot = app.arguments().indexOf(QStringLiteral("--screenshot"));
        if (shot > 0 && shot + 1 < app.arguments().size()) {
          const QString file = app.arguments().at(shot + 1);
          QTimer::singleShot(500, &form, [&form, file] {
            form.grab().save(file);
            form.close();
          });
        }
        code = app.exec();
      } else {
        std::fprintf(stderr, "mainwindowshot: the demo did not open\n");
      }
    }
  }
  SetShellDialogScript(nullptr);
  SetDataAccessUI(nullptr);
  SetLoginUI(nullptr);
  InstallProduct(nullptr);
  return code;
}
