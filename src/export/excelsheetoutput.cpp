/*
 * Holds cells and merges in memory by row, so they can arrive in any order, and passes them to the
 * workbook writer at Flush, shifted by the origin. Text and numbers widen their column's recorded
 * width on the way in, unless measuring is off, and FitColumns later turns those widths into
 * column settings. Widths outlive a flush, while rows and merges do not. A merge has to be
 * recorded before the text it covers, because widening looks the merges up at once.
 */
#include "export/excelsheetoutput.h"

#include <algorithm>

#include "export/workbookwriter.h"
#include "foundation/floatformat.h"
#include "foundation/product.h"

int TSExcelSheetOutput::Format(const QString& ANumberFormat, bool AWrapText) {
  // The default format needs no entry in the cache. For the others, the first spelling seen is the
  // one the writer gets.
  if (ANumberFormat.isEmpty() && !AWrapText) return 0;
  // Format codes ignore letter case, so "DD/MM/YYYY" and "dd/mm/yyyy" share one format.
  const auto key = std::make_pair(ANumberFormat.toLower(), AWrapText);
  const auto found = FFormats.find(key);
  if (found != FFormats.end()) return found->second;
  const int format = FWriter.AddFormat(ANumberFormat, AWrapText);
  FFormats.emplace(key, format);
  if (!ANumberFormat.isEmpty()) {
    // Read once here, not at every number the format shows.
    static const QString numeric = QStringLiteral("#0,.%;()-\\ ");
    TSNumberShape& shape = FNumberShapes[format];
    // "#,##0.00" is plain and measured through its mask, while "dd/mm/yyyy" is not and counts as
    // its 10 characters.
    shape.Plain = std::all_of(ANumberFormat.begin(), ANumberFormat.end(), [](QChar c) { return numeric.contains(c); });
    shape.Percent = ANumberFormat.contains(u'%');
    shape.FormatLength = int(ANumberFormat.size());
    if (shape.Plain) shape.Mask = TSFloatMask(QString(ANumberFormat).remove(u'\\').remove(u'%'));
  }
  return format;
}

void TSExcelSheetOutput::Widen(int ARow, int ACol, int AWidth) {
  // A range whose first and last column are equal covers one cell, so its text still widens the
  // column.
  if (const auto merged = FMerged.find(ARow); merged != FMerged.end())
    for (const auto& [first, last] : merged->second)
      if (ACol >= first && ACol <= last && first != last) return;
  if (ACol >= int(FWidths.size())) FWidths.resize(std::size_t(ACol) + 1, 0);
  FWidths[std::size_t(ACol)] = std::max(FWidths[std::size_t(ACol)], AWidth);
}

// The length of the text a number shows under a plain numeric format; other formats
// (dates, texts) are measured by the format itself, near enough for a column's width.
int TSExcelSheetOutput::ShownNumberWidth(double AValue, int AFormat) {
  const auto found = FNumberShapes.find(AFormat);
  // Default and wrap-only formats have no shape; 1234.5 then measures 6 characters.
  if (found == FNumberShapes.end()) return int(QString::number(AValue, 'g', 10).size());
  const TSNumberShape& shape = found->second;
  if (!shape.Plain) return shape.FormatLength;
  shape.Mask.Format(FShown, AValue, UserFormatSettings());
  // The mask was stored without its percent sign, hence the extra character.
  return int(FShown.size()) + (shape.Percent ? 1 : 0);
}

// The reference holds only until the row grows or is flushed, so fill the cell before asking for
// another.
TSExcelSheetOutput::TSHeldCell& TSExcelSheetOutput::HeldCell(int ARow, int ACol) {
  std::vector<TSHeldCell>& cells = FRows[ARow].Cells;
  if (ACol >= int(cells.size())) cells.resize(std::size_t(ACol) + 1);
  return cells[std::size_t(ACol)];
}

void TSExcelSheetOutput::Text(int ARow, int ACol, const QString& AText, int AFormat) {
  if (FMeasure) {
    // The widest line of the text.
    qsizetype width = 0, lineStart = 0;
    // For "ab\ncdef" the loop finds width 2 and a next line starting at 3; the rest, 7 - 3 = 4,
    // then wins.
    for (qsizetype at = AText.indexOf(u'\n'); at >= 0; at = AText.indexOf(u'\n', lineStart)) {
      width = std::max(width, at - lineStart);
      lineStart = at + 1;
    }
    Widen(ARow, ACol, int(std::max(width, AText.size() - lineStart)));
  }
  TSHeldCell& cell = HeldCell(ARow, ACol);
  cell.Kind = TSHeldCell::kText;
  cell.Text = AText;
  cell.Format = AFormat;
}

void TSExcelSheetOutput::Number(int ARow, int ACol, double AValue, int AFormat) {
  if (FMeasure) Widen(ARow, ACol, ShownNumberWidth(AValue, AFormat));
  TSHeldCell& cell = HeldCell(ARow, ACol);
  cell.Kind = TSHeldCell::kNumber;
  cell.Number = AValue;
  cell.Format = AFormat;
}

void TSExcelSheetOutput::Blank(int ARow, int ACol, int AFormat) {
  TSHeldCell& cell = HeldCell(ARow, ACol);
  // A blank never replaces text or a number; over an earlier blank the newer format wins.
  if (cell.Kind == TSHeldCell::kNone) cell.Kind = TSHeldCell::kBlank;
  if (cell.Kind == TSHeldCell::kBlank) cell.Format = AFormat;
}

void TSExcelSheetOutput::Merge(int ARow, int AFirstCol, int ALastCol) {
  FRows[ARow].Merges.emplace_back(AFirstCol, ALastCol);
  FMerged[ARow].emplace_back(AFirstCol, ALastCol);
}

void TSExcelSheetOutput::Flush() {
  // The map runs by ascending row, whatever order the rows were filled in.
  for (const auto& [heldRow, held] : FRows) {
    const int row = FOriginRow + heldRow;
    for (const auto& [first, last] : held.Merges) FWriter.MergeColumns(row, FOriginCol + first, FOriginCol + last);
    for (std::size_t heldCol = 0; heldCol < held.Cells.size(); ++heldCol) {
      const TSHeldCell& cell = held.Cells[heldCol];
      const int col = FOriginCol + int(heldCol);
      switch (cell.Kind) {
        case TSHeldCell::kNone: break;
        case TSHeldCell::kText: FWriter.WriteText(row, col, cell.Text, cell.Format); break;
        case TSHeldCell::kNumber: FWriter.WriteNumber(row, col, cell.Number, cell.Format); break;
        case TSHeldCell::kBlank: FWriter.WriteBlank(row, col, cell.Format); break;
      }
    }
  }
  FRows.clear();
  FMerged.clear();
}

void TSExcelSheetOutput::FitColumns(int AColumnCount, double AFactor) {
  for (int col = 0; col < AColumnCount && col < int(FWidths.size()); ++col)
    if (FWidths[std::size_t(col)] > 0) FWriter.SetColumnWidth(FOriginCol + col, FWidths[std::size_t(col)] * AFactor);
}

int TSExcelSheetOutput::TextWidth(int ACol) const {
  return ACol < int(FWidths.size()) ? FWidths[std::size_t(ACol)] : 0;
}
