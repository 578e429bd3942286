// TfrmPreferences ("Preferenze"): the user preferences on seven tabs. Many changes show at
// once in the windows; Ok writes every page, Cancel puts every preference object back and
// applies it again.
#pragma once

#include <QList>

#include <utility>
#include <vector>

#include "foundation/types.h"
#include "gui/designform.h"

class QCheckBox;
class QStyle;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TSOptionDisplayKindsFrame;
class QSlider;
class QSpinBox;
class QTabWidget;
class TSUserPrefs;

class TfrmPreferences : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmPreferences(QWidget* AParent = nullptr);

  QTabWidget* pcPreferences = nullptr;
  // "File"
  QLineEdit* txtCustomFilesFolder = nullptr;
  QPushButton* pbCustomFilesFolder = nullptr;
  QCheckBox* cbShowRecentFileList = nullptr;
  QSpinBox* txtRecentFileListCount = nullptr;
  QPushButton* pbClearRecentFileList = nullptr;
  QLineEdit* txtPatternFilesFolder = nullptr;
  QPushButton* pbPatternFilesFolder = nullptr;
  // "Query "
  QCheckBox* cbShowFilterDescriptions = nullptr;
  QSpinBox* txtMaxFilterDescriptionLineCount = nullptr;
  // "Foglio"
  QCheckBox* cbSheetShowTabCloseButtons = nullptr;
  QCheckBox* cbSheetShowTabCloseButtonOnActiveOnly = nullptr;
  QCheckBox* cbShowSheetPeriodSlide = nullptr;
  QCheckBox* cbAutoHideSheetPeriodSlide = nullptr;
  QPushButton* pbClearSheetLayout = nullptr;
  // "Colonne": the display kinds offered as column options.
  TSOptionDisplayKindsFrame* frameOptionDisplayKinds = nullptr;
  // "Opzioni"
  QCheckBox* cbCheckPrintoutPageCountLimit = nullptr;
  QSpinBox* txtPrintoutPageCountLimit = nullptr;
  QLabel* lblPages = nullptr;
  // "Schede"
  QCheckBox* cbShowCards = nullptr;
  QSpinBox* txtTabMaxWidth = nullptr;
  // "Barre degli strumenti"
  QComboBox* cmbIconKind = nullptr;
  // The brightness caption, whose height the three track bars take.
  QLabel* lblBlendedEnabled = nullptr;
  QSlider* tbBlendedEnabledValue = nullptr;
  QLabel* lblBlendedEnabledValue = nullptr;
  QSlider* tbBlendedDisabledValue = nullptr;
  QLabel* lblBlendedDisabledValue = nullptr;
  QSlider* tbGrayScaleValue = nullptr;
  QLabel* lblGrayScaleValue = nullptr;
  QPushButton* pbResetBarButtonPngValues = nullptr;
  QCheckBox* cbShowToolTips = nullptr;
  QCheckBox* cbShowShortCuts = nullptr;
  QComboBox* cmbMenuAnimations = nullptr;
  QCheckBox* cbShowRecentItemsFirst = nullptr;
  QCheckBox* cbShowFullMenusAfterDelay = nullptr;
  QPushButton* pbResetUsageData = nullptr;

  int Open(TSUserPrefs& AUserPrefs);
  // Fills every page without showing the dialog (Open's first half).
  void LinkPrefs(TSUserPrefs& AUserPrefs);

  bool CheckData() override;
  void InternalApply() override;
  void UpdateApplication() override;

  void UpdateControls();
  // The three track bars as high as the brightness caption, their thumbs 2 pixels shorter;
  // again after a change of density.
  void SizeTrackBars();
  void UpdateLayout() override;
  void pbClearRecentFileListClick();
  void pbClearSheetLayoutClick();
  void pbCustomFilesFolderClick();
  void pbPatternFilesFolderClick();
  void pbResetBarButtonPngValuesClick();

  // The pages copied into their preference objects; AAtOnce records the object as applied
  // and refreshes the windows that show it.
  void CopyCardsPage(bool AAtOnce = true);
  void CopyFilePage(bool AAtOnce = true);
  void CopyGUIPage(bool AAtOnce = true);
  void CopyQueryPage(bool AAtOnce = true);
  void CopySheetPage(bool AAtOnce = true);
  void CopyToolBarPage(bool AAtOnce = true);

 private:
  QStyle* FTrackBarStyle = nullptr;
  // An option check box and the ordinal of the option it sets.
  struct TSOptionBox {
    QCheckBox* Box;
    int Option;
  };
  template <class E>
  QCheckBox* AddOptionBox(std::vector<TSOptionBox>& APage, E AOption, const QString& AName, const QString& ACaption);
  template <class E>
  void LinkOptions(const std::vector<TSOptionBox>& APage, const TSSet<E>& AOptions);
  template <class E>
  void ApplyOptions(const std::vector<TSOptionBox>& APage, TSSet<E>& AOptions) const;
  void CreateFilePage();
  void CreateQueryPage();
  void CreateSheetPage();
  void CreateColumnsPage();
  void CreateOptionsPage();
  void CreateCardsPage();
  void CreateToolBarPage();
  void UpdateValueLabels();
  QCheckBox* FindBox(const QString& AName) const;

  TSUserPrefs* FPrefs = nullptr;
  bool FLinking = false;
  std::vector<TSOptionBox> FFileBoxes, FQueryBoxes, FSheetBoxes, FGUIBoxes, FCardBoxes, FToolBarBoxes;
};

// The preferences command: the dialog within a wait level; after Ok the recent file list
// is cut to its length, its menu rebuilt, the preferences saved and the bars updated.
int OpenPreferencesForm();
