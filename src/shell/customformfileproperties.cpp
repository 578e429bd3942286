// The document properties dialog over the document's preferences, which Cancel restores.
#include "shell/customformfileproperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "formats/customformfile.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "repository/datawarehouse.h"
#include "repository/user.h"
#include "shell/permissionsframe.h"

namespace {

// Indexed by Ord of TSReportKind, so the order must follow the enumeration: the kind with ordinal
// 1 reads "Report grafico". The texts are read as Latin-1.
const char* const ReportKindCaptions[] = {"Report", "Report grafico", "Report elenco item"};

// Document texts are never markup.
QLabel* NewPropertiesLabel(QWidget* AParent) {
  auto* label = new QLabel(AParent);
  // By default a label guesses the format from its text, so a user description such as "<b>x</b>"
  // would be rendered instead of shown as typed.
  label->setTextFormat(Qt::PlainText);
  return label;
}

QString FormatPropertiesDateTime(TDateTime ADateTime) {
  const TFormatSettings& settings = UserFormatSettings();
  // The lower casing covers the whole formatted text, names of days and months included if the
  // format has them.
  return FormatPeriodDate(GetLongDateTimeFormat(settings), ADateTime, TSPeriodScale::psDay, 1, 1, settings).toLower();
}

}  // namespace

// Keeps the whole path apart from the label's text, which may be a shortened form. The size hint
// depends on the path, so the layout is told, and the text is fitted at once because a resize need
// not follow.
void TSPathLabel::SetPath(const QString& APath) {
  FPath = APath;
  updateGeometry();
  ShowPath();
}

QSize TSPathLabel::sizeHint() const {
  // Measured in the font the label shows, and rounded up as the elision measures: a path
  // that fits is never shortened by a pixel lost before the dialog was polished.
  ensurePolished();
  const QFontMetrics metrics = fontMetrics();
  const QMargins margins = contentsMargins();
  const int advance = static_cast<int>(std::ceil(QFontMetricsF(font()).horizontalAdvance(FPath)));
  // The wish for width stops at 60 average characters: with 7 pixels a character, a path of 900
  // pixels asks for 420 and one of 200.3 pixels for 201.
  const int width = std::min(advance, 60 * metrics.averageCharWidth());
  return {width + margins.left() + margins.right() + 2 * margin(), QLabel::sizeHint().height()};
}

// The label's own minimum follows its text and would keep the dialog from being narrowed; ten
// characters leave room to shrink, and the path is then shortened.
QSize TSPathLabel::minimumSizeHint() const {
  return {10 * fontMetrics().averageCharWidth(), QLabel::minimumSizeHint().height()};
}

// Fits the text again from the whole path, so widening the label brings back what narrowing had
// cut. The width hint depends on the path and not on the shown text, so this does not set off
// further layouts.
void TSPathLabel::resizeEvent(QResizeEvent* AEvent) {
  QLabel::resizeEvent(AEvent);
  ShowPath();
}

void TSPathLabel::ShowPath() {
  // Takes off the same margins that sizeHint adds, so at the hinted width the room is the
  // rounded-up advance and the path stays whole.
  const int room = contentsRect().width() - 2 * margin();
  const QString shown = QFontMetricsF(font()).horizontalAdvance(FPath) <= room
                            ? FPath
                            : fontMetrics().elidedText(FPath, Qt::ElideMiddle, room);
  setText(shown);
  // The hint appears while the path is shortened; an empty text removes the one left from a
  // narrower width.
  setToolTip(shown == FPath ? QString() : FPath);
}

