// The list-sheet search frame: the list with its ticks, the search and its results, the
// ticked items with the additional codes, and the write-back into the filter.
#include "designer/listsheetsearchframe.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QTabBar>
#include <QVBoxLayout>

#include "data/datablock.h"
#include "designer/listsheetframe.h"
#include "designer/valuetableframe.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "gui/dbgrid.h"
#include "gui/grid.h"
#include "gui/guihelpers.h"
#include "query/display.h"
#include "query/level.h"
#include "query/leveltrack.h"
#include "query/listdataengine.h"
#include "query/listsheet.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/value.h"

// Lets the user pick filter values by ticking records of a list, searching it and adding codes the
// list lacks. A single list frame serves all three pages; ShowPage only swaps the track it
// displays. The lasting state is kept per record, in the level track's mark bits and in
// FRecordHits, and the mark and hit tracks are derived from these in the current sort order. Link
// attaches sheet and filter and must come first, since it finds the level and loads the filter's
// records; Apply writes ticks and additional codes back to a filter.
TSListSheetSearchFrame::TSListSheetSearchFrame(TSCustomFrame* ACustomFrame, QWidget* AParent)
    : TSViewFrame(ACustomFrame, AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  pnlHeader = new QWidget(this);
  pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
  auto* header = new QHBoxLayout(pnlHeader);
  header->setContentsMargins(ScaledPixels(4), ScaledPixels(4), ScaledPixels(4), ScaledPixels(4));
  lblSearch = new QLabel(QStringLiteral("&Cerca:"), pnlHeader);
  cmbSearch = new QComboBox(pnlHeader);
  cmbSearch->setObjectName(QStringLiteral("cmbSearch"));
  cmbSearch->setEditable(true);
  // Typed texts are not added to the list by the combo box itself; pbSearchClick adds them once a
  // search has run.
  cmbSearch->setInsertPolicy(QComboBox::NoInsert);
  cmbSearch->lineEdit()->setMaxLength(MaxSearchTextLength);
  // The text is searched as typed: a completer from the history would finish a word the
  // user has not typed, or put an entry that differs in case in place of the text.
  cmbSearch->setCompleter(nullptr);
  lblSearch->setBuddy(cmbSearch);
  pbSearch = new QPushButton(QStringLiteral("T&rova"), pnlHeader);
  pbSearch->setObjectName(QStringLiteral("pbSearch"));
  // In a dialog an auto-default button could be pressed by Enter from other controls. Enter in the
  // search box is handled by eventFilter instead.
  pbSearch->setAutoDefault(false);
  header->addWidget(lblSearch);
  header->addWidget(cmbSearch, 1);
  header->addWidget(pbSearch);
  layout->addWidget(pnlHeader);

  tcMain = new QTabBar(this);
  tcMain->setObjectName(QStringLiteral("tcMain"));
  // The tab order has to match the page constants, because tcMainChange passes the tab index to
  // ShowPage as the page.
  for (const char* caption : {"Elenco", "Risultati ricerca", "Item selezionati"}) tcMain->addTab(QString::fromUtf8(caption));
  tcMain->setCurrentIndex(pgList);
  layout->addWidget(tcMain);

  splValueTableFrame = new QSplitter(Qt::Vertical, this);
  splValueTableFrame->setObjectName(QStringLiteral("splValueTableFrame"));
  splValueTableFrame->setChildrenCollapsible(false);
  frameListSheet = new TSListSheetFrame(splValueTableFrame);
  frameListSheet->setObjectName(QStringLiteral("frameListSheet"));
  frameListSheet->ViewFrame = this;
  pnlValueTable = new QWidget(splValueTableFrame);
  pnlValueTable->setObjectName(QStringLiteral("pnlValueTable"));
  auto* table = new QVBoxLayout(pnlValueTable);
  table->setContentsMargins(0, 0, 0, 0);
  table->addWidget(new QLabel(QStringLiteral("Codici aggiuntivi"), pnlValueTable));
  frameValueTable = new TSValueTableFrame(pnlValueTable);
  frameValueTable->setObjectName(QStringLiteral("frameValueTable"));
  table->addWidget(frameValueTable);
  splValueTableFrame->addWidget(frameListSheet);
  splValueTableFrame->addWidget(pnlValueTable);
  splValueTableFrame->setStretchFactor(0, 1);
  // Four table rows is the smallest height of the panel. With rows of 24 pixels that is 96, and
  // the list starts with three times as much, 288.
  const int rows = 4 * frameValueTable->dbgValueTable->verticalHeader()->defaultSectionSize();
  pnlValueTable->setMinimumHeight(rows);
  splValueTableFrame->setSizes({3 * rows, rows});
  pnlValueTable->hide();
  layout->addWidget(splValueTableFrame, 1);

  connect(pbSearch, &QPushButton::clicked, this, [this] { pbSearchClick(); });
  // textEdited reports only what the user types, so a text set by the program does not clear the
  // results.
  connect(cmbSearch->lineEdit(), &QLineEdit::textEdited, this, [this] { cmbSearchChange(); });
  // Both the combo box and its line edit are watched, as either can receive the key press.
  cmbSearch->installEventFilter(this);
  cmbSearch->lineEdit()->installEventFilter(this);
  connect(tcMain, &QTabBar::currentChanged, this, [this](int AIndex) {
    // currentChanged comes after the tab has moved, so a refused change is undone by setting the
    // old index again, with signals blocked to keep this handler from running a second time.
    if (AIndex == FPage) return;
    if (!tcMainChanging()) {
      const QSignalBlocker blocker(tcMain);
      tcMain->setCurrentIndex(FPage);
      return;
    }
    tcMainChange();
  });
  // A tick by the check box or by Space is a change of the filter.
  TSGrid& grid = *frameListSheet->grGrid;
  // The handler already on the grid is kept and runs first, so the change is reported after it has
  // done its work.
  auto check = grid.OnCheck;
  grid.OnCheck = [this, check](TSGridCell* ACell) {
    if (check) check(ACell);
    frameListSheetgrGridCheck();
  };
  auto space = grid.OnSpaceKeyDown;
  grid.OnSpaceKeyDown = [this, space](TSGridRowSet* ARowSet) {
    if (space) space(ARowSet);
    frameListSheetgrGridCheck();
  };
  // The positions of the results and of the ticked items follow the sort order.
  frameListSheet->OnSortLevel = [this](TSSheetFrame*) {
    // Only these two tracks depend on the order. The full track is plain 0 to count - 1 and stays
    // right however the list is sorted.
    if (frameListSheet->ActiveTrack() == &FMarkTrack) RebuildMarkTrack();
    else if (frameListSheet->ActiveTrack() == &FHitTrack) RebuildHitTrack();
  };
}

