// The query: opening its parts as a whole, executing, its description and today's date,
// and its file form.
#include "query/query.h"

#include <exception>

#include "foundation/exceptiontext.h"
#include "foundation/messages.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "formats/leveloption.h"
#include "query/request.h"
#include "query/response.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/entity.h"
#include "repository/theme.h"

TS_REGISTER_TAGFILE_CLASS(TSQuery);

namespace {
// Null until SetQueryPrefs is called; GetDescription then adds no datamart prefix.
const TSQueryModelPrefs* GQueryPrefs = nullptr;
TSClockDate GClockDate = nullptr;
}  // namespace

void SetClockDate(TSClockDate AClockDate) { GClockDate = AClockDate; }
// The installed clock decides what today is; without one the system's local date does.
TDateTime ClockDate() { return GClockDate ? GClockDate() : FromQDate(QDate::currentDate()); }

void SetQueryPrefs(const TSQueryModelPrefs* APrefs) { GQueryPrefs = APrefs; }
const TSQueryModelPrefs* QueryPrefs() { return GQueryPrefs; }

// Returns the kernel object's query, making it on first use. A new query belongs to the
// full-rights grant, and WriteToTagFile relies on that to recognize it.
TSQuery* AcquireQuery(TSKernelObject& AKernelObject) {
  if (TSQuery* query = AKernelObject.GetQuery()) return query;
  auto query = std::make_unique<TSQuery>(GetFullRightsGrant(&AKernelObject));
  query->KernelObject = &AKernelObject;
  // The plain pointer is taken before the move, which leaves the unique_ptr empty.
  TSQuery* result = query.get();
  AKernelObject.SetQuery(std::move(query));
  return result;
}

// ---- TSQueryObject -----------------------------------------------------------------------

TSQuery* TSQueryObject::GetQuery() const { return dynamic_cast<TSQuery*>(Owner); }

// The kernel is reached through the query's KernelObject, so it is null until one is assigned.
TSKernel* TSQueryObject::GetKernel() const {
  const TSQuery* query = GetQuery();
  return query && query->KernelObject ? query->KernelObject->GetKernel() : nullptr;
}

TSPackage* TSQueryObject::GetPackage() const {
  const TSQuery* query = GetQuery();
  return query ? query->Package : nullptr;
}

TSRequest* TSQueryObject::GetRequest() const {
  const TSQuery* query = GetQuery();
  return query ? query->Request.get() : nullptr;
}

TSResponse* TSQueryObject::GetResponse() const {
  const TSQuery* query = GetQuery();
  return query ? query->Response.get() : nullptr;
}

TSShot* TSQueryObject::GetShot() const {
  const TSResponse* response = GetResponse();
  return response ? response->Shot.get() : nullptr;
}

// ---- TSQuery -----------------------------------------------------------------------------

TSQuery::TSQuery(TSObject* AOwner)
    : TSGrantObject(AOwner), Request(std::make_unique<TSRequest>(this)), Response(std::make_unique<TSResponse>(this)) {}

TSQuery::~TSQuery() {
  // The response's sheets and shot read the request: the response goes first.
  Response.reset();
  Request.reset();
}

// KernelObject is not reset here, and ReadFromTagFile keeps one that is already set.
void TSQuery::Clear() {
  inherited::Clear();
  Request->Clear();
  Response->Clear();
  Shelves.Clear();
}

TDateTime TSQuery::GetTodayDate() const {
  // The demo datamart has a fixed today, 31 December 2011, so periods relative to today do not
  // move with the clock.
  if (IsDemoDatamart(this)) return EncodeDate(2011, 12, 31);
  return ClockDate();
}

