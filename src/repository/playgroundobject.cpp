// The play-ground object: owner chain, open and close, locales, localized texts and scripts.
#include "repository/playgroundobject.h"

#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/localization.h"
#include "repository/script.h"

// ---- TSPlayGroundString --------------------------------------------------------------

TSPlayGroundString::TSPlayGroundString(TSPlayGroundObject* APlayGroundObject) : PlayGroundObject(APlayGroundObject) {}

// The register holds plain pointers, so a string still listed after its end would be touched by
// the next DeleteLocaleStrings.
TSPlayGroundString::~TSPlayGroundString() { Unregister(); }

// A string made without an object takes the product's locale for both the active and the default
// one.
quint32 TSPlayGroundString::GetActiveLocaleId() const {
  return PlayGroundObject ? PlayGroundObject->GetActiveLocaleId() : ProductLocaleId();
}

quint32 TSPlayGroundString::GetDefaultLocaleId() const {
  return PlayGroundObject ? PlayGroundObject->GetDefaultLocaleId() : ProductLocaleId();
}

// Leaving the old register first keeps a string in one register at most. A null register leaves it
// unlisted, which is the normal state where no register is kept.
void TSPlayGroundString::Register(const std::shared_ptr<TSList>& ALocaleStrings) {
  Unregister();
  if (!ALocaleStrings) return;
  ALocaleStrings->AddUnique(this);
  FLocaleStrings = ALocaleStrings;
}

void TSPlayGroundString::Unregister() {
  // lock() gives null when the register was freed before the string; then there is nothing to
  // leave.
  if (const std::shared_ptr<TSList> list = FLocaleStrings.lock()) list->Remove(this);
  FLocaleStrings.reset();
}

// ---- TSPlayGroundObject --------------------------------------------------------------

TSDatamart* TSPlayGroundObject::GetDatamart() const {
  // The search climbs the owner chain, one virtual call per level, until an override answers. The
  // cast gives null for a null owner and for one that is not a play-ground object, and either ends
  // the climb with nullptr.
  const auto* owner = dynamic_cast<const TSPlayGroundObject*>(Owner);
  return owner ? owner->GetDatamart() : nullptr;
}

TSDatawarehouse* TSPlayGroundObject::GetDatawarehouse() const {
  const auto* owner = dynamic_cast<const TSPlayGroundObject*>(Owner);
  return owner ? owner->GetDatawarehouse() : nullptr;
}

quint32 TSPlayGroundObject::GetActiveLocaleId() const {
  // The datamart's localization goes before the data warehouse's language, and the product's
  // locale comes last. A datamart without an active localization does not end the search; it falls
  // through to the next source.
  if (const TSDatamart* datamart = GetDatamart())
    if (const TSLocalization* localization = datamart->GetActiveLocalization()) return localization->GetLocaleId();
  if (const TSDatawarehouse* datawarehouse = GetDatawarehouse())
    if (const TSLanguage* language = datawarehouse->GetActiveLanguage()) return language->GetLocaleId();
  return TSLocaleString::ProductLocaleId();
}

quint32 TSPlayGroundObject::GetDefaultLocaleId() const {
  if (const TSDatamart* datamart = GetDatamart())
    if (const TSLocalization* localization = datamart->GetDefaultLocalization()) return localization->GetLocaleId();
  if (const TSDatawarehouse* datawarehouse = GetDatawarehouse())
    if (const TSLanguage* language = datawarehouse->GetDefaultLanguage()) return language->GetLocaleId();
  return TSLocaleString::ProductLocaleId();
}

bool TSPlayGroundObject::Open() {
  // Opening an open object succeeds without running InternalOpen again.
  if (States.Contains(TSObjectState::osOpened)) return true;
  // The guard takes osOpening away on every way out, also when InternalOpen throws.
  struct TSOpening {
    TSObjectStates& States;
    ~TSOpening() { States.Exclude(TSObjectState::osOpening); }
  } opening{States};
  States.Include(TSObjectState::osOpening);
  const bool result = InternalOpen();
  if (result) {
    States.Include(TSObjectState::osOpened);
    // A success wipes the mark of an earlier failure, so an object whose open failed can simply be
    // opened again.
    States.Exclude(TSObjectState::osOpenFailed);
  } else {
    // Close would return at once here, because osOpened was never set. InternalClose therefore has
    // to cope with an object that is only partly built.
    InternalClose();
    States.Include(TSObjectState::osOpenFailed);
  }
  return result;
}

