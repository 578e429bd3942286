// The CSV writer: the column tree, the row walk in blocks, the field texts and the file.
#include "export/csvexport.h"

#include "export/excelcell.h"
#include "export/csvfield.h"
#include "export/exportfile.h"
#include "export/exportrows.h"
#include "export/exporttask.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/abort.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/sheet.h"
#include "query/task.h"

namespace {

// Values are gathered in blocks of about this many, so that progress moves in steps.
constexpr int CsvBlockValues = 50000;

// Turns a sheet into one CSV text in a single pass. Run builds the column tree, counts the rows,
// starts reading on the sheet and walks the layers from the first down to the body layer. A line
// is gathered in FRow, where StoreItems fills the item columns and StoreBand the band columns
// after them, and WriteRowLine then appends it to FText. The header line follows the same column
// order, so its headers stand over the values. ExportSheetToCSV encodes the finished text and
// hands it to the file writer, which is why a failure during the walk leaves no file.
class TSCsvRun {
 public:
  TSCsvRun(TSSheet& ASheet, TSExportPrefs& APrefs)
      : FSheet(ASheet), FFormat(APrefs.CSVExportFormat), FFields(APrefs.CSVExportFormat) {}

  // The whole text of the file, lines ended by CR LF.
  QString Run() {
    PrepareSheetForExport(FSheet);
    const TSSheetFormat& format = FSheet.AcquireSheetFormat(true);
    TSExcelColumnsOptions options;
    options.ShowSectionHeaders = format.Options.Contains(TSSheetFormatOption::sfoShowSectionHeaders);
    options.ShowSliceHeaders = format.Options.Contains(TSSheetFormatOption::sfoShowSliceHeaders);
    options.ShowColumnHeaders = format.Options.Contains(TSSheetFormatOption::sfoShowColumnHeaders);
    options.SkipEmptyDisplays = true;
    FOptions = options;
    const bool headerLine =
        !FFormat.Options.Contains(TSExportFormatOption::efoExcludeHeaders) &&
        (FSheet.PivotMode || options.ShowSectionHeaders || options.ShowSliceHeaders || options.ShowColumnHeaders);
    // Build must come before the count of columns and before any line, since both the header and
    // the rows follow its leaves.
    FColumns.Build(FSheet, options);

    int dataRows = 0;
    int pivots = 0;
    CountExportRows(FSheet, TSReadMode::rmAllLevels, {}, true, dataRows, pivots);
    // The count just taken replaces the one Build took from the data band. ColumnCount multiplies
    // by it, so this must stay ahead of that call. At least one pivot is kept, so the data columns
    // do not vanish.
    if (FSheet.PivotMode) FColumns.PivotCounts[std::size_t(Ord(TSBandKind::bkData))] = std::max(1, pivots);
    const int columns = int(FColumns.ColumnCount());
    FColumnCount = columns;
    const int lines = (headerLine ? 1 : 0) + dataRows;
    // A step is a twentieth of the lines. With 200 lines it is 10: the maximum becomes 230, the
    // bar starts at 20, and the lines bring it to 220.
    const int step = lines / 20;
    UpdateTaskProgressMax(lines + 3 * step, 0);
    SetTaskProgress(2 * step);
    // At least one row a block, and no division by a sheet without columns.
    FBlockRows = std::max(1, std::min((CsvBlockValues + std::max(1, columns) - 1) / std::max(1, columns),
                                      (dataRows + 9) / 10));
    FDataRows = dataRows;
    FText.reserve(qsizetype(lines) * std::max(1, columns) * 8);

    // A sheet without levels is read with a null last level.
    TSLevel* last = FSheet.Levels.empty() ? nullptr : FSheet.Levels.back().get();
    FSheet.BeginRead(TSReadMode::rmAllLevels, last);
    // Ends the read on every way out, also when a field raises ECsvUnencodable in the middle of
    // the walk.
    struct EndRead {
      TSSheet& Sheet;
      ~EndRead() { Sheet.EndRead(); }
    } endRead{FSheet};
    if (headerLine) WriteHeaderLine();
    if (FColumns.FirstLayer && dataRows > 0) WriteLayer(*FColumns.FirstLayer);
    // Reports the rows of the last, unfilled block, which AdvanceRow has not yet counted.
    if (FBlockRow > 0) IncTaskProgress(FBlockRow);
    return std::move(FText);
  }

