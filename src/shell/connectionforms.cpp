// The connection dialog and the connection list.
#include "shell/connectionforms.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

#include "formats/optionprefs.h"
#include "formats/userprefs.h"
#include "foundation/identity.h"
#include "foundation/list.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/resources.h"
#include "repository/datawarehouse.h"
#include "repository/productfile.h"
#include "repository/repository.h"
#include "repository/tcpclient.h"
#include "shell/application.h"
#include "shell/filedialogs.h"
#include "shell/login.h"

namespace {

// Limit for both the connect and the read of the trial connection made by pbTestClick.
constexpr int ConnectionTestTimeOut = 5000;
// Port proposed by pbNewClick for a new connection; it lies inside the 1 to 65535 range of
// txtIPPort, so the dialog shows it unchanged.
constexpr int NewConnectionPort = 55555;
// The picture of a connection in the program's image list.
constexpr int ConnectionImageIndex = 11;
// Appended straight after the base name typed by the user, both in TargetFilePath and in
// InternalApply; the two must use the same extension, or CheckData would look for another file
// than the one saved.
const QString ConnectionExt = TSProduct::GetProductFileExt(TSProductFileKind::pfkConnection, true);

// Holds the import routine in a function-local static, built at the first call, so
// SetConnectionImport may run at any point of the start-up. It stays empty until set, which is why
// pbImportClick tests it before calling.
TSConnectionImport& ConnectionImport() {
  static TSConnectionImport import;
  return import;
}

// The data warehouse's configuration file, the file that makes a folder a home.
QString ConfigurationFileName() {
  return QStringLiteral("Datawarehouse") + TSProduct::GetProductFileExt(TSProductFileKind::pfkConfiguration, true);
}

// The reverse of HomeOfFile: home folder to configuration file. cleanPath drops a trailing
// separator, so exactly one slash is put back before the file name. With a home of D:/Dw and a
// system folder written /System/, the result is D:/Dw/System/ followed by the configuration file's
// name.
QString ConfigurationFilePath(const QString& AHomePath) {
  return QDir::cleanPath(AHomePath + Product().SystemFolder) + u'/' + ConfigurationFileName();
}

// The home folder of a file chosen in it: the folder above System for the configuration
// file's folder, else the folder that holds the file.
QString HomeOfFile(const QString& AFilePath) {
  const QFileInfo info(QDir::cleanPath(AFilePath));
  const QString folder = info.absolutePath();
  // The last component of the system folder. cleanPath comes first because a trailing slash would
  // make the last section empty, and no folder would match it.
  const QString system = QDir::cleanPath(Product().SystemFolder).section(u'/', -1);
  // Letter case is ignored. If the system folder is System, a file in D:/Dw/SYSTEM gives D:/Dw,
  // while a file directly in D:/Dw gives D:/Dw through the return below.
  if (QFileInfo(folder).fileName().compare(system, Qt::CaseInsensitive) == 0)
    return QFileInfo(folder).absolutePath();
  return folder;
}

// Compares the cleaned texts without touching the disk: D:/Dw//a and D:/Dw/./a are the same, and
// letter case counts.
bool SameFilePath(const QString& APath1, const QString& APath2) {
  return QDir::cleanPath(APath1) == QDir::cleanPath(APath2);
}

// The buddy makes the caption's & shortcut move the focus to AControl. The label is returned
// without a parent; the layout it is added to gives it one.
QLabel* BuddyLabel(const QString& ACaption, QWidget* AControl) {
  auto* label = new QLabel(ACaption);
  label->setTextFormat(Qt::PlainText);
  label->setBuddy(AControl);
  return label;
}

}  // namespace

// Replaces whatever routine was set before; with an empty one the import command adds nothing to
// the list.
void SetConnectionImport(TSConnectionImport AImport) { ConnectionImport() = std::move(AImport); }

// ---- TfrmConnection ---------------------------------------------------------------------

