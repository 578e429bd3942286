// TfrmCustomFormFileProperties, the "Proprietà" dialog of an open document: how it opens,
// whether opening asks for the data warehouse and the datamart, the permissions it grants,
// and where and by whom it was written.
#pragma once

#include <QLabel>

#include "gui/designform.h"

class QCheckBox;
class QComboBox;
class QRadioButton;
class QTabWidget;
class TSCustomFormFile;
class TSPermissionsFrame;

// A path shown whole where it fits its width, otherwise shortened in its middle with the
// whole path as its hint; a long path does not widen its dialog beyond a usual line.
class TSPathLabel : public QLabel {
 public:
  using QLabel::QLabel;
  void SetPath(const QString& APath);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void ShowPath();
  QString FPath;
};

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
  TSPathLabel* lblFilePath = nullptr;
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
