// The sheet style editor with its sample sheet: picking cell styles in the sample, edits
// written into every picked cell style and drawn at once, copy and paste, the preview,
// the sheet's colours and options, undo, and the editor's life cycle with real files.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "dialogs/gridcellstyleframe.h"
#include "dialogs/gridstyleelements.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/sheetstyleframe.h"
#include "dialogs/undomanager.h"
#include "formats/sheetstyle.h"
#include "gui/barmanager.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "shell/customform.h"
#include "styleeditorfixture.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

using SheetEditor = TSScriptedEditor<TfrmSheetStyle>;
using enum TSGridBandKind;
using enum TSGridRowKind;

// Runs the sheet style editor from scripts that click cells in the sample, change fields and
// trigger menu items, then checks the style, the drawn pixels, the colour list, the preview and
// the undo history against each other. The editor works on its own copy, so scripts fetch cell
// styles from AEditor.SheetStyle(), while the style passed in stays a reference for the state at
// opening. Run stores the script and opens the form, and returns when the script's last click
// closes it. Colour gives cell styles distinct backgrounds for the pixel checks, and
// SeparatorPoint finds a spot where a click reaches the sheet's background.
struct SheetStyleEditorTest : TSGridSampleFixture {
  // A sheet style whose places are told apart by their background colours.
  static void Colour(TSSheetStyle& AStyle) {
    int i = 0;
    for (TSGridCellStyle* cell : AStyle.GridCellStyles()) {
      // Gradient and transparency are switched off so that a pixel read from a cell shows its
      // plain background colour.
      cell->Options.Exclude(TSGridCellStyleOption::gcsoDrawGradient);
      cell->Options.Exclude(TSGridCellStyleOption::gcsoTransparent);
      // The first style gets (40, 60, 80), the second (47, 73, 85). Red alone does not repeat
      // within the first 200 styles, and green never falls below 60, which keeps these colours
      // apart from the test red (220, 20, 30).
      cell->BackgroundColor = RGBToColor(40 + (i * 7) % 200, 60 + (i * 13) % 180, 80 + (i * 5) % 160);
      ++i;
    }
  }
  // A point on the first separator row of the sample, which no cell covers.
  static QPoint SeparatorPoint(const TfrmSheetStyle& AEditor) {
    for (const auto& child : AEditor.frameSheetStyle->grGrid->GridStrip->Children) {
      const auto* set = static_cast<const TSGridRowSet*>(child.get());
      if (set->RowCount == 0) return {5, set->PaintRect().Top};
    }
    // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with the
    // point (0, 0).
    ADD_FAILURE() << "the sample has no separator row";
    return {};
  }
  // Runs the editor on a copy of AStyle (or a new style) with the script; the modal result.
  int Run(SheetEditor& AEditor, TSSheetStyle* AStyle, std::function<void(SheetEditor&)> AScript) {
    // The script must be in place before Open, which runs it and comes back only after the form
    // has closed.
    AEditor.Script = std::move(AScript);
    return AEditor.Open(AStyle);
  }
};

