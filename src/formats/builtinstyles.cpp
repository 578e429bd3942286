// Built-in styles: the table of codes and captions, resource names, and the authoring of
// sheet, sheet-printout and chart styles from small palettes.
#include "formats/builtinstyles.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QPalette>

#include <map>
#include <vector>

#include <QTextCursor>

#include "foundation/mergetagitem.h"
#include "formats/chartstyle.h"
#include "formats/mergetags.h"
#include "formats/paperstyle.h"
#include "formats/patterndocument.h"
#include "formats/sheetstyle.h"

// These three start as null and are not owned by anything here: the Fill functions below work on
// the style they are given, so a caller has to pass the object explicitly.
TSCoverStyle* DefaultCoverStyle = nullptr;
TSPaperStyle* DefaultPaperStyle = nullptr;
TSSheetStyle* SystemSheetStyle = nullptr;

namespace {

// Puts the lower-cased word in brackets after the common caption: "Chiaro" becomes "Predefinito
// (chiaro)".
QString LowerCaption(const char* AWord) { return QStringLiteral("Predefinito (%1)").arg(QString::fromUtf8(AWord).toLower()); }

}  // namespace

// The lists are static and built together on the first call, whichever kind is asked for, so the
// returned reference stays valid and can be kept. Their order is the order callers iterate in.
const QList<TSBuiltInStyle>& BuiltInStyles(TSPatternObjectKind AKind) {
  static const QList<TSBuiltInStyle> chart{{"DEFAULT", "Predefinito"}, {"CLASSIC", "Classico"},
                                           {"PRESENTATION", "Presentazione"}};
  static const QList<TSBuiltInStyle> single{{"DEFAULT", "Predefinito"}};
  // SYSTEM alone has FromResource false: it has no palette in SheetStylePalette, and the style
  // writer skips it, because its colours exist only at run time. A new code left at the default
  // flag needs a palette too, or the style writer stops with exit code 1.
  static const QList<TSBuiltInStyle> sheet{{"DEFAULT", "Predefinito"},
                                           {"AUTUMN", "Autunno"},
                                           {"CLASSIC", "Classico"},
                                           {"DEFAULT_LIGHT", LowerCaption("Chiaro")},
                                           {"DEFAULT_DARK", LowerCaption("Scuro")},
                                           {"GRID_LIGHT", "Griglia chiara"},
                                           {"GRID_DARK", "Griglia scura"},
                                           {"LAVENDER", "Lavanda"},
                                           {"NUT", "Nocciola"},
                                           {"PURPLE", "Porpora"},
                                           {"SEAWATER", "Acqua marina"},
                                           {"STEEL", "Acciaio"},
                                           {"SUNFLOWER", "Girasole"},
                                           {"SYSTEM", "Sistema", false}};
  // Not a subset of the sheet codes: GRID and PRESENTATION appear only here, while the light and
  // dark variants and SYSTEM are for the screen only. Each code must have a palette, as the style
  // writer looks every one of them up.
  static const QList<TSBuiltInStyle> printout{
      {"DEFAULT", "Predefinito"}, {"AUTUMN", "Autunno"},     {"CLASSIC", "Classico"},
      {"GRID", "Griglia"},        {"LAVENDER", "Lavanda"},   {"NUT", "Nocciola"},
      {"PRESENTATION", "Presentazione"}, {"PURPLE", "Porpora"}, {"SEAWATER", "Acqua marina"},
      {"STEEL", "Acciaio"},       {"SUNFLOWER", "Girasole"}};
  static const QList<TSBuiltInStyle> none;
  switch (AKind) {
    case TSPatternObjectKind::pokChartStyle: return chart;
    case TSPatternObjectKind::pokCoverStyle:
    case TSPatternObjectKind::pokPaperStyle: return single;
    case TSPatternObjectKind::pokSheetStyle: return sheet;
    case TSPatternObjectKind::pokSheetPrintoutStyle: return printout;
    // A kind without built-in styles gets an empty list, so loops over the result simply do
    // nothing.
    default: return none;
  }
}

