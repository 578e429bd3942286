// Built-in styles: the table, the resource names, the compiled-in resources (each one the
// style its authoring routine makes), and the system style.
#include <QGuiApplication>
#include <QPalette>

#include "formats/builtinstyles.h"
#include "formats/chartstyle.h"
#include "formats/paperstyle.h"
#include "foundation/mergetagitem.h"
#include "formats/patterndocument.h"
#include "formats/sheetstyle.h"
#include "formatstest.h"

namespace {

// The authored style of a kind and code, as the build wrote it.
std::unique_ptr<TSStyle> Authored(TSPatternObjectKind AKind, const QString& ACode) {
  // Chooses the fill routine by kind. Null comes back only for a chart code that FillChartStyle
  // does not accept; cover and paper styles ignore the code because each has a single built-in
  // style. The code and description are left for the caller to set.
  std::unique_ptr<TSStyle> result;
  if (AKind == TSPatternObjectKind::pokChartStyle) {
    auto style = std::make_unique<TSChartStyle>();
    if (!FillChartStyle(*style, ACode)) return nullptr;
    result = std::move(style);
  } else if (AKind == TSPatternObjectKind::pokCoverStyle) {
    auto style = std::make_unique<TSCoverStyle>();
    FillCoverStyle(*style);
    result = std::move(style);
  } else if (AKind == TSPatternObjectKind::pokPaperStyle) {
    auto style = std::make_unique<TSPaperStyle>();
    FillPaperStyle(*style);
    result = std::move(style);
  } else if (AKind == TSPatternObjectKind::pokSheetStyle) {
    auto style = std::make_unique<TSSheetStyle>();
    // The palette pointer is dereferenced at once, so ACode must be a code that SheetStylePalette
    // knows. The same holds for the printout branch below.
    FillSheetStyle(*style, *SheetStylePalette(ACode));
    result = std::move(style);
  } else {
    // Any kind not named above ends here, so a new kind of style needs a branch of its own before
    // this one.
    auto style = std::make_unique<TSSheetPrintoutStyle>();
    FillSheetPrintoutStyle(*style, *SheetStylePalette(ACode));
    result = std::move(style);
  }
  return result;
}

}  // namespace

TEST(BuiltInStyles, TableKeepsCodesCaptionsAndOrder) {
  // Collects the codes in table order. The comparisons below are on whole lists, so a moved, added
  // or dropped entry fails just as a renamed one does.
  const auto codes = [](TSPatternObjectKind AKind) {
    QStringList result;
    for (const TSBuiltInStyle& style : BuiltInStyles(AKind)) result << style.Code;
    return result;
  };
  EXPECT_EQ(codes(TSPatternObjectKind::pokChartStyle), (QStringList{"DEFAULT", "CLASSIC", "PRESENTATION"}));
  EXPECT_EQ(codes(TSPatternObjectKind::pokCoverStyle), QStringList{"DEFAULT"});
  EXPECT_EQ(codes(TSPatternObjectKind::pokPaperStyle), QStringList{"DEFAULT"});
  EXPECT_EQ(codes(TSPatternObjectKind::pokSheetStyle),
            (QStringList{"DEFAULT", "AUTUMN", "CLASSIC", "DEFAULT_LIGHT", "DEFAULT_DARK", "GRID_LIGHT", "GRID_DARK",
                         "LAVENDER", "NUT", "PURPLE", "SEAWATER", "STEEL", "SUNFLOWER", "SYSTEM"}));
  EXPECT_EQ(codes(TSPatternObjectKind::pokSheetPrintoutStyle),
            (QStringList{"DEFAULT", "AUTUMN", "CLASSIC", "GRID", "LAVENDER", "NUT", "PRESENTATION", "PURPLE", "SEAWATER",
                         "STEEL", "SUNFLOWER"}));
  // A kind without built-in styles gives an empty list and not an error.
  EXPECT_TRUE(BuiltInStyles(TSPatternObjectKind::pokFilter).isEmpty());

  const QList<TSBuiltInStyle>& sheet = BuiltInStyles(TSPatternObjectKind::pokSheetStyle);
  // The positions follow the code list checked above: 3 is DEFAULT_LIGHT, 4 is DEFAULT_DARK and 10
  // is SEAWATER.
  EXPECT_EQ(sheet[3].Caption, QStringLiteral("Predefinito (chiaro)"));
  EXPECT_EQ(sheet[4].Caption, QStringLiteral("Predefinito (scuro)"));
  EXPECT_EQ(sheet[10].Caption, QStringLiteral("Acqua marina"));
  // The last entry is SYSTEM. Its colours come from the platform's palette at run time, so there
  // is no fixed resource to load.
  EXPECT_FALSE(sheet.last().FromResource);
}

