// The lookup, scan and shelf engines on the demo datamart, on the embedded database and on
// the servers: their members equal the DBMS's own distinct selects over the same tables and
// conditions; record hits, refreshes, filter texts and failures on real data.
#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>

#include "data/datacell.h"
#include "data/datastack.h"
#include "demotarget.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "formats/formats.h"
#include "foundation/messages.h"
#include "query/display.h"
#include "query/installdisplays.h"
#include "query/kernel.h"
#include "query/kernelobjectmodel.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/playground.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/repository.h"
#include "repository/sqlengine.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/demohome.h"
#include "support/scriptedshell.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using TSRows = std::vector<QStringList>;

// A query on the regions' template: its request filters and sceneries drive the shelves.
struct TSShelfQuery {
  explicit TSShelfQuery(TSDatamart& ADatamart, TSGrant& AGrant) : Query(&AGrant) {
    Query.KernelObject = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
    Ready = Query.KernelObject && Query.Open();
  }
  TSQuery Query;
  bool Ready = false;
};

class ListEnginesDemoTest : public ::testing::TestWithParam<TSEngineTarget> {
 protected:
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    InstallKernelObjectModel();
    InstallDisplays();
    // Written once per program: the cases that change rows put them back.
    TSDemoTarget* target = &WrittenDemoTarget(GetParam());
    ASSERT_TRUE(target->Claim(Turn)) << target->Error.toStdString();
    Datamart = Demo.OpenDatamart(target->Folder.path());
    ASSERT_NE(Datamart, nullptr);
    ASSERT_TRUE(Datamart->Database->Open());
    Grant = Datamart->PlayGroundGrant;
    ASSERT_NE(Grant, nullptr);
    ASSERT_TRUE(Grant->GrantParams);
  }
  void TearDown() override {
    RegisterListSheetClass(TSListSheetClass::lscLookupSheet, {});
    Demo.Close();
  }

  QString Q(const QString& AName) const { return QuoteDBMSName(Datamart->Database->DBMSKind, AName); }
  TSDatabaseEngine& Engine() const { return *Datamart->Database->DatabaseEngine(); }
  TSDimension* Dimension(const QString& ACode) const {
    return static_cast<TSDimension*>(Datamart->Library->Dimensions.FindByCode(ACode));
  }
  TSPeriod* Period(const QString& ACode) const {
    return static_cast<TSPeriod*>(Datamart->Library->Periods.FindByCode(ACode));
  }

  // The DBMS's rows of a select, each column as text; dates as day numbers.
  TSRows NativeRows(const QString& ASelect, int AColumns, const std::set<int>& ADates = {}) {
    TSRows rows;
    EXPECT_TRUE(Engine().ExecSelect(ASelect, false)) << Engine().ErrorMessage.toStdString() << "\n"
                                                     << ASelect.toStdString();
    bool isNull = false;
    for (; !Engine().Eof; Engine().NextRecord()) {
      QStringList row;
      for (int c = 0; c < AColumns; ++c) {
        const QString text = ADates.count(c) ? QString::number(Engine().GetDate(c, isNull)) : Engine().GetString(c, isNull);
        row << (isNull ? u"#NULL"_s : text);
      }
      rows.push_back(row);
    }
    Engine().CloseSelect();
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  // An engine's members: for each detail record the keys from the root down, then the
  // detail's other displays, in the stack's own order.
  static TSRows StackRows(TSListDataEngine& AEngine) {
    TSRows rows;
    TSDataStack* stack = AEngine.DataStack;
    if (!stack || stack->RecordCount() == 0) return rows;
    std::vector<TSDisplay*> others;
    for (TSDisplay* d : AEngine.Displays)
      if (d->DataBlock == stack->DetailDataBlock && d != stack->DetailDataBlock->KeyDisplay) others.push_back(d);
    std::function<void(TSDataBlock*, int, int, QStringList)> walk = [&](TSDataBlock* ABlock, int AFirst, int ALast,
                                                                       QStringList AKeys) {
      for (int r = AFirst; r <= ALast; ++r) {
        ABlock->GotoRecord(r, true);
        QStringList keys = AKeys;
        keys << Text(ABlock->KeyDisplay, *ABlock, r);
        if (ABlock->ChildDataBlock) {
          walk(ABlock->ChildDataBlock, ABlock->GetChildFirstRecordIndex(r), ABlock->GetChildLastRecordIndex(r), keys);
          continue;
        }
        for (TSDisplay* d : others) keys << Text(d, *ABlock, r);
        rows.push_back(keys);
      }
    };
    TSDataBlock* root = stack->RootDataBlock();
    walk(root, 0, root->RecordCount - 1, {});
    return rows;
  }
  static QString Text(TSDisplay* ADisplay, const TSDataBlock& ABlock, int ARecord) {
    if (!ADisplay) return u"#NODISPLAY"_s;
    ADisplay->Fetch(false, false, false);
    if (ADisplay->FetchFlags().Contains(TSFetchFlag::ffNull)) return u"#NULL"_s;
    const TSDataCell* key = ABlock.KeyDataCell;
    if (ADisplay == ABlock.KeyDisplay && key && key->DataType() != TSDataType::dtChar && !key->IsVarCell() &&
        key->DataType() != TSDataType::dtWideChar)
      return QString::number(key->GetDouble(ABlock.GetRecordAddress(ARecord)));
    return ADisplay->AsText();
  }
  // The rows sorted as the stacks keep them: by code units, whatever the DBMS's collation.
  static TSRows Sorted(TSRows ARows) {
    std::sort(ARows.begin(), ARows.end());
    return ARows;
  }

  TSRestriction* RestrictRegions(const QStringList& ARegions) {
    auto* restriction = new TSRestriction(Datamart->Access.get());
    restriction->SetCode(u"PROVA_REGIONI"_s);
    restriction->Dimension = Dimension(u"REGIONE"_s);
    restriction->UpdateFilter();
    for (const QString& region : ARegions) {
      auto* row = new TSDataRecord(true);
      row->AddString(region, restriction->Filter->GetValue()->GetDataType(), false);
      restriction->Filter->ValueTable->DataTable->DataRecords().Add(row);
    }
    Grant->RestrictionCodes.Add(restriction->GetCode());
    Grant->Close();
    EXPECT_TRUE(Grant->Open());
    return restriction;
  }

  // A request filter admitting these regions (the caller owns it).
  TSFilter* RegionFilter(const QStringList& ARegions) {
    auto* filter = new TSFilter(Datamart);
    filter->SetValue(Dimension(u"REGIONE"_s)->GetValue());
    filter->FilterOperator = TSFilterOperator::foEqual;
    for (const QString& code : ARegions) {
      auto* row = new TSDataRecord(true);
      row->AddString(code, filter->GetValue()->GetDataType(), false);
      filter->ValueTable->DataTable->DataRecords().Add(row);
    }
    return filter;
  }

  QStringList FirstRegions(int ACount) {
    QStringList regions;
    for (const QStringList& row : NativeRows(u"SELECT DISTINCT "_s + Q(u"COD_REGIONE"_s) + u" FROM "_s +
                                                 Q(QString::fromUtf16(demo::Regions)),
                                             1))
      if (regions.size() < ACount) regions << row[0];
    return regions;
  }

  bool Shown(int AId, const QStringList& AArgs) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    return std::any_of(ui.Dialogs.begin(), ui.Dialogs.end(), [&](const TSMsgBoxRequest& d) { return d.Text == text; });
  }

  // The server's demo tables stay this test's until it ends.
  std::optional<TSDatabaseTurn> Turn;
  TSDemoSession Demo;
  TSDatamart* Datamart = nullptr;
  TSGrant* Grant = nullptr;
  TSScriptedMessageUI ui;
  TSScriptedShell shell;

};

