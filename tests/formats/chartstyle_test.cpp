// Chart appearance elements, chart part styles and formats, chart styles and palettes:
// defaults, record layouts, round trips and records of other program versions.
#include <QTemporaryDir>

#include "formats/chartstyle.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// The tags of all records of an image, nested ones included, in order.
QList<int> Tags(const TSTagFileObject& AObject) {
  // Writes the object to a clipboard image and steps through its records one by one. Nested
  // objects are not skipped, so their tags and their closing 9 appear among those of the outer
  // object.
  const auto image = AObject.CopyToClipboardFile();
  image->BeginOfFile();
  QList<int> tags;
  while (!image->IsEOF()) {
    tags.append(image->GetFileTag(0));
    image->Next();
  }
  return tags;
}

// The positions of the first records with these tags ascend.
void ExpectOrder(const TSTagFileObject& AObject, const QList<int>& ATags) {
  // Comparing neighbours is enough to prove the whole order. A tag after the first that is missing
  // has position -1 and fails the comparison. Only the first occurrence counts, so a tag that a
  // nested object also writes can be found there.
  const QList<int> tags = Tags(AObject);
  for (int i = 1; i < ATags.size(); ++i) EXPECT_LT(tags.indexOf(ATags[i - 1]), tags.indexOf(ATags[i])) << ATags[i];
}

}  // namespace

TEST(ChartElements, EveryElementRoundTripsWithItsDefaultsAndWithChanges) {
  // Each element is first taken with its default values; the shape below then has fields changed
  // at several levels of nesting.
  ExpectRoundTrip(TSChartBrush());
  ExpectRoundTrip(TSChartGradient());
  ExpectRoundTrip(TSChartBackground());
  ExpectRoundTrip(TSWallPaper());
  ExpectRoundTrip(TSChartPen());
  ExpectRoundTrip(TSChartTick());
  ExpectRoundTrip(TSChartGrid());
  ExpectRoundTrip(TSChartCallout());
  ExpectRoundTrip(TSChartPointer());
  ExpectRoundTrip(TSChartShadow());
  ExpectRoundTrip(TSChartFont());
  ExpectRoundTrip(TSChartShape());
  ExpectRoundTrip(TSChartBand());
  ExpectRoundTrip(TSChartGridBand());
  ExpectRoundTrip(TSChartTitle());

  TSChartShape shape;
  shape.Background.Kind = TSChartBackgroundKind::cbkTexture;
  // AcquirePicture gives the texture a picture to hold; without that call Picture stays null and
  // no picture is stored.
  shape.Background.Texture.AcquirePicture().SetImage(QImage(4, 4, QImage::Format_RGB32));
  shape.Background.Gradient.Options = {TSChartGradientOption::cgoUseMiddleColor};
  shape.Background.Gradient.Direction = TSChartGradientDirection::cgdRadial;
  shape.Border.Style = TPenStyle::psDashDot;
  // The top bit is set, so all 32 bits have to survive the writing and the reading.
  shape.Border.Color = static_cast<TColor>(0x80000005);  // a system colour survives
  shape.Options = {TSChartShapeOption::csoRounded};
  shape.Shadow.Visible = true;
  shape.Transparency = 30;
  ExpectRoundTrip(shape);
  const auto read = RoundTrip(shape);
  ASSERT_TRUE(read->Background.Texture.Picture);
  EXPECT_EQ(read->Border.Color, static_cast<TColor>(0x80000005));
  EXPECT_EQ(read->Background.Gradient.Direction, TSChartGradientDirection::cgdRadial);

  // A copy of a shape without picture does not keep the picture it had.
  TSChartShape plain;
  // The target still has its picture, gradient, border and shadow from the file, so this shows
  // that Assign replaces the whole state and not only what the source has set.
  read->Assign(&plain);
  EXPECT_FALSE(read->Background.Texture.Picture);
  EXPECT_TRUE(read->IsEqual(&plain));
}