// Drops the three-letter prefix of the enumerator's name, so pokSheetStyle with code NUT gives
// "SHEETSTYLE_NUT". The style writer names its files with this same function, and
// CreateBuiltInStyle looks them up by it; renaming an enumerator therefore changes the resource
// name, and the files have to be written anew.
QString BuiltInStyleResourceName(TSPatternObjectKind AKind, const QString& ACode) {
  return EnumName(AKind).mid(3).toUpper() + u'_' + ACode;
}

// AStyleClass serves only as a prototype for the type to create; its contents are not read here.
// With ALoadResource a failed load gives nullptr, so callers must test the result. Without it the
// new instance comes back with just its code and caption set, ready for one of the Fill functions.
std::unique_ptr<TSStyle> CreateBuiltInStyle(const TSStyle& AStyleClass, const QString& ACode, const QString& ACaption,
                                            bool ALoadResource) {
  // Ownership moves from the pointer NewInstance returns to the one typed as TSStyle. The cast is
  // unchecked and holds because a style's new instance is a style as well.
  std::unique_ptr<TSStyle> style(static_cast<TSStyle*>(AStyleClass.NewInstance().release()));
  style->SetCode(ACode);
  style->SetDescription(ACaption);
  if (ALoadResource && !style->LoadFromResource(BuiltInStyleResourceName(style->PatternObjectKind(), ACode)))
    return nullptr;
  // The resource holds the look; the code and caption are the table's.
  style->SetCode(ACode);
  style->SetDescription(ACaption);
  return style;
}

// ---- sheet styles

