// Font parameters as tag files store them. The shared vocabulary (types.h) holds them
// once the colour helpers are there; until then they are declared here.
#pragma once

#include <QString>

#include "foundation/types.h"

#if !__has_include("foundation/color.h")
TS_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = TSSet<TFontStyle>;
using TColor = qint32;

struct TSFontParams {
  TColor Color = 0;
  QString Name;
  qint16 Size = 0;
  TFontStyles Style;
  bool operator==(const TSFontParams&) const = default;
};
#endif
