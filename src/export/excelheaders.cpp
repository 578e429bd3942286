/*
 * Walks the column trees from left to right and writes their header texts, with one column counter
 * running on through the layers, the bands and the bands' pivot repetitions. Spanning headers are
 * placed from the counter's current column without moving it, and the leaves beneath then advance
 * it, so nested headers start at the same column. The trees must come in the order in which the
 * data columns are written, or headers and values no longer line up.
 */
#include "export/excelheaders.h"

#include <QStringList>

#include "export/excelcell.h"
#include "export/excelsheetoutput.h"

namespace {

class TSExcelHeaderWalk {
 public:
  // A wrapping format is requested only for combined headers with the multi-line setting off.
  TSExcelHeaderWalk(TSExcelSheetOutput& AOutput, const TSExcelHeaderSettings& ASettings)
      : O(AOutput), S(ASettings), FWrapFormat(ASettings.MultiRow || ASettings.MultiLineText ? 0 : AOutput.Format(QString(), true)) {}

  void Layer(const TSExcelCell& ALayer) {
    if (S.MultiRow && S.ShowSliceHeaders) Spanning(ALayer, S.Rows.SliceRow);
    for (const auto& slice : ALayer.Children)
      for (const auto& leaf : slice->Children) Leaf(*leaf, {ALayer.Header, leaf->Header});
  }

  void Band(const TSExcelCell& ABand) {
    for (const auto& section : ABand.Children) {
      if (S.MultiRow && S.ShowSectionHeaders) Spanning(*section, S.Rows.SectionRow);
      for (const auto& slice : section->Children) {
        if (S.MultiRow && S.ShowSliceHeaders) Spanning(*slice, S.Rows.SliceRow);
        for (const auto& leaf : slice->Children) Leaf(*leaf, {section->Header, slice->Header, leaf->Header});
      }
    }
  }

  int Column = 0;

 private:
  int Row(int AHeaderRow) const { return S.FirstRow + AHeaderRow; }

  // A header over the columns its cell covers, from the current column (which stays).
  void Spanning(const TSExcelCell& ACell, int AHeaderRow) {
    if (ACell.Header.isEmpty() || ACell.ColCount <= 0) return;
    if (S.MergeCells && ACell.ColCount > 1) {
      O.Merge(Row(AHeaderRow), Column, Column + ACell.ColCount - 1);
      O.Text(Row(AHeaderRow), Column, ACell.Header);
      return;
    }
    // Without merging the text is repeated: at column 4 a cell with ColCount 3 fills 4, 5 and 6,
    // the range that merging would join.
    for (int c = 0; c < ACell.ColCount; ++c) O.Text(Row(AHeaderRow), Column + c, ACell.Header);
  }

  void Leaf(const TSExcelCell& ALeaf, const QStringList& ACombined) {
    if (S.MultiRow) {
      if (!ALeaf.Header.isEmpty()) O.Text(Row(S.Rows.ColumnRow), Column, ALeaf.Header);
    } else if (const QString text = JoinExcelHeaders(ACombined); !text.isEmpty()) {
      O.Text(Row(S.Rows.ColumnRow), Column, text, FWrapFormat);
    }
    // Advances even when no text was written, because the data column is there whatever its
    // header.
    ++Column;
  }

  TSExcelSheetOutput& O;
  const TSExcelHeaderSettings& S;
  int FWrapFormat;
};

}  // namespace

void WriteExcelHeaders(TSExcelSheetOutput& AOutput, const TSExcelHeaderSettings& ASettings,
                       const std::vector<const TSExcelCell*>& ALayers, const std::vector<TSExcelBandTree>& ABands) {
  if (!ASettings.Rows.Shown) return;
  TSExcelHeaderWalk walk(AOutput, ASettings);
  for (const TSExcelCell* layer : ALayers) walk.Layer(*layer);
  for (const TSExcelBandTree& band : ABands)
    for (int p = 0; p < band.PivotCount; ++p) walk.Band(*band.Band);
}
