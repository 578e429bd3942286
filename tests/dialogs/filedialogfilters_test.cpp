// Every file filter of the program in Qt's file dialog: each entry lists the files of
// each of its masks, and only those (except "all files").
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>

#include <gtest/gtest.h>

#include "dialogs/chartlookforms.h"
#include "foundation/product.h"
#include "gui/guihelpers.h"
#include "gui/richview.h"
#include "gui/richviewactions.h"
#include "shell/legacyfilesfilter.h"

using namespace Qt::StringLiterals;

namespace {

// The patterns Qt's dialog filters with once the entry is chosen.
QStringList DialogPatterns(QFileDialog& ADialog, const QString& ANameFilter) {
  ADialog.selectNameFilter(ANameFilter);
  const auto* model = ADialog.findChild<QFileSystemModel*>();
  return model ? model->nameFilters() : QStringList();
}

TEST(FileDialogFilters, EachEntryListsTheFilesOfEachOfItsMasks) {
  QStringList filters{GetCustomFilesFilter() + u'|' + GetLegacyFilesFilter(), GetPictureFilesFilter(),
                      TSRichViewActions::PictureFileFilter, GetWallPaperFilesFilter()};
  for (TSCustomFileKind kind : EnumValues<TSCustomFileKind>()) filters << GetCustomFileFilter(kind);
  for (TSPatternObjectKind kind : EnumValues<TSPatternObjectKind>()) filters << GetPatternFileFilter(kind);
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  for (const QString& filter : filters) {
    SCOPED_TRACE(filter.toStdString());
    const QStringList parts = filter.split(u'|');
    ASSERT_EQ(parts.size() % 2, 0);
    const QStringList names = ToNameFilters(filter);
    ASSERT_EQ(names.size(), parts.size() / 2);
    dialog.setNameFilters(names);
    for (qsizetype entry = 0; entry < names.size(); ++entry) {
      SCOPED_TRACE(names[entry].toStdString());
      // The caption the user reads stays the entry's own.
      EXPECT_TRUE(names[entry].startsWith(parts[2 * entry].left(parts[2 * entry].indexOf(u'(')).trimmed()));
      const QStringList patterns = DialogPatterns(dialog, names[entry]);
      const QStringList masks = parts[2 * entry + 1].split(u';');
      for (const QString& mask : masks) {
        ASSERT_TRUE(mask.startsWith(u"*."_s)) << mask.toStdString();
        if (mask == u"*.*"_s) {
          EXPECT_TRUE(QDir::match(patterns, u"leggimi"_s));
          EXPECT_TRUE(QDir::match(patterns, u"vendite.qualsiasi"_s));
          continue;
        }
        EXPECT_TRUE(QDir::match(patterns, u"vendite"_s + mask.sliced(1))) << mask.toStdString();
      }
      if (!masks.contains(u"*.*"_s)) EXPECT_FALSE(QDir::match(patterns, u"vendite.estraneo"_s));
    }
  }
}

}  // namespace
