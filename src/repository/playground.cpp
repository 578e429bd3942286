// The play ground of an opened datamart: generated families and facts, the order of
// measures, and the data state read from the database.
#include "repository/playground.h"

#include <QHash>

#include <atomic>
#include <set>

#include "foundation/periodcalendar.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/dimensiontable.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/grant.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/measuretable.h"
#include "repository/period.h"
#include "repository/periodtable.h"
#include "repository/presentation.h"
#include "repository/repositoryhelpers.h"
#include "repository/spanning.h"
#include "repository/sqlengine.h"
#include "repository/systemtable.h"

// Builds the working state of a datamart in two stages. Opening generates a live family and its
// facts for each dimension table that has measures, numbers the families and puts the measures in
// order of dependency. Preparing reads hook days, load times, period ranges and spanning tables
// through the database engine, unless the play ground is packaged. Generated objects carry
// osInternal, by which closing and the next opening find and delete them. Preparing needs an open
// database and a play ground that is open or opening; closing undoes the preparation first.
TS_REGISTER_TAGFILE_CLASS(TSPlayGround);

namespace {

// Shared by the whole process: while it is set, Prepare answers true without reading the database
// or marking the play ground as prepared.
std::atomic<bool> GStructuralOpen{false};

// Runs a select of the datamart's engine and calls ARow for every row; the select is
// closed when the reading ends. False when the select failed (the engine showed why).
template <class F>
bool ForEachRow(TSDatabaseEngine& AEngine, const QString& ASelect, F ARow) {
  // A select that failed is not closed, because the closer below does not exist yet.
  if (!AEngine.ExecSelect(ASelect, true)) return false;
  // The destructor closes the select however the loop ends: after the last row, on a false from
  // ARow or through an exception.
  struct TSCloser {
    TSDatabaseEngine& Engine;
    ~TSCloser() { Engine.CloseSelect(); }
  } closer{AEngine};
  while (!AEngine.Eof) {
    if (!ARow()) break;
    AEngine.NextRecord();
  }
  return true;
}

// The first column of the first row as a date-time; nullopt without a row.
std::optional<TDateTime> FirstDateTime(TSDatabaseEngine& AEngine, const QString& ASelect, bool& AIsNull) {
  // Without a row AIsNull keeps the caller's value, which is why callers start it at true. The
  // false returned by the lambda ends the reading after one row.
  std::optional<TDateTime> result;
  ForEachRow(AEngine, ASelect, [&] {
    result = AEngine.GetDateTime(0, AIsNull);
    return false;
  });
  return result;
}

// The object whose code is exactly ACode: codes read from the data match in their own case.
TSRepositoryObject* FindExactCode(const TSRepositoryList& AList, const QString& ACode) {
  // When two objects share a code, the first in the list wins.
  for (int i = 0; i < AList.Count(); ++i)
    if (AList.Item(i)->GetCode() == ACode) return AList.Item(i);
  return nullptr;
}

}  // namespace

bool StructuralOpen() { return GStructuralOpen; }
void SetStructuralOpen(bool AValue) { GStructuralOpen = AValue; }

TSPlayGround::TSPlayGround(TSObject* AOwner) : TSPlayGroundObject(AOwner) {}

TSPlayGround::~TSPlayGround() = default;

// Null means no datamart or a database that is not open, and callers must test for it.
TSDatabaseEngine* TSPlayGround::Engine() const {
  const TSDatamart* datamart = GetDatamart();
  if (!datamart || !datamart->Database->States.Contains(TSObjectState::osOpened)) return nullptr;
  return datamart->Database->DatabaseEngine();
}

// ---- open and close ------------------------------------------------------------------------

void TSPlayGround::RemoveGeneratedObjects() {
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  TSLibrary& library = *datamart->Library;
  // These measures were pointed at generated families, so the pointers are cleared before the
  // families are deleted.
  for (TSObject* item : library.Measures) {
    auto* measure = static_cast<TSMeasure*>(item);
    if (measure->GetKind() != TSMeasureKind::mkDimension) continue;
    measure->Dimension = nullptr;
    measure->Family = nullptr;
  }
  // Facts go before the families they refer to. Each list is walked from its end, so that a
  // deletion does not shift the items still to be visited.
  for (TSRepositoryList* list : {&library.Facts, &library.Families})
    for (int i = list->Count() - 1; i >= 0; --i)
      if (list->Item(i)->States.Contains(TSObjectState::osInternal)) list->Delete(i);
}

