// The demo's response sheet in a response-sheet frame, so that a person can look at it and
// at the windows it opens: the amounts and quantities of 2011 by region, province and
// customer on the embedded demo database (the sheet tests' own fixture).
// Run: sheetgallery [--view plain|pivot|chart|menu] [--dialog CLASS] [--screenshot FILE.png]
//   --view pivot   the provinces across (pivot mode);
//   --view chart   the pivoted sheet as a chart of the provinces, one series per region,
//                  the grid hidden, the second province's label focused and framed, the
//                  chart legend of the twenty regions paged in a window too low for it;
//   --view menu    the column menu of an amount cell, its "&Visualizza" sub-menu open;
//   --dialog CLASS a dialog of the frame's launchers by its class name, opened on the
//                  sheet or its chart, or a style editor (TfrmSheetStyle,
//                  TfrmSheetPrintoutStyle, TfrmChartStyle) on a built-in style, or a
//                  dialog of the sheet's report and export (TfrmResponseSheetReportProperties
//                  on its page "Pagina", TfrmExportProperties, and TfrmCSVExportFormat and
//                  TfrmIMGExportFormat opened from it) ("--dialog list" prints them all).
// With FILE.png the window (or the dialog) is written there and the program ends; under a
// real window system (xvfb-run -a sheetgallery ...) the menu is captured from the screen.
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QEventLoop>
#include <QMenu>
#include <QPixmap>
#include <QPainter>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/charttools.h"
#include "charts/teechart.h"
#include "designer/chartpartforms.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetforms.h"
#include "dialogs/chartform.h"
#include "dialogs/chartstyleform.h"
#include "dialogs/exportproperties.h"
#include "dialogs/installdialogs.h"
#include "dialogs/reportpropertiesforms.h"
#include "dialogs/sheetprintoutstyleform.h"
#include "dialogs/sheetstyleform.h"
#include "formats/builtinstyles.h"
#include "formats/chartstyle.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/dialogform.h"
#include "gui/frame.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "gui/messagebox.h"
#include "gui/pagecontrol.h"
#include "gui/smalldialogs.h"
#include "data/dataengine.h"
#include "data/enginechoice.h"
#include "printing/sheetreportservices.h"
#include "query/sheetservices.h"
#include "shell/exportlaunchers.h"
#include "shell/printcommands.h"
#include "query/band.h"
#include "query/column.h"
#include "query/level.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/slice.h"
#include "repository/value.h"
#include "responsesheetframefixture.h"

using namespace ulmaro::test;

namespace {

class TSGalleryViewFrame : public TSViewFrame {
 public:
  TSGalleryViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

// Lets the windows paint.
void Settle(int AMilliseconds = 300) {
  QEventLoop loop;
  QTimer::singleShot(AMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// A widget as it paints itself, or the whole screen where a window system shows popups.
bool Capture(QWidget* AWidget, const QString& AFile, bool AScreen = false) {
  Settle();
  const QPixmap picture = AScreen && QGuiApplication::platformName() == u"xcb"
                              ? QGuiApplication::primaryScreen()->grabWindow(0)
                              : AWidget->grab();
  const bool saved = picture.save(AFile);
  std::printf("%s%s\n", qPrintable(AFile), saved ? "" : " (not written)");
  return saved;
}

// The first amount cell of the grid that shows an item of a column.
TSGridCell* AmountCell(const TSGridLayer& ALayer, const TSResponseSheet& ASheet) {
  if (const auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) {
        bool level = false;
        for (const auto& l : ASheet.Levels) level = level || l.get() == cell->Data;
        auto* column = cell->Data && !level ? dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data))
                                            : nullptr;
        if (column && IsItemGridCell(cell.get()) && column->GetKind() == TSColumnKind::ckQuantity)
          return cell.get();
      }
  for (const auto& child : ALayer.Children)
    if (TSGridCell* cell = AmountCell(*child, ASheet)) return cell;
  return nullptr;
}

// The sheet's first quantity column of the data band, its first section and data series.
TSQuantityColumn* FirstQuantityColumn(TSResponseSheet& ASheet) {
  for (const auto& section : ASheet.DataBand->Sections)
    for (const auto& slice : section->Slices)
      for (TSColumn* column : slice->Sector(ASheet.BottomLevel->Id)->VisibleColumns)
        if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column)) return quantity;
  return nullptr;
}

TSSeries* FirstDataSeries(TSResponseSheet& ASheet) {
  for (const auto& section : ASheet.DataBand->Sections)
    for (const auto& slice : section->Slices)
      for (const auto& series : slice->Serieses)
        if (series->Kind == TSSeriesKind::skData) return series.get();
  return nullptr;
}