void TSPlayGroundObject::Close() {
  if (!States.Contains(TSObjectState::osOpened)) return;
  // The guard works after InternalClose: while that runs, osOpened and osClosing are both set.
  // Afterwards the object counts as closed and no longer as unwritten, even if InternalClose
  // threw.
  struct TSClosing {
    TSObjectStates& States;
    ~TSClosing() {
      States.Exclude(TSObjectState::osClosing);
      States.Exclude(TSObjectState::osOpened);
      States.Exclude(TSObjectState::osUnwritten);
    }
  } closing{States};
  States.Include(TSObjectState::osClosing);
  InternalClose();
}

bool TSPlayGroundObject::GetIsPackaged() const {
  // Data warehouses of the repository have no owner; the only other owner is a package.
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  return datawarehouse && datawarehouse->Owner;
}

std::shared_ptr<TSList> TSPlayGroundObject::GetLocaleStrings() const {
  // The data warehouse is asked only when there is no datamart. A datamart whose own register is
  // null gives null, and its strings stay unlisted.
  if (const TSDatamart* datamart = GetDatamart()) return datamart->LocaleStrings;
  if (const TSDatawarehouse* datawarehouse = GetDatawarehouse()) return datawarehouse->LocaleStrings;
  return nullptr;
}

void TSPlayGroundObject::AddLocaleString(TSPlayGroundString* ALocaleString) const {
  if (ALocaleString) ALocaleString->Register(GetLocaleStrings());
}

void TSPlayGroundObject::RemoveLocaleString(TSPlayGroundString* ALocaleString) const {
  if (ALocaleString) ALocaleString->Unregister();
}

void TSPlayGroundObject::DeleteLocaleStrings(quint32 ALocaleId) const {
  const std::shared_ptr<TSList> list = GetLocaleStrings();
  if (!list) return;
  for (TSObject* item : *list) {
    auto* string = static_cast<TSPlayGroundString*>(item);
    // A negative index means the string has no text in this locale. Strings that lose their last
    // text here stay allocated and registered.
    const int index = string->GetIndex(ALocaleId);
    if (index >= 0) string->Delete(index);
  }
}

// Creates and registers the string at first use; later calls return the same one. The caller's
// unique_ptr stays the owner.
TSPlayGroundString* TSPlayGroundObject::AcquirePlayGroundString(std::unique_ptr<TSPlayGroundString>& APlayGroundString) {
  if (!APlayGroundString) {
    APlayGroundString = std::make_unique<TSPlayGroundString>(this);
    AddLocaleString(APlayGroundString.get());
  }
  return APlayGroundString.get();
}

void TSPlayGroundObject::ReleasePlayGroundString(std::unique_ptr<TSPlayGroundString>& APlayGroundString,
                                                 bool AOnlyIfEmpty) {
  if (!APlayGroundString || (AOnlyIfEmpty && !APlayGroundString->IsEmpty())) return;
  APlayGroundString.reset();  // the string leaves the register as it is freed
}

void TSPlayGroundObject::SetPlayGroundText(std::unique_ptr<TSPlayGroundString>& APlayGroundString,
                                           const QString& AString, quint32 ALocaleId) {
  // Setting an empty text on a missing string creates one and frees it again below. A pointer
  // taken from AcquirePlayGroundString earlier may therefore dangle after this call.
  AcquirePlayGroundString(APlayGroundString)->SetString(AString, ALocaleId);
  ReleasePlayGroundString(APlayGroundString, true);
}

TSScript* TSPlayGroundObject::AcquireScript(std::unique_ptr<TSScript>& AScript) {
  if (!AScript) {
    AScript = std::make_unique<TSScript>(this);
    AddLocaleString(AScript.get());
  }
  return AScript.get();
}

void TSPlayGroundObject::ReleaseScript(std::unique_ptr<TSScript>& AScript, bool AOnlyIfEmpty) {
  if (!AScript || (AOnlyIfEmpty && !AScript->IsEmpty())) return;
  AScript.reset();
}

bool TSPlayGroundObject::SetScriptSourceCode(std::unique_ptr<TSScript>& AScript, const QString& ASourceCode) {
  // The old text is copied first, because the script may be freed on the next line.
  const QString before = AScript ? AScript->GetSourceCode() : QString();
  // When SetSourceCode answers false the whole script goes, empty or not. A script that held "a"
  // then compares "" with "a", and the method reports a change.
  if (!AcquireScript(AScript)->SetSourceCode(ASourceCode)) ReleaseScript(AScript, false);
  const QString after = AScript ? AScript->GetSourceCode() : QString();
  return after != before;
}

QString TSPlayGroundObject::GetPlayGroundStringText(const TSPlayGroundString* APlayGroundString) {
  return APlayGroundString ? APlayGroundString->GetString() : QString();
}
