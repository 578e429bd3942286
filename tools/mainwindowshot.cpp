// A look at the main window after the demo data warehouse was opened through its login:
// the login dialog is answered with the demo's proposal, then the window is captured.
// Run: mainwindowshot [--screenshot FILE.png]   (tools/mainwindow-screenshot runs it under Xvfb)
#include <QApplication>
#include <QDateTime>
#include <QTemporaryDir>
#include <QTimer>

#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "gui/dialogform.h"
#include "gui/messagebox.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/repositoryhelpers.h"
#include "repository/user.h"
#include "repository/userstore.h"
#include "shell/login.h"
#include "shell/pellam.h"
#include "shell/shellmodel.h"

namespace {

// The repository of the look: the demo data warehouse alone.
class TSDemoRepository : public TSShellRepository {
 public:
  explicit TSDemoRepository(TSDatawarehouse* ADemo) : FDemo(ADemo) {}
  bool Open() override { return true; }
  void Close() override {}
  QList<TSDatawarehouse*> Datawarehouses() const override { return {FDemo}; }

 private:
  TSDatawarehouse* FDemo;
};

class TSDemoFactory : public TSShellModelFactory {
 public:
  explicit TSDemoFactory(TSDatawarehouse* ADemo) : FDemo(ADemo) {}
  std::unique_ptr<TSShellRepository> CreateRepository() override { return std::make_unique<TSDemoRepository>(FDemo); }

 private:
  TSDatawarehouse* FDemo;
};

}  // namespace

int main(int argc, char* argv[]) {
  // The look never touches the settings of the person running it.
  QTemporaryDir home;
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
  qputenv("ULMARO_HOME", home.path().toLocal8Bit());
  QApplication app(argc, argv);
  InstallGuiMessageServices();
  TSProduct product;
  product.InitDefaults();
  InstallProduct(&product);

  const QString demoPassword = QStringLiteral("Demo#Admin7");
  TSDatawarehouse demo;
  demo.IsDemo = true;
  demo.SetCode(QStringLiteral("DEMO"));
  demo.SetName(QStringLiteral("Demo"));
  TSLoginCredentials credentials;
  auto store = std::make_unique<TSFileUserStore>(GetUserStorePath(home.path()));
  store->HashCost = MinimumPasswordHashCost();
  store->AddUser(QStringLiteral("Admin"), demoPassword, DateTimeToStamp(FromQDateTime(QDateTime::currentDateTime())));
  store->CompleteFirstAccess(QStringLiteral("Admin"));
  demo.UserManager->UserStore = std::move(store);
  demo.UserManager->Credentials = &credentials;
  auto* admin = new TSUser(demo.UserManager.get());
  admin->SetCode(QStringLiteral("Admin"));
  admin->SetName(QStringLiteral("Amministratore"));
  SetDemoAdminPassword(demoPassword);
  SetLoginUI(&ShellLoginUI());
  // The user accepts what the login dialog proposes.
  SetShellDialogScript([](TfrmDialogForm& AForm) {
    if (auto* input = dynamic_cast<TfrmInputForm*>(&AForm)) input->pbOkClick();
  });

  TSDemoFactory factory(&demo);
  SetShellModelFactory(&factory);
  TfrmPellam form;
  if (!form.Init() || !form.Open()) return 1;
  TSConnection connection;
  const int result = OpenLoginForm(demo, connection, [&](const QString& AUserCode, const QString& APassword,
                                                         TSUser*& AUser) {
    int found = 0;
    TSUser* user = FindLoginUser(demo.UserManager->Users, AUserCode, found);
    if (!user || user->ReadPasswordFromStore() != 0 || !user->VerifyPassword(APassword)) return 16;
    AUser = user;
    return 0;
  });
  if (result != TSModalResult::mrOk) return 1;
  demo.States.Include(TSObjectState::osOpened);
  form.SetPrimaryDatawarehouse(&demo);
  form.setWindowState(Qt::WindowNoState);
  form.resize(960, 640);
  form.show();

  const int shot = app.arguments().indexOf(QStringLiteral("--screenshot"));
  if (shot > 0 && shot + 1 < app.arguments().size()) {
    const QString file = app.arguments().at(shot + 1);
    QTimer::singleShot(500, [&form, file] {
      form.grab().save(file);
      form.close();
    });
  }
  const int code = app.exec();
  SetShellModelFactory(nullptr);
  SetLoginUI(nullptr);
  InstallProduct(nullptr);
  return code;
}