TEST_F(SheetStyleEditorTest, SampleSheetHasTheBandsRowsAndTextsOfTheStyle) {
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [](SheetEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetStyle;
    // Band widths from the font: numbers, then item and four value bands of equal width.
    const QFontMetrics metrics(frame.font());
    // The expected widths are computed from the frame's own font, so the check does not depend on
    // which font the machine provides. If "Col" were 20 wide, ColWidth would be 40 and a band 80
    // plus IntWidth.
    EXPECT_EQ(frame.ColWidth(), 2 * metrics.horizontalAdvance(QStringLiteral("Col")));
    const int band = 2 * frame.ColWidth() + frame.IntWidth();
    EXPECT_EQ(frame.grGrid->width(), frame.NumWidth() + 5 * band);
    EXPECT_EQ(frame.grGrid->pos(), QPoint(4, 4));
    QStringList texts;
    frame.ForEachGridCell([&](TSGridCell* ACell) {
      // The visitor meets cells of other kinds too; the dynamic cast passes over them, and empty
      // texts are left out.
      if (auto* text = dynamic_cast<TSTextGridCell*>(ACell); text && !text->Text().isEmpty()) texts << text->Text();
    });
    for (const char* expected : {"Titolo", "xyz", "Sezione prim.", "Banda pers.", "Descrizione", "Totale generale",
                                 "Livello superiore", "abc", "Livello di dettaglio", "efg", "mno", "rst"})
      EXPECT_TRUE(texts.contains(QLatin1String(expected))) << expected;
    // Grand total: 96 and +32 in the primary band, the compare band's signs reversed.
    EXPECT_TRUE(texts.contains(QStringLiteral("+32")));
    EXPECT_TRUE(texts.contains(QStringLiteral("+48")));
    EXPECT_TRUE(texts.contains(QStringLiteral("-16")));
    // Only the third detail row shows its alarms in the bottom-row alarm styles.
    const TSSheetStyle& s = *AEditor.SheetStyle();
    int bottomAlarms = 0;
    frame.ForEachGridCell([&](TSGridCell* ACell) {
      // Styles are compared by address, so only a cell that uses this very style object of the
      // editor's copy counts, not one that merely looks the same.
      if (TSGridStyleFrame::CellStyleOf(ACell) == s.AlarmGridCellStyle(TSAlarmKind::akHighHigh, grkBottom)) {
        ++bottomAlarms;
        EXPECT_EQ(static_cast<TSTextGridCell*>(ACell)->Text(), QStringLiteral("+30"));
      }
    });
    // The count is needed as well as the text check inside the visitor, which would pass unnoticed
    // if no cell used the style.
    EXPECT_EQ(bottomAlarms, 1);
    AEditor.pbCancel->click();
  });
}

// The sample of a built-in style against its reference image.
TEST_F(SheetStyleEditorTest, SampleLooksLikeItsReference) {
  const std::unique_ptr<TSSheetStyle> style = BuiltInSampleStyle<TSSheetStyle>();
  SheetEditor editor;
  QImage image;
  Run(editor, style.get(), [&](SheetEditor& AEditor) {
    // Taken before Cancel, while the sample still exists on the open form, and compared after the
    // editor has closed.
    image = SampleImage(AEditor);
    AEditor.pbCancel->click();
  });
  ExpectLooksLike(image, QStringLiteral("dialogs/sheetstyle-sample"));
}

