// The main window's commands on a real query document of the demo (VENDITE_REGIONE, REGIONE
// by IMPORTO in 2011) in the main window: the states of a table of commands on the design
// page and the view page in browse and in edit mode; the shell's table of states checked
// again on real documents (a pie chart, a vertical chart, a document the sales user opens
// without the rights to save, print or export it); and the commands reaching the query's
// frames (trace, sheet format, sheet mode, filters, guide); the print command sending the
// sheet to a queue of the private print server.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QMdiArea>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QSvgRenderer>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "designer/mainwindowcommands.h"
#include "designer/queryform.h"
#include "export/packageassembly.h"
#include "query/package.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/scriptform.h"
#include "gui/buttonedit.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "charts/chart.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "data/dataengine.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "formats/formats.h"
#include "formats/sheetoptions.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "repository/user.h"
#include "formats/customformfile.h"
#include "query/queryfile.h"
#include "support/testenv.h"
#include "shell/exportlaunchers.h"
#include "shell/customform.h"
#include "shell/guide.h"
#include "shell/maincommands.h"
#include "shell/pellam.h"
#include "export/reporttasks.h"
#include "formats/printerdevice.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "printing/sheetreportservices.h"
#include "shell/printpropertiesform.h"
#include "shell/printpropertiesframe.h"
#include "shell/taskform.h"
#include "support/printqueues.h"
#include "support/referenceimage.h"
#include "querywindowfixture.h"

using namespace ulmaro::test;

namespace {

// A main window showing the fixture's query window as its current document.
std::unique_ptr<TfrmPellam> ShowInMainWindow(TSQueryWindowFixture& AFixture) {
  auto main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  if (!main->Init()) return nullptr;
  main->ShowCustomForm(AFixture.Window, false, {}, Qt::WindowNoState);
  main->show();
  main->mdiArea->setActiveSubWindow(AFixture.Window);
  return main;
}

// The rows of a context of the shell's table of command states: name, enabled, checked, shown.
QList<QStringList> TableRows(const QString& AContext) {
  QList<QStringList> rows;
  QFile file(TestDataPath(QStringLiteral("shell/command_states.txt")));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return rows;
  while (!file.atEnd()) {
    const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(u'\t');
    if (fields.size() == 5 && fields[0] == AContext) rows << fields.mid(1);
  }
  return rows;
}

// The rows of the table's context that the main window's states do not give; without
// ACompareChecked the check marks, which a real document's own options decide, are left out.
QStringList Mismatches(TfrmPellam& AMain, const QString& AContext, bool ACompareChecked = true) {
  AMain.UpdateBar();
  QStringList wrong;
  const auto bit = [](bool AValue) { return AValue ? QStringLiteral("1") : QStringLiteral("0"); };
  for (const QStringList& row : TableRows(AContext)) {
    const TSCommandState state = AMain.CommandStates().value(row[0]);
    const QStringList got{row[0], bit(state.Enabled), ACompareChecked ? bit(state.Checked) : row[2],
                          bit(state.ShownInMenus)};
    if (got != row) wrong << row.join(u' ') + QStringLiteral(" but ") + got.mid(1).join(u' ');
  }
  return wrong;
}

class MainWindowOnAQuery : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    Main = ShowInMainWindow(F);
    ASSERT_TRUE(Main);
    ASSERT_EQ(Main->CurrentCustomForm(), F.Window);
  }
  void TearDown() override {
    // The window goes before the main window that lists it.
    delete std::exchange(F.Window, nullptr);
    Main.reset();
    TracedDataEngineKinds().Clear();
  }
  TSCommandState State(const char* AName) {
    return Main->CommandStates().value(QLatin1String(AName));
  }
  // The command's row of states: enabled, checked, shown in menus.
  std::tuple<bool, bool, bool> Row(const char* AName) {
    const TSCommandState state = State(AName);
    return {state.Enabled, state.Checked, state.ShownInMenus};
  }
  void Choose(const char* AName) {
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_TRUE(action->isEnabled()) << AName;
    action->trigger();
  }
  // A chart of AKind on the sheet shown, as the chart kind dialog that "Crea" opens makes it.
  void MakeChart(TSChartKind AKind) {
    TSResponseSheetFrame* frame = CurrentResponseSheetFrame();
    ASSERT_NE(frame, nullptr);
    Main->UpdateBar();
    ASSERT_TRUE(State("mniChartNew").Enabled);
    frame->PrepareChart(AKind);
    frame->UpdateView();
    Main->UpdateBar();
    ASSERT_TRUE(State("mniChartDelete").Enabled);
  }
  void ToViewPage() {
    Choose("mniViewPage");
    ASSERT_EQ(F.Frame().PageMode(), TSPageMode::pmView) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
    Main->UpdateBar();
  }

  TSQueryWindowFixture F;
  std::unique_ptr<TfrmPellam> Main;
};

