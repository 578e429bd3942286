/*
 * Builds the filter text for documents of the previous version from one list of kinds: a combined
 * entry first, then an entry for each kind, joined with "|".
 */
#include "shell/legacyfilesfilter.h"

#include <QStringList>

#include "foundation/legacyfileext.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "gui/guihelpers.h"

using namespace Qt::StringLiterals;

QString GetLegacyFilesFilter() {
  static constexpr TSCustomFileKind LegacyKinds[] = {TSCustomFileKind::cfkQuery, TSCustomFileKind::cfkPackage};
  const QString version = LegacyVersionCaption();
  QStringList masks;
  for (TSCustomFileKind kind : LegacyKinds) masks << u"*"_s + LegacyCustomFileExt(kind);
  QString filter = GetMultiMaskFileFilter(GetFileKindCaption(version), masks);
  // Both loops walk LegacyKinds, so a kind added there joins the combined mask and gets its own
  // entry.
  for (TSCustomFileKind kind : LegacyKinds) {
    const QString caption =
        JoinWords(GetFileKindCaption(CustomFileKindCaption(kind).toLower()), version, Product().LocaleID());
    filter += u'|' + GetFileFilter(caption, u"*"_s + LegacyCustomFileExt(kind));
  }
  return filter;
}
