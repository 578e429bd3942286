// TSDatawarehouse: the data warehouse with its datamarts, languages, users and the register
// of localized texts of the objects outside any datamart, read from its configuration file.
#pragma once

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSLanguage;
class TSUserManager;

inline constexpr int DatamartFileTag = 366;
inline constexpr int DefaultLanguageFileTag = 377;
inline constexpr int LanguageFileTag = 1102;
inline constexpr int UserManagerFileTag = 970;

class TSDatawarehouse : public TSDatawarehouseNameObject {
  TS_TAGFILE_CLASS(TSDatawarehouse, TSDatawarehouseNameObject)

 public:
  // The owner is none, or the package the data warehouse comes from.
  explicit TSDatawarehouse(TSObject* AOwner = nullptr);
  ~TSDatawarehouse() override;

  // Set only for the program's demo data warehouse, whose connection file is never written.
  bool IsDemo = false;
  TSRepositoryList Datamarts{true, TSRepositoryObjectKind::rokDatamart};
  // The languages, each coded by its decimal locale id.
  TSRepositoryList Languages{true, TSRepositoryObjectKind::rokLanguage};
  // Not owning: the localized texts of objects outside any datamart.
  std::shared_ptr<TSList> LocaleStrings = std::make_shared<TSList>(false);
  // The users and their password policy.
  std::unique_ptr<TSUserManager> UserManager;

  TSLanguage* GetActiveLanguage() const { return FActiveLanguage; }
  // The language, or the default language for none.
  void SetActiveLanguage(TSLanguage* ALanguage);
  TSLanguage* GetDefaultLanguage() const { return FDefaultLanguage; }
  // Stores the default and makes it active.
  void SetDefaultLanguage(TSLanguage* ALanguage);
  quint32 GetDefaultLanguageLocaleId() const;
  // The language of a locale, made when missing.
  TSLanguage* AcquireLanguage(quint32 ALocaleId);

  // The code; when empty, the maker's name in upper case.
  QString GetCode() const override;
  TSDatawarehouse* GetDatawarehouse() const override { return const_cast<TSDatawarehouse*>(this); }
  QString GetFileName(TSProductFileKind AProductFileKind) const override;
  int GetImageIndex() const override { return States.Contains(TSObjectState::osOpened) ? 18 : 17; }
  TSRepositoryObject* GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) override;
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokDatawarehouse; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // Languages, datamarts, then the users, whose grants refer to the datamarts.
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  TSLanguage* FActiveLanguage = nullptr;
  TSLanguage* FDefaultLanguage = nullptr;
};
