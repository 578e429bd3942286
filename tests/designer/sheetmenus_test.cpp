// The grid's context menus on a response sheet of the demo (amounts of 2011 by region,
// province and customer): the clicked object, the edit mode and the sheet's protections
// choose the visible and enabled items (a table in tests/data/designer/sheetmenus.txt);
// sorting with and without Shift; the built sub-menus and their toggles; a handler run
// after its frame went does nothing.
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "charts/axis.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "charts/charttools.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/chartpartforms.h"
#include "designer/controlpanel.h"
#include "designer/responsesheetforms.h"
#include "designer/querypopupmenus.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "foundation/enumeration.h"
#include "gui/frame.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/series.h"
#include "query/sheetservices.h"
#include "query/slice.h"
#include "repository/entity.h"
#include "repository/value.h"
#include "listsheetframefixture.h"
#include "pivotcells.h"
#include "query/band.h"
#include "query/sector.h"
#include "responsesheetframefixture.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;

// A view page of its own, for the frame's edit mode.
class TSMenuViewFrame : public TSViewFrame {
 public:
  TSMenuViewFrame() : TSViewFrame(nullptr) {}
  void UpdateContent() override {}
};

void CollectMenuCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectMenuCells(*child, ACells);
}

void CollectMenuSectors(const TSGridLayer& ALayer, std::vector<TSGridSector*>& ASectors) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors) ASectors.push_back(sector.get());
  for (const auto& child : ALayer.Children) CollectMenuSectors(*child, ASectors);
}

// The visible items of a menu; a disabled one in brackets.
QStringList VisibleMenuItems(const QMenu* AMenu) {
  QStringList captions;
  if (!AMenu) return captions;
  for (const QAction* item : AMenu->actions()) {
    if (item->isSeparator() || !item->isVisible() || !HasVisibleItemLinks(item)) continue;
    captions << (item->isEnabled() ? item->text() : u'[' + item->text() + u']');
  }
  return captions;
}

class SheetMenus : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    TSSheetFormat& format = F.Sheet().AcquireSheetFormat(true);
    for (TSSheetFormatOption option :
         {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders, TSSheetFormatOption::sfoShowTitle,
          TSSheetFormatOption::sfoShowLevelLabels, TSSheetFormatOption::sfoShowSectionHeaders,
          TSSheetFormatOption::sfoShowSliceHeaders})
      format.Options.Include(option);
    F.ShowFrame();
    F.Frame->ViewFrame = &View;
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
    QueryPopupMenus().IsShiftPressed = [this] { return Shift; };
  }
  void TearDown() override {
    FreeQueryPopupMenus();
    FreeMenus();
    if (F.Frame) F.Frame->ViewFrame = nullptr;
  }

  // The sheet pivoted in edit mode, its amounts narrowed so that several pivot items
  // (twelve months each) share the screen; AWidth wider lets the columns scroll.
  TSResponseSheet& ShowNarrowPivot(int AWidth = 10) {
    View.SetEditMode(true);
    F.Frame->ToggleSheetMode(TSSheetMode::smPivot);
    F.Frame->UpdateSheet(true);
    TSResponseSheet& sheet = F.Sheet();
    for (TSSheetObjectOption* object : sheet.SheetCustomization->ColumnOptions)
      if (auto* option = dynamic_cast<TSColumnOption*>(object); option && option->ColumnKind == TSColumnKind::ckQuantity)
        option->SetGridWidth(AWidth);
    sheet.UpdateSheetObjectsPositions();
    F.Frame->UpdateView();
    return sheet;
  }
  std::vector<TSGridCell*> Cells() const {
    std::vector<TSGridCell*> cells;
    CollectMenuCells(*F.Frame->grGrid->GridStrip, cells);
    return cells;
  }
  TSLevel* LevelOf(const void* AData, const TSSheet* ASheet = nullptr) const {
    for (const auto& level : (ASheet ? *ASheet : static_cast<const TSSheet&>(F.Sheet())).Levels)
      if (level.get() == AData) return level.get();
    return nullptr;
  }
  static QString ColumnCode(const TSColumn* AColumn) {
    const auto* display = dynamic_cast<const TSDisplayColumn*>(AColumn);
    if (!display) return {};
    if (display->GetKind() != TSColumnKind::ckQuantity && display->GetLevelEntity())
      return display->GetLevelEntity()->GetCode();
    // A quantity, or a list's column: the value of its display.
    return display->Display && display->Display->GetValue() ? display->Display->GetValue()->GetCode() : QString();
  }
  // A cell by what it shows: "value:CODE/LEVEL" (a data cell of a column of that entity or
  // measure on the level of that entity, "total" for the totals), "header:CODE",
  // "level:CODE", "section", "slice", "title"; after an "@", "totals" keeps to the pivot's
  // totals band, "first" ("last") to the first (last) row of its level.
  TSGridCell* FindCell(const QString& AWhat) { return FindCellIn(*F.Frame, AWhat); }
  TSGridCell* FindCellIn(const TSSheetFrame& AFrame, const QString& AWhat) {
    // A band shows a caption of its own only on a pivot's header rows: a cell carrying the
    // band stands for it.
    if (AWhat == u"band") return Scratch.Object(F.Sheet().DataBand);
    const QString what = AWhat.section(u'@', 0, 0);
    const QStringList where = AWhat.section(u'@', 1).split(u'@', Qt::SkipEmptyParts);
    const QString kind = what.section(u':', 0, 0), code = what.section(u':', 1).section(u'/', 0, 0),
                  onLevel = what.section(u'/', 1);
    const auto placeMatches = [&where](const TSGridCell* ACell) {
      const auto* object = dynamic_cast<const TSBandObject*>(static_cast<const TSSheetObject*>(ACell->Data));
      const TSBand* band = object ? object->GetBand() : nullptr;
      if ((band && band->Kind == TSBandKind::bkTotal) != where.contains(u"totals"_s)) return false;
      const TSGridRow* row = ACell->GridSector->GridRow();
      if (where.contains(u"first"_s) && row->Position != 0) return false;
      return !where.contains(u"last"_s) || row->Position == row->GridRowSet()->RowCount - 1;
    };
    const auto levelMatches = [&onLevel](const TSColumn* AColumn) {
      if (onLevel.isEmpty()) return true;
      const TSLevel* level = AColumn->GetLevel();
      if (onLevel == u"total") return level && level->LevelKind == TSLevelKind::lvTotal;
      return level && level->LevelEntity() && level->LevelEntity()->GetCode() == onLevel;
    };
    std::vector<TSGridCell*> cells;
    CollectMenuCells(*AFrame.grGrid->GridStrip, cells);
    for (TSGridCell* cell : cells) {
      if (kind == u"title") {
        if (!cell->Data && dynamic_cast<TSCaptionGridCell*>(cell)) return cell;
        continue;
      }
      if (!cell->Data || cell->IsBackground()) continue;
      if (TSLevel* level = LevelOf(cell->Data, AFrame.Sheet)) {
        if (!where.isEmpty()) continue;
        if (kind == u"level" && level->LevelEntity() && level->LevelEntity()->GetCode() == code) return cell;
        continue;
      }
      auto* object = static_cast<TSSheetObject*>(cell->Data);
      auto* column = dynamic_cast<TSColumn*>(object);
      if (!placeMatches(cell)) continue;
      if (kind == u"value" && column && IsItemGridCell(cell) && ColumnCode(column) == code && levelMatches(column))
        return cell;
      if (kind == u"header" && column && dynamic_cast<TSHeaderGridCell*>(cell) && ColumnCode(column) == code)
        return cell;
      if (kind == u"section" && dynamic_cast<TSSection*>(object)) return cell;
      if (kind == u"slice" && dynamic_cast<TSSlice*>(object)) return cell;
    }
    return nullptr;
  }
  // A grid sector clicked outside its cells: "sector:slice" one of a slice's sector,
  // "sector:band" one of a band's sector without slices.
  TSGridSector* FindSectorIn(const TSSheetFrame& AFrame, const QString& AWhat) const {
    std::vector<TSGridSector*> sectors;
    CollectMenuSectors(*AFrame.grGrid->GridStrip, sectors);
    const bool withSlice = AWhat.section(u':', 1) == u"slice";
    for (TSGridSector* gridSector : sectors) {
      if (!gridSector->Data || LevelOf(gridSector->Data, AFrame.Sheet)) continue;
      auto* sector = dynamic_cast<TSSector*>(static_cast<TSSheetObject*>(gridSector->Data));
      if (sector && (sector->GetSlice() != nullptr) == withSlice) return gridSector;
    }
    return nullptr;
  }
  // The list frame of the table's "list" rows, made on first need.
  TSListFrameFixture& List() {
    if (!FList) FList = std::make_unique<TSListFrameFixture>(30);
    return *FList;
  }
  QMenu* Click(TSGridItem* AItem, TSSheetFrame* AFrame = nullptr) {
    Shown = nullptr;
    QueryPopupMenus().LinkSheetFrame(AFrame ? AFrame : F.Frame, AItem, nullptr, nullptr);
    return Shown;
  }
  static QStringList Items(const QMenu* AMenu) { return VisibleMenuItems(AMenu); }

  TSResponseSheetFrameFixture F;
  TSMenuViewFrame View;
  QMenu* Shown = nullptr;
  bool Shift = false;
  std::unique_ptr<TSListFrameFixture> FList;
  TSPivotCells Scratch;
};

