// The toolbars of the control panel, the list filter dialog and the print preview, each
// window opened as the user opens it on the demo query: at the window's default size every
// command of its bar shows whole inside the bar as a picture, and no extension arrow hides
// the last ones.
#include <QAction>
#include <QMenu>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "demoquerymainwindow.h"
#include "designer/controlpanel.h"
#include "designer/listfilter.h"
#include "designer/querynode.h"
#include "designer/querypopupmenus.h"
#include "designer/requestframe.h"
#include "gui/dialogform.h"
#include "formats/printerdevice.h"
#include "gui/barmanager.h"
#include "gui/menus.h"
#include "gui/smalldialogs.h"
#include "printing/sheetreportservices.h"
#include "repository/localizedobject.h"
#include "shell/printpreview.h"
#include "support/barfaults.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class WindowBars : public TSDemoQueryMainWindowTest<testing::Test> {
 protected:
  void SetUp() override {
    // The sheet's report, as the program installs it.
    ResetGlobalPrintoutDevices();
    InstallSheetReportServices();
    TSDemoQueryMainWindowTest::SetUp();
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    FreeControlPanel();
    TSDemoQueryMainWindowTest::TearDown();
    UninstallSheetReportServices();
    ResetGlobalPrintoutDevices();
  }
  TfrmQuery& Query() { return *dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm()); }

  void ViewPage() {
    if (Query().QueryFrame->PageMode() != TSPageMode::pmView) Choose("mniViewPage");
  }
  // The control panel by its command of the main window, closed again after the check.
  void OpenControlPanel(const std::function<void(QToolBar&)>& ACheck) {
    ViewPage();
    Choose("mniControlPanel");
    TfrmControlPanel* panel = ControlPanelIfMade();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(panel));
    QCoreApplication::processEvents();
    ACheck(*panel->tbStandard);
    panel->close();
  }
  // The list filter of the region from "&Imposta..." of the region's menu on the design page.
  // With AScreen1280 it takes its default width on a screen 1280 pixels wide, when the test's
  // screen is smaller.
  void OpenListFilter(const std::function<void(QToolBar&)>& ACheck, bool AScreen1280 = false) {
    Choose("mniDesignPage");
    TSRequestFrame& frame = *Query().QueryFrame->RequestFrame;
    TSVirtualTree& levels = *frame.vtvLevels;
    TSQueryNode* region = nullptr;
    for (TSObject* item : frame.QueryNodes()) {
      auto* node = static_cast<TSQueryNode*>(item);
      if (node->LocalizedObject && !node->IsFolder() && node->LocalizedObject->GetCode() == u"REGIONE"_s) region = node;
    }
    ASSERT_NE(region, nullptr);
    TSVirtualNode* row = region->VirtualNode(TSVirtualTreeKind::vtkLevels);
    ASSERT_NE(row, nullptr);
    levels.clearSelection();
    levels.SetSelected(row, true);
    TfrmQueryPopupMenus& menus = QueryPopupMenus();
    const auto savedShowMenu = Menus().ShowMenu;
    QMenu* shown = nullptr;
    Menus().ShowMenu = [&](QMenu* AMenu, const QPoint&) { shown = AMenu; };
    menus.PopupRequestTreeMenu(&frame, &levels, levels.NodeLabelRect(row).center());
    Menus().ShowMenu = savedShowMenu;
    ASSERT_EQ(shown, menus.pmQueryNode);
    ASSERT_TRUE(menus.mniEditFilter->isVisible() && menus.mniEditFilter->isEnabled());
    bool opened = false;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto* form = dynamic_cast<TfrmListFilter*>(&AForm);
      if (!form) return;
      opened = true;
      ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
      if (const int width = int(1280 * form->DefaultWidthRatio()); AScreen1280 && form->width() < width)
        form->resize(width, form->height());
      QCoreApplication::processEvents();
      ACheck(*form->tbStandard);
    });
    menus.mniEditFilter->trigger();
    SetDialogFormScript(nullptr);
    EXPECT_TRUE(opened);
  }
  // The preview by File → Anteprima di stampa on the view page: it opens maximised. With
  // AScreen1280 it takes the room it has maximised on a screen 1280 × 1024, when the test's
  // screen is smaller.
  void OpenPrintPreview(const std::function<void(QToolBar&)>& ACheck, bool AScreen1280 = false) {
    ViewPage();
    bool opened = false;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto* preview = dynamic_cast<TfrmPrintPreview*>(&AForm);
      if (!preview) return;
      opened = true;
      ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
      QCoreApplication::processEvents();
      EXPECT_TRUE(preview->isMaximized());
      if (AScreen1280 && preview->width() < 1280) {
        preview->setWindowState(Qt::WindowNoState);
        preview->resize(1280, 1024);
        QCoreApplication::processEvents();
      }
      ACheck(*preview->tbStandard);
    });
    Choose("mniPrintoutPreview");
    SetDialogFormScript(nullptr);
    EXPECT_TRUE(opened);
  }
};

