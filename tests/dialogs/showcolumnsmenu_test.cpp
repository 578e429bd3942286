// Columns shown from the menu of an amount cell, on the demo's amounts of 2011 by region in
// one yearly section: "Visualizza" → "Percentuale" or "Montante", and "Scelta colonne..."
// with a kind checked in its dialog, add the column to the grid at once (its header and a
// figure on every region's row, as the database's sums give them), with no run in between.
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <map>

#include "designer/querypopupmenus.h"
#include "dialogs/installdialogs.h"
#include "dialogs/optiondisplaykindsframe.h"
#include "dialogs/sheetcolumnforms.h"
#include "formats/optionprefs.h"
#include "formats/sheetoptions.h"
#include "gui/gridcell.h"
#include "gui/menus.h"
#include "query/column.h"
#include "query/display.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/grant.h"
#include "repository/value.h"
#include "chartdialogfixture.h"
#include "responsesheetframefixture.h"
#include "scripting/scripter.h"
#include "support/demosalessums.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/responsesheetreader.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;
using K = TSDisplayKind;

class ShowColumnsMenu : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.Sheet().AcquireSheetFormat(true).Options.Include(TSSheetFormatOption::sfoShowColumnHeaders);
    // The program's own sheet preferences list the percentage and running total columns.
    F.Prefs.SheetPrefs.SetProgramDefaults();
    InstallDialogs();
    InstallScripting();
    // The displays take the sheet's links, as the program's frame maker gives them.
    F.Sheet().LinkDisplays();
    F.ShowFrame();
    Menus().ShowMenu = [this](QMenu* AMenu, const QPoint&) { Shown = AMenu; };
  }
  void TearDown() override {
    FreeQueryPopupMenus();
    FreeMenus();
    UninstallScripting();
  }

  TSLevel& Regions() const { return F.Level(1); }
  static bool IsAmountColumn(const TSColumn& AColumn, K AKind) {
    if (!AColumn.IsDisplayColumn()) return false;
    const TSDisplay* display = static_cast<const TSDisplayColumn&>(AColumn).Display;
    return display && display->GetValue() && display->GetValue()->GetCode() == u"IMPORTO"_s &&
           display->OptionDisplayKind() == AKind;
  }
  // The region rows as the grid shows them: each region's key and the texts of its amount
  // columns of AKind.
  std::vector<std::pair<QString, QStringList>> RegionRows(K AKind) const {
    std::vector<std::pair<QString, QStringList>> rows;
    for (const TSGridShownRow& row : TSGridReader(*F.Frame->grGrid, F.Sheet()).LevelRows(&Regions())) {
      Regions().GotoRow(row.Position, true, false);
      rows.emplace_back(TSResponseSheetReader::KeyOf(Regions()).trimmed(),
                        row.Texts([AKind](const TSColumn& AColumn) { return IsAmountColumn(AColumn, AKind); }));
    }
    return rows;
  }
  // A cell's bounds on its row: its band's place and its own within the band.
  static TRect RowBounds(TSGridCell& ACell) {
    const TRect band = ACell.GridSector->GridBand()->BoundsRect();
    const TRect own = ACell.BoundsRect();
    return TRect(band.Left + own.Left, own.Top, band.Left + own.Right, own.Bottom);
  }
  // Every region row shows its cells side by side: each has a width and none covers another.
  void ExpectRowCellsApart() const {
    for (const TSGridShownRow& row : TSGridReader(*F.Frame->grGrid, F.Sheet()).LevelRows(&Regions()))
      for (std::size_t i = 0; i < row.Cells.size(); ++i) {
        const TRect a = RowBounds(*row.Cells[i].Cell);
        EXPECT_GT(a.Width(), 0) << row.Cells[i].Text.toStdString();
        for (std::size_t j = i + 1; j < row.Cells.size(); ++j)
          EXPECT_TRUE(a.Intersected(RowBounds(*row.Cells[j].Cell)).IsEmpty())
              << row.Cells[i].Text.toStdString() << " covers " << row.Cells[j].Text.toStdString();
      }
  }
  // The header texts of the amount columns of AKind.
  QStringList Headers(K AKind) const {
    QStringList headers;
    for (const TSGridShownRowSet& set : TSGridReader(*F.Frame->grGrid, F.Sheet()).Read())
      for (const TSGridShownRow& row : set.Rows)
        for (const TSGridShownCell& cell : row.Cells)
          if (cell.Column && dynamic_cast<TSHeaderGridCell*>(cell.Cell) && IsAmountColumn(*cell.Column, AKind))
            headers << cell.Text;
    return headers;
  }
  // A right click on the first region's amount.
  QMenu* ClickAmount() {
    Shown = nullptr;
    for (const TSGridShownRow& row : TSGridReader(*F.Frame->grGrid, F.Sheet()).LevelRows(&Regions()))
      for (const TSGridShownCell& cell : row.Cells)
        if (cell.Column && IsAmountColumn(*cell.Column, K::dkNone)) {
          QueryPopupMenus().LinkSheetFrame(F.Frame, cell.Cell, nullptr, nullptr);
          return Shown;
        }
    return nullptr;
  }
  QAction* ColumnItem(const QString& ACaption) const {
    for (QAction* item : QueryPopupMenus().mnuShowColumns->actions())
      if (QString(item->text()).remove(u'&') == ACaption) return item;
    return nullptr;
  }
  // The sums of 2011 by region, as the database gives them.
  std::map<QString, double> RegionSums() const {
    TSDatamart* datamart = F.Query->GetGrant() ? F.Query->GetGrant()->GetDatamart() : nullptr;
    if (!datamart) return {};
    return DemoSalesSums(*datamart->Database->DatabaseEngine(), u"P.\"COD_REGIONE\""_s, DemoSales2011);
  }
  static int Decimals(const QString& AText) {
    const qsizetype comma = AText.indexOf(u',');
    return comma < 0 ? 0 : int(AText.size() - comma - 1);
  }
  // Every region row shows, in each column of AKind, the figure AExpected gives from the
  // region's sum, the grand total and the sum of the rows above and on it.
  template <class Expected>
  void ExpectRegionFigures(K AKind, Expected AExpected) const {
    const std::map<QString, double> sums = RegionSums();
    ASSERT_FALSE(sums.empty());
    double total = 0;
    for (const auto& [region, sum] : sums) total += sum;
    const auto rows = RegionRows(AKind);
    ASSERT_EQ(rows.size(), sums.size());
    double running = 0;
    for (const auto& [region, texts] : rows) {
      SCOPED_TRACE(region.toStdString());
      ASSERT_EQ(sums.count(region), 1u);
      running += sums.at(region);
      ASSERT_FALSE(texts.isEmpty()) << "no column of the kind on the row";
      for (const QString& text : texts)
        EXPECT_TRUE(ItalianNumberMatches(text, AExpected(sums.at(region), total, running), Decimals(text)))
            << text.toStdString();
    }
  }

  TSResponseSheetFrameFixture F{{u"REGIONE"_s}, 1400, 700, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser),
                                false, {}, "ANNO"};
  TSDialogScripts Scripts;
  QMenu* Shown = nullptr;
};