// The customers' lookup lists each customer with its description and phone, as the DBMS's
// distinct select of the same columns; the month's lookup the months of its heaviest table.
TEST_P(ListEnginesDemoTest, LookupsListTheDistinctMembersOfTheirTable) {
  TSLookup* customers = AcquireLookup(Dimension(u"CLIENTE"_s));
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(AcquireLookup(Dimension(u"CLIENTE"_s)), customers);
  EXPECT_EQ(AcquireValueLookup(Dimension(u"CLIENTE"_s)->GetValue()), customers);
  EXPECT_EQ(Grant->GrantParams->Lookups.Count(), 1);
  ASSERT_TRUE(customers->Open());
  EXPECT_EQ(customers->Kind(), TSDataEngineKind::dekLookup);
  EXPECT_TRUE(customers->SelectCommand.GetSQLCommand().startsWith(u"SELECT DISTINCT"_s))
      << customers->SelectCommand.GetSQLCommand().toStdString();
  EXPECT_TRUE(customers->CanSeek);
  const TSRows rows = StackRows(*customers);
  EXPECT_EQ(rows, Sorted(rows));
  EXPECT_EQ(rows, NativeRows(u"SELECT DISTINCT "_s + Q(u"COD_CLIENTE"_s) + u", "_s + Q(u"RAGIONE_SOCIALE"_s) + u", "_s +
                                 Q(u"TELEFONO"_s) + u" FROM "_s + Q(QString::fromUtf16(demo::Customers)),
                             3));
  EXPECT_GT(rows.size(), 10u);
  // The key shows as a description only when its field says so: hidden here.
  ASSERT_NE(customers->DataStack->DetailDataBlock->KeyDisplay, nullptr);
  EXPECT_TRUE(customers->DataStack->DetailDataBlock->KeyDisplay->DisplayStates.Contains(TSDisplayState::dsHidden));

  TSLookup* months = AcquireLookup(Period(u"MESE"_s));
  if (months) {
    ASSERT_TRUE(months->Open());
    const TSRows monthRows = StackRows(*months);
    EXPECT_EQ(monthRows.size(), NativeRows(u"SELECT DISTINCT "_s + Q(u"MESE"_s) + u" FROM "_s +
                                               Q(QString::fromUtf16(demo::Days)),
                                           1, {0})
                                    .size());
  }
}

// Under a grant restricted to two regions a lookup of customers lists only theirs, the
// condition reaching the region through the province; without rights on an attribute its
// column is gone.
TEST_P(ListEnginesDemoTest, ARestrictedGrantNarrowsTheLookup) {
  const QStringList admitted = FirstRegions(2);
  ASSERT_EQ(admitted.size(), 2);
  RestrictRegions(admitted);
  TSLookup* customers = AcquireLookup(Dimension(u"CLIENTE"_s));
  ASSERT_TRUE(customers->Open()) << customers->LastError().toStdString();
  const QString c = Q(QString::fromUtf16(demo::Customers)), p = Q(QString::fromUtf16(demo::Provinces));
  const TSRows expected = NativeRows(u"SELECT DISTINCT C."_s + Q(u"COD_CLIENTE"_s) + u", C."_s + Q(u"RAGIONE_SOCIALE"_s) +
                                         u", C."_s + Q(u"TELEFONO"_s) + u" FROM "_s + c + u" C, "_s + p + u" P WHERE P."_s +
                                         Q(u"COD_PROVINCIA"_s) + u" = C."_s + Q(u"COD_PROVINCIA"_s) + u" AND P."_s +
                                         Q(u"COD_REGIONE"_s) + u" IN ('"_s + admitted.join(u"', '"_s) + u"')"_s,
                                     3);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(StackRows(*customers), expected);
}

// The regions' scan: the members that occur in the sales (through customer and province)
// or in the budget, one distinct select per fact joined by UNION ALL.
TEST_P(ListEnginesDemoTest, AScanListsTheMembersOccurringInTheFacts) {
  TSDimension* region = Dimension(u"REGIONE"_s);
  // The facts' kernels are open where a scan is asked for.
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  TSScan* scan = AcquireScan(nullptr, region);
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(AcquireScan(nullptr, region), scan);
  ASSERT_EQ(scan->Facts.size(), 2u);
  EXPECT_EQ(scan->Lookup, AcquireLookup(region));
  ASSERT_TRUE(scan->Open()) << scan->LastError().toStdString();
  EXPECT_EQ(scan->Kind(), TSDataEngineKind::dekScan);
  // One select per fact, in the statement or in the work table's inserts.
  QString statements = scan->SelectCommand.GetSQLCommand();
  for (const auto& command : scan->PreCommands) statements += u'\n' + command->GetSQLCommand();
  EXPECT_TRUE(statements.contains(u"SELECT DISTINCT"_s)) << statements.toStdString();
  for (const char16_t* table : {demo::Sales, demo::Budget})
    EXPECT_TRUE(statements.contains(QString::fromUtf16(table))) << statements.toStdString();
  // The region's key, then the lookup's other texts sought by the key.
  const TSRows rows = StackRows(*scan);
  QStringList keys;
  for (const QStringList& row : rows) keys << row[0];
  const QString select = u"SELECT P."_s + Q(u"COD_REGIONE"_s) + u" FROM "_s + Q(QString::fromUtf16(demo::Sales)) +
                         u" V, "_s + Q(QString::fromUtf16(demo::Customers)) + u" C, "_s +
                         Q(QString::fromUtf16(demo::Provinces)) + u" P WHERE C."_s + Q(u"COD_CLIENTE"_s) + u" = V."_s +
                         Q(u"COD_CLIENTE"_s) + u" AND P."_s + Q(u"COD_PROVINCIA"_s) + u" = C."_s +
                         Q(u"COD_PROVINCIA"_s) + u" UNION SELECT B."_s + Q(u"COD_REGIONE"_s) + u" FROM "_s +
                         Q(QString::fromUtf16(demo::Budget)) + u" B"_s;
  QStringList expected;
  for (const QStringList& row : NativeRows(select, 1)) expected << row[0];
  EXPECT_EQ(keys, expected);
}

