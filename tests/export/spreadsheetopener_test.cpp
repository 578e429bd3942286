// The private folder of sent workbooks and the replaceable opener.
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "export/spreadsheetopener.h"

namespace {

class TSRecordingOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override {
    Paths.append(APath);
    return true;
  }
  QStringList Paths;
};

TEST(SpreadsheetOpener, SendFolderIsPrivateAndLosesEarlierWorkbooks) {
  const QString folder = PrepareSendFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));  // under the test's private home
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
  for (const char* name : {"old.xlsx", ".hidden.xlsx"}) {
    QFile file(folder + u'/' + QLatin1String(name));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  EXPECT_EQ(PrepareSendFolder(), folder);
  EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).isEmpty());
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
}

TEST(SpreadsheetOpener, AnInstalledOpenerReplacesTheDesktopsAndUninstalls) {
  TSSpreadsheetOpener& desktop = SpreadsheetOpener();
  TSRecordingOpener recording;
  InstallSpreadsheetOpener(&recording);
  EXPECT_TRUE(SpreadsheetOpener().OpenWorkbook(QStringLiteral("/tmp/sent.xlsx")));
  EXPECT_EQ(recording.Paths, QStringList{QStringLiteral("/tmp/sent.xlsx")});
  InstallSpreadsheetOpener(nullptr);
  EXPECT_EQ(&SpreadsheetOpener(), &desktop);
}

}  // namespace
