// The chart style editor: the palette list and its sample pie, slices that edit their
// palette rows, adding, removing and moving rows, the navigation colours, undo and the
// file written; and the editor opened from a chart report's look.
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

#include "charts/teechart.h"
#include "designer/querynodesdragobject.h"
#include "dialogs/chartstyleform.h"
#include "dialogs/undomanager.h"
#include "formats/chartstyle.h"
#include "formats/userprefs.h"
#include "gui/barmanager.h"
#include "gui/chartview.h"
#include "gui/colorpicker.h"
#include "gui/virtualtree.h"
#include "styleeditorfixture.h"

namespace ulmaro::test {
namespace {

using ChartEditor = TSScriptedEditor<TfrmChartStyle>;

constexpr TColor Red = 0x0000FF, Green = 0x00FF00, Blue = 0xFF0000, Grey = 0x808080;

struct ChartStyleEditorTest : TSGridSampleFixture {
  void SetUp() override {
    TSGridSampleFixture::SetUp();
    Prefs.CreateObjects();  // the palette's class defaults
    SetColorDialogRunner([this](QWidget*, TColor& AColor, TSCustomColorArray&) {
      OfferedColors.push_back(AColor);
      if (!NextColor) return false;
      AColor = *NextColor;
      return true;
    });
  }
  // AStyle with the palette red, green, blue.
  static TSChartStyle& ThreeColours(TSChartStyle& AStyle) {
    AStyle.ColorPalette.Colors = {Red, Green, Blue};
    return AStyle;
  }
  // Runs the editor on AStyle with the script, shown at a fixed size; the modal result.
  static int Run(ChartEditor& AEditor, TSChartStyle* AStyle, std::function<void(ChartEditor&)> AScript) {
    AEditor.Script = [AScript](ChartEditor& AForm) {
      AForm.resize(480, 420);
      AForm.chartTemplate->grab();  // laid out and painted once
      AScript(AForm);
    };
    return AEditor.Open(AStyle);
  }
  // The middle of slice AIndex of the sample pie (a slice is convex); none when no point
  // of the chart is in it.
  static std::optional<QPoint> SlicePoint(ChartEditor& AEditor, int AIndex) {
    AEditor.chartTemplate->grab();
    const QSize size = AEditor.chartTemplate->size();
    QPoint sum;
    int count = 0;
    for (int y = 0; y < size.height(); y += 2)
      for (int x = 0; x < size.width(); x += 2) {
        const TSChartClickedPart part = AEditor.SampleChart().CalcClickedPart({x, y});
        if (part.Part != TSChartClickedPartStyle::cpSeries || part.PointIndex != AIndex) continue;
        sum += QPoint(x, y);
        ++count;
      }
    if (count == 0) return std::nullopt;
    return sum / count;
  }
  static QList<TSVirtualNode*> Rows(const TSVirtualTree& ATree) {
    QList<TSVirtualNode*> rows;
    for (const auto& child : ATree.RootNode()->Children) rows << child.get();
    return rows;
  }
  static void Select(TSVirtualTree& ATree, std::initializer_list<int> ARows) {
    ATree.clearSelection();
    for (int row : ARows) ATree.SetSelected(ATree.RootNode()->Child(row), true);
  }

