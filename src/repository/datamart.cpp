// The datamart: localizations, system object codes, references to its objects.
#include "repository/datamart.h"

#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datawarehouse.h"
#include "repository/dimension.h"
#include "repository/hookday.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/repositoryhelpers.h"
#include "repository/systemtable.h"
#include "repository/value.h"
#include "repository/presentation.h"
#include "repository/repositorykind.h"
#include "repository/repositorylist.h"
#include "repository/sqlengine.h"

QString GetSystemObjectCode(TSSystemObjectKind AKind) {
  using S = TSSystemObjectKind;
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

TSDatamart::TSDatamart(TSObject* AOwner)
    : TSGuideObject(AOwner),
      Presentation(std::make_unique<TSPresentation>(this)),
      Library(std::make_unique<TSLibrary>(this)) {
  Catalog = std::make_unique<TSCatalog>(this);
  CustomMeasurement = std::make_unique<TSMeasurement>(this);
  Database = std::make_unique<TSDatabase>();
  SQLEngine = std::make_unique<TSSQLEngine>(Database.get());
}

TSDatamart::~TSDatamart() {
  // The tables refer to the entities and SQL views: they go first.
  Catalog.reset();
  FActiveLocalization = FDefaultLocalization = nullptr;
  SystemObjects.fill(nullptr);
  // Entities refer to the presentation's localizations while they are freed.
  Library.reset();
  CustomMeasurement.reset();
}

void TSDatamart::SetActiveLocalization(TSLocalization* ALocalization) {
  FActiveLocalization = ALocalization ? ALocalization : FDefaultLocalization;
}

void TSDatamart::SetDefaultLocalization(TSLocalization* ALocalization) { FDefaultLocalization = ALocalization; }

TSLocalization* TSDatamart::AcquireLocalization(quint32 ALocaleId) {
  if (TSLocalization* found = Presentation->GetLocalization(ALocaleId)) return found;
  auto* localization = Presentation->Localizations.AddOwned(std::make_unique<TSLocalization>(Presentation.get()));
  localization->SetLocaleId(ALocaleId);
  return localization;
}

TSDBMSKind TSDatamart::GetDBMSKind() const { return Database->DBMSKind; }

void TSDatamart::Clear() {
  inherited::Clear();
  // The tables unbind from the entities, which must still exist.
  Catalog->Clear();
  Library->Clear();
  Presentation->Clear();
  SystemObjects.fill(nullptr);
  CustomMeasurement->UnitOfMeasurements.Clear();
}

TSRepositoryObject* TSDatamart::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  if (ARepositoryObjectKind == TSRepositoryObjectKind::rokCatalog) return Catalog.get();
  if (ARepositoryObjectKind == TSRepositoryObjectKind::rokLibrary) return Library.get();
  return ARepositoryObjectKind == TSRepositoryObjectKind::rokPresentation ? Presentation.get() : nullptr;
}

bool TSDatamart::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DefaultLocalizationFileTag:
      SetDefaultLocalization(AcquireLocalization(static_cast<quint32>(ATagFile.NextInteger())));
      return true;
    case LocalizationFileTag:
      AcquireLocalization(static_cast<quint32>(ATagFile.NextInteger()));
      return true;
    default:
      return false;
  }
}

void TSDatamart::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FDefaultLocalization)
    ATagFile.AppendInteger(DefaultLocalizationFileTag, static_cast<qint32>(FDefaultLocalization->GetLocaleId()));
  for (TSObject* item : Presentation->Localizations)
    if (item != FDefaultLocalization)
      ATagFile.AppendInteger(LocalizationFileTag, static_cast<qint32>(static_cast<TSLocalization*>(item)->GetLocaleId()));
}

void TSDatamart::WriteDatamartObjectToFile(TSTagFile& ATagFile, const TSRepositoryObject* ADatamartObject) const {
  if (!ADatamartObject) {
    ATagFile.AddInteger(NullObjectRefFileTag);
    return;
  }
  ATagFile.AddInteger(RepositoryObjectKindToFileTag(ADatamartObject->RepositoryObjectKind()));
  if (const auto* dimensionAttribute = dynamic_cast<const TSDimensionAttribute*>(ADatamartObject)) {
    // Named by its dimension and its attribute.
    ATagFile.AddObjectCode(dimensionAttribute->GetDimension());
    ATagFile.AddObjectCode(dimensionAttribute->Attribute);
    return;
  }
  ATagFile.AddObjectCode(ADatamartObject);
}

