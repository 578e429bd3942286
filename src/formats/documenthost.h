// TSDocumentHost: what document files need of the repository root, the user's preferences
// and the dialogs of the shell, behind one interface that those install. Without one,
// documents know no data warehouse, keep no favourites and show no protection notices.
#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "foundation/types.h"

class TSDatamart;
class TSDatawarehouse;
class TSRepositoryList;
class TSRepositoryObject;
class TSUser;

class TSDocumentHost {
 public:
  virtual ~TSDocumentHost() = default;

  // ---- the user's preferences
  // Where new documents are saved (the user's custom-files folder).
  virtual QString CustomFilesFolder() const { return {}; }
  // fpoShowCustomFilePath: window captions show the full path.
  virtual bool ShowCustomFilePath() const { return false; }
  // gpoAddDatamartDescription.
  virtual bool AddDatamartDescription() const { return false; }
  // gpoNotifyProtections, and its removal when the user asks not to be told again.
  virtual bool NotifyProtections() const { return false; }
  virtual void ClearNotifyProtections() {}
  // Whether the favourites tree holds an item coded with this path.
  virtual bool IsFavorite(const QString& AFilePath) const {
    Q_UNUSED(AFilePath);
    return false;
  }

  // ---- the repository
  // Not owned: the data warehouses of the repository.
  virtual QList<TSDatawarehouse*> Datawarehouses() const { return {}; }
  // Not owned: the repository's list of data warehouses, which keeps the codes the user
  // re-bound for the session; none when the host has no repository.
  virtual TSRepositoryList* DatawarehouseList() const { return nullptr; }
  // Opens the data warehouse, logging in with the credentials when given (message 9457
  // when it is open with others); false after the data warehouse reported its failure.
  virtual bool OpenDatawarehouse(TSDatawarehouse* ADatawarehouse, const QString& AUserCode,
                                 const QString& APassword) {
    Q_UNUSED(ADatawarehouse);
    Q_UNUSED(AUserCode);
    Q_UNUSED(APassword);
    return false;
  }
  // The datamarts a document may be opened on.
  virtual TSRepositoryList* PlaygroundDatamarts(TSDatawarehouse* ADatawarehouse) const {
    Q_UNUSED(ADatawarehouse);
    return nullptr;
  }
  // Checks and opens a datamart for a document (messages 9400, 9420, 9452, 9356, 9503).
  virtual bool OpenDatamart(TSDatamart* ADatamart) {
    Q_UNUSED(ADatamart);
    return false;
  }
  // The user documents are stamped with and checked against, nullptr without login.
  virtual TSUser* PlaygroundUser(TSDatawarehouse* ADatawarehouse) const {
    Q_UNUSED(ADatawarehouse);
    return nullptr;
  }
  virtual TSUserKind PlaygroundUserKind(TSDatawarehouse* ADatawarehouse) const {
    Q_UNUSED(ADatawarehouse);
    return TSUserKind::ukReader;
  }
  // The logged-in user's own permission in the data warehouse.
  virtual bool HasPermission(TSDatawarehouse* ADatawarehouse, TSPermission APermission) const {
    Q_UNUSED(ADatawarehouse);
    Q_UNUSED(APermission);
    return true;
  }

  // Whether the datamart's playground grant has a right on the object.
  virtual bool HasRightOn(TSDatamart* ADatamart, TSRepositoryObject* AObject) const {
    Q_UNUSED(ADatamart);
    Q_UNUSED(AObject);
    return true;
  }
  // The report kinds the data warehouse offers.
  virtual bool OffersReportKind(TSDatawarehouse* ADatawarehouse, TSReportKind AKind) const {
    Q_UNUSED(ADatawarehouse);
    return AKind != TSReportKind::rkListSheet;
  }

  // ---- the shell (the object-reference dialog of repository files is TSObjectRefInput)
  // The main window refreshes its bars.
  virtual void UpdateBar() {}
  // The object-selection dialog of a document: the user picks the object that replaces
  // ACode among AList's objects, ACurrent proposed (AForceInput: the user asked to choose).
  // True on OK with the chosen object in AObject; false when the user cancels. A choice the
  // user keeps for the session is added to AList's aliases by the dialog.
  virtual bool OpenObjectRefInputForm(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject* ACurrent,
                                      bool AForceInput, TSRepositoryObject*& AObject) {
    Q_UNUSED(ACode);
    Q_UNUSED(AList);
    Q_UNUSED(ACurrent);
    Q_UNUSED(AForceInput);
    Q_UNUSED(AObject);
    return false;
  }
  // The password dialog of a protected document ("Inserire password"): it closes with OK
  // only once ACheck accepts the typed text, and shows message 9021 at each refusal; false
  // when the user cancels. The document hands over a check, never its secret.
  virtual bool InputFilePassword(const std::function<bool(const QString& APassword)>& ACheck) {
    Q_UNUSED(ACheck);
    return false;
  }
};

// The installed host (not owned); nullptr goes back to the default one.
void SetDocumentHost(TSDocumentHost* AHost);
TSDocumentHost& DocumentHost();
