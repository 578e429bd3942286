// The main window's menus, toolbars and command states, built from the command table, and
// the commands the shell carries out itself.
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>

#include <algorithm>

#include "formats/customformfile.h"
#include "formats/userprefs.h"
#include "foundation/guiservices.h"
#include "foundation/product.h"
#include "gui/dialogform.h"
#include "gui/form.h"
#include "gui/frame.h"
#include "gui/guihelpers.h"
#include "gui/menus.h"
#include "gui/resources.h"
#include "gui/barmanager.h"
#include "gui/barpictures.h"
#include "gui/tablesizeframe.h"
#include "query/queryfile.h"
#include "repository/datawarehouse.h"
#include "repository/repository.h"
#include "shell/about.h"
#include "shell/connectionforms.h"
#include "shell/customform.h"
#include "shell/customformfileproperties.h"
#include "shell/explorer.h"
#include "shell/guide.h"
#include "shell/maincommands.h"
#include "shell/packageproperties.h"
#include "shell/pellam.h"
#include "shell/printcommands.h"
#include "shell/requestlog.h"
#include "shell/toolbarscustomizer.h"

using namespace Qt::StringLiterals;

namespace {

// Null passes through each step: no window, a window without a document and a document without a
// form file all give nullptr, so callers test only the result.
TSCustomFormFile* CommandFormFile(const TfrmCustom* AWindow) {
  TSCustomFormDocument* document = AWindow ? AWindow->CustomFormFile() : nullptr;
  return document ? document->FormFile() : nullptr;
}

// The pictures of the icon set the toolbar commands show (menus show them beside their
// captions too); a command not listed shows its caption.
const QHash<QString, int>& CommandImageIndexes() {
  // Built once, at the first call. Index 0 is a real picture here (mniFileProperties), so a lookup
  // needs a negative default to tell "not listed" apart. Two commands may share a picture, as both
  // preview commands do with 62.
  static const QHash<QString, int> images = {
      {u"mniExplorer"_s, 1},         {u"mniFavorites"_s, 46},          {u"mniFileOpen"_s, 38},
      {u"mniFileSave"_s, 23},        {u"mniDesignPage"_s, 27},         {u"mniViewPage"_s, 5},
      {u"mniBrowseMode"_s, 25},      {u"mniEditMode"_s, 31},           {u"mniRefreshViewFrame"_s, 16},
      {u"mniPrintoutProperties"_s, 2}, {u"mniPrintoutPreview"_s, 62},  {u"mniPrintoutPrint"_s, 22},
      {u"mniFileProperties"_s, 0},   {u"mniProtection"_s, 8},          {u"mniFavoritesAdd"_s, 20},
      {u"mniShowGuide"_s, 70},       {u"mniHelpIndex"_s, 12},          {u"mniScenery"_s, 29},
      {u"mniHook"_s, 26},            {u"mniExtendedMode"_s, 65},       {u"mniFreeMode"_s, 36},
      {u"mniFiltersDelete"_s, 15},   {u"mniFiltersCopy"_s, 6},         {u"mniFiltersPaste"_s, 43},
      {u"mniSheetNew"_s, 42},        {u"mniSheetDelete"_s, 21},        {u"mniSmartDrillDown"_s, 17},
      {u"mniMarkMode"_s, 14},        {u"mniMarkClear"_s, 52},          {u"mniShelfMode"_s, 13},
      {u"mniAlarmMode"_s, 11},       {u"mniIntervalKinds"_s, 10},      {u"mniCustomValues"_s, 30},
      {u"mniSheetFind"_s, 61},       {u"mniSheetFindAgain"_s, 18},     {u"mniControlPanel"_s, 40},
      {u"mniChartNew"_s, 4},         {u"mniChartDelete"_s, 58},        {u"mniChartHideSheet"_s, 79},
      {u"mniChartUniformAxisScale"_s, 53}, {u"mniChartUniformItemSize"_s, 54}, {u"mniChartUniformChartRect"_s, 44},
      {u"mniChartPaging"_s, 55},     {u"mniChartPiesPaging"_s, 71},    {u"mniChartReportProperties"_s, 76},
      {u"mniChartReportPreview"_s, 62}, {u"mniChartReportPrint"_s, 59},
      {u"mniSheetShowSectionHeaders"_s, 80}, {u"mniSheetShowSliceHeaders"_s, 81},
      {u"mniSheetShowColumnHeaders"_s, 82},  {u"mniSheetShowLevelHeaders"_s, 83},
      {u"mniSheetShowLevelLabels"_s, 84},    {u"mniSheetShowTitle"_s, 85}, {u"mniSheetShowTotals"_s, 67},
      {u"mniSheetShowPivotTotals"_s, 86},    {u"mniSheetShowRowNumbers"_s, 88},
      {u"mniChartVertical"_s, 41},   {u"mniChartHorizontal"_s, 77}, {u"mniChartPies"_s, 34},
      {u"mniChartShow3D"_s, 69},     {u"mniChartShowTitle"_s, 89},     {u"mniChartShowSubTitle"_s, 90},
      {u"mniChartShowFooter"_s, 91}, {u"mniChartShowSubFooter"_s, 63},
      {u"mniPackageNew"_s, 57},      {u"mniExport"_s, 19},             {u"mniToExcel"_s, 56},
      {u"mniPreferences"_s, 39}, {u"mniConnections"_s, 73},       {u"mniTraceShot"_s, 28},
      {u"mniWindowMaximized"_s, 70},
      {u"mniWindowCascade"_s, 92},   {u"mniFullScreen"_s, 35},         {u"mniPlaySounds"_s, 72},
  };
  return images;
}

// The commands whose picture the numbered set lacks, by the name of the bars' own picture.
const QHash<QString, QString>& CommandBarPictures() {
  // Consulted only for a command that has no index in the numbered table; an entry for a name
  // listed in both would have no effect.
  static const QHash<QString, QString> pictures = {
      {u"mniWindowTileHorizontal"_s, u"tile-horizontal"_s},
      {u"mniWindowTileVertical"_s, u"tile-vertical"_s},
  };
  return pictures;
}

// The shown top bars go on rows of at most AWidth pixels, so that each shows whole without
// hiding its last buttons behind the extension arrow.
void BreakToolBarRows(QMainWindow& AWindow, const QList<QToolBar*>& ABars, int AWidth) {
  // The width already taken in the current row. With AWidth 1100 and bars of 600, 400 and 300
  // pixels, the first two reach 1000; the third would make 1300, so a break goes before it and the
  // count starts again at 300.
  int row = 0;
  for (QToolBar* bar : ABars) {
    // The old break goes first, even for a bar skipped just below, so that no break from an
    // earlier layout stays behind.
    AWindow.removeToolBarBreak(bar);
    // isHidden() is true only for a bar switched off itself. isVisible() would be false for each
    // bar while the main window is not yet shown, and no row would be broken.
    if (bar->isHidden() || AWindow.toolBarArea(bar) != Qt::TopToolBarArea) continue;
    const int width = bar->sizeHint().width();
    // The test for row > 0 keeps a bar that is wider than AWidth by itself from getting a useless
    // break when it already starts a row.
    if (row > 0 && row + width > AWidth) {
      AWindow.insertToolBarBreak(bar);
      row = 0;
    }
    row += width;
  }
}

// The width the designed toolbar rows fit: on a screen 1280 pixels wide a first start's
// window (nine tenths of it, less its frame) shows each bar whole.
constexpr int MainToolBarRowWidth = 1100;

}  // namespace

