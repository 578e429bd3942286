// The chart style editor: the automatic colour palette of chart series, shown on a small
// sample pie whose slices edit their palette colours, and the three navigation colours.
#pragma once

#include <memory>

#include "dialogs/styleform.h"
#include "foundation/color.h"
#include "gui/virtualtree.h"

class QGroupBox;
class QPushButton;
class TSChartStyle;
class TSChartView;
class TSDragObjectEx;
class TSDrawSeries;
class TSMoveDragObject;
class TSTeeChart;

class TfrmChartStyle : public TfrmStyle {
  Q_OBJECT

 public:
  explicit TfrmChartStyle(QWidget* AParent = nullptr);
  ~TfrmChartStyle() override;

  std::unique_ptr<TSStyle> StyleClass() const override;
  TSChartStyle* ChartStyle() const;
  void LinkStyleControls() override;
  void UpdateStyleControls() override;
  void InternalApply() override;

  // The colour shown by a row of either list.
  static TColor RowColor(const TSVirtualNode* ANode);
  // The palette as the list shows it, in row order.
  QList<TColor> PaletteRows() const;

  // Colour editing: the first selected row of the list, through the colour dialog.
  void EditColor(TSVirtualTree* ATree);
  void pbAddPaletteColorClick();
  void pbRemovePaletteColorClick();
  // A click on the sample pie at a point of its widget.
  void chartTemplateMouseDown(int AX, int AY);

  // Moving palette rows: a drag starts only with more than one row; a drop is taken only
  // from a move of this list's rows and never on a selected row.
  bool CanDragPalette() const;
  bool PaletteDragOver(const TSDragObjectEx* ASource, const TSVirtualNode* ATarget) const;
  void PaletteDragDrop(TSMoveDragObject& ASource, TSVirtualNode* ATarget, TSDropMode ADropMode);

  // Set by the style picker before opening: a chart report's look has no navigation.
  bool IsChartReport = false;

  QGroupBox* gbColorPalette;
  TSVirtualTree* vtvColorPalette;
  QPushButton* pbAddPaletteColor;
  QPushButton* pbRemovePaletteColor;
  TSChartView* chartTemplate;
  QGroupBox* gbColors;
  TSVirtualTree* vtvColors;
  TSTeeChart& SampleChart() const { return *FSampleChart; }
  TSDrawSeries* PieSeries = nullptr;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  void FillPaletteList();
  void FillColorsList();
  void AddPaletteRow(TColor AColor);
  static void SetRowColor(TSVirtualNode* ANode, TColor AColor);
  // After every palette edit: the rows into the style (its defaults when none), the pie.
  void WritePalette();
  void WriteNavigationColors();
  void RefreshSamplePie();
  void UpdateRemoveButton();
  void SelectAlone(TSVirtualTree* ATree, TSVirtualNode* ANode);
  std::unique_ptr<TSTeeChart> FSampleChart;
  // The move of palette rows while a drag of them runs.
  std::unique_ptr<TSMoveDragObject> FPaletteDrag;
};
