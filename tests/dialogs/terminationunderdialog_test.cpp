// The demo's "Vendite per regione e categoria" run over January 2010 in the program's main
// window; a header of its sheet right-clicked and a dialog opened from the menu; while the
// dialog shows, the system asks the program to end. The dialog is cancelled, the menu's
// command returns with its window, sheet frame and sheet still there, and only then the
// main window closes with its documents, as it does when no dialog shows. A level's caption
// (which carries its level, no sheet object) opens the plain cell style dialog.
#include <QApplication>
#include <QEventLoop>
#include <QMenu>
#include <QPointer>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <iterator>
#include <string>
#include <vector>

#include "demoquerymainwindow.h"
#include "designer/querypopupmenus.h"
#include "dialogs/installdialogs.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "shell/shellapplication.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

QString TerminationCellText(const TSGridCell* ACell) {
  auto* text = dynamic_cast<const TSTextGridCell*>(ACell);
  return text ? text->Text() : QString();
}
// The sheet object a cell shows; the level cells hang their level instead.
TSSheetObject* TerminationCellObject(const TSSheet& ASheet, const TSGridCell* ACell) {
  if (!ACell->Data) return nullptr;
  for (const auto* levels : {&ASheet.Levels, &ASheet.PivotAuxLevels})
    for (const auto& level : *levels)
      if (level.get() == ACell->Data) return nullptr;
  return static_cast<TSSheetObject*>(ACell->Data);
}
// The header of the amounts: the cell with the measure's caption.
bool IsTerminationAmountsHeader(const TSSheet& ASheet, const TSGridCell* ACell) {
  return TerminationCellObject(ASheet, ACell) && TerminationCellText(ACell) == u"Importo venduto"_s;
}
// The header of the regions' level: a level cell, which no style option stands behind.
bool IsTerminationRegionsHeader(const TSSheet& ASheet, const TSGridCell* ACell) {
  return ACell->Data && !TerminationCellObject(ASheet, ACell) && TerminationCellText(ACell) == u"Regione"_s;
}
// The header of the period's section: the cell of the primary section.
bool IsTerminationPeriodHeader(const TSSheet& ASheet, const TSGridCell* ACell) {
  auto* section = dynamic_cast<TSSection*>(TerminationCellObject(ASheet, ACell));
  return section && section->Kind == TSSectionKind::sckPrimary;
}

// A header, the item chosen in the menu a right click on it shows, and the dialog it opens.
struct TSTerminationCase {
  const char* Name;
  bool (*Header)(const TSSheet&, const TSGridCell*);
  QAction* TfrmQueryPopupMenus::*Item;
  QString Caption;
  QString Dialog;
};

class TerminationUnderASheetDialog : public TSDemoQueryMainWindowTest<testing::TestWithParam<int>> {
 protected:
  void SetUp() override {
    InstallDialogs();
    TSDemoQueryMainWindowTest::SetUp();
  }
  void TearDown() override {
    Menus().ShowMenu = nullptr;
    TSDemoQueryMainWindowTest::TearDown();
  }
  // The template's own query, amounts sold by region and category, over January 2010.
  void ShapeRequest(TSDatamart&, TSRequest& ARequest) override {
    ARequest.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 1, 31), true);
  }

  static void CollectCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
    if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
      for (const auto& sector : row->GridSectors)
        for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
    for (const auto& child : ALayer.Children) CollectCells(*child, ACells);
  }
};

const TSTerminationCase TerminationCases[] = {
    {"CellStyleOfTheAmountsHeader", &IsTerminationAmountsHeader, &TfrmQueryPopupMenus::mniCellStyle,
     u"&Aspetto cella..."_s, u"Aspetto cella"_s},
    {"CellStyleOfTheRegionsHeader", &IsTerminationRegionsHeader, &TfrmQueryPopupMenus::mniCellStyle,
     u"&Aspetto cella..."_s, u"Aspetto cella"_s},
    {"CalculatedFieldOnThePeriodsHeader", &IsTerminationPeriodHeader, &TfrmQueryPopupMenus::mniAddCustomValue,
     u"Aggiungi &campo calcolato..."_s, u"Impostazione campo calcolato"_s},
};

