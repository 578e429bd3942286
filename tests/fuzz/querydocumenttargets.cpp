// Fuzz targets of package and query documents: the bytes are taken as the plain image of a
// document, packed into a temporary file (so that damage reaches the reader rather than the
// unpacking) and loaded with its sheets' charts, saved again when they loaded; a package is
// then opened, which replays the stored rows into the stacks of the engines.
#include "fuzz/querydocumenttargets.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstdlib>
#include <memory>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "fuzz/chartservicesguard.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/package.h"
#include "query/queryfile.h"

namespace {

// A package's query opens its kernel object (a fact, theme or template) and its sheets
// fetch through displays, as in the program.
void InstallQueryModel() {
  static const bool installed = [] {
    InstallKernelObjectModel();
    InstallDisplays();
    return true;
  }();
  (void)installed;
}

// Packs the plain image into the file APath as documents are stored; false when it cannot.
bool PackDocumentImage(const QByteArray& AImage, const QString& APath) {
  TSTagFile701 image;
  image.DataStream().SetBytes(AImage);
  return image.SaveToFile(APath, true);
}

// The datamart the fuzzed query documents are read on: the datamart copy of a demo package,
// which grants full rights, so that a query reads whole without a repository or a server.
TSDatamart* QueryFileDatamart(const QString& AFolder) {
  static std::unique_ptr<TSPackageFile> package = [&AFolder] {
    QFile fixture(QStringLiteral(ULMARO_QUERYFILE_PACKAGE_FIXTURE));
    const QString path = AFolder + QStringLiteral("/fixture.spkg");
    auto file = std::make_unique<TSPackageFile>();
    // Without its fixture the target would fuzz nothing past the datamart's code.
    if (!fixture.open(QIODevice::ReadOnly) || !PackDocumentImage(fixture.readAll(), path) ||
        !file->LoadFromFile(path))
      std::abort();
    file->UnlockFile();
    DrainDeferredMessages();
    return file;
  }();
  return package->Package->GetDatamart();
}

}  // namespace

int FuzzPackageFile(const uint8_t* AData, size_t ASize) {
  InstallQueryModel();
  const TSChartServicesWhileReading charts;
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("fuzz.spkg"));
  if (!PackDocumentImage(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)), path)) return 0;
  {
    TSPackageFile package;
    if (package.LoadFromFile(path)) {
      package.UnlockFile();
      package.SaveToFile(folder.filePath(QStringLiteral("again.spkg")));
      if (package.Open()) package.Close();
    }
  }
  DrainDeferredMessages();
  return 0;
}

int FuzzQueryFile(const uint8_t* AData, size_t ASize) {
  InstallQueryModel();
  const TSChartServicesWhileReading charts;
  static QTemporaryDir folder;
  TSDatamart* datamart = QueryFileDatamart(folder.path());
  const QString path = folder.filePath(QStringLiteral("fuzz.sqry"));
  if (!PackDocumentImage(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)), path)) return 0;
  {
    TSQueryFile document;
    document.CloneDatamart = datamart;
    if (document.LoadFromFile(path)) {
      document.UnlockFile();
      document.SaveToFile(folder.filePath(QStringLiteral("again.sqry")));
    }
  }
  DrainDeferredMessages();
  return 0;
}
