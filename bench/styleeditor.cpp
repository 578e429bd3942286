// The sheet style editor (offscreen).
// (a) One recorded change with the preview shown: a font colour set on three cell styles
//     picked in the sample (the undo snapshot, the style prepared, the sample rebuilt, the
//     preview refreshed, and the pending painting of the editor and the preview done),
//     against preparing the same style and painting the same sample once on a frame of its
//     own. Goal: within 2x, and under 16 ms.
// (b) The heap the undo history holds after 10,000 recorded changes of a built-in sheet
//     style, beside 10,000 x the size of the style's tag-file image. Goal: within 1.2x.
#include <QApplication>
#include <QFontDatabase>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>

#include "dialogs/gridcellstyleframe.h"
#include "dialogs/gridstyleframe.h"
#include "dialogs/installdialogs.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/sheetstyleframe.h"
#include "dialogs/undomanager.h"
#include "formats/builtinstyles.h"
#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "foundation/tagfile.h"
#include "gui/barmanager.h"
#include "gui/colorpicker.h"
#include "gui/grid.h"
#include "gui/smalldialogs.h"
#include "support/allocations.h"
#include "support/compare.h"

namespace {

using enum TSGridBandKind;
using enum TSGridRowKind;

double Milliseconds(Clock::time_point AStart) { return 1000 * Seconds(AStart); }

QApplication& App() {
  static int argc = 1;
  static char name[] = "bench_styleeditor";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    auto* a = new QApplication(argc, argv);
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    InstallDialogs();
    return a;
  }();
  return *app;
}

// The first built-in sheet style, read from its resource.
std::unique_ptr<TSSheetStyle> BuiltInSheetStyle() {
  const TSBuiltInStyle& builtIn = BuiltInStyles(TSPatternObjectKind::pokSheetStyle).first();
  std::unique_ptr<TSStyle> style = CreateBuiltInStyle(TSSheetStyle(), builtIn.Code, builtIn.Caption, true);
  return std::unique_ptr<TSSheetStyle>(static_cast<TSSheetStyle*>(style.release()));
}

// A click on the first sample cell of a cell style, as the mouse gives it.
void ClickStyle(TSGridStyleFrame& AFrame, const TSGridCellStyle* AStyle, Qt::KeyboardModifiers AShift) {
  TSGridCell* cell = nullptr;
  AFrame.ForEachGridCell([&](TSGridCell* ACell) {
    if (!cell && TSGridStyleFrame::CellStyleOf(ACell) == AStyle) cell = ACell;
  });
  if (!cell) return;
  const TRect& r = cell->PaintRect();
  const QPointF centre((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
  const QPointF global = AFrame.grGrid->mapToGlobal(centre);
  QMouseEvent press(QEvent::MouseButtonPress, centre, global, Qt::LeftButton, Qt::LeftButton, AShift);
  QApplication::sendEvent(AFrame.grGrid, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, centre, global, Qt::LeftButton, Qt::NoButton, AShift);
  QApplication::sendEvent(AFrame.grGrid, &release);
}

void BM_StyleEditorChange(benchmark::State& AState) {
  App();
  std::unique_ptr<TSSheetStyle> style = BuiltInSheetStyle();
  double ours = 1e300, reference = 1e300;
  int picked = 0;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& editor = dynamic_cast<TfrmSheetStyle&>(AForm);
    editor.show();
    TSGridStyleFrame& frame = *editor.frameSheetStyle;
    const TSSheetStyle& s = *editor.SheetStyle();
    ClickStyle(frame, s.TitleGridCellStyle(), Qt::NoModifier);
    ClickStyle(frame, s.DisplayGridCellStyle(gbkItem, grkTotals), Qt::ControlModifier);
    ClickStyle(frame, s.DisplayGridCellStyle(gbkPrimary, grkTop), Qt::ControlModifier);
    picked = int(frame.SelectedGridCellStyles.size());
    editor.mniPreview->trigger();
    QApplication::processEvents();

    // The reference: a frame of its own showing a copy of the style.
    TSSheetStyleFrame plainFrame;
    plainFrame.Init();
    plainFrame.resize(frame.size());
    TSSheetStyle copy;
    QImage sample(frame.grGrid->size(), QImage::Format_ARGB32_Premultiplied);
    const int dpi = editor.logicalDpiY();
    int change = 0;
    for (auto _ : AState) {
      const TColor colour = ++change % 2 ? RGBToColor(220, 20, 30) : RGBToColor(20, 30, 220);
      auto start = Clock::now();
      editor.frameGridCellStyle->cpFontColor->SetSelectedColor(colour);
      editor.frameGridCellStyle->cpFontColor->OnChange();
      QApplication::processEvents();
      ours = std::min(ours, Milliseconds(start));

      copy.Assign(editor.SheetStyle());
      start = Clock::now();
      copy.Prepare(1, dpi, 3, true, false, copy.CollapseBorders());
      plainFrame.Link(&copy);
      plainFrame.PrepareGrid(false);
      plainFrame.grGrid->render(&sample);
      reference = std::min(reference, Milliseconds(start));
      benchmark::DoNotOptimize(sample.constBits());
    }
    editor.pbCancel->click();
  });
  TfrmSheetStyle editor;
  editor.Open(style.get());
  SetDialogFormScript(nullptr);
  if (picked != 3) AState.SkipWithError("three cell styles were not picked");
  AState.counters["picked"] = picked;
  AState.counters["ms"] = ours;
  AState.counters["reference_ms"] = reference;
  AState.counters["ratio"] = ours / reference;
}
BENCHMARK(BM_StyleEditorChange)->Unit(benchmark::kMillisecond)->Iterations(50);

void BM_StyleHistoryMemory(benchmark::State& AState) {
  App();
  constexpr int Changes = 10000;
  double held = 0, snapshots = 0, image = 0;
  for (auto _ : AState) {
    std::unique_ptr<TSSheetStyle> style = BuiltInSheetStyle();
    image = double(style->CopyToClipboardFile()->DataStream().Size());
    const long long before = HeapBytes();
    {
      TSUndoManager history(nullptr);
      history.Link(style.get());
      for (int i = 0; i < Changes; ++i) {
        style->TitleGridCellStyle()->FontParams.Color = RGBToColor(i % 256, (i / 256) % 256, 0);
        history.Add();
      }
      held = double(HeapBytes() - before);
      snapshots = double(history.SnapshotBytes());
    }
  }
  AState.counters["held_bytes"] = held;
  AState.counters["snapshot_bytes"] = snapshots;
  AState.counters["image_bytes"] = image;
  AState.counters["reference_bytes"] = image * Changes;
  AState.counters["ratio"] = held / (image * Changes);
}
BENCHMARK(BM_StyleHistoryMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