struct Expected {
  const char* Name;
  bool Enabled;
  bool Checked;
  bool Menus;
};

void ExpectRows(MainWindowOnAQuery& ATest, std::initializer_list<Expected> ARows,
                const std::function<std::tuple<bool, bool, bool>(const char*)>& ARow) {
  for (const Expected& e : ARows) EXPECT_EQ(ARow(e.Name), std::make_tuple(e.Enabled, e.Checked, e.Menus)) << e.Name;
  (void)ATest;
}

// The main window on a query's design page, as wide as the test screen lets it be: its menus,
// its toolbars with their icons, the document's tab and the status bar, as the reference
// shows them.
TEST_F(MainWindowOnAQuery, TheWindowWithItsToolbarsLooksAsItsReference) {
  Main->UpdateBar();
  QCoreApplication::processEvents();
  ExpectLooksLike(Main->grab().toImage().convertToFormat(QImage::Format_RGB32),
                  QStringLiteral("designer/mainwindow-toolbars"));
}

TEST_F(MainWindowOnAQuery, TheDesignPageEnablesTheRequestCommands) {
  Main->UpdateBar();
  EXPECT_EQ(CurrentQueryFrame(), &F.Frame());
  EXPECT_EQ(CurrentRequestFrame(), F.Frame().RequestFrame);
  EXPECT_EQ(CurrentResponseFrame(), nullptr);
  EXPECT_EQ(CurrentResponseSheet(), nullptr);
  ExpectRows(*this,
             {{"mniDesignPage", false, true, true},
              {"mniViewPage", true, false, true},
              {"mniBrowseMode", false, false, true},
              {"mniEditMode", false, false, true},
              {"mniRefreshViewFrame", false, false, true},
              {"mniRequest", true, false, true},
              {"mniScenery", true, false, true},
              {"mniFreeMode", true, false, true},
              {"mniFiltersDelete", false, false, true},
              {"mniResponse", false, false, true},
              {"mniSheetNew", false, false, true},
              {"mniSheetLook", false, false, false},
              {"mniChart", false, false, true},
              {"mniPrintoutPrint", false, false, true},
              {"mniTrace", true, false, true},
              {"mniTraceShot", true, false, true},
              {"mniFileSaveAs", true, false, true},
              {"mniFileSave", false, false, true},
              {"mniPackageNew", false, false, true},
              {"mniReversePackage", false, false, false},
              {"mniShowGuide", true, false, true}},
             [this](const char* AName) { return Row(AName); });
  // Nothing selected in the trees: the guide shows the query's template.
  EXPECT_EQ(CurrentGuideObject(), static_cast<TSGuideObject*>(F.Frame().Query()->KernelObject));
}

TEST_F(MainWindowOnAQuery, TheViewPageEnablesTheSheetCommandsByEditMode) {
  ToViewPage();
  EXPECT_EQ(CurrentResponseFrame(), F.Frame().ResponseFrame);
  EXPECT_EQ(CurrentRequestFrame(), nullptr);
  ASSERT_NE(CurrentResponseSheet(), nullptr);
  const auto row = [this](const char* AName) { return Row(AName); };
  ExpectRows(*this,
             {{"mniDesignPage", true, false, true},
              {"mniViewPage", false, true, true},
              {"mniBrowseMode", false, true, true},
              {"mniEditMode", true, false, true},
              // The main window here works with no data warehouse of its own: nothing to
              // refresh from.
              {"mniRefreshViewFrame", false, false, true},
              {"mniRequest", false, false, true},
              {"mniResponse", true, false, true},
              {"mniSheetNew", true, false, true},
              {"mniMarkMode", true, false, true},
              {"mniMarkClear", false, false, true},
              {"mniSheetLook", false, false, false},
              {"mniSheetFormat", false, false, false},
              {"mniSheetShowTotals", false, true, true},
              {"mniChart", true, false, true},
              {"mniChartNew", true, false, true},
              {"mniChartDelete", false, false, true},
              {"mniChartReportPrint", false, false, true},
              {"mniPrintoutProperties", true, false, true},
              {"mniPrintoutPreview", true, false, true},
              {"mniPrintoutPrint", true, false, true},
              {"mniExport", true, false, true},
              {"mniPackageNew", true, false, true},
              {"mniShowGuide", true, false, true}},
             row);
  Choose("mniEditMode");
  EXPECT_TRUE(F.Frame().ResponseFrame->EditMode());
  ExpectRows(*this,
             {{"mniBrowseMode", true, false, true},
              {"mniEditMode", false, true, true},
              {"mniSheetLook", true, false, true},
              {"mniSheetFormat", true, false, true},
              {"mniSheetShowTotals", true, true, true},
              {"mniChartLook", false, false, false}},
             row);
  Choose("mniBrowseMode");
  EXPECT_FALSE(F.Frame().ResponseFrame->EditMode());
  EXPECT_FALSE(State("mniSheetLook").ShownInMenus);
}

