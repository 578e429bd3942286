// The sheet exports on the demo's large response sheet (about a million cells): the CSV
// against a plain fwrite loop over the same values formatted alike, the CSV with a task
// sink that pumps events at every poll against the CSV without a sink, and the xlsx
// workbook against a plain constant-memory libxlsxwriter loop over the same values with
// the same number format; each reports its ratio to the reference.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QFile>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <chrono>
#include <cstdio>
#include <variant>
#include <vector>

#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "formats/exportprefs.h"
#include "query/task.h"
#include "support/compare.h"
#include "support/demosheet.h"

using namespace ulmaro::test;

namespace {

using Clock = std::chrono::steady_clock;
double ExportSeconds(Clock::time_point AStart) { return std::chrono::duration<double>(Clock::now() - AStart).count(); }

TSBenchDemoSheet& ExportDemo() {
  static int argc = 1;
  static char name[] = "bench_export";
  static char* argv[] = {name, nullptr};
  // The export measures the columns' texts, which takes the fonts of a GUI application.
  // Both live to the end of the process: torn down at exit, the sheet would outlive fonts.
  static auto* application = new QGuiApplication(argc, argv);
  static auto* demo = new TSBenchDemoSheet;
  Q_UNUSED(application);
  return *demo;
}

// The values of the exported rows, as the CSV holds them: numbers and texts.
using TSExportField = std::variant<double, QByteArray>;
using TSExportRows = std::vector<std::vector<TSExportField>>;

TSExportRows ReadBackCsv(const QString& APath) {
  TSExportRows rows;
  QFile file(APath);
  if (!file.open(QIODevice::ReadOnly)) return rows;
  while (!file.atEnd()) {
    const QByteArray line = file.readLine().trimmed();
    auto& row = rows.emplace_back();
    for (const QByteArray& field : line.split(';')) {
      bool number = false;
      const double value = field.toDouble(&number);
      if (number)
        row.emplace_back(value);
      else
        row.emplace_back(QByteArray(field).replace('"', ""));
    }
  }
  return rows;
}

double PlainCsvLoop(const TSExportRows& ARows, const QString& APath) {
  const auto start = Clock::now();
  FILE* out = std::fopen(QFile::encodeName(APath).constData(), "wb");
  char number[32];
  for (const auto& row : ARows) {
    for (std::size_t f = 0; f < row.size(); ++f) {
      if (f > 0) std::fputc(';', out);
      if (const double* value = std::get_if<double>(&row[f])) {
        const int size = std::snprintf(number, sizeof number, "%.15g", *value);
        std::fwrite(number, 1, std::size_t(size), out);
      } else {
        const QByteArray& text = std::get<QByteArray>(row[f]);
        std::fputc('"', out);
        std::fwrite(text.constData(), 1, std::size_t(text.size()), out);
        std::fputc('"', out);
      }
    }
    std::fwrite("\r\n", 1, 2, out);
  }
  std::fclose(out);
  return ExportSeconds(start);
}

double PlainXlsxLoop(const TSExportRows& ARows, const QString& APath) {
  const auto start = Clock::now();
  lxw_workbook_options options = {};
  options.constant_memory = LXW_TRUE;
  lxw_workbook* workbook = workbook_new_opt(QFile::encodeName(APath).constData(), &options);
  lxw_worksheet* sheet = workbook_add_worksheet(workbook, "Foglio1");
  lxw_format* format = workbook_add_format(workbook);
  format_set_num_format(format, "#,##0.00");
  for (std::size_t r = 0; r < ARows.size(); ++r)
    for (std::size_t c = 0; c < ARows[r].size(); ++c) {
      if (const double* value = std::get_if<double>(&ARows[r][c]))
        worksheet_write_number(sheet, lxw_row_t(r), lxw_col_t(c), *value, format);
      else
        worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), std::get<QByteArray>(ARows[r][c]).constData(),
                               nullptr);
    }
  workbook_close(workbook);
  return ExportSeconds(start);
}