TEST_F(ShowColumnsMenu, PercentageAndRunningTotalAppearAtOnce) {
  struct TSCase {
    QString Caption;
    K Kind;
    double (*Expected)(double ASum, double ATotal, double ARunning);
  };
  const TSCase cases[] = {
      {u"Percentuale"_s, K::dkPerc, [](double ASum, double ATotal, double) { return ASum / ATotal * 100; }},
      {u"Montante"_s, K::dkCum, [](double, double, double ARunning) { return ARunning; }},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Caption.toStdString());
    EXPECT_TRUE(Headers(c.Kind).isEmpty());
    ASSERT_EQ(ClickAmount(), QueryPopupMenus().pmColumn);
    QAction* item = ColumnItem(c.Caption);
    ASSERT_NE(item, nullptr);
    ASSERT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    const QStringList headers = Headers(c.Kind);
    ASSERT_FALSE(headers.isEmpty()) << "no column header";
    for (const QString& header : headers) EXPECT_EQ(header, c.Caption);
    ExpectRowCellsApart();
    ExpectRegionFigures(c.Kind, c.Expected);
  }
}

TEST_F(ShowColumnsMenu, AKindCheckedInTheColumnChoiceAppearsAtOnce) {
  ASSERT_EQ(ClickAmount(), QueryPopupMenus().pmColumn);
  QAction* choose = ColumnItem(u"Scelta colonne..."_s);
  ASSERT_NE(choose, nullptr);
  EXPECT_TRUE(Headers(K::dkPerc).isEmpty());
  bool offered = false;
  Scripts.On<TfrmOptionDisplayKinds>([&](TfrmOptionDisplayKinds& AForm) {
    QCheckBox* box = AForm.frameOptionDisplayKinds->CheckBox(K::dkPerc);
    offered = box && !box->isHidden() && !box->isChecked();
    if (offered) box->click();
    AForm.pbOk->click();
  });
  choose->trigger();
  ASSERT_TRUE(offered);
  const QStringList headers = Headers(K::dkPerc);
  ASSERT_FALSE(headers.isEmpty()) << "no column header";
  for (const QString& header : headers) EXPECT_EQ(header, u"Percentuale"_s);
  ExpectRowCellsApart();
  ExpectRegionFigures(K::dkPerc, [](double ASum, double ATotal, double) { return ASum / ATotal * 100; });
}

}  // namespace
}  // namespace ulmaro::test