void TSPlayGround::GenerateFamiliesAndFacts() {
  TSDatamart* datamart = GetDatamart();
  TSLibrary& library = *datamart->Library;
  const TSCatalog& catalog = *datamart->Catalog;
  for (int i = 0; i < catalog.DimensionTables.Count(); ++i) {
    auto* table = static_cast<TSDimensionTable*>(catalog.DimensionTables.Item(i));
    // A table that does not open is used all the same.
    table->Open();
    if (!table->Flags.Contains(TSDimensionTableFlag::dtfHasMeasures)) continue;
    // The library is the owner, so the family is not freed here; RemoveGeneratedObjects later
    // deletes it from library.Families.
    auto* family = new TSFamily(&library);
    // A table with code STORE gives the family @STORE. Without a time dimension its single fact is
    // also @STORE; with the time dimensions DAY and MONTH it gets the facts @STORE_BY_DAY and
    // @STORE_BY_MONTH.
    family->SetCode(u'@' + table->GetCode());
    family->DataUpdateKind = TSDataUpdateKind::dukLive;
    family->Tables.Add(table);
    family->States.Include(TSObjectState::osInternal);
    QList<TSDimension*> timeDimensions;
    for (int j = 0; j < table->Fields.Count(); ++j) {
      TSField* field = table->Field(j);
      if (TSDimension* dimension = field->GetDimension(); dimension && dimension->GetPeriod()) {
        // A dimension used by several fields is taken once, or two facts would get the same code.
        if (!timeDimensions.contains(dimension)) timeDimensions << dimension;
      } else if (TSMeasure* measure = field->GetMeasure()) {
        measure->Dimension = table->GetDimension();
        measure->Family = family;
      }
    }
    const auto addFact = [&](const QString& ACode, TSDimension* ATimeDimension) {
      auto* fact = new TSFact(&library);
      fact->SetCode(ACode);
      fact->Family = family;
      fact->Historical = false;
      fact->TimeDimension = ATimeDimension;
      fact->States.Include(TSObjectState::osInternal);
    };
    if (timeDimensions.isEmpty()) addFact(family->GetCode(), nullptr);
    for (TSDimension* dimension : timeDimensions) addFact(family->GetCode() + QStringLiteral("_BY_") + dimension->GetCode(), dimension);
  }
}

void TSPlayGround::SortMeasures() {
  TSLibrary& library = *GetDatamart()->Library;
  library.SortedMeasures.Clear();
  // What each calculated measure requires, gathered once: the order asks it for every pair.
  QHash<TSObject*, std::set<TSObject*>> required;
  for (TSObject* item : library.Measures) {
    library.SortedMeasures.Add(item);
    const auto* measure = static_cast<TSMeasure*>(item);
    if (!measure->GetCalculated()) continue;
    TSList operands(false);
    // Only calculated measures get an entry in the hash, so having a key there also serves below
    // as the test for being calculated.
    measure->AddRequiredMeasures(operands);
    required.insert(item, std::set<TSObject*>(operands.begin(), operands.end()));
  }
  // Measures that are not calculated first, then every calculated measure after the
  // measures it uses; list order where nothing else decides.
  SortByPrecedence(
      library.SortedMeasures,
      [&required](TSObject* A, TSObject* B) {
        // True when A uses B and B is calculated too. If X uses Y and Y uses a plain Z, the list
        // X, Y, Z becomes Z, Y, X: Z leads as the only plain measure, and Y must precede X.
        const auto found = required.constFind(A);
        return found != required.constEnd() && required.contains(B) && found->count(B) > 0;
      },
      [&required](TSObject* A, TSObject* B) { return int(required.contains(A)) - int(required.contains(B)); });
}

bool TSPlayGround::InternalOpen() {
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return false;
  // An opening that failed partway leaves its generated objects behind; without this step they
  // would be there twice.
  RemoveGeneratedObjects();
  try {
    TSLibrary& library = *datamart->Library;
    GenerateFamiliesAndFacts();
    if (library.Facts.IsEmpty()) return false;
    // The id is the position in the list, so numbering waits until the generated families have
    // joined it. The qint16 limits the ids to 32767.
    for (int i = 0; i < library.Families.Count(); ++i)
      static_cast<TSFamily*>(library.Families.Item(i))->FamilyId = qint16(i);
    datamart->Catalog->UpdateMeasureTableFamilies();
    for (TSRepositoryList* list : {&library.Attributes, &library.Dimensions, &library.Measures, &library.Periods})
      list->OpenObjects();
    // The comparison is by character value and heeds letter case, so "B" sorts before "a".
    const auto byCode = [](TSObject* A, TSObject* B) {
      return QString::compare(static_cast<TSRepositoryObject*>(A)->GetCode(), static_cast<TSRepositoryObject*>(B)->GetCode());
    };
    datamart->Access->Profiles.Sort(byCode);
    datamart->Access->Restrictions.Sort(byCode);
    SortMeasures();
    return true;
  } catch (...) {
    return false;
  }
}

