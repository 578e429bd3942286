/*
 * Exports a sheet to a workbook in one pass. The run first builds the column tree and checks the
 * size, then opens a temporary workbook, registers the cell formats, and writes pivot headers,
 * column headers and data rows while the sheet is open for reading. Headers and data are matched
 * by position only, so each step must go through layers, shown bands, pivots and leaves in the
 * same order. Options, the column tree and the current row are shared by the writing methods. The
 * finished file reaches its target name only after the workbook was committed, and failures are
 * reported as a false result.
 */
#include "export/excelsheetexport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTimeZone>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <vector>

#include "export/excelcell.h"
#include "export/excelheaders.h"
#include "export/excellimits.h"
#include "export/excelnumberformat.h"
#include "export/excelsheetoutput.h"
#include "export/exportfile.h"
#include "export/exportrows.h"
#include "export/exporttask.h"
#include "export/workbookwriter.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/messages.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/sheet.h"
#include "query/task.h"

namespace {

// One run of the export: the column tree, the output and the position of the walk.
class TSExcelSheetRun {
 public:
  // The sheet and the preferences are held by reference and must outlive the run; the placement is
  // copied.
  TSExcelSheetRun(TSSheet& ASheet, TSExportPrefs& APrefs, const TSExcelSheetPlacement& APlacement)
      : S(ASheet), P(APrefs), Place(APlacement) {}

  bool Run(const QString& AFolder, const QString& AFileName);

 private:
  bool Has(TSExportFormatOption AOption) const { return Options.Contains(AOption); }

  // Writes one value at the current Row, choosing the cell type by the variant's type: numbers and
  // Booleans (as 1 or 0) become numeric cells, dates become serial numbers, and the rest becomes
  // text. Row must be set before the call.
  void WriteValue(int ACol, const QVariant& AValue, int AFormat) {
    switch (AValue.typeId()) {
      case QMetaType::Double:
      case QMetaType::Float:
      case QMetaType::Int:
      case QMetaType::UInt:
      case QMetaType::LongLong:
      case QMetaType::ULongLong:
      case QMetaType::Bool: Output->Number(Row, ACol, AValue.toDouble(), AFormat); return;
      case QMetaType::QDate:
      case QMetaType::QDateTime: {
        // Serial days since 30 December 1899, the workbook's own date numbers.
        const QDateTime moment = AValue.toDateTime();
        const qint64 ms = QDateTime(QDate(1899, 12, 30), QTime(0, 0), moment.timeZone()).msecsTo(moment);
        // Whole days with the time as the fraction: 216000000 milliseconds give 2.5, noon of the
        // second day.
        Output->Number(Row, ACol, double(ms) / 86400000.0, AFormat);
        return;
      }
      default:
        // An empty value is still written as a blank cell, so that it carries the column's format.
        if (AValue.isNull() || !AValue.isValid() || AValue.toString().isEmpty())
          Output->Blank(Row, ACol, AFormat);
        else
          Output->Text(Row, ACol, AValue.toString(), AFormat);
    }
  }

  // The item values of the layers down to AUpTo (none for nullptr); the columns of the
  // layers below stay blank.
  void WriteItems(TSLayer* AUpTo) {
    int col = 0;
    // Turns the layer into an index into LayerLeaves, which relies on layer Ids rising by one from
    // layer to layer. With a first layer of Id 2, Id 3 gives 1, so the leaves of indexes 0 and 1
    // get values; nullptr gives -1 and none do.
    const int upTo = AUpTo ? AUpTo->Id - C.FirstLayer->Id : -1;
    for (std::size_t k = 0; k < C.LayerLeaves.size(); ++k)
      for (TSExcelCell* leaf : C.LayerLeaves[k]) {
        if (int(k) <= upTo) {
          QVariant value = leaf->DisplayColumn->AsVariant(Options);
          // An item without a fetchable value (a description looked up for the row) shows
          // its text.
          if (!value.isValid()) value = leaf->DisplayColumn->GetText();
          WriteValue(col, value, leaf->FlxFormat);
        } else {
          Output->Blank(Row, col, leaf->FlxFormat);
        }
        ++col;
      }
  }

