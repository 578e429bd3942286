// TfrmExportProperties ("Esporta"), the export command's dialog: what is exported (the
// sheet, its chart or one of its reports), the file kind and its settings, the destination,
// compression and password. Ok stores the choices in the sheet's export settings and runs
// the export task; an existing target is replaced only once the new file is complete.
#pragma once

#include <array>

#include "formats/formattypes.h"
#include "shell/exportform.h"

class QComboBox;
class QLabel;
class QRadioButton;
class TSButtonEdit;
class TSCustomFormFile;
class TSExportPrefs;
class TSReport;
class TSSheet;
class TSTeeChart;

class TfrmExportProperties : public TfrmExportForm {
  Q_OBJECT

 public:
  explicit TfrmExportProperties(QWidget* AParent = nullptr);

  QLabel* lblExportKind = nullptr;
  QComboBox* cmbExportKind = nullptr;
  QPushButton* pbExportPrefs = nullptr;
  QCheckBox* cbCompressed = nullptr;
  QCheckBox* cbPassword = nullptr;
  TSButtonEdit* txtPassword = nullptr;
  QRadioButton* rbSheet = nullptr;
  QRadioButton* rbChart = nullptr;
  QRadioButton* rbReport = nullptr;
  QLabel* lblReportKind = nullptr;
  QComboBox* cmbReportKind = nullptr;
  QPushButton* pbReportProperties = nullptr;

  // AListSheetReport: the report of a list sheet, which the sheet's filter dialog holds;
  // without it a list sheet offers no report.
  int Open(TSCustomFormFile* ACustomFormFile, TSSheet& ASheet, TSTeeChart* ATeeChart,
           TSReport* AListSheetReport = nullptr);
  // Open's first half: fills the controls without showing the dialog.
  void Link(TSCustomFormFile* ACustomFormFile, TSSheet& ASheet, TSTeeChart* ATeeChart,
            TSReport* AListSheetReport = nullptr);
  bool CheckData() override;
  void InternalApply() override;
  bool Export() override;

  void cmbExportKindChange();
  void cmbReportKindChange();
  void rbSheetClick(QRadioButton* ASender);
  void cbCompressedClick();
  void cbPasswordClick();
  void pbExportPrefsClick();
  void pbReportPropertiesClick();
  void pbAsFavoriteClick();

  // The report a PDF export writes: the chart's or the sheet's report, made when missing,
  // or the list sheet's report given; nullptr for the other kinds.
  TSReport* ReportToExport() const;
  // The file or, for an unzipped web export, the folder the last successful check chose.
  QString TargetPath() const { return FTargetPath; }

 private:
  TSExportPrefs& Prefs() const;
  void ShowMode();
  void FillExportKinds();
  void SelectExportKind();
  void UpdateEnableStates();
  bool CheckTarget();

  TSCustomFormFile* FCustomFormFile = nullptr;
  std::array<TSSet<TSExportKind>, EnumCount<TSExportMode>()> FExportKinds{};
  TSSet<TSReportKind> FExportModeReportKinds;
  TSExportModes FExportModes;
  TSSheet* FSheet = nullptr;
  TSTeeChart* FTeeChart = nullptr;
  TSReport* FListSheetReport = nullptr;
  TSExportPrefs* FUserExportPrefs = nullptr;
  QString FTargetPath;
  bool FFilling = false;
};

// Installs the dialog as the export command's (OpenExportPropertiesForm); Ok marks the
// document modified, as the sheet's export settings changed.
void InstallExportPropertiesForm();