TfrmConnection::TfrmConnection(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmConnection"));
  setWindowTitle(QStringLiteral("Proprietà connessione"));
  setProperty("helpContext", 6300);
  // InternalApply changes only the connection in memory, and its file is written by CanCloseWith
  // for an Ok. Applying without closing would leave the two different.
  SetCanApply(false);

  auto* gbMode = new QGroupBox(QStringLiteral(" Modalità di accesso  "));
  gbMode->setObjectName(QStringLiteral("gbMode"));
  cbLocal = new QCheckBox(QStringLiteral("Accesso &locale"));
  cbLocal->setObjectName(QStringLiteral("cbLocal"));
  txtHomePath = new QLineEdit;
  txtHomePath->setObjectName(QStringLiteral("txtHomePath"));
  txtHomePath->setMaxLength(254);
  pbHomePath = new QPushButton(QStringLiteral("Sfo&glia..."));
  pbHomePath->setObjectName(QStringLiteral("pbHomePath"));
  cbRemote = new QCheckBox(QStringLiteral("Accesso &remoto"));
  cbRemote->setObjectName(QStringLiteral("cbRemote"));
  txtIPAddress = new QLineEdit;
  txtIPAddress->setObjectName(QStringLiteral("txtIPAddress"));
  txtIPPort = new QSpinBox;
  txtIPPort->setObjectName(QStringLiteral("txtIPPort"));
  // Zero is kept out, and the upper bound makes the casts to quint16 in InternalApply and
  // pbTestClick lossless.
  txtIPPort->setRange(1, 65535);
  pbTest = new QPushButton(QStringLiteral("&Verifica"));
  pbTest->setObjectName(QStringLiteral("pbTest"));
  cbForceConnectionModeInput = new QCheckBox(QStringLiteral("Richiedi selezione &modalità di accesso"));
  cbForceConnectionModeInput->setObjectName(QStringLiteral("cbForceConnectionModeInput"));
  // The controls above are created without a parent; adding them to a layout installed on gbMode
  // makes them its children, which are freed with it.
  auto* mode = new QGridLayout(gbMode);
  mode->addWidget(cbLocal, 0, 0, 1, 4);
  mode->addWidget(txtHomePath, 1, 0, 1, 3);
  mode->addWidget(pbHomePath, 1, 3);
  mode->addWidget(cbRemote, 2, 0, 1, 4);
  mode->addWidget(BuddyLabel(QStringLiteral("&Indirizzo:"), txtIPAddress), 3, 0);
  mode->addWidget(txtIPAddress, 3, 1);
  mode->addWidget(BuddyLabel(QStringLiteral("P&orta:"), txtIPPort), 3, 2);
  mode->addWidget(txtIPPort, 3, 3);
  mode->addWidget(pbTest, 4, 3);
  mode->addWidget(cbForceConnectionModeInput, 5, 0, 1, 4);

  auto* gbFile = new QGroupBox(QStringLiteral(" File connessione "));
  gbFile->setObjectName(QStringLiteral("gbFile"));
  txtFileName = new QLineEdit;
  txtFileName->setObjectName(QStringLiteral("txtFileName"));
  txtFileName->setMaxLength(255);
  rbApplicationHomePath = new QRadioButton(QStringLiteral(
      "&Salva il file connessione nella cartella di avvio dell'applicazione e rendilo visibile a tutti gli utenti"));
  rbApplicationHomePath->setObjectName(QStringLiteral("rbApplicationHomePath"));
  rbUserHomePath = new QRadioButton(QStringLiteral("Sal&va il file connessione su questo computer"));
  rbUserHomePath->setObjectName(QStringLiteral("rbUserHomePath"));
  cbAllUsersHomePath = new QCheckBox(QStringLiteral("Rendi il file &connessione visibile a tutti gli utenti di questo computer"));
  cbAllUsersHomePath->setObjectName(QStringLiteral("cbAllUsersHomePath"));
  cbUseFileName = new QCheckBox(QStringLiteral("&Utilizza il nome del file come descrizione"));
  cbUseFileName->setObjectName(QStringLiteral("cbUseFileName"));
  auto* file = new QGridLayout(gbFile);
  file->addWidget(BuddyLabel(QStringLiteral("&Nome file:"), txtFileName), 0, 0);
  file->addWidget(txtFileName, 0, 1);
  file->addWidget(rbApplicationHomePath, 1, 0, 1, 2);
  file->addWidget(rbUserHomePath, 2, 0, 1, 2);
  file->addWidget(cbAllUsersHomePath, 3, 0, 1, 2);
  file->addWidget(cbUseFileName, 4, 0, 1, 2);

  auto* layout = new QVBoxLayout(ClientArea());
  layout->addWidget(gbMode);
  layout->addWidget(gbFile);

  // The clicked signal answers the user's clicks and not setChecked, so filling the dialog in
  // LinkConnection neither runs these handlers nor moves the focus.
  connect(cbLocal, &QCheckBox::clicked, this, [this] { cbLocalClick(); });
  connect(cbRemote, &QCheckBox::clicked, this, [this] { cbRemoteClick(); });
  connect(pbHomePath, &QPushButton::clicked, this, [this] { pbHomePathClick(); });
  connect(pbTest, &QPushButton::clicked, this, [this] { pbTestClick(); });
  connect(rbApplicationHomePath, &QRadioButton::clicked, this, [this] { UpdateControls(); });
  connect(rbUserHomePath, &QRadioButton::clicked, this, [this] { UpdateControls(); });
}

