// The legacy query import: binding to the data warehouse, datamart and template, the file's
// modes, protections and permissions, and the request (modes, calendar, scale, hooks, time
// selections, levels, quantities, filters with their rows).
#include "legacy/legacyquery.h"

#include <cmath>
#include <exception>

#include "formats/customformfile.h"
#include "formats/storedranges.h"
#include "foundation/storednumber.h"
#include "foundation/datarecord.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/tagfile.h"
#include "legacy/legacyqueryreader.h"
#include "query/kernel.h"
#include "query/package.h"
#include "query/protectedobject.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/scenery.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/user.h"
#include "repository/userstore.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;

namespace {

// The name of a stored enumeration, in its own type only; nothing for another name.
template <class E>
std::optional<E> NextLegacyEnum(TSTagFile& ATagFile) {
  // The field is consumed even when its name is unknown, so the reads after it stay on their own
  // fields. The caller chooses between a default and dropping the setting.
  return EnumFromName<E>(ATagFile.NextAnsiString());
}

// A level is a dimension or a period; quantities and filter values, below, take attributes and
// measures but no periods.
const TSLegacyEntityKinds LevelKinds{TSEntityKind::ekDimension, TSEntityKind::ekPeriod};
const TSLegacyEntityKinds ValueKinds{TSEntityKind::ekDimension, TSEntityKind::ekAttribute, TSEntityKind::ekMeasure};

// Several old protections fall together in one kind: creating, deleting and renaming sheets each
// give prkResponseSheets, so a file that protected just one of them comes in with the whole kind.
TSProtectionKind LegacyProtectionKind(TSLegacyProtection AProtection) {
  using P = TSLegacyProtection;
  using K = TSProtectionKind;
  switch (AProtection) {
    case P::prCreateSheet:
    case P::prDeleteSheet:
    case P::prRenameSheet: return K::prkResponseSheets;
    case P::prFilterMode:
    case P::prPeriodMode:
    case P::prYear: return K::prkRequestSceneries;
    case P::prHook:
    case P::prScalePeriod:
    case P::prTimeSelection: return K::prkRequestTime;
    case P::prLeafFilter:
    case P::prNodeFilter: return K::prkRequestFilters;
    case P::prLeafSelection: return K::prkRequestQuantityEntities;
    case P::prNodeSelection: return K::prkRequestLevelEntities;
    case P::prOptions: return K::prkResponseSheetColumns;
    case P::prPrtLayout:
    case P::prPrtSubject:
    case P::prPrtTitle:
    case P::prPrtTotals: return K::prkReportParams;
    case P::prSort: return K::prkResponseSheetSort;
    // ReadProtection passes this one by before calling, so the return after the switch is no
    // mapping for it.
    case P::prSmartMarking: break;
  }
  return K::prkResponseSheetSort;
}

TSPermission LegacyPermission(TSLegacyPermission APermission) {
  switch (APermission) {
    case TSLegacyPermission::pmLoad: return TSPermission::peLoad;
    case TSLegacyPermission::pmProtection: return TSPermission::peProtect;
    case TSLegacyPermission::pmPublish: return TSPermission::peExport;
    case TSLegacyPermission::pmSave: return TSPermission::peSave;
  }
  return TSPermission::peLoad;
}

}  // namespace

