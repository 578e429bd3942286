// The send-to-spreadsheet window.
#include "dialogs/toexcelform.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "dialogs/exportformatoptionsframe.h"
#include "dialogs/printprefsframes.h"
#include "export/spreadsheetopener.h"
#include "formats/formats.h"
#include "formats/userprefs.h"
#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/smalldialogs.h"
#include "query/sheet.h"
#include "query/task.h"
#include "shell/exportlaunchers.h"
#include "shell/formlaunchers.h"
#include "shell/singleforms.h"

// Collects the read settings and format options for sending a sheet to a spreadsheet application,
// and runs the send when the window closes. Link stores the sheet and resets the destination, and
// InternalApply copies the controls into fReadPrefs and fExportFormatOptions. CanCloseWith builds
// the task inputs from those two members, not from the controls, so InternalApply has to run
// before it. A send that fails keeps the window open.
TfrmToExcel::TfrmToExcel(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmToExcel"));
  setWindowTitle(QStringLiteral("Invia all'applicazione per fogli di calcolo"));
  setProperty("helpContext", 5400);
  pbApply->hide();
  // Ok sends: it always counts as done, whatever the settings.
  SetOkButtonModalResult(TSModalResult::mrOk);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);

  gbObject = new QGroupBox(QStringLiteral(" Oggetto "), ClientArea());
  frameReadPrefs = new TSReadPrefsFrame(gbObject);
  (new QVBoxLayout(gbObject))->addWidget(frameReadPrefs);
  layout->addWidget(gbObject);

  gbDestination = new QGroupBox(QStringLiteral(" Destinazione "), ClientArea());
  gbDestination->setObjectName(QStringLiteral("gbDestination"));
  auto* destination = new QGridLayout(gbDestination);
  // The button is taken by reference to its pointer, so the call fills in the member field itself.
  const auto radio = [this](QRadioButton*& AButton, const char* AName, const QString& ACaption) {
    AButton = new QRadioButton(ACaption, gbDestination);
    AButton->setObjectName(QString::fromLatin1(AName));
    // Connected to clicked rather than toggled: the setChecked below runs before cmbNames and
    // lblName exist, and toggled would call UpdateEnableStates with null controls.
    connect(AButton, &QRadioButton::clicked, this, [this] { UpdateEnableStates(); });
  };
  radio(rbCreateNewWorkSheet, "rbCreateNewWorkSheet", QStringLiteral("&Nuovo foglio"));
  radio(rbSelection, "rbSelection", QStringLiteral("Se&lezione"));
  radio(rbName, "rbName", QStringLiteral("&Riferimento"));
  rbCreateNewWorkSheet->setChecked(true);
  cmbNames = new QComboBox(gbDestination);
  cmbNames->setObjectName(QStringLiteral("cmbNames"));
  cmbNames->setMaxVisibleItems(20);
  lblName = new QLabel(QStringLiteral("N&ome:"), gbDestination);
  lblName->setBuddy(cmbNames);
  destination->addWidget(rbCreateNewWorkSheet, 0, 0, 1, 2);
  destination->addWidget(rbSelection, 1, 0, 1, 2);
  destination->addWidget(rbName, 2, 0, 1, 2);
  destination->addWidget(lblName, 3, 0);
  destination->addWidget(cmbNames, 3, 1);
  layout->addWidget(gbDestination);
  // The workbook is always a new one that the desktop opens.
  gbDestination->hide();

  gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), ClientArea());
  auto* options = new QVBoxLayout(gbOptions);
  frameExportFormatOptions = new TSExportFormatOptionsFrame(gbOptions);
  frameExportFormatOptions->HideHTMLOptions();
  options->addWidget(frameExportFormatOptions);
  pbAsFavorite = new QPushButton(QStringLiteral("Pre&ferenze..."), gbOptions);
  pbAsFavorite->setObjectName(QStringLiteral("pbAsFavorite"));
  options->addWidget(pbAsFavorite, 0, Qt::AlignRight);
  layout->addWidget(gbOptions);

  cbActivateExcel = new QCheckBox(QStringLiteral("&Attiva Excel dopo l'invio"), ClientArea());
  cbActivateExcel->setObjectName(QStringLiteral("cbActivateExcel"));
  cbActivateExcel->setChecked(true);
  cbActivateExcel->hide();
  layout->addWidget(cbActivateExcel);

  // Created before the frame is linked to it, and kept for the window's lifetime, because
  // CanCloseWith later lends it to the task.
  fReadPrefs = std::make_unique<TSReadPrefs>();
  fReadPrefs->Mode = TSReadMode::rmAllLevels;
  frameReadPrefs->Link(*fReadPrefs);
  // Starts from the user's preferred options; without user preferences the member keeps its
  // default value. This happens once per window, so later changes to the preferences do not reach
  // a window that already exists.
  if (const TSUserPrefs* prefs = UserPrefs()) fExportFormatOptions = prefs->ToExcelFormat.Options;
  frameExportFormatOptions->Link(fExportFormatOptions);
  connect(pbAsFavorite, &QPushButton::clicked, this, [this] { pbAsFavoriteClick(); });
}

