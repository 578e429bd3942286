// The datamart: its parts and their file form, its open and close, localizations and
// locale, formatters, system objects and references to its objects.
#include "repository/datamart.h"
#include "repository/value.h"

#include <QFileInfo>

#include "foundation/helpers.h"
#include "foundation/messages.h"
#include "foundation/periodcalendar.h"
#include "foundation/systemstrings.h"
#include "foundation/tagfile.h"
#include "repository/access.h"
#include "repository/catalog.h"
#include "repository/connection.h"
#include "repository/database.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/grant.h"
#include "repository/remoteaccess.h"
#include "repository/hookday.h"
#include "repository/kernelobject.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/playground.h"
#include "repository/presentation.h"
#include "repository/productfile.h"
#include "repository/repositoryhelpers.h"
#include "repository/repositorykind.h"
#include "repository/sqlengine.h"
#include "repository/systemtable.h"
#include "repository/user.h"

// Builds, opens, closes and stores one datamart, which owns its access rules, catalog, database,
// library, SQL engine, playground and presentation. Opening loads the dictionary from a file or
// through the remote access client, then chooses the locale, settles the database file name, opens
// the database and last the playground. Reading and writing have two forms, configuration and
// dictionary, told apart by a tag file flag; a prepared datamart keeps what its configuration gave
// it. System objects, localizations and formatters are looked up first and made only when missing,
// so asking again gives the same object. The parts point into each other without owning, so
// clearing and destruction follow a fixed order.
TS_REGISTER_TAGFILE_CLASS(TSDatamart);

namespace {

// Null means that datamarts get no preferences object, which is why each use of DatamartPrefs
// tests it first.
TSDatamartPrefsCreate GDatamartPrefsCreate = nullptr;

using S = TSSystemObjectKind;

// The hook day each system hook day is, by its date function.
std::optional<TSDateFunctionKind> SystemHookDayFunction(S AKind) {
  // An empty result tells AcquireSystemObject that the kind is no hook day, and it goes on to the
  // table of units.
  switch (AKind) {
    case S::sokDataUpdateDayHookDay: return TSDateFunctionKind::dfkDataUpdateDay;
    case S::sokFirstDayHookDay: return TSDateFunctionKind::dfkFirstDay;
    case S::sokLastDayHookDay: return TSDateFunctionKind::dfkLastDay;
    case S::sokLastMonthHookDay: return TSDateFunctionKind::dfkLastMonth;
    case S::sokLastWeekHookDay: return TSDateFunctionKind::dfkLastWeek;
    case S::sokTodayHookDay: return TSDateFunctionKind::dfkToday;
    case S::sokTomorrowHookDay: return TSDateFunctionKind::dfkTomorrow;
    case S::sokYesterdayHookday: return TSDateFunctionKind::dfkYesterday;
    default: return std::nullopt;
  }
}

// The measurement each system unit belongs to, and the unit's kind.
struct TSSystemUnit {
  S Unit;
  S Measurement;
  TSUnitOfMeasurementKind Kind;
  // Applied only when the unit is newly made; a unit found in the measurement keeps its own
  // setting.
  bool IsDefault;
};
// Each of the three measurements has exactly one default unit here; of the six time units it is
// days. The count and percentage units are generic, which makes AcquireQuantityFormatter treat
// them as plain numbers.
constexpr TSSystemUnit SystemUnits[] = {
    {S::sokCountUnitOfMeasurement, S::sokCountMeasurement, TSUnitOfMeasurementKind::umkGeneric, true},
    {S::sokPercUnitOfMeasurement, S::sokPercMeasurement, TSUnitOfMeasurementKind::umkGeneric, true},
    {S::sokDaysUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkDays, true},
    {S::sokHoursUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkHours, false},
    {S::sokHundredthsUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkHundredthsOfAnHour, false},
    {S::sokMinutesUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkMinutes, false},
    {S::sokSecondsUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkSeconds, false},
    {S::sokWeeksUnitOfMeasurement, S::sokTimeMeasurement, TSUnitOfMeasurementKind::umkWeeks, false},
};

// Null means the kind is not a unit. The pointer goes into the constant table, so it stays valid
// and must not be freed.
const TSSystemUnit* FindSystemUnit(S AKind) {
  for (const TSSystemUnit& unit : SystemUnits)
    if (unit.Unit == AKind) return &unit;
  return nullptr;
}

// The tags a datamart whose configuration is read takes from the configuration only.
bool IsConfigurationTag(int AFileTag) {
  // Consulted only while the datamart is prepared. ReadPropertyFromFile then reports these tags as
  // handled without applying their values, so a dictionary cannot overwrite what the configuration
  // set.
  switch (AFileTag) {
    case 40: case 41: case 42: case LegacyGuideFileTag: case DefaultLocalizationFileTag: case DatamartDemoFileTag:
    case DatamartStateFileTag: case GuideFileTag: case DescriptionFileTag: case CodeFileTag: case 769:
    case StatesFileTag:
      return true;
    default:
      return false;
  }
}

}  // namespace

// The constructor reads this once, so it must be set before the first datamart that needs
// preferences is made.
void SetDatamartPrefsCreate(TSDatamartPrefsCreate ACreate) { GDatamartPrefsCreate = ACreate; }

