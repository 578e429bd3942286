// TSMainDocumentHost, what document files need of the program while its main window lives:
// the user's preferences, the repository's data warehouses and datamarts opened for a
// document with their checks, the rights of the logged-in user and the bars' refresh; and
// TSMainQueryPrefs, the user's options that the query model reads.
#pragma once

#include "formats/documenthost.h"
#include "query/query.h"

class TfrmApplication;

class TSMainDocumentHost : public TSDocumentHost {
 public:
  explicit TSMainDocumentHost(TfrmApplication& AMainForm) : FMainForm(AMainForm) {}

  QString CustomFilesFolder() const override;
  bool ShowCustomFilePath() const override;
  bool AddDatamartDescription() const override;
  bool NotifyProtections() const override;
  void ClearNotifyProtections() override;
  bool IsFavorite(const QString& AFilePath) const override;

  QList<TSDatawarehouse*> Datawarehouses() const override;
  TSRepositoryList* DatawarehouseList() const override;
  // A data warehouse open with another user than the document names gives 9457; one not
  // yet open logs in with the document's credentials.
  bool OpenDatawarehouse(TSDatawarehouse* ADatawarehouse, const QString& AUserCode,
                         const QString& APassword) override;
  TSRepositoryList* PlaygroundDatamarts(TSDatawarehouse* ADatawarehouse) const override;
  // The first failing check shows its message: invalid (9400), disabled or still in test
  // for a user below the designers (9420), no grant (9452), the datamart (9356) or its
  // database (9503) not opening.
  bool OpenDatamart(TSDatamart* ADatamart) override;
  TSUser* PlaygroundUser(TSDatawarehouse* ADatawarehouse) const override;
  TSUserKind PlaygroundUserKind(TSDatawarehouse* ADatawarehouse) const override;
  bool HasPermission(TSDatawarehouse* ADatawarehouse, TSPermission APermission) const override;
  bool HasRightOn(TSDatamart* ADatamart, TSRepositoryObject* AObject) const override;
  bool OffersReportKind(TSDatawarehouse* ADatawarehouse, TSReportKind AKind) const override;
  void UpdateBar() override;
  bool OpenObjectRefInputForm(const QString& ACode, TSRepositoryList& AList, TSRepositoryObject* ACurrent,
                              bool AForceInput, TSRepositoryObject*& AObject) override;
  // The password dialog of a protected document, opened on the document's check.
  bool InputFilePassword(const std::function<bool(const QString& APassword)>& ACheck) override;

 private:
  TfrmApplication& FMainForm;
};

class TSMainQueryPrefs : public TSQueryModelPrefs {
 public:
  explicit TSMainQueryPrefs(TfrmApplication& AMainForm) : FMainForm(AMainForm) {}
  bool ResetLevelEntities() const override;
  bool AddDatamartDescription() const override;

 private:
  TfrmApplication& FMainForm;
};