TEST_F(MainWindowOnAQuery, CommandsReachTheQuerysFrames) {
  Main->UpdateBar();
  // The trace menu switches the kinds the data engines show their SQL for.
  Choose("mniTraceShot");
  EXPECT_TRUE(TracedDataEngineKinds().Contains(TSDataEngineKind::dekShot));
  EXPECT_TRUE(State("mniTraceShot").Checked);
  Choose("mniTraceShot");
  EXPECT_FALSE(TracedDataEngineKinds().Contains(TSDataEngineKind::dekShot));
  // Free mode goes into the request.
  Choose("mniFreeMode");
  EXPECT_TRUE(F.Frame().Query()->Request->Options.Contains(TSRequestOption::roFreeMode));
  EXPECT_TRUE(State("mniFreeMode").Checked);
  Choose("mniFreeMode");
  EXPECT_FALSE(F.Frame().Query()->Request->Options.Contains(TSRequestOption::roFreeMode));
  ToViewPage();
  Choose("mniEditMode");
  TSResponseSheet* sheet = CurrentResponseSheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(sheet->SheetFormat, nullptr);
  const bool totals = sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowTotals);
  Choose("mniSheetShowTotals");
  EXPECT_NE(sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowTotals), totals);
  EXPECT_NE(State("mniSheetShowTotals").Checked, totals);
  Choose("mniMarkMode");
  EXPECT_TRUE(sheet->SheetModes.Contains(TSSheetMode::smMark));
  EXPECT_TRUE(State("mniMarkMode").Checked);
}

// The table's chart contexts on the real sheet: a pie chart made from the menu in edit mode,
// then the same chart turned vertical with a uniform axis scale.
TEST_F(MainWindowOnAQuery, ARealPieAndAVerticalChartGiveTheTablesChartStates) {
  ToViewPage();
  Choose("mniEditMode");
  MakeChart(TSChartKind::ckVertical);
  Choose("mniChartPies");
  ASSERT_FALSE(TableRows(QStringLiteral("pies")).isEmpty());
  // A new chart's own layout and title options decide its check marks.
  EXPECT_EQ(Mismatches(*Main, QStringLiteral("pies"), false).join(u'|').toStdString(), "");
  Choose("mniChartVertical");
  if (!State("mniChartUniformAxisScale").Checked) Choose("mniChartUniformAxisScale");
  EXPECT_EQ(Mismatches(*Main, QStringLiteral("axes"), false).join(u'|').toStdString(), "");
  EXPECT_TRUE(State("mniChartVertical").Checked);
  EXPECT_TRUE(State("mniChartUniformAxisScale").Checked);
}

// A package that the package assembly made of the query, in its window on the view page:
// the table's package context (deriving a query offered, no new package, nothing to save).
TEST_F(MainWindowOnAQuery, APackageMadeByTheAssemblyGivesTheTablesPackageStates) {
  ToViewPage();
  InstallPackageAssembly();
  const auto uninstall = qScopeGuard([] { UninstallPackageAssembly(); });
  auto& query = static_cast<TSQueryFile&>(static_cast<TSFormFileDocument*>(F.Window->CustomFormFile())->File());
  const QString path = F.Folder.filePath(QStringLiteral("regioni.spkg"));
  ASSERT_TRUE(CreatePackage(query, path)) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  auto file = std::make_unique<TSPackageFile>();
  ASSERT_TRUE(file->LoadFromFile(path));
  auto* window = new TfrmPackage(std::make_unique<TSFormFileDocument>(std::move(file)));
  ASSERT_TRUE(window->Open()) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  Main->ShowCustomForm(window, false, {}, Qt::WindowNoState);
  Main->mdiArea->setActiveSubWindow(window);
  window->QueryFrame->SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(Main->CurrentCustomForm(), window);
  ASSERT_FALSE(TableRows(QStringLiteral("package")).isEmpty());
  // The main window here has no data warehouse of its own to derive a query into: the
  // command stays shown but disabled, the rest as the table says.
  EXPECT_EQ(Mismatches(*Main, QStringLiteral("package")),
            QStringList{QStringLiteral("mniReversePackage 1 0 1 but 0 0 1")});
  EXPECT_TRUE(State("mniResponse").Enabled);
  window->CustomFormFile()->SetModified(false);
  delete window;
}