const TSSheetStylePalette* SheetStylePalette(const QString& ACode) {
  // Background, text, header background, header text, item background, total background,
  // border, title, selection, selection text, accent, grid, gradient.
  static const std::map<QString, TSSheetStylePalette> palettes{
      {"DEFAULT", {RGBToColor(255, 255, 255), RGBToColor(32, 32, 32), RGBToColor(221, 230, 241), RGBToColor(31, 56, 100),
                   RGBToColor(242, 246, 251), RGBToColor(214, 225, 240), RGBToColor(180, 196, 220), RGBToColor(31, 56, 100),
                   RGBToColor(51, 102, 204), RGBToColor(255, 255, 255), RGBToColor(0, 90, 200), false, true}},
      {"AUTUMN", {RGBToColor(255, 251, 243), RGBToColor(60, 36, 20), RGBToColor(204, 102, 51), RGBToColor(255, 255, 255),
                  RGBToColor(251, 234, 214), RGBToColor(240, 200, 160), RGBToColor(200, 140, 100), RGBToColor(140, 60, 20),
                  RGBToColor(170, 80, 30), RGBToColor(255, 255, 255), RGBToColor(180, 60, 0), false, true}},
      {"CLASSIC", {RGBToColor(255, 255, 255), RGBToColor(0, 0, 0), RGBToColor(212, 208, 200), RGBToColor(0, 0, 0),
                   RGBToColor(236, 233, 216), RGBToColor(212, 208, 200), RGBToColor(128, 128, 128), RGBToColor(0, 0, 0),
                   RGBToColor(10, 36, 106), RGBToColor(255, 255, 255), RGBToColor(0, 0, 255), true, false}},
      {"DEFAULT_LIGHT", {RGBToColor(255, 255, 255), RGBToColor(48, 48, 48), RGBToColor(245, 247, 250), RGBToColor(60, 72, 88),
                         RGBToColor(250, 251, 252), RGBToColor(236, 240, 245), RGBToColor(220, 225, 232), RGBToColor(60, 72, 88),
                         RGBToColor(204, 224, 255), RGBToColor(0, 0, 0), RGBToColor(0, 110, 220), false, false}},
      {"DEFAULT_DARK", {RGBToColor(40, 42, 46), RGBToColor(225, 228, 232), RGBToColor(28, 30, 33), RGBToColor(240, 240, 240),
                        RGBToColor(48, 51, 56), RGBToColor(62, 66, 72), RGBToColor(80, 84, 90), RGBToColor(250, 250, 250),
                        RGBToColor(64, 110, 190), RGBToColor(255, 255, 255), RGBToColor(110, 180, 255), false, false}},
      {"GRID_LIGHT", {RGBToColor(255, 255, 255), RGBToColor(32, 32, 32), RGBToColor(240, 240, 240), RGBToColor(32, 32, 32),
                      RGBToColor(248, 248, 248), RGBToColor(232, 232, 232), RGBToColor(200, 200, 200), RGBToColor(32, 32, 32),
                      RGBToColor(200, 220, 250), RGBToColor(0, 0, 0), RGBToColor(0, 100, 200), true, false}},
      {"GRID_DARK", {RGBToColor(36, 36, 36), RGBToColor(230, 230, 230), RGBToColor(24, 24, 24), RGBToColor(245, 245, 245),
                     RGBToColor(44, 44, 44), RGBToColor(58, 58, 58), RGBToColor(90, 90, 90), RGBToColor(250, 250, 250),
                     RGBToColor(70, 110, 170), RGBToColor(255, 255, 255), RGBToColor(120, 190, 255), true, false}},
      {"GRID", {RGBToColor(255, 255, 255), RGBToColor(0, 0, 0), RGBToColor(235, 235, 235), RGBToColor(0, 0, 0),
                RGBToColor(255, 255, 255), RGBToColor(225, 225, 225), RGBToColor(0, 0, 0), RGBToColor(0, 0, 0),
                RGBToColor(200, 200, 200), RGBToColor(0, 0, 0), RGBToColor(0, 0, 0), true, false}},
      {"LAVENDER", {RGBToColor(252, 250, 255), RGBToColor(50, 40, 70), RGBToColor(190, 170, 225), RGBToColor(40, 20, 70),
                    RGBToColor(240, 234, 250), RGBToColor(220, 208, 240), RGBToColor(180, 160, 215), RGBToColor(90, 60, 140),
                    RGBToColor(120, 90, 180), RGBToColor(255, 255, 255), RGBToColor(110, 50, 170), false, true}},
      {"NUT", {RGBToColor(253, 250, 245), RGBToColor(62, 44, 30), RGBToColor(150, 110, 75), RGBToColor(255, 255, 255),
               RGBToColor(240, 228, 212), RGBToColor(222, 204, 180), RGBToColor(180, 150, 120), RGBToColor(110, 75, 45),
               RGBToColor(130, 90, 55), RGBToColor(255, 255, 255), RGBToColor(140, 80, 20), false, true}},
      {"PRESENTATION", {RGBToColor(255, 255, 255), RGBToColor(20, 20, 20), RGBToColor(0, 51, 102), RGBToColor(255, 255, 255),
                        RGBToColor(235, 241, 248), RGBToColor(200, 215, 235), RGBToColor(150, 170, 200), RGBToColor(0, 51, 102),
                        RGBToColor(0, 51, 102), RGBToColor(255, 255, 255), RGBToColor(200, 80, 0), false, false, "Tahoma", 10}},
      {"PURPLE", {RGBToColor(255, 250, 253), RGBToColor(60, 20, 45), RGBToColor(128, 32, 96), RGBToColor(255, 255, 255),
                  RGBToColor(245, 228, 240), RGBToColor(230, 200, 220), RGBToColor(190, 140, 175), RGBToColor(110, 20, 80),
                  RGBToColor(128, 32, 96), RGBToColor(255, 255, 255), RGBToColor(160, 0, 110), false, true}},
      {"SEAWATER", {RGBToColor(247, 253, 253), RGBToColor(20, 50, 60), RGBToColor(64, 160, 176), RGBToColor(255, 255, 255),
                    RGBToColor(222, 242, 245), RGBToColor(190, 226, 232), RGBToColor(140, 195, 205), RGBToColor(20, 100, 120),
                    RGBToColor(30, 130, 150), RGBToColor(255, 255, 255), RGBToColor(0, 120, 140), false, true}},
      {"STEEL", {RGBToColor(250, 251, 252), RGBToColor(30, 36, 42), RGBToColor(112, 128, 144), RGBToColor(255, 255, 255),
                 RGBToColor(232, 236, 240), RGBToColor(208, 214, 222), RGBToColor(160, 170, 182), RGBToColor(60, 70, 82),
                 RGBToColor(80, 96, 112), RGBToColor(255, 255, 255), RGBToColor(40, 90, 140), false, true}},
      {"SUNFLOWER", {RGBToColor(255, 254, 245), RGBToColor(60, 50, 10), RGBToColor(240, 192, 32), RGBToColor(60, 40, 0),
                     RGBToColor(255, 246, 210), RGBToColor(250, 228, 150), RGBToColor(215, 180, 80), RGBToColor(150, 100, 0),
                     RGBToColor(200, 140, 0), RGBToColor(255, 255, 255), RGBToColor(180, 100, 0), false, true}},
  };
  // The result points into the static map, so it stays valid for the program's life and must not
  // be freed. Codes match exactly, case included; an unknown one such as SYSTEM gives nullptr,
  // which callers have to test before dereferencing.
  const auto found = palettes.find(ACode);
  return found == palettes.end() ? nullptr : &found->second;
}

