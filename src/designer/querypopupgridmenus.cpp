// The grid's context menus: what a right click on a cell, a sector or the selected rows of
// a sheet frame offers. The clicked object chooses the menu and fills the context; items
// that do not apply are hidden, protection disables; the sub-menus of columns, slices,
// sections, levels and series are built for each popup and stay open while the user
// toggles in them.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>

#include <algorithm>
#include <map>
#include <memory>

#include "charts/chart.h"
#include "charts/series.h"
#include "designer/controlpanel.h"
#include "designer/gridcellobject.h"
#include "designer/queryframe.h"
#include "designer/querypopupmenus.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "designer/sheetframe.h"
#include "formats/formats.h"
#include "formats/gridstyle.h"
#include "formats/leveloption.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/dialogform.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "query/band.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/series.h"
#include "query/sheet.h"
#include "query/slice.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/entity.h"
#include "repository/filter.h"
#include "repository/localization.h"
#include "repository/value.h"

namespace {

// Adds items that already exist (shared by several menus) to a menu.
void AddSharedItems(QMenu* AMenu, std::initializer_list<QAction*> AItems) {
  // A null entry in the list stands for a separator, which lets a menu be written as one list with
  // its groups visible.
  for (QAction* item : AItems) {
    if (item)
      AMenu->addAction(item);
    else
      AMenu->addSeparator();
  }
}

// Gives the value a column shows, used as the grouping key of the column sub-menus. A quantity
// column takes it from its display, other display columns from their level entity. Null comes back
// for a column that is no display column or has no such source, and columns without a value fall
// into one common group.
TSValue* ColumnValue(const TSColumn* AColumn) {
  const auto* display = dynamic_cast<const TSDisplayColumn*>(AColumn);
  if (!display) return nullptr;
  if (display->GetKind() == TSColumnKind::ckQuantity) return display->Display ? display->Display->GetValue() : nullptr;
  TSLevelEntity* entity = display->GetLevelEntity();
  return entity ? entity->GetValue() : nullptr;
}

}  // namespace