// The code is the identity of a system object: AcquireSystemObject searches by it and stamps it on
// what it makes. If a code changed, objects stored under the old one would no longer be found and
// second ones would be made beside them. A kind without a case gives an empty code.
QString GetSystemObjectCode(TSSystemObjectKind AKind) {
  switch (AKind) {
    case S::sokCountMeasurement: return QStringLiteral("@MEASUREMENT_COUNT");
    case S::sokCountUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_COUNT");
    case S::sokDataRangesSystemTable: return QStringLiteral("@ENV_RANGES");
    case S::sokDataUpdatesSystemTable: return QStringLiteral("@ENV_UPDATES");
    case S::sokDataUpdateDayHookDay: return QStringLiteral("@HOOKDAY_DATAUPDATEDAY");
    case S::sokDaysUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_DAYS");
    case S::sokFirstDayHookDay: return QStringLiteral("@HOOKDAY_FIRSTDAY");
    case S::sokFullRightsProfile: return QStringLiteral("@PROFILE_FULLRIGHTS");
    case S::sokHookDaysSystemTable: return QStringLiteral("@ENV_HOOKDAYS");
    case S::sokHoursUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_HOURS");
    case S::sokHundredthsUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_HUNDREDTHS_OF_AN_HOUR");
    case S::sokLastDayHookDay: return QStringLiteral("@HOOKDAY_LASTDAY");
    case S::sokLastMonthHookDay: return QStringLiteral("@HOOKDAY_LASTMONTH");
    case S::sokLastWeekHookDay: return QStringLiteral("@HOOKDAY_LASTWEEK");
    case S::sokMinutesUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_MINUTES");
    case S::sokPercMeasurement: return QStringLiteral("@MEASUREMENT_PERCENTAGE");
    case S::sokPercUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_PERCENTAGE");
    case S::sokSecondsUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_SECONDS");
    case S::sokTableSetsSystemTable: return QStringLiteral("@ENV_TABLESETS");
    case S::sokTimeMeasurement: return QStringLiteral("@MEASUREMENT_TIME");
    case S::sokTodayHookDay: return QStringLiteral("@HOOKDAY_TODAY");
    case S::sokTomorrowHookDay: return QStringLiteral("@HOOKDAY_TOMORROW");
    case S::sokWeeksUnitOfMeasurement: return QStringLiteral("@UNIT_OF_MEASUREMENT_WEEKS");
    case S::sokYesterdayHookday: return QStringLiteral("@HOOKDAY_YESTERDAY");
  }
  return {};
}

TSDatamart::TSDatamart(TSObject* AOwner) : TSGuideObject(AOwner) {
  Access = std::make_unique<TSAccess>(this);
  Catalog = std::make_unique<TSCatalog>(this);
  Database = std::make_unique<TSDatabase>(this);
  Library = std::make_unique<TSLibrary>(this);
  // The SQL engine is built on the database rather than on the datamart, so the database has to
  // exist first.
  SQLEngine = std::make_unique<TSSQLEngine>(Database.get());
  PlayGround = std::make_unique<TSPlayGround>(this);
  Presentation = std::make_unique<TSPresentation>(this);
  CustomMeasurement = std::make_unique<TSMeasurement>(this);
  // The factory is handed a datamart that is only partly built: the parts above exist, but the two
  // grants and the format settings are not set up yet.
  if (GDatamartPrefsCreate) DatamartPrefs = GDatamartPrefsCreate(*this);
  FullRightsGrant = std::make_unique<TSGrant>(this);
  FullRightsGrant->SetDatamart(this);
  // The grant names the profile by code only, so the profile itself may be made later, when the
  // access rules are read.
  FullRightsGrant->ProfileCodes.Add(GetSystemObjectCode(S::sokFullRightsProfile));
  PublicGrant = std::make_unique<TSGrant>(this);
  PublicGrant->SetDatamart(this);
  FormatSettings = UserFormatSettings();
  // Done last, so the data warehouse's list receives a datamart whose parts all exist. With any
  // other kind of owner the datamart is simply not listed.
  if (auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(AOwner)) datawarehouse->Datamarts.Add(this);
}

TSDatamart::~TSDatamart() {
  // Closing works on the preferences, the playground and the database, so it must come before any
  // of them is released.
  Close();
  DatamartPrefs.reset();
  PlayGroundGrant = nullptr;
  // A user's grant that outlives the datamart must not point at it.
  for (int i = UserGrants.Count() - 1; i >= 0; --i) static_cast<TSGrant*>(UserGrants.Item(i))->SetDatamart(nullptr);
  FullRightsGrant.reset();
  PublicGrant.reset();
  for (auto& formatters : DataFormatters) formatters.clear();
  PlayGround.reset();
  // The trees' leaves and the tables refer to the entities and SQL views: they go first.
  Presentation->Clear();
  Catalog.reset();
  // Both only point at localizations that the presentation owns.
  FActiveLocalization = FDefaultLocalization = nullptr;
  // The array holds bare pointers to objects owned by the library, catalog and access rules; it is
  // emptied so that nothing can reach them through it during the rest of the teardown.
  SystemObjects.fill(nullptr);
  CustomMeasurement.reset();
  // Entities refer to the presentation's localizations while they are freed.
  Library.reset();
  Access.reset();
}

void TSDatamart::SetActiveLocalization(TSLocalization* ALocalization) {
  // Null asks for the default localization, so the active one is null only if there is no default
  // either.
  FActiveLocalization = ALocalization ? ALocalization : FDefaultLocalization;
}

void TSDatamart::SetDefaultLocalization(TSLocalization* ALocalization) { FDefaultLocalization = ALocalization; }

TSLocalization* TSDatamart::AcquireLocalization(quint32 ALocaleId) {
  // The search comes first so that a locale id is not registered twice. The default localization
  // tag and the plain localization tag both come through here and may name the same id.
  if (TSLocalization* found = Presentation->GetLocalization(ALocaleId)) return found;
  auto* localization = Presentation->Localizations.AddOwned(std::make_unique<TSLocalization>(Presentation.get()));
  localization->SetLocaleId(ALocaleId);
  return localization;
}