// Reads field AIndex as a value of ADataType and appends it to ARecord. False means that the type
// has no case here or the value does not fit it; ReadFilter then refuses the whole filter.
bool AddLegacyCell(TSDataRecord& ARecord, TSTagFile& ATagFile, int AIndex, TSDataType ADataType) {
  bool isNull = false;
  // Texts were ANSI in the previous version; here any text key (wide ones too) takes them.
  if (GetDataTypeKind(ADataType) == TSDataTypeKind::dtkString) {
    const QString text = ATagFile.GetAnsiString(AIndex, &isNull);
    // A longer text is cut, not refused: of 300 characters the first 255 remain.
    return ARecord.AddString(QStringView(text).left(255), ADataType, isNull);
  }
  switch (ADataType) {
    case TSDataType::dtDate: {
      const TDateTime value = ATagFile.GetDateTime(AIndex, &isNull);
      // A day no calendar holds (no number, or beyond year 9999) does not fit the value.
      if (!isNull && !ulmaro::calendar::IsValidDayNumber(value)) return false;
      // Floor drops the time of day, so 45000.75 is stored as 45000. A null field has skipped the
      // day check above, so its value is not cast but replaced by 0.
      return ARecord.AddDate(isNull ? 0 : qint32(std::floor(value)), isNull);
    }
    case TSDataType::dtDateTime: {
      const TDateTime value = ATagFile.GetDateTime(AIndex, &isNull);
      return ARecord.AddDateTime(value, isNull);
    }
    case TSDataType::dtDouble: {
      const double value = ATagFile.GetDouble(AIndex, &isNull);
      return ARecord.AddDouble(value, isNull);
    }
    case TSDataType::dtInteger: {
      const qint32 value = ATagFile.GetInteger(AIndex, &isNull);
      return ARecord.AddInteger(value, isNull);
    }
    case TSDataType::dtSmallint: {
      const qint32 value = ATagFile.GetInteger(AIndex, &isNull);
      // Tested on the 32-bit value, because the cast below would wrap: 40000 would become -25536.
      if (value < -32768 || value > 32767) return false;
      return ARecord.AddSmallInt(qint16(value), isNull);
    }
    default: return false;
  }
}

TSLegacyQueryReader::TSLegacyQueryReader(TSResponseFile& AFile, TSTagFile& ATagFile, bool APackageMode)
    : FFile(AFile), FTagFile(ATagFile), FPackageMode(APackageMode) {
  if (FPackageMode) {
    // The static cast rests on APackageMode, which ReadLegacyQuery sets only when the file really
    // is a TSPackageFile. The package brings its own datawarehouse and datamart, so their records
    // later just give them codes.
    auto& package = static_cast<TSPackageFile&>(AFile);
    FDatawarehouse = package.Package->GetDatawarehouse();
    FDatamart = package.Package->GetDatamart();
  }
}

// For failures that have shown no message yet; ReadLegacyQuery answers them with the general one.
// A throw with true marks a failure already told.
void TSLegacyQueryReader::Fail() { throw TSLegacyQueryFailure{}; }

// Each record acts as soon as it is met, so the order in the file matters: the template record
// supplies the request, and the handlers that check for it fail when it is still missing.
void TSLegacyQueryReader::Read() {
  while (!FTagFile.IsEOF()) {
    FTagFile.BeginOfLine();
    bool isNull = false;
    const int code = FTagFile.NextInteger(&isNull);
    if (!isNull) ReadRecord(code);
    // A record read ahead by the last one is dispatched as it stands.
    if (FRecordHeld) FRecordHeld = false;
    else FTagFile.Next();
  }
}

void TSLegacyQueryReader::ReadRecord(int ACode) {
  switch (ACode) {
    case 100: return ReadDatawarehouse();
    case 110: return ReadDatamart();
    case 120: return ReadTemplate();
    case 200: return ReadRunMode();
    case 210: return ReadProtection();
    case 220: return ReadPermissions();
    case 2000: return ReadRequestMode();
    case 2090: return ReadCalendar();
    case 2100: return ReadScalePeriod();
    case 2200: return ReadHookKind();
    case 2210: return ReadTimeSelection();
    case 2220: return ReadHookDay();
    case 2230: return ReadLinkedHook();
    case 2240: return ReadParametricHook();
    case 3000: return ReadLevels();
    case 4000: return ReadQuantities();
    case 5000: return ReadFilter();
    default: ReadSheetRecord(ACode);
  }
}

// Reads by index and leaves the field cursor where it is. With AFirst 1, a record 3000, A, B gives
// A and B, and a record with nothing after its number gives an empty list.
QStringList TSLegacyQueryReader::RestOfRecord(int AFirst) const {
  QStringList result;
  for (int i = AFirst; i < FTagFile.FieldCount(); ++i) result << FTagFile.GetAnsiString(i);
  return result;
}

// ---- binding

void TSLegacyQueryReader::ReadDatawarehouse() {
  const QString code = FTagFile.NextAnsiString();
  if (FPackageMode) {
    if (FDatawarehouse) FDatawarehouse->SetCode(code);
    return;
  }
  // Outside a package the datawarehouse must be found, since the look-up of the datamart starts
  // from it.
  FDatawarehouse = FFile.FindDatawarehouse(code, false);
  if (!FDatawarehouse) Fail();
}

