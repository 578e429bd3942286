// The export format dialogs.
#include "dialogs/exportformatforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QVBoxLayout>

#include <cmath>

#include "dialogs/exportformatoptionsframe.h"
#include "formats/exportformat.h"
#include "formats/storedranges.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "foundation/systemstrings.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "gui/spinedit.h"

namespace {

QComboBox* NewComboBox(QWidget* AParent, const char* AName, bool AEditable = false) {
  auto* combo = new QComboBox(AParent);
  combo->setObjectName(QString::fromLatin1(AName));
  combo->setEditable(AEditable);
  return combo;
}

// The label takes its parent from the buddy, so the buddy must already sit in its panel. The
// letter marked with & in the caption then moves the focus to that control.
QLabel* NewBuddyLabel(const QString& ACaption, QWidget* ABuddy) {
  auto* label = new QLabel(ACaption, ABuddy->parentWidget());
  label->setBuddy(ABuddy);
  return label;
}

// Items carry their value (a character or an enumeration's ordinal) in Qt::UserRole.
void SelectComboData(QComboBox* ACombo, const QVariant& AValue) {
  // findData gives -1 for a value that the list does not offer, and the first item is then
  // selected. Applying the dialog afterwards stores that first item's value: a list separator of
  // '#' would show as the comma and be saved as one.
  const int index = ACombo->findData(AValue);
  ACombo->setCurrentIndex(index >= 0 ? index : 0);
}

// The character is stored as an int, the form in which the InternalOpen code looks it up and
// SelectedChar reads it back. The three must keep to the same type.
void AddSeparatorItems(QComboBox* ACombo, std::initializer_list<char16_t> AChars) {
  for (const char16_t c : AChars) ACombo->addItem(GetSeparatorCaption(QChar(c)), int(c));
}

// A list without a current item has no data, which converts to 0 and so yields the null character.
QChar SelectedChar(const QComboBox* ACombo) { return QChar(char16_t(ACombo->currentData().toInt())); }

// Rounds to the nearest whole pixel and limits the result while it is still a double, since
// converting a double outside the range of int is undefined. Under the default rounding mode a
// half goes to the even neighbour: 300.5 becomes 300 and 301.5 becomes 302.
int ClampImageSide(double AValue) {
  return static_cast<int>(std::clamp<double>(std::nearbyint(AValue), MinImageSide, MaxImageSide));
}

}  // namespace

// The switch has no default, so a compiler can warn about a kind that has no caption. A value
// outside the enumeration falls through to an empty string, which UpdateCaption allows for.
QString ExportKindCaption(TSExportKind AKind) {
  switch (AKind) {
    case TSExportKind::ekXLS: return QStringLiteral("Microsoft Excel");
    case TSExportKind::ekHTM: return QStringLiteral("Pagine HTML");
    case TSExportKind::ekPDF: return QStringLiteral("Adobe Acrobat (PDF)");
    case TSExportKind::ekCSV: return QStringLiteral("File di testo (CSV)");
    case TSExportKind::ekPNG: return QStringLiteral("File PNG");
    case TSExportKind::ekJPG: return QStringLiteral("File JPEG");
    case TSExportKind::ekEMF: return QStringLiteral("Enhanced metafile");
    case TSExportKind::ekBMP: return QStringLiteral("Bitmap");
  }
  return {};
}

// ---- base

TfrmExportFormatForm::TfrmExportFormatForm(QWidget* AParent) : TfrmDesignForm(AParent) {
  pbApply->hide();
  pbAsFavorite = new QPushButton(QStringLiteral("P&referenze..."), pnlButtons);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  // The cast relies on the button panel being laid out by a QHBoxLayout. Position 0 puts the new
  // button before those already there.
  static_cast<QHBoxLayout*>(pnlButtons->layout())->insertWidget(0, pbAsFavorite);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
  // The layout installs itself on the client area, which then owns it. It must exist before a
  // derived constructor runs, because AddGroup and the HTML and PDF forms add their widgets to it.
  new QVBoxLayout(ClientArea());
}

// Wraps a finished panel in a titled box and appends the box to the client area, so the order of
// the calls is the order on screen. The panel passes to the new group, which deletes it along with
// itself.
QGroupBox* TfrmExportFormatForm::AddGroup(const QString& ACaption, QWidget* AContent) {
  auto* group = new QGroupBox(ACaption, ClientArea());
  AContent->setParent(group);
  (new QVBoxLayout(group))->addWidget(AContent);
  ClientArea()->layout()->addWidget(group);
  return group;
}

