// Every measure of the demo, sales and budget side by side in one request, as the sheet
// shows it: by region and category, and pivoted on the months by region; each text the
// DBMS's GROUP BY written as an Italian reader writes numbers (measures without a unit of
// their own included, counts as whole numbers), distinct documents exact at every depth
// and no message shown; on the embedded database and the PostgreSQL twin.
#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>

#include "../demo/demotarget.h"
#include "foundation/datetime.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

const QStringList EveryDemoMeasure = {u"IMPORTO"_s,      u"QUANTITA"_s,     u"COSTO"_s,       u"SCONTO"_s,
                                      u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s,    u"NUM_DOCUMENTI"_s, u"MARGINE"_s,
                                      u"MARGINE_PERC"_s, u"IMPORTO_BUDGET"_s, u"QUANTITA_BUDGET"_s, u"SCOSTAMENTO"_s};

// Quantities and counts are whole numbers; amounts, averages and ratios have two decimals.
int MeasureDecimals(const QString& AMeasure) {
  static const std::set<QString> whole = {u"QUANTITA"_s, u"NUM_RIGHE"_s, u"NUM_DOCUMENTI"_s, u"QUANTITA_BUDGET"_s};
  return whole.count(AMeasure) ? 0 : 2;
}

// One group's figures: (region, category, month) -> measure -> number; "" where the
// grouping does not split.
using TSMeasureGroupKey = std::tuple<QString, QString, QString>;
using TSMeasureGroups = std::map<TSMeasureGroupKey, std::map<QString, double>>;

// Adds the figures of one grouping (by region, by category, by month, each optional) of the
// sales and the budget of 2011, and the calculated measures over them.
void AddMeasureGroups(TSDatabaseEngine& AEngine, bool AEmbedded, bool ARegion, bool ACategory, bool AMonth,
                      TSMeasureGroups& AGroups) {
  const auto month = [&](const QString& AColumn) {
    return AEmbedded ? u"substr(%1, 1, 7)"_s.arg(AColumn) : u"to_char(%1, 'YYYY-MM')"_s.arg(AColumn);
  };
  // The key columns: a grouped expression, or '' (left out of the grouping).
  const auto keys = [&](const QString& ARegionColumn, const QString& AMonthColumn, QStringList& AGroupBy) {
    QStringList columns;
    const std::pair<bool, QString> parts[] = {
        {ARegion, ARegionColumn}, {ACategory, u"S.\"COD_CATEGORIA\""_s}, {AMonth, month(AMonthColumn)}};
    for (const auto& [grouped, expression] : parts) {
      columns << (grouped ? expression : u"''"_s);
      if (grouped) AGroupBy << expression;
    }
    return columns.join(u", "_s);
  };
  const auto run = [&](const QString& ASelect, const QStringList& AMeasures) {
    if (!AEngine.ExecSelect(ASelect, false)) {
      ADD_FAILURE() << AEngine.ErrorMessage.toStdString() << "\n" << ASelect.toStdString();
      return;
    }
    for (; !AEngine.Eof; AEngine.NextRecord()) {
      bool isNull = false;
      const TSMeasureGroupKey key{AEngine.GetString(0, isNull).trimmed(), AEngine.GetString(1, isNull).trimmed(),
                                  AEngine.GetString(2, isNull).trimmed()};
      for (int i = 0; i < int(AMeasures.size()); ++i) AGroups[key][AMeasures[i]] = AEngine.GetDouble(3 + i, isNull, false);
    }
  };
  QStringList salesGroups, budgetGroups;
  QString sales = u"select "_s + keys(u"P.\"COD_REGIONE\""_s, u"V.\"GIORNO\""_s, salesGroups) +
                  u", sum(V.\"IMPORTO\"), sum(V.\"QUANTITA\"), sum(V.\"COSTO\"), sum(V.\"SCONTO\"), "
                  u"avg(V.\"PREZZO_UNITARIO\"), count(V.\"RIGA\"), count(distinct V.\"NUM_DOCUMENTO\") "
                  u"from \"VENDITE\" V join \"CLIENTI\" C on C.\"COD_CLIENTE\" = V.\"COD_CLIENTE\" "
                  u"join \"PROVINCE\" P on P.\"COD_PROVINCIA\" = C.\"COD_PROVINCIA\" "
                  u"join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
                  u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
                  u"where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01'"_s;
  if (!salesGroups.isEmpty()) sales += u" group by "_s + salesGroups.join(u", "_s);
  run(sales, {u"IMPORTO"_s, u"QUANTITA"_s, u"COSTO"_s, u"SCONTO"_s, u"PREZZO_MEDIO"_s, u"NUM_RIGHE"_s,
              u"NUM_DOCUMENTI"_s});
  QString budget = u"select "_s + keys(u"B.\"COD_REGIONE\""_s, u"B.\"MESE\""_s, budgetGroups) +
                   u", sum(B.\"IMPORTO_BUDGET\"), sum(B.\"QUANTITA_BUDGET\") from \"BUDGET\" B "
                   u"join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = B.\"COD_SOTTOCATEGORIA\" "
                   u"where B.\"MESE\" >= '2011-01-01' and B.\"MESE\" < '2012-01-01'"_s;
  if (!budgetGroups.isEmpty()) budget += u" group by "_s + budgetGroups.join(u", "_s);
  run(budget, {u"IMPORTO_BUDGET"_s, u"QUANTITA_BUDGET"_s});
  for (auto& [key, values] : AGroups) {
    if (!values.count(u"IMPORTO"_s)) continue;
    const double amount = values[u"IMPORTO"_s], cost = values[u"COSTO"_s];
    values[u"MARGINE"_s] = amount - cost;
    values[u"MARGINE_PERC"_s] = (amount - cost) / amount * 100;
    if (values.count(u"IMPORTO_BUDGET"_s)) values[u"SCOSTAMENTO"_s] = amount - values[u"IMPORTO_BUDGET"_s];
  }
}

