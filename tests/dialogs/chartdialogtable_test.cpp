// Every chart dialog of tests/data/dialogs/chart_dialogs.txt on the demo chart, opened
// through the frame's launcher on its part: a change shows at once, Ok keeps it, marks the
// frame changed and reaches the saved query file, Ok untouched is no change, Cancel gives
// back every edited object byte for byte and the chart's picture pixel for pixel; saving to
// the preferences changes the row's preference copy and nothing else, touches the chart only
// where the dialog applies after a save, and reaches the settings store; restoring makes the
// edited object equal the copy. The gradient dialog of a chart dialog's gradient frame:
// "Applica" then Annulla gives the chart back as it was before the gradient dialog opened.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "designer/sheetframe.h"
#include "dialogs/chartform.h"
#include "dialogs/chartgradientform.h"
#include "dialogs/titlewallforms.h"
#include "formats/chartstyle.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/printoutprefs.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/userprefs.h"
#include "gui/frame.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

struct TSChartDialogRow {
  int Line = 0;
  QString Dialog, Part, Control, Action;
  QString Shows;  // yes, no or onok
  QString AfterSave, Slot;
  // What the chart must show for the change to be seen: "-" (the demo chart as it is),
  // "legend" (the chart legend with an item per series), "walls" (the chart in 3D),
  // "axistitle" (the primary axis' title), "marks" (every series' value marks).
  QString Showing;
  bool AppliesOnOk() const { return Shows == u"onok"; }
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
    if (f.size() != 8 || (f[4] != u"yes" && f[4] != u"no" && f[4] != u"onok")) {
      ADD_FAILURE() << "chart_dialogs.txt line " << line << ": eight fields, the fifth yes, no or onok";
      continue;
    }
    rows.append({line, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]});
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
  if (auto* edit = qobject_cast<QLineEdit*>(AControl); edit && AAction.startsWith(u"text:")) {
    edit->setText(AAction.mid(5));
    return true;
  }
  if (auto* combo = qobject_cast<QComboBox*>(AControl); combo && AAction.startsWith(u"index:")) {
    combo->setCurrentIndex(AAction.mid(6).toInt());
    Q_EMIT combo->activated(combo->currentIndex());
    return true;
  }
  return false;
}

// Does the row's actions on its controls in turn ("a;b" with "click;value:20": a clicked,
// then b set), each without its change event when ASilent; false when one cannot be done.
bool RunActions(QWidget& AForm, const QString& AControls, const QString& AActions, bool ASilent = false) {
  const QStringList controls = AControls.split(u';');
  const QStringList actions = AActions.split(u';');
  if (controls.size() != actions.size()) return false;
  for (int i = 0; i < controls.size(); ++i) {
    QWidget* control = FindControl(AForm, controls[i]);
    if (!control) return false;
    const QSignalBlocker silent(ASilent ? control : nullptr);
    if (!RunAction(control, actions[i])) return false;
  }
  return true;
}

// The index of a kind by its name; -1 (and a failure) for a name not of E.
template <class E>
int KindIndex(const QString& AName) {
  const std::optional<E> kind = EnumFromName<E>(AName);
  EXPECT_TRUE(kind) << AName.toStdString();
  return kind ? int(Ord(*kind)) : -1;
}