// The table: for each clicked object, edit mode and protections, the menu's visible items,
// a disabled one in brackets.
TEST_F(SheetMenus, TheClickedObjectEditModeAndProtectionsChooseTheItems) {
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR) + u"/tests/data/designer/sheetmenus.txt"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int cases = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.trimmed().startsWith(u'#')) continue;
    const QStringList fields = line.split(u'|');
    ASSERT_EQ(fields.size(), 5) << line.toStdString();
    SCOPED_TRACE(line.toStdString());
    ++cases;
    const QString frameKind = fields[0].trimmed(), what = fields[1].trimmed();
    ASSERT_TRUE(frameKind == u"response" || frameKind == u"list") << frameKind.toStdString();
    const bool list = frameKind == u"list";
    TSSheetFrame* frame = list ? static_cast<TSSheetFrame*>(List().Frame.get()) : F.Frame;
    (list ? static_cast<TSViewFrame&>(List().View) : View).SetEditMode(fields[2].trimmed() == u"edit");
    TSProtectionKinds kinds;
    for (const QString& name : fields[3].simplified().split(u' ', Qt::SkipEmptyParts)) {
      if (name == u"-") continue;
      const auto kind = EnumFromName<TSProtectionKind>(name);
      ASSERT_TRUE(kind.has_value()) << name.toStdString();
      kinds.Include(*kind);
    }
    F.Sheet().ProtectionKinds = kinds;
    TSGridItem* item = what.startsWith(u"sector:") ? static_cast<TSGridItem*>(FindSectorIn(*frame, what))
                                                    : FindCellIn(*frame, what);
    ASSERT_NE(item, nullptr) << what.toStdString();
    QStringList expected;
    for (const QString& caption : fields[4].split(u',', Qt::SkipEmptyParts)) expected << caption.trimmed();
    EXPECT_EQ(Items(Click(item, frame)).join(u", "_s).toStdString(), expected.join(u", "_s).toStdString());
  }
  F.Sheet().ProtectionKinds = {};
  EXPECT_GT(cases, 0);
}

// The sort items check the column's sort; a checked item clicked again removes it; with
// Shift held a sort is added to the level's sorts, without it replaces them.
TEST_F(SheetMenus, SortItemsWithAndWithoutShift) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSGridCell* amount = FindCell(u"value:IMPORTO/REGIONE"_s);
  ASSERT_NE(amount, nullptr);
  ASSERT_EQ(Click(amount), menus.pmColumn);
  TSLevel* level = menus.Level();
  ASSERT_NE(level, nullptr);
  auto* amountColumn = menus.Column()->GetDisplayColumn();
  const auto sorts = [level] {
    std::vector<std::pair<TSDisplayColumn*, TSSortOrder>> result;
    for (int i = 0; i < level->LevelOption->SortOptions.Count(); ++i)
      result.emplace_back(level->LevelOption->SortOptions[i]->DisplayColumn, level->LevelOption->SortOptions[i]->SortOrder);
    return result;
  };
  ASSERT_TRUE(menus.mniSortDescending->isVisible());
  menus.mniSortDescending->trigger();
  ASSERT_EQ(sorts().size(), 1u);
  EXPECT_EQ(sorts()[0], std::pair(amountColumn, TSSortOrder::soDescending));
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  EXPECT_TRUE(menus.mniSortDescending->isChecked());
  EXPECT_FALSE(menus.mniSortAscending->isChecked());

  // The description of the same level's rows, with Shift: added after the amounts.
  TSGridCell* name = nullptr;
  for (TSGridCell* cell : Cells()) {
    auto* column = cell->Data && !LevelOf(cell->Data) ? dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data)) : nullptr;
    if (column && IsItemGridCell(cell) && column->GetLevel() == level && column->GetKind() == TSColumnKind::ckDescription)
      name = cell;
  }
  ASSERT_NE(name, nullptr);
  ASSERT_EQ(Click(name), menus.pmColumn);
  auto* nameColumn = menus.Column()->GetDisplayColumn();
  Shift = true;
  menus.mniSortAscending->trigger();
  ASSERT_EQ(sorts().size(), 2u);
  EXPECT_EQ(sorts()[1], std::pair(nameColumn, TSSortOrder::soAscending));
  // Without Shift the name's sort replaces both.
  Shift = false;
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  menus.mniSortAscending->trigger();
  ASSERT_EQ(sorts().size(), 1u);
  EXPECT_EQ(sorts()[0], std::pair(amountColumn, TSSortOrder::soAscending));
  // Clicked again while checked: the sort goes.
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  ASSERT_TRUE(menus.mniSortAscending->isChecked());
  menus.mniSortAscending->trigger();
  EXPECT_TRUE(sorts().empty());
}

// Menus open without blocking: a grid rebuilt meanwhile frees the cell under the mouse. An
// item chosen afterwards then does nothing, where it would reach freed cells (the sanitizers
// of the test build watch), and the next menu works on the new grid.
TEST_F(SheetMenus, AnItemChosenAfterTheGridWasRebuiltReachesNothingFreed) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  Menus().ShowMenu = [this](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    AMenu->popup(APos);
  };
  QClipboard* clipboard = QGuiApplication::clipboard();
  const auto choose = [&](QAction* AItem) {
    ASSERT_TRUE(Shown && Shown->isVisible());
    const QRect place = Shown->actionGeometry(AItem);
    ASSERT_TRUE(place.isValid());
    QTest::mouseClick(Shown, Qt::LeftButton, {}, place.center());
    EXPECT_FALSE(Shown->isVisible());
  };
  TSGridCell* amount = FindCell(u"value:IMPORTO/REGIONE"_s);
  ASSERT_NE(amount, nullptr);
  const QString text = amount->EditText();
  ASSERT_FALSE(text.isEmpty());
  // Without a rebuild the item copies the cell's text.
  clipboard->setText(u"prima"_s);
  ASSERT_EQ(Click(amount), menus.pmColumn);
  choose(menus.mniCopyText);
  EXPECT_EQ(clipboard->text(), text);
  // Rebuilt while the menu is open: nothing is copied and the column is no longer reached.
  clipboard->setText(u"prima"_s);
  const TSGridItemRef<TSGridCell> clicked = FindCell(u"value:IMPORTO/REGIONE"_s);
  ASSERT_EQ(Click(clicked), menus.pmColumn);
  ASSERT_NE(menus.Column(), nullptr);
  F.Frame->UpdateView();
  ASSERT_EQ(clicked.get(), nullptr) << "the rebuild kept the cell";
  choose(menus.mniCopyText);
  EXPECT_EQ(clipboard->text(), u"prima"_s);
  EXPECT_EQ(menus.Column(), nullptr);
  // The next menu is linked to the new grid's cell.
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  choose(menus.mniCopyText);
  EXPECT_EQ(clipboard->text(), text);
}

// A toggle in a built sub-menu changes the sheet, re-reads its siblings and disables the
// popup's other items until the next popup.
TEST_F(SheetMenus, AToggleInASubMenuDisablesTheOtherItemsUntilTheNextPopup) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  ASSERT_EQ(Click(FindCell(u"level:REGIONE"_s)), menus.pmLevel);
  // One item per level of the request, each shown.
  const QList<QAction*> levels = menus.mnuShowLevels->actions();
  ASSERT_EQ(levels.size(), 3);
  for (QAction* item : levels) EXPECT_TRUE(item->isChecked()) << item->text().toStdString();
  EXPECT_TRUE(IsMultiChoice(menus.mnuShowLevels));
  // Hiding the customers goes through the control panel to the sheet; the item follows
  // and the rest of the popup stays as it was.
  QAction* customers = levels.back();
  auto* customerEntity = static_cast<TSLevelEntity*>(F.Sheet().RequestLevelEntities[2]);
  ASSERT_EQ(customerEntity->GetCode(), u"CLIENTE"_s);
  ASSERT_EQ(QString(customers->text()).remove(u'&'), customerEntity->GetDescription());
  customers->trigger();
  EXPECT_EQ(F.Sheet().LevelEntities.Count(), 2);
  EXPECT_FALSE(customers->isChecked());
  EXPECT_TRUE(menus.mniCellStyle->isEnabled());
  F.Frame->UpdateView();

  const auto columnItems = [&menus] {
    QList<QAction*> items;
    for (QAction* item : menus.mnuShowColumns->actions())
      if (!item->isSeparator() && !item->menu() && item->isCheckable()) items << item;
    return items;
  };
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  const qsizetype listed = columnItems().size();
  // With Shift held every display column of the sector is offered, also those not listed.
  Shift = true;
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  const QList<QAction*> columns = columnItems();
  EXPECT_GT(columns.size(), listed);
  ASSERT_FALSE(columns.isEmpty());
  // A hidden column of the amounts' sector, shown from the sub-menu.
  QAction* hidden = nullptr;
  for (QAction* item : columns)
    if (!item->isChecked() && item->isEnabled() && !hidden) hidden = item;
  ASSERT_NE(hidden, nullptr);
  const QString caption = hidden->text();
  hidden->trigger();
  EXPECT_TRUE(hidden->isChecked()) << "the item follows the column";
  for (QAction* item : {menus.mniHideColumn, menus.mniCopyText, menus.mniBestFit, menus.mniSortAscending})
    if (item->isVisible()) {
      EXPECT_FALSE(item->isEnabled()) << item->text().toStdString();
    }
  EXPECT_TRUE(menus.mnuShowColumns->menuAction()->isEnabled());
  // The next popup: enabled again, the column shown.
  Shift = false;
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  EXPECT_TRUE(menus.mniCopyText->isEnabled());
  bool found = false;
  for (QAction* item : menus.mnuShowColumns->actions())
    if (item->text() == caption) {
      found = true;
      EXPECT_TRUE(item->isChecked());
    }
  EXPECT_TRUE(found);
}

