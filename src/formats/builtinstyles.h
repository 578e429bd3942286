// The styles that come with the program: their codes, captions and order, the names of the
// resources they are read from, how they are authored (a few colours per style, spread over
// every cell by one routine), and the references to the built-in defaults.
#pragma once

#include <QList>
#include <QString>

#include <memory>

#include "foundation/color.h"
#include "foundation/types.h"

class TSChartStyle;
class TSCoverStyle;
class TSPaperStyle;
class TSSheetPrintoutStyle;
class TSSheetStyle;
class TSStyle;

// A built-in style of one list: its code, its caption, whether it is read from a resource.
struct TSBuiltInStyle {
  QString Code;
  QString Caption;
  bool FromResource = true;
};

// The built-in styles of a pattern kind in the order they join their list (chart, cover,
// paper, sheet and sheet-printout styles; nothing for the other kinds).
const QList<TSBuiltInStyle>& BuiltInStyles(TSPatternObjectKind AKind);
// "SHEETSTYLE_AUTUMN" for pokSheetStyle and "AUTUMN".
QString BuiltInStyleResourceName(TSPatternObjectKind AKind, const QString& ACode);

// A new style of the class of AStyleClass (its virtual constructor) with the code and the
// caption; with ALoadResource read from its resource, nullptr when that fails. The user
// preferences append what they get to their list of the style's class.
std::unique_ptr<TSStyle> CreateBuiltInStyle(const TSStyle& AStyleClass, const QString& ACode, const QString& ACaption,
                                            bool ALoadResource);

// ---- authoring (used by the build-time writer of the resources and by the system style)

// The colours a sheet style is made from.
struct TSSheetStylePalette {
  TColor Background;
  TColor Text;
  TColor HeaderBackground;
  TColor HeaderText;
  TColor ItemBackground;
  TColor TotalBackground;
  TColor Border;
  TColor Title;
  TColor Selection;
  TColor SelectionText;
  TColor Accent;  // hot and marked text, sort arrows
  bool Grid = false;      // every cell framed; otherwise rows are only underlined
  bool Gradient = false;  // headers drawn with a gradient towards the background
  QString FontName = QStringLiteral("Tahoma");
  qint16 FontSize = 8;
};

// The palettes of the sheet styles and of the sheet-printout styles by code (a printout
// style uses the palette of the same code); nullptr for a code without one.
const TSSheetStylePalette* SheetStylePalette(const QString& ACode);
// Fills every cell style, colour and option of AStyle from APalette.
void FillSheetStyle(TSSheetStyle& AStyle, const TSSheetStylePalette& APalette);
// The same for paper: the palette's sheet look on a white page.
void FillSheetPrintoutStyle(TSSheetPrintoutStyle& AStyle, const TSSheetStylePalette& APalette);
// The font of every text of the built-in chart styles: the chart's own drawing font.
inline constexpr const char16_t* BuiltInChartFontName = u"DejaVu Sans";
inline constexpr qint16 BuiltInChartFontSize = 8;
// The chart styles by code: series palette, panel, fonts, titles and highlight colours;
// false for an unknown code.
bool FillChartStyle(TSChartStyle& AStyle, const QString& ACode);

// The built-in paper: the title in the header, date and page numbers in the footer; and the
// built-in cover, which adds the title and the user in the middle of the page.
void FillPaperStyle(TSPaperStyle& AStyle);
void FillCoverStyle(TSCoverStyle& AStyle);

// The built-in sheet style "SYSTEM" filled from the colours and the font of the platform;
// the application shell calls it again whenever the system colours change.
void UpdateSystemSheetStyle(TSSheetStyle& AStyle);

// Process-wide references to built-in styles that the user preferences own; set by their
// CreateObjects, nullptr before and after.
extern TSCoverStyle* DefaultCoverStyle;
extern TSPaperStyle* DefaultPaperStyle;
extern TSSheetStyle* SystemSheetStyle;
