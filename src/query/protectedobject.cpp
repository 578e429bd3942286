// Document protection: the locked kinds of a part, asked for and kept in its file.
#include "query/protectedobject.h"

#include <iterator>

#include "formats/documenthost.h"

TSProtectionFamily ProtectionFamilyOf(TSProtectionKind AKind) {
  using F = TSProtectionFamily;
  static constexpr F families[] = {
      F::prfChart,         F::prfChart,         F::prfChart,         F::prfPrintout,      F::prfPrintout,
      F::prfPrintout,      F::prfPrintout,      F::prfPrintout,      F::prfRequest,       F::prfRequest,
      F::prfRequest,       F::prfRequest,       F::prfRequest,       F::prfRequest,       F::prfResponse,
      F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet,
      F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet, F::prfResponseSheet,
      F::prfResponseSheet};
  static_assert(std::size(families) == EnumCount<TSProtectionKind>());
  return families[Ord(AKind)];
}

bool TSProtectedObject::IsProtected(TSProtectionKind AProtectionKind) const {
  return Ord(AProtectionKind) < 32 && ProtectionKinds.Contains(AProtectionKind);
}

bool TSProtectedObject::CanIgnoreProtection(TSProtectionKind AProtectionKind) const {
  return !IsProtected(AProtectionKind) || DocumentHost().NotifyProtections();
}

void TSProtectedObject::Clear() {
  inherited::Clear();
  ProtectionKinds = {};
}

bool TSProtectedObject::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag != ProtectionKindsFileTag) return inherited::ReadTag(ATagFile, AFileTag);
  // Names this program does not know (a newer file's) are skipped, as are kinds beyond the set.
  ProtectionKinds = {};
  while (ATagFile.NextIndex() < ATagFile.FieldCount())
    if (const auto kind = ATagFile.NextEnum<TSProtectionKind>(); kind && Ord(*kind) < 32) ProtectionKinds.Include(*kind);
  return true;
}

void TSProtectedObject::WriteTags(TSTagFile& ATagFile) const {
  inherited::WriteTags(ATagFile);
  // Written also when empty, so that a reader clears what it held.
  ATagFile.AppendSet(ProtectionKindsFileTag, ProtectionKinds);
}