// The style editors, opened on a copy of the first built-in style of their kind, as the
// style lists' "&Modifica..." opens them.
template <class TEditor, class TStyle>
void OpenStyleEditor(TSPatternObjectKind AKind) {
  TStyle style;
  const QList<TSBuiltInStyle>& builtIn = BuiltInStyles(AKind);
  std::unique_ptr<TSStyle> filled =
      builtIn.isEmpty() ? nullptr
                        : CreateBuiltInStyle(style, builtIn.front().Code, builtIn.front().Caption, builtIn.front().FromResource);
  TEditor editor;
  editor.Open(filled ? filled.get() : &style);
}

const struct {
  const char* ClassName;
  void (*Open)();
} StyleEditors[] = {
    {"TfrmSheetStyle", [] { OpenStyleEditor<TfrmSheetStyle, TSSheetStyle>(TSPatternObjectKind::pokSheetStyle); }},
    {"TfrmSheetPrintoutStyle",
     [] { OpenStyleEditor<TfrmSheetPrintoutStyle, TSSheetPrintoutStyle>(TSPatternObjectKind::pokSheetPrintoutStyle); }},
    {"TfrmChartStyle", [] { OpenStyleEditor<TfrmChartStyle, TSChartStyle>(TSPatternObjectKind::pokChartStyle); }},
};

// The dialogs of the sheet's report and export, by the class shown and, for a format
// dialog, the export kind whose "Opzioni..." opens it from the export dialog.
const struct {
  const char* ClassName;
  TSExportKind Kind;  // of the format dialogs
} DocumentDialogs[] = {
    {"TfrmResponseSheetReportProperties", TSExportKind::ekCSV},
    {"TfrmExportProperties", TSExportKind::ekCSV},
    {"TfrmCSVExportFormat", TSExportKind::ekCSV},
    {"TfrmIMGExportFormat", TSExportKind::ekPNG},
};

// Opens one of them through its launcher, as the main window's commands do; the report's
// dialog shows its page "Pagina", a format dialog opens from the export dialog. AShow shows
// the dialog that was asked for.
bool OpenDocumentDialog(TSResponseSheetFrameFixture& F, const QString& AClassName,
                        const std::function<void(TfrmDialogForm&)>& AShow) {
  for (const auto& entry : DocumentDialogs) {
    if (AClassName != QLatin1String(entry.ClassName)) continue;
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      if (AClassName == QLatin1String(AForm.metaObject()->className())) {
        if (auto* report = dynamic_cast<TfrmSheetReportProperties*>(&AForm))
          for (int page = 0; page < report->pcReportProperties->count(); ++page)
            if (report->pcReportProperties->tabText(page) == u"Pagina") report->pcReportProperties->setCurrentIndex(page);
        AShow(AForm);
      } else if (auto* exportForm = dynamic_cast<TfrmExportProperties*>(&AForm)) {
        if (entry.Kind == TSExportKind::ekPNG) exportForm->rbChart->click();
        exportForm->cmbExportKind->setCurrentIndex(exportForm->cmbExportKind->findData(Ord(entry.Kind)));
        exportForm->pbExportPrefs->click();
      }
    });
    if (AClassName == u"TfrmResponseSheetReportProperties")
      OpenReportPropertiesForm(nullptr, SheetReportServices()->AcquireSheetReport(F.Sheet()));
    else  // a picture is of the chart
      OpenExportPropertiesForm(nullptr, F.Sheet(), entry.Kind == TSExportKind::ekPNG ? F.Frame->TeeChartControl() : nullptr);
    return true;
  }
  return false;
}