TEST(ChartElements, DefaultsAndRecordOrder) {
  const TSChartGradient gradient;
  EXPECT_EQ(gradient.EndColor, RGBToColor(221, 236, 234));
  // The records are not in numeric order: 205 comes between 201 and 202. The list fixes the layout
  // as it is written, so sorting the tags in the code would change the files.
  EXPECT_EQ(Tags(gradient), (QList<int>{199, 201, 205, 202, 203, 204, 9}));
  EXPECT_EQ(TSChartBackground().Brush.Color, clGreen);
  EXPECT_EQ(TSChartGrid().Pen.Color, clGray);
  EXPECT_EQ(TSChartGridBand().ChartBand1.Color, RGBToColor(255, 251, 240));
  EXPECT_EQ(TSChartGridBand().ChartBand2.Color, clWhite);
  const TSAxisStyle axis;
  // The axis gives its grids values of their own, and major ticks (3) are longer than minor ones
  // (2).
  EXPECT_TRUE(axis.Grid.Pen.SmallDots);
  EXPECT_EQ(axis.Grid.Ticks.Length, 3);
  EXPECT_EQ(axis.MinorGrid.Ticks.Length, 2);
  const TSSeriesStyle series;
  EXPECT_TRUE(series.Background.Gradient.AutomaticEndColor);
  // The array is indexed by the ordinal of the family. By default a pie colours each point and an
  // axis series does not.
  EXPECT_FALSE(series.ColorEachPoint[Ord(TSChartSeriesFamily::csfAxis)]);
  EXPECT_TRUE(series.ColorEachPoint[Ord(TSChartSeriesFamily::csfPie)]);
  // A mark style also writes nested records, so only the relative order of these tags is checked,
  // with 810 before 809. The two formats below are flat and are compared in full.
  ExpectOrder(TSSeriesMarkStyle(), {808, 810, 809, 811, 812});
  EXPECT_EQ(Tags(TSSeriesMarkFormat()), (QList<int>{806, 807, 9}));
  EXPECT_EQ(Tags(TSLegendItemsFormat()), (QList<int>{568, 569, 9}));
  // A wall paper or texture without a picture writes no picture record.
  EXPECT_FALSE(Tags(TSWallPaper()).contains(984));
  EXPECT_FALSE(Tags(TSChartTexture()).contains(272));
}

TEST(ChartElements, RecordsOfOtherVersions) {
  {  // 229: one size for both; later 228 or 234 records override one.
    TSTagFile701 w;
    w.AppendInteger(229, 7);
    // The first record sets Height and Width to 7, then this one changes Width alone to 9. Records
    // take effect in the order of the file, so the newer ones must follow the 229 they refine.
    w.AppendInteger(234, 9);
    w.AppendFileTag(EndFileTag);
    TSChartPointer pointer;
    ASSERT_TRUE(pointer.ReadFromTagFile(*ReaderOf(w)));
    EXPECT_EQ(pointer.Height, 7);
    EXPECT_EQ(pointer.Width, 9);
  }
  {  // A set record keeps the names it knows; an enumeration keeps its value for an unknown name.
    TSTagFile701 w;
    w.AppendFileTag(257);
    // A set is stored as its tag followed by one name for each member. The unknown name is dropped
    // without losing the known one after it.
    w.AddAnsiString(u"csoOval");
    w.AddAnsiString(u"csoRounded");
    w.AppendFileTag(EndFileTag);
    TSChartShape shape;
    ASSERT_TRUE(shape.ReadFromTagFile(*ReaderOf(w)));
    EXPECT_EQ(shape.Options, TSChartShapeOptions{TSChartShapeOption::csoRounded});
    TSTagFile701 e;
    e.AppendFileTag(223);
    e.AddAnsiString(u"psWavy");
    e.AppendFileTag(EndFileTag);
    TSChartPen pen;
    // Set before reading, so that the value found afterwards is clearly the object's own and not
    // one chosen for the unknown name.
    pen.Style = TPenStyle::psDot;
    ASSERT_TRUE(pen.ReadFromTagFile(*ReaderOf(e)));
    EXPECT_EQ(pen.Style, TPenStyle::psDot);
  }
  {  // 833 naming a family that does not exist leaves both values.
    TSTagFile701 w;
    // The defaults are true for pies and false for axes, so these two records reverse both values
    // and prove that they were read.
    w.AppendEnum(833, TSChartSeriesFamily::csfPie);
    w.AddBoolean(false);
    w.AppendEnum(833, TSChartSeriesFamily::csfAxis);
    w.AddBoolean(true);
    w.AppendFileTag(833);
    w.AddAnsiString(u"csfRadar");
    // This value still has to be read past, although its family is unknown. Applied to the pie
    // family by mistake, it would turn the false set above back to true.
    w.AddBoolean(true);
    w.AppendFileTag(EndFileTag);
    TSSeriesStyle style;
    ASSERT_TRUE(style.ReadFromTagFile(*ReaderOf(w)));
    EXPECT_TRUE(style.ColorEachPoint[Ord(TSChartSeriesFamily::csfAxis)]);
    EXPECT_FALSE(style.ColorEachPoint[Ord(TSChartSeriesFamily::csfPie)]);
  }
}