// The tracks are members and would be destroyed before the QWidget base deletes its children, so
// the list frame is deleted here by hand.
TSListSheetSearchFrame::~TSListSheetSearchFrame() {
  // The list frame reads the tracks while it goes.
  delete frameListSheet;
  // EditModeChanged tests this pointer and does nothing once it is null.
  frameListSheet = nullptr;
}

TSListSheet* TSListSheetSearchFrame::ListSheet() const { return frameListSheet->ListSheet(); }

bool TSListSheetSearchFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if ((AWatched == cmbSearch || AWatched == cmbSearch->lineEdit()) && AEvent->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(AEvent)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // click does nothing while the button is disabled, so Enter cannot start a second search
      // during a running one. Returning true keeps the key from going further, for instance to the
      // default button of a dialog.
      pbSearch->click();
      return true;
    }
  }
  return TSViewFrame::eventFilter(AWatched, AEvent);
}

// ---- linking and loading

void TSListSheetSearchFrame::Link(TSListSheet* AListSheet, TSFilter* AFilter) {
  // Old pointers and the old track are dropped before the new sheet is read. With a null or
  // unopened sheet they stay null, no rows are shown, and all filter records end up as additional
  // codes.
  TSListSheetFrame& list = *frameListSheet;
  list.Sheet = AListSheet;
  FFilter = AFilter;
  FGridLevel = nullptr;
  FLevel = nullptr;
  FLevelTrack = nullptr;
  FFullTrackFocusedRowIndex = FFullTrackTopRowIndex = 0;
  list.SetActiveTrack(nullptr);
  list.Clear();
  if (AListSheet && AListSheet->Opened()) {
    list.SetGridBoundsFromMonitor();
    list.ApplySheetLook();
    AListSheet->BeginRead(TSReadMode::rmAllLevels, nullptr);
    list.UpdateScreenTextExtents();
    AListSheet->EndRead();
    AListSheet->UpdateSheetObjectsPositions();
    list.CreateGridLevels();
    FGridLevel = list.FocusedGridLevel();
    FLevel = FGridLevel ? FGridLevel->Level : nullptr;
    FLevelTrack = FLevel ? FLevel->LevelTrack.get() : nullptr;
  }
  // Sized like the mark bits, so that one bit number means the same record in both sets.
  FRecordHits.SetSize(FLevelTrack ? FLevelTrack->MarkBits.Size() : 0);

  // Every filter value the list lacks is kept as an additional code, whatever the list
  // (dropping them would lose filter values on the next write); the table shows on the
  // ticked-items page for a dimension's decoding table and whenever it holds codes.
  TSValue* value = AFilter ? AFilter->GetValue() : nullptr;
  fValueTable.reset();
  FShowValueTableFrame = false;
  if (AFilter && AFilter->ValueTable) {
    fValueTable = std::make_unique<TSValueTable>();
    for (TSObject* keyValue : AFilter->ValueTable->KeyValues) fValueTable->KeyValues.Add(keyValue);
    // A separate table with the same column types, empty at first. LoadDataRecords fills it, so
    // edits to the codes do not touch the filter before Apply.
    fValueTable->DataTable = std::make_unique<TSDataTable>(AFilter->ValueTable->DataTable->DataTypes());
    FShowValueTableFrame = value && dynamic_cast<TSDimension*>(value->GetEntity()) && AListSheet &&
                           AListSheet->Kind() == TSSheetKind::shkLookup;
  }
  frameValueTable->Link(fValueTable.get());
  LoadDataRecords(AFilter);
  FPage = -1;
  ShowPage(pgList);
}