 private:
  TSLevel* PivotLevel() const { return FSheet.PivotMode ? FSheet.PivotLevel : nullptr; }
  // Puts the pivot level and the level on a pivot value of the band.
  void GotoBandPivot(TSLevel* ALevel, TSBandKind AKind, int APivot) {
    // The sheet's pivot level moves only for the data band, and not when the given level is in
    // PivotAuxMode. The header line passes no level and so moves the pivot level alone.
    TSLevel* pivot = PivotLevel();
    if (pivot && AKind == TSBandKind::bkData && (!ALevel || !ALevel->PivotAuxMode))
      pivot->GotoPivot(AKind, APivot, true);
    if (ALevel) ALevel->GotoPivot(AKind, APivot, true);
  }
  // An empty text gives no brackets at all, so header parts that are switched off leave no "[]"
  // behind.
  static QString Bracketed(const QString& AText) { return AText.isEmpty() ? QString() : u'[' + AText + u']'; }

  // ---- the header line
  void WriteHeaderLine() {
    FRow.assign(std::size_t(FColumnCount), QVariant());
    int c = 0;
    // LayerCells and LayerLeaves are filled side by side in Build, so one index serves both.
    for (std::size_t k = 0; k < FColumns.LayerCells.size(); ++k)
      for (TSExcelCell* leaf : FColumns.LayerLeaves[k])
        Put(c++, QVariant(Bracketed(FColumns.LayerCells[k]->Header) + Bracketed(leaf->Header)));
    const bool rawDatePivot = RawDatePivotHeader();
    for (TSBandKind kind : FColumns.ShownBands) {
      // A band without columns adds nothing to ColumnCount either, so skipping it keeps the later
      // headers in place.
      if (FColumns.BandCell(kind).Children.empty()) continue;
      for (int p = 0; p < FColumns.PivotCount(kind); ++p) {
        QString prefix;
        QVariant rawPivot;
        if (FSheet.PivotMode && kind == TSBandKind::bkData) {
          GotoBandPivot(nullptr, kind, p);
          for (TSExcelCell* cell : FColumns.PivotHeaderCells) {
            // After the loop rawPivot holds the value of the last cell. It is used alone only when
            // RawDatePivotHeader is true, which requires exactly one cell.
            rawPivot = cell->DisplayColumn->AsVariant({});
            prefix += u'[' + PivotText(rawPivot) + u']';
          }
        } else if (FSheet.PivotMode && kind == TSBandKind::bkTotal && FSheet.TotalBand) {
          prefix = Bracketed(FSheet.TotalBand->GetHeader());
        }
        // The same order of sections, slices and leaves in which Build collected BandLeaves, and
        // StoreBand writes the values in that order.
        for (const auto& section : FColumns.BandCell(kind).Children)
          for (const auto& slice : section->Children)
            for (const auto& leaf : slice->Children) {
              if (rawDatePivot && kind == TSBandKind::bkData)
                Put(c++, rawPivot);
              else
                Put(c++, QVariant(prefix + Bracketed(section->Header) + Bracketed(slice->Header) + Bracketed(leaf->Header)));
            }
      }
    }
    WriteRowLine();
    IncTaskProgress(1);
  }
  // A date pivot with no header shown heads its columns with the date itself.
  bool RawDatePivotHeader() const {
    if (!FSheet.PivotMode || FColumns.PivotHeaderCells.size() != 1) return false;
    if (FOptions.ShowSectionHeaders || FOptions.ShowSliceHeaders || FOptions.ShowColumnHeaders) return false;
    const TSDisplay* display = FColumns.PivotHeaderCells.front()->DisplayColumn->Display;
    const TSDataType type = display ? display->GetDataType() : TSDataType::dtDouble;
    return type == TSDataType::dtDate || type == TSDataType::dtDateTime;
  }
  // Gives the pivot value in the CSV formats. The enclosing is left to AppendField, which sees the
  // finished header.
  QString PivotText(const QVariant& AValue) const {
    if (AValue.typeId() == QMetaType::QString) return AValue.toString();
    return FieldText(AValue);
  }