TEST(ChartElements, GridBandTurnsItsGradientsWhenTheAxisTurns) {
  TSChartGridBand band;
  band.ChartBand1.Gradient.Direction = TSChartGradientDirection::cgdTopBottom;
  band.SetHorizontal(false);  // records only
  // The first call has no earlier direction to compare with and the second brings no change, so
  // neither may turn the gradient.
  band.SetHorizontal(false);
  EXPECT_EQ(band.ChartBand1.Gradient.Direction, TSChartGradientDirection::cgdTopBottom);
  band.SetHorizontal(true);
  EXPECT_EQ(band.ChartBand1.Gradient.Direction, TSChartGradientDirection::cgdLeftRight);
  // Turning the axis back restores the first direction, so repeated turns do not add up.
  band.SetHorizontal(false);
  EXPECT_EQ(band.ChartBand1.Gradient.Direction, TSChartGradientDirection::cgdTopBottom);
  band.SetHorizontal(true);
  EXPECT_EQ(band.ChartBand1.Gradient.Direction, TSChartGradientDirection::cgdLeftRight);
  // Read from a file, a grid band starts unprepared.
  EXPECT_FALSE(RoundTrip(band)->States.Contains(TSObjectState::osPrepared));
}

TEST(ChartParts, LegendFormatsAndLegendItemStyles) {
  TSLegendFormat format;
  // Choosing the kind also sets the alignments that suit it, here top and centre. Values of one's
  // own must therefore be set after this call, as below, or they are lost.
  format.SetLegendKind(TSLegendKind::lkSerieses);
  EXPECT_EQ(format.Alignment, TSLegendAlignment::lgaTop);
  EXPECT_EQ(format.HorizontalAlignment, TSHorizontalAlignment::haCenter);
  format.Alignment = TSLegendAlignment::lgaBottom;
  format.CustomLegendItemsFormat.LegendItemKinds = {TSLegendItemKind::likSlice};
  EXPECT_FALSE(Tags(format).contains(564));  // custom items stored only when chosen
  format.Options = {TSLegendFormatOption::lfoCustomLegendItemsFormat};
  EXPECT_TRUE(Tags(format).contains(564));
  // The addresses are compared: with the option set, the method returns the custom format itself
  // and not a copy, so changes made through either are the same.
  EXPECT_EQ(&format.LegendItemsFormat(), &format.CustomLegendItemsFormat);
  TSLegendFormat read;
  read.SetLegendKind(TSLegendKind::lkSerieses);
  read.Assign(&format);
  EXPECT_EQ(read.Alignment, TSLegendAlignment::lgaBottom);  // the file's, though the kind reset it
  EXPECT_EQ(read.CustomLegendItemsFormat.LegendItemKinds, TSLegendItemKinds{TSLegendItemKind::likSlice});

  TSLegendItemStyle item;
  EXPECT_TRUE(item.States.Contains(TSObjectState::osAutomatic));
  // An automatic style is worked out by the chart, so nothing but the closing record is stored.
  EXPECT_EQ(Tags(item), QList<int>{9});
  item.AcquireGridCellStyle().BackgroundColor = 0x123456;
  // Acquiring a cell style does not end the automatic state by itself. It must be cleared
  // explicitly, or the colour set above would not be written.
  item.SetState(TSObjectState::osAutomatic, false);
  const auto own = RoundTrip(item);
  ASSERT_TRUE(own->GridCellStyle);
  EXPECT_FALSE(own->States.Contains(TSObjectState::osAutomatic));
  EXPECT_EQ(own->GridCellStyle->BackgroundColor, 0x123456);
  // An older record 571 with a field makes the style automatic again.
  TSTagFile701 w;
  w.AppendInteger(571, 0);
  w.AppendFileTag(EndFileTag);
  // Read into the object that already has its own cell style, so the test shows that the old
  // record removes it and does not merely leave a new object at its defaults.
  ASSERT_TRUE(own->ReadFromTagFile(*ReaderOf(w)));
  EXPECT_TRUE(own->States.Contains(TSObjectState::osAutomatic));
  EXPECT_FALSE(own->GridCellStyle);
}