void TSPlayGround::InternalClose() {
  TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  // The preparation is undone while the datamart's objects are still open.
  Unprepare();
  for (int i = 0; i < datamart->UserGrants.Count(); ++i) datamart->UserGrants.Item(i)->Close();
  datamart->FullRightsGrant->Close();
  datamart->PublicGrant->Close();
  ReleaseSpanningParams();
  TSCatalog& catalog = *datamart->Catalog;
  for (TSRepositoryList* list : {&catalog.DimensionTables, &catalog.MeasureTables, &catalog.PeriodTables})
    list->CloseObjects();
  TSLibrary& library = *datamart->Library;
  for (TSRepositoryList* list :
       {&library.Attributes, &library.Dimensions, &library.Measures, &library.Periods, &library.Themes, &library.Facts})
    list->CloseObjects();
  datamart->Presentation->Templates.CloseObjects();
  // The generated facts are closed with library.Facts above, so they are deleted only after that.
  RemoveGeneratedObjects();
}

// ---- preparation ----------------------------------------------------------------------------

bool TSPlayGround::Prepare() {
  if (StructuralOpen()) return true;
  const TSDatamart* datamart = GetDatamart();
  if (!datamart || !datamart->Database->States.Contains(TSObjectState::osOpened)) return false;
  // The opening state is accepted too, so that Prepare can run while the play ground is still
  // being opened.
  if (!States.Contains(TSObjectState::osOpened) && !States.Contains(TSObjectState::osOpening)) return false;
  if (States.Contains(TSObjectState::osPrepared)) return true;
  if (!GetIsPackaged()) {
    try {
      TSCatalog& catalog = *datamart->Catalog;
      // The system tables are opened first because the hook day, load time and spanning steps take
      // their selects from them.
      for (int i = 0; i < catalog.SystemTables.Count(); ++i) catalog.SystemTables.Item(i)->Open();
      UpdateHookDays();
      UpdateDataUpdates(datamart->Library->Families);
      UpdatePeriodTableDataRanges();
      UpdateSpannings();
    } catch (...) {
      return false;
    }
  }
  // A packaged play ground reaches this line without reading anything. The results of the update
  // steps are not tested, so only an exception that escapes them keeps the state from being set.
  States.Include(TSObjectState::osPrepared);
  return true;
}

void TSPlayGround::Unprepare() {
  if (const TSDatamart* datamart = GetDatamart()) datamart->Catalog->SystemTables.CloseObjects();
  States.Exclude(TSObjectState::osPrepared);
}

bool TSPlayGround::UpdateHookDays() {
  if (GetIsPackaged()) return true;
  TSDatamart* datamart = GetDatamart();
  TSDatabaseEngine* engine = Engine();
  if (!datamart || !engine) return false;
  try {
    TSLibrary& library = *datamart->Library;
    bool needsTable = false;
    for (TSObject* item : library.HookDays) {
      auto* hookDay = static_cast<TSHookDay*>(item);
      // The mark is dropped first, so that a hook day whose date cannot be read this time does not
      // pass for updated on the strength of an earlier run.
      hookDay->States.Exclude(TSObjectState::osUpdated);
      switch (hookDay->DateDetectionKind) {
        case TSDateDetectionKind::dtkFixed:
        case TSDateDetectionKind::dtkFunction:
          hookDay->States.Include(TSObjectState::osUpdated);
          break;
        case TSDateDetectionKind::dtkSQLCommand: {
          if (!hookDay->DateSQLQuery) break;
          bool isNull = true;
          if (const auto date = FirstDateTime(*engine, hookDay->DateSQLQuery->SQLCommand, isNull)) {
            // The date is stored even when the column is null; osUpdated, not HookDate, tells
            // whether it can be used.
            hookDay->HookDate = *date;
            if (!isNull) hookDay->States.Include(TSObjectState::osUpdated);
          }
          break;
        }
        case TSDateDetectionKind::dtkSystemTable:
          needsTable = true;
          break;
      }
    }
    const auto* table = static_cast<TSSystemTable*>(datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokHookDaysSystemTable))]);
    QString select;
    // The table is read once for all hook days that depend on it, and not at all when none does.
    if (needsTable && table && table->GetSelectCommand(select))
      ForEachRow(*engine, select, [&] {
        bool isNull = true;
        const QString code = engine->GetString(0, isNull);
        // Returning true moves on to the next row; false would end the reading.
        if (isNull) return true;
        // Codes match exactly: a hook day is not found under another letter case.
        if (auto* hookDay = static_cast<TSHookDay*>(FindExactCode(library.HookDays, code))) {
          bool dateIsNull = true;
          hookDay->HookDate = engine->GetDateTime(1, dateIsNull);
          if (!dateIsNull) hookDay->States.Include(TSObjectState::osUpdated);
        }
        return true;
      });
    return true;
  } catch (...) {
    return false;
  }
}

