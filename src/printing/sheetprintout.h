// TSSheetPrintout, the printout of a sheet (a response sheet or a list sheet): the settings
// the sheet report hands it for a device, the rows it lays out, its pagination (where the
// page columns and the pages of a sheet begin, and what each page holds) and the drawing
// of its page sets. Banner pages are drawn by the kinds.
#pragma once

#include <array>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/gridcellstyle.h"
#include "formats/formattypes.h"
#include "printing/printout.h"
#include "printing/sheetprintoutplan.h"

class TSQuantityColumn;
class TSRequest;
class TSScript;
class TSSheet;
class TSSheetPrintoutRow;
class TSSheetPrintoutStyleProvider;

// Per header kind (grkSectionHeader, grkSliceHeader, grkColumnHeader, grkPivot).
using TSHeaderKindFlags = std::array<bool, 4>;
// A layer's rows by slot; nullptr where the layer prints no such row. Not owned.
using TSSheetPrintoutRowArray = std::array<TSSheetPrintoutRow*, EnumCount<TSGridRowKind>()>;

class TSSheetPrintout : public TSPrintout {
 public:
  TSSheetPrintout(TSReport* AReport, TSSheet* ASheet);
  ~TSSheetPrintout() override;

  // Not owned: the sheet printed.
  TSSheet* Sheet = nullptr;

  // ---- set by the sheet report for the device before pagination
  // Gaps in device pixels: after each band repetition, before a block starting at the
  // first row layer, before body rows and collapsed rows, before the totals of a body-side
  // layer, before a head and before the totals of a head layer; below each body row.
  qint32 BandSeparatorWidth = 0;
  qint32 BlockSeparatorHeight = 0;
  qint32 BodySeparatorHeight = 0;
  qint32 BodyTotalSeparatorHeight = 0;
  qint32 HeadSeparatorHeight = 0;
  qint32 HeadTotalSeparatorHeight = 0;
  qint32 RowSeparatorHeight = 0;
  // The first row layer, the deepest layer printed, and the deepest printed as heads (-1
  // for none).
  qint32 RootRowLayerId = 0;
  qint32 BodyLayerId = 0;
  qint32 HeadLayerId = -1;
  // Each row of the layers up to this one, after the first, starts a page; -1 for none.
  qint32 BreakLayerId = -1;
  bool HasGrandTotal = false;
  // Keep the body rows of one parent together; keep each pivot repetition of a band on
  // one page column.
  bool KeepBodyOnPage = false;
  bool KeepPivotItemOnPage = false;
  bool MarkedOnly = false;
  // Cells and headers may wrap.
  bool MultiLineCells = false;
  bool MultiLineHeaders = false;
  // Which header rows print at all, and which are not repeated while unchanged.
  TSHeaderKindFlags PrintHeaders{};
  TSHeaderKindFlags SkipRedundantHeaders{};
  bool PrintTitle = false;
  TSReadMode ReadMode = TSReadMode::rmAllLevels;
  bool RepeatItemBand = false;
  qint32 TitleWidth = 0;
  // Offset and width of the cell borders, in device pixels.
  qint32 BorderOffset = 0;
  qint32 BorderWidth = 0;

  // ---- laid out by Paginate
  TSSheetPrintoutRow* BodySheetPrintoutRow = nullptr;
  TSSheetPrintoutRow* PivotSheetPrintoutRow = nullptr;
  TSSheetPrintoutRow* TitleSheetPrintoutRow = nullptr;
  // A header kind whose body header row may stand for the heads' one too: false for the
  // slice and column headers when a body-side layer prints its own.
  TSHeaderKindFlags CanSkipRedundantBodyHeaders{};
  // Per layer from 0 to the body layer.
  std::vector<TSSheetPrintoutRowArray> LayersSheetPrintoutRows;
  // The pivot row's height over every pivot value; 0 without pivot mode.
  qint32 PivotHeight = 0;
  // The height the title block takes: one and a half title rows.
  qint32 TitleSeparatorHeight = 0;
  // The width of the item band repeated at the left of every page column after the
  // first; 0 when it is not repeated.
  qint32 ItemsOffset = 0;
  // The printout flags of each layer.
  std::vector<TSLayerSheetPrintoutFormatOptions> LayersFlags;
  // Not owned: the text of omission marks, from the report's sheet-printout format.
  TSScript* OmissisTextScript = nullptr;
  // Cells show alarms.
  bool PrintAlarms = false;
  // Per quantity column printing alarms, the style the fit measured its numbers in (the
  // widest of its alarm styles), which its cells' heights are measured in too; the styles
  // are the printout's own.
  std::unordered_map<const TSQuantityColumn*, const TSGridCellStyle*> AlarmExtentStyles;
  // Every row laid out, in creation order; owned.
  std::vector<std::unique_ptr<TSSheetPrintoutRow>> SheetPrintoutRows;
  std::unique_ptr<TSSheetPrintoutStyleProvider> SheetPrintoutStyleProvider;
  // What the pagination placed: page n's pieces start at PageFirstPieces[n] and run to the
  // next page's first; PlacedRowIndexes holds the level rows they show, layer 0 to the
  // body layer per entry.
  std::vector<TSPlacedPiece> PlacedPieces;
  std::vector<qint32> PageFirstPieces;
  std::vector<qint32> PlacedRowIndexes;

  // The sheet is read between the outermost BeginDoc and EndDoc.
  bool BeginDoc() override;
  bool EndDoc() override;
  // Script results cached by the sheet are computed again for the printout.
  void FillScriptStack() override;
  // The repeated item width is added to every page column after the first.
  int GetPageContentWidth(int AIndex) const override;
  // The rows go with the pages.
  void Clear() override;
  // Places the page columns, lays the rows out and walks the sheet's rows as they will
  // print, recording a seed where each page begins. False after a failure, which it has
  // reported (message 9542, 9543, or the user's cancel).
  bool Paginate() override;
  // Prints the pieces the pagination placed on the current page set's page.
  void DrawPageSet() override;
  // The flags of a layer; none for a layer without flags.
  TSLayerSheetPrintoutFormatOptions LayerFlags(int ALayerId) const;
  bool LayerHas(int ALayerId, TSLayerSheetPrintoutFormatOption AOption) const {
    return LayerFlags(ALayerId).Contains(AOption);
  }
  // The row of a layer's slot; nullptr when there is none.
  TSSheetPrintoutRow* LayerRow(int ALayerId, TSGridRowKind AKind) const;
  // Prepares the provider's sheet-printout styles, then the sheet's own, for the device
  // and the font size adjustment.
  void PrepareSheetPrintoutStyles();
  // Empties the page-set metafiles for a page of the print area and opens a canvas on each.
  void OpenPageSetCanvases();
  // Writes "Nessun dato da rappresentare nel report." on the first page-set canvas.
  void DrawNoDataText(int AX, int AY);
  // Draws the banner pages that state what ARequest asked of the data warehouse.
  void DrawParameterPage(TSRequest* ARequest);
  // Builds the title, head, header, pivot, body and totals rows of every layer.
  virtual void CreateSheetPrintoutRows();
  // At every page start: lets the windows handle their events; asks whether to stop when
  // Esc was pressed (7402) or the pages exceed the limit (7403). Sets AAbortCode to the
  // message that was shown; true to go on.
  bool CheckPrintoutAbort(int& AAbortCode);
};
