#include "export/excelsheetexport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QTimeZone>

#include <memory>
#include <vector>

#include "export/excelcell.h"
#include "export/excelheaders.h"
#include "export/excellimits.h"
#include "export/excelnumberformat.h"
#include "export/excelsheetoutput.h"
#include "export/exportfile.h"
#include "export/exporttask.h"
#include "export/workbookwriter.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "foundation/dataformatter.h"
#include "foundation/messages.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/fetcher.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "query/task.h"
#include "repository/datamart.h"
#include "repository/measure.h"

namespace {

int ExcelLeftPosition(const TSSectionObjectOption* AOption) { return AOption ? AOption->LeftPosition : 0; }

// One run of the export: the trees, the output and the position of the walk.
class TSExcelSheetRun {
 public:
  TSExcelSheetRun(TSSheet& ASheet, TSExportPrefs& APrefs) : S(ASheet), P(APrefs) {}

  bool Run(const QString& AFolder, const QString& AFileName);

 private:
  struct TSBandRun {
    TSBand* Band = nullptr;
    TSExcelCell Root;
    int Leaves = 0;
  };

  bool Has(TSExportFormatOption AOption) const { return Options.Contains(AOption); }

  void Leaf(TSExcelCell& ASlice, TSDisplayColumn& AColumn, int& ALeafCount) {
    TSExcelCell& leaf = TSExcelCell::Create(ASlice);
    leaf.DisplayColumn = &AColumn;
    if (ShowColumnHeaders) leaf.Header = AColumn.GetHeader();
    if (AColumn.ColumnOption) {
      leaf.LeftPosition = AColumn.ColumnOption->LeftPosition;
      leaf.TopPosition = AColumn.ColumnOption->TopPosition;
    }
    SetNumberParams(leaf);
    leaf.IncColumnCount();
    ++ALeafCount;
  }

  // The columns of ASector that belong to ASlice become leaves of ASliceCell, sorted.
  void SectorLeaves(TSExcelCell& ASliceCell, const TSSector& ASector, const TSSlice& ASlice, int& ALeafCount) {
    for (TSColumn* column : ASector.VisibleColumns)
      if (column->IsDisplayColumn() && column->Slice == &ASlice)
        Leaf(ASliceCell, *static_cast<TSDisplayColumn*>(column), ALeafCount);
    ASliceCell.SortChildren();
  }

  // A slice or section that got no columns takes no place in the worksheet.
  static void DropIfEmpty(TSExcelCell& AParent) {
    if (!AParent.Children.empty() && AParent.Children.back()->Children.empty()) AParent.Children.pop_back();
  }

  void SetNumberParams(TSExcelCell& ALeaf) const {
    TSDisplay* display = ALeaf.DisplayColumn->Display;
    if (!display || !display->CanFetch()) return;
    const TSDataFormatter* formatter = display->Fetcher ? display->Fetcher->DataFormatter : nullptr;
    const QString format =
        GetExcelNumberFormat(formatter ? formatter->GetExcelNumberFormat() : QString(), display->GetDataType());
    const TSUnitOfMeasurement* unit = ALeaf.DisplayColumn->GetUnitOfMeasurement();
    const bool percentUnit =
        unit && unit->GetCode() == GetSystemObjectCode(TSSystemObjectKind::sokPercUnitOfMeasurement);
    const TSExcelNumberParams params = GetExcelNumberParams(format, display->Kind, percentUnit);
    ALeaf.NumberFormat = params.NumberFormat;
    ALeaf.NumberScale = params.NumberScale;
  }

  void BuildItemTrees() {
    TSSection* items = S.ItemsSection();
    if (!items || !items->GetVisible()) return;
    for (TSLayer* layer = First; layer; layer = layer == Last ? nullptr : layer->ChildLayer) {
      auto& cell = LayerCells.emplace_back(std::make_unique<TSExcelCell>());
      if (ShowSliceHeaders) cell->Header = layer->GetDescription();
      for (TSLevel* level : layer->Levels)
        for (const auto& group : items->SliceGroups) {
          if (!group->Visible || !group->RightSlice) continue;
          TSSliceSector* sector = group->RightSlice->Sector(level->Id);
          if (!sector || !sector->GetVisible()) continue;
          for (TSSlice* slice : group->Slices) {
            if (!slice->GetVisible() || (slice->Kind != TSSliceKind::slkCode && slice->Kind != TSSliceKind::slkDescription))
              continue;
            TSExcelCell& sliceCell = TSExcelCell::Create(*cell);
            sliceCell.LeftPosition = ExcelLeftPosition(slice->SliceOption);
            SectorLeaves(sliceCell, *sector, *slice, ItemLeaves);
            DropIfEmpty(*cell);
          }
        }
      cell->SortChildren();
    }
  }