void TSDatamart::SetActiveLocaleIds(quint32 ALanguageLocaleID, quint32 ARegionalLocaleId) {
  // The candidates are tried in order: the requested language, the default localization, the
  // product's locale, then the first localization in the list. For example, a request for 1031 in
  // a datamart that has only its default 1033 ends at 1033. The result is null only when the
  // datamart has no localization at all.
  TSLocalization* localization = Presentation->GetLocalization(ALanguageLocaleID);
  if (!localization && FDefaultLocalization) localization = Presentation->GetLocalization(FDefaultLocalization->GetLocaleId());
  if (!localization) localization = Presentation->GetLocalization(quint32(Product().LocaleID()));
  if (!localization && !Presentation->Localizations.IsEmpty())
    localization = static_cast<TSLocalization*>(Presentation->Localizations.Item(0));
  SetActiveLocalization(localization);
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  // Compares the user who logged in with the user whose view is shown. Without a data warehouse
  // this is false, and the formats then follow the given locale ids.
  const bool ownView = datawarehouse && datawarehouse->GetLoginUser() == datawarehouse->GetPlaygroundUser();
  // The user's own view takes the program's default formats; another user's view the
  // formats of that user's region.
  if (ownView) {
    // Zero stands for the program's own formats, with no regional locale in force.
    FRegionalLocaleID = 0;
    FormatSettings = UserFormatSettings();
    return;
  }
  // A user without a region takes the region of the language: regional 0 with language 1036 gives
  // 1036.
  FRegionalLocaleID = ARegionalLocaleId ? ARegionalLocaleId : ALanguageLocaleID;
  FormatSettings = GetLocaleFormatSettings(int(FRegionalLocaleID));
}

TSDBMSKind TSDatamart::GetDBMSKind() const { return Database->DBMSKind; }

QString TSDatamart::GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName) const {
  // Only a dictionary has a path here. Another kind, or a datamart outside a data warehouse, gives
  // an empty string, which the caller must be ready for.
  if (AProductFileKind != TSProductFileKind::pfkDictionary) return {};
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return {};
  // Without a given name, the name comes from the datamart's code, first made fit for a file name,
  // plus the extension. A given name is used unchanged.
  const QString fileName =
      AFileName.isEmpty() ? SafeFileNameComponent(GetCode()) + TSProduct::GetProductFileExt(AProductFileKind, true)
                          : AFileName;
  return datawarehouse->Connection->DatamartsPath() + u'/' + fileName;
}

// ---- open and close ------------------------------------------------------------------------

bool TSDatamart::LoadDictionaryFromFile(const QString& AFilePath, int& AFileFormatVersion) {
  // A missing file is told apart from an unreadable one: it raises event 9415, while an exception
  // during loading raises 9416.
  if (!QFileInfo(AFilePath).isFile()) {
    NotifyEvent(9415, {AFilePath});
    return false;
  }
  // Any exception becomes a plain false, so callers have one way of failing to handle. A false
  // returned by the loader itself is passed on without a further event here.
  try {
    return LoadFromProductFile(TSProductFileKind::pfkDictionary, AFileFormatVersion, AFilePath);
  } catch (...) {
    NotifyEvent(9416, {GetCode()});
    return false;
  }
}

bool TSDatamart::LoadDictionaryFromDataStream(QByteArrayView ADataStream) {
  if (ADataStream.isEmpty()) {
    NotifyEvent(9416, {GetCode()});
    return false;
  }
  try {
    // The loader requires a place for the format version, but for a stream the caller is not told
    // it.
    int version = 0;
    return LoadFromDataStream(TSProductFileKind::pfkDictionary, version, ADataStream);
  } catch (...) {
    NotifyEvent(9416, {GetCode()});
    return false;
  }
}

