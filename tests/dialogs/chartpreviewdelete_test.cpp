// The demo query of the amounts by region run in the main window, with a chart made from
// Grafico → Crea: its print preview shown and closed with Esc, the chart deleted, and then a
// column shown from an amount cell's "Visualizza" (the sheet measures its texts again, the
// level's lookup included, in the sheet's own styles, none of which the chart's printout
// left behind); and with the chart shown, a column shown the same way appears in the grid
// above it, laid out beside the others and painted.
#include <QEvent>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>

#include "chartdialogfixture.h"
#include "designer/mainwindowcommands.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartformatforms.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "printing/sheetreportservices.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "querywindowfixture.h"
#include "repository/value.h"
#include "shell/pellam.h"
#include "shell/printpreview.h"
#include "shell/printpreviewview.h"
#include "support/gridreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Counts the paintings of a widget.
class TSPaintCounter : public QObject {
 public:
  int Paints = 0;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Paint) ++Paints;
    return QObject::eventFilter(AWatched, AEvent);
  }
};

class ChartPreviewThenColumns : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    F.Prefs.CreateObjects();
    F.Prefs.ChartPrefs.ChartFormat.SetProgramDefaults();
    InstallDialogs();
    // The reports and printouts, as the program installs them at start-up.
    InstallSheetReportServices();
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    // The program's own sheet preferences list the percentage column.
    Main->UserPrefs().SheetPrefs.SetProgramDefaults();
    Main->ShowCustomForm(F.Window, false, {}, Qt::WindowNoState);
    Main->show();
    Main->mdiArea->setActiveSubWindow(F.Window);
    ASSERT_EQ(Main->CurrentCustomForm(), F.Window);
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
    Choose("mniViewPage");
    ASSERT_EQ(F.Frame().PageMode(), TSPageMode::pmView) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
    Choose("mniEditMode");
    // Grafico → Crea, Ok.
    Scripts.On<TfrmChartKind>([](TfrmChartKind& AForm) { AForm.pbOk->click(); });
    Choose("mniChartNew");
    ASSERT_NE(Frame(), nullptr);
    ASSERT_TRUE(Frame()->IsTeeChartVisible());
  }
  void TearDown() override {
    Menus().ShowMenu = nullptr;
    FreeQueryPopupMenus();
    delete std::exchange(F.Window, nullptr);
    Main.reset();
    UninstallSheetReportServices();
  }
  void Choose(const char* AName) {
    Main->UpdateBar();
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_NE(action, nullptr) << AName;
    ASSERT_TRUE(action->isEnabled()) << AName;
    action->trigger();
    // A dialog gone, the window system gives the main window back its activation.
    Main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QCoreApplication::processEvents();
  }
  static TSResponseSheetFrame* Frame() { return CurrentResponseSheetFrame(); }
  TSResponseSheet& Sheet() const { return *Frame()->ResponseSheet(); }
  static bool IsAmountColumn(const TSColumn& AColumn, TSDisplayKind AKind) {
    if (!AColumn.IsDisplayColumn()) return false;
    const TSDisplay* display = static_cast<const TSDisplayColumn&>(AColumn).Display;
    return display && display->GetValue() && display->GetValue()->GetCode() == u"IMPORTO"_s &&
           display->OptionDisplayKind() == AKind;
  }
  // The item "Percentuale" of "Visualizza" in the menu of the grand total's amount.
  QAction* PercentageItem() {
    Shown = nullptr;
    for (const TSGridShownRowSet& set : TSGridReader(*Frame()->grGrid, Sheet()).Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells)
          if (cell.Column && !dynamic_cast<TSHeaderGridCell*>(cell.Cell) &&
              IsAmountColumn(*cell.Column, TSDisplayKind::dkNone)) {
            QueryPopupMenus().LinkSheetFrame(Frame(), cell.Cell, nullptr, nullptr);
            if (Shown != QueryPopupMenus().pmColumn) return nullptr;
            for (QAction* item : QueryPopupMenus().mnuShowColumns->actions())
              if (QString(item->text()).remove(u'&') == u"Percentuale"_s) return item;
            return nullptr;
          }
    return nullptr;
  }
  // The header texts of the percentage columns the grid shows.
  QStringList PercentageHeaders() const {
    QStringList headers;
    for (const TSGridShownRowSet& set : TSGridReader(*Frame()->grGrid, Sheet()).Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells)
          if (cell.Column && dynamic_cast<TSHeaderGridCell*>(cell.Cell) && IsAmountColumn(*cell.Column, TSDisplayKind::dkPerc))
            headers << cell.Text;
    return headers;
  }

  // One percentage column shows, under its header.
  void ExpectOnePercentageColumn() const {
    const QStringList headers = PercentageHeaders();
    ASSERT_EQ(headers.size(), 1) << headers.join(u'|').toStdString();
    EXPECT_TRUE(headers[0].startsWith(u"Percentuale"_s)) << headers[0].toStdString();
  }

  TSQueryWindowFixture F;
  std::unique_ptr<TfrmPellam> Main;
  TSDialogScripts Scripts;
  QMenu* Shown = nullptr;
};