namespace {

// Sets a cell from scratch. As Clear drops whatever the cell held, special touches such as the
// title's larger font must come after this call, not before. AHeader decides the vertical centring
// and, together with the palette's Gradient, the shading; boldness and horizontal alignment are
// left to the caller, since they differ among header cells too.
void SetCell(TSGridCellStyle& ACell, const TSSheetStylePalette& APalette, TColor ABackground, TColor AText, bool ABold,
             TSHorizontalAlignment AAlignment, bool AHeader) {
  ACell.Clear();
  ACell.BackgroundColor = ABackground;
  ACell.FontParams.Name = APalette.FontName;
  ACell.FontParams.Size = APalette.FontSize;
  ACell.FontParams.Color = AText;
  if (ABold) ACell.FontParams.Style.Include(TFontStyle::fsBold);
  ACell.HorizontalAlignment = AAlignment;
  ACell.VerticalAlignment = AHeader ? TSVerticalAlignment::vaCenter : TSVerticalAlignment::vaTop;
  // Grid palettes draw all four sides of a cell, the others just a line beneath it, which
  // separates the rows without vertical lines.
  ACell.BorderKinds = APalette.Grid ? TSGridCellBorderKinds{TSGridCellBorderKind::gcbkLeft, TSGridCellBorderKind::gcbkTop,
                                                             TSGridCellBorderKind::gcbkRight, TSGridCellBorderKind::gcbkBottom}
                                    : TSGridCellBorderKinds{TSGridCellBorderKind::gcbkBottom};
  ACell.BorderColors.fill(APalette.Border);
  ACell.Options.Include(TSGridCellStyleOption::gcsoShowEndEllipsis);
  // Both conditions count: body cells stay flat even in a gradient palette, and headers stay flat
  // in CLASSIC, whose Gradient is false. The shading starts brighter at the top and ends in the
  // plain header background.
  if (AHeader && APalette.Gradient) {
    ACell.Options.Include(TSGridCellStyleOption::gcsoDrawGradient);
    ACell.GradientKind = TSGradientKind::gkFromTopToBottom;
    ACell.GradientFromColor = AdjustColorBrightness(ABackground, 12);
    ACell.GradientToColor = ABackground;
  }
}

// Top and totals rows are not headers: FillGridStyle gives them body or total colours and only
// makes them bold.
bool IsHeaderRow(TSGridRowKind ARow) {
  return ARow == TSGridRowKind::grkSectionHeader || ARow == TSGridRowKind::grkSliceHeader ||
         ARow == TSGridRowKind::grkColumnHeader;
}

// The same spread of colours over the cells of any grid style.
void FillGridStyle(TSGridStyle& AStyle, const TSSheetStylePalette& APalette) {
  // Runs twice through each band, first over the label cells of all row kinds, then over the
  // display cells of the kinds that have them. Background, text colour, weight and alignment are
  // worked out from the band and row alone, so a change here reaches sheets and printouts alike.
  const TSSheetStylePalette& p = APalette;
  for (TSGridBandKind band : EnumValues<TSGridBandKind>()) {
    // These two bands take the item background and left alignment in place of the body colour and
    // the right alignment of the other display cells.
    const bool itemSide = band == TSGridBandKind::gbkIndicator || band == TSGridBandKind::gbkItem;
    // The second section is told apart by a slightly darker body.
    const TColor body = band == TSGridBandKind::gbkSecondary ? AdjustColorBrightness(p.Background, -5) : p.Background;
    for (TSGridRowKind row : EnumValues<TSGridRowKind>()) {
      TSGridCellStyle* label = AStyle.LabelGridCellStyle(band, row);
      // Not every band and row pair has a cell; a null pointer marks such a gap and is passed
      // over.
      if (!label) continue;
      if (IsHeaderRow(row))
        SetCell(*label, p, p.HeaderBackground, p.HeaderText, true,
                row == TSGridRowKind::grkColumnHeader ? TSHorizontalAlignment::haCenter : TSHorizontalAlignment::haLeft, true);
      else if (row == TSGridRowKind::grkTotals)
        SetCell(*label, p, p.TotalBackground, p.Text, true, TSHorizontalAlignment::haLeft, false);
      else
        SetCell(*label, p, itemSide ? p.ItemBackground : body, p.Text, row == TSGridRowKind::grkTop,
                TSHorizontalAlignment::haLeft, false);
    }
    for (TSGridRowKind row : TSGridStyle::DisplayRowKinds) {
      TSGridCellStyle* display = AStyle.DisplayGridCellStyle(band, row);
      if (!display) continue;
      const bool totals = row == TSGridRowKind::grkTotals;
      // The totals background wins over the item side, so a totals row has one colour across its
      // full width. The text colour depends on the band only: the compare band keeps the accent
      // colour even in its totals.
      SetCell(*display, p, totals ? p.TotalBackground : (itemSide ? p.ItemBackground : body),
              band == TSGridBandKind::gbkCompare ? p.Accent : p.Text, totals || row == TSGridRowKind::grkTop,
              itemSide ? TSHorizontalAlignment::haLeft : TSHorizontalAlignment::haRight, false);
    }
  }
  // The title is used without a null test, so a style passed in must have one. Its size follows
  // the palette's font: PRESENTATION with 10 points gives a 14-point title. The border SetCell has
  // just added is taken off again, which is why that line comes after the call.
  TSGridCellStyle* title = AStyle.TitleGridCellStyle();
  SetCell(*title, p, p.Background, p.Title, true, TSHorizontalAlignment::haLeft, false);
  title->FontParams.Size = static_cast<qint16>(p.FontSize + 4);
  title->BorderKinds = {};
  AStyle.BorderWidth = 1;
  InitAlarmGridCellStyles(AStyle);
}

// What reading a style file makes of a cell without gradient (white to its background),
// so that an authored style equals the one read back from its resource.
void SettleGradients(TSGridStyle& AStyle) {
  // Reads each cell's final BackgroundColor, so it has to run after the last SetCell. In NUT, for
  // instance, an item cell ends with a gradient from white to (240, 228, 212) that is stored but
  // not drawn, while its header cells keep the shading SetCell gave them.
  for (TSGridCellStyle* cell : AStyle.GridCellStyles())
    if (!cell->Options.Contains(TSGridCellStyleOption::gcsoDrawGradient)) {
      cell->GradientFromColor = RGBToColor(255, 255, 255);
      cell->GradientToColor = cell->BackgroundColor;
    }
}

}  // namespace

