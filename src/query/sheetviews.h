// What the views of sheets must learn from the sheet model, which may not call them: a sheet
// is about to free what it built, or a read of its levels ended. The views install one
// watcher; without one nothing is told.
#pragma once

class TSSheet;

class TSSheetViewsWatcher {
 public:
  virtual ~TSSheetViewsWatcher() = default;
  // Before the sheet frees its levels, layers, bands and sheet objects: every view lets go
  // of them, so that a paint or a resize that arrives while the sheet is closed (an
  // exchange waiting for its rows, a message about a failed run) reads nothing freed.
  virtual void SheetClosing(TSSheet& ASheet) = 0;
  // The last read of the sheet (an export, a printout, a scan) ended: a view that skipped
  // a fill while the reader held the levels' current rows fills again.
  virtual void SheetReadEnded(TSSheet&) {}
};

// The installed watcher (not owned); nullptr removes it.
void SetSheetViewsWatcher(TSSheetViewsWatcher* AWatcher);
TSSheetViewsWatcher* SheetViewsWatcher();

// Tells the views that ASheet is about to free what it built.
void ReleaseSheetViews(TSSheet& ASheet);
// Tells the views that the last read of ASheet ended.
void SheetReadEnded(TSSheet& ASheet);