// Each step relies on the ones before it: the loaded dictionary supplies the localizations and the
// access rules, and the playground needs an open database. Any failure returns false before the
// expanded state is set.
bool TSDatamart::InternalOpen() {
  NotifyStatus(6521, {GetDescription()});
  TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (!datawarehouse) return false;
  bool ok = false;
  try {
    // In socket mode the remote access service sends the dictionary.
    if (datawarehouse->Connection->ConnectionMode() == TSConnectionMode::cmLan) {
      int version = 0;
      ok = LoadDictionaryFromFile(GetProductFilePath(TSProductFileKind::pfkDictionary), version);
    } else if (TSRemoteAccessClient* client = datawarehouse->Connection->RemoteAccessClient()) {
      ok = client->OpenDatamart(*this);
    } else {
      // Neither a LAN connection nor a remote client is at hand, so ok stays false and the opening
      // ends below.
      NotifyEvent(9012, {datawarehouse->GetDescription()});
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) return false;
  // Done after loading, so that the SQL engine follows the database kind that is now in force.
  SQLEngine->UpdateSQLQueryDBMSKind();
  ApplyPublicMarks();
  // The localizations must be loaded before one can be chosen. A user without a language passes 0,
  // which leads to the fallbacks of SetActiveLocaleIds. With no playground user the locale is left
  // as it is.
  if (const TSUser* user = datawarehouse->GetPlaygroundUser())
    SetActiveLocaleIds(user->Language ? user->Language->GetLocaleId() : 0, quint32(user->RegionalLocaleID));
  // For these two kinds the database name is a file path, which the steps below may shorten or
  // complete.
  const bool fileDatabase = Database->DBMSKind == TSDBMSKind::dbAccess || Database->DBMSKind == TSDBMSKind::dbSQLite;
  if (IsDemo) {
    Database->States.Include(TSObjectState::osReserved);
    // The demo's database travels with the demo folder: only its file name is kept.
    if (fileDatabase) {
      Database->DBMSDriver = TSDBMSDriver::ddNative;
      // Dropping the folder makes the name relative, so the later step puts it into the data
      // folder: "D:/Old/Sales.db" becomes "Sales.db" and then the data path followed by
      // "/Sales.db".
      QString fileName = QFileInfo(Database->DatabaseName).fileName();
      if (fileName.isEmpty())
        fileName = Database->DBMSKind == TSDBMSKind::dbAccess ? QStringLiteral("Demo.mdb") : QStringLiteral("Demo.db");
      Database->DatabaseName = fileName;
    }
    Database->SetDescription(GetDBMSKindCaption(Database->DBMSKind));
  }
  // A database file named without its folder lies in the data warehouse's data folder,
  // wherever the program was started from.
  if (fileDatabase && !Database->DatabaseName.isEmpty() && QFileInfo(Database->DatabaseName).isRelative())
    Database->DatabaseName = datawarehouse->Connection->DataPath() + u'/' + Database->DatabaseName;
  // The name must be complete by now, since a relative one would be looked up from the program's
  // current folder.
  if (!Database->Open()) return false;
  // Without a playground user the datamart counts as open with its database alone.
  if (datawarehouse->GetPlaygroundUser() && !OpenForPlayGroundUser()) return false;
  States.Include(TSObjectState::osExpanded);
  return true;
}

// Copies to PublicGrant those profile and restriction codes that the administrator's grant for
// this datamart marks with a nonzero value. Codes without a matching object in the access rules
// are skipped, so this must run after those are loaded. Without an administrator or such a grant,
// nothing is copied.
void TSDatamart::ApplyPublicMarks() {
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  const TSUser* admin = datawarehouse ? datawarehouse->UserManager->AdminUser : nullptr;
  const TSGrant* grant = admin ? FindGrantByDatamart(admin->Grants, this) : nullptr;
  if (!grant) return;
  // The mark travels as the value stored beside the code; no object is attached to the copied
  // entry.
  const auto mark = [](const TSSortedStringList& ASource, const TSRepositoryList& AObjects, TSSortedStringList& ATarget) {
    for (int i = 0; i < ASource.Count(); ++i)
      if (ASource.Values(i) != 0 && const_cast<TSRepositoryList&>(AObjects).FindByCode(ASource[i]))
        ATarget.AddObject(ASource[i], nullptr, ASource.Values(i));
  };
  mark(grant->ProfileCodes, Access->Profiles, PublicGrant->ProfileCodes);
  mark(grant->RestrictionCodes, Access->Restrictions, PublicGrant->RestrictionCodes);
}

// The order matters: the playground opens first, then the user's grant, and the playground is
// prepared only once the grant is open. The preferences come last.
bool TSDatamart::OpenForPlayGroundUser() {
  if (!PlayGround->Open()) return false;
  // A user without a grant for this datamart cannot open it, even though the datamart itself has
  // loaded.
  if (!PlayGroundGrant || !PlayGroundGrant->Open()) return false;
  if (!PlayGround->Prepare()) return false;
  // Having no preferences object counts as success.
  return !DatamartPrefs || DatamartPrefs->Open();
}

// Closes in the reverse order of opening: preferences, playground, database. Clear comes after
// them because they may still use the objects that it frees.
void TSDatamart::InternalClose() {
  if (DatamartPrefs) DatamartPrefs->Close();
  PlayGround->Close();
  Database->Close();
  if (const TSDatawarehouse* datawarehouse = GetDatawarehouse())
    if (TSRemoteAccessClient* client = datawarehouse->Connection->RemoteAccessClient()) client->CloseDatamart(*this);
  // A packaged datamart keeps its expanded state when it is closed.
  if (!GetIsPackaged()) States.Exclude(TSObjectState::osExpanded);
  Clear();
  TrimWorkingSet();
}

void TSDatamart::Clear() {
  // The description, guide, profiles, restrictions and SQL views come with the
  // configuration, which is not read again when the datamart reopens: a prepared datamart
  // keeps them.
  const bool prepared = States.Contains(TSObjectState::osPrepared);
  // The access rules point at the objects freed below; they keep their codes.
  Access->ReleaseReferences();
  // Naming the more distant base skips what the direct base would clear in addition, and so the
  // guide of a prepared datamart survives.
  if (prepared)
    TSRepositoryObject::Clear();
  else
    inherited::Clear();
  // The trees' leaves and the tables unbind from the entities, which must still exist.
  Presentation->Clear();
  Catalog->Clear();
  Library->Clear();
  if (!prepared) {
    Access->Clear();
    SQLEngine->Clear();
  }
  // The objects behind most of these pointers have just been freed. A prepared datamart still has
  // its full rights profile, but that slot is emptied too; AcquireSystemObject finds the profile
  // again by its code.
  SystemObjects.fill(nullptr);
  CustomMeasurement->Clear();
  FullRightsGrant->Close();
  // The datamart owns the formatters, so pointers handed out by the Acquire methods end here and
  // must be asked for again after reopening.
  for (auto& formatters : DataFormatters) formatters.clear();
}

// An invalid datamart is hidden from everyone, whatever its state. Otherwise it must be public or
// the playground user must hold a grant for it, and only then does the state decide.
bool TSDatamart::CanShow() const {
  if (States.Contains(TSObjectState::osInvalid)) return false;
  if (!States.Contains(TSObjectState::osPublic) && !PlayGroundGrant) return false;
  switch (State) {
    case TSDatamartState::dsProduction:
      return true;
    // A datamart under test is judged by the user who logged in, not by the user whose view is
    // shown.
    case TSDatamartState::dsTest: {
      const TSDatawarehouse* datawarehouse = GetDatawarehouse();
      if (!datawarehouse) return false;
      const TSUserKind kind = datawarehouse->GetLoginUserKind();
      return kind == TSUserKind::ukDesigner || kind == TSUserKind::ukManager || kind == TSUserKind::ukAdministrator;
    }
    case TSDatamartState::dsDisabled:
      return false;
  }
  return false;
}

// ---- system objects ------------------------------------------------------------------------

TSRepositoryObject* TSDatamart::AcquireSystemObject(TSSystemObjectKind ASystemObjectKind) {
  // Finds the object by its code or makes it, then marks it reserved and records it in
  // SystemObjects. An object that came from a file is therefore taken over rather than doubled,
  // and repeated calls do no harm.
  const QString code = GetSystemObjectCode(ASystemObjectKind);
  TSRepositoryObject* object = nullptr;
  const auto find = [&](TSRepositoryList& AList) { return AList.FindByCode(code); };
  // The modified mark singles out objects that were made here rather than found. ReadFromTagFile
  // looks for it, has the localizations update those objects, and then removes it.
  const auto made = [](TSRepositoryObject* AObject) {
    AObject->States.Include(TSObjectState::osModified);
    return AObject;
  };
  switch (ASystemObjectKind) {
    case S::sokCountMeasurement:
    case S::sokPercMeasurement:
    case S::sokTimeMeasurement:
      object = find(Library->Measurements);
      if (!object) object = made(new TSMeasurement(Library.get()));
      break;
    case S::sokDataRangesSystemTable:
    case S::sokDataUpdatesSystemTable:
    case S::sokHookDaysSystemTable:
    case S::sokTableSetsSystemTable: {
      auto* table = static_cast<TSSystemTable*>(find(Catalog->SystemTables));
      if (!table) table = static_cast<TSSystemTable*>(made(Catalog->AddSystemTable()));
      // The kind and the fields are set for a found table as well, so a table read from a file is
      // also brought to the full set of system fields.
      table->Kind = ASystemObjectKind;
      table->AcquireSystemTableFields();
      object = table;
      break;
    }
    case S::sokFullRightsProfile: {
      auto* profile = static_cast<TSProfile*>(find(Access->Profiles));
      if (!profile) profile = static_cast<TSProfile*>(made(new TSProfile(Access.get())));
      const TSDatawarehouse* datawarehouse = GetDatawarehouse();
      TSUser* admin = datawarehouse ? datawarehouse->UserManager->AdminUser : nullptr;
      // This branch runs again for a profile that already exists, so the test keeps the
      // administrator from being entered twice.
      if (admin && !profile->Users.Contains(admin)) profile->Users.Add(admin);
      // The profile always covers every object.
      for (const TSRepositoryObjectKind kind : ProfileObjectKinds) {
        TSRepositoryList* list = profile->ListOfKind(kind);
        list->States().Include(TSListState::lsAllAssigned);
        list->States().Include(TSListState::lsReserved);
      }
      object = profile;
      break;
    }
    default:
      // The remaining kinds are hook days or units. A kind that is neither leaves the object null,
      // and the method then returns null without touching SystemObjects.
      if (const auto function = SystemHookDayFunction(ASystemObjectKind)) {
        object = find(Library->HookDays);
        if (!object) {
          auto* hookDay = new TSHookDay(Library.get());
          // Set only on a new hook day; one that was found keeps the settings it has.
          hookDay->DateDetectionKind = TSDateDetectionKind::dtkFunction;
          hookDay->DateFunctionKind = *function;
          hookDay->Family = nullptr;
          object = made(hookDay);
        }
      } else if (const TSSystemUnit* unit = FindSystemUnit(ASystemObjectKind)) {
        // A unit lives inside its measurement, so that is acquired first by calling this method
        // again. For hours, the time measurement is found or made, and then
        // "@UNIT_OF_MEASUREMENT_HOURS" is sought among its units. The measurement cases always
        // give an object and call no further, so the pointer is not null and the recursion stops
        // after one step.
        auto* measurement = static_cast<TSMeasurement*>(AcquireSystemObject(unit->Measurement));
        object = measurement->UnitOfMeasurements.FindByCode(code);
        if (!object) {
          auto* newUnit = new TSUnitOfMeasurement(measurement);
          newUnit->SetKind(unit->Kind);
          if (unit->IsDefault) newUnit->SetIsDefault(true);
          object = made(newUnit);
        }
      }
      break;
  }
  if (!object) return nullptr;
  // A new object gets its code only here, after all the branches; without it the next call would
  // not find the object and would make another.
  object->SetCode(code);
  object->States.Include(TSObjectState::osReserved);
  SystemObjects[std::size_t(Ord(ASystemObjectKind))] = object;
  return object;
}

void TSDatamart::AcquireSystemObjects() {
  // The order of the kinds does not matter: a unit that comes before its measurement brings the
  // measurement along, which is then found by code at its own turn.
  for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) AcquireSystemObject(kind);
}

