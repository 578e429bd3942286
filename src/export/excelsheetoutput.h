// The cells of one worksheet on their way to the workbook back-end. Rows may be filled in
// any order until they are flushed (the header rows are written cell tree by cell tree,
// across rows), and the widest text of every column is kept for fitting the widths.
#pragma once

#include <QString>

#include <map>
#include <vector>

#include "foundation/floatformat.h"

class TSWorkbookWriter;

class TSExcelSheetOutput {
 public:
  explicit TSExcelSheetOutput(TSWorkbookWriter& AWriter) : FWriter(AWriter) {}

  // A cell format made once per distinct number format (letter case aside) and wrapping;
  // 0 is the default.
  int Format(const QString& ANumberFormat, bool AWrapText);
  // Where row 0 and column 0 of the cells below stand in the worksheet (a send starts at
  // the user's cell); everything written, merged, fitted and measured moves with it.
  void SetOrigin(int ARow, int ACol) {
    FOriginRow = ARow;
    FOriginCol = ACol;
  }
  // Whether the widest text of each column is kept (on at first). An export that fits no
  // widths turns it off: measuring every number as its format shows it costs more than
  // writing it.
  void SetMeasureWidths(bool AMeasure) { FMeasure = AMeasure; }
  void Text(int ARow, int ACol, const QString& AText, int AFormat = 0);
  void Number(int ARow, int ACol, double AValue, int AFormat = 0);
  void Blank(int ARow, int ACol, int AFormat);
  // Merges columns AFirstCol..ALastCol of a row; the text of a merged cell does not widen
  // its first column.
  void Merge(int ARow, int AFirstCol, int ALastCol);
  // Hands every held row to the back-end, top down; later cells must lie below them.
  void Flush();
  // Fits columns 0..AColumnCount-1 to their widest text (in widths of "0"), times the
  // factor; a column without text keeps the default width.
  void FitColumns(int AColumnCount, double AFactor);
  // The widest text seen in a column so far, in characters.
  int TextWidth(int ACol) const;

 private:
  struct TSHeldCell {
    enum TSKind { kNone, kText, kNumber, kBlank } Kind = kNone;
    QString Text;
    double Number = 0;
    int Format = 0;
  };
  struct TSHeldRow {
    // By column; kNone where nothing was written.
    std::vector<TSHeldCell> Cells;
    std::vector<std::pair<int, int>> Merges;
  };
  // How the numbers of a cell format are measured: a plain numeric format through its
  // mask (Percent: with a "%" after the figure), any other by the format's own length.
  struct TSNumberShape {
    bool Plain = false;
    bool Percent = false;
    TSFloatMask Mask;
    int FormatLength = 0;
  };
  TSHeldCell& HeldCell(int ARow, int ACol);
  void Widen(int ARow, int ACol, int AWidth);
  int ShownNumberWidth(double AValue, int AFormat);

  TSWorkbookWriter& FWriter;
  std::map<int, TSHeldRow> FRows;
  std::map<std::pair<QString, bool>, int> FFormats;
  // By cell format; formats without a number format have none.
  std::map<int, TSNumberShape> FNumberShapes;
  QString FShown;
  bool FMeasure = true;
  std::vector<int> FWidths;
  int FOriginRow = 0;
  int FOriginCol = 0;
  // Per row, the first and last column of each merged range (merged text widens nothing).
  std::map<int, std::vector<std::pair<int, int>>> FMerged;
};
