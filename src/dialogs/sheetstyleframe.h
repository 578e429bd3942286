// The sample sheet of a sheet style: title, headers, grand total, a master row and three
// detail rows, drawn with the linked style.
#pragma once

#include "dialogs/gridstyleframe.h"

class TSSheetStyleFrame : public TSGridStyleFrame {
  Q_OBJECT

 public:
  using TSGridStyleFrame::TSGridStyleFrame;
  void Link(TSGridStyle* AGridStyle) override;
  TSSheetStyle* SheetStyle() const { return fSheetStyle; }

 protected:
  void InternalPrepareGrid(int& AWidth, int& AHeight) override;

 private:
  TSSheetStyle* fSheetStyle = nullptr;
};