// The columns of a quantity's sector end with "Scelta colonne..." after a separator, and
// the next popup lists them afresh (nothing left over from the last one).
TEST_F(SheetMenus, AQuantitysColumnsEndWithTheColumnChoice) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  const QList<QAction*> items = menus.mnuShowColumns->actions();
  ASSERT_GE(items.size(), 3);
  EXPECT_EQ(QString(items.back()->text()).remove(u'&'), u"Scelta colonne..."_s);
  EXPECT_TRUE(items[items.size() - 2]->isSeparator());
  for (QAction* item : items) EXPECT_EQ(item->menu(), nullptr) << "one value, no sub-menu";
  for (int again = 0; again < 3; ++again) {
    ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
    EXPECT_EQ(menus.mnuShowColumns->actions().size(), items.size());
  }
}

// The display kinds dialog as the launcher opens it: records the sector and the value it
// was opened on, and is cancelled.
class TfrmRecordedDisplayKinds : public TfrmOptionDisplayKindsForm {
 public:
  explicit TfrmRecordedDisplayKinds(std::vector<std::pair<TSSector*, TSValue*>>& AOpened) : FOpened(AOpened) {}
  int Open(TSResponseSheetFrame*, TSSector* ASector, TSValue* AValue) override {
    FOpened.emplace_back(ASector, AValue);
    return TSModalResult::mrCancel;
  }

 private:
  std::vector<std::pair<TSSector*, TSValue*>>& FOpened;
};

// "Visualizza" stays open after a tick, which rebuilds the grid: "Scelta colonne..." clicked
// next in the same open menu (Qt closes the popup before it runs the item) opens the dialog
// on the amounts' sector the sheet holds now.
TEST_F(SheetMenus, TheColumnChoiceAfterATickInTheSameOpenMenuOpensOnTheSectorShownNow) {
  std::vector<std::pair<TSSector*, TSValue*>> opened;
  RegisterResponseSheetDialog(u"TfrmOptionDisplayKinds"_s,
                              [&opened] { return std::make_unique<TfrmRecordedDisplayKinds>(opened); });
  const auto unregister = qScopeGuard([] { RegisterResponseSheetDialog(u"TfrmOptionDisplayKinds"_s, nullptr); });
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  Menus().ShowMenu = [this](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    AMenu->popup(APos);
  };
  const auto click = [](QMenu* AMenu, QAction* AItem) {
    const QRect place = AMenu->actionGeometry(AItem);
    ASSERT_TRUE(place.isValid()) << AItem->text().toStdString();
    QTest::mouseMove(AMenu, place.center());
    QTest::mouseClick(AMenu, Qt::LeftButton, {}, place.center());
  };
  // Shift held while the menu opens offers every display column of the sector.
  Shift = true;
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  Shift = false;
  ASSERT_TRUE(menus.pmColumn->isVisible());
  click(menus.pmColumn, menus.mnuShowColumns->menuAction());
  ASSERT_TRUE(QTest::qWaitFor([&menus] { return menus.mnuShowColumns->isVisible(); }, 2000));
  QAction* tick = nullptr;
  QAction* choose = nullptr;
  for (QAction* item : menus.mnuShowColumns->actions()) {
    const QString caption = QString(item->text()).remove(u'&');
    if (caption == u"Montante percentuale"_s) tick = item;
    if (caption == u"Scelta colonne..."_s) choose = item;
  }
  ASSERT_NE(tick, nullptr);
  ASSERT_NE(choose, nullptr);
  ASSERT_FALSE(tick->isChecked());
  click(menus.mnuShowColumns, tick);
  ASSERT_TRUE(tick->isChecked());
  ASSERT_TRUE(menus.mnuShowColumns->isVisible()) << "the menu stays open after a tick";
  EXPECT_TRUE(choose->isEnabled());
  click(menus.mnuShowColumns, choose);
  EXPECT_FALSE(menus.pmColumn->isVisible());

  TSGridCell* amount = FindCell(u"value:IMPORTO/REGIONE"_s);
  auto* column = amount ? dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(amount->Data)) : nullptr;
  ASSERT_NE(column, nullptr);
  ASSERT_EQ(opened.size(), 1u) << "the choice did nothing";
  EXPECT_EQ(opened[0].first, column->GetSector());
  ASSERT_NE(opened[0].second, nullptr);
  EXPECT_EQ(opened[0].second->GetCode(), u"IMPORTO"_s);
}

// With verbose headers off, the sector that holds the counter of a level's rows (the
// provinces of each region) gives the level a header row of its own, whether the counter's
// own header shows or not: with every header of that sector hidden, the regions keep their
// header row when the sheet is built again.
TEST_F(SheetMenus, ALevelKeepsItsHeaderRowForItsCounterWithTheCountersHeaderHidden) {
  ASSERT_FALSE(F.Sheet().SheetFormat->Options.Contains(TSSheetFormatOption::sfoShowVerboseColumnHeaders));
  // The regions' level, their counter and the sector it stands in, as the sheet holds them now.
  const auto regions = [this]() -> TSLevel* {
    for (const auto& level : F.Sheet().Levels)
      if (level->LevelEntity() && level->LevelEntity()->GetCode() == u"REGIONE"_s) return level.get();
    return nullptr;
  };
  const auto counterSector = [&]() -> std::pair<TSColumn*, TSSliceSector*> {
    const TSLevel* level = regions();
    if (!level) return {};
    for (const auto& group : F.Sheet().ItemsSection()->SliceGroups)
      if (TSSliceSector* sector = group->Visible && group->RightSlice ? group->RightSlice->Sector(level->Id) : nullptr)
        for (TSColumn* column : sector->Columns)
          if (column->GetKind() == TSColumnKind::ckCounter) return {column, sector};
    return {};
  };
  // The template hides the counters' slice: shown, as the slice menu's "Visualizza" shows it.
  TSSlice* counters = nullptr;
  for (const auto& group : F.Sheet().ItemsSection()->SliceGroups)
    if (group->RightSlice && group->RightSlice->Kind == TSSliceKind::slkCounter) counters = group->RightSlice;
  ASSERT_NE(counters, nullptr);
  ASSERT_FALSE(counters->GetVisible());
  F.Frame->ToggleBandObjectVisibility(counters);
  ASSERT_TRUE(F.Frame->UpdateSheet(true));
  F.Frame->UpdateView();

  // Every header of the counters' sector hidden, as the column menu's "Intestazioni" >
  // "Colonna" hides one.
  const auto headerShown = [&]() -> TSColumn* {
    const TSSliceSector* sector = counterSector().second;
    for (TSColumn* column : sector ? sector->Columns : std::vector<TSColumn*>())
      if (column->GetHeaderVisible()) return column;
    return nullptr;
  };
  ASSERT_NE(counterSector().first, nullptr);
  for (int hidden = 0; TSColumn* column = headerShown(); ++hidden) {
    ASSERT_LT(hidden, 10);
    F.Frame->ToggleBandObjectHeaderVisibility(column);
    ASSERT_TRUE(F.Frame->UpdateSheet(true));
  }
  F.Frame->UpdateView();

  const auto [counter, sector] = counterSector();
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(sector->SectorFlags.Contains(TSSectorFlag::sfIndipendentColumnHeaders));
  EXPECT_TRUE(regions()->LevelFlags.Contains(TSLevelFlag::lfIndipendentColumnHeaders));
}

// A menu stays open while timers run: a timer reopening the sheet frees every column the
// "Visualizza" sub-menu listed. A column chosen afterwards is the reopened sheet's column of
// that caption, shown as the user asked, and the sub-menu's items follow the new columns.
TEST_F(SheetMenus, AColumnChosenAfterATimerReopenedTheSheetIsTheReopenedSheetsColumn) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  // With Shift held the sub-menu lists the hidden columns too.
  Shift = true;
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  QAction* hidden = nullptr;
  for (QAction* item : menus.mnuShowColumns->actions())
    if (!hidden && item->isCheckable() && !item->isChecked() && item->isEnabled()) hidden = item;
  ASSERT_NE(hidden, nullptr);
  const QString caption = QString(hidden->text()).remove(u'&');
  // The amounts' display columns (those the sub-menu lists) as the sheet now holds them.
  const auto amountColumn = [this](const QString& ACaption) -> TSColumn* {
    TSGridCell* cell = FindCell(u"value:IMPORTO/REGIONE"_s);
    auto* column = cell ? dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data)) : nullptr;
    if (!column || !column->GetSector()) return nullptr;
    for (TSColumn* each : column->GetSector()->Columns)
      if (each->IsDisplayColumn() && each->GetCaption() == ACaption) return each;
    return nullptr;
  };
  ASSERT_NE(amountColumn(caption), nullptr);
  ASSERT_FALSE(amountColumn(caption)->GetVisible());

  menus.mnuShowColumns->popup(F.Frame->mapToGlobal(QPoint(20, 20)));
  ASSERT_TRUE(menus.mnuShowColumns->isVisible());
  bool reopened = false;
  QTimer::singleShot(0, F.Frame, [&] { reopened = F.Frame->UpdateSheet(true); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return reopened; }, 2000));
  ASSERT_TRUE(menus.mnuShowColumns->isVisible());
  const QRect place = menus.mnuShowColumns->actionGeometry(hidden);
  ASSERT_TRUE(place.isValid());
  QTest::mouseClick(menus.mnuShowColumns, Qt::LeftButton, {}, place.center());

  TSColumn* shown = amountColumn(caption);
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->GetVisible());
  EXPECT_TRUE(hidden->isChecked()) << "the item follows the reopened sheet's column";
  menus.mnuShowColumns->hide();
}

