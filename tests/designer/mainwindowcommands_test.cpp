// The main window's commands on a real query document of the demo (VENDITE_REGIONE, REGIONE
// by IMPORTO in 2011) in the main window: the states of a table of commands on the design
// page and the view page in browse and in edit mode; and the commands reaching the query's frames (trace, sheet format, sheet mode, filters, guide).
#include <QMdiArea>

#include <gtest/gtest.h>

#include <utility>

#include "designer/mainwindowcommands.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "data/dataengine.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "formats/formats.h"
#include "repository/repository.h"
#include "shell/exportlaunchers.h"
#include "shell/customform.h"
#include "shell/guide.h"
#include "shell/maincommands.h"
#include "shell/pellam.h"
#include "querywindowfixture.h"

using namespace ulmaro::test;

namespace {

class MainWindowOnAQuery : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    Main->ShowCustomForm(F.Window, false, {}, Qt::WindowNoState);
    Main->show();
    Main->mdiArea->setActiveSubWindow(F.Window);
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

// Export and send open their dialogs on the sheet shown, within the query's document.
TEST_F(MainWindowOnAQuery, ExportAndSendOpenOnTheSheetShown) {
  ToViewPage();
  struct TSSeen {
    TSCustomFormFile* File = nullptr;
    TSSheet* Sheet = nullptr;
    int Calls = 0;
  } exported, sent;
  SetExportPropertiesLauncher([&](TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart*) {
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

}  // namespace
