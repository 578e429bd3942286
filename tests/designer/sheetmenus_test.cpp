// The grid's context menus on a response sheet of the demo (amounts of 2011 by region,
// province and customer): the clicked object, the edit mode and the sheet's protections
// choose the visible and enabled items (a table in tests/data/designer/sheetmenus.txt);
// sorting with and without Shift; the built sub-menus and their toggles; a handler run
// after its frame went does nothing.
#include <QFile>
#include <QMenu>

#include <gtest/gtest.h>

#include "designer/controlpanel.h"
#include "designer/querypopupmenus.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "foundation/enumeration.h"
#include "gui/frame.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/entity.h"
#include "repository/value.h"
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

  std::vector<TSGridCell*> Cells() const {
    std::vector<TSGridCell*> cells;
    CollectMenuCells(*F.Frame->grGrid->GridStrip, cells);
    return cells;
  }
  TSLevel* LevelOf(const void* AData) const {
    for (const auto& level : F.Sheet().Levels)
      if (level.get() == AData) return level.get();
    return nullptr;
  }
  static QString ColumnCode(const TSColumn* AColumn) {
    const auto* display = dynamic_cast<const TSDisplayColumn*>(AColumn);
    if (!display) return {};
    if (display->GetKind() == TSColumnKind::ckQuantity)
      return display->Display && display->Display->GetValue() ? display->Display->GetValue()->GetCode() : QString();
    return display->GetLevelEntity() ? display->GetLevelEntity()->GetCode() : QString();
  }
  // A cell by what it shows: "value:CODE/LEVEL" (a data cell of a column of that entity or
  // measure on the level of that entity, "total" for the totals), "header:CODE",
  // "level:CODE", "section", "slice", "title".
  TSGridCell* FindCell(const QString& AWhat) const {
    const QString kind = AWhat.section(u':', 0, 0), code = AWhat.section(u':', 1).section(u'/', 0, 0),
                  onLevel = AWhat.section(u'/', 1);
    const auto levelMatches = [&onLevel](const TSColumn* AColumn) {
      if (onLevel.isEmpty()) return true;
      const TSLevel* level = AColumn->GetLevel();
      if (onLevel == u"total") return level && level->LevelKind == TSLevelKind::lvTotal;
      return level && level->LevelEntity() && level->LevelEntity()->GetCode() == onLevel;
    };
    for (TSGridCell* cell : Cells()) {
      if (kind == u"title") {
        if (!cell->Data && dynamic_cast<TSCaptionGridCell*>(cell)) return cell;
        continue;
      }
      if (!cell->Data || cell->IsBackground()) continue;
      if (TSLevel* level = LevelOf(cell->Data)) {
        if (kind == u"level" && level->LevelEntity() && level->LevelEntity()->GetCode() == code) return cell;
        continue;
      }
      auto* object = static_cast<TSSheetObject*>(cell->Data);
      auto* column = dynamic_cast<TSColumn*>(object);
      if (kind == u"value" && column && IsItemGridCell(cell) && ColumnCode(column) == code && levelMatches(column))
        return cell;
      if (kind == u"header" && column && dynamic_cast<TSHeaderGridCell*>(cell) && ColumnCode(column) == code)
        return cell;
      if (kind == u"section" && dynamic_cast<TSSection*>(object)) return cell;
      if (kind == u"slice" && dynamic_cast<TSSlice*>(object)) return cell;
    }
    return nullptr;
  }
  QMenu* Click(TSGridItem* AItem) {
    Shown = nullptr;
    QueryPopupMenus().LinkSheetFrame(F.Frame, AItem, nullptr, nullptr);
    return Shown;
  }
  // The visible items of a menu; a disabled one in brackets.
  static QStringList Items(const QMenu* AMenu) {
    QStringList captions;
    if (!AMenu) return captions;
    for (const QAction* item : AMenu->actions()) {
      if (item->isSeparator() || !item->isVisible() || !HasVisibleItemLinks(item)) continue;
      captions << (item->isEnabled() ? item->text() : u'[' + item->text() + u']');
    }
    return captions;
  }

  TSResponseSheetFrameFixture F;
  TSMenuViewFrame View;
  QMenu* Shown = nullptr;
  bool Shift = false;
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
    ASSERT_EQ(frameKind, u"response"_s);
    View.SetEditMode(fields[2].trimmed() == u"edit");
    TSProtectionKinds kinds;
    for (const QString& name : fields[3].simplified().split(u' ', Qt::SkipEmptyParts)) {
      if (name == u"-") continue;
      const auto kind = EnumFromName<TSProtectionKind>(name);
      ASSERT_TRUE(kind.has_value()) << name.toStdString();
      kinds.Include(*kind);
    }
    F.Sheet().ProtectionKinds = kinds;
    TSGridCell* cell = FindCell(what);
    ASSERT_NE(cell, nullptr) << what.toStdString();
    QStringList expected;
    for (const QString& item : fields[4].split(u',', Qt::SkipEmptyParts)) expected << item.trimmed();
    EXPECT_EQ(Items(Click(cell)).join(u", "_s).toStdString(), expected.join(u", "_s).toStdString());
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

}  // namespace
}  // namespace ulmaro::test
