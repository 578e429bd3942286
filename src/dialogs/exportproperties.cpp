// The export properties dialog.
#include "dialogs/exportproperties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "charts/teechart.h"
#include "dialogs/exportformatforms.h"
#include "export/exportfile.h"
#include "formats/customformfile.h"
#include "formats/exportprefs.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "foundation/paths.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "platform/mimeapps.h"
#include "printing/report.h"
#include "query/responsesheet.h"
#include "query/sheet.h"
#include "query/sheetservices.h"
#include "query/task.h"
#include "repository/filelocation.h"
#include "shell/exportlaunchers.h"
#include "shell/filelocationframe.h"
#include "shell/formlaunchers.h"
#include "shell/printpreview.h"

#include <unistd.h>

namespace {

// Lets the user choose what to export from a sheet (the sheet itself, its chart or a report), in
// which file kind and where, then runs the export. Link loads the sheet's export settings into the
// controls, and most choices are written straight back to those settings as they are made;
// compression, password and file location wait for InternalApply. CheckData tests the target and
// the password, and Export runs the export task and opens the result if asked. The modes, file
// kinds and report kinds offered depend on the sheet, the chart and the list report given to Link,
// which must therefore run before anything else.
QString ReportKindCaption(TSReportKind AKind) {
  switch (AKind) {
    case TSReportKind::rkResponseSheet: return QStringLiteral("Report");
    case TSReportKind::rkChart: return QStringLiteral("Report grafico");
    case TSReportKind::rkListSheet: return QStringLiteral("Report elenco item");
  }
  return {};
}

// Without user preferences the option counts as off, so the boxes it feeds start unticked.
bool GUIOption(TSGUIPrefsOption AOption) {
  const TSUserPrefs* prefs = UserPrefs();
  return prefs && prefs->GUIPrefs.Options.Contains(AOption);
}

// Any answer but mrYes counts as a refusal, so nothing is replaced without an explicit yes.
bool IsYes(int AAnswer) { return AAnswer == TSModalResult::mrYes; }

// Whether this process may remove and add entries in the folder. A folder of its own user
// by its owner's write and search bits, which read-only marks and which root's access would
// ignore; another user's by what the system grants this process.
bool CanChangeFolderEntries(const QString& APath) {
  const QFileInfo info(APath);
  // A path that is missing or names a plain file fails here, before its permissions are looked at.
  if (!info.isDir()) return false;
  if (info.ownerId() == ::geteuid())
    return info.permissions().testFlags(QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Both rights are needed: write to change the folder's entries, search to reach them.
  return ::access(QFile::encodeName(APath).constData(), W_OK | X_OK) == 0;
}

}  // namespace

TfrmExportProperties::TfrmExportProperties(QWidget* AParent) : TfrmExportForm(AParent) {
  setObjectName(QStringLiteral("frmExportProperties"));
  setWindowTitle(QStringLiteral("Esporta"));
  setProperty("helpContext", 5500);
  auto* layout = new QHBoxLayout(pnlSettings);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* gbFormat = new QGroupBox(QStringLiteral(" Formato "), pnlSettings);
  gbFormat->setObjectName(QStringLiteral("gbFormat"));
  auto* format = new QGridLayout(gbFormat);
  cmbExportKind = new QComboBox(gbFormat);
  cmbExportKind->setObjectName(QStringLiteral("cmbExportKind"));
  // The list changes with the mode after the dialog shows: it is made wide enough for every kind.
  for (TSExportKind kind : EnumValues<TSExportKind>()) cmbExportKind->addItem(ExportKindCaption(kind));
  cmbExportKind->setMinimumWidth(cmbExportKind->sizeHint().width());
  // The items served only to measure the width; FillExportKinds puts in the real ones for the
  // mode. Nothing is connected to the list yet, so filling and clearing it here reaches no
  // handler.
  cmbExportKind->clear();
  lblExportKind = new QLabel(QStringLiteral("&Tipo file:"), gbFormat);
  lblExportKind->setBuddy(cmbExportKind);
  pbExportPrefs = new QPushButton(QStringLiteral("I&mposta..."), gbFormat);
  pbExportPrefs->setObjectName(QStringLiteral("pbExportPrefs"));
  cbCompressed = new QCheckBox(QStringLiteral("Com&presso"), gbFormat);
  cbCompressed->setObjectName(QStringLiteral("cbCompressed"));
  cbPassword = new QCheckBox(QStringLiteral("Imposta pass&word:"), gbFormat);
  cbPassword->setObjectName(QStringLiteral("cbPassword"));
  txtPassword = new TSButtonEdit(gbFormat);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  format->addWidget(lblExportKind, 0, 0);
  format->addWidget(cmbExportKind, 0, 1);
  format->addWidget(pbExportPrefs, 0, 2);
  format->addWidget(cbCompressed, 1, 0, 1, 3);
  format->addWidget(cbPassword, 2, 0);
  format->addWidget(txtPassword, 2, 1, 1, 2);
  layout->addWidget(gbFormat, 1);

  auto* gbObject = new QGroupBox(QStringLiteral(" Oggetto "), pnlSettings);
  gbObject->setObjectName(QStringLiteral("gbObject"));
  auto* object = new QGridLayout(gbObject);
  // Creates a radio button and stores its export mode in the "tag" property, which Link, ShowMode
  // and rbSheetClick read back. For example "rbReport" loses its "rb", becomes "emReport" and is
  // tagged with that mode's ordinal; a name matching no mode would be tagged as emSheet.
  const auto radio = [gbObject](QRadioButton*& AButton, const char* AName, const QString& ACaption) {
    AButton = new QRadioButton(ACaption, gbObject);
    AButton->setObjectName(QString::fromLatin1(AName));
    // The mode whose name is "em" and the button's name less its "rb".
    AButton->setProperty("tag", Ord(EnumFromName<TSExportMode>(QStringLiteral("em") + AButton->objectName().mid(2))
                                        .value_or(TSExportMode::emSheet)));
  };
  radio(rbSheet, "rbSheet", QStringLiteral("&Foglio"));
  radio(rbChart, "rbChart", QStringLiteral("&Grafico"));
  radio(rbReport, "rbReport", QStringLiteral("&Stampa"));
  cmbReportKind = new QComboBox(gbObject);
  cmbReportKind->setObjectName(QStringLiteral("cmbReportKind"));
  lblReportKind = new QLabel(QStringLiteral("Tip&o:"), gbObject);
  lblReportKind->setBuddy(cmbReportKind);
  pbReportProperties = new QPushButton(QStringLiteral("&Imposta..."), gbObject);
  pbReportProperties->setObjectName(QStringLiteral("pbReportProperties"));
  object->addWidget(rbSheet, 0, 0, 1, 3);
  object->addWidget(rbChart, 1, 0, 1, 3);
  object->addWidget(rbReport, 2, 0, 1, 3);
  object->addWidget(lblReportKind, 3, 0);
  object->addWidget(cmbReportKind, 3, 1);
  object->addWidget(pbReportProperties, 3, 2);
  layout->addWidget(gbObject, 1);

  connect(cmbExportKind, &QComboBox::currentIndexChanged, this, [this] { cmbExportKindChange(); });
  connect(cmbReportKind, &QComboBox::currentIndexChanged, this, [this] { cmbReportKindChange(); });
  // The three buttons share one handler, which gets the button clicked and reads the mode from its
  // tag. The clicked signal comes from the user's action and not from setChecked, so showing a
  // stored mode does not run it.
  for (QRadioButton* button : {rbSheet, rbChart, rbReport})
    connect(button, &QRadioButton::clicked, this, [this, button] { rbSheetClick(button); });
  connect(cbCompressed, &QCheckBox::clicked, this, [this] { cbCompressedClick(); });
  connect(cbPassword, &QCheckBox::clicked, this, [this] { cbPasswordClick(); });
  connect(pbExportPrefs, &QPushButton::clicked, this, [this] { pbExportPrefsClick(); });
  connect(pbReportProperties, &QPushButton::clicked, this, [this] { pbReportPropertiesClick(); });
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
}

// Returns the sheet's own settings object, not a copy, so changes made through it take effect at
// once. It dereferences FSheet, which Link sets.
TSExportPrefs& TfrmExportProperties::Prefs() const { return FSheet->AcquireExportPrefs(true); }

int TfrmExportProperties::Open(TSCustomFormFile* ACustomFormFile, TSSheet& ASheet, TSTeeChart* ATeeChart,
                               TSReport* AListSheetReport) {
  Link(ACustomFormFile, ASheet, ATeeChart, AListSheetReport);
  return ShowModal();
}

// Keeps plain pointers to all four arguments, so they must outlive the dialog. The chart and the
// list report may be null, which removes the choices that depend on them.
void TfrmExportProperties::Link(TSCustomFormFile* ACustomFormFile, TSSheet& ASheet, TSTeeChart* ATeeChart,
                                TSReport* AListSheetReport) {
  FCustomFormFile = ACustomFormFile;
  FSheet = &ASheet;
  FTeeChart = ATeeChart;
  FListSheetReport = AListSheetReport;
  // The backup has to come first: ShowMode and SelectExportKind below already write to the
  // settings when a stored choice is not available.
  BackupObjects({ASheet.ExportFileLocation.get(), &Prefs()});
  TSUserPrefs* user = UserPrefs();
  // Points into the user's preferences at the saved settings for this type of sheet, and stays
  // null when there are no preferences. The casts give both branches the same pointer type.
  FUserExportPrefs = !user ? nullptr
                     : ASheet.Kind() == TSSheetKind::shkResponse
                         ? static_cast<TSExportPrefs*>(&user->ResponseSheetExportPrefs)
                         : static_cast<TSExportPrefs*>(&user->ListSheetExportPrefs);
  // Exporting the sheet is always possible, which is what lets ShowMode fall back on this mode.
  FExportModes = {TSExportMode::emSheet};
  // A list sheet's report is its filter dialog's: without that dialog there is none to write.
  if (ASheet.Kind() == TSSheetKind::shkResponse || AListSheetReport) FExportModes.Include(TSExportMode::emReport);
  // The sets of file kinds are indexed by the mode's ordinal, and FillExportKinds looks them up
  // the same way.
  FExportKinds[Ord(TSExportMode::emSheet)] = {TSExportKind::ekXLS, TSExportKind::ekHTM, TSExportKind::ekCSV};
  FExportKinds[Ord(TSExportMode::emReport)] = {TSExportKind::ekPDF};
  // With no chart the mode is left out, so its button is disabled below and ShowMode will not
  // settle on it.
  if (ATeeChart) {
    FExportModes.Include(TSExportMode::emChart);
    FExportKinds[Ord(TSExportMode::emChart)] = {TSExportKind::ekPNG, TSExportKind::ekJPG, TSExportKind::ekEMF,
                                                TSExportKind::ekBMP};
  }
  frameFileLocation->Link(ACustomFormFile, &ASheet, ASheet.ExportFileLocation.get());
  // This must come before ShowMode, which takes a disabled button to mean that its mode is not
  // available.
  for (QRadioButton* button : {rbSheet, rbChart, rbReport})
    button->setEnabled(FExportModes.Contains(static_cast<TSExportMode>(button->property("tag").toInt())));
  FExportModeReportKinds = ASheet.GetReportKinds();
  // Adding the first item to an empty combo box selects it and signals a change. The flag makes
  // cmbReportKindChange ignore that, or the stored report kind would be overwritten before
  // ShowMode reads it.
  FFilling = true;
  cmbReportKind->clear();
  for (TSReportKind kind : {TSReportKind::rkResponseSheet, TSReportKind::rkChart, TSReportKind::rkListSheet})
    if (FExportModeReportKinds.Contains(kind)) cmbReportKind->addItem(ReportKindCaption(kind), Ord(kind));
  FFilling = false;
  // The order matters: ShowMode may correct the export mode, FillExportKinds lists the kinds of
  // that mode, and SelectExportKind then looks for the stored kind in that list.
  ShowMode();
  FillExportKinds();
  SelectExportKind();
  UpdateEnableStates();
  SetCheckedSilent(cbOpenFile, GUIOption(TSGUIPrefsOption::gpoOpenExportFileAfterCreation));
  SetCheckedSilent(cbOpenFolder, GUIOption(TSGUIPrefsOption::gpoOpenExportFolderAfterCreation));
}

// Shows the mode, report kind, compression and password held in the settings, and corrects a mode
// or report kind that cannot be offered here. The file kinds are left to FillExportKinds and
// SelectExportKind.
void TfrmExportProperties::ShowMode() {
  TSExportPrefs& prefs = Prefs();
  QRadioButton* shown = nullptr;
  for (QRadioButton* button : {rbSheet, rbChart, rbReport})
    if (button->property("tag").toInt() == Ord(prefs.ExportMode)) shown = button;
  // Settings saved with chart mode and opened with no chart find rbChart disabled; the sheet is
  // then selected and stored as the mode, so that settings and buttons agree.
  if (!shown || !shown->isEnabled()) {
    shown = rbSheet;
    prefs.ExportMode = TSExportMode::emSheet;
  }
  SetCheckedSilent(shown, true);
  FFilling = true;
  const int reportIndex = cmbReportKind->findData(Ord(prefs.ExportModeReportKind));
  // A report kind not in the list gives way to the first one. With an empty list the index stays
  // at -1, hence the test before the selection is stored.
  cmbReportKind->setCurrentIndex(reportIndex >= 0 ? reportIndex : 0);
  FFilling = false;
  // Written back by hand because the change handler was held off by FFilling; otherwise the
  // settings could keep a kind the list does not show.
  if (cmbReportKind->currentIndex() >= 0)
    prefs.ExportModeReportKind = static_cast<TSReportKind>(cmbReportKind->currentData().toInt());
  SetCheckedSilent(cbCompressed, prefs.Options.Contains(TSExportPrefsOption::epoCompressed));
  // The password lives only in memory: a query opened again knows none, and its box is
  // not left ticked and empty for Ok to refuse.
  SetCheckedSilent(cbPassword, prefs.Options.Contains(TSExportPrefsOption::epoCompressed) &&
                                   prefs.Options.Contains(TSExportPrefsOption::epoPassword) &&
                                   !prefs.Password.isEmpty());
  txtPassword->setText(prefs.Password);
  // The boxes were set without their click handlers running, so the dependent controls are brought
  // into line here.
  UpdateEnableStates();
}

void TfrmExportProperties::FillExportKinds() {
  const TSSet<TSExportKind>& offered = FExportKinds[Ord(Prefs().ExportMode)];
  // Guards the stored file kind while the list is rebuilt: with ekCSV stored, the automatic
  // selection of the first item added would otherwise replace it through cmbExportKindChange.
  FFilling = true;
  cmbExportKind->clear();
  // The items follow the order of the enumeration, and each carries its ordinal as data, so
  // lookups rely on neither caption nor position.
  for (TSExportKind kind : EnumValues<TSExportKind>())
    if (offered.Contains(kind)) cmbExportKind->addItem(ExportKindCaption(kind), Ord(kind));
  FFilling = false;
}

// Selects the file kind remembered for the current mode, or the first one offered if it is not in
// the list, and stores what was selected. The list must already have been filled for that mode.
void TfrmExportProperties::SelectExportKind() {
  TSExportPrefs& prefs = Prefs();
  FFilling = true;
  const int index = cmbExportKind->findData(Ord(prefs.GetExportKind(prefs.ExportMode)));
  cmbExportKind->setCurrentIndex(index >= 0 ? index : 0);
  FFilling = false;
  if (cmbExportKind->currentIndex() >= 0)
    prefs.SetExportKind(prefs.ExportMode, static_cast<TSExportKind>(cmbExportKind->currentData().toInt()));
}

// Derives the enabled controls from the boxes and buttons alone. The password field needs both
// boxes ticked, and CheckData relies on that state to decide whether a password has to be checked.
void TfrmExportProperties::UpdateEnableStates() {
  EnableControl(cbPassword, cbCompressed->isChecked());
  EnableControl(txtPassword, cbCompressed->isChecked() && cbPassword->isChecked());
  const bool report = rbReport->isChecked();
  for (QWidget* control : std::initializer_list<QWidget*>{lblReportKind, cmbReportKind, pbReportProperties})
    EnableControl(control, report);
}

void TfrmExportProperties::rbSheetClick(QRadioButton* ASender) {
  // The mode is stored first because both calls that follow read it from the settings. Each mode
  // has its own file kind there, so going back to a mode brings back the kind last chosen for it.
  Prefs().ExportMode = static_cast<TSExportMode>(ASender->property("tag").toInt());
  FillExportKinds();
  SelectExportKind();
  UpdateEnableStates();
}

void TfrmExportProperties::cmbExportKindChange() {
  // Ignores changes caused by filling the list, and the index of -1 that an empty list reports.
  if (FFilling || cmbExportKind->currentIndex() < 0) return;
  TSExportPrefs& prefs = Prefs();
  prefs.SetExportKind(prefs.ExportMode, static_cast<TSExportKind>(cmbExportKind->currentData().toInt()));
}

void TfrmExportProperties::cmbReportKindChange() {
  if (FFilling || cmbReportKind->currentIndex() < 0) return;
  Prefs().ExportModeReportKind = static_cast<TSReportKind>(cmbReportKind->currentData().toInt());
}

void TfrmExportProperties::cbCompressedClick() { UpdateEnableStates(); }

void TfrmExportProperties::cbPasswordClick() {
  // The field is enabled before the focus test, so that it can take the focus as soon as the box
  // is ticked.
  UpdateEnableStates();
  if (CanFocus(txtPassword)) txtPassword->setFocus();
}

void TfrmExportProperties::pbExportPrefsClick() {
  const TSWaitScope wait(true);
  TSExportPrefs& prefs = Prefs();
  const TSExportKind kind = prefs.GetExportKind(prefs.ExportMode);
  // The format of the kind in the sheet's settings and in the user's saved ones.
  const auto open = [this, &prefs, kind]<class TForm, class TFormat>(TFormat TSExportPrefs::*AFormat) {
    TForm form(this);
    form.Open(&(prefs.*AFormat), FUserExportPrefs ? &(FUserExportPrefs->*AFormat) : nullptr, kind);
  };
  switch (kind) {
    case TSExportKind::ekXLS: open.operator()<TfrmXLSExportFormat>(&TSExportPrefs::XLSExportFormat); break;
    case TSExportKind::ekHTM: open.operator()<TfrmHTMExportFormat>(&TSExportPrefs::HTMExportFormat); break;
    case TSExportKind::ekPDF: open.operator()<TfrmPDFExportFormat>(&TSExportPrefs::PDFExportFormat); break;
    case TSExportKind::ekCSV: open.operator()<TfrmCSVExportFormat>(&TSExportPrefs::CSVExportFormat); break;
    // The four picture kinds share one format object and one dialog; the kind passed along tells
    // them apart. With no chart the rectangle is empty, which gives an automatic size of 0 by 0.
    case TSExportKind::ekPNG:
    case TSExportKind::ekJPG:
    case TSExportKind::ekEMF:
    case TSExportKind::ekBMP: {
      // The automatic size of a picture is the chart's as the window shows it.
      TfrmIMGExportFormat form(this);
      form.Open(&prefs.IMGExportFormat, FUserExportPrefs ? &FUserExportPrefs->IMGExportFormat : nullptr, kind,
                FTeeChart ? FTeeChart->CanvasRect : QRect());
      break;
    }
  }
}

// Finds the report that the current choices stand for. Null means there is none: either the file
// kind is not PDF, as in sheet and chart mode, or no report is available for this sheet.
TSReport* TfrmExportProperties::ReportToExport() const {
  const TSExportPrefs& prefs = Prefs();
  if (prefs.GetExportKind(prefs.ExportMode) != TSExportKind::ekPDF) return nullptr;
  // A list sheet's report is the one its filter dialog prints and sets up.
  if (FSheet->Kind() != TSSheetKind::shkResponse)
    return prefs.ExportModeReportKind == TSReportKind::rkListSheet ? FListSheetReport : nullptr;
  // A response sheet's reports come from the report services, so both the sheet's actual type and
  // the services are checked before use.
  auto* sheet = dynamic_cast<TSResponseSheet*>(FSheet);
  TSSheetReportServices* services = SheetReportServices();
  if (!sheet || !services) return nullptr;
  switch (prefs.ExportModeReportKind) {
    case TSReportKind::rkChart: return services->AcquireChartReport(*sheet);
    // A response sheet has no list report of its own here, so that kind also yields its sheet
    // report.
    case TSReportKind::rkResponseSheet:
    case TSReportKind::rkListSheet: return services->AcquireSheetReport(*sheet);
  }
  return nullptr;
}

void TfrmExportProperties::pbReportPropertiesClick() {
  TSReport* report = ReportToExport();
  if (!report) return;
  // Backed up before the properties form can change it, since the report is not among the objects
  // Link backs up.
  BackupObject(report);
  if (TSPrintPreviewShell* shell = PrintPreviewShell())
    shell->OpenReportPropertiesForm(FCustomFormFile, report);
  else
    ShowEventMessage(WindowNotInBuildEventId, {ReportKindCaption(Prefs().ExportModeReportKind)}, false);
}

// Copies whole settings one way or the other: mrOk saves the sheet's as the user's favourite,
// mrRetry brings the favourite into the sheet. Any other answer changes nothing.
void TfrmExportProperties::pbAsFavoriteClick() {
  if (!FUserExportPrefs) return;
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk:
      FUserExportPrefs->Assign(&Prefs());
      break;
    case TSModalResult::mrRetry: {
      const TSExportMode mode = FUserExportPrefs->ExportMode;
      // Tested before the copy, so a refused favourite leaves the sheet's settings as they were. A
      // favourite in chart mode, for instance, is refused when there is no chart.
      if (!FExportModes.Contains(mode) ||
          (mode == TSExportMode::emReport && !FExportModeReportKinds.Contains(FUserExportPrefs->ExportModeReportKind))) {
        ShowEventMessage(9995, {}, false);
        return;
      }
      Prefs().Assign(FUserExportPrefs);
      // The mode is already known to be available, so the kinds can be listed before ShowMode
      // selects its button.
      FillExportKinds();
      SelectExportKind();
      ShowMode();
      break;
    }
    default:
      break;
  }
}