// A right click on the selected rows: "Includi" and "Escludi" mark or unmark every selected
// row of the list, the others untouched.
TEST_F(SheetMenus, TheSelectedRowsMenuIncludesAndExcludesThem) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSListFrameFixture& list = List();
  TSGrid& grid = *list.Frame->grGrid;
  list.Frame->grGridCheck(list.Rows()->Row(5)->CheckBoxGridCell);
  ASSERT_TRUE(list.Frame->IsPositionMarked(5));
  // The focused row first: focusing clears a selection.
  grid.SetFocusedGridRow(list.Rows()->Row(3));
  grid.States.Include(TSGridState::gsCtrlDown);
  grid.UpdateRowsSelection(1);
  grid.States.Exclude(TSGridState::gsCtrlDown);
  ASSERT_EQ(grid.FocusedGridRow(), list.Rows()->Row(3));
  QList<int> selected;
  for (int p = 0; p < 8; ++p)
    if (grid.SelectedRows().GetBit(p)) selected << p;
  ASSERT_TRUE(selected.contains(1));
  ASSERT_FALSE(selected.contains(5));
  const auto marked = [&list] {
    QList<int> positions;
    for (int p = 0; p < 8; ++p)
      if (list.Frame->IsPositionMarked(p)) positions << p;
    return positions;
  };
  ASSERT_TRUE(grid.OnSelectedRowPopup);
  Shown = nullptr;
  grid.OnSelectedRowPopup(&grid);
  ASSERT_EQ(Shown, menus.pmIncludeExclude);
  EXPECT_EQ(Items(Shown), (QStringList{u"&Includi"_s, u"&Escludi"_s}));
  menus.mniIncludeRows->trigger();
  QList<int> included = selected;
  included << 5;
  std::sort(included.begin(), included.end());
  EXPECT_EQ(marked(), included);
  EXPECT_EQ(list.Frame->Changes, 2);
  grid.OnSelectedRowPopup(&grid);
  menus.mniExcludeRows->trigger();
  EXPECT_EQ(marked(), QList<int>{5});
}

// The menus hold no strong reference: after the frame went, every command does nothing.
TEST_F(SheetMenus, AHandlerAfterItsFrameWentDoesNothing) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  ASSERT_EQ(Click(FindCell(u"value:IMPORTO/REGIONE"_s)), menus.pmColumn);
  QList<QAction*> items = menus.pmColumn->actions();
  for (QAction* item : menus.mnuShowColumns->actions()) items << item;
  delete F.Frame;
  F.Frame = nullptr;
  EXPECT_EQ(menus.SheetFrame(), nullptr);
  for (QAction* item : items)
    if (!item->menu() && item != menus.mniCopyText) item->trigger();
}


// The item style dialog as the launcher opens it: records the pivot item whose option it
// was given, and is cancelled.
class TfrmRecordedItemStyle : public TfrmSheetStyleObjectOptionForm {
 public:
  TfrmRecordedItemStyle(const TSResponseSheet& ASheet, int& AItem) : FSheet(ASheet), FItem(AItem) {}
  int Open(TSResponseSheetFrame*, TSSheetStyleObjectOption*, TSSheetStyleObjectOption* AItemOption, TSSheetStyle*,
           TSSheetStyle*, bool) override {
    FItem = -1;
    for (int p = 0; p < FSheet.DataBand->PivotCount; ++p)
      if (AItemOption && FSheet.ItemOption(TSBandKind::bkData, p) == AItemOption) FItem = p;
    return TSModalResult::mrCancel;
  }

 private:
  const TSResponseSheet& FSheet;
  int& FItem;
};

// While it lives, the item style dialog is the recording one: Item is the pivot item the
// last dialog was opened on (-1: none of the sheet's).
struct TSItemStyleRecorder {
  explicit TSItemStyleRecorder(const TSResponseSheet& ASheet) {
    RegisterResponseSheetDialog(u"TfrmSheetStyleObjectOption"_s,
                                [this, &ASheet] { return std::make_unique<TfrmRecordedItemStyle>(ASheet, Item); });
  }
  TSItemStyleRecorder(const TSItemStyleRecorder&) = delete;
  ~TSItemStyleRecorder() { RegisterResponseSheetDialog(u"TfrmSheetStyleObjectOption"_s, nullptr); }
  int Item = -1;
};

// Pivoted (the provinces across), every cell of the data band belongs to the pivot item of
// the column it lies in: a value cell links that item (a cell of the pivot level itself
// links item 0, which its sorts take), and "Stile ite&m..." styles that item, also from the
// pivot level's header cells, where the user names the item.
TEST_F(SheetMenus, APivotedCellTakesThePivotItemOfItsColumn) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSResponseSheet& sheet = ShowNarrowPivot();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_GT(sheet.DataBand->PivotCount, 2);
  TSItemStyleRecorder styled(sheet);
  // The pivot item whose grid band a cell lies in.
  const auto pivotOf = [&sheet](const TSGridCell* ACell) {
    const TSBand& band = *sheet.DataBand;
    for (int p = band.FirstPivotIndex; p >= 0 && p <= band.LastPivotIndex; ++p) {
      if (band.GetGridBand(p) == ACell->GridBand()) return p;
      for (const auto& section : band.Sections) {
        if (section->GetGridBand(p) == ACell->GridBand()) return p;
        for (const auto& slice : section->Slices)
          if (slice->GetGridBand(p) == ACell->GridBand()) return p;
      }
    }
    return -1;
  };
  std::set<int> values, headers;
  int itemStyles = 0;
  std::vector<TSGridCell*> cells = Cells();
  for (std::size_t i = 0; i < cells.size(); ++i) {
    TSGridCell* cell = cells[i];
    auto* column = cell->Data && !LevelOf(cell->Data) ? dynamic_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data))
                                                      : nullptr;
    if (!column || !IsItemGridCell(cell) || column->GetBand() != sheet.DataBand) continue;
    const int item = pivotOf(cell);
    ASSERT_GE(item, 0);
    const TSLevel* level = column->GetLevel();
    const bool onPivot = level && level->IsPivotLevel;
    SCOPED_TRACE(column->GetHeader().toStdString() + (onPivot ? " on the pivot level" : ""));
    // The first cell of each item of either kind; the item style from the first items where
    // the menu offers it (the dialog's Cancel fills the grid again, the same cells in the
    // same places).
    if (!(onPivot ? headers : values).insert(item).second) continue;
    Click(cell);
    EXPECT_EQ(menus.PivotIndex(), onPivot ? 0 : item);
    if (item > 3 || !menus.mniItemStyle->isVisible()) continue;
    styled.Item = -2;
    menus.mniItemStyle->trigger();
    EXPECT_EQ(styled.Item, item);
    ++itemStyles;
    cells = Cells();
  }
  EXPECT_GT(values.size(), 2u) << "value cells of several pivot items";
  EXPECT_GT(headers.size(), 2u) << "header cells of several pivot items";
  EXPECT_GE(itemStyles, 4) << "the item style of the first pivot items";
}

// Pivoted, a sector of the data band clicked beside its cells (not on a cell) opens the
// sector's menu, whose "Stile ite&m..." styles the pivot item the sector stands for.
TEST_F(SheetMenus, APivotedSectorStylesThePivotItemItStandsFor) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSResponseSheet& sheet = ShowNarrowPivot();
  ASSERT_TRUE(sheet.PivotMode);
  ASSERT_GT(sheet.DataBand->PivotCount, 2);
  TSItemStyleRecorder styled(sheet);
  std::set<int> items;
  for (int round = 0; round < 8; ++round) {
    // The sectors again after each dialog, whose end fills the grid again.
    std::vector<TSGridSector*> sectors;
    CollectMenuSectors(*F.Frame->grGrid->GridStrip, sectors);
    TSGridSector* next = nullptr;
    for (TSGridSector* gridSector : sectors) {
      if (!gridSector->Data || LevelOf(gridSector->Data) || items.count(gridSector->PivotIndex)) continue;
      auto* sector = dynamic_cast<TSSector*>(static_cast<TSSheetObject*>(gridSector->Data));
      if (sector && !sector->GetSlice() && sector->GetBand() == sheet.DataBand) {
        next = gridSector;
        break;
      }
    }
    if (!next) break;
    const int item = next->PivotIndex;
    items.insert(item);
    SCOPED_TRACE(item);
    ASSERT_EQ(Click(next), menus.pmSector);
    ASSERT_TRUE(menus.mniItemStyle->isVisible());
    EXPECT_TRUE(menus.mniItemStyle->isEnabled());
    styled.Item = -2;
    menus.mniItemStyle->trigger();
    EXPECT_EQ(styled.Item, item);
  }
  EXPECT_GT(items.size(), 2u) << "sectors of several pivot items";
}

// ---- the chart's menus

// A dialog of the chart's parts: the launcher's table makes it under the name asked for; it
// records that name with the part it was opened on, and is cancelled.
class TfrmRecordedChartDialog : public TfrmResponseSheetFrameForm,
                                public TSChartPartForm<TSAxis*>,
                                public TSChartPartForm<TSChartTitleKind>,
                                public TSChartPartForm<TSLegend*>,
                                public TSChartPartForm<const TSLegendItem&>,
                                public TSChartPartForm<TSSeries*>,
                                public TSChartPartForm<TSDrawWall*> {
 public:
  explicit TfrmRecordedChartDialog(QStringList& AOpened, QString AName) : FOpened(AOpened), FName(std::move(AName)) {}
  int Open(TSResponseSheetFrame* AFrame, TSAxis* AAxis) override {
    return OpenOn(AFrame, u"axis "_s + EnumName(AAxis->Kind()));
  }
  int Open(TSResponseSheetFrame* AFrame, TSChartTitleKind AKind) override {
    return OpenOn(AFrame, u"title "_s + EnumName(AKind));
  }
  int Open(TSResponseSheetFrame* AFrame, TSLegend* ALegend) override {
    return OpenOn(AFrame, u"legend "_s + EnumName(ALegend->Kind));
  }
  int Open(TSResponseSheetFrame* AFrame, const TSLegendItem& AItem) override {
    return OpenOn(AFrame, u"legend item "_s + EnumName(AItem.Kind));
  }
  int Open(TSResponseSheetFrame* AFrame, TSSeries* ASeries) override {
    return OpenOn(AFrame, u"series "_s + ASeries->Slice->Value->GetCode());
  }
  int Open(TSResponseSheetFrame* AFrame, TSDrawWall*) override { return OpenOn(AFrame, u"wall"_s); }

 protected:
  int RunModalLoop() override {
    FOpened << (FPart.isEmpty() ? FName : FName + u' ' + FPart);
    return TSModalResult::mrCancel;
  }

 private:
  int OpenOn(TSResponseSheetFrame* AFrame, const QString& APart) {
    FPart = APart;
    return TfrmResponseSheetFrameForm::Open(AFrame);
  }
  QStringList& FOpened;
  QString FName;
  QString FPart;
};

