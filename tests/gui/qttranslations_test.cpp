// Qt's own dialogs and buttons follow the product's locale: the file dialog's labels and
// buttons, and a message box's details button.
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/messagebox.h"
#include "gui/producthost.h"

using namespace Qt::StringLiterals;

namespace {

// Serves both as the texts found and as the texts expected, filled in this order. A text that was
// not found stays empty and so fails the comparison.
struct TSQtTexts {
  QString LookIn, FileName, Open, Cancel, ShowDetails;
};

// Builds both dialogs anew at each call, after the caller has set the language. Neither is shown.
TSQtTexts ShownTexts() {
  TSQtTexts texts;
  QFileDialog dialog;
  // A native dialog would not have the Qt widgets that are searched below.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // The child widgets are found by the object names Qt gives them. If one is missing, its text
  // stays empty instead of crashing the test.
  if (auto* label = dialog.findChild<QLabel*>(u"lookInLabel"_s)) texts.LookIn = label->text();
  if (auto* label = dialog.findChild<QLabel*>(u"fileNameLabel"_s)) texts.FileName = label->text();
  if (auto* box = dialog.findChild<QDialogButtonBox*>(u"buttonBox"_s)) {
    if (QPushButton* open = box->button(QDialogButtonBox::Open)) texts.Open = open->text();
    if (QPushButton* cancel = box->button(QDialogButtonBox::Cancel)) texts.Cancel = cancel->text();
  }
  TSMsgBoxRequest request;
  request.Text = u"Testo"_s;
  // The expanded text is what brings the details button into the message box.
  request.ExpandedText = u"Dettagli"_s;
  TSMessageBoxDialog message = TSMessageBoxUI::BuildDialog(request);
  // The details button is picked out by its role.
  for (QAbstractButton* button : message.Box->buttons())
    if (message.Box->buttonRole(button) == QMessageBox::ActionRole) texts.ShowDetails = button->text();
  return texts;
}

TEST(QtTranslations, FileDialogAndMessageBoxSpeakTheProductsLanguage) {
  // The product keeps working with the host, so the host is declared first and outlives it.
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
    // Italian, English and Italian again: the last step shows that a language can be returned to
    // after another has replaced it.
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
}

}  // namespace