// Works out the path to be written, keeps it in FTargetPath, and asks before replacing anything
// there. False stops the export.
bool TfrmExportProperties::CheckTarget() {
  const TSExportPrefs& prefs = Prefs();
  const TSExportKind kind = prefs.GetExportKind(prefs.ExportMode);
  // Read from the box because the settings learn of the compression only in InternalApply.
  const bool zipped = cbCompressed->isChecked();
  FTargetPath = GetExportFilePath(frameFileLocation->FolderPath(), frameFileLocation->FileName(), kind, prefs,
                                  zipped, true);
  // Nothing is deleted here: the writer replaces the old file, or the site's folder, only
  // once the new one is complete, so a failed or cancelled export keeps what was there.
  if (zipped || kind != TSExportKind::ekHTM) {
    if (!QFileInfo::exists(FTargetPath)) return true;
    // A target that cannot be replaced is said before asking whether to replace it.
    return CheckExportTarget(FTargetPath) && IsYes(ShowEventMessage(7115, {FTargetPath}, false));
  }
  // An uncompressed web export is a folder named after the file without its last suffix:
  // "/home/u/vendite.nord.htm" becomes "/home/u/vendite.nord".
  const QFileInfo file(FTargetPath);
  FTargetPath = CombinePath(file.path(), file.completeBaseName());
  const QFileInfo folder(FTargetPath);
  // A plain file of that name counts as existing too; it gets past the question but then fails the
  // folder test below with message 9114.
  if (!folder.exists()) return true;
  if (!IsYes(ShowEventMessage(7117, {FTargetPath}, false))) return false;
  // The site's folder goes as a whole: its files are removed and it is renamed in its parent.
  if (!CanChangeFolderEntries(FTargetPath) || !CanChangeFolderEntries(folder.absolutePath())) {
    ShowEventMessage(9114, {FTargetPath}, false);
    return false;
  }
  return true;
}