void TSLegacyQueryReader::ReadDatamart() {
  // Upper case before both uses: "sales" in the file names, or looks for, SALES.
  const QString code = FTagFile.NextAnsiString().toUpper();
  if (FPackageMode) {
    if (FDatamart) FDatamart->SetCode(code);
  } else {
    FDatamart = FFile.FindDatamart(FDatawarehouse, code, false);
  }
  if (!FDatamart) Fail();
  FFile.SetDatamart(FDatamart);
}

void TSLegacyQueryReader::ReadTemplate() {
  const QString code = FTagFile.NextAnsiString();
  auto* tpl = FDatamart && FDatamart->Presentation
                  ? static_cast<TSKernelObject*>(FDatamart->Presentation->Templates.FindByCode(code))
                  : nullptr;
  // A missing template and one that does not open have messages of their own, so both throws carry
  // true and no general message follows.
  if (!tpl) {
    NotifyEvent(9454, {code});
    throw TSLegacyQueryFailure{true};
  }
  if (!tpl->Open()) {
    NotifyEvent(9403, {tpl->GetDescription()});
    throw TSLegacyQueryFailure{true};
  }
  FQuery = FFile.GetQuery();
  if (!FQuery) Fail();
  FQuery->KernelObject = tpl;
  FTemplate = tpl;
  FKernel = tpl->GetKernel();
  FRequest = FQuery->Request.get();
  FResponse = FQuery->Response.get();
  // After this check a request implies a response and a kernel too. ReadProtection relies on it:
  // it tests FRequest alone and then uses FResponse as well.
  if (!FKernel || !FRequest || !FResponse) Fail();
}

void TSLegacyQueryReader::ReadRunMode() {
  TSCustomFormFilePrefs& prefs = *FFile.CustomFormFilePrefs;
  // An unknown name leaves OpenMode as it was. In a package the design mode turns into viewing, in
  // line with ReadPermissions, which adds peDesign only outside packages.
  if (const auto mode = NextLegacyEnum<TSLegacyRunMode>(FTagFile)) {
    switch (*mode) {
      case TSLegacyRunMode::rmDesign: prefs.OpenMode = FPackageMode ? TSOpenMode::omView : TSOpenMode::omDesign; break;
      case TSLegacyRunMode::rmPrint: prefs.OpenMode = TSOpenMode::omPrint; break;
      case TSLegacyRunMode::rmPreview:
      case TSLegacyRunMode::rmSheet: prefs.OpenMode = TSOpenMode::omView; break;
    }
  }
  const QString userCode = FTagFile.NextAnsiString();
  FFile.CreationDateTime = FTagFile.NextDateTime();
  // Cleared first, so that a code matching no user leaves the file without a creator instead of
  // with an earlier one.
  FFile.CreationUser = nullptr;
  // Users are told apart by case.
  if (FDatawarehouse && FDatawarehouse->UserManager)
    for (TSObject* item : FDatawarehouse->UserManager->Users)
      if (auto* user = static_cast<TSUser*>(item); user->GetCode() == userCode) {
        FFile.CreationUser = user;
        break;
      }
}

// Request and response kinds go straight to the query's own objects, while chart, printout and
// sheet kinds are only collected in the reader's sets.
void TSLegacyQueryReader::IncludeProtection(TSProtectionKind AKind) {
  switch (ProtectionFamilyOf(AKind)) {
    case TSProtectionFamily::prfChart: FChartProtection.Include(AKind); break;
    case TSProtectionFamily::prfPrintout: FPrintoutProtection.Include(AKind); break;
    case TSProtectionFamily::prfRequest: FRequest->ProtectionKinds.Include(AKind); break;
    case TSProtectionFamily::prfResponse: FResponse->ProtectionKinds.Include(AKind); break;
    case TSProtectionFamily::prfResponseSheet: FSheetProtection.Include(AKind); break;
  }
}

