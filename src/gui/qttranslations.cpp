// The translation of Qt's own texts, following the product's locale.
#include "gui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

#include "repository/localization.h"

namespace {

std::unique_ptr<QTranslator>& InstalledQtTranslator() {
  static std::unique_ptr<QTranslator> translator;
  return translator;
}

}  // namespace

bool InstallQtTranslations(int ALocaleID) {
  if (!QCoreApplication::instance()) return false;
  std::unique_ptr<QTranslator>& installed = InstalledQtTranslator();
  if (installed) {
    QCoreApplication::removeTranslator(installed.get());
    installed.reset();
  }
  auto translator = std::make_unique<QTranslator>();
  // "qtbase_it_IT.qm", then "qtbase_it.qm": Debian ships one file per language.
  if (!translator->load(LocaleOfId(quint32(ALocaleID)), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed = std::move(translator);
  return true;
}
