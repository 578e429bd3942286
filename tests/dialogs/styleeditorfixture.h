// The grid style editors driven as a user would: an editor whose modal loop runs the
// test's script, the sample's cells found by their cell style, mouse gestures on the
// sample grid, a scripted colour dialog, and the sample's pixels.
#pragma once

#include <QComboBox>
#include <QFile>
#include <QFontDatabase>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

#include "dialogs/gridstyleform.h"
#include "dialogs/gridstyleframe.h"
#include "dialogs/installdialogs.h"
#include "foundation/color.h"
#include "formats/builtinstyles.h"
#include "formats/gridstyle.h"
#include "foundation/gridcellstyle.h"
#include "gui/colorpicker.h"
#include "gui/grid.h"
#include "gui/menus.h"
#include "support/referenceimage.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {

// An editor of class T whose modal loop shows it and runs Script on the open form.
template <class T>
class TSScriptedEditor : public T {
 public:
  std::function<void(TSScriptedEditor<T>&)> Script;

 protected:
  int RunModalLoop() override {
    this->show();
    if (Script) Script(*this);
    return this->result();
  }
};

struct TSGridSampleFixture : ::testing::Test {
  void SetUp() override {
    InstallDialogs();
    static const int font =
        QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_GE(font, 0) << "the samples are measured with DejaVu Sans";
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { PoppedMenus.push_back(AMenu); };
    SetColorDialogRunner([this](QWidget*, TColor& AColor, TSCustomColorArray&) {
      if (!NextColor) return false;
      AColor = *NextColor;
      return true;
    });
  }
  void TearDown() override {
    Menus().ShowMenu = nullptr;
    SetColorDialogRunner(nullptr);
  }

  // The first cell of a style in strip order.
  static TSGridCell* FirstCell(const TSGridStyleFrame& AFrame, const TSGridCellStyle* AStyle) {
    TSGridCell* found = nullptr;
    AFrame.ForEachGridCell([&](TSGridCell* ACell) {
      if (!found && TSGridStyleFrame::CellStyleOf(ACell) == AStyle) found = ACell;
    });
    return found;
  }
  static QPoint Centre(const TSGridCell* ACell) {
    const TRect& r = ACell->PaintRect();
    return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
  }
  static void Click(TSGridStyleFrame& AFrame, const TSGridCellStyle* AStyle,
                    Qt::KeyboardModifiers AShift = Qt::NoModifier, Qt::MouseButton AButton = Qt::LeftButton) {
    TSGridCell* cell = FirstCell(AFrame, AStyle);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(AFrame.grGrid, AButton, AShift, Centre(cell));
  }
  // A rubber band from the first cell of one style to the first cell of another.
  static void Drag(TSGridStyleFrame& AFrame, const TSGridCellStyle* AFrom, const TSGridCellStyle* ATo) {
    const QPoint from = Centre(FirstCell(AFrame, AFrom)), to = Centre(FirstCell(AFrame, ATo));
    QTest::mousePress(AFrame.grGrid, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), AFrame.grGrid->mapToGlobal(QPointF(to)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(AFrame.grGrid, &move);
    QTest::mouseRelease(AFrame.grGrid, Qt::LeftButton, Qt::NoModifier, to);
  }
  // The cell styles whose cells are drawn marked.
  static std::vector<const TSGridCellStyle*> MarkedStyles(const TSGridStyleFrame& AFrame) {
    std::vector<const TSGridCellStyle*> marked;
    AFrame.ForEachGridCell([&](TSGridCell* ACell) {
      const TSGridCellStyle* style = TSGridStyleFrame::CellStyleOf(ACell);
      if (ACell->States.Contains(TSGridCellState::gcsSelected) &&
          std::find(marked.begin(), marked.end(), style) == marked.end())
        marked.push_back(style);
    });
    return marked;
  }
  // The sample's pixel just inside the top-left corner of a style's first cell.
  static QColor CellPixel(TSGridStyleFrame& AFrame, const TSGridCellStyle* AStyle) {
    const QImage image = AFrame.grGrid->grab().toImage();
    const TRect& r = FirstCell(AFrame, AStyle)->PaintRect();
    return image.pixelColor(r.Left + 2, r.Top + 2);
  }

  // The element names of one sample ("sheet" or "report") in the order of the naming rules.
  static QStringList ExpectedElements(const QString& ASample) {
    QFile file(TestDataPath(QStringLiteral("dialogs/gridstyle_elements.txt")));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList names;
    QTextStream in(&file);
    while (!in.atEnd()) {
      const QString line = in.readLine();
      if (line.startsWith(ASample + QLatin1Char('\t'))) names << line.mid(ASample.size() + 1);
    }
    return names;
  }
  // The element list of an editor as shown: sorted by caption.
  static QStringList Listed(const QComboBox& AList) {
    QStringList listed;
    for (int i = 0; i < AList.count(); ++i) listed << AList.itemText(i);
    return listed;
  }
  static QStringList SortedByCaption(QStringList ANames) {
    std::sort(ANames.begin(), ANames.end(),
              [](const QString& A, const QString& B) { return QString::compare(A, B, Qt::CaseInsensitive) < 0; });
    return ANames;
  }

  // The first built-in style of a grid style's kind (its defaults when there is none),
  // every cell style in DejaVu Sans.
  template <class T>
  static std::unique_ptr<T> BuiltInSampleStyle() {
    const T styleClass;
    std::unique_ptr<T> style = std::make_unique<T>();
    const QList<TSBuiltInStyle>& builtIns = BuiltInStyles(styleClass.PatternObjectKind());
    if (builtIns.isEmpty()) {
      style->AssignDefault();
    } else {
      const TSBuiltInStyle& first = builtIns.first();
      style->Assign(CreateBuiltInStyle(styleClass, first.Code, first.Caption, true).get());
    }
    for (TSGridCellStyle* cell : style->GridCellStyles()) cell->FontParams.Name = QStringLiteral("DejaVu Sans");
    return style;
  }
  // The editor's sample unmarked and measured in DejaVu Sans, as the reference images hold it.
  static QImage SampleImage(TfrmGridStyle& AEditor) {
    TSGridStyleFrame& frame = *AEditor.GridStyleFrame();
    frame.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    frame.SetShowSelection(false);
    AEditor.UpdateSampleGrid();
    return frame.grGrid->grab().toImage();
  }

  TSScriptedMessageUI UI;
  std::optional<TColor> NextColor;
  std::vector<QMenu*> PoppedMenus;
  QTemporaryDir Dir;
};

}  // namespace ulmaro::test