const char* const ChartPartDialogNames[] = {
    "TfrmLegendItemStyle",  "TfrmLegendFormat",     "TfrmLegendStyle",     "TfrmChartFormat",
    "TfrmChartPanelStyle",  "TfrmScaleAxisFormat",  "TfrmItemAxisFormat",  "TfrmAxisStyle",
    "TfrmAxisSeriesFormat", "TfrmPieSeriesFormat",  "TfrmAreaSeriesStyle", "TfrmBarSeriesStyle",
    "TfrmLineSeriesStyle",  "TfrmPieSeriesStyle",   "TfrmPointSeriesStyle", "TfrmWallStyle",
    "TfrmSeriesMarkFormat", "TfrmSeriesMarkStyle",  "TfrmAxisHeaderStyle", "TfrmChartTitleFormat",
    "TfrmChartTitleStyle",  "TfrmAxisScale"};

// The demo's amounts and quantities by region, province and customer as a vertical chart
// of the regions, two data series beside the grid.
class SheetChartMenus : public testing::Test {
 protected:
  void SetUp() override {
    OpenSheetChart(F);
    ASSERT_FALSE(HasFatalFailure());
    TSResponseSheet& sheet = F.Sheet();
    TSSheetFormat& format = sheet.AcquireSheetFormat(true);
    for (TSSheetFormatOption option : {TSSheetFormatOption::sfoShowTotals, TSSheetFormatOption::sfoShowColumnHeaders})
      format.Options.Include(option);
    F.ShowFrame();
    F.Frame->ViewFrame = &View;
    // The quantities' data series beside the amounts'.
    for (const auto& section : sheet.DataBand->Sections)
      for (const auto& slice : section->Slices)
        if (slice->Value && slice->Value->GetCode() == u"QUANTITA")
          for (const auto& series : slice->Serieses)
            if (series->Kind == TSSeriesKind::skData && !series->GetVisible()) F.Frame->ToggleSeriesVisibility(series.get());
    F.Frame->UpdateView();
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
    QueryPopupMenus().IsShiftPressed = [] { return false; };
  }
  bool LevelOfSheet(const void* AData) const {
    for (const auto& level : F.Sheet().Levels)
      if (level.get() == AData) return true;
    return false;
  }
  TSDrawAxis* ItemAxis() const { return Control().ChartAxes[Ord(TSAxisKind::akItem)]; }
  TSDrawAxis* ValueAxis() const { return Control().ChartAxes[Ord(TSAxisKind::akPrimary)]; }
  void TearDown() override {
    FreeQueryPopupMenus();
    FreeMenus();
    for (const char* name : ChartPartDialogNames) RegisterResponseSheetDialog(QString::fromLatin1(name), nullptr);
    if (F.Frame) F.Frame->ViewFrame = nullptr;
    UninstallChartServices();
  }
  TSChart& Chart() const { return *static_cast<TSChart*>(F.Sheet().Chart.get()); }
  TSTeeChart& Control() const { return *F.Frame->TeeChartControl(); }
  TSSelectorTool& Tool() const { return *F.Frame->SelectorTool(); }
  // The control series of the data series of a measure.
  TSDrawSeries* DataSeriesOf(const QString& AMeasure) const {
    for (int i = 0; i < Control().SeriesCount(); ++i) {
      TSDrawSeries& series = Control().Series(i);
      const TSChartSeriesHelper* helper = Control().Helper(series);
      const TSSeries* owner = helper && helper->SeriesOption ? helper->SeriesOption->Series : nullptr;
      if (owner && owner->Kind == TSSeriesKind::skData && owner->Slice->Value &&
          owner->Slice->Value->GetCode() == AMeasure)
        return &series;
    }
    return nullptr;
  }
  // A right click on the chart after the selector picked a part.
  QMenu* RightClick(TSChartClickedPartStyle APart, TSDrawAxis* AAxis = nullptr, TSDrawSeries* ASeries = nullptr) {
    Tool().Clear();
    Tool().Part.Part = APart;
    Tool().Part.AAxis = AAxis;
    Tool().Part.ASeries = ASeries;
    Shown = nullptr;
    QueryPopupMenus().LinkResponseSheetChart(F.Frame);
    return Shown;
  }

  TSResponseSheetFrameFixture F{{u"REGIONE"_s, u"PROVINCIA"_s, u"CLIENTE"_s}, 1000, 700, {u"IMPORTO"_s, u"QUANTITA"_s}};
  TSMenuViewFrame View;
  QMenu* Shown = nullptr;
};

// A bar picked, then each way the view builds the chart's series again, reloads its points
// or lays its legend out again: painting afterwards reads nothing that was freed (the
// sanitizer build checks each step), and whatever stays picked is part of the chart as it
// now stands.
TEST_F(SheetChartMenus, NoRebuildLeavesThePickOnWhatItFreed) {
  TSResponseSheetFrame& frame = *F.Frame;
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  const auto paint = [&] { frame.TeeChart->grab(); };
  const auto heldNow = [&] {
    const TSSelectorTool& tool = Tool();
    if (tool.Part.ASeries) {
      EXPECT_GE(Control().IndexOfSeries(tool.Part.ASeries), 0);
    }
    if (tool.LegendItem) {
      bool found = false;
      for (const TSLegendLayout& layout : Control().LegendLayouts)
        for (const auto& item : layout.LegendItems) found = found || item.get() == tool.LegendItem;
      EXPECT_TRUE(found);
    }
  };
  const auto pickLastBar = [&] {
    paint();
    TSDrawSeries* amounts = DataSeriesOf(u"IMPORTO"_s);
    ASSERT_NE(amounts, nullptr);
    const int last = amounts->Count() - 1;
    ASSERT_GT(last, 0);
    ASSERT_TRUE(frame.SelectChartPart(amounts->BarRects[std::size_t(last)].center().toPoint()));
    ASSERT_EQ(Tool().Part.ASeries, amounts);
    ASSERT_EQ(Tool().Part.PointIndex, last);
    Tool().DrawHandles = true;
  };
  TSSeries* quantities = nullptr;
  for (const auto& section : F.Sheet().DataBand->Sections)
    for (const auto& slice : section->Slices)
      if (slice->Value && slice->Value->GetCode() == u"QUANTITA")
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData) quantities = series.get();
  ASSERT_NE(quantities, nullptr);
  const struct {
    const char* Name;
    std::function<void()> Rebuild;
  } paths[] = {
      {"moved by the series menu",
       [&] {
         Shown = nullptr;
         menus.LinkResponseSheetChart(F.Frame);
         ASSERT_EQ(Shown, menus.pmSeries);
         (menus.mniSeriesLast->isEnabled() ? menus.mniSeriesLast : menus.mniSeriesFirst)->trigger();
       }},
      {"another series hidden", [&] { frame.ToggleSeriesVisibility(quantities); }},
      {"shown again", [&] { frame.ToggleSeriesVisibility(quantities); }},
      {"bottom level prepared", [&] { frame.PrepareBottomLevel(); }},
      {"drilled into a region with fewer points", [&] { frame.DrillDownToChartPoint(0, 0); }},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(path.Name);
    pickLastBar();
    if (HasFatalFailure()) return;
    path.Rebuild();
    frame.UpdateView();
    paint();
    heldNow();
  }

  // A legend item picked, then the legend paged and the chart resized.
  if (!Chart().AcquireChartFormat(true)->Options.Contains(TSChartFormatOption::cfoAutomaticLegends))
    frame.ToggleChartFormatOption(TSChartFormatOption::cfoAutomaticLegends);
  frame.UpdateView();
  paint();
  TSLegendLayout& legend = Control().LegendLayouts[Ord(TSLegendKind::lkChart)];
  ASSERT_FALSE(legend.LegendItems.isEmpty());
  const auto pickLegendItem = [&] {
    Tool().Clear();
    Tool().ChartPartKind = TSChartPartKind::cpkLegendItem;
    Tool().LegendItem = legend.LegendItems.back().get();
    Tool().DrawHandles = true;
  };
  pickLegendItem();
  QScrollBar& bar = *frame.LegendVerticalScrollBar();
  bar.setRange(0, 5);
  bar.setValue(1);
  paint();
  heldNow();
  pickLegendItem();
  frame.TeeChart->resize(frame.TeeChart->size() - QSize(60, 40));
  paint();
  heldNow();
  // Laid out again on the same page, the legend keeps the item picked, as a new item.
  pickLegendItem();
  const QString text = Tool().LegendItem->Text;
  Control().ChartUpdateActions.Include(TSChartUpdateAction::cuaLegendItems);
  paint();
  heldNow();
  ASSERT_NE(Tool().LegendItem, nullptr);
  EXPECT_EQ(Tool().LegendItem->Text, text);
}