bool TSPlayGround::StoreDataUpdate(TSObject* AFamily, TDateTime ADateTime) {
  auto* family = static_cast<TSFamily*>(AFamily);
  // When Update returns false the facts keep their ranges. Otherwise each fact of the family that
  // has a range loses its drfUpdated flag, which marks the range as no longer current.
  if (!family->DataUpdate.Update(ADateTime)) return false;
  for (TSObject* item : GetDatamart()->Library->Facts) {
    auto* fact = static_cast<TSFact*>(item);
    if (fact->Family == family && fact->GetDataRange())
      fact->GetDataRange()->Flags.Exclude(TSDataRangeFlag::drfUpdated);
  }
  return true;
}

bool TSPlayGround::UpdateDataUpdates(const TSList& AFamilyList) {
  if (GetIsPackaged()) return false;
  TSDatamart* datamart = GetDatamart();
  TSDatabaseEngine* engine = Engine();
  if (!datamart || !engine) return false;
  bool result = false;
  bool needsTable = false;
  for (TSObject* item : AFamilyList) {
    auto* family = static_cast<TSFamily*>(item);
    if (family->DataUpdateKind != TSDataUpdateKind::dukBatch) continue;
    // Batch families start from a cleared load time, so one that gets no row does not keep the
    // time of an earlier run.
    family->DataUpdate.Clear();
    if (family->DataUpdateDetectionKind == TSDataUpdateDetectionKind::dudkSystemTable) {
      needsTable = true;
      continue;
    }
    if (!family->DataUpdateSQLQuery) continue;
    bool isNull = true;
    // The call stands to the left of the || on purpose: with result first, a true from an earlier
    // family would skip storing this one.
    if (const auto time = FirstDateTime(*engine, family->DataUpdateSQLQuery->SQLCommand, isNull))
      result = StoreDataUpdate(family, *time) || result;
  }
  const auto* table =
      static_cast<TSSystemTable*>(datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokDataUpdatesSystemTable))]);
  QString select;
  if (needsTable && table && table->GetSelectCommand(select)) {
    try {
      ForEachRow(*engine, select, [&] {
        bool isNull = true;
        // Trimming lets a code padded with blanks, as a fixed-width character column returns it,
        // match the family's code.
        const QString code = engine->GetString(0, isNull).trimmed();
        auto* family = static_cast<TSFamily*>(FindExactCode(datamart->Library->Families, code));
        // A family that takes its load time from its own query is not overwritten by a row of the
        // system table.
        if (family && family->DataUpdateDetectionKind == TSDataUpdateDetectionKind::dudkSystemTable) {
          bool timeIsNull = true;
          const TDateTime time = engine->GetDateTime(1, timeIsNull);
          result = StoreDataUpdate(family, time) || result;
        }
        return true;
      });
    } catch (...) {
      // A system table that cannot be read leaves the load times undefined.
    }
  }
  return result;
}

void TSPlayGround::UpdatePeriodTableDataRanges() {
  if (GetIsPackaged()) return;
  TSDatamart* datamart = GetDatamart();
  TSDatabaseEngine* engine = Engine();
  if (!datamart) return;
  TSCatalog& catalog = *datamart->Catalog;
  for (int i = 0; i < catalog.PeriodTables.Count(); ++i) {
    auto* table = static_cast<TSPeriodTable*>(catalog.PeriodTables.Item(i));
    TSPeriod* period = table->GetPeriod();
    TSField* field = period ? table->FindFieldByEntity(period) : nullptr;
    table->DataRange.Clear();
    // A table without a period, or without a field for it, keeps the cleared range and does not
    // get the open-ended one below.
    if (!field) continue;
    bool ok = false;
    TDateTime begin = NullDateTime, end = NullDateTime;
    // MIN and MAX mean first and last only if the column sorts in time order; otherwise no select
    // is run and the fallback range applies.
    if (engine && period->CanOrderInSelect()) {
      const QString origin = field->Origin();
      const QString select = QStringLiteral("SELECT MIN(") + origin + QStringLiteral("), MAX(") + origin +
                             QStringLiteral(") FROM ") + table->Origin();
      ok = engine->GetRangeDateTimes(select, period->GetDataType(), period->DataMask, period->GetBeginMonth(), begin, end);
      engine->CloseSelect();
    }
    if (ok) {
      // The maximum stands for a whole period, so the end moves to that period's last date: for a
      // month stored by its first day, the range runs to the end of the month.
      end = LastDateOfPeriod(end, period->PeriodScale, period->GetBeginMonth(), period->GetBeginOfWeek());
      table->DataRange.Update(begin, end);
    } else {
      // When the limits cannot be read, the range is left as wide as possible, so that no period
      // is excluded.
      table->DataRange.Update(NullDateTime, MaxDateTime);
    }
  }
}