// Builds both pages with empty controls; LinkCustomFormFile gives them their values and may do so
// repeatedly on the same dialog.
TfrmCustomFormFileProperties::TfrmCustomFormFileProperties(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmCustomFormFileProperties"));
  setWindowTitle(QStringLiteral("Proprietà"));
  setProperty("helpContext", 100310);
  pbApply->hide();
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  pcCustomFormFileProperties = new QTabWidget(ClientArea());
  pcCustomFormFileProperties->setObjectName(QStringLiteral("pcCustomFormFileProperties"));
  layout->addWidget(pcCustomFormFileProperties);

  auto* options = new QWidget;
  auto* optionsLayout = new QVBoxLayout(options);
  auto* gbOpenMode = new QGroupBox(QStringLiteral(" Modalità di apertura "), options);
  gbOpenMode->setObjectName(QStringLiteral("gbOpenMode"));
  auto* openModeLayout = new QFormLayout(gbOpenMode);
  // Each row gives the member to fill, the object name, the caption and the mode. The mode's
  // ordinal goes into the button's "tag", from which linking and applying translate between
  // buttons and TSOpenMode.
  const std::tuple<QRadioButton**, const char*, const char*, TSOpenMode> modes[] = {
      {&rbDesign, "rbDesign", "Imposta&zione", TSOpenMode::omDesign},
      {&rbView, "rbView", "&Visualizzazione", TSOpenMode::omView},
      {&rbPrint, "rbPrint", "S&tampa", TSOpenMode::omPrint}};
  for (const auto& [field, name, caption, mode] : modes) {
    *field = new QRadioButton(QString::fromUtf8(caption), gbOpenMode);
    (*field)->setObjectName(QString::fromLatin1(name));
    (*field)->setProperty("tag", Ord(mode));
    openModeLayout->addRow(*field);
    // The clicked signal comes from the user and not from setChecked, so filling the dialog does
    // not fire it.
    connect(*field, &QRadioButton::clicked, this, [this] { rbDesignClick(); });
  }
  cmbReportKind = new QComboBox(gbOpenMode);
  cmbReportKind->setObjectName(QStringLiteral("cmbReportKind"));
  lblReportKind = new QLabel(QStringLiteral("Tip&o:"), gbOpenMode);
  lblReportKind->setObjectName(QStringLiteral("lblReportKind"));
  // With a buddy the label's mnemonic moves the focus to the list.
  lblReportKind->setBuddy(cmbReportKind);
  openModeLayout->addRow(lblReportKind, cmbReportKind);
  optionsLayout->addWidget(gbOpenMode);
  cbForceDatawarehouseInput = new QCheckBox(QStringLiteral("Richiedi selezione data&warehouse"), options);
  cbForceDatawarehouseInput->setObjectName(QStringLiteral("cbForceDatawarehouseInput"));
  cbForceDatamartInput = new QCheckBox(QStringLiteral("Richiedi selezione &datamart"), options);
  cbForceDatamartInput->setObjectName(QStringLiteral("cbForceDatamartInput"));
  optionsLayout->addWidget(cbForceDatawarehouseInput);
  optionsLayout->addWidget(cbForceDatamartInput);
  auto* gbPermissions = new QGroupBox(QStringLiteral(" Abilitazioni "), options);
  gbPermissions->setObjectName(QStringLiteral("gbPermissions"));
  framePermissions = new TSPermissionsFrame(gbPermissions);
  (new QVBoxLayout(gbPermissions))->addWidget(framePermissions);
  optionsLayout->addWidget(gbPermissions);
  pcCustomFormFileProperties->addTab(options, QStringLiteral("Opzioni"));

  auto* information = new QWidget;
  auto* informationLayout = new QVBoxLayout(information);
  auto* gbFile = new QGroupBox(QStringLiteral(" File "), information);
  auto* fileLayout = new QFormLayout(gbFile);
  lblFilePath = new TSPathLabel(gbFile);
  // This label is not made by NewPropertiesLabel and needs the plain format set here.
  lblFilePath->setTextFormat(Qt::PlainText);
  lblFilePath->setObjectName(QStringLiteral("lblFilePath"));
  fileLayout->addRow(QStringLiteral("Percorso:"), lblFilePath);
  const std::tuple<QLabel**, const char*, const char*> fileRows[] = {
      {&lblCreationDateTime, "lblCreationDateTime", "Data creazione:"},
      {&lblCreationUser, "lblCreationUser", "Utente creazione:"},
      {&lblLastEditDateTime, "lblLastEditDateTime", "Data ultima modifica:"},
      {&lblLastEditUser, "lblLastEditUser", "Utente ultima modifica:"},
      {&lblProductRelease, "lblProductRelease", "Release:"}};
  for (const auto& [field, name, caption] : fileRows) {
    *field = NewPropertiesLabel(gbFile);
    (*field)->setObjectName(QString::fromLatin1(name));
    fileLayout->addRow(QString::fromLatin1(caption), *field);
  }
  auto* gbData = new QGroupBox(QStringLiteral(" Dati "), information);
  auto* dataLayout = new QFormLayout(gbData);
  lblDataUpdateDateTime = NewPropertiesLabel(gbData);
  lblDataUpdateDateTime->setObjectName(QStringLiteral("lblDataUpdateDateTime"));
  lblExecutionDateTime = NewPropertiesLabel(gbData);
  lblExecutionDateTime->setObjectName(QStringLiteral("lblExecutionDateTime"));
  dataLayout->addRow(QStringLiteral("Data aggiornamento:"), lblDataUpdateDateTime);
  dataLayout->addRow(QStringLiteral("Data esecuzione:"), lblExecutionDateTime);
  informationLayout->addWidget(gbFile);
  informationLayout->addWidget(gbData);
  informationLayout->addStretch();
  pcCustomFormFileProperties->addTab(information, QStringLiteral("Informazioni"));
}