class ResponseSheetFrameMeasures : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  bool Embedded() const { return Target().Name == u"SQLite"_s; }
  TSDemoOpener Opener() {
    if (Embedded()) return {};
    return [this](TSDemoSession& ASession, const QString& AUser) -> TSDatamart* {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      if (!demo.Claim(Turn)) return nullptr;
      return ASession.OpenDatamart(demo.Folder.path(), {}, AUser);
    };
  }
  std::optional<TSDatabaseTurn> Turn;
};

// The month a pivot column's key names ("" for none).
QString PivotMonth(const QString& AKey) {
  if (AKey.isEmpty()) return {};
  QDate date = QDate::fromString(AKey.left(10), Qt::ISODate);
  if (!date.isValid()) date = ToQDate(AKey.toDouble());
  return date.toString(u"yyyy-MM"_s);
}

// Compares every data cell of the sheet's primary section with the groups: AKeyOf turns a
// cell into its group's key. Returns the number of cells compared.
int ExpectSheetEqualsGroups(TSResponseSheet& ASheet, const TSMeasureGroups& AGroups,
                            const std::function<TSMeasureGroupKey(const TSSheetCellKey&)>& AKeyOf) {
  int compared = 0;
  std::set<QString> measures;
  for (const auto& [text, entry] : TSResponseSheetReader(ASheet).Read()) {
    const auto& [key, cell] = entry;
    if ((key.DisplayKind != TSDisplayKind::dkDataCell && key.DisplayKind != TSDisplayKind::dkCalc) ||
        key.SectionKind != TSSectionKind::sckPrimary)
      continue;
    const TSMeasureGroupKey group = AKeyOf(key);
    const auto found = AGroups.find(group);
    const auto value = found == AGroups.end() ? decltype(found->second.end()){} : found->second.find(key.Value);
    if (found == AGroups.end() || value == found->second.end()) continue;  // a figure that one fact lacks
    EXPECT_TRUE(ItalianNumberMatches(cell.Text, value->second, MeasureDecimals(key.Value)))
        << cell.Text.toStdString() << " for " << value->second << " at " << text.toStdString();
    measures.insert(key.Value);
    ++compared;
  }
  EXPECT_EQ(measures, std::set<QString>(EveryDemoMeasure.begin(), EveryDemoMeasure.end()));
  return compared;
}