void TSLegacyQueryReader::ReadProtection() {
  if (!FRequest) Fail();
  const auto kind = NextLegacyEnum<TSLegacyProtectionKind>(FTagFile);
  // An unknown kind costs only this setting; the rest of the query is still read.
  if (!kind) return DropSettings();
  using K = TSProtectionKind;
  switch (*kind) {
    case TSLegacyProtectionKind::pkFull:
      for (K value : EnumValues<K>()) IncludeProtection(value);
      break;
    case TSLegacyProtectionKind::pkNone:
      FRequest->ProtectionKinds.Clear();
      FResponse->ProtectionKinds.Clear();
      break;
    case TSLegacyProtectionKind::pkStandard: {
      FRequest->ProtectionKinds = {K::prkRequestSceneries, K::prkRequestLevelEntities, K::prkRequestQuantityEntities};
      // The hook is judged as it stands at this record: only a linked or parametric one adds the
      // time protection to the three standard kinds.
      const TSHook* hook = FRequest->Hook(0);
      if (hook && (hook->Kind == TSHookKind::hkLinked || hook->Kind == TSHookKind::hkParametric))
        FRequest->ProtectionKinds.Include(K::prkRequestTime);
      FResponse->ProtectionKinds.Clear();
      FSheetProtection = {K::prkResponseSheetColumns};
      break;
    }
    case TSLegacyProtectionKind::pkCustom:
      // The remaining fields name one protection each. Unknown names are skipped, and the loop
      // still ends because reading a name moves the index on.
      while (FTagFile.NextIndex() < FTagFile.FieldCount()) {
        const auto protection = NextLegacyEnum<TSLegacyProtection>(FTagFile);
        if (protection && *protection != TSLegacyProtection::prSmartMarking)
          IncludeProtection(LegacyProtectionKind(*protection));
      }
      break;
  }
}

void TSLegacyQueryReader::ReadPermissions() {
  TSPermissions& permissions = FFile.CustomFormFilePrefs->Permissions;
  permissions.Clear();
  while (FTagFile.NextIndex() < FTagFile.FieldCount())
    if (const auto permission = NextLegacyEnum<TSLegacyPermission>(FTagFile))
      permissions.Include(LegacyPermission(*permission));
  // Printing is granted whatever the file lists, and so is loading in a package or designing
  // elsewhere. A query file that lists only pmSave thus ends with save, print and design but
  // without load, the permission asked for next.
  permissions.Include(TSPermission::pePrint);
  permissions.Include(FPackageMode ? TSPermission::peLoad : TSPermission::peDesign);
  if (!FFile.HasPermission(TSPermission::peLoad)) {
    // The file is named, so the user knows which one was refused.
    NotifyEvent(9451, {FFile.GetCaption()});
    throw TSLegacyQueryFailure{true};
  }
}

// ---- look-ups

bool TSLegacyQueryReader::InKernel(const TSEntity* AEntity) const {
  // In a package every entity passes, without a look at the kernel. Elsewhere the template's
  // kernel must hold it, and with no kernel nothing passes.
  if (FPackageMode) return true;
  if (!FKernel) return false;
  switch (AEntity->EntityKind()) {
    case TSEntityKind::ekDimension: return FKernel->Dimensions.Contains(AEntity);
    case TSEntityKind::ekDimensionAttribute:
      // An attribute bound to a dimension is judged by that dimension.
      return FKernel->Dimensions.Contains(static_cast<const TSDimensionAttribute*>(AEntity)->GetDimension());
    case TSEntityKind::ekMeasure: return FKernel->Measures.Contains(AEntity);
    case TSEntityKind::ekPeriod: return FKernel->Periods.Contains(AEntity);
    // FindLegacyEntity replaces a bare attribute by one bound to a dimension before it asks here.
    case TSEntityKind::ekAttribute: return false;
  }
  return false;
}

// Writes APeriod in every case, nullptr on failure, and shows the message itself, so callers only
// have to drop the setting. Outside a package a period that the library has but the kernel's scale
// periods lack counts as not found and gets the same message.
bool TSLegacyQueryReader::FindLegacyPeriod(const QString& ACode, TSPeriod*& APeriod) {
  APeriod = FDatamart && FDatamart->Library ? static_cast<TSPeriod*>(FDatamart->Library->Periods.FindByCode(ACode))
                                            : nullptr;
  if (APeriod && !FPackageMode && !(FKernel && FKernel->ScalePeriods.Contains(APeriod))) APeriod = nullptr;
  if (!APeriod) NotifyEvent(9454, {ACode});
  return APeriod != nullptr;
}

