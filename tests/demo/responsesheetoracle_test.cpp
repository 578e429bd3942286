// Response sheets over the demo, on the embedded database and on its PostgreSQL twin: every
// value the sheet shows, read through the read protocol, equals what the DBMS itself
// aggregates over the raw fact rows with a select written by hand for the case
// (tests/data/responsesheet/cases.txt); blank where that select has no value.
#include <QDate>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "demonames.h"
#include "demochecks.h"
#include "demotarget.h"
#include "enginetargets.h"
#include "responsesheetcases.h"
#include "data/datablock.h"
#include "data/datastack.h"
#include "data/displayfactory.h"
#include "query/column.h"
#include "query/display.h"
#include "formats/sheetoptions.h"
#include "foundation/product.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/level.h"
#include "formats/leveloption.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/scenery.h"
#include "query/slice.h"
#include "formats/sheetcustomization.h"
#include "repository/customvalue.h"
#include "repository/database.h"
#include "repository/measure.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/theme.h"
#include "support/demohome.h"
#include "support/responsesheetreader.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

constexpr TDateTime RsOracleEndOfDay = 86399.0 / 86400.0;

TDateTime CaseDate(const QString& AText) {
  const QDate date = QDate::fromString(AText, Qt::ISODate);
  return EncodeDate(date.year(), date.month(), date.day());
}

// An oracle's rows by interval id, row keys and pivot key; NaN for a null value.
using TSOracleRows = std::map<QString, double>;

QString OracleKey(int AIntervalId, const QStringList& ARow, const QString& APivot) {
  return QString::number(AIntervalId) + u'|' + ARow.join(u'/') + u'|' + APivot;
}

class ResponseSheetOracleTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    InstallKernelObjectModel();
    InstallDisplays();
    TSDemoTarget* target = &WrittenDemoTarget(GetParam());
    ASSERT_TRUE(target->Claim(Turn)) << target->Error.toStdString();
    Datamart = Demo.OpenDatamart(target->Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
  }
  void TearDown() override {
    SetDataBlockDisplayFactory(nullptr);
    Demo.Close();
  }

  TSPeriod* Period(const QString& ACode) const {
    return static_cast<TSPeriod*>(Datamart->Library->Periods.FindByCode(ACode));
  }

  // The case's query, checked as a document's execution checks it, its first sheet set up.
  std::unique_ptr<TSQuery> CaseQuery(const TSSheetCase& ACase) {
    auto* tpl = static_cast<TSTemplate*>(Datamart->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    if (!tpl) return nullptr;
    auto query = std::make_unique<TSQuery>(Datamart->PlayGroundGrant);
    query->KernelObject = tpl;
    if (!query->Open()) return nullptr;
    TSLibrary& library = *Datamart->Library;
    TSRequest& r = *query->Request;
    for (const QString& code : ACase.Levels) {
      TSObject* level = library.Dimensions.FindByCode(code);
      if (!level) return ADD_FAILURE() << "no level " << code.toStdString(), nullptr;
      r.LevelEntities.Add(level);
    }
    for (const QString& code : ACase.Measures) {
      TSObject* measure = library.Measures.FindByCode(code);
      if (!measure) return ADD_FAILURE() << "no measure " << code.toStdString(), nullptr;
      r.QuantityEntities.Add(measure);
    }
    r.SetScalePeriod(Period(u"GIORNO"_s));
    if (ACase.Months > 0) {
      r.IntervalPeriod = Period(u"MESE"_s);
      r.IntervalCount = ACase.Months;
    }
    const struct {
      const char16_t* Name;
      TSIntervalKind Kind;
      const char16_t* Period;
    } groups[] = {{u"ik3Months", TSIntervalKind::ik3Months, u"TRIMESTRE"},
                  {u"ik6Months", TSIntervalKind::ik6Months, u"SEMESTRE"},
                  {u"ikTotal", TSIntervalKind::ikTotal, u"ANNO"}};
    for (const auto& g : groups)
      if (ACase.IntervalKinds.contains(QString::fromUtf16(g.Name))) {
        r.IntervalKinds.Include(g.Kind);
        r.IntervalPeriods[Ord(g.Kind)] = Period(QString::fromUtf16(g.Period));
      }
    if (ACase.Seasons > 1 && !r.UpdateSeasonMode(ACase.Seasons, Period(u"ANNO"_s)))
      return ADD_FAILURE() << "seasons", nullptr;
    r.PrimaryScenery()->TimeSet->SetSelection(CaseDate(ACase.Begin), CaseDate(ACase.End) + RsOracleEndOfDay, true);
    if (!ACase.CompareBegin.isEmpty()) {
      r.UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr);
      r.SecondaryScenery()->TimeSet->SetSelection(CaseDate(ACase.CompareBegin),
                                                  CaseDate(ACase.CompareEnd) + RsOracleEndOfDay, true);
    }
    query->Response->CheckHasResponseSheets();
    if (!r.Check(false)) return ADD_FAILURE() << "request check", nullptr;
    TSResponseSheet& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
    if (ACase.Pivot) sheet.SheetModes.Include(TSSheetMode::smPivot);
    for (const auto& g : groups)
      if (ACase.IntervalKinds.contains(QString::fromUtf16(g.Name))) sheet.IntervalKinds.Include(g.Kind);
    for (const QString& option : ACase.RequestOptions) {
      TSRequestOption o{};
      if (!ParseSheetCaseEnum(option, o)) return ADD_FAILURE() << "request option " << option.toStdString(), nullptr;
      r.Options.Include(o);
    }
    if (!AddFields(ACase, sheet)) return nullptr;
    for (const QStringList* settings : {&ACase.Settings, &ACase.ClearedSettings})
      for (const QString& setting : *settings) {
        TSSheetFormatOption option{};
        if (!ParseSheetCaseEnum(setting, option)) return ADD_FAILURE() << "setting " << setting.toStdString(), nullptr;
        SetSheetFormatOption(sheet.AcquireSheetFormat(false).Options, option, settings == &ACase.Settings ? 1 : 0);
      }
    return query;
  }

  // The case's calculated fields in the sheet's customization, in the case's order.
  bool AddFields(const TSSheetCase& ACase, TSResponseSheet& ASheet) {
    std::map<QString, TSValue*> fields;
    for (const TSSheetField& f : ACase.Fields) {
      auto* value = new TSCustomValue(ASheet.SheetCustomization.get());
      value->SetCode(f.Code);
      value->Expression = f.Expression;
      value->SeasonId = qint8(f.SeasonId);
      value->SectionKind = f.SectionKind;
      for (const QString& name : f.Options) {
        TSCustomValueOption option{};
        if (!ParseSheetCaseEnum(name, option)) return ADD_FAILURE() << "field option " << name.toStdString(), false;
        value->Options.Include(option);
      }
      for (const TSSheetFieldVariable& v : f.Variables) {
        auto* measure = static_cast<TSMeasure*>(Datamart->Library->Measures.FindByCode(v.Value));
        TSValue* operand = measure ? measure->GetValue() : fields.count(v.Value) ? fields[v.Value] : nullptr;
        if (!operand) return ADD_FAILURE() << "no operand " << v.Value.toStdString(), false;
        auto* variable = new TSSheetValueVariable;
        variable->Value = operand;
        variable->SeasonId = qint8(v.SeasonId);
        variable->SectionKind = v.SectionKind;
        variable->IntervalKind = v.IntervalKind;
        variable->IntervalId = qint8(v.IntervalId);
        value->SheetValueVariables.Add(variable);
      }
      fields[f.Code] = value;
    }
    return true;
  }

  // The user shows the columns of the display kinds the oracles check (statistics and
  // secondary compares are hidden at first).
  static void ShowOracleColumns(const TSSheetCase& ACase, TSResponseSheet& ASheet) {
    std::set<TSDisplayKind> kinds;
    for (const TSSheetOracle& oracle : ACase.Oracles) kinds.insert(oracle.DisplayKind);
    for (const auto& level : ASheet.Levels)
      for (TSDisplayColumn* column : level->DisplayColumns) {
        if (!column->Display || !kinds.count(column->Display->Kind) || column->GetVisible()) continue;
        if (TSBandObjectOption* option = column->AcquireBandObjectOption(true, true)) option->SetVisible(true);
        column->VisibleChanged();
      }
  }

  // The case's sorts and top modes, set on the opened sheet's levels: the query runs again
  // with them, as after the user's choice.
  static bool ApplyRowModes(const TSSheetCase& ACase, TSQuery& AQuery, TSResponseSheet& ASheet) {
    if (ACase.Sorts.empty() && ACase.Tops.empty()) return true;
    const auto levelOf = [&](const QString& ACode) -> TSLevel* {
      for (const auto& level : ASheet.Levels)
        if (level->DataBlock() && level->DataBlock()->LevelEntity && level->DataBlock()->LevelEntity->GetCode() == ACode)
          return level.get();
      return nullptr;
    };
    for (const TSSheetSort& sort : ACase.Sorts) {
      TSLevel* level = levelOf(sort.Level);
      if (!level) return ADD_FAILURE() << "no level " << sort.Level.toStdString(), false;
      TSDisplayColumn* column = nullptr;
      for (TSDisplayColumn* c : level->DisplayColumns)
        if (c->Display && c->Display->Kind == TSDisplayKind::dkDataCell && c->Display->GetValue() &&
            c->Display->GetValue()->GetCode() == sort.Value && c->Display->GetSectionKind() == TSSectionKind::sckPrimary)
          column = c;
      if (!column) return ADD_FAILURE() << "no column " << sort.Value.toStdString(), false;
      // As the user's click on the column's header: the level's other sorts go.
      ASheet.UpdateSort(level, 0, column, sort.Descending ? TSSortOrder::soDescending : TSSortOrder::soAscending,
                        false);
    }
    for (const TSSheetTop& top : ACase.Tops) {
      TSLevel* level = levelOf(top.Level);
      if (!level) return ADD_FAILURE() << "no level " << top.Level.toStdString(), false;
      TSLevelModes& modes = level->LevelOption->LevelModes;
      modes.TopMode = true;
      modes.TopModeKind = top.Kind;
      modes.TopModeLimit = top.Count;
      modes.PackKind = top.PackKind;
    }
    return AQuery.Execute() && ASheet.Opened();
  }

  // The user turns the compare delta off for every value: the ratios read A / B.
  static void ClearCompareDelta(TSResponseSheet& ASheet) {
    for (TSObject* item : ASheet.SheetCustomization->ValueOptions) {
      auto* option = static_cast<TSValueOption*>(item);
      option->OptionFlags.Exclude(TSOptionFlag::ofAssignMeasureCompareDelta);
      option->OptionFlags.Exclude(TSOptionFlag::ofCompareDelta);
      for (TSSlice* slice : option->Slices) slice->UpdateCompareDelta();
    }
  }

  // The oracle's rows as the DBMS gives them.
  TSOracleRows RunOracle(const TSSheetCase& ACase, const TSSheetOracle& AOracle) {
    TSOracleRows rows;
    TSDatabaseEngine& engine = *Datamart->Database->DatabaseEngine();
    // Orders compare bytes, as the sheet compares its keys, whatever the server's collation.
    const QString select = QuoteDemoNames(AOracle.Select(GetParam().Name))
                               .replace(u"collate \"BYTEORDER\""_s, GetParam().Name == u"SQLite"_s
                                                                         ? u"collate binary"_s
                                                                         : u"collate \"C\""_s);
    if (select.isEmpty()) {
      ADD_FAILURE() << "line " << AOracle.Line << ": no select for " << GetParam().Name.toStdString();
      return rows;
    }
    if (!engine.ExecSelect(select, false)) {
      ADD_FAILURE() << "line " << AOracle.Line << ": " << engine.ErrorMessage.toStdString() << "\n"
                    << select.toStdString();
      return rows;
    }
    const int keys = ACase.RowKeys();
    for (; !engine.Eof; engine.NextRecord()) {
      int column = 0;
      bool isNull = false;
      int interval = AOracle.IntervalId;
      if (interval < 0) interval = int(engine.GetDouble(column++, isNull, false));
      QStringList row;
      bool rolledUp = false;
      for (int k = 0; k < keys; ++k, ++column) {
        const QString key = engine.GetString(column, isNull);
        rolledUp = rolledUp || isNull;
        if (!rolledUp) row << key;
      }
      QString pivot;
      if (AOracle.Pivot) {
        pivot = engine.GetString(column++, isNull);
        if (isNull) pivot.clear();
      }
      const double value = engine.GetDouble(column, isNull, false);
      if (AOracle.Depth < 0 || int(row.size()) == AOracle.Depth) rows[OracleKey(interval, row, pivot)] = isNull ? std::nan("") : value;
    }
    engine.CloseSelect();
    return rows;
  }

  // Every cell of the oracle's column kind equals the oracle; every oracle row is shown.
  void Check(const TSSheetCase& ACase, const TSSheetOracle& AOracle, const TSSheetTable& ATable) {
    SCOPED_TRACE(QStringLiteral("line %1: %2 %3").arg(AOracle.Line).arg(EnumName(AOracle.DisplayKind), AOracle.Value).toStdString());
    TSOracleRows rows = RunOracle(ACase, AOracle);
    int checked = 0;
    for (const auto& [text, entry] : ATable) {
      const TSSheetCellKey& key = entry.first;
      const TSSheetCell& cell = entry.second;
      if (key.Band != AOracle.Band || key.DisplayKind != AOracle.DisplayKind || key.Value != AOracle.Value ||
          key.SectionKind != AOracle.SectionKind || key.SeasonId != AOracle.SeasonId ||
          key.IntervalKind != AOracle.IntervalKind || (AOracle.IntervalId >= 0 && key.IntervalId != AOracle.IntervalId))
        continue;
      if (AOracle.Depth >= 0 && int(key.Row.size()) != AOracle.Depth) continue;
      if (AOracle.Items && key.Row.contains(SheetReaderPackKey)) continue;
      const int interval = AOracle.IntervalId < 0 ? key.IntervalId : AOracle.IntervalId;
      const auto found = rows.find(OracleKey(interval, key.Row, key.Pivot));
      ++checked;
      if (found == rows.end() && AOracle.Rows) {
        ADD_FAILURE() << text.toStdString() << " is a row the oracle lacks";
      } else if (found == rows.end() || std::isnan(found->second)) {
        EXPECT_TRUE(cell.Blank()) << text.toStdString() << " shows " << cell.Number;
      } else if (cell.Blank()) {
        ADD_FAILURE() << text.toStdString() << " is blank, the oracle has " << found->second;
      } else if (AOracle.Exact) {
        EXPECT_EQ(cell.Number, found->second) << text.toStdString();
      } else {
        EXPECT_NEAR(cell.Number, found->second, 1e-9 * std::max(1.0, std::abs(found->second))) << text.toStdString();
      }
      if (found != rows.end()) rows.erase(found);
    }
    if (!AOracle.Absent) {
      EXPECT_GT(checked, 0) << "no column shows the oracle's values";
    }
    for (const auto& [key, value] : rows)
      if (!std::isnan(value)) ADD_FAILURE() << "the sheet lacks " << key.toStdString() << " = " << value;
  }

  void CheckCases(bool APending);

  std::optional<TSDatabaseTurn> Turn;
  TSScriptedMessageUI Ui;
  TSScriptedShell Shell;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
};

