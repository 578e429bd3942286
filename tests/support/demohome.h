// A home folder holding the demo data warehouse written for one database, and the one
// written for SQLite with its embedded database, shared by the tests of a program.
#pragma once

#include <QString>
#include <QTemporaryDir>

#include <functional>

#include "demodatabase.h"
#include "demomodel.h"
#include "foundation/product.h"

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
  TSDemoTotals Totals;
};

inline TSDemoHome& SQLiteHome() {
  static TSDemoHome home(ConfigureDemoSQLite);
  static const bool filled = home.Written && WriteDemoDatabase(home.Demo(), home.Totals, home.Error);
  home.Written = filled;
  return home;
}

}  // namespace ulmaro::test