// Builds a complete sheet style in three steps: the cells common to all grids, then what only a
// sheet has (the level label, the named colours and the options), and the gradients last. Nothing
// is read from AStyle's former cell colours, so the same object can be filled again with another
// palette.
void FillSheetStyle(TSSheetStyle& AStyle, const TSSheetStylePalette& APalette) {
  FillGridStyle(AStyle, APalette);
  const TSSheetStylePalette& p = APalette;
  // The level label shares the header's colours and shading but is not bold.
  SetCell(*AStyle.LevelLabelGridCellStyle(), p, p.HeaderBackground, p.HeaderText, false, TSHorizontalAlignment::haLeft,
          true);
  AStyle.SetColor(TSSheetStyleColor::sscBackground, p.Background);
  // Shifts the description text from the normal text towards the background, to make it look
  // fainter. In DEFAULT the white background is the larger number, so the dark text gets 60
  // brighter; in DEFAULT_DARK the text (225, 228, 232) is larger than the background (40, 42, 46),
  // so it gets 60 darker.
  AStyle.SetColor(TSSheetStyleColor::sscDescriptionText, AdjustColorBrightness(p.Text, p.Background > p.Text ? 60 : -60));
  AStyle.SetColor(TSSheetStyleColor::sscHotText, p.Accent);
  AStyle.SetColor(TSSheetStyleColor::sscMarkedText, p.Accent);
  AStyle.SetColor(TSSheetStyleColor::sscNotMarkedText, p.Text);
  AStyle.SetColor(TSSheetStyleColor::sscSelection, p.Selection);
  AStyle.SetColor(TSSheetStyleColor::sscSelectionText, p.SelectionText);
  AStyle.SetColor(TSSheetStyleColor::sscSortArrow, p.Accent);
  // With a grid each cell brings all four borders, so neighbours would both draw the edge between
  // them; collapsing leaves one line. Palettes with a bottom line only do not need it.
  AStyle.Options = p.Grid ? TSSheetStyleOptions{TSSheetStyleOption::ssoCollapseBorders} : TSSheetStyleOptions{};
  // Has to stay last: the level label set above is also a cell whose stored gradient must follow
  // its background.
  SettleGradients(AStyle);
}