  TSUserPrefs Prefs;
  std::vector<TColor> OfferedColors;
};

TEST_F(ChartStyleEditorTest, ListsThePaletteAndPaintsThePieWithIt) {
  TSChartStyle style;
  ThreeColours(style);
  ChartEditor editor;
  Run(editor, &style, [&](ChartEditor& AEditor) {
    EXPECT_EQ(AEditor.windowTitle(), QStringLiteral("Stile grafico (Personalizzato)"));
    EXPECT_EQ(AEditor.property("helpContext").toInt(), 3000);
    for (TSBarButton* hidden : {AEditor.mniCopy, AEditor.mniPaste, AEditor.mniPreview})
      EXPECT_FALSE(hidden->isVisible());
    const TSVirtualTree& list = *AEditor.vtvColorPalette;
    ASSERT_EQ(list.RootNode()->ChildCount(), 3);
    for (int i = 0; i < 3; ++i)
      EXPECT_EQ(list.Model().Text(list.RootNode()->Child(i), 0), QStringLiteral("Colore %1").arg(i + 1));
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue}));
    EXPECT_EQ(AEditor.SampleChart().ColorPalette, (QList<TColor>{Red, Green, Blue}));
    EXPECT_FALSE(AEditor.pbRemovePaletteColor->isEnabled()) << "nothing selected";
    // The navigation rows in their order, with the style's colours.
    const TSVirtualTree& colors = *AEditor.vtvColors;
    ASSERT_EQ(colors.RootNode()->ChildCount(), 3);
    EXPECT_EQ(colors.Model().Text(colors.RootNode()->Child(0), 0), QStringLiteral("Testo drill-down"));
    EXPECT_EQ(colors.Model().Text(colors.RootNode()->Child(2), 0), QStringLiteral("Testo selezione"));
    // The slice's pixels are its palette colour.
    const std::optional<QPoint> second = SlicePoint(AEditor, 1);
    ASSERT_TRUE(second);
    const QImage image = AEditor.chartTemplate->grab().toImage();
    EXPECT_EQ(QColorToColor(image.pixelColor(*second)), Green);
    AEditor.pbCancel->click();
  });
}

// Slice i edits palette row i mod n; Undo gives the colour back.
TEST_F(ChartStyleEditorTest, ASliceEditsItsPaletteRowAndUndoRestoresIt) {
  TSChartStyle style;
  ThreeColours(style);
  ChartEditor editor;
  Run(editor, &style, [&](ChartEditor& AEditor) {
    const std::optional<QPoint> fifth = SlicePoint(AEditor, 4);
    ASSERT_TRUE(fifth);
    NextColor = Grey;
    QTest::mouseClick(AEditor.chartTemplate, Qt::LeftButton, Qt::NoModifier, *fifth);
    ASSERT_EQ(OfferedColors, std::vector<TColor>{Green}) << "the dialog opens on the second row's colour";
    TSVirtualTree& list = *AEditor.vtvColorPalette;
    EXPECT_EQ(list.SelectedNodes(), QList<TSVirtualNode*>{list.RootNode()->Child(1)});
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, (QList<TColor>{Red, Grey, Blue}));
    EXPECT_EQ(AEditor.SampleChart().ColorPalette, (QList<TColor>{Red, Grey, Blue}));
    EXPECT_TRUE(AEditor.FormChanged());
    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, (QList<TColor>{Red, Green, Blue}));
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue}));
    EXPECT_EQ(AEditor.SampleChart().ColorPalette, (QList<TColor>{Red, Green, Blue}));
    // A colour dialog cancelled changes nothing and records nothing.
    NextColor.reset();
    QTest::mouseClick(AEditor.chartTemplate, Qt::LeftButton, Qt::NoModifier, *fifth);
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, (QList<TColor>{Red, Green, Blue}));
    EXPECT_TRUE(AEditor.mniRedo->isEnabled()) << "the redo branch is still there";
    AEditor.pbCancel->click();
  });
}