// The steps depend on their order. Empty menus come first, then one action per table row, then the
// filling of menus and toolbars, which looks the actions up in FCommands. Only after that can the
// named members and the pies page-size drop-down be set, since they too are lookups by name.
// UpdateBar does nothing until FCommands is filled.
void TfrmPellam::CreateMenus() {
  // One action per command; a menu's command is the action of its sub-menu.
  QHash<QString, QMenu*> menus;
  // All menus exist before the first command is read, so a row can find its sub-menu by name
  // wherever the two stand in their tables.
  for (const TSCommandBar& bar : MainMenus()) {
    auto* menu = new QMenu(bar.Caption, this);
    menu->setObjectName(bar.Name);
    menus.insert(bar.Name, menu);
  }
  QHash<int, QActionGroup*> groups;
  for (const TSCommandRow& row : MainCommands()) {
    QAction* action = nullptr;
    // A row with the name of a menu gets no shortcut, check mark or triggered connection here:
    // choosing it opens the sub-menu and never reaches ExecuteCommand.
    if (QMenu* menu = menus.value(row.Name)) {
      action = menu->menuAction();
      action->setText(row.Caption);
    } else {
      action = new QAction(row.Caption, this);
      action->setObjectName(row.Name);
      action->setShortcut(row.Shortcut);
      action->setCheckable(row.Style == TSCommandStyle::csCheck);
      // The connection keeps the address of the row, not a copy, so the rows of MainCommands()
      // must stay in place as long as the action lives.
      const TSCommandRow* command = &row;
      // The triggered signal comes from a user's choice or a trigger() call, not from
      // setChecked(). ApplyCommandStates can therefore move check marks without running commands.
      connect(action, &QAction::triggered, this, [this, command](bool AChecked) { ExecuteCommand(*command, AChecked); });
    }
    // The default of -1 marks a command without a numbered picture; the bars' own pictures are
    // tried next, and a command in neither table keeps its caption alone.
    if (const int image = CommandImageIndexes().value(row.Name, -1); image >= 0)
      action->setIcon(AcquireVirtualImageList(32).Icon(image));
    else if (const QString picture = CommandBarPictures().value(row.Name); !picture.isEmpty())
      action->setIcon(BarPicture(picture));
    action->setToolTip(MainCommandHint(row));
    action->setStatusTip(MainCommandHint(row));
    // Group 0 means no group. Rows with the same other number share one QActionGroup, which is
    // exclusive by default: checking one of its checkable actions unchecks the others.
    if (row.Group) {
      // The reference points at the hash entry itself, which is created as null on first use, so
      // the new group assigned through it is found again by the next row with that number.
      QActionGroup*& group = groups[row.Group];
      if (!group) group = new QActionGroup(this);
      group->addAction(action);
    }
    FCommands.insert(row.Name, action);
  }
  // Sub-menus without a command of their own (the arrangement menu).
  for (const TSCommandBar& bar : MainMenus())
    if (!FCommands.contains(bar.Name)) FCommands.insert(bar.Name, menus.value(bar.Name)->menuAction());
  // Serves menus and toolbars alike, as both offer addSeparator and addAction. "/" stands for a
  // separator; each other item must already be a key of FCommands, because the lookup result is
  // passed on unchecked.
  const auto fill = [this](auto* AContainer, const QStringList& AItems) {
    for (const QString& item : AItems) {
      if (item == QLatin1String("/"))
        AContainer->addSeparator();
      else
        AContainer->addAction(FCommands.value(item));
    }
  };
  // An item that names a menu resolves to that menu's own action, which is how sub-menus are
  // nested.
  for (const TSCommandBar& bar : MainMenus()) fill(menus.value(bar.Name), bar.Items);
  for (const QString& name : MainMenuBarItems()) menuBar()->addMenu(menus.value(name));
  menuBar()->setObjectName(QStringLiteral("barMainMenu"));
  for (const TSCommandBar& bar : MainToolBars()) {
    auto* toolBar = new QToolBar(bar.Caption, this);
    toolBar->setObjectName(bar.Name);
    fill(toolBar, bar.Items);
    addToolBar(Qt::TopToolBarArea, toolBar);
    // Visibility is settled before the rows are broken below, because hidden bars take no room in
    // a row.
    toolBar->setVisible(bar.Visible);
    FToolBars << toolBar;
  }
  BreakToolBarRows(*this, FToolBars, MainToolBarRowWidth);
  mniRecentFileList = menus.value(QStringLiteral("mniRecentFileList"));
  mniCustomForms = menus.value(QStringLiteral("mniCustomForms"));
  // The window list is filled each time the menu is about to open, so it need not be kept up to
  // date as windows come and go.
  connect(mniCustomForms, &QMenu::aboutToShow, this, &TfrmPellam::FillCustomFormsMenu);
  mniFileOpen = Command(QStringLiteral("mniFileOpen"));
  mniFileClose = Command(QStringLiteral("mniFileClose"));
  mniFileCloseAll = Command(QStringLiteral("mniFileCloseAll"));
  mniFileSave = Command(QStringLiteral("mniFileSave"));
  mniFileSaveAs = Command(QStringLiteral("mniFileSaveAs"));
  mniFileSaveWorkArea = Command(QStringLiteral("mniFileSaveWorkArea"));
  mniCloneCustomForm = Command(QStringLiteral("mniCloneCustomForm"));
  mniFavoritesAdd = Command(QStringLiteral("mniFavoritesAdd"));
  mniReversePackage = Command(QStringLiteral("mniReversePackage"));
  mniExit = Command(QStringLiteral("mniExit"));
  mniWindowMaximized = Command(QStringLiteral("mniWindowMaximized"));
  mniWindowTileHorizontal = Command(QStringLiteral("mniWindowTileHorizontal"));
  mniWindowTileVertical = Command(QStringLiteral("mniWindowTileVertical"));
  mniWindowCascade = Command(QStringLiteral("mniWindowCascade"));

  pmChartPiesPageSize = new QMenu(this);
  pmChartPiesPageSize->setObjectName(QStringLiteral("pmChartPiesPageSize"));
  frameChartPiesPageSize = new TSTableSizeFrame;
  frameChartPiesPageSize->setObjectName(QStringLiteral("frameChartPiesPageSize"));
  frameChartPiesPageSize->SetSize(5, 4);
  auto* piesPageSize = new TSBarControlContainerItem(pmChartPiesPageSize);
  piesPageSize->SetControl(frameChartPiesPageSize);
  pmChartPiesPageSize->addAction(piesPageSize);
  // The result of Command is used unchecked, so the command table must keep a row of this name,
  // and this line must stay after the loop that makes the actions.
  Command(QStringLiteral("mniChartPiesPaging"))->setMenu(pmChartPiesPageSize);
  // The two handlers work as a pair: opening puts the current size in the picker, closing reads
  // the pick back and applies it.
  connect(pmChartPiesPageSize, &QMenu::aboutToShow, this, &TfrmPellam::PiesPageSizePopup);
  connect(pmChartPiesPageSize, &QMenu::aboutToHide, this, &TfrmPellam::PiesPageSizeCloseUp);

  pmCardTab = new QMenu(this);
  pmCardTab->setObjectName(QStringLiteral("pmCardTab"));
  // Written as one string and split at the spaces, so each name and each "/" needs exactly one
  // space around it. The actions are those of the main menu, so their enabled states and check
  // marks hold in this menu too.
  fill(pmCardTab, QString::fromLatin1("mniFileClose / mniFileSave / mniDesignPage mniViewPage mniRefreshViewFrame / "
                                      "mniPrintoutPrint / mniCloneCustomForm")
                      .split(QLatin1Char(' ')));
  InstallOwnCommands();
}

