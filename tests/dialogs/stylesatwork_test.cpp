// Styles made in their editors and saved, then read by the code that uses them: a sheet
// style given to the demo sheet's look paints the amounts as it was edited.
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include "dialogs/gridcellstyleframe.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/sheetstyleframe.h"
#include "formats/look.h"
#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "gui/barmanager.h"
#include "gui/colorpicker.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/spinedit.h"
#include "query/column.h"
#include "query/level.h"
#include "query/sheetstyleprovider.h"
#include "responsesheetframefixture.h"
#include "styleeditorfixture.h"

namespace ulmaro::test {
namespace {

void CollectWorkCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectWorkCells(*child, ACells);
}

struct StylesAtWorkTest : TSGridSampleFixture {
  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE")}, 1000, 700, {QStringLiteral("IMPORTO")}};
};

// The primary band's values given a font colour, the borders 3 pixels wide and collapsed,
// saved with OK; the file read back becomes the demo sheet's look: the grid takes the
// border width and collapsing, and every amount is drawn in that colour.
TEST_F(StylesAtWorkTest, AnEditedSheetStylePaintsTheDemoSheet) {
  ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
  const TColor red = RGBToColor(220, 0, 0);
  const QString path = QDir(Dir.path()).filePath(QStringLiteral("lavoro.sshs"));
  {
    TSSheetStyle style;
    style.AssignDefault();
    ASSERT_TRUE(style.SaveToFile(path));
  }
  TSSheetStyle opened;
  ASSERT_TRUE(opened.LoadFromFile(path));
  TSScriptedEditor<TfrmSheetStyle> editor;
  editor.Script = [&](TSScriptedEditor<TfrmSheetStyle>& AEditor) {
    const TSSheetStyle& working = *AEditor.SheetStyle();
    Click(*AEditor.frameSheetStyle,
          working.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkBottom));
    NextColor = red;
    AEditor.frameGridCellStyle->cpFontColor->click();
    AEditor.txtBorderWidth->setValue(3);
    if (!AEditor.cbCollapseBorders->isChecked()) AEditor.cbCollapseBorders->click();
    UI.QueueAnswer(TSMsgAnswer::Yes);  // save the changes
    AEditor.pbOk->click();
  };
  ASSERT_EQ(editor.Open(&opened), TSModalResult::mrOk);

  auto saved = std::make_unique<TSSheetStyle>();
  ASSERT_TRUE(saved->LoadFromFile(path));
  for (const TSGridCellStyle* cell : saved->GridCellStyles())
    const_cast<TSGridCellStyle*>(cell)->FontParams.Name = QStringLiteral("DejaVu Sans");
  TSSheetLook& look = F.Sheet().AcquireSheetLook(true);
  look.SetGridStyle(TSBandKind::bkItem, std::move(saved));
  F.ShowFrame();

  TSQuantityColumn* amount = nullptr;
  for (const auto& level : F.Sheet().Levels)
    if (level->LevelKind != TSLevelKind::lvTotal)
      for (TSDisplayColumn* column : level->DisplayColumns)
        if (auto* quantity = dynamic_cast<TSQuantityColumn*>(column); quantity && !amount) amount = quantity;
  ASSERT_NE(amount, nullptr);
  const TSSheetStyle* used = F.Sheet().SheetStyleProvider->GetSheetStyle(amount);
  ASSERT_EQ(used, look.GetGridStyle(TSBandKind::bkItem)) << "the amounts follow the look's style";
  TSGrid& grid = *F.Frame->grGrid;
  EXPECT_EQ(grid.BorderWidth(), 3);
  EXPECT_TRUE(grid.CollapseBorders());

  std::vector<TSGridCell*> cells;
  CollectWorkCells(*grid.GridStrip, cells);
  int amounts = 0;
  for (const TSGridCell* cell : cells) {
    if (cell->Data != static_cast<void*>(static_cast<TSSheetObject*>(amount))) continue;
    const TSGridCellStyle* style = TSGridStyleFrame::CellStyleOf(cell);
    ASSERT_NE(style, nullptr);
    if (style != used->DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkBottom)) continue;
    ++amounts;
    EXPECT_EQ(style->FontParams.Color, red);
    const TSGridCellPainter* painter = style->Painter();
    ASSERT_NE(painter, nullptr);
    if (painter->GridCellBorder) {
      EXPECT_EQ(painter->GridCellBorder->PenWidth, 3);
      EXPECT_TRUE(painter->CollapseBorders);
    }
    // A text as the sheet's painter draws it in the cell (offscreen the grid itself is
    // not captured; the demo's amounts show no text yet): in the colour.
    QImage image(80, 24, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
      QPainter canvas(&image);
      painter->PaintBackGround(canvas, image.rect(), nullptr, false, false, false, false);
      painter->PaintText(canvas, image.rect(), QStringLiteral("12.345"));
    }
    int reds = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) {
        const QColor pixel = image.pixelColor(x, y);
        reds += pixel.red() > 150 && pixel.green() < 90 && pixel.blue() < 90;
      }
    EXPECT_GT(reds, 0);
  }
  EXPECT_GT(amounts, 3) << "the regions' amounts";
}

}  // namespace
}  // namespace ulmaro::test