bool TfrmQueryPopupMenus::IsShiftHeld() const {
  // The IsShiftPressed callback, when set, replaces the live keyboard state. Shift widens the
  // column list in FillShowColumnsItems and is passed on to the sort in SortClick.
  return IsShiftPressed ? IsShiftPressed() : QApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

bool TfrmQueryPopupMenus::IsProtected(int AProtectionKind) const {
  // A sheet that is not a response sheet leaves FResponseSheet null and so counts as unprotected
  // here.
  return FResponseSheet && FResponseSheet->IsProtected(TSProtectionKind(AProtectionKind));
}

bool TfrmQueryPopupMenus::IsValueCell() const { return FGridCell && IsItemGridCell(FGridCell); }

// Builds the fixed menus once and connects their actions. The handlers read the context members
// when clicked, so a popup just has to fill those members and set the state of the items. Actions
// and sub-menus that sit in several menus share one state, which is why the Prepare methods also
// reset items another menu may have changed.
void TfrmQueryPopupMenus::CreateGridMenus() {
  // Items offered by several menus.
  mniSortAscending = new QAction(QStringLiteral("&Ordinamento crescente"), this);
  mniSortDescending = new QAction(QStringLiteral("Ordinamento &decrescente"), this);
  for (QAction* item : {mniSortAscending, mniSortDescending}) {
    // A checkable action flips its tick before triggered is emitted, and SortClick relies on that:
    // a tick that has just gone off means the sort is to be removed.
    item->setCheckable(true);
    connect(item, &QAction::triggered, this, [this, item] { SortClick(item); });
  }
  // SortClick casts this number to TSSortOrder, so it has to be the ordinal of the order the item
  // stands for.
  mniSortAscending->setData(0);
  mniSortDescending->setData(1);
  mniSheetEditGridCell = new QAction(QStringLiteral("&Imposta testo..."), this);
  mniCopyText = new QAction(QStringLiteral("Co&pia testo"), this);
  mniBestFit = new QAction(QStringLiteral("Adatta larg&hezza"), this);
  mniCellStyle = new QAction(QStringLiteral("&Aspetto cella..."), this);
  mniItemStyle = new QAction(QStringLiteral("Stile ite&m..."), this);
  mniColumnStyle = new QAction(QStringLiteral("S&tile colonna..."), this);
  mniBandStyle = new QAction(QStringLiteral("S&tile banda..."), this);
  mniSectionStyle = new QAction(QStringLiteral("S&tile sezione..."), this);
  mniDisplayFormat = new QAction(QStringLiteral("Formato di vis&ualizzazione..."), this);
  // Created without a parent menu because it is attached to both the column and the sector menu.
  // The filter and layout sub-menus below are shared in the same way, so showing or hiding their
  // menu action counts for every menu that holds them.
  mnuShowColumns = new QMenu(QStringLiteral("&Visualizza"), this);
  mnuCreateFilter = new QMenu(QStringLiteral("Crea &filtro"), this);
  mniCreateFilterOnClipBoard = AddMenuItem(mnuCreateFilter, QStringLiteral("Su &appunti"));
  mniCreateFilterOnFile = AddMenuItem(mnuCreateFilter, QStringLiteral("&Su file"));
  mnuLayout = new QMenu(QStringLiteral("&Layout"), this);
  mniSaveLayout = AddMenuItem(mnuLayout, QStringLiteral("&Salva nelle preferenze"));
  mniDeleteLayout = AddMenuItem(mnuLayout, QStringLiteral("&Elimina dalle preferenze"));

  // A cell of a column.
  pmColumn = new QMenu(this);
  pmColumn->addMenu(mnuShowColumns);
  mniHideColumn = AddMenuItem(pmColumn, QStringLiteral("&Nascondi"));
  pmColumn->addSeparator();
  AddSharedItems(pmColumn, {mniSortAscending, mniSortDescending, nullptr});
  mnuAlarm = pmColumn->addMenu(QStringLiteral("Alla&rme"));
  mniEditAlarm = AddMenuItem(mnuAlarm, QStringLiteral("&Imposta..."));
  mnuAlarm->addSeparator();
  mniCopyAlarm = AddMenuItem(mnuAlarm, QStringLiteral("&Copia"));
  mniPasteAlarm = AddMenuItem(mnuAlarm, QStringLiteral("Inco&lla"));
  mniDeleteAlarm = AddMenuItem(mnuAlarm, QStringLiteral("&Elimina"));
  mnuShowSerieses = pmColumn->addMenu(QStringLiteral("&Serie"));
  pmColumn->addSeparator();
  pmColumn->addAction(mniDisplayFormat);
  mniBlankLevelEntities = AddMenuItem(pmColumn, QStringLiteral("Livelli di visuali&zzazione..."));
  mniOpenExternalLink = AddMenuItem(pmColumn, QStringLiteral("Apri colle&gamento..."));
  mnuHeaders = pmColumn->addMenu(QStringLiteral("Int&estazioni"));
  mniColumnHeader = AddMenuItem(mnuHeaders, QStringLiteral("&Colonna"));
  mniLabelColumn = AddMenuItem(mnuHeaders, QStringLiteral("&Riga"));
  for (QAction* item : {mniColumnHeader, mniLabelColumn}) item->setCheckable(true);
  AddSharedItems(pmColumn, {mniSheetEditGridCell, mniCopyText, mniBestFit, nullptr});
  pmColumn->addMenu(mnuCreateFilter);
  AddSharedItems(pmColumn, {nullptr, mniCellStyle, mniItemStyle, mniColumnStyle, nullptr});
  pmColumn->addMenu(mnuLayout);

  // A slice header, or a slice group's sector.
  pmSlice = new QMenu(this);
  mnuShowSlices = pmSlice->addMenu(QStringLiteral("&Visualizza"));
  mniHideSlice = AddMenuItem(pmSlice, QStringLiteral("&Nascondi"));
  pmSlice->addSeparator();
  mniDeleteCustomValue = AddMenuItem(pmSlice, QStringLiteral("&Elimina"));
  mniEditCustomValue = AddMenuItem(pmSlice, QStringLiteral("&Imposta campo calcolato..."));
  mniUnitOfMeasurement = AddMenuItem(pmSlice, QStringLiteral("&Unità di misura..."));
  mnuSliceHeaders = pmSlice->addMenu(QStringLiteral("Intesta&zioni"));
  AddSharedItems(pmSlice, {nullptr, mniSheetEditGridCell, mniCopyText, mniBestFit, nullptr, mniCellStyle, mniBandStyle,
                           nullptr});
  pmSlice->addMenu(mnuLayout);

  // A section header.
  pmSection = new QMenu(this);
  mnuShowSections = pmSection->addMenu(QStringLiteral("&Visualizza"));
  mniHideSection = AddMenuItem(pmSection, QStringLiteral("&Nascondi"));
  pmSection->addSeparator();
  mniDeleteCustomSection = AddMenuItem(pmSection, QStringLiteral("&Elimina"));
  mniAddCustomSection = AddMenuItem(pmSection, QStringLiteral("Crea nuova &sezione"));
  mniAddCustomValue = AddMenuItem(pmSection, QStringLiteral("Aggiungi &campo calcolato..."));
  pmSection->addAction(mniDisplayFormat);
  mniAutoSectionPosition = AddMenuItem(pmSection, QStringLiteral("&Disponi automaticamente in ordine cronologico"));
  mniAutoSectionPosition->setCheckable(true);
  AddSharedItems(pmSection, {nullptr, mniSheetEditGridCell, mniCopyText, mniBestFit, nullptr, mniCellStyle,
                             mniSectionStyle});
  mniSectionGridBandKind = AddMenuItem(pmSection, QStringLiteral("Tipo scena&rio..."));

  // A level caption.
  pmLevel = new QMenu(this);
  mnuShowLevels = pmLevel->addMenu(QStringLiteral("&Livelli"));
  mniHideLevel = AddMenuItem(pmLevel, QStringLiteral("&Nascondi"));
  pmLevel->addSeparator();
  mniShelfMode = AddMenuItem(pmLevel, QStringLiteral("Modalità &virtuale"));
  mniChartMode = AddMenuItem(pmLevel, QStringLiteral("Modalità grafico"));
  for (QAction* item : {mniShelfMode, mniChartMode}) item->setCheckable(true);
  mniTopMode = AddMenuItem(pmLevel, QStringLiteral("Limita &item..."));
  pmLevel->addSeparator();
  pmLevel->addMenu(mnuCreateFilter);
  AddSharedItems(pmLevel, {nullptr, mniCellStyle});

  // A band cell, a sector, the title.
  pmBand = new QMenu(this);
  AddSharedItems(pmBand, {mniCopyText, mniBestFit, nullptr, mniItemStyle, mniColumnStyle, mniCellStyle});
  pmSector = new QMenu(this);
  pmSector->addMenu(mnuShowColumns);
  AddSharedItems(pmSector, {mniItemStyle, nullptr});
  pmSector->addMenu(mnuLayout);
  pmTitle = new QMenu(this);
  AddSharedItems(pmTitle, {mniSheetEditGridCell, mniCopyText, nullptr, mniCellStyle});

  // The selected rows.
  pmIncludeExclude = new QMenu(this);
  mniIncludeRows = AddMenuItem(pmIncludeExclude, QStringLiteral("&Includi"));
  mniExcludeRows = AddMenuItem(pmIncludeExclude, QStringLiteral("&Escludi"));
  for (QAction* item : {mniIncludeRows, mniExcludeRows})
    connect(item, &QAction::triggered, this, [this, item] {
      // Works on the row set that has the focus and not on the clicked item. Without a focused row
      // there is no position to hand to SetMarks, so nothing happens.
      TSGrid* grid = FSheetFrame ? FSheetFrame->grGrid : nullptr;
      TSGridRowSet* rows = grid ? grid->FocusedGridRowSet() : nullptr;
      if (!rows || !rows->FocusedGridRow()) return;
      const TSWaitScope wait(true);
      // Both items share this handler; comparing with mniIncludeRows turns the choice into true
      // for include and false for exclude.
      FSheetFrame->SetMarks(rows, rows->FocusedGridRow()->Position, item == mniIncludeRows, true);
    });

  // ---- what the items run
  connect(mniHideColumn, &QAction::triggered, this, [this] { ToggleBandObjectVisibility(mniHideColumn, FColumn); });
  connect(mniHideSlice, &QAction::triggered, this, [this] { ToggleBandObjectVisibility(mniHideSlice, FSlice); });
  connect(mniHideSection, &QAction::triggered, this, [this] { ToggleBandObjectVisibility(mniHideSection, FSection); });
  // The row heading is a band object of its own, the label column, so it is switched by
  // visibility. The column heading in the next handler is a property of the column and goes
  // through the header toggle.
  connect(mniLabelColumn, &QAction::triggered, this, [this] {
    ToggleBandObjectVisibility(mniLabelColumn, FColumn ? FColumn->GetLabelColumn() : nullptr);
  });
  connect(mniColumnHeader, &QAction::triggered, this, [this] { ToggleBandObjectHeader(mniColumnHeader, FColumn); });
  connect(mniHideLevel, &QAction::triggered, this,
          [this] { ToggleLevel(mniHideLevel, FLevel ? FLevel->LevelEntity() : nullptr); });
  connect(mniShelfMode, &QAction::triggered, this, [this] { LevelModeClick(TSResponseSheetFrame::ShelfModeImageTag); });
  connect(mniChartMode, &QAction::triggered, this, [this] { LevelModeClick(TSResponseSheetFrame::ChartModeImageTag); });
  // The frame counts as changed just when the dialog returns 1; other results leave it as it was.
  connect(mniTopMode, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FLevel && FResponseSheetFrame->OpenTopModeForm(FLevel) == 1)
      FResponseSheetFrame->FrameChanged();
  });
  // The pivot index comes from the clicked sector and not from FPivotIndex, because LinkSheetFrame
  // sets the latter to 0 on a pivot level.
  connect(mniEditAlarm, &QAction::triggered, this, [this] {
    if (auto* column = dynamic_cast<TSQuantityColumn*>(FColumn); column && FResponseSheetFrame)
      FResponseSheetFrame->OpenAlarmOptionForm(column, FGridSector ? FGridSector->PivotIndex : 0);
  });
  connect(mniCopyAlarm, &QAction::triggered, this, [this] {
    if (auto* column = dynamic_cast<TSQuantityColumn*>(FColumn); column && FSheetFrame)
      SetCopiedAlarmOption(column->AlarmOption);
  });
  connect(mniPasteAlarm, &QAction::triggered, this, [this] {
    if (auto* column = dynamic_cast<TSQuantityColumn*>(FColumn); column && FResponseSheetFrame)
      FResponseSheetFrame->PasteAlarmOption(column);
  });
  connect(mniDeleteAlarm, &QAction::triggered, this, [this] {
    if (auto* column = dynamic_cast<TSQuantityColumn*>(FColumn); column && FResponseSheetFrame && column->AlarmOption)
      FResponseSheetFrame->DeleteAlarmOption(column->AlarmOption);
  });
  // The item sits in the section, column and axis menus, and FCurrentMenu tells which object it
  // means: the section in the section menu, otherwise the display column behind FColumn.
  connect(mniDisplayFormat, &QAction::triggered, this, [this] {
    if (!FResponseSheetFrame) return;
    if (FCurrentMenu == pmSection && FSection)
      FResponseSheetFrame->OpenSheetObjectForm(FSection, QStringLiteral("TfrmDisplayFormat"));
    else if (FColumn && FColumn->GetDisplayColumn())
      FResponseSheetFrame->OpenSheetObjectForm(FColumn->GetDisplayColumn(), QStringLiteral("TfrmDisplayFormat"));
  });
  connect(mniBlankLevelEntities, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FColumn && FColumn->GetDisplayColumn())
      FResponseSheetFrame->OpenSheetObjectForm(FColumn->GetDisplayColumn(), QStringLiteral("TfrmBlankLevelEntities"));
  });
  connect(mniOpenExternalLink, &QAction::triggered, this, [this] {
    if (FSheetFrame && FGridCell) FSheetFrame->OpenCellExternalLink(FGridCell);
  });
  connect(mniSheetEditGridCell, &QAction::triggered, this, [this] {
    if (FSheetFrame && FGridCell) FSheetFrame->EditGridCell(FGridCell);
  });
  connect(mniCopyText, &QAction::triggered, this, [this] {
    if (FSheetFrame && FGridCell) QGuiApplication::clipboard()->setText(FGridCell->EditText());
  });
  connect(mniBestFit, &QAction::triggered, this, [this] {
    if (FSheetFrame && FGridCell) FSheetFrame->ApplyBestFit(FGridCell, TAnchorKind(0));
  });
  connect(mniCreateFilterOnClipBoard, &QAction::triggered, this, [this] { CreateFilterClick(true); });
  connect(mniCreateFilterOnFile, &QAction::triggered, this, [this] { CreateFilterClick(false); });
  connect(mniCellStyle, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FGridCell) FResponseSheetFrame->OpenCellGridCellStyleForm(FGridCell);
  });
  // A cell passes the caption as it stands. For a sector the accelerator mark and the dots are
  // removed first, so "Stile ite&m..." arrives as "Stile item".
  connect(mniItemStyle, &QAction::triggered, this, [this] {
    // The band's items: of the clicked cell, or of the clicked sector's band.
    if (!FResponseSheetFrame || !FBand) return;
    if (FGridCell)
      FResponseSheetFrame->OpenCellItemStyleForm(FGridCell, mniItemStyle->text());
    else  // the clicked sector's item, also on the pivot level (where FPivotIndex is 0 for sorting)
      FResponseSheetFrame->OpenSheetStyleObjectOptionForm(FBand, nullptr, FGridSector ? FGridSector->PivotIndex : FPivotIndex,
                                                          true, mniItemStyle->text().remove(u'&').remove(u'.'));
  });
  // One handler for three items: the clicked cell leads the frame to the object, and the caption
  // of the item goes along with it.
  for (QAction* item : {mniColumnStyle, mniBandStyle, mniSectionStyle})
    connect(item, &QAction::triggered, this, [this, item] {
      if (FResponseSheetFrame && FGridCell) FResponseSheetFrame->OpenCellObjectStyleForm(FGridCell, item->text());
    });
  connect(mniSaveLayout, &QAction::triggered, this, [this] { SaveLayoutClick(true); });
  connect(mniDeleteLayout, &QAction::triggered, this, [this] { SaveLayoutClick(false); });
  // The cast lets through just slices whose value is a custom one. PrepareSliceMenu hides this
  // item and the edit item for other slices by the same test.
  connect(mniDeleteCustomValue, &QAction::triggered, this, [this] {
    if (auto* value = FSlice ? dynamic_cast<TSCustomValue*>(FSlice->Value) : nullptr; value && FResponseSheetFrame)
      FResponseSheetFrame->DeleteCustomValue(value);
  });
  connect(mniEditCustomValue, &QAction::triggered, this, [this] {
    if (auto* value = FSlice ? dynamic_cast<TSCustomValue*>(FSlice->Value) : nullptr; value && FResponseSheetFrame)
      FResponseSheetFrame->OpenCustomValueForm(value, 0, TSSectionKind::sckPrimary);
  });
  connect(mniUnitOfMeasurement, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FSlice) FResponseSheetFrame->OpenSheetObjectForm(FSlice, QStringLiteral("TfrmUnitOfMeasurement"));
  });
  connect(mniDeleteCustomSection, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FSection) FResponseSheetFrame->DeleteCustomValues(FSection, TSList(false));
  });
  connect(mniAddCustomSection, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FSection) FResponseSheetFrame->AddCustomSection(FSection);
  });
  // A null value asks the form for a new one, placed by the season and kind of the clicked
  // section; the edit handler above passes the existing value instead.
  connect(mniAddCustomValue, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FSection)
      FResponseSheetFrame->OpenCustomValueForm(nullptr, FSection->SeasonId, FSection->Kind);
  });
  // AChecked is the state after the click, so it is the wanted setting and needs no comparison
  // with the old one.
  connect(mniAutoSectionPosition, &QAction::triggered, this, [this](bool AChecked) {
    TSResponseSheet* sheet = FResponseSheetFrame ? FResponseSheet : nullptr;
    if (!sheet) return;
    const TSWaitScope wait(true);
    TSSheetFormat& format = sheet->AcquireSheetFormat(true);
    if (AChecked)
      format.Options.Include(TSSheetFormatOption::sfoAutoSectionPosition);
    else
      format.Options.Exclude(TSSheetFormatOption::sfoAutoSectionPosition);
    // The option must be in the format before it is applied, and the view is refreshed last so
    // that it shows the result.
    FResponseSheetFrame->ApplySheetFormat();
    FResponseSheetFrame->FrameChanged();
    FResponseSheetFrame->UpdateView();
  });
  connect(mniSectionGridBandKind, &QAction::triggered, this, [this] {
    if (FResponseSheetFrame && FSection) FResponseSheetFrame->OpenSectionGridBandKindForm(FSection);
  });
}

