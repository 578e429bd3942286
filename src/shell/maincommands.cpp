// The main window's command table, its menus and toolbars, and the command handlers.
#include "shell/maincommands.h"

#include <QHash>

#include <vector>

#include "foundation/enumeration.h"
#include "foundation/messages.h"
#include "shell/formlaunchers.h"

namespace maincmd {
namespace {

using C = const TSCommandContext&;
using S = TSCommandState&;

bool Perm(C c, TSPermission APermission) { return c.F && c.Permissions.Contains(APermission); }
// Unlike Perm, this has no guard: it answers from Protections alone, and the rules combine it with
// their own tests, such as c.SH or c.CV.
bool Prot(C c, TSProtectionKind AKind) { return c.Protections.Contains(AKind); }

// Leaves the state as TSCommandState starts it, for commands that do not depend on the context.
void Always(C, int, S) {}
void OnWindow(C c, int, S s) { s.Enabled = c.W; }
void OnFile(C c, int, S s) { s.Enabled = c.F; }
void OnRequest(C c, int, S s) { s.Enabled = c.RQ; }
void OnResponse(C c, int, S s) { s.Enabled = c.RS; }
// Shared by the properties, preview and print commands of the printout, which so go on and off
// together.
void OnPrintout(C c, int, S s) { s.Enabled = c.VF && c.CanPrint && Perm(c, TSPermission::pePrint); }
void OnExport(C c, int, S s) { s.Enabled = c.RS && Perm(c, TSPermission::peExport) && c.DW; }
// The chart's counterpart of OnPrintout for its three print commands: it asks for the same
// permission, but for a chart and a printable response instead of CanPrint.
void OnChartReport(C c, int, S s) {
  s.Enabled = c.SH && c.ResponseCanPrint && c.HasChart && Perm(c, TSPermission::pePrint);
}
void OnChartCopy(C c, int, S s) { s.Enabled = c.CV && c.SheetMayExport; }
// ATag is the ordinal that EnumRow stored, cast back to the option. The mark does not depend on
// Enabled, so an option in ChartLayout shows as checked even while it cannot be changed.
void OnChartOption(C c, int ATag, S s) {
  s.Enabled = c.CV;
  s.Checked = c.ChartLayout.Contains(static_cast<TSChartLayoutOption>(ATag));
}
// OnChartOption goes first, for the mark; its Enabled is then replaced by the narrower test. In
// the other order c.CV alone would win and the command would be enabled without c.AX.
void OnChartAxisOption(C c, int ATag, S s) {
  OnChartOption(c, ATag, s);
  s.Enabled = c.CV && c.AX;
}
// Used by the chart kind and chart format buttons and by mniChartFormat, so a protected format
// closes the buttons and the dialog's command alike.
bool ChartFormatEditable(C c) { return c.EM && c.CV && !Prot(c, TSProtectionKind::prkChartFormat); }
// The same for the sheet: the format buttons and mniSheetFormat share this one test.
bool SheetFormatEditable(C c) { return c.SH && c.EM && !Prot(c, TSProtectionKind::prkResponseSheetFormat); }
// Two sets answer here: ChangeableSheetModes says whether the mode may be switched, SheetModes
// whether it is on. A mode that is on but not changeable is checked and disabled.
void OnSheetMode(C c, int ATag, S s) {
  const auto mode = static_cast<TSSheetMode>(ATag);
  s.Enabled = c.SH && c.ChangeableSheetModes.Contains(mode);
  s.Checked = c.SheetModes.Contains(mode);
}
// Here the mark does go through Enabled: without c.F and c.DW a traced kind shows no check.
void OnTrace(C c, int ATag, S s) {
  s.Enabled = c.F && c.DW;
  s.Checked = s.Enabled && c.TracedKinds.Contains(static_cast<TSDataEngineKind>(ATag));
}
void OnWindowArrange(C c, int, S s) { s.Enabled = c.W; }

using K = QKeyCombination;
constexpr auto Button = TSCommandStyle::csButton;
constexpr auto Check = TSCommandStyle::csCheck;
constexpr auto DropDown = TSCommandStyle::csDropDown;
constexpr auto Menu = TSCommandStyle::csMenu;
// Group numbers tie together rows that are alternatives: design and view page, browse and edit
// mode, vertical and horizontal axes. The default 0 of Row and EnumRow means no group.
constexpr int PageGroup = 1;
constexpr int EditGroup = 2;
constexpr int AxesGroup = 3;

// A button built from an enumeration: "mni" + the prefix + the value name less its first
// letters.
template <typename E>
TSCommandRow EnumRow(const char* APrefix, E AValue, int ADrop, const char* ACaption, TSCommandStyle AStyle,
                     TSCommandRule ARule, int AGroup = 0) {
  TSCommandRow row;
  // With the prefix "Sheet", the value sfoShowTitle and ADrop 3, "sfo" is cut and the name is
  // "mniSheetShowTitle". The bars refer to the command by this text, so renaming an enumeration
  // value also means changing the lists in Menus and ToolBars.
  row.Name = QStringLiteral("mni") + QLatin1String(APrefix) + EnumName(AValue).mid(ADrop);
  row.Caption = QString::fromUtf8(ACaption);
  row.Style = AStyle;
  // The ordinal comes back to the rule as ATag, which lets one rule serve all the buttons of an
  // enumeration.
  row.Tag = Ord(AValue);
  row.Group = AGroup;
  row.Rule = ARule;
  return row;
}

// Leaves Tag at its default, so the rules given to named rows take no notice of ATag. The texts
// are read as UTF-8 because captions hold accented letters, as in "Modalità"; read as Latin-1, "à"
// would turn into two characters.
TSCommandRow Row(const char* AName, const char* ACaption, K AShortcut, TSCommandStyle AStyle, TSCommandRule ARule,
                 int AGroup = 0, const char* AHint = nullptr) {
  TSCommandRow row;
  row.Name = QLatin1String(AName);
  row.Caption = QString::fromUtf8(ACaption);
  row.Shortcut = AShortcut;
  row.Style = AStyle;
  row.Group = AGroup;
  row.Rule = ARule;
  if (AHint) row.Hint = QString::fromUtf8(AHint);
  return row;
}

// Makes the whole table, called once by Commands. A row holds what a command is called, how it
// looks and the rule that works out its state; what it does comes from the handler registered
// under its name. The names must match the lists in Menus and ToolBars letter for letter, since
// nothing at compile time ties them together.
std::vector<TSCommandRow> MakeMainCommands() {
  const K none;
  using P = TSPermission;
  using PK = TSProtectionKind;
  std::vector<TSCommandRow> rows;
  // Enumeration buttons first: UpdateBar walks their lists before the named commands.
  using SFO = TSSheetFormatOption;
  // A protected format still shows its marks while the buttons are disabled; without c.SH there
  // are no marks, whatever SheetFormat holds.
  const auto sheetFormat = [](C c, int ATag, S s) {
    s.Enabled = SheetFormatEditable(c);
    s.Checked = c.SH && c.SheetFormat.Contains(static_cast<SFO>(ATag));
  };
  for (const auto& [option, caption] : std::initializer_list<std::pair<SFO, const char*>>{
           {SFO::sfoShowSectionHeaders, "Intestazioni sezioni"}, {SFO::sfoShowSliceHeaders, "Intestazioni bande"},
           {SFO::sfoShowColumnHeaders, "Intestazioni colonne"}, {SFO::sfoShowLevelHeaders, "Intestazioni livelli"},
           {SFO::sfoShowLevelLabels, "Etichette livelli"}, {SFO::sfoShowTitle, "Titolo"},
           {SFO::sfoShowTotals, "Totali"}, {SFO::sfoShowPivotTotals, "Totali pivot"},
           {SFO::sfoShowRowNumbers, "Numero di riga"}})
    rows.push_back(EnumRow("Sheet", option, 3, caption, Check, sheetFormat));
  for (const auto& [mode, caption] : std::initializer_list<std::pair<TSSheetMode, const char*>>{
           {TSSheetMode::smMark, "Modalità &evidenziazione"}, {TSSheetMode::smShelf, "Modalità &virtuale"},
           {TSSheetMode::smAlarm, "Modalità a&llarmi"}}) {
    TSCommandRow row = EnumRow("", mode, 2, caption, Check, OnSheetMode);
    // The prefix is empty, so smMark first gives "mniMark"; the suffix makes it "mniMarkMode", the
    // name that the menu and the sheet toolbar list.
    row.Name += QStringLiteral("Mode");
    rows.push_back(row);
  }
  // ChartKind is a single value, not a set, so the comparison of ordinals marks at most one of the
  // three kinds.
  const auto chartKind = [](C c, int ATag, S s) {
    s.Enabled = ChartFormatEditable(c);
    s.Checked = c.CV && Ord(c.ChartKind) == ATag;
  };
  rows.push_back(EnumRow("Chart", TSChartKind::ckVertical, 2, "Assi verticali", Check, chartKind, AxesGroup));
  rows.push_back(EnumRow("Chart", TSChartKind::ckHorizontal, 2, "Assi orizzontali", Check, chartKind, AxesGroup));
  rows.push_back(EnumRow("Chart", TSChartKind::ckPies, 2, "Torte", Check, chartKind));
  using CLO = TSChartLayoutOption;
  rows.push_back(EnumRow("Chart", CLO::cloHideSheet, 3, "Nascondi &griglia", Check, OnChartOption));
  // The uniform scale and the uniform item size need c.AX as well; hiding the sheet and the
  // uniform chart size are content with c.CV.
  rows.push_back(EnumRow("Chart", CLO::cloUniformAxisScale, 3, "&Scala uniforme", Check, OnChartAxisOption));
  rows.push_back(EnumRow("Chart", CLO::cloUniformItemSize, 3, "&Dimensione item uniforme", Check, OnChartAxisOption));
  rows.push_back(EnumRow("Chart", CLO::cloUniformChartRect, 3, "Dimensione grafici &uniforme", Check, OnChartOption));
  using CFO = TSChartFormatOption;
  // Works as sheetFormat does, on the chart's own options and protection.
  const auto chartFormat = [](C c, int ATag, S s) {
    s.Enabled = ChartFormatEditable(c);
    s.Checked = c.CV && c.ChartFormat.Contains(static_cast<CFO>(ATag));
  };
  for (const auto& [option, caption] : std::initializer_list<std::pair<CFO, const char*>>{
           {CFO::cfoShow3D, "Visualizza 3D"}, {CFO::cfoShowTitle, "Titolo alto"},
           {CFO::cfoShowSubTitle, "Sottotitolo alto"}, {CFO::cfoShowFooter, "Titolo basso"},
           {CFO::cfoShowSubFooter, "Sottotitolo basso"}})
    rows.push_back(EnumRow("Chart", option, 3, caption, Check, chartFormat));
  // The shelf kind carries the same caption as the virtual mode command above; the names
  // mniTraceShelf and mniShelfMode keep the two apart.
  for (const auto& [kind, caption] : std::initializer_list<std::pair<TSDataEngineKind, const char*>>{
           {TSDataEngineKind::dekShot, "&Query"}, {TSDataEngineKind::dekLookup, "&Decodifica"},
           {TSDataEngineKind::dekScan, "&Cerca nei dati"}, {TSDataEngineKind::dekShelf, "Modalità &virtuale"}})
    rows.push_back(EnumRow("Trace", kind, 3, caption, Check, OnTrace));

  // The list's elements are const and last as long as the variable itself, so the insert below
  // copies them into the table.
  const std::initializer_list<TSCommandRow> named = {
      Row("mniProtection", "Prote&zione...", none, Button,
          [](C c, int, S s) { s.Enabled = Perm(c, P::peProtect); }),
      Row("mniDesignPage", "&Imposta", K(Qt::Key_F11), Check,
          [](C c, int, S s) {
            // The two page commands look at each other's side: design is enabled from c.VF and
            // checked from c.DP, view is enabled from c.DP and checked from c.VF.
            s.Enabled = c.VF && c.CanDesign;
            s.Checked = c.DP;
          },
          PageGroup),
      Row("mniViewPage", "Eseg&ui", K(Qt::Key_F12), Check,
          [](C c, int, S s) {
            s.Enabled = c.DP;
            s.Checked = c.VF;
          },
          PageGroup),
      Row("mniBrowseMode", "&Visualizza", K(Qt::Key_F7), Check,
          [](C c, int, S s) {
            // The checked one of the browse and edit pair is the disabled one. With c.VF and c.EM
            // both true, browse is enabled and unchecked, while edit is checked and disabled; with
            // c.EM false it is the other way round, as far as the edit tests allow.
            s.Enabled = c.EM;
            s.Checked = c.VF && !c.EM;
          },
          EditGroup),
      Row("mniEditMode", "Modi&fica", K(Qt::Key_F8), Check,
          [](C c, int, S s) {
            // Entering edit mode needs CanEdit and c.DW; leaving it through mniBrowseMode needs
            // c.EM alone, so losing either right meanwhile does not lock the user in.
            s.Enabled = c.VF && !c.EM && c.CanEdit && c.DW;
            s.Checked = c.EM;
          },
          EditGroup),
      Row("mniRefreshViewFrame", "A&ggiorna", K(Qt::Key_F5), Button,
          [](C c, int, S s) { s.Enabled = c.VF && c.CanRefresh; }),
      Row("mniRequest", "&Query", none, Menu, OnRequest),
      Row("mniScenery", "&Scenario...", none, Button, OnRequest),
      Row("mniHook", "Parametri &barra del tempo...", none, Button,
          [](C c, int, S s) { s.Enabled = c.RQ && c.HistoricalKernel; }),
      Row("mniShowGuide", "Guida &dizionario...", none, Button, [](C c, int, S s) { s.Enabled = c.GuideObject; }),
      Row("mniExtendedMode", "Modalità &estesa", none, Check,
          [](C c, int, S s) {
            // The mark does not look at ExtendedModeEnabled: a mode in force stays visible as
            // checked even when it may not be switched.
            s.Enabled = c.RQ && c.ExtendedModeEnabled;
            s.Checked = c.RQ && c.ExtendedMode;
          }),
      Row("mniFreeMode", "Modalità di aggregazione &libera", none, Check,
          [](C c, int, S s) {
            s.Enabled = c.RQ;
            s.Checked = c.RQ && c.FreeMode;
          }),
      Row("mniTrace", "&Analizza SQL", none, Menu, [](C c, int, S s) { s.Enabled = c.F && c.DW; }),
      Row("mniFilters", "&Filtri", none, Menu, OnRequest),
      Row("mniFiltersCopy", "&Copia", none, Button, [](C c, int, S s) { s.Enabled = c.RQ && c.CanCopyFilters; },
          0, "Copia filtri"),
      Row("mniFiltersPaste", "&Incolla", none, Button, [](C c, int, S s) { s.Enabled = c.RQ && c.CanPasteFilters; },
          0, "Incolla filtri"),
      Row("mniFiltersActivate", "&Attiva", none, Button,
          [](C c, int, S s) { s.Enabled = c.RQ && c.SomeFilterInactive; }),
      Row("mniFiltersDeactivate", "&Disattiva", none, Button,
          [](C c, int, S s) { s.Enabled = c.RQ && c.SomeFilterActive; }),
      Row("mniFiltersDelete", "&Elimina", none, Button,
          [](C c, int, S s) { s.Enabled = c.RQ && c.HasUnprotectedFilters; }, 0, "Elimina filtri"),
      Row("mniResponse", "F&oglio", none, Menu, OnResponse),
      Row("mniSheetNew", "&Nuovo", none, Button, [](C c, int, S s) { s.Enabled = c.RS && c.CanAddSheet; }),
      Row("mniSheetDelete", "El&imina", none, Button, [](C c, int, S s) { s.Enabled = c.RS && c.CanDeleteSheet; }),
      Row("mniSmartDrillDown", "Navi&gazione avanzata", none, Check,
          [](C c, int, S s) {
            s.Enabled = c.RS;
            s.Checked = c.RS && c.SmartDrillDown;
          }),
      Row("mniMarkClear", "&Cancella evidenziazione", none, Button,
          [](C c, int, S s) {
            // The marking mode has to be changeable and something has to be marked, but the mode
            // itself need not be on.
            s.Enabled = c.SH && c.ChangeableSheetModes.Contains(TSSheetMode::smMark) && c.SheetMarked;
          }),
      Row("mniIntervalKinds", "Raggr&uppamenti temporali...", none, Button,
          [](C c, int, S s) {
            // Enabled and ShownInMenus answer separate questions. On a sheet whose columns are
            // protected the command is disabled yet still shown; without c.SH it is not shown
            // either.
            s.Enabled = c.SH && !Prot(c, PK::prkResponseSheetColumns) && c.HasIntervalPeriod;
            s.ShownInMenus = c.SH;
          }),
      Row("mniCustomValues", "Ca&mpi calcolati...", none, Button,
          [](C c, int, S s) {
            s.Enabled = c.SH && !Prot(c, PK::prkResponseSheetCustomValues);
            s.ShownInMenus = c.SH;
          }),
      Row("mniSheetLook", "&Aspetto...", none, Button,
          [](C c, int, S s) {
            // The look and format commands are shown in edit mode only. A protection then disables
            // them but does not take them out of the menu.
            s.Enabled = c.SH && c.EM && !Prot(c, PK::prkResponseSheetLook);
            s.ShownInMenus = c.SH && c.EM;
          }),
      Row("mniSheetFormat", "&Formato...", none, Button,
          [](C c, int, S s) {
            s.Enabled = SheetFormatEditable(c);
            s.ShownInMenus = c.SH && c.EM;
          }),
      Row("mniSheetFind", "&Trova", K(Qt::CTRL | Qt::Key_T), Check,
          [](C c, int, S s) {
            // Without a find window both answers are false, whatever the two other flags hold. The
            // control panel's command below follows the same pattern.
            s.Enabled = c.FindWindowExists && c.FindWindowEnabled;
            s.Checked = c.FindWindowExists && c.FindWindowShown;
          }),
      Row("mniSheetFindAgain", "&Ripeti trova", K(Qt::Key_F3), Button,
          [](C c, int, S s) { s.Enabled = c.SH && c.FindHasSearch; }),
      Row("mniControlPanel", "&Pannello comandi", K(Qt::Key_F9), Check,
          [](C c, int, S s) {
            s.Enabled = c.ControlPanelExists && c.ControlPanelEnabled;
            s.Checked = c.ControlPanelExists && c.ControlPanelShown;
          }),
      Row("mniChart", "&Grafico", none, Menu, [](C c, int, S s) { s.Enabled = c.SF && c.DW; }),
      Row("mniChartNew", "&Crea", none, Button,
          [](C c, int, S s) { s.Enabled = c.SF && c.DW && c.CanAddTeeChart && !c.HasChart; }),
      Row("mniChartDelete", "&Elimina", none, Button,
          [](C c, int, S s) { s.Enabled = c.SF && c.CanDeleteTeeChart; }),
      Row("mniChartPaging", "Disposi&zione item...", none, Button, [](C c, int, S s) { s.Enabled = c.CV && c.AX; }),
      Row("mniChartPiesPaging", "Disposizione &torte", none, DropDown,
          [](C c, int, S s) { s.Enabled = c.CV && !c.AX; }),
      Row("mniChartReportProperties", "&Imposta stampa...", none, Button, OnChartReport),
      Row("mniChartReportPreview", "Antep&rima di stampa...", none, Button, OnChartReport),
      Row("mniChartReportPrint", "Sta&mpa...", none, Button, OnChartReport),
      Row("mniChartCopyToClipboard", "Copia su appunti...", none, Menu, OnChartCopy),
      Row("mniChartCopyAsBitmap", "Come bitmap", none, Button, OnChartCopy),
      Row("mniChartCopyAsMetafile", "Come metafile", none, Button, OnChartCopy),
      Row("mniChartLook", "&Aspetto...", none, Button,
          [](C c, int, S s) {
            // As for the sheet's look: c.EM and c.CV decide whether the item is shown, and the
            // protection decides just whether it is enabled.
            s.Enabled = c.EM && c.CV && !Prot(c, PK::prkChartLook);
            s.ShownInMenus = c.EM && c.CV;
          }),
      Row("mniChartFormat", "&Formato...", none, Button,
          [](C c, int, S s) {
            s.Enabled = ChartFormatEditable(c);
            s.ShownInMenus = c.EM && c.CV;
          }),
      Row("mniPrintoutProperties", "I&mposta stampa...", none, Button, OnPrintout),
      Row("mniPrintoutPreview", "Antep&rima di stampa...", none, Button, OnPrintout),
      Row("mniPrintoutPrint", "&Stampa...", K(Qt::SHIFT | Qt::CTRL | Qt::Key_F12), Button, OnPrintout),
      Row("mniExport", "&Esporta...", none, Button, OnExport),
      Row("mniToExcel", "Invia ad E&xcel...", none, Button, OnExport),
      Row("mniConnections", "&Connessioni...", none, Button, Always),
      // File and window items.
      Row("mniExplorer", "&Esplora...", K(Qt::CTRL | Qt::Key_E), Button,
          [](C c, int, S s) { s.Enabled = c.RepositoryHasDatawarehouse; }),
      Row("mniFavorites", "&Preferiti...", K(Qt::CTRL | Qt::Key_P), Button, Always),
      Row("mniFileOpen", "&Apri...", K(Qt::CTRL | Qt::Key_F12), Button, Always),
      Row("mniFileClose", "Chiu&di", K(Qt::CTRL | Qt::Key_W), Button, OnWindow),
      Row("mniFileCloseAll", "C&hiudi tutto", none, Button, OnWindow),
      Row("mniFileSave", "Sa&lva", K(Qt::SHIFT | Qt::Key_F12), Button,
          [](C c, int, S s) { s.Enabled = Perm(c, P::peSave) && (!c.FileHasPath || c.FileModified); }),
      Row("mniFileSaveAs", "Salva con &nome...", none, Button, [](C c, int, S s) { s.Enabled = Perm(c, P::peSave); }),
      Row("mniFileSaveWorkArea", "Salva area di lavoro...", none, Button, OnFile),
      Row("mniCloneCustomForm", "Duplica", none, Button, OnWindow),
      Row("mniFileProperties", "Pr&oprietà...", none, Button, OnFile),
      // The window fills and enables its two lists itself.
      Row("mniRecentFileList", "Elenco file utilizzati di recente", none, Menu, nullptr),
      Row("mniExit", "Es&ci", none, Button, Always),
      Row("mniFavoritesAdd", "Aggiungi ai Preferi&ti", none, Button,
          [](C c, int, S s) {
            // A file that already has a path may be added without the save permission; one without
            // a path needs it. A file already among the favorites does not qualify.
            s.Enabled = c.F && (Perm(c, P::peSave) || c.FileHasPath) && !c.FileFavorite;
          }),
      Row("mniPackageNew", "Crea pac&kage...", none, Button,
          [](C c, int, S s) { s.Enabled = c.RS && c.QueryWindow && Perm(c, P::peExport); }),
      Row("mniReversePackage", "Deriva &query", none, Button,
          [](C c, int, S s) {
            // Outside a package window the item is not shown; inside one it is shown, but disabled
            // while there are no data warehouses.
            s.Enabled = c.PackageWindow && c.HasDatawarehouses;
            s.ShownInMenus = c.PackageWindow;
          }),
      Row("mniPreferences", "&Preferenze...", none, Button, Always),
      Row("mniTLDriverLog", "Log comandi T&LDriver...", none, Button,
          [](C c, int, S s) { s.ShownInMenus = c.RequestLogHasEntries; }),
      Row("mniCustomizeToolbars", "&Barre degli strumenti...", none, Button, Always),
      Row("mniWindowMaximized", "&Massimizzate", K(Qt::CTRL | Qt::Key_M), Button, OnWindowArrange),
      Row("mniWindowTileHorizontal", "In &orizzontale", K(Qt::CTRL | Qt::Key_H), Button, OnWindowArrange),
      Row("mniWindowTileVertical", "In &verticale", K(Qt::CTRL | Qt::Key_V), Button, OnWindowArrange),
      Row("mniWindowCascade", "&Sovrapposte", none, Button, OnWindowArrange),
      Row("mniFullScreen", "A tutto &schermo", none, Button,
          [](C c, int, S s) { s.Enabled = c.W && c.CanShowFullScreen; }),
      Row("mniPlaySounds", "&Effetti sonori", none, Check, [](C c, int, S s) { s.Checked = c.PlaySounds; }),
      Row("mniChartEditor", "Proprietà...", none, Button, [](C, int, S s) { s.ShownInMenus = false; }),
      Row("mniCustomForms", "Elenco finestre", none, Menu, nullptr),
      Row("mniHelpIndex", "&Guida in linea...", K(Qt::Key_F1), Button, Always),
      Row("mniAbout", "&Informazioni...", none, Button, Always),
  };
  // The named rows go behind the enumeration buttons, which keeps the order that UpdateBar relies
  // on.
  rows.insert(rows.end(), named.begin(), named.end());
  return rows;
}

// Built at the first call and not changed afterwards, so the spans and row pointers handed out
// below stay valid for the rest of the program.
const std::vector<TSCommandRow>& Commands() {
  static const std::vector<TSCommandRow> rows = MakeMainCommands();
  return rows;
}

// Splits at single spaces, and the "/" between groups becomes an entry of its own: "mniExplorer
// mniFavorites / mniFileOpen" gives four entries. Where a list runs over several literals, one
// must end with a space or the names on both sides of the break merge into one unknown name.
QStringList Items(const char* AList) { return QString::fromLatin1(AList).split(QLatin1Char(' ')); }

// Holds the menus of the bar and their submenus in one flat list. A submenu is an entry of its
// parent's list that has a bar of the same name here: mniRequest lists mniFilters, and the
// mniFilters bar lists the filter commands. mniFile, mniTools, mniWindow, mniHelp and
// mniWindowTile have no row in the command table, so FindMainCommand answers nullptr for them and
// their captions stand here.
const std::vector<TSCommandBar>& Menus() {
  static const std::vector<TSCommandBar> menus = {
      {QStringLiteral("mniFile"), QStringLiteral("&File"),
       Items("mniExplorer mniFavorites / mniFileOpen mniFileClose mniFileCloseAll / mniFileSave mniFileSaveAs "
             "mniFileSaveWorkArea / mniDesignPage mniViewPage mniRefreshViewFrame / mniBrowseMode mniEditMode / "
             "mniPrintoutProperties mniPrintoutPreview mniPrintoutPrint / mniCloneCustomForm / mniFileProperties "
             "mniProtection mniFavoritesAdd / mniRecentFileList / mniExit")},
      {QStringLiteral("mniRequest"), QStringLiteral("&Query"),
       Items("mniScenery mniHook / mniExtendedMode mniFreeMode / mniFilters")},
      {QStringLiteral("mniResponse"), QStringLiteral("F&oglio"),
       Items("mniSheetNew mniSheetDelete / mniSmartDrillDown / mniMarkMode mniMarkClear / mniShelfMode "
             "mniAlarmMode / mniIntervalKinds mniCustomValues / mniSheetFind mniSheetFindAgain / mniControlPanel / "
             "mniSheetLook mniSheetFormat")},
      {QStringLiteral("mniChart"), QStringLiteral("&Grafico"),
       Items("mniChartNew mniChartDelete / mniChartHideSheet mniChartUniformAxisScale mniChartUniformItemSize "
             "mniChartUniformChartRect / mniChartPaging mniChartPiesPaging / mniChartReportProperties "
             "mniChartReportPreview mniChartReportPrint / mniChartCopyToClipboard / mniChartLook mniChartFormat / "
             "mniChartEditor")},
      {QStringLiteral("mniTools"), QStringLiteral("&Strumenti"),
       Items("mniPackageNew mniExport mniToExcel / mniReversePackage / mniPreferences mniConnections / mniTrace "
             "mniTLDriverLog / mniCustomizeToolbars")},
      {QStringLiteral("mniWindow"), QStringLiteral("Fi&nestra"),
       Items("mniWindowTile / mniFullScreen mniPlaySounds / mniCustomForms")},
      {QStringLiteral("mniHelp"), QStringLiteral("&?"), Items("mniHelpIndex mniShowGuide / mniAbout")},
      {QStringLiteral("mniFilters"), QStringLiteral("&Filtri"),
       Items("mniFiltersCopy mniFiltersPaste / mniFiltersActivate mniFiltersDeactivate / mniFiltersDelete")},
      {QStringLiteral("mniChartCopyToClipboard"), QStringLiteral("Copia su appunti..."),
       Items("mniChartCopyAsBitmap mniChartCopyAsMetafile")},
      {QStringLiteral("mniTrace"), QStringLiteral("&Analizza SQL"),
       Items("mniTraceShot mniTraceLookup mniTraceScan mniTraceShelf")},
      {QStringLiteral("mniWindowTile"), QStringLiteral("&Disponi"),
       Items("mniWindowMaximized mniWindowTileHorizontal mniWindowTileVertical mniWindowCascade")},
      {QStringLiteral("mniRecentFileList"), QStringLiteral("Elenco file utilizzati di recente"), {}},
      {QStringLiteral("mniCustomForms"), QStringLiteral("Elenco finestre"), {}},
  };
  return menus;
}

// The toolbars name the same rows as the menus, so a command on both has one rule and one handler.
// The sheet format, chart kind and chart format buttons are on toolbars and in none of the menus;
// of the trace commands, only mniTraceShot has a button.
const std::vector<TSCommandBar>& ToolBars() {
  static const std::vector<TSCommandBar> bars = {
      {QStringLiteral("barStandard"), QStringLiteral("Standard"),
       Items("mniExplorer mniFavorites mniFileOpen mniFileSave mniDesignPage mniViewPage mniBrowseMode "
             "mniEditMode mniRefreshViewFrame mniPrintoutProperties mniPrintoutPreview mniPrintoutPrint "
             "mniFileProperties mniProtection mniFavoritesAdd mniShowGuide mniHelpIndex")},
      {QStringLiteral("barQuery"), QStringLiteral("Query"),
       Items("mniScenery mniHook mniExtendedMode mniFreeMode mniFiltersDelete mniFiltersCopy mniFiltersPaste")},
      {QStringLiteral("barSheet"), QStringLiteral("Foglio"),
       Items("mniSheetNew mniSheetDelete mniSmartDrillDown mniMarkMode mniMarkClear mniShelfMode mniAlarmMode "
             "mniIntervalKinds mniCustomValues mniSheetFind mniSheetFindAgain mniControlPanel")},
      {QStringLiteral("barChart"), QStringLiteral("Grafico"),
       Items("mniChartNew mniChartDelete mniChartHideSheet mniChartUniformAxisScale mniChartUniformItemSize "
             "mniChartUniformChartRect mniChartPaging mniChartPiesPaging mniChartReportProperties "
             "mniChartReportPreview mniChartReportPrint"),
       false, true},
      {QStringLiteral("barSheetFormat"), QStringLiteral("Formato foglio"),
       Items("mniSheetShowSectionHeaders mniSheetShowSliceHeaders mniSheetShowColumnHeaders "
             "mniSheetShowLevelHeaders mniSheetShowLevelLabels mniSheetShowTitle mniSheetShowTotals "
             "mniSheetShowPivotTotals mniSheetShowRowNumbers"),
       false},
      {QStringLiteral("barChartFormat"), QStringLiteral("Formato grafico"),
       Items("mniChartVertical mniChartHorizontal mniChartPies mniChartShow3D mniChartShowTitle "
             "mniChartShowSubTitle mniChartShowFooter mniChartShowSubFooter"),
       false},
      {QStringLiteral("barTools"), QStringLiteral("Strumenti"),
       Items("mniPackageNew mniExport mniToExcel mniPreferences mniConnections mniTraceShot")},
      {QStringLiteral("barWindow"), QStringLiteral("Finestra"),
       Items("mniWindowMaximized mniWindowTileHorizontal mniWindowTileVertical mniWindowCascade mniFullScreen "
             "mniPlaySounds")},
  };
  return bars;
}

// One table for both sides: SetMainCommandHandler writes it and MainCommandHandler reads it, by
// command name.
QHash<QString, TSMainCommandHandler>& Handlers() {
  static QHash<QString, TSMainCommandHandler> handlers;
  return handlers;
}

// Empty until SetCommandContextFiller is called, which FillDesignerCommandContext checks for.
TSCommandContextFiller& ContextFiller() {
  static TSCommandContextFiller filler;
  return filler;
}

}  // namespace
}  // namespace maincmd

