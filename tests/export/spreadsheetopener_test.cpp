// The private folder of sent workbooks, the names of new ones, and the replaceable opener.
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "export/sendfolder.h"
#include "export/spreadsheetopener.h"

using namespace Qt::StringLiterals;

namespace {

class TSRecordingOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override {
    Paths.append(APath);
    return true;
  }
  QStringList Paths;
};

// The folder is the user's alone, and files the program did not write stay there however
// old they are, hidden ones and lock files included.
TEST(SpreadsheetOpener, SendFolderIsPrivateAndKeepsFilesItDidNotWrite) {
  const QString folder = PrepareSendFolder();
  ASSERT_FALSE(folder.isEmpty());
  EXPECT_TRUE(folder.startsWith(qEnvironmentVariable("XDG_CACHE_HOME")));  // under the test's private home
  QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                    QFileDevice::ReadOther | QFileDevice::ExeOther);
  const QStringList names = {u"old.xlsx"_s, u".hidden.xlsx"_s, u".~lock.old.xlsx#"_s};
  for (const QString& name : names) {
    QFile file(folder + u'/' + name);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not the program's");
    ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-30), QFileDevice::FileModificationTime));
  }
  EXPECT_EQ(PrepareSendFolder(), folder);
  for (const QString& name : names) EXPECT_TRUE(QFileInfo::exists(folder + u'/' + name)) << name.toStdString();
  EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup | QFileDevice::ExeOther),
            QFileDevice::Permissions());
  for (const QString& name : names) QFile::remove(folder + u'/' + name);
}

// A new workbook's name is the sheet's, else the first numbered one that no file and no
// lock file of the spreadsheet application takes; a name with a dot keeps it.
TEST(SpreadsheetOpener, ANewWorkbookTakesNoNameAFileOrALockHolds) {
  QTemporaryDir dir;
  for (const char* name : {"Vendite.xlsx", "Vendite (2).xlsx", ".~lock.Vendite (3).xlsx#", "Costi.xlsx"}) {
    QFile file(dir.filePath(QString::fromUtf8(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const struct {
    QString Name;
    QString Expected;
  } cases[] = {
      {u"Vendite"_s, u"Vendite (4).xlsx"_s},
      {u"Costi"_s, u"Costi (2).xlsx"_s},
      {u"Margini"_s, u"Margini.xlsx"_s},
      {u"Vendite 2.0"_s, u"Vendite 2.0.xlsx"_s},
  };
  for (const auto& c : cases) EXPECT_EQ(NewSendFileName(dir.path(), c.Name, u".xlsx"_s), c.Expected);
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
