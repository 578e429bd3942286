// The designer's part of the main window's commands.
#include "designer/mainwindowcommands.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QMimeData>
#include <QPainter>
#include <QSvgGenerator>

#include "charts/chart.h"
#include "designer/controlpanel.h"
#include "designer/queryframe.h"
#include "designer/querynode.h"
#include "designer/requestframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetfindform.h"
#include "designer/sqltrace.h"
#include "formats/customformfile.h"
#include "formats/formats.h"
#include "gui/dialogform.h"
#include "query/kernel.h"
#include "query/query.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/kernelobject.h"
#include "shell/application.h"
#include "shell/customdocument.h"
#include "shell/exportlaunchers.h"
#include "shell/guide.h"
#include "shell/maincommands.h"

namespace mainwindowcmd {
namespace {

// Describes the main window's current document as flags for the command state, and gives the
// commands their handlers. FillContext narrows the current frame from query frame to request or
// response frame to sheet frame; a step whose condition fails yields null, and the Fill functions
// then leave that part's flags alone. The handlers go through the same steps again when a command
// runs, so they act on the frame shown at that moment, not on an earlier snapshot.
// InstallMainWindowCommands registers the filler and the handlers and records their names in one
// static list, which UninstallMainWindowCommands walks to remove them.
TSQueryFrame* QueryFrameOf(TSCustomFrame* AFrame) { return qobject_cast<TSQueryFrame*>(AFrame); }

// The page mode picks the frame: pmDesign gives the request frame, pmView the response frame, so
// at most one of RequestFrameOf and ResponseFrameOf is non-null for a given query frame.
TSRequestFrame* RequestFrameOf(TSQueryFrame* AFrame) {
  return AFrame && AFrame->PageMode() == TSPageMode::pmDesign ? AFrame->RequestFrame : nullptr;
}

TSResponseFrame* ResponseFrameOf(TSQueryFrame* AFrame) {
  return AFrame && AFrame->PageMode() == TSPageMode::pmView ? AFrame->ResponseFrame : nullptr;
}

// Null passes through, and the cast also yields null when the current page is some other kind of
// frame.
TSResponseSheetFrame* SheetFrameOf(TSResponseFrame* AFrame) {
  return AFrame ? qobject_cast<TSResponseSheetFrame*>(AFrame->CurrentResponseSheetFrame()) : nullptr;
}

// AFrame must not be null here, unlike in the functions above; FillSheet calls it only after it
// has found a sheet, which implies a frame.
const TSCustomFormFile* DocumentOf(const TSResponseSheetFrame* AFrame) {
  return FormFileOf(AFrame->CustomFormFile());
}

// Whether the sheet's chart allows AKind (no chart: allowed).
bool ChartAllows(const TSResponseSheetFrame* AFrame, const TSResponseSheet* ASheet, TSProtectionKind AKind) {
  const TSProtectedObject* chart = ASheet->Chart.get();
  if (!chart) return true;
  const TSCustomFormFile* document = DocumentOf(AFrame);
  // Without a document only the chart's own lock can be asked; with one, the document's check
  // decides from the chart's locked kinds.
  if (!document) return !chart->IsProtected(AKind);
  return document->CheckProtection(chart, chart->ProtectionKinds, AKind, false);
}

void FillRequest(TSRequestFrame* AFrame, TSQuery* AQuery, TSCommandContext& c) {
  TSRequest* request = AFrame ? AFrame->Request : nullptr;
  // With no request the snapshot keeps its values for all the fields below, RQ included.
  if (!request) return;
  c.RQ = true;
  const TSKernel* kernel = AQuery && AQuery->KernelObject ? AQuery->KernelObject->GetKernel() : nullptr;
  c.HistoricalKernel = kernel && kernel->IsHistorical();
  if (const TSKernelObject* object = AQuery ? AQuery->KernelObject : nullptr) {
    const TSRepositoryObjectKind kind = object->RepositoryObjectKind();
    // A null list counts as an empty one.
    const auto some = [](const TSList* AList) { return AList && AList->Count() > 0; };
    // Needs a kernel object that is not a fact and a kernel with at least one entry in one of the
    // three lists. A kernel whose lists are all null or empty leaves the mode disabled.
    c.ExtendedModeEnabled = kind != TSRepositoryObjectKind::rokFact && kernel &&
                            (some(kernel->ExtendedDimensions) || some(kernel->ExtendedMeasures) ||
                             some(kernel->ExtendedPeriods));
  }
  c.ExtendedMode = request->Options.Contains(TSRequestOption::roExtendedMode);
  c.FreeMode = request->Options.Contains(TSRequestOption::roFreeMode);
  c.CanCopyFilters = AFrame->CanCopyFilters(false);
  c.CanPasteFilters = AFrame->CanPasteFilters(false);
  // One set answers three questions. For example {fsActive} gives SomeFilterActive true,
  // SomeFilterInactive false and HasUnprotectedFilters true; an empty set makes all three false.
  const TSFilterStates states = AFrame->CanDeleteFilters(false, false);
  c.SomeFilterActive = states.Contains(TSFilterState::fsActive);
  c.SomeFilterInactive = states.Contains(TSFilterState::fsInactive);
  c.HasUnprotectedFilters = !states.IsEmpty();
}

void FillSheet(TSResponseFrame* AResponseFrame, TSResponseSheetFrame* AFrame, TSCommandContext& c) {
  // Set before the sheet is looked for, because printing is asked of the response frame and has an
  // answer even when no sheet is current.
  c.ResponseCanPrint = AResponseFrame->CanPrint();
  TSResponseSheet* sheet = AFrame ? AFrame->ResponseSheet() : nullptr;
  c.SF = sheet != nullptr;
  c.SH = sheet != nullptr;
  if (!sheet) return;
  c.SheetModes = sheet->SheetModes;
  for (const TSSheetMode mode : EnumValues<TSSheetMode>())
    if (sheet->CanChangeSheetMode(mode)) c.ChangeableSheetModes.Include(mode);
  c.SheetMarked = sheet->IsMarked;
  // Protections collects the kinds whose check fails, so the sense is inverted: a kind in the set
  // is locked.
  for (const TSProtectionKind kind :
       {TSProtectionKind::prkResponseSheetColumns, TSProtectionKind::prkResponseSheetCustomValues,
        TSProtectionKind::prkResponseSheetLook, TSProtectionKind::prkResponseSheetFormat})
    if (!AFrame->CheckResponseSheetProtection(kind, false)) c.Protections.Include(kind);
  // ChartAllows answers true when there is no chart, so a sheet without one adds neither kind.
  for (const TSProtectionKind kind : {TSProtectionKind::prkChartFormat, TSProtectionKind::prkChartLook})
    if (!ChartAllows(AFrame, sheet, kind)) c.Protections.Include(kind);
  const TSRequest* request = sheet->Response ? sheet->Response->GetRequest() : nullptr;
  c.HasIntervalPeriod = request && request->IntervalPeriod;
  if (sheet->SheetFormat) c.SheetFormat = sheet->SheetFormat->Options;
  c.HasChart = AFrame->SheetChart() != nullptr;
  c.CanAddTeeChart = AFrame->CanAddTeeChart();
  c.CanDeleteTeeChart = AFrame->CanDeleteTeeChart();
  c.CV = c.HasChart && AFrame->IsTeeChartVisible();
  if (TSChart* chart = AFrame->SheetChart()) {
    if (chart->ChartFormat) {
      c.ChartKind = chart->Kind();
      c.ChartFormat = chart->ChartFormat->Options;
    }
    // Reads the kind from the snapshot, not from the chart: a chart without a ChartFormat is
    // judged by the kind the snapshot already held.
    c.AX = c.ChartKind != TSChartKind::ckPies;
    if (chart->ChartLayout) {
      c.ChartLayout = chart->ChartLayout->Options;
      c.PiesPageSize = chart->ChartLayout->PiesPageSize;
    }
  }
  // With a document its peExport permission decides; without one there is nothing to ask, and
  // export is allowed.
  if (const TSCustomFormFile* document = DocumentOf(AFrame))
    c.SheetMayExport = document->HasPermission(TSPermission::peExport);
  else
    c.SheetMayExport = true;
}

// The tool windows follow the current sheet: shown only while there is one.
void FillTools(TSResponseSheetFrame* AFrame, TSCommandContext& c) {
  // Also called with a null frame, so that filling the snapshot hides or disables the tool windows
  // once the sheet is gone.
  const bool enabled = AFrame && AFrame->ResponseSheet();
  // Asks only for a window that already exists; the snapshot must not create one, as the window
  // commands do.
  if (TfrmSheetFind* find = SheetFindIfMade()) {
    // Must come before isVisible is read below, so that FindWindowShown tells the state after the
    // update.
    find->UpdateVisibility(enabled, nullptr);
    c.FindWindowExists = true;
    c.FindWindowEnabled = enabled;
    c.FindWindowShown = find->isVisible();
    c.FindHasSearch = find->CanFindAgain;
  }
  if (TfrmControlPanel* panel = ControlPanelIfMade()) {
    panel->UpdateVisibility(enabled, nullptr);
    c.ControlPanelExists = true;
    c.ControlPanelEnabled = enabled;
    c.ControlPanelShown = panel->isVisible();
  }
}

// The dictionary guide's object: with a request the single selected node's guide object,
// or the kernel object when nothing is selected; with a response the kernel object.
void FillGuideObject(TSRequestFrame* ARequestFrame, TSResponseFrame* AResponseFrame, TSQuery* AQuery,
                     TSCommandContext& c) {
  TSGuideObject* object = nullptr;
  if (ARequestFrame && ARequestFrame->Request) {
    // Three cases: no node selected gives the kernel object, a single node gives its own object,
    // and any other selection leaves the object null.
    if (ARequestFrame->CurrentQueryNodes.Count() == 0) {
      object = AQuery ? AQuery->KernelObject : nullptr;
    } else if (const TSQueryNode* node = ARequestFrame->GetCurrentSingleQueryNode()) {
      // A localized object that is not a guide object becomes null through the cast.
      object = dynamic_cast<TSGuideObject*>(node->LocalizedObject);
    }
  } else if (AResponseFrame && AResponseFrame->Response) {
    object = AQuery ? AQuery->KernelObject : nullptr;
  }
  // Called with null too, so that the object of the previously shown document does not stay
  // current.
  SetCurrentGuideObject(object);
  c.GuideObject = object != nullptr;
}

void FillContext(TSCustomFrame* AFrame, TSCommandContext& c) {
  TSQueryFrame* queryFrame = QueryFrameOf(AFrame);
  TSQuery* query = queryFrame ? queryFrame->Query() : nullptr;
  TSRequestFrame* requestFrame = RequestFrameOf(queryFrame);
  TSResponseFrame* responseFrame = ResponseFrameOf(queryFrame);
  FillRequest(requestFrame, query, c);
  TSResponseSheetFrame* sheetFrame = SheetFrameOf(responseFrame);
  // A response frame without a response fills no sheet fields, even if it has a sheet frame.
  if (responseFrame && responseFrame->Response) {
    c.RS = true;
    c.CanAddSheet = responseFrame->CanAddSheet();
    c.CanDeleteSheet = responseFrame->CanDeleteSheet();
    FillSheet(responseFrame, sheetFrame, c);
  }
  // Reads the SH flag that FillSheet has just set, so this call has to stay after it.
  FillTools(c.SH ? sheetFrame : nullptr, c);
  FillGuideObject(requestFrame, responseFrame, query, c);
}

// A sheet command: within a wait level on the current response-sheet frame.
template <typename F>
void OnSheetFrame(F&& AWork) {
  // The frame is looked up when the command runs; with no current sheet frame the command does
  // nothing and no wait level starts.
  TSResponseSheetFrame* frame = CurrentResponseSheetFrame();
  if (!frame) return;
  // Lives until the end of the function, so the wait level spans the whole of AWork, including a
  // dialog it opens modally.
  const TSWaitScope wait(true);
  AWork(*frame);
}


// The chart on the clipboard: a bitmap, or for "Come metafile" an SVG with the PNG beside
// it (this system's clipboard has no metafile). A chart that prints as a bitmap goes into
// the SVG as that bitmap.
void CopyChartToClipboard(TSResponseSheetFrame& AFrame, bool AAsSvg) {
  QWidget* chart = AFrame.TeeChart;
  if (!chart) return;
  const QPixmap picture = chart->grab();
  // Has no parent and is not deleted here: the clipboard takes ownership in setMimeData.
  auto* data = new QMimeData;
  data->setImageData(picture.toImage());
  if (AAsSvg) {
    QBuffer svg;
    svg.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&svg);
    generator.setSize(picture.size());
    // The view box equals the size, so drawing units map one to one: a 400 by 300 picture gets the
    // box 0, 0, 400, 300.
    generator.setViewBox(QRect(QPoint(), picture.size()));
    QPainter painter(&generator);
    TSChart* model = AFrame.SheetChart();
    if (model && model->PrintAsBitmap())
      painter.drawPixmap(0, 0, picture);
    else
      chart->render(&painter);
    // The generator writes the document to its device when painting ends, so the buffer may be
    // read only after this.
    painter.end();
    data->setData(QStringLiteral("image/svg+xml"), svg.data());
  }
  QApplication::clipboard()->setMimeData(data);
}

using Row = const TSCommandRow&;

// The names this library installed handlers for.
QStringList& InstalledNames() {
  static QStringList names;
  return names;
}

// Handlers must be set through here: one passed straight to SetMainCommandHandler would not be in
// the list and would outlive the uninstall.
void Install(const QString& AName, TSMainCommandHandler AHandler) {
  SetMainCommandHandler(AName, std::move(AHandler));
  InstalledNames() << AName;
}

void Install(const char* AName, TSMainCommandHandler AHandler) { Install(QLatin1String(AName), std::move(AHandler)); }

}  // namespace
}  // namespace mainwindowcmd