std::span<const TSCommandRow> MainCommands() { return maincmd::Commands(); }

// Goes through the table in order and compares names exactly, case included. Entries of the bar
// lists that are not commands, such as "/", give nullptr, so callers must test the answer.
const TSCommandRow* FindMainCommand(const QString& AName) {
  for (const TSCommandRow& row : maincmd::Commands())
    if (row.Name == AName) return &row;
  return nullptr;
}

// A hint given in the table wins: mniFiltersCopy shows "Copia filtri", as its caption "Copia" does
// not say what is copied. Otherwise the caption is cleaned of accelerator marks and closing dots:
// "Prote&zione..." becomes "Protezione".
QString MainCommandHint(const TSCommandRow& ARow) {
  if (!ARow.Hint.isEmpty()) return ARow.Hint;
  QString hint = ARow.Caption;
  hint.remove(QLatin1Char('&'));
  if (hint.endsWith(QLatin1String("..."))) hint.chop(3);
  return hint;
}

// Starts from a fresh state each time, so a rule sets just what departs from the defaults, as that
// of mniTLDriverLog sets ShownInMenus alone. The two list menus without a rule keep the defaults.
TSCommandState MainCommandState(const TSCommandRow& ARow, const TSCommandContext& AContext) {
  TSCommandState state;
  if (ARow.Rule) ARow.Rule(AContext, ARow.Tag, state);
  return state;
}