TEST_F(WindowBars, EveryCommandShowsAsAPictureInsideItsBar) {
  using TSBarCheck = std::function<void(QToolBar&)>;
  const struct {
    const char* Name;
    std::function<void(const TSBarCheck&)> Open;
  } windows[] = {
      {"Pannello comandi", [this](const TSBarCheck& ACheck) { OpenControlPanel(ACheck); }},
      {"Anteprima di stampa", [this](const TSBarCheck& ACheck) { OpenPrintPreview(ACheck); }},
      {"Impostazione filtro", [this](const TSBarCheck& ACheck) { OpenListFilter(ACheck); }},
  };
  for (const auto& w : windows) {
    SCOPED_TRACE(w.Name);
    bool checked = false;
    w.Open([&](QToolBar& ABar) {
      checked = true;
      const QStringList faults = WindowBarFaults(ABar);
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString() << " (bar " << ABar.width()
                                    << " px in a window " << ABar.window()->width() << " px wide)";
    });
    EXPECT_TRUE(checked);
  }
}

// Each size of "Icone" in Strumenti → Preferenze → Barre degli strumenti, applied as the
// dialog's Ok applies it: each bar takes the size, and on a screen 1280 × 1024 every button
// still shows inside it.
TEST_F(WindowBars, EachIconSizeOfThePreferencesFits) {
  const TSIconKind savedKind = Main->UserPrefs().ToolBarPrefs.IconKind;
  for (TSIconKind kind : {TSIconKind::ikSmall, TSIconKind::ikMedium, TSIconKind::ikLarge}) {
    SCOPED_TRACE(IconKindSize(kind));
    Main->UserPrefs().ToolBarPrefs.IconKind = kind;
    Main->ApplyUserPrefs();
    const auto check = [kind](QToolBar& ABar) {
      SCOPED_TRACE(ABar.window()->windowTitle().toStdString());
      EXPECT_EQ(ABar.iconSize(), QSize(IconKindSize(kind), IconKindSize(kind)));
      const QStringList faults = WindowBarFaults(ABar);
      EXPECT_TRUE(faults.isEmpty()) << faults.join(u"; "_s).toStdString() << " (bar " << ABar.width()
                                    << " px in a window " << ABar.window()->width() << " px wide)";
    };
    OpenControlPanel(check);
    OpenPrintPreview(check, true);
    OpenListFilter(check, true);
  }
  Main->UserPrefs().ToolBarPrefs.IconKind = savedKind;
  Main->ApplyUserPrefs();
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the three bars at their windows' default sizes
// are saved there as pictures for a person to look at.
TEST_F(WindowBars, PicturesOfTheBars) {
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  const auto save = [&folder](const QString& AName) {
    return [&folder, AName](QToolBar& ABar) { EXPECT_TRUE(ABar.grab().save(folder + u'/' + AName)); };
  };
  OpenControlPanel(save(u"controlpanel-bar.png"_s));
  OpenPrintPreview(save(u"printpreview-bar.png"_s));
  OpenListFilter(save(u"listfilter-bar.png"_s));
}

}  // namespace
}  // namespace ulmaro::test