// Every case of the file with its oracles (those pending or the others).
void ResponseSheetOracleTest::CheckCases(bool APending) {
  QString error;
  const std::vector<TSSheetCase> cases =
      ReadSheetCases(qEnvironmentVariable("ULMARO_TEST_DATA") + u"/responsesheet/cases.txt"_s, error);
  ASSERT_TRUE(error.isEmpty()) << error.toStdString();
  ASSERT_FALSE(cases.empty());
  for (const TSSheetCase& c : cases) {
    if (std::none_of(c.Oracles.begin(), c.Oracles.end(),
                     [APending](const TSSheetOracle& AOracle) { return AOracle.Pending == APending; }))
      continue;
    SCOPED_TRACE(c.Name.toStdString());
    // The case's function kinds, put back when the case ends: the cases share the datamart.
    std::vector<std::pair<TSMeasure*, TSFunctionKind>> kept;
    for (const auto& [code, name] : c.Functions) {
      auto* measure = static_cast<TSMeasure*>(Datamart->Library->Measures.FindByCode(code));
      TSFunctionKind kind{};
      ASSERT_TRUE(measure && ParseSheetCaseEnum(name, kind)) << code.toStdString();
      kept.push_back({measure, measure->FunctionKind});
      measure->FunctionKind = kind;
    }
    const auto restore = qScopeGuard([&kept] {
      for (const auto& [measure, kind] : kept) measure->FunctionKind = kind;
    });
    auto query = CaseQuery(c);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query->Execute());
    DrainDeferredMessages();
    for (const TSMsgBoxRequest& dialog : Ui.Dialogs) ADD_FAILURE() << dialog.Text.toStdString();
    Ui.Dialogs.clear();
    auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
    ASSERT_TRUE(sheet.Opened());
    ASSERT_TRUE(ApplyRowModes(c, *query, sheet));
    EXPECT_EQ(sheet.PivotMode, c.Pivot);
    if (c.NoCompareDelta) ClearCompareDelta(sheet);
    ShowOracleColumns(c, sheet);
    sheet.LinkDisplays();
    const TSSheetTable table = TSResponseSheetReader(sheet).Read(true, c.AsShown);
    for (const TSSheetOracle& oracle : c.Oracles)
      if (oracle.Pending == APending) Check(c, oracle, table);
    query->Close();
  }
}