QAction* TfrmPellam::Command(const QString& AName) const { return FCommands.value(AName); }

// Fills FOwnCommands, which ExecuteCommand searches before turning to RunMainCommand. A name
// installed here therefore takes precedence over work installed elsewhere, and a second entry for
// the same name would replace the first.
void TfrmPellam::InstallOwnCommands() {
  const auto own = [this](const char* AName, std::function<void(const TSCommandRow&, bool)> AWork) {
    FOwnCommands.insert(QLatin1String(AName), std::move(AWork));
  };
  // The window is looked up when the command runs, not when it is installed. It may be null then,
  // so each user of this lambda tests it.
  const auto window = [this] { return CurrentCustomForm(); };
  own("mniFileOpen", [this](auto&, bool) { FileOpen(); });
  own("mniFileClose", [window](auto&, bool) {
    if (TfrmCustom* current = window()) current->close();
  });
  own("mniFileCloseAll", [this](auto&, bool) {
    TSWaitScope wait(true);
    CloseCustomForms(CustomForms());
  });
  own("mniFileSave", [window](auto&, bool) {
    TSWaitScope wait(true);
    if (TfrmCustom* current = window()) current->Save();
  });
  own("mniFileSaveAs", [window](auto&, bool) {
    TSWaitScope wait(true);
    if (TfrmCustom* current = window()) current->SaveAs();
  });
  own("mniFileSaveWorkArea", [this](auto&, bool) { SaveWorkArea(); });
  own("mniDesignPage", [this](auto&, bool) { SetPageMode(TSPageMode::pmDesign); });
  own("mniViewPage", [this](auto&, bool) { SetPageMode(TSPageMode::pmView); });
  own("mniRefreshViewFrame", [this](auto&, bool) { RefreshViewFrame(CurrentViewFrame()); });
  // Shared by both mode commands: whichever was chosen, the new mode is read from the check mark
  // of mniEditMode, and the AChecked argument is ignored.
  const auto editMode = [this](auto&, bool) {
    if (TSViewFrame* view = CurrentViewFrame()) view->SetEditMode(Command(QStringLiteral("mniEditMode"))->isChecked());
    // Runs even without a view, so that the check marks again show the mode the context reports
    // and not just the one clicked.
    UpdateBar();
  };
  own("mniBrowseMode", editMode);
  own("mniEditMode", editMode);
  // AWhat selects the work: 0 opens the properties, 1 the preview, and anything else prints.
  // Without a form file nothing happens.
  const auto printout = [this](TSReportKind AKind, int AWhat) {
    TSCustomFormFile* file = CommandFormFile(CurrentCustomForm());
    if (!file) return;
    if (AWhat == 0)
      OpenReportPropertiesForm(file, file->GetCurrentReport(AKind));
    else if (AWhat == 1)
      PreviewCurrentPrintout(AKind);
    else
      PrintPrintoutWithDialog(*file, AKind);
  };
  // The fallback kind only gives the lambda something to return: with no file, printout leaves
  // before it uses the kind.
  const auto defaultKind = [this] {
    TSCustomFormFile* file = CommandFormFile(CurrentCustomForm());
    return file ? file->DefaultReportKind() : TSReportKind::rkResponseSheet;
  };
  // defaultKind() is called at each choice, so the kind follows the document current at that
  // moment; the chart commands further down pass a fixed kind instead.
  own("mniPrintoutProperties", [=](auto&, bool) { printout(defaultKind(), 0); });
  own("mniPrintoutPreview", [=](auto&, bool) { printout(defaultKind(), 1); });
  own("mniPrintoutPrint", [=](auto&, bool) { printout(defaultKind(), 2); });
  own("mniChartReportProperties", [=](auto&, bool) { printout(TSReportKind::rkChart, 0); });
  own("mniChartReportPreview", [=](auto&, bool) { printout(TSReportKind::rkChart, 1); });
  own("mniChartReportPrint", [=](auto&, bool) { printout(TSReportKind::rkChart, 2); });
  own("mniCloneCustomForm", [this](auto&, bool) { CloneCustomForm(CurrentCustomForm()); });
  own("mniFileProperties", [this](auto&, bool) {
    if (TSCustomFormFile* file = CommandFormFile(CurrentCustomForm())) OpenFilePropertiesForm(*file);
  });
  own("mniProtection", [this](auto&, bool) {
    if (TSPageFrame* page = CurrentPageFrame()) page->OpenPageFrameProtectionForm();
  });
  own("mniFavoritesAdd", [this](auto&, bool) { FavoritesAdd(); });
  own("mniExit", [this](auto&, bool) { close(); });
  // The check mark goes straight into the preference. CommandContext reads the same option back,
  // so the next update of the bar keeps the mark as the user set it.
  own("mniSmartDrillDown", [this](auto&, bool AChecked) {
    UserPrefs().SheetPrefs.Options.Set(TSSheetPrefsOption::spoSmartDrillDown, AChecked);
  });
  own("mniPackageNew", [this](auto&, bool) {
    // The cast gives null both for no file and for a document that is not a query, so the command
    // then does nothing.
    if (auto* query = dynamic_cast<TSQueryFile*>(CommandFormFile(CurrentCustomForm()))) OpenPackagePropertiesForm(*query);
  });
  own("mniReversePackage", [this](auto&, bool) { ReversePackage(); });
  own("mniConnections", [this](auto&, bool) {
    // Other connections: the explorer builds its tree again at its next opening.
    if (OpenConnectionsForm() == TSModalResult::mrOk) TfrmExplorer::RepositoryTreeBuilt() = false;
    UpdateBar();
  });
  own("mniExplorer", [this](auto&, bool) { ExplorerOpen(); });
  own("mniFavorites", [this](auto&, bool) { FavoritesOpen(); });
  own("mniCustomizeToolbars", [this](auto&, bool) { OpenToolBarsCustomizer(*this, BarManager, FToolBars); });
  own("mniWindowMaximized", [this](auto&, bool) { MaximizeCustomForms(); });
  own("mniWindowTileHorizontal", [this](auto&, bool) { ArrangeCustomForms(0); });
  own("mniWindowTileVertical", [this](auto&, bool) { ArrangeCustomForms(1); });
  own("mniWindowCascade", [this](auto&, bool) { ArrangeCustomForms(-1); });
  own("mniFullScreen", [this](auto&, bool) { ShowFullScreen(); });
  own("mniPlaySounds", [this](auto&, bool AChecked) {
    UserPrefs().GUIPrefs.Options.Set(TSGUIPrefsOption::gpoPlaySounds, AChecked);
  });
  // A click on the command itself opens its drop-down; only a pick applies a size.
  own("mniChartPiesPaging", [this](auto&, bool) { pmChartPiesPageSize->popup(QCursor::pos()); });
  own("mniShowGuide", [](auto&, bool) { OpenGuideForm(); });
  own("mniAbout", [](auto&, bool) { OpenAboutForm(); });
  own("mniHelpIndex", [](auto&, bool) {
    // No help pages come with the program: a missing page is told without its path.
    const QString path = HelpFilePath();
    if (QFileInfo(path).isFile())
      OpenExternalLink(path);
    else
      ShowEventMessage(9924, {}, false);
  });
}