TEST_F(ChartPreviewThenColumns, AColumnShownAfterThePreviewAndTheChartsDeletionMeasuresItsTexts) {
  // Grafico → Anteprima di stampa, then Esc.
  int pages = 0;
  Scripts.On<TfrmPrintPreview>([&pages](TfrmPrintPreview& AForm) {
    pages = AForm.ppPrintPreview->TotalPages();
    QTest::keyClick(&AForm, Qt::Key_Escape);
  });
  Choose("mniChartReportPreview");
  ASSERT_GT(pages, 0) << F.Designer.Ui.TakeShownTexts().join(u'\n').toStdString() << Scripts.Opened.join(u' ').toStdString();
  // Grafico → Elimina, Sì.
  F.Designer.Ui.QueueAnswer(TSMsgAnswer::Yes);
  Choose("mniChartDelete");
  ASSERT_FALSE(Frame()->IsTeeChartVisible());
  // The styles the preview measured in went with the chart: the sheet measures the columns
  // it shows now in its own.
  QAction* item = PercentageItem();
  ASSERT_NE(item, nullptr);
  ASSERT_FALSE(item->isChecked());
  item->trigger();
  ExpectOnePercentageColumn();
}

// Grafico → Crea, Ok puts the focus on the chart. Grafico → Elimina, Sì: the question's box
// was the active window, and the window system gives the main window its activation back only
// after the deletion, so the grid cannot take the focus at once. Grafico → Crea, Esc before
// that: the cancelled dialog gives the focus back to the sheet, which has only its grid now.
TEST_F(ChartPreviewThenColumns, ACreateCancelledRightAfterTheFocusedChartWasDeletedFocusesTheGrid) {
  ASSERT_TRUE(Frame()->TeeChart->hasFocus());
  QWidget box;
  box.show();
  QApplication::setActiveWindow(&box);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&box));
  const auto chooseUnderTheBox = [this](const char* AName) {
    Main->UpdateBar();
    QAction* action = Main->Command(QLatin1String(AName));
    ASSERT_TRUE(action && action->isEnabled()) << AName;
    action->trigger();
  };
  F.Designer.Ui.QueueAnswer(TSMsgAnswer::Yes);
  chooseUnderTheBox("mniChartDelete");
  ASSERT_FALSE(Frame()->IsTeeChartVisible());
  Scripts.On<TfrmChartKind>([](TfrmChartKind& AForm) { QTest::keyClick(&AForm, Qt::Key_Escape); });
  chooseUnderTheBox("mniChartNew");
  EXPECT_FALSE(Frame()->IsTeeChartVisible());
  box.close();
  Main->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
  EXPECT_TRUE(Frame()->grGrid->hasFocus());
}

TEST_F(ChartPreviewThenColumns, AColumnShownAboveTheChartIsLaidOutAndPainted) {
  TSPaintCounter counter;
  Frame()->grGrid->installEventFilter(&counter);
  QAction* item = PercentageItem();
  ASSERT_NE(item, nullptr);
  item->trigger();
  ASSERT_TRUE(Frame()->IsTeeChartVisible());
  ExpectOnePercentageColumn();
  // The amounts shown above the chart stand side by side, none over another.
  const auto rowBounds = [](TSGridCell& ACell) {
    const TRect band = ACell.GridSector->GridBand()->BoundsRect();
    const TRect own = ACell.BoundsRect();
    return TRect(band.Left + own.Left, own.Top, band.Left + own.Right, own.Bottom);
  };
  for (const TSGridShownRowSet& set : TSGridReader(*Frame()->grGrid, Sheet()).Read())
    for (const TSGridShownRow& row : set.Rows)
      for (std::size_t i = 0; i < row.Cells.size(); ++i)
        for (std::size_t j = i + 1; j < row.Cells.size(); ++j)
          EXPECT_TRUE(rowBounds(*row.Cells[i].Cell).Intersected(rowBounds(*row.Cells[j].Cell)).IsEmpty())
              << row.Cells[i].Text.toStdString() << " covers " << row.Cells[j].Text.toStdString();
  EXPECT_GT(counter.Paints, 0) << "the grid above the chart was not painted again";
  Frame()->grGrid->removeEventFilter(&counter);
}

}  // namespace
}  // namespace ulmaro::test
