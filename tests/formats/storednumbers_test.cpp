// Stored numbers out of range: every number a format, style or preference reads from a file
// keeps to the range its dialog allows, widened to what the program itself writes (0 in a
// format never set, no cell margin), so that a damaged or hand-edited file opens with values
// the program can compute with. The expected bounds are the dialogs' own.
#include <cmath>
#include <functional>
#include <limits>

#include "formats/chartelements.h"
#include "formats/chartparts.h"
#include "formats/exportformat.h"
#include "formats/exportprefs.h"
#include "formats/formats.h"
#include "formats/leveloption.h"
#include "formats/look.h"
#include "formats/optionprefs.h"
#include "formats/printprefs.h"
#include "formats/seriesoption.h"
#include "formats/sheetoptions.h"
#include "formats/sheetstyle.h"
#include "foundation/gridcellstyle.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

constexpr qint32 StoredIntMin = std::numeric_limits<qint32>::min();
constexpr qint32 StoredIntMax = std::numeric_limits<qint32>::max();

// A number of a stored object: written as AValue, read back as what?
struct TSStoredNumberCase {
  const char* Name;
  std::function<qint64(qint32 AValue)> WrittenAndRead;
  qint64 Min;
  qint64 Max;
};

// A field the object's own writer writes: set on an object of class T, written by its
// writer into an image, read by its reader into a fresh object.
template <class T, class Set, class Get>
TSStoredNumberCase Field(const char* AName, Set ASet, Get AGet, qint64 AMin, qint64 AMax) {
  return {AName,
          [ASet, AGet](qint32 AValue) {
            T written;
            ASet(written, AValue);
            const auto read = RoundTrip(written);
            return qint64(AGet(*read));
          },
          AMin, AMax};
}

// A field held narrower than the file's integer (or written only with a context the test
// lacks): its record as the writer lays it out, AFields times the value, read into a fresh
// object of class T.
template <class T, class Get>
TSStoredNumberCase Record(const char* AName, int AFileTag, int AFields, Get AGet, qint64 AMin, qint64 AMax,
                          int AVersion = 0) {
  return {AName,
          [AFileTag, AFields, AGet, AVersion](qint32 AValue) {
            TSTagFile701 writer;
            writer.AppendFileTag(AFileTag);
            for (int i = 0; i < AFields; ++i) writer.AddInteger(AValue);
            writer.AppendFileTag(EndFileTag);
            const auto reader = ReaderOf(writer, AVersion);
            T read;
            EXPECT_TRUE(read.ReadFromTagFile(*reader));
            EXPECT_FALSE(reader->HasErrors());
            return qint64(AGet(read));
          },
          AMin, AMax};
}

// Each end of the integer reads as the nearer bound, each bound as itself.
void ExpectStoredNumbers(const std::vector<TSStoredNumberCase>& ACases) {
  for (const TSStoredNumberCase& c : ACases) {
    struct Written {
      qint64 Value;
      qint64 Expected;
    };
    for (const Written w : {Written{StoredIntMin, c.Min}, Written{StoredIntMax, c.Max}, Written{c.Min, c.Min},
                            Written{c.Max, c.Max}, Written{c.Min - 1, c.Min}, Written{c.Max + 1, c.Max}}) {
      SCOPED_TRACE(std::string(c.Name) + " written as " + std::to_string(w.Value));
      EXPECT_EQ(c.WrittenAndRead(qint32(std::clamp<qint64>(w.Value, StoredIntMin, StoredIntMax))), w.Expected);
    }
  }
}

}  // namespace

