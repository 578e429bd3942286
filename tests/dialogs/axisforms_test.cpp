// The axis dialogs on the demo chart: live preview, Ok and Cancel, favourites, the scale's
// checks and immediate options, and what the item axis leaves alone.
#include <QCheckBox>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPath>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "chartdialogfixture.h"
#include "charts/drawparts.h"
#include "dialogs/axisforms.h"
#include "dialogs/axisframes.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/printoutprefs.h"
#include "formats/userprefs.h"
#include "gui/numberedit.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"
#include "support/italiannumber.h"

namespace ulmaro::test {
namespace {

// A paint device whose engine only looks at what it is given: every coordinate, size and
// transform must be finite. It counts the drawing calls and the ones that were not.
class TSFiniteCheckingEngine : public QPaintEngine {
 public:
  // Claiming AllFeatures keeps QPainter from emulating what an engine lacks, so the primitives
  // arrive much as the chart issued them, with the transform announced apart through updateState.
  TSFiniteCheckingEngine() : QPaintEngine(AllFeatures) {}
  // Counts items looked at, not painter calls: an array of three rectangles adds 3, a path adds 1
  // whatever its length, and a changed transform adds 1.
  int Calls = 0;
  // Goes up once for an item with a bad coordinate, however many of its points are bad, except in
  // drawPath, where each bad element adds one.
  int NonFinite = 0;
  // QPainter only becomes active when begin answers true; with false nothing would be drawn and
  // nothing counted.
  bool begin(QPaintDevice*) override { return true; }
  bool end() override { return true; }
  Type type() const override { return User; }
  void updateState(const QPaintEngineState& AState) override {
    // One mapped point is enough to look at scale and offset together: a scale of 2 and an offset
    // of 5 give 7, while a NaN or infinite part carries through to the result.
    if (AState.state() & DirtyTransform) Check(AState.transform().map(QPointF(1, 1)));
  }
  void drawRects(const QRectF* ARects, int ACount) override {
    // The bottom right corner is position plus size, so a width or height that is not finite is
    // caught without a check of its own.
    for (int i = 0; i < ACount; ++i) Check(ARects[i].topLeft(), ARects[i].bottomRight());
  }
  // Integer coordinates cannot hold an infinity or a NaN, so these overloads add to the count and
  // have nothing to check.
  void drawRects(const QRect*, int ACount) override { Calls += ACount; }
  void drawLines(const QLineF* ALines, int ACount) override {
    for (int i = 0; i < ACount; ++i) Check(ALines[i].p1(), ALines[i].p2());
  }
  void drawLines(const QLine*, int ACount) override { Calls += ACount; }
  void drawEllipse(const QRectF& ARect) override { Check(ARect.topLeft(), ARect.bottomRight()); }
  void drawPath(const QPainterPath& APath) override {
    ++Calls;
    // The elements include the control points of curves, so a bad control point is found as well
    // as a bad end point.
    for (int i = 0; i < APath.elementCount(); ++i)
      if (!std::isfinite(APath.elementAt(i).x) || !std::isfinite(APath.elementAt(i).y)) ++NonFinite;
  }
  void drawPoints(const QPointF* APoints, int ACount) override {
    for (int i = 0; i < ACount; ++i) Check(APoints[i]);
  }
  void drawPolygon(const QPointF* APoints, int ACount, PolygonDrawMode) override {
    for (int i = 0; i < ACount; ++i) Check(APoints[i]);
  }
  // Only the target rectangle is checked; the source rectangle within the pixmap is ignored, here
  // and in drawImage.
  void drawPixmap(const QRectF& ATarget, const QPixmap&, const QRectF&) override {
    Check(ATarget.topLeft(), ATarget.bottomRight());
  }
  void drawImage(const QRectF& ATarget, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {
    Check(ATarget.topLeft(), ATarget.bottomRight());
  }
  void drawTiledPixmap(const QRectF& ATarget, const QPixmap&, const QPointF& AOffset) override {
    // The offset shifts the tile pattern and is a coordinate too, so it is checked with the two
    // corners as one item.
    Check(ATarget.topLeft(), ATarget.bottomRight(), AOffset);
  }
  // Only the position of the text is checked, not the width or font of the text item.
  void drawTextItem(const QPointF& APoint, const QTextItem&) override { Check(APoint); }

 private:
  // Takes any number of points as one item, so a rectangle or a line passes both its ends and
  // still counts once in Calls.
  template <class... P>
  void Check(const P&... APoints) {
    ++Calls;
    // The fold joins the test of each point with &&, so a single NaN or infinite x or y makes the
    // whole item not finite.
    const bool finite = ((std::isfinite(APoints.x()) && std::isfinite(APoints.y())) && ...);
    if (!finite) ++NonFinite;
  }
};

// Carries the checking engine and answers Qt's questions about size and resolution, so that a
// QPainter can be opened on it like on a screen surface of the given size.
class TSFiniteCheckingDevice : public QPaintDevice {
 public:
  explicit TSFiniteCheckingDevice(QSize ASize) : FSize(ASize) {}
  ~TSFiniteCheckingDevice() override = default;
  QPaintEngine* paintEngine() const override { return &Engine; }
  // Mutable because paintEngine is const but must hand out a pointer the painter can change. As a
  // member of the device, the engine keeps its counts after the painter has ended, for the test to
  // read.
  mutable TSFiniteCheckingEngine Engine;

