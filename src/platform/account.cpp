// User, host and machine identity.
#include "platform/account.h"

#include <QFile>
#include <QSysInfo>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace ulmaro::platform {

QString UserName() {
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_name)
    return QString::fromLocal8Bit(result->pw_name);
  return qEnvironmentVariable("USER");
}

QString HostName() { return QSysInfo::machineHostName(); }

QString MachineId() {
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) continue;
    const QString id = QString::fromLatin1(file.read(256)).trimmed();
    if (!id.isEmpty()) return id;
  }
  return {};
}

}  // namespace ulmaro::platform