// Opens a registered dialog through the frame's launcher for what it edits; false when no
// dialog of that class is registered.
bool OpenGalleryDialog(TSResponseSheetFrameFixture& F, const QString& AClassName) {
  for (const auto& editor : StyleEditors)
    if (AClassName == QLatin1String(editor.ClassName)) return editor.Open(), true;
  std::unique_ptr<TfrmResponseSheetFrameForm> probe = CreateResponseSheetDialog(AClassName);
  if (!probe) return false;
  TSResponseSheetFrame& frame = *F.Frame;
  TSResponseSheet& sheet = F.Sheet();
  if (frame.TeeChart) frame.TeeChart->grab();
  TSChart* chart = frame.SheetChart();
  TSTeeChart* control = frame.TeeChartControl();
  const QString name = AClassName;
  if (dynamic_cast<TSChartPartForm<TSAxis*>*>(probe.get())) {
    const bool item = name == u"TfrmItemAxisFormat";
    for (int i = 0; chart && i < chart->Axes.Count(); ++i) {
      auto* axis = static_cast<TSAxis*>(chart->Axes[i]);
      if ((axis->Kind() == TSAxisKind::akItem) == item) return frame.OpenAxisForm(axis, name), true;
    }
    return true;
  }
  if (dynamic_cast<TSChartPartForm<TSLegend*>*>(probe.get()) && chart)
    return frame.OpenLegendForm(&chart->Legends[0], name), true;
  if (dynamic_cast<TSChartPartForm<const TSLegendItem&>*>(probe.get()) && control) {
    const auto& items = control->LegendLayouts[0].LegendItems;
    if (!items.isEmpty()) frame.OpenLegendItemStyleForm(*items.front());
    return true;
  }
  if (dynamic_cast<TSChartPartForm<TSSeries*>*>(probe.get()))
    return frame.OpenSeriesForm(FirstDataSeries(sheet), name), true;
  if (dynamic_cast<TSChartPartForm<TSChartTitleKind>*>(probe.get()))
    return frame.OpenChartTitleForm(TSChartTitleKind::ctkTitle, name), true;
  if (dynamic_cast<TSChartPartForm<TSDrawWall*>*>(probe.get()) && control)
    return frame.OpenWallStyleForm(&control->BackWall), true;
  TSQuantityColumn* amount = FirstQuantityColumn(sheet);
  if (dynamic_cast<TfrmAlarmOptionForm*>(probe.get())) return frame.OpenAlarmOptionForm(amount, 0), true;
  if (dynamic_cast<TfrmGridCellStyleForm*>(probe.get())) {
    TSGridCell* cell = AmountCell(*frame.grGrid->GridStrip, sheet);
    if (cell) frame.OpenGridCellStyleForm(cell->GridCellStyle, nullptr, 0);
    return true;
  }
  if (dynamic_cast<TfrmSheetStyleObjectOptionForm*>(probe.get()) ||
      dynamic_cast<TfrmSheetStyleObjectOptionGridCellStyleForm*>(probe.get()))
    return frame.OpenSheetStyleObjectOptionForm(amount, nullptr, 0, false, QStringLiteral("Stile colonna")), true;
  if (dynamic_cast<TfrmSheetObjectForm*>(probe.get())) return frame.OpenSheetObjectForm(amount, name), true;
  if (dynamic_cast<TfrmLevelForm*>(probe.get())) return frame.OpenTopModeForm(sheet.BottomLevel), true;
  if (dynamic_cast<TfrmOptionDisplayKindsForm*>(probe.get()) && amount)
    return frame.OpenOptionDisplayKindsForm(amount->GetSector(), amount->Slice->Value), true;
  if (dynamic_cast<TfrmSectionGridBandKindForm*>(probe.get()))
    return frame.OpenSectionGridBandKindForm(sheet.DataBand->Sections.front().get()), true;
  frame.OpenFrameForm(name);
  return true;
}

// The pivoted sheet as a chart: one series per region over the provinces; the second
// province focused, with the chart holding the focus.
void ShowFocusedChart(TSResponseSheetFrameFixture& F) {
  F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
  F.Frame->UpdateSheet(true);
  F.Frame->PrepareChart(TSChartKind::ckVertical);
  F.Frame->ToggleChartLayoutOption(TSChartLayoutOption::cloHideSheet);
  F.Frame->UpdateView();
  F.Frame->TeeChart->grab();
  F.Owner->activateWindow();
  F.Frame->TeeChart->setFocus();
  if (TSTeeChart* control = F.Frame->TeeChartControl()) control->UpdateFocusedPoint(0, 1);
  F.Frame->TeeChart->update();
}

}  // namespace