 protected:
  int metric(PaintDeviceMetric AMetric) const override {
    switch (AMetric) {
      case PdmWidth: return FSize.width();
      case PdmHeight: return FSize.height();
      // Pixels to millimetres at 96 dpi, since 254 / 960 equals 25.4 / 96. The multiplication
      // comes first and the integer division drops the rest: 800 pixels give 203200 / 960 = 211
      // mm.
      case PdmWidthMM: return FSize.width() * 254 / 960;
      case PdmHeightMM: return FSize.height() * 254 / 960;
      case PdmNumColors: return 1 << 24;
      case PdmDepth: return 32;
      case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 1;
      // Qt wants this ratio as a scaled integer, so the factor alone stands for a ratio of 1, in
      // step with the answer above.
      case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
      default: return 0;
    }
  }

 private:
  QSize FSize;
};

// The tests register a script for a form class before they call Open; the script plays the user
// while the dialog is up, and the button it clicks last decides what Open answers. Values needed
// after the dialog has closed are captured by reference.
class AxisFormsTest : public TSChartDialogFixture {
 protected:
  TSAxis& ValueAxis() {
    // The primary axis serves as the value axis in all these tests. The check is an EXPECT because
    // the ASSERT macros need a function that returns void.
    TSAxis* axis = AxisOfKind(TSAxisKind::akPrimary);
    EXPECT_NE(axis, nullptr);
    return *axis;
  }
  TSAxis& ItemAxis() {
    TSAxis* axis = AxisOfKind(TSAxisKind::akItem);
    EXPECT_NE(axis, nullptr);
    return *axis;
  }
  // Leads from an axis of the document to the one the control draws, so that a test can tell
  // whether a changed setting has reached the chart.
  TSDrawAxis& ControlAxis(TSAxis& AAxis) { return *AAxis.GetChartAxis(Control()); }
  // The answer of the "Preferenze..." question.
  void AnswerFavorite(bool ASave) {
    // Must be called before the axis dialog opens, since the question comes up in the middle of
    // that dialog's own script. ASave is captured by value because the script runs after this
    // method has returned.
    Scripts.On<TfrmAsFavorite>([ASave](TfrmAsFavorite& AForm) {
      (ASave ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
  }
};

TEST_F(AxisFormsTest, AStyleChangeShowsAtOnceAndCancelRestoresStyleAndChart) {
  // A reference to the axis' own style, not a copy: that is how the script can see the edit arrive
  // while the dialog is still open.
  TSAxisStyle& style = ValueAxis().AxisStyle();
  const auto styleBefore = Image(style);
  const QImage chartBefore = Render();
  QImage during;
  Scripts.On<TfrmAxisStyle>([&](TfrmAxisStyle& AForm) {
    TSSpinEdit* size = AForm.frameAxisStyle->frameLabelsFont->txtSize;
    // A relative step makes the new size differ from whatever the demo chart uses. The expected
    // value is read back from the edit, so a size cut to the edit's limit would still compare
    // correctly.
    size->setValue(size->AsInteger() + 12);
    EXPECT_EQ(style.LabelsFont.FontParams.Size, size->AsInteger());
    // Rendered before Cancel, which puts the old style back.
    during = Render();
    AForm.pbCancel->click();
  });
  TfrmAxisStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrCancel);
  EXPECT_NE(during, chartBefore);
  EXPECT_TRUE(SameImage(style, *styleBefore));
}

// Ok without a change is no change; the caller then leaves the document alone.
TEST_F(AxisFormsTest, OkWithoutAChangeAnswersIgnoreInEveryAxisDialog) {
  // The cast is unchecked, so the names listed below may only be classes derived from
  // TfrmInputForm.
  const auto ok = [](TfrmDialogForm& AForm) { static_cast<TfrmInputForm&>(AForm).pbOk->click(); };
  const char* const names[] = {"TfrmAxisScale", "TfrmScaleAxisFormat", "TfrmAxisStyle", "TfrmAxisHeaderStyle"};
  for (const char* name : names) Scripts.ByClass[QLatin1String(name)] = ok;
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // The dialog is made from its class name, and the dynamic_cast then proves that it is an axis
    // form with the Open used here.
    auto form = CreateResponseSheetDialog(QLatin1String(name));
    auto* axisForm = dynamic_cast<TfrmAxisForm*>(form.get());
    ASSERT_NE(axisForm, nullptr);
    EXPECT_EQ(axisForm->Open(F.Frame, &ValueAxis()), TSModalResult::mrIgnore);
  }
  Scripts.On<TfrmItemAxisFormat>([](TfrmItemAxisFormat& AForm) { AForm.pbOk->click(); });
  TfrmItemAxisFormat item;
  EXPECT_EQ(item.Open(F.Frame, &ItemAxis()), TSModalResult::mrIgnore);
  // The grid bands' gradients keep their middle colour while it is off.
  TfrmAxisStyle itemStyle;
  // Needs no script of its own: the one entered for TfrmAxisStyle in the first loop answers this
  // dialog too.
  EXPECT_EQ(itemStyle.Open(F.Frame, &ItemAxis()), TSModalResult::mrIgnore);
}

TEST_F(AxisFormsTest, OkAfterAChangeKeepsItAndAnswersOk) {
  Scripts.On<TfrmAxisHeaderStyle>([](TfrmAxisHeaderStyle& AForm) {
    // The click toggles, so the test relies on the demo chart's header not being underlined at the
    // start.
    AForm.frameAxisHeaderStyle->frameHeaderFont->cbUnderline->click();
    AForm.pbOk->click();
  });
  TfrmAxisHeaderStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrOk);
  EXPECT_TRUE(ValueAxis().AxisHeaderStyle().TitleFont.FontParams.Style.Contains(TFontStyle::fsUnderline));
}

// ---- favourites

TEST_F(AxisFormsTest, SavingTheHeaderStyleWritesOnlyThePreferenceCopyOfItsKind) {
  // The preferences hold one header style for each axis kind, indexed by its ordinal. The item and
  // secondary copies are kept as images to prove that saving the primary one leaves them alone.
  TSChartStyle& preferred = F.Prefs.ChartPrefs.ChartLook.ChartStyle;
  TSAxisHeaderStyle& own = ValueAxis().AxisHeaderStyle();
  const auto ownBefore = Image(own);
  const auto itemCopyBefore = Image(preferred.AxisHeaderStyles[Ord(TSAxisKind::akItem)]);
  const auto secondaryCopyBefore = Image(preferred.AxisHeaderStyles[Ord(TSAxisKind::akSecondary)]);
  int size = 0;
  AnswerFavorite(true);
  Scripts.On<TfrmAxisHeaderStyle>([&](TfrmAxisHeaderStyle& AForm) {
    TSSpinEdit* edit = AForm.frameAxisHeaderStyle->frameHeaderFont->txtSize;
    edit->setValue(edit->AsInteger() + 7);
    size = edit->AsInteger();
    // Saving comes before Cancel on purpose: the favourite must take the size still being edited,
    // while Cancel takes back only the axis' own style.
    AForm.pbAsFavorite->click();
    AForm.pbCancel->click();
  });
  TfrmAxisHeaderStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrCancel);
  EXPECT_EQ(preferred.AxisHeaderStyles[Ord(TSAxisKind::akPrimary)].TitleFont.FontParams.Size, size);
  EXPECT_TRUE(SameImage(preferred.AxisHeaderStyles[Ord(TSAxisKind::akItem)], *itemCopyBefore));
  EXPECT_TRUE(SameImage(preferred.AxisHeaderStyles[Ord(TSAxisKind::akSecondary)], *secondaryCopyBefore));
  EXPECT_TRUE(SameImage(own, *ownBefore));