// Tries dimensions, measures, periods and attributes in that order, as far as AKinds allows, and
// the first match wins: a code shared by a dimension and a measure gives the dimension. Returns
// nullptr with 9453 for an unknown code and 9452 for an entity outside the template's kernel;
// without ANotify it does so silently.
TSEntity* TSLegacyQueryReader::FindLegacyEntity(const QString& ACode, TSLegacyEntityKinds AKinds, bool ANotify) {
  TSLibrary* library = FDatamart ? FDatamart->Library.get() : nullptr;
  if (!library || ACode.isEmpty()) {
    if (ANotify) NotifyEvent(9453, {ACode});
    return nullptr;
  }
  TSEntity* found = nullptr;
  if (AKinds.Contains(TSEntityKind::ekDimension)) found = static_cast<TSEntity*>(library->Dimensions.FindByCode(ACode));
  if (!found && AKinds.Contains(TSEntityKind::ekMeasure))
    found = static_cast<TSEntity*>(library->Measures.FindByCode(ACode));
  if (!found && AKinds.Contains(TSEntityKind::ekPeriod))
    found = static_cast<TSEntity*>(library->Periods.FindByCode(ACode));
  if (!found && AKinds.Contains(TSEntityKind::ekAttribute))
    if (auto* attribute = static_cast<TSAttribute*>(library->Attributes.FindByCode(ACode))) {
      // The attribute as the first dimension that has it carries it.
      for (TSObject* item : library->Dimensions) {
        for (TSObject* bound : static_cast<TSDimension*>(item)->DimensionAttributes)
          if (static_cast<TSDimensionAttribute*>(bound)->Attribute == attribute) {
            found = static_cast<TSEntity*>(bound);
            break;
          }
        // The inner break leaves only the loop over one dimension's attributes; this one ends the
        // search. An attribute that no dimension has stays unfound and is reported as such.
        if (found) break;
      }
    }
  if (!found) {
    if (ANotify) NotifyEvent(9453, {ACode});
    return nullptr;
  }
  if (!InKernel(found)) {
    if (ANotify) NotifyEvent(9452, {ACode});
    return nullptr;
  }
  // The previous version offered every object of the template's facts alike; here those
  // not common to all of them need the request's extended mode, without which opening the
  // document would drop them again.
  if (!FPackageMode && FRequest && FKernel && !FKernel->Includes(found, false) && FKernel->Includes(found, true))
    FRequest->Options.Include(TSRequestOption::roExtendedMode);
  return found;
}

TSLevelEntity* TSLegacyQueryReader::FindLegacyLevelEntity(const QString& ACode, bool ANotify) {
  // LevelKinds admits only dimensions and periods, which is why the result is cast to a level
  // entity without a test.
  return static_cast<TSLevelEntity*>(FindLegacyEntity(ACode, LevelKinds, ANotify));
}

TSValue* TSLegacyQueryReader::FindLegacyValue(const QString& ACode, TSLegacyEntityKinds AKinds, bool ANotify) {
  // The suffix asks for the count of distinct members: CUSTOMER_C looks up CUSTOMER and returns
  // its count value. An entity that is no level entity gives nullptr, as does a failed look-up.
  if (ACode.endsWith(u"_C"_s)) {
    TSEntity* entity = FindLegacyEntity(ACode.chopped(2), AKinds, ANotify);
    auto* level = dynamic_cast<TSLevelEntity*>(entity);
    return level ? static_cast<TSValue*>(level->GetCountDistinctValue()) : nullptr;
  }
  auto* entity = dynamic_cast<TSValueEntity*>(FindLegacyEntity(ACode, AKinds, ANotify));
  return entity ? entity->GetValue() : nullptr;
}

// ---- the request

void TSLegacyQueryReader::ReadRequestMode() {
  if (!FRequest) Fail();
  const auto filterMode = NextLegacyEnum<TSFilterMode>(FTagFile);
  const auto periodMode = NextLegacyEnum<TSPeriodMode>(FTagFile);
  bool isNull = false;
  const QString periodCode = FTagFile.NextAnsiString(&isNull);
  TSPeriod* period = nullptr;
  // A null or empty code simply means no period. A code that cannot be resolved drops the period
  // only: the modes below are still set, with a null period and with simple in place of any
  // unknown mode name.
  if (!isNull && !periodCode.isEmpty() && !FindLegacyPeriod(periodCode, period)) DropSettings();
  FRequest->UpdateRequestMode(filterMode.value_or(TSFilterMode::fmSimple), periodMode.value_or(TSPeriodMode::pmSimple),
                              period);
}

