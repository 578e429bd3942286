// Drawing the plain ASCII texts of grid cells from glyphs looked up once per font: a
// page holds thousands of short texts, and shaping each one again dominates painting.
#pragma once

#include <QString>

class QPainter;
class TSGridFont;

// Draws AText with its baseline at (AX, ABaseline) and answers true, when every character
// lies in 32..126; answers false (drawing nothing) otherwise, and the caller draws it.
bool DrawAsciiText(QPainter& APainter, const TSGridFont& AFont, int AX, int ABaseline, const QString& AText);