void TSPlayGround::ReleaseSpanningParams() {
  const TSDatamart* datamart = GetDatamart();
  if (!datamart) return;
  for (const TSRepositoryList* list : {&datamart->Catalog->DimensionTables, &datamart->Catalog->MeasureTables})
    for (int i = 0; i < list->Count(); ++i) static_cast<TSTable*>(list->Item(i))->ReleaseSpanningParams();
}

bool TSPlayGround::UpdateSpannings() {
  if (GetIsPackaged()) return true;
  TSDatamart* datamart = GetDatamart();
  TSDatabaseEngine* engine = Engine();
  if (!datamart || !engine) return false;
  try {
    // Each run starts empty; otherwise a second preparation would add the same spannings again.
    ReleaseSpanningParams();
    TSCatalog& catalog = *datamart->Catalog;
    const auto* table =
        static_cast<TSSystemTable*>(datamart->SystemObjects[std::size_t(Ord(TSSystemObjectKind::sokTableSetsSystemTable))]);
    QString select;
    if (table && table->GetSelectCommand(select)) {
      struct TSRow {
        TSDimension* Dimension;
        QString TableName, SpanningName;
        TDateTime Begin, End;
      };
      // The rows are gathered first and handled after the select is closed. Codes that match no
      // dimension are passed over.
      QList<TSRow> rows;
      ForEachRow(*engine, select, [&] {
        bool isNull = true;
        const QString code = engine->GetString(0, isNull);
        auto* dimension = static_cast<TSDimension*>(FindExactCode(datamart->Library->Dimensions, code));
        if (!dimension) return true;
        TSRow row{dimension, engine->GetString(1, isNull), engine->GetString(2, isNull), engine->GetDateTime(3, isNull),
                  engine->GetDateTime(4, isNull)};
        // A row needs both names and two dates after NullDateTime in the right order; begin and
        // end may be equal.
        if (!row.TableName.isEmpty() && !row.SpanningName.isEmpty() && row.Begin > NullDateTime &&
            row.End > NullDateTime && row.End >= row.Begin)
          rows << row;
        return true;
      });
      // A table name read from the data enters SQL only when the DBMS has such a table;
      // the select is closed first, so that the check can run on the same connection.
      QHash<QString, bool> exists;
      // The hash remembers each answer, so a spanning table named in ten rows is looked up in the
      // database once.
      for (const TSRow& row : rows) {
        auto known = exists.constFind(row.SpanningName);
        if (known == exists.constEnd())
          known = exists.insert(row.SpanningName, datamart->Database->CheckDBMSTableExistence(row.SpanningName));
        if (!*known) continue;
        for (const TSRepositoryList* list : {&catalog.DimensionTables, &catalog.MeasureTables})
          for (int i = 0; i < list->Count(); ++i) {
            auto* target = static_cast<TSTable*>(list->Item(i));
            // The name is compared exactly and the search does not stop at a match, so every
            // catalog table on the same DBMS table gets a spanning object of its own.
            if (target->DBMSTableName != row.TableName) continue;
            auto* spanning = new TSSpanning;
            spanning->DBMSTableName = row.SpanningName;
            spanning->Dimension = row.Dimension;
            spanning->BeginDateTime = row.Begin;
            spanning->EndDateTime = row.End;
            target->AcquireSpanningParams()->Spannings.Add(spanning);
          }
      }
    }
    // Sorting waits until all rows are in, since the rows for one table can arrive in any order.
    // Tables without spannings have no params and are skipped.
    for (const TSRepositoryList* list : {&catalog.DimensionTables, &catalog.MeasureTables})
      for (int i = 0; i < list->Count(); ++i)
        if (TSSpanningParams* params = static_cast<TSTable*>(list->Item(i))->SpanningParams.get())
          params->Spannings.Sort(CompareSpannings);
    return true;
  } catch (...) {
    return false;
  }
}
