// The main window's commands as data: one row per command (name, caption, shortcut, kind
// and the rule of its state), the menus and toolbars they sit in, and the snapshot of the
// current document that the rules read. The command states are a function of the snapshot
// alone, so that UpdateBar reads the document once and the rules can be checked as a table.
// Commands whose work lives in a library above the shell (the query designer, the dialogs)
// are carried out by the handlers those libraries install by command name.
#pragma once

#include <QKeyCombination>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <span>

#include "data/dataengine.h"
#include "foundation/types.h"
#include "formats/formattypes.h"
#include "query/sheet.h"

class TSCustomFrame;

// What the command rules read of the current document part (the abbreviations of the
// rules: F, W, DW, RQ, RS, SF, SH, CV, VF, EM, DP, AX).
struct TSCommandContext {
  // The repository holds a data warehouse; the main window works with some.
  bool RepositoryHasDatawarehouse = false;
  bool HasDatawarehouses = false;

  bool W = false;   // a document window is current
  bool F = false;   // it shows a document file
  bool DW = false;  // the document's data warehouse
  TSPermissions Permissions;  // of F
  bool FileHasPath = false;
  bool FileModified = false;
  bool FileFavorite = false;
  bool QueryWindow = false;
  bool PackageWindow = false;
  bool CanShowFullScreen = false;

  bool VF = false;  // the current page is a view
  bool EM = false;  // the view is in edit mode
  bool DP = false;  // the content frame is on its design page
  bool CanDesign = false;
  bool CanRefresh = false;
  bool CanEdit = false;
  bool CanPrint = false;

  // ---- the query designer's part
  bool RQ = false;  // the request frame holds a request
  bool RS = false;  // the response frame holds a response
  bool SF = false;  // the current response-sheet frame holds a sheet
  bool SH = false;  // the current response sheet exists
  bool CV = false;  // SH and the sheet frame's chart is visible
  bool AX = false;  // the chart has axes (horizontal or vertical)
  bool HistoricalKernel = false;
  bool ExtendedModeEnabled = false;
  bool ExtendedMode = false;
  bool FreeMode = false;
  bool CanCopyFilters = false;
  bool CanPasteFilters = false;
  bool SomeFilterInactive = false;  // among the unprotected ones
  bool SomeFilterActive = false;
  bool HasUnprotectedFilters = false;
  bool CanAddSheet = false;
  bool CanDeleteSheet = false;
  TSSet<TSSheetMode> SheetModes;
  TSSet<TSSheetMode> ChangeableSheetModes;
  bool SheetMarked = false;
  TSProtectionKinds Protections;  // of the current sheet and its chart
  bool HasIntervalPeriod = false;
  bool FindWindowExists = false;
  bool FindWindowShown = false;
  bool FindWindowEnabled = false;
  bool FindHasSearch = false;
  bool ControlPanelExists = false;
  bool ControlPanelShown = false;
  bool ControlPanelEnabled = false;
  bool ResponseCanPrint = false;
  bool HasChart = false;
  bool CanAddTeeChart = false;
  bool CanDeleteTeeChart = false;
  bool SheetMayExport = false;  // the sheet frame's document has peExport
  TSChartKind ChartKind = TSChartKind::ckVertical;
  TSSheetFormatOptions SheetFormat;
  TSChartFormatOptions ChartFormat;
  TSChartLayoutOptions ChartLayout;
  bool GuideObject = false;
  // The current chart layout's pies page (columns, rows); empty without one.
  QSize PiesPageSize;

  // ---- program-wide
  TSDataEngineKinds TracedKinds;
  bool SmartDrillDown = false;
  bool PlaySounds = false;
  bool RequestLogHasEntries = false;
};

struct TSCommandState {
  bool Enabled = true;
  bool Checked = false;
  bool ShownInMenus = true;
  bool operator==(const TSCommandState&) const = default;
};

TS_ENUM(TSCommandStyle, csButton, csCheck, csDropDown, csMenu)

// One command: ATag is the enumeration value of the buttons built from enumerations.
using TSCommandRule = void (*)(const TSCommandContext& C, int ATag, TSCommandState& S);
struct TSCommandRow {
  QString Name;
  QString Caption;
  QKeyCombination Shortcut;
  TSCommandStyle Style = TSCommandStyle::csButton;
  int Tag = 0;
  // A radio group (0 for none): checking one unchecks the others.
  int Group = 0;
  // nullptr: the window keeps the state itself.
  TSCommandRule Rule = nullptr;
  // The hint when it is not the caption without "&" and a trailing "...".
  QString Hint;
};

// Every command, in the order UpdateBar applies the rules.
std::span<const TSCommandRow> MainCommands();
const TSCommandRow* FindMainCommand(const QString& AName);
QString MainCommandHint(const TSCommandRow& ARow);
TSCommandState MainCommandState(const TSCommandRow& ARow, const TSCommandContext& AContext);

// A menu or a toolbar: its object name, caption, items ("/" a separator, a menu's name a
// sub-menu); toolbars are shown by default or not, and float when asked.
struct TSCommandBar {
  QString Name;
  QString Caption;
  QStringList Items;
  bool Visible = true;
  bool Floating = false;
};
std::span<const TSCommandBar> MainMenus();     // the menu bar's menus first, then sub-menus
std::span<const TSCommandBar> MainToolBars();
// The names of the top-level menus of the menu bar, in order.
QStringList MainMenuBarItems();

// The work of a command that a library above the shell does, by command name; the
// action gets the command's row (its Tag) and its checked state after the click. nullptr
// removes it. A command without work shows 9950 with its caption.
using TSMainCommandHandler = std::function<void(const TSCommandRow& ARow, bool AChecked)>;
void SetMainCommandHandler(const QString& AName, TSMainCommandHandler AHandler);
const TSMainCommandHandler* MainCommandHandler(const QString& AName);
// Runs the command's work: the handler installed under its name, else message 9950; the
// request log's item (mniTLDriverLog) has none and does nothing.
void RunMainCommand(const TSCommandRow& ARow, bool AChecked);

// The pies page size picked in the drop-down of mniChartPiesPaging (columns, rows), which
// that command's handler applies.
QSize& ChosenPiesPageSize();

// The query designer fills its part of the snapshot from the current content frame.
using TSCommandContextFiller = std::function<void(TSCustomFrame* AFrame, TSCommandContext& AContext)>;
void SetCommandContextFiller(TSCommandContextFiller AFiller);
void FillDesignerCommandContext(TSCustomFrame* AFrame, TSCommandContext& AContext);
