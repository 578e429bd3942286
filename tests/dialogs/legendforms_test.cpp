// The legend dialogs on the demo chart: position and alignment, the items the legend
// offers, automatic items, the style's live preview and Cancel, and the favourite copy.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

#include "chartdialogfixture.h"
#include "charts/charttools.h"
#include "dialogs/gridcellstyleframe.h"
#include "dialogs/legendforms.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"

namespace ulmaro::test {
namespace {

// Drives the legend dialogs as a user would and checks what they leave in the chart and in the
// preferences. A test first registers a script for a form type with Scripts.On, then calls Open;
// the script runs while the dialog is open, works its controls and closes it with a button, so
// registration has to come before Open. The chart, its frame and the preferences come from the
// fixture, and the legends are reached by reference, so a test sees edits while the dialog is
// still open. Snapshots taken with Image are compared afterwards to show what stayed untouched.
class LegendFormsTest : public TSChartDialogFixture {
 protected:
  TSLegend& ChartLegend() { return Chart().Legends[Ord(TSLegendKind::lkChart)]; }
  // Chooses an entry by its text. A text that is not in the list fails the test and ends this
  // helper, not the script that called it.
  static void Pick(QComboBox* ACombo, const QString& AText) {
    const int index = ACombo->findText(AText);
    ASSERT_GE(index, 0) << AText.toStdString();
    ACombo->setCurrentIndex(index);
    // Qt sends activated for a choice by the user and not for setCurrentIndex, so it is sent by
    // hand for handlers that listen to it.
    Q_EMIT ACombo->activated(index);
  }
};

TEST_F(LegendFormsTest, MovingTheLegendToASideWritesOnlyTheVerticalAlignment) {
  TSLegendFormat& format = ChartLegend().LegendFormat();
  // Starting at the top makes the horizontal alignment the one on offer. The values set here
  // differ from the ones picked later, so a write to the wrong field would show.
  format.Alignment = TSLegendAlignment::lgaTop;
  format.HorizontalAlignment = TSHorizontalAlignment::haRight;
  format.VerticalAlignment = TSVerticalAlignment::vaTop;
  Scripts.On<TfrmLegendFormat>([](TfrmLegendFormat& AForm) {
    TSLegendFormatFrame& frame = *AForm.frameLegendFormat;
    EXPECT_EQ(frame.cmbAlignment->count(), 4);
    EXPECT_FALSE(frame.cmbHorizontalAlignment->isHidden());
    EXPECT_TRUE(frame.cmbVerticalAlignment->isHidden());
    Pick(frame.cmbAlignment, QStringLiteral("A sinistra"));
    EXPECT_TRUE(frame.cmbHorizontalAlignment->isHidden());
    EXPECT_FALSE(frame.cmbVerticalAlignment->isHidden());
    // The label follows the visible box, so its keyboard shortcut does not lead to the hidden one.
    EXPECT_EQ(frame.lblAlignment->buddy(), frame.cmbVerticalAlignment);
    Pick(frame.cmbVerticalAlignment, QStringLiteral("In basso"));
    AForm.pbOk->click();
  });
  TfrmLegendFormat form;
  EXPECT_EQ(form.Open(F.Frame, &ChartLegend()), TSModalResult::mrOk);
  EXPECT_EQ(format.Alignment, TSLegendAlignment::lgaLeft);
  EXPECT_EQ(format.VerticalAlignment, TSVerticalAlignment::vaBottom);
  // Still the value set before the dialog opened: a legend at the side has no use for it, and Ok
  // leaves it alone.
  EXPECT_EQ(format.HorizontalAlignment, TSHorizontalAlignment::haRight);
}

TEST_F(LegendFormsTest, TheSeriesLegendOffersOnlyTopAndBottom) {
  QStringList positions;
  // The entries are collected here and compared after Open has returned.
  Scripts.On<TfrmLegendFormat>([&](TfrmLegendFormat& AForm) {
    for (int i = 0; i < AForm.frameLegendFormat->cmbAlignment->count(); ++i)
      positions << AForm.frameLegendFormat->cmbAlignment->itemText(i);
    AForm.pbCancel->click();
  });
  TfrmLegendFormat form;
  form.Open(F.Frame, &Chart().Legends[Ord(TSLegendKind::lkSerieses)]);
  EXPECT_EQ(positions, (QStringList{QStringLiteral("In alto"), QStringLiteral("In basso")}));
}

TEST_F(LegendFormsTest, AStyleChangeShowsAtOnceAndCancelRestoresIt) {
  // The chart legend shown, with its items laid out.
  Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShowChartLegend);
  Chart().ApplyChartFormat(Control(), false);
  PrepareWholeChart();
  ASSERT_TRUE(Control().Legend.Visible);
  TSLegendStyle& style = ChartLegend().LegendStyle();
  const auto styleBefore = Image(style);
  const QImage chartBefore = Render();
  QImage during;
  Scripts.On<TfrmLegendStyle>([&](TfrmLegendStyle& AForm) {
    AForm.frameLegendStyle->txtLeftMargin->setValue(60);
    // The style is the chart's own, so the edit has arrived before any button is pressed.
    EXPECT_EQ(style.Margins.Left, 60);
    during = Render();
    AForm.pbCancel->click();
  });
  TfrmLegendStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ChartLegend()), TSModalResult::mrCancel);
  // Shows that the margin really changes the picture; otherwise the comparison after Cancel would
  // prove nothing.
  EXPECT_NE(during, chartBefore);
  EXPECT_TRUE(SameImage(style, *styleBefore));
  // Cancel has to bring the drawn chart back as well as the stored style.
  EXPECT_EQ(Render(), chartBefore);
}

