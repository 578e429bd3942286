/*
 * Turns text, colours and grid cell styles into HTML and CSS source. CellStyleDeclarations builds
 * the property list for one use of a cell style, passing colours through HtmlColor and the font
 * name through CssString, and TSHtmlStyleSheet::AddRule appends such a list to its lines as a
 * rule. The escaping differs by destination: HtmlText is for markup, CssString for quoted CSS
 * values.
 */
#include "export/htmlcss.h"

#include <QUrl>

#include <algorithm>

#include "foundation/color.h"
#include "formats/sheetstyle.h"

using namespace Qt::StringLiterals;

// Both quote characters are escaped too, so the result fits element content as well as a quoted
// attribute value.
QString HtmlText(const QString& AText) {
  QString result;
  result.reserve(AText.size());
  for (const QChar c : AText) {
    switch (c.unicode()) {
      case u'<': result += u"&lt;"; break;
      case u'>': result += u"&gt;"; break;
      case u'&': result += u"&amp;"; break;
      case u'"': result += u"&quot;"; break;
      case u'\'': result += u"&#39;"; break;
      default: result += c;
    }
  }
  return result;
}

// Each channel is padded to two hexadecimal digits, so red 255, green 128, blue 0 becomes #ff8000.
QString HtmlColor(TColor AColor) {
  const TColor rgb = ColorToRGB(AColor);
  return QStringLiteral("#%1%2%3")
      .arg(ColorRed(rgb), 2, 16, QLatin1Char('0'))
      .arg(ColorGreen(rgb), 2, 16, QLatin1Char('0'))
      .arg(ColorBlue(rgb), 2, 16, QLatin1Char('0'));
}

QString CssString(const QString& AText) {
  QString result = QStringLiteral("\"");
  for (const QChar c : AText) {
    // Quotes, backslashes, angle brackets and controls as hexadecimal escapes; the
    // trailing blank ends the escape.
    if (c == u'"' || c == u'\\' || c == u'<' || c == u'>' || c.unicode() < 0x20 || c.unicode() == 0x7F)
      result += u'\\' + QString::number(c.unicode(), 16) + u' ';
    else
      result += c;
  }
  return result + u'"';
}

// Accepts http and https addresses with a host and mailto addresses with a path. A relative
// address has no scheme and is refused. Trimming applies to the checked copy only, so the caller's
// string keeps its outer blanks.
bool IsSafeLinkTarget(const QString& ATarget) {
  const QUrl url(ATarget.trimmed(), QUrl::StrictMode);
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == u"mailto") return !url.path().isEmpty();
  return (scheme == u"http" || scheme == u"https") && !url.host().isEmpty();
}

// Selector and values are written exactly as given, so free text has to go through CssString
// beforehand.
void TSHtmlStyleSheet::AddRule(const QString& ASelector, const TSCssDeclarations& ADeclarations) {
  Lines << ASelector + QStringLiteral(" {");
  for (const auto& [property, value] : ADeclarations) Lines << property + QStringLiteral(": ") + value + u';';
  Lines << QStringLiteral("}") << QString();
}

bool IsHeaderGridRowKind(TSGridRowKind AKind) {
  return AKind == TSGridRowKind::grkSectionHeader || AKind == TSGridRowKind::grkSliceHeader ||
         AKind == TSGridRowKind::grkColumnHeader;
}