QString HelpFilePath() {
  // The name is the product code with ".html" added, resolved against the program folder; whether
  // such a file exists is left to the caller.
  return QDir(Product().AppPath).filePath(Product().ProductCode + QStringLiteral(".html"));
}

// For a checkable command AChecked is the state after the click, since Qt toggles the action
// before it emits triggered; for others it is false.
void TfrmPellam::ExecuteCommand(const TSCommandRow& ARow, bool AChecked) {
  const auto it = FOwnCommands.constFind(ARow.Name);
  if (it != FOwnCommands.constEnd())
    it.value()(ARow, AChecked);
  else
    RunMainCommand(ARow, AChecked);
  // A command may change what the others can do.
  NotifyUpdateBar(false);
}

// Sizes count from 1 and grid cells from 0, hence the -1. A size of 3 by 2 selects column 2, row
// 1; a width of 9 in a grid of 5 columns is held to the last one, column 4.
void TfrmPellam::PiesPageSizePopup() {
  // Comes first, so that the picker starts afresh even when the current document gives no size to
  // select.
  frameChartPiesPageSize->Init();
  const QSize size = CommandContext().PiesPageSize;
  // Without a usable size the picker stays as Init left it; going on would give a negative row or
  // column.
  if (size.width() < 1 || size.height() < 1) return;
  frameChartPiesPageSize->grTableSize->Col = std::min(size.width(), frameChartPiesPageSize->ColCount()) - 1;
  frameChartPiesPageSize->grTableSize->Row = std::min(size.height(), frameChartPiesPageSize->RowCount()) - 1;
  frameChartPiesPageSize->grTableSizeSelectCell();
}

