// The previous version's datamart definitions and connections over any bytes.
#include "fuzz/legacytargets.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "charts/chartservices.h"
#include "foundation/list.h"
#include "foundation/tagfile.h"
#include "legacy/legacyconnections.h"
#include "legacy/legacyconversion.h"
#include "legacy/legacyfile.h"
#include "legacy/legacymart.h"
#include "platform/registry.h"
#include "printing/sheetreportservices.h"
#include "query/queryfile.h"
#include "repository/datamart.h"

int FuzzLegacyConnections(const uint8_t* AData, size_t ASize) {
  // The store and the home folder are the target's own, so that the bytes never meet a
  // real user's settings or files.
  static const QTemporaryDir root;
  static const bool pointed = [] {
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(root.filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(root.filePath(QStringLiteral("etc-xdg"))));
    qputenv("HOME", QFile::encodeName(root.filePath(QStringLiteral("home"))));
    return root.isValid() && QDir().mkpath(TSRegistry::StoreFolder()) &&
           QDir().mkpath(root.filePath(QStringLiteral("home")));
  }();
  if (!pointed) return 0;
  // An input that is no store file is moved aside: each run starts from an empty folder.
  QDir store(TSRegistry::StoreFolder());
  for (const QString& name : store.entryList(QDir::Files | QDir::Hidden)) store.remove(name);
  {
    QFile file(TSRegistry::StoreFolder() + QStringLiteral("/software.ini"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(AData), qint64(ASize));
  }
  TSList datawarehouses;
  ImportLegacyConnections(datawarehouses);
  // The next input starts from an empty home folder.
  QDir home(root.filePath(QStringLiteral("home")));
  for (const QString& name : home.entryList(QDir::Files | QDir::Hidden)) home.remove(name);
  return 0;
}

int FuzzLegacyMart(const uint8_t* AData, size_t ASize) {
  QByteArray image(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  TQMart mart;
  if (!mart.Load(nullptr, QString(), &image, false)) return 0;
  TSDatamart datamart;
  try {
    ConvertLegacyMart(datamart, mart, nullptr);
  } catch (const TSLegacyConversionError&) {
  }
  return 0;
}

namespace {

// Reads AImage as a legacy package into a new package document, as a file would be read.
void ReadLegacyPackageImage(const QByteArray& AImage, bool AOpen) {
  static const bool installed = [] {
    InstallLegacyFiles();
    // Charts and reports, so that the sheet records reach them.
    InstallChartServices();
    InstallSheetReportServices();
    return true;
  }();
  Q_UNUSED(installed);
  auto tagFile = TSTagFile::Create(TSTagFileClass::tfc400);
  if (!tagFile->LoadFromStream(AImage, false)) return;
  TSPackageFile package;
  try {
    tagFile->BeginOfFile();
    if (tagFile->IsEOF() || !package.CheckKindNumber(tagFile->GetInteger(0))) return;
    tagFile->Next();
    if (package.ReadFromTagFile(*tagFile) && AOpen) package.Open();
  } catch (const TSTagFileAbort&) {
  } catch (const std::exception&) {
  }
  package.Close();
}

QByteArray LegacyBlock(const QByteArray& ABytes) {
  QByteArray length(4, 0);
  qToLittleEndian<quint32>(quint32(ABytes.size()), length.data());
  return '\x08' + length + ABytes;
}

}  // namespace

int FuzzLegacyQuery(const uint8_t* AData, size_t ASize) {
  static const QByteArray mart = [] {
    QFile file(QStringLiteral(ULMARO_LEGACY_MART_FIXTURE));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }();
  const QByteArray query(reinterpret_cast<const char*>(AData), qsizetype(ASize));
  ReadLegacyPackageImage("1\t0\t\n2000\t" + LegacyBlock(mart) + "\n3000\t" + LegacyBlock(query) + '\n', false);
  return 0;
}

int FuzzLegacyPackage(const uint8_t* AData, size_t ASize) {
  ReadLegacyPackageImage(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)), true);
  return 0;
}