// ---- formatters ----------------------------------------------------------------------------

TSDataFormatter* TSDatamart::AcquireDataFormatter(TSDataFormatterKind ADataFormatterKind, const QString& AFormat) {
  // Date-time and time formatters depend on more than the format text, so they have Acquire
  // methods of their own. Where assertions are compiled out, these kinds reach the default case
  // and give null.
  Q_ASSERT(ADataFormatterKind != TSDataFormatterKind::dfkDateTime && ADataFormatterKind != TSDataFormatterKind::dfkTime);
  // An empty format means no formatter, so callers must accept null.
  if (AFormat.isEmpty()) return nullptr;
  auto& formatters = DataFormatters[std::size_t(Ord(ADataFormatterKind))];
  // Within a kind the format text is the whole key, so equal formats share one formatter.
  for (const auto& formatter : formatters)
    if (formatter->Format == AFormat) return formatter.get();
  std::unique_ptr<TSDataFormatter> formatter;
  switch (ADataFormatterKind) {
    // Each formatter is given the address of this datamart's FormatSettings, so it must not
    // outlive the datamart.
    case TSDataFormatterKind::dfkBoolean: formatter = std::make_unique<TSBooleanFormatter>(AFormat, &FormatSettings); break;
    case TSDataFormatterKind::dfkNumber: formatter = std::make_unique<TSNumberFormatter>(AFormat, &FormatSettings); break;
    case TSDataFormatterKind::dfkPerc: formatter = std::make_unique<TSPercFormatter>(AFormat, &FormatSettings); break;
    case TSDataFormatterKind::dfkString: formatter = std::make_unique<TSStringFormatter>(AFormat, &FormatSettings); break;
    default: return nullptr;
  }
  // The list owns the formatters through unique pointers, so pointers returned earlier stay valid
  // while the list grows.
  formatters.push_back(std::move(formatter));
  return formatters.back().get();
}

TSDataFormatter* TSDatamart::AcquireDateTimeFormatter(const QString& ADisplayFormat, TSPeriodScale APeriodScale,
                                                      int ABeginMonth, int ABeginOfWeek) {
  if (ADisplayFormat.isEmpty()) return nullptr;
  auto& formatters = DataFormatters[std::size_t(Ord(TSDataFormatterKind::dfkDateTime))];
  // All four values form the key. The same format with begin month 1 and with begin month 4 gives
  // two formatters, since the same date may then fall into different periods.
  for (const auto& item : formatters) {
    const auto* formatter = static_cast<const TSDateTimeFormatter*>(item.get());
    if (formatter->Format == ADisplayFormat && formatter->PeriodScale == APeriodScale &&
        formatter->BeginMonth == ABeginMonth && formatter->BeginOfWeek == ABeginOfWeek)
      return item.get();
  }
  formatters.push_back(
      std::make_unique<TSDateTimeFormatter>(ADisplayFormat, &FormatSettings, APeriodScale, ABeginMonth, ABeginOfWeek));
  return formatters.back().get();
}

