// The printout, sheet printout format and read settings frames: hidden boxes neither read
// nor write, the indentation and omissis controls, and the read modes.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "dialogs/chartlineframes.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/chartreportformatframe.h"
#include "dialogs/printprefsframes.h"
#include "dialogs/printstyleframes.h"
#include "formats/look.h"
#include "formats/paperprefs.h"
#include "formats/sheetstyle.h"
#include "shell/paperpatternframe.h"
#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "gui/buttonedit.h"
#include "gui/spinedit.h"
#include "repository/script.h"
#include "scripting/scripter.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;
using PO = TSPrintoutPrefsOption;
using SO = TSSheetPrintoutFormatOption;

// The stored set mixes one option whose box is hidden with others that are not touched, so the
// final comparison shows both what Apply changes and what it must leave alone.
TEST(PrintoutPrefsFramesTest, TheSheetFormHidesTheHigherLevelsWhichKeepTheirStoredValue) {
  TSChartPrintoutPrefsFrame chart;
  EXPECT_EQ(chart.cbPrintHigherLevels->text(), QStringLiteral("Stampa &legenda livelli superiori"));
  TSSheetPrintoutPrefsFrame frame;
  // isHidden is asked rather than isVisible because the frame is never shown: a child of an
  // unshown window is not visible even when nobody has hidden it.
  EXPECT_TRUE(frame.cbPrintHigherLevels->isHidden());
  TSPrintoutPrefs prefs;
  prefs.Options = {PO::ppoPrintHigherLevels, PO::ppoPrintUpperLevels, PO::ppoPrintPaper};
  frame.Link(&prefs);
  EXPECT_TRUE(frame.cbPrintPaper->isChecked());
  EXPECT_FALSE(frame.cbPrintHigherLevels->isChecked());  // hidden: not read
  // Each click toggles: ppoPrintPaper was set and goes out, ppoPrintCover was not and comes in.
  // ppoPrintHigherLevels stays in the set although its box is unchecked, so Apply cannot simply
  // write the state of every box.
  frame.cbPrintPaper->click();
  frame.cbPrintCover->click();
  ASSERT_TRUE(frame.Apply(prefs));
  EXPECT_EQ(prefs.Options, (TSPrintoutPrefsOptions{PO::ppoPrintHigherLevels, PO::ppoPrintUpperLevels, PO::ppoPrintCover}));
}

// The chart report shows only some boxes of the sheet printout format; an apply keeps the
// options of the others as stored.
TEST(SheetPrintoutFormatFrameTest, HiddenOptionsKeepTheirStoredValues) {
  TSSheetPrintoutFormat format;
  // One option has its box hidden below (ppoPrintTotals in its SO form) and one has its box left
  // on show (spfoPrintTitle), so one Apply exercises both rules.
  format.Options = {SO::spfoPrintTotals, SO::spfoRepeatHeads, SO::spfoPrintTitle};
  TSSheetPrintoutFormatFrame frame;
  const QList<QCheckBox*> shown{frame.cbMultiLineHeaders, frame.cbMultiLineCells, frame.cbPrintRowNumbers,
                                frame.cbSkipRedundantNulls, frame.cbPrintTitle, frame.cbPrintSliceHeaders,
                                frame.cbPrintColumnHeaders};
  // Visibility is settled before Link, so the frame is already in its reduced form when it is
  // filled, as it is when a host frame embeds it.
  for (QCheckBox* box : frame.CheckBoxes()) box->setVisible(shown.contains(box));
  frame.txtLevelHeaderIndent->hide();
  frame.Link(&format, nullptr);
  // A hidden box changed behind the user's back does not count.
  frame.cbPrintTotals->setChecked(false);
  // The title was stored, so this click removes it; the row numbers were not, so the next click
  // adds them. spfoPrintTotals survives the setChecked(false) above because its box is hidden.
  frame.cbPrintTitle->click();
  frame.cbPrintRowNumbers->click();
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_EQ(format.Options, (TSSheetPrintoutFormatOptions{SO::spfoPrintTotals, SO::spfoRepeatHeads, SO::spfoPrintRowNumbers}));
}