TEST_P(ResponseSheetOracleTest, EveryShownValueEqualsTheDBMSAggregation) { CheckCases(false); }

// The oracles of known faults not mended yet, marked "pending" in the cases file (none
// at present): run by hand with --gtest_also_run_disabled_tests.
TEST_P(ResponseSheetOracleTest, DISABLED_PendingOraclesOfKnownFaults) { CheckCases(true); }

// The sheet's displays of a value, by their (season, section kind).
std::set<std::pair<int, TSSectionKind>> FieldSections(const TSResponseSheet& ASheet, const QString& ACode) {
  std::set<std::pair<int, TSSectionKind>> sections;
  for (const auto& block : ASheet.DataStack->DataBlocks)
    for (std::size_t i = 0; i < block->Displays.size(); ++i) {
      const TSDisplay* d = BlockDisplay(block.get(), i);
      if (d->Kind == TSDisplayKind::dkCalc && d->GetSheet() == &ASheet && d->GetValue() &&
          d->GetValue()->GetCode() == ACode)
        sections.insert({d->GetSeasonId(), d->GetSectionKind()});
    }
  return sections;
}

// Activation of calculated fields, whatever the DBMS: the embedded demo serves.
TEST_P(ResponseSheetOracleTest, CalculatedFieldsActivateByTheSeasonsAndSectionsTheRequestHas) {
  if (GetParam().Name != u"SQLite"_s) GTEST_SKIP() << "the embedded demo checks activation";
  TSSheetCase c;
  c.Name = u"activation"_s;
  c.Levels = {u"REGIONE"_s};
  c.Measures = {u"IMPORTO"_s};
  c.Begin = u"2011-01-01"_s;
  c.End = u"2011-12-31"_s;
  c.CompareBegin = u"2010-01-01"_s;
  c.CompareEnd = u"2010-12-31"_s;
  c.Seasons = 2;
  const auto field = [&](const QString& ACode, const QString& AExpression, const QStringList& AOptions,
                         std::vector<TSSheetFieldVariable> AVariables) {
    TSSheetField f;
    f.Code = ACode;
    f.Expression = AExpression;
    f.Options = AOptions;
    f.Variables = std::move(AVariables);
    c.Fields.push_back(f);
  };
  // A season the request does not have, and a field that reads it.
  field(u"@LONTANO"_s, u"[V0]"_s, {}, {{u"IMPORTO"_s, 5}});
  field(u"@DOPPIO"_s, u"[V0]*2"_s, {}, {{u"@LONTANO"_s}});
  // In every section: both sceneries, both seasons.
  field(u"@OVUNQUE"_s, u"[V0]+1"_s, {u"cvoMultiSection"_s}, {{u"IMPORTO"_s}});
  for (const bool primarySeasonOnly : {false, true}) {
    SCOPED_TRACE(primarySeasonOnly);
    c.RequestOptions = primarySeasonOnly ? QStringList{u"roPrimarySeasonOnly"_s} : QStringList{};
    auto query = CaseQuery(c);
    ASSERT_NE(query, nullptr);
    ASSERT_TRUE(query->Execute());
    auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
    ASSERT_TRUE(sheet.Opened());
    TSCodeObjectList& values = sheet.SheetCustomization->CustomValues;
    for (const QString& code : {u"@LONTANO"_s, u"@DOPPIO"_s}) {
      SCOPED_TRACE(code.toStdString());
      auto* value = static_cast<TSCustomValue*>(FindObjectByCode(&values, code));
      ASSERT_NE(value, nullptr);
      EXPECT_FALSE(value->States.Contains(TSObjectState::osActive));
      EXPECT_FALSE(value->States.Contains(TSObjectState::osOpened));
      EXPECT_TRUE(FieldSections(sheet, code).empty());
    }
    auto* everywhere = static_cast<TSCustomValue*>(FindObjectByCode(&values, u"@OVUNQUE"_s));
    ASSERT_NE(everywhere, nullptr);
    EXPECT_TRUE(everywhere->States.Contains(TSObjectState::osActive));
    using K = TSSectionKind;
    std::set<std::pair<int, K>> expected = {{0, K::sckPrimary}, {1, K::sckPrimary}, {0, K::sckSecondary}};
    // The secondary scenery of the earlier season only when the request shows every season.
    if (!primarySeasonOnly) expected.insert({1, K::sckSecondary});
    EXPECT_EQ(FieldSections(sheet, u"@OVUNQUE"_s), expected);
    query->Close();
  }
}

