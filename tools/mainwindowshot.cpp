// A look at what a new user sees first: the program starts as it does for a user who never
// ran it (no settings, the bundled demo data warehouse beside it), shows its splash, asks
// for the demo's login, which is answered with what it proposes ("Admin" and the demo
// password), and shows its main window where a first start puts it. The screen is captured
// at each of the three steps, then with the connection list and each tab of the preferences
// open over the main window, with the explorer on the demo, with the package creation,
// document properties and about windows over a query of the demo, with the SQL trace
// window over a query of several unions, and with a query of the demo in its window: on its
// design page, under the veil while it runs, and on its view page.
// Run: mainwindowshot [--screenshot FILE.png]   (tools/mainwindow-screenshot runs it under Xvfb)
// With FILE.png it writes FILE-splash.png, FILE-login.png, FILE.png, FILE-connections.png,
// FILE-preferences-1.png to FILE-preferences-7.png, FILE-explorer.png,
// FILE-explorer-templates.png, FILE-package.png, FILE-properties.png, FILE-about.png,
// FILE-trace-trees.png, FILE-trace.png, FILE-query-design.png, FILE-query-veil.png and
// FILE-query-view.png.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>

#include "data/dataengine.h"
#include "data/enginechoice.h"
#include "designer/pageframehost.h"
#include "designer/sqltrace.h"
#include "dialogs/preferencesform.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/dialogform.h"
#include "gui/messagebox.h"
#include "gui/producthost.h"
#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/repository.h"
#include "repository/user.h"
#include "scripting/scripter.h"
#include "shell/about.h"
#include "shell/customform.h"
#include "shell/connectionforms.h"
#include "shell/customformfileproperties.h"
#include "shell/explorer.h"
#include "shell/login.h"
#include "shell/packageproperties.h"
#include "shell/pellam.h"
#include "shell/splash.h"

namespace {

// The start of the program itself, without the channel to a running instance.
class TSShotProductHost : public TSGuiProductHost {
 public:
  bool HandOverToRunningInstance() override { return false; }
  bool HasCommandLineParameters() const override { return false; }
  void ShowSplash() override { ::ShowSplash(); }
};

// Lets the windows paint, then captures the whole screen into AFile (nothing without one).
void CaptureScreen(const QString& AFile) {
  if (AFile.isEmpty()) return;
  QEventLoop loop;
  QTimer::singleShot(300, &loop, &QEventLoop::quit);
  loop.exec();
  QGuiApplication::primaryScreen()->grabWindow(0).save(AFile);
  std::printf("%s\n", qPrintable(AFile));
}

// FILE.png with a suffix before its extension: FILE-splash.png.
QString StepFile(const QString& AFile, const char* AStep) {
  if (AFile.isEmpty()) return {};
  const QFileInfo info(AFile);
  return info.dir().filePath(info.completeBaseName() + u'-' + QLatin1String(AStep) + u'.' + info.suffix());
}

// The connection list and every tab of the preferences as the main window opens them,
// each closed again without a change.
void CaptureSettingsWindows(TfrmPellam& AForm, const QString& AFile) {
  TfrmConnections connections(&AForm);
  connections.LinkRepository(AForm.Repository());
  connections.show();
  CaptureScreen(StepFile(AFile, "connections"));
  connections.pbCancel->click();
  TfrmPreferences preferences(&AForm);
  preferences.LinkPrefs(AForm.UserPrefs());
  preferences.show();
  for (int i = 0; i < preferences.pcPreferences->count(); ++i) {
    preferences.pcPreferences->setCurrentIndex(i);
    const QByteArray step = "preferences-" + QByteArray::number(i + 1);
    CaptureScreen(StepFile(AFile, step.constData()));
  }
  preferences.pbCancel->click();
}

// The package creation and document properties windows on a new query of the demo's sales
// template, and the about window, each captured as it opens and closed without a change.
void CaptureDocumentWindows(TSDatamart* ADatamart, const QString& AFile) {
  auto* tpl = ADatamart ? static_cast<TSKernelObject*>(ADatamart->Presentation->Templates.FindByCode(
                              QStringLiteral("VENDITE_REGIONE")))
                        : nullptr;
  TSQueryFile query;
  if (!tpl || !query.LoadFromKernelObject(tpl)) return;
  const char* step = nullptr;
  SetDialogFormScript([&](TfrmDialogForm&) { CaptureScreen(StepFile(AFile, step)); });
  step = "package";
  OpenPackagePropertiesForm(query);
  step = "properties";
  OpenFilePropertiesForm(query);
  step = "about";
  OpenAboutForm();
  SetDialogFormScript(nullptr);
}

// The trace window as the data engine opens it before the query runs: first the table
// trees of the unions, then their SQL; the query is cancelled at the SQL, so nothing runs.
class TfrmShotTrace : public TfrmTrace {
 public:
  QString File;

