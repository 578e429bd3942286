// The series dialogs on the demo chart: the series format (drawing style, marks, what a
// derived series is computed over, the pies page), the series mark style, the five series
// style dialogs, the frame's launchers that choose among them, and the chart format's
// series page.
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numeric>
#include <set>
#include <vector>

#include "chartdialogfixture.h"
#include "chartframehost.h"
#include "charts/chartpictures.h"
#include "charts/chartseries.h"
#include "charts/charttools.h"
#include "charts/series.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartformatforms.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/seriescolorframe.h"
#include "dialogs/seriesformatforms.h"
#include "dialogs/seriesmarkforms.h"
#include "dialogs/seriesstyleforms.h"
#include "dialogs/titlewallforms.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/movedragobject.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/datamart.h"

namespace ulmaro::test {
namespace {

class SeriesFormsTest : public TSChartDialogFixture {
 protected:
  std::vector<TSSeries*> Serieses() {
    std::vector<TSSeries*> serieses;
    for (TSObject* object : Chart().VisibleSeriesOptions)
      if (auto* option = static_cast<TSSeriesOption*>(object); option->Series) serieses.push_back(option->Series);
    return serieses;
  }
  TSSeries& FirstSeries() {
    const std::vector<TSSeries*> serieses = Serieses();
    if (serieses.empty()) ADD_FAILURE() << "the demo chart has no series";
    return *serieses.front();
  }
  // No label of the form is shown beside a control it names that is hidden.
  static void ExpectNoOrphanLabels(const QWidget& AForm) {
    for (const QLabel* label : AForm.findChildren<QLabel*>())
      if (label->isVisibleTo(&AForm) && label->buddy()) {
        EXPECT_TRUE(label->buddy()->isVisibleTo(&AForm))
            << label->text().toStdString() << " beside the hidden " << label->buddy()->objectName().toStdString();
      }
  }
  // Every chartable data series shown (the demo's amounts and quantities), in the order of
  // the sheet.
  void ShowEverySeries() {
    for (const auto& band : F.Sheet().Bands)
      for (const auto& section : band->Sections)
        for (const auto& slice : section->Slices)
          if (slice->CanChart())
            for (const auto& series : slice->Serieses)
              if (series->Kind == TSSeriesKind::skData) AcquireSeriesOption(*series)->SetVisible(true);
    Chart().UpdateChartSerieses(Control());
    PrepareWholeChart();
  }
  void SwitchToPies() {
    Chart().ChartFormat->ChartKind = TSChartKind::ckPies;
    F.Frame->PrepareChart(TSChartKind::ckPies);
    PrepareWholeChart();
  }
  static void Pick(QComboBox* ACombo, int AData) {
    const int index = ACombo->findData(AData);
    ASSERT_GE(index, 0) << AData;
    ACombo->setCurrentIndex(index);
    Q_EMIT ACombo->activated(index);
  }
  TSUserPrefs& Prefs() { return *UserPrefs(); }
  // The favourite choice answers save (or restore).
  void AnswerFavorite(bool ASave) {
    Scripts.On<TfrmAsFavorite>([ASave](TfrmAsFavorite& AForm) {
      (ASave ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
  }
};

// ---- series format

TEST_F(SeriesFormsTest, ADataSeriesKeepsItsPeriodAndOnlyTheMarksOptionSurvives) {
  TSSeries& series = FirstSeries();
  TSSeriesOption& option = *series.SeriesOption;
  ASSERT_EQ(series.Kind, TSSeriesKind::skData);
  option.FunctionPeriod = 7;
  option.FunctionPeriodAlign = TSFunctionPeriodAlign::fpaCenter;
  option.SeriesFormat.Options = {TSSeriesFormatOption::sfoShowTicks, TSSeriesFormatOption::sfoShowRedLine};
  Scripts.On<TfrmAxisSeriesFormat>([](TfrmAxisSeriesFormat& AForm) {
    TSAxisSeriesFormatFrame& frame = *AForm.frameSeriesFormat;
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Formato serie"));
    EXPECT_TRUE(frame.rbFunctionAll->isEnabled());
    EXPECT_FALSE(frame.rbFunctionPeriod->isEnabled());
    EXPECT_FALSE(frame.txtFunctionPeriod->isEnabled());
    for (QRadioButton* button :
         {frame.rbFunctionPeriodFirst, frame.rbFunctionPeriodCenter, frame.rbFunctionPeriodLast}) {
      EXPECT_FALSE(button->isEnabled());
      EXPECT_FALSE(button->isChecked());
    }
    frame.cbShowMarks->click();
    AForm.pbOk->click();
  });
  TfrmAxisSeriesFormat form;
  EXPECT_EQ(form.Open(F.Frame, &series), TSModalResult::mrOk);
  EXPECT_EQ(option.FunctionPeriod, 7);
  EXPECT_EQ(option.FunctionPeriodAlign, TSFunctionPeriodAlign::fpaCenter);
  EXPECT_EQ(option.SeriesFormat.Options, TSSeriesFormatOptions{TSSeriesFormatOption::sfoShowMarks});
  EXPECT_EQ(Chart().ChartFormat->SeriesFormats[0].Options, option.SeriesFormat.Options) << "the family default";
}

// What a derived series may be computed over, by its kind: the two calculation buttons,
// the period's minimum and the drawing place.
TEST_F(SeriesFormsTest, TheCalculationControlsFollowTheSeriesKind) {
  struct TSCase {
    TSSeriesKind Kind;
    qint32 Period;
    bool All, Each;
    int Minimum;
    bool AlignChecked;
  };
  const TSCase cases[] = {
      {TSSeriesKind::skCumulative, 3, false, true, 1, true}, {TSSeriesKind::skAverage, 0, true, true, 1, true},
      {TSSeriesKind::skMovingAverage, 4, false, true, 2, false}, {TSSeriesKind::skCurveFitting, 0, true, false, 0, false},
      {TSSeriesKind::skMomentum, 2, false, true, 1, false}, {TSSeriesKind::skTrend, 5, true, true, 2, false},
  };
  TSSeries& series = FirstSeries();
  TSSeriesOption& option = *series.SeriesOption;
  for (const TSCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString());
    series.Kind = c.Kind;
    option.FunctionPeriod = c.Period;
    option.FunctionPeriodAlign = TSFunctionPeriodAlign::fpaFirst;
    TSChartFrameHost<TSAxisSeriesFormatFrame> host;
    TSAxisSeriesFormatFrame& frame = *host.Frame;
    frame.Link(&series);
    EXPECT_EQ(frame.rbFunctionAll->isEnabled(), c.All);
    EXPECT_EQ(frame.rbFunctionPeriod->isEnabled(), c.Each);
    EXPECT_EQ(frame.rbFunctionAll->isChecked(), c.All && c.Period == 0);
    EXPECT_EQ(frame.rbFunctionPeriod->isChecked(), c.Each && c.Period > 0);
    if (c.Each) {
      EXPECT_EQ(frame.txtFunctionPeriod->minimum(), c.Minimum);
    }
    EXPECT_EQ(frame.txtFunctionPeriod->isEnabled(), c.Each && c.Period > 0);
    EXPECT_EQ(frame.rbFunctionPeriodFirst->isChecked(), c.AlignChecked);
    EXPECT_EQ(frame.rbFunctionPeriodFirst->isEnabled(), c.AlignChecked && c.Period > 0);
    // "Su t&utti gli item" writes a period of 0 and the last place unless another is picked.
    if (c.All) {
      frame.rbFunctionAll->click();
      frame.Apply(series);
      EXPECT_EQ(option.FunctionPeriod, 0);
      EXPECT_EQ(option.FunctionPeriodAlign,
                c.AlignChecked ? TSFunctionPeriodAlign::fpaFirst : TSFunctionPeriodAlign::fpaLast);
    }
  }
  series.Kind = TSSeriesKind::skData;
}

// A style change goes to the series and its control series; Cancel gives the style back,
// and the chart draws as before.
TEST_F(SeriesFormsTest, AStyleChangeRedrawsAndCancelRestoresIt) {
  TSSeries& series = FirstSeries();
  const TSChartSeriesStyle before = series.SeriesOption->ChartSeriesStyle;
  ASSERT_EQ(before, TSChartSeriesStyle::cssBar);
  // The chart as the frame lays it out itself.
  F.Frame->UpdateView();
  const QImage chartBefore = Render();
  Scripts.On<TfrmAxisSeriesFormat>([&](TfrmAxisSeriesFormat& AForm) {
    TSAxisSeriesFormatFrame& frame = *AForm.frameSeriesFormat;
    EXPECT_EQ(frame.cmbChartSeriesStyle->count(), ChartKindToSeriesStyles(Chart().Kind()).size());
    EXPECT_TRUE(frame.cbSide->isEnabled()) << "separate bars may stand side by side";
    Pick(frame.cmbChartSeriesStyle, Ord(TSChartSeriesStyle::cssLine));
    EXPECT_EQ(series.SeriesOption->ChartSeriesStyle, TSChartSeriesStyle::cssLine);
    EXPECT_FALSE(frame.cbSide->isEnabled()) << "lines";
    EXPECT_NE(Render(), chartBefore);
    AForm.pbCancel->click();
  });
  TfrmAxisSeriesFormat form;
  EXPECT_EQ(form.Open(F.Frame, &series), TSModalResult::mrCancel);
  EXPECT_EQ(series.SeriesOption->ChartSeriesStyle, before);
  EXPECT_EQ(Render(), chartBefore);
}

// A stacking click goes into the axis group at once; side by side is for separate bars.
TEST_F(SeriesFormsTest, StackingGoesIntoTheAxisGroupAndSideBySideIsForSeparateBars) {
  TSSeries& series = FirstSeries();
  TSAxis* axis = SeriesAxis(series);
  ASSERT_NE(axis, nullptr);
  axis->AxisGroup.Kind = TSAxisGroupKind::agkNone;
  Scripts.On<TfrmAxisSeriesFormat>([&](TfrmAxisSeriesFormat& AForm) {
    TSAxisSeriesFormatFrame& frame = *AForm.frameSeriesFormat;
    EXPECT_TRUE(frame.rbNone->isChecked());
    EXPECT_TRUE(frame.cbSide->isEnabled());
    frame.rbStack100->click();
    EXPECT_EQ(axis->AxisGroup.Kind, TSAxisGroupKind::agkStack100);
    EXPECT_FALSE(frame.cbSide->isEnabled());
    frame.rbNone->click();
    Pick(frame.cmbChartSeriesStyle, Ord(TSChartSeriesStyle::cssArea));
    EXPECT_TRUE(frame.rbStack->isEnabled());
    EXPECT_FALSE(frame.cbSide->isEnabled()) << "areas";
    frame.rbStack->click();
    AForm.pbOk->click();
  });
  TfrmAxisSeriesFormat form;
  EXPECT_EQ(form.Open(F.Frame, &series), TSModalResult::mrOk);
  EXPECT_EQ(SeriesAxis(series)->AxisGroup.Kind, TSAxisGroupKind::agkStack);
  EXPECT_EQ(series.SeriesOption->ChartSeriesStyle, TSChartSeriesStyle::cssArea);
}

TEST_F(SeriesFormsTest, APieSeriesFormatHasNoStyleAndWritesThePiesPage) {
  SwitchToPies();
  TSSeries& series = FirstSeries();
  ASSERT_EQ(series.SeriesOption->ChartSeriesFamily(), TSChartSeriesFamily::csfPie);
  Scripts.On<TfrmPieSeriesFormat>([](TfrmPieSeriesFormat& AForm) {
    TSPieSeriesFormatFrame& frame = *AForm.frameSeriesFormat;
    EXPECT_TRUE(frame.cmbChartSeriesStyle->isHidden());
    frame.frameChartPiePaging->txtChartPiePagingSizeX->setValue(3);
    frame.frameChartPiePaging->txtChartPiePagingSizeY->setValue(2);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSeriesFormatForm(&series), TSModalResult::mrOk);
  EXPECT_EQ(Scripts.Opened.last(), QStringLiteral("TfrmPieSeriesFormat"));
  EXPECT_EQ(Chart().ChartLayout->PiesPageSize, QSize(3, 2));
}

// "Pre&ferenze..." in the frame: saving writes the family's preferred options only;
// restoring shows and applies them.
TEST_F(SeriesFormsTest, TheFormatFavouriteSavesAndRestoresTheFamilyOptions) {
  TSSeries& series = FirstSeries();
  TSSeriesFormat& preferred = Prefs().ChartPrefs.ChartFormat.SeriesFormats[0];
  preferred.Options.Clear();
  series.SeriesOption->SeriesFormat.Options = {TSSeriesFormatOption::sfoShowMarks};
  TSChartFrameHost<TSAxisSeriesFormatFrame> host;
  host.Frame->Link(&series);
  AnswerFavorite(true);
  host.Frame->pbAsFavorite->click();
  EXPECT_EQ(preferred.Options, TSSeriesFormatOptions{TSSeriesFormatOption::sfoShowMarks});
  preferred.Options.Clear();
  AnswerFavorite(false);
  host.Frame->pbAsFavorite->click();
  EXPECT_FALSE(host.Frame->cbShowMarks->isChecked());
  EXPECT_TRUE(series.SeriesOption->SeriesFormat.Options.IsEmpty());
}

// ---- series mark style

TEST_F(SeriesFormsTest, TheMarkStyleStoresAutomaticOrCustomColourAndTheFamilyDefaultFollows) {
  TSSeries& series = FirstSeries();
  TSSeriesMarkStyle& marks = series.SeriesOption->SeriesMarkStyle;
  marks.Options = {TSSeriesMarkStyleOption::smsoAutomaticColor};
  marks.CustomColor = clCream;
  const auto before = Image(marks);
  Scripts.On<TfrmSeriesMarkStyle>([](TfrmSeriesMarkStyle& AForm) {
    TSSeriesMarkStyleFrame& frame = *AForm.frameSeriesMarkStyle;
    EXPECT_EQ(frame.pcSeriesMarkStyle->currentIndex(), 0);
    EXPECT_FALSE(frame.cpCustomColor->isEnabled());
    EXPECT_TRUE(frame.frameShape->frameBackground->cpColor->isHidden());
    EXPECT_FALSE(frame.frameCallout->framePen->cbVisible->isHidden()) << "the callout line may be switched off";
    frame.rbCustomColor->click();
    EXPECT_TRUE(frame.cpCustomColor->isEnabled());
    frame.cpCustomColor->SetSelectedColor(0x0000FF);
    frame.cpCustomColor->OnChange();
    AForm.pbOk->click();
  });
  TfrmSeriesMarkStyle form;
  EXPECT_EQ(form.Open(F.Frame, &series), TSModalResult::mrOk);
  EXPECT_TRUE(marks.Options.IsEmpty());
  EXPECT_EQ(marks.CustomColor, TColor(0x0000FF));
  EXPECT_TRUE(Chart().ChartLook->ChartStyle.SeriesMarkStyles[0].IsEqual(&marks)) << "the family default";

  Scripts.On<TfrmSeriesMarkStyle>([](TfrmSeriesMarkStyle& AForm) {
    AForm.frameSeriesMarkStyle->rbAutomaticColor->click();
    AForm.pbCancel->click();
  });
  const auto edited = Image(marks);
  TfrmSeriesMarkStyle cancelled;
  EXPECT_EQ(cancelled.Open(F.Frame, &series), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(marks, *edited));
  EXPECT_FALSE(SameImage(marks, *before));
}

// ---- series style

TEST_F(SeriesFormsTest, ABarShapeOtherThanTheBarDropsTheGradientFill) {
  TSSeries& series = FirstSeries();
  TSSeriesStyle& style = series.SeriesOption->SeriesStyle;
  style.BarSeriesStyle = TSBarSeriesStyle::bssBar;
  style.Background.Kind = TSChartBackgroundKind::cbkGradient;
  Scripts.On<TfrmBarSeriesStyle>([](TfrmBarSeriesStyle& AForm) {
    TSBarSeriesStyleFrame& frame = *AForm.frameSeriesStyle;
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Aspetto serie"));
    EXPECT_EQ(frame.cmbBarSeriesStyle->count(), 10);
    EXPECT_TRUE(frame.frameBackground->rbGradient->isChecked());
    Pick(frame.cmbBarSeriesStyle, Ord(TSBarSeriesStyle::bssCylinder));
    EXPECT_FALSE(frame.frameBackground->rbGradient->isEnabled());
    EXPECT_TRUE(frame.frameBackground->rbColor->isChecked());
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSeriesStyleForm(&series), TSModalResult::mrOk);
  EXPECT_EQ(Scripts.Opened.last(), QStringLiteral("TfrmBarSeriesStyle"));
  EXPECT_EQ(style.BarSeriesStyle, TSBarSeriesStyle::bssCylinder);
  EXPECT_EQ(style.Background.Kind, TSChartBackgroundKind::cbkColor);
  EXPECT_TRUE(Chart().ChartLook->ChartStyle.SeriesStyles[Ord(TSChartSeriesKind::cskBar)].IsEqual(&style));
}

// The line dialog: the line in 2D, the ribbon's fill in 3D; no small dots for the border; the
// line's colour, the series', is neither shown nor named.
TEST_F(SeriesFormsTest, TheLineDialogShowsTheLineIn2DAndTheFillIn3D) {
  TSSeries& series = FirstSeries();
  ChangeChartSeriesStyle(series, Control(), TSChartSeriesStyle::cssLine, true, true);
  for (const bool view3D : {false, true}) {
    SCOPED_TRACE(view3D ? "3D" : "2D");
    Control().View3DOptions.View3D = view3D;
    Scripts.On<TfrmLineSeriesStyle>([&](TfrmLineSeriesStyle& AForm) {
      TSLineSeriesStyleFrame& frame = *AForm.frameSeriesStyle;
      EXPECT_EQ(frame.gbBackground->isHidden(), !view3D);
      EXPECT_EQ(frame.gbLine->isHidden(), view3D);
      EXPECT_TRUE(frame.frameLinePen->cbVisible->isHidden());
      EXPECT_EQ(frame.frameBorderPen->cmbStyle->count(), 5) << "no small dots";
      EXPECT_TRUE(frame.frameBackground->rbBrush->isHidden());
      ExpectNoOrphanLabels(AForm);
      AForm.pbOk->click();
    });
    EXPECT_NE(F.Frame->OpenSeriesStyleForm(&series), TSModalResult::mrCancel);
    EXPECT_EQ(Scripts.Opened.last(), QStringLiteral("TfrmLineSeriesStyle"));
  }
}

// The other three kinds' restrictions, each in its dialog.
TEST_F(SeriesFormsTest, EachKindOpensItsOwnStyleDialog) {
  struct TSCase {
    TSChartSeriesStyle Style;
    const char* ClassName;
  };
  // Points are drawn on any axis chart, whether or not its kind offers them.
  const TSCase cases[] = {{TSChartSeriesStyle::cssArea, "TfrmAreaSeriesStyle"},
                          {TSChartSeriesStyle::cssPoint, "TfrmPointSeriesStyle"}};
  TSSeries& series = FirstSeries();
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.ClassName);
    ChangeChartSeriesStyle(series, Control(), c.Style, true, true);
    Scripts.On<TfrmAreaSeriesStyle>([](TfrmAreaSeriesStyle& AForm) {
      EXPECT_EQ(AForm.property("helpContext").toInt(), 6900);
      EXPECT_FALSE(AForm.frameSeriesStyle->frameBackground->cpColor->isHidden());
      AForm.pbOk->click();
    });
    Scripts.On<TfrmPointSeriesStyle>([](TfrmPointSeriesStyle& AForm) {
      TSChartPointerFrame& pointer = *AForm.frameSeriesStyle->framePointer;
      EXPECT_TRUE(pointer.cbVisible->isHidden());
      EXPECT_TRUE(pointer.cmbStyle->isEnabled()) << "points are always drawn";
      AForm.pbOk->click();
    });
    EXPECT_NE(F.Frame->OpenSeriesStyleForm(&series), TSModalResult::mrCancel);
    EXPECT_EQ(Scripts.Opened.last(), QString::fromLatin1(c.ClassName));
  }
  SwitchToPies();
  Scripts.On<TfrmPieSeriesStyle>([](TfrmPieSeriesStyle& AForm) {
    TSChartBackgroundFrame& fill = *AForm.frameSeriesStyle->frameBackground;
    for (QWidget* hidden : std::initializer_list<QWidget*>{fill.cpColor, fill.rbTransparent, fill.rbTexture,
                                                           fill.frameBrush->cmbBrush})
      EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    AForm.frameSeriesStyle->txtLeftMargin->setValue(30);
    AForm.pbOk->click();
  });
  TSSeries& pie = FirstSeries();
  EXPECT_EQ(F.Frame->OpenSeriesStyleForm(&pie), TSModalResult::mrOk);
  EXPECT_EQ(pie.SeriesOption->SeriesStyle.Margins.Left, 30);
}

// Saving to the preferences changes the preferred style of the kind, never the series'
// colour kind nor the chart; restoring copies it into the series and applies.
TEST_F(SeriesFormsTest, TheStyleFavouriteLeavesTheSeriesColourKindAlone) {
  TSSeries& series = FirstSeries();
  TSSeriesOption& option = *series.SeriesOption;
  option.SeriesColorKind = TSSeriesColorKind::sckAutomatic;
  TSSeriesStyle& preferred = Prefs().ChartPrefs.ChartLook.ChartStyle.SeriesStyles[Ord(TSChartSeriesKind::cskBar)];
  preferred.BarWidthPercent = 70;
  const QImage chartBefore = Render();
  const auto optionBefore = Image(option);
  Scripts.On<TfrmBarSeriesStyle>([&](TfrmBarSeriesStyle& AForm) {
    TSBarSeriesStyleFrame& frame = *AForm.frameSeriesStyle;
    // Set without raising the change: only the save writes it.
    frame.txtBarWidthPercent->InitValue(33);
    frame.frameSeriesColor->rbCustom->setChecked(true);
    AnswerFavorite(true);
    AForm.pbAsFavorite->click();
    EXPECT_EQ(preferred.BarWidthPercent, 33);
    EXPECT_TRUE(SameImage(option, *optionBefore)) << "nothing after a save";
    EXPECT_EQ(Render(), chartBefore);
    preferred.BarWidthPercent = 44;
    AnswerFavorite(false);
    AForm.pbAsFavorite->click();
    EXPECT_EQ(frame.txtBarWidthPercent->AsInteger(), 44);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSeriesStyleForm(&series), TSModalResult::mrOk);
  EXPECT_EQ(option.SeriesStyle.BarWidthPercent, 44);
  EXPECT_EQ(option.SeriesColorKind, TSSeriesColorKind::sckAutomatic);
}

// ---- the title launcher

// The title dialog edits the title it is opened on (here the subtitle), not the title.
TEST_F(SeriesFormsTest, TheTitleLauncherOpensTheDialogOnTheTitleItIsGiven) {
  Scripts.On<TfrmChartTitleFormat>([&](TfrmChartTitleFormat& AForm) {
    AForm.frameChartTitleFormat->cbFullWidth->click();
    AForm.pbOk->click();
  });
  Chart().ChartFormat->ChartTitleFormats[Ord(TSChartTitleKind::ctkSubTitle)].Options.Clear();
  EXPECT_EQ(F.Frame->OpenChartTitleForm(TSChartTitleKind::ctkSubTitle, QStringLiteral("TfrmChartTitleFormat")),
            TSModalResult::mrOk);
  EXPECT_TRUE(Chart().ChartFormat->ChartTitleFormats[Ord(TSChartTitleKind::ctkSubTitle)].Options.Contains(
      TSChartTitleFormatOption::ctfoFullWidth));
  EXPECT_FALSE(Chart().ChartFormat->ChartTitleFormats[Ord(TSChartTitleKind::ctkTitle)].Options.Contains(
      TSChartTitleFormatOption::ctfoFullWidth));
}

// ---- chart format: the series page

TEST_F(SeriesFormsTest, TheSeriesPageListsTheSeriesAndGuardsItsButtons) {
  ShowEverySeries();
  const std::vector<TSSeries*> serieses = Serieses();
  ASSERT_GE(serieses.size(), 2u);
  Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
    TSVirtualTree& list = *AForm.vtvSerieses;
    ASSERT_EQ(list.RootNode()->ChildCount(), int(serieses.size()));
    for (int i = 0; i < int(serieses.size()); ++i) {
      EXPECT_EQ(list.RootNode()->Child(i)->DataObject<TSSeries>(), serieses[i]);
      EXPECT_EQ(list.Model().Text(list.RootNode()->Child(i), 0), serieses[i]->GetDescription());
    }
    EXPECT_FALSE(AForm.pbSeriesStyle->isEnabled()) << "nothing selected";
    list.SetSelected(list.RootNode()->Child(0), true);
    EXPECT_TRUE(AForm.pbSeriesStyle->isEnabled());
    EXPECT_TRUE(AForm.pbSeriesFormat->isEnabled());
    list.SetSelected(list.RootNode()->Child(1), true);
    EXPECT_FALSE(AForm.pbSeriesStyle->isEnabled()) << "two selected";
    list.SetSelected(list.RootNode()->Child(1), false);
    Chart().ProtectionKinds = {TSProtectionKind::prkChartFormat};
    AForm.UpdateSeriesButtons();
    EXPECT_TRUE(AForm.pbSeriesStyle->isEnabled());
    EXPECT_FALSE(AForm.pbSeriesFormat->isEnabled()) << "protected format";
    Chart().ProtectionKinds = {};
    AForm.UpdateSeriesButtons();
    // "Formato..." opens the format dialog of the selected series over this one.
    AForm.pbSeriesFormat->click();
    AForm.pbOk->click();
  });
  TfrmChartFormat form;
  form.Open(F.Frame);
  EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmAxisSeriesFormat")));
}

// The first series dropped below the last goes to the end; the chart shows the new order,
// Cancel the old one. A drop onto a selected node is refused.
TEST_F(SeriesFormsTest, DroppingSeriesBelowTheLastMovesThemToTheEnd) {
  ShowEverySeries();
  const std::vector<TSSeries*> before = Serieses();
  ASSERT_GE(before.size(), 2u);
  for (const bool cancel : {true, false}) {
    SCOPED_TRACE(cancel ? "cancel" : "ok");
    Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
      TSVirtualTree& list = *AForm.vtvSerieses;
      list.SetSelected(list.RootNode()->Child(0), true);
      TSMoveDragObject drag(&list);
      EXPECT_FALSE(AForm.SeriesDragOver(&drag, list.RootNode()->Child(0)));
      TSVirtualNode* last = list.RootNode()->Child(list.RootNode()->ChildCount() - 1);
      AForm.SeriesDragDrop(drag, last, TSDropMode::dmBelow);
      std::vector<TSSeries*> moved = Serieses();
      EXPECT_EQ(moved.back(), before.front());
      EXPECT_EQ(list.RootNode()->Child(list.RootNode()->ChildCount() - 1)->DataObject<TSSeries>(), before.front());
      (cancel ? AForm.pbCancel : AForm.pbOk)->click();
    });
    TfrmChartFormat form;
    EXPECT_EQ(form.Open(F.Frame), cancel ? TSModalResult::mrCancel : TSModalResult::mrOk);
    if (cancel) {
      EXPECT_EQ(Serieses(), before);
    }
  }
  EXPECT_EQ(Serieses().back(), before.front());
}

// Two selected series dropped below the last keep their order at the end: in the visible
// series options, in the chart control's series, and in the query file saved and read back.
TEST_F(SeriesFormsTest, TwoSelectedSeriesDroppedBelowTheLastKeepTheirOrderAtTheEnd) {
  ShowEverySeries();
  const std::vector<TSSeries*> before = Serieses();
  ASSERT_GE(before.size(), 3u);
  std::vector<TSSeries*> expected(before.begin() + 2, before.end());
  expected.push_back(before[0]);
  expected.push_back(before[1]);
  Scripts.On<TfrmChartFormat>([&](TfrmChartFormat& AForm) {
    TSVirtualTree& list = *AForm.vtvSerieses;
    list.SetSelected(list.RootNode()->Child(0), true);
    list.SetSelected(list.RootNode()->Child(1), true);
    TSMoveDragObject drag(&list);
    AForm.SeriesDragDrop(drag, list.RootNode()->Child(list.RootNode()->ChildCount() - 1), TSDropMode::dmBelow);
    for (int i = 0; i < int(expected.size()); ++i)
      EXPECT_EQ(list.RootNode()->Child(i)->DataObject<TSSeries>(), expected[std::size_t(i)]) << i;
    AForm.pbOk->click();
  });
  ASSERT_EQ(F.Frame->OpenChartFormatForm(), TSModalResult::mrOk);
  EXPECT_EQ(Serieses(), expected);

  // The chart control's series, in the order the chart draws them and its series legend
  // lists them.
  PrepareWholeChart();
  std::vector<const TSDrawSeries*> drawn, wanted;
  for (int i = 0; i < Control().SeriesCount(); ++i)
    if (Control().Series(i).Active) drawn.push_back(&Control().Series(i));
  for (TSSeries* series : expected) wanted.push_back(GetChartSeries(*series, Control(), 0));
  EXPECT_EQ(drawn, wanted);

  // Saved and read back: the options in the same order.
  std::vector<std::unique_ptr<TSClipboardFile>> options;
  for (TSObject* object : Chart().VisibleSeriesOptions) options.push_back(Image(*static_cast<TSSeriesOption*>(object)));
  QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("serie.sqry"));
  ASSERT_TRUE(F.Query->SaveToFile(path));
  TSQuery reopened(F.Sheet().GetDatamart()->PlayGroundGrant);
  ASSERT_TRUE(reopened.LoadFromFile(path));
  auto& sheet = *static_cast<TSResponseSheet*>(reopened.Response->ResponseSheets[0]);
  // The visible options of the file, in the order a series build takes them.
  std::vector<TSSeriesOption*> read;
  for (TSObject* object : sheet.SheetCustomization->SeriesOptions)
    if (auto* option = static_cast<TSSeriesOption*>(object); option->GetVisible()) read.push_back(option);
  std::stable_sort(read.begin(), read.end(),
                   [](const TSSeriesOption* A, const TSSeriesOption* B) { return A->Position < B->Position; });
  ASSERT_EQ(read.size(), options.size());
  for (std::size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(options[i]->IsEqual(*Image(*read[i]))) << i;
  reopened.Close();
}

// The first window of ASize in which at least AChanged pixels differ between ABefore and
// AAfter (images of one size) and that AAccept takes; (-1, -1) when none.
QPoint ChangedWindow(const QImage& ABefore, const QImage& AAfter, QSize ASize, int AChanged,
                     const std::function<bool(int, int)>& AAccept) {
  if (ABefore.size() != AAfter.size()) return {-1, -1};
  const int w = ABefore.width(), h = ABefore.height();
  // Counts of changed pixels over every rectangle from the origin.
  std::vector<int> sum(std::size_t((w + 1) * (h + 1)), 0);
  const auto at = [&](int X, int Y) -> int& { return sum[std::size_t(Y * (w + 1) + X)]; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      at(x + 1, y + 1) = (ABefore.pixel(x, y) != AAfter.pixel(x, y)) + at(x + 1, y) + at(x, y + 1) - at(x, y);
  const int ww = ASize.width(), wh = ASize.height();
  for (int y = 0; y + wh <= h; ++y)
    for (int x = 0; x + ww <= w; ++x)
      if (at(x + ww, y + wh) - at(x, y + wh) - at(x + ww, y) + at(x, y) >= AChanged && AAccept(x, y)) return {x, y};
  return {-1, -1};
}

// A pattern picked from the bar style's list shows in the chart as the list draws it: a
// window inside a bar of the series, split into its two colours, repeats the pattern's bits
// (at some offset, either way round).
TEST_F(SeriesFormsTest, APatternPickedFromTheListShowsInTheBars) {
  // A pattern with as many bits set as not, or near.
  int id = -1;
  for (int i = 0; i < ChartBrushCount && id < 0; ++i) {
    const QImage bits = LoadChartBrushBitmap(i).convertToFormat(QImage::Format_Mono);
    int set = 0;
    for (int y = 0; y < bits.height(); ++y)
      for (int x = 0; x < bits.width(); ++x) set += bits.pixelIndex(x, y);
    if (set * 10 > bits.width() * bits.height() * 3 && set * 10 < bits.width() * bits.height() * 7) id = i;
  }
  ASSERT_GE(id, 0);
  const QImage bits = LoadChartBrushBitmap(id).convertToFormat(QImage::Format_Mono);
  const QImage plain = Render().convertToFormat(QImage::Format_RGB32);
  Scripts.On<TfrmBarSeriesStyle>([id](TfrmBarSeriesStyle& AForm) {
    TSChartBackgroundFrame& background = *AForm.frameSeriesStyle->frameBackground;
    background.rbBrush->click();
    background.frameBrush->cmbBrush->setCurrentIndex(background.frameBrush->cmbBrush->findData(id));
    AForm.pbOk->click();
  });
  ASSERT_EQ(F.Frame->OpenSeriesStyleForm(&FirstSeries()), TSModalResult::mrOk);
  const QImage patterned = Render().convertToFormat(QImage::Format_RGB32);
  // Upright: the bars stand vertical.
  const int ww = 8, wh = 32;
  // Inside a bar: a good part changed (the bits drawn over the bar's own colour) and no
  // colour but the two.
  const QPoint window = ChangedWindow(plain, patterned, QSize(ww, wh), ww * wh / 4, [&](int AX, int AY) {
    std::set<QRgb> colours;
    for (int y = AY; y < AY + wh && colours.size() <= 2; ++y)
      for (int x = AX; x < AX + ww && colours.size() <= 2; ++x) colours.insert(patterned.pixel(x, y));
    return colours.size() == 2;
  });
  ASSERT_GE(window.x(), 0) << "the bars changed";
  // The window's two colours: the first pixel's, and any other.
  const QRgb first = patterned.pixel(window);
  int best = 0;
  for (int dy = 0; dy < bits.height(); ++dy)
    for (int dx = 0; dx < bits.width(); ++dx) {
      int same = 0;
      for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x) {
          const bool isFirst = patterned.pixel(window.x() + x, window.y() + y) == first;
          const bool bit = bits.pixelIndex((x + dx) % bits.width(), (y + dy) % bits.height()) == 1;
          same += isFirst == bit;
        }
      best = std::max({best, same, ww * wh - same});
    }
  EXPECT_GE(best * 100, ww * wh * 95) << "pattern " << id << " at " << window.x() << "," << window.y();
}


// A texture picked from the bar style's list shows in the bars with the pixels the list's
// entry shows: a window inside a bar equals, within a small tolerance, a region of the entry
// drawn large enough to hold the texture's tiles (at some offset, the tiles' origins apart).
TEST_F(SeriesFormsTest, ATexturePickedFromTheListShowsInTheBarsAsItsEntry) {
  const int id = 3;
  const QImage plain = Render().convertToFormat(QImage::Format_RGB32);
  QImage entry(QSize(160, 160), QImage::Format_RGB32);
  entry.fill(Qt::white);
  Scripts.On<TfrmBarSeriesStyle>([&](TfrmBarSeriesStyle& AForm) {
    TSChartBackgroundFrame& background = *AForm.frameSeriesStyle->frameBackground;
    background.rbTexture->click();
    TSOwnerDrawComboBox& list = *background.frameTexture->cmbPicture;
    list.setCurrentIndex(list.findData(id));
    QPainter painter(&entry);
    list.OnDrawItem(painter, list.currentIndex(), entry.rect(), true);
    AForm.pbOk->click();
  });
  ASSERT_EQ(F.Frame->OpenSeriesStyleForm(&FirstSeries()), TSModalResult::mrOk);
  const QImage textured = Render().convertToFormat(QImage::Format_RGB32);
  const QImage texture = LoadChartTextureBitmap(id);
  const int ww = 8, wh = 32;
  const auto near = [](QRgb A, QRgb B) {
    return std::abs(qRed(A) - qRed(B)) <= 8 && std::abs(qGreen(A) - qGreen(B)) <= 8 && std::abs(qBlue(A) - qBlue(B)) <= 8;
  };
  // Every pixel changed around the window too: inside a bar, clear of its border.
  const int edge = 3;
  const QPoint window = ChangedWindow(plain, textured, QSize(ww + 2 * edge, wh + 2 * edge),
                                      (ww + 2 * edge) * (wh + 2 * edge), [](int, int) { return true; }) +
                        QPoint(edge, edge);
  ASSERT_GE(window.x(), edge) << "the bars changed";
  // The entry's inner part, where whole tiles repeat, searched one tile's span each way.
  int best = 0;
  for (int dy = 0; dy < texture.height(); ++dy)
    for (int dx = 0; dx < texture.width(); ++dx) {
      int same = 0;
      for (int y = 0; y < wh; ++y)
        for (int x = 0; x < ww; ++x)
          same += near(textured.pixel(window.x() + x, window.y() + y), entry.pixel(8 + dx + x, 8 + dy + y));
      best = std::max(best, same);
    }
  EXPECT_GE(best * 100, ww * wh * 95) << "texture " << id << " at " << window.x() << "," << window.y();
}

// A gradient direction picked from the bar style's list shows in the bars as its entry shows
// it: the entry drawn at the size of a bar's changed area gives, pixel by pixel and within a
// tolerance, the colours of the bar (the chart follows the dialog at once).
TEST_F(SeriesFormsTest, AGradientDirectionPickedFromTheListShowsInTheBarsAsItsEntry) {
  const QImage plain = Render().convertToFormat(QImage::Format_RGB32);
  for (const int index : {0, 1, 4}) {
    SCOPED_TRACE(index);
    Scripts.On<TfrmBarSeriesStyle>([&](TfrmBarSeriesStyle& AForm) {
      TSChartBackgroundFrame& background = *AForm.frameSeriesStyle->frameBackground;
      background.rbGradient->click();
      TSOwnerDrawComboBox& list = *background.frameGradient->cmbDirection;
      list.setCurrentIndex(index);
      const QImage shaded = Render().convertToFormat(QImage::Format_RGB32);
      // A changed column inside a bar, then the bar's changed area around it.
      const QPoint inside = ChangedWindow(plain, shaded, QSize(8, 60), 8 * 60, [](int, int) { return true; });
      ASSERT_GE(inside.x(), 0) << "the bars changed";
      const auto changed = [&](int AX, int AY) { return plain.pixel(AX, AY) != shaded.pixel(AX, AY); };
      QRect bar(inside, QSize(1, 1));
      while (bar.left() > 0 && changed(bar.left() - 1, inside.y())) bar.setLeft(bar.left() - 1);
      while (bar.right() + 1 < plain.width() && changed(bar.right() + 1, inside.y())) bar.setRight(bar.right() + 1);
      while (bar.top() > 0 && changed(inside.x(), bar.top() - 1)) bar.setTop(bar.top() - 1);
      while (bar.bottom() + 1 < plain.height() && changed(inside.x(), bar.bottom() + 1)) bar.setBottom(bar.bottom() + 1);
      // The entry's preview fills its rectangle less two pixels each way.
      QImage entry(bar.size() + QSize(4, 4), QImage::Format_RGB32);
      entry.fill(Qt::white);
      {
        QPainter painter(&entry);
        list.OnDrawItem(painter, index, entry.rect(), true);
      }
      // Clear of the bar's border, as near as the two sizes allow.
      const QRect inner = QRect(QPoint(0, 0), bar.size()).adjusted(3, 3, -3, -3);
      int same = 0;
      for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x) {
          const QRgb a = shaded.pixel(bar.left() + x, bar.top() + y), b = entry.pixel(2 + x, 2 + y);
          same += std::abs(qRed(a) - qRed(b)) <= 16 && std::abs(qGreen(a) - qGreen(b)) <= 16 &&
                  std::abs(qBlue(a) - qBlue(b)) <= 16;
        }
      const int area = inner.width() * inner.height();
      EXPECT_GE(same * 100, area * 95) << "bar " << bar.x() << "," << bar.y() << " " << bar.width() << "x" << bar.height();
      AForm.pbCancel->click();
    });
    EXPECT_EQ(F.Frame->OpenSeriesStyleForm(&FirstSeries()), TSModalResult::mrCancel);
  }
}

