// TSPlayGroundObject, the base of every object of the repository model: its owner chain,
// its two-step open and close, the locale in use and the localized texts and scripts it
// registers with its datamart or data warehouse; and TSPlayGroundString, such a text.
#pragma once

#include <QString>

#include <memory>

#include "foundation/list.h"
#include "foundation/localestring.h"
#include "foundation/tagfileobject.h"

class TSDatamart;
class TSDatawarehouse;
class TSPlayGroundObject;
class TSScript;

// A localized text of a play-ground object, whose active and default locales are those of
// the object. It is kept in the register of its datamart (or data warehouse), so that a whole
// language can be dropped at once, and leaves that register when it is freed.
class TSPlayGroundString : public TSObject, public TSLocaleString {
 public:
  explicit TSPlayGroundString(TSPlayGroundObject* APlayGroundObject = nullptr);
  ~TSPlayGroundString() override;

  quint32 GetActiveLocaleId() const override;
  quint32 GetDefaultLocaleId() const override;

  // The register the string is listed in; a register freed first is simply forgotten.
  void Register(const std::shared_ptr<TSList>& ALocaleStrings);
  void Unregister();

  TSPlayGroundObject* PlayGroundObject = nullptr;

 private:
  std::weak_ptr<TSList> FLocaleStrings;
};

class TSPlayGroundObject : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSPlayGroundObject, TSTagFileObject)

 public:
  explicit TSPlayGroundObject(TSObject* AOwner = nullptr) : Owner(AOwner) {}

  // Not owned: the object this one belongs to.
  TSObject* Owner = nullptr;

  virtual quint32 GetActiveLocaleId() const;
  // The owner's datamart and data warehouse (TSDatamart and TSDatawarehouse answer themselves).
  virtual TSDatamart* GetDatamart() const;
  virtual TSDatawarehouse* GetDatawarehouse() const;
  virtual quint32 GetDefaultLocaleId() const;
  virtual void SetDatamart(TSDatamart* ADatamart) { Q_UNUSED(ADatamart); }
  virtual void SetDatawarehouse(TSDatawarehouse* ADatawarehouse) { Q_UNUSED(ADatawarehouse); }

  // Runs InternalOpen once; a failed open undoes its partial work with InternalClose.
  bool Open();
  void Close();
  // True when the data come from a package file: the data warehouse belongs to a package.
  bool GetIsPackaged() const;

  // The register of the datamart (which a single-language datamart does not keep), else
  // of the data warehouse; nullptr when there is none.
  std::shared_ptr<TSList> GetLocaleStrings() const;
  void AddLocaleString(TSPlayGroundString* ALocaleString) const;
  void RemoveLocaleString(TSPlayGroundString* ALocaleString) const;
  // Drops the text of a locale from every registered string.
  void DeleteLocaleStrings(quint32 ALocaleId) const;

  TSPlayGroundString* AcquirePlayGroundString(std::unique_ptr<TSPlayGroundString>& APlayGroundString);
  void ReleasePlayGroundString(std::unique_ptr<TSPlayGroundString>& APlayGroundString, bool AOnlyIfEmpty);
  // Locale id 0 is the active locale; an object never keeps an empty localized text.
  void SetPlayGroundText(std::unique_ptr<TSPlayGroundString>& APlayGroundString, const QString& AString,
                         quint32 ALocaleId = 0);
  TSScript* AcquireScript(std::unique_ptr<TSScript>& AScript);
  void ReleaseScript(std::unique_ptr<TSScript>& AScript, bool AOnlyIfEmpty);
  // Answers whether the source text changed (no script counts as an empty text).
  bool SetScriptSourceCode(std::unique_ptr<TSScript>& AScript, const QString& ASourceCode);
  static QString GetPlayGroundStringText(const TSPlayGroundString* APlayGroundString);

 protected:
  virtual bool InternalOpen() { return true; }
  virtual void InternalClose() {}
};
