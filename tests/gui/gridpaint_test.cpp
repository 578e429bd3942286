// Painting: reference images of small grids drawn offscreen with a fixed font, compared
// with a tolerance; fixed bands never overdrawn by scrolled ones; selection colours.
#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include "gridfixture.h"
#include "support/referenceimage.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

using enum TSGridCellOption;

class GridPaintTest : public GridTest {
 protected:
  // Drawing goes straight through PaintTo for the whole client rectangle, with no widget shown.
  // The magenta ground marks each pixel that painting leaves out, and the final RGB32 format drops
  // the alpha, so later comparisons look at plain colours.
  QImage Render() {
    QImage image(Grid->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::magenta);
    QPainter painter(&image);
    Grid->PaintTo(painter, QRegion(Grid->rect()));
    // The painter must let go of the image before it is converted.
    painter.end();
    return image.convertToFormat(QImage::Format_RGB32);
  }

  // This method hides the free function of the same name, so the call inside needs its full
  // qualification; unqualified it would find this method again.
  void ExpectLooksLike(const QImage& AImage, const QString& AName) {
    ulmaro::test::ExpectLooksLike(AImage, QStringLiteral("gui/") + AName);
  }
};

TEST_F(GridPaintTest, PlainSample) {
  Build();
  ExpectLooksLike(Render(), QStringLiteral("grid-plain"));
}

TEST_F(GridPaintTest, ScrolledSelectedSortedAndDragged) {
  // A shift of -60 puts the first scrolled column, 80 wide, at 60 instead of 120, so just its last
  // 20 pixels show right of the fixed bands.
  TSSampleGrid s = Build(100, 0, -60);
  Grid->SetFocusedGridRow(s.Body->Row(1));
  // No key events are sent here: the flag stands in for a held Shift during the second focus move,
  // and is taken out again so that it does not reach later steps.
  Grid->States.Include(TSGridState::gsShiftDown);
  Grid->SetFocusedGridRow(s.Body->Row(3));
  Grid->States.Exclude(TSGridState::gsShiftDown);
  auto* sorted = s.Header->Row(0)->GridSectors[3]->Cell(0);
  sorted->SortOrder = TSSortOrder::soAscending;
  sorted->SortIndex = 2;
  auto* down = s.Header->Row(0)->GridSectors[4]->Cell(0);
  down->SortOrder = TSSortOrder::soDescending;
  Grid->SetDraggingGridCell(s.Header->Row(0)->GridSectors[2]->Cell(0));
  s.Body->Row(5)->States.Include(TSGridLayerState::glsSearchResult);
  ExpectLooksLike(Render(), QStringLiteral("grid-scrolled"));
}

TEST_F(GridPaintTest, CellKinds) {
  Grid->resize(300, 120);
  // Two lines are too few for the long description below, so the picture also holds the cut at the
  // end of the second line.
  Grid->MaxCellLinesCount = 2;
  TSImageList images(16);
  QPixmap square(16, 16);
  square.fill(QColor(0, 128, 0));
  images.Add(square);
  Grid->SetVirtualImageList(&images);
  Grid->SetShowContextFocus(true);
  Style.Options.Include(TSGridCellStyleOption::gcsoShowEndEllipsis);
  Style.AcquirePainter(1, 96, -1, 0, 0, 1, true, true, false);
  Grid->BeginUpdate();
  TSGridBand* a = TSGridBand::Create(Grid->GridBand.get(), -1, 120, false);
  TSGridBand* b = TSGridBand::Create(Grid->GridBand.get(), -1, 140, true);
  // The bands get their places before any row is built, since cells take their horizontal place
  // from the band of their sector.
  Grid->GridBandUpdated();
  TSGridRowSet* set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 2, {TSGridLayerOption::gloCanFocus}, -1);
  TSGridRow* row = TSGridRow::Create(set, 0);
  auto* wrapped = TSGridCell::Create<TSAlphaNumericTextGridCell>(TSGridSector::Create(row, a, &Style), -1, -1, 0, 0);
  wrapped->Options = {gcoMultiLineText};
  wrapped->SetText(QStringLiteral("A longer description that wraps and ends cut"));
  TSGridSector* right = TSGridSector::Create(row, b, &Style);
  auto* box = TSGridCell::Create<TSCheckBoxGridCell>(right, -1, 24, 0, 0);
  box->SetChecked(true);
  auto* image = TSGridCell::Create<TSImageTextGridCell>(right, -1, -1, 1, 0);
  image->AddImage(0, false, 3, QStringLiteral("https://example.org"));
  image->Options = {gcoRoundCorner};
  image->SetText(QStringLiteral("Link"));
  TSGridRow* second = TSGridRow::Create(set, 1);
  second->ApplyLightAdjustment = true;
  auto* number = TSGridCell::Create<TSNumericTextGridCell>(TSGridSector::Create(second, a, &Style), -1, 40, 0, 0);
  number->Options = {gcoCanFloat};
  number->SetText(QStringLiteral("1234567890"));
  // This sector gets no cell, so the picture shows the selection on an empty sector.
  TSGridSector::Create(second, b, &Style)->States.Include(TSGridSectorState::gssSelected);
  Grid->GridStripUpdated();
  Grid->SetVisibleRect({0, 0, 300, 120});
  Grid->CalculatePaintRects();
  Grid->EndUpdate();
  Grid->SetContextGridCell(wrapped);
  ExpectLooksLike(Render(), QStringLiteral("grid-cells"));
}

TEST_F(GridPaintTest, ScrolledBandsNeverPaintOverTheFixedOnes) {
  Build();
  const QImage still = Render().copy(0, 0, 120, Grid->height());
  // At -150 the first two scrolled columns lie at -30 to 50 and 50 to 130, both under the fixed
  // 120 pixels. Both images come from the same run, so they are compared exactly, without a
  // tolerance.
  Build(100, 0, -150);
  const QImage scrolled = Render().copy(0, 0, 120, Grid->height());
  EXPECT_EQ(still, scrolled);
}

TEST_F(GridPaintTest, SelectedRowsTakeTheSelectionColour) {
  TSSampleGrid s = Build();
  Grid->SetFocusedGridRow(s.Body->Row(2));
  // With Ctrl set, focusing row 4 keeps row 2 selected and leaves row 3 between them out.
  Grid->States.Include(TSGridState::gsCtrlDown);
  Grid->SetFocusedGridRow(s.Body->Row(4));
  Grid->States.Exclude(TSGridState::gsCtrlDown);
  const QImage image = Render();
  const QColor selection = ColorToQColor(Grid->Colors[Ord(TSSheetStyleColor::sscSelection)]);
  // x = 5 falls in the indicator band, which has no cell in body rows, so the pixel is background
  // and not text.
  const auto at = [&](TSGridRow* row) { return image.pixelColor(5, row->PaintRect().Top + 5); };
  EXPECT_EQ(at(s.Body->Row(2)), selection);
  EXPECT_EQ(at(s.Body->Row(4)), selection);
  EXPECT_NE(at(s.Body->Row(3)), selection);
  // Outside the picture the control colour shows.
  EXPECT_EQ(image.pixelColor(390, 190), ColorToQColor(Grid->Color()));
}

}  // namespace
}  // namespace ulmaro::test