// AConnection stays the caller's and must outlive the dialog, which keeps its address. On mrOk the
// connection has been changed and its file written.
int TfrmConnection::Open(TSConnection& AConnection) {
  LinkConnection(AConnection);
  return ShowModal();
}

// Takes the backups before anything can change the connection, then fills the controls from it.
// FConnection, FIsNew and the backups set here are what the later checks, the saving and the
// restoring rely on.
void TfrmConnection::LinkConnection(TSConnection& AConnection) {
  FConnection = &AConnection;
  FBackupFileName = AConnection.FileName();
  // Stays empty when the connection has no file name yet; CanCloseWith reads an empty path as "no
  // old file to move away".
  FBackupProductFilePath = AConnection.FileName().isEmpty() ? QString() : AConnection.GetProductFilePath();
  FBackupOptions = AConnection.Options;
  // Remembered now because InternalApply gives a new connection its code, after which the code no
  // longer tells new from existing.
  FIsNew = AConnection.GetCode().isEmpty();
  BackupObject(&AConnection);

  // Drops the last extension and no more: a.b.ext shows as a.b. TargetFilePath and InternalApply
  // add the extension again.
  txtFileName->setText(QFileInfo(AConnection.FileName()).completeBaseName());
  const bool user = AConnection.Options.Contains(TSConnectionOption::coUserHomePath);
  rbUserHomePath->setChecked(user);
  rbApplicationHomePath->setChecked(!user);
  // All users' folder is only read: a connection is never written there.
  cbAllUsersHomePath->setChecked(false);
  cbUseFileName->setChecked(AConnection.UseFileName);
  const bool lan = AConnection.ConnectionModes.Contains(TSConnectionMode::cmLan);
  // The field holds the path of the configuration file, not the home folder, since CheckData wants
  // an existing file there; InternalApply turns it back into the folder. A new connection, or one
  // without local access, starts blank.
  txtHomePath->setText(!FIsNew && lan && !AConnection.HomePath.isEmpty() ? ConfigurationFilePath(AConnection.HomePath)
                                                                          : QString());
  txtIPAddress->setText(AConnection.IPAddress);
  txtIPPort->setValue(AConnection.IPPort);
  cbLocal->setChecked(lan);
  cbRemote->setChecked(AConnection.ConnectionModes.Contains(TSConnectionMode::cmSocket));
  cbForceConnectionModeInput->setChecked(AConnection.ForceConnectionModeInput);
  // Needed by hand, because the setChecked calls above emit no clicked signal.
  UpdateControls();
}

// Derives what is enabled from the two access checks alone, so it can be called again after
// whatever change. Disabled fields keep their contents, and ticking the mode again brings them
// back as they were.
void TfrmConnection::UpdateControls() {
  const bool local = cbLocal->isChecked();
  const bool remote = cbRemote->isChecked();
  EnableControl(txtHomePath, local);
  pbHomePath->setEnabled(local);
  EnableControl(txtIPAddress, remote);
  EnableControl(txtIPPort, remote);
  pbTest->setEnabled(remote);
  // Asking which mode to use has a meaning when both are offered. The tick survives disabling, so
  // InternalApply also looks at whether the box is enabled.
  cbForceConnectionModeInput->setEnabled(local && remote);
  cbAllUsersHomePath->setEnabled(false);
}

void TfrmConnection::cbLocalClick() {
  UpdateControls();
  // After UpdateControls, since a control that is still disabled cannot take the focus.
  if (cbLocal->isChecked()) TrySetFocus(txtHomePath);
}

void TfrmConnection::cbRemoteClick() {
  UpdateControls();
  if (cbRemote->isChecked()) TrySetFocus(txtIPAddress);
}

// Built from the controls and not from the connection, so that CheckData can test the destination
// while the connection is still untouched.
QString TfrmConnection::TargetFilePath() const {
  const QString folder = rbUserHomePath->isChecked() ? GetUserHomePath() : Product().AppPath;
  return folder + u'/' + txtFileName->text() + ConnectionExt;
}

// Stops at the first failing check, which puts its message on the control concerned. The file name
// is checked first because the target path is made from it.
bool TfrmConnection::CheckData() {
  if (!CheckControlText(txtFileName, TSCheckFlag::Required | TSCheckFlag::ValidFileName)) return false;
  // Whenever the file's path changes, so that no other connection's file is overwritten.
  const QString target = TargetFilePath();
  // A new connection is refused whenever the target exists. An existing one that keeps its path
  // skips the test, since the file found there is its own; renamed from one to two, it is refused
  // if two exists.
  if ((FIsNew || !SameFilePath(target, FBackupProductFilePath)) && QFileInfo::exists(target)) {
    NotifyControlMessage(txtFileName, 9102, {QFileInfo(target).fileName()});
    return false;
  }
  // Without a mode the connection could reach nothing, so at least one is required.
  if (!cbLocal->isChecked() && !cbRemote->isChecked()) {
    NotifyControlMessage(cbLocal, 9899);
    return false;
  }
  // The path matters for local access only; with the box unticked, whatever the disabled field
  // still holds is not checked. The address below follows the same rule.
  if (cbLocal->isChecked() && !CheckControlText(txtHomePath, TSCheckFlag::Required | TSCheckFlag::ExistingFile))
    return false;
  if (cbRemote->isChecked() && !CheckControlText(txtIPAddress, TSCheckFlag::Required)) return false;
  return true;
}