// Defined here and not in the header, where TSReadPrefs is only declared: unique_ptr needs the
// complete type to delete it.
TfrmToExcel::~TfrmToExcel() = default;

int TfrmToExcel::Open(TSSheet& ASheet) {
  Link(ASheet);
  return ShowModal();
}

// Only the address is kept, so the sheet must stay alive until the window has finished sending.
void TfrmToExcel::Link(TSSheet& ASheet) {
  FSheet = &ASheet;
  UpdateNames();
}

void TfrmToExcel::UpdateNames() {
  // No workbook is open under the program's control: no names, a new workbook.
  cmbNames->clear();
  // Set silently, so that the reset does not count as an edit by the user.
  SetCheckedSilent(rbCreateNewWorkSheet, true);
  UpdateEnableStates();
}

// Disables the selection and reference choices whatever is checked, which leaves the new worksheet
// as the sole destination. This agrees with IsNewWorkSheet being fixed to true in CanCloseWith.
void TfrmToExcel::UpdateEnableStates() {
  rbSelection->setEnabled(false);
  rbName->setEnabled(false);
  EnableControls({lblName, cmbNames}, false);
}

// Exchanges the format options with the user's preferences in either direction, depending on how
// the small form closed. Without user preferences it does nothing.
void TfrmToExcel::pbAsFavoriteClick() {
  TSUserPrefs* prefs = UserPrefs();
  if (!prefs) return;
  switch (OpenAsFavoriteForm()) {
    case TSModalResult::mrOk:
      // Saves the options now shown as the preferred ones; the window's own copy is not touched.
      frameExportFormatOptions->Apply(prefs->ToExcelFormat.Options);
      break;
    case TSModalResult::mrRetry:
      // Loads the preferred options into the controls. InternalApply must follow, as the send
      // reads fExportFormatOptions and would otherwise still use the earlier options.
      frameExportFormatOptions->Link(prefs->ToExcelFormat.Options);
      InternalApply();
      break;
    default:
      break;
  }
}

void TfrmToExcel::InternalApply() {
  frameExportFormatOptions->Apply(fExportFormatOptions);
  frameReadPrefs->Apply(*fReadPrefs);
}

// Does the sending as part of the closing check, so the result of the task decides whether the
// window may close. Without a linked sheet it refuses at once.
bool TfrmToExcel::CanCloseWith(int AModalResult) {
  Q_UNUSED(AModalResult);
  if (!FSheet) return false;
  // Lives until the method returns, so the wait state covers the whole task.
  const TSWaitScope wait(true);
  TSTaskInputs inputs;
  inputs.ActivateExcel = true;
  inputs.ExportFormatOptions = fExportFormatOptions;
  // Rows and columns count from 1 and both ends are included: columns 1 to 16384 and rows 1 to
  // 1048576, so the last index equals the maximum count.
  inputs.FirstExcelColIndex = 1;
  inputs.FirstExcelRowIndex = 1;
  inputs.LastExcelColIndex = SpreadsheetMaxColCount;
  inputs.LastExcelRowIndex = SpreadsheetMaxRowCount;
  inputs.IsNewWorkSheet = true;
  inputs.MaxExcelColCount = SpreadsheetMaxColCount;
  inputs.MaxExcelRowCount = SpreadsheetMaxRowCount;
  // Lent as a raw pointer; the window keeps ownership.
  inputs.ReadPrefs = fReadPrefs.get();
  inputs.Sheet = FSheet;
  return OpenTask(TSTaskKind::tkSendToExcel, inputs) == TSModalResult::mrOk;
}

void InstallToExcelForm() {
  SetSendToSpreadsheetLauncher([](TSCustomFormFile* AFile, TSSheet& ASheet) {
    Q_UNUSED(AFile);
    // Without an application to open the workbook the user is told before filling in the
    // window, not after.
    if (!SpreadsheetOpener().IsInstalled()) {
      ShowEventMessage(9861, {}, false);
      return ModalResultCancel;
    }
    // One window is shared by all calls, which is how its settings survive between sends. QPointer
    // turns null if the window is destroyed, and the next call then creates a new one.
    static QPointer<TfrmToExcel> form;
    return CreateFormIfNil(form)->Open(ASheet);
  });
}