// The scan's other texts are the lookup's for each member: read through the scan's list
// sheet, whose level seeks the lookup at every row, each region shows its own name as the
// DBMS has it (not the name of the last member the lookup stood on). So it is however the
// lookup stood: never opened, or opened by a query's save with its structure only (no
// rows), before the scan was asked for or after it had linked the lookup.
TEST_P(ListEnginesDemoTest, AScansSoughtTextsAreEachMembersOwn) {
  TSDimension* region = Dimension(u"REGIONE"_s);
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  std::map<QString, QString> names;
  for (const QStringList& row : NativeRows(u"SELECT "_s + Q(u"COD_REGIONE"_s) + u", "_s + Q(u"DES_REGIONE"_s) +
                                               u" FROM "_s + Q(QString::fromUtf16(demo::Regions)),
                                           2))
    names[row[0].trimmed()] = row[1].trimmed();
  TSLookup* lookup = AcquireLookup(region);
  ASSERT_NE(lookup, nullptr);
  // What a save does to a closed lookup: it opens it without reading its rows.
  const auto openBySave = [&] {
    const TSStructuralOpenScope saving;
    lookup->Close();
    lookup->SkipExecution = true;
    ASSERT_TRUE(lookup->Open());
    ASSERT_EQ(lookup->RecordCount(), 0);
  };
  enum class TSLookupBefore { NeverOpened, OpenedBySave, OpenedBySaveAfterTheLink };
  for (const TSLookupBefore before :
       {TSLookupBefore::NeverOpened, TSLookupBefore::OpenedBySave, TSLookupBefore::OpenedBySaveAfterTheLink}) {
    SCOPED_TRACE(int(before));
    lookup->Close();
    lookup->SkipExecution = false;
    if (before == TSLookupBefore::OpenedBySave) openBySave();
    if (before == TSLookupBefore::OpenedBySaveAfterTheLink) {
      TSScan* linked = AcquireScan(nullptr, region);
      ASSERT_NE(linked, nullptr);
      ASSERT_EQ(linked->Lookup, lookup);
      ASSERT_TRUE(linked->Open()) << linked->LastError().toStdString();
      openBySave();
    }
    TSScan* scan = AcquireScan(nullptr, region);
    ASSERT_NE(scan, nullptr);
    ASSERT_TRUE(scan->Open()) << scan->LastError().toStdString();
    TSListSheet* sheet = scan->AcquireListSheet();
    ASSERT_TRUE(sheet && sheet->Opened());
    ASSERT_FALSE(sheet->Levels.empty());
    TSLevel* level = sheet->Levels.back().get();
    TSDataStack* stack = scan->DataStack;
    ASSERT_TRUE(stack && stack->DetailDataBlock);
    TSDataBlock& detail = *stack->DetailDataBlock;
    std::vector<TSDisplay*> sought;
    for (TSDisplay* d : scan->Displays)
      if (d->DataBlock == &detail && d != detail.KeyDisplay) sought.push_back(d);
    ASSERT_FALSE(sought.empty()) << "no text of the lookup";
    ASSERT_GT(level->RowCount(), 10);
    std::set<QString> shownNames;
    for (int r = 0; r < level->RowCount(); ++r) {
      level->GotoRow(r, true, false);
      const QString key = Text(detail.KeyDisplay, detail, detail.CurrentRecordIndex).trimmed();
      QStringList texts;
      for (TSDisplay* d : sought) texts << Text(d, detail, detail.CurrentRecordIndex).trimmed();
      ASSERT_TRUE(names.count(key)) << key.toStdString();
      EXPECT_TRUE(texts.contains(names[key])) << key.toStdString() << ": " << texts.join(u'|').toStdString();
      shownNames.insert(names[key]);
    }
    EXPECT_EQ(int(shownNames.size()), level->RowCount());
    scan->Close();
  }
}

// Record hits from a table of keys: all found, some, none, and keys of the wrong shape or
// longer than the key slot (compared as cut to the slot, never read past).
TEST_P(ListEnginesDemoTest, RecordHitsFromATableOfKeys) {
  TSLookup* regions = AcquireLookup(Dimension(u"REGIONE"_s));
  TSDataTable table;
  const auto add = [&](std::initializer_list<QString> AKeys) {
    auto* record = new TSDataRecord(true);
    for (const QString& key : AKeys) record->AddString(key, TSDataType::dtWideVarChar, false);
    table.DataRecords().Add(record);
  };
  // Not open: nothing.
  add({FirstRegions(1)[0]});
  EXPECT_FALSE(regions->SetRecordHits(table));
  ASSERT_TRUE(regions->Open());
  const QStringList all = FirstRegions(100);
  const auto hits = [&] {
    QStringList result;
    const TSDataBlock* detail = regions->DataStack->DetailDataBlock;
    for (int r = 0; r < detail->RecordCount; ++r)
      if (r < detail->RecordHits.Size() && detail->RecordHits.GetBit(r)) {
        regions->DataStack->DetailDataBlock->GotoRecord(r, true);
        result << Text(detail->KeyDisplay, *detail, r);
      }
    return result;
  };
  struct TSCase {
    const char* Name;
    std::vector<QStringList> Keys;
    bool Found;
    QStringList Hits;
  };
  const QString longKey = all[0] + QString(300, u'Z');
  const std::vector<TSCase> cases = {
      {"all", {{all[0]}, {all[1]}, {all[2]}}, true, {all[0], all[1], all[2]}},
      {"some", {{all[1]}, {u"NESSUNA"_s}}, true, {all[1]}},
      {"none", {{u"NESSUNA"_s}, {u"ALTRA"_s}}, false, {}},
      {"wrong shape", {{all[0], all[1]}, {}}, false, {}},
      {"longer than the slot", {{longKey}}, false, {}},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    table.DataRecords().Clear();
    for (const QStringList& keys : c.Keys) {
      auto* record = new TSDataRecord(true);
      for (const QString& key : keys) record->AddString(key, TSDataType::dtWideVarChar, false);
      table.DataRecords().Add(record);
    }
    EXPECT_EQ(regions->SetRecordHits(table), c.Found);
    EXPECT_EQ(regions->DataStack->UseRecordHits, c.Found);
    QStringList want = c.Hits;
    want.sort();
    QStringList got = hits();
    got.sort();
    EXPECT_EQ(got, want);
    EXPECT_EQ(int(regions->RecordHitsCounter), regions->RecordCount() - int(want.size()));
  }
  regions->ResetRecordHits();
  EXPECT_TRUE(hits().isEmpty());
  EXPECT_FALSE(regions->DataStack->UseRecordHits);
}