// Copies the controls into the connection in memory; CanCloseWith saves it. Relies on the
// conditions tested by CheckData, such as a configuration path that exists.
void TfrmConnection::InternalApply() {
  TSConnection& connection = *FConnection;
  // The code and the name come from the file name once, at creation. Renaming the file of an
  // existing connection leaves both as they are.
  if (FIsNew) {
    connection.SetCode(txtFileName->text());
    connection.SetName(connection.GetCode());
  }
  connection.SetFileName(txtFileName->text() + ConnectionExt);
  // Rebuilt from nothing: coDefault is carried over, coUserHomePath follows the radio buttons, and
  // every other option, coAllUsersHomePath included, is dropped.
  TSConnectionOptions options;
  if (connection.Options.Contains(TSConnectionOption::coDefault)) options.Include(TSConnectionOption::coDefault);
  if (rbUserHomePath->isChecked()) options.Include(TSConnectionOption::coUserHomePath);
  connection.Options = options;
  connection.UseFileName = cbUseFileName->isChecked();
  // Cleared first so that an unticked mode disappears. Its home path or address stays stored in
  // the connection, ready for when the mode is ticked again.
  connection.ConnectionModes.Clear();
  if (cbLocal->isChecked()) {
    // HomeOfFile goes from the chosen configuration file to its home folder, which is stored in
    // its UNC form; NotifySharedCode converts it back before reading from it.
    const QString home = LocalPathToUNCPath(HomeOfFile(txtHomePath->text()), false);
    // The same folder written another way is no change.
    if (!SameFilePath(home, connection.HomePath)) connection.HomePath = home;
    connection.ConnectionModes.Include(TSConnectionMode::cmLan);
  }
  if (cbRemote->isChecked()) {
    connection.IPAddress = txtIPAddress->text();
    connection.IPPort = quint16(txtIPPort->value());
    connection.ConnectionModes.Include(TSConnectionMode::cmSocket);
  }
  // With remote access unticked the box may still show its tick while disabled; the stored value
  // is then false.
  connection.ForceConnectionModeInput = cbForceConnectionModeInput->isChecked() && cbForceConnectionModeInput->isEnabled();
}

bool TfrmConnection::IsChangedFromBackup() {
  // The file's name and folder are not part of its content; the content is compared by
  // the design form with every other field the dialog edits.
  return FConnection && (FConnection->FileName() != FBackupFileName || FConnection->Options != FBackupOptions);
}

// Puts back the two values that IsChangedFromBackup compares here. Before LinkConnection there is
// no connection and nothing to restore.
void TfrmConnection::RestoreBackup() {
  if (!FConnection) return;
  FConnection->SetFileName(FBackupFileName);
  FConnection->Options = FBackupOptions;
}

// Saves the connection as a condition for closing with Ok: false keeps the dialog open. Other
// results close without touching the disk.
bool TfrmConnection::CanCloseWith(int AModalResult) {
  if (AModalResult != TSModalResult::mrOk) return true;
  // The new file is complete before the old one moves: a failure leaves the old file as it
  // was, and the dialog open.
  const QString path = FConnection->GetProductFilePath();
  // True only for an existing connection whose name or folder changed: one.ext becoming two.ext
  // gives true, while a new connection has an empty backup path and gives false.
  const bool moved = !FBackupProductFilePath.isEmpty() && !SameFilePath(path, FBackupProductFilePath);
  if (!FConnection->SaveToProductFile(TSProductFileKind::pfkConnection)) {
    NotifyEvent(9109, {path});
    return false;
  }
  if (!moved) return true;
  QString backupFilePath;
  // The old file is moved to a backup name, or the connection would be present twice, under its
  // old and its new path.
  if (BackupFile(FBackupProductFilePath, backupFilePath, false)) return true;
  // The old file could not be moved, so the new one is withdrawn and the old remains the
  // connection's single file.
  QFile::remove(path);
  NotifyEvent(9125, {FBackupProductFilePath});
  return false;
}