std::span<const TSCommandBar> MainMenus() { return maincmd::Menus(); }
std::span<const TSCommandBar> MainToolBars() { return maincmd::ToolBars(); }

// The names in the order they are listed from left to right. Each has a bar in MainMenus; the
// other bars there are submenus, reached through an entry of their parent.
QStringList MainMenuBarItems() {
  return {QStringLiteral("mniFile"),  QStringLiteral("mniRequest"), QStringLiteral("mniResponse"),
          QStringLiteral("mniChart"), QStringLiteral("mniTools"),   QStringLiteral("mniWindow"),
          QStringLiteral("mniHelp")};
}

// An empty handler removes the entry instead of being stored, so a handler that is found can be
// called and RunMainCommand falls back to its message for the rest. A second call for the same
// name replaces the first handler.
void SetMainCommandHandler(const QString& AName, TSMainCommandHandler AHandler) {
  if (AHandler)
    maincmd::Handlers().insert(AName, std::move(AHandler));
  else
    maincmd::Handlers().remove(AName);
}

// The pointer leads into the hash and holds until the table next changes; whoever runs the handler
// should copy it first, as RunMainCommand does.
const TSMainCommandHandler* MainCommandHandler(const QString& AName) {
  const auto it = maincmd::Handlers().constFind(AName);
  return it == maincmd::Handlers().constEnd() ? nullptr : &it.value();
}

