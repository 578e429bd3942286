// Drawing pictures of an image list.
#include "gui/imagelist.h"

#include <QIcon>
#include <QPainter>

// Paints one picture of the list by its index, either as stored or through the greyed variant that
// QIcon derives from it.
void TSImageList::Draw(QPainter& APainter, int AX, int AY, int AIndex, bool AEnabled) const {
  if (AIndex < 0 || AIndex >= Count()) return;
  if (AEnabled) {
    APainter.drawPixmap(AX, AY, FImages[AIndex]);
    return;
  }
  const QPixmap ghost = QIcon(FImages[AIndex]).pixmap(FImages[AIndex].size(), QIcon::Disabled);
  APainter.drawPixmap(AX, AY, ghost);
}