// Starts from peLoad and adds peShelfMode at the first level set to shelf mode on a sheet that is
// in shelf mode; one such level settles the answer.
TSPermissions TSQuery::GetForcedPackagePermissions() const {
  TSPermissions result{TSPermission::peLoad};
  if (!Response) return result;
  for (TSObject* item : Response->ResponseSheets) {
    const auto* sheet = static_cast<TSResponseSheet*>(item);
    if (!sheet->IsInShelfMode()) continue;
    for (const auto& level : sheet->Levels)
      if (level->LevelOption && level->LevelOption->LevelModes.ShelfMode) return result.Include(TSPermission::peShelfMode);
  }
  return result;
}

QString TSQuery::GetDescription() const {
  const TSKernelObject* object = KernelObject;
  // A template with a theme is described by its theme. With the datamart preference on, a datamart
  // "Sales" and a theme "Orders" give "Sales - Orders".
  if (const auto* tpl = dynamic_cast<const TSTemplate*>(object); tpl && tpl->Theme) object = tpl->Theme;
  const QString description = object ? object->GetDescription() : QString();
  const TSDatamart* datamart = GetDatamart();
  if (datamart && GQueryPrefs && GQueryPrefs->AddDatamartDescription())
    return datamart->GetDescription() + QStringLiteral(" - ") + description;
  return description;
}

// Opens grant, kernel object and request in that order, and the first failure ends the opening.
// The response is not opened here: Execute does that.
bool TSQuery::InternalOpen() {
  TSGrant* grant = GetGrant();
  if (!grant || !grant->Open()) return false;
  if (!KernelObject || !KernelObject->Open()) return false;
  const bool result = Request->Open();
  if (!result) return false;
  // Ranges and hooks read what the prepared play ground knows of the data; without it they
  // wait, and the query is still open.
  TSDatamart* datamart = GetDatamart();
  if (!datamart || !datamart->PlayGround || !datamart->PlayGround->Prepare()) return result;
  // A structural opening leaves the kernel object's data range as it is. Otherwise the range is
  // brought up to date before the hooks are applied.
  if (!StructuralOpen()) {
    KernelObject->AcquireDataRange();
    KernelObject->UpdateDataRange();
  }
  Request->ApplyHooks(false);
  return result;
}

void TSQuery::InternalClose() {
  Request->Close();
  Response->Close();
}

namespace {

// Marks the data warehouse as executing for the length of one run: whatever the run's event
// processing reaches must not start a second run on the same connection.
class TSQueryExecutionMark {
 public:
  explicit TSQueryExecutionMark(TSDatawarehouse* ADatawarehouse) : FDatawarehouse(ADatawarehouse) {
    if (FDatawarehouse) FDatawarehouse->States.Include(TSObjectState::osUpdating);
  }
  // Runs on each way out of Execute, exceptions included, so the data warehouse cannot stay marked
  // and refuse all later runs.
  ~TSQueryExecutionMark() {
    if (FDatawarehouse) FDatawarehouse->States.Exclude(TSObjectState::osUpdating);
  }
  // A copy's destructor would clear the mark while the first holder is still executing.
  TSQueryExecutionMark(const TSQueryExecutionMark&) = delete;
  TSQueryExecutionMark& operator=(const TSQueryExecutionMark&) = delete;

 private:
  TSDatawarehouse* FDatawarehouse;
};

}  // namespace

