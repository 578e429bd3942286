// The section-kind colour table.
#include "gui/sectioncolors.h"

#include <array>

// Looks up a section kind's colour by its ordinal, so the rows must follow the enumeration's
// order: the static_assert catches a missing row, not swapped ones.
QColor SectionKindColor(TSSectionKind AKind) {
  static constexpr std::array<QRgb, 5> colors = {
      qRgb(31, 152, 157),   // sckItem
      qRgb(46, 156, 46),    // sckPrimary
      qRgb(201, 124, 39),   // sckSecondary
      qRgb(222, 82, 214),   // sckCompare
      qRgb(222, 82, 214),   // sckSeasonCompare
  };
  static_assert(colors.size() == EnumCount<TSSectionKind>());
  return QColor::fromRgb(colors[std::size_t(Ord(AKind))]);
}
