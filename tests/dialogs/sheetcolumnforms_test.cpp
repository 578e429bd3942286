// The displayed columns frame and dialog, the interval kinds, section band kind and unit of
// measurement dialogs: places and the last-box rule as tables, one column per checked kind
// on the demo sheet, the interval rows, and the units on a demo datamart given a second
// currency unit (KEUR): amounts in thousands against SQLite's SUM, the same measurement,
// the datamart's favourite and the thresholds.
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <cmath>

#include "charts/chart.h"
#include "dialogs/chartelementframe.h"
#include "dialogs/optiondisplaykindsframe.h"
#include "dialogs/sheetcolumnforms.h"
#include "dialogs/unitofmeasurementform.h"
#include "formats/datamartprefs.h"
#include "formats/leveloption.h"
#include "formats/optionprefs.h"
#include "formats/sheetoptions.h"
#include "query/column.h"
#include "query/display.h"
#include "query/kernelroutines.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/slice.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/value.h"
#include "dialogs/installdialogs.h"
#include "querywindowfixture.h"
#include "sheetdialogfixture.h"
#include "support/responsesheetreader.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;
using K = TSDisplayKind;

TEST(OptionDisplayKindsPlaces, ShownBoxesFillThePlacesFromTheFirst) {
  struct TSCase {
    std::vector<bool> Shown;
    std::vector<int> Places;
  };
  const TSCase cases[] = {
      {{true, true, true}, {0, 1, 2}},
      {{false, true, false, true}, {-1, 0, -1, 1}},
      {{false, false}, {-1, -1}},
      {{}, {}},
  };
  for (const TSCase& c : cases) EXPECT_EQ(DisplayKindPlaces(c.Shown), c.Places);
}

// The frame alone: which boxes show, where, and which can be unchecked.
TEST(OptionDisplayKindsFrame, TheLastCheckedBoxCannotBeUnchecked) {
  struct TSCase {
    const char* Name;
    TSDisplayKinds Checked, Enabled;
    std::vector<K> Clicks;
    TSDisplayKinds Disabled;  // shown boxes left unusable
    bool ProcessDisable;
  };
  const TSCase cases[] = {
      {"one kind", {K::dkPerc}, {K::dkPerc}, {}, {K::dkPerc}, true},
      {"down to one", {K::dkPerc, K::dkCum}, {K::dkPerc, K::dkCum, K::dkMax}, {K::dkCum}, {K::dkPerc}, true},
      {"a second again", {K::dkPerc}, {K::dkPerc, K::dkCum}, {K::dkCum}, {}, true},
      {"checked but not offered", {K::dkNone, K::dkPerc}, {K::dkPerc, K::dkCum}, {}, {}, false},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    TSOptionDisplayKindsFrame frame;
    int changes = 0;
    frame.OnChange = [&changes](TSPrefsFrame*) { ++changes; };
    frame.Link(c.Checked, c.Enabled);
    for (K kind : c.Clicks) frame.CheckBox(kind)->click();
    EXPECT_EQ(changes, int(c.Clicks.size()));
    EXPECT_EQ(frame.ProcessDisable(), c.ProcessDisable);
    for (QCheckBox* box : frame.CheckBoxes()) {
      const auto kind = static_cast<K>(ControlTag(box));
      EXPECT_EQ(box->isHidden(), !c.Enabled.Contains(kind)) << box->objectName().toStdString();
      if (!box->isHidden()) EXPECT_EQ(box->isEnabled(), !c.Disabled.Contains(kind)) << box->objectName().toStdString();
    }
  }
  // Hidden kinds free their places: the shown boxes fill the first column from the top.
  TSOptionDisplayKindsFrame frame;
  frame.Link({K::dkMin}, {K::dkMinDetail, K::dkMin, K::dkPercTotal});
  const QRect first = frame.CheckBox(K::dkNone)->geometry();
  EXPECT_EQ(frame.CheckBox(K::dkPercTotal)->geometry(), first);
  EXPECT_EQ(frame.CheckBox(K::dkMin)->geometry().left(), first.left());
  EXPECT_GT(frame.CheckBox(K::dkMin)->geometry().top(), first.top());
  EXPECT_GT(frame.CheckBox(K::dkMinDetail)->geometry().top(), frame.CheckBox(K::dkMin)->geometry().top());
  // Every box names its own kind.
  EXPECT_EQ(frame.CheckBoxes().size(), 24u);
  for (QCheckBox* box : frame.CheckBoxes()) EXPECT_EQ(u"cb"_s + EnumName(static_cast<K>(ControlTag(box))), box->objectName());
}