int main(int argc, char* argv[]) {
  // The look never touches the settings of the person running it.
  QTemporaryDir home;
  for (const char* variable : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "ULMARO_HOME"})
    qputenv(variable, home.path().toLocal8Bit());
  QApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  const auto option = [&arguments](const char* AName) {
    const qsizetype at = arguments.indexOf(QString::fromLatin1(AName));
    return at > 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
  };
  const QString view = option("--view"), dialog = option("--dialog"), file = option("--screenshot");
  InstallDataAccess();
  InstallGuiMessageServices();
  InstallDialogs();
  InstallSheetReportServices();
  if (dialog == u"list") {
    for (const QString& name : ResponseSheetDialogClasses()) std::printf("%s\n", qPrintable(name));
    for (const auto& editor : StyleEditors) std::printf("%s\n", editor.ClassName);
    for (const auto& entry : DocumentDialogs) std::printf("%s\n", entry.ClassName);
    return 0;
  }
  // The chart view, and the chart's dialogs, show the sheet in chart mode.
  const bool chart = view == u"chart";
  const bool chartDialog = dynamic_cast<TfrmChartForm*>(CreateResponseSheetDialog(dialog).get()) != nullptr ||
                           dialog == u"TfrmIMGExportFormat";
  TSResponseSheetFrameFixture F(chart ? QStringList{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA")}
                                      : QStringList{QStringLiteral("REGIONE"), QStringLiteral("PROVINCIA"),
                                                    QStringLiteral("CLIENTE")},
                                1200, chart ? 400 : 760, {QStringLiteral("IMPORTO"), QStringLiteral("QUANTITA")});
  if (!F.Failure.isEmpty()) {
    std::fprintf(stderr, "sheetgallery: the demo sheet did not open (%s)\n", qPrintable(F.Failure));
    return 1;
  }
  // The preferences as the program starts with them: the built-in styles (the sheet's look
  // takes the default sheet style) and every default a user without saved preferences gets
  // (the chart format's automatic legends among them; the registry is the empty one of the
  // temporary home).
  F.Prefs.CreateObjects();
  F.Prefs.LoadFromRegistry();
  F.Sheet().SheetLook.reset();
  // Totals, titles and headers shown, as a new sheet of the program shows them.
  TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
  for (TSSheetFormatOption option :
       {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders, TSSheetFormatOption::sfoShowTitle,
        TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowSectionHeaders,
        TSSheetFormatOption::sfoShowSliceHeaders})
    format.Options.Include(option);
  if (chart || chartDialog) OpenSheetChart(F);
  F.ShowFrame();
  // The first fill ran before the window had its size (its sectors lie outside the visible
  // area and paint nothing): the sheet is shown again in it.
  Settle(100);
  F.Frame->UpdateSheet(true);
  TSGalleryViewFrame viewFrame;
  viewFrame.SetEditMode(true);
  F.Frame->ViewFrame = &viewFrame;
  F.Owner->setWindowTitle(QStringLiteral("sheetgallery"));
  if (view == u"pivot") {
    F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
    F.Frame->UpdateSheet(true);
  }
  if (chart) ShowFocusedChart(F);
  int code = 0;
  if (!dialog.isEmpty()) {
    // Each dialog is captured as it opens and then cancelled.
    const auto show = [&file](TfrmDialogForm& AForm) {
      if (!file.isEmpty()) Capture(&AForm, file);
      else {
        QEventLoop loop;
        QObject::connect(&AForm, &QDialog::finished, &loop, &QEventLoop::quit);
        loop.exec();
      }
    };
    SetDialogFormScript(show);
    if (!OpenDocumentDialog(F, dialog, show) && !OpenGalleryDialog(F, dialog)) {
      std::fprintf(stderr, "sheetgallery: no dialog %s is registered (--dialog list)\n", qPrintable(dialog));
      code = 2;
    }
    SetDialogFormScript(nullptr);
  } else if (view == u"menu") {
    TSGridCell* cell = AmountCell(*F.Frame->grGrid->GridStrip, F.Sheet());
    TfrmQueryPopupMenus& menus = QueryPopupMenus();
    QMenu* shown = nullptr;
    Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };
    if (cell) menus.LinkSheetFrame(F.Frame, cell, nullptr, nullptr);
    if (!shown) {
      std::fprintf(stderr, "sheetgallery: no column menu\n");
      code = 1;
    } else {
      const QPoint at = F.Frame->grGrid->mapToGlobal(QPoint(cell->PaintRect().Left, cell->PaintRect().Bottom));
      shown->popup(at);
      QMenu* show = menus.mnuShowColumns;
      if (show && show->menuAction()->isVisible()) {
        shown->setActiveAction(show->menuAction());
        show->popup(at + QPoint(shown->width(), 0));
      }
      if (!file.isEmpty()) {
        // Offscreen, the menus as they paint themselves.
        if (QGuiApplication::platformName() != u"xcb") {
          Settle();
          QPixmap picture(shown->width() + (show ? show->width() : 0), std::max(shown->height(), show ? show->height() : 0));
          picture.fill(Qt::white);
          QPainter painter(&picture);
          painter.drawPixmap(0, 0, shown->grab());
          if (show && show->isVisible()) painter.drawPixmap(shown->width(), 0, show->grab());
          painter.end();
          std::printf("%s\n", qPrintable(file));
          code = picture.save(file) ? 0 : 1;
        } else {
          code = Capture(F.Owner.get(), file, true) ? 0 : 1;
        }
      }
    }
  } else if (!file.isEmpty()) {
    code = Capture(F.Owner.get(), file) ? 0 : 1;
  }
  if (file.isEmpty() && dialog.isEmpty()) code = app.exec();
  F.Frame->ViewFrame = nullptr;
  FreeQueryPopupMenus();
  FreeMenus();
  UninstallSheetReportServices();
  return code;
}