TSDataFormatter* TSDatamart::AcquireTimeFormatter(const QString& ADisplayFormat,
                                                  const TSUnitOfMeasurement* AUnitOfMeasurement, bool AShowSign) {
  if (ADisplayFormat.isEmpty()) return nullptr;
  // The key uses the format type derived from the unit's kind and not the unit itself, so two
  // units of the same kind share a formatter. No unit counts as generic.
  const TSDataFormatType type = UnitKindToDataFormatType(
      AUnitOfMeasurement ? AUnitOfMeasurement->GetKind() : TSUnitOfMeasurementKind::umkGeneric);
  auto& formatters = DataFormatters[std::size_t(Ord(TSDataFormatterKind::dfkTime))];
  for (const auto& item : formatters) {
    const auto* formatter = static_cast<const TSTimeFormatter*>(item.get());
    if (formatter->Format == ADisplayFormat && formatter->GetDataFormatType() == type &&
        formatter->GetShowSign() == AShowSign)
      return item.get();
  }
  // The strings are needed only for a new formatter, so they are fetched after the search has
  // failed. Without an active language, the defaults for the product's locale are used.
  TSSystemStringArray strings;
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  if (const TSLanguage* language = datawarehouse ? datawarehouse->GetActiveLanguage() : nullptr)
    strings = language->SystemStrings;
  else
    GetDefaultSystemStrings(strings, Product().LocaleID());
  formatters.push_back(std::make_unique<TSTimeFormatter>(ADisplayFormat, &FormatSettings, strings, type, AShowSign));
  return formatters.back().get();
}

TSDataFormatter* TSDatamart::AcquireQuantityFormatter(const QString& ADisplayFormat,
                                                      const TSUnitOfMeasurement* AUnitOfMeasurement, bool AShowSign) {
  // A missing or generic unit is formatted as a plain number, and AShowSign then has no effect.
  if (!AUnitOfMeasurement || AUnitOfMeasurement->GetKind() == TSUnitOfMeasurementKind::umkGeneric)
    return AcquireDataFormatter(TSDataFormatterKind::dfkNumber, ADisplayFormat);
  return AcquireTimeFormatter(ADisplayFormat, AUnitOfMeasurement, AShowSign);
}

TDateTime TSDatamart::GetFirstDateOfPeriod(TDateTime ADateTime, TSPeriodScale APeriodScale,
                                           const TSCalendar* ACalendar) const {
  // Without a calendar the year begins in month 1. The first day of the week comes from the
  // catalog in either case.
  return FirstDateOfPeriod(ADateTime, APeriodScale, ACalendar ? ACalendar->BeginMonth : 1, Catalog->BeginOfWeek);
}

TDateTime TSDatamart::GetLastDateOfPeriod(TDateTime ADateTime, TSPeriodScale APeriodScale,
                                          const TSCalendar* ACalendar) const {
  // Must use the same defaults as GetFirstDateOfPeriod, or the two dates would bound different
  // periods.
  return LastDateOfPeriod(ADateTime, APeriodScale, ACalendar ? ACalendar->BeginMonth : 1, Catalog->BeginOfWeek);
}

void TSDatamart::RemoveDatamartObject(TSRepositoryObject* ADatamartObject) {
  // References to the object can sit in two places, the preferences and the presentation's
  // templates, and each is told in turn.
  if (DatamartPrefs) DatamartPrefs->RemoveDatamartObject(ADatamartObject);
  TSKernelObjectModel* model = KernelObjectModel();
  // Presentation is still null while the constructor makes the parts that come before it.
  if (!model || !Presentation) return;
  for (TSObject* item : Presentation->Templates)
    model->RemoveDatamartObject(*static_cast<TSKernelObject*>(item), ADatamartObject);
}

// ---- file form ------------------------------------------------------------------------------

TSRepositoryObject* TSDatamart::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  using K = TSRepositoryObjectKind;
  // The parts exist from construction on, so this hands out the existing object, which the
  // datamart keeps owning. Other kinds give null.
  switch (ARepositoryObjectKind) {
    case K::rokAccess: return Access.get();
    case K::rokCatalog: return Catalog.get();
    case K::rokDatabase: return Database.get();
    case K::rokLibrary: return Library.get();
    case K::rokPresentation: return Presentation.get();
    default: return nullptr;
  }
}

bool TSDatamart::ReadFromTagFile(TSTagFile& ATagFile) {
  if (!inherited::ReadFromTagFile(ATagFile)) return false;
  // These steps need the complete tree of objects, so they run after the inherited read has
  // finished and only when a dictionary was read, not a configuration.
  if (!ATagFile.Flags.Contains(TSTagFileFlag::tffConfiguration)) {
    for (const TSSystemObjectKind kind : EnumValues<TSSystemObjectKind>()) {
      TSRepositoryObject* object = SystemObjects[std::size_t(Ord(kind))];
      // Only system objects made during this read carry the mark. It is removed at once, so that a
      // later read does not treat them as new again.
      if (!object || !object->States.Contains(TSObjectState::osModified)) continue;
      object->States.Exclude(TSObjectState::osModified);
      for (TSObject* item : Presentation->Localizations) static_cast<TSLocalization*>(item)->UpdateSystemObject(kind);
    }
    // Fills the field only when it is empty; a value of its own is kept.
    if (Database->ConnectionString64.isEmpty()) Database->ConnectionString64 = Database->ConnectionString32;
    // The access rules came with the configuration, before the objects they name existed.
    Access->ResolveReferences();
  } else if (Presentation->Localizations.Count() == 1) {
    // A single-language datamart keeps no register of localized strings.
    LocaleStrings.reset();
  }
  return true;
}

