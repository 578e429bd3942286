// The result row stream of a package: the rows of a loaded million-row stack of three
// levels (two text keys, an integer key, ten doubles) written by the data engine, and
// replayed into a new stack through the 700 stream engine; each against the plain value
// stream doing the same fields: a full record written per row, and a dataset read into a
// flat array. The counters give the best time of each, their ratio, and our megabytes per
// second. Last, a package of the largest demo request opened against executing that request
// on the embedded demo database.
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <random>

#include "../tests/dataaccess/stackbuilder.h"
#include "foundation/datastream.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "repository/library.h"
#include "repository/presentation.h"
#include "repository/streamengine.h"
#include "repository/theme.h"
#include "support/compare.h"
#include "support/demodatamart.h"
#include "support/demohome.h"
#include "support/packagewriter.h"
#include "support/postgresql.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using namespace ulmaro::bench;

namespace {

// The product of the three key ranges, 100 × 100 × 100, so every row has its own key triple; a
// larger count would wrap the first key and repeat triples.
constexpr int kStreamRows = 1000000;
// Sizes the flat row, the engine's double columns, the stack's sums and the replay's tag alike, so
// all of them follow a change here.
constexpr int kStreamValues = 10;

// One row outside the stack. The fields are written in this order, which gives them the indexes 0,
// 1, 2 and 3 to 12 when read back.
struct TSStreamFlatRow {
  QString Keys[2];
  qint32 Key3 = 0;
  double Values[kStreamValues];
};

// An engine owning the stack it loads, as a data engine does.
class TSStreamStackEngine : public TSDataEngine {
 public:
  // Takes ownership and makes the newly adopted stack the current one. The returned pointer is
  // only borrowed: it is good while the engine keeps the stack.
  TSDataStack* Adopt(std::unique_ptr<TSDataStack> AStack) {
    DataStacks.push_back(std::move(AStack));
    DataStack = DataStacks.back().get();
    return DataStack;
  }
};

// The rows (100 × 100 × 100 keys) in the scripted engine and in a flat array.
struct TSStreamRows {
  // The column order fixed here, two texts, the integer, then the doubles from index 3, is what
  // the Add calls below count on.
  TSStreamRows() {
    for (int k = 0; k < 2; ++k) Engine.AddColumn(TSDataType::dtVarChar);
    Engine.AddColumn(TSDataType::dtInteger);
    for (int c = 0; c < kStreamValues; ++c) Engine.AddColumn(TSDataType::dtDouble);
    Engine.Reserve(kStreamRows);
    std::vector<QString> names;
    // Zero-padded to three digits, as in "member 007", so that text order and numeric order agree.
    for (int i = 0; i < 100; ++i) names.push_back(u"member %1"_s.arg(i, 3, 10, QChar(u'0')));
    // A fixed seed, so that each run of the program measures the same figures.
    std::mt19937 random(7);
    Flat.resize(kStreamRows);
    for (int i = 0; i < kStreamRows; ++i) {
      TSStreamFlatRow& row = Flat[std::size_t(i)];
      // The row number read as three base-100 digits: row 123456 gets "member 012", "member 034"
      // and 56. Rows therefore come in ascending key order.
      row.Keys[0] = names[std::size_t(i / 10000 % 100)];
      row.Keys[1] = names[std::size_t(i / 100 % 100)];
      row.Key3 = i % 100;
      Engine.AddText(0, row.Keys[0]);
      Engine.AddText(1, row.Keys[1]);
      Engine.Add(2, row.Key3);
      for (int c = 0; c < kStreamValues; ++c) {
        // Amounts from 0 to 19999.99 with two decimals: a draw of 1234567 becomes 12345.67.
        row.Values[c] = double(int(random() % 2000000)) / 100;
        Engine.Add(3 + c, row.Values[c]);
      }
    }
  }
  TSMemoryEngine Engine;
  std::vector<TSStreamFlatRow> Flat;
};

// A stack of the three levels and ten sums, empty, owned by AEngine.
TSDataStack* NewStreamStack(TSStreamStackEngine& AEngine, std::vector<std::unique_ptr<TSTestLevel>>& ALevels) {
  // ALevels owns the levels while the builder gets bare pointers to them, so the caller has to
  // hold the vector for as long as it works with the stack.
  ALevels.clear();
  ALevels.push_back(std::make_unique<TSTestLevel>(TSDataType::dtVarChar, 20));
  ALevels.push_back(std::make_unique<TSTestLevel>(TSDataType::dtVarChar, 20));
  ALevels.push_back(std::make_unique<TSTestLevel>(TSDataType::dtInteger));
  TSStackBuilder builder(AEngine, {ALevels[0].get(), ALevels[1].get(), ALevels[2].get()}, true);
  // The measures are added before the stack is moved out, since the builder no longer has it
  // afterwards.
  for (int c = 0; c < kStreamValues; ++c) builder.AddMeasure(TSFunctionKind::fkSum);
  return AEngine.Adopt(std::move(builder.Stack));
}

// Returns the seconds taken. The stream is emptied first and left filled, so after any number of
// runs it holds one copy of the rows, for its size to be taken or its bytes read.
double PlainWrite(const std::vector<TSStreamFlatRow>& AFlat, TSDataStream701& AStream) {
  const auto start = Clock::now();
  AStream.Clear();
  for (const TSStreamFlatRow& row : AFlat) {
    AStream.WriteShortString(row.Keys[0]);
    AStream.WriteShortString(row.Keys[1]);
    AStream.WriteInteger(row.Key3);
    for (double v : row.Values) AStream.WriteDouble(v);
    AStream.WriteEndOfLine();
  }
  return Seconds(start);
}

// Returns the seconds from attaching the bytes to the last record. AFlat keeps its capacity when
// cleared, so a vector passed in again is refilled without a new allocation of its array.
double PlainRead(const QByteArray& ABytes, std::vector<TSStreamFlatRow>& AFlat) {
  const auto start = Clock::now();
  TSDataStream701 stream;
  stream.SetBytes(ABytes);
  stream.BeginOfFile(0);
  stream.SetFieldCount(-1);
  AFlat.clear();
  AFlat.reserve(kStreamRows);
  while (stream.NextRecord() >= 0) {
    TSStreamFlatRow& row = AFlat.emplace_back();
    row.Keys[0] = stream.ReadShortString(0);
    row.Keys[1] = stream.ReadShortString(1);
    row.Key3 = stream.ReadInteger(2);
    for (int c = 0; c < kStreamValues; ++c) row.Values[c] = stream.ReadDouble(3 + c);
  }
  return Seconds(start);
}

// Built on the first call and then shared by the write and replay benchmarks, outside their timed
// parts. Because the scripted engine is shared too, each of them calls Start before loading from
// it.
TSStreamRows& StreamRows() {
  static TSStreamRows rows;
  return rows;
}

// The stack is loaded once, untimed; each run then writes it whole. The first function given to
// CompareBest is the reference and the second is ours, and each returns its own seconds.
void BM_RowStreamWrite(benchmark::State& AState) {
  TSStreamRows& rows = StreamRows();
  TSStreamStackEngine engine;
  std::vector<std::unique_ptr<TSTestLevel>> levels;
  TSDataStack* stack = NewStreamStack(engine, levels);
  rows.Engine.Start();
  stack->Load(&rows.Engine);
  TSDataStream701 plain, ours;
  const TSBestTimes best = CompareBest(
      AState, kStreamRows, [&] { return PlainWrite(rows.Flat, plain); },
      [&] {
        // Without this the rows of successive runs would pile up, and the size used for the rate
        // below would no longer be that of one run.
        ours.Clear();
        const auto start = Clock::now();
        engine.WriteToDataStream(ours, false);
        return Seconds(start);
      });
  // Bytes over the best seconds, in millions: 120,000,000 bytes in 0.5 s give 240. Each side uses
  // its own stream's size, as the two layouts need not be equally long.
  AState.counters["ours_MB_per_s"] = double(ours.Size()) / best.Ours / 1e6;
  AState.counters["plain_MB_per_s"] = double(plain.Size()) / best.Reference / 1e6;
}

void BM_RowStreamReplay(benchmark::State& AState) {
  TSStreamRows& rows = StreamRows();
  TSStreamStackEngine source;
  std::vector<std::unique_ptr<TSTestLevel>> levels;
  rows.Engine.Start();
  NewStreamStack(source, levels)->Load(&rows.Engine);
  TSDataStream701 written, plain;
  source.WriteToDataStream(written, false);
  PlainWrite(rows.Flat, plain);
  // Two characters per column in the order written: 4 for the text keys, 2 for the integer and 20
  // for the ten doubles, 26 in all. It has to match the columns of NewStreamStack.
  const QString tag = u"0808"_s + u"05"_s + u"04"_s.repeated(kStreamValues);
  std::vector<TSStreamFlatRow> flat;
  const TSBestTimes best = CompareBest(
      AState, kStreamRows, [&] { return PlainRead(plain.Bytes(), flat); },
      [&] {
        TSDataStream701 stream;
        stream.SetBytes(written.Bytes());
        // A new engine and an empty stack for each run, so no load meets rows of the previous one.
        // They are built before the clock starts and destroyed after it is read.
        TSStreamStackEngine target;
        std::vector<std::unique_ptr<TSTestLevel>> targetLevels;
        TSDataStack* stack = NewStreamStack(target, targetLevels);
        const auto start = Clock::now();
        TSStreamEngine700 engine(nullptr);
        engine.LinkDataStream(&stream, tag);
        stack->Load(&engine);
        const double time = Seconds(start);
        // As all key triples differ, no two rows can share a record, and the count must come back
        // exactly. The check stays outside the measured time.
        if (stack->RecordCount() != kStreamRows) AState.SkipWithError("the replay lost rows");
        return time;
      });
  AState.counters["ours_MB_per_s"] = double(written.Size()) / best.Ours / 1e6;
  AState.counters["plain_MB_per_s"] = double(plain.Size()) / best.Reference / 1e6;
}

// The demo's request with the most measures, 2011, as the package tests execute it.
std::unique_ptr<TSQuery> ExecuteDemoRequest(TSDatamart& ADatamart) {
  // The cast is not checked at run time, so the code must name a template; a code not found stays
  // null through it and ends the function.
  auto* kernelObject = static_cast<TSTemplate*>(ADatamart.Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s));
  if (!kernelObject) return nullptr;
  // The order matters: the kernel object is set before Open, the request is filled once the query
  // is open, and Execute runs only if Check passes. Any failure returns null and frees the query.
  auto query = std::make_unique<TSQuery>(ADatamart.PlayGroundGrant);
  query->KernelObject = kernelObject;
  if (!query->Open()) return nullptr;
  for (const QString& code : {u"CATEGORIA"_s, u"SOTTOCATEGORIA"_s})
    query->Request->LevelEntities.Add(ADatamart.Library->Dimensions.FindByCode(code));
  for (const QString& code : {u"IMPORTO"_s, u"QUANTITA"_s, u"NUM_RIGHE"_s, u"PREZZO_MEDIO"_s, u"NUM_DOCUMENTI"_s})
    query->Request->QuantityEntities.Add(ADatamart.Library->Measures.FindByCode(code));
  query->Request->PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31), true);
  if (!query->Request->Check(false) || !query->Execute()) return nullptr;
  return query;
}