// Style and SheetStyle must both be set, as they are dereferenced unchecked. The light adjustments
// of band and row add up before clamping: 100 and 60 give 127, not 160.
TSCssDeclarations CellStyleDeclarations(const TSHtmlCellStyleUse& AUse, bool AMultiLineCells, bool AMultiLineHeaders) {
  const TSGridCellStyle& s = *AUse.Style;
  const TSSheetStyle& sheetStyle = *AUse.SheetStyle;
  TSCssDeclarations d;
  // The brush a painter at the screen's resolution would use for this light and parity.
  const int light = std::clamp((AUse.Light ? sheetStyle.BandLightAdjustment : 0) +
                                   (AUse.Parity ? sheetStyle.RowLightAdjustment : 0),
                               -128, 127);
  // Transparent wins over gradient. A gradient is reduced to its starting colour, and only a plain
  // background takes the light adjustment.
  if (s.Options.Contains(TSGridCellStyleOption::gcsoTransparent))
    d.emplace_back(u"background-color"_s, u"transparent"_s);
  else if (s.Options.Contains(TSGridCellStyleOption::gcsoDrawGradient))
    d.emplace_back(u"background-color"_s, HtmlColor(s.GradientFromColor));
  else
    d.emplace_back(u"background-color"_s, HtmlColor(AdjustColorBrightness(s.BackgroundColor, light)));
  d.emplace_back(u"color"_s, HtmlColor(s.FontParams.Color));
  d.emplace_back(u"font-family"_s, CssString(s.FontParams.Name));
  d.emplace_back(u"font-size"_s, QString::number(s.FontParams.Size) + u"pt"_s);
  if (s.FontParams.Style.Contains(TFontStyle::fsBold)) d.emplace_back(u"font-weight"_s, u"bold"_s);
  if (s.FontParams.Style.Contains(TFontStyle::fsItalic)) d.emplace_back(u"font-style"_s, u"italic"_s);
  if (s.FontParams.Style.Contains(TFontStyle::fsUnderline)) d.emplace_back(u"text-decoration"_s, u"underline"_s);

  static constexpr std::pair<TSGridCellBorderKind, const char16_t*> sides[] = {
      {TSGridCellBorderKind::gcbkLeft, u"border-left"},
      {TSGridCellBorderKind::gcbkTop, u"border-top"},
      {TSGridCellBorderKind::gcbkRight, u"border-right"},
      {TSGridCellBorderKind::gcbkBottom, u"border-bottom"}};
  for (const auto& [kind, property] : sides) {
    // Where borders collapse, "hidden" on the left or top also suppresses the adjoining border of
    // the neighbouring cell, which an omitted property would let through. Right and bottom are
    // simply left out.
    if (s.BorderKinds.Contains(kind))
      d.emplace_back(QString::fromUtf16(property), QString::number(sheetStyle.BorderWidth) + u"px solid "_s +
                                                       HtmlColor(s.BorderColors[std::size_t(Ord(kind))]));
    else if (kind == TSGridCellBorderKind::gcbkLeft || kind == TSGridCellBorderKind::gcbkTop)
      d.emplace_back(QString::fromUtf16(property), u"hidden"_s);
  }
  // The margins a painter at the screen's resolution gives: the style's margin plus the
  // border's width on a bordered side (every side when borders collapse).
  const bool collapse = sheetStyle.CollapseBorders() && !s.BorderKinds.IsEmpty();
  // With a margin of 2 and a border width of 1, a bordered side gets 3px and an unbordered one
  // 2px; when collapsing with at least one border, all four get 3px.
  const auto margin = [&](int AMargin, TSGridCellBorderKind AKind) {
    return QString::number(AMargin + (collapse || s.BorderKinds.Contains(AKind) ? sheetStyle.BorderWidth : 0)) + u"px"_s;
  };
  d.emplace_back(u"padding-left"_s, margin(s.HorizontalMargin, TSGridCellBorderKind::gcbkLeft));
  d.emplace_back(u"padding-top"_s, margin(s.VerticalMargin, TSGridCellBorderKind::gcbkTop));
  d.emplace_back(u"padding-right"_s, margin(s.HorizontalMargin, TSGridCellBorderKind::gcbkRight));
  d.emplace_back(u"padding-bottom"_s, margin(s.VerticalMargin, TSGridCellBorderKind::gcbkBottom));

  const bool valueRow = AUse.RowKind == TSGridRowKind::grkTotals || AUse.RowKind == TSGridRowKind::grkTop ||
                        AUse.RowKind == TSGridRowKind::grkBottom;
  // Automatic alignment writes a property only for data cells in a value band and value row;
  // elsewhere text-align is left unset, so the cell takes whatever applies to it otherwise.
  if (s.Options.Contains(TSGridCellStyleOption::gcsoAutoHorizontalAlignment)) {
    const bool valueBand = AUse.BandKind == TSGridBandKind::gbkPrimary ||
                           AUse.BandKind == TSGridBandKind::gbkSecondary || AUse.BandKind == TSGridBandKind::gbkCompare;
    if (AUse.DataCell && valueBand && valueRow) d.emplace_back(u"text-align"_s, u"right"_s);
  } else {
    // Indexed by the enum's ordinal, so the order here has to follow the enum's; the same goes for
    // the vertical names below.
    static constexpr const char16_t* aligns[] = {u"left", u"center", u"right"};
    d.emplace_back(u"text-align"_s, QString::fromUtf16(aligns[Ord(s.HorizontalAlignment)]));
  }
  static constexpr const char16_t* verticals[] = {u"top", u"middle", u"bottom"};
  d.emplace_back(u"vertical-align"_s, QString::fromUtf16(verticals[Ord(s.VerticalAlignment)]));
  // Headers and cells have separate switches. Row kinds in neither group get no white-space
  // property, whatever the two flags say.
  if ((!AMultiLineHeaders && IsHeaderGridRowKind(AUse.RowKind)) ||
      (!AMultiLineCells && (valueRow || AUse.RowKind == TSGridRowKind::grkPivot)))
    d.emplace_back(u"white-space"_s, u"nowrap"_s);
  return d;
}