// Derives a printout style from the same palette by filling a temporary sheet style and converting
// it, so both share one set of colour rules. Only the page background and the gradient differ:
// AUTUMN's cream (255, 251, 243) turns white, while its orange header (204, 102, 51) is kept as a
// flat colour.
void FillSheetPrintoutStyle(TSSheetPrintoutStyle& AStyle, const TSSheetStylePalette& APalette) {
  // Works on a copy, because the reference usually points into the shared static table of
  // SheetStylePalette.
  TSSheetStylePalette paper = APalette;
  paper.Background = RGBToColor(255, 255, 255);
  paper.Gradient = false;  // gradients print as bands on many printers
  TSSheetStyle sheet;
  FillSheetStyle(sheet, paper);
  sheet.UpdateSheetPrintoutStyle(&AStyle, false);
  // The printout has an option type of its own, so the collapsed borders of a grid palette are set
  // here again instead of being assigned from the sheet's options.
  AStyle.Options = paper.Grid ? TSSheetPrintoutStyleOptions{TSSheetPrintoutStyleOption::rsoCollapseBorders}
                              : TSSheetPrintoutStyleOptions{};
  SettleGradients(AStyle);
}

// Fills the style from the desktop's current colours and general font. The result is a snapshot:
// after a change of theme or font this must be called again. It needs a running QGuiApplication,
// which supplies both.
void UpdateSystemSheetStyle(TSSheetStyle& AStyle) {
  const QPalette palette = QGuiApplication::palette();
  const auto color = [&palette](QPalette::ColorRole ARole) { return QColorToColor(palette.color(ARole)); };
  // The values are matched by position with the palette's fields, in the order listed above the
  // table in SheetStylePalette: Base is the background, AlternateBase the item background,
  // Midlight the totals, Link the accent. Swapping two entries still compiles but colours the
  // wrong cells. The closing pair switches grid and gradient off.
  TSSheetStylePalette system{color(QPalette::Base),       color(QPalette::Text),     color(QPalette::Button),
                             color(QPalette::ButtonText), color(QPalette::AlternateBase), color(QPalette::Midlight),
                             color(QPalette::Mid),        color(QPalette::WindowText), color(QPalette::Highlight),
                             color(QPalette::HighlightedText), color(QPalette::Link), false, false};
  const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  if (!font.family().isEmpty()) system.FontName = font.family();
  // Qt returns -1 as the point size of a font specified in pixels; the palette's default size then
  // stays.
  if (font.pointSize() > 0) system.FontSize = static_cast<qint16>(font.pointSize());
  FillSheetStyle(AStyle, system);
}

// ---- chart styles

