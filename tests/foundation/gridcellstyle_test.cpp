// Grid cell styles in tag files, the shared device caches, and the painter checked
// against small reference images. Set ULMARO_REGENERATE_REFERENCES=1 to write the
// images under tests/data/gridcell/ anew instead of comparing (then look at them).
#include <QDir>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include "foundation/color.h"
#include "foundation/gridcellstyle.h"
#include "foundation/tagfile.h"
#include "support/testenv.h"

namespace {

constexpr TColor White = 0xFFFFFF;
constexpr TColor Red = 0x0000FF;
constexpr TColor Blue = 0xFF0000;
constexpr TColor Green = 0x00FF00;

QList<int> RecordTags(const TSTagFileObject& AObject) {
  TSTagFile701 w;
  AObject.WriteToTagFile(w);
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  QList<int> tags;
  while (r && !r->IsEOF()) {
    tags.append(r->GetFileTag(0));
    r->Next();
  }
  return tags;
}

TEST(GridCellStyle, DefaultsAndTheRecordsWritten) {
  TSGridCellStyle style;
  style.BackgroundColor = 0x123456;
  EXPECT_EQ(style.FontParams.Name, QStringLiteral("Tahoma"));
  EXPECT_EQ(style.FontParams.Size, 8);
  EXPECT_EQ(style.FontParams.Color, 3684408);
  EXPECT_EQ(style.Options, TSGridCellStyleOptions{TSGridCellStyleOption::gcsoAutoHorizontalAlignment});
  EXPECT_EQ(RecordTags(style), (QList<int>{1000, 9}));

  style.BorderKinds.Include(TSGridCellBorderKind::gcbkTop);
  style.FontParams.Style.Include(TFontStyle::fsBold);
  style.GradientToColor = Red;
  style.HorizontalAlignment = TSHorizontalAlignment::haRight;
  style.VerticalMargin = 5;
  style.Options.Include(TSGridCellStyleOption::gcsoTransparent);
  style.VerticalAlignment = TSVerticalAlignment::vaBottom;
  EXPECT_EQ(RecordTags(style), (QList<int>{1000, 1010, 1020, 1030, 1050, 1055, 1060, 1070, 1090, 9}));
}

TEST(GridCellStyle, CopiesTakeBackEverything) {
  TSGridCellStyle style;
  style.BackgroundColor = 0x102030;
  style.BorderColors = {Red, Green, Blue, White};
  style.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkBottom};
  style.FontParams.Name = QStringLiteral("DejaVu Sans");
  style.FontParams.Size = 11;
  style.FontParams.Style.Include(TFontStyle::fsItalic);
  style.GradientKind = TSGradientKind::gkFromBottomToTop;
  style.GradientFromColor = Blue;
  style.GradientToColor = Green;
  style.HorizontalAlignment = TSHorizontalAlignment::haCenter;
  style.HorizontalMargin = 7;
  style.Options = TSGridCellStyleOptions{TSGridCellStyleOption::gcsoDrawGradient, TSGridCellStyleOption::gcsoShowEndEllipsis};
  style.VerticalAlignment = TSVerticalAlignment::vaCenter;
  style.VerticalMargin = 0;

  TSGridCellStyle copy;
  copy.Assign(&style);
  EXPECT_TRUE(copy.IsEqual(&style));
  EXPECT_EQ(copy.GradientFromColor, Blue);  // in-process copies are not fixed up
  EXPECT_EQ(copy.BorderColors[3], White);
  EXPECT_EQ(copy.FontParams, style.FontParams);
  EXPECT_EQ(copy.Options, style.Options);
  EXPECT_EQ(copy.VerticalMargin, 0);
}

