// The sheet exports on a response sheet of 1 million cells over a stack of the in-memory
// engine: 50,000 rows of two text item columns (a master and a detail level of short
// texts) and 18 numbers formatted "#,##0.00".
// - CSV against a plain fwrite loop over the same values formatted alike. Goal: within 2x.
// - CSV through a task sink that pumps events at every poll against CSV without a sink.
//   Goal: within 1.05x.
// - xlsx against a plain constant-memory libxlsxwriter loop writing the same values with
//   the same number format. Goal: within 1.25x.
// - The memory the xlsx export adds (peak resident size above the built sheet) at 250,000
//   and at 1 million cells. Goal: no growth.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>

#include <cstdio>
#include <map>
#include <memory>
#include <variant>
#include <vector>

#include "charts/chartservices.h"
#include "chartsheetfixture.h"
#include "export/csvexport.h"
#include "export/excelsheetexport.h"
#include "formats/exportprefs.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "query/fetcher.h"
#include "query/task.h"
#include "support/compare.h"
#include "support/residentpeak.h"

using namespace ulmaro::test;

namespace {

constexpr int ExportBenchValues = 18;
constexpr int ExportBenchDetails = 100;

// The export measures the columns' texts, which takes the fonts of a GUI application; it
// lives to the end of the process, as the sheets do.
void ExportBenchApplication() {
  static int argc = 1;
  static char name[] = "bench_export";
  static char* argv[] = {name, nullptr};
  static auto* application = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QGuiApplication(argc, argv);
  }();
  Q_UNUSED(application);
}

QString ExportBenchMaster(int AMaster) { return QStringLiteral("Zona %1").arg(AMaster, 4, 10, QChar(u'0')); }
QString ExportBenchDetail(int ADetail) { return QStringLiteral("Articolo %1").arg(ADetail, 4, 10, QChar(u'0')); }
double ExportBenchValue(int AMaster, int ADetail) {
  return double((qint64(AMaster) * 7919 + qint64(ADetail) * 104729) % 1000003) / 100.0;
}

// A response sheet of AMasters × 100 detail rows over the in-memory engine: both levels
// keyed by short texts, eighteen value columns of the summed measure.
struct TSExportBenchSheet {
  explicit TSExportBenchSheet(int AMasters)
      : Master(TSDataType::dtVarChar, 20),
        Detail(TSDataType::dtVarChar, 20),
        Formatter(QStringLiteral("#,##0.00"), &GetLocaleFormatSettings(LocaleItalian)) {
    InstallChartServices();
    InstallDisplays();
    Master.SetCode(QStringLiteral("ZONA"));
    Detail.SetCode(QStringLiteral("ARTICOLO"));
    TSStackBuilder builder(DataEngine, {&Master, &Detail}, true);
    Sum = builder.AddMeasure(TSFunctionKind::fkSum);
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    Engine.AddColumn(TSDataType::dtVarChar);
    Engine.AddColumn(TSDataType::dtVarChar);
    Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(std::size_t(AMasters) * ExportBenchDetails);
    for (int m = 1; m <= AMasters; ++m)
      for (int d = 1; d <= ExportBenchDetails; ++d) {
        Engine.AddText(0, ExportBenchMaster(m));
        Engine.AddText(1, ExportBenchDetail(d));
        Engine.Add(2, ExportBenchValue(m, d));
      }
    Engine.Start();
    if (!Stack->Load(&Engine)) return;
    std::vector<TSValue*> values;
    std::vector<TSChartQuantity> quantities;
    for (int v = 0; v < ExportBenchValues; ++v) {
      Values.push_back(std::make_unique<TSTestQuantityValue>(TSValueStates{TSValueState::vsSummable}));
      values.push_back(Values.back().get());
      quantities.push_back({v, TSSectionKind::sckPrimary, 0, v});
    }
    Sheet = std::make_unique<TSChartSheet>(Sum, values, quantities, std::vector<TSLevelEntity*>{&Master, &Detail});
    Sheet->DataStack = Stack.get();
    if (!Sheet->Open()) return;
    Sheet->LinkDisplays();
    Sheet->RefreshLevels(true);
    // Without a datamart the values have no formatter of their own: all take the same.
    for (int b = 0; b < Stack->DataBlockCount(); ++b)
      for (const auto& object : Stack->DataBlock(b)->Displays)
        if (auto* display = dynamic_cast<TSQuantityDisplay*>(object.get()); display && display->Fetcher)
          display->Fetcher->DataFormatter = &Formatter;
    Opened = true;
  }
  ~TSExportBenchSheet() {
    Sheet.reset();
    SetDataBlockDisplayFactory(nullptr);
    UninstallChartServices();
  }

