// Every chart dialog of tests/data/dialogs/chart_dialogs.txt on the demo chart, opened
// through the frame's launcher on its part: a change shows at once, Ok keeps it, Ok
// untouched is no change, Cancel gives back every edited object byte for byte and the
// chart's picture pixel for pixel, and saving to the preferences touches the chart only
// where the dialog applies after a save.
#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/chartform.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "formats/printoutprefs.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

struct TSChartDialogRow {
  int Line = 0;
  QString Dialog, Part, Control, Action;
  bool Redraws = false;
  QString AfterSave;
};

QList<TSChartDialogRow> ReadChartDialogRows() {
  QList<TSChartDialogRow> rows;
  QFile file(TestDataPath(QStringLiteral("dialogs/chart_dialogs.txt")));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly));
  int line = 0;
  for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
    ++line;
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    const QStringList f = text.split(u'\t');
    if (f.size() != 6 || (f[4] != u"yes" && f[4] != u"no")) {
      ADD_FAILURE() << "chart_dialogs.txt line " << line << ": six fields, the fifth yes or no";
      continue;
    }
    rows.append({line, f[0], f[1], f[2], f[3], f[4] == u"yes", f[5]});
  }
  return rows;
}

// The control at a "a/b" path below the dialog.
QWidget* FindControl(QWidget& AForm, const QString& APath) {
  QWidget* control = &AForm;
  for (const QString& name : APath.split(u'/')) {
    control = control ? control->findChild<QWidget*>(name) : nullptr;
  }
  return control;
}

// Does the row's action on the control; false when the table asks for one it cannot do.
bool RunAction(QWidget* AControl, const QString& AAction) {
  if (auto* button = qobject_cast<QAbstractButton*>(AControl); button && AAction == u"click") {
    button->click();
    return true;
  }
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AControl); spin && AAction.startsWith(u"value:")) {
    spin->setValue(AAction.mid(6).toInt());
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && AAction.startsWith(u"index:")) {
    combo->setCurrentIndex(AAction.mid(6).toInt());
    Q_EMIT combo->activated(combo->currentIndex());
    return true;
  }
  return false;
}

class ChartDialogTableTest : public TSChartDialogFixture {
 protected:
  void SetUp() override {
    TSChartDialogFixture::SetUp();
    // The marks' font as the font frame shows it (the built-in look leaves it empty here).
    for (TSSeriesMarkStyle& marks : Chart().ChartLook->ChartStyle.SeriesMarkStyles)
      marks.ChartFont.FontParams = {0, QStringLiteral("DejaVu Sans"), 9, {}};
    for (TSObject* object : Chart().VisibleSeriesOptions)
      static_cast<TSSeriesOption*>(object)->SeriesMarkStyle.ChartFont.FontParams = {0, QStringLiteral("DejaVu Sans"),
                                                                                    9, {}};
    // The series as a build makes them with this look, laid out as the frame lays them out.
    // A build reads the legend items of the last layout (one colour per item once the legend
    // shows items on rows): the second build is the one every later build repeats.
    for (int build = 0; build < 2; ++build) {
      F.Frame->UpdateChartSerieses();
      for (int i = 0; i < int(EnumCount<TSChartUpdateAction>()); ++i)
        Control().ChartUpdateActions.Include(static_cast<TSChartUpdateAction>(i));
      Chart().PrepareTeeChart(Control(), F.Frame->BottomGridLevel()->Level);
    }
    F.Frame->UpdateView();
  }
  // Opens the row's dialog through the frame's launcher of its part.
  int Open(const TSChartDialogRow& ARow) {
    const QString kind = ARow.Part.section(u':', 1);
    if (ARow.Part.startsWith(u"axis:"))
      return F.Frame->OpenAxisForm(AxisOfKind(*EnumFromName<TSAxisKind>(kind)), ARow.Dialog);
    if (ARow.Part.startsWith(u"series:")) {
      auto* option = static_cast<TSSeriesOption*>(Chart().VisibleSeriesOptions[kind.toInt()]);
      return F.Frame->OpenSeriesForm(option->Series, ARow.Dialog);
    }
    if (ARow.Part.startsWith(u"title:"))
      return F.Frame->OpenChartTitleForm(*EnumFromName<TSChartTitleKind>(kind), ARow.Dialog);
    if (ARow.Part.startsWith(u"legend:"))
      return F.Frame->OpenLegendForm(&Chart().Legends[Ord(*EnumFromName<TSLegendKind>(kind))], ARow.Dialog);
    if (ARow.Part.startsWith(u"wall:")) {
      // The wall's launcher knows its one dialog.
      EXPECT_EQ(ARow.Dialog, u"TfrmWallStyle");
      TSDrawWall* walls[] = {&Control().BackWall, &Control().BottomWall, &Control().LeftWall};
      return F.Frame->OpenWallStyleForm(walls[Ord(*EnumFromName<TSWallKind>(kind))]);
    }
    EXPECT_EQ(ARow.Part, u"chart");
    return F.Frame->OpenFrameForm(ARow.Dialog);
  }
  // What the dialogs edit: the chart (format, look, axes) and the series options.
  struct TSImages {
    std::unique_ptr<TSClipboardFile> Chart, Customization;
  };
  TSImages Images() { return {Image(Chart()), Image(*F.Sheet().SheetCustomization)}; }
  bool SameImages(const TSImages& AImages) {
    return SameImage(Chart(), *AImages.Chart) && SameImage(*F.Sheet().SheetCustomization, *AImages.Customization);
  }
  // The dialog's script: the row's action on its control, then AFinish.
  void OnDialog(const TSChartDialogRow& ARow, std::function<void(TfrmChartForm&, QWidget*)> AFinish) {
    Scripts.ByClass[ARow.Dialog] = [ARow, AFinish](TfrmDialogForm& AForm) {
      auto& form = dynamic_cast<TfrmChartForm&>(AForm);
      QWidget* control = FindControl(form, ARow.Control);
      EXPECT_NE(control, nullptr) << ARow.Control.toStdString();
      AFinish(form, control);
    };
  }
};