void TfrmConnection::pbHomePathClick() {
  const TSWaitScope wait(true);
  QString path = txtHomePath->text();
  // One arg call replaces both %1, so the filter's caption and its pattern name the same file:
  // nothing but the configuration file can be picked through it.
  const QString filter = QStringLiteral("Configurazione datawarehouse (%1)|%1").arg(ConfigurationFileName());
  if (ExecuteOpenDialog(path, TSProduct::GetProductFileExt(TSProductFileKind::pfkConfiguration, false), filter,
                        QFileInfo(path).absolutePath(), true))
    txtHomePath->setText(path);
}

// Tries the address and port now in the controls, not those stored in the connection, so they can
// be verified before Ok.
void TfrmConnection::pbTestClick() {
  const TSWaitScope wait(true);
  // The client closes its socket when it goes, whichever way the test ends.
  TSTCPClient client(TSTCPClientKind::tckRemoteAccess);
  client.ConnectTimeOut = ConnectionTestTimeOut;
  client.ReadTimeOut = ConnectionTestTimeOut;
  client.Host = txtIPAddress->text();
  client.Port = quint16(txtIPPort->value());
  // A failed attempt ends here; the message below belongs to success.
  if (!client.Connect()) return;
  NotifyEvent(6050, {client.GetDescription()}, false);
  client.Socket.Close();
}

// ---- TfrmConnections --------------------------------------------------------------------

TfrmConnections::TfrmConnections(QWidget* AParent) : TfrmInputForm(AParent) {
  setObjectName(QStringLiteral("frmConnections"));
  setWindowTitle(QStringLiteral("Connessioni"));
  setProperty("helpContext", 6200);

  vtvConnections = new QTreeWidget;
  vtvConnections->setObjectName(QStringLiteral("vtvConnections"));
  vtvConnections->setRootIsDecorated(false);
  // Several rows can be selected for Delete; UpdateButtons allows Edit for exactly one.
  vtvConnections->setSelectionMode(QAbstractItemView::ExtendedSelection);
  vtvConnections->setHeaderLabels(
      {QStringLiteral("Descrizione"), QStringLiteral("Percorso file connessione"), QStringLiteral("Modalità di accesso")});
  // Rows move when their texts change or others are added, so a row's position identifies nothing;
  // the data warehouse is found through the pointer AddNode stores in the item.
  vtvConnections->setSortingEnabled(true);
  pbNew = new QPushButton(QStringLiteral("&Nuova..."));
  pbNew->setObjectName(QStringLiteral("pbNew"));
  pbEdit = new QPushButton(QStringLiteral("&Modifica..."));
  pbEdit->setObjectName(QStringLiteral("pbEdit"));
  pbDelete = new QPushButton(QStringLiteral("&Elimina"));
  pbDelete->setObjectName(QStringLiteral("pbDelete"));
  pbImport = new QPushButton(QStringLiteral("&Importa"));
  pbImport->setObjectName(QStringLiteral("pbImport"));
  cbActivateDemo = new QCheckBox(QStringLiteral("Attiva il datawarehouse Demo"));
  cbActivateDemo->setObjectName(QStringLiteral("cbActivateDemo"));

  auto* buttons = new QVBoxLayout;
  for (QPushButton* button : {pbNew, pbEdit, pbDelete, pbImport}) buttons->addWidget(button);
  buttons->addStretch();
  auto* top = new QHBoxLayout;
  top->addWidget(vtvConnections, 1);
  top->addLayout(buttons);
  auto* layout = new QVBoxLayout(ClientArea());
  layout->addLayout(top);
  layout->addWidget(cbActivateDemo);
  resize(640, 360);

  connect(pbNew, &QPushButton::clicked, this, [this] { pbNewClick(); });
  connect(pbEdit, &QPushButton::clicked, this, [this] { pbEditClick(); });
  connect(pbDelete, &QPushButton::clicked, this, [this] { pbDeleteClick(); });
  connect(pbImport, &QPushButton::clicked, this, [this] { pbImportClick(); });
  connect(vtvConnections, &QTreeWidget::itemSelectionChanged, this, [this] { UpdateButtons(); });
  // A double click follows the state of pbEdit, so it cannot open a row for which the button is
  // disabled.
  connect(vtvConnections, &QTreeWidget::itemDoubleClicked, this, [this] {
    if (pbEdit->isEnabled()) pbEditClick();
  });
}

// Defined here, where TSDatawarehouse is a complete type, as FCreated's smart pointers need it.
// They free the data warehouses made in this dialog that the repository did not take, as after
// Cancel.
TfrmConnections::~TfrmConnections() = default;

// False for the demo, the default connection, one from the all users' folder and one now open.
// AddNode disables such rows, which keeps Edit and Delete away from them.
bool TfrmConnections::IsConnectionEditable(const TSDatawarehouse& ADatawarehouse) {
  const TSConnection& connection = *ADatawarehouse.Connection;
  return !ADatawarehouse.IsDemo && !connection.Options.Contains(TSConnectionOption::coDefault) &&
         !connection.Options.Contains(TSConnectionOption::coAllUsersHomePath) && !connection.Opened();
}