// Splits the filter's records in two: those found in the list become ticks, the others go to the
// additional codes. With records A, B and C and a list holding A and C, two bits are set and B is
// imported into fValueTable. Everything is cleared first, so loading again does not add to the old
// state.
void TSListSheetSearchFrame::LoadDataRecords(TSFilter* AFilter) {
  FHitTrack.Indexes.clear();
  FMarkTrack.Indexes.clear();
  FRecordHits.SetBits(false);
  if (FLevelTrack) FLevelTrack->MarkBits.SetBits(false);
  if (fValueTable) fValueTable->DataTable->DataRecords().Clear();
  TSListSheet* sheet = ListSheet();
  TSListDataEngine* engine = sheet ? sheet->ListDataEngine() : nullptr;
  if (AFilter && AFilter->ValueTable) {
    const auto& records = AFilter->ValueTable->DataTable->DataRecords();
    for (int r = 0; r < records.Count(); ++r) {
      const TSDataBlock* block = FLevel ? FLevel->DataBlock() : nullptr;
      if (engine && block && FLevelTrack && engine->LocateRecord(*records[r])) {
        // The list's level spans the whole block: its rows are the block's records.
        const int bit = block->CurrentRecordIndex;
        if (bit >= 0 && bit < FLevelTrack->MarkBits.Size()) {
          FLevelTrack->MarkBits.SetBit(bit, true);
          // Skips the import below, so a ticked record is not listed as an additional code too.
          continue;
        }
      }
      if (fValueTable) fValueTable->DataTable->ImportDataRecord(*records[r]);
    }
  }
  // The stack moved under the levels: their next move goes to the data again.
  if (sheet) sheet->InvalidateData();
  frameValueTable->LoadDataRecords(fValueTable.get());
  RebuildMarkTrack();
}

// ---- tracks and pages

int TSListSheetSearchFrame::RecordBitOfRow(int ARow) const {
  // Turns a row in sort order into its record bit. With a sort track of 2, 0, 1, row 0 gives bit
  // 2; a row the sort track does not cover stands for itself. The result is -1 when the bit lies
  // outside the mark bits or no level is linked.
  if (!FLevel || !FLevelTrack) return -1;
  const std::vector<int>& sorted = FLevel->SortTrack.Indexes;
  const int bit = ARow >= 0 && ARow < int(sorted.size()) ? sorted[std::size_t(ARow)] : ARow;
  return bit >= 0 && bit < FLevelTrack->MarkBits.Size() ? bit : -1;
}

void TSListSheetSearchFrame::RebuildTrack(TSTrack& ATrack, const TSBits& ABits) const {
  ATrack.Indexes.clear();
  const int rows = FLevel ? FLevel->RowCount() : 0;
  // Walks the rows in display order and not the bits, so the track comes out sorted like the list.
  // With a sort track of 2, 0, 1 and bits 0 and 2 set, rows 0 and 1 are added.
  for (int j = 0; j < rows; ++j)
    if (const int bit = RecordBitOfRow(j); bit >= 0 && bit < ABits.Size() && ABits.GetBit(bit))
      ATrack.Indexes.push_back(j);
}