// The document must outlive the dialog's run, as its address is kept for InternalApply.
int TfrmCustomFormFileProperties::Open(TSCustomFormFile& ACustomFormFile) {
  LinkCustomFormFile(ACustomFormFile);
  return ShowModal();
}

void TfrmCustomFormFileProperties::LinkCustomFormFile(TSCustomFormFile& ACustomFormFile) {
  FCustomFormFile = &ACustomFormFile;
  TSCustomFormFilePrefs& prefs = *ACustomFormFile.CustomFormFilePrefs;
  // Must come before OpenMode is corrected below, so that the backup holds the preferences as the
  // document had them.
  BackupObject(&prefs);
  prefs.OpenMode = ACustomFormFile.CheckOpenMode(prefs.OpenMode);
  const bool canSave = ACustomFormFile.HasPermission(TSPermission::peSave);
  // Designing needs the save permission as well. A user who may save but not design can choose
  // between view and print, while the design button and both check boxes are disabled.
  const bool canDesign = canSave && ACustomFormFile.CanDesign();

  cbForceDatawarehouseInput->setChecked(prefs.Options.Contains(TSCustomFormFilePrefsOption::cffpoForceDatawarehouseInput));
  cbForceDatamartInput->setChecked(prefs.Options.Contains(TSCustomFormFilePrefsOption::cffpoForceDatamartInput));
  // A disabled box still shows the stored option, and InternalApply reads it back unchanged.
  cbForceDatawarehouseInput->setEnabled(canDesign);
  cbForceDatamartInput->setEnabled(canDesign);

  // The buttons share a parent and exclude one another: unchecking the checked one has no effect
  // by itself, it gives way when another is checked.
  for (QRadioButton* button : {rbDesign, rbView, rbPrint})
    button->setChecked(button->property("tag").toInt() == Ord(prefs.OpenMode));
  rbDesign->setEnabled(canDesign);
  rbView->setEnabled(canSave);
  rbPrint->setEnabled(canSave);

  cmbReportKind->clear();
  const TSReportKinds warehouseKinds = TSDatawarehouse::GetReportKinds();
  // Offers the kinds that both the document and the warehouse know. The ordinal travels as item
  // data because positions can differ: without kind 1, kind 2 sits at index 1.
  for (const TSReportKind kind : EnumValues<TSReportKind>())
    if (ACustomFormFile.HasReportKind(kind) && warehouseKinds.Contains(kind))
      cmbReportKind->addItem(QString::fromLatin1(ReportKindCaptions[Ord(kind)]), Ord(kind));
  // A stored kind that is not offered gives index -1, an empty choice that InternalApply leaves
  // out.
  cmbReportKind->setCurrentIndex(cmbReportKind->findData(Ord(prefs.OpenModeReportKind)));
  // Called by hand since setChecked does not emit clicked, and after the print button has both its
  // check and its enabled state.
  rbDesignClick();

  // The last argument depends on being administrator or creator, not on the save or design
  // permission.
  framePermissions->Link(prefs.Permissions, {}, ACustomFormFile.IsAdministrator() || ACustomFormFile.IsCreator());
  LinkInformation();
  pcCustomFormFileProperties->setCurrentIndex(0);
}

