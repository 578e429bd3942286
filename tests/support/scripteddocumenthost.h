// A document host for tests: the repository's data warehouses are given, open without a
// database and log nobody in; password entries are typed from a queue prepared in advance.
#pragma once

#include <QList>
#include <QStringList>

#include "formats/documenthost.h"
#include "foundation/messages.h"
#include "repository/datawarehouse.h"

namespace ulmaro::test {

class TSScriptedDocumentHost : public TSDocumentHost {
 public:
  // Installs itself as the document host, and removes itself when destroyed.
  TSScriptedDocumentHost() { SetDocumentHost(this); }
  ~TSScriptedDocumentHost() override { SetDocumentHost(nullptr); }

  QString CustomFilesFolder() const override { return Folder; }
  bool AddDatamartDescription() const override { return DatamartDescription; }
  bool NotifyProtections() const override { return Notify; }
  void ClearNotifyProtections() override { Notify = false; }
  bool IsFavorite(const QString& AFilePath) const override { return Favorites.contains(AFilePath); }
  QList<TSDatawarehouse*> Datawarehouses() const override { return Warehouses; }
  bool OpenDatawarehouse(TSDatawarehouse* ADatawarehouse, const QString& AUserCode, const QString&) override {
    OpenedDatawarehouses << ADatawarehouse;
    LoginUserCodes << AUserCode;
    return true;
  }
  bool OpenDatamart(TSDatamart* ADatamart) override {
    OpenedDatamarts << ADatamart;
    return DatamartsOpen;
  }
  // As the dialog does: each refused entry shows 9021; running out of entries cancels.
  bool InputFilePassword(const std::function<bool(const QString&)>& ACheck) override {
    ++PasswordPrompts;
    while (!Passwords.isEmpty()) {
      if (ACheck(Passwords.takeFirst())) return true;
      NotifyEvent(9021);
    }
    return false;
  }

  QString Folder;
  bool DatamartDescription = false;
  bool Notify = true;
  QStringList Favorites;
  QList<TSDatawarehouse*> Warehouses;
  bool DatamartsOpen = true;
  QStringList Passwords;
  // What was asked of the host.
  QList<TSDatawarehouse*> OpenedDatawarehouses;
  QStringList LoginUserCodes;
  QList<TSDatamart*> OpenedDatamarts;
  int PasswordPrompts = 0;
};

}  // namespace ulmaro::test