// The object at a slot of the table's last field in a chart format and style.
TSTagFileObject* SlotObject(TSChartFormat& AFormat, TSChartStyle& AStyle, const QString& ASlot) {
  const QStringList p = ASlot.split(u':');
  const QString& array = p[0];
  if (array == u"ChartFormat") return &AFormat;
  if (p.size() == 4 && array == u"LegendItemStyles")
    return &AStyle.AcquireLegendItemStyle(*EnumFromName<TSLegendKind>(p[1]), *EnumFromName<TSSectionKind>(p[2]),
                                          *EnumFromName<TSLegendItemKind>(p[3]));
  if (p.size() != 2) return nullptr;
  const auto at = [](auto& AArray, int AIndex) -> TSTagFileObject* {
    return AIndex >= 0 && AIndex < int(AArray.size()) ? &AArray[std::size_t(AIndex)] : nullptr;
  };
  if (array == u"AxisFormats") return at(AFormat.AxisFormats, KindIndex<TSAxisKind>(p[1]));
  if (array == u"AxisStyles") return at(AStyle.AxisStyles, KindIndex<TSAxisKind>(p[1]));
  if (array == u"AxisHeaderStyles") return at(AStyle.AxisHeaderStyles, KindIndex<TSAxisKind>(p[1]));
  if (array == u"ChartTitleFormats") return at(AFormat.ChartTitleFormats, KindIndex<TSChartTitleKind>(p[1]));
  if (array == u"ChartTitleStyles") return at(AStyle.ChartTitleStyles, KindIndex<TSChartTitleKind>(p[1]));
  if (array == u"LegendFormats") return at(AFormat.LegendFormats, KindIndex<TSLegendKind>(p[1]));
  if (array == u"LegendStyles") return at(AStyle.LegendStyles, KindIndex<TSLegendKind>(p[1]));
  if (array == u"SeriesMarkFormats") return at(AFormat.SeriesMarkFormats, KindIndex<TSChartSeriesFamily>(p[1]));
  if (array == u"SeriesMarkStyles") return at(AStyle.SeriesMarkStyles, KindIndex<TSChartSeriesFamily>(p[1]));
  if (array == u"SeriesStyles") return at(AStyle.SeriesStyles, KindIndex<TSChartSeriesKind>(p[1]));
  if (array == u"WallStyles") return at(AStyle.WallStyles, KindIndex<TSWallKind>(p[1]));
  return nullptr;
}

// The page the sheet stands on, counting the frame's changes.
class TSChangeCountingViewFrame : public TSViewFrame {
 public:
  TSChangeCountingViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
  void FrameChanged() override { ++Changes; }
  int Changes = 0;
};