// The order must match the header labels set in the constructor. With both modes the third text is
// "Locale, Remoto"; the demo shows no path.
QStringList TfrmConnections::NodeTexts(const TSDatawarehouse& ADatawarehouse) {
  const TSConnection& connection = *ADatawarehouse.Connection;
  QStringList modes;
  if (connection.ConnectionModes.Contains(TSConnectionMode::cmLan)) modes << QStringLiteral("Locale");
  if (connection.ConnectionModes.Contains(TSConnectionMode::cmSocket)) modes << QStringLiteral("Remoto");
  return {connection.GetCaption(), ADatawarehouse.IsDemo ? QString() : connection.GetProductFilePath(),
          modes.join(QStringLiteral(", "))};
}

int TfrmConnections::Open(TSRepository& ARepository) {
  LinkRepository(ARepository);
  return ShowModal();
}

// Copies the repository's pointers into the dialog's own list, on which the commands work; the
// repository's list changes in UpdateApplication. The demo is kept apart in FDemo, since it is
// represented by the check box and not by a row.
void TfrmConnections::LinkRepository(TSRepository& ARepository) {
  FRepository = &ARepository;
  FDatawarehouses.clear();
  FDemo = nullptr;
  for (TSObject* item : ARepository.Datawarehouses) {
    auto* datawarehouse = static_cast<TSDatawarehouse*>(item);
    if (datawarehouse->IsDemo)
      FDemo = datawarehouse;
    else
      FDatawarehouses << datawarehouse;
  }
  const QSignalBlocker blocker(cbActivateDemo);
  cbActivateDemo->setChecked(FDemo != nullptr);
  // An opened demo cannot be switched off here, because unticking it would make UpdateApplication
  // delete a data warehouse in use.
  cbActivateDemo->setEnabled(!FDemo || !FDemo->States.Contains(TSObjectState::osOpened));
  FillTree();
}

void TfrmConnections::AddNode(TSDatawarehouse* ADatawarehouse) {
  auto* item = new QTreeWidgetItem(vtvConnections, NodeTexts(*ADatawarehouse));
  // A plain pointer without ownership: deleting the item or clearing the tree leaves the data
  // warehouse alive.
  item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(ADatawarehouse)));
  const int size = vtvConnections->style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, vtvConnections);
  item->setIcon(0, AcquireVirtualImageList(size).Icon(ConnectionImageIndex));
  if (!IsConnectionEditable(*ADatawarehouse)) item->setDisabled(true);
}

void TfrmConnections::FillTree() {
  const TSWaitScope wait(true);
  vtvConnections->setUpdatesEnabled(false);
  vtvConnections->clear();
  for (TSDatawarehouse* datawarehouse : FDatawarehouses) AddNode(datawarehouse);
  // Widths and sort order are set while the window is not yet shown. A later refill, such as the
  // one after an import, keeps the order and widths the user chose.
  if (!isVisible()) {
    for (int column = 0; column < vtvConnections->columnCount(); ++column) vtvConnections->resizeColumnToContents(column);
    vtvConnections->sortByColumn(0, Qt::AscendingOrder);
  }
  vtvConnections->setUpdatesEnabled(true);
  UpdateButtons();
}

QList<TSDatawarehouse*> TfrmConnections::SelectedDatawarehouses() const {
  QList<TSDatawarehouse*> result;
  for (const QTreeWidgetItem* item : vtvConnections->selectedItems())
    result << static_cast<TSDatawarehouse*>(item->data(0, Qt::UserRole).value<void*>());
  return result;
}

// One disabled row in the selection is enough to refuse both commands. The empty selection is
// tested separately, as any_of over nothing is false.
void TfrmConnections::UpdateButtons() {
  const QList<QTreeWidgetItem*> selected = vtvConnections->selectedItems();
  const bool anyDisabled = std::any_of(selected.cbegin(), selected.cend(), [](auto* AItem) { return AItem->isDisabled(); });
  pbDelete->setEnabled(!selected.isEmpty() && !anyDisabled);
  pbEdit->setEnabled(selected.size() == 1 && !anyDisabled);
}

int TfrmConnections::OpenConnection(TSConnection& AConnection) {
  TfrmConnection form(this);
  return form.Open(AConnection);
}