// Ties the dialog to the format it edits and to the user's preferred one; both stay the caller's
// and must outlive the dialog. The pointers and the kind are set first because the caption and
// InternalOpen read them. The backup is taken before the controls can write to the format, which
// can happen while the dialog is still open, through the preferences button.
void TfrmExportFormatForm::Link(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat,
                                TSExportKind AExportKind) {
  FExportFormat = AExportFormat;
  FUserPrefsExportFormat = AUserPrefsExportFormat;
  FExportKind = AExportKind;
  BackupObject(FExportFormat);
  UpdateCaption();
  InternalOpen();
}

int TfrmExportFormatForm::Open(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat,
                               TSExportKind AExportKind) {
  Link(AExportFormat, AUserPrefsExportFormat, AExportKind);
  return ShowModal();
}

void TfrmExportFormatForm::UpdateCaption() {
  QString kind = ExportKindCaption(FExportKind);
  // The kind follows other words in the title, so its first letter is lowered: "Pagine HTML"
  // becomes "pagine HTML". The Excel and PDF captions begin with a proper name and keep their
  // capital. The test for an empty caption protects the access to its first character.
  if (FExportKind != TSExportKind::ekXLS && FExportKind != TSExportKind::ekPDF && !kind.isEmpty())
    kind[0] = kind[0].toLower();
  setWindowTitle(Capitalize(JoinWords(QStringLiteral("Imposta esportazione"), kind, Product().LocaleID()), false));
}

void TfrmExportFormatForm::pbAsFavoriteClick() {
  // The controls are checked before the question is asked, since an OK answer stores what they
  // hold.
  if (!CheckData() || !FExportFormat || !FUserPrefsExportFormat) return;
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk:
      // The controls go into the format first, because Assign copies the format and not the
      // dialog. Without this step the preferences would receive the values from before the edits.
      // The format stays changed even though the dialog is still open.
      InternalApply();
      FUserPrefsExportFormat->Assign(FExportFormat);
      break;
    case TSModalResult::mrRetry:
      // The opposite direction: the preferred format replaces the one being edited, and
      // InternalOpen reloads the controls from it. Edits not yet applied are lost.
      FExportFormat->Assign(FUserPrefsExportFormat);
      InternalOpen();
      break;
    default:
      break;
  }
}

// ---- spreadsheet

TfrmXLSExportFormat::TfrmXLSExportFormat(QWidget* AParent) : TfrmExportFormatForm(AParent) {
  setObjectName(QStringLiteral("frmXLSExportFormat"));
  setProperty("helpContext", 5600);
  frameExportFormatOptions = new TSExportFormatOptionsFrame(ClientArea());
  frameExportFormatOptions->HideHTMLOptions();
  AddGroup(QStringLiteral(" Opzioni "), frameExportFormatOptions);
  auto* format = new QWidget(ClientArea());
  auto* layout = new QFormLayout(format);
  cmbXLSVersion = NewComboBox(format, "cmbXLSVersion");
  // Each item carries the ordinal of its version, and InternalApply casts it back, so the items
  // may be reordered or reworded without changing what is stored.
  cmbXLSVersion->addItem(QStringLiteral("Excel 97/2000/XP/2003"), Ord(TSXLSVersion::xls97));
  cmbXLSVersion->addItem(QStringLiteral("Excel 2007 e superiori"), Ord(TSXLSVersion::xls2007));
  layout->addRow(NewBuddyLabel(QStringLiteral("Versione E&xcel:"), cmbXLSVersion), cmbXLSVersion);
  AddGroup(QStringLiteral(" Formato "), format);
}

void TfrmXLSExportFormat::InternalOpen() {
  // The cast is unchecked, here and in the other forms' InternalOpen and InternalApply: the format
  // passed to Link must be of the type that belongs to the form.
  const auto& format = static_cast<const TSXLSExportFormat&>(*FExportFormat);
  SelectComboData(cmbXLSVersion, Ord(format.XLSVersion));
  frameExportFormatOptions->Link(format.Options);
}