TEST_F(SheetStyleEditorTest, ElementNamesFollowTheNamingRules) {
  const QStringList expected = ExpectedElements(QStringLiteral("sheet"));
  ASSERT_FALSE(expected.isEmpty());
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    QStringList names;
    for (const TSGridStyleElement& element :
         SheetStyleElements(*AEditor.SheetStyle(), AEditor.frameSheetStyle->SampleGridCellStyles()))
      names << element.Caption;
    // The element function keeps the order of the naming rules; sorting is left to the list box,
    // which is checked separately below.
    EXPECT_EQ(names, expected);
    // The list offers them sorted, each carrying its cell style.
    EXPECT_EQ(Listed(*AEditor.cmbGridCellStyles), SortedByCaption(expected));
    const int title = AEditor.cmbGridCellStyles->findText(QStringLiteral("Titolo"));
    // The item data holds the address of the style in the editor's copy, not of the one in the
    // style passed to Run.
    EXPECT_EQ(AEditor.cmbGridCellStyles->itemData(title).value<void*>(), AEditor.SheetStyle()->TitleGridCellStyle());
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, SelectionGestures) {
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetStyle;
    const TSSheetStyle& s = *AEditor.SheetStyle();
    TSGridCellStyle* title = s.TitleGridCellStyle();
    TSGridCellStyle* itemTotal = s.DisplayGridCellStyle(gbkItem, grkTotals);
    TSGridCellStyle* primaryTotal = s.DisplayGridCellStyle(gbkPrimary, grkTotals);
    using Styles = std::vector<TSGridCellStyle*>;
    using Marks = std::vector<const TSGridCellStyle*>;

    // A plain click is followed through four places: the selection, the marks in the sample, the
    // style being edited and the caption in the list.
    Click(frame, title);
    EXPECT_EQ(frame.SelectedGridCellStyles, Styles{title});
    EXPECT_EQ(MarkedStyles(frame), Marks{title});
    EXPECT_EQ(AEditor.GridCellStyle(), title);
    EXPECT_EQ(AEditor.cmbGridCellStyles->currentText(), QStringLiteral("Titolo"));

    // Ctrl+click adds and removes; the editor then shows the first remaining style.
    Click(frame, itemTotal, Qt::ControlModifier);
    Click(frame, primaryTotal, Qt::ControlModifier);
    // The selection keeps the order of the clicks. That decides which style the editor shows once
    // the title is taken out: the item total, which was added next.
    EXPECT_EQ(frame.SelectedGridCellStyles, (Styles{title, itemTotal, primaryTotal}));
    Click(frame, title, Qt::ControlModifier);
    EXPECT_EQ(frame.SelectedGridCellStyles, (Styles{itemTotal, primaryTotal}));
    EXPECT_EQ(AEditor.GridCellStyle(), itemTotal);
    EXPECT_EQ(MarkedStyles(frame).size(), 2u);

    // A right click inside the selection keeps it and pops the cell menu up.
    Click(frame, primaryTotal, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(frame.SelectedGridCellStyles, (Styles{itemTotal, primaryTotal}));
    // The plain and Ctrl clicks above must not have popped up a menu, or there would be more than
    // one entry here.
    ASSERT_EQ(PoppedMenus.size(), 1u);
    EXPECT_EQ(PoppedMenus[0], AEditor.pmGridCell);
    // A right click outside it selects that style alone; a left click always does.
    Click(frame, title, Qt::NoModifier, Qt::RightButton);
    EXPECT_EQ(frame.SelectedGridCellStyles, Styles{title});

    // A rubber band from the primary total to the item total: the starting style first,
    // then every crossed cell's style in strip order, each once.
    Drag(frame, primaryTotal, itemTotal);
    ASSERT_GE(frame.SelectedGridCellStyles.size(), 2u);
    EXPECT_EQ(frame.SelectedGridCellStyles.front(), primaryTotal);
    // The drag starts at the primary total, so that style leads although the item total comes
    // before it in the strip. Index 1 is the first style added in strip order.
    EXPECT_EQ(frame.SelectedGridCellStyles[1], itemTotal);
    std::vector<TSGridCellStyle*> unique = frame.SelectedGridCellStyles;
    // Sorting a copy by address brings duplicates together, so std::unique returns the end only if
    // there are none. The selection itself keeps its order.
    std::sort(unique.begin(), unique.end());
    EXPECT_EQ(std::unique(unique.begin(), unique.end()), unique.end());

    // Without CanSelect clicks change nothing.
    frame.CanSelect = false;
    const Styles before = frame.SelectedGridCellStyles;
    Click(frame, title);
    Click(frame, title, Qt::ControlModifier);
    EXPECT_EQ(frame.SelectedGridCellStyles, before);
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, ColourOnThreeSelectedStylesIsDrawnAndUndoneAtOnce) {
  TSSheetStyle style;
  Colour(style);
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetStyle;
    const TSSheetStyle& s = *AEditor.SheetStyle();
    const std::array<TSGridCellStyle*, 3> picked{s.TitleGridCellStyle(), s.DisplayGridCellStyle(gbkItem, grkTotals),
                                                 s.DisplayGridCellStyle(gbkPrimary, grkTop)};
    // This style is left out of the selection as a control: its pixel must be the same before and
    // after the edit.
    TSGridCellStyle* other = s.DisplayGridCellStyle(gbkItem, grkTop);
    Click(frame, picked[0]);
    Click(frame, picked[1], Qt::ControlModifier);
    Click(frame, picked[2], Qt::ControlModifier);
    // The comma operator hides the selection marks first and reads the pixel afterwards, so that
    // the marks cannot alter the colour that is compared later.
    const QColor otherBefore = (frame.SetShowSelection(false), CellPixel(frame, other));
    // Counted after the clicks, so that only the colour change can add to it.
    const int snapshots = AEditor.UndoManager()->Count();

    const TColor red = RGBToColor(220, 20, 30);
    AEditor.frameGridCellStyle->cpBackGroundColor->SetSelectedColor(red);
    // The change handler is called by hand once the colour is set. This one call must write to all
    // three styles and still record a single snapshot.
    AEditor.frameGridCellStyle->cpBackGroundColor->OnChange();
    EXPECT_EQ(AEditor.UndoManager()->Count(), snapshots + 1) << "one snapshot for the change";
    for (TSGridCellStyle* cell : picked) {
      EXPECT_EQ(cell->BackgroundColor, red);
      EXPECT_NE(cell->Painter(), nullptr) << "the painter is made again";
    }
    // Marks are hidden again before pixels are read, here and after the undo, so the reading does
    // not rely on what the edit did to them.
    frame.SetShowSelection(false);
    for (TSGridCellStyle* cell : picked) EXPECT_EQ(CellPixel(frame, cell), ColorToQColor(red));
    EXPECT_EQ(CellPixel(frame, other), otherBefore);

    AEditor.mniUndo->trigger();
    frame.SetShowSelection(false);
    // The pointers collected before the edit are used again after undo and redo, so both have to
    // restore values inside the existing style objects instead of replacing them.
    for (TSGridCellStyle* cell : picked) {
      EXPECT_NE(cell->BackgroundColor, red);
      EXPECT_NE(CellPixel(frame, cell), ColorToQColor(red));
    }
    // The frame shows the restored values of the style it shows.
    EXPECT_EQ(AEditor.frameGridCellStyle->cpBackGroundColor->SelectedColor(), AEditor.GridCellStyle()->BackgroundColor);
    AEditor.mniRedo->trigger();
    for (TSGridCellStyle* cell : picked) EXPECT_EQ(cell->BackgroundColor, red);
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, LinkingAGradientStyleChangesNothing) {
  TSSheetStyle style;
  TSGridCellStyle* title = style.TitleGridCellStyle();
  // This assignment replaces the whole option set, leaving the gradient as the only option. It is
  // made before Run because the editor takes its copy on opening.
  title->Options = {TSGridCellStyleOption::gcsoDrawGradient};
  title->GradientKind = TSGradientKind::gkFromBottomToTop;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    const int snapshots = AEditor.UndoManager()->Count();
    const int index = AEditor.cmbGridCellStyles->findText(QStringLiteral("Titolo"));
    AEditor.cmbGridCellStyles->setCurrentIndex(index);
    // Qt emits activated only for a user's choice, not for setCurrentIndex, so the test sends the
    // signal itself.
    Q_EMIT AEditor.cmbGridCellStyles->activated(index);
    EXPECT_EQ(AEditor.GridCellStyle(), AEditor.SheetStyle()->TitleGridCellStyle());
    EXPECT_EQ(AEditor.frameGridCellStyle->cmbGradientKind->currentIndex(), Ord(TSGradientKind::gkFromBottomToTop));
    // Filling the cell page from a style sets its controls, among them the gradient kind. That
    // must not be taken for an edit, so there is neither a new snapshot nor a changed form.
    EXPECT_EQ(AEditor.UndoManager()->Count(), snapshots);
    EXPECT_FALSE(AEditor.FormChanged());
    AEditor.pbOk->click();
  });
  // Run's return value is not used; the result is read from the editor after OK, and is mrIgnore
  // because nothing changed.
  EXPECT_EQ(editor.result(), TSModalResult::mrIgnore);
}

