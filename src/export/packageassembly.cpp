// Package assembly: the content of a package from an executed query, its data streams, and
// the package file.
#include "export/packageassembly.h"

#include <stdexcept>

#include "export/packagepruning.h"
#include "formats/customformfile.h"
#include "formats/packageprefs.h"
#include "foundation/messages.h"
#include "query/dataenginestream.h"
#include "query/kernel.h"
#include "query/listdataengine.h"
#include "query/package.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/shelf.h"
#include "query/shot.h"
#include "query/task.h"
#include "data/datablock.h"
#include "data/datastack.h"
#include "repository/datamart.h"
#include "repository/datarange.h"
#include "repository/datawarehouse.h"
#include "repository/filter.h"
#include "repository/kernelobject.h"
#include "repository/localization.h"
#include "repository/playground.h"
#include "repository/user.h"
#include "repository/value.h"

namespace {

// The lookup that holds the members of a filter's values: only an item value of a level
// entity has one.
TSLookup* PackageFilterLookup(const TSFilter& AFilter) {
  TSValue* value = AFilter.GetValue();
  const auto* entity = value ? dynamic_cast<TSLevelEntity*>(value->GetEntity()) : nullptr;
  if (!entity || !entity->HasLookup()) return nullptr;
  return AcquireValueLookup(value);
}

// Callers use the value table and the value without a further check once this is true.
bool PackageFilterStored(const TSFilter& AFilter) { return AFilter.Active && AFilter.ValueTable && AFilter.GetValue(); }

// A package without a chosen localization takes the active one of the query's datamart.
void KeepPackageLocalization(const TSDatamart& ASource, TSPackage& APackage) {
  // Locale id 0 means none was chosen. A second call changes nothing once an id is set.
  if (APackage.PackagePrefs->LocalizationLocaleId != 0) return;
  if (const TSLocalization* active = ASource.GetActiveLocalization())
    APackage.PackagePrefs->LocalizationLocaleId = active->GetLocaleId();
}

}  // namespace

// ---- streams --------------------------------------------------------------------------

void StoreDataEngineStream(TSDataEngine* AEngine, TSPackage& APackage, bool ACheckRecordHits) {
  if (AEngine) APackage.AddDataEngineStream(*AEngine, ACheckRecordHits);
}