// The automatic choice only greys the number, and the two radio buttons switch it both ways. The
// second half checks that an Apply touches nothing beyond the fields that were edited.
TEST(SheetPrintoutFormatFrameTest, TheIndentIsGreyedWhenAutomaticAndTheDefaultOmissisChangesNothing) {
  TSSheetPrintoutFormat format;
  format.Options = {SO::spfoAutoLevelHeaderIndent};
  format.LevelHeaderIndent = 12;
  TSSheetPrintoutFormatFrame frame;
  frame.Link(&format, nullptr);
  EXPECT_TRUE(frame.rbAutoLevelHeaderIndent->isChecked());
  EXPECT_FALSE(frame.txtLevelHeaderIndent->isEnabled());
  EXPECT_EQ(frame.txtLevelHeaderIndent->minimum(), 0);
  EXPECT_EQ(frame.txtLevelHeaderIndent->maximum(), 50);
  EXPECT_EQ(frame.txtOmissisText->text(), QStringLiteral("..."));
  frame.rbCustomLevelHeaderIndent->click();
  EXPECT_TRUE(frame.txtLevelHeaderIndent->isEnabled());
  // 80 lies above the maximum of 50, so the spin box clamps it and Apply stores 50, not 80.
  frame.txtLevelHeaderIndent->setValue(80);
  // The snapshot has to be taken before Apply, since it is the base from which the expected format
  // is built.
  const auto before = format.CopyToClipboardFile();
  ASSERT_TRUE(frame.ValidateInput());
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_FALSE(format.Options.Contains(SO::spfoAutoLevelHeaderIndent));
  EXPECT_EQ(format.LevelHeaderIndent, 50);
  // The default text left as it was stores nothing in the script: only the two fields
  // changed.
  TSSheetPrintoutFormat expected;
  // The expected format is the snapshot with the two edits made by hand. Comparing whole clipboard
  // files rather than single fields also catches a default "..." that was written into the script.
  expected.PasteFromClipboardFile(*before);
  expected.Options.Exclude(SO::spfoAutoLevelHeaderIndent);
  expected.LevelHeaderIndent = 50;
  EXPECT_TRUE(format.CopyToClipboardFile()->IsEqual(*expected.CopyToClipboardFile()));
  // A text that differs from the default is stored as the script's source exactly as typed,
  // without any wrapping.
  frame.txtOmissisText->setText(QStringLiteral("(segue)"));
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_EQ(format.OmissisTextScript->GetSourceCode(), QStringLiteral("(segue)"));
  frame.rbAutoLevelHeaderIndent->click();
  EXPECT_FALSE(frame.txtLevelHeaderIndent->isEnabled());
}

// An omissis script that does not run keeps the frame's check failing, with its message.
TEST(SheetPrintoutFormatFrameTest, AFailingOmissisScriptFailsTheCheck) {
  TSScriptedMessageUI ui;
  // Scripting is installed for this test alone and removed at its end. The checks in between are
  // EXPECTs, which do not return on failure, so the removal is still reached.
  InstallScripting();
  TSSheetPrintoutFormat format;
  TSSheetPrintoutFormatFrame frame;
  frame.Link(&format, nullptr);
  // The parenthesis is left open, so the call is incomplete and cannot run.
  frame.txtOmissisText->setText(QStringLiteral("=Nessuna.Funzione("));
  EXPECT_FALSE(frame.ValidateInput());
  EXPECT_FALSE(ui.Dialogs.isEmpty());
  // The same frame passes once the text is harmless: a failed check leaves no lasting state
  // behind.
  frame.txtOmissisText->setText(QStringLiteral("omesso"));
  EXPECT_TRUE(frame.ValidateInput());
  UninstallScripting();
}

// Preferences, frame and target are new in every round, so no value can leak from one case to the
// next. rmCurrentPage runs with the flag both on and off, which shows that the flag is not derived
// from the mode.
TEST(ReadPrefsFrameTest, ModesAndMarkedRowsRoundTrip) {
  const std::pair<TSReadMode, bool> cases[] = {{TSReadMode::rmAllLevels, false},
                                               {TSReadMode::rmCurrentBottomLevel, true},
                                               {TSReadMode::rmCurrentPage, true},
                                               {TSReadMode::rmCurrentPage, false}};
  for (const auto& [mode, marked] : cases) {
    TSReadPrefs prefs;
    prefs.Mode = mode;
    prefs.Options.Set(TSReadOption::roMarkedOnly, marked);
    TSReadPrefsFrame frame;
    frame.Link(prefs);
    TSReadPrefs applied;
    frame.Apply(applied);
    EXPECT_EQ(applied.Mode, mode);
    EXPECT_EQ(applied.Options.Contains(TSReadOption::roMarkedOnly), marked);
  }
}

