// The list sheet's open and close, and the creators of its classes.
#include "query/listsheet.h"

#include <array>

#include "formats/formats.h"
#include "formats/look.h"

TSListSheet::TSListSheet(TSListDataEngine* AOwner) : Owner(AOwner) {}

TSListSheet::~TSListSheet() = default;

bool TSListSheet::Open() {
  if (Opened()) return true;
  if (!InternalOpen()) {
    InternalClose();
    return false;
  }
  States.Include(TSObjectState::osOpened);
  return true;
}

void TSListSheet::Close() {
  if (!Opened()) return;
  States.Exclude(TSObjectState::osOpened);
  InternalClose();
}

namespace {
std::array<TSListSheetCreator, EnumCount<TSListSheetClass>()>& ListSheetCreators() {
  static std::array<TSListSheetCreator, EnumCount<TSListSheetClass>()> creators;
  return creators;
}
}  // namespace

void RegisterListSheetClass(TSListSheetClass AClass, TSListSheetCreator ACreator) {
  ListSheetCreators()[std::size_t(Ord(AClass))] = std::move(ACreator);
}

std::unique_ptr<TSListSheet> CreateListSheet(TSListSheetClass AClass, TSListDataEngine* AOwner) {
  const TSListSheetCreator& creator = ListSheetCreators()[std::size_t(Ord(AClass))];
  return creator ? creator(AOwner) : nullptr;
}