// The chart format, layout and report format dialogs (depth 1 to 100, elevation 15 to 90,
// pies 5 by 4, graphs 3 by 3, qualities 1 to 4), with the 0 of a format never set; the item
// size and the margin between graphs, which no dialog sets, as far as a chart's other sizes
// and the report's level header indent go.
TEST(StoredNumbers, ChartFormatsKeepToTheirDialogs) {
  ExpectStoredNumbers({
      Field<TSAxisFormat>("minor grid interval", [](auto& o, qint32 v) { o.MinorGridInterval = v; },
                          [](auto& o) { return o.MinorGridInterval; }, 2, 10),
      Field<TSChartFormat>("angle", [](auto& o, qint32 v) { o.Angle = v; }, [](auto& o) { return o.Angle; }, 0, 90),
      Field<TSChartFormat>("depth", [](auto& o, qint32 v) { o.Depth = v; }, [](auto& o) { return o.Depth; }, 0, 100),
      Field<TSChartFormat>("elevation", [](auto& o, qint32 v) { o.Elevation = v; }, [](auto& o) { return o.Elevation; },
                           0, 90),
      Field<TSChartFormat>("item size", [](auto& o, qint32 v) { o.MinItemSize = v; },
                           [](auto& o) { return o.MinItemSize; }, 0, 100),
      Field<TSChartLayout>("chart page size", [](auto& o, qint32 v) { o.ChartPageSize = v; },
                           [](auto& o) { return o.ChartPageSize; }, 0, 100),
      Field<TSChartLayout>("pies across", [](auto& o, qint32 v) { o.PiesPageSize = QSize(v, 1); },
                           [](auto& o) { return o.PiesPageSize.width(); }, 0, 5),
      Field<TSChartLayout>("pies down", [](auto& o, qint32 v) { o.PiesPageSize = QSize(1, v); },
                           [](auto& o) { return o.PiesPageSize.height(); }, 0, 4),
      Field<TSChartReportFormat>("print quality", [](auto& o, qint32 v) { o.BitmapPrintQuality = v; },
                                 [](auto& o) { return o.BitmapPrintQuality; }, 0, 4),
      Record<TSChartReportFormat>("font size", 241, 1, [](auto& o) { return o.FontSizeAdjustment; }, -1, 6),
      Field<TSChartReportFormat>("graphs across", [](auto& o, qint32 v) { o.GraphPageSize = QSize(v, 1); },
                                 [](auto& o) { return o.GraphPageSize.width(); }, 0, 3),
      Field<TSChartReportFormat>("graphs down", [](auto& o, qint32 v) { o.GraphPageSize = QSize(1, v); },
                                 [](auto& o) { return o.GraphPageSize.height(); }, 0, 3),
      Field<TSChartReportFormat>("margin between graphs", [](auto& o, qint32 v) { o.InternalMargin = v; },
                                 [](auto& o) { return o.InternalMargin; }, 0, 50),
  });
}