// The lengths of the runs of a black pen along a line of pixels, and of the runs between
// them, the first and last runs left out (cut by the line's ends).
std::pair<std::vector<int>, std::vector<int>> PenRuns(const std::vector<QRgb>& ALine) {
  std::vector<int> on, off;
  // A black pen, over white or the bars' blue.
  const auto isPen = [](QRgb A) { return qGray(A) < 80; };
  std::size_t i = 0;
  while (i < ALine.size() && isPen(ALine[i]) == isPen(ALine.front())) ++i;
  while (i < ALine.size()) {
    const bool pen = isPen(ALine[i]);
    std::size_t j = i;
    while (j < ALine.size() && isPen(ALine[j]) == pen) ++j;
    if (j < ALine.size()) (pen ? on : off).push_back(int(j - i));
    i = j;
  }
  return {on, off};
}

// The run lengths seen, the first left out (the dashes start where the line does, or at the
// bar's corner).
std::set<int> RunLengths(const std::vector<int>& ARuns) {
  return ARuns.size() < 2 ? std::set<int>() : std::set<int>(ARuns.begin() + 1, ARuns.end());
}

// A pen style picked from the bar border's list draws the bars' edges with the dashes and
// gaps of the list's entry: the runs of the pen's colour down a bar's edge have the lengths
// of those along the entry's line.
TEST_F(SeriesFormsTest, APenStylePickedFromTheListDrawsTheBarsEdgesAsItsEntry) {
  const QImage plain = Render().convertToFormat(QImage::Format_RGB32);
  for (const TPenStyle style : {TPenStyle::psDash, TPenStyle::psDot, TPenStyle::psDashDot}) {
    SCOPED_TRACE(EnumName(style).toStdString());
    Scripts.On<TfrmBarSeriesStyle>([&](TfrmBarSeriesStyle& AForm) {
      TSChartPenFrame& pen = *AForm.frameSeriesStyle->frameBorderPen;
      if (!pen.cbVisible->isChecked()) pen.cbVisible->click();
      pen.cpColor->SetSelectedColor(clBlack);
      pen.cpColor->OnChange();
      pen.cmbStyle->setCurrentIndex(pen.cmbStyle->findData(Ord(style)));
      const QImage edged = Render().convertToFormat(QImage::Format_RGB32);
      // A bar's edge: a column of which a long stretch changed.
      const QPoint edge = ChangedWindow(plain, edged, QSize(1, 120), 40, [](int, int) { return true; });
      ASSERT_GE(edge.x(), 0) << "the bars changed";
      // The column near it where the pen shows most.
      std::vector<QRgb> down;
      int darkest = -1;
      for (int x = std::max(0, edge.x() - 2); x <= std::min(edged.width() - 1, edge.x() + 2); ++x) {
        std::vector<QRgb> column;
        for (int y = edge.y(); y < edge.y() + 120; ++y) column.push_back(edged.pixel(x, y));
        const auto [on, off] = PenRuns(column);
        if (const int total = std::accumulate(on.begin(), on.end(), 0); total > darkest) darkest = total, down = column;
      }
      QImage entry(QSize(200, 20), QImage::Format_RGB32);
      entry.fill(Qt::white);
      {
        QPainter painter(&entry);
        pen.cmbStyle->OnDrawItem(painter, pen.cmbStyle->currentIndex(), entry.rect(), true);
      }
      // The entry's line: its row with the most of the pen's colour.
      std::vector<QRgb> along;
      int most = -1;
      for (int y = 0; y < entry.height(); ++y) {
        std::vector<QRgb> row;
        for (int x = 10; x < entry.width() - 10; ++x) row.push_back(entry.pixel(x, y));
        const auto [on, off] = PenRuns(row);
        const int total = std::accumulate(on.begin(), on.end(), 0);
        if (total > most) most = total, along = row;
      }
      const auto [barOn, barOff] = PenRuns(down);
      const auto [entryOn, entryOff] = PenRuns(along);
      ASSERT_FALSE(barOn.empty() || barOff.empty()) << "the edge is dashed";
      EXPECT_EQ(RunLengths(barOn), RunLengths(entryOn)) << "dashes";
      EXPECT_EQ(RunLengths(barOff), RunLengths(entryOff)) << "gaps";
      AForm.pbCancel->click();
    });
    EXPECT_EQ(F.Frame->OpenSeriesStyleForm(&FirstSeries()), TSModalResult::mrCancel);
  }
}

