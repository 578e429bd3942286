// The printout, sheet printout format and read settings frames: hidden boxes neither read
// nor write, the indentation and omissis controls, and the read modes.
#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "dialogs/printprefsframes.h"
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

TEST(PrintoutPrefsFramesTest, TheSheetFormHidesTheHigherLevelsWhichKeepTheirStoredValue) {
  TSChartPrintoutPrefsFrame chart;
  EXPECT_EQ(chart.cbPrintHigherLevels->text(), QStringLiteral("Stampa &legenda livelli superiori"));
  TSSheetPrintoutPrefsFrame frame;
  EXPECT_TRUE(frame.cbPrintHigherLevels->isHidden());
  TSPrintoutPrefs prefs;
  prefs.Options = {PO::ppoPrintHigherLevels, PO::ppoPrintUpperLevels, PO::ppoPrintPaper};
  frame.Link(&prefs);
  EXPECT_TRUE(frame.cbPrintPaper->isChecked());
  EXPECT_FALSE(frame.cbPrintHigherLevels->isChecked());  // hidden: not read
  frame.cbPrintPaper->click();
  frame.cbPrintCover->click();
  ASSERT_TRUE(frame.Apply(prefs));
  EXPECT_EQ(prefs.Options, (TSPrintoutPrefsOptions{PO::ppoPrintHigherLevels, PO::ppoPrintUpperLevels, PO::ppoPrintCover}));
}

// The chart report shows only some boxes of the sheet printout format; an apply keeps the
// options of the others as stored.
TEST(SheetPrintoutFormatFrameTest, HiddenOptionsKeepTheirStoredValues) {
  TSSheetPrintoutFormat format;
  format.Options = {SO::spfoPrintTotals, SO::spfoRepeatHeads, SO::spfoPrintTitle};
  TSSheetPrintoutFormatFrame frame;
  const QList<QCheckBox*> shown{frame.cbMultiLineHeaders, frame.cbMultiLineCells, frame.cbPrintRowNumbers,
                                frame.cbSkipRedundantNulls, frame.cbPrintTitle, frame.cbPrintSliceHeaders,
                                frame.cbPrintColumnHeaders};
  for (QCheckBox* box : frame.CheckBoxes()) box->setVisible(shown.contains(box));
  frame.txtLevelHeaderIndent->hide();
  frame.Link(&format, nullptr);
  // A hidden box changed behind the user's back does not count.
  frame.cbPrintTotals->setChecked(false);
  frame.cbPrintTitle->click();
  frame.cbPrintRowNumbers->click();
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_EQ(format.Options, (TSSheetPrintoutFormatOptions{SO::spfoPrintTotals, SO::spfoRepeatHeads, SO::spfoPrintRowNumbers}));
}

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
  frame.txtLevelHeaderIndent->setValue(80);
  const auto before = format.CopyToClipboardFile();
  ASSERT_TRUE(frame.ValidateInput());
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_FALSE(format.Options.Contains(SO::spfoAutoLevelHeaderIndent));
  EXPECT_EQ(format.LevelHeaderIndent, 50);
  // The default text left as it was stores nothing in the script: only the two fields
  // changed.
  TSSheetPrintoutFormat expected;
  expected.PasteFromClipboardFile(*before);
  expected.Options.Exclude(SO::spfoAutoLevelHeaderIndent);
  expected.LevelHeaderIndent = 50;
  EXPECT_TRUE(format.CopyToClipboardFile()->IsEqual(*expected.CopyToClipboardFile()));
  frame.txtOmissisText->setText(QStringLiteral("(segue)"));
  ASSERT_TRUE(frame.Apply(format));
  EXPECT_EQ(format.OmissisTextScript->GetSourceCode(), QStringLiteral("(segue)"));
  frame.rbAutoLevelHeaderIndent->click();
  EXPECT_FALSE(frame.txtLevelHeaderIndent->isEnabled());
}

// An omissis script that does not run keeps the frame's check failing, with its message.
TEST(SheetPrintoutFormatFrameTest, AFailingOmissisScriptFailsTheCheck) {
  TSScriptedMessageUI ui;
  InstallScripting();
  TSSheetPrintoutFormat format;
  TSSheetPrintoutFormatFrame frame;
  frame.Link(&format, nullptr);
  frame.txtOmissisText->setText(QStringLiteral("=Nessuna.Funzione("));
  EXPECT_FALSE(frame.ValidateInput());
  EXPECT_FALSE(ui.Dialogs.isEmpty());
  frame.txtOmissisText->setText(QStringLiteral("omesso"));
  EXPECT_TRUE(frame.ValidateInput());
  UninstallScripting();
}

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

}  // namespace