// The chart on the clipboard: "Come bitmap" the chart's picture; "Come metafile" an SVG of the
// chart's size with the picture beside it, drawn in vectors unless the chart prints as a
// bitmap, when the SVG holds the bitmap. (Both commands once made only the bitmap.)
TEST_F(MainWindowOnAQuery, TheChartCopiesToTheClipboardAsBitmapOrSvg) {
  ToViewPage();
  Choose("mniEditMode");
  MakeChart(TSChartKind::ckVertical);
  TSResponseSheetFrame* frame = CurrentResponseSheetFrame();
  ASSERT_TRUE(frame && frame->TeeChart && frame->SheetChart());
  QApplication::clipboard()->clear();
  Choose("mniChartCopyAsBitmap");
  const QMimeData* bitmap = QApplication::clipboard()->mimeData();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_TRUE(bitmap->hasImage());
  EXPECT_FALSE(bitmap->hasFormat(QStringLiteral("image/svg+xml")));
  const QImage image = qvariant_cast<QImage>(bitmap->imageData());
  EXPECT_EQ(image.size(), frame->TeeChart->size());
  EXPECT_EQ(image, frame->TeeChart->grab().toImage());

  for (const bool asBitmap : {false, true}) {
    SCOPED_TRACE(asBitmap);
    TSChartStyle& style = frame->SheetChart()->AcquireChartLook(true)->ChartStyle;
    style.ChartPanelStyle.WallPaper.Kind = asBitmap ? TSWallPaperKind::wpkGradient : TSWallPaperKind::wpkColor;
    ASSERT_EQ(frame->SheetChart()->PrintAsBitmap(), asBitmap);
    Choose("mniChartCopyAsMetafile");
    const QMimeData* data = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(data && data->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(data->hasImage());
    const QByteArray svg = data->data(QStringLiteral("image/svg+xml"));
    QSvgRenderer renderer(svg);
    ASSERT_TRUE(renderer.isValid());
    EXPECT_EQ(renderer.viewBox().size(), frame->TeeChart->size());
    // The bitmap form holds the picture; the vector form draws paths and texts.
    if (asBitmap)
      EXPECT_TRUE(svg.contains("<image"));
    else
      EXPECT_TRUE(svg.contains("<path") || svg.contains("<polyline") || svg.contains("<text"));
  }
}

// A query that Admin wrote with only the right to open it, opened by the sales user (neither
// administrator nor its creator): saving, protecting, printing, exporting and packaging are
// refused; as a document with a path it may still become a favourite.
TEST(MainWindowOnTheSalesUsersQuery, CommandsFollowTheDocumentsPermissions) {
  TSQueryWindowFixture f(QStringLiteral("Commerciale"), [](TSQueryFile& AFile) {
    TSDatawarehouse* datawarehouse = AFile.GetDatawarehouse();
    ASSERT_TRUE(datawarehouse && datawarehouse->UserManager);
    AFile.CreationDateTime = EncodeDate(2024, 1, 1);
    AFile.CreationUser = static_cast<TSUser*>(datawarehouse->UserManager->Users.FindByCode(QStringLiteral("Admin")));
    ASSERT_NE(AFile.CreationUser, nullptr);
    AFile.CustomFormFilePrefs->Permissions = TSPermissions{TSPermission::peLoad};
  });
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSCustomFormFile& file = static_cast<TSFormFileDocument*>(f.Window->CustomFormFile())->File();
  ASSERT_EQ(file.CreationUserCode(), QStringLiteral("Admin"));
  ASSERT_FALSE(file.HasPermission(TSPermission::peSave));
  std::unique_ptr<TfrmPellam> main = ShowInMainWindow(f);
  ASSERT_TRUE(main);
  // The window goes before the main window that lists it.
  const auto release = qScopeGuard([&] { delete std::exchange(f.Window, nullptr); });
  const auto row = [&](const char* AName) {
    const TSCommandState state = main->CommandStates().value(QLatin1String(AName));
    return std::make_tuple(state.Enabled, state.Checked, state.ShownInMenus);
  };
  main->UpdateBar();
  EXPECT_EQ(Mismatches(*main, QStringLiteral("nosavepath")).join(u'|').toStdString(), "");
  struct Expected {
    const char* Name;
    bool Enabled;
  };
  for (const Expected& e : {Expected{"mniFileSave", false}, Expected{"mniFileSaveAs", false},
                            Expected{"mniProtection", false}, Expected{"mniFavoritesAdd", true},
                            Expected{"mniViewPage", true}, Expected{"mniRequest", true}})
    EXPECT_EQ(std::get<0>(row(e.Name)), e.Enabled) << e.Name;
  main->Command(QStringLiteral("mniViewPage"))->trigger();
  ASSERT_EQ(f.Frame().PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  main->UpdateBar();
  for (const Expected& e : {Expected{"mniPrintoutPrint", false}, Expected{"mniPrintoutPreview", false},
                            Expected{"mniExport", false}, Expected{"mniPackageNew", false},
                            Expected{"mniResponse", true}, Expected{"mniSheetNew", true}})
    EXPECT_EQ(std::get<0>(row(e.Name)), e.Enabled) << e.Name;
}

// The print command on the queues of the private print server: the print dialog confirmed
// on a queue, the progress window runs the print, and the queue holds one PDF job on the
// document's A4 paper. A queue without A4 asks first (7401); No prints nothing.
TEST_F(MainWindowOnAQuery, ThePrintCommandSendsTheSheetToAQueue) {
  const QStringList queues = PrintServerQueues();
  if (!queues.contains(QStringLiteral("Ufficio")) || !queues.contains(QStringLiteral("Bozze"))) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  ResetGlobalPrintoutDevices();
  InstallSheetReportServices();
  InstallReportTasks();
  const auto uninstall = qScopeGuard([] {
    SetDialogFormScript(nullptr);
    UninstallReportTasks();
    UninstallSheetReportServices();
    ResetGlobalPrintoutDevices();
  });
  ToViewPage();
  struct TSCase {
    const char* Queue;
    // The answer to the paper question, 0 when none is expected.
    int Answer;
    const char* Media;  // the job's paper; none when no job is expected
  };
  const TSCase cases[] = {
      {"Ufficio", 0, "iso_a4_210x297mm"},
      {"Bozze", TSMsgAnswer::No, nullptr},
      {"Bozze", TSMsgAnswer::Yes, "na_legal_8.5x14in"},
  };
  for (const TSCase& c : cases) {
    const QString queue = QString::fromLatin1(c.Queue);
    SCOPED_TRACE(c.Queue + std::to_string(c.Answer));
    // A printer that can print: the command opens the print dialog rather than saving a PDF.
    ASSERT_TRUE(GlobalPrinterDevice().Printer.Select(queue));
    QStringList opened;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      opened << QString::fromLatin1(AForm.metaObject()->className());
      // The server has no default printer: the queue is chosen in the dialog, then Ok.
      if (auto* print = qobject_cast<TfrmPrintProperties*>(&AForm)) {
        QComboBox* printers = print->framePrintProperties->cmbPrinterName;
        printers->setCurrentIndex(printers->findText(queue));
        Q_EMIT printers->activated(printers->currentIndex());
        print->pbOk->click();
      }
      // The progress window starts its task from its own event loop, which a script replaces.
      if (qobject_cast<TfrmTask*>(&AForm)) QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall);
    });
    if (c.Answer) F.Designer.Ui.QueueAnswer(c.Answer);
    F.Designer.Ui.Dialogs.clear();
    const int before = NewestPrintJob(queue);
    Choose("mniPrintoutPrint");
    SetDialogFormScript(nullptr);
    const QStringList messages = F.Designer.Ui.DialogTexts();
    EXPECT_EQ(messages, c.Answer ? QStringList{GetEventMessage(7401)} : QStringList());
    const int job = NewestPrintJob(queue);
    if (!c.Media) {
      EXPECT_EQ(opened, QStringList{QStringLiteral("TfrmPrintProperties")});
      EXPECT_EQ(job, before);
      continue;
    }
    EXPECT_EQ(opened, (QStringList{QStringLiteral("TfrmPrintProperties"), QStringLiteral("TfrmTask")}));
    ASSERT_GT(job, before) << messages.join(u'|').toStdString();
    const QMap<QString, QString> attributes = PrintJobAttributes(job);
    EXPECT_EQ(attributes.value(QStringLiteral("document-format")), QStringLiteral("application/pdf"));
    EXPECT_EQ(attributes.value(QStringLiteral("copies")), QStringLiteral("1"));
    EXPECT_EQ(attributes.value(QStringLiteral("media")), QString::fromLatin1(c.Media));
  }
}

