// User, host and machine identity.
#include "platform/account.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace ulmaro::platform {

namespace {

// One field of the effective user's entry in the password database; empty without one.
QString AccountField(char* passwd::*AField) {
  // sysconf answers -1 when the system states no limit; the buffer then gets 16384 bytes.
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  // A user without an entry is not an error for getpwuid_r: it returns 0 and leaves result null.
  // The field points into buffer, so it is decoded to a QString before the buffer goes.
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->*AField)
    return QFile::decodeName(result->*AField);
  return {};
}

}  // namespace

QString UserName() {
  const QString name = AccountField(&passwd::pw_name);
  return name.isEmpty() ? qEnvironmentVariable("USER") : name;
}

bool IsUsableHomeFolder(const QString& AFolder) {
  // The path is cleaned first, so that "/home/.." also counts as the root.
  return QDir::isAbsolutePath(AFolder) && QDir::cleanPath(AFolder) != u"/";
}

QString ChooseHomeFolder(const QString& AEnvironmentHome, const QString& AAccountHome) {
  if (IsUsableHomeFolder(AEnvironmentHome)) return AEnvironmentHome;
  if (IsUsableHomeFolder(AAccountHome)) return AAccountHome;
  return {};
}

QString AccountHomeFolder() { return AccountField(&passwd::pw_dir); }

QString SettleHomeFolder() {
  const QString current = qEnvironmentVariable("HOME");
  if (IsUsableHomeFolder(current)) return current;
  // HOME is already known to be unusable here, so this comes down to the account's folder or
  // nothing.
  const QString home = ChooseHomeFolder(current, AccountHomeFolder());
  // With no usable folder HOME keeps its old value, and the empty answer tells the caller.
  if (!home.isEmpty()) qputenv("HOME", QFile::encodeName(home));
  return home;
}

QString HostName() { return QSysInfo::machineHostName(); }

QString MachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    // Trimming removes the line end; a file that holds only white space counts as empty, and the
    // next path is tried.
    const QString id = QString::fromLatin1(file.read(256)).trimmed();
    if (!id.isEmpty()) return id;
  }
  return {};
}

}  // namespace ulmaro::platform
