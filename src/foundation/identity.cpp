// Identity and standard folders.
#include "foundation/identity.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "foundation/paths.h"
#include "platform/account.h"

// Identity and folder answers are worked out afresh on each call from the environment, Qt's
// standard locations and the platform account functions. The path conversions return their
// argument unchanged, so the second test in the two Net functions repeats the first.
QString GetComputerNameText() { return ulmaro::platform::HostName(); }

QString GetUserHomePath() { return QDir::homePath(); }

QString GetAllUsersProfilePath() {
  const QString dirs = qEnvironmentVariable("XDG_CONFIG_DIRS");
  // Only the first entry counts: "/a:/b" gives /a, while an unset variable or a leading colon
  // leaves it empty and brings in the fallback.
  QString first = dirs.section(u':', 0, 0);
  if (first.isEmpty()) first = QStringLiteral("/etc/xdg");
  return CombinePath(first, QStringLiteral("Tolvar"));
}

QString GetSpecialFolderPath(int ACSIDL) {
  switch (ACSIDL) {
    case 0x05: return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);    // personal
    case 0x10: return QStandardPaths::writableLocation(QStandardPaths::DesktopLocation);      // desktop folder
    case 0x1A: return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);  // application data
    case 0x1C: return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);  // local application data
    case 0x23: return GetAllUsersProfilePath();                                              // common application data
    case 0x28: return GetUserHomePath();                                                     // profile
    default: return {};
  }
}

// QFileInfo follows links, so a link whose target is gone counts as missing.
bool FileOrFolderExists(const QString& APath) { return !APath.isEmpty() && QFileInfo::exists(APath); }

QString UNCPathToLocalPath(const QString& APath) { return APath; }

QString LocalPathToUNCPath(const QString& APath, bool ACheck) {
  Q_UNUSED(ACheck);
  return APath;
}

bool NetFileExists(const QString& AFileName, bool ADefault) {
  if (AFileName.isEmpty()) return ADefault;
  // A folder of that name does not count as a file.
  return QFileInfo(AFileName).isFile() || QFileInfo(UNCPathToLocalPath(AFileName)).isFile();
}

bool NetDirectoryExists(const QString& APath, bool ADefault) {
  if (APath.isEmpty()) return ADefault;
  return QFileInfo(APath).isDir() || QFileInfo(UNCPathToLocalPath(APath)).isDir();
}

QString GetCurrentUserSID() {
  const QString user = ulmaro::platform::UserName();
  if (user.isEmpty()) return {};
  QString machine = ulmaro::platform::MachineId();
  // The host name stands in only when there is no machine identifier, and an identifier built from
  // it changes when the machine is renamed.
  if (machine.isEmpty()) machine = ulmaro::platform::HostName();
  return user + u'@' + machine;
}

bool ValidateWindowsLogin(const QString& AUserName, const QString& APassword) {
  Q_UNUSED(AUserName);
  Q_UNUSED(APassword);
  return false;
}