  // The copy reaches the registry with the preferences and comes back.
  F.Prefs.SaveToRegistry();
  // A second preferences object, filled from the registry alone, so the size found in it cannot be
  // a leftover of the one in memory.
  TSUserPrefs loaded;
  loaded.CreateObjects();
  loaded.LoadFromRegistry();
  EXPECT_EQ(loaded.ChartPrefs.ChartLook.ChartStyle.AxisHeaderStyles[Ord(TSAxisKind::akPrimary)].TitleFont.FontParams.Size,
            size);
}

TEST_F(AxisFormsTest, SavingWithoutAChangeLeavesTheChartUntouched) {
  TSAxisHeaderStyle& own = ValueAxis().AxisHeaderStyle();
  const auto ownBefore = Image(own);
  AnswerFavorite(true);
  Scripts.On<TfrmAxisHeaderStyle>([](TfrmAxisHeaderStyle& AForm) {
    AForm.pbAsFavorite->click();
    AForm.pbOk->click();
  });
  TfrmAxisHeaderStyle form;
  // Writing the favourite is not a change to the axis, so Ok still answers mrIgnore.
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrIgnore);
  EXPECT_TRUE(SameImage(own, *ownBefore));
  EXPECT_TRUE(F.Prefs.ChartPrefs.ChartLook.ChartStyle.AxisHeaderStyles[Ord(TSAxisKind::akPrimary)].IsEqual(&own));
}

TEST_F(AxisFormsTest, RestoringTheStyleMakesTheAxisEqualTheCopyAndShowsIt) {
  TSAxisStyle& copy = F.Prefs.ChartPrefs.ChartLook.ChartStyle.AxisStyles[Ord(TSAxisKind::akPrimary)];
  // Starting from the axis' own style makes the three fields set below the ones that restoring has
  // to change.
  copy.Assign(&ValueAxis().AxisStyle());
  copy.LabelsMargin = 17;
  copy.AxisPen.Color = 0x0000FF;
  copy.LabelsFont.FontParams.Size = 20;
  const QImage chartBefore = Render();
  QImage during;
  AnswerFavorite(false);
  Scripts.On<TfrmAxisStyle>([&](TfrmAxisStyle& AForm) {
    AForm.pbAsFavorite->click();
    // Restoring must refill the dialog's controls as well as the style; the edit is read before Ok
    // to show that.
    EXPECT_EQ(AForm.frameAxisStyle->txtLabelsMargin->AsInteger(), 17);
    during = Render();
    AForm.pbOk->click();
  });
  TfrmAxisStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrOk);
  const TSAxisStyle& own = ValueAxis().AxisStyle();
  EXPECT_EQ(own.LabelsMargin, 17);
  EXPECT_EQ(own.AxisPen.Color, TColor(0x0000FF));
  EXPECT_EQ(own.LabelsFont.FontParams.Size, 20);
  EXPECT_NE(during, chartBefore);
}

