// Pies made as a user makes them: a demo query of the amounts and quantities sold by region,
// run in the main window, shown as a chart from the Grafico menu with both measures' series,
// then turned into pies in 3D through the chart format dialog's own controls. On the chart
// the window shows, as the main window opened it and in a smaller window, and in the picture
// Esporta writes: each pie's marks stay in its own cell, clear of the other pie and of each
// other, every slice of a twentieth of its pie keeps its mark, and the first regions' marks
// follow their slices round the pie; the chart legend lists the section, each pie's legend
// its series.
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMdiArea>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "chartdialogfixture.h"
#include "charts/charttools.h"
#include "designer/mainwindowcommands.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/exportproperties.h"
#include "gui/buttonedit.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "printing/sheetreportservices.h"
#include "query/column.h"
#include "query/query.h"
#include "query/request.h"
#include "query/series.h"
#include "query/slice.h"
#include "querywindowfixture.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/repository.h"
#include "repository/value.h"
#include "shell/filelocationframe.h"
#include "shell/pellam.h"
#include "shell/taskform.h"
#include "support/displaypointer.h"
#include "support/piemarks.h"
#include "support/testonx.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The demo query of amounts and quantities sold by region, in the main window.
class PiesFromTheFormatDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Ready()) << F.Designer.Failure.toStdString();
    // The program's built-in styles and chart format, as a user's preferences start.
    F.Prefs.CreateObjects();
    F.Prefs.ChartPrefs.ChartFormat.SetProgramDefaults();
    InstallDialogs();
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
  // The query run, a chart made from Grafico → Crea on AKind's button, then Formato: Tipo
  // "Torte" (typed in the kind list when the chart is not yet one of pies) and 3D, Ok.
  void MakePies3D(QRadioButton* TfrmChartKind::*AKind) {
    Choose("mniViewPage");
    ASSERT_EQ(F.Frame().PageMode(), TSPageMode::pmView) << F.Designer.Ui.DialogTexts().join(u'\n').toStdString();
    Choose("mniEditMode");
    Scripts.On<TfrmChartKind>([AKind](TfrmChartKind& AForm) {
      (AForm.*AKind)->click();
      AForm.pbOk->click();
    });
    Choose("mniChartNew");
    ASSERT_TRUE(Scripts.Opened.contains(u"TfrmChartKind"_s));
    ShowQuantitiesSeries();
    Scripts.On<TfrmChartFormat>([](TfrmChartFormat& AForm) {
      TSChartFormatFrame& frame = *AForm.frameChartFormat;
      if (frame.cmbChartKind->currentText() != u"Torte"_s) QTest::keyClicks(frame.cmbChartKind, u"T"_s);
      EXPECT_EQ(frame.cmbChartKind->currentText(), u"Torte"_s);
      ASSERT_FALSE(frame.cbShow3D->isChecked());
      frame.cbShow3D->click();
      AForm.pbOk->click();
    });
    Choose("mniChartFormat");
    ASSERT_TRUE(Scripts.Opened.contains(u"TfrmChartFormat"_s));
    ASSERT_NE(Frame(), nullptr);
    ASSERT_TRUE(Frame()->IsTeeChartVisible());
    ASSERT_EQ(Chart().ChartKind(), TSChartKind::ckPies);
    ASSERT_TRUE(Chart().View3DOptions.View3D);
    ASSERT_EQ(Chart().SeriesCount(), 2);
  }
  // The quantities' column right-clicked in the grid above the chart, its data series ticked
  // in the menu's "Serie".
  void ShowQuantitiesSeries() {
    TSGrid& grid = *Frame()->grGrid;
    std::vector<TSGridCell*> cells;
    CollectCells(*grid.GridStrip, cells);
    TSGridCell* header = nullptr;
    for (TSGridCell* cell : cells) {
      auto* column = cell->Data ? dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data)) : nullptr;
      if (column && column->Slice && column->Slice->Value && column->Slice->Value->GetCode() == u"QUANTITA"_s) {
        header = cell;
        break;
      }
    }
    ASSERT_NE(header, nullptr) << "the quantities' column shows above the chart";
    QMenu* shown = nullptr;
    int shows = 0;
    Menus().ShowMenu = [&shown, &shows](QMenu* AMenu, const QPoint&) {
      shown = AMenu;
      ++shows;
    };
    const auto noMenus = qScopeGuard([] { Menus().ShowMenu = nullptr; });
    const TRect& r = header->PaintRect();
    QTest::mouseClick(&grid, Qt::RightButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
    TfrmQueryPopupMenus& menus = QueryPopupMenus();
    ASSERT_EQ(shown, menus.pmColumn);
    QAction* data = nullptr;
    for (QAction* item : menus.mnuShowSerieses->actions())
      if (auto* series = dynamic_cast<TSSeries*>(menus.TempItemObject(item)); series && series->Kind == TSSeriesKind::skData)
        data = item;
    ASSERT_NE(data, nullptr);
    ASSERT_FALSE(data->isChecked());
    data->trigger();
    QCoreApplication::processEvents();
    // The tick changes the chart; the menu is not shown again.
    EXPECT_EQ(shows, 1);
  }
  static void CollectCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
    if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
      for (const auto& sector : row->GridSectors)
        for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
    for (const auto& child : ALayer.Children) CollectCells(*child, ACells);
  }
  static TSResponseSheetFrame* Frame() { return CurrentResponseSheetFrame(); }
  static TSTeeChart& Chart() { return *Frame()->TeeChartControl(); }
  // Whether a text left dark pixels in ARect of AImage.
  static bool Written(const QImage& AImage, const QRect& ARect) {
    const QRect rect = ARect & AImage.rect();
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x)
        if (qGray(AImage.pixel(x, y)) < 96) return true;
    return false;
  }
  // The chart as the window paints it, laid out for its view's size.
  QImage Shown() {
    QCoreApplication::processEvents();
    const QImage image = Frame()->TeeChart->grab().toImage();
    EXPECT_EQ(Chart().CanvasRect, QRect(QPoint(), Frame()->TeeChart->size()));
    return image;
  }

  TSQueryWindowFixture F{u"Admin"_s, [](TSQueryFile& AFile) {
                           TSQuery& query = *AFile.GetQuery();
                           query.Request->QuantityEntities.Add(
                               query.GetGrant()->GetDatamart()->Library->Measures.FindByCode(u"QUANTITA"_s));
                         }};
  std::unique_ptr<TfrmPellam> Main;
  TSDialogScripts Scripts;
};

