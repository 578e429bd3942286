// The sample report of a sheet-printout style: title, a break-level head, the body's
// header and detail rows, a level total and the grand total, with the style's separators.
#pragma once

#include "dialogs/gridstyleframe.h"

class TSSheetPrintoutStyle;

class TSSheetPrintoutStyleFrame : public TSGridStyleFrame {
  Q_OBJECT

 public:
  using TSGridStyleFrame::TSGridStyleFrame;
  void Link(TSGridStyle* AGridStyle) override;
  TSSheetPrintoutStyle* SheetPrintoutStyle() const { return fSheetPrintoutStyle; }

 protected:
  void InternalPrepareGrid(int& AWidth, int& AHeight) override;

 private:
  // A separator row only when it has a height.
  void NewReportSeparator(int AHeight);
  TSSheetPrintoutStyle* fSheetPrintoutStyle = nullptr;
};