// ---- scale

TEST_F(AxisFormsTest, AnEmptyCustomMinimumIsRefusedAndTheDialogStaysOpen) {
  TSAxisScale& scale = ValueAxis().AxisScale;
  const auto scaleBefore = Image(scale);
  bool stayedOpen = false;
  Scripts.On<TfrmAxisScale>([&](TfrmAxisScale& AForm) {
    AForm.rbCustomMinimum->click();
    EXPECT_TRUE(AForm.txtMinimum->isEnabled());
    EXPECT_FALSE(AForm.txtMaximum->isEnabled());
    // Choosing a custom limit can leave the automatic value in the edit, so it is emptied
    // explicitly to reach the refusal.
    AForm.txtMinimum->clear();
    AForm.pbOk->click();
    // Has to be read inside the script, between the refused Ok and the Cancel that closes the
    // form; after Open returns it would tell nothing.
    stayedOpen = AForm.isVisible();
    AForm.pbCancel->click();
  });
  TfrmAxisScale form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrCancel);
  EXPECT_TRUE(stayedOpen);
  // Fatal, because back() on an empty list is undefined.
  ASSERT_FALSE(F.Ui.Dialogs.isEmpty());
  EXPECT_EQ(F.Ui.Dialogs.back().Text, QStringLiteral("Inserire Valore."));
  EXPECT_TRUE(SameImage(scale, *scaleBefore));
}

