/*
 * Redirects where the process keeps its files by setting environment variables to private folders
 * under one root, so it must run before the code that reads them.
 */
#include "support/testenv.h"

#include <QDir>

namespace ulmaro::test {

void PointEnvironmentAt(const QString& ARoot) {
  const struct {
    const char* Variable;
    const char* Folder;
  } folders[] = {
      {"HOME", "home"},
      {"XDG_CONFIG_HOME", "config"},
      {"XDG_DATA_HOME", "data"},
      {"XDG_CACHE_HOME", "cache"},
      {"XDG_RUNTIME_DIR", "runtime"},
      {"XDG_CONFIG_DIRS", "etc-xdg"},
      {"ULMARO_HOME", "ulmaro"},
  };
  for (const auto& f : folders) {
    const QString path = ARoot + u'/' + QLatin1String(f.Folder);
    QDir().mkpath(path);
    // Qt expects a runtime folder that its owner alone can enter, so each folder gets mode 0700.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv(f.Variable, QFile::encodeName(path));
  }
}

QString TestDataPath(const QString& AName) {
  const QString root = qEnvironmentVariable("ULMARO_TEST_DATA");
  return AName.isEmpty() ? root : root + u'/' + AName;
}

}  // namespace ulmaro::test