void TfrmXLSExportFormat::InternalApply() {
  auto& format = static_cast<TSXLSExportFormat&>(*FExportFormat);
  format.XLSVersion = static_cast<TSXLSVersion>(cmbXLSVersion->currentData().toInt());
  frameExportFormatOptions->Apply(format.Options);
}

// ---- web pages

TfrmHTMExportFormat::TfrmHTMExportFormat(QWidget* AParent) : TfrmExportFormatForm(AParent) {
  setObjectName(QStringLiteral("frmHTMExportFormat"));
  setProperty("helpContext", 5700);
  auto* entry = new QWidget(ClientArea());
  auto* layout = new QFormLayout(entry);
  layout->setContentsMargins(0, 0, 0, 0);
  txtEntryPageName = new QLineEdit(entry);
  txtEntryPageName->setObjectName(QStringLiteral("txtEntryPageName"));
  layout->addRow(NewBuddyLabel(QStringLiteral("&Pagina iniziale: "), txtEntryPageName), txtEntryPageName);
  ClientArea()->layout()->addWidget(entry);
  frameExportFormatOptions = new TSExportFormatOptionsFrame(ClientArea());
  const TSExportFormatOptionsFrame& f = *frameExportFormatOptions;
  // The options frame is shared by several dialogs, and each one narrows it to the boxes that
  // concern its own format. Linking and applying still go through the frame with the whole option
  // set.
  frameExportFormatOptions->ShowOnly({f.cbMultiLineHeaders, f.cbMultiLineCells, f.cbQuoteHTMLAttributes});
  AddGroup(QStringLiteral(" Opzioni "), frameExportFormatOptions);
}

void TfrmHTMExportFormat::InternalOpen() {
  const auto& format = static_cast<const TSHTMExportFormat&>(*FExportFormat);
  txtEntryPageName->setText(format.EntryPageName);
  frameExportFormatOptions->Link(format.Options);
}

bool TfrmHTMExportFormat::CheckData() {
  // Refuses an empty page name as well as one that cannot be a file name, so InternalApply can
  // take the text as it stands.
  return CheckControlText(txtEntryPageName, TSCheckFlag::Required | TSCheckFlag::ValidFileName);
}

void TfrmHTMExportFormat::InternalApply() {
  auto& format = static_cast<TSHTMExportFormat&>(*FExportFormat);
  format.EntryPageName = txtEntryPageName->text();
  frameExportFormatOptions->Apply(format.Options);
}

// ---- CSV text

TfrmCSVExportFormat::TfrmCSVExportFormat(QWidget* AParent) : TfrmExportFormatForm(AParent) {
  setObjectName(QStringLiteral("frmCSVExportFormat"));
  setProperty("helpContext", 5800);
  frameExportFormatOptions = new TSExportFormatOptionsFrame(ClientArea());
  frameExportFormatOptions->ShowOnly({frameExportFormatOptions->cbExcludeHeaders});
  AddGroup(QStringLiteral(" Opzioni "), frameExportFormatOptions);
  auto* format = new QWidget(ClientArea());
  auto* layout = new QFormLayout(format);
  // The list is passed as a reference to the member pointer, so the helper both creates the
  // control and fills in the member. The order of the calls below gives the order of the rows.
  const auto row = [&](QComboBox*& ACombo, const char* AName, const QString& ACaption, bool AEditable) {
    ACombo = NewComboBox(format, AName, AEditable);
    layout->addRow(NewBuddyLabel(ACaption, ACombo), ACombo);
  };
  row(cmbDecimalSeparator, "cmbDecimalSeparator", QStringLiteral("&Separatore decimale:"), false);
  row(cmbListSeparator, "cmbListSeparator", QStringLiteral("Separatore di &campo:"), false);
  row(cmbTextQualifier, "cmbTextQualifier", QStringLiteral("&Qualificatore testo:"), false);
  row(cmbDateSeparator, "cmbDateSeparator", QStringLiteral("Separatore da&ta:"), false);
  row(cmbTimeSeparator, "cmbTimeSeparator", QStringLiteral("Separatore &ora:"), false);
  row(cmbDateTimeFormat, "cmbDateTimeFormat", QStringLiteral("Formato &data:"), true);
  row(cmbBooleanFormat, "cmbBooleanFormat", QStringLiteral("Formato &valori logici:"), true);
  cbUnicodeText = new QCheckBox(QStringLiteral("Testo &Unicode"), format);
  cbUnicodeText->setObjectName(QStringLiteral("cbUnicodeText"));
  layout->addRow(cbUnicodeText);
  AddGroup(QStringLiteral(" Formato "), format);
  AddSeparatorItems(cmbListSeparator, {u',', u';', u'|', u' ', u'\t'});
  AddSeparatorItems(cmbDecimalSeparator, {u'.', u','});
  // The characters come as a list and not as a string, so the null character is an item like the
  // others, stored as 0.
  AddSeparatorItems(cmbTextQualifier, {u'\'', u'"', u'\0'});
  AddSeparatorItems(cmbDateSeparator, {u'-', u'/'});
  AddSeparatorItems(cmbTimeSeparator, {u'.', u':'});
  // The list is editable and these patterns are suggestions, which is why CheckData has to test
  // the text. In them mm stands for the month and nn for the minutes.
  cmbDateTimeFormat->addItems({QStringLiteral("ddmmyyyy"), QStringLiteral("ddmmyyyyhhnnss"),
                               QStringLiteral("dd/mm/yyyy"), QStringLiteral("dd/mm/yyyy hh:nn:ss"),
                               QStringLiteral("yyyymmdd"), QStringLiteral("yyyymmddhhnnss"),
                               QStringLiteral("yyyy/mm/dd"), QStringLiteral("yyyy/mm/dd hh:nn:ss")});
  // The text for false comes first and the one for true second, parted by a semicolon, as in
  // "0;1".
  cmbBooleanFormat->addItems({QStringLiteral("Falso;Vero"), QStringLiteral("No;Sì"), QStringLiteral("0;1")});
}