// A level moved from the rows to the pivot and back shows the same values: a pivot cell
// (region row, category column) is the category > region row, the totals row's pivot
// cells are the category rows.
TEST_P(ResponseSheetOracleTest, MovingALevelToThePivotAndBackKeepsTheValues) {
  if (GetParam().Name != u"SQLite"_s) GTEST_SKIP() << "the oracle cases cover the pivot on every DBMS";
  TSSheetCase c;
  c.Levels = {u"CATEGORIA"_s, u"REGIONE"_s};
  c.Measures = {u"IMPORTO"_s, u"NUM_DOCUMENTI"_s};
  c.Begin = u"2011-01-01"_s;
  c.End = u"2011-12-31"_s;
  auto query = CaseQuery(c);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute());
  auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
  ASSERT_TRUE(sheet.Opened());
  // The document executes again with the sheet's new mode.
  const auto reopen = [&](bool APivot) {
    if (APivot)
      sheet.SheetModes.Include(TSSheetMode::smPivot);
    else
      sheet.SheetModes.Exclude(TSSheetMode::smPivot);
    ASSERT_TRUE(query->Execute());
    ASSERT_TRUE(sheet.Opened());
    ASSERT_EQ(sheet.PivotMode, APivot);
    sheet.LinkDisplays();
  };
  sheet.LinkDisplays();
  const TSSheetTable rows = TSResponseSheetReader(sheet).Read();
  reopen(true);
  const TSSheetTable pivot = TSResponseSheetReader(sheet).Read();
  int compared = 0;
  for (const auto& [text, entry] : pivot) {
    TSSheetCellKey key = entry.first;
    if (key.Band != TSBandKind::bkData || key.SectionKind != TSSectionKind::sckPrimary ||
        (key.DisplayKind != TSDisplayKind::dkDataCell))
      continue;
    key.Row.prepend(key.Pivot);
    key.Pivot.clear();
    const auto found = rows.find(key.Text());
    if (found == rows.end()) {
      EXPECT_TRUE(entry.second.Blank()) << text.toStdString() << " has no row";
      continue;
    }
    ++compared;
    const TSSheetCell& cell = found->second.second;
    EXPECT_EQ(entry.second.Blank(), cell.Blank()) << text.toStdString();
    if (!cell.Blank()) {
      EXPECT_NEAR(entry.second.Number, cell.Number, 1e-9 * std::max(1.0, std::abs(cell.Number))) << text.toStdString();
    }
  }
  EXPECT_GT(compared, 0);
  reopen(false);
  const TSSheetTable back = TSResponseSheetReader(sheet).Read();
  ASSERT_EQ(back.size(), rows.size());
  for (const auto& [text, entry] : rows) {
    const auto found = back.find(text);
    ASSERT_NE(found, back.end()) << text.toStdString();
    EXPECT_EQ(found->second.second.Text, entry.second.Text) << text.toStdString();
  }
  query->Close();
}

