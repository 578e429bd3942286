// The datamart: localizations, system object codes, references to its objects.
#include "repository/datamart.h"

#include "foundation/tagfile.h"
#include "repository/catalog.h"
#include "repository/database.h"
#include "repository/datawarehouse.h"
#include "repository/library.h"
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
  ATagFile.AddObjectCode(ADatamartObject);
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
    // A dimension attribute is named by its dimension's and its attribute's codes; the
    // library resolves the pair once it exists.
    ATagFile.NextString();
    ATagFile.NextString();
    return nullptr;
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

TSRepositoryObject* CreateDatamart(TSRepositoryObject* AOwner) {
  auto* datawarehouse = dynamic_cast<TSDatawarehouse*>(AOwner);
  return datawarehouse ? datawarehouse->Datamarts.AddOwned(std::make_unique<TSDatamart>(datawarehouse)) : nullptr;
}
