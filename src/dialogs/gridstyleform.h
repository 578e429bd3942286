// The editor base of the grid styles (sheet and sheet-printout styles): a sample grid in
// which the cell styles to edit are picked, the cell style frame over the picked ones, a
// list naming every cell style of the sample, copy and paste of a cell style, and a
// floating preview that shows the style without selection marks. Every change is
// recorded for undo and drawn at once.
#pragma once

#include <memory>
#include <vector>

#include "dialogs/styleform.h"
#include "gui/form.h"

class QComboBox;
class QLabel;
class QTabWidget;
class TSGridCell;
class TSGridCellStyle;
class TSGridCellStyleFrame;
class TSGridStyle;
class TSGridStyleFrame;

// The preview window of a grid style editor: its own copy of the style drawn by a sample
// frame of the style's kind, which can select nothing. Closing it only hides it.
class TfrmGridStylePreview : public TfrmForm {
  Q_OBJECT

 public:
  // The window owns AGridStyle; AFrame fills it.
  TfrmGridStylePreview(QWidget* AOwner, std::unique_ptr<TSGridStyle> AGridStyle, TSGridStyleFrame* AFrame);
  ~TfrmGridStylePreview() override;
  TSGridStyle* GridStyle() const { return FGridStyle.get(); }
  TSGridStyleFrame* GridStyleFrame() const { return FGridStyleFrame; }
  // The style prepared for this window's screen and the sample rebuilt and painted.
  void UpdateGrid();
  double DefaultHeightRatio() const override { return 0; }
  double DefaultWidthRatio() const override { return 0; }

 protected:
  void closeEvent(QCloseEvent* AEvent) override;
  void hideEvent(QHideEvent* AEvent) override;
  void changeEvent(QEvent* AEvent) override;

 private:
  void RefreshOwnerBar();
  std::unique_ptr<TSGridStyle> FGridStyle;
  TSGridStyleFrame* FGridStyleFrame;
};

class TfrmGridStyle : public TfrmStyle {
  Q_OBJECT

 public:
  explicit TfrmGridStyle(QWidget* AParent = nullptr);
  ~TfrmGridStyle() override;

  TSGridStyle* GridStyle() const;
  TSGridCellStyle* GridCellStyle() const { return fGridCellStyle; }
  // Shows a cell style: its list entry selected and the cell style frame linked to it.
  void SetGridCellStyle(TSGridCellStyle* AGridCellStyle);
  virtual TSGridStyleFrame* GridStyleFrame() const = 0;
  virtual TfrmGridStylePreview* GridStylePreviewForm() const = 0;
  // Names the sample's cell styles in the element list.
  virtual void FillGridCellStyles(const std::vector<TSGridCellStyle*>& AGridCellStyles) = 0;
  // Prepares the style for the screen and rebuilds and repaints the sample.
  virtual void UpdateSampleGrid();
  // The preview's copy of the style refreshed and redrawn.
  // AFromSnapshot: the history's current snapshot is the style's image (a change was just
  // recorded), so the preview's copy reads it instead of the style being written again.
  void UpdatePreview(bool AFromSnapshot = false);
  bool PreviewVisible() const;
  // The working copy prepared for this window's screen.
  void PrepareGridStyle();
  // Records a completed change: undo snapshot, sample rebuilt, preview refreshed.
  void StyleChanged();

  void LinkStyleControls() override;
  void UpdateStyleControls() override;
  void UpdateBar() override;
  void mniUndoClick() override;
  void mniRedoClick() override;
  void mniCopyClick();
  void mniPasteClick();
  void mniPreviewClick();
  // A mouse down on a cell of the sample: the selection gesture, the first selected cell
  // style shown, and the cell menu on the right button.
  void grGridCellMouseDown(TSGridCell* AGridCell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                           int AY);
  TSGridCellStyle* ClipboardGridCellStyle() const { return FClipboardGridCellStyle.get(); }

  QTabWidget* tcGridStyle;
  QWidget* pnlGridCellStyle;
  QLabel* lblGridCellStyles;
  QComboBox* cmbGridCellStyles;
  TSGridCellStyleFrame* frameGridCellStyle;
  QWidget* pnlOptions;

 protected:
  // What the concrete editor's construction ends with, once its sample frame exists: the
  // frame placed and sized, selection by click on, the grid's mouse-down routed here.
  void InitGridStyleFrame();
  // Adds an entry to the element list (sorted by caption).
  void AddGridCellStyleEntry(const QString& ACaption, TSGridCellStyle* AGridCellStyle);
  void DoShow() override;

 private:
  void GridCellStyleChosen();
  TSGridCellStyle* SelectedEntry() const;
  TSGridCellStyle* fGridCellStyle = nullptr;
  std::unique_ptr<TSGridCellStyle> FClipboardGridCellStyle;
  QWidget* FSampleHolder;
};