// ---- linking

void TfrmQueryPopupMenus::LinkResponseSheetFrame(TSResponseSheetFrame* AFrame) {
  // Extends the link that StartSheetLink began with what a response sheet adds: its sheet, the
  // response and query frames around it, and the base state of the style items.
  FResponseSheetFrame = AFrame;
  FResponseSheet = AFrame->ResponseSheet();
  // The view frame is tried first; if it is no response frame, the nearest one among the parents
  // is taken. A sheet shown outside a response frame leaves FResponseFrame as it was and keeps the
  // edit mode found by StartSheetLink.
  auto* response = qobject_cast<TSResponseFrame*>(AFrame->ViewFrame);
  for (QWidget* w = AFrame->parentWidget(); w && !response; w = w->parentWidget()) response = qobject_cast<TSResponseFrame*>(w);
  if (response) {
    FResponseFrame = response;
    FEditMode = response->EditMode();
    // The search goes up from the response frame and stops at the first query frame, so the
    // nearest one wins when frames are nested.
    for (QWidget* w = response->parentWidget(); w && !FQueryFrame; w = w->parentWidget())
      FQueryFrame = qobject_cast<TSQueryFrame*>(w);
  }
  const bool look = !IsProtected(Ord(TSProtectionKind::prkResponseSheetLook));
  // This is a starting state. The Prepare methods later combine it with their own conditions, so
  // it must be set before them: look protection greys these items, and being outside edit mode
  // hides them.
  for (QAction* item : {mniCellStyle, mniItemStyle, mniSectionStyle, mniBandStyle, mniColumnStyle})
    SetBarItemEnabled(item, look, FEditMode);
}

// Common start of the grid and chart popups. The cleanup comes first so that no object of an
// earlier click survives into a menu that does not set it.
void TfrmQueryPopupMenus::StartSheetLink(TSSheetFrame* ASheetFrame) {
  ClearLinks();
  FSheetFrame = ASheetFrame;
  // The frame may name its view frame directly; otherwise the nearest one among its parents is
  // used. If there is none, edit mode is off.
  TSViewFrame* viewFrame = ASheetFrame->ViewFrame;
  if (!viewFrame)
    for (QWidget* w = ASheetFrame->parentWidget(); w && !viewFrame; w = w->parentWidget())
      viewFrame = qobject_cast<TSViewFrame*>(w);
  FEditMode = viewFrame && viewFrame->EditMode();
  // A missing sheet, datamart or active localization gives locale 0. The locale is used later when
  // accelerators are assigned to built menus.
  const TSDatamart* datamart = ASheetFrame->Sheet ? ASheetFrame->Sheet->GetDatamart() : nullptr;
  const TSLocalization* localization = datamart ? datamart->GetActiveLocalization() : nullptr;
  FLocaleId = localization ? localization->GetLocaleId() : 0;
  // A plain sheet has no response look to edit, so the five style items are hidden here; as shared
  // actions they would otherwise keep the state of an earlier popup.
  if (auto* frame = qobject_cast<TSResponseSheetFrame*>(ASheetFrame)) {
    LinkResponseSheetFrame(frame);
  } else {
    for (QAction* item : {mniCellStyle, mniItemStyle, mniSectionStyle, mniBandStyle, mniColumnStyle})
      item->setVisible(false);
  }
}

