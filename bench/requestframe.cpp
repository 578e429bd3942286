// The request frame on a datamart of 10,000 layout objects: the demo's dimensions layout
// grown by the benchmark's set-up with 98 folders of 50 sub-folders each holding a leaf of the
// region, and 200 more leaves of the region in a folder of their own (4,999 folders, 5,100
// entities; a folder with no entity below it never shows, and the frame builds no node for
// it). Ours: Open, which builds the trees and runs
// UpdateTreeViews, against filling a QStandardItemModel with the same outline; goals under
// 250 ms and at most 3 times the reference. Then UpdateFilterRects with a filter on each of
// the 200 region nodes (it runs at every resize of the levels tree) against a plain loop that
// measures the same descriptions with word wrap; goals under 16 ms and at most 3 times the
// loop.
#include <QApplication>
#include <QFontMetrics>
#include <QStandardItemModel>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "designer/requestframe.h"
#include "formats/userprefs.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "gui/frame.h"
#include "query/kernelroutines.h"
#include "query/query.h"
#include "query/request.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/layout.h"
#include "repository/presentation.h"
#include "repository/theme.h"
#include "repository/value.h"
#include "support/compare.h"
#include "support/demodatamart.h"

using namespace ulmaro::bench;

namespace {

constexpr int RequestFrameFolders = 98;
constexpr int RequestFrameSubFolders = 50;
constexpr int RequestFrameRegionLeaves = 200;

QApplication& RequestFrameApp() {
  static int argc = 1;
  static char name[] = "bench_requestframe";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return new QApplication(argc, argv);
  }();
  return *app;
}

// The outline the set-up adds, as captions: each folder with its sub-folders.
struct TSRequestFrameOutline {
  QStringList Folders;
  QList<QStringList> SubFolders;
  QString Region;
};

TSRequestFrameOutline GrowLayout(TSDatamart& ADatamart, TSDimension& ARegion) {
  TSRequestFrameOutline outline;
  TSLayoutRoot& root = *ADatamart.Presentation->DimensionsLayoutRoot;
  for (int f = 0; f < RequestFrameFolders; ++f) {
    TSLayoutFolder* folder = root.AddLayoutFolder();
    outline.Folders << QStringLiteral("Cartella %1").arg(f + 1);
    folder->Folder()->SetDescription(outline.Folders.last());
    QStringList subFolders;
    for (int s = 0; s < RequestFrameSubFolders; ++s) {
      subFolders << QStringLiteral("Cartella %1.%2").arg(f + 1).arg(s + 1);
      TSLayoutFolder* subFolder = folder->AddLayoutFolder();
      subFolder->Folder()->SetDescription(subFolders.last());
      subFolder->AddLayoutObject(&ARegion);
    }
    outline.SubFolders << subFolders;
  }
  TSLayoutFolder* regions = root.AddLayoutFolder();
  regions->Folder()->SetDescription(QStringLiteral("Regioni"));
  for (int r = 0; r < RequestFrameRegionLeaves; ++r) regions->AddLayoutObject(&ARegion);
  outline.Region = ARegion.GetDescription();
  return outline;
}

// The same outline in a plain item model.
void FillStandardModel(QStandardItemModel& AModel, const TSRequestFrameOutline& AOutline) {
  AModel.clear();
  QStandardItem* top = AModel.invisibleRootItem();
  for (int f = 0; f < AOutline.Folders.size(); ++f) {
    auto* folder = new QStandardItem(AOutline.Folders[f]);
    for (const QString& caption : AOutline.SubFolders[f]) {
      auto* subFolder = new QStandardItem(caption);
      subFolder->appendRow(new QStandardItem(AOutline.Region));
      folder->appendRow(subFolder);
    }
    top->appendRow(folder);
  }
  auto* regions = new QStandardItem(QStringLiteral("Regioni"));
  for (int r = 0; r < RequestFrameRegionLeaves; ++r) regions->appendRow(new QStandardItem(AOutline.Region));
  top->appendRow(regions);
}

// A filter on the region holding AItems items.
TSFilter* RegionFilter(TSDatamart& ADatamart, TSDimension& ARegion, int AItems) {
  auto* filter = new TSFilter(&ADatamart);
  filter->SetValue(ARegion.GetValue());
  filter->FilterOperator = TSFilterOperator::foEqual;
  if (filter->ValueTable->DataTable->DataTypes().empty())
    filter->ValueTable->DataTable->AddDataType(TSDataType::dtWideVarChar);
  for (int i = 0; i < AItems; ++i) {
    auto* row = new TSDataRecord(true);
    row->AddString(QStringLiteral("Regione numero %1").arg(i + 1), TSDataType::dtWideVarChar);
    filter->ValueTable->DataTable->DataRecords().Add(row);
  }
  return filter;
}

struct TSRequestFrameBench {
  TSBenchDemo Demo;
  TSUserPrefs Prefs;
  std::unique_ptr<TSQuery> Query;
  std::unique_ptr<TSCustomFrame> CustomFrame;
  TSRequestFrame* Frame = nullptr;
  TSDimension* Region = nullptr;
  TSRequestFrameOutline Outline;
  QString Error;