TEST_F(ChartStyleEditorTest, AddingInsertsAfterTheFirstSelectedRowOrAppends) {
  TSChartStyle style;
  ThreeColours(style);
  ChartEditor editor;
  Run(editor, &style, [&](ChartEditor& AEditor) {
    TSVirtualTree& list = *AEditor.vtvColorPalette;
    NextColor = Grey;
    AEditor.pbAddPaletteColor->click();
    EXPECT_EQ(OfferedColors.back(), TColor(0xFFFFFF)) << "white without a selection";
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue, Grey}));
    EXPECT_EQ(list.SelectedNodes(), QList<TSVirtualNode*>{list.RootNode()->Child(3)});
    EXPECT_TRUE(AEditor.pbRemovePaletteColor->isEnabled());

    Select(list, {0, 2});
    NextColor = 0x123456;
    AEditor.pbAddPaletteColor->click();
    EXPECT_EQ(OfferedColors.back(), Red) << "the first selected row's colour";
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, 0x123456, Green, Blue, Grey}));
    EXPECT_EQ(list.SelectedNodes(), QList<TSVirtualNode*>{list.RootNode()->Child(1)});
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, AEditor.PaletteRows());
    EXPECT_EQ(AEditor.UndoManager()->Count(), 3);
    AEditor.pbCancel->click();
  });
}

// Removing asks first; removing every row gives the palette its defaults, and the pie
// then shows them and ignores clicks.
TEST_F(ChartStyleEditorTest, RemovingEveryColourFallsBackToTheDefaultPalette) {
  const QList<TColor> defaults = [] {
    TSColorPalette palette;
    palette.AssignDefault();
    return palette.Colors;
  }();
  ASSERT_FALSE(defaults.isEmpty());
  TSChartStyle style;
  ThreeColours(style);
  ChartEditor editor;
  Run(editor, &style, [&](ChartEditor& AEditor) {
    TSVirtualTree& list = *AEditor.vtvColorPalette;
    Select(list, {1});
    UI.QueueAnswer(TSMsgAnswer::No);
    AEditor.pbRemovePaletteColor->click();
    EXPECT_EQ(UI.DialogTexts(), QStringList{QStringLiteral("Vuoi rimuovere i colori selezionati?")});
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue}));

    Select(list, {0, 1, 2});
    UI.QueueAnswer(TSMsgAnswer::Yes);
    AEditor.pbRemovePaletteColor->click();
    EXPECT_EQ(list.RootNode()->ChildCount(), 0);
    EXPECT_FALSE(AEditor.pbRemovePaletteColor->isEnabled());
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, defaults);
    EXPECT_EQ(AEditor.SampleChart().ColorPalette, defaults);
    const std::optional<QPoint> first = SlicePoint(AEditor, 0);
    ASSERT_TRUE(first);
    NextColor = Grey;
    QTest::mouseClick(AEditor.chartTemplate, Qt::LeftButton, Qt::NoModifier, *first);
    EXPECT_TRUE(OfferedColors.empty()) << "no row for the slice to edit";
    EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, defaults);
    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue}));
    AEditor.pbCancel->click();
  });
}

// Drops as a table: the rows selected, the target row, where on it, the order after.
TEST_F(ChartStyleEditorTest, DroppingMovesTheSelectedRows) {
  constexpr TColor Black = 0x000000;
  using enum TSDropMode;
  struct Case {
    std::vector<int> Selected;
    int Target;  // -1: no row under the drop
    TSDropMode Mode;
    bool Accepted;
    QList<TColor> After;
  };
  const Case cases[] = {
      {{0}, 2, dmBelow, true, {Green, Blue, Red, Black}},
      {{0}, 2, dmOnNode, true, {Green, Red, Blue, Black}},
      {{3}, 0, dmAbove, true, {Black, Red, Green, Blue}},
      {{0, 2}, 3, dmBelow, true, {Green, Black, Red, Blue}},
      {{1, 3}, -1, dmNowhere, true, {Red, Blue, Green, Black}},
      {{1}, 1, dmOnNode, false, {Red, Green, Blue, Black}},  // onto itself
      {{0, 2}, 2, dmAbove, false, {Red, Green, Blue, Black}},  // onto another selected row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "target " << c.Target << " mode " << Ord(c.Mode));
    TSChartStyle style;
    style.ColorPalette.Colors = {Red, Green, Blue, Black};
    ChartEditor editor;
    Run(editor, &style, [&](ChartEditor& AEditor) {
      TSVirtualTree& list = *AEditor.vtvColorPalette;
      EXPECT_TRUE(AEditor.CanDragPalette());
      list.clearSelection();
      for (int row : c.Selected) list.SetSelected(list.RootNode()->Child(row), true);
      TSVirtualNode* target = c.Target < 0 ? nullptr : list.RootNode()->Child(c.Target);
      TSMoveDragObject drag(&list);
      EXPECT_EQ(AEditor.PaletteDragOver(&drag, target), c.Accepted);
      const int snapshots = AEditor.UndoManager()->Count();
      AEditor.PaletteDragDrop(drag, target, c.Mode);
      EXPECT_EQ(AEditor.PaletteRows(), c.After);
      EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, c.After);
      EXPECT_EQ(AEditor.UndoManager()->Count(), snapshots + (c.Accepted ? 1 : 0));
      AEditor.pbCancel->click();
    });
  }
}