TEST(GridCellStyle, GradientColoursOfFiles) {
  // Without gradient: from white to the background, whatever the file said.
  TSGridCellStyle plain;
  plain.BackgroundColor = 0x00AA00;
  {
    TSTagFile701 w;
    plain.WriteToTagFile(w);
    auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
    TSGridCellStyle read;
    ASSERT_TRUE(read.ReadFromTagFile(*r));
    EXPECT_EQ(read.GradientFromColor, White);
    EXPECT_EQ(read.GradientToColor, 0x00AA00);
  }
  // With gradient: files before 7.1.4 start the gradient at the background colour.
  TSGridCellStyle gradient;
  gradient.BackgroundColor = 0x0000AA;
  gradient.Options.Include(TSGridCellStyleOption::gcsoDrawGradient);
  gradient.GradientFromColor = Green;
  gradient.GradientToColor = Blue;
  // 0: the version a style file gets by detection, which must not count as old (a
  // gradient would otherwise lose its start colour at every load).
  for (int version : {0, 7001000, 7001003, 7001004, 7002000}) {
    TSTagFile701 w;
    gradient.WriteToTagFile(w);
    auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
    ASSERT_TRUE(r);
    if (version != 0) r->SetFileFormatVersion(version);  // as the header of a document sets it
    TSGridCellStyle read;
    ASSERT_TRUE(read.ReadFromTagFile(*r));
    const bool old = version != 0 && version < 7001004;
    EXPECT_EQ(read.GradientFromColor, old ? 0x0000AA : Green) << version;
    EXPECT_EQ(read.GradientToColor, Blue);
  }
}

TEST(GridCellStyle, LegacyRecordsAndTheOldEndTag) {
  TSTagFile701 w;
  w.AppendColor(1000, Red);
  w.AppendString(1040, u"ignored");
  w.AppendColor(1080, Blue);  // the font colour alone, as older files kept it
  w.AppendFileTag(1070);
  w.AddAnsiString(u"gcsoTransparent");
  w.AddAnsiString(u"gcsoFromTheFuture");
  w.AppendFileTag(2);
  w.AppendInteger(1060, 9);  // after the end: not read
  auto r = TSTagFile::CreateTagFileFromStream(w.Image(), false);
  TSGridCellStyle style;
  style.HorizontalAlignment = TSHorizontalAlignment::haRight;  // cleared by the reading
  ASSERT_TRUE(style.ReadFromTagFile(*r));
  EXPECT_EQ(style.BackgroundColor, Red);
  EXPECT_EQ(style.FontParams.Color, Blue);
  EXPECT_EQ(style.Options, TSGridCellStyleOptions{TSGridCellStyleOption::gcsoTransparent});
  EXPECT_EQ(style.HorizontalAlignment, TSHorizontalAlignment::haLeft);
  EXPECT_EQ(style.HorizontalMargin, 3);
}

TEST(GridCellPainter, DeviceObjectsAreShared) {
  const TSGridCacheSizes before = GridCacheSizes();
  {
    TSGridCellStyle a, b;
    a.FontParams.Color = Red;
    b.FontParams.Color = Blue;  // the colour is no part of a font
    a.BackgroundColor = 0x445566;
    b.BackgroundColor = 0x445566;
    a.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft};
    b.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft};
    a.BorderColors = {Red, Green, Green, Green};
    b.BorderColors = {Red, Blue, Blue, Blue};  // absent sides differ
    a.AcquirePainter(1, 96, 3, 0, 0, 1, true, true, false);
    b.AcquirePainter(1, 96, 3, 0, 0, 1, true, true, false);
    EXPECT_EQ(a.Painter()->GridFont, b.Painter()->GridFont);
    EXPECT_EQ(a.Painter()->GridCellBorder, b.Painter()->GridCellBorder);
    EXPECT_EQ(a.Painter()->BackgroundGridBrushes[0][0], b.Painter()->BackgroundGridBrushes[0][0]);
    EXPECT_EQ(GridCacheSizes().Fonts, before.Fonts + 1);
    // No light adjustments: the four entries are the one brush.
    EXPECT_EQ(GridCacheSizes().Brushes, before.Brushes + 1);

    a.ReleasePainter();
    EXPECT_EQ(GridCacheSizes().Brushes, before.Brushes + 1);  // b still holds it
    b.ReleasePainter();
  }
  const TSGridCacheSizes after = GridCacheSizes();
  EXPECT_EQ(after.Brushes, before.Brushes);
  EXPECT_EQ(after.Borders, before.Borders);
  EXPECT_EQ(after.Fonts, before.Fonts);
  EXPECT_EQ(after.Pens, before.Pens);
}

