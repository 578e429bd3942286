// The export format dialogs: every option box bound to its own option with hidden boxes
// keeping theirs, the CSV checks, the picture size arithmetic and the compression group,
// the caption, and the favourites.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/exportformatforms.h"
#include "dialogs/exportformatoptionsframe.h"
#include "formats/exportformat.h"
#include "foundation/messages.h"
#include "gui/smalldialogs.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "support/scriptedui.h"

namespace {

using namespace ulmaro::test;

// Every box stands for the option of its own name; the two picture options have none.
TEST(ExportFormatOptionsFrameTest, EachBoxIsTheOptionOfItsNameAndEveryOptionButTheSizeOnesHasOne) {
  TSExportFormatOptionsFrame frame;
  TSExportFormatOptions bound;
  for (QCheckBox* box : frame.CheckBoxes()) {
    const TSExportFormatOption option = TSExportFormatOptionsFrame::OptionOf(box);
    EXPECT_EQ(QStringLiteral("efo") + box->objectName().mid(2), EnumName(option));
    EXPECT_EQ(box->property("tag").toInt(), Ord(option));
    bound.Include(option);
    // Linking one option checks only its box, applying it back gives just that option.
    frame.Link(TSExportFormatOptions{option});
    for (QCheckBox* other : frame.CheckBoxes()) EXPECT_EQ(other->isChecked(), other == box) << other->objectName().toStdString();
    TSExportFormatOptions applied;
    frame.Apply(applied);
    EXPECT_EQ(applied, TSExportFormatOptions{option});
  }
  TSExportFormatOptions all;
  for (TSExportFormatOption option : EnumValues<TSExportFormatOption>()) all.Include(option);
  all.Exclude(TSExportFormatOption::efoCustomImageSize).Exclude(TSExportFormatOption::efoKeepImageSizeRatio);
  EXPECT_EQ(bound, all);
}

// The CSV dialog shows only "Escludi intestazioni": applying keeps every other option.
TEST(ExportFormatFormsTest, CsvApplyChangesOnlyExcludeHeaders) {
  TSScriptedMessageUI ui;
  TSCSVExportFormat format;
  format.Options = {TSExportFormatOption::efoMergeCells, TSExportFormatOption::efoQuoteHTMLAttributes,
                    TSExportFormatOption::efoCustomImageSize};
  TfrmCSVExportFormat form;
  form.Link(&format, nullptr, TSExportKind::ekCSV);
  for (QCheckBox* box : form.frameExportFormatOptions->CheckBoxes())
    EXPECT_EQ(box->isHidden(), box != form.frameExportFormatOptions->cbExcludeHeaders);
  form.frameExportFormatOptions->cbExcludeHeaders->click();
  // Hidden boxes changed behind the user's back must not count either.
  form.frameExportFormatOptions->cbMergeCells->setChecked(false);
  form.frameExportFormatOptions->cbMergeCells->setChecked(true);
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(format.Options, (TSExportFormatOptions{TSExportFormatOption::efoMergeCells,
                                                   TSExportFormatOption::efoQuoteHTMLAttributes,
                                                   TSExportFormatOption::efoCustomImageSize,
                                                   TSExportFormatOption::efoExcludeHeaders}));
}

// The separators and characters of the CSV dialog round-trip through their lists; a
// decimal separator equal to the field separator, and an empty or broken date format, keep
// the dialog open with the format untouched.
TEST(ExportFormatFormsTest, CsvSeparatorsRoundTripAndRefusedSettingsChangeNothing) {
  TSScriptedMessageUI ui;
  TSCSVExportFormat format;
  ASSERT_TRUE(format.SetListSeparator(u'\t'));
  ASSERT_TRUE(format.SetDecimalSeparator(u','));
  ASSERT_TRUE(format.SetTextQualifier(QChar()));
  ASSERT_TRUE(format.SetDateSeparator(u'/'));
  ASSERT_TRUE(format.SetTimeSeparator(u':'));
  format.DateTimeFormat = QStringLiteral("dd/mm/yyyy");
  format.BooleanFormat = QStringLiteral("No;Sì");
  format.UnicodeText = true;
  const auto before = format.CopyToClipboardFile();
  TfrmCSVExportFormat form;
  form.Link(&format, nullptr, TSExportKind::ekCSV);
  EXPECT_EQ(form.cmbListSeparator->currentText(), GetSeparatorCaption(u'\t'));
  EXPECT_EQ(form.cmbTextQualifier->currentText(), GetSeparatorCaption(QChar()));
  ASSERT_TRUE(form.Apply());
  EXPECT_TRUE(format.CopyToClipboardFile()->IsEqual(*before));

  struct Case {
    const char* Name;
    int ListIndex;     // of ",", ";", "|", " ", tab
    int DecimalIndex;  // of ".", ","
    QString DateFormat;
    int Message;
  };
  const Case cases[] = {
      {"equal separators", 0, 1, QStringLiteral("yyyymmdd"), 9904},
      {"empty date format", 1, 1, QString(), 9952},
      {"unclosed quote", 1, 1, QStringLiteral("dd 'of mm"), 9952},
  };
  for (const Case& c : cases) {
    form.cmbListSeparator->setCurrentIndex(c.ListIndex);
    form.cmbDecimalSeparator->setCurrentIndex(c.DecimalIndex);
    form.cmbDateTimeFormat->setEditText(c.DateFormat);
    EXPECT_FALSE(form.Apply()) << c.Name;
    ASSERT_EQ(ui.Dialogs.size(), 1) << c.Name;
    EXPECT_EQ(ui.TakeShownTexts().value(0), GetEventMessage(c.Message)) << c.Name;
    EXPECT_TRUE(format.CopyToClipboardFile()->IsEqual(*before)) << c.Name;
  }
}

TEST(ExportFormatFormsTest, CaptionsNameTheKindLowerCasedButForExcelAndPdf) {
  const std::pair<TSExportKind, QString> cases[] = {
      {TSExportKind::ekXLS, QStringLiteral("Imposta esportazione Microsoft Excel")},
      {TSExportKind::ekHTM, QStringLiteral("Imposta esportazione pagine HTML")},
      {TSExportKind::ekPDF, QStringLiteral("Imposta esportazione Adobe Acrobat (PDF)")},
      {TSExportKind::ekCSV, QStringLiteral("Imposta esportazione file di testo (CSV)")},
      {TSExportKind::ekPNG, QStringLiteral("Imposta esportazione file PNG")},
      {TSExportKind::ekBMP, QStringLiteral("Imposta esportazione bitmap")},
  };
  for (const auto& [kind, caption] : cases) {
    TSIMGExportFormat format;
    TfrmIMGExportFormat form;
    form.Link(&format, nullptr, kind, QRect(0, 0, 400, 300));
    EXPECT_EQ(form.windowTitle(), caption);
  }
}

// The other side of a kept ratio, from the automatic size; a chart never laid out has no
// ratio, and computed sides stay within 1..5000.
TEST(ExportFormatFormsTest, KeptImageSidesFollowTheAutomaticRatio) {
  struct Case {
    int Typed;
    QSize Automatic;
    int Other;
    int Height;  // from the typed width
    int Width;   // from the typed height
  };
  const Case cases[] = {
      {200, {400, 300}, 7, 150, 267},  {1, {400, 300}, 7, 1, 1},       {5000, {100, 1000}, 7, 5000, 500},
      {300, {0, 300}, 7, 7, 7},        {300, {400, 0}, 9, 9, 9},       {5, {4, 2}, 1, 2, 10},
      {3, {2, 1}, 1, 2, 6} /* 1.5 rounds to even */,
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeptImageHeight(c.Typed, c.Automatic, c.Other), c.Height) << c.Typed;
    EXPECT_EQ(KeptImageWidth(c.Typed, c.Automatic, c.Other), c.Width) << c.Typed;
  }
}