  TSTestLevel Master, Detail;
  TSTotalsDataEngine DataEngine;
  TSMemoryEngine Engine;
  TSBuiltMeasure Sum;
  std::unique_ptr<TSDataStack> Stack;
  std::vector<std::unique_ptr<TSTestQuantityValue>> Values;
  std::unique_ptr<TSChartSheet> Sheet;
  TSNumberFormatter Formatter;
  bool Opened = false;
};

// The sheet of 50,000 rows, built once.
TSExportBenchSheet& ExportBenchSheet() {
  ExportBenchApplication();
  static auto* sheet = new TSExportBenchSheet(50000 / ExportBenchDetails);
  return *sheet;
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
  return Seconds(start);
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
  return Seconds(start);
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
  return Seconds(start);
}

double OursXlsx(TSSheet& ASheet, const QTemporaryDir& ADir) {
  const auto start = Clock::now();
  if (!ExportSheetToXLS(ASheet, ADir.path(), QStringLiteral("ours"), ExportBenchPrefs(ASheet))) std::abort();
  return Seconds(start);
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
  TSExportBenchSheet& bench = ExportBenchSheet();
  if (!bench.Opened) return AState.SkipWithError("the sheet did not open");
  QTemporaryDir dir;
  long long cells = 0;
  const TSExportRows rows = ExportedRows(*bench.Sheet, dir, cells);
  CompareBest(
      AState, cells, [&] { return PlainCsvLoop(rows, dir.filePath(QStringLiteral("plain.csv"))); },
      [&] { return OursCsv(*bench.Sheet, dir); });
  AState.counters["rows"] = double(rows.size());
  AState.counters["cells"] = double(cells);
}

void BM_CsvWithAPollingSink(benchmark::State& AState) {
  TSExportBenchSheet& bench = ExportBenchSheet();
  if (!bench.Opened) return AState.SkipWithError("the sheet did not open");
  QTemporaryDir dir;
  TSPumpingSink sink;
  CompareBest(
      AState, 1, [&] { return OursCsv(*bench.Sheet, dir); },
      [&] {
        SetTaskSink(&sink);
        const double time = OursCsv(*bench.Sheet, dir);
        SetTaskSink(nullptr);
        return time;
      });
  AState.counters["polls"] = double(sink.Polls);
}

void BM_XlsxSheetAgainstPlainLoop(benchmark::State& AState) {
  TSExportBenchSheet& bench = ExportBenchSheet();
  if (!bench.Opened) return AState.SkipWithError("the sheet did not open");
  QTemporaryDir dir;
  long long cells = 0;
  const TSExportRows rows = ExportedRows(*bench.Sheet, dir, cells);
  CompareBest(
      AState, cells, [&] { return PlainXlsxLoop(rows, dir.filePath(QStringLiteral("plain.xlsx"))); },
      [&] { return OursXlsx(*bench.Sheet, dir); });
}

// The sheet of the argument's cells (in whole masters of 100 rows), built before the
// measure; the export's peak resident size above what the process held.
void BM_XlsxSheetMemory(benchmark::State& AState) {
  ExportBenchApplication();
  // Never freed, as the large one: torn down at exit, a sheet would outlive the fonts.
  static std::map<long, TSExportBenchSheet*> sheets{{1000000, &ExportBenchSheet()}};
  const long cells = long(AState.range(0));
  TSExportBenchSheet*& bench = sheets[cells];
  if (!bench) bench = new TSExportBenchSheet(int(cells / (ExportBenchValues + 2) / ExportBenchDetails));
  if (!bench->Opened) return AState.SkipWithError("the sheet did not open");
  QTemporaryDir dir;
  OursXlsx(*bench->Sheet, dir);  // formats, fonts and caches made once, as in a session
  long added = 0;
  for (auto _ : AState) {
    ResetPeakResident();
    const long before = PeakResidentKilobytes();
    OursXlsx(*bench->Sheet, dir);
    added = PeakResidentKilobytes() - before;
  }
  AState.counters["added_kb"] = double(added);
}

}  // namespace

BENCHMARK(BM_CsvAgainstPlainFwrite)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvWithAPollingSink)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSheetAgainstPlainLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_XlsxSheetMemory)->Arg(250000)->Arg(1000000)->Iterations(1)->Unit(benchmark::kMillisecond);
