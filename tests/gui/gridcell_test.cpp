// Cells: text extents, content heights and line limits, hot rectangles, hints,
// ellipses, alignment, images and drop acceptance.
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

#include "gridfixture.h"
#include "support/textrecorder.h"

namespace ulmaro::test {
namespace {

using enum TSGridCellOption;

// Gives each test a band 150 wide and one row set with a single row and sector. A test adds cells
// to Sector and then calls Lay() before it reads any rectangle.
class GridCellTest : public GridTest {
 protected:
  void SetUp() override {
    GridTest::SetUp();
    // Built from the outside in, as each Create takes what was made before it: the row needs the
    // row set, and the sector needs both the row and the band.
    Band = TSGridBand::Create(Grid->GridBand.get(), -1, 150, false);
    Grid->GridBandUpdated();
    Set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 1, {}, -1);
    Row = TSGridRow::Create(Set, 0);
    Sector = TSGridSector::Create(Row, Band, &Style);
  }
  // Lays out the strip, makes the whole grid visible and then computes the paint rectangles, which
  // depend on both. Has to be called again after cells are added or the grid is resized, or the
  // rectangles are stale.
  void Lay() {
    Grid->GridStripUpdated();
    Grid->SetVisibleRect({0, 0, Grid->width(), Grid->height()});
    Grid->CalculatePaintRects();
  }
  // The text extents expected below include these margins, except for an empty text.
  int Margins() { return Painter().GridFont->DrawTextParams.LeftMargin + Painter().GridFont->DrawTextParams.RightMargin; }