void TfrmPellam::PiesPageSizeCloseUp() {
  // The menu also hides when the user clicks elsewhere or gives up. Only a click that was not
  // cancelled counts as a pick; otherwise the size stays as it was.
  if (!frameChartPiesPageSize->Clicked() || frameChartPiesPageSize->Cancelled()) return;
  // Stored before the command runs, because the call below has no argument for a size. The cell at
  // column 2, row 1 gives 3 by 2, the reverse of the step in PiesPageSizePopup.
  ChosenPiesPageSize() =
      QSize(frameChartPiesPageSize->SelectedCol() + 1, frameChartPiesPageSize->SelectedRow() + 1);
  if (const TSCommandRow* row = FindMainCommand(QStringLiteral("mniChartPiesPaging"))) {
    // Calls RunMainCommand directly and not ExecuteCommand: the work installed here under this
    // name only opens the drop-down, so going that way would pop it up again and apply nothing.
    // The bar update that ExecuteCommand would have added is therefore made here.
    RunMainCommand(*row, false);
    NotifyUpdateBar(false);
  }
}

bool TfrmPellam::event(QEvent* AEvent) {
  // The print preview closed asking for its report kind to be printed.
  if (AEvent->type() == PrintPrintoutEventType) {
    // The event carries only the report kind. The file is that of the window current when the
    // event arrives, and with none the event still counts as handled.
    if (TSCustomFormFile* file = CommandFormFile(CurrentCustomForm()))
      PrintPrintout(*file, static_cast<TSPrintPrintoutEvent*>(AEvent)->ReportKind);
    return true;
  }
  return TfrmApplication::event(AEvent);
}