// The chart report's format: its own fields, the paging frame's options left to it, and
// the sheet printout boxes a chart report does not print hidden with their values kept.
TEST(ChartReportFormatFrameTest, FillsAndAppliesItsFieldsAndKeepsWhatItHides) {
  TSScriptedMessageUI ui;
  TSChartReportFormat format;
  format.GraphPageSize = {2, 3};
  format.ChartLayout.Options = {TSChartLayoutOption::cloUniformItemSize, TSChartLayoutOption::cloCustomChartPageSize,
                                TSChartLayoutOption::cloHideSheet};
  format.ChartLayout.ChartPageSize = 5;
  // The list starts at -1, so the value is the index less one: -1 is shown as index 0, and index 4
  // chosen below is stored as 3.
  format.FontSizeAdjustment = -1;
  format.BitmapPrintQuality = 3;
  TSSheetPrintoutFormat sheetFormat;
  sheetFormat.Options = {SO::spfoPrintTotals, SO::spfoPrintTitle};
  TSChartReportFormatFrame frame;
  int changes = 0;
  // The counter is attached before Link so that the zero expected after filling proves that
  // loading the controls is not reported as a change.
  frame.OnChange = [&](TSPrefsFrame*) { ++changes; };
  frame.Link(&format, &sheetFormat, nullptr);
  EXPECT_EQ(frame.txtGraphPagingSizeX->value(), 2);
  EXPECT_EQ(frame.txtGraphPagingSizeY->value(), 3);
  EXPECT_TRUE(frame.frameChartPaging->rbCustom->isChecked());
  EXPECT_EQ(frame.frameChartPaging->txtChartPageSize->value(), 5);
  EXPECT_TRUE(frame.cbUniformItemSize->isChecked());
  EXPECT_FALSE(frame.cbUniformAxisScale->isChecked());
  EXPECT_EQ(frame.cmbFontSizeAdjustments->currentIndex(), 0);
  EXPECT_EQ(frame.cmbBitmapPrintQuality->currentText(), QStringLiteral("Buona"));
  TSSheetPrintoutFormatFrame& sheet = *frame.frameSheetPrintoutFormat;
  EXPECT_TRUE(sheet.cbPrintTotals->isHidden());
  EXPECT_TRUE(sheet.cbKeepBodyOnPage->isHidden());
  for (QCheckBox* shown : {sheet.cbMultiLineHeaders, sheet.cbMultiLineCells, sheet.cbPrintRowNumbers,
                           sheet.cbSkipRedundantNulls, sheet.cbPrintTitle, sheet.cbPrintSliceHeaders,
                           sheet.cbPrintColumnHeaders})
    EXPECT_FALSE(shown->isHidden()) << shown->objectName().toStdString();
  EXPECT_EQ(sheet.cbSkipRedundantNulls->text(), QStringLiteral("Ignora va&lori nulli ridondanti"));
  EXPECT_EQ(changes, 0);

  frame.cbUniformAxisScale->click();
  frame.cbUniformItemSize->click();
  frame.txtGraphPagingSizeX->setValue(1);
  sheet.cbPrintTitle->click();
  // One change each for the axis scale, the item size, the horizontal page count and the title.
  // The last is clicked in the embedded sheet frame, so its changes must reach the outer frame's
  // OnChange.
  EXPECT_EQ(changes, 4);
  frame.cmbFontSizeAdjustments->setCurrentIndex(4);
  frame.cmbBitmapPrintQuality->setCurrentIndex(0);
  ASSERT_TRUE(frame.ValidateInput());
  frame.Apply(format, sheetFormat);
  // Only the width was edited, from 2 to 1; the height of 3 comes back unchanged.
  EXPECT_EQ(format.GraphPageSize, QSize(1, 3));
  // The uniform axis scale replaces the uniform item size. The custom page size and cloHideSheet
  // were not edited and must come through.
  EXPECT_EQ(format.ChartLayout.Options,
            (TSChartLayoutOptions{TSChartLayoutOption::cloUniformAxisScale, TSChartLayoutOption::cloCustomChartPageSize,
                                  TSChartLayoutOption::cloHideSheet}));
  EXPECT_EQ(format.ChartLayout.ChartPageSize, 5);
  EXPECT_EQ(format.FontSizeAdjustment, 3);
  EXPECT_EQ(format.BitmapPrintQuality, 1);
  // The title was clicked off in a shown box, while the totals stay because their box is hidden.
  EXPECT_EQ(sheetFormat.Options, TSSheetPrintoutFormatOptions{SO::spfoPrintTotals});
}

