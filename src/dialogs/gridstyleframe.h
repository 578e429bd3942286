// The sample grid of a grid style: a grid built by a descendant for its style kind inside
// a scroll box, and the set of cell styles the user picked in it (click, Ctrl+click,
// rubber band). Also the sample texts and styles that the sample builders share.
#pragma once

#include <array>
#include <functional>
#include <initializer_list>
#include <vector>

#include "foundation/gridcellstyle.h"
#include "gui/frame.h"
#include "gui/gridrect.h"

class QScrollArea;
class TSGrid;
class TSGridBand;
class TSGridCell;
class TSGridRow;
class TSGridSector;
class TSGridStyle;
class TSTextGridCell;
class TSSheetStyle;

class TSGridStyleFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSGridStyleFrame(QWidget* AParent = nullptr);
  ~TSGridStyleFrame() override;

  // Sizes the scroll box to the frame; called once by the editor that creates the frame.
  void Init();
  virtual void Link(TSGridStyle* AGridStyle) { fGridStyle = AGridStyle; }
  TSGridStyle* GridStyle() const { return fGridStyle; }
  // Rebuilds the sample with the linked style.
  void PrepareGrid(bool ARepaint);
  // The painter of a cell style for this screen, with the linked style's adjustments.
  void AcquireGridCellStylePainter(TSGridCellStyle& AGridCellStyle) const;
  // Selects a cell style as if its first cell had been clicked, and shows the selection.
  void SelectGridCellStyle(TSGridCellStyle* AGridCellStyle);
  bool ShowSelection() const { return FShowSelection; }
  void SetShowSelection(bool AValue);
  // Marks the cells whose style is selected (only while the selection is shown).
  void UpdateSelection();
  bool IsSelected(const TSGridCellStyle* AGridCellStyle) const;
  // The grid painted again.
  void Repaint();

  // The selection gestures; the editor may route the grid's mouse-down through its own
  // handler, which calls grGridCellMouseDown.
  void grGridCellMouseDown(TSGridCell* AGridCell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                           int AY);
  void grGridCellMouseUp(TSGridCell* AGridCell, Qt::MouseButton AButton, Qt::KeyboardModifiers AShift, int AX,
                         int AY);
  void grGridMouseMove(Qt::MouseButtons AButtons, Qt::KeyboardModifiers AShift, int AX, int AY);

  // Every cell of the sample in the grid's strip order.
  void ForEachGridCell(const std::function<void(TSGridCell*)>& AVisit) const;
  // The distinct cell styles of the sample's cells, in strip order.
  std::vector<TSGridCellStyle*> SampleGridCellStyles() const;
  static TSGridCellStyle* CellStyleOf(const TSGridCell* AGridCell);

  // The sample metrics from the frame's font.
  int IntWidth() const { return FIntWidth; }
  int ColWidth() const { return FColWidth; }
  int NumWidth() const { return FNumWidth; }
  int BandWidth(TSGridBandKind ABandKind) const;

  QScrollArea* sbGrid;
  TSGrid* grGrid;
  bool CanSelect = false;
  // The selected cell styles; the first is the one the editor shows.
  std::vector<TSGridCellStyle*> SelectedGridCellStyles;
  TSSheetStyle* FSheetStyle = nullptr;  // kept for the owner; the frame never reads it

 protected:
  // Builds the sample into grGrid and answers its width and height.
  virtual void InternalPrepareGrid(int& AWidth, int& AHeight) = 0;
  // A cell made by the builder: marked when the selection is shown and its style selected.
  void MarkNewGridCell(TSGridCell* AGridCell) const;
  // Builder steps: a row of its own row set at the end of the sample, an empty row of a
  // fixed height, a sector, and a text cell of AWidth (marked as the selection says).
  TSGridRow* NewSampleRow(bool ALightAdjustment = false);
  void NewSampleSeparator(int AHeight);
  TSGridSector* NewSampleSector(TSGridRow* ARow, TSGridBand* ABand, TSGridCellStyle* AStyle);
  TSTextGridCell* NewSampleCell(TSGridSector* ASector, int AWidth, const QString& AText, bool ANumeric = false,
                                TSGridCellStyle* AStyle = nullptr);
  // The sum of the heights of the sample's rows, and of the widths of its bands.
  int SampleHeight() const;
  int SampleWidth() const;

  // The sample's bands by kind: the row-number and item bands after fixed leading bands
  // of the given widths, the four value bands in a scrolling group.
  using TSSampleBands = std::array<TSGridBand*, EnumCount<TSGridBandKind>()>;
  TSSampleBands NewSampleBands(std::initializer_list<int> ALeadingWidths = {});
  // The body's header: the section row, the section, band and column headers of every
  // band, in the label styles of the linked style.
  void NewSampleHeaderRows(const TSSampleBands& ABands);
  // One data row: row number, the item's code and description, a value and an alarm per
  // value band (in the row's alarm styles, or plainly in the value's style).
  struct TSSampleRow {
    TSGridRowKind RowKind;
    QString Number = {};
    QString Code = {};
    QString Description = {};  // empty: the code fills the item band
    int Value = 0;
    int Alarm = 0;
    bool AlarmStyles = true;
    bool LightAdjustment = false;
    bool SortedDescription = false;
    bool SortedValue = false;
    bool HighlightDescription = false;
  };
  void NewSampleDataRow(const TSSampleBands& ABands, const TSSampleRow& ARow);
  // The title row over the whole width ("Titolo" in the item band).
  TSGridRow* NewSampleTitleRow(const TSSampleBands& ABands);
  // The three detail rows: values 10, 20, 30, the first primary value sorted, the second
  // row lighter, only the third in the bottom-row alarm styles.
  void NewSampleDetailRows(const TSSampleBands& ABands, bool AHighlightDescriptions);
  void resizeEvent(QResizeEvent* AEvent) override;

  TSGridStyle* fGridStyle = nullptr;

 private:
  void ComputeMetrics();
  void AddSelected(TSGridCellStyle* AGridCellStyle);

  QWidget* FGridHolder;
  bool FShowSelection = false;
  bool FSelectionEnabled = false;
  TRect FSelectionRect;
  TSGridCellStyle* FSelectedGridCellStyle = nullptr;
  int FIntWidth = 0;
  int FColWidth = 0;
  int FNumWidth = 0;
};

// The alarm cell style that samples show in a value band for a row kind: primary band
// the highest alarm, custom band the lowest; nullptr for the other bands.
TSGridCellStyle* SampleAlarmGridCellStyle(const TSGridStyle& AGridStyle, TSGridBandKind ABandKind,
                                          TSGridRowKind ARowKind);
// The sample value and alarm texts of a value band for a number; empty for other bands.
QString SampleValueText(TSGridBandKind ABandKind, int AValue);
QString SampleAlarmText(TSGridBandKind ABandKind, int AValue);