// Does not look at the command's state: whoever calls it has to have asked MainCommandState first.
// It then tries the registered handler and, when there is none, shows a message.
void RunMainCommand(const TSCommandRow& ARow, bool AChecked) {
  // The request log's item only shows that requests arrived; it opens nothing.
  if (ARow.Name == u"mniTLDriverLog") return;
  if (const TSMainCommandHandler* handler = MainCommandHandler(ARow.Name)) {
    // A copy: the handler may install another under the same name while it runs.
    const TSMainCommandHandler run = *handler;
    run(ARow, AChecked);
    return;
  }
  // The message names the command by its hint, so the user reads "Protezione" and not the caption
  // with its "&" and dots.
  ShowEventMessage(WindowNotInBuildEventId, {MainCommandHint(ARow)}, false);
}

// One modifiable value for the whole program, written through the reference. Until a size is
// chosen it is QSize's default of -1 by -1, for which isValid() is false.
QSize& ChosenPiesPageSize() {
  static QSize size;
  return size;
}

// Replaces the filler set before; an empty one switches the filling off again.
void SetCommandContextFiller(TSCommandContextFiller AFiller) { maincmd::ContextFiller() = std::move(AFiller); }

// Without a filler AContext stays just as the caller prepared it.
void FillDesignerCommandContext(TSCustomFrame* AFrame, TSCommandContext& AContext) {
  if (maincmd::ContextFiller()) maincmd::ContextFiller()(AFrame, AContext);
}
