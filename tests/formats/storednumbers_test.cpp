// Stored numbers out of range: every number a format, style or preference reads from a
// file keeps to the range its dialog allows (or its default where no dialog sets it), so
// that a damaged or hand-edited file opens with values the program can compute with.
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

using TSStoredWrite = std::function<void(TSTagFile&)>;

// One record of AFileTag holding AFields integers.
TSStoredWrite StoredInts(int AFileTag, std::vector<qint32> AFields) {
  return [AFileTag, AFields](TSTagFile& AFile) {
    AFile.AppendFileTag(AFileTag);
    for (const qint32 field : AFields) AFile.AddInteger(field);
  };
}

// An integer field that its dialog bounds by Min and Max: each extreme of the integer reads
// as the nearer bound, each bound as itself.
struct TSStoredInteger {
  const char* Name;
  std::function<std::unique_ptr<TSTagFileObject>()> Make;
  int FileTag;
  int FieldCount;  // the same value in every field of the record
  std::function<qint64(const TSTagFileObject&)> Value;
  qint64 Min;
  qint64 Max;
};

template <class T, class F>
TSStoredInteger Stored(const char* AName, int AFileTag, int AFieldCount, F AValue, qint64 AMin, qint64 AMax) {
  return {AName,
          [] { return std::unique_ptr<TSTagFileObject>(new T); },
          AFileTag,
          AFieldCount,
          [AValue](const TSTagFileObject& AObject) { return qint64(AValue(static_cast<const T&>(AObject))); },
          AMin,
          AMax};
}

// A fresh object of the case read from a file written by AWrite (then the end tag).
std::unique_ptr<TSTagFileObject> ReadStored(const std::function<std::unique_ptr<TSTagFileObject>()>& AMake,
                                            const TSStoredWrite& AWrite, int AVersion = 0) {
  TSTagFile701 writer;
  AWrite(writer);
  writer.AppendFileTag(EndFileTag);
  auto reader = ReaderOf(writer, AVersion);
  auto object = AMake();
  EXPECT_TRUE(object->ReadFromTagFile(*reader));
  EXPECT_FALSE(reader->HasErrors());
  return object;
}

void ExpectStoredIntegers(const std::vector<TSStoredInteger>& ACases) {
  for (const TSStoredInteger& c : ACases) {
    struct Written {
      qint32 Value;
      qint64 Expected;
    };
    for (const Written w : {Written{StoredIntMin, c.Min}, Written{StoredIntMax, c.Max}, Written{qint32(c.Min), c.Min},
                            Written{qint32(c.Max), c.Max}}) {
      SCOPED_TRACE(std::string(c.Name) + " written as " + std::to_string(w.Value));
      const auto object = ReadStored(c.Make, StoredInts(c.FileTag, std::vector<qint32>(std::size_t(c.FieldCount), w.Value)));
      EXPECT_EQ(c.Value(*object), w.Expected);
    }
  }
}

}  // namespace

// The chart format, layout and report format dialogs, and the values no dialog sets.
TEST(StoredNumbers, ChartFormatsKeepToTheirDialogs) {
  ExpectStoredIntegers({
      Stored<TSAxisFormat>("minor grid interval", 120, 1, [](auto& o) { return o.MinorGridInterval; }, 2, 10),
      Stored<TSChartFormat>("angle", 188, 1, [](auto& o) { return o.Angle; }, 0, 90),
      Stored<TSChartFormat>("depth", 192, 1, [](auto& o) { return o.Depth; }, 1, 100),
      Stored<TSChartFormat>("elevation", 193, 1, [](auto& o) { return o.Elevation; }, 15, 90),
      Stored<TSChartFormat>("item size", 195, 1, [](auto& o) { return o.MinItemSize; }, 8, 8),
      Stored<TSChartLayout>("chart page size", 211, 1, [](auto& o) { return o.ChartPageSize; }, 1, 100),
      Stored<TSChartLayout>("pies across", 213, 2, [](auto& o) { return o.PiesPageSize.width(); }, 1, 5),
      Stored<TSChartLayout>("pies down", 213, 2, [](auto& o) { return o.PiesPageSize.height(); }, 1, 4),
      Stored<TSChartReportFormat>("print quality", 239, 1, [](auto& o) { return o.BitmapPrintQuality; }, 1, 4),
      Stored<TSChartReportFormat>("font size", 241, 1, [](auto& o) { return o.FontSizeAdjustment; }, -1, 6),
      Stored<TSChartReportFormat>("graphs across", 242, 2, [](auto& o) { return o.GraphPageSize.width(); }, 1, 3),
      Stored<TSChartReportFormat>("graphs down", 242, 2, [](auto& o) { return o.GraphPageSize.height(); }, 1, 3),
      Stored<TSChartReportFormat>("margin between graphs", 243, 1, [](auto& o) { return o.InternalMargin; }, 5, 5),
  });
}