// Marks which lookup members the answer uses, then writes the lookups, the shelves in shelf mode,
// and the shot last. Marking must be complete before the first lookup is written. A query without
// request, response or shot gives false, and so does an exception, which is also reported.
bool StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage) {
  try {
    if (!AQuery.Request || !AQuery.Response || !AQuery.Response->Shot) return false;
    const bool shelfMode = APackage.PackagePrefs->Permissions.Contains(TSPermission::peShelfMode);
    // Filling the same package again starts from an empty list instead of adding to the streams of
    // the last run.
    APackage.DataEngineStreams.clear();
    TSRequest& request = *AQuery.Request;
    TSShot& shot = *AQuery.Response->Shot;

    // Only the members the answer refers to are stored: the hits of each lookup start again
    // from nothing, once per run.
    std::vector<TSLookup*> reset;
    // Blocks and filters can share a lookup. If two filters do, a second reset would wipe the hits
    // the first one had just set.
    const auto resetOnce = [&reset](TSLookup* ALookup) {
      if (std::find(reset.begin(), reset.end(), ALookup) != reset.end()) return;
      ALookup->ResetRecordHits();
      reset.push_back(ALookup);
    };
    // Shelf mode skips the marking; the lookups of the levels are then stored without the check
    // for hits.
    if (!shelfMode) {
      for (const auto& stack : shot.DataStacks) {
        for (int b = stack->RootDataBlockId; b < stack->DataBlockCount(); ++b) {
          TSDataBlock* block = stack->DataBlock(b);
          TSLookup* lookup = block->LevelEntity && block->LevelEntity->HasLookup() ? AcquireLookup(block->LevelEntity) : nullptr;
          if (lookup && !OpenLookupWithRows(lookup)) lookup = nullptr;
          if (lookup) resetOnce(lookup);
          // Assigned even when null, so that a block does not keep a lookup from an earlier run.
          block->Lookup = lookup;
        }
      }
      for (TSObject* item : request.Filters) {
        const auto* filter = static_cast<TSFilter*>(item);
        TSLookup* lookup = PackageFilterStored(*filter) ? PackageFilterLookup(*filter) : nullptr;
        if (!lookup || !OpenLookupWithRows(lookup)) continue;
        // A lookup of a filter only (no block of the answer) has hits of an earlier run.
        resetOnce(lookup);
        lookup->SetRecordHits(*filter->ValueTable->DataTable);
      }
      // Runs after both loops above, since a later reset would lose the hits set here.
      for (const auto& stack : shot.DataStacks) SetLookupsRecordHits(*stack);
    }
    IncTaskProgress(1);

    for (TSObject* item : request.LevelEntities) {
      auto* level = static_cast<TSLevelEntity*>(item);
      if (TSLookup* lookup = level->HasLookup() ? AcquireLookup(level) : nullptr; OpenLookupWithRows(lookup))
        StoreDataEngineStream(lookup, APackage, !shelfMode);
    }
    IncTaskProgress(1);
    for (TSObject* item : request.Filters) {
      const auto* filter = static_cast<TSFilter*>(item);
      // A filter on an entity that is also a level of the request is passed over, as the loop
      // above has dealt with that level.
      if (!PackageFilterStored(*filter) || request.LevelEntities.Contains(filter->GetValue()->GetEntity())) continue;
      TSLookup* lookup = PackageFilterLookup(*filter);
      if (!lookup || !OpenLookupWithRows(lookup)) continue;
      // In shelf mode nothing has been reset so far, so this is the first reset. Otherwise a
      // lookup already reset above is left alone and only gets its filter hits again. These
      // lookups are stored with the check for hits in both modes.
      resetOnce(lookup);
      lookup->SetRecordHits(*filter->ValueTable->DataTable);
      StoreDataEngineStream(lookup, APackage, true);
    }
    IncTaskProgress(1);
    if (shelfMode) {
      // The sheets acquire their shelves before the query's shelves are walked; a shelf that is
      // not open gets no stream.
      for (TSObject* item : AQuery.Response->ResponseSheets) static_cast<TSResponseSheet*>(item)->AcquireShelves(false, false);
      for (TSObject* item : AQuery.Shelves)
        if (auto* shelf = static_cast<TSShelf*>(item); shelf->Opened()) StoreDataEngineStream(shelf, APackage, false);
    }
    // A failure to add the shot makes the whole call fail.
    if (!APackage.AddDataEngineStream(shot, false)) return false;
    IncTaskProgress(1);
    return true;
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}

// ---- content --------------------------------------------------------------------------

bool BuildPackageContent(TSQuery& AQuery, TSPackage& APackage) {
  try {
    TSDatamart* source = AQuery.GetDatamart();
    TSKernelObject* kernelObject = AQuery.KernelObject;
    const TSKernel* kernel = (AQuery.KernelObject ? AQuery.KernelObject->GetKernel() : nullptr);
    if (!source || !kernelObject || !kernel || !AQuery.Response || !AQuery.Response->Shot) return false;
    TSDatamart& copy = *APackage.GetDatamart();
    APackage.DatabaseEngineFileFormatVersion = PackageStreamFormatVersion;
    if (const TSDatawarehouse* warehouse = source->GetDatawarehouse()) APackage.GetDatawarehouse()->SetCode(warehouse->GetCode());

    const TDateTime executed = AQuery.Response->Shot->ExecutionDateTime;
    // Historical data carries the update time of its kernel object; other data is dated by the
    // moment the query ran.
    APackage.DataUpdateDateTime = kernel->IsHistorical() ? kernelObject->GetDataUpdateDateTime() : executed;
    APackage.ExecutionDateTime = executed;

    // A package refreshed in its window starts from empty preferences: without its locale id
    // it would keep no localization but the default one and format in no locale at all.
    KeepPackageLocalization(*source, APackage);
    copy.Assign(source);
    copy.States.Include(TSObjectState::osOpened);
    {
      // The block ends the pruning object's life before the playground opens and the query is
      // copied.
      TSPackagePruning pruning(AQuery, APackage);
      if (!pruning.Prune()) return false;
    }
    if (copy.PlayGround) copy.PlayGround->Open();
    IncTaskProgress(1);

    APackage.Query->Assign(&AQuery);
    // Only a range marked as updated and not as undefined is carried over. Its other flags are
    // dropped: the packaged range holds the two dates and the updated flag alone.
    if (const TSDataRange* range = kernelObject->GetDataRange();
        range && range->Flags.Contains(TSDataRangeFlag::drfUpdated) && !range->Flags.Contains(TSDataRangeFlag::drfUndefined))
      if (TSKernelObject* packaged = APackage.Query->KernelObject)
        if (TSDataRange* own = packaged->AcquireDataRange()) {
          own->BeginDate = range->BeginDate;
          own->EndDate = range->EndDate;
          own->Flags = TSDataRangeFlags{TSDataRangeFlag::drfUpdated};
        }
    // Shelf streams are stored only with this permission, so without it the packaged sheets leave
    // shelf mode.
    if (!APackage.PackagePrefs->Permissions.Contains(TSPermission::peShelfMode) && APackage.Query->Response)
      for (TSObject* item : APackage.Query->Response->ResponseSheets)
        static_cast<TSResponseSheet*>(item)->SheetModes.Exclude(TSSheetMode::smShelf);
    // The streams are taken from the executed query, not from the copy in the package.
    return StoreDataEngineStreams(AQuery, APackage);
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}

// ---- the package file -----------------------------------------------------------------

bool CreatePackage(TSQueryFile& AQueryFile, const QString& APath) {
  // Declared outside the try block, so the progress ends on every way out, after the objects
  // inside are gone and after an exception has been reported.
  struct TSPackageProgressEnd {
    ~TSPackageProgressEnd() { EndTaskProgress(); }
  } progressEnd;
  try {
    BeginTaskProgress(0, 7, 6570, 0);
    TSQuery* query = AQueryFile.GetQuery();
    TSDatamart* source = query ? query->GetDatamart() : nullptr;
    TSDatawarehouse* sourceWarehouse = source ? source->GetDatawarehouse() : nullptr;
    if (!source || !sourceWarehouse) return false;
    auto file = std::make_unique<TSPackageFile>();
    TSPackage& package = *file->Package;
    package.PackagePrefs->Assign(AQueryFile.PackagePrefs.get());
    // Has to come before the language is looked up by this locale id.
    KeepPackageLocalization(*source, package);

    TSDatawarehouse& warehouse = *package.GetDatawarehouse();
    // The source's language for the chosen locale becomes both the default and the active one of
    // the package. If none is found, neither is set here.
    if (const TSLanguage* language = sourceWarehouse->GetLanguage(package.PackagePrefs->LocalizationLocaleId, true)) {
      TSLanguage* own = warehouse.AcquireLanguage(language->GetLocaleId());
      warehouse.SetDefaultLanguage(own);
      warehouse.SetActiveLanguage(own);
      own->Assign(language);
    }
    IncTaskProgress(1);

    // Declared after the file and so destroyed before it: query, datamart and warehouse are closed
    // in that order while the package still exists. This also holds for a failed build and for an
    // exception, and after a save it happens once the file is written.
    struct TSPackageFileEnd {
      TSPackage& Package;
      ~TSPackageFileEnd() {
        Package.Query->Close();
        Package.GetDatamart()->Close();
        Package.GetDatawarehouse()->Close();
      }
    } end{package};

    const TSUser* user = sourceWarehouse->GetPlaygroundUser();
    if (user) file->SetStoredLastEditUser(user->GetCode(), user->GetCaption(), user->GetDescription());
    // The creation user is stored even when there is none, with empty texts, while the last editor
    // is set only when known.
    file->SetStoredCreationUser(user ? user->GetCode() : QString(), user ? user->GetCaption() : QString(),
                                user ? user->GetDescription() : QString());
    file->CustomFormFilePrefs->OpenMode = TSOpenMode::omView;
    // The permissions forced by the query are added for the file only; the package's own
    // preferences stay as they are.
    file->CustomFormFilePrefs->Permissions = package.PackagePrefs->Permissions | query->GetForcedPackagePermissions();
    // When the content fails, saving is not reached and nothing is written to the path.
    if (!BuildPackageContent(*query, package)) return false;
    return file->SaveToFile(APath);
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}

// ---- installation ---------------------------------------------------------------------

namespace {
bool CreatePackageTask(TSTaskInputs& AInputs) {
  // Without a query file or a path the task fails before any progress starts.
  return AInputs.QueryFile && !AInputs.FilePath.isEmpty() && CreatePackage(*AInputs.QueryFile, AInputs.FilePath);
}
// The initializer registers the task while the program's static objects are set up; the comma
// expression only supplies a value for the constant.
[[maybe_unused]] const bool CreatePackageTaskInstalled =
    (SetTaskFunction(TSTaskKind::tkCreatePackage, &CreatePackageTask), true);
}  // namespace

bool TSPackageAssembly::StoreDataEngineStreams(TSQuery& AQuery, TSPackage& APackage) {
  // The leading colons pick the free function; without them the method would call itself without
  // end.
  return ::StoreDataEngineStreams(AQuery, APackage);
}

namespace {
TSPackageAssembly& InstalledPackageAssembly() {
  // Created on first use and kept until the program ends, so the installed pointer stays valid and
  // installing twice hands over the same object.
  static TSPackageAssembly assembly;
  return assembly;
}
}  // namespace

void InstallPackageAssembly() { SetPackageServices(&InstalledPackageAssembly()); }

// Only the registration is withdrawn; the object lives on and can be installed again.
void UninstallPackageAssembly() { SetPackageServices(nullptr); }
