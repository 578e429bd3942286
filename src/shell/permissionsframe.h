// TSPermissionsFrame, the check boxes of the permissions a document or package grants to
// other users; the document properties and the package settings embed it.
#pragma once

#include <array>

#include "foundation/types.h"
#include "gui/frame.h"

class QCheckBox;

class TSPermissionsFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSPermissionsFrame(QWidget* AParent = nullptr);

  // Each box stands for the permission "pe" + its name less "cb", kept in its "tag".
  QCheckBox* cbLoad = nullptr;
  QCheckBox* cbPrint = nullptr;
  QCheckBox* cbExport = nullptr;
  QCheckBox* cbProtect = nullptr;
  QCheckBox* cbSave = nullptr;
  QCheckBox* cbShelfMode = nullptr;
  QCheckBox* cbDesign = nullptr;

  // Ticks the boxes of the granted and of the forced permissions, without click handling.
  // A box can change only when modification is allowed, its permission is not forced and
  // loading is granted (the load box itself excepted).
  void Link(const TSPermissions& APermissions, const TSPermissions& AForcedPermissions, bool ACanModify);
  // The permissions of the ticked boxes, hidden and disabled ones included.
  void Apply(TSPermissions& APermissions) const;
  void cbLoadClick();

  TSPermissions ForcedPermissions() const { return FForcedPermissions; }
  bool CanModify() const { return FCanModify; }

 private:
  void UpdatePermissionBoxes();
  std::array<QCheckBox*, 7> Boxes() const;

  bool FCanModify = false;
  TSPermissions FForcedPermissions;
};