// Wide enough for the regions' names to stand upright under their bars, the chart turns them
// while wider legend margins leave too little room, and stands them up again once the
// margins are taken back: the labels are laid out for the chart as it is now.
TEST_F(LegendFormsTest, CategoryLabelsStandUpAgainWhenTheLegendMarginsAreTakenBack) {
  F.Owner->resize(2800, 700);
  F.Frame->resize(2800, 700);
  F.Frame->UpdateView();
  // Grabbing the widget makes it paint, so the axis labels are laid out for the new size before
  // their angle is read.
  F.Frame->TeeChart->grab();
  ASSERT_TRUE(Control().Legend.Visible);
  const TSDrawAxis& item = *Control().ChartAxes[Ord(TSAxisKind::akItem)];
  ASSERT_EQ(item.LabelsAngle, 0) << "room for every name";
  TSLegendStyle& style = ChartLegend().LegendStyle();
  // A copy, since style refers to the live legend, whose margins change while the script runs.
  const TSMargins before = style.Margins;
  int during = -1;
  Scripts.On<TfrmLegendStyle>([&](TfrmLegendStyle& AForm) {
    AForm.frameLegendStyle->txtLeftMargin->setValue(100);
    AForm.frameLegendStyle->txtRightMargin->setValue(100);
    // Read without another grab: the margin edits alone must already have turned the labels.
    during = item.LabelsAngle;
    AForm.frameLegendStyle->txtLeftMargin->setValue(before.Left);
    AForm.frameLegendStyle->txtRightMargin->setValue(before.Right);
    // Closed with Ok, so it is the margins typed back in, and not a Cancel, that stand the labels
    // up again.
    AForm.pbOk->click();
  });
  TfrmLegendStyle form;
  form.Open(F.Frame, &ChartLegend());
  EXPECT_EQ(during, 90) << "too little room while the margins are wide";
  EXPECT_EQ(style.Margins, before);
  EXPECT_EQ(item.LabelsAngle, 0);
  // Updated and painted once more to show that the upright labels hold and are not a passing
  // state.
  F.Frame->UpdateView();
  F.Frame->TeeChart->grab();
  EXPECT_EQ(item.LabelsAngle, 0);
}

