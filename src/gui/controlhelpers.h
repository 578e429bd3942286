// Helpers on Qt's own controls that every window builds on: the default interface font,
// enabling controls with their background, pixel scaling, translucent and grey pictures,
// owner-draw measuring and the file dialogs that release the wait cursor.
#pragma once

#include <QColor>
#include <QFileDialog>
#include <QString>

#include <initializer_list>

#include "foundation/types.h"

class QFont;
class QImage;
class QWidget;

// MulDiv of the system: AValue * ANumerator / ADenominator rounded half away from zero.
int MulDiv(int AValue, int ANumerator, int ADenominator);

// The interface font chosen at start-up, applied at any pixel density.
struct TSDefaultFont {
  QColor Color;
  QString Name;
  int Height = -12;  // at 96 pixels per inch; negative: the character height
  TSSet<TFontStyle> Style;

  // Nothing for nullptr; the height is scaled to APixelsPerInch.
  void ApplyTo(QFont* AFont, int APixelsPerInch) const;
  void Assign(const QFont& AFont);
};

// The process-wide default font, chosen once (the first installed of the preferred
// families, else the application's own font).
const TSDefaultFont& DefaultFont();
// Applies the default font to a widget at its pixel density (font and text colour).
void ApplyDefaultFont(QWidget* AWidget);

// Pixels per inch of a control. Geometry here is in logical pixels, which Qt scales to
// the device itself, so this is the logical density that fonts are measured at.
int ControlPixelsPerInch(const QWidget* AControl);
// APixels given at 96 pixels per inch, at the control's density.
int ScaleControlPixels(const QWidget* AControl, int APixels);

// Enables a control and, unless it is a label or a button, gives it the background of an
// editable (enabled) or read-only (disabled) field. Returns AEnabled.
bool EnableControl(QWidget* AControl, bool AEnabled, bool ASetEnabled = true, bool ASetColor = true);
void EnableControls(std::initializer_list<QWidget*> AControls, bool AEnabled);

// Height of an owner-drawn list item: the control's height times AFactor, for AIndex >= 0.
void MeasureItemHeight(const QWidget* AControl, int AIndex, int& AHeight, double AFactor);

// Scales every alpha value by (AOpacity + 1) / 256; pictures without alpha get one.
void SetPngOpacity(QImage& APng, int AOpacity);
// Blends every colour toward its luminance by AAmount of 255; grey pictures stay.
void SetPngGreyscale(QImage& APng, int AAmount);

// The program's file dialogs: shown with one level of the wait cursor released, so that
// a dialog opened during a wait shows the normal cursor and the wait goes on afterwards.
class TSOpenDialog : public QFileDialog {
 public:
  explicit TSOpenDialog(QWidget* AParent = nullptr);
  bool Execute();
};

class TSSaveDialog : public QFileDialog {
 public:
  explicit TSSaveDialog(QWidget* AParent = nullptr);
  bool Execute();
};

// Runs AShow with one level of the wait cursor released, and takes it again afterwards
// (also when AShow throws).
template <typename F>
auto WithHourGlassReleased(F&& AShow);

#include "foundation/hourglass.h"

template <typename F>
auto WithHourGlassReleased(F&& AShow) {
  struct Again {
    bool Released;
    ~Again() {
      if (Released) BeginHourGlass();
    }
  } again{HourGlassCount() > 0};
  EndHourGlass();
  return AShow();
}