TEST_F(AxisFormsTest, TheOptionBoxesRedrawAtOnceAndCancelUndoesThem) {
  TSAxisScale& scale = ValueAxis().AxisScale;
  const auto scaleBefore = Image(scale);
  const QImage chartBefore = Render();
  QImage inverted;
  Scripts.On<TfrmAxisScale>([&](TfrmAxisScale& AForm) {
    AForm.cbInverted->click();
    EXPECT_TRUE(scale.Options.Contains(TSAxisScaleOption::asoInverted));
    // The option is checked in the document and on the drawn axis, because the box must take
    // effect in both before Ok.
    EXPECT_TRUE(ControlAxis(ValueAxis()).Inverted);
    inverted = Render();
    AForm.pbCancel->click();
  });
  TfrmAxisScale form;
  form.Open(F.Frame, &ValueAxis());
  EXPECT_NE(inverted, chartBefore);
  EXPECT_TRUE(SameImage(scale, *scaleBefore));
  EXPECT_FALSE(ControlAxis(ValueAxis()).Inverted);
}

// An automatic limit shows as the axis' labels write it: grouped, to their decimals; made the
// user's own, it is edited as a plain number and kept as shown.
TEST_F(AxisFormsTest, TheAutomaticLimitsShowAsTheAxisLabelsWriteThem) {
  TSAxisScale& scale = ValueAxis().AxisScale;
  ASSERT_FALSE(scale.Options.Contains(TSAxisScaleOption::asoCustomMaximum));
  const TSDrawAxis& axis = ControlAxis(ValueAxis());
  const qsizetype point = axis.ValueFormat.indexOf(u'.');
  // Counts the characters after the point and takes off those that are not digit places.
  // "#,##0.00" has 8 characters with the point at index 5, which gives 2; "#,##0.0 %" leaves 3
  // after the point, less the blank and the percent sign, which gives 1.
  const int decimals = point < 0 ? 0 : int(axis.ValueFormat.size() - point - 1 -
                                           axis.ValueFormat.mid(point + 1).count(QRegularExpression(QStringLiteral("[^0#]"))));
  // Copied before the dialog opens, because axis refers to the live drawn axis, whose maximum may
  // move once the limit becomes custom.
  const double maximum = axis.Maximum;
  // With a whole number as limit, the rounding to the labels' decimals could not be told from no
  // rounding, and the test would prove nothing.
  ASSERT_NE(maximum, std::round(maximum)) << "an automatic limit with decimals to round";
  QString shown, edited;
  Scripts.On<TfrmAxisScale>([&](TfrmAxisScale& AForm) {
    shown = AForm.txtMaximum->text();
    AForm.rbCustomMaximum->click();
    edited = AForm.txtMaximum->text();
    AForm.pbOk->click();
  });
  TfrmAxisScale form;
  EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrOk);
  EXPECT_EQ(shown, ItalianNumber(maximum, decimals)) << axis.ValueFormat.toStdString();
  // The point groups thousands in Italian notation, so 1.234,5 becomes 1234,5 for editing; the
  // decimal comma stays.
  EXPECT_EQ(edited, ItalianNumber(maximum, decimals).remove(u'.'));
  EXPECT_TRUE(scale.Options.Contains(TSAxisScaleOption::asoCustomMaximum));
  // The limit is kept as shown, hence rounded, and may be off by half a unit of the last decimal:
  // 0.005 with two decimals.
  EXPECT_NEAR(scale.Maximum, maximum, 0.5 * std::pow(10.0, -decimals));
}

