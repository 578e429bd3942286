// A home folder holding the demo data warehouse written for one database, and the one
// written for SQLite with its embedded database, shared by the tests of a program.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include "demodatabase.h"
#include "demomodel.h"
#include "demonames.h"
#include "foundation/product.h"
#include "repository/connection.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"

namespace ulmaro::test {

struct TSDemoHome {
  explicit TSDemoHome(const std::function<void(TSDatabase&)>& AConfigure) {
    const QString password = TSProduct::DefaultDemoAdminPassword();
    Written = WriteDemoModel(Demo(), AConfigure, password, password, Error);
  }
  QString Demo() const { return Folder.path() + QStringLiteral("/Demo"); }

  QTemporaryDir Folder;
  QString Error;
  bool Written = false;
};

// The demo's embedded database in ADemoFolder: a copy of the one the build made (the same
// rows, written once), or written afresh where the program was built without it.
inline bool PutDemoDatabase(const QString& ADemoFolder, QString& AError) {
  const QString target = DemoDatabasePath(ADemoFolder);
#ifdef ULMARO_BUILT_DEMO_DATABASE
  const QString built = QStringLiteral(ULMARO_BUILT_DEMO_DATABASE);
  if (QFile::exists(built) && QDir().mkpath(QFileInfo(target).path())) {
    QFile::remove(target);
    if (QFile::copy(built, target) && QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner)) return true;
  }
#endif
  TSDemoTotals totals;
  return WriteDemoDatabase(ADemoFolder, totals, AError);
}

inline TSDemoHome& SQLiteHome() {
  static TSDemoHome home(ConfigureDemoSQLite);
  static const bool filled = home.Written && PutDemoDatabase(home.Demo(), home.Error);
  home.Written = filled;
  return home;
}

// Opens a repository on the home folder AHomePath with the demo switched on and logs AUserCode
// with APassword into the demo data warehouse; null when a step fails. AReach, when given,
// changes the demo's connection before the login (socket mode, say).
inline TSDatawarehouse* OpenDemoWarehouse(const QString& AHomePath, std::unique_ptr<TSRepository>& ARepository,
                                          const QString& AUserCode, const QString& APassword,
                                          const std::function<void(TSConnection&)>& AReach = {}) {
  Product().HomePath = AHomePath;
  TSRepository::SetDemoActivation([] { return true; });
  ARepository = std::make_unique<TSRepository>();
  if (!ARepository->Open()) return nullptr;
  for (TSObject* item : ARepository->Datawarehouses) {
    auto* warehouse = static_cast<TSDatawarehouse*>(item);
    if (!warehouse->IsDemo) continue;
    warehouse->Connection->Credentials.UserCode = AUserCode;
    warehouse->Connection->Credentials.Password = APassword;
    if (AReach) AReach(*warehouse->Connection);
    return warehouse->Open() ? warehouse : nullptr;
  }
  return nullptr;
}

// The same, logging AUserCode (Admin unless given) in with the demo's password, and opens the
// demo's datamart.
inline TSDatamart* OpenDemoDatamart(const QString& AHomePath, std::unique_ptr<TSRepository>& ARepository,
                                    const std::function<void(TSConnection&)>& AReach = {},
                                    const QString& AUserCode = QString::fromUtf16(DemoAdminUser)) {
  TSDatawarehouse* warehouse =
      OpenDemoWarehouse(AHomePath, ARepository, AUserCode, TSProduct::DefaultDemoAdminPassword(), AReach);
  if (!warehouse) return nullptr;
  auto* datamart = static_cast<TSDatamart*>(warehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
  return datamart && datamart->Open() ? datamart : nullptr;
}

// The repository a test opened the demo from: closed when the test ends, with the demo
// switched off again and the home path it replaced put back.
class TSDemoSession {
 public:
  TSDemoSession() = default;
  TSDemoSession(const TSDemoSession&) = delete;
  TSDemoSession& operator=(const TSDemoSession&) = delete;
  ~TSDemoSession() { Close(); }

  TSDatawarehouse* OpenWarehouse(const QString& AHomePath, const QString& AUserCode, const QString& APassword) {
    return OpenDemoWarehouse(AHomePath, Repository, AUserCode, APassword);
  }
  TSDatamart* OpenDatamart(const QString& AHomePath, const std::function<void(TSConnection&)>& AReach = {},
                           const QString& AUserCode = QString::fromUtf16(DemoAdminUser)) {
    return OpenDemoDatamart(AHomePath, Repository, AReach, AUserCode);
  }
  void Close() {
    if (Repository) Repository->Close();
    Repository.reset();
    TSRepository::SetDemoActivation(nullptr);
    Product().HomePath = FSavedHomePath;
  }

  std::unique_ptr<TSRepository> Repository;

 private:
  QString FSavedHomePath = Product().HomePath;
};

}  // namespace ulmaro::test
