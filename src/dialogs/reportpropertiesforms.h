// The settings dialogs of the three report kinds: "Imposta report" for a response sheet,
// "Imposta stampa" for a list sheet and "Imposta report grafico" for a chart, each a page
// control of the print frames linked to the report's objects and written back on OK or
// Apply; and the per-layer options dialog of the response-sheet report.
#pragma once

#include <array>
#include <memory>

#include "dialogs/printprefsframes.h"
#include "formats/formattypes.h"
#include "foundation/bits.h"
#include "shell/reportproperties.h"

class QComboBox;
class QGroupBox;
class QPushButton;
class QRadioButton;
class TSChartLookFrame;
class TSChartReport;
class TSChartReportFormatFrame;
class TSChartStyle;
class TSCoverPrefsFrame;
class TSPaperPrefsFrame;
class TSPrintAreaPrefs;
class TSPrintAreaPrefsFrame;
class TSScriptFrame;
class TSSheet;
class TSSheetPrintoutLook;
class TSSheetPrintoutLookFrame;
class TSSheetReport;
class TSVirtualTree;
struct TSVirtualNode;

using TSLayersFlags = std::array<TSBits, EnumCount<TSLayerSheetPrintoutFormatOption>()>;

// What the three dialogs share: the read settings, the layout of break and head layers, the
// title, the printout options, the page, the printout look, the paper and the cover, with
// their favourites. Each kind adds its own controls and its order of applying.
class TfrmSheetReportProperties : public TfrmReportProperties {
  Q_OBJECT

 public:
  explicit TfrmSheetReportProperties(QWidget* AParent = nullptr);

  TSPageControl* pcReportProperties = nullptr;
  QWidget* tsParams = nullptr;
  QWidget* tsPage = nullptr;
  QWidget* tsFormat = nullptr;
  QWidget* tsLook = nullptr;
  QWidget* tsPaper = nullptr;
  QWidget* tsCover = nullptr;

  QGroupBox* gbObject = nullptr;
  TSReadPrefsFrame* frameReadPrefs = nullptr;
  QGroupBox* gbLayout = nullptr;
  QRadioButton* rbAutoLayout = nullptr;
  QRadioButton* rbCustomLayout = nullptr;
  QComboBox* cmbBreakLayer = nullptr;
  QComboBox* cmbHeadLayer = nullptr;
  QGroupBox* gbTitle = nullptr;
  TSScriptFrame* frameTitleScript = nullptr;
  QGroupBox* gbOptions = nullptr;
  TSPrintoutPrefsFrame* framePrintoutPrefs = nullptr;
  QPushButton* pbAsFavoritePrintoutPrefs = nullptr;
  TSPrintAreaPrefsFrame* framePrintAreaPrefs = nullptr;
  QPushButton* pbAsFavoritePrintAreaPrefs = nullptr;
  // The sheet kinds' format page (none in the chart dialog).
  TSSheetPrintoutFormatFrame* frameSheetPrintoutFormat = nullptr;
  QPushButton* pbAsFavoriteSheetPrintoutFormat = nullptr;
  TSSheetPrintoutLookFrame* frameSheetPrintoutLook = nullptr;
  QPushButton* pbAsFavoriteSheetPrintoutLook = nullptr;
  TSPaperPrefsFrame* framePaperPrefs = nullptr;
  QPushButton* pbAsFavoritePaperPrefs = nullptr;
  TSCoverPrefsFrame* frameCoverPrefs = nullptr;
  QPushButton* pbAsFavoriteCoverPrefs = nullptr;

  // The chosen break and head layer ids (0 for none).
  qint32 FBreakLayerId = 0;
  qint32 FHeadLayerId = 0;

  TSSheetReport* SheetReport() const;
  TSSheet* Sheet() const;
  // The read mode the radio buttons choose.
  TSReadMode ChosenReadMode() const;
  // Refills both layer lists (and the kind's own layer controls) for the read mode.
  virtual void UpdateLayerLists();
  void rbLayoutClick() { UpdateLayerLists(); }

  // The title, then the sheet printout format's omissis text.
  bool CheckData() override;
  void pbAsFavoritePrintoutPrefsClick();
  void pbAsFavoritePrintAreaPrefsClick();
  void pbAsFavoriteSheetPrintoutFormatClick();
  void pbAsFavoriteSheetPrintoutLookClick();
  void pbAsFavoritePaperPrefsClick();
  void pbAsFavoriteCoverPrefsClick();

  // The id of the layer of the sheet's root row level, of its bottom level, and of the
  // last layer for the chosen read mode.
  int RootRowLayerId() const;
  int BottomLayerId() const;
  int LastLayerId() const;

 protected:
  // The user's preferences of this kind that the favourites buttons use.
  struct TSFavorites {
    TSPrintAreaPrefs* PrintAreaPrefs = nullptr;
    TSPrintoutPrefs* PrintoutPrefs = nullptr;
    TSSheetPrintoutFormat* SheetPrintoutFormat = nullptr;
    TSSheetPrintoutLook* SheetPrintoutLook = nullptr;
  };
  virtual TSFavorites Favorites() const = 0;
  template <class TPrefs>
  static TSFavorites FavoritesOf(TPrefs& APrefs) {
    return {&APrefs.PrintAreaPrefs, &APrefs.PrintoutPrefs, &APrefs.SheetPrintoutFormat, &APrefs.SheetPrintoutLook};
  }