// Prefs of a CSV with semicolons and decimal points, and of a plain xlsx workbook.
TSExportPrefs& ExportBenchPrefs(TSSheet& ASheet) {
  TSExportPrefs& prefs = ASheet.AcquireExportPrefs(true);
  prefs.CSVExportFormat.SetListSeparator(u';');
  prefs.CSVExportFormat.SetDecimalSeparator(u'.');
  prefs.XLSExportFormat.XLSVersion = TSXLSVersion::xls2007;
  prefs.XLSExportFormat.Options = {};
  return prefs;
}

double OursCsv(TSSheet& ASheet, const QTemporaryDir& ADir) {
  const auto start = Clock::now();
  if (!ExportSheetToCSV(ASheet, ADir.path(), QStringLiteral("ours"), ExportBenchPrefs(ASheet))) std::abort();
  return ExportSeconds(start);
}

// The values our CSV holds, as the references write them, and how many there are.
TSExportRows ExportedRows(TSSheet& ASheet, const QTemporaryDir& ADir, long long& ACells) {
  OursCsv(ASheet, ADir);
  TSExportRows rows = ReadBackCsv(ADir.filePath(QStringLiteral("ours.csv")));
  ACells = 0;
  for (const auto& row : rows) ACells += qint64(row.size());
  return rows;
}

// A sink as the task window is one: every poll lets pending events through.
class TSPumpingSink : public TSTaskSink {
 public:
  void BeginProgress(int, int, int, int) override {}
  void ShowProgress(int APosition) override { FPosition = APosition; }
  int ProgressPosition() const override { return FPosition; }
  void UpdateProgressMax(int, int) override {}
  void EndProgress() override {}
  bool TakeAbortRequest() override {
    QCoreApplication::processEvents();
    ++Polls;
    return false;
  }
  long long Polls = 0;

 private:
  int FPosition = 0;
};

void BM_CsvAgainstPlainFwrite(benchmark::State& AState) {
  TSBenchDemoSheet& demo = ExportDemo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  QTemporaryDir dir;
  long long cells = 0;
  const TSExportRows rows = ExportedRows(*demo.Sheet, dir, cells);
  CompareBest(
      AState, cells, [&] { return PlainCsvLoop(rows, dir.filePath(QStringLiteral("plain.csv"))); },
      [&] { return OursCsv(*demo.Sheet, dir); });
  AState.counters["cells"] = double(cells);
}

void BM_CsvWithAPollingSink(benchmark::State& AState) {
  TSBenchDemoSheet& demo = ExportDemo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  QTemporaryDir dir;
  TSPumpingSink sink;
  CompareBest(
      AState, 1, [&] { return OursCsv(*demo.Sheet, dir); },
      [&] {
        SetTaskSink(&sink);
        const double time = OursCsv(*demo.Sheet, dir);
        SetTaskSink(nullptr);
        return time;
      });
  AState.counters["polls"] = double(sink.Polls);
}

void BM_XlsxSheetAgainstPlainLoop(benchmark::State& AState) {
  TSBenchDemoSheet& demo = ExportDemo();
  if (!demo.Error.empty()) return AState.SkipWithError(demo.Error.c_str());
  QTemporaryDir dir;
  long long cells = 0;
  const TSExportRows rows = ExportedRows(*demo.Sheet, dir, cells);
  CompareBest(
      AState, cells, [&] { return PlainXlsxLoop(rows, dir.filePath(QStringLiteral("plain.xlsx"))); },
      [&] {
        const auto start = Clock::now();
        if (!ExportSheetToXLS(*demo.Sheet, dir.path(), QStringLiteral("ours"), ExportBenchPrefs(*demo.Sheet)))
          std::abort();
        return ExportSeconds(start);
      });
}

}  // namespace

BENCHMARK(BM_CsvAgainstPlainFwrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWithAPollingSink)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSheetAgainstPlainLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
