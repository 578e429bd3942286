// The data warehouse: languages, datamarts and the configuration file's tags for them.
#include "repository/datawarehouse.h"

#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/user.h"

TSDatawarehouse::TSDatawarehouse(TSObject* AOwner)
    : TSDatawarehouseNameObject(AOwner), UserManager(std::make_unique<TSUserManager>(this)) {
  States.Include(TSObjectState::osReserved);
}

TSDatawarehouse::~TSDatawarehouse() {
  // The datamarts and languages go before the pointers to them could be used again; the
  // users' grants leave their datamarts first.
  FActiveLanguage = FDefaultLanguage = nullptr;
  UserManager->Clear();
  Datamarts.Clear();
}

void TSDatawarehouse::SetActiveLanguage(TSLanguage* ALanguage) {
  FActiveLanguage = ALanguage ? ALanguage : FDefaultLanguage;
}

void TSDatawarehouse::SetDefaultLanguage(TSLanguage* ALanguage) {
  FDefaultLanguage = ALanguage;
  FActiveLanguage = ALanguage;
}

quint32 TSDatawarehouse::GetDefaultLanguageLocaleId() const {
  return FDefaultLanguage ? FDefaultLanguage->GetLocaleId() : TSLocaleString::ProductLocaleId();
}

TSLanguage* TSDatawarehouse::AcquireLanguage(quint32 ALocaleId) {
  if (auto* found = static_cast<TSLanguage*>(Languages.FindByCode(QString::number(ALocaleId)))) return found;
  auto* language = Languages.AddOwned(std::make_unique<TSLanguage>(this));
  language->SetLocaleId(ALocaleId);
  return language;
}

QString TSDatawarehouse::GetCode() const {
  const QString code = inherited::GetCode();
  return code.isEmpty() ? Product().CompanySignature.toUpper() : code;
}

QString TSDatawarehouse::GetFileName(TSProductFileKind AProductFileKind) const {
  return QStringLiteral("Datawarehouse") + TSProduct::GetProductFileExt(AProductFileKind, true);
}

TSRepositoryObject* TSDatawarehouse::GetSingletonChild(TSRepositoryObjectKind ARepositoryObjectKind) {
  switch (ARepositoryObjectKind) {
    case TSRepositoryObjectKind::rokUserManager:
      return UserManager.get();
    case TSRepositoryObjectKind::rokUser:
      return UserManager->GetSingletonChild(ARepositoryObjectKind);
    default:
      return nullptr;
  }
}

void TSDatawarehouse::Clear() {
  inherited::Clear();
  UserManager->Clear();
  Datamarts.Clear();
  SetName({});
}

bool TSDatawarehouse::ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) {
  if (inherited::ReadPropertyFromFile(ATagFile, AFileTag)) return true;
  switch (AFileTag) {
    case DatamartFileTag: {
      auto* datamart = Datamarts.AddOwned(std::make_unique<TSDatamart>(this));
      ATagFile.NextTagFileObject(*datamart);
      return true;
    }
    case DefaultLanguageFileTag:
      SetDefaultLanguage(AcquireLanguage(static_cast<quint32>(ATagFile.NextInteger())));
      return true;
    case UserManagerFileTag:
      ATagFile.NextTagFileObject(*UserManager);
      return true;
    case LanguageFileTag: {
      TSLanguage* language = AcquireLanguage(static_cast<quint32>(ATagFile.NextInteger()));
      ATagFile.NextTagFileObject(*language);
      return true;
    }
    default:
      return false;
  }
}

void TSDatawarehouse::WriteChildrenToFile(TSTagFile& ATagFile) const {
  inherited::WriteChildrenToFile(ATagFile);
  for (TSObject* item : Languages) {
    const auto* language = static_cast<const TSLanguage*>(item);
    ATagFile.AppendInteger(LanguageFileTag, static_cast<qint32>(language->GetLocaleId()));
    language->WriteToTagFile(ATagFile);
  }
  for (TSObject* item : Datamarts) ATagFile.AppendTagFileObject(DatamartFileTag, static_cast<TSDatamart*>(item));
  ATagFile.AppendTagFileObject(UserManagerFileTag, UserManager.get());
}

void TSDatawarehouse::WritePropertiesToFile(TSTagFile& ATagFile) const {
  inherited::WritePropertiesToFile(ATagFile);
  if (FDefaultLanguage) ATagFile.AppendInteger(DefaultLanguageFileTag, static_cast<qint32>(FDefaultLanguage->GetLocaleId()));
}