void TSLegacyQueryReader::ReadCalendar() {
  if (!FRequest) Fail();
  const QString code = FTagFile.NextAnsiString();
  auto* calendar = static_cast<TSCalendar*>(FDatamart->Library->Calendars.FindByCode(code));
  if (calendar && !FPackageMode) {
    const auto* tpl = dynamic_cast<const TSTemplate*>(FTemplate);
    const TSKernel* themeKernel = tpl && tpl->Theme ? tpl->Theme->GetKernel() : nullptr;
    // Calendars are checked against the kernel of the template's theme, not the template's own. A
    // template without a theme therefore accepts none.
    if (!themeKernel || !themeKernel->Calendars.Contains(calendar)) calendar = nullptr;
  }
  if (!calendar) return DropSettings();
  FRequest->Calendar = calendar;
}

void TSLegacyQueryReader::ReadScalePeriod() {
  if (!FRequest) Fail();
  TSPeriod* period = nullptr;
  if (!FindLegacyPeriod(FTagFile.NextAnsiString(), period)) return DropSettings();
  FRequest->SetScalePeriod(period);
}

// A hook is spread over several records: 2200 gives the kind, 2220 the hook day with its offset,
// 2230 or 2240 the periods. These members carry the parts from one to the next, and nothing
// reaches the request before ApplyLegacyHook. Clearing them keeps a new hook from inheriting parts
// of the one before.
void TSLegacyQueryReader::ForgetHook() {
  FHookKind.reset();
  FHookDay = nullptr;
  FHookOffset = 0;
  FHookOffsetScale = TSPeriodScale::psDay;
  FLinkedPeriod = nullptr;
  FLinkedOffsets = {};
  FParametricPeriods = {};
}

void TSLegacyQueryReader::ReadHookKind() {
  const auto kind = NextLegacyEnum<TSHookKind>(FTagFile);
  if (!kind) return DropSettings();
  // A manual hook replaces only the kind; the parts collected earlier stay.
  if (*kind != TSHookKind::hkManual) ForgetHook();
  FHookKind = kind;
}

void TSLegacyQueryReader::ReadTimeSelection() {
  if (!FRequest) Fail();
  const bool secondary = FTagFile.NextBoolean();
  const TDateTime begin = FTagFile.NextDateTime();
  const TDateTime end = FTagFile.NextDateTime();
  TSScenery* scenery = secondary ? FRequest->SecondaryScenery() : FRequest->PrimaryScenery();
  if (!scenery || !scenery->TimeSet) return DropSettings();
  // The last argument is true when either end has a time of day: 45000 to 45006 gives false,
  // 45000.5 to 45006 gives true.
  scenery->TimeSet->SetSelection(begin, end, begin != std::floor(begin) || end != std::floor(end));
}

void TSLegacyQueryReader::ReadHookDay() {
  // Without a kind, or with a manual one, the record is ignored and does not count as a dropped
  // setting.
  if (!FHookKind || *FHookKind == TSHookKind::hkManual) return;
  const QString code = FTagFile.NextAnsiString();
  bool isNull = false;
  const QString periodCode = FTagFile.NextAnsiString(&isNull);
  const qint32 count = NextIntegerIn(FTagFile, -MaxHookOffset, MaxHookOffset);
  auto* hookDay = static_cast<TSHookDay*>(FDatamart->Library->HookDays.FindByCode(code));
  if (hookDay && !FPackageMode && !(FKernel && FKernel->HookDays.Contains(hookDay))) hookDay = nullptr;
  TSPeriod* period = nullptr;
  // An empty period is allowed and means no offset. An unknown hook day or period withdraws the
  // kind as well, so that a linked or parametric record that follows returns at once and no
  // half-read hook is applied.
  if (!hookDay || (!isNull && !periodCode.isEmpty() && !FindLegacyPeriod(periodCode, period))) {
    FHookKind.reset();
    return DropSettings();
  }
  FHookDay = hookDay;
  // The count has a meaning only in units of the period's scale. With a month period, -2 stays -2;
  // without a period the offset is 0 whatever the field holds.
  FHookOffset = period ? count : 0;
  if (period) FHookOffsetScale = period->PeriodScale;
}

