// TSProtectedObject, the base of the document parts an author can lock (request, response,
// response sheets, charts, reports): the set of locked kinds, its file form and its answers.
#pragma once

#include "repository/grant.h"

TS_ENUM(TSProtectionFamily, prfChart, prfPrintout, prfRequest, prfResponse, prfResponseSheet)

inline constexpr int ProtectionKindsFileTag = 707;

// The family a kind belongs to: a part offers the kinds of its own family only.
TSProtectionFamily ProtectionFamilyOf(TSProtectionKind AKind);

class TSProtectedObject : public TSGrantObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSProtectedObject, TSGrantObject)

 public:
  using TSGrantObject::TSGrantObject;

  TSProtectionKinds ProtectionKinds;

  // The group of the part in the protection menu, and its image there.
  virtual TSProtectionFamily ProtectionFamily() const = 0;
  virtual int ProtectionImageIndex() const = 0;

  // The set holds 32 kinds at most: a kind beyond them is never locked.
  bool IsProtected(TSProtectionKind AProtectionKind) const;
  // Whether the views may offer the control of the kind: always for an unlocked kind; for a
  // locked one only when the user wants to be told, so that the edit ends in the notice.
  bool CanIgnoreProtection(TSProtectionKind AProtectionKind) const;

  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