// The picked part chooses the menu; edit mode and the chart's protections its items.
TEST_F(SheetChartMenus, ThePickedPartChoosesTheMenuAndItsItems) {
  using P = TSChartClickedPartStyle;
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSDrawSeries* amounts = DataSeriesOf(u"IMPORTO"_s);
  ASSERT_NE(amounts, nullptr);
  ASSERT_NE(DataSeriesOf(u"QUANTITA"_s), nullptr);
  ASSERT_NE(ItemAxis(), nullptr);
  ASSERT_NE(ValueAxis(), nullptr);
  // The regions' level has one chart label column: the item axis sorts by it.
  ASSERT_EQ(F.Sheet().BottomLevel->ChartLabelDisplayColumns.size(), 1u);
  const QString sorts = u"&Ordinamento crescente, Ordinamento &decrescente, "_s;
  const struct {
    const char* Name;
    P Part;
    TSDrawAxis* Axis;
    TSDrawSeries* Series;
    bool Edit;
    TSProtectionKinds Protections;
    QMenu* Menu;
    QString Items;
  } cases[] = {
      {"title, browse: nothing to offer", P::cpTitle, nullptr, nullptr, false, {}, nullptr, {}},
      {"title", P::cpTitle, nullptr, nullptr, true, {}, menus.pmChartPart,
       u"&Nascondi, &Imposta testo..., &Aspetto..., &Formato..."_s},
      {"title, format protected", P::cpTitle, nullptr, nullptr, true, {TSProtectionKind::prkChartFormat},
       menus.pmChartPart, u"[&Nascondi], [&Imposta testo...], &Aspetto..., [&Formato...]"_s},
      {"title, look protected", P::cpTitle, nullptr, nullptr, true, {TSProtectionKind::prkChartLook},
       menus.pmChartPart, u"&Nascondi, &Imposta testo..., [&Aspetto...], &Formato..."_s},
      {"plot area", P::cpChartRect, nullptr, nullptr, true, {}, menus.pmChartPart, u"&Aspetto..."_s},
      {"value axis", P::cpAxis, ValueAxis(), nullptr, true, {}, menus.pmAxis,
       u"&Scala..., &Aspetto..., &Formato..."_s},
      {"item axis, browse", P::cpAxis, ItemAxis(), nullptr, false, {}, menus.pmAxis,
       sorts + u"Formato di vis&ualizzazione..., Disposizione &item..."_s},
      {"item axis", P::cpAxis, ItemAxis(), nullptr, true, {}, menus.pmAxis,
       sorts + u"Formato di vis&ualizzazione..., Disposizione &item..., &Aspetto..., &Formato..."_s},
      {"series, browse", P::cpSeries, nullptr, amounts, false, {}, menus.pmSeries, sorts + u"&Nascondi"_s},
      {"series", P::cpSeries, nullptr, amounts, true, {}, menus.pmSeries,
       sorts + u"Posi&zione, &Nascondi, &Aspetto..., &Formato..."_s},
      {"series pointer", P::cpSeriesPointer, nullptr, amounts, true, {}, menus.pmSeries,
       sorts + u"Posi&zione, &Nascondi, &Aspetto..., &Formato..."_s},
      {"series, format protected", P::cpSeries, nullptr, amounts, true, {TSProtectionKind::prkChartFormat},
       menus.pmSeries, sorts + u"[Posi&zione], &Nascondi, &Aspetto..., [&Formato...]"_s},
      {"series, series protected", P::cpSeries, nullptr, amounts, true, {TSProtectionKind::prkChartSerieses},
       menus.pmSeries, sorts + u"Posi&zione, [&Nascondi], &Aspetto..., &Formato..."_s},
      // The marks sort only where their format can sort; these show values.
      {"marks", P::cpSeriesMarks, nullptr, amounts, true, {}, menus.pmChartPart, u"&Aspetto..., &Formato..."_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    View.SetEditMode(c.Edit);
    Chart().ProtectionKinds = c.Protections;
    EXPECT_EQ(RightClick(c.Part, c.Axis, c.Series), c.Menu);
    if (c.Menu) {
      EXPECT_EQ(VisibleMenuItems(c.Menu).join(u", "_s).toStdString(), c.Items.toStdString());
    }
  }
  Chart().ProtectionKinds = {};
  // A series links the series behind it and sorts by its column; the axis by the label.
  View.SetEditMode(false);
  RightClick(P::cpSeries, nullptr, amounts);
  ASSERT_NE(menus.Series(), nullptr);
  EXPECT_EQ(menus.Series()->Slice->Value->GetCode(), u"IMPORTO"_s);
  EXPECT_EQ(menus.Column(), menus.Series()->DisplayColumn);
  EXPECT_EQ(menus.Level(), F.Sheet().BottomLevel);
  EXPECT_EQ(menus.PivotIndex(), 0);
  RightClick(P::cpAxis, ItemAxis());
  EXPECT_EQ(menus.Column(), F.Sheet().BottomLevel->ChartLabelDisplayColumns.front());
  EXPECT_EQ(menus.Series(), nullptr);
}

// A right click on the chart picks the part under the mouse and pops its menu up.
TEST_F(SheetChartMenus, ARightClickOnTheChartPopsThePickedPartsMenu) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  F.Frame->TeeChart->grab();
  const QRect plot = Control().ChartRect();
  ASSERT_FALSE(plot.isEmpty());
  ASSERT_TRUE(Control().BottomAxis.Shown);
  Shown = nullptr;
  F.Frame->TeeChartMouseDown(Qt::RightButton, {}, false, plot.center().x(), plot.bottom() + 5);
  EXPECT_EQ(Shown, menus.pmAxis);
  EXPECT_EQ(Tool().Part.AAxis, &Control().BottomAxis);
  // The items' layout for the item axis, the scale for a value axis.
  const bool item = ItemAxis() == &Control().BottomAxis;
  EXPECT_EQ(menus.mniChartPaging->isVisible(), item);
  EXPECT_EQ(menus.mniAxisScale->isVisible(), !item);
  EXPECT_EQ(menus.SheetFrame(), F.Frame);
}

// Sorting from a series orders the chart's level by the series' column.
TEST_F(SheetChartMenus, ASeriesSortsTheChartsLevelByItsColumn) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  TSDrawSeries* quantities = DataSeriesOf(u"QUANTITA"_s);
  ASSERT_NE(quantities, nullptr);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, quantities), menus.pmSeries);
  TSLevel* level = F.Sheet().BottomLevel;
  TSDisplayColumn* column = menus.Series()->DisplayColumn;
  ASSERT_NE(column, nullptr);
  EXPECT_FALSE(menus.mniSortDescending->isChecked());
  menus.mniSortDescending->trigger();
  ASSERT_EQ(level->LevelOption->SortOptions.Count(), 1);
  EXPECT_EQ(level->LevelOption->SortOptions[0]->DisplayColumn, column);
  EXPECT_EQ(level->LevelOption->SortOptions[0]->SortOrder, TSSortOrder::soDescending);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, quantities), menus.pmSeries);
  EXPECT_TRUE(menus.mniSortDescending->isChecked());
}

// The position captions follow the series' axis; a move changes the chart's series order,
// the first and last positions disabled where the series already stands.
TEST_F(SheetChartMenus, PositionsFollowTheSeriesAxisAndMoveItInTheChartsOrder) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  const auto captions = [&menus] {
    QStringList texts;
    for (QAction* item : menus.mnuSeriesPosition->actions()) texts << QString(item->text()).remove(u'&');
    return texts;
  };
  const auto enabled = [&menus] {
    QList<bool> states;
    for (QAction* item : menus.mnuSeriesPosition->actions()) states << item->isEnabled();
    return states;
  };
  TSDrawSeries* amounts = DataSeriesOf(u"IMPORTO"_s);
  ASSERT_NE(amounts, nullptr);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, amounts), menus.pmSeries);
  TSSeries* series = menus.Series();
  TSSeriesOption* option = AcquireSeriesOption(*series);
  const int count = Chart().VisibleSeriesOptions.Count();
  ASSERT_GE(count, 2);
  const int index = Chart().VisibleSeriesOptions.IndexOf(option);
  ASSERT_GE(index, 0);
  // On a value axis.
  ASSERT_NE(SeriesAxis(*series), nullptr);
  ASSERT_NE(SeriesAxis(*series)->Kind(), TSAxisKind::akItem);
  EXPECT_EQ(captions(), (QStringList{u"In fondo"_s, u"Giù"_s, u"Su"_s, u"In cima"_s}));
  EXPECT_EQ(enabled(), (QList<bool>{index > 0, index > 0, index < count - 1, index < count - 1}));
  // Each caption has a letter of its own.
  QSet<QChar> letters;
  for (QAction* item : menus.mnuSeriesPosition->actions()) {
    const qsizetype amp = item->text().indexOf(u'&');
    ASSERT_GE(amp, 0) << item->text().toStdString();
    letters.insert(item->text()[amp + 1].toLower());
  }
  EXPECT_EQ(letters.size(), 4);

  // On the item axis the last place is "In primo piano", and it puts the series last.
  TSAxis* itemAxis = nullptr;
  for (int i = 0; i < Chart().Axes.Count(); ++i)
    if (static_cast<TSAxis*>(Chart().Axes[i])->Kind() == TSAxisKind::akItem) itemAxis = static_cast<TSAxis*>(Chart().Axes[i]);
  ASSERT_NE(itemAxis, nullptr);
  series->Axis = itemAxis;
  // First place first, so that every move is open.
  menus.mniSeriesFirst->trigger();
  ASSERT_EQ(Chart().VisibleSeriesOptions.IndexOf(option), 0);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"IMPORTO"_s)), menus.pmSeries);
  series = menus.Series();
  series->Axis = itemAxis;
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"IMPORTO"_s)), menus.pmSeries);
  EXPECT_EQ(captions(), (QStringList{u"In fondo"_s, u"Dietro"_s, u"Davanti"_s, u"In primo piano"_s}));
  EXPECT_EQ(enabled(), (QList<bool>{false, false, true, true}));
  menus.mniSeriesLast->trigger();
  EXPECT_EQ(Chart().VisibleSeriesOptions.IndexOf(option), count - 1);
  EXPECT_EQ(Chart().VisibleSeriesOptions.Count(), count);
  // Last now: only the moves back are open, and "Dietro" moves one place back.
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"IMPORTO"_s)), menus.pmSeries);
  menus.Series()->Axis = itemAxis;
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"IMPORTO"_s)), menus.pmSeries);
  EXPECT_EQ(enabled(), (QList<bool>{true, true, false, false}));
  menus.mniSeriesPrevious->trigger();
  EXPECT_EQ(Chart().VisibleSeriesOptions.IndexOf(option), count - 2);
}