void TfrmCSVExportFormat::InternalOpen() {
  const auto& format = static_cast<const TSCSVExportFormat&>(*FExportFormat);
  // The characters are converted to int to match the data of the items. A stored character that is
  // not on offer selects the first item of its list.
  SelectComboData(cmbListSeparator, int(format.GetListSeparator().unicode()));
  SelectComboData(cmbDecimalSeparator, int(format.GetDecimalSeparator().unicode()));
  SelectComboData(cmbTextQualifier, int(format.GetTextQualifier().unicode()));
  SelectComboData(cmbDateSeparator, int(format.GetDateSeparator().unicode()));
  SelectComboData(cmbTimeSeparator, int(format.GetTimeSeparator().unicode()));
  // The text is set directly instead of picking an item, so a stored pattern that is not among the
  // suggestions is still shown and kept.
  cmbDateTimeFormat->setEditText(format.DateTimeFormat);
  cmbBooleanFormat->setEditText(format.BooleanFormat);
  SetCheckedSilent(cbUnicodeText, format.UnicodeText);
  frameExportFormatOptions->Link(format.Options);
}

bool TfrmCSVExportFormat::CheckData() {
  // Equal separators would make the numbers' decimals split their fields.
  if (SelectedChar(cmbDecimalSeparator) == SelectedChar(cmbListSeparator)) {
    // With a comma in both roles, the number 1,5 would read as two fields, 1 and 5.
    NotifyControlMessage(cmbDecimalSeparator, 9904);
    return false;
  }
  // Works on a copy of the product's settings, so the separators chosen here affect this test
  // alone. The pattern is judged with the separators the export will use, not with those of the
  // user's locale, and they are read from the lists because nothing has been applied yet.
  TFormatSettings settings = Product().FormatSettings;
  settings.DateSeparator = SelectedChar(cmbDateSeparator);
  settings.TimeSeparator = SelectedChar(cmbTimeSeparator);
  if (!IsValidDateTimeFormat(cmbDateTimeFormat->currentText(), settings, false)) {
    NotifyControlMessage(cmbDateTimeFormat, 9952);
    return false;
  }
  return true;
}

// Copies the controls into the format with no test of its own; the separators and the date pattern
// are expected to have passed CheckData.
void TfrmCSVExportFormat::InternalApply() {
  auto& format = static_cast<TSCSVExportFormat&>(*FExportFormat);
  format.SetListSeparator(SelectedChar(cmbListSeparator));
  format.SetDecimalSeparator(SelectedChar(cmbDecimalSeparator));
  format.SetTextQualifier(SelectedChar(cmbTextQualifier));
  format.SetDateSeparator(SelectedChar(cmbDateSeparator));
  format.SetTimeSeparator(SelectedChar(cmbTimeSeparator));
  format.DateTimeFormat = cmbDateTimeFormat->currentText();
  format.BooleanFormat = cmbBooleanFormat->currentText();
  format.UnicodeText = cbUnicodeText->isChecked();
  frameExportFormatOptions->Apply(format.Options);
}