// An empty or reversed range is refused before it reaches the chart.
TEST_F(AxisFormsTest, EqualOrReversedCustomLimitsAreRefused) {
  const std::pair<QString, QString> cases[] = {{QStringLiteral("100"), QStringLiteral("100")},
                                               {QStringLiteral("5000"), QStringLiteral("10")}};
  TSAxisScale& scale = ValueAxis().AxisScale;
  const auto scaleBefore = Image(scale);
  for (const auto& [minimum, maximum] : cases) {
    SCOPED_TRACE(minimum.toStdString());
    bool stayedOpen = false;
    // minimum and maximum are structured bindings, so the script captures them through references
    // named in its capture list.
    Scripts.On<TfrmAxisScale>([&, &minimum = minimum, &maximum = maximum](TfrmAxisScale& AForm) {
      AForm.rbCustomMinimum->click();
      AForm.txtMinimum->setText(minimum);
      AForm.rbCustomMaximum->click();
      AForm.txtMaximum->setText(maximum);
      AForm.pbOk->click();
      stayedOpen = AForm.isVisible();
      AForm.pbCancel->click();
    });
    TfrmAxisScale form;
    EXPECT_EQ(form.Open(F.Frame, &ValueAxis()), TSModalResult::mrCancel);
    EXPECT_TRUE(stayedOpen);
    ASSERT_FALSE(F.Ui.Dialogs.isEmpty());
    EXPECT_EQ(F.Ui.Dialogs.back().Text, QStringLiteral("Il valore minimo deve essere minore del valore massimo."));
    // The image was taken before the loop, so this also shows that the second case started from
    // the same scale as the first.
    EXPECT_TRUE(SameImage(scale, *scaleBefore));
  }
}

TEST_F(AxisFormsTest, AnAxisWithoutUnitHasNoLabelsGroupAndDropsACustomLabelsFormat) {
  TSAxis* noUnit = AxisOfKind(TSAxisKind::akPrimary);
  ASSERT_NE(noUnit, nullptr);
  noUnit->UnitOfMeasurement = nullptr;
  // Both the option and a format are set, so that the dialog has something to drop from each.
  noUnit->AxisScale.Options.Include(TSAxisScaleOption::asoCustomLabels);
  noUnit->AxisScale.SetLabelsDisplayFormat(QStringLiteral("#,##0.00"));
  bool labelsShown = true;
  Scripts.On<TfrmAxisScale>([&](TfrmAxisScale& AForm) {
    // Asks for isHidden because it tells whether the group itself was hidden, whatever the state
    // of its parents. The flag starts as true, so a script that never ran would fail the test.
    labelsShown = !AForm.gbLabels->isHidden();
    AForm.pbOk->click();
  });
  TfrmAxisScale form;
  // The user changes nothing here; dropping the custom format is in itself the change that makes
  // Ok answer mrOk.
  EXPECT_EQ(form.Open(F.Frame, noUnit), TSModalResult::mrOk);
  EXPECT_FALSE(labelsShown);
  EXPECT_FALSE(noUnit->AxisScale.Options.Contains(TSAxisScaleOption::asoCustomLabels));
  EXPECT_TRUE(noUnit->AxisScale.LabelsDisplayFormat().isEmpty());
}