// Runs the query by opening its response and returns whether that succeeded. A structural run
// skips the status, the connection check and the general error message.
bool TSQuery::Execute() {
  if (!StructuralOpen()) NotifyStatus(6510);
  TSDatamart* executing = GetDatamart();
  TSDatawarehouse* datawarehouse = executing ? executing->GetDatawarehouse() : nullptr;
  // This test must come before the mark is made: the destructor of a second mark would clear the
  // state that the outer run still needs.
  if (datawarehouse && datawarehouse->States.Contains(TSObjectState::osUpdating)) {
    NotifyEvent(9003);
    return false;
  }
  const TSQueryExecutionMark mark(datawarehouse);
  try {
    const TSDatamart* datamart = executing;
    const TSDatabase* database = datamart ? datamart->Database.get() : nullptr;
    // Only a run that needs data checks the connection, and a disabled database is not asked.
    if (!StructuralOpen() && database && !database->States.Contains(TSObjectState::osDisabled)) {
      TSDatabaseEngine* engine = database->DatabaseEngine();
      // The count is taken before the check, so that an equal count afterwards shows that the
      // check itself displayed nothing.
      const int shownBefore = ShownMessageCount();
      if (!engine || !engine->CheckConnection()) {
        // A check that said why itself (a service that did not greet in time) is not said
        // again, and one the user broke is told by the caller.
        if (!engine || (!engine->ExecBroken() && ShownMessageCount() == shownBefore))
          NotifyEvent(9500, {engine ? engine->GetErrorMessage() : QString()});
        return false;
      }
    }
    // A packaged response keeps its data: it is opened again as it stands.
    if (Response->States.Contains(TSObjectState::osOpened) && !GetIsPackaged()) Response->Close();
    // Opening the response is what executes the query, which is why a response still open from an
    // earlier run was closed first.
    return Response->Open();
  } catch (const std::exception&) {
    if (!StructuralOpen()) NotifyEvent(9000);
    return false;
  }
}

// Makes sure that Shelves holds an open shelf for the given levels. It looks among the query's own
// shelves, then prepares a new one in the grant's shared list, and for dimensions prefers an open
// shelf with the same select.
bool TSQuery::AcquireShelf(const TSList& ALevelEntities, bool ANotify) {
  if (FindShelf(&Shelves, ALevelEntities)) return true;
  auto* last = static_cast<TSLevelEntity*>(ALevelEntities.LastObject());
  TSGrant* grant = GetGrant();
  // These missing preconditions fail without a notice, even with ANotify.
  if (!last || !grant || !grant->GrantParams) return false;
  TSList& shared = grant->GrantParams->Shelves;
  auto* shelf = new TSShelf(grant);
  shelf->Datamart = GetDatamart();
  shelf->EntityKind = last->EntityKind();
  for (TSObject* item : ALevelEntities) shelf->LevelEntities.push_back(static_cast<TSLevelEntity*>(item));
  shelf->Request = Request.get();
  // In a structural opening the shelf is set up without running its command.
  shelf->SkipExecution = StructuralOpen();
  // From here the grant's list owns the shelf: a shelf that fails leaves it there, and is
  // freed by it, once.
  shared.Add(shelf);
  if (!shelf->Prepare()) {
    if (ANotify) NotifyEvent(9537, {last->GetDescription()});
    shared.Remove(shelf);
    return false;
  }
  // The select can be compared only after Prepare. Levels that lead to the same SQL text can then
  // share one opened shelf instead of reading the data twice.
  if (shelf->EntityKind == TSEntityKind::ekDimension) {
    const QString select = shelf->SelectCommand.GetSQLCommand();
    // The search runs backwards from the entry before the new shelf, so the latest match wins and
    // the shelf is not compared with itself.
    for (int i = shared.IndexOf(shelf) - 1; i >= 0; --i) {
      auto* other = static_cast<TSShelf*>(shared[i]);
      if (!other->Opened() || other->SelectCommand.GetSQLCommand() != select) continue;
      // The new shelf is freed by this removal, so the pointer must move to the other one before
      // it is used again.
      shared.Remove(shelf);
      shelf = other;
      break;
    }
  }
  if (shelf->Open()) {
    // Shelves only refers to the shelf; the grant's list remains its owner.
    Shelves.Add(shelf);
    return true;
  }
  if (ANotify) NotifyEvent(9536, {last->GetDescription()});
  shared.Remove(shelf);
  return false;
}