TEST_F(ChartDialogTableTest, EveryDialogShowsKeepsAndCancelsItsChange) {
  const QList<TSChartDialogRow> rows = ReadChartDialogRows();
  ASSERT_FALSE(rows.isEmpty());
  for (const TSChartDialogRow& row : rows) {
    SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.Line).arg(row.Dialog).toStdString());
    // Untouched: no change.
    OnDialog(row, [](TfrmChartForm& AForm, QWidget*) { AForm.pbOk->click(); });
    EXPECT_EQ(Open(row), TSModalResult::mrIgnore);

    // A change, then Cancel: every edited object and the picture as before (the chart as
    // the frame lays it out itself).
    F.Frame->UpdateView();
    const TSImages before = Images();
    const QImage picture = Render();
    OnDialog(row, [&](TfrmChartForm& AForm, QWidget* AControl) {
      EXPECT_TRUE(RunAction(AControl, row.Action)) << row.Action.toStdString();
      EXPECT_FALSE(SameImages(before)) << "applied at once";
      if (row.Redraws) {
        EXPECT_NE(Render(), picture) << "the chart shows the change at once";
      }
      AForm.pbCancel->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrCancel);
    EXPECT_TRUE(SameImages(before));
    EXPECT_EQ(Render(), picture);

    // The change, then Ok: kept.
    OnDialog(row, [&](TfrmChartForm& AForm, QWidget* AControl) {
      RunAction(AControl, row.Action);
      AForm.pbOk->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrOk);
    EXPECT_FALSE(SameImages(before));
  }
}

// The control set without its change event, then "Salva nelle preferenze": the preferred
// copy takes it; the chart's objects take it too only where the dialog applies after a save.
TEST_F(ChartDialogTableTest, SavingToThePreferencesTouchesTheChartOnlyWhereTheDialogApplies) {
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbSaveToPrefs->click();
    AForm.pbOk->click();
  });
  for (const TSChartDialogRow& row : ReadChartDialogRows()) {
    if (row.AfterSave == u"-") continue;
    SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.Line).arg(row.Dialog).toStdString());
    const TSImages before = Images();
    const auto prefsBefore = Image(UserPrefs()->ChartPrefs);
    OnDialog(row, [&](TfrmChartForm& AForm, QWidget* AControl) {
      {
        const QSignalBlocker silent(AControl);
        RunAction(AControl, row.Action);
      }
      AForm.pbAsFavorite->click();
      EXPECT_FALSE(SameImage(UserPrefs()->ChartPrefs, *prefsBefore)) << "the preferred copy";
      EXPECT_EQ(SameImages(before), row.AfterSave == u"nothing");
      AForm.pbCancel->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrCancel);
    EXPECT_TRUE(SameImages(before));
  }
}

}  // namespace
}  // namespace ulmaro::test
