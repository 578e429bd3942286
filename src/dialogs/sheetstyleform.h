// The sheet style editor: the grid style editor over a sheet style, with the sheet's eight
// colours, its separator, light and border numbers and three options on the "Foglio" page;
// and its preview window.
#pragma once

#include <array>

#include "dialogs/gridstyleform.h"
#include "foundation/types.h"

class QCheckBox;
class QGroupBox;
class TSSheetStyle;
class TSSheetStyleFrame;
class TSSpinEdit;
struct TSVirtualNode;
class TSVirtualTree;

class TfrmSheetStylePreview : public TfrmGridStylePreview {
  Q_OBJECT

 public:
  explicit TfrmSheetStylePreview(QWidget* AOwner);
  TSSheetStyle* SheetStyle() const;
  TSSheetStyleFrame* frameSheetStyle = nullptr;

 private:
  TfrmSheetStylePreview(QWidget* AOwner, TSSheetStyleFrame* AFrame);
};

class TfrmSheetStyle : public TfrmGridStyle {
  Q_OBJECT

 public:
  explicit TfrmSheetStyle(QWidget* AParent = nullptr);
  ~TfrmSheetStyle() override;

  std::unique_ptr<TSStyle> StyleClass() const override;
  TSSheetStyle* SheetStyle() const;
  TSGridStyleFrame* GridStyleFrame() const override;
  TfrmGridStylePreview* GridStylePreviewForm() const override { return FSheetStylePreviewForm; }
  void FillGridCellStyles(const std::vector<TSGridCellStyle*>& AGridCellStyles) override;
  void UpdateStyleControls() override;
  void UpdateSampleGrid() override;

  // Opens the colour dialog on the selected colour row; on OK the row, the style and the
  // sample take the colour and the change is recorded.
  void EditSelectedColor();
  // The colour row of a sheet colour.
  TSVirtualNode* ColorNode(TSSheetStyleColor AColor) const;

  QGroupBox* gbColors;
  TSVirtualTree* vtvColors;
  QGroupBox* grOptions;
  TSSpinEdit* txtBandSeparatorWidth;
  TSSpinEdit* txtRowSeparatorHeight;
  TSSpinEdit* txtRowLightAdjustment;
  TSSpinEdit* txtBandLightAdjustment;
  TSSpinEdit* txtBorderWidth;
  QCheckBox* cbCutBandHeaderCorner;
  QCheckBox* cbUseDescriptionTextColor;
  QCheckBox* cbCollapseBorders;
  TSSheetStyleFrame* frameSheetStyle = nullptr;

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void WriteColors();
  void NumbersChanged();
  void OptionClicked(QCheckBox* ABox);
  std::array<QCheckBox*, 3> OptionCheckBoxes() const;
  TfrmSheetStylePreview* FSheetStylePreviewForm = nullptr;
};
