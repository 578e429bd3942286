// TfrmToExcel, the send-to-spreadsheet window: which rows of the sheet are read and the
// format options; Ok runs the send task, which writes the rows as a new workbook (from A1,
// within the xlsx limits) and hands it to the desktop's spreadsheet application. No
// spreadsheet application runs under the program's control here, so the destination group
// and the choice to bring the application forward stay hidden: every send is a new
// workbook, brought forward by the application that opens it. The main window keeps one
// window, so its choices carry over from one send to the next.
#pragma once

#include <memory>

#include "formats/formattypes.h"
#include "gui/designform.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QRadioButton;
class TSCustomFormFile;
class TSExportFormatOptionsFrame;
class TSReadPrefs;
class TSReadPrefsFrame;
class TSSheet;

// The last row and column of an xlsx worksheet.
inline constexpr int SpreadsheetMaxRowCount = 1048576;
inline constexpr int SpreadsheetMaxColCount = 16384;

class TfrmToExcel : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmToExcel(QWidget* AParent = nullptr);
  ~TfrmToExcel() override;

  QGroupBox* gbObject = nullptr;
  TSReadPrefsFrame* frameReadPrefs = nullptr;
  QGroupBox* gbDestination = nullptr;
  QRadioButton* rbCreateNewWorkSheet = nullptr;
  QRadioButton* rbSelection = nullptr;
  QRadioButton* rbName = nullptr;
  QLabel* lblName = nullptr;
  QComboBox* cmbNames = nullptr;
  QGroupBox* gbOptions = nullptr;
  TSExportFormatOptionsFrame* frameExportFormatOptions = nullptr;
  QPushButton* pbAsFavorite = nullptr;
  QCheckBox* cbActivateExcel = nullptr;

  int Open(TSSheet& ASheet);
  // Open's first half: takes the sheet and refreshes the destination without showing.
  void Link(TSSheet& ASheet);
  void InternalApply() override;
  bool UsesWaitCursor() const override { return true; }
  // Runs the send: the window closes only when it succeeded.
  bool CanCloseWith(int AModalResult) override;
  void pbAsFavoriteClick();

  const TSReadPrefs& ReadPrefs() const { return *fReadPrefs; }
  TSExportFormatOptions ExportFormatOptions() const { return fExportFormatOptions; }

 private:
  void UpdateNames();
  void UpdateEnableStates();

  TSExportFormatOptions fExportFormatOptions;
  std::unique_ptr<TSReadPrefs> fReadPrefs;
  TSSheet* FSheet = nullptr;
};

// Installs the kept window as the send command's (OpenSendToSpreadsheetForm).
void InstallToExcelForm();
