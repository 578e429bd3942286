// The least document and document window the shell's tests need, a model factory whose
// repository is a list of data warehouses, and a main window that records its start-up.
#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "gui/frame.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "shell/customform.h"
#include "shell/pellam.h"
#include "shell/shellmodel.h"
#include "support/scriptedui.h"

namespace ulmaro::test {

// Records what happens to the documents, in order.
inline QStringList& DocumentLog() {
  static QStringList log;
  return log;
}

class TSTestDocument : public TSCustomFormDocument {
 public:
  explicit TSTestDocument(QString AName, QString APath = {}, bool AModified = false)
      : Name(std::move(AName)), Path(std::move(APath)), IsModified(AModified) {}

  QString Name;
  QString Path;
  bool IsModified = false;
  bool IsReadonly = false;
  bool IsLegacy = false;
  bool FailSave = false;
  TSDatamart* Datamart = nullptr;
  QString Folder;

  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  QString FilePath() const override { return Path; }
  bool Modified() const override { return IsModified; }
  void SetModified(bool AValue) override { IsModified = AValue; }
  bool CanDesign() const override { return true; }
  bool Readonly() const override { return IsReadonly; }
  bool Legacy() const override { return IsLegacy; }
  void SetLegacy(bool AValue) override { IsLegacy = AValue; }
  QString FormCaption() const override { return Path.isEmpty() ? Name : QFileInfo(Path).fileName(); }
  QString Description() const override { return Name; }
  QString InitialDir() const override { return Path.isEmpty() ? Folder : QFileInfo(Path).absolutePath(); }
  TSDatamart* GetDatamart() const override { return Datamart; }
  bool SaveToFile(const QString& APath) override {
    DocumentLog() << QStringLiteral("save ") + Name;
    if (FailSave) return false;
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(Name.toUtf8());
    Path = APath;
    IsModified = false;
    return true;
  }
  void Close() override { DocumentLog() << QStringLiteral("close ") + Name; }
};

class TfrmTestCustom : public TfrmCustom {
 public:
  explicit TfrmTestCustom(std::unique_ptr<TSCustomFormDocument> ADocument)
      : TfrmCustom(std::move(ADocument)), FFrame(new TSCustomFrame) {
    setWidget(FFrame);
  }
  TSCustomFrame* GetCustomFrame() const override { return FFrame; }
  TSTestDocument* Document() const { return static_cast<TSTestDocument*>(CustomFormFile()); }

 protected:
  bool InternalOpen() override { return true; }
  void closeEvent(QCloseEvent* AEvent) override {
    TfrmCustom::closeEvent(AEvent);
    if (AEvent->isAccepted()) DocumentLog() << QStringLiteral("closed ") + Document()->Name;
  }

 private:
  TSCustomFrame* FFrame;
};

class TSListRepository : public TSShellRepository {
 public:
  explicit TSListRepository(QStringList* ALog) : FLog(ALog) {}
  bool Open() override {
    if (FLog) *FLog << QStringLiteral("repository open");
    return OpenResult;
  }
  void Close() override {
    if (FLog) *FLog << QStringLiteral("repository close");
  }
  QList<TSDatawarehouse*> Datawarehouses() const override { return List; }
  QList<TSDatawarehouse*> List;
  bool OpenResult = true;

 private:
  QStringList* FLog;
};

class TSLoggingUserPrefs : public TSShellUserPrefs {
 public:
  explicit TSLoggingUserPrefs(QStringList* ALog) : FLog(ALog) {}
  void CreateObjects() override { *FLog << QStringLiteral("prefs create objects"); }
  void LoadFromRegistry() override { *FLog << QStringLiteral("prefs load"); }
  void SaveToRegistry() override { *FLog << QStringLiteral("prefs save"); }

 private:
  QStringList* FLog;
};

class TSTestModelFactory : public TSShellModelFactory {
 public:
  TSTestModelFactory() { SetShellModelFactory(this); }
  ~TSTestModelFactory() override { SetShellModelFactory(nullptr); }
  std::unique_ptr<TSShellRepository> CreateRepository() override {
    Log << QStringLiteral("repository create");
    auto repository = std::make_unique<TSListRepository>(&Log);
    repository->List = Datawarehouses;
    repository->OpenResult = RepositoryOpens;
    Repository = repository.get();
    return repository;
  }
  std::unique_ptr<TSShellUserPrefs> CreateUserPrefs() override {
    Log << QStringLiteral("prefs create");
    return std::make_unique<TSLoggingUserPrefs>(&Log);
  }
  QStringList Log;
  QList<TSDatawarehouse*> Datawarehouses;
  bool RepositoryOpens = true;
  TSListRepository* Repository = nullptr;
};

// A main window that records the steps of its start-up.
class TfrmTestPellam : public TfrmPellam {
 public:
  explicit TfrmTestPellam(QStringList* ALog) : FLog(ALog) {}
  bool InitMainFormResult = true;
  int UpdateBarCount = 0;
  void ApplyUserPrefs() override {
    *FLog << QStringLiteral("apply prefs");
    TfrmPellam::ApplyUserPrefs();
  }
  void UpdateBar() override {
    ++UpdateBarCount;
    TfrmPellam::UpdateBar();
  }

 protected:
  bool InitMainForm() override {
    *FLog << QStringLiteral("init main form");
    return TfrmPellam::InitMainForm() && InitMainFormResult;
  }
  void AutoOpen() override {
    *FLog << QStringLiteral("auto open");
    TfrmPellam::AutoOpen();
  }

 private:
  QStringList* FLog;
};

// Frees the windows closed so far.
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace ulmaro::test