bool FillChartStyle(TSChartStyle& AStyle, const QString& ACode) {
  // What sets one chart style apart from another: twelve series colours, the panel behind the
  // chart, the titles' colour, and one colour used for both selection and hot text.
  struct ChartLook {
    QList<TColor> Palette;
    TColor Panel;
    TColor Title;
    TColor Selection;
  };
  static const std::map<QString, ChartLook> looks{
      {"DEFAULT",
       {{RGBToColor(68, 114, 196), RGBToColor(237, 125, 49), RGBToColor(165, 165, 165), RGBToColor(255, 192, 0),
         RGBToColor(91, 155, 213), RGBToColor(112, 173, 71), RGBToColor(38, 68, 120), RGBToColor(158, 72, 14),
         RGBToColor(99, 99, 99), RGBToColor(153, 115, 0), RGBToColor(37, 94, 145), RGBToColor(67, 104, 43)},
        RGBToColor(255, 255, 255), RGBToColor(31, 56, 100), RGBToColor(51, 102, 204)}},
      {"CLASSIC",
       {{RGBToColor(255, 0, 0), RGBToColor(0, 128, 0), RGBToColor(255, 255, 0), RGBToColor(0, 0, 255),
         RGBToColor(255, 255, 255), RGBToColor(128, 128, 128), RGBToColor(255, 0, 255), RGBToColor(128, 0, 0),
         RGBToColor(0, 255, 255), RGBToColor(0, 0, 128), RGBToColor(128, 128, 0), RGBToColor(0, 128, 128)},
        RGBToColor(212, 208, 200), RGBToColor(0, 0, 0), RGBToColor(10, 36, 106)}},
      {"PRESENTATION",
       {{RGBToColor(0, 51, 102), RGBToColor(200, 80, 0), RGBToColor(0, 128, 96), RGBToColor(150, 30, 60),
         RGBToColor(90, 130, 190), RGBToColor(230, 160, 40), RGBToColor(100, 100, 100), RGBToColor(120, 70, 160),
         RGBToColor(40, 160, 190), RGBToColor(170, 190, 60), RGBToColor(220, 110, 130), RGBToColor(60, 60, 140)},
        RGBToColor(245, 247, 250), RGBToColor(0, 51, 102), RGBToColor(0, 51, 102)}},
  };
  const auto found = looks.find(ACode);
  // An unknown code returns before AStyle is touched. The style writer relies on the false to skip
  // saving and to end with a failure.
  if (found == looks.end()) return false;
  const ChartLook& look = found->second;
  AStyle.ColorPalette.Colors = look.Palette;
  // Every text of the chart named and sized: a font left open is drawn in the chart's own
  // 8-point font, but the font dialogs show and write back what is stored (an empty name,
  // and size 0 raised to their smallest size).
  std::vector<TSChartFont*> fonts;
  // Collects pointers to the fonts inside AStyle, so that axis labels, axis headers, titles and
  // series marks get name and size in one loop. The pointers are used right away, before anything
  // could move the styles they point into.
  for (TSAxisStyle& axis : AStyle.AxisStyles) fonts.push_back(&axis.LabelsFont);
  for (TSAxisHeaderStyle& header : AStyle.AxisHeaderStyles) fonts.push_back(&header.TitleFont);
  for (TSChartTitleStyle& title : AStyle.ChartTitleStyles) fonts.push_back(&title.ChartTitle.Font);
  for (TSSeriesMarkStyle& marks : AStyle.SeriesMarkStyles) fonts.push_back(&marks.ChartFont);
  for (TSChartFont* font : fonts) {
    font->FontParams.Name = QString::fromUtf16(BuiltInChartFontName);
    font->FontParams.Size = BuiltInChartFontSize;
  }
  AStyle.ChartPanelStyle.WallPaper.Kind = TSWallPaperKind::wpkColor;
  AStyle.ChartPanelStyle.WallPaper.Color = look.Panel;
  // Every title takes the look's colour, but only the main title is bold. Both lines change single
  // font settings and leave the name and size from the loop above as they are.
  for (TSChartTitleStyle& title : AStyle.ChartTitleStyles) title.ChartTitle.Font.FontParams.Color = look.Title;
  TSChartTitleStyle& main = AStyle.ChartTitleStyles[Ord(TSChartTitleKind::ctkTitle)];
  main.ChartTitle.Font.FontParams.Style.Include(TFontStyle::fsBold);
  AStyle.Colors[Ord(TSChartStyleColor::cscHotText)] = look.Selection;
  AStyle.Colors[Ord(TSChartStyleColor::cscSelection)] = look.Selection;
  // White is the same for all three looks, which works because their selection colours are dark:
  // (51, 102, 204), (10, 36, 106) and (0, 51, 102). A look with a pale selection would need a text
  // colour of its own.
  AStyle.Colors[Ord(TSChartStyleColor::cscSelectionText)] = RGBToColor(255, 255, 255);
  return true;
}