TEST_P(ResponseSheetFrameMeasures, EveryMeasureByRegionAndCategoryIsTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"REGIONE"_s, u"CATEGORIA"_s}, 1600, 1000, EveryDemoMeasure,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
  TSResponseSheet& sheet = f.Sheet();
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  TSMeasureGroups groups;
  AddMeasureGroups(engine, Embedded(), false, false, false, groups);
  AddMeasureGroups(engine, Embedded(), true, false, false, groups);
  AddMeasureGroups(engine, Embedded(), true, true, false, groups);
  ASSERT_GT(groups.size(), 21u);
  const int compared = ExpectSheetEqualsGroups(sheet, groups, [](const TSSheetCellKey& AKey) {
    return TSMeasureGroupKey{AKey.Row.value(0).trimmed(), AKey.Row.value(1).trimmed(), QString()};
  });
  EXPECT_GT(compared, int(groups.size()) * 10);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
}

TEST_P(ResponseSheetFrameMeasures, EveryMeasurePivotedOnTheMonthsIsTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s}, 1600, 1000, EveryDemoMeasure,
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSSheetFormat& format = f.Sheet().AcquireSheetFormat(true);
  format.Options.Include(TSSheetFormatOption::sfoShowTotals);
  f.ShowFrame();
  f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  f.Frame->UpdateSheet(true);
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
  TSDatabaseEngine& engine = *sheet.GetDatamart()->Database->DatabaseEngine();
  TSMeasureGroups groups;
  for (const bool region : {false, true})
    for (const bool month : {false, true}) AddMeasureGroups(engine, Embedded(), region, false, month, groups);
  bool totalBand = false;
  const int compared = ExpectSheetEqualsGroups(sheet, groups, [&](const TSSheetCellKey& AKey) {
    totalBand = totalBand || (AKey.Band == TSBandKind::bkTotal && AKey.Row.isEmpty());
    return TSMeasureGroupKey{AKey.Row.value(0).trimmed(), QString(),
                             AKey.Band == TSBandKind::bkTotal ? QString() : PivotMonth(AKey.Pivot)};
  });
  EXPECT_TRUE(totalBand) << "the total band's grand total";
  EXPECT_GT(compared, 12 * 20 * 10);
  EXPECT_EQ(f.Ui.TakeShownTexts(), QStringList());
}

// Months pivoted over a selection that extracts nothing: after the notice, the grid shows
// no pivot column (no column of a null month) and the data band is hidden.
TEST_P(ResponseSheetFrameMeasures, AnEmptySelectionShowsNoPivotColumn) {
  ULMARO_REQUIRE_TARGET(Target());
  TSResponseSheetFrameFixture f({u"MESE"_s, u"REGIONE"_s}, 1600, 1000, {u"IMPORTO"_s, u"NUM_DOCUMENTI"_s},
                                QString::fromUtf16(DemoAdminUser), false, Opener(), "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Ui.TakeShownTexts();
  f.Query->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2031, 1, 1), EncodeDate(2031, 12, 31) + 0.99999,
                                                            true);
  ASSERT_TRUE(f.Query->Request->Check(false));
  f.Query->Execute();
  EXPECT_FALSE(f.Ui.TakeShownTexts().isEmpty()) << "the notice that nothing was extracted";
  f.ShowFrame();
  f.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  f.Frame->UpdateSheet(true);
  TSResponseSheet& sheet = f.Sheet();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_NE(sheet.DataBand, nullptr);
  EXPECT_FALSE(sheet.DataBand->GetVisible());
  const TSGridReader reader(*f.Frame->grGrid, sheet);
  for (const TSGridShownRowSet& set : reader.Read())
    for (const TSGridShownRow& row : set.Rows)
      for (const TSGridShownCell& cell : row.Cells) {
        EXPECT_FALSE(cell.Column && cell.Column->GetBand() == sheet.DataBand) << cell.Text.toStdString();
        EXPECT_FALSE(cell.SectorObject && cell.SectorObject == sheet.DataBand) << cell.Text.toStdString();
      }
}

INSTANTIATE_TEST_SUITE_P(Targets, ResponseSheetFrameMeasures, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

}  // namespace
}  // namespace ulmaro::test