// With no form file the answer is mrCancel, the same as a preview that changed nothing, so callers
// need no separate case.
int TfrmPellam::PreviewCurrentPrintout(TSReportKind AKind) {
  TSCustomFormFile* file = CommandFormFile(CurrentCustomForm());
  if (!file) return TSModalResult::mrCancel;
  const int result = PreviewPrintout(this, *file, AKind);
  if (result == TSModalResult::mrOk)
    if (TSViewFrame* view = CurrentViewFrame()) view->FrameChanged();
  return result;
}

// Takes one snapshot for all rules, so that every command is judged on the same state. Fields that
// are not reached, such as those of the document when no window is open, keep the defaults of
// TSCommandContext.
TSCommandContext TfrmPellam::CommandContext() const {
  TSCommandContext c;
  c.RepositoryHasDatawarehouse = Repository().Datawarehouses.Count() > 0;
  c.HasDatawarehouses = !FDatawarehouses.isEmpty();
  TfrmCustom* window = CurrentCustomForm();
  c.W = window != nullptr;
  c.CanShowFullScreen = window && window->CanShowFullScreen();
  if (TSCustomFormDocument* document = window ? window->CustomFormFile() : nullptr) {
    c.F = true;
    // A document may have no form file. Each permission then counts as granted, since there is
    // nothing to ask, while the favourite flag stays false.
    const TSCustomFormFile* file = document->FormFile();
    for (const TSPermission permission : EnumValues<TSPermission>())
      if (!file || file->HasPermission(permission)) c.Permissions.Include(permission);
    c.FileHasPath = !document->FilePath().isEmpty();
    c.FileModified = document->Modified();
    c.FileFavorite = file && file->Flags.Contains(TSCustomFileFlag::cffFavorite);
    c.QueryWindow = document->Kind() == TSCustomFileKind::cfkQuery;
    c.PackageWindow = document->Kind() == TSCustomFileKind::cfkPackage;
    // Set only when there is a document, so rules that read DW also imply an open one.
    c.DW = CurrentDatawarehouse() != nullptr;
  }
  TSCustomFrame* frame = CurrentCustomFrame();
  if (frame) {
    c.CanDesign = frame->CanDesign();
    // Only a frame with pages has a design page to leave.
    c.DP = CurrentPagedFrame() && frame->PageMode() == TSPageMode::pmDesign;
  }
  // A view frame overrides what was just found: DP is cleared even if the frame reported the
  // design page, so DP and VF are never both set by this method. This block must therefore stay
  // after the one above.
  if (const TSViewFrame* view = CurrentViewFrame()) {
    c.VF = true;
    c.DP = false;
    c.EM = view->EditMode();
    c.CanRefresh = view->CanRefresh();
    c.CanEdit = view->CanEdit();
    c.CanPrint = view->CanPrint();
  }
  c.TracedKinds = TracedDataEngineKinds();
  c.SmartDrillDown = UserPrefs().SheetPrefs.Options.Contains(TSSheetPrefsOption::spoSmartDrillDown);
  c.PlaySounds = UserPrefs().GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoPlaySounds);
  c.RequestLogHasEntries = !RequestLog().IsEmpty();
  // Comes last, when the general fields are already filled. The frame may be null here.
  FillDesignerCommandContext(frame, c);
  return c;
}