// A dimension table kept fresh is read again at every open; another is not.
TEST_P(ListEnginesDemoTest, AKeptFreshTableIsReadAgainAtEveryOpen) {
  TSDimension* region = Dimension(u"REGIONE"_s);
  const QString table = Q(QString::fromUtf16(demo::Regions));
  // The stamp goes while the table holds more than the demo, and comes back once it does not.
  struct TSCleanup {
    TSDatabaseEngine& Engine;
    QString Delete;
    ~TSCleanup() {
      if (Engine.ExecCommand(Delete)) StampDemoData(Engine);
    }
  } cleanup{Engine(), u"DELETE FROM "_s + table + u" WHERE "_s + Q(u"COD_REGIONE"_s) + u" IN ('ZZ8', 'ZZ9')"_s};
  UnstampDemoData(Engine());
  for (const bool fresh : {false, true}) {
    SCOPED_TRACE(fresh ? "kept fresh" : "read once");
    region->DimensionTable->Options.Set(TSDimensionTableOption::dtoKeepFresh, fresh);
    TSLookup* lookup = AcquireLookup(region);
    lookup->Close();
    ASSERT_TRUE(lookup->Open());
    const int before = lookup->RecordCount();
    const QString code = fresh ? u"ZZ9"_s : u"ZZ8"_s;
    ASSERT_TRUE(Engine().ExecCommand(u"INSERT INTO "_s + table + u" ("_s + Q(u"COD_REGIONE"_s) + u", "_s +
                                     Q(u"DES_REGIONE"_s) + u", "_s + Q(u"AREA"_s) + u") VALUES ('"_s + code + u"', 'Nuova', 'Nord')"_s))
        << Engine().ErrorMessage.toStdString();
    ASSERT_TRUE(lookup->Open());
    EXPECT_EQ(lookup->RecordCount(), before + (fresh ? 1 : 0));
  }
  region->DimensionTable->Options.Exclude(TSDimensionTableOption::dtoKeepFresh);
}

// A filter's text names its members as the lookup's sheet does; a member the lookup does
// not know by its keys.
TEST_P(ListEnginesDemoTest, FilterTextsComeFromTheLookupSheet) {
  const QStringList regions = FirstRegions(1);
  TSFilter filter(Datamart);
  filter.SetValue(Dimension(u"REGIONE"_s)->GetValue());
  filter.FilterOperator = TSFilterOperator::foEqual;
  for (const QString& code : {regions[0], u"NESSUNA"_s}) {
    auto* row = new TSDataRecord(true);
    row->AddString(code, filter.GetValue()->GetDataType(), false);
    filter.ValueTable->DataTable->DataRecords().Add(row);
  }
  UpdateFilterDescription(filter);
  ASSERT_EQ(filter.Descriptions.Count(), 2);
  const QString description =
      NativeRows(u"SELECT "_s + Q(u"DES_REGIONE"_s) + u" FROM "_s + Q(QString::fromUtf16(demo::Regions)) + u" WHERE "_s +
                     Q(u"COD_REGIONE"_s) + u" = '"_s + regions[0] + u"'"_s,
                 1)[0][0];
  EXPECT_EQ(filter.Descriptions.Strings(0), description);
  EXPECT_EQ(filter.Descriptions.Strings(1), u"'NESSUNA'"_s);
  // The sheet was made once, with the list's format, and linked to the displays.
  TSLookup* lookup = AcquireValueLookup(filter.GetValue());
  TSListSheet* sheet = lookup->ListSheet.get();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->Kind(), TSSheetKind::shkLookup);
  EXPECT_EQ(lookup->AcquireListSheet(), sheet);
  ASSERT_FALSE(sheet->Levels.empty());
  EXPECT_EQ(sheet->Levels.back()->RowCount(), lookup->DataStack->DetailDataBlock->RecordCount);
  EXPECT_TRUE(sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowColumnHeaders));
  EXPECT_FALSE(sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowSectionHeaders));
  EXPECT_FALSE(sheet->SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowSliceHeaders));
  EXPECT_EQ(sheet->DataStack, lookup->DataStack);
  lookup->Close();
  EXPECT_FALSE(sheet->Opened());
}

// A lookup whose table is missing fails, and stays failed for the rest of the execution;
// once the table exists it opens when a response opens again, not before.
TEST_P(ListEnginesDemoTest, AFailedLookupIsTriedAgainWhenAResponseOpens) {
  TSDimension* channel = Dimension(u"CANALE"_s);
  const QString missing = u"CANALI_ASSENTI"_s;
  const QString saved = channel->DimensionTable->DBMSTableName;
  struct TSCleanup {
    TSDatabaseEngine& Engine;
    QString Drop;
    TSDimensionTable& Table;
    QString Name;
    ~TSCleanup() {
      Engine.ExecCommand(Drop);
      Table.DBMSTableName = Name;
    }
  } cleanup{Engine(), u"DROP TABLE "_s + Q(missing), *channel->DimensionTable, saved};
  Engine().ExecCommand(cleanup.Drop);
  channel->DimensionTable->DBMSTableName = missing;
  TSLookup* lookup = AcquireLookup(channel);
  EXPECT_FALSE(lookup->Open());
  EXPECT_TRUE(lookup->States.Contains(TSObjectState::osOpenFailed));
  ASSERT_TRUE(Engine().ExecCommand(u"CREATE TABLE "_s + Q(missing) + u" ("_s + Q(u"COD_CANALE"_s) + u" VARCHAR(10), "_s +
                                   Q(u"DES_CANALE"_s) + u" VARCHAR(60))"_s))
      << Engine().ErrorMessage.toStdString();
  ASSERT_TRUE(Engine().ExecCommand(u"INSERT INTO "_s + Q(missing) + u" VALUES ('K1', 'Canale uno')"_s))
      << Engine().ErrorMessage.toStdString();
  // The same execution does not try again.
  EXPECT_FALSE(lookup->Open());
  TSShelfQuery next(*Datamart, *Grant);
  ASSERT_TRUE(next.Ready);
  ASSERT_TRUE(next.Query.Execute());
  ASSERT_TRUE(lookup->Open());
  EXPECT_EQ(lookup->RecordCount(), 1);
  lookup->Close();
}