// Handles a right click on the grid. The clicked item selects a menu and fills the context, the
// context decides the pivot index and the visible items, and the popup comes last. A null frame
// just drops the links.
void TfrmQueryPopupMenus::LinkSheetFrame(TSSheetFrame* ASheetFrame, TSGridItem* AGridItem, QWidget* APopupMenuControl,
                                         QMenu* APopupMenu) {
  if (!ASheetFrame) {
    ClearLinks();
    return;
  }
  StartSheetLink(ASheetFrame);
  // A click beside the items has no object of its own, so the menu supplied by the caller is
  // shown, provided both it and its control are given.
  if (!AGridItem) {
    if (APopupMenuControl && APopupMenu) Menus().PopupBarMenu(APopupMenuControl, APopupMenu);
    return;
  }
  // An item is either a cell, which brings its sector along, or a sector by itself. In the second
  // case FGridCell is null, and the handlers that need a cell test for that.
  auto* cell = dynamic_cast<TSGridCell*>(AGridItem);
  auto* sector = cell ? cell->GridSector : dynamic_cast<TSGridSector*>(AGridItem);
  FGridCell = cell;
  FGridSector = sector;
  // Permission and applicability are the same test here, so the item is either usable or hidden
  // and does not appear greyed.
  SetBarItemEnabled(mniSheetEditGridCell, cell && cell->CanEdit() && ASheetFrame->CanEditSheetFormat(),
                    cell && cell->CanEdit() && ASheetFrame->CanEditSheetFormat());
  // A menu found for the cell or sector takes precedence; the menu of the selected rows comes up
  // when this call returns null.
  QMenu* menu = cell ? LinkGridCell(cell) : LinkGridSector(sector);
  // The selected rows: the row menu, whatever the item.
  if (!menu && !ASheetFrame->grGrid->SelectedRows().IsOff()) menu = pmIncludeExclude;
  if (!menu) return;
  // Needs FLevel from the linking above. Away from a pivot level the index tells which pivot
  // column was clicked, so a sector with index 2 sorts and filters by that one. On a pivot level,
  // or without a sector, 0 is used.
  if (FGridSector && (!FLevel || !FLevel->IsPivotLevel))
    FPivotIndex = FGridSector->PivotIndex;
  else
    FPivotIndex = 0;
  // FBand is known just after linking, so this is the first point where the item style can be
  // decided. The Prepare methods narrow the result but do not widen it.
  mniItemStyle->setVisible(FBand && FResponseSheetFrame && FEditMode);
  PreparePopup(menu);
  Menus().PopupBarMenu(ASheetFrame->grGrid, menu);
}

QMenu* TfrmQueryPopupMenus::LinkGridCell(TSGridCell* AGridCell) {
  const TSSheet* sheet = FSheetFrame->Sheet;
  // Level captions are tested first because their data leads to a level, not to a sheet object.
  // Without a response sheet the null result leaves room for the menu of the selected rows.
  if (TSLevel* level = SheetLevelOf(sheet, AGridCell->Data)) {
    FLevel = level;
    return FResponseSheet ? pmLevel : nullptr;
  }
  TSSheetObject* object = SheetObjectOf(sheet, AGridCell->Data);
  if (!object) {
    // The title: a cell of no object in the title style of the sheet's look.
    const TSSheetLook* look = FResponseSheet ? FResponseSheet->SheetLook.get() : nullptr;
    // Titles are recognised by their cell style, since no object stands behind them. A sheet
    // without a look has no title style to compare with and gets no title menu.
    const TSGridStyle* style = look ? look->GetGridStyle(TSBandKind::bkItem) : nullptr;
    return style && AGridCell->GridCellStyle == style->TitleGridCellStyle() ? pmTitle : nullptr;
  }
  switch (object->SheetObjectKind()) {
    case TSSheetObjectKind::sokBand: FBand = static_cast<TSBand*>(object); return pmBand;
    case TSSheetObjectKind::sokColumn:
      FColumn = static_cast<TSColumn*>(object);
      // The level is taken from the sector of the column, and LinkSector then adds the slice or
      // the band. A column without a sector has neither, so the later steps test for null.
      FLevel = FColumn->GetSector() ? FColumn->GetSector()->GetLevel() : nullptr;
      LinkSector(FColumn->GetSector());
      return pmColumn;
    case TSSheetObjectKind::sokSection: FSection = static_cast<TSSection*>(object); return pmSection;
    case TSSheetObjectKind::sokSlice: {
      auto* slice = static_cast<TSSlice*>(object);
      // A slice heading belongs to no level, but its columns sit in one sector per level. The
      // focused grid level decides which is meant; failing that, the root row level is used.
      const TSGridLevel* focused = FSheetFrame->FocusedGridLevel();
      FLevel = focused && focused->Level ? focused->Level : sheet->RootRowLevel;
      const int levelId = FLevel ? FLevel->Id : 0;
      FSection = slice->Section;
      // Called before the slice is set: with a null sector it clears just FSector, and the slice
      // and its group are then filled from the heading itself.
      LinkSector(slice->Sector(levelId));
      // A slice is known even where it has no sector for that level.
      FSlice = slice;
      FSliceGroup = slice->SliceGroup;
      return pmSlice;
    }
    default: return nullptr;
  }
}

QMenu* TfrmQueryPopupMenus::LinkGridSector(TSGridSector* AGridSector) {
  TSSheetObject* object = AGridSector ? SheetObjectOf(FSheetFrame->Sheet, AGridSector->Data) : nullptr;
  if (!object) return nullptr;
  switch (object->SheetObjectKind()) {
    case TSSheetObjectKind::sokSector:
      LinkSector(static_cast<TSSector*>(object));
      return FSector ? pmSector : nullptr;
    // The area of a slice group names no single slice, so FSlice is not set here. PrepareSliceMenu
    // and FillShowSlicesItems then find the section through the right slice of the group.
    case TSSheetObjectKind::sokSlice:
      FSliceGroup = static_cast<TSSlice*>(object)->SliceGroup;
      return pmSlice;
    default: return nullptr;
  }
}

// A sector lies either in a slice or directly in a band, and just that side of the context is
// filled. Menus therefore tell the two cases apart by whether FSlice or FBand is set.
void TfrmQueryPopupMenus::LinkSector(TSSector* ASector) {
  FSector = ASector;
  if (!ASector) return;
  if (TSSlice* slice = ASector->GetSlice()) {
    FSlice = slice;
    FSliceGroup = slice->SliceGroup;
  } else {
    FBand = ASector->GetBand();
  }
}

// ---- showing the items of the chosen menu

void TfrmQueryPopupMenus::PreparePopup(QMenu* AMenu) {
  // Kept after the popup because shared items such as the display format, the filter and the
  // layout look at it to learn which object they act on.
  FCurrentMenu = AMenu;
  // The row menu has no branch: its two items need no preparation, since they test the focused row
  // when clicked.
  if (AMenu == pmColumn) PrepareColumnMenu();
  else if (AMenu == pmSlice) PrepareSliceMenu();
  else if (AMenu == pmSection) PrepareSectionMenu();
  else if (AMenu == pmLevel) PrepareLevelMenu();
  else if (AMenu == pmSector) PrepareSectorMenu();
  else if (AMenu == pmBand) PrepareBandMenu();
  else if (AMenu == pmTitle) mniCopyText->setVisible(true);
}

void TfrmQueryPopupMenus::PrepareBandMenu() {
  // Shared items another menu may have hidden.
  mniCopyText->setVisible(true);
  mniBestFit->setVisible(true);
  // Reads the visibility LinkSheetFrame has just set and narrows it, so the call must stay after
  // that step.
  mniItemStyle->setVisible(mniItemStyle->isVisible() && FEditMode);
}

// Ticks the order in which the clicked column is sorted now. Visibility is left to the callers,
// because the column, series and axis menus have different rules for it.
void TfrmQueryPopupMenus::PrepareSortItems() {
  auto* display = FColumn ? FColumn->GetDisplayColumn() : nullptr;
  TSSortOrder order = TSSortOrder::soNone;
  if (display && FLevel && FLevel->LevelOption)
    for (int i = 0; i < FLevel->LevelOption->SortOptions.Count(); ++i) {
      const TSSortOption* option = FLevel->LevelOption->SortOptions[i];
      // Column and pivot index must both match: a column sorted under pivot index 1 shows no tick
      // when it is clicked under index 0. Without a match the order stays soNone and both items
      // are unticked.
      if (option->DisplayColumn == display && option->PivotIndex == FPivotIndex) order = option->SortOrder;
    }
  mniSortAscending->setChecked(order == TSSortOrder::soAscending);
  mniSortDescending->setChecked(order == TSSortOrder::soDescending);
  const bool enabled = !IsProtected(Ord(TSProtectionKind::prkResponseSheetSort));
  for (QAction* item : {mniSortAscending, mniSortDescending}) item->setEnabled(enabled);
}