  // Writes the band values of the row on which ALevel stands, starting right after the item
  // columns and running through bands, pivots and leaves as the headers do.
  void WriteBands(TSLevel& ALevel) {
    int col = C.LeafCount(TSBandKind::bkItem);
    for (TSBandKind kind : C.ShownBands)
      for (int p = 0; p < C.PivotCount(kind); ++p) {
        // The leaves read their values from the current position, so the level has to be moved to
        // the pivot before its block is written.
        if (S.PivotMode) ALevel.GotoPivot(kind, p, true);
        for (TSExcelCell* leaf : C.BandLeaves[std::size_t(Ord(kind))]) {
          bool shared = false;
          const QVariant value = leaf->AsNumber(Options, shared);
          int format = leaf->FlxFormat;
          // The format in parentheses is registered at the leaf's first shared value and then
          // reused; -1 means not registered yet.
          if (shared) {
            // Shared values show their column's format in parentheses.
            if (leaf->IsSharedFlxFormat < 0)
              leaf->IsSharedFlxFormat = Output->Format(u'(' + leaf->NumberFormat + u')', false);
            format = leaf->IsSharedFlxFormat;
          }
          WriteValue(col++, value, format);
        }
      }
  }

  // One row per pivot header cell: each pivot value of the data band over its block of
  // columns (merged, or repeated in every column), the total band's header after the last
  // block in the last row, every cell in the pivot header cell's format.
  void WritePivotHeaders() {
    const int rows = int(C.PivotHeaderCells.size());
    // Without pivot header cells there is nothing to write, and the list of formats used for the
    // total band below would be empty.
    if (rows == 0) return;
    const int block = C.LeafCount(TSBandKind::bkData);
    const bool merge = Has(TSExportFormatOption::efoMergeCells);
    // Places one header over AWidth columns. It sets Row because WriteValue writes there. When
    // merging, the first cell holds the value and the others are formatted blanks; otherwise each
    // column repeats the value.
    const auto put = [&](int ARow, int ACol, int AWidth, const QVariant& AValue, int AFormat) {
      if (AWidth <= 0) return;
      Row = ARow;
      if (merge && AWidth > 1) Output->Merge(ARow, ACol, ACol + AWidth - 1);
      for (int c = 0; c < AWidth; ++c)
        if (c == 0 || !merge)
          WriteValue(ACol + c, AValue, AFormat);
        else
          Output->Blank(ARow, ACol + c, AFormat);
    };
    std::vector<int> formats;
    for (TSExcelCell* cell : C.PivotHeaderCells) formats.push_back(Output->Format(cell->NumberFormat, false));
    int col = C.LeafCount(TSBandKind::bkItem);
    for (int p = 0; p < C.PivotCount(TSBandKind::bkData); ++p) {
      if (S.PivotLevel) S.PivotLevel->GotoPivot(TSBandKind::bkData, p, true);
      for (int r = 0; r < rows; ++r)
        put(r, col, block, C.PivotHeaderCells[std::size_t(r)]->DisplayColumn->AsVariant(Options),
            formats[std::size_t(r)]);
      // With 4 item columns and a block of 3, pivot 0 covers columns 4 to 6, pivot 1 covers 7 to
      // 9, and the total band starts at 10.
      col += block;
    }
    if (S.TotalBand && std::find(C.ShownBands.begin(), C.ShownBands.end(), TSBandKind::bkTotal) != C.ShownBands.end())
      put(rows - 1, col, C.LeafCount(TSBandKind::bkTotal), S.TotalBand->GetHeader(), formats.back());
    Output->Flush();
    Row = 0;
  }

  // Flushes the output before Row moves on, and counts one unit of progress per data row, as the
  // maximum set in Run expects.
  void NextRow() {
    Output->Flush();
    ++Row;
    IncTaskProgress(1);
  }

  // Walks the layers recursively, one level per call, and writes a worksheet row for each body row
  // reached. AAbove is the layer of the calling level, or nullptr at the top.
  void WriteRows(TSLayer* ALayer, TSLayer* AAbove) {
    TSLevel* level = ALayer->RightLevel();
    const int rows = level->RowCount();
    // A level without rows still gives one row, holding the items of the layers above it and
    // blanks below. At the first layer this is the single empty data row that Run counts.
    if (rows == 0) {
      WriteItems(AAbove);
      NextRow();
      return;
    }
    int from = 0, to = rows;
    // A page read walks only the current row of each upper layer.
    if (Place.ReadMode == TSReadMode::rmCurrentPage && ALayer != C.BodyLayer) {
      from = level->CurrentRowIndex();
      // Without a current row this branch has nothing to export.
      if (from < 0) return;
      to = from + 1;
    }
    for (int r = from; r < to; ++r) {
      level->GotoRow(r, true, false);
      // The mark is tested in each layer, so an unmarked upper row leaves out everything beneath
      // it.
      if (C.MarkedOnly && !level->IsMarkedRow()) continue;
      // Pack rows are passed over in the upper layers only; in the body layer they are written
      // like other rows.
      if (ALayer != C.BodyLayer && level->IsPackRow()) continue;
      if (ALayer == C.BodyLayer) {
        // The items of all layers are written again for each body row, so upper values repeat down
        // the sheet.
        WriteItems(C.BodyLayer);
        WriteBands(*level);
        NextRow();
      } else {
        // The child level must follow the new row first, because the recursive call takes its row
        // count and rows from there.
        level->SynchronizeChildLevel(true);
        WriteRows(ALayer->ChildLayer, ALayer);
      }
    }
  }