class ChartDialogTableTest : public TSChartDialogFixture {
 protected:
  void SetUp() override {
    TSChartDialogFixture::SetUp();
    F.Frame->ViewFrame = &View;
    // The marks' font as the font frame shows it (the built-in look leaves it empty here).
    for (TSSeriesMarkStyle& marks : Chart().ChartLook->ChartStyle.SeriesMarkStyles)
      marks.ChartFont.FontParams = {0, QStringLiteral("DejaVu Sans"), 9, {}};
    for (TSObject* object : Chart().VisibleSeriesOptions)
      static_cast<TSSeriesOption*>(object)->SeriesMarkStyle.ChartFont.FontParams = {0, QStringLiteral("DejaVu Sans"),
                                                                                    9, {}};
    // A title to see, so that the title dialogs' changes and their Cancel show in the picture.
    Chart().ChartFormat->Options.Include(TSChartFormatOption::cfoShowTitle);
    Chart().ApplyChartFormat(Control(), false);
    // The series as a build makes them with this look, laid out as the frame lays them out.
    // A build reads the legend items of the last layout (one colour per item once the legend
    // shows items on rows): the second build is the one every later build repeats.
    for (int build = 0; build < 2; ++build) {
      F.Frame->UpdateChartSerieses();
      PrepareWholeChart();
    }
    F.Frame->UpdateView();
  }
  void TearDown() override {
    if (F.Frame) F.Frame->ViewFrame = nullptr;
    TSChartDialogFixture::TearDown();
  }
  // Makes the chart show what the row's dialog changes, and lays it out again.
  void ShowPart(const TSChartDialogRow& ARow) {
    TSChartFormat& format = *Chart().ChartFormat;
    if (ARow.Showing == u"legend") {
      format.Options.Exclude(TSChartFormatOption::cfoAutomaticLegends);
      format.Options.Include(TSChartFormatOption::cfoShowChartLegend);
      TSLegendFormat& legend = format.LegendFormats[Ord(TSLegendKind::lkChart)];
      legend.Options.Include(TSLegendFormatOption::lfoCustomLegendItemsFormat);
      legend.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likSeries};
    } else if (ARow.Showing == u"marks") {
      for (TSObject* object : Chart().VisibleSeriesOptions)
        static_cast<TSSeriesOption*>(object)->SeriesFormat.Options.Include(TSSeriesFormatOption::sfoShowMarks);
    } else if (ARow.Showing == u"walls") {
      format.Options.Include(TSChartFormatOption::cfoShow3D);
    } else if (ARow.Showing == u"axistitle") {
      AxisOfKind(TSAxisKind::akPrimary)->AcquireScript(AxisOfKind(TSAxisKind::akPrimary)->HeaderScript)
          ->SetSourceCode(QStringLiteral("Importo"));
    } else {
      EXPECT_EQ(ARow.Showing, u"-");
      return;
    }
    Chart().ApplyChartFormat(Control(), true);
    for (int build = 0; build < 2; ++build) {
      F.Frame->UpdateChartSerieses();
      PrepareWholeChart();
    }
    F.Frame->UpdateView();
  }
  // Opens the row's dialog through the frame's launcher of its part.
  int Open(const TSChartDialogRow& ARow) {
    const QStringList part = ARow.Part.split(u':');
    const QString kind = part.value(1);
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
    if (ARow.Part.startsWith(u"legenditem:")) {
      // The launcher knows its one dialog.
      EXPECT_EQ(ARow.Dialog, u"TfrmLegendItemStyle");
      TSLegendItem item;
      item.LegendKind = *EnumFromName<TSLegendKind>(kind);
      item.SectionKind = *EnumFromName<TSSectionKind>(part.value(2));
      item.Kind = *EnumFromName<TSLegendItemKind>(part.value(3));
      return F.Frame->OpenLegendItemStyleForm(item);
    }
    if (ARow.Part.startsWith(u"wall:")) {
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
  // The images of the sheet's chart and customization as the query file saved now and read
  // back holds them.
  TSImages SavedImages() {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grafico.sqry"));
    if (!F.Query->SaveToFile(path)) return {};
    TSQuery reopened(F.Sheet().GetDatamart()->PlayGroundGrant);
    if (!reopened.LoadFromFile(path) || reopened.Response->ResponseSheets.Count() == 0) return {};
    auto& sheet = *static_cast<TSResponseSheet*>(reopened.Response->ResponseSheets[0]);
    if (!sheet.Chart || !sheet.SheetCustomization) return {};
    TSImages images{Image(*sheet.Chart), Image(*sheet.SheetCustomization)};
    reopened.Close();
    return images;
  }
  static bool SameImages(const TSImages& A, const TSImages& B) {
    return A.Chart->IsEqual(*B.Chart) && A.Customization->IsEqual(*B.Customization);
  }
  // The row's preference copy, and the chart's object at the same slot.
  TSTagFileObject* PreferredSlot(const TSChartDialogRow& ARow) {
    TSChartPrefs& prefs = UserPrefs()->ChartPrefs;
    return SlotObject(prefs.ChartFormat, prefs.ChartLook.ChartStyle, ARow.Slot);
  }
  TSTagFileObject* ChartSlot(const TSChartDialogRow& ARow) {
    return SlotObject(*Chart().ChartFormat, Chart().AcquireChartLook(true)->ChartStyle, ARow.Slot);
  }
  // The dialog's script: its controls checked, then AFinish (which does the row's actions).
  void OnDialog(const TSChartDialogRow& ARow, std::function<void(TfrmDesignForm&)> AFinish) {
    Scripts.ByClass[ARow.Dialog] = [ARow, AFinish](TfrmDialogForm& AForm) {
      auto& form = dynamic_cast<TfrmDesignForm&>(AForm);
      for (const QString& path : ARow.Control.split(u';'))
        EXPECT_NE(FindControl(form, path), nullptr) << path.toStdString();
      AFinish(form);
    };
  }
  // The favourite choice answers save or restore.
  void AnswerFavorite(bool ASave) {
    Scripts.On<TfrmAsFavorite>([ASave](TfrmAsFavorite& AForm) {
      (ASave ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
  }

  TSChangeCountingViewFrame View;
};

TEST_F(ChartDialogTableTest, EveryDialogShowsKeepsAndCancelsItsChange) {
  const QList<TSChartDialogRow> rows = ReadChartDialogRows();
  ASSERT_FALSE(rows.isEmpty());
  for (const TSChartDialogRow& row : rows) {
    SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.Line).arg(row.Dialog).toStdString());
    ShowPart(row);
    // Untouched: no change, and the frame is not marked changed.
    F.Frame->UpdateView();
    const TSImages opened = Images();
    const int changes = View.Changes;
    OnDialog(row, [](TfrmDesignForm& AForm) { AForm.pbOk->click(); });
    EXPECT_EQ(Open(row), row.AppliesOnOk() ? TSModalResult::mrOk : TSModalResult::mrIgnore);
    EXPECT_TRUE(SameImages(opened));
    EXPECT_EQ(View.Changes, changes + (row.AppliesOnOk() ? 1 : 0));

    // A change, then Cancel: every edited object and the picture as before (the chart as
    // the frame lays it out itself).
    F.Frame->UpdateView();
    const TSImages before = Images();
    const QImage picture = Render();
    OnDialog(row, [&](TfrmDesignForm& AForm) {
      EXPECT_TRUE(RunActions(AForm, row.Control, row.Action)) << row.Action.toStdString();
      EXPECT_EQ(SameImages(before), row.AppliesOnOk()) << "applied at once";
      if (row.Shows == u"yes") {
        EXPECT_NE(Render(), picture) << "the chart shows the change at once";
      }
      AForm.pbCancel->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrCancel);
    EXPECT_TRUE(SameImages(before));
    EXPECT_EQ(Render(), picture);
    EXPECT_EQ(View.Changes, changes + (row.AppliesOnOk() ? 1 : 0));

    // The change, then Ok: kept, the frame marked changed, and the query file saved after it
    // holds the chart as the dialog left it; the series options (of which the file keeps
    // only the stored part) differ from the file saved before exactly when the dialog
    // changed them.
    const TSImages savedBefore = SavedImages();
    ASSERT_TRUE(savedBefore.Chart) << "the query saved and read back";
    EXPECT_TRUE(savedBefore.Chart->IsEqual(*before.Chart));
    OnDialog(row, [&](TfrmDesignForm& AForm) {
      RunActions(AForm, row.Control, row.Action);
      AForm.pbOk->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrOk);
    const TSImages after = Images();
    EXPECT_FALSE(SameImages(before, after));
    EXPECT_EQ(View.Changes, changes + (row.AppliesOnOk() ? 2 : 1));
    const TSImages savedAfter = SavedImages();
    ASSERT_TRUE(savedAfter.Chart);
    EXPECT_TRUE(savedAfter.Chart->IsEqual(*after.Chart)) << "the file holds the chart as the dialog left it";
    EXPECT_EQ(savedAfter.Customization->IsEqual(*savedBefore.Customization),
              after.Customization->IsEqual(*before.Customization))
        << "the file's series options change with the sheet's";
  }
}

// The gradient dialog, opened from a chart dialog's gradient frame, shows "Applica": a
// direction chosen and applied there, then Annulla, leaves the chart (its objects and its
// picture) as it was before the gradient dialog opened; the chart dialog's Annulla then gives
// back the chart of its own opening.
TEST_F(ChartDialogTableTest, TheGradientDialogsCancelAfterApplyGivesTheChartBack) {
  const TSChartDialogRow wall{0, QStringLiteral("TfrmWallStyle"), QStringLiteral("wall:wkBack"), {}, {},
                              QStringLiteral("yes"), {}, {}, QStringLiteral("walls")};
  ShowPart(wall);
  F.Frame->UpdateView();
  const TSImages opened = Images();
  const QImage openedPicture = Render();
  bool canApply = false, applied = false, shownApplied = false, sameObjects = false, samePicture = false;
  Scripts.On<TfrmChartGradient>([&](TfrmChartGradient& AForm) {
    canApply = AForm.CanApply();
    const TSImages before = Images();
    const QImage picture = Render();
    const int direction = (AForm.DirectionButtons->checkedId() + 4) % int(AForm.btnDirections.size());
    AForm.btnDirections[std::size_t(direction)]->click();
    AForm.pbApply->click();
    applied = !SameImages(before);
    shownApplied = Render() != picture;
    AForm.pbCancel->click();
  });
  Scripts.On<TfrmWallStyle>([&](TfrmWallStyle& AForm) {
    const QString background = QStringLiteral("frameWallStyle/frameBackground/");
    auto* gradient = qobject_cast<QAbstractButton*>(FindControl(AForm, background + QStringLiteral("rbGradient")));
    auto* properties =
        qobject_cast<QAbstractButton*>(FindControl(AForm, background + QStringLiteral("frameGradient/pbProperties")));
    ASSERT_TRUE(gradient && properties);
    gradient->click();
    const TSImages before = Images();
    const QImage picture = Render();
    ASSERT_TRUE(properties->isEnabled());
    properties->click();
    sameObjects = SameImages(before);
    samePicture = Render() == picture;
    AForm.pbCancel->click();
  });
  EXPECT_EQ(Open(wall), TSModalResult::mrCancel);
  EXPECT_TRUE(Scripts.Opened.contains(QStringLiteral("TfrmChartGradient")));
  EXPECT_TRUE(canApply) << "the gradient dialog shows Applica";
  EXPECT_TRUE(applied) << "Applica reaches the chart";
  EXPECT_TRUE(shownApplied) << "the chart shows the applied gradient";
  EXPECT_TRUE(sameObjects) << "the chart's objects as before the gradient dialog opened";
  EXPECT_TRUE(samePicture) << "the chart's picture as before the gradient dialog opened";
  EXPECT_TRUE(SameImages(opened));
  EXPECT_EQ(Render(), openedPicture);
}

// The control set without its change event, then "Salva nelle preferenze": the row's copy
// takes it and nothing else in the preferences changes; the chart's objects take it too only
// where the dialog applies after a save. Then "Ripristina dalle preferenze" in a new dialog:
// the chart's object at the slot equals the copy. Last, the preferences saved to the
// settings store come back the same in fresh preferences.
TEST_F(ChartDialogTableTest, FavouritesSaveIntoTheRowsCopyAndRestoreFromIt) {
  for (const TSChartDialogRow& row : ReadChartDialogRows()) {
    if (row.AfterSave == u"-") continue;
    SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.Line).arg(row.Dialog).toStdString());
    TSTagFileObject* copy = PreferredSlot(row);
    TSTagFileObject* own = ChartSlot(row);
    ASSERT_TRUE(copy && own) << row.Slot.toStdString();
    const TSImages before = Images();
    const auto prefsBefore = Image(UserPrefs()->ChartPrefs);
    const auto copyBefore = Image(*copy);
    AnswerFavorite(true);
    OnDialog(row, [&](TfrmDesignForm& AForm) {
      RunActions(AForm, row.Control, row.Action, true);
      dynamic_cast<TfrmChartForm&>(AForm).pbAsFavorite->click();
      EXPECT_EQ(SameImages(before), row.AfterSave == u"nothing");
      AForm.pbCancel->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrCancel);
    EXPECT_TRUE(SameImages(before));
    // The copy changed; put back, the preferences are as they were.
    const auto copySaved = Image(*copy);
    EXPECT_FALSE(copySaved->IsEqual(*copyBefore)) << "the row's copy";
    copy->PasteFromClipboardFile(*copyBefore);
    EXPECT_TRUE(SameImage(UserPrefs()->ChartPrefs, *prefsBefore)) << "nothing but the row's copy";
    copy->PasteFromClipboardFile(*copySaved);

    // Restored in a new dialog: the chart's object takes the copy (all of it, where the copy
    // is one part's settings; the chart format and legend item dialogs restore what their
    // frames show, so the format's other parts and the cell style's fields the frame has no
    // control for stay), and saving again at once leaves the copy as it was. Cancel gives
    // the chart back.
    const auto ownBefore = Image(*own);
    OnDialog(row, [&](TfrmDesignForm& AForm) {
      auto& form = dynamic_cast<TfrmChartForm&>(AForm);
      AnswerFavorite(false);
      form.pbAsFavorite->click();
      EXPECT_FALSE(SameImage(*own, *ownBefore)) << "the restore reaches the chart";
      if (row.Slot != u"ChartFormat" && !row.Slot.startsWith(u"LegendItemStyles")) {
        EXPECT_TRUE(SameImage(*own, *Image(*copy))) << "the chart's object is the copy";
      }
      AnswerFavorite(true);
      form.pbAsFavorite->click();
      EXPECT_TRUE(SameImage(*copy, *copySaved)) << "saved again, the copy is the same";
      AForm.pbCancel->click();
    });
    EXPECT_EQ(Open(row), TSModalResult::mrCancel);
    EXPECT_TRUE(SameImages(before));
  }
  UserPrefs()->SaveToRegistry();
  TSUserPrefs fresh;
  fresh.CreateObjects();
  fresh.LoadFromRegistry();
  for (const TSChartDialogRow& row : ReadChartDialogRows()) {
    if (row.AfterSave == u"-") continue;
    SCOPED_TRACE(QStringLiteral("line %1: %2").arg(row.Line).arg(row.Dialog).toStdString());
    TSTagFileObject* stored = SlotObject(fresh.ChartPrefs.ChartFormat, fresh.ChartPrefs.ChartLook.ChartStyle, row.Slot);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->CopyToClipboardFile()->IsEqual(*PreferredSlot(row)->CopyToClipboardFile()));
  }
}

}  // namespace
}  // namespace ulmaro::test