// FColumn is not null here, as LinkGridCell returns this menu just after setting it. Heading and
// value cells share the menu, and IsValueCell separates what applies to values, such as sorting,
// from the rest.
void TfrmQueryPopupMenus::PrepareColumnMenu() {
  TSColumn* c = FColumn;
  auto* display = dynamic_cast<TSDisplayColumn*>(c);
  const bool counter = c->GetKind() == TSColumnKind::ckCounter;
  const bool listed = display && !counter;
  const bool value = IsValueCell();
  const bool response = FResponseSheet != nullptr;
  const bool columnsFree = !IsProtected(Ord(TSProtectionKind::prkResponseSheetColumns));

  // Must come before the layout test at the end, which takes an empty sub-menu to mean that there
  // are no columns to arrange. A counter column does not fill it.
  if (listed) FillShowColumnsItems();
  // Under protection the hide item stays in view but greyed; for a counter column it is not
  // offered.
  SetBarItemEnabled(mniHideColumn, c->CanHide() && columnsFree, !counter);

  const bool sortable = value && display && display->CanSort();
  PrepareSortItems();
  for (QAction* item : {mniSortAscending, mniSortDescending}) item->setVisible(sortable);

  auto* quantity = dynamic_cast<TSQuantityColumn*>(c);
  // The alarm sub-menu needs the alarm mode of the sheet as well as a quantity column that can
  // carry one. Protection greys the sub-menu as a whole, so its items are set without regard to
  // it.
  const bool alarm = response && FResponseSheet->SheetModes.Contains(TSSheetMode::smAlarm) && quantity && quantity->CanAlarm();
  mnuAlarm->menuAction()->setVisible(alarm);
  mnuAlarm->menuAction()->setEnabled(alarm && !IsProtected(Ord(TSProtectionKind::prkResponseSheetAlarms)));
  if (alarm) {
    const TSAlarmOption* copy = CopiedAlarmOption();
    const TSUnitOfMeasurement* own = quantity->GetUnitOfMeasurement();
    // Pasting compares what is measured, not the unit: two units of the same measurement match.
    // Two options without a unit match as well, but one with and one without do not, because their
    // limits could not be compared.
    const bool sameMeasure = copy && copy->UnitOfMeasurement && own &&
                             copy->UnitOfMeasurement->GetMeasurement() == own->GetMeasurement();
    mniEditAlarm->setEnabled(true);
    mniCopyAlarm->setEnabled(quantity->AlarmOption);
    mniPasteAlarm->setEnabled(copy && (sameMeasure || (!copy->UnitOfMeasurement && !own)));
    mniDeleteAlarm->setEnabled(quantity->AlarmOption);
  }

  // The series of the column's slice, when the frame shows a chart.
  const bool serieses = listed && FSheetFrame->TeeChart && !c->IsOnPivotColumns() && c->Slice;
  if (serieses) FillShowSeriesesItems();
  // The filled sub-menu is itself the test: when the column does not qualify or the slice has no
  // fitting series, nothing was added and the entry disappears.
  const bool hasSerieses = !mnuShowSerieses->actions().isEmpty();
  mnuShowSerieses->menuAction()->setVisible(hasSerieses);
  mnuShowSerieses->menuAction()->setEnabled(hasSerieses && response && FResponseSheet->Chart &&
                                            !FResponseSheet->Chart->IsProtected(TSProtectionKind::prkChartSerieses));

  mniDisplayFormat->setVisible(value && response);
  mniDisplayFormat->setEnabled(true);
  mniBlankLevelEntities->setVisible(value && response && FEditMode && c->GetKind() == TSColumnKind::ckQuantity);
  auto* image = dynamic_cast<TSImageTextGridCell*>(FGridCell.get());
  // The link item needs a value cell of the image text type with a non-empty address; on other
  // cells the cast gives null and the item is hidden.
  mniOpenExternalLink->setVisible(value && image && !image->ExternalLinkURL().isEmpty());

  const bool headerItems = value && response && FEditMode;
  mniColumnHeader->setVisible(headerItems && c->CanShowHeader() && c->Slice);
  mniColumnHeader->setChecked(c->GetHeaderVisible());
  TSLabelColumn* label = c->GetLabelColumn();
  mniLabelColumn->setVisible(headerItems && label);
  mniLabelColumn->setChecked(label && label->GetVisible());
  // The sub-menu is hidden as a whole when neither heading item applies, so that it does not open
  // empty.
  const bool headers = mniColumnHeader->isVisible() || mniLabelColumn->isVisible();
  SetBarItemEnabled(mnuHeaders->menuAction(), headers, headers);
  if (headers) SetMultiChoice(mnuHeaders, true);

  mniCopyText->setVisible(true);
  mniBestFit->setVisible(true);
  // Describes the click the way CreateFilterClick does later; both must fill the same fields, or
  // the item could be offered for a filter that is then built from another cell. A cell without a
  // grid row counts as row 0.
  TSSheetFilterCell filterCell{c, nullptr, FPivotIndex, value, FGridCell && FGridCell->GridRow() ? FGridCell->GridRow()->Position : 0};
  const bool filter = display && FSheetFrame->Sheet->CanCreateFilter(filterCell);
  SetBarItemEnabled(mnuCreateFilter->menuAction(), filter, filter);
  // Cell and column styles belong to edit mode (the link set them); the item style to a band.
  mniItemStyle->setVisible(mniItemStyle->isVisible() && FEditMode);

  // Set here for both outcomes because FillShowColumnsItems returns early without a sector and
  // would then leave the visibility of an earlier popup.
  const bool layout = !mnuShowColumns->actions().isEmpty() && FEditMode && !FSheetFrame->Sheet->GetIsPackaged();
  mnuLayout->menuAction()->setVisible(layout);
}

// Serves a slice heading, where FSlice is set, and the area of a slice group, where just
// FSliceGroup is. Conditions on the slice must therefore allow for null, which hides the items
// that need one.
void TfrmQueryPopupMenus::PrepareSliceMenu() {
  TSSlice* s = FSlice;
  TSSliceGroup* g = FSliceGroup;
  const bool columnsFree = !IsProtected(Ord(TSProtectionKind::prkResponseSheetColumns));
  // For a group the section is read from its right slice. Without a section no list of slices can
  // be built, and its entry is hidden.
  const TSSection* section = s ? s->Section : (g && g->RightSlice ? g->RightSlice->Section : nullptr);
  if (columnsFree && section) FillShowSlicesItems();
  const bool showSlices = !mnuShowSlices->actions().isEmpty();
  SetBarItemEnabled(mnuShowSlices->menuAction(), showSlices, showSlices);
  SetBarItemEnabled(mniHideSlice, s && columnsFree && s->CanHide(), s && columnsFree && s->CanHide());

  // A custom slice is one whose value is a TSCustomValue. It gets the delete and edit items, and
  // in exchange the layout sub-menu is hidden for it at the end.
  const bool custom = s && dynamic_cast<TSCustomValue*>(s->Value);
  const bool customFree = !IsProtected(Ord(TSProtectionKind::prkResponseSheetCustomValues));
  SetBarItemEnabled(mniDeleteCustomValue, customFree, custom);
  SetBarItemEnabled(mniEditCustomValue, customFree, custom);
  SetBarItemEnabled(mniUnitOfMeasurement, !IsProtected(Ord(TSProtectionKind::prkResponseSheetFormat)),
                    s && s->HasConversionFactor());

  // Headings of slices can be chosen where the group has at least two of them; a group with one
  // slice gets no list. Inside a response frame this also needs edit mode, while a sheet outside
  // one is free of that condition.
  const bool headers = (!FResponseFrame || FEditMode) && g && g->Slices.size() > 1;
  if (headers) FillSliceHeadersItems();
  const bool hasHeaders = !mnuSliceHeaders->actions().isEmpty();
  SetBarItemEnabled(mnuSliceHeaders->menuAction(), hasHeaders && !IsProtected(Ord(TSProtectionKind::prkResponseSheetFormat)),
                    hasHeaders);

  // The cell items with a known slice, whatever the edit mode; the styles on a response sheet.
  mniSheetEditGridCell->setVisible(mniSheetEditGridCell->isVisible() && s);
  mniBestFit->setVisible(s);
  mniCopyText->setVisible(s && FGridCell);
  for (QAction* item : {mniCellStyle, mniBandStyle}) item->setVisible(s && FResponseSheetFrame);
  // Keeps the look protection set by the link and adds the need for a clicked cell, which the
  // style handlers require.
  mniCellStyle->setEnabled(mniCellStyle->isEnabled() && FGridCell);
  mniBandStyle->setEnabled(mniBandStyle->isEnabled() && FGridCell);
  mnuLayout->menuAction()->setVisible(s && FEditMode && !FSheetFrame->Sheet->GetIsPackaged() && !custom);
}

