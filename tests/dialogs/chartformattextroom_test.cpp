// The chart format dialog ("Formato grafico") at the program's default font gives each text
// its room: the chart kind ("Tipo:") shows every kind whole, and on the series page each
// series' legend stands before its name, not over its first letter.
#include <QComboBox>
#include <QPushButton>
#include <QFontMetrics>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chartdialogfixture.h"
#include "dialogs/chartformatforms.h"
#include "gui/virtualtree.h"
#include "support/itemlayout.h"
#include "support/referenceimage.h"

namespace ulmaro::test {
namespace {

// The room a combo box gives its text: the style's edit field of the box as it stands.
QRect ComboTextRoom(const QComboBox& ACombo) {
  QStyleOptionComboBox option;
  option.initFrom(&ACombo);
  option.editable = ACombo.isEditable();
  option.frame = ACombo.hasFrame();
  option.currentText = ACombo.currentText();
  option.subControls = QStyle::SC_All;
  return ACombo.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, &ACombo);
}

class ChartFormatTextRoomTest : public TSChartDialogFixture {};

TEST_F(ChartFormatTextRoomTest, EveryChartKindAndEverySeriesNameShowsWhole) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  bool ran = false;
  Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
    ran = true;
    AForm.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&AForm));
    QComboBox& kinds = *AForm.frameChartFormat->cmbChartKind;
    ASSERT_GT(kinds.count(), 0);
    const QFontMetrics metrics(kinds.font());
    for (int i = 0; i < kinds.count(); ++i) {
      kinds.setCurrentIndex(i);
      const QString text = kinds.itemText(i);
      EXPECT_GE(ComboTextRoom(kinds).width(), metrics.horizontalAdvance(text))
          << text.toStdString() << " in " << Describe(ComboTextRoom(kinds));
    }
    kinds.setCurrentIndex(0);
    const QString chartPng = folder.filePath(QStringLiteral("chart-format.png"));
    ASSERT_TRUE(AForm.frameChartFormat->grab().save(chartPng));
    ExpectLooksLike(QImage(chartPng), QStringLiteral("dialogs/chart-format-kinds"));

    // The series page, clicked to the front.
    QTabBar* tabs = AForm.pcChartFormat->tabBar();
    int seriesTab = -1;
    for (int i = 0; i < tabs->count(); ++i)
      if (tabs->tabText(i) == QStringLiteral("Serie")) seriesTab = i;
    ASSERT_GE(seriesTab, 0);
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(seriesTab).center());
    TSVirtualTree& list = *AForm.vtvSerieses;
    ASSERT_TRUE(list.isVisible());
    ASSERT_GE(list.RootNode()->ChildCount(), 1);
    // What the legends paint: the list drawn with them less the list drawn with legends of
    // the list's own colour and no symbols (the nodes still have legends, so the texts stay
    // where they are).
    const QImage drawn = list.viewport()->grab().toImage();
    const auto paintSymbol = list.OnAfterCellPaint;
    std::vector<QColor> colors;
    for (const auto& node : list.RootNode()->Children) {
      colors.push_back(node->LegendColor);
      node->LegendColor = list.palette().color(QPalette::Base);
    }
    list.OnAfterCellPaint = nullptr;
    const QImage plain = list.viewport()->grab().toImage();
    list.OnAfterCellPaint = paintSymbol;
    for (int i = 0; i < list.RootNode()->ChildCount(); ++i) list.RootNode()->Child(i)->LegendColor = colors[std::size_t(i)];
    const TSStyleOptionReader reader;
    for (const auto& child : list.RootNode()->Children) {
      const QString text = list.Model().Text(child.get(), 0);
      SCOPED_TRACE(text.toStdString());
      const QModelIndex index = list.Model().IndexOf(child.get());
      const QRect legend = PaintedRect(drawn, plain, list.visualRect(index));
      EXPECT_FALSE(legend.isEmpty()) << "no legend drawn";
      const QStyleOptionViewItem option = reader.Read(list, index);
      const QRect label = list.style()->subElementRect(QStyle::SE_ItemViewItemText, &option, &list);
      EXPECT_FALSE(legend.intersects(label)) << "legend " << Describe(legend) << " text " << Describe(label);
      EXPECT_GE(label.width(), QFontMetrics(option.font).horizontalAdvance(text)) << "text " << Describe(label);
    }
    const QString seriesPng = folder.filePath(QStringLiteral("chart-format-series.png"));
    ASSERT_TRUE(drawn.save(seriesPng));
    ExpectLooksLike(QImage(seriesPng), QStringLiteral("dialogs/chart-format-series"));
    AForm.pbCancel->click();
  });
  TfrmChartFormat form;
  form.Open(F.Frame);
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace ulmaro::test