TEST_P(TerminationUnderASheetDialog, TheMenusCommandReturnsBeforeTheWindowsClose) {
  const TSTerminationCase& c = TerminationCases[GetParam()];
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  // The style items show in the edit mode.
  if (auto* query = dynamic_cast<TfrmQuery*>(Main->CurrentCustomForm());
      query && !query->QueryFrame->ResponseFrame->EditMode())
    Choose("mniEditMode");
  TfrmCustom* window = Main->CurrentCustomForm();
  const QPointer<TfrmCustom> guard(window);
  TSResponseSheetFrame* frame = SheetFrameOf(window);
  ASSERT_NE(frame, nullptr);
  const QPointer<TSResponseSheetFrame> frameGuard(frame);
  TSResponseSheet* sheet = frame->ResponseSheet();
  ASSERT_NE(sheet, nullptr);
  std::vector<TSGridCell*> cells;
  CollectCells(*frame->grGrid->GridStrip, cells);
  TSGridCell* header = nullptr;
  QStringList texts;
  for (TSGridCell* cell : cells) {
    texts << TerminationCellText(cell);
    if (!header && c.Header(*sheet, cell)) header = cell;
  }
  ASSERT_NE(header, nullptr) << texts.join(u" | "_s).toStdString();
  const TRect& r = header->PaintRect();
  const QPoint at((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };

  TSTerminationWatcher watcher;
  // The signal arrives once the dialog shows.
  QString dialog;
  QEventLoop mainLoop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    if (Main->Closing()) mainLoop.quit();
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible() || !dialog.isNull()) return;
    dialog = modal->windowTitle();
    std::raise(SIGTERM);
  });
  poll.start(10);
  // The right click and the menu's command, as the program's main loop runs them.
  QStringList seenByCaller;
  bool callerReturned = false;
  QTimer::singleShot(0, Main.get(), [&] {
    QTest::mouseClick(frame->grGrid, Qt::RightButton, {}, at);
    QAction* item = menus.*c.Item;
    if (!shown || !shown->actions().contains(item) || !item->isVisible() || !item->isEnabled() || item->text() != c.Caption) {
      seenByCaller << u"no such menu item"_s;
    } else {
      item->trigger();
      // Back in the menu's command: what it may still read.
      if (Main->Closing()) seenByCaller << u"main window closed"_s;
      if (guard.isNull() || frameGuard.isNull() || SheetFrameOf(guard.data()) != frame)
        seenByCaller << u"window gone"_s;
      else if (frame->ResponseSheet() != sheet)
        seenByCaller << u"sheet gone"_s;
    }
    callerReturned = true;
  });
  QTimer::singleShot(30000, &mainLoop, &QEventLoop::quit);
  mainLoop.exec();
  poll.stop();

  ASSERT_TRUE(callerReturned);
  EXPECT_EQ(seenByCaller, QStringList());
  EXPECT_EQ(dialog, c.Dialog);
  EXPECT_TRUE(watcher.Requested());
  EXPECT_TRUE(Main->Closing());
  EXPECT_FALSE(Main->isVisible());
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << Ui.DialogTexts().join(u'\n').toStdString();
  // The program's end frees the main window with its document windows.
  Main.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(guard.isNull());
  EXPECT_TRUE(CustomForms().isEmpty());
  Menus().ShowMenu = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Items, TerminationUnderASheetDialog, testing::Range(0, int(std::size(TerminationCases))),
                         [](const testing::TestParamInfo<int>& AInfo) {
                           return std::string(TerminationCases[AInfo.param].Name);
                         });

}  // namespace
}  // namespace ulmaro::test
