// What the tests of legacy queries on the demo share: the demo opened by a user, its data
// warehouse given to the documents, the legacy query files, and the messages shown.
#pragma once

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "charts/chartservices.h"
#include "foundation/codeobject.h"
#include "foundation/tagfile.h"
#include "legacy/legacyfile.h"
#include "printing/sheetreportservices.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "repository/datawarehouse.h"
#include "support/demohome.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {

using namespace Qt::StringLiterals;

inline QStringList QueryCodes(const TSList& AList) {
  QStringList result;
  for (TSObject* item : AList) result << static_cast<TSCodeObject*>(item)->GetCode();
  return result;
}

class LegacyQuery : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallKernelObjectModel();
    InstallDisplays();
    InstallLegacyFiles();
    InstallChartServices();
    InstallSheetReportServices();
  }
  void TearDown() override {
    UninstallSheetReportServices();
    UninstallChartServices();
    SetLegacyFileReader({});
    Demo.Close();
  }

  // The demo's datamart opened by the user, its data warehouse given to the documents.
  bool OpenDemo(const QString& AUser) {
    TSDemoHome& home = SQLiteHome();
    return home.Written && OpenDemoIn(home.Folder.path(), AUser);
  }
  // The same on the demo written in AHomePath; null when it does not open.
  TSDatamart* OpenDemoIn(const QString& AHomePath, const QString& AUser) {
    TSDatamart* datamart = Demo.OpenDatamart(AHomePath, {}, AUser);
    if (!datamart) return nullptr;
    for (TSObject* item : Demo.Repository->Datawarehouses) Host.Warehouses << static_cast<TSDatawarehouse*>(item);
    return datamart;
  }

  // A query case of tests/data/legacy, packed by tools/legacy_files.py as the previous
  // version's file ANAME.zqf, copied into the test's folder: an opened document locks its
  // file, and tests running side by side open the same cases.
  QString LegacyQueryFixture(const QString& AName) {
    const QString path = Folder.filePath(AName + u".zqf"_s);
    QFile::remove(path);
    EXPECT_TRUE(QFile::copy(TestDataPath(u"legacy/"_s + AName + u".zqf"_s), path)) << AName.toStdString();
    return path;
  }

  // How many times the message was shown with these arguments.
  int Shown(int AId, const QStringList& AArgs = {}) {
    DrainDeferredMessages();
    const QString text = SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
    int count = 0;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) count += dialog.Text == text;
    return count;
  }
  std::string Dialogs() {
    DrainDeferredMessages();
    return ui.DialogTexts().join(u" | "_s).toStdString();
  }

  TSScriptedMessageUI ui;
  TSScriptedDocumentHost Host;
  TSDemoSession Demo;
  QTemporaryDir Folder;
};

}  // namespace ulmaro::test
