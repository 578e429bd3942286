// TfrmSplash, the small window shown while the program starts without arguments: maker,
// product and major version, release and platform, and a thin cross of gradient strips.
#pragma once

#include <QString>

#include <functional>

#include "gui/form.h"

class QLabel;
class TSGradientPaintBox;

class TfrmSplash : public TfrmForm {
  Q_OBJECT

 public:
  explicit TfrmSplash(QWidget* AParent = nullptr);

  QLabel* lblProduct = nullptr;
  QLabel* lblRelease = nullptr;
  QLabel* lblPlatform = nullptr;
  TSGradientPaintBox* gpbLeft = nullptr;
  TSGradientPaintBox* gpbTop = nullptr;
  TSGradientPaintBox* gpbBottom = nullptr;
  TSGradientPaintBox* gpbRight = nullptr;

  // Shows the window and paints it at once: the event loop does not run yet.
  void Open();
  // Centred in the work area of the main window's remembered monitor, else the primary one.
  QRect GetDefaultBounds() const override;
  bool KeepsBounds() const override { return false; }

  // The first of the preferred font names that AHasFamily knows, else AFallback.
  static QString ChooseFontName(const std::function<bool(const QString&)>& AHasFamily, const QString& AFallback);
  // The caption whose width, in the product font, sets the window's width.
  static QString ReferenceCaption();

 private:
  void Arrange();
};

// The process-wide splash window: shown by the start-up when the command line is empty,
// freed once after the main window's first show.
void ShowSplash();
void FreeSplash();
TfrmSplash* Splash();
