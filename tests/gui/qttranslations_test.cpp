// Qt's own dialogs and buttons follow the product's locale: the file dialog's labels and
// buttons, its list's sizes, types and dates, and a message box's details button.
#include <QAbstractItemModel>
#include <QCoreApplication>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTreeView>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/controlhelpers.h"
#include "gui/messagebox.h"
#include "gui/producthost.h"

using namespace Qt::StringLiterals;

namespace {

struct TSQtTexts {
  QString LookIn, FileName, Open, Cancel, ShowDetails;
};

TSQtTexts ShownTexts() {
  TSQtTexts texts;
  QFileDialog dialog;
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (auto* label = dialog.findChild<QLabel*>(u"lookInLabel"_s)) texts.LookIn = label->text();
  if (auto* label = dialog.findChild<QLabel*>(u"fileNameLabel"_s)) texts.FileName = label->text();
  if (auto* box = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s)) {
    if (QPushButton* open = box->button(QDialogButtonBox::Open)) texts.Open = open->text();
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) texts.Cancel = cancel->text();
  }
  TSMsgBoxRequest request;
  request.Text = u"Testo"_s;
  request.ExpandedText = u"Dettagli"_s;
  TSMessageBoxDialog message = TSMessageBoxUI::BuildDialog(request);
  for (QAbstractButton* button : message.Box->buttons())
    if (message.Box->buttonRole(button) == QMessageBox::ActionRole) texts.ShowDetails = button->text();
  return texts;
}

TEST(QtTranslations, FileDialogAndMessageBoxSpeakTheProductsLanguage) {
  const QLocale before;
  TSGuiProductHost host(u"qttranslations-test"_s);
  TSProduct product(&host);
  const struct {
    int LocaleID;
    TSQtTexts Expected;
  } cases[] = {
      {LocaleItalian, {u"Cerca in:"_s, u"&Nome del file:"_s, u"&Apri"_s, u"Annulla"_s, u"Mostra dettagli..."_s}},
      {LocaleEnglishUK, {u"Look in:"_s, u"File &name:"_s, u"&Open"_s, u"Cancel"_s, u"Show Details..."_s}},
      {LocaleItalian, {u"Cerca in:"_s, u"&Nome del file:"_s, u"&Apri"_s, u"Annulla"_s, u"Mostra dettagli..."_s}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.LocaleID);
    product.SetLocaleID(c.LocaleID);
    const TSQtTexts shown = ShownTexts();
    EXPECT_EQ(shown.LookIn, c.Expected.LookIn);
    EXPECT_EQ(shown.FileName, c.Expected.FileName);
    EXPECT_EQ(shown.Open, c.Expected.Open);
    EXPECT_EQ(shown.Cancel, c.Expected.Cancel);
    EXPECT_EQ(shown.ShowDetails, c.Expected.ShowDetails);
  }
  // Later tests see Qt's texts as written.
  product.SetLocaleID(LocaleEnglishUK);
  QLocale::setDefault(before);
}

// The comment the shared MIME database gives a type in a language, as its file holds it.
QString MimeComment(const QString& AType, const QString& ALanguage) {
  QFile file(u"/usr/share/mime/"_s + AType + u".xml"_s);
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QRegularExpression comment(u"<comment xml:lang=\"%1\">([^<]*)</comment>"_s.arg(ALanguage));
  return comment.match(QString::fromUtf8(file.readAll())).captured(1);
}

// The program's open dialog lists a file's size, type and date in Italian beside its
// Italian captions, whatever the machine's locale (the tests run in the C locale).
TEST(QtTranslations, TheFileDialogsListWritesSizesTypesAndDatesInTheProductsLocale) {
  const QString type = MimeComment(u"text/plain"_s, u"it"_s);
  if (type.isEmpty()) GTEST_SKIP() << "the shared MIME database (shared-mime-info) is not installed";
  const QLocale before;
  TSGuiProductHost host(u"qttranslations-test"_s);
  TSProduct product(&host);
  product.SetLocaleID(LocaleItalian);
  QTemporaryDir folder;
  QFile file(folder.filePath(u"note.txt"_s));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray(3000, 'a'));
  // Written out first, so that closing the file leaves its time as set.
  ASSERT_TRUE(file.flush());
  ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2009, 1, 16), QTime(9, 5)), QFileDevice::FileModificationTime));
  file.close();
  QStringList shown;
  {
    TSOpenDialog dialog;
    dialog.setDirectory(folder.path());
    auto* list = dialog.findChild<QTreeView*>(u"treeView"_s);
    ASSERT_NE(list, nullptr);
    QAbstractItemModel* model = list->model();
    // The list is filled by a thread of its own.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 10000) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
      const QModelIndexList found =
          model->match(model->index(0, 0, list->rootIndex()), Qt::DisplayRole, u"note.txt"_s, 1, Qt::MatchExactly);
      if (found.isEmpty()) continue;
      shown.clear();
      for (int column = 0; column < 4; ++column) shown << found[0].siblingAtColumn(column).data().toString();
      if (!shown[2].isEmpty()) break;
    }
  }
  product.SetLocaleID(LocaleEnglishUK);
  QLocale::setDefault(before);
  EXPECT_EQ(shown, (QStringList{u"note.txt"_s, u"2,93 KiB"_s, type, u"16/01/09 09:05"_s}));
}

}  // namespace