  TSGridBand* Band = nullptr;
  TSGridRowSet* Set = nullptr;
  TSGridRow* Row = nullptr;
  TSGridSector* Sector = nullptr;
};

TEST_F(GridCellTest, TextExtentsSumCachedWidthsOrMeasureOnce) {
  auto* cell = TSGridCell::Create<TSTextGridCell>(Sector, -1, -1, 0, 0);
  const TSGridFont& font = *Painter().GridFont;
  const QFontMetrics fm(font.Font);
  cell->SetText(QString());
  EXPECT_EQ(cell->TextExtent(), 0);  // no margins for an empty text
  cell->SetText(QStringLiteral("Total 2024"));
  int sum = 0;
  // The width table starts at the space, code 32, so 'T' with code 84 is found at index 52.
  for (QChar c : QStringLiteral("Total 2024")) sum += font.CharWidths[c.unicode() - 32];
  EXPECT_EQ(cell->TextExtent(), sum + Margins());
  cell->SetText(QStringLiteral("Qualità"));
  // The accented letter, code 224, makes the whole text be measured by the font metrics instead of
  // summed from the table.
  EXPECT_EQ(cell->TextExtent(), fm.horizontalAdvance(QStringLiteral("Qualità")) + Margins());
  // Long texts keep their full width instead of wrapping at 16 bits.
  const QString memo(20000, QLatin1Char('W'));
  cell->SetText(memo);
  EXPECT_EQ(cell->TextExtent(), 20000 * font.CharWidths['W' - 32] + Margins());
  // Makes sure the text is long enough to prove the point: with a 'W' 4 pixels wide it takes
  // 80000, which would wrap to 14464 in 16 bits.
  EXPECT_GT(cell->TextExtent(), 65535);
  EXPECT_EQ(cell->Width(), cell->ContentMargin() + cell->TextExtent() + Painter().DCRightMargin);
  EXPECT_EQ(cell->EditText(), memo);
}

TEST_F(GridCellTest, MultiLineCellsStopAtTheirLineLimit) {
  // The two limits differ, so the heights below show which one each kind of cell obeys: 2 lines
  // for the text and 3 for the header.
  Grid->MaxCellLinesCount = 2;
  Grid->MaxHeaderLinesCount = 3;
  const QString words = QStringLiteral("one two three four five six seven eight nine ten eleven twelve");
  auto* text = TSGridCell::Create<TSAlphaNumericTextGridCell>(Sector, -1, 60, 0, 0);
  text->Options = {gcoMultiLineText};
  text->SetText(words);
  auto* header = TSGridCell::Create<TSHeaderGridCell>(Sector, -1, 60, 0, 1);
  header->Options = {gcoMultiLineText};
  header->SetText(words);
  auto* single = TSGridCell::Create<TSAlphaNumericTextGridCell>(Sector, -1, 60, 0, 2);
  // Has the same words but not the multi-line option, so it stays one line high and is cut at its
  // width instead of wrapping.
  single->SetText(words);
  auto* empty = TSGridCell::Create<TSAlphaNumericTextGridCell>(Sector, -1, 60, 0, 3);
  Lay();
  const int fh = Painter().GridFont->FontHeight();
  EXPECT_EQ(text->ContentHeight(), 2 * fh);
  EXPECT_EQ(header->ContentHeight(), 3 * fh);
  EXPECT_EQ(single->ContentHeight(), fh);
  // An empty cell still takes the height of one line, though its hot rectangle has no width.
  EXPECT_EQ(empty->ContentHeight(), fh);
  EXPECT_EQ(empty->HotRect().Width(), 0);
  EXPECT_TRUE(text->TextFlags() & tfWordBreak);
  // Cut texts have a hint; a short text that fits has none.
  EXPECT_EQ(text->HintText(), words);
  EXPECT_EQ(single->HintText(), words);
  EXPECT_EQ(empty->HintText(), QString());
}

TEST_F(GridCellTest, ShortTextsFitAndAlignTheirHotRectangle) {
  // Lets each cell type choose its side, here text to the left and numbers to the right. Without
  // it the alignment of the style would apply to both.
  Style.Options.Include(TSGridCellStyleOption::gcsoAutoHorizontalAlignment);
  auto* text = TSGridCell::Create<TSAlphaNumericTextGridCell>(Sector, -1, -1, 0, 0);
  text->SetText(QStringLiteral("Rome"));
  auto* number = TSGridCell::Create<TSNumericTextGridCell>(Sector, -1, -1, 0, 1);
  number->SetText(QStringLiteral("1234"));
  Lay();
  EXPECT_EQ(text->HintText(), QString());
  EXPECT_EQ(number->HorizontalAlignment(), TSHorizontalAlignment::haRight);
  // The last cell of a line stretches to the band; a right-aligned hot rectangle ends at
  // the content's right edge.
  EXPECT_EQ(number->PaintRect().Right, 150);
  EXPECT_EQ(number->HotRect().Right, number->ContentRect().Right);
  EXPECT_EQ(number->HotRect().Width(), number->TextExtent());
  EXPECT_EQ(text->HotRect().Left, text->ContentRect().Left);
  EXPECT_TRUE(number->IsHotRectFullyVisible());
  EXPECT_EQ(number->HintText(), QString());
  EXPECT_EQ(number->PaintText(), QStringLiteral("1234"));
}

TEST_F(GridCellTest, NumbersThatDoNotFitShowEllipses) {
  auto* number = TSGridCell::Create<TSNumericTextGridCell>(Sector, -1, -1, 0, 0);
  number->Options.Include(gcoCanFloat);
  number->SetText(QStringLiteral("123456789"));
  // Far too narrow for nine digits. A number cut short would read as a different number, so the
  // cell gives up the digits altogether.
  number->SetWidth(30);
  Lay();
  const int ellipsis = Painter().GridFont->EllipsisTextExtent;
  // As many ellipses as come closest to the width of the number: a text extent of 70 with an
  // ellipsis of 12 gives 5.83 and so 6. An exact half goes to the even count under the default
  // rounding mode.
  const int n = static_cast<int>(std::nearbyint(static_cast<double>(number->TextExtent()) / ellipsis));
  EXPECT_EQ(number->PaintText(), QString(n, QChar(0x2026)));
  EXPECT_EQ(number->HintText(), QStringLiteral("123456789"));
}

// A header a few pixels too wide for its column is drawn cut with "…" at every such width,
// also where the font's own whole-text measure would find room that the drawn characters
// lack; what is drawn stays inside the cell.
TEST_F(GridCellTest, ACutHeaderEndsInAnEllipsisAtEveryWidthShortOfItsText) {
  Style.Options.Include(TSGridCellStyleOption::gcsoShowEndEllipsis);
  const QString text = QStringLiteral("Importo venduto Assoluto (Euro)");
  // Widened from 150 so that the header has its full width with room left for the cell beside it.
  // The grid must be told of the change before the next layout.
  Band->SetWidth(400);
  Grid->GridBandUpdated();
  // One row per width: a column header beside another one, which takes the rest of the band.
  const auto headerRow = [&](int AIndex, int AWidth) {
    // Each header gets a row set of its own, so its width is not tied to that of the others.
    TSGridRowSet* set = TSGridRowSet::Create(Grid->GridStrip.get(), -1, 1, {}, -1);
    TSGridSector* sector = TSGridSector::Create(TSGridRow::Create(set, 0), Band, &Style);
    auto* header = TSGridCell::Create<TSHeaderGridCell>(sector, -1, AWidth, 0, 0);
    header->SetText(text);
    // Without this second cell the header would be the last of its line and stretch to the band,
    // losing the width under test.
    TSGridCell::Create<TSHeaderGridCell>(sector, -1, -1, 1, 0)->SetText(QStringLiteral("x"));
    Q_UNUSED(AIndex);
    return header;
  };
  TSHeaderGridCell* probe = headerRow(0, 100);
  // The probe needs a layout before its content rectangle can be read for the padding below.
  Lay();
  const TSGridFont& font = *Painter().GridFont;
  const int whole = font.TextWidth(text);
  // The test only proves something with a font whose whole-text measure is smaller than the sum of
  // its characters, so it stops where the two agree.
  ASSERT_LT(QFontMetrics(font.Font).horizontalAdvance(text), whole)
      << "the font measures the whole text narrower than its characters";
  // What a cell needs beyond the room for its text. A cell 100 wide with a content of 96 and
  // margins of 4 leaves 92 for the text, so the padding is 8.
  const int padding = probe->Width() - (probe->ContentRect().Width() - Margins());
  std::vector<std::pair<int, TSHeaderGridCell*>> headers;
  // Ten headers, with room from 10 pixels down to 1 pixel short of the text. For a text of 180
  // that is 170 to 179.
  for (int room = whole - 10; room < whole; ++room) headers.emplace_back(room, headerRow(int(headers.size()) + 1, room + padding));
  // Must come before Lay(), which takes the visible area from the size of the grid. Rows outside
  // that area might not be painted, and their text would be missing from the recording.
  Grid->resize(Grid->width(), 40 * int(headers.size()));
  Lay();
  TSTextRecorder recorder(Grid->size());
  {
    // The block ends the painter before the recorded texts are read and before its paint device
    // goes away.
    QPainter painter(&recorder);
    Grid->PaintTo(painter, QRegion(Grid->rect()));
  }
  for (const auto& [room, header] : headers) {
    SCOPED_TRACE(room);
    // Confirms that the padding taken from the probe holds for this header too; otherwise the
    // width in the trace would not be the one tested.
    ASSERT_EQ(header->ContentRect().Width() - Margins(), room);
    const QRectF box = header->ContentRect().ToQRect();
    QStringList drawn;
    // The recording covers the whole grid, so a text is assigned to the cell that contains its
    // centre. One that runs over the edge is still found this way and then fails the check below.
    for (const TSRecordedText& item : recorder.Texts)
      if (box.contains(item.Rect.center())) {
        drawn << item.Text;
        // One pixel of tolerance for rounding between the recorded rectangle and the cell.
        EXPECT_LE(item.Rect.right(), box.right() + 1) << "inside its cell";
      }
    ASSERT_EQ(drawn.size(), 1) << "a cut line is drawn with its ellipsis";
    // Removes the ellipsis and any space before it; what remains must be the beginning of the
    // header. "Importo …" leaves "Importo", which passes.
    EXPECT_TRUE(drawn.first().endsWith(QChar(0x2026)) && text.startsWith(drawn.first().chopped(1).trimmed()))
        << drawn.first().toStdString();
  }
}

TEST_F(GridCellTest, AlignmentFollowsTheStyleUnlessItLetsCellsChoose) {
  Style.Options = {};
  Style.HorizontalAlignment = TSHorizontalAlignment::haCenter;
  auto* fixed = TSGridCell::Create<TSNumericTextGridCell>(Sector, -1, -1, 0, 0);
  EXPECT_EQ(fixed->HorizontalAlignment(), TSHorizontalAlignment::haCenter);
  // The cell may be given an alignment, but without the automatic option the style still decides,
  // so the answer stays centred.
  fixed->SetHorizontalAlignment(TSHorizontalAlignment::haLeft);
  EXPECT_EQ(fixed->HorizontalAlignment(), TSHorizontalAlignment::haCenter);
  Style.Options = {TSGridCellStyleOption::gcsoAutoHorizontalAlignment};
  auto* chosen = TSGridCell::Create<TSAlphaNumericTextGridCell>(Sector, -1, -1, 0, 1);
  EXPECT_EQ(chosen->HorizontalAlignment(), TSHorizontalAlignment::haLeft);
  // With the automatic option, left is only the default for text, and a value set on the cell
  // replaces it.
  chosen->SetHorizontalAlignment(TSHorizontalAlignment::haRight);
  EXPECT_EQ(chosen->HorizontalAlignment(), TSHorizontalAlignment::haRight);
}

TEST_F(GridCellTest, ImagesWidenTheMarginAndCarryTheLink) {
  TSImageList images(16);
  Grid->SetVirtualImageList(&images);
  auto* cell = TSGridCell::Create<TSImageTextGridCell>(Sector, -1, -1, 0, 0);
  // Without images the extent is 0, so the image margin is not reserved either.
  EXPECT_EQ(cell->ImagesExtent(), 0);
  EXPECT_EQ(cell->ExternalLinkURL(), QString());
  // An ordinary tag: an image alone does not make a link. The address is reported only once an
  // image with ExternalLinkImageTag is added.
  cell->AddImage(0, false, 1);
  EXPECT_EQ(cell->ExternalLinkURL(), QString());
  cell->AddImage(1, false, TSImageTextGridCell::ExternalLinkImageTag, QStringLiteral("https://example.org"));
  // Padding counts once per image and the margin once per cell. With a padding of 2 and a margin
  // of 4 that would be 2 * 18 + 4 = 40.
  EXPECT_EQ(cell->ImagesExtent(), 2 * (16 + Grid->ImagePadding) + Grid->ImageMargin);
  EXPECT_EQ(cell->ContentMargin(), Painter().DCLeftMargin + cell->ImagesExtent());
  EXPECT_EQ(cell->ExternalLinkURL(), QStringLiteral("https://example.org"));
  cell->SetText(QStringLiteral("Link"));
  Lay();
  // The taller of image and text line sets the height, so neither is cut.
  EXPECT_EQ(cell->ContentHeight(), std::max(16, Painter().GridFont->FontHeight()));
  const auto& placed = cell->GridCellImages();
  EXPECT_EQ(placed[0].PaintRect.Left, cell->PaintRect().Left + Painter().DCLeftMargin);
  EXPECT_EQ(placed[1].PaintRect.Left, placed[0].PaintRect.Left + 16 + Grid->ImagePadding);
  EXPECT_EQ(placed[0].PaintRect.Width(), 16);
}

TEST_F(GridCellTest, DropsAreAcceptedByMovableCellsAndCaptionsOnlyTakeCaptions) {
  auto* plain = TSGridCell::Create<TSTextGridCell>(Sector, -1, -1, 0, 0);
  auto* movable = TSGridCell::Create<TSTextGridCell>(Sector, -1, -1, 1, 0);
  movable->Options = {gcoCanMove};
  auto* accepting = TSGridCell::Create<TSTextGridCell>(Sector, -1, -1, 2, 0);
  accepting->Options = {gcoCanAccept};
  auto* caption = TSGridCell::Create<TSCaptionGridCell>(Sector, -1, -1, 3, 0);
  caption->Options = {gcoCanMove};
  auto* other = TSGridCell::Create<TSCaptionGridCell>(Sector, -1, -1, 4, 0);
  EXPECT_FALSE(plain->CanAccept(movable));
  // The options of the receiving cell decide, not those of the dragged one: the plain cell has
  // none and is still accepted here.
  EXPECT_TRUE(movable->CanAccept(plain));
  EXPECT_TRUE(accepting->CanAccept(movable));
  // A caption refuses an ordinary cell although its own gcoCanMove would allow the drop; the kind
  // of the dragged cell is checked as well.
  EXPECT_FALSE(caption->CanAccept(movable));
  EXPECT_TRUE(caption->CanAccept(other));
  // By default a cell offers its four sides as drop positions, but not the cell as a whole.
  EXPECT_EQ(plain->DropPositions, (TSDropPositions{TSDropPosition::dpAbove, TSDropPosition::dpBelow,
                                                   TSDropPosition::dpOnLeft, TSDropPosition::dpOnRight}));
}

TEST_F(GridCellTest, CheckBoxesMarkTheirRow) {
  auto* box = TSGridCell::Create<TSCheckBoxGridCell>(Sector, -1, 20, 0, 0);
  // Creating the box is enough to register it with its row; no separate call links the two.
  EXPECT_EQ(Row->CheckBoxGridCell, box);
  EXPECT_EQ(box->Options, TSGridCellOptions{gcoTrackContent});
  box->SetChecked(true);
  // The checked state is kept on the row too, so code that holds only the row can read it, and
  // unchecking must clear it again.
  EXPECT_TRUE(Row->States.Contains(TSGridLayerState::glsChecked));
  box->SetChecked(false);
  EXPECT_FALSE(Row->States.Contains(TSGridLayerState::glsChecked));
  Lay();
  // The content is as wide as the box itself, not the 20 asked for the cell, and only that part is
  // hot.
  EXPECT_EQ(box->ContentRect().Width(), Grid->CheckBoxSize);
  EXPECT_EQ(box->HotRect(), box->ContentRect());
}

}  // namespace
}  // namespace ulmaro::test
