// The sheet-printout style editor: the grid style editor over a sheet-printout style, with
// its ten separator, light and border numbers and the border option on the "Report" page;
// and its preview window.
#pragma once

#include <array>

#include "dialogs/gridstyleform.h"

class QCheckBox;
class QGroupBox;
class TSSheetPrintoutStyle;
class TSSheetPrintoutStyleFrame;
class TSSpinEdit;

class TfrmSheetPrintoutStylePreview : public TfrmGridStylePreview {
  Q_OBJECT

 public:
  explicit TfrmSheetPrintoutStylePreview(QWidget* AOwner);
  TSSheetPrintoutStyle* SheetPrintoutStyle() const;
  TSSheetPrintoutStyleFrame* frameSheetPrintoutStyle = nullptr;

 private:
  TfrmSheetPrintoutStylePreview(QWidget* AOwner, TSSheetPrintoutStyleFrame* AFrame);
};

class TfrmSheetPrintoutStyle : public TfrmGridStyle {
  Q_OBJECT

 public:
  explicit TfrmSheetPrintoutStyle(QWidget* AParent = nullptr);
  ~TfrmSheetPrintoutStyle() override;

  std::unique_ptr<TSStyle> StyleClass() const override;
  TSSheetPrintoutStyle* SheetPrintoutStyle() const;
  TSGridStyleFrame* GridStyleFrame() const override;
  TfrmGridStylePreview* GridStylePreviewForm() const override { return FSheetPrintoutStylePreviewForm; }
  void FillGridCellStyles(const std::vector<TSGridCellStyle*>& AGridCellStyles) override;
  void UpdateStyleControls() override;

  QGroupBox* gbOptions;
  TSSpinEdit* txtBandSeparatorWidth;
  TSSpinEdit* txtRowSeparatorHeight;
  TSSpinEdit* txtRowLightAdjustment;
  TSSpinEdit* txtBodySeparatorHeight;
  TSSpinEdit* txtBandLightAdjustment;
  TSSpinEdit* txtBorderWidth;
  TSSpinEdit* txtBlockSeparatorHeight;
  TSSpinEdit* txtBodyTotalSeparatorHeight;
  TSSpinEdit* txtHeadSeparatorHeight;
  TSSpinEdit* txtHeadTotalSeparatorHeight;
  QCheckBox* cbCollapseBorders;
  TSSheetPrintoutStyleFrame* frameSheetPrintoutStyle = nullptr;

 private:
  // The ten numbers written into the style, and read from it.
  void NumbersChanged();
  void ReadNumbers();
  TfrmSheetPrintoutStylePreview* FSheetPrintoutStylePreviewForm = nullptr;
};