TEST(BuiltInStyles, ResourceNamesDropThePrefixOfTheKind) {
  // The name is the kind without "pok", in capitals, then an underscore and the code:
  // pokSheetPrintoutStyle with GRID gives SHEETPRINTOUTSTYLE_GRID.
  EXPECT_EQ(BuiltInStyleResourceName(TSPatternObjectKind::pokSheetPrintoutStyle, "GRID"),
            QStringLiteral("SHEETPRINTOUTSTYLE_GRID"));
  EXPECT_EQ(BuiltInStyleResourceName(TSPatternObjectKind::pokChartStyle, "CLASSIC"), QStringLiteral("CHARTSTYLE_CLASSIC"));
  EXPECT_EQ(BuiltInStyleResourceName(TSPatternObjectKind::pokSheetStyle, "AUTUMN"), QStringLiteral("SHEETSTYLE_AUTUMN"));
}

TEST(BuiltInStyles, EveryResourceHoldsTheAuthoredStyle) {
  // These default objects serve only as models: CreateBuiltInStyle gets one to know which class to
  // make, and the result must have the same class name.
  const TSChartStyle chartClass;
  const TSSheetStyle sheetClass;
  const TSSheetPrintoutStyle printoutClass;
  const TSCoverStyle coverClass;
  const TSPaperStyle paperClass;
  const std::pair<TSPatternObjectKind, const TSStyle*> kinds[] = {
      {TSPatternObjectKind::pokChartStyle, &chartClass},
      {TSPatternObjectKind::pokCoverStyle, &coverClass},
      {TSPatternObjectKind::pokPaperStyle, &paperClass},
      {TSPatternObjectKind::pokSheetStyle, &sheetClass},
      {TSPatternObjectKind::pokSheetPrintoutStyle, &printoutClass}};
  for (const auto& [kind, styleClass] : kinds)
    for (const TSBuiltInStyle& entry : BuiltInStyles(kind)) {
      // Entries without a resource have nothing to compare with; the bare style made for them is
      // checked in the next test.
      if (!entry.FromResource) continue;
      const std::unique_ptr<TSStyle> loaded = CreateBuiltInStyle(*styleClass, entry.Code, entry.Caption, true);
      ASSERT_TRUE(loaded) << qPrintable(BuiltInStyleResourceName(kind, entry.Code));
      EXPECT_EQ(loaded->ClassName(), styleClass->ClassName());
      EXPECT_EQ(loaded->GetCode(), entry.Code);
      EXPECT_EQ(loaded->GetDescription(), entry.Caption);
      const std::unique_ptr<TSStyle> authored = Authored(kind, entry.Code);
      ASSERT_TRUE(authored);
      // The loaded style carries the code and caption of its table entry, so the authored one is
      // given the same two before the comparison. What remains to differ is the appearance.
      authored->SetCode(entry.Code);
      authored->SetDescription(entry.Caption);
      // A failure here means that the compiled resource and the authoring routine have drifted
      // apart, for example when a fill routine was changed and the resources were not built again.
      EXPECT_TRUE(loaded->IsEqual(authored.get())) << qPrintable(entry.Code);
    }
}

TEST(BuiltInStyles, MissingResourceGivesNoStyleAndNoResourceGivesABareOne) {
  const TSSheetStyle sheetClass;
  // With the last argument true, the resource must exist, and an unknown code gives null. With
  // false, as below, no resource is looked for and a style with just the code and caption is made.
  EXPECT_FALSE(CreateBuiltInStyle(sheetClass, "NOSUCH", "Nessuno", true));
  const auto bare = CreateBuiltInStyle(sheetClass, "SYSTEM", "Sistema", false);
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->GetCode(), QStringLiteral("SYSTEM"));
  // Two bare styles made separately must be equal, so nothing in a new style may depend on the
  // moment of its creation.
  EXPECT_TRUE(bare->IsEqual(CreateBuiltInStyle(sheetClass, "SYSTEM", "Sistema", false).get()));
}