void TSListSheetSearchFrame::RebuildMarkTrack() {
  if (FLevelTrack) RebuildTrack(FMarkTrack, FLevelTrack->MarkBits);
  else FMarkTrack.Indexes.clear();
  if (TSListSheet* sheet = ListSheet()) sheet->IsMarked = FMarkTrack.Count() > 0;
}

void TSListSheetSearchFrame::RebuildHitTrack() { RebuildTrack(FHitTrack, FRecordHits); }

bool TSListSheetSearchFrame::ValueTableHasRows() const {
  // A row still being inserted counts too, so the panel is not hidden while the user is typing the
  // first code.
  return frameValueTable->Rows().RowCount() > 0 || frameValueTable->Rows().IsInserting();
}

void TSListSheetSearchFrame::SetActiveTrack(TSTrack* ATrack) {
  TSTrack* old = frameListSheet->ActiveTrack();
  TSTrack* full = frameListSheet->FullTrack();
  // The place in the full list is remembered on leaving it and put back on return, since the other
  // tracks are usually shorter and the list frame clamps both indexes to them.
  if (old == full && FGridLevel) {
    FFullTrackFocusedRowIndex = FGridLevel->FocusedRowIndex;
    FFullTrackTopRowIndex = FGridLevel->TopRowIndex;
  }
  if (ATrack == &FMarkTrack) {
    // Ticking changes only the mark bits, so the track is brought up to date whenever it is about
    // to be shown.
    RebuildMarkTrack();
  } else if (ATrack == full && FGridLevel) {
    // Restored before the list frame takes the track, because its SetActiveTrack clamps these
    // values and redraws from them.
    FGridLevel->FocusedRowIndex = FFullTrackFocusedRowIndex;
    FGridLevel->TopRowIndex = FFullTrackTopRowIndex;
  }
  if (frameListSheet->Sheet && FGridLevel) frameListSheet->SetActiveTrack(ATrack);
}

void TSListSheetSearchFrame::ShowPage(int APage) {
  // Any page other than the results or the ticked items shows the full list.
  TSTrack* track = APage == pgSearchResults ? &FHitTrack : APage == pgSelectedItems ? &FMarkTrack : frameListSheet->FullTrack();
  FPage = APage;
  SetActiveTrack(track);
  pnlValueTable->setVisible(APage == pgSelectedItems && (FShowValueTableFrame || ValueTableHasRows()));
  if (tcMain->currentIndex() != APage) {
    // The tab bar follows when the page was changed from code, such as by a search; blocked
    // signals keep that from counting as a click on a tab.
    const QSignalBlocker blocker(tcMain);
    tcMain->setCurrentIndex(APage);
  }
}

bool TSListSheetSearchFrame::tcMainChanging() {
  // Visibility is judged relative to this frame, so the answer does not depend on whether the
  // frame itself is on screen. True lets the page change.
  if (!pnlValueTable->isVisibleTo(this)) return true;
  const QWidget* focus = QApplication::focusWidget();
  // The table counts as in use when it holds the focus, is inserting a row or has an editor open
  // in the current cell.
  const bool tableActive = (focus && frameValueTable->isAncestorOf(focus)) || frameValueTable->Rows().IsInserting() ||
                           frameValueTable->dbgValueTable->indexWidget(frameValueTable->dbgValueTable->currentIndex());
  if (!tableActive) return true;
  // The table keeps the focus while its pending row cannot be stored.
  if (!frameValueTable->CheckData()) return false;
  // The focus goes to the list before the page change can hide the panel that holds it.
  frameListSheet->grGrid->setFocus();
  return true;
}

void TSListSheetSearchFrame::tcMainChange() { ShowPage(tcMain->currentIndex()); }

void TSListSheetSearchFrame::frameListSheetgrGridCheck() {
  if (OnChange) OnChange();
}

// ---- search

