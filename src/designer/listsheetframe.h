// TSListSheetFrame: a list sheet shown as a flat table of one level's records, with one
// header row, optional row numbers and mark check boxes. The rows shown are the positions
// of an active track (all records, or those a search found); only the rows that fill the
// screen are built, and every scroll builds them again.
#pragma once

#include <memory>

#include "designer/sheetframe.h"
#include "foundation/track.h"

class TSLevelTrack;
class TSListSheet;

class TSListSheetFrame : public TSSheetFrame {
  Q_OBJECT

 public:
  explicit TSListSheetFrame(QWidget* AOwner = nullptr);
  ~TSListSheetFrame() override;

  // The record positions shown, in order; not owned. Set before the first view update;
  // each change clears the selection and brings the top and focused rows into the track.
  TSTrack* ActiveTrack() const { return FActiveTrack; }
  void SetActiveTrack(TSTrack* AValue);
  // 0 .. row count - 1 of the bottom level; owned by the frame.
  TSTrack* FullTrack() const { return FFullTrack.get(); }
  TSListSheet* ListSheet() const;

  bool CanShowTopLevels() const override { return false; }
  int GetExtraGridWidth() const override { return 0; }
  void PrepareBottomLevel() override;
  void FillGridRows(int ATopRowIndex, int ABottomRowIndex) override;
  bool SetRowMarks(TSGridRowSet* AGridRowSet, int ARowIndex, bool AValue, bool DoSetSelection) override;
  bool ToggleRowMark(TSGridRowSet* AGridRowSet, int ARowIndex, bool DoSetSelection) override;
  // In edit mode a column header's text (a script) is edited in the script editor.
  void EditGridCell(TSGridCell* AGridCell) override;

  // Whether the record at a position of the active track is marked.
  bool IsPositionMarked(int APosition) const;

 protected:
  void FrameResize() override;
  void grGridCellCanEdit(TSGridCell* AGridCell, bool& CanEdit);
  void grGridCellCanDrag(TSGridCell* AGridCell, bool& CanDrag);
  void grGridBackgroundMouseDown(Qt::MouseButton AButton);

 private:
  // The bit of a position's record in the level track's mark bits; -1 outside the track.
  int MarkBitOfPosition(int APosition) const;
  void FillRowsDown(int AFirst, int& AHeight);
  void FillRowsUp(int ALast, int AFirst, int& AHeight);
  void CreateListRow(int APosition, int ASeparatorHeight, bool ALightAdjustment);
  void SetSortArrows(TSGridRow* AGridRow);
  int ListScreenHeight() const;

  TSTrack* FActiveTrack = nullptr;
  std::unique_ptr<TSTrack> FFullTrack;
  TSLevelTrack* FLevelTrack = nullptr;
};