  TSSheet& S;
  TSExportPrefs& P;
  TSExcelSheetPlacement Place;
  // Copied from the preferences at the start of Run; Has and the value readers depend on it.
  TSExportFormatOptions Options;
  TSExcelColumns C;
  std::unique_ptr<TSWorkbookWriter> Writer;
  // Made from the Writer and declared after it, so it is destroyed first.
  std::unique_ptr<TSExcelSheetOutput> Output;
  // The worksheet row being written, 0-based and counted from the origin given to Output.
  int Row = 0;
};

// Carries out the whole export; returns true only when the finished file was placed. The checks
// that can refuse the export come before the sheet is opened for reading, so their early returns
// leave no read behind.
bool TSExcelSheetRun::Run(const QString& AFolder, const QString& AFileName) {
  TSSheetExportGuard guard;
  BeginTaskProgress(0, 0, 6574, 0);
  if (!CheckExportFileName(AFileName)) return false;
  PrepareSheetForExport(S);
  // A local copy: if the user agrees to the 2007 workbook, the change holds for this run and the
  // preferences stay as they are.
  TSXLSVersion version = P.XLSExportFormat.XLSVersion;
  Options = P.XLSExportFormat.Options;
  const TSSheetFormatOptions& sheetOptions = S.AcquireSheetFormat(true).Options;
  TSExcelColumnsOptions shown;
  shown.ShowSectionHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowSectionHeaders);
  shown.ShowSliceHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowSliceHeaders);
  shown.ShowColumnHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowColumnHeaders);
  TSExcelHeaderSettings headers;
  headers.Rows = GetExcelHeaderRows(Options, shown.ShowSectionHeaders, shown.ShowSliceHeaders, shown.ShowColumnHeaders);
  headers.MultiRow = Has(TSExportFormatOption::efoMultiRowHeaders);
  headers.MergeCells = Has(TSExportFormatOption::efoMergeCells);
  headers.MultiLineText = Has(TSExportFormatOption::efoMultiLineText);
  headers.ShowSectionHeaders = shown.ShowSectionHeaders;
  headers.ShowSliceHeaders = shown.ShowSliceHeaders;
  headers.ShowColumnHeaders = shown.ShowColumnHeaders;

  C.Build(S, shown, Place.ReadMode, Place.ReadOptions);
  int dataRows = 0, pivots = 0;
  CountExportRows(S, Place.ReadMode, Place.ReadOptions, true, dataRows, pivots);
  if (!C.FirstLayer || !C.BodyLayer || !C.BodyLayer->RightLevel()) return false;
  // A sheet without rows still gets one empty data row.
  dataRows = std::max(dataRows, 1);
  const int pivotRows = int(C.PivotHeaderCells.size());
  headers.FirstRow = pivotRows;
  const qint64 columns = C.ColumnCount();
  const qint64 rows = pivotRows + headers.Rows.Count() + dataRows;
  // The origin counts towards the limits: starting at row 2 with 1 pivot row, 3 header rows and
  // 65531 data rows makes 65537, one more than a 97 workbook holds.
  if (!CheckXLSLimits(version, Place.FirstCol + columns, Place.FirstRow + rows)) return false;

  // Each of the four stages outside the row writing counts as a twentieth of the rows: 1000 rows
  // give steps of 50 and a maximum of 1200.
  const int step = int(rows / 20);
  UpdateTaskProgressMax(int(rows) + 4 * step, 0);
  SetTaskProgress(step);

  // The workbook goes to a name of its own in the target's folder; the export file writer
  // then moves it over the target or zips it there.
  const QString extension = GetXLSFileExtension(version);
  // The user knows the file the export makes, as the writer below names it.
  const QString target = QDir(AFolder).filePath(
      GetExportFileName(AFileName, TSExportKind::ekXLS, P, P.Options.Contains(TSExportPrefsOption::epoCompressed),
                        true, extension));
  QTemporaryFile reserved(QDir(AFolder).filePath(QStringLiteral(".export-XXXXXX") + extension));
  Writer = CreateWorkbookWriter(version);
  // Cleared so that a failure to open does not report an error left over from an earlier call.
  errno = 0;
  if (!reserved.open()) {
    // The folder refuses the new file, or is not there: the user is told why.
    ShowExportWriteFailure(target, errno, false);
    return false;
  }
  // Closed so that the writer can open it by name. The file stays reserved on disk, and the object
  // deletes it on each return before automatic removal is turned off.
  reserved.close();
  if (!Writer->Open(reserved.fileName(), CleanWorksheetName(S.GetDescription()),
                    Has(TSExportFormatOption::efoMultiLineText))) {
    ShowEventMessage(9903, {target}, false);
    return false;
  }
  Output = std::make_unique<TSExcelSheetOutput>(*Writer);
  Output->SetOrigin(Place.FirstRow, Place.FirstCol);
  Output->SetMeasureWidths(Has(TSExportFormatOption::efoAutoFitColumns));
  // Formats are registered once per leaf before any cell is written, so the row loop only passes
  // their numbers.
  for (const auto& leaves : C.LayerLeaves)
    for (TSExcelCell* leaf : leaves) leaf->FlxFormat = Output->Format(leaf->NumberFormat, false);
  for (TSBandKind kind : C.ShownBands)
    for (TSExcelCell* leaf : C.BandLeaves[std::size_t(Ord(kind))])
      leaf->FlxFormat = Output->Format(leaf->NumberFormat, false);

  S.BeginRead(Place.ReadMode, C.BodyLayer->RightLevel());
  guard.Sheet = &S;
  // Pivot headers take their values from the sheet, so they are written after the read has begun.
  WritePivotHeaders();
  IncTaskProgress(pivotRows);

  std::vector<const TSExcelCell*> layers;
  for (const auto& cell : C.LayerCells) layers.push_back(cell.get());
  std::vector<TSExcelBandTree> bandTrees;
  for (TSBandKind kind : C.ShownBands) bandTrees.push_back({&C.BandCell(kind), C.PivotCount(kind)});
  WriteExcelHeaders(*Output, headers, layers, bandTrees);
  Output->Flush();
  // The header rows were addressed by their own numbers, so Row is set here to the first data row.
  Row = pivotRows + headers.Rows.Count();
  IncTaskProgress(headers.Rows.Count());

  WriteRows(C.FirstLayer, nullptr);
  // The guard lets go of the sheet before the read is ended here, so it holds the sheet only while
  // the read is open.
  guard.Sheet = nullptr;
  S.EndRead();

  if (Has(TSExportFormatOption::efoAutoFitColumns)) Output->FitColumns(int(columns), 1.1);
  IncTaskProgress(step);
  // The writer knows nothing of the origin set on Output here, so it is added: from origin 0, with
  // 1 pivot row, 3 header rows and 4 item columns, the panes freeze at row 4 and column 4.
  if (Has(TSExportFormatOption::efoFreezePanes))
    Writer->FreezePanes(Place.FirstRow + pivotRows + headers.Rows.Count(),
                        Place.FirstCol + C.LeafCount(TSBandKind::bkItem));
  IncTaskProgress(step);
  if (!Writer->Commit()) {
    ShowEventMessage(9903, {target}, false);
    return false;
  }
  // From here PlaceExportFile deals with the file; the temporary object must not delete it
  // afterwards.
  reserved.setAutoRemove(false);
  const bool placed = PlaceExportFile(reserved.fileName(), AFolder, AFileName, P.Password, TSExportKind::ekXLS, P,
                                      extension);
  IncTaskProgress(step);
  return placed;
}

// Adapts the export to the signature of a task: inputs without a sheet give false, and the default
// placement applies.
bool ExportSheetToXLSTask(TSTaskInputs& AInputs, TSExportKind, TSExportPrefs& APrefs) {
  return AInputs.Sheet && ExportSheetToXLS(*AInputs.Sheet, AInputs.ExportFolderPath, AInputs.ExportFileName, APrefs);
}

// Registers the task while the program initialises its static objects; the comma expression only
// serves to give the constant a value.
[[maybe_unused]] const bool ExcelSheetExportInstalled =
    (SetExportFunction(TSExportKind::ekXLS, &ExportSheetToXLSTask), true);

}  // namespace

bool ExportSheetToXLS(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs,
                      const TSExcelSheetPlacement& APlacement) {
  // The run lives inside the try block, so its output and writer are destroyed before a handler
  // starts. EAbort, the silent exception of Delphi, ends the export without a message; other
  // standard exceptions are shown to the user. Both give false.
  try {
    TSExcelSheetRun run(ASheet, APrefs, APlacement);
    return run.Run(AFolder, AFileName);
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& exception) {
    NotifyException(exception);
    return false;
  }
}