// The demo's amounts are shown as text, not only held as numbers: each region's IMPORTO cell
// reads as the DBMS's sum, rounded to the decimals of the measure's display format.
TEST_P(ResponseSheetOracleTest, RegionAmountsShowTheSumAsText) {
  TSSheetCase c;
  c.Levels = {u"REGIONE"_s};
  c.Measures = {u"IMPORTO"_s};
  c.Begin = u"2011-01-01"_s;
  c.End = u"2011-12-31"_s;
  TSSheetOracle oracle;
  oracle.Value = u"IMPORTO"_s;
  oracle.Depth = 1;
  oracle.Selects[QString()] =
      u"select P.COD_REGIONE, sum(V.IMPORTO) from VENDITE V join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE "
      u"join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA "
      u"where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01' group by P.COD_REGIONE"_s;
  auto query = CaseQuery(c);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute());
  auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
  ASSERT_TRUE(sheet.Opened());
  sheet.LinkDisplays();
  auto* measure = static_cast<TSMeasure*>(Datamart->Library->Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_NE(measure, nullptr);
  const QString format = measure->GetValue()->GetDisplayFormat();
  ASSERT_FALSE(format.isEmpty());
  const qsizetype point = format.indexOf(u'.');
  const int decimals = point < 0 ? 0 : int(format.size() - point - 1);
  const TSSheetTable table = TSResponseSheetReader(sheet).Read();
  TSOracleRows sums = RunOracle(c, oracle);
  ASSERT_FALSE(sums.empty());
  for (const auto& [text, entry] : table) {
    const TSSheetCellKey& key = entry.first;
    if (key.Band != TSBandKind::bkData || key.DisplayKind != TSDisplayKind::dkDataCell ||
        key.SectionKind != TSSectionKind::sckPrimary || key.Value != u"IMPORTO"_s || key.Row.size() != 1)
      continue;
    const auto found = sums.find(OracleKey(0, key.Row, QString()));
    ASSERT_NE(found, sums.end()) << text.toStdString();
    // The digits shown, whatever the separators and the currency symbol around them.
    QString digits;
    for (const QChar ch : entry.second.Text)
      if (ch.isDigit()) digits += ch;
    const auto expected = QString::number(qRound64(std::abs(found->second) * std::pow(10.0, decimals)));
    EXPECT_EQ(digits, expected) << text.toStdString() << " shows \"" << entry.second.Text.toStdString() << '"';
    sums.erase(found);
  }
  for (const auto& [key, value] : sums) ADD_FAILURE() << "the sheet lacks " << key.toStdString() << " = " << value;
  query->Close();
}

