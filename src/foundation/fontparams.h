// Font parameters as tag files store them.
#pragma once

#include <QString>

#include "foundation/types.h"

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