TEST_F(ChartStyleEditorTest, DragsStartWithTwoRowsAndComeOnlyFromThisList) {
  TSChartStyle style;
  style.ColorPalette.Colors = {Red};
  ChartEditor editor;
  Run(editor, &style, [&](ChartEditor& AEditor) {
    EXPECT_FALSE(AEditor.CanDragPalette()) << "one row has nowhere to go";
    TSMoveDragObject fromColors(AEditor.vtvColors);
    EXPECT_FALSE(AEditor.PaletteDragOver(&fromColors, nullptr));
    TSDragObjectEx plain(AEditor.vtvColorPalette);
    EXPECT_FALSE(AEditor.PaletteDragOver(&plain, nullptr)) << "only a move of rows";
    AEditor.pbCancel->click();
  });
}

// Rows dragged with the mouse: a press on a row's caption, moves with the button held past
// the start distance, and the release at a point of the list. The platform's drag loop
// stands aside (offscreen it has none): the tree's drag runner drops where the mouse is
// released. Where on a row decides the place (upper quarter above it, lower quarter below
// it, the middle on it: before it; under the last row: at the end); onto itself nothing
// moves and no change is recorded. A single row starts no drag at all.
TEST_F(ChartStyleEditorTest, AMouseDragMovesTheRowToWhereItIsReleased) {
  constexpr TColor Black = 0x000000;
  enum TSWhere { Upper, Middle, Lower, UnderAll };
  struct Case {
    QList<TColor> Palette;
    int Dragged;
    int Target;
    TSWhere Where;
    QList<TColor> After;
    bool Started;
  };
  const Case cases[] = {
      {{Red, Green, Blue, Black}, 0, 2, Lower, {Green, Blue, Red, Black}, true},
      {{Red, Green, Blue, Black}, 0, 2, Middle, {Green, Red, Blue, Black}, true},
      {{Red, Green, Blue, Black}, 3, 0, Upper, {Black, Red, Green, Blue}, true},
      {{Red, Green, Blue, Black}, 1, 3, UnderAll, {Red, Blue, Black, Green}, true},
      {{Red, Green, Blue, Black}, 1, 1, Middle, {Red, Green, Blue, Black}, true},
      {{Red}, 0, 0, Lower, {Red}, false},
  };
  std::optional<QPoint> releaseAt;
  bool started = false;
  TSVirtualTree::NodeDragRunner() = [&](TSVirtualTree* ATree) {
    started = true;
    if (releaseAt) ATree->NodeDropAt(*releaseAt);
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "row " << c.Dragged << " to " << c.Target << " where " << c.Where);
    TSChartStyle style;
    style.ColorPalette.Colors = c.Palette;
    ChartEditor editor;
    started = false;
    Run(editor, &style, [&](ChartEditor& AEditor) {
      TSVirtualTree& list = *AEditor.vtvColorPalette;
      QWidget* viewport = list.viewport();
      const QRect dragged = list.NodeLabelRect(list.RootNode()->Child(c.Dragged));
      const QRect target = list.visualRect(list.Model().IndexOf(list.RootNode()->Child(c.Target)));
      const int y = c.Where == Upper    ? target.top() + 1
                    : c.Where == Middle ? target.center().y()
                    : c.Where == Lower  ? target.bottom() - 1
                                        : target.bottom() + target.height();
      releaseAt = QPoint(dragged.center().x(), y);
      ASSERT_LT(releaseAt->y(), viewport->height()) << "the list has room under its rows";
      const int snapshots = AEditor.UndoManager()->Count();
      QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, dragged.center());
      // Along its own row past the start distance first, then to where it is released.
      const QPoint along = dragged.center() + QPoint(QApplication::startDragDistance() + 4, 0);
      for (const QPoint& at : {dragged.center() + QPoint(1, 0), along, *releaseAt}) {
        QMouseEvent move(QEvent::MouseMove, QPointF(at), viewport->mapToGlobal(QPointF(at)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &move);
      }
      QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, *releaseAt);
      EXPECT_EQ(started, c.Started);
      EXPECT_EQ(AEditor.PaletteRows(), c.After);
      EXPECT_EQ(AEditor.ChartStyle()->ColorPalette.Colors, c.After);
      EXPECT_EQ(AEditor.UndoManager()->Count(), snapshots + (c.After != c.Palette ? 1 : 0));
      AEditor.pbCancel->click();
    });
  }
  TSVirtualTree::NodeDragRunner() = nullptr;
}