namespace {

// What a system object is and where it lives.
struct TSSystemObjectRow {
  TSSystemObjectKind Kind;
  TSRepositoryObjectKind ObjectKind;
  // Units: their measurement, kind and whether they are its default; hook days: their function.
  TSSystemObjectKind Measurement = TSSystemObjectKind::sokCountMeasurement;
  TSUnitOfMeasurementKind UnitKind = TSUnitOfMeasurementKind::umkGeneric;
  bool IsDefault = false;
  TSDateFunctionKind DateFunction = TSDateFunctionKind::dfkToday;
};

using S = TSSystemObjectKind;
using K = TSRepositoryObjectKind;
using U = TSUnitOfMeasurementKind;
using D = TSDateFunctionKind;
constexpr TSSystemObjectRow SystemObjectRows[] = {
    {S::sokCountMeasurement, K::rokMeasurement},
    {S::sokCountUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokCountMeasurement, U::umkGeneric, true},
    {S::sokDataRangesSystemTable, K::rokSystemTable},
    {S::sokDataUpdatesSystemTable, K::rokSystemTable},
    {S::sokDataUpdateDayHookDay, K::rokHookDay, {}, {}, false, D::dfkDataUpdateDay},
    {S::sokDaysUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkDays, true},
    {S::sokFirstDayHookDay, K::rokHookDay, {}, {}, false, D::dfkFirstDay},
    {S::sokFullRightsProfile, K::rokProfile},
    {S::sokHookDaysSystemTable, K::rokSystemTable},
    {S::sokHoursUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkHours},
    {S::sokHundredthsUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkHundredthsOfAnHour},
    {S::sokLastDayHookDay, K::rokHookDay, {}, {}, false, D::dfkLastDay},
    {S::sokLastMonthHookDay, K::rokHookDay, {}, {}, false, D::dfkLastMonth},
    {S::sokLastWeekHookDay, K::rokHookDay, {}, {}, false, D::dfkLastWeek},
    {S::sokMinutesUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkMinutes},
    {S::sokPercMeasurement, K::rokMeasurement},
    {S::sokPercUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokPercMeasurement, U::umkGeneric, true},
    {S::sokSecondsUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkSeconds},
    {S::sokTableSetsSystemTable, K::rokSystemTable},
    {S::sokTimeMeasurement, K::rokMeasurement},
    {S::sokTodayHookDay, K::rokHookDay, {}, {}, false, D::dfkToday},
    {S::sokTomorrowHookDay, K::rokHookDay, {}, {}, false, D::dfkTomorrow},
    {S::sokWeeksUnitOfMeasurement, K::rokUnitOfMeasurement, S::sokTimeMeasurement, U::umkWeeks},
    {S::sokYesterdayHookday, K::rokHookDay, {}, {}, false, D::dfkYesterday},
};
static_assert(std::size(SystemObjectRows) == EnumCount<TSSystemObjectKind>());

}  // namespace

TSRepositoryObject* TSDatamart::AcquireSystemObject(TSSystemObjectKind ASystemObjectKind) {
  const TSSystemObjectRow& row = SystemObjectRows[std::size_t(Ord(ASystemObjectKind))];
  Q_ASSERT(row.Kind == ASystemObjectKind);  // the table lists the kinds in their order
  const QString code = GetSystemObjectCode(ASystemObjectKind);
  TSRepositoryObject* object = nullptr;
  bool created = false;
  switch (row.ObjectKind) {
    case K::rokMeasurement:
      object = Library->Measurements.FindByCode(code);
      if (!object) object = new TSMeasurement(Library.get()), created = true;
      break;
    case K::rokUnitOfMeasurement: {
      auto* measurement = static_cast<TSMeasurement*>(AcquireSystemObject(row.Measurement));
      auto* unit = static_cast<TSUnitOfMeasurement*>(measurement->UnitOfMeasurements.FindByCode(code));
      if (!unit) {
        unit = new TSUnitOfMeasurement(measurement);
        unit->SetKind(row.UnitKind);
        if (row.IsDefault) unit->SetIsDefault(true);
        created = true;
      }
      object = unit;
      break;
    }
    case K::rokHookDay:
      object = Library->HookDays.FindByCode(code);
      if (!object) {
        auto* hookDay = new TSHookDay(Library.get());
        hookDay->DateDetectionKind = TSDateDetectionKind::dtkFunction;
        hookDay->DateFunctionKind = row.DateFunction;
        object = hookDay;
        created = true;
      }
      break;
    case K::rokSystemTable:
      Catalog->AcquireSystemTables();
      return SystemObjects[std::size_t(Ord(ASystemObjectKind))];
    default:
      // The access that holds the full-rights profile is not part of this datamart.
      return nullptr;
  }
  if (created) object->States.Include(TSObjectState::osModified);
  object->SetCode(code);
  object->States.Include(TSObjectState::osReserved);
  SystemObjects[std::size_t(Ord(ASystemObjectKind))] = object;
  return object;
}