TEST_F(LegendFormsTest, SavingTheStyleWritesTheCopyOfItsLegendKindOnly) {
  TSChartStyle& preferred = F.Prefs.ChartPrefs.ChartLook.ChartStyle;
  const auto seriesCopyBefore = Image(preferred.LegendStyles[Ord(TSLegendKind::lkSerieses)]);
  // The button pressed in the style dialog opens this second dialog, so its script must be
  // registered beforehand too.
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  Scripts.On<TfrmLegendStyle>([](TfrmLegendStyle& AForm) {
    AForm.frameLegendStyle->txtBottomMargin->setValue(33);
    AForm.pbAsFavorite->click();
    // The favourite was saved before this Cancel: the preferences keep the margin of 33 while the
    // chart goes back to its own.
    AForm.pbCancel->click();
  });
  TfrmLegendStyle form;
  form.Open(F.Frame, &ChartLegend());
  EXPECT_EQ(preferred.LegendStyles[Ord(TSLegendKind::lkChart)].Margins.Bottom, 33);
  // The series legend has its own copy in the same array, which the save must leave as it was.
  EXPECT_TRUE(SameImage(preferred.LegendStyles[Ord(TSLegendKind::lkSerieses)], *seriesCopyBefore));
  EXPECT_NE(ChartLegend().LegendStyle().Margins.Bottom, 33);
}

// Automatic items: the four heading boxes are greyed and applying leaves the custom items
// as stored; the dialog keeps the user's choice for a switch back to custom. Once the chart
// is brought up to date its automatic legend mirrors them into the custom items, which an
// automatic legend does not store.
TEST_F(LegendFormsTest, AutomaticItemsGreyTheHeadingsAndLeaveTheCustomItemsAlone) {
  // First the frame by itself, on a format that belongs to no chart, so nothing but Apply can
  // touch the custom items.
  TSLegendFormat stored;
  stored.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
  stored.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likSeries};
  const auto storedItems = Image(stored.CustomLegendItemsFormat);
  TSLegendFormatFrame host;
  // The chart's legend supplies the positions and data kinds to offer, since a bare format does
  // not know them.
  host.Link(&stored, ChartLegend().GetLegendAlignments(), ChartLegend().GetLegendItemDataKinds());
  host.rbAutomaticLegendItemsFormat->click();
  host.Apply(stored);
  EXPECT_FALSE(stored.Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat));
  EXPECT_TRUE(SameImage(stored.CustomLegendItemsFormat, *storedItems));

  // Now the same switch through the dialog on the chart's own legend, where Ok also brings the
  // chart up to date.
  TSLegendFormat& format = ChartLegend().LegendFormat();
  format.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
  format.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likSeries};
  Scripts.On<TfrmLegendFormat>([&](TfrmLegendFormat& AForm) {
    TSLegendFormatFrame& frame = *AForm.frameLegendFormat;
    TSLegendItemsFormatFrame& items = *frame.frameLegendItemsFormat;
    const std::initializer_list<QCheckBox*> headings{items.cbSection, items.cbSeries, items.cbSlice, items.cbData};
    for (QCheckBox* box : headings) EXPECT_TRUE(box->isEnabled()) << box->objectName().toStdString();
    frame.rbAutomaticLegendItemsFormat->click();
    for (QCheckBox* box : headings) EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(items.cmbLegendItemDataKind->isEnabled());
    frame.rbCustomLegendItemsFormat->click();
    EXPECT_TRUE(items.cbSection->isEnabled());
    EXPECT_TRUE(items.cbSeries->isChecked()) << "the user's items come back";
    EXPECT_FALSE(items.cbSection->isChecked());
    // Switching back and forth has not altered the items stored in the chart.
    EXPECT_EQ(format.CustomLegendItemsFormat.LegendItemKinds, TSLegendItemKinds{TSLegendItemKind::likSeries});
    frame.rbAutomaticLegendItemsFormat->click();
    AForm.pbOk->click();
  });
  TfrmLegendFormat form;
  EXPECT_EQ(form.Open(F.Frame, &ChartLegend()), TSModalResult::mrOk);
  EXPECT_FALSE(format.Options.Contains(TSLegendFormatOption::lfoCustomLegendItemsFormat));
  EXPECT_TRUE(SameImage(format.CustomLegendItemsFormat, *Image(format.AutomaticLegendItemsFormat)));
}