TEST(GridCellPainter, MarginsFontSizeAndLight) {
  TSGridCellStyle style;
  style.BackgroundColor = 0x808080;
  style.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkBottom};
  style.FontParams.Name = QStringLiteral("DejaVu Sans");
  style.AcquirePainter(4, 96, 5, 20, -20, 1, false, true, false);
  const TSGridCellPainter& p = *style.Painter();
  EXPECT_EQ(p.GridCellBorder->PenWidth, 2);  // 1 × (4 / 2 rounded up)
  EXPECT_EQ(p.DCLeftMargin, 12 + 2);
  EXPECT_EQ(p.DCRightMargin, 12);
  EXPECT_EQ(p.DCTopMargin, 12);
  EXPECT_EQ(p.DCBottomMargin, 12 + 2);
  // 8 points at 384 pixels per inch, and two steps larger.
  EXPECT_EQ(p.GridFont->LogFont.PixelSize, 43 + 8);
  EXPECT_EQ(p.BackgroundGridBrushes[0][0]->Color, 0x808080);
  EXPECT_EQ(p.BackgroundGridBrushes[1][0]->Color, AdjustColorBrightness(0x808080, 20));
  EXPECT_EQ(p.BackgroundGridBrushes[0][1]->Color, AdjustColorBrightness(0x808080, -20));
  EXPECT_EQ(p.BackgroundGridBrushes[1][1]->Color, 0x808080);
  EXPECT_EQ(p.GetLineHeight(), p.GridFont->FontHeight() + 26);

  style.AcquirePainter(1, 96, -1, 100, 100, 1, true, true, true);
  // Collapsed borders add the pen width on every side.
  EXPECT_EQ(style.Painter()->DCRightMargin, 3 + 1);
  EXPECT_EQ(style.Painter()->GetCollapseBordersOffset(), 1);
  EXPECT_EQ(style.Painter()->GridFont->LogFont.PixelSize, 11);
  // Two lightenings add up to the most a signed byte holds, never wrapping into darkness.
  EXPECT_EQ(style.Painter()->BackgroundGridBrushes[1][1]->Color, AdjustColorBrightness(0x808080, 127));
}

// ---- painting -----------------------------------------------------------------------

class GridCellPainting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The fixed font, loaded by path so that nothing depends on the machine's font setup.
    const int id = QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    ASSERT_GE(id, 0) << "fonts-dejavu-core is needed";
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"));
    QFontDatabase::addApplicationFont(QStringLiteral("/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf"));
  }

  static QImage Canvas(int AWidth, int AHeight) {
    QImage image(AWidth, AHeight, QImage::Format_RGB32);
    image.fill(QColor(255, 255, 255));
    return image;
  }

  static TSGridCellStyle& Prepared(TSGridCellStyle& AStyle) {
    AStyle.FontParams.Name = QStringLiteral("DejaVu Sans");
    AStyle.AcquirePainter(1, 96, 3, 0, -40, 1, true, true, true);
    return AStyle;
  }

  // Compares with the reference image: pixels may differ by a little (font rendering
  // across library versions), and only a few may differ by more.
  static void ExpectLikeReference(const QImage& AImage, const QString& AName) {
    const QString path = ulmaro::test::TestDataPath(QStringLiteral("gridcell/%1.png").arg(AName));
    if (qEnvironmentVariableIsSet("ULMARO_REGENERATE_REFERENCES")) {
      QDir().mkpath(QFileInfo(path).path());
      ASSERT_TRUE(AImage.save(path));
      return;
    }
    QImage reference(path);
    ASSERT_FALSE(reference.isNull()) << "missing " << path.toStdString();
    reference = reference.convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(reference.size(), AImage.size());
    int different = 0;
    for (int y = 0; y < AImage.height(); ++y)
      for (int x = 0; x < AImage.width(); ++x) {
        const QRgb a = AImage.pixel(x, y);
        const QRgb b = reference.pixel(x, y);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        if (d > 40) ++different;
      }
    EXPECT_LE(different, AImage.width() * AImage.height() / 50) << AName.toStdString();
  }
};