// Clears first because the dialog may have shown another document. Without a creation date the
// path and the creation user stay blank too; the last edit is judged separately by its own date.
void TfrmCustomFormFileProperties::LinkInformation() {
  const TSCustomFormFile& file = *FCustomFormFile;
  lblFilePath->SetPath({});
  lblCreationDateTime->clear();
  lblCreationUser->clear();
  lblLastEditDateTime->clear();
  lblLastEditUser->clear();
  if (!IsNullDateTime(file.CreationDateTime)) {
    lblFilePath->SetPath(file.GetFilePath());
    lblCreationDateTime->setText(FormatPropertiesDateTime(file.CreationDateTime));
    lblCreationUser->setText(GetCaptionWithDescription(file.CreationUserCaption(), file.CreationUserDescription()));
  }
  if (!IsNullDateTime(file.LastEditDateTime)) {
    lblLastEditDateTime->setText(FormatPropertiesDateTime(file.LastEditDateTime));
    lblLastEditUser->setText(GetCaptionWithDescription(file.LastEditUserCaption(), file.LastEditUserDescription()));
  }
  lblProductRelease->setText(FormatRelease(file.ProductRelease));
  lblDataUpdateDateTime->setText(FormatPropertiesDateTime(file.GetDataUpdateDateTime()));
  const TDateTime executed = file.GetExecutionDateTime();
  lblExecutionDateTime->setText(IsNullDateTime(executed) ? QString() : FormatPropertiesDateTime(executed));
  // Sized once every value is known, so that each shows whole.
  adjustSize();
}

// Serves all three buttons. The report kind matters for print mode alone, and a print button that
// is checked but disabled, as for a user who may not save, keeps the list disabled.
void TfrmCustomFormFileProperties::rbDesignClick() {
  const bool enabled = rbPrint->isEnabled() && rbPrint->isChecked();
  EnableControl(lblReportKind, enabled);
  EnableControl(cmbReportKind, enabled);
}

// Writes the controls into the live preferences of the linked document. The options are built from
// an empty set and replace the old ones whole.
void TfrmCustomFormFileProperties::InternalApply() {
  TSCustomFormFilePrefs& prefs = *FCustomFormFile->CustomFormFilePrefs;
  TSCustomFormFilePrefsOptions options;
  if (cbForceDatawarehouseInput->isChecked()) options.Include(TSCustomFormFilePrefsOption::cffpoForceDatawarehouseInput);
  if (cbForceDatamartInput->isChecked()) options.Include(TSCustomFormFilePrefsOption::cffpoForceDatamartInput);
  prefs.Options = options;
  for (const QRadioButton* button : {rbDesign, rbView, rbPrint})
    if (button->isChecked()) prefs.OpenMode = static_cast<TSOpenMode>(button->property("tag").toInt());
  // With no current item the data would convert to 0 and silently store the first kind; the stored
  // kind is kept instead.
  if (cmbReportKind->currentIndex() >= 0)
    prefs.OpenModeReportKind = static_cast<TSReportKind>(cmbReportKind->currentData().toInt());
  framePermissions->Apply(prefs.Permissions);
}

int OpenFilePropertiesForm(TSCustomFormFile& ACustomFormFile) {
  const TSWaitScope wait(true);
  TfrmCustomFormFileProperties form;
  const int result = form.Open(ACustomFormFile);
  // Other results, such as cancelling or an OK without changes, leave the document's modified
  // state as it was.
  if (result == TSModalResult::mrOk) ACustomFormFile.SetModified(true);
  return result;
}
