// TSDatamart: one subject area of a data warehouse, with its database, catalog, library,
// presentation, play ground and preferences; its localizations and locale, the register of
// its objects' localized texts, its cached formatters, its system objects, and references
// to its objects in files.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "repository/localization.h"
#include "repository/localizedobject.h"
#include "repository/repositorylist.h"

class TSAccess;
class TSCalendar;
class TSCatalog;
class TSDatabase;
class TSDatamart;
class TSGrant;
class TSLibrary;
class TSMeasurement;
class TSPlayGround;
class TSPresentation;
class TSSQLEngine;
class TSUnitOfMeasurement;
class TSValue;
enum class TSDBMSKind : int;

inline constexpr int DatamartAccessFileTag = 100;
inline constexpr int DatamartCatalogFileTag = 166;
inline constexpr int DatamartDatabaseFileTag = 340;
inline constexpr int DefaultLocalizationFileTag = 367;
inline constexpr int DatamartDemoFileTag = 368;
inline constexpr int DatamartStateFileTag = 369;
inline constexpr int LocalizationFileTag = 560;
inline constexpr int DatamartLibraryFileTag = 589;
inline constexpr int DatamartPresentationFileTag = 682;
inline constexpr int DatamartSQLEngineFileTag = 914;
// The reference to no object: a number that stands for no kind.
inline constexpr int NullObjectRefFileTag = 22;

TS_ENUM(TSDatamartState,
        dsDisabled, dsProduction, dsTest)

// The code of each system object.
QString GetSystemObjectCode(TSSystemObjectKind AKind);

// The per-user preferences of a datamart (covers, papers, sheet customizations). Their
// class lives with the other preferences, above this library, which installs how to make
// them; a datamart made before that has none.
class TSDatamartPrefsObject : public TSPlayGroundObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSDatamartPrefsObject, TSPlayGroundObject)

 public:
  using TSPlayGroundObject::TSPlayGroundObject;
  // Forgets an object that is being deleted, and marks the preferences modified.
  virtual void RemoveDatamartObject(TSRepositoryObject* ADatamartObject) = 0;
};
using TSDatamartPrefsCreate = std::unique_ptr<TSDatamartPrefsObject> (*)(TSDatamart& ADatamart);
void SetDatamartPrefsCreate(TSDatamartPrefsCreate ACreate);

class TSDatamart : public TSGuideObject {
  TS_TAGFILE_CLASS(TSDatamart, TSGuideObject)

 public:
  // With a data warehouse as owner the datamart joins (and belongs to) its Datamarts.
  explicit TSDatamart(TSObject* AOwner = nullptr);
  ~TSDatamart() override;

  // The profiles and restrictions.
  std::unique_ptr<TSAccess> Access;
  // The physical schema: dimension, measure, period and system tables.
  std::unique_ptr<TSCatalog> Catalog;
  // The holder of the datamart's own units of measurement.
  std::unique_ptr<TSMeasurement> CustomMeasurement;
  // The settings of the database that holds the datamart's tables, and its engine once open.
  std::unique_ptr<TSDatabase> Database;
  // The formatters made so far, per kind.
  std::array<std::vector<std::unique_ptr<TSDataFormatter>>, EnumCount<TSDataFormatterKind>()> DataFormatters;
  // The preferences of the login user; none until their library installed their making.
  std::unique_ptr<TSDatamartPrefsObject> DatamartPrefs;
  // Number and date formats of the regional locale.
  TFormatSettings FormatSettings;
  // A grant holding only the full-rights profile.
  std::unique_ptr<TSGrant> FullRightsGrant;
  // The demo datamart of the demo data warehouse.
  bool IsDemo = false;
  // The dictionary of the dimensional model.
  std::unique_ptr<TSLibrary> Library;
  // Not owning, absent in a single-language datamart: the localized texts of its objects.
  std::shared_ptr<TSList> LocaleStrings = std::make_shared<TSList>(false);
  // Prepares the model and the data for queries while the datamart is open.
  std::unique_ptr<TSPlayGround> PlayGround;
  // Not owned: the active user's grant on this datamart (or the public grant).
  TSGrant* PlayGroundGrant = nullptr;
  std::unique_ptr<TSPresentation> Presentation;
  // The grant of everybody on a public datamart: what the administrator marked public.
  std::unique_ptr<TSGrant> PublicGrant;
  // The SQL settings, with the SQL views and stored queries.
  std::unique_ptr<TSSQLEngine> SQLEngine;
  TSDatamartState State = TSDatamartState::dsTest;
  // Not owned: the system object of each kind, once acquired.
  std::array<TSRepositoryObject*, EnumCount<TSSystemObjectKind>()> SystemObjects{};
  // Not owning: the users' grants on this datamart, each added by its grant.
  TSRepositoryList UserGrants{false, TSRepositoryObjectKind::rokGrant};

  // The DBMS kind of the database, whose SQL the datamart's texts follow.
  TSDBMSKind GetDBMSKind() const;

