// TSPrintAreaPrefsFrame, the page setup of every report dialog: paper, orientation,
// centring and the six margins, measured against the chosen printer or the generic
// device, with a scaled page in which a click focuses the margin that governs that part.
// The controls write straight into the edited print-area settings.
#pragma once

#include <array>

#include "dialogs/printarealayout.h"
#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;
class TSPrintAreaPrefs;
class TSPrintPrefs;
class TSPrintoutDevice;
class TSSpinEdit;

class TSPrintAreaPrefsFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSPrintAreaPrefsFrame(QWidget* AParent = nullptr);

  QComboBox* cmbPaperSize = nullptr;
  QCheckBox* cbUseVirtualDevice = nullptr;
  QRadioButton* rbAutoOrientation = nullptr;
  QRadioButton* rbLandscape = nullptr;
  QRadioButton* rbPortrait = nullptr;
  QGroupBox* gbPosition = nullptr;
  QCheckBox* cbCenterHorizontally = nullptr;
  QCheckBox* cbCenterPageHorizontally = nullptr;
  QCheckBox* cbCenterVertically = nullptr;
  QCheckBox* cbCenterPageVertically = nullptr;
  TSSpinEdit* txtTopMargin = nullptr;
  TSSpinEdit* txtBottomMargin = nullptr;
  TSSpinEdit* txtLeftMargin = nullptr;
  TSSpinEdit* txtRightMargin = nullptr;
  TSSpinEdit* txtHeaderMargin = nullptr;
  TSSpinEdit* txtFooterMargin = nullptr;
  // The preview area: the sheet, its shadow, bands, print area, body block and guide line.
  QWidget* pnlDesktop = nullptr;
  // The hatched block standing for the printed content (a chart report hides it).
  bool ShowBody = true;

  void Link(TSPrintPrefs* APrintPrefs, TSPrintAreaPrefs* APrintAreaPrefs);
  // Copies the edited settings into the target (nothing for nullptr or the edited object).
  void Apply(TSPrintAreaPrefs* APrintAreaPrefs) const;

  TSPrintoutDevice* PreviewDevice() const { return FPreviewDevice; }
  const TSPrintAreaLayout& Layout() const { return FLayout; }
  // The margin edit of a margin, and the one a click on the sheet at APoint (sheet
  // coordinates) focuses.
  TSSpinEdit* MarginEdit(TSPrintAreaMargin AMargin) const { return FMarginEdits[Ord(AMargin)]; }
  void ClickSheet(QPoint APoint);
  // The margin whose guide line shows, if any.
  bool GuideMargin(TSPrintAreaMargin& AMargin) const;

  void cmbPaperSizeChange();
  void rbOrientationClick();
  void cbCenterClick();
  void txtMarginChange(TSSpinEdit* ASender);
  void cbUseVirtualDeviceClick();

 protected:
  void LinkControls() override;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void PrepareDevice();
  void ApplyCenteringRule();
  void UpdateMargins(TSSpinEdit* ASender);
  void LayoutPreview();

  TSPrintPrefs* FPrintPrefs = nullptr;
  TSPrintAreaPrefs* fPrintAreaPrefs = nullptr;
  TSPrintoutDevice* FPreviewDevice = nullptr;
  std::array<TSSpinEdit*, EnumCount<TSPrintAreaMargin>()> FMarginEdits{};
  TSPrintAreaLayout FLayout;
  bool FUpdatingMargins = false;
  // The margin edit that holds the focus (-1: none).
  int FFocusedMargin = -1;
};
