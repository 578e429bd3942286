// The list data engines' shared open, close and list sheet, and where the grant keeps them.
#include "query/listdataengine.h"

#include <algorithm>

#include "data/datastack.h"
#include "data/displayfactory.h"
#include "foundation/messages.h"
#include "query/display.h"
#include "query/displayfinders.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "query/kernel.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/fact.h"
#include "repository/family.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/playground.h"
#include "repository/value.h"

TSListDataEngine::TSListDataEngine(TSGrant* AGrant) : Grant(AGrant) {
  if (AGrant) Datamart = AGrant->GetDatamart();
}

TSListDataEngine::~TSListDataEngine() {
  // The sheet works on the engine's stack: it goes first.
  if (ListSheet) ListSheet->Close();
  ListSheet.reset();
}

bool TSListDataEngine::Open() {
  // A failed open stands until a response opens again (RetryFailedListDataEngines): its
  // message shows once per execution, and a passing failure is not kept for good.
  if (States.Contains(TSObjectState::osOpenFailed)) return false;
  if (NeedsRefresh()) Close();
  if (Datamart) IsPackaged = Datamart->GetIsPackaged();
  if (TSDataEngine::Open()) return true;
  States.Include(TSObjectState::osOpenFailed);
  return false;
}

void TSListDataEngine::InternalClose() {
  if (ListSheet) ListSheet->Close();
  Displays.clear();
  RecordHitsCounter = 0;
  FKeyIndex.reset();
  TSDataEngine::InternalClose();
}

TSListSheet* TSListDataEngine::AcquireListSheet() {
  if (!ListSheet) {
    ListSheet = CreateListSheet(GetListSheetClass(), this);
    if (!ListSheet) return nullptr;
    TSSheetFormatOptions& options = ListSheet->AcquireSheetFormat(true).Options;
    options.Exclude(TSSheetFormatOption::sfoShowSectionHeaders);
    options.Exclude(TSSheetFormatOption::sfoShowSliceHeaders);
    options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
    ListSheet->AcquireSheetLook(true);
  }
  if (!ListSheet->Opened()) {
    ListSheet->DataStack = DataStack;
    ListSheet->LevelEntities.Clear();
    if (DataStack)
      for (TSLevelEntity* entity : DataStack->LevelEntities) ListSheet->LevelEntities.Add(entity);
    if (ListSheet->Open()) ListSheet->LinkDisplays();
  }
  return ListSheet.get();
}

bool TSListDataEngine::InternalCreateDataStackDisplays(TSDataStack* ADataStack) {
  // Without the displays' factory (a program that installed none) there is nothing to show.
  if (!DataBlockDisplayFactory()) {
    NotifyEvent(9526, {GetDescription()});
    return false;
  }
  try {
    Displays.clear();
    CreateListDisplays(*ADataStack);
    std::stable_sort(Displays.begin(), Displays.end(),
                     [](const TSDisplay* A, const TSDisplay* B) { return CompareDisplays(A, B) < 0; });
    return true;
  } catch (const std::exception&) {
    NotifyEvent(9526, {GetDescription()});
    return false;
  }
}

// ---- where the grant keeps them ----

namespace {
TSGrantParams* ListEngineGrantParams(const TSEntity* AEntity, TSGrant*& AGrant) {
  TSDatamart* datamart = AEntity ? AEntity->GetDatamart() : nullptr;
  AGrant = datamart ? datamart->PlayGroundGrant : nullptr;
  return AGrant ? AGrant->GrantParams.get() : nullptr;
}
}  // namespace

TSLookup* AcquireLookup(TSLevelEntity* ALevelEntity) {
  if (!ALevelEntity || !ALevelEntity->HasLookup()) return nullptr;
  TSGrant* grant = nullptr;
  TSGrantParams* params = ListEngineGrantParams(ALevelEntity, grant);
  if (!params) return nullptr;
  for (TSObject* item : params->Lookups) {
    auto* lookup = static_cast<TSLookup*>(item);
    if (lookup->GetLevelEntity() == ALevelEntity) return lookup;
  }
  auto* lookup = new TSLookup(grant);
  lookup->SetLevelEntity(ALevelEntity);
  params->Lookups.Add(lookup);
  return lookup;
}

TSLookup* AcquireValueLookup(TSValue* AValue) {
  if (!AValue || AValue->Kind() != TSValueKind::vkItem) return nullptr;
  auto* level = dynamic_cast<TSLevelEntity*>(AValue->GetEntity());
  return level ? AcquireLookup(level) : nullptr;
}

bool OpenLookupWithRows(TSLookup* ALookup) {
  if (!ALookup) return false;
  const bool structural = StructuralOpen();
  if (ALookup->Opened()) {
    if (!ALookup->SkipExecution || structural) return true;
    ALookup->Close();
  }
  ALookup->SkipExecution = structural;
  return ALookup->Open();
}

TSScan* AcquireScan(TSKernel* AKernel, TSLevelEntity* ALevelEntity) {
  TSGrant* grant = nullptr;
  TSGrantParams* params = ListEngineGrantParams(ALevelEntity, grant);
  if (!params) return nullptr;
  const TSDatamart* datamart = ALevelEntity->GetDatamart();
  const TSList* facts = AKernel ? &AKernel->Facts : datamart->Library ? &datamart->Library->Facts : nullptr;
  std::vector<TSFact*> candidates;
  std::vector<const TSFamily*> families;
  if (facts)
    for (TSObject* item : *facts) {
      auto* fact = static_cast<TSFact*>(item);
      // Of each family only the first fact counts: the others hold the same members.
      if (std::find(families.begin(), families.end(), fact->Family) != families.end()) continue;
      families.push_back(fact->Family);
      const TSKernel* kernel = fact->GetKernel();
      if (kernel && kernel->States.Contains(TSObjectState::osOpened) && kernel->Includes(ALevelEntity, false))
        candidates.push_back(fact);
    }
  // The lookup whose texts the scan shows; one that failed to open is tried again each
  // time the scan is asked for, which does nothing until a response clears the failure.
  const auto linkLookup = [ALevelEntity](TSScan* AScan) {
    // A linked lookup that a save opened since without its rows reads them now.
    if (AScan->Lookup) {
      OpenLookupWithRows(AScan->Lookup);
      return;
    }
    if (TSLookup* lookup = AcquireLookup(ALevelEntity); lookup && OpenLookupWithRows(lookup)) {
      AScan->Lookup = lookup;
      // Displays made without the lookup are made again with its texts.
      if (AScan->States.Contains(TSObjectState::osOpened)) AScan->Close();
    }
  };
  for (TSObject* item : params->Scans) {
    auto* scan = static_cast<TSScan*>(item);
    if (scan->GetLevelEntity() == ALevelEntity && scan->Facts == candidates) {
      linkLookup(scan);
      return scan;
    }
  }
  auto* scan = new TSScan(grant);
  scan->Facts = candidates;
  scan->SetLevelEntity(ALevelEntity);
  params->Scans.Add(scan);
  linkLookup(scan);
  return scan;
}

void RetryFailedListDataEngines(TSGrant* AGrant) {
  if (!AGrant || !AGrant->GrantParams) return;
  for (TSList* list : {&AGrant->GrantParams->Lookups, &AGrant->GrantParams->Scans})
    for (TSObject* item : *list) static_cast<TSListDataEngine*>(item)->States.Exclude(TSObjectState::osOpenFailed);
}