  void BuildBandTree(TSBandRun& ARun) {
    for (const auto& section : ARun.Band->Sections) {
      if (!section->GetVisible()) continue;
      TSExcelCell& sectionCell = TSExcelCell::Create(ARun.Root);
      if (ShowSectionHeaders) sectionCell.Header = section->GetHeader();
      sectionCell.LeftPosition = ExcelLeftPosition(section->SectionOption);
      for (const auto& group : section->SliceGroups) {
        if (!group->Visible || !group->RightSlice) continue;
        TSSliceSector* sector = group->RightSlice->Sector(Bottom->Id);
        if (!sector || !sector->GetVisible()) continue;
        for (TSSlice* slice : group->Slices) {
          if (!slice->GetVisible()) continue;
          TSExcelCell& sliceCell = TSExcelCell::Create(sectionCell);
          if (ShowSliceHeaders) sliceCell.Header = slice->GetHeader();
          sliceCell.LeftPosition = ExcelLeftPosition(slice->SliceOption);
          SectorLeaves(sliceCell, *sector, *slice, ARun.Leaves);
          DropIfEmpty(sectionCell);
        }
      }
      sectionCell.SortChildren();
      DropIfEmpty(ARun.Root);
    }
    ARun.Root.SortChildren();
  }

  int PivotCount(const TSBandRun& ARun) const {
    return S.PivotMode && ARun.Band->Kind == TSBandKind::bkData ? std::max(1, ARun.Band->PivotCount) : 1;
  }