// FSection is set whenever this menu is chosen. The show list and the custom section items follow
// column protection, while custom values need the protection of columns and of custom values both
// to be off.
void TfrmQueryPopupMenus::PrepareSectionMenu() {
  TSSection* section = FSection;
  const bool free = !IsProtected(Ord(TSProtectionKind::prkResponseSheetColumns));
  if (free) FillShowSectionsItems();
  const bool showSections = !mnuShowSections->actions().isEmpty();
  SetBarItemEnabled(mnuShowSections->menuAction(), showSections, showSections);
  SetBarItemEnabled(mniHideSection, free && section->CanHide(), free && section->CanHide());
  const bool item = section->Kind == TSSectionKind::sckItem;
  const bool customFree = free && !IsProtected(Ord(TSProtectionKind::prkResponseSheetCustomValues));
  // A negative SeasonId marks a section that can be deleted: -1 qualifies, 0 or 3 does not. The
  // item section is excluded whatever its id.
  SetBarItemEnabled(mniDeleteCustomSection, customFree, FEditMode && !item && section->SeasonId < 0);
  SetBarItemEnabled(mniAddCustomSection, free, FEditMode && !item);
  // Calculated fields can be added to primary and secondary sections, whether or not edit mode is
  // on.
  SetBarItemEnabled(mniAddCustomValue, customFree,
                    section->Kind == TSSectionKind::sckPrimary || section->Kind == TSSectionKind::sckSecondary);
  // A display format makes sense here just for a section with an interval period; others do not
  // show the item.
  SetBarItemEnabled(mniDisplayFormat, free, section->IntervalPeriod != nullptr);
  const TSSheetFormat* format = FSheetFrame->Sheet->SheetFormat.get();
  // A sheet without a format shows no tick. The format is created at the first click, not here, so
  // that opening the menu changes nothing.
  mniAutoSectionPosition->setChecked(format && format->Options.Contains(TSSheetFormatOption::sfoAutoSectionPosition));
  SetBarItemEnabled(mniAutoSectionPosition, free, FEditMode && !item);
  SetBarItemEnabled(mniSectionGridBandKind, free, FEditMode && !item);
  mniCopyText->setVisible(true);
  mniBestFit->setVisible(true);
}

// FLevel and FResponseSheet are both set, since LinkGridCell returns this menu under exactly that
// condition.
void TfrmQueryPopupMenus::PrepareLevelMenu() {
  TSLevel* level = FLevel;
  const TSResponseSheet* sheet = FResponseSheet;
  const bool levelsFree = !IsProtected(Ord(TSProtectionKind::prkResponseSheetLevels));
  if (levelsFree) FillShowLevelsItems();
  const bool showLevels = !mnuShowLevels->actions().isEmpty();
  SetBarItemEnabled(mnuShowLevels->menuAction(), showLevels, showLevels);
  mniHideLevel->setVisible(true);
  mniHideLevel->setEnabled(levelsFree && level->CanHide());
  // A level without an option has no stored modes, so both mode items appear unticked.
  const TSLevelModes* modes = level->LevelOption ? &level->LevelOption->LevelModes : nullptr;
  // A mode is offered when the sheet supports it and the level can take it. The tick requires that
  // too, so a stored mode that no longer applies is not shown as active.
  const bool shelf = sheet->SheetModes.Contains(TSSheetMode::smShelf) && level->HasShelf();
  SetBarItemEnabled(mniShelfMode, !IsProtected(Ord(TSProtectionKind::prkResponseSheetShelfMode)), shelf);
  mniShelfMode->setChecked(shelf && modes && modes->ShelfMode);
  const bool chart = sheet->SheetModes.Contains(TSSheetMode::smChart) && level->CanChartMode();
  SetBarItemEnabled(mniChartMode, !IsProtected(Ord(TSProtectionKind::prkResponseSheetChartMode)), chart);
  mniChartMode->setChecked(chart && modes && modes->ChartMode);
  SetBarItemEnabled(mniTopMode, !IsProtected(Ord(TSProtectionKind::prkResponseSheetTopMode)) && level->CanTopMode(),
                    level->IsRightLevel());
  // For a level the filter cell carries the level and no column, which is what CreateFilterClick
  // builds when the level menu is current.
  TSSheetFilterCell filterCell{nullptr, level, 0, false, 0};
  const bool filter = FSheetFrame->Sheet->CanCreateFilter(filterCell);
  SetBarItemEnabled(mnuCreateFilter->menuAction(), filter, filter);
}

void TfrmQueryPopupMenus::PrepareSectorMenu() {
  // Comes first because it sets the visibility of the layout sub-menu, which the last line then
  // restricts to sectors with a slice.
  FillShowColumnsItems();
  mniItemStyle->setVisible(mniItemStyle->isVisible() && FEditMode);
  // The columns' rule (listed columns, edit mode, no package) and a slice to save it for.
  mnuLayout->menuAction()->setVisible(mnuLayout->menuAction()->isVisible() && FSlice);
}

// ---- built sub-menus

QAction* TfrmQueryPopupMenus::AddTempItem(QMenu* AMenu, const QString& ACaption, bool AChecked, bool AEnabled,
                                          void* AObject, std::function<void(QAction*)> AOnClick) {
  // Creates an item that lives for one popup. Listing it in FTempBarButtons serves for its removal
  // and is also how BuiltMenuOf recognises items of built sub-menus, so an item added without it
  // would not get its siblings refreshed.
  auto* item = new QAction(ACaption, this);
  // ToggleLevel reads this property to find the level entity of each item again. Sheet objects are
  // added with null here and are identified by a key instead.
  item->setProperty("Object", QVariant::fromValue(AObject));
  item->setCheckable(true);
  item->setChecked(AChecked);
  item->setEnabled(AEnabled);
  AMenu->addAction(item);
  connect(item, &QAction::triggered, this, [item, AOnClick] { AOnClick(item); });
  FTempBarButtons.push_back(item);
  return item;
}

QAction* TfrmQueryPopupMenus::AddSheetObjectItem(QMenu* AMenu, TSSheetObject& AObject, bool AChecked, bool AEnabled,
                                                 std::function<void(QAction*, TSSheetObject&)> AOnClick) {
  // The object is not captured: a toggle can rebuild the sheet while the menu stays open, and a
  // kept reference would then dangle. The handler looks the object up by its key at the click and
  // does nothing if it is gone.
  QAction* item = AddTempItem(AMenu, AObject.GetCaption(), AChecked, AEnabled, nullptr, [this, AOnClick](QAction* AItem) {
    if (TSSheetObject* object = TempItemObject(AItem)) AOnClick(AItem, *object);
  });
  FTempItemKeys[item] = TSSheetObjectKey::Of(AObject);
  return item;
}

// Called after the last item is added, because accelerators have to be shared out among the
// complete set of captions. An empty menu is left alone.
void TfrmQueryPopupMenus::FinishTempMenu(QMenu* AMenu) {
  if (AMenu->actions().isEmpty()) return;
  SetMultiChoice(AMenu, true);
  AssignAccelerators(AMenu, int(FLocaleId));
}