// A calculated field reading the region's amount ("[#dREGIONE#V0]") beside provinces cut
// to their first two by amount, with a merged pack row of the rest. Under each region the
// region is a level of another layer: its one row holds the whole region, so a province row
// and the pack row both read the region's amount, and the pack row's share is that of the
// packed provinces. Set beside its region, the province shares the region's layer, cut over
// every region at once: the pack row, which stands for no one region row, has no value.
TEST_P(ResponseSheetOracleTest, AValueAtTheRegionReadsTheRegionsRowOrNoneOnAPackRow) {
  TSSheetCase c;
  c.Levels = {u"REGIONE"_s, u"PROVINCIA"_s};
  c.Measures = {u"IMPORTO"_s};
  c.Begin = u"2011-01-01"_s;
  c.End = u"2011-12-31"_s;
  c.Sorts.push_back({u"PROVINCIA"_s, u"IMPORTO"_s, true});
  c.Tops.push_back({u"PROVINCIA"_s, 2, TSPackKind::pkMerged});
  const auto field = [&c](const QString& ACode, const QString& AExpression) {
    TSSheetField f;
    f.Code = ACode;
    f.Expression = AExpression;
    f.Variables.push_back({u"IMPORTO"_s});
    c.Fields.push_back(f);
  };
  field(u"@REGIONE"_s, u"[#dREGIONE#V0]"_s);
  field(u"@QUOTA"_s, u"[V0]/[#dREGIONE#V0]"_s);
  // The provinces' amounts (A) with their regions' (R), numbered by amount, descending,
  // ties by code, under their region (N) and over every region (M).
  const QString ranked =
      u"with F as (select P.COD_REGIONE, C.COD_PROVINCIA, V.IMPORTO from VENDITE V "
      u"join CLIENTI C on C.COD_CLIENTE = V.COD_CLIENTE join PROVINCE P on P.COD_PROVINCIA = C.COD_PROVINCIA "
      u"where V.GIORNO >= '2011-01-01' and V.GIORNO < '2012-01-01'), "
      u"T as (select COD_REGIONE, sum(IMPORTO) as R from F group by COD_REGIONE), "
      u"S as (select F.COD_REGIONE, COD_PROVINCIA, sum(IMPORTO) as A, max(R) as R, "
      u"row_number() over (partition by F.COD_REGIONE order by sum(IMPORTO) desc, COD_PROVINCIA collate BYTEORDER) "
      u"as N, row_number() over (order by sum(IMPORTO) desc, COD_PROVINCIA collate BYTEORDER) as M "
      u"from F join T on T.COD_REGIONE = F.COD_REGIONE group by F.COD_REGIONE, COD_PROVINCIA), "
      u"G as (select COD_REGIONE, case when N <= 2 then COD_PROVINCIA else '*' end as RIGA, A, R from S) "_s;
  const auto oracle = [](const QString& AValue, const QString& ASelect) {
    TSSheetOracle o;
    o.DisplayKind = TSDisplayKind::dkCalc;
    o.Value = AValue;
    o.Rows = true;
    o.Selects[QString()] = ASelect;
    return o;
  };
  // Under each region: its rows, the pack row included, and the region's own row; the
  // totals row, where no region stands, shows nothing.
  const TSSheetOracle regionUnder = oracle(
      u"@REGIONE"_s, ranked + u"select COD_REGIONE, RIGA, max(R) from G group by COD_REGIONE, RIGA "
                              u"union all select COD_REGIONE, null, R from T union all select null, null, null from T"_s);
  const TSSheetOracle shareUnder = oracle(
      u"@QUOTA"_s, ranked + u"select COD_REGIONE, RIGA, sum(A) / max(R) from G group by COD_REGIONE, RIGA "
                            u"union all select COD_REGIONE, null, 1.0 from T union all select null, null, null from T"_s);
  // Beside the regions: the first two provinces of all; the pack row (keyed "*" for both
  // levels) and the totals row show nothing.
  const TSSheetOracle regionBeside = oracle(
      u"@REGIONE"_s, ranked + u"select COD_REGIONE, COD_PROVINCIA, R from S where M <= 2 "
                              u"union all select '*', '*', null from T union all select null, null, null from T"_s);
  const TSSheetOracle shareBeside = oracle(
      u"@QUOTA"_s, ranked + u"select COD_REGIONE, COD_PROVINCIA, A / R from S where M <= 2 "
                            u"union all select '*', '*', null from T union all select null, null, null from T"_s);
  auto query = CaseQuery(c);
  ASSERT_NE(query, nullptr);
  ASSERT_TRUE(query->Execute());
  auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
  ASSERT_TRUE(sheet.Opened());
  ASSERT_TRUE(ApplyRowModes(c, *query, sheet));
  sheet.LinkDisplays();
  // The pack rows' texts of both fields.
  const auto packTexts = [](const TSSheetTable& ATable) {
    QStringList texts;
    for (const auto& [text, entry] : ATable)
      if (entry.first.DisplayKind == TSDisplayKind::dkCalc && entry.first.Row.size() == 2 &&
          entry.first.Row[1] == SheetReaderPackKey)
        texts << entry.second.Text;
    return texts;
  };
  {
    SCOPED_TRACE("the provinces in a layer of their own");
    const TSSheetTable table = TSResponseSheetReader(sheet).Read();
    for (const QString& text : packTexts(table)) EXPECT_NE(text, u"-"_s);
    EXPECT_GT(packTexts(table).size(), 2) << "no region has more than two provinces";
    Check(c, regionUnder, table);
    Check(c, shareUnder, table);
  }
  const auto regionLevel = [&sheet]() -> TSLevel* {
    for (const auto& level : sheet.Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) return level.get();
    return nullptr;
  };
  // "Affianca a livello superiore" on the regions: the document runs again.
  ASSERT_NE(regionLevel(), nullptr);
  regionLevel()->LevelOption->LevelModes.SideMode = true;
  ASSERT_TRUE(query->Execute());
  ASSERT_TRUE(sheet.Opened());
  sheet.LinkDisplays();
  {
    SCOPED_TRACE("the provinces beside their regions");
    TSLevel* region = regionLevel();
    ASSERT_TRUE(region && region->IsSideLeftLevel && region->Layer && region->Layer->Levels.size() == 2);
    const TSSheetTable table = TSResponseSheetReader(sheet).Read();
    EXPECT_EQ(packTexts(table), QStringList({u"-"_s, u"-"_s}));
    Check(c, regionBeside, table);
    Check(c, shareBeside, table);
  }
  query->Close();
}

std::vector<TSEngineTarget> OracleTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"PostgreSQL"_s) targets.push_back(t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Engines, ResponseSheetOracleTest, ::testing::ValuesIn(OracleTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