TEST(ExportFormatFormsTest, ImageDialogKeepsTheRatioAndAppliesItsOptions) {
  TSIMGExportFormat format;
  format.ImageSize = QSize(640, 480);
  format.CompressionFactor = 35;
  TfrmIMGExportFormat form;
  form.Link(&format, nullptr, TSExportKind::ekPNG, QRect(0, 0, 400, 300));
  // Automatic: the chart's size, the size controls greyed.
  EXPECT_TRUE(form.rbAutomaticImageSize->isChecked());
  EXPECT_EQ(form.txtImageWidth->AsInteger(), 400);
  EXPECT_FALSE(form.txtImageWidth->isEnabled());
  EXPECT_EQ(form.tbCompressionFactor->value(), 35);
  EXPECT_EQ(form.lblCompressionFactor->text(), QStringLiteral("35"));
  form.rbCustomImageSize->click();
  EXPECT_TRUE(form.txtImageWidth->isEnabled());
  form.cbKeepImageSizeRatio->click();
  form.txtImageWidth->setValue(200);
  EXPECT_EQ(form.txtImageHeight->AsInteger(), 150);
  form.txtImageHeight->setValue(600);
  EXPECT_EQ(form.txtImageWidth->AsInteger(), 800);
  form.tbCompressionFactor->setValue(70);
  EXPECT_EQ(form.lblCompressionFactor->text(), QStringLiteral("70"));
  ASSERT_TRUE(form.Apply());
  EXPECT_EQ(format.Options, (TSExportFormatOptions{TSExportFormatOption::efoCustomImageSize,
                                                   TSExportFormatOption::efoKeepImageSizeRatio}));
  EXPECT_EQ(format.ImageSize, QSize(800, 600));
  EXPECT_EQ(format.CompressionFactor, 70);
  // Back to automatic: both size options go, the stored size stays.
  form.rbAutomaticImageSize->click();
  ASSERT_TRUE(form.Apply());
  EXPECT_TRUE(format.Options.IsEmpty());
  EXPECT_EQ(format.ImageSize, QSize(800, 600));
}

