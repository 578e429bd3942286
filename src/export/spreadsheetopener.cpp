/*
 * Hands out one opener for the whole program: the installed pointer while it is non-null,
 * otherwise a desktop opener built on the first call. The pointer is only borrowed, so an
 * installed opener must outlive its use.
 */
#include "export/spreadsheetopener.h"

#include <QDesktopServices>
#include <QUrl>

#include "platform/mimeapps.h"

namespace {

class TSDesktopSpreadsheetOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override { return QDesktopServices::openUrl(QUrl::fromLocalFile(APath)); }
  bool IsInstalled() const override { return IsExcelInstalled(); }
};

TSSpreadsheetOpener* InstalledSpreadsheetOpener = nullptr;

}  // namespace

TSSpreadsheetOpener& SpreadsheetOpener() {
  static TSDesktopSpreadsheetOpener desktop;
  return InstalledSpreadsheetOpener ? *InstalledSpreadsheetOpener : desktop;
}

void InstallSpreadsheetOpener(TSSpreadsheetOpener* AOpener) { InstalledSpreadsheetOpener = AOpener; }