  // Rows of the bottom level, a parent without children counting as one row.
  qint64 CountRows(TSLayer* ALayer) {
    TSLevel* level = ALayer->RightLevel();
    const int rows = level->RowCount();
    if (rows == 0) return 1;
    if (ALayer == Last) return rows;
    qint64 count = 0;
    for (int r = 0; r < rows; ++r) {
      level->GotoRow(r, true, false);
      if (level->IsPackRow()) continue;
      level->SynchronizeChildLevel(true);
      count += CountRows(ALayer->ChildLayer);
    }
    return count;
  }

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
        Output->Number(Row, ACol, double(ms) / 86400000.0, AFormat);
        return;
      }
      default:
        if (AValue.isNull() || !AValue.isValid() || AValue.toString().isEmpty())
          Output->Blank(Row, ACol, AFormat);
        else
          Output->Text(Row, ACol, AValue.toString(), AFormat);
    }
  }

  void WriteItems(TSLayer* AUpTo) {
    int col = 0;
    std::vector<TSExcelCell*> leaves;
    for (std::size_t k = 0; k < LayerCells.size(); ++k) {
      leaves.clear();
      LayerCells[k]->CollectLeaves(leaves);
      const bool written = LayerIndex(AUpTo) >= int(k);
      for (TSExcelCell* leaf : leaves) {
        if (leaf->DisplayColumn && written) {
          QVariant value = leaf->DisplayColumn->AsVariant(Options);
          // An item without a fetchable value (a description looked up for the row) shows
          // its text.
          if (!value.isValid()) value = leaf->DisplayColumn->GetText();
          WriteValue(col, value, leaf->FlxFormat);
        }
        else
          Output->Blank(Row, col, leaf->FlxFormat);
        ++col;
      }
    }
  }

  int LayerIndex(TSLayer* ALayer) const {
    int index = 0;
    for (TSLayer* layer = First; layer; layer = layer->ChildLayer, ++index)
      if (layer == ALayer) return index;
    return -1;
  }

  void WriteBands(TSLevel& ALevel) {
    int col = ItemLeaves;
    std::vector<TSExcelCell*> leaves;
    for (const auto& band : Bands) {
      TSBandRun& run = *band;
      leaves.clear();
      run.Root.CollectLeaves(leaves);
      for (int p = 0; p < PivotCount(run); ++p) {
        if (S.PivotMode) ALevel.GotoPivot(run.Band->Kind, p, true);
        for (TSExcelCell* leaf : leaves) {
          if (!leaf->DisplayColumn) {
            ++col;
            continue;
          }
          QVariant value = leaf->DisplayColumn->AsVariant(Options);
          bool shared = false;
          if (value.isValid() && !value.isNull() && value.typeId() != QMetaType::QString &&
              value.canConvert<double>()) {
            value = value.toDouble() * leaf->NumberScale;
            TSDisplay* display = leaf->DisplayColumn->Display;
            shared = display && display->FetchFlags().Contains(TSFetchFlag::ffShared);
          }
          int format = leaf->FlxFormat;
          if (shared) {
            if (leaf->IsSharedFlxFormat < 0)
              leaf->IsSharedFlxFormat = Output->Format(u'(' + leaf->NumberFormat + u')', false);
            format = leaf->IsSharedFlxFormat;
          }
          WriteValue(col++, value, format);
        }
      }
    }
  }

  void NextRow() {
    Output->Flush();
    ++Row;
    IncTaskProgress(1);
  }

  void WriteRows(TSLayer* ALayer, TSLayer* AAbove) {
    TSLevel* level = ALayer->RightLevel();
    const int rows = level->RowCount();
    if (rows == 0) {
      WriteItems(AAbove);
      NextRow();
      return;
    }
    for (int r = 0; r < rows; ++r) {
      level->GotoRow(r, true, false);
      if (ALayer != Last && level->IsPackRow()) continue;
      if (ALayer == Last) {
        WriteItems(Last);
        WriteBands(*level);
        NextRow();
      } else {
        level->SynchronizeChildLevel(true);
        WriteRows(ALayer->ChildLayer, ALayer);
      }
    }
  }

  TSSheet& S;
  TSExportPrefs& P;
  TSExportFormatOptions Options;
  bool ShowSectionHeaders = false, ShowSliceHeaders = false, ShowColumnHeaders = false;
  TSLayer* First = nullptr;
  TSLayer* Last = nullptr;
  TSLevel* Bottom = nullptr;
  std::vector<std::unique_ptr<TSExcelCell>> LayerCells;
  int ItemLeaves = 0;
  std::vector<std::unique_ptr<TSBandRun>> Bands;
  std::unique_ptr<TSWorkbookWriter> Writer;
  std::unique_ptr<TSExcelSheetOutput> Output;
  int Row = 0;
};