// Each box shows its whole caption, within the frame and beside its neighbours.
TEST(OptionDisplayKindsFrame, EveryCaptionShowsWhole) {
  TSDisplayKinds all;
  for (TSDisplayKind kind : EnumValues<TSDisplayKind>()) all.Include(kind);
  TSOptionDisplayKindsFrame frame;
  frame.Link({TSDisplayKind::dkPerc}, all);
  for (QCheckBox* box : frame.CheckBoxes()) {
    SCOPED_TRACE(box->text().toStdString());
    ASSERT_FALSE(box->text().isEmpty());
    EXPECT_GE(box->width(), box->sizeHint().width());
    EXPECT_LE(box->geometry().right(), frame.minimumWidth());
    for (QCheckBox* other : frame.CheckBoxes())
      if (other != box) EXPECT_FALSE(box->geometry().intersects(other->geometry())) << other->text().toStdString();
  }
}

// The first slice of a sheet that shows the value of the code.
TSSlice* AmountSlice(TSResponseSheet& ASheet, const QString& ACode) {
  for (TSBand* band : {ASheet.ItemBand, ASheet.DataBand})
    if (band)
      for (const auto& section : band->Sections)
        for (const auto& slice : section->Slices)
          if (slice->ValueOption && slice->ValueOption->Value && slice->ValueOption->Value->GetCode() == ACode)
            return slice.get();
  return nullptr;
}

// The demo's money measures shown in euro, as their data are, and a second currency unit
// (KEUR, a thousandth of the euro's factor) in memory only: gone again, with every option
// of the given sheets that names it, when this goes.
struct TSThousandsUnit {
  TSThousandsUnit(TSDatamart& ADatamart, std::vector<TSResponseSheet*> ASheets) : Sheets(std::move(ASheets)) {
    TSLibrary& library = *ADatamart.Library;
    for (const QString& code : {u"IMPORTO"_s, u"COSTO"_s}) {
      auto* measure = static_cast<TSMeasure*>(library.Measures.FindByCode(code));
      if (!measure) continue;
      measure->DisplayUnitOfMeasurement = measure->DataUnitOfMeasurement;
      Money.push_back(measure);
    }
    Euro = Money.empty() ? nullptr : Money.front()->DataUnitOfMeasurement;
    if (!Euro) return;
    Thousands = new TSUnitOfMeasurement(Euro->GetMeasurement());
    Thousands->SetCode(u"KEUR"_s);
    Thousands->SetDescription(u"Migliaia di euro"_s);
    Thousands->ConversionFactor = Euro->ConversionFactor * 0.001;
  }
  ~TSThousandsUnit() {
    // Nothing the shared demo's files may keep names the unit that only this test made.
    if (Thousands) {
      for (TSResponseSheet* sheet : Sheets) {
        if (sheet->SheetCustomization)
          for (TSSheetObjectOption* option : sheet->SheetCustomization->ValueOptions)
            if (auto* value = static_cast<TSValueOption*>(option); value->GetUnitOfMeasurement() == Thousands)
              value->SetUnitOfMeasurement(nullptr);
        for (const auto& level : sheet->Levels)
          if (level->LevelOption && level->LevelOption->LevelModes.TopModeUnitOfMeasurement == Thousands)
            level->LevelOption->LevelModes.TopModeUnitOfMeasurement = Euro;
      }
      TSMeasurement* measurement = Thousands->GetMeasurement();
      delete measurement->UnitOfMeasurements.Extract(Thousands);
    }
    for (TSMeasure* measure : Money) measure->DisplayUnitOfMeasurement = nullptr;
  }