  // A page of the page control with its help context.
  QWidget* AddPage(const QString& ACaption, int AHelpContext);
  // A favourites button placed under a page's frame.
  QPushButton* AddFavoriteButton(QWidget* APage, const char* AName, const QString& ACaption);
  // The parameters page's groups (the kind decides which show) and the layer lists.
  void BuildParamsPage(TSPrintoutPrefsFrame* APrintoutPrefsFrame, int AHelpContext);

  // Open steps: the title with the read settings; these with the layout and the printout
  // options; the page; the look, paper and cover.
  void LinkTitle();
  void LinkParams();
  void LinkPrintArea();
  void LinkLookPaperCover();
  // Apply steps in the same pieces.
  void ApplyTitle();
  void ApplyLayout();
  void ApplyLookPaperCover();

 private:
  void FillLayerList(QComboBox* AList, bool AEnabled, int ALastId, qint32 ASelectedId);
};

class TfrmResponseSheetReportProperties : public TfrmSheetReportProperties {
  Q_OBJECT

 public:
  explicit TfrmResponseSheetReportProperties(QWidget* AParent = nullptr);

  QPushButton* pbLayerFlags = nullptr;
  QPushButton* pbPivotGridStyles = nullptr;

  // The per-layer options set layer by layer, and per option the layers where it holds.
  TSLayerSheetPrintoutFormatOptions CustomLayerSheetPrintoutFormatOptions;
  TSLayersFlags LayersFlags;

  void InternalApply() override;
  void pbPivotGridStylesClick();
  void pbLayerFlagsClick();
  void UpdatePivotGridStylesButton();

 protected:
  void InternalOpen() override;
  TSFavorites Favorites() const override;
};

class TfrmListSheetReportProperties : public TfrmSheetReportProperties {
  Q_OBJECT

 public:
  explicit TfrmListSheetReportProperties(QWidget* AParent = nullptr);

  void InternalApply() override;

 protected:
  void InternalOpen() override;
  TSFavorites Favorites() const override;
};

class TfrmChartReportProperties : public TfrmSheetReportProperties {
  Q_OBJECT

 public:
  explicit TfrmChartReportProperties(QWidget* AParent = nullptr);

  QGroupBox* gbCharts = nullptr;
  QRadioButton* rbAutoLayers = nullptr;
  QRadioButton* rbCustomLayers = nullptr;
  TSVirtualTree* vtvCustomLayers = nullptr;
  TSChartReportFormatFrame* frameChartReportFormat = nullptr;
  QPushButton* pbAsFavoriteChartReportFormat = nullptr;
  TSPageControl* pcLook = nullptr;
  TSChartLookFrame* frameChartLook = nullptr;
  QPushButton* pbAsFavoriteChartLook = nullptr;

  // The layers whose charts print.
  TSBits FCustomLayers;

  TSChartReport* ChartReport() const;
  bool CheckData() override;
  void InternalApply() override;
  bool NeedsApplication() override {
    TfrmSheetReportProperties::NeedsApplication();
    return true;
  }
  void UpdateLayerLists() override;
  void UpdateCustomLayers();
  void pbAsFavoriteChartReportFormatClick();
  void pbAsFavoriteChartLookClick();

 protected:
  void InternalOpen() override;
  TSFavorites Favorites() const override;

 private:
  // A copy of the chart's own look style, standing for "Automatico".
  std::unique_ptr<TSChartStyle> FAutomaticChartStyle;
};

// "Impostazione opzioni personalizzate livelli": per option, automatic (every layer as the
// sheet printout format says) or the layers checked one by one. Edits the owner dialog's
// working copies, which reach the report when the owner applies.
class TfrmLayerSheetPrintoutFormatOptions : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmLayerSheetPrintoutFormatOptions(TfrmResponseSheetReportProperties* AOwner);

  QComboBox* cmbLayerSheetPrintoutFormatOptions = nullptr;
  QRadioButton* rbAuto = nullptr;
  QRadioButton* rbCustom = nullptr;
  TSVirtualTree* vtvLayers = nullptr;

  TSLayerSheetPrintoutFormatOption FLayerSheetPrintoutFormatOption = TSLayerSheetPrintoutFormatOption::lhspfoPrintHeads;
  qint32 FFirstLayerId = 0;
  qint32 FLastLayerId = 0;

  int Open();
  void ShowOption();
  void rbAutoClick();
  void RestoreBackup() override;
  bool IsChangedFromBackup() override;
  bool IsChangedSinceApplied() override;
  void UpdateApplication() override;

 private:
  TfrmResponseSheetReportProperties* FOwner;
  TSLayerSheetPrintoutFormatOptions FBackupOptions;
  TSLayersFlags FBackupFlags;
  TSLayerSheetPrintoutFormatOptions FAppliedOptions;
  TSLayersFlags FAppliedFlags;
};

// The caption of a per-layer option in the options dialog.
QString LayerSheetPrintoutFormatOptionCaption(TSLayerSheetPrintoutFormatOption AOption);

// Installs the dialogs as the report settings launcher (by the report's kind).
void InstallReportPropertiesForms();