// The element frames of the chart dialogs: pens, ticks, callouts, pointers, shadows,
// fills, gradients, fonts and margins.
TEST(StoredNumbers, ChartElementsKeepToTheirFrames) {
  ExpectStoredIntegers({
      Stored<TSChartPen>("pen width", 225, 1, [](auto& o) { return o.Width; }, 1, 32),
      Stored<TSChartTick>("tick length", 274, 1, [](auto& o) { return o.Length; }, 0, 16),
      Stored<TSChartCallout>("callout distance", 184, 1, [](auto& o) { return o.Distance; }, -100, 100),
      Stored<TSChartCallout>("callout length", 185, 1, [](auto& o) { return o.Length; }, 0, 16),
      Stored<TSChartPointer>("pointer height", 228, 1, [](auto& o) { return o.Height; }, 1, 100),
      Stored<TSChartPointer>("pointer width", 234, 1, [](auto& o) { return o.Width; }, 1, 100),
      Stored<TSChartPointer>("older pointer size", 229, 1, [](auto& o) { return o.Width; }, 1, 100),
      Stored<TSChartPointer>("pointer transparency", 232, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSChartShadow>("shadow size", 251, 1, [](auto& o) { return o.Size; }, 1, 32),
      Stored<TSChartShadow>("shadow transparency", 253, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSChartShape>("shape transparency", 259, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSChartBand>("band transparency", 181, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSChartGradient>("gradient balance", 199, 1, [](auto& o) { return o.Balance; }, 0, 100),
      Stored<TSWallStyle>("wall transparency", 989, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSAxisStyle>("axis margin", 129, 1, [](auto& o) { return o.AxisMargin; }, 4, 4),
      Stored<TSAxisStyle>("labels margin", 134, 1, [](auto& o) { return o.LabelsMargin; }, 0, 32),
      Stored<TSSeriesFormat>("minor ticks interval", 804, 1, [](auto& o) { return o.MinorTicksInterval; }, 2, 2),
      Stored<TSSeriesStyle>("bar depth", 828, 1, [](auto& o) { return o.BarDepthPercent; }, 1, 100),
      Stored<TSSeriesStyle>("bar offset", 829, 1, [](auto& o) { return o.BarOffsetPercent; }, -100, 100),
      Stored<TSSeriesStyle>("bar width", 831, 1, [](auto& o) { return o.BarWidthPercent; }, 1, 100),
      Stored<TSSeriesStyle>("series transparency", 839, 1, [](auto& o) { return o.Transparency; }, 0, 100),
      Stored<TSSeriesStyle>("series left margin", 836, 4, [](auto& o) { return o.Margins.Left; }, 0, 100),
      Stored<TSSeriesStyle>("series bottom margin", 836, 4, [](auto& o) { return o.Margins.Bottom; }, 0, 100),
      Stored<TSChartPanelStyle>("panel top margin", 216, 4, [](auto& o) { return o.Margins.Top; }, 0, 100),
      Stored<TSLegendStyle>("legend right margin", 572, 4, [](auto& o) { return o.Margins.Right; }, 0, 100),
      Stored<TSSeriesOption>("series order", 817, 1, [](auto& o) { return o.Position; }, -1, 1 << 24),
      Stored<TSSeriesOption>("function period", 814, 1, [](auto& o) { return o.FunctionPeriod; }, 0, 1000),
  });
  // A chart font's size, among the fields of its font: none (0 or less) leaves the drawing
  // font's own, as the built-in styles do; else the font frame's 4 to 64 points.
  for (const auto& [size, expected] : {std::pair{StoredIntMin, 0}, {StoredIntMax, 64}, {0, 0}, {2, 4}, {100, 64}}) {
    SCOPED_TRACE(size);
    const auto font = ReadStored([] { return std::make_unique<TSChartFont>(); }, [size = size](TSTagFile& AFile) {
      AFile.AppendFileTag(187);
      AFile.AddInteger(0);
      AFile.AddString(u"Arial");
      AFile.AddInteger(size);
      for (int i = 0; i < 4; ++i) AFile.AddBoolean(false);
    });
    EXPECT_EQ(static_cast<const TSChartFont&>(*font).FontParams.Size, expected);
  }
}

// The sheet format and look dialogs, the sheet and printout style editors, the cell style
// frame and the columns of a sheet.
TEST(StoredNumbers, SheetFormatsAndStylesKeepToTheirDialogs) {
  ExpectStoredIntegers({
      Stored<TSSheetFormat>("cell lines", 869, 1, [](auto& o) { return o.MaxCellLinesCount; }, 2, 8),
      Stored<TSSheetFormat>("header lines", 870, 1, [](auto& o) { return o.MaxHeaderLinesCount; }, 2, 8),
      Stored<TSSheetFormat>("top levels", 871, 1, [](auto& o) { return o.MaxTopLevelsCount; }, 4, 16),
      Stored<TSSheetPrintoutFormat>("level header indent", 878, 1, [](auto& o) { return o.LevelHeaderIndent; }, 0, 50),
      Stored<TSSheetPrintoutLook>("font size", 609, 1, [](auto& o) { return o.FontSizeAdjustment; }, -1, 6),
      Stored<TSSheetStyle>("band light", 499, 1, [](auto& o) { return o.BandLightAdjustment; }, -32, 32),
      Stored<TSSheetStyle>("band separator", 500, 1, [](auto& o) { return o.BandSeparatorWidth; }, 0, 8),
      Stored<TSSheetStyle>("border", 501, 1, [](auto& o) { return o.BorderWidth; }, 1, 3),
      Stored<TSSheetStyle>("row light", 505, 1, [](auto& o) { return o.RowLightAdjustment; }, -32, 32),
      Stored<TSSheetStyle>("row separator", 506, 1, [](auto& o) { return o.RowSeparatorHeight; }, 0, 8),
      Stored<TSSheetPrintoutStyle>("printed band separator", 500, 1, [](auto& o) { return o.BandSeparatorWidth; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("printed border", 501, 1, [](auto& o) { return o.BorderWidth; }, 1, 3),
      Stored<TSSheetPrintoutStyle>("printed row separator", 506, 1, [](auto& o) { return o.RowSeparatorHeight; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("block separator", 1106, 1, [](auto& o) { return o.BlockSeparatorHeight; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("body separator", 1107, 1, [](auto& o) { return o.BodySeparatorHeight; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("body total separator", 1108, 1, [](auto& o) { return o.BodyTotalSeparatorHeight; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("head total separator", 1109, 1, [](auto& o) { return o.HeadTotalSeparatorHeight; }, 0, 20),
      Stored<TSSheetPrintoutStyle>("head separator", 1110, 1, [](auto& o) { return o.HeadSeparatorHeight; }, 0, 20),
      Stored<TSGridCellStyle>("cell margin across", 1060, 2, [](auto& o) { return o.HorizontalMargin; }, 1, 8),
      Stored<TSGridCellStyle>("cell margin down", 1060, 2, [](auto& o) { return o.VerticalMargin; }, 1, 8),
      Stored<TSSectionOption>("section width", 146, 1, [](auto& o) { return o.GridWidth; }, 0, 32767),
      Stored<TSSectionOption>("section place", 151, 1, [](auto& o) { return o.LeftPosition; }, -1, 1 << 24),
      Stored<TSColumnOption>("column width", 146, 1, [](auto& o) { return o.GridWidth; }, 0, 32767),
      Stored<TSColumnOption>("column left edge", 145, 1, [](auto& o) { return o.GridLeft; }, 0, 1 << 20),
      Stored<TSColumnOption>("column row", 157, 1, [](auto& o) { return o.TopPosition; }, -1, 1 << 24),
  });
}

// A printout style of the versions that kept one separator height derived the others from
// it while being read: the largest height reads as the printout style dialog's largest, each
// derived one stays in its range too.
TEST(StoredNumbers, TheOlderPrintoutSeparatorDerivesHeightsWithinTheDialogsRange) {
  struct Case {
    qint32 Written;
    qint32 Body, Block, BodyTotal, Head, HeadTotal;
  };
  for (const Case c : {Case{StoredIntMax, 20, 20, 6, 20, 20}, Case{StoredIntMin, 0, 0, 0, 0, 0}, Case{4, 4, 4, 1, 8, 4}}) {
    SCOPED_TRACE(c.Written);
    const auto object = ReadStored([] { return std::make_unique<TSSheetPrintoutStyle>(); },
                                   StoredInts(19800100, {c.Written}), TSSheetPrintoutStyle::LegacySeparatorVersion);
    const auto& style = static_cast<const TSSheetPrintoutStyle&>(*object);
    EXPECT_EQ(style.BodySeparatorHeight, c.Body);
    EXPECT_EQ(style.BlockSeparatorHeight, c.Block);
    EXPECT_EQ(style.BodyTotalSeparatorHeight, c.BodyTotal);
    EXPECT_EQ(style.HeadSeparatorHeight, c.Head);
    EXPECT_EQ(style.HeadTotalSeparatorHeight, c.HeadTotal);
  }
}

// The preferences dialog, the export picture's dialog and the print dialogs.
TEST(StoredNumbers, PreferencesKeepToTheirDialogs) {
  ExpectStoredIntegers({
      Stored<TSCardPrefs>("tab width", 165, 1, [](auto& o) { return o.TabMaxWidth; }, 25, 400),
      Stored<TSFilePrefs>("recent files", 478, 1, [](auto& o) { return o.RecentFileListCount; }, 1, 9),
      Stored<TSGUIPrefs>("page count limit", 511, 1, [](auto& o) { return o.PrintoutPageCountLimit; }, 10, 1000),
      Stored<TSQueryPrefs>("filter lines", 750, 1, [](auto& o) { return o.MaxFilterDescriptionLineCount; }, 1, 16),
      Stored<TSIMGExportFormat>("compression", 1117, 1, [](auto& o) { return o.CompressionFactor; }, 1, 100),
      Stored<TSIMGExportFormat>("picture width", 1118, 2, [](auto& o) { return o.ImageSize.width(); }, 1, 5000),
      Stored<TSIMGExportFormat>("picture height", 1118, 2, [](auto& o) { return o.ImageSize.height(); }, 1, 5000),
      Stored<TSExportPrefs>("older compression", 449, 1, [](auto& o) { return o.IMGExportFormat.CompressionFactor; }, 1, 100),
      Stored<TSExportPrefs>("older picture width", 450, 2, [](auto& o) { return o.IMGExportFormat.ImageSize.width(); }, 1, 5000),
      Stored<TSPrintAreaPrefs>("header margin", 691, 6, [](auto& o) { return o.HeaderMargin; }, 0, 1000),
      Stored<TSPrintAreaPrefs>("left margin", 691, 6, [](auto& o) { return o.LeftMargin; }, 0, 1000),
      Stored<TSPrintAreaPrefs>("footer margin", 691, 6, [](auto& o) { return o.FooterMargin; }, 0, 1000),
      Stored<TSPrintPrefs>("copies", 697, 1, [](auto& o) { return o.GetCopies(); }, 1, 1000),
  });
}

// Reals that no dialog bounds stay finite; a level's top count and percentage keep to the
// top-mode dialog's range whichever record comes first.
TEST(StoredNumbers, RealsStayFiniteAndTopModeLimitsKeepToTheirDialog) {
  constexpr double inf = std::numeric_limits<double>::infinity();
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  constexpr double largest = std::numeric_limits<double>::max();
  for (const auto& [written, expected] : {std::pair{nan, 0.0}, {inf, largest}, {-inf, -largest}}) {
    SCOPED_TRACE(written);
    const auto threshold = ReadStored([] { return std::make_unique<TSAlarmThreshold>(); }, [written](TSTagFile& AFile) {
      AFile.AppendDouble(114, written);
    });
    EXPECT_EQ(static_cast<const TSAlarmThreshold&>(*threshold).Limit, expected);
  }
  struct Case {
    const char* Kind;
    double Written;
    double Expected;
  };
  const Case cases[] = {
      {"tmkPerc", nan, 1},   {"tmkPerc", -inf, 1},      {"tmkPerc", inf, 99},  {"tmkPerc", 30, 30},
      {"tmkCount", nan, 1},  {"tmkCount", 1e12, 1000},  {"tmkCount", -5, 1},   {"tmkCount", 10, 10},
      {"tmkThreshold", nan, 0}, {"tmkThreshold", -inf, -largest}, {"tmkThreshold", -2.5, -2.5},
  };
  for (const Case& c : cases)
    for (const bool limitFirst : {false, true}) {
      SCOPED_TRACE(std::string(c.Kind) + " " + std::to_string(c.Written) + (limitFirst ? " limit first" : ""));
      const auto modes = ReadStored([] { return std::make_unique<TSLevelModes>(); }, [&c, limitFirst](TSTagFile& AFile) {
        if (limitFirst) AFile.AppendDouble(582, c.Written);
        AFile.AppendFileTag(581);
        AFile.AddAnsiString(QString::fromLatin1(c.Kind));
        if (!limitFirst) AFile.AppendDouble(582, c.Written);
      });
      EXPECT_EQ(static_cast<const TSLevelModes&>(*modes).TopModeLimit, c.Expected);
    }
}
