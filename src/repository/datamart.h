// TSDatamart: one subject area of a data warehouse, with its localizations, the register of
// its objects' localized texts, its system objects, and references to its objects in files.
#pragma once

#include <array>
#include <memory>

#include "foundation/formatsettings.h"
#include "foundation/product.h"
#include "repository/localization.h"
#include "repository/localizedobject.h"

class TSCatalog;
class TSDatabase;
class TSLibrary;
class TSMeasurement;
class TSPresentation;
class TSRepositoryList;
class TSSQLEngine;
class TSUnitOfMeasurement;
class TSValue;
enum class TSDBMSKind : int;

inline constexpr int DefaultLocalizationFileTag = 367;
inline constexpr int LocalizationFileTag = 560;
// The reference to no object: a number that stands for no kind.
inline constexpr int NullObjectRefFileTag = 22;

// The code of each system object.
QString GetSystemObjectCode(TSSystemObjectKind AKind);

class TSDatamart : public TSGuideObject {
  TS_TAGFILE_CLASS(TSDatamart, TSGuideObject)

 public:
  explicit TSDatamart(TSObject* AOwner = nullptr);
  ~TSDatamart() override;

  // The physical schema: dimension, measure, period and system tables.
  std::unique_ptr<TSCatalog> Catalog;
  // The holder of the private units of custom values; never stored with the dictionary.
  std::unique_ptr<TSMeasurement> CustomMeasurement;
  // The settings of the database that holds the datamart's tables, and its engine once open.
  std::unique_ptr<TSDatabase> Database;
  // Number and date formats of the datamart's texts.
  TFormatSettings FormatSettings = UserFormatSettings();
  // Not owning, absent in a single-language datamart: the localized texts of its objects.
  std::shared_ptr<TSList> LocaleStrings = std::make_shared<TSList>(false);
  std::unique_ptr<TSPresentation> Presentation;
  // The dictionary of the dimensional model.
  std::unique_ptr<TSLibrary> Library;
  // Not owned: the system object of each kind, once acquired.
  std::array<TSRepositoryObject*, EnumCount<TSSystemObjectKind>()> SystemObjects{};
  // The SQL settings, with the SQL views and stored queries.
  std::unique_ptr<TSSQLEngine> SQLEngine;

  // The DBMS kind of the database, whose SQL the datamart's texts follow.
  TSDBMSKind GetDBMSKind() const;

  TSLocalization* GetActiveLocalization() const { return FActiveLocalization; }
  // The localization, or the default one for none.
  void SetActiveLocalization(TSLocalization* ALocalization);
  TSLocalization* GetDefaultLocalization() const { return FDefaultLocalization; }
  void SetDefaultLocalization(TSLocalization* ALocalization);
  // The localization of a locale, made in the presentation when missing.
  TSLocalization* AcquireLocalization(quint32 ALocaleId);

  TSDatamart* GetDatamart() const override { return const_cast<TSDatamart*>(this); }
  int GetImageIndex() const override { return States.Contains(TSObjectState::osOpened) ? 16 : 15; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatamart; }
  // Also clears the presentation and forgets the system objects.
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

  // The system object of a kind, made (and marked osModified) when the datamart lacks it;
  // nullptr for the kinds whose holder this datamart does not have (the full-rights profile).
  TSRepositoryObject* AcquireSystemObject(TSSystemObjectKind ASystemObjectKind);

  // ---- references to datamart objects in files: the kind's file tag and the code
  void WriteDatamartObjectToFile(TSTagFile& ATagFile, const TSRepositoryObject* ADatamartObject) const;
  // Resolves the reference in the list of its kind (ReadObjectRef); nullptr for the null
  // reference, an unknown kind or a missing object.
  TSRepositoryObject* ReadDatamartObjectFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject);
  // The list that references of a kind resolve in; nullptr for kinds that are never referred to.
  virtual TSRepositoryList* GetDatamartObjectList(TSRepositoryObjectKind AKind);
  // A record of references: AFileTag, then one reference per object.
  void WriteDatamartObjectsToFile(TSTagFile& ATagFile, int AFileTag, const TSList& AList) const;
  // Reads references to the end of the record, adding the objects found.
  void ReadDatamartObjectsFromFile(TSTagFile& ATagFile, TSList& AList, TSTagFileObject* ATagFileObject);
  // A value: its entity's reference, then its function kind by name (fkNone for no value).
  void WriteValueToFile(TSTagFile& ATagFile, const TSValue* AValue) const;
  // The value of the entity read; a count-distinct function (a count before version 6000000)
  // names a level entity's count of distinct members.
  TSValue* ReadValueFromFile(TSTagFile& ATagFile, TSTagFileObject* ATagFileObject);
  // A unit: its measurement's code and its own.
  void WriteUnitOfMeasurementToFile(TSTagFile& ATagFile, const TSUnitOfMeasurement* AUnitOfMeasurement) const;
  TSUnitOfMeasurement* ReadUnitOfMeasurementFromFile(TSTagFile& ATagFile);

 private:
  TSLocalization* FActiveLocalization = nullptr;
  TSLocalization* FDefaultLocalization = nullptr;
};

// The factory's creation of a datamart for a data warehouse.
TSRepositoryObject* CreateDatamart(TSRepositoryObject* AOwner);