// ---- PDF

TfrmPDFExportFormat::TfrmPDFExportFormat(QWidget* AParent) : TfrmExportFormatForm(AParent) {
  setObjectName(QStringLiteral("frmPDFExportFormat"));
  setProperty("helpContext", 6000);
  auto* info = new QWidget(ClientArea());
  auto* layout = new QFormLayout(info);
  // As in the CSV form, the helper fills in the member through a reference. The 255 character
  // limit is enforced by the line edit itself; the keywords need a handler, since QPlainTextEdit
  // has no such limit.
  const auto edit = [&](QLineEdit*& AEdit, const char* AName, const QString& ACaption) {
    AEdit = new QLineEdit(info);
    AEdit->setObjectName(QString::fromLatin1(AName));
    AEdit->setMaxLength(255);
    layout->addRow(NewBuddyLabel(ACaption, AEdit), AEdit);
  };
  edit(txtTitle, "txtTitle", QStringLiteral("&Titolo:"));
  edit(txtAuthor, "txtAuthor", QStringLiteral("&Autore:"));
  edit(txtSubject, "txtSubject", QStringLiteral("&Oggetto:"));
  mmKeywords = new QPlainTextEdit(info);
  mmKeywords->setObjectName(QStringLiteral("mmKeywords"));
  mmKeywords->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // At most 255 characters, as the document information keeps them.
  connect(mmKeywords, &QPlainTextEdit::textChanged, this, [this] {
    const QString text = mmKeywords->toPlainText();
    // setPlainText raises textChanged again, so the handler re-enters itself once: a text of 256
    // characters is cut to 255, and the nested call finds nothing more to cut. The test on the
    // length is what ends the recursion. Replacing the text also sends the cursor back to its
    // start.
    if (text.size() > 255) mmKeywords->setPlainText(text.left(255));
  });
  layout->addRow(NewBuddyLabel(QStringLiteral("&Parole chiave:"), mmKeywords), mmKeywords);
  cmbPDFFontMode = NewComboBox(info, "cmbPDFFontMode");
  cmbPDFFontMode->addItem(QStringLiteral("Non includere i caratteri True Type"), Ord(TSPDFFontMode::pfmDoNotEmbedFonts));
  cmbPDFFontMode->addItem(QStringLiteral("Includi i caratteri True Type"), Ord(TSPDFFontMode::pfmEmbedAllFonts));
  cmbPDFFontMode->addItem(QStringLiteral("Includi solo il sottoinsieme di caratteri True Type utilizzati"),
                          Ord(TSPDFFontMode::pfmEmbedUsedFonts));
  layout->addRow(NewBuddyLabel(QStringLiteral("&Caratteri:"), cmbPDFFontMode), cmbPDFFontMode);
  // Qt's PDF writer always embeds the subset of each font that the pages use: it can
  // neither leave fonts out nor embed them whole, so the choice is not offered. The list
  // stays, hidden, so that the format keeps the value its file holds.
  layout->setRowVisible(cmbPDFFontMode, false);
  cmbPDFFormat = NewComboBox(info, "cmbPDFFormat");
  cmbPDFFormat->addItem(QStringLiteral("PDF"), Ord(TSPDFFormat::pfPDF));
  cmbPDFFormat->addItem(QStringLiteral("PDF/A"), Ord(TSPDFFormat::pfPDFA));
  layout->addRow(NewBuddyLabel(QStringLiteral("&Formato:"), cmbPDFFormat), cmbPDFFormat);
  ClientArea()->layout()->addWidget(info);
}

void TfrmPDFExportFormat::InternalOpen() {
  const auto& format = static_cast<const TSPDFExportFormat&>(*FExportFormat);
  txtTitle->setText(format.Title);
  txtAuthor->setText(format.Author);
  txtSubject->setText(format.Subject);
  mmKeywords->setPlainText(format.Keywords);
  SelectComboData(cmbPDFFormat, Ord(format.PDFFormat));
  // The font list is loaded although its row is hidden, because InternalApply writes its current
  // item back. Without this line, applying the dialog would store the first item over the value
  // the format held.
  SelectComboData(cmbPDFFontMode, Ord(format.PDFFontMode));
}