// A print server with queues but no default destination, as many are: File → Stampa...
// opens the print dialog on the first queue, listing every queue, instead of saving a PDF.
TEST_F(MainWindowOnAQuery, WithQueuesButNoDefaultThePrintCommandOffersEveryQueue) {
  const QStringList queues = PrintServerQueues();
  if (!queues.contains(QStringLiteral("Ufficio")) || !queues.contains(QStringLiteral("Bozze"))) {
    if (qEnvironmentVariable("CI") == QStringLiteral("true")) FAIL() << "no print server (tests/servers/start)";
    GTEST_SKIP() << "no print server (tests/servers/start)";
  }
  // The test server names no default destination ("lpstat -d").
  QProcess lpstat;
  lpstat.start(QStringLiteral("lpstat"), {QStringLiteral("-d")});
  ASSERT_TRUE(lpstat.waitForFinished(30000));
  ASSERT_TRUE(QString::fromUtf8(lpstat.readAllStandardOutput()).contains(QStringLiteral("no system default")));
  // The program starts with its printer devices as they are made at start-up.
  ResetGlobalPrintoutDevices();
  InstallSheetReportServices();
  InstallReportTasks();
  QStringList saveDialogs;
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    saveDialogs << AFileName;
    return false;
  });
  const auto uninstall = qScopeGuard([] {
    SetDialogFormScript(nullptr);
    SetSaveDialogHandler(nullptr);
    UninstallReportTasks();
    UninstallSheetReportServices();
    ResetGlobalPrintoutDevices();
  });
  ToViewPage();
  QStringList opened, listed;
  QString chosen;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    opened << QString::fromLatin1(AForm.metaObject()->className());
    if (auto* print = qobject_cast<TfrmPrintProperties*>(&AForm)) {
      QComboBox* printers = print->framePrintProperties->cmbPrinterName;
      for (int i = 0; i < printers->count(); ++i) listed << printers->itemText(i);
      chosen = printers->currentText();
    }
  });
  Choose("mniPrintoutPrint");
  EXPECT_EQ(saveDialogs, QStringList());
  EXPECT_EQ(opened, QStringList{QStringLiteral("TfrmPrintProperties")});
  EXPECT_EQ(listed, (QStringList{QStringLiteral("Bozze"), QStringLiteral("Ufficio")}));
  EXPECT_EQ(chosen, QStringLiteral("Bozze"));
}