TEST_F(SheetStyleEditorTest, CopyAndPasteOnASelectionWithOneUndo) {
  TSSheetStyle style;
  // Distinct backgrounds make sure that the source differs from both targets, so that the paste
  // has something to change.
  Colour(style);
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetStyle;
    const TSSheetStyle& s = *AEditor.SheetStyle();
    TSGridCellStyle* source = s.TitleGridCellStyle();
    TSGridCellStyle* a = s.DisplayGridCellStyle(gbkItem, grkTotals);
    TSGridCellStyle* b = s.DisplayGridCellStyle(gbkPrimary, grkBottom);
    TSSheetStyle before;
    // A full copy of the editor's style taken before the paste, to show that undo restores the
    // whole style and not just the two targets.
    before.Assign(AEditor.SheetStyle());
    EXPECT_FALSE(AEditor.mniPaste->isEnabled()) << "nothing copied yet";

    Click(frame, source);
    AEditor.mniCopy->trigger();
    EXPECT_TRUE(AEditor.mniPaste->isEnabled());
    Click(frame, a);
    Click(frame, b, Qt::ControlModifier);
    // The right click lands on a style that is already selected, so both targets stay picked and
    // the paste reaches both.
    Click(frame, a, Qt::NoModifier, Qt::RightButton);  // the menu over the selection
    AEditor.mniPaste->trigger();
    EXPECT_TRUE(a->IsEqual(source));
    EXPECT_TRUE(b->IsEqual(source));
    EXPECT_EQ(AEditor.frameGridCellStyle->cpBackGroundColor->SelectedColor(), source->BackgroundColor);
    frame.SetShowSelection(false);
    EXPECT_EQ(CellPixel(frame, b), CellPixel(frame, source));

    // Two styles were overwritten by one paste, so a single step has to bring both back.
    AEditor.mniUndo->trigger();
    EXPECT_TRUE(AEditor.SheetStyle()->IsEqual(&before)) << "one undo restores every pasted style";
    EXPECT_TRUE(AEditor.mniPaste->isEnabled()) << "paste stays for the life of the form";
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, PreviewFollowsChangesAndClosingItRaisesTheButton) {
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    // The preview form can be fetched before it is shown; the menu item then makes it visible.
    auto* preview = static_cast<TfrmSheetStylePreview*>(AEditor.GridStylePreviewForm());
    AEditor.mniPreview->trigger();
    ASSERT_TRUE(preview->isVisible());
    EXPECT_TRUE(AEditor.mniPreview->isChecked());
    EXPECT_TRUE(preview->SheetStyle()->IsEqual(AEditor.SheetStyle()));
    EXPECT_FALSE(preview->frameSheetStyle->grGrid->isEnabled()) << "nothing can be picked in the preview";
    EXPECT_TRUE(MarkedStyles(*preview->frameSheetStyle).empty());

    // The preview is already open and is not triggered again, so it has to pick up the new width
    // by itself, in its style as well as in its grid.
    AEditor.txtBorderWidth->setValue(3);
    EXPECT_EQ(preview->SheetStyle()->BorderWidth, 3);
    EXPECT_EQ(preview->frameSheetStyle->grGrid->BorderWidth(), 3);

    // The window is closed directly rather than through the menu item, so the item must learn of
    // it and clear its check mark.
    preview->close();
    EXPECT_FALSE(preview->isVisible());
    EXPECT_FALSE(AEditor.mniPreview->isChecked());
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, SheetColoursEditUndoAndRedo) {
  TSSheetStyle style;
  // Taken from the style passed in, which holds the same value as the editor's copy at opening and
  // is not touched by the edits.
  const TColor old = style.Color(TSSheetStyleColor::sscBackground);
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    TSVirtualNode* background = AEditor.ColorNode(TSSheetStyleColor::sscBackground);
    EXPECT_EQ(AEditor.vtvColors->RootNode()->ChildCount(), 8);
    EXPECT_EQ(background->Texts.value(0), QStringLiteral("Sfondo"));
    EXPECT_EQ(AEditor.ColorNode(TSSheetStyleColor::sscSortArrow)->Texts.value(0),
              QStringLiteral("Simboli ordinamento"));
    const TColor green = RGBToColor(10, 200, 40);

    // A double click on the sample's background (a separator row) edits the background.
    NextColor = green;
    QTest::mouseDClick(AEditor.frameSheetStyle->grGrid, Qt::LeftButton, Qt::NoModifier, SeparatorPoint(AEditor));
    EXPECT_EQ(AEditor.SheetStyle()->Color(TSSheetStyleColor::sscBackground), green);
    EXPECT_EQ(AEditor.frameSheetStyle->grGrid->Color(), green);
    // The list keeps a legend colour of its own, apart from the style and the grid, so all three
    // are checked after the edit and after each undo and redo. The same node pointer is used
    // throughout, so undo must update the row and not rebuild it.
    EXPECT_EQ(background->LegendColor, ColorToQColor(green));
    EXPECT_TRUE(AEditor.FormChanged());

    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.SheetStyle()->Color(TSSheetStyleColor::sscBackground), old);
    EXPECT_EQ(background->LegendColor, ColorToQColor(old));
    EXPECT_EQ(AEditor.frameSheetStyle->grGrid->Color(), old);
    AEditor.mniRedo->trigger();
    EXPECT_EQ(background->LegendColor, ColorToQColor(green));
    EXPECT_EQ(AEditor.frameSheetStyle->grGrid->Color(), green);

    // A cancelled colour dialog records nothing.
    const int snapshots = AEditor.UndoManager()->Count();
    NextColor.reset();
    AEditor.EditSelectedColor();
    EXPECT_EQ(AEditor.UndoManager()->Count(), snapshots);
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, BackgroundClickShowsTheBackgroundRowAndHidesTheMarks) {
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    TSGridStyleFrame& frame = *AEditor.frameSheetStyle;
    TSGridCellStyle* title = AEditor.SheetStyle()->TitleGridCellStyle();
    // The title is picked first so that there are marks to hide; otherwise the empty check after
    // the background click would prove nothing.
    Click(frame, title);
    ASSERT_FALSE(MarkedStyles(frame).empty());
    QTest::mouseClick(frame.grGrid, Qt::LeftButton, Qt::NoModifier, SeparatorPoint(AEditor));
    EXPECT_TRUE(MarkedStyles(frame).empty());
    EXPECT_FALSE(frame.ShowSelection());
    EXPECT_EQ(AEditor.vtvColors->FocusedNode(), AEditor.ColorNode(TSSheetStyleColor::sscBackground));
    EXPECT_EQ(AEditor.GridCellStyle(), title) << "the cell page keeps the last cell style";
    // The next click on a cell shows the marks again.
    Click(frame, title);
    // The title was still the style being edited, so clicking it must bring the marks back even
    // though the style does not change.
    EXPECT_FALSE(MarkedStyles(frame).empty());
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, OptionsAndNumbersReachTheStyleAndTheSample) {
  TSSheetStyle style;
  SheetEditor editor;
  Run(editor, &style, [&](SheetEditor& AEditor) {
    // The option boxes are bound to their options by name.
    EXPECT_EQ(AEditor.cbCollapseBorders->property("Tag").toInt(), Ord(TSSheetStyleOption::ssoCollapseBorders));
    EXPECT_EQ(AEditor.cbUseDescriptionTextColor->property("Tag").toInt(),
              Ord(TSSheetStyleOption::ssoUseDescriptionTextColor));
    AEditor.cbUseDescriptionTextColor->click();
    EXPECT_TRUE(AEditor.SheetStyle()->Options.Contains(TSSheetStyleOption::ssoUseDescriptionTextColor));
    int highlighted = 0;
    AEditor.frameSheetStyle->ForEachGridCell([&](TSGridCell* ACell) {
      auto* text = dynamic_cast<TSTextGridCell*>(ACell);
      if (text && ACell->Options.Contains(TSGridCellOption::gcoUseDescriptionTextColor)) {
        ++highlighted;
        EXPECT_TRUE(QStringList({"abc", "efg", "mno", "rst"}).contains(text->Text())) << text->Text().toStdString();
      }
    });
    // The check in the visitor limits which texts may carry the option; this count makes sure that
    // four cells really do.
    EXPECT_EQ(highlighted, 4);

    AEditor.cbCollapseBorders->click();
    AEditor.txtBorderWidth->setValue(3);
    EXPECT_TRUE(AEditor.SheetStyle()->CollapseBorders());
    EXPECT_EQ(AEditor.SheetStyle()->BorderWidth, 3);
    EXPECT_TRUE(AEditor.frameSheetStyle->grGrid->CollapseBorders());
    EXPECT_EQ(AEditor.frameSheetStyle->grGrid->BorderWidth(), 3);
    // The last edit goes first: the width returns from 3 to 1, and only the second undo clears the
    // collapsed borders. Field and box must follow the style each time.
    AEditor.mniUndo->trigger();
    EXPECT_EQ(AEditor.SheetStyle()->BorderWidth, 1);
    EXPECT_EQ(AEditor.txtBorderWidth->AsInteger(), 1);
    AEditor.mniUndo->trigger();
    EXPECT_FALSE(AEditor.cbCollapseBorders->isChecked());
    EXPECT_FALSE(AEditor.frameSheetStyle->grGrid->CollapseBorders());
    AEditor.pbCancel->click();
  });
}