  std::vector<TSResponseSheet*> Sheets;
  std::vector<TSMeasure*> Money;
  TSUnitOfMeasurement* Euro = nullptr;
  TSUnitOfMeasurement* Thousands = nullptr;
};

// The amounts of a sheet (the data cells): the grand total and every row's.
std::map<QString, double> SheetAmounts(TSResponseSheet& ASheet) {
  std::map<QString, double> result;
  for (const auto& [text, cell] : TSResponseSheetReader(ASheet).Read(false))
    if (cell.first.Value == u"IMPORTO"_s && cell.first.DisplayKind == K::dkDataCell && !cell.second.Blank())
      result[text] = cell.second.Number;
  return result;
}

class SheetColumnFormsTest : public TSSheetDialogFixture {
 protected:
  static TSDisplayKinds VisibleKinds(TSSector& ASector, const TSValue* AValue) {
    TSDisplayKinds kinds;
    for (TSColumn* column : ASector.Columns)
      if (column->IsDisplayColumn() && column->GetVisible()) {
        const TSDisplay* display = static_cast<TSDisplayColumn*>(column)->Display;
        if (display && display->GetValue() == AValue) kinds.Include(display->OptionDisplayKind());
      }
    return kinds;
  }
};

// One column per checked kind; Cancel after live changes gives the columns back.
TEST_F(SheetColumnFormsTest, CheckedKindsAreTheShownColumns) {
  auto [sector, value] = AmountSector();
  ASSERT_NE(sector, nullptr);
  const TSDisplayKinds before = VisibleKinds(*sector, value);
  TSDisplayKinds offered;
  Scripts.On<TfrmOptionDisplayKinds>([&, sector = sector, value = value](TfrmOptionDisplayKinds& AForm) {
    for (QCheckBox* box : AForm.frameOptionDisplayKinds->CheckBoxes())
      if (!box->isHidden()) offered.Include(static_cast<K>(ControlTag(box)));
    for (QCheckBox* box : AForm.frameOptionDisplayKinds->CheckBoxes())
      if (!box->isHidden() && !box->isChecked()) box->click();
    EXPECT_EQ(VisibleKinds(*sector, value), offered) << "applied at once";
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenOptionDisplayKindsForm(sector, value), TSModalResult::mrCancel);
  EXPECT_GT(offered.Count(), before.Count());
  EXPECT_EQ(VisibleKinds(*sector, value), before);

  K shown = K::dkNone;
  Scripts.On<TfrmOptionDisplayKinds>([&](TfrmOptionDisplayKinds& AForm) {
    for (QCheckBox* box : AForm.frameOptionDisplayKinds->CheckBoxes())
      if (!box->isHidden() && !box->isChecked() && shown == K::dkNone) {
        shown = static_cast<K>(ControlTag(box));
        box->click();
      }
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenOptionDisplayKindsForm(sector, value), TSModalResult::mrOk);
  EXPECT_EQ(VisibleKinds(*sector, value), TSDisplayKinds(before).Include(shown));
}

// The rows: the request's periods of its interval kinds, then the total; every row unchecked
// leaves no interval kinds and reopens the sheet; Cancel gives the kinds back.
TEST_F(SheetColumnFormsTest, IntervalRowsEndWithTheTotal) {
  const TSSet<TSIntervalKind> before = Sheet().IntervalKinds;
  Scripts.On<TfrmIntervalKinds>([&](TfrmIntervalKinds& AForm) {
    QTreeWidget* tree = AForm.vtvIntervalKinds;
    ASSERT_GE(tree->topLevelItemCount(), 1);
    QTreeWidgetItem* total = tree->topLevelItem(tree->topLevelItemCount() - 1);
    EXPECT_EQ(total->checkState(0) == Qt::Checked, before.Contains(TSIntervalKind::ikTotal));
    EXPECT_FALSE(total->text(0).isEmpty());
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(Sheet().IntervalKinds.Contains(TSIntervalKind::ikTotal));
    for (int i = 0; i < tree->topLevelItemCount(); ++i) tree->topLevelItem(i)->setCheckState(0, Qt::Unchecked);
    EXPECT_TRUE(Sheet().IntervalKinds.IsEmpty());
    EXPECT_TRUE(AForm.ResponseSheetUpdateActions().Contains(TSResponseSheetUpdateAction::rsuaReopenSheet));
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenIntervalKindsForm(), TSModalResult::mrCancel);
  EXPECT_EQ(Sheet().IntervalKinds, before);

  Scripts.On<TfrmIntervalKinds>([&](TfrmIntervalKinds& AForm) {
    QTreeWidget* tree = AForm.vtvIntervalKinds;
    QTreeWidgetItem* total = tree->topLevelItem(tree->topLevelItemCount() - 1);
    total->setCheckState(0, total->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenIntervalKindsForm(), TSModalResult::mrOk);
  EXPECT_NE(Sheet().IntervalKinds.Contains(TSIntervalKind::ikTotal), before.Contains(TSIntervalKind::ikTotal));
}

TEST(TopModeLimitConversion, TheLimitFollowsTheFactorToThreeDecimals) {
  struct TSCase {
    double Limit, Old, New, Expected;
  };
  for (const TSCase& c : {TSCase{1000, 1, 0.001, 1}, TSCase{1, 0.001, 1, 1000}, TSCase{1234.5678, 1, 1, 1234.568},
                          TSCase{1, 1, 0.0001, 0}, TSCase{500, 0, 1, 500}, TSCase{-2500, 1, 0.001, -2.5}})
    EXPECT_DOUBLE_EQ(ConvertTopModeLimit(c.Limit, c.Old, c.New), c.Expected) << c.Limit << " " << c.Old << " " << c.New;
}

class UnitOfMeasurementTest : public SheetColumnFormsTest {
 protected:
  void SetUp() override {
    SheetColumnFormsTest::SetUp();
    Units = std::make_unique<TSThousandsUnit>(*Sheet().GetDatamart(), std::vector<TSResponseSheet*>{&Sheet()});
    ASSERT_EQ(Units->Money.size(), 2u);
    F.Frame->UpdateSheet(true);
    Amount = AmountSlice(Sheet(), u"IMPORTO"_s);
    Cost = AmountSlice(Sheet(), u"COSTO"_s);
    ASSERT_NE(Amount, nullptr);
    ASSERT_NE(Cost, nullptr);
    Euro = Units->Euro;
    Thousands = Units->Thousands;
    ASSERT_NE(Euro, nullptr);
    ASSERT_EQ(Amount->ValueOption->GetUnitOfMeasurement(), Euro);
    ASSERT_EQ(Cost->ValueOption->GetUnitOfMeasurement(), Euro);
  }
  // Picks the unit and the boxes, then Ok.
  int Choose(TSUnitOfMeasurement* AUnit, bool ASame, bool AFavorite) {
    Scripts.On<TfrmUnitOfMeasurement>([=, this](TfrmUnitOfMeasurement& AForm) {
      QComboBox* units = AForm.cmbUnitOfMeasurement;
      EXPECT_EQ(units->currentData().value<void*>(), Euro);
      const int index = units->findData(QVariant::fromValue(static_cast<void*>(AUnit)));
      ASSERT_GE(index, 0);
      units->setCurrentIndex(index);
      if (ASame) AForm.cbUpdateSameMeasurements->click();
      if (AFavorite) AForm.cbSetAsFavorite->click();
      AForm.pbOk->click();
    });
    return F.Frame->OpenSheetObjectForm(Amount, u"TfrmUnitOfMeasurement"_s);
  }
  // SQLite's sums of the amounts of 2011: the year's and each month's.
  std::vector<double> SqlAmounts() {
    TSDatabaseEngine& engine = *F.Sheet().GetDatamart()->Database->DatabaseEngine();
    std::vector<double> sums;
    for (const QString& sql :
         {u"SELECT SUM(IMPORTO) FROM VENDITE WHERE GIORNO LIKE '2011%'"_s,
          u"SELECT SUM(IMPORTO) FROM VENDITE WHERE GIORNO LIKE '2011%' GROUP BY SUBSTR(GIORNO, 1, 7)"_s}) {
      EXPECT_TRUE(engine.ExecSelect(sql, false)) << engine.ErrorMessage.toStdString();
      bool isNull = false;
      for (; !engine.Eof; engine.NextRecord()) sums.push_back(engine.GetString(0, isNull).toDouble());
      engine.CloseSelect();
    }
    return sums;
  }
  std::map<QString, double> Amounts() { return SheetAmounts(Sheet()); }
  void TearDown() override {
    Units.reset();
    SheetColumnFormsTest::TearDown();
  }

  std::unique_ptr<TSThousandsUnit> Units;
  TSSlice* Amount = nullptr;
  TSSlice* Cost = nullptr;
  TSUnitOfMeasurement* Euro = nullptr;
  TSUnitOfMeasurement* Thousands = nullptr;
};

TEST_F(UnitOfMeasurementTest, AmountsInThousandsEqualTheSumOverAThousand) {
  const std::map<QString, double> before = Amounts();
  ASSERT_FALSE(before.empty());
  // Values drawn on one chart axis keep one unit; others keep theirs.
  const auto charted = [](const TSSlice* ASlice) {
    for (const TSSlice* slice : ASlice->ValueOption->Slices)
      if (!slice->Serieses.empty()) return true;
    return false;
  };
  const auto* chart = dynamic_cast<const TSChart*>(Sheet().Chart.get());
  const bool sharedAxis = chart && chart->AxisByUnitOfMeasurement(Euro) && charted(Amount) && charted(Cost);
  EXPECT_EQ(Choose(Thousands, false, false), TSModalResult::mrOk);
  EXPECT_EQ(Amount->ValueOption->GetUnitOfMeasurement(), Thousands);
  EXPECT_EQ(Cost->ValueOption->GetUnitOfMeasurement(), sharedAxis ? Thousands : Euro);
  const std::map<QString, double> after = Amounts();
  ASSERT_EQ(after.size(), before.size());
  const std::vector<double> sums = SqlAmounts();
  ASSERT_EQ(sums.size(), 13u);
  int totals = 0;
  for (const auto& [key, amount] : before) {
    EXPECT_NEAR(after.at(key), amount / 1000, 1e-6 * std::max(1.0, std::abs(amount))) << key.toStdString();
    // Each amount of the totals row is SQLite's sum of its period, in thousands.
    if (!key.startsWith(u"||"_s)) continue;
    ++totals;
    EXPECT_TRUE(std::any_of(sums.begin(), sums.end(), [&, &key = key](double ASum) { return std::abs(after.at(key) - ASum / 1000) < 1e-6; }))
        << key.toStdString() << " " << after.at(key);
  }
  EXPECT_GT(totals, 0);
}

TEST_F(UnitOfMeasurementTest, TheSameMeasurementAndTheFavouriteFollow) {
  EXPECT_EQ(Choose(Thousands, true, true), TSModalResult::mrOk);
  EXPECT_EQ(Cost->ValueOption->GetUnitOfMeasurement(), Thousands);
  auto* prefs = dynamic_cast<TSDatamartPrefs*>(Sheet().GetDatamart()->DatamartPrefs.get());
  ASSERT_NE(prefs, nullptr);
  EXPECT_TRUE(prefs->States.Contains(TSObjectState::osModified));
  const TSValueOption* favorite =
      FindValueOption(&prefs->GetSheetCustomization(TSSheetKind::shkResponse).ValueOptions, Amount->ValueOption->Value);
  ASSERT_NE(favorite, nullptr);
  EXPECT_EQ(favorite->GetUnitOfMeasurement(), Thousands);
  // The shared demo's preferences file is not to keep a unit that only this test made.
  TSSheetCustomization& saved = prefs->GetSheetCustomization(TSSheetKind::shkResponse);
  saved.ValueOptions.Delete(saved.ValueOptions.IndexOf(const_cast<TSValueOption*>(favorite)));
  prefs->SetState(TSObjectState::osModified, false);
  EXPECT_TRUE(F.Prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoUpdateSameMeasurements));
  EXPECT_FALSE(F.Prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoUpdateAllSheets));
  // Kept between openings only with the sheet preference that asks for it.
  for (bool keep : {false, true}) {
    F.Prefs.SheetPrefs.Options.Set(TSSheetPrefsOption::spoKeepMultipleUpdateOptions, keep);
    Scripts.On<TfrmUnitOfMeasurement>([keep](TfrmUnitOfMeasurement& AForm) {
      EXPECT_EQ(AForm.cbUpdateSameMeasurements->isChecked(), keep);
      EXPECT_FALSE(AForm.cbUpdateAllSheets->isChecked());
      AForm.pbCancel->click();
    });
    F.Frame->OpenSheetObjectForm(Amount, u"TfrmUnitOfMeasurement"_s);
  }
}

// "Applica a tutti i fogli" on a view page with two sheets of the same response: checked,
// the other sheet's amounts turn to thousands too; unchecked, only the sheet the dialog
// was opened on changes.
TEST(UnitOfMeasurementAllSheets, TheBoxTakesTheUnitToTheOtherSheet) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  InstallDialogs();
  TSDialogScripts scripts;
  f.Frame().SetPageMode(TSPageMode::pmView);
  TSResponseFrame& page = *f.Frame().ResponseFrame;
  page.AddResponseSheetFrame();
  const QList<TSResponseSheet*> sheets = page.TabSheets();
  ASSERT_EQ(sheets.size(), 2);
  TSThousandsUnit units(*f.Designer.Datamart, {sheets[0], sheets[1]});
  ASSERT_NE(units.Thousands, nullptr);
  for (TSResponseSheet* sheet : sheets) static_cast<TSResponseSheetFrame*>(page.ResponseSheetFrameOf(sheet))->UpdateSheet(true);
  TSSlice* first = AmountSlice(*sheets[0], u"IMPORTO"_s);
  TSSlice* second = AmountSlice(*sheets[1], u"IMPORTO"_s);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(second->ValueOption->GetUnitOfMeasurement(), units.Euro);
  // The sheets share their data: the second is read as its own frame shows it.
  const auto secondAmounts = [&sheets] {
    sheets[1]->LinkDisplays();
    std::map<QString, double> amounts = SheetAmounts(*sheets[1]);
    sheets[0]->LinkDisplays();
    return amounts;
  };
  const std::map<QString, double> before = secondAmounts();
  ASSERT_FALSE(before.empty());
  struct TSCase {
    bool AllSheets;
    TSUnitOfMeasurement* Unit;  // the first sheet's new unit
    TSUnitOfMeasurement* Second;  // what the second sheet shows then
    double Factor;  // of its amounts against those at the start
  };
  for (const TSCase& c : {TSCase{false, units.Thousands, units.Euro, 1}, TSCase{true, units.Thousands, units.Thousands, 0.001},
                          TSCase{true, units.Euro, units.Euro, 1}}) {
    SCOPED_TRACE(c.AllSheets);
    scripts.On<TfrmUnitOfMeasurement>([&c](TfrmUnitOfMeasurement& AForm) {
      QComboBox* list = AForm.cmbUnitOfMeasurement;
      list->setCurrentIndex(list->findData(QVariant::fromValue(static_cast<void*>(c.Unit))));
      if (AForm.cbUpdateAllSheets->isChecked() != c.AllSheets) AForm.cbUpdateAllSheets->click();
      AForm.pbOk->click();
    });
    auto* frame = static_cast<TSResponseSheetFrame*>(page.ResponseSheetFrameOf(sheets[0]));
    EXPECT_EQ(frame->OpenSheetObjectForm(first, u"TfrmUnitOfMeasurement"_s), TSModalResult::mrOk);
    EXPECT_EQ(first->ValueOption->GetUnitOfMeasurement(), c.Unit);
    EXPECT_EQ(second->ValueOption->GetUnitOfMeasurement(), c.Second);
    const std::map<QString, double> after = secondAmounts();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& [key, amount] : before)
      EXPECT_NEAR(after.at(key), amount * c.Factor, 1e-6 * std::max(1.0, std::abs(amount))) << key.toStdString();
  }
}

}  // namespace
}  // namespace ulmaro::test
