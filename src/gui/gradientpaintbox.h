// TSGradientPaintBox, a box filled with a three-colour gradient (start, middle, end),
// horizontal or vertical; the style dialogs show colour previews in it.
#pragma once

#include <QWidget>

#include "foundation/types.h"

class TSGradientPaintBox : public QWidget {
  Q_OBJECT

 public:
  explicit TSGradientPaintBox(QWidget* AParent = nullptr) : QWidget(AParent) {}

  TColor StartColor() const { return FStartColor; }
  TColor MiddleColor() const { return FMiddleColor; }
  TColor EndColor() const { return FEndColor; }
  bool Horizontal() const { return FHorizontal; }
  void SetStartColor(TColor AColor);
  void SetMiddleColor(TColor AColor);
  void SetEndColor(TColor AColor);
  void SetHorizontal(bool AHorizontal);

  // Fills ARect: the first half from start to middle, the second from middle to end.
  void PaintGradient(QPainter& APainter, const QRect& ARect) const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  TColor FStartColor = 0x000000;
  TColor FMiddleColor = 0x808080;
  TColor FEndColor = 0xFFFFFF;
  bool FHorizontal = true;
};