bool TSDatamart::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  // A prepared datamart already has these values from its configuration. Returning true reports
  // the tag as dealt with, so it is not offered to the cases below.
  if (States.Contains(TSObjectState::osPrepared)) {
    if (IsConfigurationTag(AFileTag)) return true;
    if (AFileTag == DatamartDatabaseFileTag) {
      // The database is a nested object with content of its own, so it must be passed over as a
      // whole before reading can go on.
      ATagFile.SkipObject();
      return true;
    }
  }
  // The base classes have the first claim on a tag; false at the end tells the caller that nobody
  // knew it.
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DatamartAccessFileTag:
      // The access rules are read before the full rights profile is acquired, so that a profile
      // stored in them is found and not made a second time.
      ATagFile.NextTagFileObject(*Access);
      // Every datamart has the profile of full rights, whether its access names it or not.
      if (!GetIsPackaged()) AcquireSystemObject(TSSystemObjectKind::sokFullRightsProfile);
      return true;
    case DatamartCatalogFileTag:
      ATagFile.NextTagFileObject(*Catalog);
      return true;
    case DatamartDatabaseFileTag:
      ATagFile.NextTagFileObject(*Database);
      return true;
    case DefaultLocalizationFileTag:
      // The tag holds only a locale id, so this works whether or not that localization is already
      // known.
      SetDefaultLocalization(AcquireLocalization(static_cast<quint32>(ATagFile.NextInteger())));
      return true;
    case DatamartDemoFileTag:
      // The demo mark counts only inside a demo data warehouse; elsewhere the tag is accepted and
      // ignored.
      if (const TSDatawarehouse* datawarehouse = GetDatawarehouse(); datawarehouse && datawarehouse->IsDemo) {
        IsDemo = true;
        States.Include(TSObjectState::osProtected);
      }
      return true;
    case DatamartStateFileTag:
      // A value that is not a known state leaves the current one in place.
      if (const auto state = ATagFile.NextEnum<TSDatamartState>()) State = *state;
      return true;
    case LocalizationFileTag:
      AcquireLocalization(static_cast<quint32>(ATagFile.NextInteger()));
      return true;
    case DatamartLibraryFileTag:
      ATagFile.NextTagFileObject(*Library);
      return true;
    case DatamartPresentationFileTag:
      ATagFile.NextTagFileObject(*Presentation);
      return true;
    case DatamartSQLEngineFileTag:
      ATagFile.NextTagFileObject(*SQLEngine);
      return true;
    default:
      return false;
  }
}

void TSDatamart::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  if (ATagFile.Flags.Contains(TSTagFileFlag::tffConfiguration)) {
    // What a configuration holds of a datamart, written for the tools and tests that
    // build configurations; the program itself never writes one.
    ATagFile.AppendTagFileObject(DatamartAccessFileTag, Access.get());
    ATagFile.AppendTagFileObject(DatamartDatabaseFileTag, Database.get());
    ATagFile.AppendTagFileObject(DatamartSQLEngineFileTag, SQLEngine.get());
    return;
  }
  // The library goes first because the tables and trees refer to its entities, so a reader meets
  // the entities before the references to them.
  AppendTagFileObjects(ATagFile, {Library.get(), Catalog.get(), Presentation.get()});
}

void TSDatamart::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  // The default has a tag of its own and is left out of the list below. With default 1033 and a
  // second language 1031, the file holds 1033 under the default tag and 1031 under the
  // localization tag. The cast to a signed number is undone by the cast in ReadPropertyFromFile.
  if (FDefaultLocalization)
    ATagFile.AppendInteger(DefaultLocalizationFileTag, static_cast<qint32>(FDefaultLocalization->GetLocaleId()));
  const TSDatawarehouse* datawarehouse = GetDatawarehouse();
  // The demo mark is not copied to the clipboard, so a pasted datamart does not become a demo
  // through it.
  if (IsDemo && datawarehouse && datawarehouse->IsDemo && !ATagFile.IsClipboard())
    ATagFile.AppendFileTag(DatamartDemoFileTag);
  ATagFile.AppendEnum(DatamartStateFileTag, State);
  for (TSObject* item : Presentation->Localizations)
    if (item != FDefaultLocalization)
      ATagFile.AppendInteger(LocalizationFileTag, static_cast<qint32>(static_cast<TSLocalization*>(item)->GetLocaleId()));
}

// ---- references -----------------------------------------------------------------------------

void TSDatamart::WriteDatamartObjectToFile(TSTagFile& ATagFile, const TSRepositoryObject* ADatamartObject) const {
  // A null reference is a single field, with no code after it. ReadDatamartObjectFromFile relies
  // on that and reads nothing further.
  if (!ADatamartObject) {
    ATagFile.AddInteger(NullObjectRefFileTag);
    return;
  }
  // Must be tested before the general form, since this object is identified by two codes,
  // dimension and attribute. A missing one is written as an empty string, which keeps the number
  // of fields at three.
  if (const auto* dimensionAttribute = dynamic_cast<const TSDimensionAttribute*>(ADatamartObject)) {
    const TSDimension* dimension = dimensionAttribute->GetDimension();
    ATagFile.AddInteger(RepositoryObjectKindToFileTag(TSRepositoryObjectKind::rokDimensionAttribute));
    ATagFile.AddString(dimension ? dimension->GetCode() : QString());
    ATagFile.AddString(dimensionAttribute->Attribute ? dimensionAttribute->Attribute->GetCode() : QString());
    return;
  }
  ATagFile.AddInteger(RepositoryObjectKindToFileTag(ADatamartObject->RepositoryObjectKind()));
  ATagFile.AddObjectCode(ADatamartObject);
}