// ---- format and style of the item axis

TEST_F(AxisFormsTest, TheItemAxisFormatKeepsTheOptionsItHides) {
  TSAxisFormat& format = Chart().ChartFormat->AxisFormats[Ord(TSAxisKind::akItem)];
  // Both options are switched on first, so that a frame that wrote its hidden boxes back as
  // unchecked would be noticed.
  format.Options.Include(TSAxisFormatOption::afoShowMinorGrid);
  format.Options.Include(TSAxisFormatOption::afoShowGridBand);
  Scripts.On<TfrmItemAxisFormat>([&](TfrmItemAxisFormat& AForm) {
    TSAxisFormatFrame& frame = *AForm.frameAxisFormat;
    EXPECT_TRUE(frame.cbShowMinorGrid->isHidden());
    EXPECT_TRUE(frame.cbShowGridBand->isHidden());
    EXPECT_TRUE(frame.txtMinorGridInterval->isHidden());
    EXPECT_EQ(frame.cbShowGrid->text(), QStringLiteral("&Griglia"));
    // A real change is needed for Ok to answer mrOk. It turns the title off, which relies on the
    // demo chart showing one.
    frame.cbShowTitle->click();
    AForm.pbOk->click();
  });
  TfrmItemAxisFormat form;
  EXPECT_EQ(form.Open(F.Frame, &ItemAxis()), TSModalResult::mrOk);
  EXPECT_TRUE(format.Options.Contains(TSAxisFormatOption::afoShowMinorGrid));
  EXPECT_TRUE(format.Options.Contains(TSAxisFormatOption::afoShowGridBand));
  EXPECT_FALSE(format.Options.Contains(TSAxisFormatOption::afoShowTitle));
}

TEST_F(AxisFormsTest, TheValueAxisFormatShowsAtOnceAndGreysWhatDependsOnAnUncheckedBox) {
  Scripts.On<TfrmScaleAxisFormat>([&](TfrmScaleAxisFormat& AForm) {
    TSAxisFormatFrame& frame = *AForm.frameAxisFormat;
    // The click below has to switch the grid off, so the box must start checked.
    ASSERT_TRUE(frame.cbShowGrid->isChecked());
    frame.cbShowGrid->click();
    EXPECT_FALSE(ControlAxis(ValueAxis()).GridVisible);
    frame.cbShowLabels->click();
    EXPECT_FALSE(frame.cbHideLabelOnAxis->isEnabled());
    // Compares the two states rather than expecting a fixed one, so it holds whether or not the
    // demo chart shows a minor grid.
    EXPECT_EQ(frame.txtMinorGridInterval->isEnabled(), frame.cbShowMinorGrid->isChecked());
    AForm.pbCancel->click();
  });
  TfrmScaleAxisFormat form;
  form.Open(F.Frame, &ValueAxis());
  EXPECT_TRUE(ControlAxis(ValueAxis()).GridVisible);
}

TEST_F(AxisFormsTest, TheItemAxisStyleOffersTwoPagesAndLeavesBandsAndMinorGridAlone) {
  TSAxisStyle& style = ItemAxis().AxisStyle();
  // Distinct colours go into the parts this dialog does not offer, so that resetting them would
  // show. The copy in before is taken after that and so includes them.
  style.GridBand.ChartBand1.Color = 0x123456;
  style.MinorGrid.Pen.Color = 0x654321;
  TSAxisStyle before;
  before.Assign(&style);
  Scripts.On<TfrmAxisStyle>([&](TfrmAxisStyle& AForm) {
    TSAxisStyleFrame& frame = *AForm.frameAxisStyle;
    QStringList visible;
    for (int i = 0; i < frame.pcAxisStyle->count(); ++i)
      if (frame.pcAxisStyle->isTabVisible(i)) visible << frame.pcAxisStyle->tabText(i);
    EXPECT_EQ(visible, (QStringList{QStringLiteral("Asse"), QStringLiteral("Griglia principale")}));
    // An edit on an offered page, so that Ok really writes the style back and the comparisons
    // below mean something.
    frame.txtLabelsMargin->setValue(frame.txtLabelsMargin->AsInteger() + 3);
    AForm.pbOk->click();
  });
  TfrmAxisStyle form;
  EXPECT_EQ(form.Open(F.Frame, &ItemAxis()), TSModalResult::mrOk);
  EXPECT_EQ(style.LabelsMargin, before.LabelsMargin + 3);
  EXPECT_TRUE(style.GridBand.IsEqual(&before.GridBand));
  EXPECT_TRUE(style.MinorGrid.IsEqual(&before.MinorGrid));
}

