// TfrmFilterForm, the base of the filter dialogs: the edited filter (changed in place and
// restored on Cancel), the null and exclusion boxes, the caption, copy and paste of
// filters through the process-wide copy list, and the filter's pattern files ("sflt").
#pragma once

#include <memory>

#include "gui/designform.h"

class QCheckBox;
class QMenu;
class QMenuBar;
class QToolBar;
class TSBarButton;
class TSBarManager;
class TSCustomFormFile;
class TSFilter;
class TSFilterPattern;

class TfrmFilterForm : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmFilterForm(QWidget* AParent = nullptr);
  ~TfrmFilterForm() override;

  QCheckBox* cbExcludeItems = nullptr;
  QCheckBox* cbAllowNulls = nullptr;
  TSBarManager* bmFilter = nullptr;
  QMenuBar* mbFilter = nullptr;
  QToolBar* tbStandard = nullptr;
  QMenu* mnuFile = nullptr;
  QMenu* mnuFilter = nullptr;
  QMenu* mnuTools = nullptr;
  QMenu* mnuView = nullptr;
  QMenu* pmListSheet = nullptr;
  TSBarButton* mniOpen = nullptr;
  TSBarButton* mniSave = nullptr;
  TSBarButton* mniSaveAs = nullptr;
  TSBarButton* mniViewMode = nullptr;
  TSBarButton* mniEditMode = nullptr;
  TSBarButton* mniPrintoutProperties = nullptr;
  TSBarButton* mniPrintoutPreview = nullptr;
  TSBarButton* mniPrintoutPrint = nullptr;
  TSBarButton* mniFilterDelete = nullptr;
  TSBarButton* mniFilterCopy = nullptr;
  TSBarButton* mniFilterPaste = nullptr;
  TSBarButton* mniScan = nullptr;
  TSBarButton* mniExportProperties = nullptr;
  TSBarButton* mniToExcel = nullptr;
  TSBarButton* mniShowCode = nullptr;
  TSBarButton* mniShowDescription = nullptr;

  TSFilter* Filter() const { return FFilter; }
  TSFilterPattern& FilterPattern() const { return *FFilterPattern; }
  TSCustomFormFile* CustomFormFile() const { return FCustomFormFile; }

  // Writes the dialog into AFilter; with ACheck, missing or wrong input is reported and
  // refused (false, the focus on the offending control).
  virtual bool ApplyToFilter(TSFilter& AFilter, bool ACheck) = 0;
  virtual QString FilterCaption() const;
  virtual void UpdateFilterControls() = 0;

  // Stores the filter, links the pattern to it and registers it for Cancel.
  void LinkFilter(TSFilter* AFilter);

  void mniFilterCopyClick();
  void mniFilterPasteClick();
  void mniOpenClick();
  // "&Salva" passes the pattern's path, "Salva con &nome..." an empty one (the save
  // dialog asks); false when nothing was saved.
  bool SaveFilterPattern(const QString& APath);

  bool CheckData() override;
  bool CanCloseWith(int AModalResult) override;
  void UpdateCaption() override;
  void UpdateBar() override;

 protected:
  // Hides the commands that only the list dialog has.
  void HideListCommands();
  bool event(QEvent* AEvent) override;
  // The search request (3030) of the value table menu: 1 the data, 0 the decoding table.
  virtual void SearchRequest(int AKind) { Q_UNUSED(AKind); }

  TSCustomFormFile* FCustomFormFile = nullptr;
  TSFilter* FFilter = nullptr;
  std::unique_ptr<TSFilterPattern> FFilterPattern;
};

// The scalar and list dialogs open through the shell's filter routines once installed.
void InstallFilterForms();
void UninstallFilterForms();
