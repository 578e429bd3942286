// TSImageList, the list of same-sized pictures that grid cells draw by index.
#pragma once

#include <QPixmap>
#include <QList>

class QPainter;

class TSImageList {
 public:
  explicit TSImageList(int AWidth) : FWidth(AWidth) {}
  int Width() const { return FWidth; }
  int Count() const { return static_cast<int>(FImages.size()); }
  void Add(const QPixmap& APixmap) { FImages.append(APixmap); }
  // Draws picture AIndex with its top-left at (AX, AY); disabled pictures are drawn greyed.
  void Draw(QPainter& APainter, int AX, int AY, int AIndex, bool AEnabled) const;

 private:
  int FWidth;
  QList<QPixmap> FImages;
};