void TfrmPDFExportFormat::InternalApply() {
  auto& format = static_cast<TSPDFExportFormat&>(*FExportFormat);
  format.Title = txtTitle->text();
  format.Author = txtAuthor->text();
  format.Subject = txtSubject->text();
  format.Keywords = mmKeywords->toPlainText();
  format.PDFFormat = static_cast<TSPDFFormat>(cmbPDFFormat->currentData().toInt());
  format.PDFFontMode = static_cast<TSPDFFontMode>(cmbPDFFontMode->currentData().toInt());
}

// ---- pictures

int KeptImageHeight(int AWidth, QSize AAutomaticSize, int AOther) {
  // Without a usable automatic size there is no ratio to keep, and the side is returned as it was.
  // The test also prevents a division by zero.
  if (AAutomaticSize.width() <= 0 || AAutomaticSize.height() <= 0) return AOther;
  // Computed in double, so the product cannot overflow an int and the fraction is rounded, not
  // dropped. With an automatic size of 800 x 600, a width of 401 gives 300.75 and so a height of
  // 301. When the limit on a side steps in, the ratio is no longer exact.
  return ClampImageSide(double(AWidth) * AAutomaticSize.height() / AAutomaticSize.width());
}

// The mirror of KeptImageHeight: with an automatic size of 800 x 600, a height of 300 gives a
// width of 400. AOther is the present width, returned when the ratio is unknown.
int KeptImageWidth(int AHeight, QSize AAutomaticSize, int AOther) {
  if (AAutomaticSize.width() <= 0 || AAutomaticSize.height() <= 0) return AOther;
  return ClampImageSide(double(AHeight) * AAutomaticSize.width() / AAutomaticSize.height());
}