// Scales a stored file may hold, beyond what the dialog lets through: the chart lays them
// out and draws, and nothing it hands the painter is infinite or not a number, nor does the
// value axis' range.
TEST_F(AxisFormsTest, EveryScaleDrawsWithFiniteCoordinates) {
  using enum TSAxisScaleOption;
  // One scale as it might be stored. A limit whose custom option is missing from Options is given
  // as 0 in the table.
  struct TSScaleCase {
    const char* Name;
    TSAxisScaleOptions Options;
    double Minimum, Maximum;
  };
  const TSScaleCase cases[] = {
      {"equal custom limits", {asoCustomMinimum, asoCustomMaximum}, 100, 100},
      {"minimum above maximum", {asoCustomMinimum, asoCustomMaximum}, 5000, 10},
      {"logarithmic, automatic", {asoLogarithmic}, 0, 0},
      {"logarithmic from 0", {asoLogarithmic, asoCustomMinimum}, 0, 0},
      {"logarithmic from a negative", {asoLogarithmic, asoCustomMinimum}, -1000, 0},
      {"logarithmic, all negative", {asoLogarithmic, asoCustomMinimum, asoCustomMaximum}, -1000, -10},
      {"logarithmic, 0 to 0", {asoLogarithmic, asoCustomMinimum, asoCustomMaximum}, 0, 0},
      {"logarithmic inverted from 0", {asoLogarithmic, asoInverted, asoCustomMinimum}, 0, 0},
  };
  for (const TSScaleCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSAxisScale& scale = ValueAxis().AxisScale;
    // Options is replaced as a whole and both limits are set, so nothing carries over from the
    // case before. Writing the fields directly goes round the dialog's checks, which would refuse
    // the first two cases.
    scale.Options = c.Options;
    scale.Minimum = c.Minimum;
    scale.Maximum = c.Maximum;
    // As the scale dialog shows a scale on the chart.
    Control().ChartUpdateActions.Include(TSChartUpdateAction::cuaChartRect);
    Control().ChartUpdateActions.Include(TSChartUpdateAction::cuaScale);
    // The two flags must be set before this call, which then brings the scale to the control; the
    // ranges below are read from the drawn axis only afterwards.
    Chart().PrepareTeeChart(Control(), F.Frame->BottomGridLevel()->Level);
    const TSDrawAxis& axis = ControlAxis(ValueAxis());
    EXPECT_TRUE(std::isfinite(axis.Minimum) && std::isfinite(axis.Maximum)) << axis.Minimum << " " << axis.Maximum;
    // Falls back to 800 by 500 while the control has no canvas area yet, since drawing into an
    // empty rectangle would test nothing.
    const QSize size = Control().CanvasRect.isEmpty() ? QSize(800, 500) : Control().CanvasRect.size();
    // A new device for each case starts both counts at 0.
    TSFiniteCheckingDevice device(size);
    {
      // The inner block ends the painter before the counts are read and before the device goes
      // away.
      QPainter painter(&device);
      Control().Draw(painter, QRect(QPoint(), size));
    }
    // Keeps the next check from passing emptily: a chart that drew nothing would have no bad
    // coordinates either.
    EXPECT_GT(device.Engine.Calls, 20) << "the chart draws";
    EXPECT_EQ(device.Engine.NonFinite, 0);
  }
}

}  // namespace
}  // namespace ulmaro::test
