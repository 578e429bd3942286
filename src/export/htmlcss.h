// The style sheet of an HTML export and the escaping of what reaches its pages: rules as
// lines, colours in "#rrggbb", the rule of a grid cell style, and the texts and link
// targets that come from the model.
#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

#include "foundation/gridcellstyle.h"
#include "foundation/types.h"

class TSSheetStyle;

// A text from the model as page text or a double-quoted attribute value: every character
// that could open markup or close the value is a character reference.
QString HtmlText(const QString& AText);
// "#rrggbb" of a colour resolved to RGB.
QString HtmlColor(TColor AColor);
// A quoted CSS string, so that a font name cannot end its declaration or its rule.
QString CssString(const QString& AText);
// Link targets from data become links only for the schemes a browser opens as pages or
// mail: http, https and mailto.
bool IsSafeLinkTarget(const QString& ATarget);

// The section, slice and column header rows.
bool IsHeaderGridRowKind(TSGridRowKind AKind);

using TSCssDeclarations = std::vector<std::pair<QString, QString>>;

class TSHtmlStyleSheet {
 public:
  // The selector's line, one line per declaration, "}" and an empty line.
  void AddRule(const QString& ASelector, const TSCssDeclarations& ADeclarations);
  QStringList Lines;
};

// What a cell style rule is written for.
struct TSHtmlCellStyleUse {
  const TSGridCellStyle* Style = nullptr;
  // The sheet style the cell style belongs to (its border width and light adjustments).
  const TSSheetStyle* SheetStyle = nullptr;
  TSGridBandKind BandKind = TSGridBandKind::gbkItem;
  TSGridRowKind RowKind = TSGridRowKind::grkBottom;
  bool DataCell = false;
  bool Light = false;
  int Parity = 0;
};

// The declarations of a grid cell style for one use: background, font, borders, margins
// and alignments; header or value texts stay on one line unless their multi-line option
// is set.
TSCssDeclarations CellStyleDeclarations(const TSHtmlCellStyleUse& AUse, bool AMultiLineCells, bool AMultiLineHeaders);