 protected:
  int RunModalLoop() override {
    resize(1000, 640);
    show();
    CaptureScreen(StepFile(File, ShowTrees() ? "trace-trees" : "trace"));
    if (!ShowTrees()) return TSModalResult::mrCancel;
    pbOkClick();
    return result();
  }
};

// Sales and budget by region, 2011 against 2010: each fact and each scenery its own union.
void CaptureTraceWindow(TSDatamart* ADatamart, const QString& AFile) {
  auto* tpl = ADatamart ? static_cast<TSTemplate*>(ADatamart->Presentation->Templates.FindByCode(
                              QStringLiteral("VENDITE_REGIONE")))
                        : nullptr;
  if (!tpl) return;
  TSQuery query(ADatamart->PlayGroundGrant);
  query.KernelObject = tpl;
  if (!query.Open()) return;
  TSRequest& r = *query.Request;
  TSLibrary& library = *ADatamart->Library;
  r.LevelEntities.Add(library.Dimensions.FindByCode(QStringLiteral("REGIONE")));
  for (const char* code : {"IMPORTO", "IMPORTO_BUDGET"})
    r.QuantityEntities.Add(library.Measures.FindByCode(QString::fromLatin1(code)));
  const auto period = [&library](const char* ACode) {
    return static_cast<TSPeriod*>(library.Periods.FindByCode(QString::fromLatin1(ACode)));
  };
  r.SetScalePeriod(period("GIORNO"));
  r.IntervalPeriod = period("MESE");
  r.IntervalCount = 1;
  r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
  r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
  if (TSScenery* secondary = r.SecondaryScenery())
    secondary->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 12, 31) + 0.99999, true);
  query.Response->CheckHasResponseSheets();
  if (!r.Check(false)) return;
  TfrmShotTrace trace;
  trace.File = AFile;
  SetDataEngineTrace(&trace);
  TracedDataEngineKinds() = {TSDataEngineKind::dekShot};
  query.Execute();
  TracedDataEngineKinds() = {};
  SetDataEngineTrace(nullptr);
  query.Close();
}

// The program's messages while the query's pages are captured: a message is printed and
// answered with its first button (no one is there to close it), and the screen is captured
// when the query starts to run (status 6510), the design page under its veil then.
class TSShotRunMessages : public TSMessageUI {
 public:
  TSShotRunMessages(TSMessageUI* AMessages, std::function<void()> AOnRun)
      : FMessages(AMessages), FOnRun(std::move(AOnRun)) {
    SetMessageUI(this);
  }
  ~TSShotRunMessages() override { SetMessageUI(FMessages); }
  TSMsgBoxResult ShowDialog(const TSMsgBoxRequest& ARequest) override {
    std::printf("message: %s\n", qPrintable(SplitMessageMarkup(ARequest.Text).Text));
    TSMsgBoxResult result;
    if (!ARequest.Buttons.isEmpty()) result.Answer = ARequest.Buttons.constFirst().Answer;
    return result;
  }
  void SetStatusText(const QString& AText) override {
    if (FMessages) FMessages->SetStatusText(AText);
    if (AText != GetEventMessage(6510) || !FOnRun) return;
    // Once: the first run's veil is the one to see.
    const std::function<void()> onRun = std::move(FOnRun);
    FOnRun = nullptr;
    onRun();
  }
  void SetClipboardText(const QString& AText) override {
    if (FMessages) FMessages->SetClipboardText(AText);
  }
  void Beep() override {
    if (FMessages) FMessages->Beep();
  }
  void MessagesQueued() override {
    if (FMessages) FMessages->MessagesQueued();
  }

