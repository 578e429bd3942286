// The xlsx workbook of a sheet of 1 million cells (50,000 rows of 2 texts and 18
// numbers) through the export's workbook back-end, against a plain constant-memory
// libxlsxwriter loop writing the same values with the same formats, in the same run; and
// the memory the back-end adds at 250,000 and at 1 million cells, which must not grow.
#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>

#include "export/workbookwriter.h"
#include "support/compare.h"
#include "support/residentpeak.h"

namespace {

// Both writers loop over these 20 columns, and the benchmarks convert between rows and cells with
// the same number: 50,000 rows make 1,000,000 cells.
constexpr int XlsxBenchColumns = 20;
constexpr int XlsxBenchTextColumns = 2;
const char* const XlsxBenchNumberFormat = "#,##0.00";

// The texts of a column repeat every 997 rows, so rows 0 and 997 of column 0 both hold "Voce 0-0".
QString XlsxBenchText(int ARow, int ACol) { return QStringLiteral("Voce %1-%2").arg(ACol).arg(ARow % 997); }
// Row 2, column 3 gives 2 * 1.25 + 3 = 5.5.
double XlsxBenchNumber(int ARow, int ACol) { return ARow * 1.25 + ACol; }

double XlsxPlainLoop(const QString& APath, int ARows) {
  const auto start = std::chrono::steady_clock::now();
  lxw_workbook_options options = {};
  // In this mode libxlsxwriter keeps only the current row in memory, so cells must be written row
  // by row; going back to an earlier row would lose them.
  options.constant_memory = LXW_TRUE;
  const QByteArray path = QFile::encodeName(APath);
  lxw_workbook* workbook = workbook_new_opt(path.constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Foglio1");
  lxw_format* number = workbook_add_format(workbook);
  format_set_num_format(number, XlsxBenchNumberFormat);
  for (int row = 0; row < ARows; ++row) {
    for (int col = 0; col < XlsxBenchTextColumns; ++col)
      worksheet_write_string(sheet, lxw_row_t(row), lxw_col_t(col), XlsxBenchText(row, col).toUtf8().constData(),
                             nullptr);
    for (int col = XlsxBenchTextColumns; col < XlsxBenchColumns; ++col)
      worksheet_write_number(sheet, lxw_row_t(row), lxw_col_t(col), XlsxBenchNumber(row, col), number);
  }
  // Closing assembles the xlsx file, so it has to stay inside the timed span.
  workbook_close(workbook);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double XlsxBackEnd(const QString& APath, int ARows) {
  const auto start = std::chrono::steady_clock::now();
  auto writer = CreateWorkbookWriter(TSXLSVersion::xls2007);
  writer->Open(APath, QStringLiteral("Foglio1"), false);
  // The returned index ties the number cells below to this format.
  const int number = writer->AddFormat(QString::fromLatin1(XlsxBenchNumberFormat), false);
  for (int row = 0; row < ARows; ++row) {
    for (int col = 0; col < XlsxBenchTextColumns; ++col) writer->WriteText(row, col, XlsxBenchText(row, col), 0);
    for (int col = XlsxBenchTextColumns; col < XlsxBenchColumns; ++col)
      writer->WriteNumber(row, col, XlsxBenchNumber(row, col), number);
  }
  // A failed commit ends the process, so the time of an incomplete workbook is never reported.
  if (!writer->Commit()) std::abort();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_XlsxBackEndAgainstPlainLoop(benchmark::State& AState) {
  QTemporaryDir dir;
  const int rows = 50000;
  CompareBest(
      AState, qint64(rows) * XlsxBenchColumns,
      [&] { return XlsxPlainLoop(dir.filePath(QStringLiteral("plain.xlsx")), rows); },
      [&] { return XlsxBackEnd(dir.filePath(QStringLiteral("ours.xlsx")), rows); });
}
BENCHMARK(BM_XlsxBackEndAgainstPlainLoop)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_XlsxBackEndMemory(benchmark::State& AState) {
  QTemporaryDir dir;
  // 250,000 cells become 12,500 rows and 1,000,000 become 50,000.
  const int rows = int(AState.range(0)) / XlsxBenchColumns;
  long added = 0;
  for (auto _ : AState) {
    // The peak is a high-water mark: without a reset ahead of the first reading, an earlier,
    // higher peak would hide what this export adds.
    ResetPeakResident();
    const long before = PeakResidentKilobytes();
    XlsxBackEnd(dir.filePath(QStringLiteral("memory.xlsx")), rows);
    // Read after the writer is gone, the peak still counts memory the export has already released.
    added = PeakResidentKilobytes() - before;
  }
  AState.counters["added_kb"] = double(added);
}
BENCHMARK(BM_XlsxBackEndMemory)->Arg(250000)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