TSRepositoryObject* TSDatamart::ReadDatamartObjectFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject) {
  const int fileTag = ATagFile.NextInteger();
  if (fileTag == NullObjectRefFileTag) return nullptr;
  if (!IsRepositoryObjectFileTag(fileTag)) {
    ATagFile.NextString();
    return nullptr;
  }
  const TSRepositoryObjectKind kind = FileTagToRepositoryObjectKind(fileTag);
  if (kind == TSRepositoryObjectKind::rokDimensionAttribute) {
    auto* dimension = static_cast<TSDimension*>(Library->Dimensions.ReadObjectRef(ATagFile, ATagFileObject, false));
    auto* attribute = static_cast<TSAttribute*>(Library->Attributes.ReadObjectRef(ATagFile, ATagFileObject, false));
    if (!dimension || !attribute) return nullptr;
    TSDimensionAttribute* found = FindDimensionAttribute(dimension->DimensionAttributes, attribute);
    if (!found) ATagFile.SetInvalid(ATagFileObject);
    return found;
  }
  TSRepositoryList* list = GetDatamartObjectList(kind);
  if (!list) {
    ATagFile.NextString();
    return nullptr;
  }
  return list->ReadObjectRef(ATagFile, ATagFileObject, false);
}

TSRepositoryList* TSDatamart::GetDatamartObjectList(TSRepositoryObjectKind AKind) {
  using K = TSRepositoryObjectKind;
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

void TSDatamart::WriteDatamartObjectsToFile(TSTagFile& ATagFile, int AFileTag, const TSList& AList) const {
  ATagFile.AppendFileTag(AFileTag);
  for (const TSObject* object : AList)
    WriteDatamartObjectToFile(ATagFile, dynamic_cast<const TSRepositoryObject*>(object));
}

void TSDatamart::ReadDatamartObjectsFromFile(TSTagFile& ATagFile, TSList& AList, TSTagFileObject* ATagFileObject) {
  while (ATagFile.NextIndex() < ATagFile.FieldCount())
    if (TSRepositoryObject* object = ReadDatamartObjectFromFile(ATagFile, ATagFileObject)) AList.Add(object);
}

void TSDatamart::WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const {
  WriteDatamartObjectToFile(ATagFile, AValue ? dynamic_cast<const TSRepositoryObject*>(AValue->GetEntity()) : nullptr);
  ATagFile.AddEnum(AValue ? AValue->GetFunctionKind() : TSFunctionKind::fkNone);
}

TSValue* TSDatamart::ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject) {
  TSRepositoryObject* object = ReadDatamartObjectFromFile(ATagFile, ATagFileObject);
  const std::optional<TSFunctionKind> functionKind = ATagFile.NextEnum<TSFunctionKind>();
  auto* entity = dynamic_cast<TSValueEntity*>(object);
  if (!entity) return nullptr;
  const bool countDistinct = functionKind == TSFunctionKind::fkCountDistinct ||
                             (functionKind == TSFunctionKind::fkCount && ATagFile.FileFormatVersion() < 6000000);
  if (countDistinct)
    if (auto* levelEntity = dynamic_cast<TSLevelEntity*>(entity)) return levelEntity->GetCountDistinctValue();
  return entity->GetValue();
}

void TSDatamart::WriteUnitOfMeasurementToFile(TSTagFile& ATagFile, const TSUnitOfMeasurement* AUnitOfMeasurement) const {
  ATagFile.AddObjectCode(AUnitOfMeasurement ? AUnitOfMeasurement->GetMeasurement() : nullptr);
  ATagFile.AddObjectCode(AUnitOfMeasurement);
}

TSUnitOfMeasurement* TSDatamart::ReadUnitOfMeasurementFromFile(TSTagFile& ATagFile) {
  const QString measurementCode = ATagFile.NextString();
  const QString unitCode = ATagFile.NextString();
  auto* measurement = static_cast<TSMeasurement*>(Library->Measurements.FindByCode(measurementCode));
  return measurement ? static_cast<TSUnitOfMeasurement*>(measurement->UnitOfMeasurements.FindByCode(unitCode))
                     : nullptr;
}

TSRepositoryObject* CreateDatamart(TSRepositoryObject* AOwner) {
  auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(AOwner);
  return datawarehouse ? datawarehouse->Datamarts.AddOwned(std::make_unique<TSDatamart>(datawarehouse)) : nullptr;
}