// ---- legend item style

class LegendItemStyleTest : public LegendFormsTest {
 protected:
  // The series headings of the chart legend, as the user picks one on the chart.
  static TSLegendItem SeriesHeading() {
    // The same three kinds as in Style below: the dialog opened for this item must edit the style
    // the tests look at, so change both together.
    TSLegendItem item;
    item.LegendKind = TSLegendKind::lkChart;
    item.Kind = TSLegendItemKind::likSeries;
    item.SectionKind = TSSectionKind::sckPrimary;
    return item;
  }
  // Looks the style up at each call instead of keeping a reference, so a test reads it as it
  // stands at that moment, also from within a running script.
  TSLegendItemStyle& Style() {
    return Chart().AcquireChartLook(true)->ChartStyle.AcquireLegendItemStyle(
        TSLegendKind::lkChart, TSSectionKind::sckPrimary, TSLegendItemKind::likSeries);
  }
  // Opens the dialog on the series heading, lets the script work it and returns the modal result.
  // The script has finished by then, so it may capture the test's locals by reference.
  int Run(const std::function<void(TfrmLegendItemStyle&)>& AScript) {
    Scripts.On<TfrmLegendItemStyle>(AScript);
    TfrmLegendItemStyle form;
    return form.Open(F.Frame, SeriesHeading());
  }
};

// Ok without an edit answers mrIgnore instead of mrOk, which tells the caller that nothing has
// changed.
TEST_F(LegendItemStyleTest, OpensAutomaticWithTheCellStyleGreyedAndOkUntouchedIsNoChange) {
  const auto before = Image(Style());
  EXPECT_EQ(Run([](TfrmLegendItemStyle& AForm) {
              EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Aspetto voce legenda"));
              EXPECT_TRUE(AForm.rbAutomatic->isChecked());
              EXPECT_FALSE(AForm.frameGridCellStyle->txtHorizontalMargin->isEnabled());
              EXPECT_FALSE(AForm.frameGridCellStyle->cbFontUnderline->isEnabled());
              AForm.pbOk->click();
            }),
            TSModalResult::mrIgnore);
  EXPECT_TRUE(SameImage(Style(), *before));
}

