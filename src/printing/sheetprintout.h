// TSSheetPrintout, the printout of a sheet (a response sheet or a list sheet): what its
// rows, sectors and cells read of it while they are measured and printed. Its pagination,
// page sets and banner pages are the kinds' own.
#pragma once

#include <memory>
#include <vector>

#include "formats/formattypes.h"
#include "printing/printout.h"

class TSScript;
class TSSheet;
class TSSheetPrintoutRow;
class TSSheetPrintoutStyleProvider;

class TSSheetPrintout : public TSPrintout {
 public:
  TSSheetPrintout(TSReport* AReport, TSSheet* ASheet);
  ~TSSheetPrintout() override;

  // Not owned: the sheet printed.
  TSSheet* Sheet = nullptr;
  // The deepest layer printed, and the deepest printed as heads.
  qint32 BodyLayerId = 0;
  qint32 HeadLayerId = -1;
  // Offset and width of the cell borders, in device pixels.
  qint32 BorderOffset = 0;
  qint32 BorderWidth = 0;
  // The width of the item band repeated at the left of every page column after the
  // first; 0 when it is not repeated.
  qint32 ItemsOffset = 0;
  // The printout flags of each layer.
  std::vector<TSLayerSheetPrintoutFormatOptions> LayersFlags;
  // Not owned: the text of omission marks, from the report's sheet-printout format.
  TSScript* OmissisTextScript = nullptr;
  // Cells show alarms.
  bool PrintAlarms = false;
  // Every row laid out, in creation order; owned.
  std::vector<std::unique_ptr<TSSheetPrintoutRow>> SheetPrintoutRows;
  std::unique_ptr<TSSheetPrintoutStyleProvider> SheetPrintoutStyleProvider;

  // The repeated item width is added to every page column after the first.
  int GetPageContentWidth(int AIndex) const override;
  // The rows go with the pages.
  void Clear() override;
  // The flags of a layer; none for a layer without flags.
  TSLayerSheetPrintoutFormatOptions LayerFlags(int ALayerId) const;
};