TEST_F(GridCellPainting, CollapsedLeftBorderCoversTheNeighbour) {
  TSGridCellStyle style;
  style.BackgroundColor = Green;
  style.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft};
  style.BorderColors = {Red, 0, 0, 0};
  style.FontParams.Name = QStringLiteral("DejaVu Sans");
  style.AcquirePainter(2, 96, 3, 0, 0, 2, true, true, true);  // pen width 2
  QImage image = Canvas(20, 6);
  {
    QPainter p(&image);
    style.Painter()->PaintBackGround(p, QRect(5, 0, 10, 6), nullptr, false, false, true, false);
  }
  EXPECT_EQ(image.pixel(2, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));  // the neighbour's last two pixels
  EXPECT_EQ(image.pixel(4, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(5, 3), qRgb(0, 255, 0));  // filled from the cell's left edge
  EXPECT_EQ(image.pixel(14, 3), qRgb(0, 255, 0));
  EXPECT_EQ(image.pixel(15, 3), qRgb(255, 255, 255));

  // Not collapsed: the line stands inside the cell and the fill starts after it.
  image = Canvas(20, 6);
  {
    QPainter p(&image);
    style.Painter()->PaintBackGround(p, QRect(5, 0, 10, 6), nullptr, false, false, false, false);
  }
  EXPECT_EQ(image.pixel(4, 3), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(5, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(6, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(7, 3), qRgb(0, 255, 0));
}

TEST_F(GridCellPainting, ClipRectStaysUnpainted) {
  TSGridCellStyle style;
  style.BackgroundColor = Blue;
  Prepared(style);
  QImage image = Canvas(12, 12);
  {
    QPainter p(&image);
    const QRect clip(4, 4, 3, 3);
    style.Painter()->PaintBackGround(p, QRect(0, 0, 12, 12), &clip, false, false, false, false);
  }
  EXPECT_EQ(image.pixel(5, 5), qRgb(255, 255, 255));
  EXPECT_EQ(image.pixel(3, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(7, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(5, 3), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(5, 7), qRgb(0, 0, 255));
}

// A page recorded as a picture fills its cells with fewer state changes than fillRect
// makes; replayed, its backgrounds and borders cover the same pixels as painted straight,
// and what is drawn after them with its own pen and brush is not tinted by them.
TEST_F(GridCellPainting, RecordedBackgroundsReplayAsPaintedStraight) {
  TSGridCellStyle bordered;
  bordered.BackgroundColor = Green;
  bordered.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkTop,
                                               TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom};
  bordered.BorderColors = {Red, Blue, Red, Blue};
  bordered.FontParams.Name = QStringLiteral("DejaVu Sans");
  bordered.AcquirePainter(2, 96, 3, 0, 0, 2, true, true, true);
  TSGridCellStyle plain;
  plain.BackgroundColor = Blue;
  Prepared(plain);
  const QRect clip(8, 8, 4, 4);
  struct Case {
    const char* Name;
    const TSGridCellStyle* Style;
    const QRect* Clip;
    bool CollapseLeft, CollapseTop;
  } const cases[] = {
      {"collapsed borders", &bordered, nullptr, true, true},
      {"borders inside", &bordered, nullptr, false, false},
      {"clipped fill", &plain, &clip, false, false},
  };
  const auto paint = [](QPainter& APainter, const Case& ACase) {
    for (const int left : {4, 24})
      ACase.Style->Painter()->PaintBackGround(APainter, QRect(left, 4, 20, 14), ACase.Clip, false, true,
                                              ACase.CollapseLeft, ACase.CollapseTop);
    // An outline drawn afterwards with its own pen: it must stay unfilled.
    APainter.setPen(Qt::black);
    APainter.setBrush(Qt::NoBrush);
    APainter.drawRect(QRect(2, 20, 10, 6));
  };
  for (const Case& c : cases) {
    QImage straight = Canvas(50, 30);
    {
      QPainter p(&straight);
      paint(p, c);
    }
    QPicture picture;
    {
      QPainter p(&picture);
      paint(p, c);
    }
    QImage replayed = Canvas(50, 30);
    {
      QPainter p(&replayed);
      picture.play(&p);
    }
    EXPECT_EQ(replayed, straight) << c.Name;
    EXPECT_EQ(replayed.pixel(6, 23), qRgb(255, 255, 255)) << c.Name;
  }
}

TEST_F(GridCellPainting, ReferenceCells) {
  // A bordered cell with left text, a gradient with right text, a row-darkened bold
  // centred cell, a selection, and an italic text, each in a 90 × 24 cell.
  TSGridCellStyle bordered;
  bordered.BackgroundColor = 0xE0F0FF;
  bordered.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkTop,
                                               TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom};
  bordered.BorderColors = {0x404040, 0x404040, 0x0000C0, 0x0000C0};
  TSGridCellStyle gradient;
  gradient.Options = TSGridCellStyleOptions{TSGridCellStyleOption::gcsoDrawGradient};
  gradient.GradientFromColor = 0xFFC080;
  gradient.GradientToColor = 0x4040FF;
  gradient.HorizontalAlignment = TSHorizontalAlignment::haRight;
  gradient.FontParams.Color = White;
  TSGridCellStyle bold;
  bold.BackgroundColor = 0xC0FFC0;
  bold.FontParams.Style.Include(TFontStyle::fsBold);
  bold.HorizontalAlignment = TSHorizontalAlignment::haCenter;
  bold.BorderKinds = TSGridCellBorderKinds{TSGridCellBorderKind::gcbkBottom};
  bold.BorderColors = {0, 0, 0, 0x008000};
  TSGridCellStyle italic;
  italic.BackgroundColor = White;
  italic.FontParams.Style.Include(TFontStyle::fsItalic);
  italic.FontParams.Size = 10;

  const struct {
    const char* Name;
    TSGridCellStyle* Style;
    bool Selected;
    bool RowLight;
    const char16_t* Text;
  } cells[] = {
      {"bordered", &bordered, false, false, u"Vendite 2024"},
      {"gradient", &gradient, false, false, u"1.234,56"},
      {"bold-row", &bold, false, true, u"Totale"},
      {"selected", &bordered, true, false, u"Scelta"},
      {"italic", &italic, false, false, u"Wg5 ½ è"},
  };
  for (const auto& cell : cells) {
    Prepared(*cell.Style);
    QImage image = Canvas(90, 24);
    {
      QPainter p(&image);
      const QRect r(0, 0, 90, 24);
      const TSGridCellPainter& painter = *cell.Style->Painter();
      if (cell.Selected)
        painter.PaintSelection(p, 0x6A240A, White, r, false, false);
      else
        painter.PaintBackGround(p, r, nullptr, false, cell.RowLight, false, false);
      painter.PaintText(p, r.adjusted(painter.DCLeftMargin, painter.DCTopMargin, -painter.DCRightMargin,
                                      -painter.DCBottomMargin),
                        QString::fromUtf16(cell.Text));
    }
    ExpectLikeReference(image, QString::fromLatin1(cell.Name));
  }
}

TEST_F(GridCellPainting, TextExtents) {
  TSGridCellStyle style;
  Prepared(style);
  const TSGridCellPainter& p = *style.Painter();
  EXPECT_EQ(p.GetTextExtent(QString(), false), 0);
  const int whole = p.GetTextExtent(QStringLiteral("alpha beta"), false);
  const int widest = p.GetTextExtent(QStringLiteral("alpha beta"), true);
  EXPECT_GT(whole, widest);
  EXPECT_EQ(widest, p.GetTextExtent(QStringLiteral("alpha"), false));
  EXPECT_EQ(p.GridFont->TextWidth(QStringLiteral("Wg5")), p.GridFont->PrinterExtentSize.width());
  EXPECT_GT(p.GridFont->EllipsisTextExtent, 0);
  EXPECT_EQ(p.GetBestFitMargin(), p.GridFont->BestFitMargin + p.DCLeftMargin + p.DCRightMargin);
  EXPECT_EQ(p.GridFont->BestFitMargin, p.GridFont->FontHeight() / 5);  // upright: no overhangs

  TSGridCellStyle italic;
  italic.FontParams.Style.Include(TFontStyle::fsItalic);
  Prepared(italic);
  EXPECT_TRUE(italic.Painter()->GridFont->UseDrawTextParams);
}

}  // namespace