 private:
  TSMessageUI* FMessages;
  std::function<void()> FOnRun;
};

// A query of the demo's sales template saved in AFolder (regions and provinces by amount, 2011
// against 2010) and opened in its window as a user opens the file: captured on its design
// page, under the veil while the view page's run goes on, and on its view page; the window
// closes again without saving.
void CaptureQueryPages(TfrmPellam& AForm, const QString& AFolder, const QString& AFile) {
  TSDatamart* datamart = AForm.PrimaryDatamart();
  auto* tpl = datamart ? static_cast<TSKernelObject*>(datamart->Presentation->Templates.FindByCode(
                             QStringLiteral("VENDITE_REGIONE")))
                       : nullptr;
  const QString path = QDir(AFolder).filePath(QStringLiteral("regioni.sqry"));
  {
    TSQueryFile query;
    if (!tpl || !query.LoadFromKernelObject(tpl)) return;
    TSRequest& r = *query.GetQuery()->Request;
    TSLibrary& library = *datamart->Library;
    // The provinces are offered in the extended mode; the template's own levels and measure
    // give way to the look's.
    r.Options.Include(TSRequestOption::roExtendedMode);
    r.LevelEntities.Clear();
    r.QuantityEntities.Clear();
    for (const char* code : {"REGIONE", "PROVINCIA"})
      r.LevelEntities.Add(library.Dimensions.FindByCode(QString::fromLatin1(code)));
    r.QuantityEntities.Add(library.Measures.FindByCode(QStringLiteral("IMPORTO")));
    r.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
    r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmLastYear, nullptr);
    if (!query.SaveToFile(path)) return;
    query.UnlockFile();
  }
  TSShotRunMessages messages(MessageUI(), [&AFile] { CaptureScreen(StepFile(AFile, "query-veil")); });
  TfrmCustom* window = AForm.CreateCustomFormFromFile(path, false, {}, Qt::WindowMaximized, TSPageMode::pmDesign);
  if (!window) return;
  CaptureScreen(StepFile(AFile, "query-design"));
  AForm.UpdateBar();
  if (QAction* view = AForm.Command(QStringLiteral("mniViewPage")); view && view->isEnabled()) view->trigger();
  CaptureScreen(StepFile(AFile, "query-view"));
  if (TSCustomFormDocument* document = window->CustomFormFile()) document->SetModified(false);
  window->close();
}

// The explorer as the explore command shows it on the demo (FILE-explorer.png), then with
// the templates of its datamart (FILE-explorer-templates.png); closed without a choice.
void CaptureExplorer(TfrmExplorer& AExplorer, const QString& AFile) {
  AExplorer.resize(900, 560);
  CaptureScreen(StepFile(AFile, "explorer"));
  TSVirtualTree* tree = AExplorer.vtvRepository;
  for (const auto& warehouse : tree->RootNode()->Children)
    for (const auto& datamart : warehouse->Children)
      if (TSVirtualNode* templates = AExplorer.FindGroupNode(
              dynamic_cast<TSDatamart*>(TfrmExplorer::NodeRecord(datamart.get())->Data), TSRepositoryObjectKind::rokTemplate)) {
        AExplorer.FocusNode(tree, templates);
        if (AExplorer.vtvTemplates->RootNode()->ChildCount() > 0)
          AExplorer.FocusNode(AExplorer.vtvTemplates, AExplorer.vtvTemplates->RootNode()->Child(0));
        CaptureScreen(StepFile(AFile, "explorer-templates"));
      }
  AExplorer.pbCancel->click();
}

}  // namespace

