#include "export/excelsheetoutput.h"

#include <QStringList>

#include <algorithm>

#include "export/workbookwriter.h"
#include "foundation/floatformat.h"
#include "foundation/product.h"

int TSExcelSheetOutput::Format(const QString& ANumberFormat, bool AWrapText) {
  if (ANumberFormat.isEmpty() && !AWrapText) return 0;
  // Format codes ignore letter case, so "DD/MM/YYYY" and "dd/mm/yyyy" share one format.
  const auto key = std::make_pair(ANumberFormat.toLower(), AWrapText);
  const auto found = FFormats.find(key);
  if (found != FFormats.end()) return found->second;
  const int format = FWriter.AddFormat(ANumberFormat, AWrapText);
  FFormats.emplace(key, format);
  FNumberFormats[format] = ANumberFormat;
  return format;
}

void TSExcelSheetOutput::Widen(int ARow, int ACol, int AWidth) {
  if (const auto merged = FMerged.find(ARow); merged != FMerged.end())
    for (const auto& [first, last] : merged->second)
      if (ACol >= first && ACol <= last && first != last) return;
  if (ACol >= int(FWidths.size())) FWidths.resize(std::size_t(ACol) + 1, 0);
  FWidths[std::size_t(ACol)] = std::max(FWidths[std::size_t(ACol)], AWidth);
}

// The text a number shows under a plain numeric format; other formats (dates, texts) are
// measured by the format itself, near enough for a column's width.
QString TSExcelSheetOutput::ShownNumber(double AValue, int AFormat) const {
  const auto found = FNumberFormats.find(AFormat);
  const QString format = found == FNumberFormats.end() ? QString() : found->second;
  if (format.isEmpty()) return QString::number(AValue, 'g', 10);
  static const QString numeric = QStringLiteral("#0,.%;()-\\ ");
  const bool plain = std::all_of(format.begin(), format.end(), [](QChar c) { return numeric.contains(c); });
  if (!plain) return format;
  QString shown = FormatFloat(QString(format).remove(u'\\').remove(u'%'), AValue, UserFormatSettings());
  return format.contains(u'%') ? shown + u'%' : shown;
}

void TSExcelSheetOutput::Text(int ARow, int ACol, const QString& AText, int AFormat) {
  int width = 0;
  for (const QString& line : AText.split(u'\n')) width = std::max(width, int(line.size()));
  Widen(ARow, ACol, width);
  TSHeldCell& cell = FRows[ARow].Cells[ACol];
  cell.Kind = TSHeldCell::kText;
  cell.Text = AText;
  cell.Format = AFormat;
}

void TSExcelSheetOutput::Number(int ARow, int ACol, double AValue, int AFormat) {
  Widen(ARow, ACol, int(ShownNumber(AValue, AFormat).size()));
  TSHeldCell& cell = FRows[ARow].Cells[ACol];
  cell.Kind = TSHeldCell::kNumber;
  cell.Number = AValue;
  cell.Format = AFormat;
}

void TSExcelSheetOutput::Blank(int ARow, int ACol, int AFormat) {
  TSHeldCell& cell = FRows[ARow].Cells[ACol];
  if (cell.Kind == TSHeldCell::kBlank) cell.Format = AFormat;
}

void TSExcelSheetOutput::Merge(int ARow, int AFirstCol, int ALastCol) {
  FRows[ARow].Merges.emplace_back(AFirstCol, ALastCol);
  FMerged[ARow].emplace_back(AFirstCol, ALastCol);
}

void TSExcelSheetOutput::Flush() {
  for (const auto& [heldRow, held] : FRows) {
    const int row = FOriginRow + heldRow;
    for (const auto& [first, last] : held.Merges) FWriter.MergeColumns(row, FOriginCol + first, FOriginCol + last);
    for (const auto& [heldCol, cell] : held.Cells) {
      const int col = FOriginCol + heldCol;
      switch (cell.Kind) {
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