TEST_F(SheetStyleEditorTest, SavedFileReadsBackAndCancelRestoresTheWorkingCopy) {
  TSSheetStyle style;
  const QString path = Dir.filePath(QStringLiteral("blu.sshs"));
  // Takes the place of the save dialog: it fills in the path and returns true, as if the user had
  // confirmed the name.
  SetSaveDialogHandler([&](QString& AFileName, const QString&, const QString&, const QString&) {
    AFileName = path;
    return true;
  });
  SheetEditor editor;
  TSSheetStyle saved;
  EXPECT_EQ(Run(editor, &style,
                [&](SheetEditor& AEditor) {
                  EXPECT_EQ(AEditor.windowTitle(), QStringLiteral("Stile foglio (Personalizzato)"));
                  EXPECT_EQ(AEditor.tcGridStyle->tabText(0), QStringLiteral("Cella"));
                  EXPECT_EQ(AEditor.tcGridStyle->tabText(1), QStringLiteral("Foglio"));
                  Click(*AEditor.frameSheetStyle, AEditor.SheetStyle()->TitleGridCellStyle());
                  AEditor.frameGridCellStyle->cpFontColor->SetSelectedColor(RGBToColor(200, 0, 0));
                  AEditor.frameGridCellStyle->cpFontColor->OnChange();
                  AEditor.txtBorderWidth->setValue(2);
                  AEditor.mniSaveAs->trigger();
                  // Copied right after saving and before the width goes to 3, so it holds what the
                  // file should contain, with a width of 2.
                  saved.Assign(AEditor.SheetStyle());
                  EXPECT_EQ(AEditor.windowTitle(), QStringLiteral("Stile foglio (blu)"));
                  AEditor.txtBorderWidth->setValue(3);
                  // Cancel comes with one edit made after saving and others before it. All of them
                  // must leave the working copy, while the file keeps what was saved.
                  AEditor.pbCancel->click();
                }),
            TSModalResult::mrCancel);
  // The handler refers to the local path, so it is removed before that variable goes out of scope.
  SetSaveDialogHandler(nullptr);
  TSSheetStyle read;
  ASSERT_TRUE(read.LoadFromFile(path));
  // A cell style read from a file fills its unused gradient from its background: the style
  // saved is compared as its own file would give it back.
  QTemporaryDir copyDir;
  const QString copyPath = copyDir.filePath(QStringLiteral("blu.sshs"));
  ASSERT_TRUE(saved.SaveToFile(copyPath));
  TSSheetStyle savedRead;
  ASSERT_TRUE(savedRead.LoadFromFile(copyPath));
  EXPECT_TRUE(read.IsEqual(&savedRead));
  EXPECT_EQ(read.TitleGridCellStyle()->FontParams.Color, RGBToColor(200, 0, 0));
  // The width is 2 as it was when saved, not the 3 set afterwards, so the later edit did not reach
  // the file.
  EXPECT_EQ(read.BorderWidth, 2);
  // Cancel gave the working copy back its state at opening.
  EXPECT_TRUE(editor.SheetStyle()->IsEqual(&style));
}

}  // namespace
}  // namespace ulmaro::test