void TfrmQueryPopupMenus::FillShowColumnsItems() {
  TSSector* sector = FSector;
  if (!sector) return;
  // With Shift held the list also takes in columns whose CanList answers no.
  const bool all = IsShiftHeld();
  // The sector's display columns in their display order, grouped by the value behind them.
  std::vector<TSDisplayColumn*> columns;
  for (TSColumn* column : sector->Columns)
    if (auto* display = dynamic_cast<TSDisplayColumn*>(column); display && (all || display->CanList()))
      columns.push_back(display);
  // The stable sort keeps columns with equal left positions in the order of the sector, so the
  // list does not change between popups.
  std::stable_sort(columns.begin(), columns.end(), [](const TSDisplayColumn* A, const TSDisplayColumn* B) {
    return A->GetGridLeft() < B->GetGridLeft();
  });
  // A vector keeps the values in the order in which they first appear. Columns with the values A,
  // B, A give the groups A and B, the first holding two columns.
  std::vector<TSValue*> values;
  for (TSDisplayColumn* column : columns)
    if (std::find(values.begin(), values.end(), ColumnValue(column)) == values.end()) values.push_back(ColumnValue(column));
  for (TSValue* value : values) {
    QMenu* target = mnuShowColumns;
    // A single group needs no further nesting, so its columns go straight into the show sub-menu.
    if (values.size() > 1) {
      target = new QMenu(value ? value->GetDescription() : QString(), this);
      mnuShowColumns->addMenu(target);
      // Group menus are recorded apart from the items, since they are menus created for this popup
      // too.
      FTempMenus.push_back(target);
    }
    TSSheetObjectKey valueColumn;
    for (TSDisplayColumn* column : columns) {
      if (ColumnValue(column) != value) continue;
      // The first column of the group stands for the value, because a key can be resolved again
      // after a rebuild while a column pointer cannot.
      if (valueColumn.IsEmpty()) valueColumn = TSSheetObjectKey::Of(*column);
      // A hidden column can be ticked without condition; a visible one can be unticked just when
      // CanHide agrees. The other sub-menus of visible objects follow the same rule.
      AddSheetObjectItem(target, *column, column->GetVisible(), !column->GetVisible() || column->CanHide(),
                         [this](QAction* AItem, TSSheetObject& AColumn) {
                           ToggleBandObjectVisibility(AItem, dynamic_cast<TSBandObject*>(&AColumn));
                         });
    }
    if (value && value->Kind() == TSValueKind::vkQuantity) {
      // Built like the items, so that the next popup removes it with them.
      auto* separator = new QAction(this);
      separator->setSeparator(true);
      target->addAction(separator);
      FTempBarButtons.push_back(separator);
      auto* choose = new QAction(QStringLiteral("Scelta colonne..."), this);
      target->addAction(choose);
      FTempBarButtons.push_back(choose);
      // A tick in the same open menu rebuilds the sector: it is found again by a column of
      // the value, when chosen.
      connect(choose, &QAction::triggered, this, [this, valueColumn] {
        // If the column no longer exists in the linked sheet, the choice ends without a dialog.
        const TSSheet* sheet = LinkedSheet();
        auto* column = sheet ? dynamic_cast<TSColumn*>(valueColumn.Find(*sheet)) : nullptr;
        if (FResponseSheetFrame && column && column->GetSector())
          FResponseSheetFrame->OpenOptionDisplayKindsForm(column->GetSector(), ColumnValue(column));
      });
    }
    FinishTempMenu(target);
  }
  // With several groups this gives the group captions their own accelerators; the items inside
  // were finished with their group.
  FinishTempMenu(mnuShowColumns);
  const bool has = !mnuShowColumns->actions().isEmpty();
  SetBarItemEnabled(mnuShowColumns->menuAction(), !IsProtected(Ord(TSProtectionKind::prkResponseSheetColumns)), has);
  mnuLayout->menuAction()->setVisible(has && FEditMode && !FSheetFrame->Sheet->GetIsPackaged());
}

void TfrmQueryPopupMenus::FillShowSeriesesItems() {
  const auto* chart = FResponseSheet ? FResponseSheet->Chart.get() : nullptr;
  if (!chart || !FSlice) return;
  const TSChart* sheetChart = FResponseSheetFrame ? FResponseSheetFrame->SheetChart() : nullptr;
  // A pie chart has no place for series other than data series, so the rest are left out of the
  // list.
  const bool piesOnly = sheetChart && sheetChart->Kind() == TSChartKind::ckPies;
  for (const auto& series : FSlice->Serieses) {
    if (piesOnly && series->Kind != TSSeriesKind::skData) continue;
    TSSeries* s = series.get();
    AddSheetObjectItem(mnuShowSerieses, *s, s->GetVisible(), !s->GetVisible() || CanHideSeries(*s),
                       [this](QAction* AItem, TSSheetObject& ASeries) {
                         ToggleSeries(AItem, dynamic_cast<TSSeries*>(&ASeries));
                       });
  }
  FinishTempMenu(mnuShowSerieses);
}

void TfrmQueryPopupMenus::FillShowSlicesItems() {
  const TSSection* section =
      FSlice ? FSlice->Section : (FSliceGroup && FSliceGroup->RightSlice ? FSliceGroup->RightSlice->Section : nullptr);
  if (!section) return;
  // Lists the slices of the whole section, not just those of the clicked group, and includes the
  // hidden ones, which could not be shown again otherwise.
  for (const auto& slice : section->Slices) {
    TSSlice* s = slice.get();
    AddSheetObjectItem(mnuShowSlices, *s, s->GetVisible(), !s->GetVisible() || s->CanHide(),
                       [this](QAction* AItem, TSSheetObject& ASlice) {
                         ToggleBandObjectVisibility(AItem, dynamic_cast<TSBandObject*>(&ASlice));
                       });
  }
  FinishTempMenu(mnuShowSlices);
}

void TfrmQueryPopupMenus::FillShowSectionsItems() {
  const TSSheet* sheet = FSheetFrame->Sheet;
  // Sections of the item band come before those of the data band, and either band may be missing.
  for (TSBand* band : {sheet->ItemBand, sheet->DataBand}) {
    if (!band) continue;
    for (const auto& section : band->Sections) {
      TSSection* s = section.get();
      AddSheetObjectItem(mnuShowSections, *s, s->GetVisible(), !s->GetVisible() || s->CanHide(),
                         [this](QAction* AItem, TSSheetObject& ASection) {
                           ToggleBandObjectVisibility(AItem, dynamic_cast<TSBandObject*>(&ASection));
                         });
    }
  }
  FinishTempMenu(mnuShowSections);
}

void TfrmQueryPopupMenus::FillSliceHeadersItems() {
  for (TSSlice* s : FSliceGroup->Slices) {
    // The heading of a hidden slice cannot be seen, so the list leaves that slice out.
    if (!s->GetVisible()) continue;
    AddSheetObjectItem(mnuSliceHeaders, *s, s->GetHeaderVisible(), !s->GetHeaderVisible() || s->CanHideHeader(),
                       [this](QAction* AItem, TSSheetObject& ASlice) {
                         ToggleBandObjectHeader(AItem, dynamic_cast<TSBandObject*>(&ASlice));
                       });
  }
  FinishTempMenu(mnuSliceHeaders);
}

// Goes through the levels of the request, not those of the sheet, because a hidden level has no
// TSLevel. With three requested entities and two levels in the sheet, the third entity gets an
// unticked, enabled item.
void TfrmQueryPopupMenus::FillShowLevelsItems() {
  const TSResponseSheet* sheet = FResponseSheet;
  for (int i = 0; i < sheet->RequestLevelEntities.Count(); ++i) {
    auto* entity = static_cast<TSLevelEntity*>(sheet->RequestLevelEntities[i]);
    const TSLevel* level = nullptr;
    for (const auto& candidate : sheet->Levels)
      if (candidate->LevelEntity() == entity) level = candidate.get();
    AddTempItem(mnuShowLevels, entity->GetDescription(), level, !level || level->CanHide(), entity,
                [this, entity](QAction* AItem) { ToggleLevel(AItem, entity); });
  }
  FinishTempMenu(mnuShowLevels);
}

// ---- toggles

void TfrmQueryPopupMenus::UpdateBandObjectItems(QMenu* AMenu, bool AHeader) {
  // Brings ticks and enabling in line with the sheet after a toggle, descending into group menus.
  // Enabling is computed again because hiding one object can decide whether a sibling may still be
  // hidden.
  for (QAction* item : AMenu->actions()) {
    if (item->menu()) {
      UpdateBandObjectItems(item->menu(), AHeader);
      continue;
    }
    // Separators and the column choice item have no object behind them and are passed over.
    auto* object = dynamic_cast<TSBandObject*>(TempItemObject(item));
    if (!object) continue;
    const bool shown = AHeader ? object->GetHeaderVisible() : object->GetVisible();
    item->setChecked(shown);
    item->setEnabled(!shown || (AHeader ? object->CanHideHeader() : object->CanHide()));
  }
}