TEST(ChartParts, Conversions) {
  // Several series styles share one kind: the stepped and inverted variant of an area is still an
  // area. Kinds are then grouped into families, where a point belongs to the axis family.
  EXPECT_EQ(ChartSeriesStyleToKind(TSChartSeriesStyle::cssAreaInvertedStairs), TSChartSeriesKind::cskArea);
  EXPECT_EQ(ChartSeriesStyleToFamily(TSChartSeriesStyle::cssPie), TSChartSeriesFamily::csfPie);
  EXPECT_EQ(ChartSeriesStyleToFamily(TSChartSeriesStyle::cssPoint), TSChartSeriesFamily::csfAxis);
  EXPECT_EQ(ChartKindToSeriesStyles(TSChartKind::ckHorizontal).size(), 7);
  EXPECT_EQ(ChartKindToSeriesStyles(TSChartKind::ckVertical).last(), TSChartSeriesStyle::cssPoint);
  EXPECT_EQ(ChartKindToSeriesStyles(TSChartKind::ckPies), QList<TSChartSeriesStyle>{TSChartSeriesStyle::cssPie});
  TSSeriesMarkFormat mark;
  // A new mark format cannot be sorted; the kind that shows item and percentage can.
  EXPECT_FALSE(mark.CanSort());
  mark.SeriesMarkKind = TSSeriesMarkKind::smkItemPerc;
  EXPECT_TRUE(mark.CanSort());
}

TEST(ChartStyle, LegendItemRules) {
  struct Case {
    TSLegendKind Legend;
    TSSectionKind Section;
    TSLegendItemKind Item;
    bool Has;
  };
  using L = TSLegendKind;
  using S = TSSectionKind;
  using I = TSLegendItemKind;
  // The answer depends on all three kinds together. A slice has a style in the primary section of
  // a chart legend but not in that of a series legend, while data in the item section has one in
  // both.
  for (const Case& c : {Case{L::lkChart, S::sckItem, I::likData, true}, Case{L::lkChart, S::sckItem, I::likSeries, false},
                        Case{L::lkChart, S::sckPrimary, I::likSlice, true}, Case{L::lkChart, S::sckPrimary, I::likData, false},
                        Case{L::lkSerieses, S::sckPrimary, I::likSlice, false},
                        Case{L::lkSerieses, S::sckCompare, I::likSection, true},
                        Case{L::lkSerieses, S::sckItem, I::likData, true}, Case{L::lkSerieses, S::sckItem, I::likSeries, false}})
    EXPECT_EQ(TSChartStyle::HasLegendItemStyle(c.Legend, c.Section, c.Item), c.Has)
        << EnumName(c.Legend).toStdString() << " " << EnumName(c.Section).toStdString() << " "
        << EnumName(c.Item).toStdString();
  // The three kinds are combined into one flat index. Adding or reordering values in their
  // enumerations can move it, which this fixed number would reveal.
  EXPECT_EQ(TSChartStyle::LegendItemSlot(L::lkSerieses, S::sckSeasonCompare, I::likSlice), 39);
}

TEST(ChartStyle, RoundTripsAndStoresOnlyOwnLegendItemStyles) {
  TSChartStyle style;
  ExpectRoundTrip(style);
  // The lists are indexed by the ordinals of their enumerations. One entry is changed in each of
  // several lists, so a record read back under the wrong key makes the comparison fail.
  style.AxisStyles[Ord(TSAxisKind::akSecondary)].LabelsMargin = 9;
  style.ChartTitleStyles[Ord(TSChartTitleKind::ctkSubFooter)].ChartTitle.Font.FontParams.Size = 14;
  style.Colors[Ord(TSChartStyleColor::cscSelection)] = 0x00FF00;
  style.ColorPalette.Colors = {0x0000FF, 0x00FF00, 0xFF0000};
  style.SeriesStyles[Ord(TSChartSeriesKind::cskPoint)].Pointer.Style = TSeriesPointerStyle::psStar;
  style.WallStyles[Ord(TSWallKind::wkLeft)].Transparency = 40;
  TSLegendItemStyle& automatic = style.AcquireLegendItemStyle(TSLegendKind::lkChart, TSSectionKind::sckItem,
                                                              TSLegendItemKind::likData);
  automatic.AcquireGridCellStyle();  // derived by the chart: still automatic
  // A style that has cell settings but is still automatic is not stored, because the chart can
  // derive it again.
  EXPECT_FALSE(Tags(style).contains(267));
  TSLegendItemStyle& own = style.AcquireLegendItemStyle(TSLegendKind::lkSerieses, TSSectionKind::sckCompare,
                                                        TSLegendItemKind::likSection);
  own.AcquireGridCellStyle().HorizontalMargin = 6;
  own.SetState(TSObjectState::osAutomatic, false);
  // Exactly one record: clearing the automatic state made this style the user's own, while the one
  // acquired before it stays out of the file.
  EXPECT_EQ(Tags(style).count(267), 1);
  ExpectRoundTrip(style);
  const auto read = RoundTrip(style);
  EXPECT_EQ(read->ColorPalette.Colors, (QList<TColor>{0x0000FF, 0x00FF00, 0xFF0000}));
  // Unlike AcquireLegendItemStyle, this lookup creates nothing and returns null for a style that
  // is not there, so the result must be checked before use.
  const TSLegendItemStyle* readOwn =
      read->LegendItemStyle(TSLegendKind::lkSerieses, TSSectionKind::sckCompare, TSLegendItemKind::likSection);
  ASSERT_TRUE(readOwn && readOwn->GridCellStyle);
  EXPECT_EQ(readOwn->GridCellStyle->HorizontalMargin, 6);
  EXPECT_EQ(read->LegendItemStyle(TSLegendKind::lkChart, TSSectionKind::sckItem, TSLegendItemKind::likData), nullptr);

  // A chart-style file.
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("Vivace.cst"));
  ASSERT_TRUE(style.SaveToFile(path));
  TSChartStyle loaded;
  ASSERT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.SeriesStyles[Ord(TSChartSeriesKind::cskPoint)].Pointer.Style, TSeriesPointerStyle::psStar);
  // The code comes from the file's name: "@" followed by the base name in capitals, so Vivace.cst
  // gives @VIVACE.
  EXPECT_EQ(loaded.GetCode(), QStringLiteral("@VIVACE"));
  EXPECT_EQ(loaded.PatternObjectKind(), TSPatternObjectKind::pokChartStyle);
}