// Tipo "Torte" and 3D chosen in the format dialog on a chart made with vertical axes; the
// window as the main window opened it, then smaller; then the chart exported as a PNG.
TEST_F(PiesFromTheFormatDialog, EachPiesMarksStayInItsCellAndLargeSlicesKeepThem) {
  MakePies3D(&TfrmChartKind::rbVertical);
  if (HasFatalFailure()) return;
  const QSize first = Shown().size();
  {
    SCOPED_TRACE("window as opened");
    ExpectPieMarksInTheirCells(Chart(), u"Veneto"_s);
    ExpectNoCalloutsCross(Chart());
  }
  // A smaller window of its own: a short chart, where the pies have little room.
  F.Window->showNormal();
  F.Window->resize(620, 460);
  const QImage smaller = Shown();
  ASSERT_NE(smaller.size(), first);
  {
    SCOPED_TRACE("smaller window");
    ExpectPieMarksInTheirCells(Chart(), u"Veneto"_s);
    ExpectNoCalloutsCross(Chart());
  }

  // Esporta → Grafico, PNG: the picture of the chart as laid out, each mark drawn in it.
  InstallSheetReportServices();
  const auto uninstall = qScopeGuard([] { UninstallSheetReportServices(); });
  Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  QTemporaryDir folder;
  Scripts.On<TfrmExportProperties>([&folder](TfrmExportProperties& AForm) {
    AForm.frameFileLocation->txtFolderPath->setText(folder.path());
    AForm.frameFileLocation->txtFileName->setText(u"Torte"_s);
    AForm.rbChart->click();
    AForm.cmbExportKind->setCurrentIndex(AForm.cmbExportKind->findData(Ord(TSExportKind::ekPNG)));
    AForm.pbOk->click();
  });
  Choose("mniExport");
  ASSERT_TRUE(Scripts.Opened.contains(u"TfrmExportProperties"_s));
  const QImage picture(folder.filePath(u"Torte.png"_s));
  ASSERT_FALSE(picture.isNull()) << F.Designer.Ui.DialogTexts().join(u'|').toStdString();
  EXPECT_EQ(picture.size(), smaller.size());
  SCOPED_TRACE("picture");
  ExpectPieMarksInTheirCells(Chart(), u"Veneto"_s);
  ExpectNoCalloutsCross(Chart());
  // Each mark placed is drawn there.
  for (int k = 0; k < Chart().SeriesCount(); ++k) {
    const TSDrawSeries& pie = Chart().Series(k);
    for (int i = 0; i < pie.Count(); ++i)
      if (!pie.Marks.Position(i).isEmpty()) {
        EXPECT_TRUE(Written(picture, pie.Marks.Position(i))) << pie.Labels[i].toStdString() << " of pie " << k;
      }
  }
}