// A dimension table from which no tree grows: 9522 names the level.
TEST_P(ListEnginesDemoTest, ALookupWithoutTableTreeNamesItsLevel) {
  TSDimension* agent = Dimension(u"AGENTE"_s);
  TSDimensionTable* table = agent->DimensionTable;
  TSDimensionTable empty;
  agent->DimensionTable = &empty;
  TSLookup* lookup = AcquireLookup(agent);
  ASSERT_NE(lookup, nullptr);
  const bool opened = lookup->Open();
  agent->DimensionTable = table;
  EXPECT_FALSE(opened);
  EXPECT_TRUE(Shown(9522, {agent->GetCode()}));
}

// The statements of a shelf in each dialect, as tests/data/dataengine holds them;
// ULMARO_WRITE_GOLDEN rewrites the file.
void CheckShelfGoldenSQL(TSDatamart& ADatamart, TSShelf& AModel, const QString& AName) {
  const TSDBMSKind saved = ADatamart.Database->DBMSKind;
  QString text;
  for (TSDBMSKind kind : {TSDBMSKind::dbSQLite, TSDBMSKind::dbPostgreSQL, TSDBMSKind::dbMySQL, TSDBMSKind::dbFirebird,
                          TSDBMSKind::dbSQLServer, TSDBMSKind::dbOracle}) {
    ADatamart.Database->DBMSKind = kind;
    TSShelf shelf(AModel.Grant);
    shelf.Datamart = &ADatamart;
    shelf.EntityKind = AModel.EntityKind;
    shelf.Request = AModel.Request;
    shelf.LevelEntities = AModel.LevelEntities;
    text += u"-- "_s + EnumName(kind) + u'\n';
    text += shelf.Prepare() ? shelf.SelectCommand.GetSQLCommand() + u'\n' : u"-- refused\n"_s;
  }
  ADatamart.Database->DBMSKind = saved;
  const QString path = QString::fromUtf8(ULMARO_SOURCE_DIR) + u"/tests/data/dataengine/"_s + AName + u".sql"_s;
  if (qEnvironmentVariableIsSet("ULMARO_WRITE_GOLDEN")) {
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(text.toUtf8());
    return;
  }
  QFile in(path);
  ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << path.toStdString();
  EXPECT_EQ(QString::fromUtf8(in.readAll()), text) << path.toStdString();
}

// The provinces' shelf under a request filter on their region and the grant's restriction:
// the distinct provinces of the regions both admit.
TEST_P(ListEnginesDemoTest, ADimensionShelfListsTheMembersTheConditionsAdmit) {
  const QStringList regions = FirstRegions(3);
  ASSERT_EQ(regions.size(), 3);
  RestrictRegions({regions[0], regions[1]});
  TSShelfQuery shelfQuery(*Datamart, *Grant);
  ASSERT_TRUE(shelfQuery.Ready);
  TSRequest& request = *shelfQuery.Query.Request;
  request.Filters.Add(RegionFilter({regions[1], regions[2]}));
  TSDimension* province = Dimension(u"PROVINCIA"_s);
  request.LevelEntities.Add(province);
  TSList levels(false);
  levels.Add(province);
  ASSERT_TRUE(shelfQuery.Query.AcquireShelf(levels, true));
  auto* shelf = static_cast<TSShelf*>(shelfQuery.Query.Shelves.LastObject());
  EXPECT_EQ(shelf->GetLevelEntity(), province);
  if (GetParam().Name == u"SQLite"_s) CheckShelfGoldenSQL(*Datamart, *shelf, u"ShelfProvinces"_s);
  QStringList keys;
  TSDataBlock* detail = shelf->DataStack->DetailDataBlock;
  for (int r = 0; r < detail->RecordCount; ++r) {
    detail->GotoRecord(r, true);
    keys << Text(detail->KeyDisplay, *detail, r);
  }
  QStringList expected;
  for (const QStringList& row : NativeRows(u"SELECT DISTINCT "_s + Q(u"COD_PROVINCIA"_s) + u" FROM "_s +
                                               Q(QString::fromUtf16(demo::Provinces)) + u" WHERE "_s +
                                               Q(u"COD_REGIONE"_s) + u" = '"_s + regions[1] + u"'"_s,
                                           1))
    expected << row[0];
  EXPECT_FALSE(expected.isEmpty());
  EXPECT_EQ(keys, expected);
  // A second query of the grant with the same select shares the open shelf.
  TSShelfQuery other(*Datamart, *Grant);
  ASSERT_TRUE(other.Ready);
  other.Query.Request->Filters.Add(new TSFilter(Datamart));
  static_cast<TSFilter*>(other.Query.Request->Filters.LastObject())->Active = false;
  other.Query.Request->Filters.Add(RegionFilter({regions[1], regions[2]}));
  ASSERT_TRUE(other.Query.AcquireShelf(levels, true));
  EXPECT_EQ(other.Query.Shelves.LastObject(), shelf);
}