int main(int argc, char* argv[]) {
  // The look never touches the settings of the person running it: its home holds only a
  // link to the demo the build wrote beside the program.
  QTemporaryDir home;
  qputenv("HOME", home.filePath("home").toLocal8Bit());
  qputenv("XDG_CONFIG_HOME", home.filePath("config").toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", home.filePath("runtime").toLocal8Bit());
  qputenv("ULMARO_HOME", home.path().toLocal8Bit());
  for (const char* folder : {"home", "config", "runtime"}) QDir().mkpath(home.filePath(folder));
  QFile::setPermissions(home.filePath("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  const QString demo = QStringLiteral(ULMARO_DEMO_FOLDER);
  if (!QFile::exists(demo + QStringLiteral("/System")) || !QFile::link(demo, home.filePath("Demo"))) {
    std::fprintf(stderr, "mainwindowshot: no demo in %s (build the target demo)\n", qPrintable(demo));
    return 1;
  }
  QApplication app(argc, argv);
  const int shot = app.arguments().indexOf(QStringLiteral("--screenshot"));
  const QString file = shot > 0 && shot + 1 < app.arguments().size() ? app.arguments().at(shot + 1) : QString();
  InstallDataAccess();
  InstallDisplays();
  InstallKernelObjectModel();
  InstallScripting();
  // Query documents open in their own windows, with their design and view pages.
  InstallDesigner();
  InstallGuiMessageServices();
  TSShotProductHost host;
  TSProduct product(&host);
  InstallProduct(&product);
  product.Init();
  CaptureScreen(StepFile(file, "splash"));
  SetLoginUI(&ShellLoginUI());
  SetDataAccessUI(&ShellLoginUI());
  SetDemoAdminPassword(product.DemoAdminPassword);
  // The user looks at the login, then accepts what it proposes.
  SetShellDialogScript([&file](TfrmDialogForm& AForm) {
    if (dynamic_cast<TfrmLogin*>(&AForm)) CaptureScreen(StepFile(file, "login"));
    if (auto* explorer = dynamic_cast<TfrmExplorer*>(&AForm)) return CaptureExplorer(*explorer, file);
    if (auto* input = dynamic_cast<TfrmInputForm*>(&AForm)) input->pbOkClick();
  });

  int code = 1;
  {
    TfrmPellam form;
    host.SetMainForm(&form);
    // Opening the repository opens its only data warehouse, the demo, through its login.
    if (form.Init() && form.Open()) {
      TSDatawarehouse* demoWarehouse = form.PrimaryDatawarehouse();
      const TSUser* user = demoWarehouse ? demoWarehouse->GetLoginUser() : nullptr;
      std::printf("demo: logged in as %s, datamart %s\n", user ? qPrintable(user->GetCode()) : "nobody",
                  form.PrimaryDatamart() ? qPrintable(form.PrimaryDatamart()->GetCode()) : "none");
      form.show();
      QTimer::singleShot(0, &form, [&form, &file, &home] {
        CaptureScreen(file);
        std::printf("main window: %d,%d %dx%d%s\n", form.geometry().x(), form.geometry().y(), form.width(),
                    form.height(), form.isMaximized() ? " (maximised)" : "");
        CaptureSettingsWindows(form, file);
        form.ExplorerOpen();
        CaptureDocumentWindows(form.PrimaryDatamart(), file);
        CaptureTraceWindow(form.PrimaryDatamart(), file);
        CaptureQueryPages(form, home.filePath("home"), file);
        form.close();
      });
      code = app.exec();
    }
    host.SetMainForm(nullptr);
  }
  FreeSplash();
  UninstallDesigner();
  SetShellDialogScript(nullptr);
  SetDataAccessUI(nullptr);
  SetLoginUI(nullptr);
  InstallProduct(nullptr);
  return code;
}