void TfrmConnections::pbNewClick() {
  const TSWaitScope wait(true);
  // Owned locally until the connection dialog ends with Ok; on any other result the return below
  // frees it.
  auto datawarehouse = std::make_unique<TSDatawarehouse>();
  TSConnection& connection = *datawarehouse->Connection;
  connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan};
  connection.IPPort = NewConnectionPort;
  if (OpenConnection(connection) != TSModalResult::mrOk) return;
  NotifySharedCode(*datawarehouse);
  FDatawarehouses << datawarehouse.get();
  AddNode(datawarehouse.get());
  // Ownership passes to FCreated last, since the lines above still read the pointer from
  // datawarehouse. The address does not change, so the list and the row stay valid.
  FCreated.push_back(std::move(datawarehouse));
  for (int column = 0; column < vtvConnections->columnCount(); ++column) vtvConnections->resizeColumnToContents(column);
}

void TfrmConnections::pbEditClick() {
  const QList<QTreeWidgetItem*> selected = vtvConnections->selectedItems();
  if (selected.size() != 1 || selected.first()->isDisabled()) return;
  auto* datawarehouse = static_cast<TSDatawarehouse*>(selected.first()->data(0, Qt::UserRole).value<void*>());
  // A copy, because the dialog writes the new home into the same connection.
  const QString home = datawarehouse->Connection->HomePath;
  if (OpenConnection(*datawarehouse->Connection) != TSModalResult::mrOk) return;
  // Said when the home folder changes, not at every later edit.
  if (!SameFilePath(home, datawarehouse->Connection->HomePath)) NotifySharedCode(*datawarehouse);
  const QStringList texts = NodeTexts(*datawarehouse);
  // The item is reached through its pointer: changing the first text may move the row in a sorted
  // tree, and the remaining texts must still go to the same one.
  for (int column = 0; column < texts.size(); ++column) selected.first()->setText(column, texts[column]);
  for (int column = 0; column < vtvConnections->columnCount(); ++column) vtvConnections->resizeColumnToContents(column);
}

// Tells the user when another listed data warehouse has the same code as this one's home folder.
// It informs and refuses nothing. If one home's configuration says SALES and another connection's
// code is sales, event 9977 names that other connection.
void TfrmConnections::NotifySharedCode(const TSDatawarehouse& ADatawarehouse) {
  // A connection never opened still carries its own name as its code: its home folder's
  // configuration tells the data warehouse's.
  const auto codeOf = [](const TSDatawarehouse& AOne) {
    const TSConnection& connection = *AOne.Connection;
    QString code;
    if (!AOne.IsDemo && !connection.Opened() && connection.ConnectionModes.Contains(TSConnectionMode::cmLan))
      code = ReadDatawarehouseCode(UNCPathToLocalPath(connection.HomePath));
    // The data warehouse's own code serves for the demo, an opened connection, one without local
    // access, or a home from which no code could be read.
    return code.isEmpty() ? AOne.GetCode() : code;
  };
  const TSConnection& connection = *ADatawarehouse.Connection;
  // Without local access there is no home folder to read, and without a code in it, as tested
  // below, there is nothing to compare.
  if (!connection.ConnectionModes.Contains(TSConnectionMode::cmLan)) return;
  const QString code = ReadDatawarehouseCode(UNCPathToLocalPath(connection.HomePath));
  if (code.isEmpty()) return;
  // A copy, so that the demo can join the comparison without entering the list; it takes part only
  // while its box is ticked.
  QList<TSDatawarehouse*> others = FDatawarehouses;
  if (FDemo && cbActivateDemo->isChecked()) others << FDemo;
  for (const TSDatawarehouse* other : std::as_const(others)) {
    if (other == &ADatawarehouse || codeOf(*other).compare(code, Qt::CaseInsensitive) != 0) continue;
    NotifyEvent(9977, {code, other->IsDemo ? other->GetCaption() : other->ConnectionName()});
    // The first match ends the search: one message, even when several share the code.
    return;
  }
}

void TfrmConnections::pbDeleteClick() {
  if (NotifyEvent(7125, {}, false) != TSMsgAnswer::Yes) return;
  const TSWaitScope wait(true);
  // The files move to their backup names only when the list is confirmed, so that Cancel
  // leaves every connection as it was.
  for (QTreeWidgetItem* item : vtvConnections->selectedItems()) {
    // Read before the item is deleted below. The loop runs over a list of its own returned by
    // selectedItems, so deleting items does not disturb it; the data warehouse itself stays with
    // its owner, the repository or FCreated.
    auto* datawarehouse = static_cast<TSDatawarehouse*>(item->data(0, Qt::UserRole).value<void*>());
    // An imported connection has no file yet.
    if (!FImported.removeOne(datawarehouse)) FDeletedFilePaths << datawarehouse->Connection->GetProductFilePath();
    FDatawarehouses.removeOne(datawarehouse);
    delete item;
  }
  UpdateButtons();
}