// Null while there is no main window; the accessors below pass that null on.
TSQueryFrame* CurrentQueryFrame() {
  return MainForm() ? mainwindowcmd::QueryFrameOf(MainForm()->CurrentCustomFrame()) : nullptr;
}
TSQuery* CurrentQuery() {
  TSQueryFrame* frame = CurrentQueryFrame();
  return frame ? frame->Query() : nullptr;
}
// This and the accessors below look the frame up afresh at each call, so the answer changes with
// the document and page shown and should not be kept.
TSRequestFrame* CurrentRequestFrame() { return mainwindowcmd::RequestFrameOf(CurrentQueryFrame()); }
TSResponseFrame* CurrentResponseFrame() { return mainwindowcmd::ResponseFrameOf(CurrentQueryFrame()); }
TSResponseSheetFrame* CurrentResponseSheetFrame() { return mainwindowcmd::SheetFrameOf(CurrentResponseFrame()); }
TSResponseSheet* CurrentResponseSheet() {
  TSResponseSheetFrame* frame = CurrentResponseSheetFrame();
  return frame ? frame->ResponseSheet() : nullptr;
}

// Installs the commands with fixed names first, then walks MainCommands() for the families built
// from enumerations. The order of the two parts does not matter for a name that only one of them
// handles.
void InstallMainWindowCommands() {
  using namespace mainwindowcmd;
  SetCommandContextFiller(&FillContext);
  // Wraps work on the request frame as a handler that does nothing off the design page. It opens
  // no wait level, unlike the sheet wrapper below.
  const auto onRequest = [](auto AWork) {
    return [AWork](Row, bool AChecked) {
      if (TSRequestFrame* frame = CurrentRequestFrame()) AWork(*frame, AChecked);
    };
  };
  Install("mniScenery", onRequest([](TSRequestFrame& F, bool) { F.OpenSceneryForm(); }));
  Install("mniHook", onRequest([](TSRequestFrame& F, bool) { F.OpenHookForm(); }));
  // This command and mniFreeMode pass on the checked state they receive, so they set the mode and
  // do not toggle it.
  Install("mniExtendedMode", onRequest([](TSRequestFrame& F, bool AChecked) { F.SetExtendedMode(AChecked); }));
  Install("mniFreeMode", onRequest([](TSRequestFrame& F, bool AChecked) { F.SetFreeMode(AChecked); }));
  Install("mniFiltersCopy", onRequest([](TSRequestFrame& F, bool) { F.CopyFilters(false); }));
  Install("mniFiltersPaste", onRequest([](TSRequestFrame& F, bool) { F.PasteFilters(false); }));
  Install("mniFiltersActivate", onRequest([](TSRequestFrame& F, bool) { F.ActivateFilters(true, false, false); }));
  Install("mniFiltersDeactivate", onRequest([](TSRequestFrame& F, bool) { F.ActivateFilters(false, false, false); }));
  Install("mniFiltersDelete", onRequest([](TSRequestFrame& F, bool) { F.DeleteFilters(false, false); }));
  // Goes past the sheet wrapper because a sheet can be added when none is current; a response
  // frame is enough.
  Install("mniSheetNew", [](Row, bool) {
    if (TSResponseFrame* frame = CurrentResponseFrame()) frame->AddResponseSheetFrame();
  });
  Install("mniSheetDelete", [](Row, bool) {
    if (TSResponseFrame* frame = CurrentResponseFrame()) frame->DeleteResponseSheetFrame(frame->CurrentResponseSheetFrame());
  });
  // The inner lambda may capture by reference because OnSheetFrame runs it before returning; AWork
  // itself is copied into the handler, which lives on after this function.
  const auto sheet = [](auto AWork) { return [AWork](Row ARow, bool AChecked) { OnSheetFrame([&](TSResponseSheetFrame& F) { AWork(F, ARow, AChecked); }); }; };
  Install("mniMarkClear", sheet([](TSResponseSheetFrame& F, Row, bool) { F.ClearMarks(); }));
  Install("mniIntervalKinds", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenIntervalKindsForm(); }));
  Install("mniCustomValues", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenCustomValuesForm(); }));
  Install("mniSheetLook", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenSheetLookForm(); }));
  Install("mniSheetFormat", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenSheetFormatForm(); }));
  // Export and send work on the sheet shown, with the chart beside it when there is one.
  const auto document = [](TSResponseSheetFrame& F) { return FormFileOf(F.CustomFormFile()); };
  Install("mniExport", sheet([document](TSResponseSheetFrame& F, Row, bool) {
    if (TSResponseSheet* sheet = F.ResponseSheet()) OpenExportPropertiesForm(document(F), *sheet, F.TeeChartControl());
  }));
  Install("mniToExcel", sheet([document](TSResponseSheetFrame& F, Row, bool) {
    if (TSResponseSheet* sheet = F.ResponseSheet()) OpenSendToSpreadsheetForm(document(F), *sheet);
  }));
  Install("mniSheetFind", [](Row, bool) { SheetFind().ToggleVisibility(); });
  // Repeats a search only if the find window exists; it does not create one.
  Install("mniSheetFindAgain", [](Row, bool) {
    if (TfrmSheetFind* find = SheetFindIfMade()) find->Search();
  });
  Install("mniControlPanel", [](Row, bool) { ControlPanel().ToggleVisibility(); });
  Install("mniChartNew", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenChartKindForm(); }));
  Install("mniChartDelete", sheet([](TSResponseSheetFrame& F, Row, bool) { F.DeleteTeeChart(); }));
  Install("mniChartPaging", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenChartPagingForm(); }));
  Install("mniChartLook", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenChartLookForm(); }));
  Install("mniChartFormat", sheet([](TSResponseSheetFrame& F, Row, bool) { F.OpenChartFormatForm(); }));
  // The size picked in the pies page drop-down; the same size changes nothing.
  Install("mniChartPiesPaging", sheet([](TSResponseSheetFrame& F, Row, bool) {
    TSChart* chart = F.SheetChart();
    const QSize size = ChosenPiesPageSize();
    // A null chart or a size with a side below 1, such as 0 by 3, ends the command before a layout
    // is acquired.
    if (!chart || size.width() < 1 || size.height() < 1) return;
    if (!chart->AcquireChartLayout(true)->UpdatePiesPage(size.width(), size.height())) return;
    F.FrameChanged();
    F.UpdateChartLayout();
  }));
  // The two copy commands carry no value of their own: the row's name tells them apart.
  const auto copy = sheet([](TSResponseSheetFrame& F, Row ARow, bool) {
    CopyChartToClipboard(F, ARow.Name == u"mniChartCopyAsMetafile");
  });
  Install("mniChartCopyAsBitmap", copy);
  Install("mniChartCopyAsMetafile", copy);
  // The buttons built from enumerations: each reads its value from its tag.
  for (const TSCommandRow& row : MainCommands()) {
    // The name alone picks the handler, so a new row whose name starts with one of these prefixes
    // gets that family's handler, and its tag must be a value of that family's enumeration.
    const QString& name = row.Name;
    TSMainCommandHandler handler;
    if (name.startsWith(QLatin1String("mniSheetShow"))) {
      handler = sheet([](TSResponseSheetFrame& F, Row ARow, bool) {
        F.ToggleSheetFormatOption(static_cast<TSSheetFormatOption>(ARow.Tag));
      });
    } else if (name == QLatin1String("mniMarkMode") || name == QLatin1String("mniShelfMode") ||
               name == QLatin1String("mniAlarmMode")) {
      handler = sheet([](TSResponseSheetFrame& F, Row ARow, bool) { F.ToggleSheetMode(static_cast<TSSheetMode>(ARow.Tag)); });
    } else if (name == QLatin1String("mniChartVertical") || name == QLatin1String("mniChartHorizontal") ||
               name == QLatin1String("mniChartPies")) {
      // The chart kinds are compared by whole name: a prefix test on mniChartPies would also catch
      // mniChartPiesPaging and replace the handler installed above.
      handler = sheet([](TSResponseSheetFrame& F, Row ARow, bool) {
        F.PrepareChart(static_cast<TSChartKind>(ARow.Tag));
        F.FrameChanged();
        F.UpdateView();
      });
    } else if (name.startsWith(QLatin1String("mniChartShow"))) {
      handler = sheet([](TSResponseSheetFrame& F, Row ARow, bool) {
        F.ToggleChartFormatOption(static_cast<TSChartFormatOption>(ARow.Tag));
      });
    } else if (name == QLatin1String("mniChartHideSheet") || name.startsWith(QLatin1String("mniChartUniform"))) {
      handler = sheet([](TSResponseSheetFrame& F, Row ARow, bool) {
        F.ToggleChartLayoutOption(static_cast<TSChartLayoutOption>(ARow.Tag));
      });
    } else if (name.startsWith(QLatin1String("mniTrace"))) {
      // Needs no sheet or document, so it is not wrapped.
      handler = [](Row ARow, bool) { ToggleTraceDataEngineKind(static_cast<TSDataEngineKind>(ARow.Tag)); };
    }
    // Rows outside these families leave the handler empty. Skipping them keeps the handlers
    // installed above, such as the one for mniExport, from being overwritten with nothing.
    if (handler) Install(name, handler);
  }
}

void UninstallMainWindowCommands() {
  using namespace mainwindowcmd;
  SetCommandContextFiller(nullptr);
  for (const QString& name : InstalledNames()) SetMainCommandHandler(name, nullptr);
  // Emptied so that a later install starts a new list and a second uninstall has no names to go
  // through.
  InstalledNames().clear();
}
