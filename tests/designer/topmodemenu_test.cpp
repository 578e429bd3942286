// "Limita item..." from the menu of a level caption of the demo's response sheet (the amounts
// of 2011 by category), with the control panel made and linked to the sheet but never
// opened: the dialog's Ok reopens the sheet on its two first categories and gathers the rest
// in one row, each with the amounts the database sums, and the panel keeps nothing of the
// sheet objects the reopen freed.
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <map>

#include "demodatabase.h"
#include "designer/controlpanel.h"
#include "designer/querypopupmenus.h"
#include "designer/responsesheetforms.h"
#include "designer/topmodeform.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/menus.h"
#include "formats/formats.h"
#include "query/column.h"
#include "responsesheetframefixture.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// The amounts of 2011 by category, as the embedded database sums them.
std::map<QString, double> TopModeCategoryAmounts() {
  std::map<QString, double> amounts;
  sqlite3* db = nullptr;
  const QByteArray path = DemoDatabasePath(SQLiteHome().Demo()).toUtf8();
  if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    sqlite3_close(db);
    return amounts;
  }
  const char* select =
      "select S.\"COD_CATEGORIA\", sum(V.\"IMPORTO\") from \"VENDITE\" V "
      "join \"ARTICOLI\" A on A.\"COD_ARTICOLO\" = V.\"COD_ARTICOLO\" "
      "join \"SOTTOCATEGORIE\" S on S.\"COD_SOTTOCATEGORIA\" = A.\"COD_SOTTOCATEGORIA\" "
      "where V.\"GIORNO\" >= '2011-01-01' and V.\"GIORNO\" < '2012-01-01' group by S.\"COD_CATEGORIA\"";
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, select, -1, &statement, nullptr) == SQLITE_OK)
    while (sqlite3_step(statement) == SQLITE_ROW)
      amounts[QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))).trimmed()] =
          sqlite3_column_double(statement, 1);
  sqlite3_finalize(statement);
  sqlite3_close(db);
  return amounts;
}

// The rows of the categories as the grid shows them: each row's key and amount.
std::vector<std::pair<QString, QString>> TopModeShownRows(TSResponseSheetFrame& AFrame) {
  std::vector<std::pair<QString, QString>> rows;
  TSResponseSheet& sheet = *AFrame.ResponseSheet();
  if (sheet.Levels.size() < 2) return rows;
  TSLevel& categories = *sheet.Levels[1];
  for (const TSGridShownRow& row : TSGridReader(*AFrame.grGrid, sheet).LevelRows(&categories)) {
    const QStringList amounts =
        row.Texts([](const TSColumn& AColumn) { return AColumn.GetKind() == TSColumnKind::ckQuantity; });
    if (amounts.isEmpty()) continue;
    categories.GotoRow(row.Position, true, false);
    rows.emplace_back(TSResponseSheetReader::KeyOf(categories).trimmed(), amounts.first());
  }
  return rows;
}

TEST(TopModeMenu, TwoItemsAndTheRestGatheredWithAPanelThatWasNeverOpened) {
  TSResponseSheetFrameFixture f({u"CATEGORIA"_s}, 1000, 700, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false,
                                {}, "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  // The level's caption shows above its rows.
  f.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowLevelLabels);
  f.ShowFrame();
  // The frame takes the tool windows as it does when it is entered; the panel stays closed.
  f.Frame->LinkResponseSheetTools(false);
  ASSERT_NE(ControlPanelIfMade(), nullptr);
  EXPECT_FALSE(ControlPanel().Opened());
  // The dialog as the program registers it.
  InstallTopModeForm();
  struct TSTopModeMenuEnd {
    ~TSTopModeMenuEnd() {
      RegisterResponseSheetDialog(u"TfrmTopMode"_s, {});
      SetDialogFormScript(nullptr);
      FreeQueryPopupMenus();
      FreeMenus();
      FreeControlPanel();
    }
  } end;
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&shown](QMenu* AMenu, const QPoint&) { shown = AMenu; };

  const std::map<QString, double> database = TopModeCategoryAmounts();
  const std::vector<std::pair<QString, QString>> before = TopModeShownRows(*f.Frame);
  ASSERT_EQ(before.size(), database.size());
  ASSERT_GT(before.size(), 3u);

  // A right click on the level's caption.
  TSGridCell* caption = nullptr;
  std::vector<TSGridCell*> cells;
  const std::function<void(const TSGridLayer&)> collect = [&](const TSGridLayer& ALayer) {
    if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
      for (const auto& sector : row->GridSectors)
        for (const auto& cell : sector->GridCells) cells.push_back(cell.get());
    for (const auto& child : ALayer.Children) collect(*child);
  };
  collect(*f.Frame->grGrid->GridStrip);
  for (TSGridCell* cell : cells)
    if (cell->Data == &f.Level(1) && !cell->IsBackground() && !cell->PaintRect().IsEmpty()) caption = cell;
  ASSERT_NE(caption, nullptr);
  const TRect& r = caption->PaintRect();
  QTest::mouseClick(f.Frame->grGrid, Qt::RightButton, {}, QPoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2));
  ASSERT_EQ(shown, QueryPopupMenus().pmLevel);
  QAction* limit = nullptr;
  for (QAction* item : shown->actions())
    if (item->text() == u"Limita &item..."_s) limit = item;
  ASSERT_TRUE(limit && limit->isVisible() && limit->isEnabled());

  // "Nu&mero item:" 2, the excluded items gathered as the dialog offers, Ok.
  bool scripted = false;
  SetDialogFormScript([&scripted](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmTopMode*>(&AForm);
    if (!form) return;
    scripted = true;
    QTest::mouseClick(form->rbCount, Qt::LeftButton);
    form->txtCount->setValue(2);
    EXPECT_TRUE(form->cbUsePacks->isChecked());
    QTest::mouseClick(form->pbOk, Qt::LeftButton);
  });
  limit->trigger();
  EXPECT_TRUE(scripted);
  // The delayed layouts of the panel's trees run.
  QTest::qWait(50);

  const std::vector<std::pair<QString, QString>> after = TopModeShownRows(*f.Frame);
  ASSERT_EQ(after.size(), 3u);
  double rest = 0;
  for (const auto& [code, amount] : database) rest += amount;
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(after[i].first, before[i].first);
    EXPECT_TRUE(ItalianNumberMatches(after[i].second, database.at(before[i].first), 2))
        << after[i].second.toStdString() << " " << before[i].first.toStdString();
    rest -= database.at(before[i].first);
  }
  EXPECT_EQ(after[2].first, SheetReaderPackKey);
  EXPECT_TRUE(ItalianNumberMatches(after[2].second, rest, 2)) << after[2].second.toStdString();
}

}  // namespace
}  // namespace ulmaro::test
