// The connection dialogs: TfrmConnection ("Proprietà connessione") edits one connection and
// writes its file on Ok; TfrmConnections ("Connessioni") lists the data warehouses by their
// connections, and on Ok brings the repository into line with the edited list.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

#include "gui/designform.h"
#include "repository/connection.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTreeWidget;
class TSDatawarehouse;
class TSList;
class TSRepository;

class TfrmConnection : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmConnection(QWidget* AParent = nullptr);

  QCheckBox* cbLocal = nullptr;
  QLineEdit* txtHomePath = nullptr;
  QPushButton* pbHomePath = nullptr;
  QCheckBox* cbRemote = nullptr;
  QLineEdit* txtIPAddress = nullptr;
  QSpinBox* txtIPPort = nullptr;
  QPushButton* pbTest = nullptr;
  QCheckBox* cbForceConnectionModeInput = nullptr;
  QLineEdit* txtFileName = nullptr;
  QRadioButton* rbApplicationHomePath = nullptr;
  QRadioButton* rbUserHomePath = nullptr;
  QCheckBox* cbAllUsersHomePath = nullptr;
  QCheckBox* cbUseFileName = nullptr;

  int Open(TSConnection& AConnection);
  // Fills the controls from the connection without showing the dialog (Open's first half).
  void LinkConnection(TSConnection& AConnection);

  bool CheckData() override;
  void InternalApply() override;
  bool CanCloseWith(int AModalResult) override;
  bool IsChangedFromBackup() override;
  void RestoreBackup() override;

  void cbLocalClick();
  void cbRemoteClick();
  void pbHomePathClick();
  void pbTestClick();
  void UpdateControls();

  // The connection file the entered name and folder choice name.
  QString TargetFilePath() const;

 private:
  TSConnection* FConnection = nullptr;
  QString FBackupFileName;
  QString FBackupProductFilePath;
  TSConnectionOptions FBackupOptions;
  bool FIsNew = false;
};

// The data warehouses' connections: new, edit, delete, import of the previous version's
// connections, and the demo data warehouse switched on or off.
class TfrmConnections : public TfrmInputForm {
  Q_OBJECT

 public:
  explicit TfrmConnections(QWidget* AParent = nullptr);
  ~TfrmConnections() override;

  QTreeWidget* vtvConnections = nullptr;
  QPushButton* pbNew = nullptr;
  QPushButton* pbEdit = nullptr;
  QPushButton* pbDelete = nullptr;
  QPushButton* pbImport = nullptr;
  QCheckBox* cbActivateDemo = nullptr;

  int Open(TSRepository& ARepository);
  // Fills the working list and the tree without showing the dialog (Open's first half).
  void LinkRepository(TSRepository& ARepository);

  void InternalApply() override;
  void UpdateApplication() override;

  void pbNewClick();
  void pbEditClick();
  void pbDeleteClick();
  void pbImportClick();
  void UpdateButtons();
  void FillTree();

  // The working list, in its order.
  const QList<TSDatawarehouse*>& Datawarehouses() const { return FDatawarehouses; }
  // Whether the node of a connection can be edited or deleted: not the default or the demo
  // connection, not opened, and not a file of all users' folder, which is never written.
  static bool IsConnectionEditable(const TSDatawarehouse& ADatawarehouse);
  // The texts of a connection's row: caption, connection file path, access modes.
  static QStringList NodeTexts(const TSDatawarehouse& ADatawarehouse);

 protected:
  // The connection dialog on a connection; tests replace it.
  virtual int OpenConnection(TSConnection& AConnection);

 private:
  QList<TSDatawarehouse*> SelectedDatawarehouses() const;
  void AddNode(TSDatawarehouse* ADatawarehouse);
  // Says, without refusing, that the data warehouse in a connection's new home folder has
  // the code of another connection's: queries saved with only the code will ask which.
  void NotifySharedCode(const TSDatawarehouse& ADatawarehouse);

  TSRepository* FRepository = nullptr;
  QList<TSDatawarehouse*> FDatawarehouses;
  // Made here (new, imported, the demo) and not yet handed to the repository.
  std::vector<std::unique_ptr<TSDatawarehouse>> FCreated;
  TSDatawarehouse* FDemo = nullptr;
  // Files of deleted connections, moved to their backup names only on Ok.
  QStringList FDeletedFilePaths;
  // Not owned: the imported data warehouses, whose connection files are written only on Ok.
  QList<TSDatawarehouse*> FImported;
};

// The import of the previous version's connections into a list of data warehouses; the
// program installs it (nullptr for none: the import then finds nothing).
using TSConnectionImport = std::function<bool(TSList& ADatawarehouses)>;
void SetConnectionImport(TSConnectionImport AImport);

// The connections command: the list dialog on the main window's repository within a wait
// level; on Ok the main window's caption and bars follow. Answers the modal result.
int OpenConnectionsForm();
