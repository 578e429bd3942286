// Styles made in their editors and saved, then read by the code that uses them: a sheet
// style given to the demo sheet's look paints the amounts as it was edited, and a chart
// style's palette colours the demo's bars in its order.
#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>

#include <gtest/gtest.h>

#include "charts/chart.h"
#include "charts/teechart.h"
#include "chartdialogfixture.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/chartstyleform.h"
#include "dialogs/gridcellstyleframe.h"
#include "dialogs/sheetstyleform.h"
#include "dialogs/sheetstyleframe.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "formats/sheetstyle.h"
#include "foundation/color.h"
#include "gui/barmanager.h"
#include "gui/colorpicker.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/spinedit.h"
#include "gui/virtualtree.h"
#include "query/column.h"
#include "query/band.h"
#include "query/level.h"
#include "query/section.h"
#include "query/series.h"
#include "query/slice.h"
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
    // not captured): in the colour.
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

// The demo's bar chart given a chart style through its look dialog. The style is edited
// from the look's picker ("&Modifica..."): its palette emptied and three colours added, saved
// on OK; the bars then take those colours in order. Emptied again, the palette falls back to
// its defaults, and so do the bars.
struct ChartStylesAtWorkTest : TSChartDialogFixture {
  void SetUp() override {
    TSChartDialogFixture::SetUp();
    F.Prefs.FilePrefs.SetPatternFilesFolder(Dir.path());
    SetColorDialogRunner([this](QWidget*, TColor& AColor, TSCustomColorArray&) {
      if (NextColors.empty()) return false;
      AColor = NextColors.front();
      NextColors.erase(NextColors.begin());
      return true;
    });
  }
  void TearDown() override {
    SetColorDialogRunner(nullptr);
    TSChartDialogFixture::TearDown();
  }
  // Through the look dialog: the style picked, edited with AEdit, saved, and the look's OK.
  void EditAndGiveToTheChart(const QString& ACaption, std::function<void(TfrmChartStyle&)> AEdit) {
    bool edited = false;
    Scripts.On<TfrmChartStyle>([&](TfrmChartStyle& AEditor) {
      AEdit(AEditor);
      edited = true;
      F.Ui.QueueAnswer(TSMsgAnswer::Yes);  // save the changes
      AEditor.pbOk->click();
    });
    Scripts.On<TfrmChartLook>([&](TfrmChartLook& AForm) {
      TSChartLookFrame& frame = *AForm.frameChartLook;
      const int index = frame.cmbStyles->findText(ACaption);
      ASSERT_GE(index, 0);
      frame.cmbStyles->setCurrentIndex(index);
      Q_EMIT frame.cmbStyles->activated(index);
      frame.pbEdit->click();
      AForm.pbOk->click();
    });
    EXPECT_EQ(F.Frame->OpenChartLookForm(), TSModalResult::mrOk);
    EXPECT_TRUE(edited);
  }
  static void RemoveEveryColour(TfrmChartStyle& AEditor, TSScriptedMessageUI& AUi) {
    TSVirtualTree& list = *AEditor.vtvColorPalette;
    list.clearSelection();
    for (const auto& row : list.RootNode()->Children) list.SetSelected(row.get(), true);
    AUi.QueueAnswer(TSMsgAnswer::Yes);
    AEditor.pbRemovePaletteColor->click();
  }
  // The colours of the control's bar series, in their order.
  QList<TColor> BarColours() {
    QList<TColor> colours;
    for (int i = 0; i < Control().SeriesCount(); ++i)
      if (Control().Series(i).Active) colours << Control().Series(i).Color;
    return colours;
  }
  // Whether the chart as drawn has pixels of the colour.
  bool Drawn(TColor AColor) {
    const QImage image = Render();
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        if (QColorToColor(image.pixelColor(x, y)) == AColor) return true;
    return false;
  }

  std::vector<TColor> NextColors;
  QTemporaryDir Dir;
};

TEST_F(ChartStylesAtWorkTest, ThePalettesColoursColourTheDemoBarsInOrderAndEmptiedGiveTheDefaults) {
  // The amounts of three months as three bar series.
  int shown = 0;
  for (const auto& section : F.Sheet().DataBand->Sections)
    for (const auto& slice : section->Slices)
      if (slice->Value && slice->Value->GetCode() == u"IMPORTO")
        for (const auto& series : slice->Serieses)
          if (series->Kind == TSSeriesKind::skData && shown < 3) {
            if (!series->GetVisible()) F.Frame->ToggleSeriesVisibility(series.get());
            ++shown;
          }
  ASSERT_EQ(shown, 3);
  constexpr TColor Red = 0x2020D0, Green = 0x20B020, Blue = 0xD02020;
  const QList<TColor> defaults = [] {
    TSColorPalette palette;
    palette.AssignDefault();
    return palette.Colors;
  }();
  const QString path = Dir.filePath(QStringLiteral("lavoro.schs"));
  {
    auto style = std::make_unique<TSChartStyle>();
    style->AssignDefault();
    ASSERT_TRUE(style->SaveToFile(path));
    auto registered = std::make_unique<TSChartStyle>();
    ASSERT_TRUE(registered->LoadFromFile(path));
    registered->FilePath = path;
    F.Prefs.ChartStyles.AddOwned(std::move(registered));
  }
  EditAndGiveToTheChart(QStringLiteral("lavoro"), [&](TfrmChartStyle& AEditor) {
    RemoveEveryColour(AEditor, F.Ui);
    NextColors = {Red, Green, Blue};
    for (int i = 0; i < 3; ++i) AEditor.pbAddPaletteColor->click();
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue}));
  });
  {
    TSChartStyle written;
    ASSERT_TRUE(written.LoadFromFile(path));
    EXPECT_EQ(written.ColorPalette.Colors, (QList<TColor>{Red, Green, Blue}));
  }
  const QList<TColor> threeColoured = BarColours();
  ASSERT_EQ(threeColoured.size(), 3);
  for (int i = 0; i < threeColoured.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(threeColoured[i], (QList<TColor>{Red, Green, Blue})[i % 3]);
    EXPECT_TRUE(Drawn(threeColoured[i]));
  }

  EditAndGiveToTheChart(QStringLiteral("lavoro"), [&](TfrmChartStyle& AEditor) {
    EXPECT_EQ(AEditor.PaletteRows(), (QList<TColor>{Red, Green, Blue})) << "the saved content is edited again";
    RemoveEveryColour(AEditor, F.Ui);
  });
  const QList<TColor> restored = BarColours();
  ASSERT_EQ(restored.size(), threeColoured.size());
  for (int i = 0; i < restored.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(restored[i], defaults[i % defaults.size()]);
    EXPECT_TRUE(Drawn(restored[i]));
  }
}

}  // namespace
}  // namespace ulmaro::test