bool TfrmExportProperties::CheckData() {
  // The tests stop at the first failure, so the base form's own checks come before the question
  // about replacing the target.
  if (!TfrmExportForm::CheckData() || !CheckTarget()) return false;
  // A disabled field means that no password is wanted, and whatever text it holds is not checked.
  if (txtPassword->isEnabled() && !CheckControlText(txtPassword, TSCheckFlag::Required | TSCheckFlag::MinLength8))
    return false;
  return true;
}

void TfrmExportProperties::InternalApply() {
  TSExportPrefs& prefs = Prefs();
  // Starts from a clean state, so an option or password from an earlier export cannot survive an
  // unticked box. With the password ticked but compression off, neither option is set and the
  // password stays empty.
  prefs.Options.Exclude(TSExportPrefsOption::epoCompressed);
  prefs.Options.Exclude(TSExportPrefsOption::epoPassword);
  prefs.Password.clear();
  if (cbCompressed->isChecked()) {
    prefs.Options.Include(TSExportPrefsOption::epoCompressed);
    if (cbPassword->isChecked()) {
      prefs.Options.Include(TSExportPrefsOption::epoPassword);
      prefs.Password = txtPassword->text();
    }
  }
  frameFileLocation->Apply(*FSheet->ExportFileLocation);
}