// How far apart two colours are: the sum of their channels' differences.
int ColourDistance(QRgb A, QRgb B) {
  return std::abs(qRed(A) - qRed(B)) + std::abs(qGreen(A) - qGreen(B)) + std::abs(qBlue(A) - qBlue(B));
}

// A point symbol picked from the symbol list is drawn at the series' points as its entry
// draws it: around each point, the pixels the chart's symbol covers are the pixels the entry
// covers, the entry drawn where the point falls within its pixel. The chart smooths the
// symbol's edges and the entry does not, so pixels the chart covers only in part are left
// out; the symbol's colours are the series' in the chart and a fixed colour in the list.
TEST_F(SeriesFormsTest, APointSymbolPickedFromTheListIsDrawnAtThePointsAsItsEntry) {
  TSSeries& series = FirstSeries();
  ChangeChartSeriesStyle(series, Control(), TSChartSeriesStyle::cssPoint, true, true);
  PrepareWholeChart();
  const auto pointSeries = [this]() -> TSDrawSeries* {
    for (int i = 0; i < Control().SeriesCount(); ++i)
      if (Control().Series(i).Kind == TSChartSeriesKind::cskPoint) return &Control().Series(i);
    return nullptr;
  };
  ASSERT_NE(pointSeries(), nullptr);
  const QPolygonF centres = pointSeries()->LinePoints;
  ASSERT_GE(centres.size(), 3);
  // The entry is drawn in a square whose middle is pixel (10, 10)'s corner, moved by the
  // point's fraction of a pixel: its pixel (10 + x, 10 + y) stands for the chart's pixel at
  // the point's whole part plus (x, y).
  const QSize entrySize(21, 21);
  const QPoint entryCentre(10, 10);
  // A chart pixel is the symbol's beyond this distance from the bare chart, and clear of it
  // up to the lower one (a smoothed edge lies between).
  const int covered = 160, clear = 48;
  // Around a point, as far as a symbol of the default size and its border reach.
  const int reach = 7;
  using enum TSeriesPointerStyle;
  for (const TSeriesPointerStyle style : {psTriangle, psDiamond, psArrow}) {
    SCOPED_TRACE(EnumName(style).toStdString());
    std::vector<QImage> entries;
    Scripts.On<TfrmPointSeriesStyle>([&](TfrmPointSeriesStyle& AForm) {
      TSOwnerDrawComboBox& list = *AForm.frameSeriesStyle->framePointer->cmbStyle;
      list.setCurrentIndex(list.findData(Ord(style)));
      for (const QPointF centre : centres) {
        QImage entry(entrySize, QImage::Format_RGB32);
        entry.fill(Qt::white);
        QPainter painter(&entry);
        painter.translate(centre - QPointF(std::floor(centre.x()), std::floor(centre.y())) - QPointF(0.5, 0.5));
        list.OnDrawItem(painter, list.currentIndex(), entry.rect(), true);
        entries.push_back(entry);
      }
      AForm.pbOk->click();
    });
    ASSERT_EQ(F.Frame->OpenSeriesStyleForm(&series), TSModalResult::mrOk);
    EXPECT_EQ(series.SeriesOption->SeriesStyle.Pointer.Style, style);
    const QImage drawn = Render().convertToFormat(QImage::Format_RGB32);
    // The apply lays the points out at the control's size, drawing lays them out again at
    // the size the fixture draws in.
    TSDrawSeries* points = pointSeries();
    ASSERT_NE(points, nullptr);
    ASSERT_EQ(points->LinePoints, centres) << "only the symbols changed";
    points->Pointer.Visible = false;
    const QImage bare = Render().convertToFormat(QImage::Format_RGB32);
    points->Pointer.Visible = true;
    ASSERT_EQ(entries.size(), std::size_t(centres.size()));
    int inked = 0, differing = 0;
    for (qsizetype k = 0; k < centres.size(); ++k) {
      const QImage& entry = entries[std::size_t(k)];
      const QRgb blank = entry.pixel(1, 1);
      const QPoint at(int(std::floor(centres[k].x())), int(std::floor(centres[k].y())));
      for (int y = -reach; y <= reach; ++y)
        for (int x = -reach; x <= reach; ++x) {
          const QPoint pixel = at + QPoint(x, y);
          if (!drawn.rect().contains(pixel)) continue;
          const bool entryInk = entry.pixel(entryCentre + QPoint(x, y)) != blank;
          inked += entryInk;
          const int distance = ColourDistance(drawn.pixel(pixel), bare.pixel(pixel));
          if (distance > covered || distance <= clear) differing += (distance > covered) != entryInk;
        }
    }
    ASSERT_GT(inked, 0);
    // Another symbol differs in at least 15 pixels of a hundred (the circle and the donut
    // from the diamond), the list's next or previous entry in more than 35.
    EXPECT_LE(differing * 100, inked * 8) << differing << " of " << inked;
  }
}
}  // namespace
}  // namespace ulmaro::test