void BM_PackageOpenAgainstLiveQuery(benchmark::State& AState) {
  TSBenchMessages messages;
  // Declared before the repository, so the folder holding the demo and the package outlives it.
  TSDemoHome home(ConfigureDemoSQLite);
  // The repository reads and writes settings: keep them away from the user's.
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ULMARO_HOME"})
    qputenv(variable, QFile::encodeName(home.Folder.path()));
  if (!home.Written || !PutDemoDatabase(home.Demo(), home.Error)) {
    AState.SkipWithError(("the demo was not written: " + home.Error).toStdString().c_str());
    return;
  }
  InstallDataAccess();
  InstallKernelObjectModel();
  InstallDisplays();
  std::unique_ptr<TSRepository> repository;
  // The repository comes back through the argument and the datamart as a bare pointer, so the
  // repository stays open until both sides have been measured.
  TSDatamart* datamart = OpenDemoDatamart(home.Folder.path(), repository);
  if (!datamart) {
    AState.SkipWithError(("the demo datamart did not open: " + messages.Shown).toStdString().c_str());
    return;
  }
  const QString path = home.Folder.filePath(u"bench.spkg"_s);
  {
    // Runs the request once, untimed, to write the package that every measured opening reads. The
    // block ends the query's life before the comparison starts.
    const auto query = ExecuteDemoRequest(*datamart);
    if (!query || !WritePackageFile(path, *datamart, *query)) {
      AState.SkipWithError(("the demo request did not run: " + messages.Shown).toStdString().c_str());
      return;
    }
  }
  CompareBest(
      AState, 1,
      [&] {
        // The live side covers building, checking and executing the request; destroying the query
        // falls after the clock is read.
        const auto start = Clock::now();
        const auto query = ExecuteDemoRequest(*datamart);
        const double time = Seconds(start);
        if (!query) AState.SkipWithError("the live request failed");
        return time;
      },
      [&] {
        const auto start = Clock::now();
        TSPackageFile package;
        // Open is tried only if the file loaded. Both count in the time, while closing the package
        // does not.
        const bool opened = package.LoadFromFile(path) && package.Open();
        const double time = Seconds(start);
        if (!opened) AState.SkipWithError("the package did not open");
        package.Close();
        return time;
      });
  repository->Close();
  TSRepository::SetDemoActivation(nullptr);
}

}  // namespace

// With manual time the library takes the seconds reported to it rather than timing the loop, which
// keeps the setup inside each run out of the results.
BENCHMARK(BM_RowStreamWrite)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowStreamReplay)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PackageOpenAgainstLiveQuery)->UseManualTime()->Iterations(6)->Unit(benchmark::kMillisecond);