TfrmIMGExportFormat::TfrmIMGExportFormat(QWidget* AParent) : TfrmExportFormatForm(AParent) {
  setObjectName(QStringLiteral("frmIMGExportFormat"));
  setProperty("helpContext", 5900);
  auto* size = new QWidget(ClientArea());
  auto* sizeLayout = new QGridLayout(size);
  rbAutomaticImageSize = new QRadioButton(QStringLiteral("&Automatiche"), size);
  rbAutomaticImageSize->setObjectName(QStringLiteral("rbAutomaticImageSize"));
  rbCustomImageSize = new QRadioButton(QStringLiteral("&Personalizzate"), size);
  rbCustomImageSize->setObjectName(QStringLiteral("rbCustomImageSize"));
  cbKeepImageSizeRatio = new QCheckBox(QStringLiteral("&Mantieni proporzioni"), size);
  cbKeepImageSizeRatio->setObjectName(QStringLiteral("cbKeepImageSizeRatio"));
  // The range is the same one that ClampImageSide uses, so a computed side always fits its field.
  // It is set before the change handlers are connected, so that preparing the fields does not
  // start the ratio computation.
  const auto spin = [size](TSSpinEdit*& AEdit, const char* AName) {
    AEdit = new TSSpinEdit(size);
    AEdit->setObjectName(QString::fromLatin1(AName));
    AEdit->setDecimals(0);
    AEdit->setRange(MinImageSide, MaxImageSide);
  };
  spin(txtImageWidth, "txtImageWidth");
  spin(txtImageHeight, "txtImageHeight");
  lblImageWidth = NewBuddyLabel(QStringLiteral("&Larghezza:"), txtImageWidth);
  lblImageHeight = NewBuddyLabel(QStringLiteral("Alte&zza:"), txtImageHeight);
  pbRestoreImageSize = new QPushButton(QStringLiteral("&Ripristina"), size);
  pbRestoreImageSize->setObjectName(QStringLiteral("pbRestoreImageSize"));
  sizeLayout->addWidget(rbAutomaticImageSize, 0, 0);
  sizeLayout->addWidget(rbCustomImageSize, 1, 0);
  sizeLayout->addWidget(cbKeepImageSizeRatio, 1, 1, 1, 2);
  sizeLayout->addWidget(lblImageWidth, 2, 1);
  sizeLayout->addWidget(txtImageWidth, 2, 2);
  sizeLayout->addWidget(lblImageHeight, 3, 1);
  sizeLayout->addWidget(txtImageHeight, 3, 2);
  sizeLayout->addWidget(pbRestoreImageSize, 4, 2);
  AddGroup(QStringLiteral(" Dimensioni "), size);
  auto* compression = new QWidget(ClientArea());
  auto* compressionLayout = new QGridLayout(compression);
  tbCompressionFactor = new QSlider(Qt::Horizontal, compression);
  tbCompressionFactor->setObjectName(QStringLiteral("tbCompressionFactor"));
  // The scale runs from the best quality on the left to the smallest file on the right; a higher
  // factor means more compression.
  tbCompressionFactor->setRange(1, 100);
  tbCompressionFactor->setPageStep(10);
  tbCompressionFactor->setTickPosition(QSlider::NoTicks);
  lblCompressionFactor = new QLabel(compression);
  lblCompressionFactor->setObjectName(QStringLiteral("lblCompressionFactor"));
  compressionLayout->addWidget(new QLabel(QStringLiteral("Qualità migliore"), compression), 0, 0);
  compressionLayout->addWidget(new QLabel(QStringLiteral("Qualità peggiore"), compression), 0, 2, Qt::AlignRight);
  compressionLayout->addWidget(tbCompressionFactor, 1, 0, 1, 3);
  compressionLayout->addWidget(new QLabel(QStringLiteral("Dimensione maggiore"), compression), 2, 0);
  compressionLayout->addWidget(lblCompressionFactor, 2, 1, Qt::AlignHCenter);
  compressionLayout->addWidget(new QLabel(QStringLiteral("Dimensione minore"), compression), 2, 2, Qt::AlignRight);
  gbCompression = AddGroup(QStringLiteral(" Livello di compressione "), compression);
  // The two radio buttons share a parent, so Qt makes them exclude each other. clicked is used
  // because it answers the user alone: a change made by code does not raise it, and InternalOpen
  // therefore calls UpdateSizeControls itself.
  for (QRadioButton* button : {rbAutomaticImageSize, rbCustomImageSize})
    connect(button, &QRadioButton::clicked, this, [this] { rbAutomaticImageSizeClick(); });
  connect(cbKeepImageSizeRatio, &QCheckBox::clicked, this, [this] { cbKeepImageSizeRatioClick(); });
  // The flag tells the shared handler which side was edited and therefore leads; the other side is
  // the one computed.
  connect(txtImageWidth, &QDoubleSpinBox::valueChanged, this, [this] { txtImageWidthChangeValue(true); });
  connect(txtImageHeight, &QDoubleSpinBox::valueChanged, this, [this] { txtImageWidthChangeValue(false); });
  connect(pbRestoreImageSize, &QPushButton::clicked, this, [this] { pbRestoreImageSizeClick(); });
  connect(tbCompressionFactor, &QSlider::valueChanged, this, [this] { tbCompressionFactorChange(); });
}

void TfrmIMGExportFormat::Link(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat,
                               TSExportKind AExportKind, const QRect& AImageRect) {
  // The image size and the state of the compression group must be set before the base Link,
  // because it calls InternalOpen, which reads both.
  FImageSize = AImageRect.size();
  // The compression factor is offered for PNG and JPEG. For the other picture kinds the group is
  // disabled, and that state later tells InternalOpen and InternalApply to leave the factor alone.
  const bool compressed = AExportKind == TSExportKind::ekPNG || AExportKind == TSExportKind::ekJPG;
  gbCompression->setEnabled(compressed);
  lblCompressionFactor->setVisible(compressed);
  TfrmExportFormatForm::Link(AExportFormat, AUserPrefsExportFormat, AExportKind);
}

int TfrmIMGExportFormat::Open(TSExportFormat* AExportFormat, TSExportFormat* AUserPrefsExportFormat,
                              TSExportKind AExportKind, const QRect& AImageRect) {
  // Goes through this class's own Link and then shows the dialog, since the base Open has no
  // rectangle to pass on.
  Link(AExportFormat, AUserPrefsExportFormat, AExportKind, AImageRect);
  return ShowModal();
}