// Export and send open their dialogs on the sheet shown, within the query's document.
TEST_F(MainWindowOnAQuery, ExportAndSendOpenOnTheSheetShown) {
  ToViewPage();
  struct TSSeen {
    TSCustomFormFile* File = nullptr;
    TSSheet* Sheet = nullptr;
    int Calls = 0;
  } exported, sent;
  SetExportPropertiesLauncher([&](TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart*, TSReport*) {
    exported = {AFile, &ASheet, exported.Calls + 1};
    return 2;
  });
  SetSendToSpreadsheetLauncher([&](TSCustomFormFile* AFile, TSSheet& ASheet) {
    sent = {AFile, &ASheet, sent.Calls + 1};
    return 2;
  });
  Main->UpdateBar();
  Choose("mniExport");
  Choose("mniToExcel");
  SetExportPropertiesLauncher(nullptr);
  SetSendToSpreadsheetLauncher(nullptr);
  TSResponseSheet* sheet = CurrentResponseSheet();
  ASSERT_NE(sheet, nullptr);
  for (const TSSeen& seen : {exported, sent}) {
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_EQ(seen.Sheet, sheet);
    EXPECT_NE(seen.File, nullptr);
  }
}

// The explorer's choice reaches the main window as kernel objects: each template opens as a
// new query window on its design page, announced in the status bar.
TEST(MainWindowFromTheExplorer, OpensAChosenTemplateAsANewQueryOnItsDesignPage) {
  TSRequestDesigner designer(QStringLiteral("Admin"));
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  InstallDesigner();
  auto main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
  ASSERT_TRUE(main->Init());
  main->show();
  auto* tpl = static_cast<TSKernelObject*>(
      designer.Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE")));
  ASSERT_NE(tpl, nullptr);
  main->OpenKernelObjects({tpl});
  ASSERT_EQ(CustomForms().size(), 1);
  TfrmCustom* window = CustomForms().constFirst();
  EXPECT_EQ(main->CurrentCustomForm(), window);
  ASSERT_NE(window->GetCustomFrame(), nullptr);
  EXPECT_EQ(window->GetCustomFrame()->PageMode(), TSPageMode::pmDesign);
  EXPECT_TRUE(window->CustomFormFile()->FilePath().isEmpty());
  EXPECT_TRUE(designer.Ui.StatusTexts.contains(GetEventMessage(6531, {tpl->GetDescription()})));
  delete window;
  main.reset();
  UninstallDesigner();
}

// The sheet's title cell on the grid: the caption cell that shows no sheet object.
TSTextGridCell* ShownSheetTitleCell(const TSGridLayer& ALayer) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells)
        if (!cell->Data && dynamic_cast<TSCaptionGridCell*>(cell.get()))
          if (auto* text = dynamic_cast<TSTextGridCell*>(cell.get())) return text;
  for (const auto& child : ALayer.Children)
    if (TSTextGridCell* found = ShownSheetTitleCell(*child)) return found;
  return nullptr;
}