void TSLegacyQueryReader::ReadLinkedHook() {
  if (!FHookKind || !FHookDay) return;
  TSPeriod* period = nullptr;
  if (!FindLegacyPeriod(FTagFile.NextAnsiString(), period)) {
    FHookKind.reset();
    return DropSettings();
  }
  FLinkedPeriod = period;
  FLinkedOffsets[0] = NextIntegerIn(FTagFile, -MaxLinkedOffset, MaxLinkedOffset);
  FLinkedOffsets[1] = NextIntegerIn(FTagFile, -MaxLinkedOffset, MaxLinkedOffset);
  // This record is the last part of a linked hook, so the collected parts go to the request now.
  ApplyLegacyHook();
}

void TSLegacyQueryReader::ReadParametricHook() {
  if (!FHookKind || !FHookDay) return;
  // Both periods are resolved into a local array first. If either fails, the member keeps its
  // former value and the hook is not applied.
  std::array<TSPeriod*, 2> periods{};
  for (TSPeriod*& period : periods)
    if (!FindLegacyPeriod(FTagFile.NextAnsiString(), period)) return DropSettings();
  FParametricPeriods = periods;
  ApplyLegacyHook();
}

// Both callers have made sure that FHookKind and FHookDay are set, so the kind is dereferenced
// without a test. Linked and parametric members are written whichever the kind, which leaves no
// remains of the hook's former settings.
void TSLegacyQueryReader::ApplyLegacyHook() {
  TSHook* hook = FRequest ? FRequest->Hook(0) : nullptr;
  if (!hook) return DropSettings();
  hook->Kind = *FHookKind;
  hook->LinkedPeriod = FLinkedPeriod;
  hook->LinkedOffsets = FLinkedOffsets;
  hook->ParametricPeriods = FParametricPeriods;
  // Each reference present takes the same hook day and offset; empty slots are passed over.
  for (const auto& reference : hook->HookReferences) {
    if (!reference) continue;
    reference->Kind = TSHookReferenceKind::hrkHookDay;
    reference->HookDay = FHookDay;
    reference->Offset = FHookOffset;
    reference->OffsetPeriodScale = FHookOffsetScale;
  }
}

void TSLegacyQueryReader::ReadLevels() {
  if (!FRequest) Fail();
  for (const QString& code : RestOfRecord(1)) {
    // Every code stands for itself: an unknown one is reported and dropped, and the others are
    // still added.
    if (TSLevelEntity* level = FindLegacyLevelEntity(code, true))
      FRequest->LevelEntities.Add(level);
    else
      DropSettings();
  }
}

void TSLegacyQueryReader::ReadQuantities() {
  if (!FRequest) Fail();
  for (const QString& code : RestOfRecord(1)) {
    TSEntity* entity = FindLegacyEntity(code, ValueKinds, true);
    if (!entity) {
      DropSettings();
      continue;
    }
    const TSEntityKind kind = entity->EntityKind();
    // The look-up also lets attributes through. They are left out here and do not count as dropped
    // settings.
    if (kind == TSEntityKind::ekDimension || kind == TSEntityKind::ekMeasure) FRequest->QuantityEntities.Add(entity);
  }
}

