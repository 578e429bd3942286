/*
 * Checks how the user, the machine, the standard folders and network paths are reported. Network
 * forms pass through unchanged, and the existence checks work on local files. The folder test
 * changes XDG_CONFIG_DIRS for the whole process, so it must put the old value back before it ends.
 */
#include "foundation/identity.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

TEST(Identity, UserAndMachine) {
  const QString sid = GetCurrentUserSID();
  ASSERT_FALSE(sid.isEmpty());
  EXPECT_TRUE(sid.contains(u'@'));
  EXPECT_FALSE(sid.startsWith(u'@'));
  // A second call must give the same text, since an identity that changed could not be compared
  // later.
  EXPECT_EQ(sid, GetCurrentUserSID());
  EXPECT_FALSE(GetComputerNameText().isEmpty());
  EXPECT_FALSE(ValidateWindowsLogin("root", ""));
  EXPECT_FALSE(ValidateWindowsLogin(qEnvironmentVariable("USER"), "password"));
}

TEST(Identity, StandardFolders) {
  EXPECT_EQ(GetUserHomePath(), qEnvironmentVariable("HOME"));
  EXPECT_EQ(GetAllUsersProfilePath(), qEnvironmentVariable("XDG_CONFIG_DIRS").section(u':', 0, 0) + "/Tolvar");
  const QByteArray saved = qgetenv("XDG_CONFIG_DIRS");
  qputenv("XDG_CONFIG_DIRS", "/etc/one:/etc/two");
  // Of several folders the first one counts.
  EXPECT_EQ(GetAllUsersProfilePath(), u"/etc/one/Tolvar");
  qunsetenv("XDG_CONFIG_DIRS");
  // Without the variable the path falls back to /etc/xdg.
  EXPECT_EQ(GetAllUsersProfilePath(), u"/etc/xdg/Tolvar");
  qputenv("XDG_CONFIG_DIRS", saved);
  EXPECT_TRUE(GetSpecialFolderPath(5).startsWith(GetUserHomePath()));
  EXPECT_TRUE(GetSpecialFolderPath(12345).isEmpty());
}

TEST(Identity, NetworkFormsAreTheLocalPaths) {
  QTemporaryDir dir;
  QFile file(dir.filePath("Vendite.conn"));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  EXPECT_EQ(LocalPathToUNCPath(dir.path(), true), dir.path());
  EXPECT_EQ(UNCPathToLocalPath("//HOST/Data/Sales"), u"//HOST/Data/Sales");
  EXPECT_EQ(LocalPathToUNCPath("", false), u"");
  // The second argument is the answer for an empty name.
  EXPECT_TRUE(NetFileExists("", true));
  EXPECT_FALSE(NetFileExists("", false));
  EXPECT_TRUE(NetFileExists(file.fileName(), false));
  EXPECT_FALSE(NetFileExists(dir.path(), false));  // a folder is not a file
  EXPECT_TRUE(NetDirectoryExists(dir.path(), false));
  EXPECT_FALSE(NetDirectoryExists(dir.filePath("none"), false));
  EXPECT_TRUE(FileOrFolderExists(dir.path()));
  EXPECT_FALSE(FileOrFolderExists(""));
}

}  // namespace