// Reads tag by tag until the end tag or the end of the file; both count as success. Errors in a
// tag are recorded in the tag file, and false is returned only when the grant has no right on the
// kernel object.
bool TSQuery::ReadFromTagFile(TSTagFile& ATagFile) {
  while (!ATagFile.IsEOF()) {
    // Stays -1 when reading the tag itself fails, so the error is not recorded under the tag
    // before it.
    int fileTag = -1;
    try {
      fileTag = ATagFile.NextFileTag();
      if (fileTag == EndFileTag) return true;
      switch (fileTag) {
        case QueryKernelObjectFileTag: {
          // A query that already has its kernel object keeps it and passes over the one in the
          // file.
          if (KernelObject) break;
          TSDatamart* datamart = GetDatamart();
          if (!datamart) ATagFile.AddException(QStringLiteral("Datamart mancante"), fileTag);
          // A template that no longer exists gives way to its theme, written after it.
          for (int reference = 0; reference < 2 && !KernelObject; ++reference) {
            // The second reference is optional: a theme follows only where the written object was
            // a template that had one.
            if (reference == 1 && ATagFile.NextIndex() >= ATagFile.FieldCount()) break;
            auto* object = dynamic_cast<TSKernelObject*>(datamart->ReadDatamartObjectFromFile(ATagFile, this));
            if (!object) continue;
            const TSGrant* grant = GetGrant();
            // The right is checked before the object is opened, and a refusal ends the reading
            // with the rest of the file unread.
            if (!grant || !grant->HasRightOn(object)) {
              NotifyEvent(9452, {object->GetCode()});
              return false;
            }
            if (!object->Open()) ATagFile.AddException({}, fileTag);
            // Assigned only after a successful Open; this also ends the loop, so the theme is not
            // read when the template was found.
            KernelObject = object;
          }
          if (!KernelObject) ATagFile.AddException({}, fileTag);
          break;
        }
        case QueryRequestFileTag:
          ATagFile.NextTagFileObject(*Request);
          break;
        case QueryResponseFileTag:
          ATagFile.NextTagFileObject(*Response);
          break;
        // Unknown tags are passed over by the Next() below.
        default:
          break;
      }
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  return true;
}

void TSQuery::WriteToTagFile(TSTagFile& ATagFile) const {
  // Writing is const, but the structural execution changes the response; restore() closes it again
  // afterwards.
  auto* self = const_cast<TSQuery*>(this);
  // Saving a query whose request is open but whose response is not: a silent check and a
  // structural execution give the saved response its sheets.
  const bool structural = StructuralOpen() && Request->States.Contains(TSObjectState::osOpened) &&
                          !Response->States.Contains(TSObjectState::osOpened) && Request->Check(false);
  // The result is not tested: when the execution fails, the response is written as it stands.
  if (structural) self->Execute();
  const auto restore = [&] {
    if (structural) Response->Close();
  };
  try {
    const TSDatamart* datamart = GetDatamart();
    const TSGrant* owner = dynamic_cast<const TSGrant*>(Owner);
    const bool fullRights = owner && owner == GetFullRightsGrant(this);
    // A query owned by the full-rights grant, as AcquireQuery makes it, is written without its
    // kernel object, which it already has when read back. In a package the object is written in
    // any case.
    if (datamart && (!fullRights || GetIsPackaged())) {
      ATagFile.AppendFileTag(QueryKernelObjectFileTag);
      datamart->WriteDatamartObjectToFile(ATagFile, KernelObject);
      // The theme goes right behind the template, where ReadFromTagFile looks for it when the
      // template no longer exists.
      if (const auto* tpl = dynamic_cast<const TSTemplate*>(KernelObject); tpl && tpl->Theme)
        datamart->WriteDatamartObjectToFile(ATagFile, tpl->Theme);
    }
    // The request precedes the response, so a reader has the request filled when it comes to the
    // response's sheets.
    ATagFile.AppendTagFileObject(QueryRequestFileTag, Request.get());
    ATagFile.AppendTagFileObject(QueryResponseFileTag, Response.get());
    ATagFile.AppendFileTag(EndFileTag);
  } catch (...) {
    // A failed write must also close the response opened for it; the error then goes on to the
    // caller.
    restore();
    throw;
  }
  restore();
}
