// How a style lays out an item of a tree or a list, read the way Qt's own delegate reads it,
// and where a widget's owner painted within it: the outside measures of the tests that check
// that an item's check box, picture and text each get their room.
#pragma once

#include <QImage>
#include <QRect>
#include <QStyleOptionViewItem>
#include <QStyledItemDelegate>

#include <string>

#include "gui/virtualtree.h"

namespace ulmaro::test {

// Where the pixels of two pictures of the same widget differ within ARect; empty when they
// do not.
inline QRect PaintedRect(const QImage& ADrawn, const QImage& APlain, const QRect& ARect) {
  QRect painted;
  const QRect r = ARect.intersected(ADrawn.rect()).intersected(APlain.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (ADrawn.pixel(x, y) != APlain.pixel(x, y)) painted |= QRect(x, y, 1, 1);
  return painted;
}

inline std::string Describe(const QRect& ARect) {
  return QStringLiteral("(%1,%2 %3x%4)").arg(ARect.x()).arg(ARect.y()).arg(ARect.width()).arg(ARect.height()).toStdString();
}

// Qt's own reading of an item for its style: the options the item view's delegate starts
// from, so that the style places the check box, the picture and the text.
class TSStyleOptionReader : public QStyledItemDelegate {
 public:
  QStyleOptionViewItem Read(const TSVirtualTree& ATree, const QModelIndex& AIndex) const {
    QStyleOptionViewItem option;
    option.initFrom(ATree.viewport());
    option.widget = &ATree;
    option.rect = ATree.visualRect(AIndex);
    option.decorationSize = ATree.iconSize();
    option.showDecorationSelected = true;
    initStyleOption(&option, AIndex);
    return option;
  }
};

}  // namespace ulmaro::test