  TSLocalization* GetActiveLocalization() const { return FActiveLocalization; }
  // The localization, or the default one for none.
  void SetActiveLocalization(TSLocalization* ALocalization);
  TSLocalization* GetDefaultLocalization() const { return FDefaultLocalization; }
  void SetDefaultLocalization(TSLocalization* ALocalization);
  // The localization of a locale, made in the presentation when missing.
  TSLocalization* AcquireLocalization(quint32 ALocaleId);
  // The active localization for a language, and the regional locale of the formats.
  void SetActiveLocaleIds(quint32 ALanguageLocaleID, quint32 ARegionalLocaleId);
  quint32 GetRegionalLocaleID() const { return FRegionalLocaleID; }

  // Shown to the active user: not invalid, public or granted, and in a state the login
  // user's kind may see.
  bool CanShow() const;

  // The system object of a kind, made (and marked osModified) when the datamart has none.
  TSRepositoryObject* AcquireSystemObject(TSSystemObjectKind ASystemObjectKind);
  void AcquireSystemObjects();

  // Cached formatters; none for an empty format. The date-time and time kinds come only
  // from their own operations.
  TSDataFormatter* AcquireDataFormatter(TSDataFormatterKind ADataFormatterKind, const QString& AFormat);
  TSDataFormatter* AcquireDateTimeFormatter(const QString& ADisplayFormat, TSPeriodScale APeriodScale,
                                            int ABeginMonth, int ABeginOfWeek);
  TSDataFormatter* AcquireTimeFormatter(const QString& ADisplayFormat, const TSUnitOfMeasurement* AUnitOfMeasurement,
                                        bool AShowSign);
  TSDataFormatter* AcquireQuantityFormatter(const QString& ADisplayFormat,
                                            const TSUnitOfMeasurement* AUnitOfMeasurement, bool AShowSign);

  // The bounds of the period of a date, in the calendar's year (January without one) and
  // the catalog's week.
  TDateTime GetFirstDateOfPeriod(TDateTime ADateTime, TSPeriodScale APeriodScale, const TSCalendar* ACalendar) const;
  TDateTime GetLastDateOfPeriod(TDateTime ADateTime, TSPeriodScale APeriodScale, const TSCalendar* ACalendar) const;

  // Forgets an object that is being deleted: the preferences' sheet customizations and the
  // sheets of the templates' stored queries drop it.
  void RemoveDatamartObject(TSRepositoryObject* ADatamartObject);

  // The dictionary from its file (message 9415 when missing, 9416 when unreadable) or as
  // received from the server.
  bool LoadDictionaryFromFile(const QString& AFilePath, int& AFileFormatVersion);
  bool LoadDictionaryFromDataStream(QByteArrayView ADataStream);

  TSDatamart* GetDatamart() const override { return const_cast<TSDatamart*>(this); }
  int GetImageIndex() const override { return States.Contains(TSObjectState::osOpened) ? 16 : 15; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  // For the dictionary only: the data warehouse's datamarts folder and the code + ".dict".
  QString GetProductFilePath(TSProductFileKind AProductFileKind, const QString& AFileName = {}) const override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatamart; }
  // Clears the model the dictionary brought, forgets the system objects and the formatters.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

  // ---- references to datamart objects in files: the kind's file tag and the code
  void WriteDatamartObjectToFile(TSTagFile& ATagFile, const TSRepositoryObject* ADatamartObject) const;
  // Resolves the reference in the list of its kind (ReadObjectRef); nullptr for the null
  // reference, an unknown kind or a missing object.
  TSRepositoryObject* ReadDatamartObjectFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject);
  // The tag, then one reference per object.
  void WriteDatamartObjectsToFile(TSTagFile& ATagFile, int AFileTag, const TSList& AList) const;
  // References up to the end of the record; those found are added.
  void ReadDatamartObjectsFromFile(TSTagFile& ATagFile, TSList& AList, TSTagFileObject* ATagFileObject);
  // A unit as its measurement's code and its own.
  // A value: its entity's reference, then its function kind by name (fkNone for no value).
  void WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const;
  // The value of the entity read; a count-distinct function (a count before version 6000000)
  // names a level entity's count of distinct members.
  TSValue* ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject);
  void WriteUnitOfMeasurementToFile(TSTagFile& ATagFile, const TSUnitOfMeasurement* AUnitOfMeasurement) const;
  TSUnitOfMeasurement* ReadUnitOfMeasurementFromFile(TSTagFile& ATagFile);
  // The list that references of a kind resolve in; nullptr for kinds that are never referred to.
  virtual TSRepositoryList* GetDatamartObjectList(TSRepositoryObjectKind AKind);

 protected:
  bool InternalOpen() override;
  void InternalClose() override;

 private:
  // The profiles and restrictions that the administrator's grant marks become the public grant's.
  void ApplyPublicMarks();
  // The play ground, the grant, the preparation and the preferences of the open.
  bool OpenForPlayGroundUser();

  TSLocalization* FActiveLocalization = nullptr;
  TSLocalization* FDefaultLocalization = nullptr;
  quint32 FRegionalLocaleID = 0;
};

// The factory's creation of a datamart for a data warehouse.
TSRepositoryObject* CreateDatamart(TSRepositoryObject* AOwner);