// A navigation colour edited, undone and edited again; Save writes the new colour.
TEST_F(ChartStyleEditorTest, NavigationColourUndoAndSave) {
  TSChartStyle style;
  ThreeColours(style);
  style.Colors[Ord(TSChartStyleColor::cscSelection)] = Blue;
  const QString path = Dir.filePath(QStringLiteral("navigazione.schs"));
  ASSERT_TRUE(style.SaveToFile(path));
  TSChartStyle opened;
  ASSERT_TRUE(opened.LoadFromFile(path));
  opened.FilePath = path;
  ChartEditor editor;
  const int result = Run(editor, &opened, [&](ChartEditor& AEditor) {
    TSVirtualTree& colors = *AEditor.vtvColors;
    Select(colors, {Ord(TSChartStyleColor::cscSelection)});
    NextColor = Grey;
    AEditor.EditColor(&colors);
    EXPECT_EQ(AEditor.ChartStyle()->Colors[Ord(TSChartStyleColor::cscSelection)], Grey);
    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.ChartStyle()->Colors[Ord(TSChartStyleColor::cscSelection)], Blue);
    EXPECT_EQ(TfrmChartStyle::RowColor(colors.RootNode()->Child(Ord(TSChartStyleColor::cscSelection))), Blue);
    AEditor.EditColor(&colors);
    AEditor.mniSave->trigger();
    EXPECT_FALSE(AEditor.FormChanged());
    AEditor.pbOk->click();
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  TSChartStyle written;
  ASSERT_TRUE(written.LoadFromFile(path));
  EXPECT_EQ(written.Colors[Ord(TSChartStyleColor::cscSelection)], Grey);
  EXPECT_EQ(written.ColorPalette.Colors, (QList<TColor>{Red, Green, Blue}));
}

TEST_F(ChartStyleEditorTest, AChartReportHasNoNavigationColoursAndIsShorter) {
  int heights[2] = {};
  for (bool report : {false, true}) {
    TSChartStyle style;
    ThreeColours(style);
    ChartEditor editor;
    editor.IsChartReport = report;
    Run(editor, &style, [&](ChartEditor& AEditor) {
      EXPECT_EQ(AEditor.gbColors->isVisible(), !report);
      heights[report] = AEditor.sizeHint().height();
      AEditor.pbCancel->click();
    });
  }
  EXPECT_LT(heights[1], heights[0]);
}

}  // namespace
}  // namespace ulmaro::test