TEST(BuiltInStyles, StylesTellTheirPartsApart) {
  TSSheetStyle style;
  FillSheetStyle(style, *SheetStylePalette("DEFAULT"));
  // Header, data and totals cells of the same band are compared, so that a change to the palette
  // or the fill routine cannot make them look alike unnoticed.
  const TSGridCellStyle* header = style.LabelGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkColumnHeader);
  const TSGridCellStyle* body = style.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkBottom);
  const TSGridCellStyle* totals = style.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkTotals);
  EXPECT_NE(header->BackgroundColor, body->BackgroundColor);
  EXPECT_NE(totals->BackgroundColor, body->BackgroundColor);
  EXPECT_TRUE(totals->FontParams.Style.Contains(TFontStyle::fsBold));
  EXPECT_EQ(body->HorizontalAlignment, TSHorizontalAlignment::haRight);
  // Alarms stand out from the data they mark.
  EXPECT_NE(style.AlarmGridCellStyle(TSAlarmKind::akHigh, TSGridRowKind::grkBottom)->BackgroundColor,
            body->BackgroundColor);
  // Every chart style has a palette to colour its series, and names and sizes every font
  // (the font dialogs show what is stored: an open font read as size 0 and no name).
  for (const TSBuiltInStyle& entry : BuiltInStyles(TSPatternObjectKind::pokChartStyle)) {
    SCOPED_TRACE(entry.Code.toStdString());
    TSChartStyle chart;
    ASSERT_TRUE(FillChartStyle(chart, entry.Code));
    EXPECT_GE(chart.ColorPalette.Colors.size(), 8);
    // The pointers lead into the chart declared above, so they are valid only within this pass of
    // the loop and while its style lists stay unchanged.
    std::vector<const TSFontParams*> fonts;
    for (const TSAxisStyle& axis : chart.AxisStyles) fonts.push_back(&axis.LabelsFont.FontParams);
    for (const TSAxisHeaderStyle& header : chart.AxisHeaderStyles) fonts.push_back(&header.TitleFont.FontParams);
    for (const TSChartTitleStyle& title : chart.ChartTitleStyles) fonts.push_back(&title.ChartTitle.Font.FontParams);
    for (const TSSeriesMarkStyle& marks : chart.SeriesMarkStyles) fonts.push_back(&marks.ChartFont.FontParams);
    for (const TSFontParams* font : fonts) {
      EXPECT_FALSE(font->Name.isEmpty());
      // The fonts of axis labels, axis titles, chart titles and series marks are all held to the
      // one size, in each chart style.
      EXPECT_EQ(font->Size, 8);
    }
  }
  // On paper the body is white whatever the screen style.
  TSSheetPrintoutStyle printout;
  // Takes a palette that screen styles use as well, to show that the printout routine does not
  // carry its body background over to paper.
  FillSheetPrintoutStyle(printout, *SheetStylePalette("AUTUMN"));
  EXPECT_EQ(printout.DisplayGridCellStyle(TSGridBandKind::gbkPrimary, TSGridRowKind::grkBottom)->BackgroundColor,
            RGBToColor(255, 255, 255));
}

TEST(BuiltInStyles, SystemStyleTakesThePlatformColours) {
  TSSheetStyle style;
  UpdateSystemSheetStyle(style);
  // The application's palette is read here and not written down as fixed colours, so the test
  // holds under whatever theme it runs. It needs a running QGuiApplication.
  const QPalette palette = QGuiApplication::palette();
  EXPECT_EQ(style.Color(TSSheetStyleColor::sscBackground), QColorToColor(palette.color(QPalette::Base)));
  EXPECT_EQ(style.Color(TSSheetStyleColor::sscSelection), QColorToColor(palette.color(QPalette::Highlight)));
  // Column headers follow the colour of the platform's buttons, while the background above follows
  // that of its input fields.
  EXPECT_EQ(style.LabelGridCellStyle(TSGridBandKind::gbkItem, TSGridRowKind::grkColumnHeader)->BackgroundColor,
            QColorToColor(palette.color(QPalette::Button)));
}

TEST(BuiltInStyles, PaperAndCoverCarryTheirMergeTags) {
  TSCoverStyle cover;
  FillCoverStyle(cover);
  // Each pattern keeps its document as a serialised image, which has to be read back before its
  // tags can be listed. The tags come in document order, so the comparisons below also fix their
  // sequence.
  const auto tags = [](const QByteArray& AImage) {
    TSPatternDocument document;
    EXPECT_TRUE(ReadPatternDocument(AImage, document));
    QStringList result;
    for (const TSMergeTagItem& item : MergeTagItems(document)) result << item.Tag;
    return result;
  };
  EXPECT_EQ(tags(cover.HeaderPattern.DataStream), QStringList{"mtkTitle"});
  EXPECT_EQ(tags(cover.FooterPattern.DataStream), (QStringList{"mtkDate", "mtkPageNumber", "mtkPageCount"}));
  EXPECT_EQ(tags(cover.BodyPattern.DataStream), (QStringList{"mtkTitle", "mtkUserCode", "mtkDate"}));
}