TSRepositoryObject* TSDatamart::ReadDatamartObjectFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject) {
  // The reader must use up exactly the fields that the writer produced, even when the object
  // cannot be found, because the next reference or value follows directly.
  const int fileTag = ATagFile.NextInteger();
  if (fileTag == NullObjectRefFileTag) return nullptr;
  if (!IsRepositoryObjectFileTag(fileTag)) {
    // The kind is unknown, but its code still has to be passed over.
    ATagFile.NextString();
    return nullptr;
  }
  using K = TSRepositoryObjectKind;
  const K kind = FileTagToRepositoryObjectKind(fileTag);
  if (kind == K::rokDimensionAttribute) {
    TSRepositoryList* dimensions = GetDatamartObjectList(K::rokDimension);
    TSRepositoryList* attributes = GetDatamartObjectList(K::rokAttribute);
    auto* dimension = dimensions ? static_cast<TSDimension*>(dimensions->ReadObjectRef(ATagFile, ATagFileObject, false))
                                 : nullptr;
    if (!dimension) {
      // Two codes follow the tag of a dimension attribute; with no dimension to search, the second
      // must still be consumed.
      ATagFile.NextString();
      return nullptr;
    }
    auto* attribute = attributes ? static_cast<TSAttribute*>(attributes->ReadObjectRef(ATagFile, ATagFileObject, false))
                                 : nullptr;
    // The result is the dimension's own entry for the attribute, not the attribute, and it is null
    // when the dimension does not have it.
    return attribute ? FindDimensionAttribute(dimension->DimensionAttributes, attribute) : nullptr;
  }
  TSRepositoryList* list = GetDatamartObjectList(kind);
  if (!list) {
    ATagFile.NextString();
    return nullptr;
  }
  return list->ReadObjectRef(ATagFile, ATagFileObject, false);
}

void TSDatamart::WriteDatamartObjectsToFile(TSTagFile& ATagFile, int AFileTag, const TSList& AList) const {
  // One tag is followed by the references back to back, without a count. A null, a theme and a
  // dimension attribute take 1 + 2 + 3 = 6 fields.
  ATagFile.AppendFileTag(AFileTag);
  for (TSObject* item : AList) WriteDatamartObjectToFile(ATagFile, static_cast<TSRepositoryObject*>(item));
}

void TSDatamart::ReadDatamartObjectsFromFile(TSTagFile& ATagFile, TSList& AList, TSTagFileObject* ATagFileObject) {
  // Runs to the last field, since no count was written. References that cannot be resolved are
  // left out, so the list may come back shorter than it was written. Each pass reads at least the
  // tag, so the loop ends.
  while (ATagFile.NextIndex() < ATagFile.FieldCount())
    if (TSRepositoryObject* object = ReadDatamartObjectFromFile(ATagFile, ATagFileObject)) AList.Add(object);
}

void TSDatamart::WriteUnitOfMeasurementToFile(TSTagFile& ATagFile, const TSUnitOfMeasurement* AUnitOfMeasurement) const {
  const TSMeasurement* measurement = AUnitOfMeasurement ? AUnitOfMeasurement->GetMeasurement() : nullptr;
  // Two strings are written in every case, both empty for a null unit, so the reader can count on
  // two fields.
  ATagFile.AddString(measurement ? measurement->GetCode() : QString());
  ATagFile.AddString(AUnitOfMeasurement ? AUnitOfMeasurement->GetCode() : QString());
}

TSUnitOfMeasurement* TSDatamart::ReadUnitOfMeasurementFromFile(TSTagFile& ATagFile) {
  // Both codes are read before any lookup, so the reader's position is right even when the
  // measurement or the unit is unknown.
  const QString measurementCode = ATagFile.NextString();
  const QString unitCode = ATagFile.NextString();
  auto* measurement = static_cast<TSMeasurement*>(Library->Measurements.FindByCode(measurementCode));
  // The datamart's custom measurement is held apart from the library's list, so it is compared
  // separately, and only after the library had no match.
  if (!measurement && CustomMeasurement->GetCode() == measurementCode) measurement = CustomMeasurement.get();
  return measurement ? static_cast<TSUnitOfMeasurement*>(measurement->UnitOfMeasurements.FindByCode(unitCode)) : nullptr;
}

TSRepositoryList* TSDatamart::GetDatamartObjectList(TSRepositoryObjectKind AKind) {
  using K = TSRepositoryObjectKind;
  // These are the kinds that a stored reference can name. Null makes ReadDatamartObjectFromFile
  // skip the code; dimension attributes are resolved there and need no list.
  switch (AKind) {
    case K::rokAttribute:
    case K::rokDimension:
    case K::rokFamily:
    case K::rokMeasure:
    case K::rokPeriod:
    case K::rokTheme:
      return Library->ListOfKind(AKind);
    case K::rokTemplate:
      return &Presentation->Templates;
    default:
      return nullptr;
  }
}

TSRepositoryObject* CreateDatamart(TSRepositoryObject* AOwner) {
  // With an owner that is not a data warehouse nothing is made. Otherwise the constructor itself
  // enters the new datamart in the warehouse's list.
  auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(AOwner);
  return datawarehouse ? new TSDatamart(datawarehouse) : nullptr;
}

void TSDatamart::WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const {
  // A value is stored as a reference to its entity followed by a function kind. A null value still
  // writes both, a null reference and fkNone, which keeps it in step with ReadValueFromFile.
  WriteDatamartObjectToFile(ATagFile, AValue ? dynamic_cast<const TSRepositoryObject*>(AValue->GetEntity()) : nullptr);
  ATagFile.AddEnum(AValue ? AValue->GetFunctionKind() : TSFunctionKind::fkNone);
}

TSValue* TSDatamart::ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject) {
  TSRepositoryObject* object = ReadDatamartObjectFromFile(ATagFile, ATagFileObject);
  // Read before the entity is checked, so that the field is consumed even when the reference leads
  // nowhere.
  const std::optional<TSFunctionKind> functionKind = ATagFile.NextEnum<TSFunctionKind>();
  auto* entity = dynamic_cast<TSValueEntity*>(object);
  if (!entity) return nullptr;
  // Below format version 6000000 a plain count also stands for the distinct count: fkCount in
  // version 5999999 gives the distinct value, in 6000000 the ordinary one. A function kind that
  // could not be read matches neither test.
  const bool countDistinct = functionKind == TSFunctionKind::fkCountDistinct ||
                             (functionKind == TSFunctionKind::fkCount && ATagFile.FileFormatVersion() < 6000000);
  if (countDistinct)
    if (auto* levelEntity = dynamic_cast<TSLevelEntity*>(entity)) return levelEntity->GetCountDistinctValue();
  // Also reached when a distinct count was asked of an entity without levels. Other function kinds
  // do not affect which value is returned.
  return entity->GetValue();
}