// ---- paper and cover styles

namespace {

// The weight is set only for bold text; otherwise the format leaves it open and the document's
// default applies.
QTextCharFormat PatternText(qreal APointSize, bool ABold) {
  QTextCharFormat format;
  format.setFontFamilies({QStringLiteral("Tahoma")});
  format.setFontPointSize(APointSize);
  if (ABold) format.setFontWeight(QFont::Bold);
  return format;
}

// A merge tag is a single object replacement character in the text; which tag it stands for lies
// entirely in its character format, made from the visible text and the name of the kind. Inserting
// the character with a plain format would leave a placeholder that means nothing.
void InsertTag(QTextCursor& ACursor, const QTextCharFormat& AFormat, TSMergeTagKind AKind) {
  ACursor.insertText(QString(QChar::ObjectReplacementCharacter),
                     MakeMergeTagFormat(AFormat, MergeTagKindVisibleText(AKind), EnumName(AKind)));
}

// Replaces the whole format of the cursor's current block, not just its alignment, so other block
// settings have to be made after this call or in the same format.
void SetAlignment(QTextCursor& ACursor, Qt::Alignment AAlignment) {
  QTextBlockFormat block;
  block.setAlignment(AAlignment);
  ACursor.setBlockFormat(block);
}

}  // namespace

// Composes header and footer as temporary rich-text documents and stores only their serialised
// form in the style. The header is the title, centred; the footer is right-aligned and reads, on
// page 2 of 5, as the date, three spaces and "Pagina 2 di 5".
void FillPaperStyle(TSPaperStyle& AStyle) {
  TSPatternDocument header;
  QTextCursor cursor(&header);
  SetAlignment(cursor, Qt::AlignHCenter);
  InsertTag(cursor, PatternText(11, true), TSMergeTagKind::mtkTitle);
  AStyle.HeaderPattern.DataStream = WritePatternDocument(header);

  TSPatternDocument footer;
  // The cursor still belongs to the header document; without a new one for the footer, the date
  // and page numbers would be added to the header, which has already been stored.
  cursor = QTextCursor(&footer);
  SetAlignment(cursor, Qt::AlignRight);
  const QTextCharFormat text = PatternText(8, false);
  InsertTag(cursor, text, TSMergeTagKind::mtkDate);
  cursor.insertText(QStringLiteral("   "), text);
  cursor.insertText(QStringLiteral("Pagina "), text);
  InsertTag(cursor, text, TSMergeTagKind::mtkPageNumber);
  cursor.insertText(QStringLiteral(" di "), text);
  InsertTag(cursor, text, TSMergeTagKind::mtkPageCount);
  AStyle.FooterPattern.DataStream = WritePatternDocument(footer);
}

// A cover is a paper style with a body, so header and footer come from FillPaperStyle and a change
// there shows on covers as well. The body has two centred lines: the title in 20-point bold, and
// below it the user code and the date in 11 points, joined by " - ".
void FillCoverStyle(TSCoverStyle& AStyle) {
  FillPaperStyle(AStyle);
  TSPatternDocument body;
  QTextCursor cursor(&body);
  SetAlignment(cursor, Qt::AlignHCenter);
  InsertTag(cursor, PatternText(20, true), TSMergeTagKind::mtkTitle);
  cursor.insertBlock();
  SetAlignment(cursor, Qt::AlignHCenter);
  InsertTag(cursor, PatternText(11, false), TSMergeTagKind::mtkUserCode);
  cursor.insertText(QStringLiteral(" - "), PatternText(11, false));
  InsertTag(cursor, PatternText(11, false), TSMergeTagKind::mtkDate);
  AStyle.BodyPattern.DataStream = WritePatternDocument(body);
}