// "Automatico" in the printout look stands for the style derived from the sheet's look:
// choosing it sets loAutomaticStyle and copies that style into the look's own slot; the
// font sizes begin with "Automatici" (-1).
TEST(SheetPrintoutLookFrameTest, AutomaticSetsTheOptionAndCopiesTheAutomaticStyle) {
  TSSheetPrintoutLook look;
  look.Options.Exclude(TSLookOption::loAutomaticStyle);
  // The look's own slot gets a border of 2 and the automatic style one of 3, so a 3 after Apply
  // can only come from the copy.
  look.SheetPrintoutStyle(TSBandKind::bkItem)->BorderWidth = 2;
  look.AcquireAutomaticSheetPrintoutStyle(TSBandKind::bkItem).BorderWidth = 3;
  look.FontSizeAdjustment = 2;
  TSSheetPrintoutLookFrame frame;
  frame.Link(&look);
  ASSERT_GT(frame.cmbStyles->count(), 0);
  EXPECT_EQ(frame.cmbStyles->itemText(0), QStringLiteral("Automatico"));
  EXPECT_NE(frame.cmbStyles->currentIndex(), 0);
  EXPECT_FALSE(frame.IsAutomaticSelected());
  EXPECT_EQ(frame.cmbFontSizeAdjustments->itemText(0), QStringLiteral("Automatici"));
  frame.cmbStyles->setCurrentIndex(0);
  // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so the
  // test emits it to imitate one.
  Q_EMIT frame.cmbStyles->activated(0);
  frame.cmbFontSizeAdjustments->setCurrentIndex(0);
  Q_EMIT frame.cmbFontSizeAdjustments->activated(0);
  EXPECT_TRUE(frame.IsAutomaticSelected());
  frame.Apply(look);
  EXPECT_TRUE(look.IsAutomaticStyle());
  EXPECT_EQ(look.SheetPrintoutStyle(TSBandKind::bkItem)->BorderWidth, 3);
  EXPECT_EQ(look.FontSizeAdjustment, -1);
}

// The paper frame lists no "Automatico", previews header and footer without their edit
// buttons, and its apply gives the preferences the chosen style as their own.
TEST(PaperPrefsFrameTest, PreviewsThePatternsAndAppliesTheChosenStyle) {
  TSPaperPatternHelperFrame helper;
  TSPrintAreaPrefs area;
  TSCoverPrefs cover;
  TSCoverPrefsFrame frame;
  frame.Link(&cover, &area, &helper);
  for (int i = 0; i < frame.cmbStyles->count(); ++i) EXPECT_NE(frame.cmbStyles->itemText(i), QStringLiteral("Automatico"));
  for (TSPaperPatternFrame* pattern : {frame.frameHeaderPattern, frame.frameFooterPattern, frame.frameBodyPattern}) {
    EXPECT_TRUE(pattern->pbPaperPattern->isHidden());
    EXPECT_NE(pattern->PaperPattern(), nullptr);
  }
  // The static_cast checks nothing at run time; it relies on the frame working on a TSCoverStyle
  // when it is linked to cover preferences.
  auto* working = static_cast<TSCoverStyle*>(frame.WorkingStyle());
  ASSERT_NE(working, nullptr);
  // Addresses are compared, not contents: the preview must look at the working style's own pattern
  // rather than at a copy.
  EXPECT_EQ(frame.frameBodyPattern->PaperPattern(), &working->BodyPattern);
  TSCoverPrefs target;
  frame.Apply(target);
  // After Apply the target refers to no cover object, yet its style equals the source's by
  // content.
  EXPECT_EQ(target.GetCover(), nullptr);
  EXPECT_TRUE(target.GetCoverStyle().IsEqual(&cover.GetCoverStyle()));
}

}  // namespace

