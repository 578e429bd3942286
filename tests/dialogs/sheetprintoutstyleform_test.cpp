// The sheet-printout style editor with its sample report: element names, the separators
// the style's heights give, the border width drawn in the sample and the preview, undo.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include "dialogs/gridstyleelements.h"
#include "dialogs/sheetprintoutstyleform.h"
#include "dialogs/sheetprintoutstyleframe.h"
#include "dialogs/undomanager.h"
#include "formats/sheetstyle.h"
#include "gui/barmanager.h"
#include "gui/spinedit.h"
#include "styleeditorfixture.h"

namespace ulmaro::test {
namespace {

using ReportEditor = TSScriptedEditor<TfrmSheetPrintoutStyle>;

// Drives the report style editor through scripts that run while its form is open, and checks that
// the editor's style, the sample grid, the input fields and the preview stay in step. A test sets
// Script first and then calls Open, which returns once the script's closing click on Cancel or OK
// has ended the form. What is needed afterwards is therefore kept in locals outside the script.
// SeparatorRows supports the height checks by counting the row sets that hold no rows.
struct SheetPrintoutStyleEditorTest : TSGridSampleFixture {
  static int SeparatorRows(const TSGridStyleFrame& AFrame) {
    int count = 0;
    // The cast is unchecked, so the strip's direct children must all be row sets.
    for (const auto& child : AFrame.grGrid->GridStrip->Children)
      if (static_cast<const TSGridRowSet*>(child.get())->RowCount == 0) ++count;
    return count;
  }
};

// The sample of a built-in style against its reference image.
TEST_F(SheetPrintoutStyleEditorTest, SampleLooksLikeItsReference) {
  const std::unique_ptr<TSSheetPrintoutStyle> style = BuiltInSampleStyle<TSSheetPrintoutStyle>();
  ReportEditor editor;
  QImage image;
  editor.Script = [&](ReportEditor& AEditor) {
    // The picture has to be taken while the form is open; the comparison waits until Open has
    // returned.
    image = SampleImage(AEditor);
    AEditor.pbCancel->click();
  };
  editor.Open(style.get());
  ExpectLooksLike(image, QStringLiteral("dialogs/sheetprintoutstyle-sample"));
}

TEST_F(SheetPrintoutStyleEditorTest, ElementNamesFollowTheNamingRules) {
  const QStringList expected = ExpectedElements(QStringLiteral("report"));
  ASSERT_FALSE(expected.isEmpty());
  TSSheetPrintoutStyle style;
  ReportEditor editor;
  editor.Script = [&](ReportEditor& AEditor) {
    EXPECT_EQ(AEditor.tcGridStyle->tabText(1), QStringLiteral("Report"));
    QStringList names;
    for (const TSGridStyleElement& element : SheetPrintoutStyleElements(
             *AEditor.SheetPrintoutStyle(), AEditor.frameSheetPrintoutStyle->SampleGridCellStyles()))
      names << element.Caption;
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Listed(*AEditor.cmbGridCellStyles), SortedByCaption(expected));
    AEditor.pbCancel->click();
  };
  editor.Open(&style);
  // The title and the alarm places are named even when the sample shows none of them.
  QStringList always;
  // With no sample styles passed in, only the elements that do not depend on the sample remain.
  // They must equal the last 13 expected names in the same order: of 20 names, mid(7) would take
  // indices 7 to 19.
  for (const TSGridStyleElement& element : SheetPrintoutStyleElements(style, {})) always << element.Caption;
  EXPECT_EQ(always, expected.mid(expected.size() - 13));
}

TEST_F(SheetPrintoutStyleEditorTest, SeparatorsFollowTheirHeights) {
  TSSheetPrintoutStyle style;
  ReportEditor editor;
  editor.Script = [&](ReportEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetPrintoutStyle;
    // Half a title row, the head's, the level total's and the block's separators.
    EXPECT_EQ(SeparatorRows(frame), 4);
    EXPECT_EQ(frame.grGrid->Colors[Ord(TSSheetStyleColor::sscSelection)], RGBToColor(166, 202, 240));
    // Read before the edits, because the later check measures the loss against it.
    const int height = frame.grGrid->height();
    for (TSSpinEdit* edit : {AEditor.txtHeadSeparatorHeight, AEditor.txtHeadTotalSeparatorHeight,
                             AEditor.txtBlockSeparatorHeight, AEditor.txtBodySeparatorHeight,
                             AEditor.txtBodyTotalSeparatorHeight})
      edit->setValue(0);
    EXPECT_EQ(SeparatorRows(frame), 1) << "only the half row under the title stays";
    // Three rows go, from 4 to 1, and take 8 + 4 + 4 = 16 off the grid's height.
    EXPECT_EQ(frame.grGrid->height(), height - 8 - 4 - 4);
    EXPECT_EQ(AEditor.SheetPrintoutStyle()->HeadSeparatorHeight, 0);
    AEditor.txtHeadSeparatorHeight->setValue(12);
    EXPECT_EQ(SeparatorRows(frame), 2);
    // One undo takes back only the change from 0 to 12, not the zeroing before it, so the count
    // falls from 2 to 1 and the field shows 0 again.
    AEditor.mniUndo->trigger();
    EXPECT_EQ(SeparatorRows(frame), 1);
    EXPECT_EQ(AEditor.txtHeadSeparatorHeight->AsInteger(), 0);
    AEditor.pbCancel->click();
  };
  editor.Open(&style);
}

TEST_F(SheetPrintoutStyleEditorTest, BorderWidthRedrawsSampleAndPreviewAndUndoes) {
  TSSheetPrintoutStyle style;
  ReportEditor editor;
  editor.Script = [&](ReportEditor& AEditor) {
    auto* preview = static_cast<TfrmSheetPrintoutStylePreview*>(AEditor.GridStylePreviewForm());
    AEditor.mniPreview->trigger();
    ASSERT_TRUE(preview->isVisible());
    AEditor.txtBorderWidth->setValue(3);
    EXPECT_EQ(AEditor.frameSheetPrintoutStyle->grGrid->BorderWidth(), 3);
    EXPECT_EQ(preview->frameSheetPrintoutStyle->grGrid->BorderWidth(), 3);
    EXPECT_EQ(preview->SheetPrintoutStyle()->BorderWidth, 3);
    AEditor.cbCollapseBorders->click();
    EXPECT_TRUE(preview->frameSheetPrintoutStyle->grGrid->CollapseBorders());
    // Undo runs backwards: the first step clears the collapsed borders, the second takes the width
    // from 3 to 1. Nothing is left to undo after that, so the two edits made exactly two steps.
    AEditor.mniUndo->trigger();
    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.SheetPrintoutStyle()->BorderWidth, 1);
    EXPECT_EQ(AEditor.txtBorderWidth->AsInteger(), 1);
    EXPECT_FALSE(AEditor.cbCollapseBorders->isChecked());
    EXPECT_EQ(preview->frameSheetPrintoutStyle->grGrid->BorderWidth(), 1);
    EXPECT_FALSE(preview->frameSheetPrintoutStyle->grGrid->CollapseBorders());
    EXPECT_FALSE(AEditor.mniUndo->isEnabled());
    // OK on a style that equals its opening state reports mrIgnore, even though edits were made
    // and undone on the way.
    AEditor.pbOk->click();
  };
  EXPECT_EQ(editor.Open(&style), TSModalResult::mrIgnore) << "back where it started";
}

}  // namespace
}  // namespace ulmaro::test