// The months' shelf over two seasons: its time condition joins both seasons with OR, and
// its members are the months of both ranges.
TEST_P(ListEnginesDemoTest, APeriodShelfCoversEverySeason) {
  TSShelfQuery shelfQuery(*Datamart, *Grant);
  ASSERT_TRUE(shelfQuery.Ready);
  TSRequest& request = *shelfQuery.Query.Request;
  TSPeriod* month = Period(u"MESE"_s);
  TSPeriod* year = Period(u"ANNO"_s);
  ASSERT_NE(month, nullptr);
  ASSERT_NE(year, nullptr);
  request.UpdateSeasonMode(2, year);
  ASSERT_EQ(request.SeasonCount, 2);
  // March to August of the last year and, as the second season, of the year before.
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 8, 31), false);
  request.LevelEntities.Add(month);
  TSList levels(false);
  levels.Add(month);
  const bool acquired = shelfQuery.Query.AcquireShelf(levels, true);
  const TSKernel* kernel = request.GetKernel();
  ASSERT_TRUE(acquired) << (kernel && kernel->IsHistorical());
  auto* shelf = static_cast<TSShelf*>(shelfQuery.Query.Shelves.LastObject());
  const QString select = shelf->SelectCommand.GetSQLCommand();
  EXPECT_TRUE(select.contains(u") OR ("_s)) << select.toStdString();
  if (GetParam().Name == u"SQLite"_s) CheckShelfGoldenSQL(*Datamart, *shelf, u"ShelfMonthsTwoSeasons"_s);
  const TSScenery* scenery = request.PrimaryScenery();
  ASSERT_TRUE(scenery && scenery->TimeSet);
  std::set<double> expected;
  for (int s = 0; s < 2; ++s) {
    const TSTimeRange range = scenery->TimeSet->GetSQLTimeRange(month, request.IntervalPeriod, s, -1);
    for (TDateTime day = range.BeginDateTime; day < range.EndDateTime; day += 1)
      expected.insert(FromQDate(QDate(ToQDateTime(day).date().year(), ToQDateTime(day).date().month(), 1)));
  }
  std::set<double> got;
  TSDataBlock* detail = shelf->DataStack->DetailDataBlock;
  for (int r = 0; r < detail->RecordCount; ++r) got.insert(detail->KeyDataCell->GetDouble(detail->GetRecordAddress(r)));
  EXPECT_EQ(got, expected);
  EXPECT_EQ(got.size(), 12u);
}

// Provinces keyed within their region, made in memory: the provinces' table takes its region
// field into its key, so that a province is named by two fields, the region's and its own.
void KeyProvincesWithinRegions(TSDatamart& ADatamart) {
  TSLibrary& library = *ADatamart.Library;
  const auto* region = library.Dimensions.FindByCode(u"REGIONE"_s);
  TSDimensionTable* table = static_cast<TSDimension*>(library.Dimensions.FindByCode(u"PROVINCIA"_s))->DimensionTable;
  ASSERT_NE(table, nullptr);
  bool keyed = false;
  for (int i = 0; i < table->Fields.Count(); ++i) {
    auto* field = static_cast<TSDimensionTableField*>(table->Field(i));
    if (field->GetEntity() != region) continue;
    field->KeyKind = TSKeyKind::kkPrimary;
    keyed = true;
  }
  ASSERT_TRUE(keyed);
  // Reopened once the region is the province's parent by its key, the table sorts its key
  // fields, the region's first, and counts them.
  library.UpdateDimensionParentAndHigherEntities(true);
  table->Close();
  ASSERT_TRUE(table->Open());
  ASSERT_EQ(table->KeyCount, 2);
  ASSERT_EQ(table->Field(0)->GetEntity(), region);
}

// A two-field key: the lookup has a master block of regions and a detail block of provinces,
// each with its key display, and lists the DBMS's distinct pairs with the description; a
// restriction on the region rides on the master's key. Record hits need both keys.
TEST_P(ListEnginesDemoTest, ATwoFieldKeyGivesAMasterAndADetailBlock) {
  KeyProvincesWithinRegions(*Datamart);
  if (HasFatalFailure()) return;
  const QString provinces = Q(QString::fromUtf16(demo::Provinces));
  const QString pairs = u"SELECT DISTINCT "_s + Q(u"COD_REGIONE"_s) + u", "_s + Q(u"COD_PROVINCIA"_s) + u", "_s +
                        Q(u"DES_PROVINCIA"_s) + u" FROM "_s + provinces;
  TSDimension* province = Dimension(u"PROVINCIA"_s);
  {
    TSLookup* lookup = AcquireLookup(province);
    ASSERT_NE(lookup, nullptr);
    ASSERT_TRUE(lookup->Open()) << lookup->LastError().toStdString();
    const TSDataStack& stack = *lookup->DataStack;
    ASSERT_EQ(stack.DataBlockCount() - stack.RootDataBlockId, 2);
    EXPECT_EQ(stack.RootDataBlock()->LevelEntity, Dimension(u"REGIONE"_s));
    EXPECT_EQ(stack.DetailDataBlock->LevelEntity, province);
    EXPECT_NE(stack.RootDataBlock()->KeyDisplay, nullptr);
    EXPECT_NE(stack.DetailDataBlock->KeyDisplay, nullptr);
    const TSRows rows = StackRows(*lookup);
    EXPECT_EQ(rows, Sorted(rows));
    EXPECT_EQ(rows, NativeRows(pairs, 3));
    EXPECT_GT(rows.size(), 10u);

    // Record hits: both keys name a member; a province under another region names none.
    const QStringList first = rows.front(), last = rows.back();
    ASSERT_NE(first[0], last[0]);
    struct TSCase {
      const char* Name;
      std::vector<QStringList> Keys;
      int Hits;
    };
    const std::vector<TSCase> cases = {
        {"both found", {{first[0], first[1]}, {last[0], last[1]}}, 2},
        {"one found", {{first[0], first[1]}, {first[0], u"NESSUNA"_s}}, 1},
        {"province under another region", {{last[0], first[1]}}, 0},
        {"region only", {{first[0]}}, 0},
    };
    for (const TSCase& c : cases) {
      SCOPED_TRACE(c.Name);
      TSDataTable table;
      for (const QStringList& keys : c.Keys) {
        auto* record = new TSDataRecord(true);
        for (const QString& key : keys) record->AddString(key, TSDataType::dtWideVarChar, false);
        table.DataRecords().Add(record);
      }
      EXPECT_EQ(lookup->SetRecordHits(table), c.Hits > 0);
      EXPECT_EQ(int(lookup->RecordHitsCounter), lookup->RecordCount() - c.Hits);
    }
    lookup->Close();
  }

  // Under the restricted grant, the provinces of the admitted regions only.
  const QStringList admitted = FirstRegions(2);
  RestrictRegions(admitted);
  TSLookup* restricted = AcquireLookup(province);
  ASSERT_TRUE(restricted->Open()) << restricted->LastError().toStdString();
  const TSRows expected = NativeRows(pairs + u" WHERE "_s + Q(u"COD_REGIONE"_s) + u" IN ('"_s +
                                         admitted.join(u"', '"_s) + u"')"_s,
                                     3);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(StackRows(*restricted), expected);
}

