// What the foundation keeps for the GUI: the main window's position remembered from the
// last session, the order in which menus hand out accelerator letters per locale, the
// custom colours every colour picker shares, and the narrowest sheet column.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

// The main window's place as the product settings read it at start-up; the GUI places
// the main window (and the splash window its monitor) from it.
struct TSMainFormPosition {
  int Monitor = -1;          // -1: none remembered, the window takes its default place
  int PixelsPerInch = 0;     // at saving time
  int WindowState = 0;       // 0 normal, 2 maximised (a minimised window is remembered as normal)
  QRect NormalRect;          // the restored rectangle, its size scaled to the current screen

  void Reset() { *this = TSMainFormPosition(); }
};

TSMainFormPosition& RememberedMainFormPosition();

// Builds the order of the 26 letters in which free accelerator letters are handed out,
// for a locale; nothing when it was built for that locale already.
void InitAcceleratorLetters(int ALocaleId);
// The letter order (upper case), and the locale it was built for (0 before the first build).
const QString& AcceleratorLetters();
int AcceleratorLocale();

// The custom colours of the colour dialog that every colour picker shares, one line per
// colour ("ColorA=8080FF"); the user's general preferences store them.
QStringList& SharedCustomColors();

// The narrowest a sheet column may be sized: 16 pixels at 96 pixels per inch, in the main
// window's pixels per inch, which sets it again when its screen density changes.
int MinColumnWidth();
void SetMinColumnWidth(int AWidth);