TEST(ExportFormatFormsTest, MetafilesAndBitmapsLeaveTheCompressionAlone) {
  for (TSExportKind kind : {TSExportKind::ekEMF, TSExportKind::ekBMP}) {
    TSIMGExportFormat format;
    format.CompressionFactor = 35;
    TfrmIMGExportFormat form;
    form.Link(&format, nullptr, kind, QRect(0, 0, 400, 300));
    EXPECT_FALSE(form.tbCompressionFactor->isEnabled());
    EXPECT_TRUE(form.lblCompressionFactor->isHidden());
    EXPECT_EQ(form.tbCompressionFactor->value(), form.tbCompressionFactor->minimum());
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(format.CompressionFactor, 35);
  }
}

// Saving copies the applied dialog into the user's format; restoring reads it back into
// the dialog; with a failing check neither happens.
TEST(ExportFormatFormsTest, FavouritesSaveAndRestoreOnlyPastTheCheck) {
  TSScriptedMessageUI ui;
  TSDialogScripts scripts;
  int answer = TSModalResult::mrOk;
  scripts.On<TfrmAsFavorite>([&answer](TfrmAsFavorite& AForm) {
    if (answer == TSModalResult::mrOk) AForm.rbSaveToPrefs->click();
    else AForm.rbRestoreFromPrefs->click();
    AForm.pbOk->click();
  });
  TSHTMExportFormat format, user;
  user.EntryPageName = QStringLiteral("home");
  TfrmHTMExportFormat form;
  form.Link(&format, &user, TSExportKind::ekHTM);
  form.txtEntryPageName->setText(QStringLiteral("indice"));
  form.pbAsFavorite->click();
  EXPECT_EQ(user.EntryPageName, QStringLiteral("indice"));
  answer = TSModalResult::mrRetry;
  user.EntryPageName = QStringLiteral("home");
  form.pbAsFavorite->click();
  EXPECT_EQ(form.txtEntryPageName->text(), QStringLiteral("home"));
  // An invalid entry page stops before the favourites ask anything.
  scripts.Opened.clear();
  form.txtEntryPageName->setText(QStringLiteral("a/b"));
  form.pbAsFavorite->click();
  EXPECT_TRUE(scripts.Opened.isEmpty());
  EXPECT_EQ(ui.TakeShownTexts().value(0), GetEventMessage(9106, {QStringLiteral("a/b")}));
  EXPECT_EQ(form.txtEntryPageName->text(), QStringLiteral("a/b"));
}

TEST(ExportFormatFormsTest, PdfAndSpreadsheetDialogsRoundTripTheirFields) {
  TSPDFExportFormat pdf;
  TfrmPDFExportFormat pdfForm;
  pdfForm.Link(&pdf, nullptr, TSExportKind::ekPDF);
  pdfForm.txtTitle->setText(QStringLiteral("Vendite 2011"));
  pdfForm.txtAuthor->setText(QStringLiteral("Ufficio studi"));
  pdfForm.mmKeywords->setPlainText(QString(300, u'k'));
  pdfForm.cmbPDFFormat->setCurrentIndex(1);
  pdfForm.cmbPDFFontMode->setCurrentIndex(0);
  ASSERT_TRUE(pdfForm.Apply());
  EXPECT_EQ(pdf.Title, QStringLiteral("Vendite 2011"));
  EXPECT_EQ(pdf.Author, QStringLiteral("Ufficio studi"));
  EXPECT_EQ(pdf.Keywords.size(), 255);
  EXPECT_EQ(pdf.PDFFormat, TSPDFFormat::pfPDFA);
  EXPECT_EQ(pdf.PDFFontMode, TSPDFFontMode::pfmDoNotEmbedFonts);
  // The PDF writer embeds the used subset of every font whatever the choice: the dialog
  // does not offer it, neither the list nor its label.
  pdfForm.show();
  EXPECT_FALSE(pdfForm.cmbPDFFontMode->isVisible());
  for (const QLabel* label : pdfForm.findChildren<QLabel*>())
    if (label->buddy() == pdfForm.cmbPDFFontMode) EXPECT_FALSE(label->isVisible());
  EXPECT_TRUE(pdfForm.cmbPDFFormat->isVisible());

  TSXLSExportFormat xls;
  xls.Options = {TSExportFormatOption::efoMultiLineCells};
  TfrmXLSExportFormat xlsForm;
  xlsForm.Link(&xls, nullptr, TSExportKind::ekXLS);
  EXPECT_TRUE(xlsForm.frameExportFormatOptions->cbMultiLineCells->isHidden());
  xlsForm.cmbXLSVersion->setCurrentIndex(0);
  xlsForm.frameExportFormatOptions->cbFreezePanes->click();
  ASSERT_TRUE(xlsForm.Apply());
  EXPECT_EQ(xls.XLSVersion, TSXLSVersion::xls97);
  EXPECT_EQ(xls.Options, (TSExportFormatOptions{TSExportFormatOption::efoMultiLineCells,
                                                TSExportFormatOption::efoFreezePanes}));
}

}  // namespace