void TfrmPellam::UpdateBar() {
  // Before CreateMenus has run there are no actions, and ApplyCommandStates uses the ones it looks
  // up without a null test; this check keeps an early update from reaching it.
  if (FCommands.isEmpty()) return;
  ApplyCommandStates(CommandContext());
}

// Works from the given snapshot alone and asks nothing of the current document, so the result
// depends only on AContext and the command table.
void TfrmPellam::ApplyCommandStates(const TSCommandContext& AContext) {
  for (const TSCommandRow& row : MainCommands()) {
    // A row without a rule keeps the state its action already has and gets no entry in
    // FCommandStates.
    if (!row.Rule) continue;
    const TSCommandState state = MainCommandState(row, AContext);
    QAction* action = FCommands.value(row.Name);
    // Only differences are written, so an update that changes nothing does not make menus and
    // toolbars refresh.
    if (action->isEnabled() != state.Enabled) action->setEnabled(state.Enabled);
    // The check for isCheckable() matters because setChecked has no visible effect on a plain
    // action, whose isChecked() stays false; without it the call would be repeated at each update.
    if (action->isCheckable() && action->isChecked() != state.Checked) action->setChecked(state.Checked);
    SetBarItemVisible(action, state.ShownInMenus, true);
    FCommandStates[row.Name] = state;
  }
}
