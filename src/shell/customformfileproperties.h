// TfrmCustomFormFileProperties, the "Proprietà" dialog of an open document: how it opens,
// whether opening asks for the data warehouse and the datamart, the permissions it grants,
// and where and by whom it was written.
#pragma once

#include "gui/designform.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QRadioButton;
class QTabWidget;
class TSCustomFormFile;
class TSPermissionsFrame;

class TfrmCustomFormFileProperties : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmCustomFormFileProperties(QWidget* AParent = nullptr);

  QTabWidget* pcCustomFormFileProperties = nullptr;
  // "Opzioni"
  QRadioButton* rbDesign = nullptr;
  QRadioButton* rbView = nullptr;
  QRadioButton* rbPrint = nullptr;
  QLabel* lblReportKind = nullptr;
  QComboBox* cmbReportKind = nullptr;
  QCheckBox* cbForceDatawarehouseInput = nullptr;
  QCheckBox* cbForceDatamartInput = nullptr;
  TSPermissionsFrame* framePermissions = nullptr;
  // "Informazioni"
  QLabel* lblFilePath = nullptr;
  QLabel* lblCreationDateTime = nullptr;
  QLabel* lblCreationUser = nullptr;
  QLabel* lblLastEditDateTime = nullptr;
  QLabel* lblLastEditUser = nullptr;
  QLabel* lblProductRelease = nullptr;
  QLabel* lblDataUpdateDateTime = nullptr;
  QLabel* lblExecutionDateTime = nullptr;

  // Edits the document's preferences; mrIgnore when OK changed nothing.
  int Open(TSCustomFormFile& ACustomFormFile);
  // Fills the controls from the document without showing the dialog (Open's first half).
  void LinkCustomFormFile(TSCustomFormFile& ACustomFormFile);
  void rbDesignClick();

 protected:
  void InternalApply() override;

 private:
  void LinkInformation();

  TSCustomFormFile* FCustomFormFile = nullptr;
};

// The properties dialog of a document within a wait level; Ok marks the document
// modified. Answers the modal result.
int OpenFilePropertiesForm(TSCustomFormFile& ACustomFormFile);