// Pies chosen in the dialog of Crea, 3D in the format dialog: the same marks. The slices are
// named by their marks, so no legend lists them: the chart legend lists the one section (the
// query's period), shown in its box, and the legend of each pie its own series.
TEST_F(PiesFromTheFormatDialog, TheLegendsListTheSectionAndEachPiesSeries) {
  MakePies3D(&TfrmChartKind::rbPies);
  if (HasFatalFailure()) return;
  const QImage shown = Shown();
  ExpectPieMarksInTheirCells(Chart(), u"Veneto"_s);
  ExpectNoCalloutsCross(Chart());
  ASSERT_TRUE(Chart().Legend.Visible);
  const TSLegendLayout& chartLegend = Chart().LegendLayouts[Ord(TSLegendKind::lkChart)];
  ASSERT_EQ(chartLegend.LegendItems.size(), 1);
  const TSLegendItem& section = *chartLegend.LegendItems[0];
  EXPECT_EQ(section.Kind, TSLegendItemKind::likSection);
  EXPECT_EQ(section.Text, u"Gennaio 2011 - Dicembre 2011"_s);
  EXPECT_TRUE(Written(shown, section.TextRect.translated(Chart().Legend.Rect.topLeft())));
  const TSLegendLayout& seriesLegend = Chart().LegendLayouts[Ord(TSLegendKind::lkSerieses)];
  ASSERT_EQ(seriesLegend.LegendItems.size(), Chart().SeriesCount());
  QStringList texts;
  for (const auto& item : seriesLegend.LegendItems) {
    EXPECT_EQ(item->Kind, TSLegendItemKind::likSeries);
    texts << item->Text;
  }
  EXPECT_EQ(texts, (QStringList{u"Importo venduto"_s, u"Quantità venduta"_s}));
  for (int k = 0; k < Chart().SeriesCount(); ++k) {
    const TSDrawSeries& pie = Chart().Series(k);
    EXPECT_EQ(seriesLegend.LegendItems[k]->ChartSeries, &pie);
  }
}

// How often a widget was shown and hidden.
class TSShowCounter : public QObject {
 public:
  explicit TSShowCounter(QWidget* AWidget) { AWidget->installEventFilter(this); }
  bool eventFilter(QObject* AObject, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Show) ++Shows;
    if (AEvent->type() == QEvent::Hide) ++Hides;
    return QObject::eventFilter(AObject, AEvent);
  }
  int Shows = 0;
  int Hides = 0;
};

