// What the user does while a pagination runs, delivered as the window system delivers it:
// the pagination handles the window events at every page start, yet a second click on the
// preview button or F5 given meanwhile reaches no window (the preview opens once, the query
// does not run again, nothing reads the pages freed under it), and in the preview a second
// change and a close of its window wait for the pagination in progress.
#include <QApplication>
#include <QMdiArea>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "formats/printerdevice.h"
#include "gui/smalldialogs.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "printing/sheetreportservices.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "shell/pellam.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "support/windowsystem.h"
#include "querywindowfixture.h"

using namespace ulmaro::test;

namespace {

// The button of an action on the toolbars of AWindow.
QToolButton* PaginationInputToolButton(QWidget* AWindow, QAction* AAction) {
  for (QToolButton* button : AWindow->findChildren<QToolButton*>())
    if (button->defaultAction() == AAction && button->isVisible()) return button;
  return nullptr;
}

// The sales of 2011 by region and province: a sheet of a few pages.
void PaginationInputAuthor(TSQueryFile& AFile) {
  TSLibrary& library = *AFile.GetDatamart()->Library;
  AFile.GetQuery()->Request->LevelEntities.Add(library.Dimensions.FindByCode(QStringLiteral("PROVINCIA")));
}

class PaginationInput : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    ResetGlobalPrintoutDevices();
    InstallSheetReportServices();
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    Main->ShowCustomForm(F.Window, false, {}, Qt::WindowNoState);
    Main->show();
    // Wide enough for every button of the toolbars.
    Main->resize(1600, 1000);
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    Main->mdiArea->setActiveSubWindow(F.Window);
    Main->Command(QStringLiteral("mniViewPage"))->trigger();
    ASSERT_EQ(F.Frame().PageMode(), TSPageMode::pmView) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
    Main->UpdateBar();
    QCoreApplication::processEvents();
    PreviewButton = PaginationInputToolButton(Main.get(), Main->Command(QStringLiteral("mniPrintoutPreview")));
    ASSERT_NE(PreviewButton, nullptr);
    ASSERT_TRUE(PreviewButton->isEnabled());
  }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    // The window goes before the main window that lists it.
    delete std::exchange(F.Window, nullptr);
    Main.reset();
    UninstallSheetReportServices();
    ResetGlobalPrintoutDevices();
  }

  TSQueryWindowFixture F{QStringLiteral("Admin"), PaginationInputAuthor};
  std::unique_ptr<TfrmPellam> Main;
  QToolButton* PreviewButton = nullptr;
};

// The first click opens the preview; what follows it in the window system's queue arrives
// while the preview paginates.
TEST_F(PaginationInput, InputDuringThePreviewsPaginationReachesNoWindow) {
  struct TSCase {
    const char* Name;
    std::function<void()> Follow;
  };
  const TSCase cases[] = {
      {"second click on the preview button", [this] { QueueWindowSystemClick(PreviewButton); }},
      {"F5", [this] { QueueWindowSystemKey(Main.get(), Qt::Key_F5); }},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const qsizetype runs = F.Runs();
    int previews = 0;
    int pages = 0;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      if (auto* preview = dynamic_cast<TfrmPrintPreview*>(&AForm)) {
        ++previews;
        pages = preview->ppPrintPreview->TotalPages();
      }
    });
    QueueWindowSystemClick(PreviewButton);
    c.Follow();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SetDialogFormScript(nullptr);
    EXPECT_EQ(previews, 1);
    EXPECT_GE(pages, 1) << "the preview shows the sheet's pages";
    EXPECT_EQ(F.Runs(), runs) << "the query did not run again";
  }
}

// In the preview: a click on the header and footer item repaginates; a second click and the
// window manager's close arrive during that pagination. The second change is refused, and
// the preview closes once the pagination is over.
TEST_F(PaginationInput, ThePreviewsSecondChangeAndCloseWaitForItsPagination) {
  bool shown = false;
  bool paperBefore = false;
  bool paperAfter = false;
  bool stillOpen = true;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto* preview = dynamic_cast<TfrmPrintPreview*>(&AForm);
    if (!preview) return;
    shown = true;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    preview->setWindowState(Qt::WindowNoState);
    preview->resize(1600, 1000);
    QCoreApplication::processEvents();
    QAction* paper = preview->mniPrintPaper;
    ASSERT_TRUE(paper->isVisible() && paper->isEnabled());
    QToolButton* button = PaginationInputToolButton(preview, paper);
    ASSERT_NE(button, nullptr);
    paperBefore = paper->isChecked();
    QueueWindowSystemClick(button);
    QueueWindowSystemClick(button);
    QueueWindowSystemClose(preview);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    paperAfter = paper->isChecked();
    stillOpen = preview->isVisible();
  });
  QueueWindowSystemClick(PreviewButton);
  QCoreApplication::processEvents();
  SetDialogFormScript(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_NE(paperAfter, paperBefore) << "one change";
  EXPECT_FALSE(stillOpen) << "closed once the pagination was over";
}

}  // namespace