// What the window shows of ARect of AWidget: the pixels painted into its window, not a fresh
// rendering of the widget.
QImage PaintedOnScreen(QWidget& AWidget, const QRect& ARect) {
  QWidget* window = AWidget.window();
  const QImage painted = window->screen()->grabWindow(window->winId()).toImage();
  return painted.copy(QRect(AWidget.mapTo(window, ARect.topLeft()), ARect.size()));
}

// What a screen shows of a grid that repaints only what it marks as changed: the picture starts
// as a full drawing, and each paint event the grid gets redraws only the event's region, as
// the grid paints it at that moment.
class TSPartialRepaintScreen : public QObject {
public:
  explicit TSPartialRepaintScreen(TSGrid& AGrid) : FGrid(AGrid) {
    Shown = AGrid.grab().toImage();
    AGrid.installEventFilter(this);
  }
  ~TSPartialRepaintScreen() override { FGrid.removeEventFilter(this); }
  QImage Shown;
  QRegion Repainted;

protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AObject != &FGrid || AEvent->type() != QEvent::Paint) return false;
    const QRegion region = static_cast<QPaintEvent*>(AEvent)->region();
    Repainted += region;
    QPainter painter(&Shown);
    painter.setClipRegion(region);
    FGrid.PaintTo(painter, region);
    return false;
  }

private:
  TSGrid& FGrid;
};

// The grid's model as a list of lines: every cell's place and text, the levels' places, the
// columns' measured screen extents and the header lines.
void AddGridLayerModel(const TSGridLayer& ALayer, QStringList& ALines) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) {
        const TRect r = cell->PaintRect();
        const auto* text = dynamic_cast<const TSTextGridCell*>(cell.get());
        ALines << QStringLiteral("cell %1,%2-%3,%4 %5 %6")
                      .arg(r.Left).arg(r.Top).arg(r.Right).arg(r.Bottom)
                      .arg(text ? text->Text() : QString()).arg(text ? text->TextExtent() : 0);
      }
  for (const auto& child : ALayer.Children) AddGridLayerModel(*child, ALines);
}

QStringList SheetFrameModel(TSResponseSheetFrame& AFrame) {
  QStringList lines;
  AddGridLayerModel(*AFrame.grGrid->GridStrip, lines);
  for (int i = 0; i < AFrame.GridLevelCount(); ++i)
    if (const TSGridLevel* level = AFrame.GridLevel(i))
      lines << QStringLiteral("level %1 %2-%3").arg(i).arg(level->Top).arg(level->Bottom);
  if (TSResponseSheet* sheet = AFrame.ResponseSheet(); sheet && sheet->SheetCustomization)
    for (TSSheetObjectOption* object : sheet->SheetCustomization->ColumnOptions)
      if (auto* option = dynamic_cast<TSColumnOption*>(object))
        lines << QStringLiteral("extent %1").arg(option->ScreenTextExtent);
  lines << QStringLiteral("header lines %1").arg(AFrame.grGrid->MaxHeaderLinesCount);
  return lines;
}

QRect TitleCellRect(const TSTextGridCell& ACell) {
  const TRect r = ACell.PaintRect();
  return QRect(r.Left, r.Top, r.Right - r.Left, r.Bottom - r.Top);
}