// A series ticked in the "Serie" sub-menu of a column's menu, shown as the window system
// shows it: the sub-menu stays open for the next tick, the column's menu is shown once, its
// other items wait while it stays open, and the next popup offers them again.
TEST_F(PiesFromTheFormatDialog, ATickedSeriesLeavesTheColumnsMenuShownOnce) {
  Choose("mniViewPage");
  Choose("mniEditMode");
  Scripts.On<TfrmChartKind>([](TfrmChartKind& AForm) {
    AForm.rbPies->click();
    AForm.pbOk->click();
  });
  Choose("mniChartNew");
  ASSERT_NE(Frame(), nullptr);
  TSGrid& grid = *Frame()->grGrid;
  // The quantities' header, found again after each rebuild of the grid.
  const auto header = [&grid]() -> QPoint {
    std::vector<TSGridCell*> cells;
    CollectCells(*grid.GridStrip, cells);
    for (TSGridCell* cell : cells) {
      auto* column = cell->Data ? dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data)) : nullptr;
      if (column && column->Slice && column->Slice->Value && column->Slice->Value->GetCode() == u"QUANTITA"_s) {
        const TRect& r = cell->PaintRect();
        return QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
      }
    }
    return QPoint(-1, -1);
  };
  ASSERT_GE(header().x(), 0);
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  int shows = 0;
  const QMetaObject::Connection counting =
      QObject::connect(menus.pmColumn, &QMenu::aboutToShow, [&shows] { ++shows; });
  const TSShowCounter shown(menus.pmColumn);
  // The menus pop up as the program pops them up.
  const auto showing = std::exchange(Menus().ShowMenu, [](QMenu* AMenu, const QPoint& APos) { AMenu->popup(APos); });
  const auto closeMenus = qScopeGuard([&] {
    Menus().ShowMenu = showing;
    QObject::disconnect(counting);
    menus.mnuShowSerieses->hide();
    menus.pmColumn->hide();
  });
  ASSERT_TRUE(TSDisplayPointer::Click(&grid, header(), Qt::RightButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus.pmColumn->isVisible(); }));
  QAction* serie = menus.mnuShowSerieses->menuAction();
  if (TSDisplayPointer::OnX()) {
    // The pointer rests on "Serie" until its sub-menu opens.
    ASSERT_TRUE(TSDisplayPointer::MoveTo(menus.pmColumn, menus.pmColumn->actionGeometry(serie).center()));
  } else {
    menus.pmColumn->setActiveAction(serie);
    serie->hover();
    menus.pmColumn->setActiveAction(serie);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(menus.pmColumn, &right);
  }
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus.mnuShowSerieses->isVisible(); }));
  QAction* data = nullptr;
  for (QAction* item : menus.mnuShowSerieses->actions())
    if (auto* series = dynamic_cast<TSSeries*>(menus.TempItemObject(item)); series && series->Kind == TSSeriesKind::skData)
      data = item;
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(data->isChecked());
  const QPoint at = menus.mnuShowSerieses->actionGeometry(data).center();
  ASSERT_TRUE(TSDisplayPointer::MoveTo(menus.mnuShowSerieses, at));
  ASSERT_TRUE(TSDisplayPointer::Click(menus.mnuShowSerieses, at, Qt::LeftButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return data->isChecked(); })) << "the click did not tick the series";
  QTest::qWait(300);
  EXPECT_EQ(Chart().SeriesCount(), 2);
  EXPECT_EQ(shows, 1) << "the column's menu shown again";
  EXPECT_EQ(shown.Shows, 1) << "the column's menu shown again";
  EXPECT_EQ(shown.Hides, 0) << "the column's menu closed";
  EXPECT_TRUE(menus.mnuShowSerieses->isVisible()) << "the sub-menu stays open for the next tick";
  EXPECT_TRUE(menus.mnuShowSerieses->isEnabled());
  // While it stays open, the rest of the column's menu waits; "Serie" goes on.
  EXPECT_TRUE(serie->isEnabled());
  EXPECT_FALSE(menus.mniCopyText->isEnabled());

  // The next tick in the same open sub-menu takes the series away again.
  ASSERT_TRUE(TSDisplayPointer::Click(menus.mnuShowSerieses, at, Qt::LeftButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return !data->isChecked(); })) << "the second click did not untick the series";
  QTest::qWait(300);
  EXPECT_EQ(Chart().SeriesCount(), 1);
  EXPECT_EQ(shown.Shows, 1) << "the column's menu shown again";
  EXPECT_EQ(shown.Hides, 0) << "the column's menu closed";
  EXPECT_TRUE(menus.mnuShowSerieses->isVisible()) << "the sub-menu stays open for the next tick";

  // Closed, the column's menu offers all its items again at the next right click.
  menus.mnuShowSerieses->hide();
  menus.pmColumn->hide();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !menus.pmColumn->isVisible(); }));
  ASSERT_GE(header().x(), 0);
  ASSERT_TRUE(TSDisplayPointer::Click(&grid, header(), Qt::RightButton));
  ASSERT_TRUE(QTest::qWaitFor([&] { return menus.pmColumn->isVisible(); }));
  EXPECT_EQ(shows, 2);
  EXPECT_TRUE(menus.mniCopyText->isEnabled());
  EXPECT_TRUE(serie->isEnabled());
}

// The tick above with the pointer of a private X server: the menus grab the pointer there, and
// each press and release comes through the window system, where the headless platform hands
// QTest's events straight to the widgets.
TEST(PiesFromTheFormatDialogOnX, ATickedSeriesLeavesTheColumnsMenuShownOnce) {
  ExpectTestPassesOnX(u"PiesFromTheFormatDialog.ATickedSeriesLeavesTheColumnsMenuShownOnce"_s, true, true);
}

}  // namespace
}  // namespace ulmaro::test