void TfrmQueryPopupMenus::ToggleBandObjectVisibility(QAction* AItem, TSBandObject* AObject) {
  TSSheetFrame* frame = FSheetFrame;
  if (!frame || !AObject) return;
  {
    // The wait scope ends with the inner block, before the menu is refreshed. AObject is not used
    // after the toggle, as the rebuild may have replaced it.
    const TSWaitScope wait(true);
    frame->ToggleBandObjectVisibility(AObject);
    frame->FrameChanged();
    frame->UpdateView();
  }
  // The grid was rebuilt: the clicked cell is gone.
  FGridCell = nullptr;
  // An item of a built sub-menu: its siblings follow, the rest of the popup waits.
  if (QMenu* menu = BuiltMenuOf(AItem)) {
    UpdateBandObjectItems(menu, false);
    // The other items were prepared for the cell and objects from before the rebuild, so just the
    // built menu stays usable until the popup closes.
    DisableOtherMenuItems(menu);
  }
}

// Finds the built menu that directly holds an item, at most one level below a show sub-menu. For a
// fixed item the result is null, which tells the callers that there are no siblings to refresh.
QMenu* TfrmQueryPopupMenus::BuiltMenuOf(QAction* AItem) const {
  if (std::find(FTempBarButtons.begin(), FTempBarButtons.end(), AItem) == FTempBarButtons.end()) return nullptr;
  for (QMenu* menu : {mnuShowColumns, mnuShowSlices, mnuShowSections, mnuShowSerieses, mnuSliceHeaders, mnuShowLevels}) {
    if (menu->actions().contains(AItem)) return menu;
    for (QAction* sub : menu->actions())
      if (sub->menu() && sub->menu()->actions().contains(AItem)) return sub->menu();
  }
  return nullptr;
}

void TfrmQueryPopupMenus::ToggleBandObjectHeader(QAction* AItem, TSBandObject* AObject) {
  TSSheetFrame* frame = FSheetFrame;
  if (!frame || !AObject) return;
  frame->ToggleBandObjectHeaderVisibility(AObject);
  frame->FrameChanged();
  frame->UpdateView();
  FGridCell = nullptr;
  QMenu* menu = BuiltMenuOf(AItem);
  // The headings sub-menu is fixed, so BuiltMenuOf does not report it, yet it also stays open for
  // several choices and has to be handled here.
  if (!menu && mnuHeaders->actions().contains(AItem)) menu = mnuHeaders;
  if (!menu) return;
  if (menu == mnuHeaders) {
    mniColumnHeader->setChecked(FColumn && FColumn->GetHeaderVisible());
  } else {
    UpdateBandObjectItems(menu, true);
  }
  DisableOtherMenuItems(menu);
}

void TfrmQueryPopupMenus::ToggleLevel(QAction* AItem, TSLevelEntity* AEntity) {
  Q_UNUSED(AItem);
  if (!FResponseSheetFrame || !AEntity) return;
  {
    const TSWaitScope wait(true);
    // The panel follows the frame whose menu this is.
    TfrmControlPanel& panel = ControlPanel();
    // The panel may be linked to another frame at this moment, and toggling without this step
    // would change the levels of that frame.
    if (panel.ResponseSheetFrame() != FResponseSheetFrame) panel.LinkResponseSheetFrame(FResponseSheetFrame, false);
    panel.ToggleLevelVisibility(AEntity);
  }
  // The sheet was rebuilt on the new levels: what the click pointed at is gone.
  FGridCell = nullptr;
  FGridSector = nullptr;
  FLevel = nullptr;
  FColumn = nullptr;
  FSector = nullptr;
  FSlice = nullptr;
  FSliceGroup = nullptr;
  FBand = nullptr;
  FSection = nullptr;
  // The sheet is asked from the frame again instead of using FResponseSheet, because the items
  // must reflect the levels after the toggle.
  const TSResponseSheet* sheet = FResponseSheetFrame->ResponseSheet();
  for (QAction* item : mnuShowLevels->actions()) {
    auto* entity = static_cast<TSLevelEntity*>(item->property("Object").value<void*>());
    const TSLevel* level = nullptr;
    if (sheet && entity)
      for (const auto& candidate : sheet->Levels)
        if (candidate->LevelEntity() == entity) level = candidate.get();
    // An entity that now has a level is ticked, and can be unticked if the level allows it. The
    // items themselves stay in place, so the menu can remain open.
    item->setChecked(level);
    item->setEnabled(!level || level->CanHide());
  }
}

void TfrmQueryPopupMenus::ToggleSeries(QAction* AItem, TSSeries* ASeries) {
  if (!FResponseSheetFrame || !ASeries) return;
  FResponseSheetFrame->ToggleSeriesVisibility(ASeries);
  FResponseSheetFrame->FrameChanged();
  FResponseSheetFrame->UpdateView();
  FGridCell = nullptr;
  // Series have their own refresh loop because their right to be hidden comes from CanHideSeries,
  // not from the CanHide used for band objects.
  if (QMenu* menu = BuiltMenuOf(AItem)) {
    for (QAction* item : menu->actions()) {
      auto* s = dynamic_cast<TSSeries*>(TempItemObject(item));
      if (!s) continue;
      item->setChecked(s->GetVisible());
      item->setEnabled(!s->GetVisible() || CanHideSeries(*s));
    }
    DisableOtherMenuItems(menu);
  }
}

void TfrmQueryPopupMenus::SortClick(QAction* AItem) {
  TSSheetFrame* frame = FSheetFrame;
  auto* display = FColumn ? FColumn->GetDisplayColumn() : nullptr;
  if (!frame || !frame->Sheet || !display || !FLevel) return;
  // Clicking the unticked descending item gives the order with ordinal 1; clicking it again takes
  // the tick away and gives soNone, which ends the sort on that column.
  const TSSortOrder order = AItem->isChecked() ? TSSortOrder(AItem->data().toInt()) : TSSortOrder::soNone;
  const TSWaitScope wait(true);
  // The sort options are updated first, since the level is then sorted by them. The Shift state
  // goes along as the last argument.
  frame->Sheet->UpdateSort(FLevel, FPivotIndex, display, order, IsShiftHeld());
  frame->SortLevel(FLevel);
}

void TfrmQueryPopupMenus::LevelModeClick(int AImageTag) {
  if (!FResponseSheetFrame || !FLevel) return;
  const TSWaitScope wait(true);
  // The tag tells the frame which mode to switch, so the shelf and chart items share this method.
  FResponseSheetFrame->ToggleLevelMode(FLevel, AImageTag);
}

void TfrmQueryPopupMenus::CreateFilterClick(bool AOnClipBoard) {
  TSResponseSheetFrame* frame = FResponseSheetFrame;
  if (!frame || !frame->Sheet) return;
  TSSheetFilterCell cell;
  // The level menu filters by the level alone; elsewhere the column, its pivot index and the row
  // of the clicked cell describe the filter.
  if (FCurrentMenu == pmLevel) {
    cell.Level = FLevel;
  } else {
    cell.SheetObject = FColumn;
    cell.IsItem = IsValueCell();
    cell.PivotIndex = FPivotIndex;
    cell.FocusedRow = FGridCell && FGridCell->GridRow() ? FGridCell->GridRow()->Position : 0;
  }
  std::unique_ptr<TSFilter> filter;
  {
    const TSWaitScope wait(true);
    filter = frame->Sheet->CreateFilter(cell);
  }
  // Ownership of the filter passes to the frame. A null result means that none could be built, and
  // nothing is saved.
  if (filter) frame->SaveFilter(std::move(filter), AOnClipBoard);
}

// ASave chooses between storing the layout and deleting the stored one. The current menu decides
// what is meant: the columns of a sector for the column menu, the order of the slice group for the
// slice and sector menus.
void TfrmQueryPopupMenus::SaveLayoutClick(bool ASave) {
  if (!FSheetFrame) return;
  if (FCurrentMenu == pmColumn) {
    if (FSector) FSector->SaveDefaultLayout(ASave);
    // A list sheet keeps its slices' order as well.
    if (!FResponseSheetFrame && FSlice && FSlice->SliceGroup) FSlice->SliceGroup->SaveDefaultLayout(ASave);
  } else if (FCurrentMenu == pmSlice) {
    if (FSliceGroup) FSliceGroup->SaveDefaultLayout(ASave);
  } else if (FCurrentMenu == pmSector) {
    if (FSlice && FSlice->SliceGroup) FSlice->SliceGroup->SaveDefaultLayout(ASave);
  }
}
