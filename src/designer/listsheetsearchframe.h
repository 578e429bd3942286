// TSListSheetSearchFrame, the body of the list filter dialog: a filter value's members in a
// list sheet where the user ticks the items the filter keeps, a search of the list by text,
// and three pages (the whole list, the search results, the ticked items). Filter values
// the list lacks are kept as additional codes in a value table under the ticked items, so
// that writing the filter back never loses them.
#pragma once

#include <functional>
#include <memory>

#include "designer/sheetsearch.h"
#include "foundation/bits.h"
#include "foundation/track.h"
#include "gui/frame.h"

class QComboBox;
class QLabel;
class QPushButton;
class QSplitter;
class QTabBar;
class TSFilter;
class TSGridCell;
class TSGridLevel;
class TSLevel;
class TSLevelTrack;
class TSListSheet;
class TSListSheetFrame;
class TSValueTable;
class TSValueTableFrame;

class TSListSheetSearchFrame : public TSViewFrame {
  Q_OBJECT

 public:
  // The pages of tcMain.
  enum TSPage { pgList = 0, pgSearchResults = 1, pgSelectedItems = 2 };

  TSListSheetSearchFrame(TSCustomFrame* ACustomFrame, QWidget* AParent);
  ~TSListSheetSearchFrame() override;

  QWidget* pnlHeader = nullptr;
  QLabel* lblSearch = nullptr;
  QComboBox* cmbSearch = nullptr;
  QPushButton* pbSearch = nullptr;
  QTabBar* tcMain = nullptr;
  TSListSheetFrame* frameListSheet = nullptr;
  QSplitter* splValueTableFrame = nullptr;
  // The caption and the additional codes below the list.
  QWidget* pnlValueTable = nullptr;
  TSValueTableFrame* frameValueTable = nullptr;

  // Whether the search compares case-sensitively; set by the owner.
  bool CaseSensitive = false;
  // An item was ticked or unticked.
  std::function<void()> OnChange;

  // Binds the frame to a list and a filter and ticks the filter's items; page 0 shows.
  void Link(TSListSheet* AListSheet, TSFilter* AFilter);
  // Ticks the list items that are values of the filter; the others become additional codes.
  void LoadDataRecords(TSFilter* AFilter);
  // Writes the ticked items and the additional codes into the filter; false (the filter
  // untouched) when the additional codes hold a row that cannot be stored.
  bool Apply(TSFilter& AFilter, bool AAllowNulls, bool AExcludeItems);
  // Unticks everything and empties the additional codes.
  void ClearSelectedItems();

  void EditModeChanged() override;
  void UpdateContent() override {}

  int PageIndex() const { return FPage; }
  void ShowPage(int APage);
  const TSTrack& HitTrack() const { return FHitTrack; }
  const TSTrack& MarkTrack() const { return FMarkTrack; }
  // The additional codes as last loaded or applied; nullptr before a link.
  TSValueTable* ValueTable() const { return fValueTable.get(); }
  // Whether the additional codes are shown on the ticked-items page of this list.
  bool ShowsValueTableFrame() const { return FShowValueTableFrame; }
  TSListSheet* ListSheet() const;

  void pbSearchClick();
  void cmbSearchChange();
  // Whether the page may change now: a pending additional code that cannot be stored keeps
  // the page (and its message stands).
  bool tcMainChanging();
  void tcMainChange();
  void frameListSheetgrGridCheck();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  void SetActiveTrack(TSTrack* ATrack);
  // Positions j of the level's sorted rows whose record has its bit set, ascending.
  void RebuildTrack(TSTrack& ATrack, const TSBits& ABits) const;
  void RebuildMarkTrack();
  void RebuildHitTrack();
  // The record bit of the level's sorted row; -1 when there is none.
  int RecordBitOfRow(int ARow) const;
  bool ValueTableHasRows() const;

  TSFilter* FFilter = nullptr;
  TSGridLevel* FGridLevel = nullptr;
  TSLevel* FLevel = nullptr;
  TSLevelTrack* FLevelTrack = nullptr;
  int FFullTrackFocusedRowIndex = 0;
  int FFullTrackTopRowIndex = 0;
  TSTrack FHitTrack;
  TSTrack FMarkTrack;
  TSBits FRecordHits;
  TSSearchConditionList FSearchConditions;
  bool FShowValueTableFrame = false;
  std::unique_ptr<TSValueTable> fValueTable;
  int FPage = pgList;
};