// On a pie chart the series have no axis, and a column's "Serie" lists only data series.
TEST_F(SheetChartMenus, APieChartOffersDataSeriesOnlyAndPlainPositions) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  // A value cell of the amounts on the regions' rows.
  const auto amountCell = [this]() -> TSGridCell* {
    std::vector<TSGridCell*> cells;
    CollectMenuCells(*F.Frame->grGrid->GridStrip, cells);
    for (TSGridCell* cell : cells) {
      // A header or a value of the column: the chart holds the regions' rows.
      if (!cell->Data || cell->IsBackground() || LevelOfSheet(cell->Data)) continue;
      if (!IsItemGridCell(cell) && !dynamic_cast<TSHeaderGridCell*>(cell)) continue;
      auto* column = dynamic_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(cell->Data));
      if (column && column->GetKind() == TSColumnKind::ckQuantity && column->Slice && column->Slice->Value &&
          column->Slice->Value->GetCode() == u"IMPORTO" && !column->IsOnPivotColumns())
        return cell;
    }
    return nullptr;
  };
  const auto seriesKinds = [&menus] {
    std::set<TSSeriesKind> kinds;
    for (QAction* item : menus.mnuShowSerieses->actions())
      if (auto* s = dynamic_cast<TSSeries*>(menus.TempItemObject(item))) kinds.insert(s->Kind);
    return kinds;
  };
  ASSERT_NE(amountCell(), nullptr);
  QueryPopupMenus().LinkSheetFrame(F.Frame, amountCell(), nullptr, nullptr);
  ASSERT_EQ(Shown, menus.pmColumn);
  ASSERT_TRUE(menus.mnuShowSerieses->menuAction()->isVisible());
  EXPECT_GT(seriesKinds().size(), 1u) << "a vertical chart shows every kind";

  F.Frame->PrepareChart(TSChartKind::ckPies);
  ASSERT_EQ(Chart().Kind(), TSChartKind::ckPies);
  QueryPopupMenus().LinkSheetFrame(F.Frame, amountCell(), nullptr, nullptr);
  ASSERT_EQ(Shown, menus.pmColumn);
  EXPECT_EQ(seriesKinds(), std::set<TSSeriesKind>{TSSeriesKind::skData});

  TSDrawSeries* amounts = DataSeriesOf(u"IMPORTO"_s);
  ASSERT_NE(amounts, nullptr);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, amounts), menus.pmSeries);
  EXPECT_EQ(SeriesAxis(*menus.Series()), nullptr);
  QStringList texts;
  for (QAction* item : menus.mnuSeriesPosition->actions()) texts << QString(item->text()).remove(u'&');
  EXPECT_EQ(texts, (QStringList{u"Prima"_s, u"Precedente"_s, u"Successiva"_s, u"Ultima"_s}));
}

// "Formato..." and "Aspetto..." open the clicked part's dialogs; the pick goes afterwards.
TEST_F(SheetChartMenus, FormatAndLookOpenTheDialogsOfThePickedPart) {
  using P = TSChartClickedPartStyle;
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  QStringList opened;
  for (const char* name : ChartPartDialogNames)
    RegisterResponseSheetDialog(QString::fromLatin1(name), [&opened, name] {
      return std::make_unique<TfrmRecordedChartDialog>(opened, QString::fromLatin1(name));
    });
  TSDrawSeries* amounts = DataSeriesOf(u"IMPORTO"_s);
  ASSERT_NE(amounts, nullptr);
  TSLegendItem sectionItem;
  sectionItem.Kind = TSLegendItemKind::likSection;
  const struct {
    const char* Name;
    P Part;
    TSDrawAxis* Axis;
    TSDrawSeries* Series;
    TSChartPartKind Kind;
    TSLegendItem* Item;
    TSDrawWall* Wall;
    QString Format;  // the dialog and the part it opened on; empty: none
    QString Look;
  } cases[] = {
      {"chart", P::cpNone, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, nullptr, u"TfrmChartFormat"_s,
       u"TfrmChartPanelStyle"_s},
      {"legend item", P::cpNone, nullptr, nullptr, TSChartPartKind::cpkLegendItem, &sectionItem, nullptr, {},
       u"TfrmLegendItemStyle legend item likSection"_s},
      {"series legend", P::cpNone, nullptr, nullptr, TSChartPartKind::cpkSeriesesLegend, nullptr, nullptr,
       u"TfrmLegendFormat legend lkSerieses"_s, u"TfrmLegendStyle legend lkSerieses"_s},
      {"legend", P::cpLegend, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmLegendFormat legend lkChart"_s, u"TfrmLegendStyle legend lkChart"_s},
      {"value axis", P::cpAxis, ValueAxis(), nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmScaleAxisFormat axis akPrimary"_s, u"TfrmAxisStyle axis akPrimary"_s},
      {"item axis", P::cpAxis, ItemAxis(), nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmItemAxisFormat axis akItem"_s, u"TfrmAxisStyle axis akItem"_s},
      {"series", P::cpSeries, nullptr, amounts, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmAxisSeriesFormat series IMPORTO"_s, u"TfrmBarSeriesStyle series IMPORTO"_s},
      {"plot area", P::cpChartRect, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmChartFormat"_s, u"TfrmChartPanelStyle"_s},
      {"wall", P::cpChartRect, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, &Control().BackWall,
       u"TfrmChartFormat"_s, u"TfrmWallStyle wall"_s},
      {"marks", P::cpSeriesMarks, nullptr, amounts, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmSeriesMarkFormat series IMPORTO"_s, u"TfrmSeriesMarkStyle series IMPORTO"_s},
      {"title", P::cpTitle, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmChartTitleFormat title ctkTitle"_s, u"TfrmChartTitleStyle title ctkTitle"_s},
      {"foot", P::cpFoot, nullptr, nullptr, TSChartPartKind::cpkNone, nullptr, nullptr,
       u"TfrmChartTitleFormat title ctkFooter"_s, u"TfrmChartTitleStyle title ctkFooter"_s},
      {"axis title", P::cpAxisTitle, ValueAxis(), nullptr, TSChartPartKind::cpkNone, nullptr, nullptr, {},
       u"TfrmAxisHeaderStyle axis akPrimary"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    for (const bool format : {true, false}) {
      RightClick(c.Part, c.Axis, c.Series);
      Tool().ChartPartKind = c.Kind;
      Tool().LegendItem = c.Item;
      Tool().Wall = c.Wall;
      opened.clear();
      (format ? menus.mniChartPartFormat : menus.mniChartPartStyle)->trigger();
      const QString expected = format ? c.Format : c.Look;
      EXPECT_EQ(opened, expected.isEmpty() ? QStringList{} : QStringList{expected}) << format;
      EXPECT_EQ(Tool().Part.Part, P::cpNone) << "the pick goes also after a cancelled dialog";
    }
  }
}

// "Scala..." opens the scale dialog on the value axis that was clicked.
TEST_F(SheetChartMenus, TheScaleItemOpensTheScaleDialogOnTheClickedAxis) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  QStringList opened;
  RegisterResponseSheetDialog(u"TfrmAxisScale"_s, [&opened] {
    return std::make_unique<TfrmRecordedChartDialog>(opened, u"TfrmAxisScale"_s);
  });
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpAxis, ValueAxis()), menus.pmAxis);
  ASSERT_TRUE(menus.mniAxisScale->isVisible());
  menus.mniAxisScale->trigger();
  EXPECT_EQ(opened, QStringList{u"TfrmAxisScale axis akPrimary"_s});
  EXPECT_EQ(Tool().Part.Part, TSChartClickedPartStyle::cpNone);
}

// The series' menu stays open while timers run: a timer reopening the sheet frees the series
// it was opened on. "Nascondi" then hides the reopened sheet's series in that place, and the
// menu, once closed, holds no series.
TEST_F(SheetChartMenus, HidingASeriesAfterATimerReopenedTheSheetHidesTheReopenedSheetsSeries) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  Menus().ShowMenu = [this](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    AMenu->popup(APos);
  };
  const auto quantities = [this]() -> TSSeries* {
    for (const auto& section : F.Sheet().DataBand->Sections)
      for (const auto& slice : section->Slices)
        if (slice->Value && slice->Value->GetCode() == u"QUANTITA")
          for (const auto& series : slice->Serieses)
            if (series->Kind == TSSeriesKind::skData) return series.get();
    return nullptr;
  };
  ASSERT_NE(quantities(), nullptr);
  ASSERT_TRUE(quantities()->GetVisible());
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"QUANTITA"_s)), menus.pmSeries);
  ASSERT_TRUE(menus.pmSeries->isVisible());
  ASSERT_TRUE(menus.mniHideSeries->isEnabled());
  bool reopened = false;
  QTimer::singleShot(0, F.Frame, [&] { reopened = F.Frame->UpdateSheet(true); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return reopened; }, 2000));
  ASSERT_TRUE(menus.pmSeries->isVisible());
  const QRect place = menus.pmSeries->actionGeometry(menus.mniHideSeries);
  ASSERT_TRUE(place.isValid());
  QTest::mouseClick(menus.pmSeries, Qt::LeftButton, {}, place.center());
  EXPECT_FALSE(menus.pmSeries->isVisible());
  ASSERT_NE(quantities(), nullptr);
  EXPECT_FALSE(quantities()->GetVisible());
  EXPECT_EQ(menus.Series(), nullptr);
}