// The element frames of the chart dialogs: pens, ticks, callouts, pointers, shadows, fills,
// gradients, margins, axes and series.
TEST(StoredNumbers, ChartElementsKeepToTheirFrames) {
  ExpectStoredNumbers({
      Field<TSChartPen>("pen width", [](auto& o, qint32 v) { o.Width = v; }, [](auto& o) { return o.Width; }, 1, 32),
      Field<TSChartTick>("tick length", [](auto& o, qint32 v) { o.Length = v; }, [](auto& o) { return o.Length; }, 0, 16),
      Field<TSChartCallout>("callout distance", [](auto& o, qint32 v) { o.Distance = v; },
                            [](auto& o) { return o.Distance; }, -100, 100),
      Field<TSChartCallout>("callout length", [](auto& o, qint32 v) { o.Length = v; }, [](auto& o) { return o.Length; },
                            0, 16),
      Field<TSChartPointer>("pointer height", [](auto& o, qint32 v) { o.Height = v; }, [](auto& o) { return o.Height; },
                            1, 100),
      Field<TSChartPointer>("pointer width", [](auto& o, qint32 v) { o.Width = v; }, [](auto& o) { return o.Width; }, 1,
                            100),
      Record<TSChartPointer>("older pointer size", 229, 1, [](auto& o) { return o.Width; }, 1, 100),
      Field<TSChartPointer>("pointer transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                            [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSChartShadow>("shadow size", [](auto& o, qint32 v) { o.Size = v; }, [](auto& o) { return o.Size; }, 1, 32),
      Field<TSChartShadow>("shadow transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                           [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSChartShape>("shape transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                          [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSChartBand>("band transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                         [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSChartGradient>("gradient balance", [](auto& o, qint32 v) { o.Balance = v; },
                             [](auto& o) { return o.Balance; }, 0, 100),
      Field<TSWallStyle>("wall transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                         [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSAxisStyle>("axis margin", [](auto& o, qint32 v) { o.AxisMargin = v; }, [](auto& o) { return o.AxisMargin; },
                         0, 32),
      Field<TSAxisStyle>("labels margin", [](auto& o, qint32 v) { o.LabelsMargin = v; },
                         [](auto& o) { return o.LabelsMargin; }, 0, 32),
      Field<TSSeriesFormat>("minor ticks interval", [](auto& o, qint32 v) { o.MinorTicksInterval = v; },
                            [](auto& o) { return o.MinorTicksInterval; }, 2, 10),
      Field<TSSeriesStyle>("bar depth", [](auto& o, qint32 v) { o.BarDepthPercent = v; },
                           [](auto& o) { return o.BarDepthPercent; }, 1, 100),
      Field<TSSeriesStyle>("bar offset", [](auto& o, qint32 v) { o.BarOffsetPercent = v; },
                           [](auto& o) { return o.BarOffsetPercent; }, -100, 100),
      Field<TSSeriesStyle>("bar width", [](auto& o, qint32 v) { o.BarWidthPercent = v; },
                           [](auto& o) { return o.BarWidthPercent; }, 1, 100),
      Field<TSSeriesStyle>("series transparency", [](auto& o, qint32 v) { o.Transparency = v; },
                           [](auto& o) { return o.Transparency; }, 0, 100),
      Field<TSSeriesStyle>("series left margin", [](auto& o, qint32 v) { o.Margins.Left = v; },
                           [](auto& o) { return o.Margins.Left; }, 0, 100),
      Field<TSSeriesStyle>("series bottom margin", [](auto& o, qint32 v) { o.Margins.Bottom = v; },
                           [](auto& o) { return o.Margins.Bottom; }, 0, 100),
      Field<TSChartPanelStyle>("panel top margin", [](auto& o, qint32 v) { o.Margins.Top = v; },
                               [](auto& o) { return o.Margins.Top; }, 0, 100),
      Field<TSLegendStyle>("legend right margin", [](auto& o, qint32 v) { o.Margins.Right = v; },
                           [](auto& o) { return o.Margins.Right; }, 0, 100),
      Record<TSSeriesOption>("series order", 817, 1, [](auto& o) { return o.Position; }, -1, 1 << 24),
      Record<TSSeriesOption>("function period", 814, 1, [](auto& o) { return o.FunctionPeriod; }, 0, 1000),
  });
  // A chart font's size, among the fields of its font: none (0 or less) leaves the drawing
  // font's own, as the built-in styles do; else the font frame's 4 to 64 points.
  for (const auto& [size, expected] : {std::pair{StoredIntMin, 0}, {StoredIntMax, 64}, {0, 0}, {2, 4}, {100, 64}}) {
    SCOPED_TRACE(size);
    TSTagFile701 writer;
    writer.AppendFileTag(187);
    writer.AddInteger(0);
    writer.AddString(u"Arial");
    writer.AddInteger(size);
    for (int i = 0; i < 4; ++i) writer.AddBoolean(false);
    writer.AppendFileTag(EndFileTag);
    TSChartFont font;
    ASSERT_TRUE(font.ReadFromTagFile(*ReaderOf(writer)));
    EXPECT_EQ(font.FontParams.Size, expected);
  }
}

// The sheet format and look dialogs (lines 2 to 8, top levels 4 to 16, indent 0 to 50 mm),
// the sheet style editor (separators up to 8, borders 1 to 3, lights -32 to 32), the printout
// style editor (separators up to 20), the cell style frame (margins 1 to 8, or none) and the
// columns of a sheet. A format never set holds 0 lines and 0 top levels: they stay.
TEST(StoredNumbers, SheetFormatsAndStylesKeepToTheirDialogs) {
  ExpectStoredNumbers({
      Field<TSSheetFormat>("cell lines", [](auto& o, qint32 v) { o.MaxCellLinesCount = v; },
                           [](auto& o) { return o.MaxCellLinesCount; }, 0, 8),
      Field<TSSheetFormat>("header lines", [](auto& o, qint32 v) { o.MaxHeaderLinesCount = v; },
                           [](auto& o) { return o.MaxHeaderLinesCount; }, 0, 8),
      Field<TSSheetFormat>("top levels", [](auto& o, qint32 v) { o.MaxTopLevelsCount = v; },
                           [](auto& o) { return o.MaxTopLevelsCount; }, 0, 16),
      Field<TSSheetPrintoutFormat>("level header indent", [](auto& o, qint32 v) { o.LevelHeaderIndent = v; },
                                   [](auto& o) { return o.LevelHeaderIndent; }, 0, 50),
      Record<TSSheetPrintoutLook>("font size", 609, 1, [](auto& o) { return o.FontSizeAdjustment; }, -1, 6),
      Record<TSSheetStyle>("band light", 499, 1, [](auto& o) { return o.BandLightAdjustment; }, -32, 32),
      Field<TSSheetStyle>("band separator", [](auto& o, qint32 v) { o.BandSeparatorWidth = v; },
                          [](auto& o) { return o.BandSeparatorWidth; }, 0, 8),
      Field<TSSheetStyle>("border", [](auto& o, qint32 v) { o.BorderWidth = v; }, [](auto& o) { return o.BorderWidth; },
                          1, 3),
      Record<TSSheetStyle>("row light", 505, 1, [](auto& o) { return o.RowLightAdjustment; }, -32, 32),
      Field<TSSheetStyle>("row separator", [](auto& o, qint32 v) { o.RowSeparatorHeight = v; },
                          [](auto& o) { return o.RowSeparatorHeight; }, 0, 8),
      Field<TSSheetPrintoutStyle>("printed band separator", [](auto& o, qint32 v) { o.BandSeparatorWidth = v; },
                                  [](auto& o) { return o.BandSeparatorWidth; }, 0, 20),
      Field<TSSheetPrintoutStyle>("printed border", [](auto& o, qint32 v) { o.BorderWidth = v; },
                                  [](auto& o) { return o.BorderWidth; }, 1, 3),
      Field<TSSheetPrintoutStyle>("printed row separator", [](auto& o, qint32 v) { o.RowSeparatorHeight = v; },
                                  [](auto& o) { return o.RowSeparatorHeight; }, 0, 20),
      Field<TSSheetPrintoutStyle>("block separator", [](auto& o, qint32 v) { o.BlockSeparatorHeight = v; },
                                  [](auto& o) { return o.BlockSeparatorHeight; }, 0, 20),
      Field<TSSheetPrintoutStyle>("body separator", [](auto& o, qint32 v) { o.BodySeparatorHeight = v; },
                                  [](auto& o) { return o.BodySeparatorHeight; }, 0, 20),
      Field<TSSheetPrintoutStyle>("body total separator", [](auto& o, qint32 v) { o.BodyTotalSeparatorHeight = v; },
                                  [](auto& o) { return o.BodyTotalSeparatorHeight; }, 0, 20),
      Field<TSSheetPrintoutStyle>("head total separator", [](auto& o, qint32 v) { o.HeadTotalSeparatorHeight = v; },
                                  [](auto& o) { return o.HeadTotalSeparatorHeight; }, 0, 20),
      Field<TSSheetPrintoutStyle>("head separator", [](auto& o, qint32 v) { o.HeadSeparatorHeight = v; },
                                  [](auto& o) { return o.HeadSeparatorHeight; }, 0, 20),
      Record<TSGridCellStyle>("cell margin across", 1060, 2, [](auto& o) { return o.HorizontalMargin; }, 0, 8),
      Record<TSGridCellStyle>("cell margin down", 1060, 2, [](auto& o) { return o.VerticalMargin; }, 0, 8),
      Record<TSSectionOption>("section width", 146, 1, [](auto& o) { return o.GridWidth; }, 0, 32767),
      Record<TSSectionOption>("section place", 151, 1, [](auto& o) { return o.LeftPosition; }, -1, 1 << 24),
      Record<TSColumnOption>("column width", 146, 1, [](auto& o) { return o.GridWidth; }, 0, 32767),
      Record<TSColumnOption>("column left edge", 145, 1, [](auto& o) { return o.GridLeft; }, 0, 1 << 20),
      Record<TSColumnOption>("column row", 157, 1, [](auto& o) { return o.TopPosition; }, -1, 1 << 24),
  });
}

// A printout style of the versions that kept one separator height derived the others from it
// while being read: the largest height reads as the printout style dialog's largest, each
// derived one stays in its range too.
TEST(StoredNumbers, TheOlderPrintoutSeparatorDerivesHeightsWithinTheDialogsRange) {
  struct Case {
    qint32 Written;
    qint32 Body, Block, BodyTotal, Head, HeadTotal;
  };
  for (const Case c : {Case{StoredIntMax, 20, 20, 6, 20, 20}, Case{StoredIntMin, 0, 0, 0, 0, 0}, Case{4, 4, 4, 1, 8, 4}}) {
    SCOPED_TRACE(c.Written);
    TSTagFile701 writer;
    writer.AppendInteger(19800100, c.Written);
    writer.AppendFileTag(EndFileTag);
    TSSheetPrintoutStyle style;
    ASSERT_TRUE(style.ReadFromTagFile(*ReaderOf(writer, TSSheetPrintoutStyle::LegacySeparatorVersion)));
    EXPECT_EQ(style.BodySeparatorHeight, c.Body);
    EXPECT_EQ(style.BlockSeparatorHeight, c.Block);
    EXPECT_EQ(style.BodyTotalSeparatorHeight, c.BodyTotal);
    EXPECT_EQ(style.HeadSeparatorHeight, c.Head);
    EXPECT_EQ(style.HeadTotalSeparatorHeight, c.HeadTotal);
  }
}

// The preferences dialog (tab width 25 to 400, recent files 1 to 9, page count limit 10 to
// 1000, filter lines 1 to 16, each or the 0 of preferences never set), the export picture's
// dialog (compression 1 to 100, sides 1 to 5000) and the print dialogs (margins 0 to 1000 mm,
// copies 1 to 1000, pages 1 to 1000000).
TEST(StoredNumbers, PreferencesKeepToTheirDialogs) {
  ExpectStoredNumbers({
      Field<TSCardPrefs>("tab width", [](auto& o, qint32 v) { o.TabMaxWidth = v; }, [](auto& o) { return o.TabMaxWidth; },
                         0, 400),
      Field<TSFilePrefs>("recent files", [](auto& o, qint32 v) { o.RecentFileListCount = v; },
                         [](auto& o) { return o.RecentFileListCount; }, 0, 9),
      Field<TSGUIPrefs>("page count limit", [](auto& o, qint32 v) { o.PrintoutPageCountLimit = v; },
                        [](auto& o) { return o.PrintoutPageCountLimit; }, 0, 1000),
      Field<TSQueryPrefs>("filter lines", [](auto& o, qint32 v) { o.MaxFilterDescriptionLineCount = v; },
                          [](auto& o) { return o.MaxFilterDescriptionLineCount; }, 0, 16),
      Field<TSIMGExportFormat>("compression", [](auto& o, qint32 v) { o.CompressionFactor = v; },
                               [](auto& o) { return o.CompressionFactor; }, 1, 100),
      Field<TSIMGExportFormat>("picture width", [](auto& o, qint32 v) { o.ImageSize = QSize(v, 100); },
                               [](auto& o) { return o.ImageSize.width(); }, 1, 5000),
      Field<TSIMGExportFormat>("picture height", [](auto& o, qint32 v) { o.ImageSize = QSize(100, v); },
                               [](auto& o) { return o.ImageSize.height(); }, 1, 5000),
      Record<TSExportPrefs>("older compression", 449, 1, [](auto& o) { return o.IMGExportFormat.CompressionFactor; }, 1,
                            100),
      Record<TSExportPrefs>("older picture width", 450, 2, [](auto& o) { return o.IMGExportFormat.ImageSize.width(); }, 1,
                            5000),
      Field<TSPrintAreaPrefs>("header margin", [](auto& o, qint32 v) { o.HeaderMargin = v; },
                              [](auto& o) { return o.HeaderMargin; }, 0, 1000),
      Field<TSPrintAreaPrefs>("left margin", [](auto& o, qint32 v) { o.LeftMargin = v; },
                              [](auto& o) { return o.LeftMargin; }, 0, 1000),
      Field<TSPrintAreaPrefs>("footer margin", [](auto& o, qint32 v) { o.FooterMargin = v; },
                              [](auto& o) { return o.FooterMargin; }, 0, 1000),
      Record<TSPrintPrefs>("copies", 697, 1, [](auto& o) { return o.GetCopies(); }, 1, 1000),
  });
}

// Reals that no dialog bounds stay finite; a level's top count and percentage keep to the
// top-mode dialog's range (1 to 1000, 1 to 99, or the 0 of a limit never set) whichever
// record comes first.
TEST(StoredNumbers, RealsStayFiniteAndTopModeLimitsKeepToTheirDialog) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double largest = std::numeric_limits<double>::max();
  for (const auto& [written, expected] : {std::pair{nan, 0.0}, {inf, largest}, {-inf, -largest}}) {
    SCOPED_TRACE(written);
    TSAlarmThreshold threshold;
    threshold.Limit = written;
    EXPECT_EQ(RoundTrip(threshold)->Limit, expected);
  }
  struct Case {
    TSTopModeKind Kind;
    double Written;
    double Expected;
  };
  using enum TSTopModeKind;
  const Case cases[] = {
      {tmkPerc, nan, 0},        {tmkPerc, -inf, 0},      {tmkPerc, inf, 99},     {tmkPerc, 30, 30},
      {tmkPerc, 150, 99},       {tmkCount, nan, 0},      {tmkCount, 1e12, 1000}, {tmkCount, -5, 0},
      {tmkCount, 10, 10},       {tmkThreshold, nan, 0},  {tmkThreshold, -inf, -largest},
      {tmkThreshold, -2.5, -2.5},
  };
  for (const Case& c : cases)
    for (const bool limitFirst : {false, true}) {
      SCOPED_TRACE(EnumName(c.Kind).toStdString() + " " + std::to_string(c.Written) + (limitFirst ? " limit first" : ""));
      TSTagFile701 writer;
      if (limitFirst) writer.AppendDouble(582, c.Written);
      writer.AppendEnum(581, c.Kind);
      if (!limitFirst) writer.AppendDouble(582, c.Written);
      writer.AppendFileTag(EndFileTag);
      TSLevelModes modes;
      ASSERT_TRUE(modes.ReadFromTagFile(*ReaderOf(writer)));
      EXPECT_EQ(modes.TopModeLimit, c.Expected);
    }
}