bool TSExcelSheetRun::Run(const QString& AFolder, const QString& AFileName) {
  TSSheetExportGuard guard;
  BeginTaskProgress(0, 0, 6574, 0);
  if (!CheckExportFileName(AFileName)) return false;
  TSXLSVersion version = P.XLSExportFormat.XLSVersion;
  Options = P.XLSExportFormat.Options;
  const TSSheetFormatOptions& sheetOptions = S.AcquireSheetFormat(true).Options;
  ShowSectionHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowSectionHeaders);
  ShowSliceHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowSliceHeaders);
  ShowColumnHeaders = sheetOptions.Contains(TSSheetFormatOption::sfoShowColumnHeaders);
  TSExcelHeaderSettings headers;
  headers.Rows = GetExcelHeaderRows(Options, ShowSectionHeaders, ShowSliceHeaders, ShowColumnHeaders);
  headers.MultiRow = Has(TSExportFormatOption::efoMultiRowHeaders);
  headers.MergeCells = Has(TSExportFormatOption::efoMergeCells);
  headers.MultiLineText = Has(TSExportFormatOption::efoMultiLineText);
  headers.ShowSectionHeaders = ShowSectionHeaders;
  headers.ShowSliceHeaders = ShowSliceHeaders;
  headers.ShowColumnHeaders = ShowColumnHeaders;

  bool markedOnly = false;
  S.GetReadParams(TSReadMode::rmAllLevels, {}, First, Last, markedOnly);
  if (!First || !Last || !Last->RightLevel()) return false;
  Bottom = Last->RightLevel();

  S.BeginRead(TSReadMode::rmAllLevels, Bottom);
  guard.Sheet = &S;
  const qint64 dataRows = CountRows(First);

  for (TSBand* band : {S.DataBand, S.PivotMode ? S.TotalBand : nullptr})
    if (band && band->GetVisible()) {
      Bands.push_back(std::make_unique<TSBandRun>());
      Bands.back()->Band = band;
      BuildBandTree(*Bands.back());
    }
  BuildItemTrees();
  qint64 columns = ItemLeaves;
  for (const auto& run : Bands) columns += qint64(run->Leaves) * PivotCount(*run);
  const qint64 rows = headers.Rows.Count() + dataRows;
  if (!CheckXLSLimits(version, columns, rows)) return false;

  const int step = int(rows / 20);
  UpdateTaskProgressMax(int(rows) + 4 * step, 0);
  SetTaskProgress(step);

  // The workbook goes to a name of its own in the target's folder; the export file writer
  // then moves it over the target or zips it there.
  const QString extension = GetXLSFileExtension(version);
  QTemporaryFile reserved(QDir(AFolder).filePath(QStringLiteral(".export-XXXXXX") + extension));
  Writer = CreateWorkbookWriter(version);
  if (!reserved.open() || (reserved.close(), !Writer->Open(reserved.fileName(), CleanWorksheetName(S.GetDescription()),
                                                           Has(TSExportFormatOption::efoMultiLineText)))) {
    ShowEventMessage(9903, {QDir(AFolder).filePath(AFileName)}, false);
    return false;
  }
  Output = std::make_unique<TSExcelSheetOutput>(*Writer);
  std::vector<TSExcelCell*> leaves;
  for (const auto& cell : LayerCells) cell->CollectLeaves(leaves);
  for (const auto& run : Bands) run->Root.CollectLeaves(leaves);
  for (TSExcelCell* leaf : leaves) leaf->FlxFormat = Output->Format(leaf->NumberFormat, false);

  std::vector<const TSExcelCell*> layers;
  for (const auto& cell : LayerCells) layers.push_back(cell.get());
  std::vector<TSExcelBandTree> bandTrees;
  for (const auto& run : Bands) bandTrees.push_back({&run->Root, PivotCount(*run)});
  WriteExcelHeaders(*Output, headers, layers, bandTrees);
  Output->Flush();
  Row = headers.Rows.Count();
  IncTaskProgress(headers.Rows.Count());

  WriteRows(First, nullptr);
  guard.Sheet = nullptr;
  S.EndRead();

  if (Has(TSExportFormatOption::efoAutoFitColumns)) Output->FitColumns(int(columns), 1.1);
  IncTaskProgress(step);
  if (Has(TSExportFormatOption::efoFreezePanes)) Writer->FreezePanes(headers.Rows.Count(), ItemLeaves);
  IncTaskProgress(step);
  if (!Writer->Commit()) {
    ShowEventMessage(9903, {QDir(AFolder).filePath(AFileName)}, false);
    return false;
  }
  reserved.setAutoRemove(false);
  const bool placed = PlaceExportFile(reserved.fileName(), AFolder, AFileName, P.Password, TSExportKind::ekXLS, P,
                                      extension);
  IncTaskProgress(step);
  return placed;
}

bool ExportSheetToXLSTask(TSTaskInputs& AInputs, TSExportKind, TSExportPrefs& APrefs) {
  return AInputs.Sheet && ExportSheetToXLS(*AInputs.Sheet, AInputs.ExportFolderPath, AInputs.ExportFileName, APrefs);
}

[[maybe_unused]] const bool ExcelSheetExportInstalled =
    (SetExportFunction(TSExportKind::ekXLS, &ExportSheetToXLSTask), true);

}  // namespace

bool ExportSheetToXLS(TSSheet& ASheet, const QString& AFolder, const QString& AFileName, TSExportPrefs& APrefs) {
  try {
    TSExcelSheetRun run(ASheet, APrefs);
    return run.Run(AFolder, AFileName);
  } catch (const EAbort&) {
    return false;
  } catch (const std::exception& exception) {
    NotifyException(exception);
    return false;
  }
}