// The shelf of provinces keyed within their regions, under a request filter on the region
// and the grant's restriction: the pairs both admit, region above province.
TEST_P(ListEnginesDemoTest, ATwoFieldKeyShelfListsRegionAndProvince) {
  KeyProvincesWithinRegions(*Datamart);
  if (HasFatalFailure()) return;
  const QStringList regions = FirstRegions(3);
  ASSERT_EQ(regions.size(), 3);
  RestrictRegions({regions[0], regions[1]});
  TSShelfQuery shelfQuery(*Datamart, *Grant);
  ASSERT_TRUE(shelfQuery.Ready);
  TSRequest& request = *shelfQuery.Query.Request;
  request.Filters.Add(RegionFilter({regions[1], regions[2]}));
  TSDimension* province = Dimension(u"PROVINCIA"_s);
  TSList levels(false);
  for (TSDimension* level : {Dimension(u"REGIONE"_s), province}) {
    request.LevelEntities.Add(level);
    levels.Add(level);
  }
  ASSERT_TRUE(shelfQuery.Query.AcquireShelf(levels, true));
  auto* shelf = static_cast<TSShelf*>(shelfQuery.Query.Shelves.LastObject());
  EXPECT_EQ(shelf->GetLevelEntity(), province);
  if (GetParam().Name == u"SQLite"_s) CheckShelfGoldenSQL(*Datamart, *shelf, u"ShelfProvincesTwoFieldKey"_s);
  const TSDataStack& stack = *shelf->DataStack;
  ASSERT_EQ(stack.DataBlockCount() - stack.RootDataBlockId, 2);
  EXPECT_EQ(stack.RootDataBlock()->LevelEntity, Dimension(u"REGIONE"_s));
  TSRows got;
  TSDataBlock* master = stack.RootDataBlock();
  for (int m = 0; m < master->RecordCount; ++m) {
    master->GotoRecord(m, true);
    const QString region = Text(master->KeyDisplay, *master, m);
    TSDataBlock* detail = stack.DetailDataBlock;
    for (int r = master->GetChildFirstRecordIndex(m); r <= master->GetChildLastRecordIndex(m); ++r) {
      detail->GotoRecord(r, true);
      got.push_back({region, Text(detail->KeyDisplay, *detail, r)});
    }
  }
  const TSRows expected = NativeRows(u"SELECT DISTINCT "_s + Q(u"COD_REGIONE"_s) + u", "_s + Q(u"COD_PROVINCIA"_s) +
                                         u" FROM "_s + Q(QString::fromUtf16(demo::Provinces)) + u" WHERE "_s +
                                         Q(u"COD_REGIONE"_s) + u" = '"_s + regions[1] + u"'"_s,
                                     2);
  EXPECT_FALSE(expected.empty());
  EXPECT_EQ(got, expected);
}