// F8, a double click on the sheet's title, "Personalizzato" with a text, Ok: the window shows
// the new title at once, painted as a fresh rendering of the grid paints it (nothing of the
// title before it left over), and as the design page and back lays it out; a second text
// replaces the first alike. The grid repaints both titles' places, what those repaints leave on
// a screen is a fresh drawing, and the grid's cells, levels, measured extents and header lines
// are those of a rebuild.
TEST_F(MainWindowOnAQuery, ANewSheetTitleShowsAtOnceAndAlone) {
  ToViewPage();
  TSResponseSheet* sheet = CurrentResponseSheet();
  ASSERT_NE(sheet, nullptr);
  if (!sheet->AcquireSheetFormat(true).Options.Contains(TSSheetFormatOption::sfoShowTitle)) {
    Choose("mniEditMode");
    Choose("mniSheetShowTitle");
    Choose("mniBrowseMode");
  }
  // The sheet alone, then with a chart below the title, where the grid is not repainted whole.
  const std::pair<bool, QString> edits[] = {{false, QStringLiteral("Vendite per regione nel 2011")},
                                            {false, QStringLiteral("Fatturato")},
                                            {true, QStringLiteral("Vendite per regione nel 2011")},
                                            {true, QStringLiteral("Fatturato")}};
  for (const auto& [chart, text] : edits) {
    SCOPED_TRACE(text.toStdString() + (chart ? " with a chart" : ""));
    if (chart && !CurrentResponseSheetFrame()->IsTeeChartVisible()) MakeChart(TSChartKind::ckVertical);
    if (State("mniEditMode").Enabled) Choose("mniEditMode");
    QCoreApplication::processEvents();
    TSResponseSheetFrame* frame = CurrentResponseSheetFrame();
    ASSERT_NE(frame, nullptr);
    TSTextGridCell* title = ShownSheetTitleCell(*frame->grGrid->GridStrip);
    ASSERT_NE(title, nullptr);
    int opened = 0;
    SetDialogFormScript([&, &text = text](TfrmDialogForm& AForm) {
      auto* form = dynamic_cast<TfrmScript*>(&AForm);
      if (!form) return;
      ++opened;
      form->frameScript->rbCustom->click();
      form->frameScript->txtCustom->setText(text);
      form->pbOk->click();
    });
    const QRect oldCell = TitleCellRect(*title);
    const QPoint at = oldCell.center();
    QTest::mouseClick(frame->grGrid, Qt::LeftButton, {}, at);
    QCoreApplication::processEvents();
    std::optional<TSPartialRepaintScreen> screen(std::in_place, *frame->grGrid);
    QTest::mouseDClick(frame->grGrid, Qt::LeftButton, {}, at);
    SetDialogFormScript(nullptr);
    ASSERT_EQ(opened, 1);
    // The dialog gone, the window system gives the main window back its activation.
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QCoreApplication::processEvents();
    Main->UpdateBar();
    QCoreApplication::processEvents();
    const QImage shown = screen->Shown;
    const QRegion repainted = screen->Repainted;
    screen.reset();
    title = ShownSheetTitleCell(*frame->grGrid->GridStrip);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), text);
    const QRect newCell = TitleCellRect(*title);
    const QStringList model = SheetFrameModel(*frame);
    // The old title and the new one are repainted whole, as far as the grid shows them.
    const QRect visible = frame->grGrid->visibleRegion().boundingRect();
    EXPECT_TRUE((QRegion(oldCell & visible) - repainted).isEmpty());
    EXPECT_TRUE((QRegion(newCell & visible) - repainted).isEmpty());
    // The whole width of the grid on the title's rows, where an older, longer title stood.
    const QRect titleRow = QRect(0, std::min(oldCell.top(), newCell.top()), frame->grGrid->width(),
                                 std::max(oldCell.bottom(), newCell.bottom()) - std::min(oldCell.top(), newCell.top()) + 1) &
                           visible;
    ASSERT_FALSE(titleRow.isEmpty());
    const QImage painted = PaintedOnScreen(*frame->grGrid, titleRow);
    EXPECT_EQ(painted, frame->grGrid->grab(titleRow).toImage());

    // The design page and back lays the grid out anew: the title stands where it stood, and
    // what the partial repaints left on the screen is what a fresh drawing shows.
    Choose("mniDesignPage");
    QCoreApplication::processEvents();
    ToViewPage();
    QCoreApplication::processEvents();
    frame = CurrentResponseSheetFrame();
    ASSERT_NE(frame, nullptr);
    title = ShownSheetTitleCell(*frame->grGrid->GridStrip);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->Text(), text);
    EXPECT_EQ(TitleCellRect(*title), newCell);
    EXPECT_EQ(SheetFrameModel(*frame).join(u'\n').toStdString(), model.join(u'\n').toStdString());
    EXPECT_EQ(PaintedOnScreen(*frame->grGrid, titleRow), painted);
    const QImage fresh = frame->grGrid->grab().toImage();
    ASSERT_EQ(fresh.size(), shown.size());
    EXPECT_EQ(shown.copy(titleRow), fresh.copy(titleRow));
  }
}

}  // namespace