void TfrmIMGExportFormat::InternalOpen() {
  const auto& format = static_cast<const TSIMGExportFormat&>(*FExportFormat);
  const bool custom = format.Options.Contains(TSExportFormatOption::efoCustomImageSize);
  SetCheckedSilent(custom ? rbCustomImageSize : rbAutomaticImageSize, true);
  // An automatic size is shown from the image at hand, not from the size stored in the format,
  // which counts only when the custom option is set.
  const QSize shown = custom ? format.ImageSize : FImageSize;
  // Each side is brought into the range of its field separately, so a very large or an empty image
  // still gives values that can be shown.
  txtImageWidth->InitValue(std::clamp(shown.width(), MinImageSide, MaxImageSide));
  txtImageHeight->InitValue(std::clamp(shown.height(), MinImageSide, MaxImageSide));
  SetCheckedSilent(cbKeepImageSizeRatio, format.Options.Contains(TSExportFormatOption::efoKeepImageSizeRatio));
  UpdateSizeControls();
  // Disabling a group disables its children, so the slider itself tells whether the factor
  // applies. When it does not, the slider rests at its minimum and the stored factor is not shown.
  if (tbCompressionFactor->isEnabled()) {
    SetTrackBarPositionSilent(tbCompressionFactor, format.CompressionFactor);
    lblCompressionFactor->setNum(tbCompressionFactor->value());
  } else {
    SetTrackBarPositionSilent(tbCompressionFactor, tbCompressionFactor->minimum());
  }
}

void TfrmIMGExportFormat::UpdateSizeControls() {
  const bool custom = rbCustomImageSize->isChecked();
  // The list type is spelled out because the controls are of different classes, from which a plain
  // braced list could not deduce a common type.
  for (QWidget* control : std::initializer_list<QWidget*>{cbKeepImageSizeRatio, lblImageWidth, lblImageHeight,
                                                          txtImageWidth, txtImageHeight, pbRestoreImageSize})
    EnableControl(control, custom);
}

void TfrmIMGExportFormat::rbAutomaticImageSizeClick() { UpdateSizeControls(); }

// When the box is ticked, the width is taken as the leading side and the height is recomputed from
// it. Unticking it changes nothing, because the handler leaves at its first test.
void TfrmIMGExportFormat::cbKeepImageSizeRatioClick() { txtImageWidthChangeValue(true); }

// The ratio comes from FImageSize and not from the two fields, so rounding does not build up over
// a series of edits. With an automatic size of 800 x 600, typing a width of 200 sets the height to
// 150, and typing a height of 450 sets the width to 600.
void TfrmIMGExportFormat::txtImageWidthChangeValue(bool AWidth) {
  if (!cbKeepImageSizeRatio->isChecked()) return;
  if (AWidth)
    txtImageHeight->InitValue(KeptImageHeight(txtImageWidth->AsInteger(), FImageSize, txtImageHeight->AsInteger()));
  else
    txtImageWidth->InitValue(KeptImageWidth(txtImageHeight->AsInteger(), FImageSize, txtImageWidth->AsInteger()));
}

// Puts the automatic size back into the fields but leaves the custom choice selected. The format
// itself changes only when the dialog is applied.
void TfrmIMGExportFormat::pbRestoreImageSizeClick() {
  txtImageWidth->InitValue(std::clamp(FImageSize.width(), MinImageSide, MaxImageSide));
  txtImageHeight->InitValue(std::clamp(FImageSize.height(), MinImageSide, MaxImageSide));
}

void TfrmIMGExportFormat::tbCompressionFactorChange() {
  const QString position = QString::number(tbCompressionFactor->value());
  if (lblCompressionFactor->text() != position) lblCompressionFactor->setText(position);
}

void TfrmIMGExportFormat::InternalApply() {
  auto& format = static_cast<TSIMGExportFormat&>(*FExportFormat);
  // The option set is rebuilt from nothing, so whatever it held before is dropped. With the
  // automatic size it stays empty: the ratio option is stored only beside a custom size, and the
  // stored ImageSize is left as it was.
  format.Options = {};
  if (rbCustomImageSize->isChecked()) {
    format.Options.Include(TSExportFormatOption::efoCustomImageSize);
    if (cbKeepImageSizeRatio->isChecked()) format.Options.Include(TSExportFormatOption::efoKeepImageSizeRatio);
    format.ImageSize = QSize(txtImageWidth->AsInteger(), txtImageHeight->AsInteger());
  }
  // For kinds without compression the slider rests at its minimum, which is not the user's choice.
  // Skipping it preserves the factor that the format already holds.
  if (tbCompressionFactor->isEnabled()) format.CompressionFactor = tbCompressionFactor->value();
}
