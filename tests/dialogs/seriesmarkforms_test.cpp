// The series mark format dialog on a series of the demo chart: the text kind and options
// written into the series' marks and the family default, Ok untouched, and Cancel.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/seriesmarkforms.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "query/series.h"

namespace ulmaro::test {
namespace {

// Drives the mark format dialog through its own widgets. Each test registers a script for the form
// first, then calls Open, which has to find that script waiting; the script works the controls and
// closes the form with a button. Afterwards the modal result is checked along with two formats:
// the one in the series' option and the chart-wide default that its chart family selects.
class SeriesMarkFormsTest : public TSChartDialogFixture {
 protected:
  // Returns on the first pass of the loop, so it yields the first master series, or null when
  // there are none.
  TSSeries* MarkedSeries() {
    for (TSObject* object : Chart().MasterSerieses) return static_cast<TSSeries*>(object);
    return nullptr;
  }
  // Dereferences MarkedSeries() unchecked, so tests assert it non-null first. The reference is to
  // the chart's own entry, so writes through it change the chart.
  TSSeriesMarkFormat& FamilyDefault() {
    return Chart().ChartFormat->SeriesMarkFormats[std::size_t(Ord(MarkedSeries()->SeriesOption->ChartSeriesFamily()))];
  }
};

TEST_F(SeriesMarkFormsTest, TheKindAndOptionsReachTheSeriesAndItsFamilyDefault) {
  TSSeries* series = MarkedSeries();
  ASSERT_NE(series, nullptr);
  TSSeriesMarkFormat& marks = series->SeriesOption->SeriesMarkFormat;
  marks.SeriesMarkKind = TSSeriesMarkKind::smkAbs;
  marks.Options = {TSSeriesMarkFormatOption::smfoShowSymbol};
  Scripts.On<TfrmSeriesMarkFormat>([](TfrmSeriesMarkFormat& AForm) {
    TSSeriesMarkFormatFrame& frame = *AForm.frameSeriesMarkFormat;
    EXPECT_EQ(frame.cmbSeriesMarkKind->count(), 6);
    EXPECT_TRUE(frame.cbShowSymbol->isChecked());
    const int index = frame.cmbSeriesMarkKind->findText(QStringLiteral("Item e percentuale"));
    frame.cmbSeriesMarkKind->setCurrentIndex(index);
    // setCurrentIndex does not emit activated, which Qt reserves for a user's choice, so the
    // signal is raised by hand.
    Q_EMIT frame.cmbSeriesMarkKind->activated(index);
    // Clicks toggle: {smfoShowSymbol} loses its only option here, and the next click leaves
    // {smfoMultiLine}.
    frame.cbShowSymbol->click();
    frame.cbMultiLine->click();
    AForm.pbOk->click();
  });
  TfrmSeriesMarkFormat form;
  EXPECT_EQ(form.Open(F.Frame, series), TSModalResult::mrOk);
  EXPECT_EQ(marks.SeriesMarkKind, TSSeriesMarkKind::smkItemPerc);
  EXPECT_EQ(marks.Options, TSSeriesMarkFormatOptions{TSSeriesMarkFormatOption::smfoMultiLine});
  EXPECT_EQ(FamilyDefault().SeriesMarkKind, TSSeriesMarkKind::smkItemPerc);
  EXPECT_EQ(FamilyDefault().Options, marks.Options);
}

TEST_F(SeriesMarkFormsTest, OkUntouchedIsNoChangeAndCancelGivesBothFormatsBack) {
  TSSeries* series = MarkedSeries();
  ASSERT_NE(series, nullptr);
  // Ok applies, which copies the series' marks into the family default: they agree here.
  series->SeriesOption->SeriesMarkFormat.Options = {TSSeriesMarkFormatOption::smfoShowSymbol};
  FamilyDefault().Assign(&series->SeriesOption->SeriesMarkFormat);
  // Taken before either dialog opens, so the final comparisons cover the untouched Ok as well as
  // Cancel.
  const auto marksBefore = Image(series->SeriesOption->SeriesMarkFormat);
  const auto familyBefore = Image(FamilyDefault());
  Scripts.On<TfrmSeriesMarkFormat>([](TfrmSeriesMarkFormat& AForm) { AForm.pbOk->click(); });
  TfrmSeriesMarkFormat untouched;
  EXPECT_EQ(untouched.Open(F.Frame, series), TSModalResult::mrIgnore);

  Scripts.On<TfrmSeriesMarkFormat>([](TfrmSeriesMarkFormat& AForm) {
    // Makes a real edit, without which Cancel would have nothing to give back.
    AForm.frameSeriesMarkFormat->cbShowCallout->click();
    AForm.pbCancel->click();
  });
  TfrmSeriesMarkFormat cancelled;
  EXPECT_EQ(cancelled.Open(F.Frame, series), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(series->SeriesOption->SeriesMarkFormat, *marksBefore));
  EXPECT_TRUE(SameImage(FamilyDefault(), *familyBefore));
}

}  // namespace
}  // namespace ulmaro::test