// After a shot of the sales by region and province loads, each level's lookup has exactly
// the members whose keys occur in the shot's rows: the DBMS's distinct keys of the sales,
// never a region and province that have no sales. Provinces are named by one field, then
// by two (the region's and their own), so that the hits take the key from every block of
// the level.
TEST_P(ListEnginesDemoTest, TheShotsKeysAreItsLookupsRecordHits) {
  const QString regionTable = Q(QString::fromUtf16(demo::Regions)), provinceTable = Q(QString::fromUtf16(demo::Provinces));
  // The stamp goes while the tables hold more than the demo, and comes back once they do not.
  struct TSCleanup {
    TSDatabaseEngine& Engine;
    QStringList Deletes;
    ~TSCleanup() {
      bool ok = true;
      for (const QString& command : Deletes) ok = Engine.ExecCommand(command) && ok;
      if (ok) StampDemoData(Engine);
    }
  } cleanup{Engine(),
             {u"DELETE FROM "_s + provinceTable + u" WHERE "_s + Q(u"COD_PROVINCIA"_s) + u" = 'ZZ7'"_s,
              u"DELETE FROM "_s + regionTable + u" WHERE "_s + Q(u"COD_REGIONE"_s) + u" = 'ZZ7'"_s}};
  UnstampDemoData(Engine());
  ASSERT_TRUE(Engine().ExecCommand(u"INSERT INTO "_s + regionTable + u" ("_s + Q(u"COD_REGIONE"_s) + u", "_s +
                                   Q(u"DES_REGIONE"_s) + u", "_s + Q(u"AREA"_s) + u") VALUES ('ZZ7', 'Senza vendite', 'Nord')"_s))
      << Engine().ErrorMessage.toStdString();
  ASSERT_TRUE(Engine().ExecCommand(u"INSERT INTO "_s + provinceTable + u" ("_s + Q(u"COD_PROVINCIA"_s) + u", "_s +
                                   Q(u"DES_PROVINCIA"_s) + u", "_s + Q(u"COD_REGIONE"_s) +
                                   u") VALUES ('ZZ7', 'Senza vendite', 'ZZ7')"_s))
      << Engine().ErrorMessage.toStdString();
  const QString sales = u" FROM "_s + Q(QString::fromUtf16(demo::Sales)) + u" V, "_s +
                        Q(QString::fromUtf16(demo::Customers)) + u" C, "_s + provinceTable + u" P WHERE C."_s +
                        Q(u"COD_CLIENTE"_s) + u" = V."_s + Q(u"COD_CLIENTE"_s) + u" AND P."_s + Q(u"COD_PROVINCIA"_s) +
                        u" = C."_s + Q(u"COD_PROVINCIA"_s);
  struct TSCase {
    const char* Name;
    bool TwoFieldKey;
  };
  for (const TSCase& c : {TSCase{"one-field keys", false}, TSCase{"provinces within regions", true}}) {
    SCOPED_TRACE(c.Name);
    if (c.TwoFieldKey) {
      KeyProvincesWithinRegions(*Datamart);
      if (HasFatalFailure()) return;
      // The grant's lookups of the first case go with it: the provinces' is planned again.
      Grant->Close();
      ASSERT_TRUE(Grant->Open());
    }
    TSShelfQuery shot(*Datamart, *Grant);
    ASSERT_TRUE(shot.Ready);
    TSRequest& request = *shot.Query.Request;
    for (TSDimension* level : {Dimension(u"REGIONE"_s), Dimension(u"PROVINCIA"_s)}) {
      request.LevelEntities.Add(level);
      // What the request check derives for the shot, set here as it would.
      request.ShotLevelEntities.Add(level);
    }
    request.QuantityEntities.Add(Datamart->Library->Measures.FindByCode(u"IMPORTO"_s));
    request.Facts.Add(Datamart->Library->Facts.FindByCode(QString::fromUtf16(demo::SalesFact)));
    ASSERT_TRUE(shot.Query.Execute());
    ASSERT_TRUE(shot.Query.Response && shot.Query.Response->Shot);
    const auto& stacks = shot.Query.Response->Shot->DataStacks;
    ASSERT_FALSE(stacks.empty());
    TSDataStack& stack = *stacks.front();
    std::map<TSLevelEntity*, TSLookup*> lookups;
    for (int b = stack.RootDataBlockId; b < stack.DataBlockCount(); ++b) {
      TSDataBlock* block = stack.DataBlock(b);
      TSLookup* lookup = block->LevelEntity ? AcquireLookup(block->LevelEntity) : nullptr;
      ASSERT_TRUE(lookup && lookup->Open());
      lookup->ResetRecordHits();
      block->Lookup = lookup;
      lookups[block->LevelEntity] = lookup;
    }
    ASSERT_EQ(lookups.size(), 2u);
    SetLookupsRecordHits(stack);
    // A lookup's hit members, each as its keys from the root down.
    const auto hits = [&](TSLookup& ALookup) {
      TSRows result;
      const TSDataStack& members = *ALookup.DataStack;
      const TSDataBlock* detail = members.DetailDataBlock;
      const int keys = members.DataBlockCount() - members.RootDataBlockId;
      for (const QStringList& row : StackRows(ALookup)) result.push_back(row.mid(0, keys));
      TSRows hit;
      for (int r = 0; r < detail->RecordCount; ++r)
        if (r < detail->RecordHits.Size() && detail->RecordHits.GetBit(r)) hit.push_back(result[std::size_t(r)]);
      return hit;
    };
    TSLookup& regionLookup = *lookups[Dimension(u"REGIONE"_s)];
    TSLookup& provinceLookup = *lookups[Dimension(u"PROVINCIA"_s)];
    const TSRows regionHits = NativeRows(u"SELECT DISTINCT P."_s + Q(u"COD_REGIONE"_s) + sales, 1);
    EXPECT_GT(regionHits.size(), 2u);
    EXPECT_EQ(hits(regionLookup), regionHits);
    const TSRows provinceHits =
        NativeRows(u"SELECT DISTINCT "_s + (c.TwoFieldKey ? u"P."_s + Q(u"COD_REGIONE"_s) + u", "_s : QString()) + u"P."_s +
                       Q(u"COD_PROVINCIA"_s) + sales,
                   c.TwoFieldKey ? 2 : 1);
    EXPECT_GT(provinceHits.size(), 2u);
    EXPECT_EQ(hits(provinceLookup), provinceHits);
    EXPECT_EQ(int(provinceLookup.RecordHitsCounter), provinceLookup.RecordCount() - int(provinceHits.size()));
    EXPECT_EQ(int(regionLookup.RecordHitsCounter), regionLookup.RecordCount() - int(regionHits.size()));
    // The members without sales are listed, and not hit.
    EXPECT_GE(regionLookup.RecordHitsCounter, 1u);
    EXPECT_GE(provinceLookup.RecordHitsCounter, 1u);
    EXPECT_TRUE(provinceLookup.DataStack->UseRecordHits);
    regionLookup.Close();
    provinceLookup.Close();
  }
}

std::vector<TSEngineTarget> ListEngineTargets() {
  std::vector<TSEngineTarget> targets;
  for (const TSEngineTarget& t : EngineTargets())
    if (t.Name == u"SQLite"_s || t.Name == u"MariaDB"_s || t.Name == u"PostgreSQL"_s || t.Name == u"Firebird"_s)
      targets.push_back(t);
  return targets;
}

INSTANTIATE_TEST_SUITE_P(Engines, ListEnginesDemoTest, ::testing::ValuesIn(ListEngineTargets()),
                         [](const auto& AInfo) { return AInfo.param.Name.toStdString(); });


// A scan made while its lookup could not open shows keys only; once a response has cleared
// the failure, the scan asked for again has the lookup and shows the members' texts.
TEST_P(ListEnginesDemoTest, AScanGetsItsLookupBackOnceAFailedOneIsTriedAgain) {
  TSDimension* region = Dimension(u"REGIONE"_s);
  for (TSObject* item : Datamart->Library->Facts) ASSERT_TRUE(static_cast<TSFact*>(item)->Open());
  const QString saved = region->DimensionTable->DBMSTableName;
  region->DimensionTable->DBMSTableName = u"REGIONI_ASSENTI"_s;
  TSScan* scan = AcquireScan(nullptr, region);
  ASSERT_NE(scan, nullptr);
  EXPECT_EQ(scan->Lookup, nullptr);
  region->DimensionTable->DBMSTableName = saved;
  ASSERT_TRUE(scan->Open()) << scan->LastError().toStdString();
  const TSRows keysOnly = StackRows(*scan);
  ASSERT_FALSE(keysOnly.empty());
  EXPECT_EQ(keysOnly.front().size(), 1);
  // The same execution does not try again.
  EXPECT_EQ(AcquireScan(nullptr, region), scan);
  EXPECT_EQ(scan->Lookup, nullptr);

  TSShelfQuery next(*Datamart, *Grant);
  ASSERT_TRUE(next.Ready);
  ASSERT_TRUE(next.Query.Execute());
  EXPECT_EQ(AcquireScan(nullptr, region), scan);
  EXPECT_EQ(scan->Lookup, AcquireLookup(region));
  ASSERT_TRUE(scan->Open()) << scan->LastError().toStdString();
  // The same keys, now with the lookup's texts of each member beside them.
  const TSRows rows = StackRows(*scan);
  ASSERT_EQ(rows.size(), keysOnly.size());
  for (std::size_t r = 0; r < rows.size(); ++r) {
    EXPECT_EQ(rows[r].value(0), keysOnly[r].value(0));
    EXPECT_GT(rows[r].size(), keysOnly[r].size()) << rows[r].join(u'|').toStdString();
  }
  scan->Close();
}

}  // namespace