// Hands the choices to the export task, then opens the file and its folder as ticked. Returns
// false when the task ends with anything but mrOk, and in that case nothing is opened or
// remembered.
bool TfrmExportProperties::Export() {
  TSTaskInputs inputs;
  inputs.CustomFormFile = FCustomFormFile;
  inputs.ExportFileName = frameFileLocation->FileName();
  inputs.ExportFolderPath = frameFileLocation->FolderPath();
  inputs.Report = ReportToExport();
  inputs.Sheet = FSheet;
  inputs.TeeChart = FTeeChart;
  if (OpenTask(TSTaskKind::tkExport, inputs) != TSModalResult::mrOk) return false;
  // Read only after the task has ended. An empty path skips both openings, but the export still
  // counts as done.
  const QString written = Prefs().OpenFilePath;
  if (cbOpenFile->isChecked() && !written.isEmpty()) {
    // The desktop's opener reports a kind no application opens only on its error stream:
    // the user is told here, and the file stays written.
    if (HasApplicationForFile(written))
      OpenExternalLink(written);
    else
      ShowEventMessage(9923, {written}, false);
  }
  if (cbOpenFolder->isChecked() && !written.isEmpty()) {
    const QFileInfo info(written);
    ShowFileInExplorer(info.absolutePath(), info.fileName());
  }
  // The two boxes are remembered in the user's preferences only after a successful export, and
  // Link reads them back the next time.
  if (TSUserPrefs* prefs = UserPrefs()) {
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoOpenExportFileAfterCreation, cbOpenFile->isChecked());
    prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoOpenExportFolderAfterCreation, cbOpenFolder->isChecked());
  }
  return true;
}

void InstallExportPropertiesForm() {
  // Registers the function through which other code opens this dialog. The form lives only for the
  // call, and the file, which may be null, is marked as modified only when the dialog ends with
  // mrOk.
  SetExportPropertiesLauncher([](TSCustomFormFile* AFile, TSSheet& ASheet, TSTeeChart* ATeeChart, TSReport* AReport) {
    TfrmExportProperties form;
    const int result = form.Open(AFile, ASheet, ATeeChart, AReport);
    if (result == TSModalResult::mrOk && AFile) AFile->SetModified(true);
    return result;
  });
}
