// A style of its own given to a column of the demo's sheet paints that column's cells with
// the style's background: picked while the sheet shows, and already in the sheet when its
// frame is made (as a document read back brings it).
#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

#include "formats/look.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "query/column.h"
#include "query/display.h"
#include "query/level.h"
#include "repository/value.h"
#include "responsesheetframefixture.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Pure red (0x00BBGGRR) on every cell of the style.
constexpr TColor CustomStyleRed = 0x000000FF;

void CollectStyleCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectStyleCells(*child, ACells);
}

// The look's item style with a red background on every cell.
std::unique_ptr<TSSheetStyle> RedStyle(TSResponseSheet& ASheet) {
  auto style = std::make_unique<TSSheetStyle>();
  style->Assign(&ASheet.AcquireSheetLook(true).AcquireGridStyle(TSBandKind::bkItem));
  for (TSGridCellStyle* cell : style->GridCellStyles()) {
    cell->BackgroundColor = CustomStyleRed;
    cell->GradientFromColor = CustomStyleRed;
    cell->GradientToColor = CustomStyleRed;
  }
  return style;
}

// The amounts' column on the regions' level.
TSDisplayColumn* AmountColumn(TSResponseSheetFrameFixture& F) {
  for (TSDisplayColumn* column : F.Level(1).DisplayColumns)
    if (column->GetKind() == TSColumnKind::ckQuantity && column->Display && column->Display->GetValue() &&
        column->Display->GetValue()->GetCode() == u"IMPORTO"_s)
      return column;
  return nullptr;
}

// The colours in the lower left corner of each shown value cell of the column, away from
// its text and borders.
std::vector<QColor> ShownCellColours(TSResponseSheetFrameFixture& F, const TSDisplayColumn* AColumn) {
  QCoreApplication::processEvents();
  const QImage picture = F.Frame->grGrid->grab().toImage();
  std::vector<TSGridCell*> cells;
  CollectStyleCells(*F.Frame->grGrid->GridStrip, cells);
  std::vector<QColor> colours;
  for (const TSGridCell* cell : cells) {
    if (cell->Data != AColumn || cell->IsBackground()) continue;
    const QRect rect = cell->PaintRect().ToQRect().intersected(picture.rect());
    if (rect.width() < 8 || rect.height() < 8) continue;
    colours.push_back(picture.pixelColor(rect.left() + 3, rect.bottom() - 3));
  }
  return colours;
}

void ExpectRed(const std::vector<QColor>& AColours) {
  ASSERT_FALSE(AColours.empty()) << "no cell of the column shows";
  for (const QColor& colour : AColours)
    EXPECT_TRUE(colour.red() > 200 && colour.green() < 120 && colour.blue() < 120) << colour.name().toStdString();
}

TEST(SheetCustomStyles, AStylePickedForAColumnPaintsItsCells) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s}, 800, 400, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, {},
                                "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.ShowFrame();
  TSDisplayColumn* amounts = AmountColumn(f);
  ASSERT_NE(amounts, nullptr);
  ASSERT_NE(amounts->ColumnOption, nullptr);
  // The look's own style is no red one.
  const std::vector<QColor> before = ShownCellColours(f, amounts);
  ASSERT_FALSE(before.empty());
  EXPECT_NE(before.front(), QColor(Qt::red));
  const std::unique_ptr<TSSheetStyle> red = RedStyle(f.Sheet());
  amounts->ColumnOption->SetSheetStyle(red.get());
  f.Frame->UpdateView();
  ExpectRed(ShownCellColours(f, amounts));
}

TEST(SheetCustomStyles, AStyleTheSheetAlreadyHoldsPaintsItsCells) {
  TSResponseSheetFrameFixture f({u"REGIONE"_s}, 800, 400, {u"IMPORTO"_s}, QString::fromUtf16(DemoAdminUser), false, {},
                                "ANNO");
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  f.Sheet().RefreshLevels(true);
  TSDisplayColumn* amounts = AmountColumn(f);
  ASSERT_NE(amounts, nullptr);
  ASSERT_NE(amounts->AcquireBandObjectOption(true, true), nullptr);
  const std::unique_ptr<TSSheetStyle> red = RedStyle(f.Sheet());
  amounts->ColumnOption->SetSheetStyle(red.get());
  f.ShowFrame();
  ExpectRed(ShownCellColours(f, AmountColumn(f)));
}

}  // namespace
}  // namespace ulmaro::test
