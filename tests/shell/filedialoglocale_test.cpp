// The program's open dialog as File > Apri shows it, Qt's translations loaded as at start-up:
// beside its Italian labels the detail view writes dates, sizes and types in Italian too,
// and Qt's default locale (which every spin box and date edit follows) stays as it was.
#include <QAbstractItemModel>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLocale>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <gtest/gtest.h>

#include <map>

#include "foundation/formatsettings.h"
#include "gui/qttranslations.h"
#include "maindemofixture.h"
#include "shell/customform.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

// One row of the dialog's detail view.
struct TSFileDialogRow {
  QString Size, Type, Date;
};

class FileDialogLocale : public TSMainWindowOnTheDemo {
 protected:
  void SetUp() override {
    TSMainWindowOnTheDemo::SetUp();
    if (HasFatalFailure()) return;
    // As the program's start does, for its locale.
    ASSERT_TRUE(InstallQtTranslations(Product().LocaleID()));
  }
  void TearDown() override {
    // Later tests see Qt's texts as written.
    InstallQtTranslations(LocaleEnglishUK);
    TSMainWindowOnTheDemo::TearDown();
  }
};

}  // namespace

TEST_F(FileDialogLocale, TheOpenDialogWritesDatesSizesAndTypesInItalian) {
  ASSERT_EQ(Product().LocaleID(), LocaleItalian);
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  {
    QFile file(folder.filePath(u"vendite.sqry"_s));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(1536, 'x'));
    file.flush();
    ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2025, 12, 16), QTime(10, 30)), QFileDevice::FileModificationTime));
  }
  ASSERT_TRUE(QDir(folder.path()).mkdir(u"Archivio"_s));
  TSFilePrefs& prefs = Form->UserPrefs().FilePrefs;
  prefs.Options.Exclude(TSFilePrefsOption::fpoForceCustomFilesFolder);
  prefs.SetWorkingFolder(folder.path());
  const QLocale defaultLocale;

  // The dialog, once it lists the folder, is read and closed.
  std::map<QString, TSFileDialogRow> rows;
  QStringList headers;
  QString title;
  QTimer::singleShot(0, [&] {
    QFileDialog* dialog = nullptr;
    (void)QTest::qWaitFor(
        [&] { return (dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())); }, 5000);
    if (!dialog) return;
    title = dialog->windowTitle();
    auto* view = dialog->findChild<QTreeView*>(u"treeView"_s);
    if (view) {
      QAbstractItemModel& model = *view->model();
      (void)QTest::qWaitFor([&] { return model.rowCount(view->rootIndex()) == 2; }, 5000);
      for (int c = 0; c < model.columnCount(view->rootIndex()); ++c)
        headers << model.headerData(c, Qt::Horizontal).toString();
      for (int r = 0; r < model.rowCount(view->rootIndex()); ++r) {
        const auto text = [&](int AColumn) { return model.index(r, AColumn, view->rootIndex()).data().toString(); };
        rows[text(0)] = {text(1), text(2), text(3)};
      }
    }
    dialog->reject();
  });
  Form->mniFileOpen->trigger();

  EXPECT_EQ(title.toStdString(), "Apri");
  ASSERT_EQ(rows.size(), 2u) << headers.join(u'|').toStdString();
  const TSFileDialogRow& file = rows[u"vendite.sqry"_s];
  EXPECT_EQ(file.Date.toStdString(), "16 dic 2025 10:30");
  EXPECT_EQ(file.Size.toStdString(), "1,50 KiB");
  EXPECT_EQ(file.Type.toStdString(), "File SQRY");
  const TSFileDialogRow& subfolder = rows[u"Archivio"_s];
  EXPECT_EQ(subfolder.Type.toStdString(), "Cartella");
  EXPECT_EQ(subfolder.Size.toStdString(), "");
  // Only the dialog speaks Italian: the locale of the program's other controls is untouched.
  EXPECT_EQ(QLocale(), defaultLocale);
  EXPECT_TRUE(CustomForms().isEmpty());
}