// As the user does it in edit mode: a click picks the value axis, a right click on it pops
// its menu up over the chart (a pop-up takes the keyboard focus from the chart while it
// shows), and "Scala..." chosen from the menu opens the scale dialog on that axis.
TEST_F(SheetChartMenus, TheScaleItemOfThePoppedUpMenuOpensOnTheAxisClicked) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  QStringList opened;
  RegisterResponseSheetDialog(u"TfrmAxisScale"_s, [&opened] {
    return std::make_unique<TfrmRecordedChartDialog>(opened, u"TfrmAxisScale"_s);
  });
  QWidget* chart = F.Frame->TeeChart;
  chart->window()->show();
  QApplication::setActiveWindow(chart->window());
  chart->grab();
  const QRect plot = Control().ChartRect();
  ASSERT_FALSE(plot.isEmpty());
  ASSERT_NE(ValueAxis(), nullptr);
  // Just outside the plot, on the side the value axis stands.
  QPoint onAxis;
  switch (ValueAxis()->Side) {
    case TSAxisSide::asLeft: onAxis = {plot.left() - 5, plot.center().y()}; break;
    case TSAxisSide::asRight: onAxis = {plot.right() + 5, plot.center().y()}; break;
    case TSAxisSide::asTop: onAxis = {plot.center().x(), plot.top() - 5}; break;
    default: onAxis = {plot.center().x(), plot.bottom() + 5}; break;
  }
  Menus().ShowMenu = [this](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    AMenu->popup(APos);
  };
  QTest::mouseClick(chart, Qt::LeftButton, {}, onAxis);
  ASSERT_TRUE(chart->hasFocus());
  ASSERT_EQ(Tool().Part.AAxis, ValueAxis());
  Shown = nullptr;
  QTest::mouseClick(chart, Qt::RightButton, {}, onAxis);
  ASSERT_EQ(Shown, menus.pmAxis);
  ASSERT_TRUE(menus.pmAxis->isVisible());
  ASSERT_TRUE(menus.mniAxisScale->isVisible());
  menus.mniAxisScale->trigger();
  menus.pmAxis->close();
  EXPECT_EQ(opened, QStringList{u"TfrmAxisScale axis akPrimary"_s});
}

// The chart's menus forget a frame that went: their commands then do nothing.
TEST_F(SheetChartMenus, AChartCommandAfterItsFrameWentDoesNothing) {
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  View.SetEditMode(true);
  ASSERT_EQ(RightClick(TSChartClickedPartStyle::cpSeries, nullptr, DataSeriesOf(u"IMPORTO"_s)), menus.pmSeries);
  QList<QAction*> items = menus.pmSeries->actions() + menus.mnuSeriesPosition->actions();
  delete F.Frame;
  F.Frame = nullptr;
  EXPECT_EQ(menus.SheetFrame(), nullptr);
  for (QAction* item : items)
    if (!item->menu()) item->trigger();
}

// The keyboard's right click on the response sheet: the arrows walk from the rows to the
// captions, the totals, the period headers and the title, and there the menu key and
// Shift+F10 open the menu a right click on that cell opens, with the same items, at the
// cell.
TEST_F(SheetMenus, TheArrowsReachEveryMenuAndTheMenuKeysOpenIt) {
  TSGrid* grid = F.Frame->grGrid;
  QApplication::setActiveWindow(grid->window());
  grid->setFocus();
  ASSERT_TRUE(grid->hasFocus());
  QPoint shownAt;
  Menus().ShowMenu = [this, &shownAt](QMenu* AMenu, const QPoint& APos) {
    Shown = AMenu;
    shownAt = APos;
  };
  // What the user sees of the grid, in its own pixels: the window system's word, not the
  // grid's.
  const auto inView = [grid] { return grid->visibleRegion().boundingRect(); };
  // Each cell, and the arrow that leads towards it while it is out of the picture: the plain
  // sheet, then pivoted (twelve months of each region) with the totals band at its right
  // edge, wide enough for the columns to scroll and long enough for the rows to; its first
  // and last rows, and the cells the scrolled columns hide under the fixed ones.
  struct TSWalkTo {
    QString What;
    Qt::Key Away = Qt::Key_Down;
  };
  const std::vector<TSWalkTo> plain{{u"value:IMPORTO/total"_s}, {u"level:REGIONE"_s},        {u"header:IMPORTO"_s},
                                    {u"section"_s},             {u"value:REGIONE/REGIONE"_s}, {u"title"_s},
                                    {u"value:IMPORTO/REGIONE"_s}};
  for (const TSWalkTo& to : plain) EXPECT_NE(FindCell(to.What), nullptr) << to.What.toStdString();
  const std::vector<TSWalkTo> pivot{{u"slice"_s},
                                    {u"header:IMPORTO"_s},
                                    {u"value:IMPORTO/REGIONE"_s},
                                    {u"level:REGIONE"_s},
                                    {u"value:IMPORTO/REGIONE@totals"_s, Qt::Key_Right},
                                    {u"header:IMPORTO@totals"_s, Qt::Key_Up},
                                    {u"section@totals"_s, Qt::Key_Up},
                                    {u"value:IMPORTO/PROVINCIA@totals@last"_s, Qt::Key_Down},
                                    {u"value:PROVINCIA/PROVINCIA@last"_s, Qt::Key_Left},
                                    {u"value:IMPORTO/PROVINCIA@first"_s, Qt::Key_Up},
                                    {u"level:PROVINCIA"_s, Qt::Key_Up},
                                    {u"value:IMPORTO/PROVINCIA@totals@first"_s, Qt::Key_Right}};
  std::vector<TSWalkTo> walk = plain;
  walk.push_back({u"pivot"_s});
  walk.insert(walk.end(), pivot.begin(), pivot.end());
  for (const TSWalkTo& to : walk) {
    const QString& what = to.What;
    if (what == u"pivot") {
      F.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowPivotTotals);
      ShowNarrowPivot(40);
      grid->setFocus();
      ASSERT_LT(inView().width(), F.Frame->TotalGridWidth()) << "the columns do not scroll";
      ASSERT_EQ(FindCell(u"value:PROVINCIA/PROVINCIA@last"_s), nullptr) << "the rows do not scroll";
      continue;
    }
    SCOPED_TRACE(what.toStdString());
    // The user's way there: Up, Down, Left or Right towards the cell, as it stands now.
    TSGridCell* target = FindCell(what);
    int steps = 0;
    Qt::Key key = to.Away;
    for (; steps < 400 && !(target && grid->ContextGridCell() == target); ++steps) {
      const TSGridCell* at = grid->ContextGridCell();
      // Out of the picture for now: on its way until it comes in.
      const TRect t = target ? target->PaintRect() : TRect();
      if (!target || t.ToQRect().intersected(inView()).isEmpty()) key = to.Away;
      else if (at) {
        const TRect a = at->PaintRect();
        const int y = (a.Top + a.Bottom) / 2;
        if (y >= t.Top && y < t.Bottom) key = t.Left < a.Left ? Qt::Key_Left : Qt::Key_Right;
        else key = t.Bottom <= y ? Qt::Key_Up : Qt::Key_Down;
      }
      QTest::keyClick(grid, key);
      target = FindCell(what);
      // Every cell on the way is one the user sees.
      if (const TSGridCell* now = grid->ContextGridCell()) {
        ASSERT_FALSE(now->PaintRect().ToQRect().intersected(inView()).isEmpty())
            << "out of view after " << QKeySequence(key).toString().toStdString() << " at step " << steps << ": "
            << now->PaintRect().Left << "," << now->PaintRect().Top << " - " << now->PaintRect().Right << ","
            << now->PaintRect().Bottom;
      }
    }
    ASSERT_NE(target, nullptr);
    ASSERT_EQ(grid->ContextGridCell(), target) << "not reached in " << steps << " keys";
    struct TSKey {
      Qt::Key Key;
      Qt::KeyboardModifiers Shift;
    };
    QStringList byKeys;
    QMenu* byKey = nullptr;
    for (const TSKey key : {TSKey{Qt::Key_Menu, Qt::NoModifier}, TSKey{Qt::Key_F10, Qt::ShiftModifier}}) {
      const QRect place = target->PaintRect().ToQRect().intersected(inView());
      ASSERT_FALSE(place.isEmpty()) << "out of view";
      Shown = nullptr;
      QTest::keyClick(grid, key.Key, key.Shift);
      ASSERT_NE(Shown, nullptr) << QKeySequence(key.Key | key.Shift).toString().toStdString();
      const QPoint at = grid->mapFromGlobal(shownAt);
      EXPECT_TRUE(place.contains(at)) << at.x() << "," << at.y();
      if (byKey) {
        EXPECT_EQ(Shown, byKey);
      }
      byKey = Shown;
      byKeys = Items(Shown);
      target = FindCell(what);
      ASSERT_NE(target, nullptr);
      EXPECT_EQ(grid->ContextGridCell(), target);
    }
    // A right click where the keys showed the menu lands on the same cell and opens the same.
    Shown = nullptr;
    const QPoint at = grid->mapFromGlobal(shownAt);
    QTest::mouseClick(grid, Qt::RightButton, {}, at);
    EXPECT_EQ(grid->ContextGridCell(), FindCell(what));
    EXPECT_EQ(byKey, Shown);
    EXPECT_EQ(byKeys.join(u", "_s).toStdString(), Items(Shown).join(u", "_s).toStdString());
  }
}

}  // namespace
}  // namespace ulmaro::test