void TSListSheetSearchFrame::pbSearchClick() {
  // Disabled for the length of the search; the destructor of enable turns it on again at every
  // return, the early one included.
  pbSearch->setEnabled(false);
  struct TSEnable {
    QPushButton* Button;
    ~TSEnable() { Button->setEnabled(true); }
  } enable{pbSearch};
  // A text without conditions leaves the previous results.
  if (!FLevel || !ParseSearchConditions(FSearchConditions, cmbSearch->currentText(), CaseSensitive)) return;
  FRecordHits.SetBits(false);
  for (int row = 0; row < FLevel->RowCount(); ++row) {
    // SearchInRow reads the level's current row, so the move comes first.
    FLevel->GotoRow(row, true, false);
    if (!SearchInRow(*FLevel, FSearchConditions, CaseSensitive)) continue;
    // Hits are kept by record bit and not by row number, so the hit track can be rebuilt after the
    // list is sorted anew.
    if (const int bit = RecordBitOfRow(row); bit >= 0 && bit < FRecordHits.Size()) FRecordHits.SetBit(bit, true);
  }
  RebuildHitTrack();
  ShowPage(pgSearchResults);
  AddComboBoxHistory(cmbSearch);
}

void TSListSheetSearchFrame::cmbSearchChange() {
  // Typing makes the old hits stale, so they are emptied and the results page is shown. Once that
  // page is open and empty, further keystrokes have nothing to do.
  if (FPage == pgSearchResults && FHitTrack.Count() == 0) return;
  FHitTrack.Indexes.clear();
  FRecordHits.SetBits(false);
  ShowPage(pgSearchResults);
}

// ---- edit mode, write-back, clearing

void TSListSheetSearchFrame::EditModeChanged() {
  if (!frameListSheet || !frameListSheet->Sheet) return;
  // An edit still open when edit mode is switched off is ended before the redraw.
  if (!EditMode()) frameListSheet->grGrid->EndEdit(true);
  frameListSheet->UpdateView();
}

// Replaces the filter's items with the ticked records and the additional codes. AFilter needs a
// value table. A pending table row that cannot be stored returns false before anything in the
// filter is changed.
bool TSListSheetSearchFrame::Apply(TSFilter& AFilter, bool AAllowNulls, bool AExcludeItems) {
  if (!frameValueTable->CheckData()) return false;
  if (fValueTable) frameValueTable->SaveDataRecords(fValueTable.get());
  AFilter.ClearItems();
  // The track may be older than the latest ticks, and the loop below takes its rows from it.
  RebuildMarkTrack();
  if (frameListSheet->ActiveTrack() == &FMarkTrack && FGridLevel) {
    // Items unticked on this page drop out of the track, so the old top row may no longer exist
    // and the view restarts at the first one.
    FGridLevel->TopRowIndex = 0;
    frameListSheet->UpdateView();
  }
  TSDataTable& table = *AFilter.ValueTable->DataTable;
  TSListSheet* sheet = ListSheet();
  if (sheet && FLevel) {
    for (int row : FMarkTrack.Indexes) {
      FLevel->GotoRow(row, false, false);
      TSDataRecord record;
      // One record collects the key values of every level that has a key display, so a list with
      // several levels still gives a single filter record per ticked row.
      for (const auto& level : sheet->Levels) {
        const TSDataBlock* block = level->DataBlock();
        auto* key = block ? static_cast<TSDisplay*>(block->KeyDisplay) : nullptr;
        if (!key) continue;
        key->Unfetch();
        key->FillDataRecord(record);
      }
      table.ImportDataRecord(record);
    }
  }
  if (fValueTable && fValueTable->DataTable->DataRecords().Count() > 0) table.ImportDataTable(*fValueTable->DataTable);
  // An additional code can equal a ticked item, and it should appear in the filter only once.
  table.RemoveDuplicates();
  const bool hasItems = AFilter.GetItemCount() > 0;
  // Without items the operator becomes foNotDefined and both flags below turn false, whatever the
  // caller passed; a filter that excludes items or allows nulls needs at least one item.
  AFilter.FilterOperator = hasItems ? TSFilterOperator::foEqual : TSFilterOperator::foNotDefined;
  AFilter.AllowNulls = hasItems && AAllowNulls;
  AFilter.ExcludeItems = hasItems && AExcludeItems;
  return true;
}

void TSListSheetSearchFrame::ClearSelectedItems() {
  // Emptied by hand so that the ticked-items page has no rows left to draw; the search hits are
  // not touched.
  FMarkTrack.Indexes.clear();
  frameValueTable->LoadDataRecords(nullptr);
  // The marks belong to the linked sheet, so without one there are none to clear.
  if (frameListSheet->Sheet) frameListSheet->ClearMarks();
}
