// Name comparison for enumeration tables: names are ASCII, texts come from files.
#include "foundation/enumeration.h"

namespace ulmaro::detail {

bool NameEquals(std::string_view name, QStringView text) {
  if (static_cast<qsizetype>(name.size()) != text.size()) return false;
  for (qsizetype i = 0; i < text.size(); ++i)
    if (text[i].unicode() != static_cast<unsigned char>(name[static_cast<std::size_t>(i)])) return false;
  return true;
}

}  // namespace ulmaro::detail
