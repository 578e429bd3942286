// The xlsx application found in the XDG association files of private folders.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/mimeapps.h"

namespace {

// Makes the parent folders first, so callers can name a file in a folder that does not exist yet.
// A failed ASSERT ends only this helper, not the test that called it.
void WriteMimeFile(const QString& APath, const QByteArray& AText) {
  QDir().mkpath(QFileInfo(APath).absolutePath());
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(AText);
}

// Points the data folders at a private one for the test's lifetime.
class TSMimeFolders {
 public:
  // The old value is saved before the body replaces it. Naming one private folder hides the
  // applications installed on the machine.
  TSMimeFolders() : FOldDataDirs(qgetenv("XDG_DATA_DIRS")) {
    qputenv("XDG_DATA_DIRS", QFile::encodeName(FSystem.path()));
  }
  // The user's folders are not private to this object, so what a case wrote there is removed, or a
  // mimeapps.list would reach the next case. XDG_DATA_HOME and XDG_CONFIG_HOME must therefore name
  // folders that the tests may empty.
  ~TSMimeFolders() {
    qputenv("XDG_DATA_DIRS", FOldDataDirs);
    QDir(UserData()).removeRecursively();
    QFile::remove(UserConfig() + QStringLiteral("/mimeapps.list"));
  }
  QString System() const { return FSystem.path() + QStringLiteral("/applications"); }
  static QString UserData() { return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications"); }
  static QString UserConfig() { return qEnvironmentVariable("XDG_CONFIG_HOME"); }

 private:
  QTemporaryDir FSystem;
  QByteArray FOldDataDirs;
};

const QByteArray MimeXlsxLine = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";

TEST(MimeApps, ReadsAssociationSections) {
  // Only lines for the requested type count, so text/plain is left out. The closing semicolon of
  // the removed entry adds no empty name, and neither the unknown section nor the lines after the
  // unclosed "[broken" add anything.
  const TSMimeAssociations associations = ReadMimeAssociations(
      "# comment\n[Default Applications]\n" + MimeXlsxLine + "=calc.desktop;other.desktop\n"
      "text/plain=editor.desktop\n[Removed Associations]\n" + MimeXlsxLine + "=old.desktop;\n"
      "[Unknown]\n" + MimeXlsxLine + "=ignored.desktop\n[broken\n" + MimeXlsxLine + "=alsoignored.desktop\n",
      QString::fromUtf16(XlsxMimeType));
  EXPECT_EQ(associations.Added, (QStringList{QStringLiteral("calc.desktop"), QStringLiteral("other.desktop")}));
  EXPECT_EQ(associations.Removed, QStringList{QStringLiteral("old.desktop")});
}

TEST(MimeApps, FindsOnlyInstalledApplicationsThatAreNotRemoved) {
  struct TSMimeCase {
    const char* Name;
    const char* SystemCache;      // mimeinfo.cache of the system applications folder
    const char* UserList;         // the user's mimeapps.list
    const char* DesktopFile;      // relative to the system applications folder, or none
    QStringList Expected;
  };
  // An id counts only if its desktop file is there and the user has not removed it. A dash may
  // stand for a folder, so "office-calc.desktop" is found as office/calc.desktop, but
  // "../calc.desktop" is refused as an id although a calc.desktop exists.
  const TSMimeCase cases[] = {
      {"none", nullptr, nullptr, nullptr, {}},
      {"cache", "calc.desktop;", nullptr, "calc.desktop", {QStringLiteral("calc.desktop")}},
      {"not installed", "calc.desktop;", nullptr, nullptr, {}},
      {"removed by the user", "calc.desktop;", "[Removed Associations]\n%1=calc.desktop\n", "calc.desktop", {}},
      {"user default", nullptr, "[Default Applications]\n%1=calc.desktop\n", "calc.desktop",
       {QStringLiteral("calc.desktop")}},
      {"subfolder id", "office-calc.desktop;", nullptr, "office/calc.desktop", {QStringLiteral("office-calc.desktop")}},
      {"path id", "../calc.desktop;", nullptr, "calc.desktop", {}},
  };
  for (const TSMimeCase& item : cases) {
    SCOPED_TRACE(item.Name);
    // Made anew for each case, so that every one starts with empty folders.
    TSMimeFolders folders;
    if (item.SystemCache)
      WriteMimeFile(folders.System() + QStringLiteral("/mimeinfo.cache"),
                    "[MIME Cache]\n" + MimeXlsxLine + "=" + item.SystemCache + "\n");
    if (item.UserList)
      WriteMimeFile(folders.UserConfig() + QStringLiteral("/mimeapps.list"),
                    QByteArray(item.UserList).replace("%1", MimeXlsxLine));
    if (item.DesktopFile)
      WriteMimeFile(folders.System() + u'/' + QLatin1String(item.DesktopFile), "[Desktop Entry]\nType=Application\n");
    EXPECT_EQ(MimeTypeApplications(QString::fromUtf16(XlsxMimeType)), item.Expected);
    // The yes-or-no answer must agree with the list: true exactly when at least one application is
    // found.
    EXPECT_EQ(IsExcelInstalled(), !item.Expected.isEmpty());
  }
}

// A file opens with an application of its own kind or of a broader one (a CSV file with a
// text editor); a kind that nothing on the desktop opens has none.
TEST(MimeApps, AFileOpensWithAnApplicationOfItsKindOrABroaderOne) {
  struct TSFileCase {
    const char* Name;
    const char* SystemCache;
    const char* File;
    bool Expected;
  };
  const TSFileCase cases[] = {
      {"no association", nullptr, "Vendite.csv", false},
      {"a text editor opens CSV", "text/plain=editor.desktop;", "Vendite.csv", true},
      {"a text editor does not open PDF", "text/plain=editor.desktop;", "Vendite.pdf", false},
      {"a viewer of its own kind", "application/pdf=viewer.desktop;", "Vendite.pdf", true},
  };
  for (const TSFileCase& item : cases) {
    SCOPED_TRACE(item.Name);
    TSMimeFolders folders;
    // The file kinds come from the system's MIME database, beside the private applications.
    ASSERT_TRUE(QDir().mkpath(folders.System()));
    // The private data folder also hides the system's MIME database, so it is linked in beside
    // "applications". Without it the kinds, and the fact that CSV is a kind of plain text, would
    // be missing.
    QFile::link(QStringLiteral("/usr/share/mime"), QFileInfo(folders.System()).path() + QStringLiteral("/mime"));
    if (item.SystemCache) {
      WriteMimeFile(folders.System() + QStringLiteral("/mimeinfo.cache"),
                    QByteArray("[MIME Cache]\n") + item.SystemCache + "\n");
      const QByteArray line = item.SystemCache;
      // Takes the desktop file's name out of the cache line: "text/plain=editor.desktop;" gives
      // "editor.desktop". This needs one application per line, ended by one semicolon.
      const QByteArray desktop = line.mid(line.indexOf('=') + 1).chopped(1);
      WriteMimeFile(folders.System() + u'/' + QString::fromLatin1(desktop), "[Desktop Entry]\nType=Application\n");
    }
    QTemporaryDir files;
    const QString path = files.filePath(QLatin1String(item.File));
    // The content suits the name, so the kind comes out the same whether it is judged by one or
    // the other.
    WriteMimeFile(path, path.endsWith(u".pdf") ? QByteArray("%PDF-1.4\n") : QByteArray("Regione;Importo\n"));
    EXPECT_EQ(HasApplicationForFile(path), item.Expected);
  }
}

}  // namespace