  bool Open() {
    RequestFrameApp();
    if (!Demo.Open(ConfigureDemoSQLite)) return Fail(Demo.Error);
    Prefs.QueryPrefs.SetProgramDefaults();
    InstallUserPrefs(&Prefs);
    Region = TSBenchDemo::Find<TSDimension>(Demo.Library().Dimensions, u"REGIONE");
    auto* tpl = Demo.Datamart->Presentation->Templates.FindByCode(QStringLiteral("VENDITE_REGIONE"));
    if (!Region || !tpl) return Fail(QStringLiteral("the region or the template is missing"));
    Outline = GrowLayout(*Demo.Datamart, *Region);
    Query = std::make_unique<TSQuery>(Demo.Datamart->PlayGroundGrant);
    Query->KernelObject = static_cast<TSKernelObject*>(tpl);
    if (!Query->Open()) return Fail(QStringLiteral("the query did not open"));
    CustomFrame = std::make_unique<TSCustomFrame>();
    Frame = new TSRequestFrame(CustomFrame.get(), CustomFrame.get());
    Frame->Init();
    Frame->Request = Query->Request.get();
    CustomFrame->resize(1280, 800);
    Frame->resize(1280, 800);
    return true;
  }
  ~TSRequestFrameBench() {
    delete Frame;
    CustomFrame.reset();
    if (Query) Query->Close();
    Query.reset();
    InstallUserPrefs(nullptr);
  }
  bool Fail(const QString& AError) {
    Error = AError;
    return false;
  }
};

void BM_RequestFrameOpen(benchmark::State& AState) {
  TSRequestFrameBench bench;
  if (!bench.Open()) return AState.SkipWithError(bench.Error.toStdString().c_str());
  QStandardItemModel model;
  double ours = 1e9, reference = 1e9;
  for (auto _ : AState) {
    auto start = Clock::now();
    const bool opened = bench.Frame->Open();
    const double open = Seconds(start);
    if (!opened) return AState.SkipWithError("Open failed");
    start = Clock::now();
    FillStandardModel(model, bench.Outline);
    const double fill = Seconds(start);
    ours = std::min(ours, open);
    reference = std::min(reference, fill);
    AState.SetIterationTime(open);
  }
  AState.counters["entity_nodes"] = bench.Frame->QueryNodes().Count();
  AState.counters["open_ms"] = ours * 1000;
  AState.counters["reference_ms"] = reference * 1000;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_RequestFrameOpen)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_RequestFrameFilterRects(benchmark::State& AState) {
  TSRequestFrameBench bench;
  if (!bench.Open()) return AState.SkipWithError(bench.Error.toStdString().c_str());
  if (!bench.Frame->Open()) return AState.SkipWithError("Open failed");
  bench.CustomFrame->show();
  QCoreApplication::processEvents();
  bench.Frame->InitVirtualTreesBounds();
  // A filter of three to eight items on every leaf of the region.
  QStringList descriptions;
  int filtered = 0;
  for (TSObject* item : bench.Frame->QueryNodes()) {
    auto* node = static_cast<TSQueryNode*>(item);
    if (node->IsFolder() || node->LocalizedObject != bench.Region) continue;
    // The leaves the set-up added, not the demo's own region under its customers.
    const TSVirtualNode* parent = node->VirtualNode(TSVirtualTreeKind::vtkEntities)->Parent;
    const TSQueryNode* folder = parent ? GetQueryNode(bench.Frame->vtvEntities, parent) : nullptr;
    if (!folder || !folder->LocalizedObject || folder->LocalizedObject->GetDescription() != QStringLiteral("Regioni"))
      continue;
    TSFilter* filter = RegionFilter(*bench.Demo.Datamart, *bench.Region, 3 + filtered % 6);
    bench.Frame->AddFilter(bench.Frame->GetCurrentScenery(), filter, node, false);
    descriptions << filter->GetVirtualNodeDescription(true, false);
    ++filtered;
  }
  if (filtered != RequestFrameRegionLeaves) return AState.SkipWithError("the region leaves are not all in the tree");
  TSVirtualTree& tree = *bench.Frame->vtvEntities;
  QFont bold = tree.font();
  bold.setBold(true);
  const QFontMetrics metrics(bold);
  const int width = std::max(tree.viewport()->width() - bench.Frame->FilterRectLeft(), 40);
  double ours = 1e9, reference = 1e9;
  for (auto _ : AState) {
    auto start = Clock::now();
    bench.Frame->UpdateFilterRects();
    const double update = Seconds(start);
    start = Clock::now();
    int height = 0;
    for (const QString& text : descriptions)
      height += metrics.boundingRect(QRect(0, 0, width, INT_MAX / 2), Qt::AlignLeft | Qt::TextWordWrap, text).height();
    benchmark::DoNotOptimize(height);
    const double loop = Seconds(start);
    ours = std::min(ours, update);
    reference = std::min(reference, loop);
    AState.SetIterationTime(update);
  }
  AState.counters["filtered_nodes"] = filtered;
  AState.counters["update_ms"] = ours * 1000;
  AState.counters["loop_ms"] = reference * 1000;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_RequestFrameFilterRects)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