// Custom: the cell style is edited live. Switched to automatic the item takes the sheet
// look's cell style while the frame keeps the look shown, which a switch back to custom
// brings back.
TEST_F(LegendItemStyleTest, CustomEditsTheCellStyleWhichAutomaticKeeps) {
  const int automaticMargin = Style().AcquireGridCellStyle().HorizontalMargin;
  // The test types 5 later on; were that also the automatic margin, the two looks could not be
  // told apart.
  ASSERT_NE(automaticMargin, 5);
  EXPECT_EQ(Run([&](TfrmLegendItemStyle& AForm) {
              AForm.rbCustom->click();
              EXPECT_FALSE(Style().States.Contains(TSObjectState::osAutomatic)) << "applied at once";
              EXPECT_TRUE(AForm.frameGridCellStyle->txtHorizontalMargin->isEnabled());
              AForm.frameGridCellStyle->txtHorizontalMargin->setValue(5);
              // The cell style is held by pointer and may be absent, so it is checked before it is
              // followed.
              ASSERT_NE(Style().GridCellStyle, nullptr);
              EXPECT_EQ(Style().GridCellStyle->HorizontalMargin, 5);
              AForm.rbAutomatic->click();
              EXPECT_FALSE(AForm.frameGridCellStyle->txtHorizontalMargin->isEnabled());
              EXPECT_EQ(AForm.frameGridCellStyle->txtHorizontalMargin->AsInteger(), 5);
              // Here the frame and the style differ on purpose: the greyed box still shows 5,
              // while the style holds the automatic margin.
              EXPECT_EQ(Style().GridCellStyle->HorizontalMargin, automaticMargin) << "the sheet look's";
              AForm.rbCustom->click();
              EXPECT_EQ(Style().GridCellStyle->HorizontalMargin, 5) << "the look shown comes back";
              AForm.rbAutomatic->click();
              AForm.pbOk->click();
            }),
            TSModalResult::mrIgnore)
      << "back where it started";
  EXPECT_TRUE(Style().States.Contains(TSObjectState::osAutomatic));
  EXPECT_EQ(Style().GridCellStyle->HorizontalMargin, automaticMargin);
}

TEST_F(LegendItemStyleTest, CancelGivesBackTheStyleByteForByte) {
  // Asked for before the snapshot, so that the cell style is already part of what the bytes are
  // compared with.
  Style().AcquireGridCellStyle();
  const auto before = Image(Style());
  EXPECT_EQ(Run([](TfrmLegendItemStyle& AForm) {
              AForm.rbCustom->click();
              AForm.frameGridCellStyle->txtVerticalMargin->setValue(6);
              AForm.pbCancel->click();
            }),
            TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(Style(), *before));
}

// The preference copy is the slot of the item's legend, section and item kinds; a save
// touches nothing else, a restore brings the copy's look into the chart.
TEST_F(LegendItemStyleTest, FavouritesUseTheSlotOfTheItemKinds) {
  TSChartStyle& preferred = F.Prefs.ChartPrefs.ChartLook.ChartStyle;
  // A reference into the preferences, under the same three kinds as the chart's style. It is read
  // again after the dialog has closed.
  TSLegendItemStyle& copy =
      preferred.AcquireLegendItemStyle(TSLegendKind::lkChart, TSSectionKind::sckPrimary, TSLegendItemKind::likSeries);
  const auto chartBefore = Image(Style());
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  Run([](TfrmLegendItemStyle& AForm) {
    AForm.rbCustom->click();
    AForm.frameGridCellStyle->txtHorizontalMargin->setValue(7);
    AForm.pbAsFavorite->click();
    // Cancel takes the edit back from the chart, so in the second half the 7 can come from the
    // preferences alone.
    AForm.pbCancel->click();
  });
  EXPECT_FALSE(copy.States.Contains(TSObjectState::osAutomatic));
  ASSERT_NE(copy.GridCellStyle, nullptr);
  EXPECT_EQ(copy.GridCellStyle->HorizontalMargin, 7);
  EXPECT_TRUE(SameImage(Style(), *chartBefore));

  // Registered again for the same form: this time the favourite dialog restores instead of saving.
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbRestoreFromPrefs->click();
    AForm.pbOk->click();
  });
  EXPECT_EQ(Run([](TfrmLegendItemStyle& AForm) {
              AForm.pbAsFavorite->click();
              // The restored look must also reach the open dialog's controls, not just the chart.
              EXPECT_TRUE(AForm.rbCustom->isChecked());
              AForm.pbOk->click();
            }),
            TSModalResult::mrOk);
  EXPECT_FALSE(Style().States.Contains(TSObjectState::osAutomatic));
  // The 7 has made the full round: typed in the first dialog, saved as favourite, cancelled on the
  // chart and brought back by the restore.
  EXPECT_EQ(Style().GridCellStyle->HorizontalMargin, 7);
}

}  // namespace
}  // namespace ulmaro::test