  // ---- the data rows
  void WriteLayer(TSLayer& ALayer) {
    TSLevel* level = ALayer.RightLevel();
    if (!level) return;
    // The rows are those of the layer's right level. For a lower layer they depend on the parent
    // row the caller has just gone to.
    const int rows = level->RowCount();
    if (rows == 0) {
      // A parent row without children still gives a row; a first layer without rows none.
      if (&ALayer != FColumns.FirstLayer) {
        // Only the item columns down to this layer are filled; those of deeper layers and all band
        // columns stay empty.
        StoreItems(ALayer.Id);
        AdvanceRow();
      }
      return;
    }
    for (int r = 0; r < rows; ++r) {
      level->GotoRow(r, true, false);
      if (&ALayer != FColumns.BodyLayer) {
        // A pack row above the body layer gives no line, and nothing below it is walked.
        if (level->IsPackRow()) continue;
        // The child level is brought in line with the current row first, because the recursive
        // call starts by reading its row count.
        level->SynchronizeChildLevel(true);
        if (level->ChildLevel && level->ChildLevel->Layer) WriteLayer(*level->ChildLevel->Layer);
        continue;
      }
      // The items of all layers from the first to this one are stored again for each row, so
      // parent values repeat on every line.
      StoreItems(ALayer.Id);
      for (TSBandKind kind : FColumns.ShownBands) StoreBand(*level, kind);
      AdvanceRow();
    }
  }
  void StoreItems(int ALastLayerId) {
    // Clearing the whole row keeps values of the previous line out of columns that this line does
    // not fill.
    FRow.assign(std::size_t(FColumnCount), QVariant());
    FColumn = 0;
    const int first = FColumns.FirstLayer->Id;
    // LayerLeaves starts at the first layer, not at Id 0. With a first Id of 1 and a last of 3,
    // entries 0 to 2 are read.
    for (int k = first; k <= ALastLayerId && std::size_t(k - first) < FColumns.LayerLeaves.size(); ++k)
      for (TSExcelCell* leaf : FColumns.LayerLeaves[std::size_t(k - first)]) Put(FColumn++, leaf->DisplayColumn->AsVariant({}));
    // The bands start after all item columns, however many layers were filled.
    FColumn = FColumns.LeafCount(TSBandKind::bkItem);
  }
  void StoreBand(TSLevel& ALevel, TSBandKind AKind) {
    const auto& leaves = FColumns.BandLeaves[std::size_t(Ord(AKind))];
    for (int p = 0; p < FColumns.PivotCount(AKind); ++p) {
      // Each pivot must be current before its leaves are read, since the leaves are the same for
      // all pivots and only the position changes.
      GotoBandPivot(&ALevel, AKind, p);
      bool shared = false;
      // AsNumber applies the leaf's NumberScale, so the number is written scaled. The shared flag
      // has no use in a CSV line.
      for (TSExcelCell* leaf : leaves) Put(FColumn++, leaf->AsNumber({}, shared));
    }
  }
  void AdvanceRow() {
    WriteRowLine();
    // Progress moves once per block rather than per row, and the counter restarts with the next
    // block.
    if (++FBlockRow >= FBlockRows) {
      IncTaskProgress(FBlockRow);
      FBlockRow = 0;
    }
  }
  void Put(int AColumn, QVariant AValue) {
    // A column outside the row is dropped, so the line always keeps FColumnCount fields.
    if (AColumn >= 0 && std::size_t(AColumn) < FRow.size()) FRow[std::size_t(AColumn)] = std::move(AValue);
  }

  // ---- the line writer
  void WriteRowLine() {
    FFields.AppendLine(FText, FRow);
  }
  QString FieldText(const QVariant& AValue) const { return FFields.FieldText(AValue); }

  TSSheet& FSheet;
  // A reference into the prefs, which must outlive the run.
  const TSCSVExportFormat& FFormat;
  TSCsvFieldWriter FFields;
  TSExcelColumnsOptions FOptions;
  // Owns the cells that the leaf pointers used during the walk refer to.
  TSExcelColumns FColumns;
  int FColumnCount = 0;
  int FDataRows = 0;
  int FBlockRows = 1;
  int FBlockRow = 0;
  int FColumn = 0;
  std::vector<QVariant> FRow;
  QString FText;
};

bool ExportCsvTask(TSTaskInputs& AInputs, TSExportKind, TSExportPrefs& APrefs) {
  return AInputs.Sheet && ExportSheetToCSV(*AInputs.Sheet, AInputs.ExportFolderPath, AInputs.ExportFileName, APrefs);
}

// Registers the CSV task during static initialisation. The comma expression only gives the
// constant a value to hold.
[[maybe_unused]] const bool CsvExportInstalled = (SetExportFunction(TSExportKind::ekCSV, &ExportCsvTask), true);

}  // namespace

bool ExportSheetToCSV(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs) {
  const TSCSVExportFormat& format = APrefs.CSVExportFormat;
  // With a comma for both, 1.5 would be written as 1,5 and hold the field separator itself. The
  // check comes before the progress begins, so there is nothing to end here.
  if (format.GetDecimalSeparator() == format.GetListSeparator()) {
    ShowEventMessage(9904);
    return false;
  }
  BeginTaskProgress(0, 0, 6574, 0);
  // Closes the progress on success as well as after a caught exception.
  struct EndProgress {
    ~EndProgress() { EndTaskProgress(); }
  } endProgress;
  try {
    const QString text = TSCsvRun(ASheet, APrefs).Run();
    return WriteExportFile(TSCsvFieldWriter(format).Encode(text), AFolder, AFileName, APrefs.Password,
                           TSExportKind::ekCSV, APrefs);
  } catch (const ECsvUnencodable& e) {
    // ECsvUnencodable does not derive from std::exception, so it needs a handler of its own. The
    // message receives the text that could not be encoded.
    ShowEventMessage(9905, {e.Value});
  } catch (const std::exception& e) {
    NotifyException(e);
  }
  return false;
}
