// The least document and document window the shell's tests need, a repository whose data
// warehouses the test adds, and a main window that records its start-up.
#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

#include "foundation/product.h"
#include "gui/frame.h"
#include "formats/userprefs.h"
#include "platform/registry.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "shell/customform.h"
#include "shell/pellam.h"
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

// A repository whose data warehouses the test adds itself; it records its opening and
// closing.
class TSTestRepository : public TSRepository {
 public:
  explicit TSTestRepository(QStringList* ALog) : FLog(ALog) {}
  bool OpenResult = true;
  // A data warehouse owned by the repository, listed as the connection files would.
  template <class T = TSDatawarehouse>
  T* AddDatawarehouse() {
    return Datawarehouses.AddOwned(std::make_unique<T>());
  }

 protected:
  bool InternalOpen() override {
    if (FLog) *FLog << QStringLiteral("repository open");
    return OpenResult;
  }
  void InternalClose() override {
    if (FLog) *FLog << QStringLiteral("repository close");
    TSRepository::InternalClose();
  }

 private:
  QStringList* FLog;
};

// A main window that records the steps of its start-up.
class TfrmTestPellam : public TfrmPellam {
 public:
  // Every test's window starts as a new user's: what an earlier window saved is forgotten.
  explicit TfrmTestPellam(QStringList* ALog)
      : TfrmPellam((ForgetStoredPrefs(), std::make_unique<TSTestRepository>(ALog))), FLog(ALog) {}
  static void ForgetStoredPrefs() {
    TSRegistry registry;
    for (TSProductRegistryKey key : {TSProductRegistryKey::prkPreferences, TSProductRegistryKey::prkRecentFileList})
      registry.DeleteKey(Product().RegistryKey(key));
  }
  bool InitMainFormResult = true;
  int UpdateBarCount = 0;
  TSTestRepository& TestRepository() const { return static_cast<TSTestRepository&>(Repository()); }
  void ApplyUserPrefs() override {
    // The preferences are loaded by then.
    *FLog << QStringLiteral("apply prefs %1").arg(UserPrefs().CardPrefs.TabMaxWidth);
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

// Copies a folder with everything in it (the demo beside a started program, say).
inline bool CopyFolderTree(const QString& AFrom, const QString& ATo) {
  QDirIterator it(AFrom, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString file = it.next();
    const QString target = ATo + file.mid(AFrom.size());
    if (!QDir().mkpath(QFileInfo(target).path()) || !QFile::copy(file, target)) return false;
  }
  return true;
}

// Frees the windows closed so far.
inline void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace ulmaro::test
