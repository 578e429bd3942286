// Texts the user found cut, each given its room by the layout: the period caption over a
// sheet of two measures, and the series of the control panel with their legend symbols
// beside, not over, their tick boxes.
#include <QApplication>
#include <QFontMetrics>
#include <QImage>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "charts/chartservices.h"
#include "designer/controlpanel.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetfindform.h"
#include "foundation/gridcellstyle.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/virtualtree.h"
#include "query/column.h"
#include "query/request.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "querywindowfixture.h"
#include "repository/measure.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/itemlayout.h"
#include "support/referenceimage.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Amounts and quantities from January 2009 to February 2010 by region.
void TwoMeasuresAuthor(TSQueryFile& AFile) {
  TSRequest& request = *AFile.GetQuery()->Request;
  request.QuantityEntities.Add(request.GetDatamart()->Library->Measures.FindByCode(u"QUANTITA"_s));
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2009, 1, 1), EncodeDate(2010, 2, 28), true);
}

}  // namespace

// The period's caption over a sheet of two measures (amounts and quantities, January 2009 to
// February 2010) shows whole on one line: the section is at least as wide as the text in its
// cell's font, and its row looks as its reference picture at the program's default font.
TEST(TextRoom, APeriodCaptionOverTwoMeasuresShowsWhole) {
  TSQueryWindowFixture f(u"Admin"_s, TwoMeasuresAuthor);
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  // The program's own preferences: its default sheet format shows section headers.
  f.Prefs.CreateObjects();
  f.Frame().SetPageMode(TSPageMode::pmView);
  QCoreApplication::processEvents();
  auto* frame = dynamic_cast<TSResponseSheetFrame*>(f.Frame().ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(frame, nullptr);
  TSResponseSheet& sheet = *frame->ResponseSheet();
  ASSERT_EQ(f.Frame().Query()->Request->QuantityEntities.Count(), 2);

  const QString caption = u"Gennaio 2009 - Febbraio 2010"_s;
  TSTextGridCell* cell = nullptr;
  for (const TSGridShownRowSet& set : TSGridReader(*frame->grGrid, sheet).Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& shown : row.Cells)
        if (dynamic_cast<TSSection*>(shown.Object) && shown.Text == caption) cell = static_cast<TSTextGridCell*>(shown.Cell);
  ASSERT_NE(cell, nullptr) << "no section caption " << caption.toStdString();
  const TSGridCellPainter* painter = cell->Painter();
  ASSERT_NE(painter, nullptr);
  const TRect content = cell->ContentRect();
  // The text is drawn in the cell's content, inside the font's overhangs.
  const TSGridFont& font = *painter->GridFont;
  const int room = content.Right - content.Left - font.DrawTextParams.LeftMargin - font.DrawTextParams.RightMargin;
  const int needed = QFontMetrics(font.Font).horizontalAdvance(caption);
  EXPECT_GE(room, needed) << "the caption needs " << needed << " pixels and has " << room;
  // One line high: the row is no higher than the font's line.
  EXPECT_LE(cell->PaintRect().Bottom - cell->PaintRect().Top, 2 * painter->GetLineHeight() - 1);

  // The caption's row as the screen shows it.
  const TRect r = cell->PaintRect();
  const QImage grid = frame->grGrid->grab().toImage();
  const QImage head = grid.copy(QRect(0, r.Top, std::min(grid.width(), r.Right + 8), r.Bottom - r.Top));
  const QString png = f.Folder.filePath(u"period-caption.png"_s);
  ASSERT_TRUE(head.save(png));
  ExpectLooksLike(QImage(png), u"designer/period-caption-two-measures"_s);
}

// The control panel's series on a chart of amounts, quantities and sold rows: each shown
// series' legend symbol is drawn beside its tick box and before its text, never over either,
// and the tree looks as its reference picture at the program's default font.
TEST(TextRoom, TheControlPanelsSeriesSymbolsStandBesideTheirTickBoxes) {
  TSResponseSheetFrameFixture F({u"REGIONE"_s, u"PROVINCIA"_s}, 1000, 700, {u"IMPORTO"_s, u"QUANTITA"_s, u"NUM_RIGHE"_s});
  ShowChartFrame(F);
  ASSERT_FALSE(HasFatalFailure());
  F.Frame->LinkResponseSheetTools(false);
  TfrmControlPanel& panel = ControlPanel();
  panel.Open();
  panel.resize(360, 480);
  panel.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  TSVirtualTree& tree = *panel.vtvSerieses;
  // The series page clicked to the front, every branch open.
  QTabBar* tabs = panel.pcControlPanel->tabBar();
  int seriesTab = -1;
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i).trimmed() == u"Serie"_s) seriesTab = i;
  ASSERT_GE(seriesTab, 0);
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(seriesTab).center());
  ASSERT_TRUE(tree.isVisible());
  tree.expandAll();
  QCoreApplication::processEvents();
  // What the symbols paint: the tree drawn with them less the tree drawn without.
  const QImage drawn = tree.viewport()->grab().toImage();
  const auto paintSymbol = tree.OnAfterCellPaint;
  tree.OnAfterCellPaint = nullptr;
  const QImage plain = tree.viewport()->grab().toImage();
  tree.OnAfterCellPaint = paintSymbol;
  const TSStyleOptionReader reader;
  int symbols = 0;
  std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (const auto& child : AParent->Children) {
      TSVirtualNode* node = child.get();
      walk(node);
      const QModelIndex index = tree.Model().IndexOf(node);
      const QRect symbol = PaintedRect(drawn, plain, tree.visualRect(index));
      if (symbol.isEmpty()) continue;
      ++symbols;
      const QString text = tree.Model().Text(node, 0);
      SCOPED_TRACE(text.toStdString());
      const QStyleOptionViewItem option = reader.Read(tree, index);
      const QStyle* style = tree.style();
      const QRect box = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree);
      const QRect label = style->subElementRect(QStyle::SE_ItemViewItemText, &option, &tree);
      ASSERT_EQ(node->CheckType, TSCheckType::ctCheckBox);
      EXPECT_FALSE(symbol.intersects(box)) << "symbol " << Describe(symbol) << " box " << Describe(box);
      EXPECT_FALSE(symbol.intersects(label)) << "symbol " << Describe(symbol) << " text " << Describe(label);
      EXPECT_GE(label.width(), QFontMetrics(option.font).horizontalAdvance(text)) << "text " << Describe(label);
    }
  };
  walk(tree.RootNode());
  EXPECT_GT(symbols, 0) << "no series shows its symbol";
  QTemporaryDir folder;
  const QString png = folder.filePath(u"controlpanel-series.png"_s);
  ASSERT_TRUE(drawn.save(png));
  ExpectLooksLike(QImage(png), u"designer/controlpanel-series-symbols"_s);
  FreeControlPanel();
  FreeSheetFind();
  UninstallChartServices();
}