void TfrmConnections::pbImportClick() {
  if (NotifyEvent(7132, {}, false) != TSMsgAnswer::Yes) return;
  TSList list(false);
  for (TSDatawarehouse* datawarehouse : FDatawarehouses) list.Add(datawarehouse);
  // Marks where the new entries begin: with 3 listed and 2 imported, the loop below takes indexes
  // 3 and 4. The import must therefore append and leave the first entries in place.
  const int count = list.Count();
  try {
    if (ConnectionImport()) ConnectionImport()(list);
  } catch (const std::exception& e) {
    // An import that fails midway is reported, and what it had appended by then is still taken
    // over below.
    NotifyException(e);
  }
  // The import appends what it made; this dialog owns it until the repository takes it.
  for (int i = count; i < list.Count(); ++i) {
    auto* datawarehouse = static_cast<TSDatawarehouse*>(list[i]);
    // Each import enters three lists: the one shown, the one that owns it, and the one of
    // connections whose file InternalApply has yet to write.
    FDatawarehouses << datawarehouse;
    FCreated.emplace_back(datawarehouse);
    FImported << datawarehouse;
  }
  FillTree();
}

void TfrmConnections::InternalApply() {
  // The deleted connections' files go first, so that a name they release is free when an imported
  // connection of the same name is written below.
  for (const QString& path : std::as_const(FDeletedFilePaths)) {
    QString backupFilePath;
    BackupFile(path, backupFilePath, false);
  }
  FDeletedFilePaths.clear();
  // The imported connections' files, which Cancel leaves unwritten; one that cannot be
  // written, or whose name another file took meanwhile, stays out of the list.
  for (TSDatawarehouse* datawarehouse : std::as_const(FImported)) {
    TSConnection& connection = *datawarehouse->Connection;
    const QString path = connection.GetProductFilePath();
    bool written = false;
    if (QFileInfo::exists(path))
      NotifyEvent(9102, {QFileInfo(path).fileName()});
    else if (!(written = connection.SaveToProductFile(TSProductFileKind::pfkConnection)))
      NotifyEvent(9109, {path});
    // Out of the list it is not handed to the repository; FCreated still owns it and frees it with
    // the dialog.
    if (!written) FDatawarehouses.removeOne(datawarehouse);
  }
  FImported.clear();
  const bool demo = cbActivateDemo->isChecked();
  // Changes the preferences in memory, where the repository's demo activation reads them; the main
  // window saves them when it closes.
  if (TSUserPrefs* prefs = UserPrefs()) prefs->GUIPrefs.Options.Set(TSGUIPrefsOption::gpoActivateDemo, demo);
  // FDemo is not in FDatawarehouses at this point, so leaving it out is what makes
  // UpdateApplication remove a demo the repository had.
  if (!demo) return;
  if (!FDemo) {
    FCreated.push_back(CreateDemoDatawarehouse());
    FDemo = FCreated.back().get();
  }
  FDatawarehouses << FDemo;
}

// Brings the repository's list in line with the dialog's in two passes, removals and then
// additions. If the repository holds A and B and the dialog B and C, A is deleted, B is left alone
// and C is added.
void TfrmConnections::UpdateApplication() {
  TSRepositoryList& list = FRepository->Datawarehouses;
  // Backwards, so that a deletion does not shift the entries still to be visited.
  for (int i = list.Count() - 1; i >= 0; --i)
    if (!FDatawarehouses.contains(static_cast<TSDatawarehouse*>(list.Item(i)))) list.Delete(i);
  for (TSDatawarehouse* datawarehouse : std::as_const(FDatawarehouses)) {
    if (list.IndexOf(datawarehouse) >= 0) continue;
    auto created = std::find_if(FCreated.begin(), FCreated.end(), [&](const auto& AItem) { return AItem.get() == datawarehouse; });
    Q_ASSERT(created != FCreated.end());  // what the repository lacks was made here
    // The repository becomes the owner; the emptied entry then leaves FCreated, and the dialog's
    // end no longer concerns this data warehouse.
    list.AddOwned(std::move(*created));
    FCreated.erase(created);
  }
  // After both passes, when the repository's list is final and no longer holds the deleted data
  // warehouses.
  if (TfrmApplication* form = MainForm()) {
    form->UpdateDatawarehouses();
    form->UpdateCaption();
  }
}

// Without a main window there is no repository to edit, and the answer is mrCancel. The dialog is
// linked here and run by RunShellDialog instead of its own Open; the bars are updated after an Ok,
// since the available data warehouses may have changed.
int OpenConnectionsForm() {
  TfrmApplication* form = MainForm();
  if (!form) return TSModalResult::mrCancel;
  const TSWaitScope wait(true);
  TfrmConnections connections(form);
  connections.LinkRepository(form->Repository());
  const int result = RunShellDialog(connections);
  if (result == TSModalResult::mrOk) form->UpdateBar();
  return result;
}