TEST(ChartStyle, PaletteRecordReplacesTheColours) {
  TSColorPalette three, five;
  three.Colors = {1, 2, 3};
  five.Colors = {5, 6, 7, 8, 9};
  // All the colours share one record, whatever their number.
  EXPECT_EQ(Tags(three), (QList<int>{281, 9}));
  // Five colours become three: the list is replaced, neither appended to nor overwritten only at
  // its first positions. An empty palette likewise clears it, as checked below.
  five.Assign(&three);
  EXPECT_EQ(five.Colors, (QList<TColor>{1, 2, 3}));
  const TSColorPalette none;
  five.Assign(&none);
  EXPECT_TRUE(five.Colors.isEmpty());
}

TEST(ChartStyle, RecordsNamingKindsOfOtherVersionsLeaveTheStyleIntact) {
  TSChartStyle style;
  // An untouched style to compare with after the reading.
  const TSChartStyle original;
  TSSeriesStyle stranger;
  // A value unlike the default, so that the comparison at the end notices if the unknown series
  // kind is stored under a known one.
  stranger.Transparency = 77;
  TSTagFile701 w;
  // Writes a tag, the names that say which entry it belongs to, and then the complete nested
  // object. A reader that does not know a name must still consume the whole object, or its records
  // would be taken for the style's own.
  auto keyed = [&](int ATag, QStringList ANames, const TSTagFileObject& AObject) {
    w.AppendFileTag(ATag);
    for (const QString& name : ANames) w.AddAnsiString(name);
    AObject.WriteToTagFile(w);
  };
  keyed(260, {QStringLiteral("akDepth")}, TSAxisStyle());
  keyed(261, {QStringLiteral("akDepth")}, TSAxisHeaderStyle());
  keyed(263, {QStringLiteral("ctkCaption")}, TSChartTitleStyle());
  // Only the middle one of the three names is unknown, and that is enough to make the whole record
  // inapplicable.
  keyed(267, {QStringLiteral("lkChart"), QStringLiteral("sckFuture"), QStringLiteral("likData")}, TSLegendItemStyle());
  keyed(268, {QStringLiteral("lkOther")}, TSLegendStyle());
  keyed(269, {QStringLiteral("csfRadar")}, TSSeriesMarkStyle());
  keyed(270, {QStringLiteral("cskBubble")}, stranger);
  keyed(271, {QStringLiteral("wkRight")}, TSWallStyle());
  // A colour record has no nested object: its name is followed by a single integer, which must be
  // skipped as well.
  w.AppendFileTag(264);
  w.AddAnsiString(u"cscFuture");
  w.AddInteger(5);
  w.AppendFileTag(EndFileTag);
  const auto reader = ReaderOf(w);
  ASSERT_TRUE(style.ReadFromTagFile(*reader));
  // Unknown names are no reading error. Were they counted as one, a style holding a newer kind
  // could not be opened without complaint.
  EXPECT_FALSE(reader->HasErrors());
  EXPECT_TRUE(style.IsEqual(&original));
}