// A filter is one header record followed by rowCount rows numbered 5100. The header holds the
// value, operator, two flags and row count in fields 1 to 5 and the key codes from field 6. With
// two keys the header has 8 fields and each row 3, its number and two cells. A mismatch anywhere
// refuses the whole filter, because a part of its rows would select something else.
void TSLegacyQueryReader::ReadFilter() {
  if (!FRequest) Fail();
  const QString valueCode = FTagFile.NextAnsiString();
  const auto filterOperator = NextLegacyEnum<TSFilterOperator>(FTagFile);
  const bool exclude = FTagFile.NextBoolean();
  const bool secondary = FTagFile.NextBoolean();
  const qint32 rowCount = FTagFile.NextInteger();
  TSValue* value = FindLegacyValue(valueCode, ValueKinds, true);
  // The filter's rows stay unread here; Read meets them next, and ReadRecord passes them to
  // ReadSheetRecord like other numbers without a case.
  if (!value) return DropSettings();

  auto filter = std::make_unique<TSFilter>(FDatamart);
  filter->FilterOperator = filterOperator.value_or(TSFilterOperator::foNotDefined);
  filter->ExcludeItems = exclude;
  filter->SetValue(value);
  const std::unique_ptr<TSList> keys = value->GetKeyValues();
  const int keyCount = keys ? keys->Count() : 0;
  const bool countsDistinct = valueCode.endsWith(u"_C"_s);
  // A value without keys cannot be filtered, and the exact field count makes sure that every key
  // code read below is present.
  bool accepted = keyCount > 0 && FTagFile.FieldCount() == 6 + keyCount;
  for (int i = 0; accepted && i < keyCount; ++i) {
    QString code = FTagFile.GetAnsiString(6 + i);
    // In a count filter the last key may be stored with the suffix: CUSTOMER_C is cut to CUSTOMER
    // to match the entity's code. The keys before it are compared as they stand.
    if (countsDistinct && i == keyCount - 1 && code.endsWith(u"_C"_s)) code.chop(2);
    const auto* key = static_cast<const TSValue*>((*keys)[i]);
    // A count of distinct members is keyed by itself: its entity's code is the one stored.
    const QString keyCode = key->GetEntity() ? key->GetEntity()->GetCode() : key->GetCode();
    accepted = code.compare(keyCode, Qt::CaseInsensitive) == 0;
  }
  // The rows follow; their count never sizes anything, and reading stops at the records present.
  for (qint32 row = 0; accepted && row < rowCount; ++row) {
    // Moves before each row and not after the last, so an accepted filter ends on its last row and
    // the Next in Read goes on to the record behind it.
    FTagFile.Next();
    if (FTagFile.IsEOF()) {
      accepted = false;
      break;
    }
    FTagFile.BeginOfLine();
    if (FTagFile.NextInteger() != 5100 || FTagFile.FieldCount() != 1 + keyCount) {
      accepted = false;
      break;
    }
    TSDataRecord record;
    // A cell that does not fit clears the flag, which ends this loop and the one over the rows.
    for (int i = 0; accepted && i < keyCount; ++i)
      accepted = AddLegacyCell(record, FTagFile, 1 + i, static_cast<TSValue*>((*keys)[i])->GetDataType());
    if (accepted) filter->ValueTable->DataTable->ImportDataRecord(record);
  }
  if (!accepted) {
    // The warning names the filter in the text its sibling message has.
    NotifyEvent(8103, {value->GetDescription()});
    return;
  }
  TSScenery* scenery = nullptr;
  // Only the double filter mode tells the sceneries apart; otherwise the flag is ignored and the
  // scenery stays null. The mode comes from record 2000, which therefore has to precede the
  // filters.
  if (FRequest->FilterMode == TSFilterMode::fmDouble)
    scenery = secondary ? FRequest->SecondaryScenery() : FRequest->PrimaryScenery();
  // Ownership passes to the request here. Until then the unique_ptr deletes the filter on a
  // refusal or an exception.
  FRequest->AddFilter(scenery, filter.release());
}

// ---- the entry

bool ReadLegacyQuery(TSCustomFile& AFile, TSTagFile& ATagFile) {
  // A file of another type is refused with no message and without the reported mark that the
  // failures below set.
  auto* file = dynamic_cast<TSResponseFile*>(&AFile);
  if (!file) return false;
  const bool packageMode = dynamic_cast<TSPackageFile*>(&AFile) != nullptr;
  try {
    TSLegacyQueryReader reader(*file, ATagFile, packageMode);
    reader.Read();
    // Dropped settings are no failure: the query is kept, and one message covers them all.
    if (reader.SettingsDropped()) NotifyEvent(8107);
    return true;
  } catch (const TSLegacyQueryFailure& failure) {
    if (!failure.Reported) NotifyEvent(9359, {AFile.GetFilePath()});
  } catch (const std::exception&) {
    NotifyEvent(9359, {AFile.GetFilePath()});
  } catch (const TSTagFileAbort&) {
    NotifyEvent(9359, {AFile.GetFilePath()});
  }
  // Every failure has been told by now, with its reason.
  AFile.SetReadFailureReported();
  return false;
}
