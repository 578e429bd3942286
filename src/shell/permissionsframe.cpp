// The permissions frame: one box per permission, locked by the load box.
#include "shell/permissionsframe.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>


namespace {

// Caption is UTF-8 and Name is Latin-1, and the constructor decodes each accordingly. An accent as
// in "Modalità" is thus fine in a caption but not in a name.
struct TSPermissionBoxSpec {
  const char* Name;
  const char* Caption;
};

// In display order; the permission is found from the name, as the tag the box keeps.
constexpr TSPermissionBoxSpec PermissionBoxSpecs[] = {
    {"cbLoad", "&Consenti l'utilizzo ad altri utenti"},
    {"cbPrint", "&Stampa"},
    {"cbExport", "&Esportazione"},
    {"cbProtect", "&Protezione"},
    {"cbSave", "Salvata&ggio"},
    {"cbShelfMode", "&Modalità virtuale"},
    {"cbDesign", "&Impostazione"},
};

// A box without a tag would read as 0 and pass silently for the permission of that value, so every
// box needs its tag before this is called.
TSPermission PermissionOfBox(const QCheckBox* ABox) {
  return static_cast<TSPermission>(ABox->property("tag").toInt());
}

}  // namespace

TSPermissionsFrame::TSPermissionsFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("framePermissions"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Runs parallel to PermissionBoxSpecs: the box built from entry i goes to the i-th pointer, so a
  // box is added, removed or moved in both lists at once.
  QCheckBox** fields[] = {&cbLoad, &cbPrint, &cbExport, &cbProtect, &cbSave, &cbShelfMode, &cbDesign};
  for (std::size_t i = 0; i < std::size(PermissionBoxSpecs); ++i) {
    auto* box = new QCheckBox(QString::fromUtf8(PermissionBoxSpecs[i].Caption), this);
    const QString name = QString::fromLatin1(PermissionBoxSpecs[i].Name);
    box->setObjectName(name);
    // "cbPrint" loses its first two letters and becomes "pePrint". A name in the table must
    // therefore match an enumerator of TSPermission; the assertion checks this in debug builds
    // only.
    const auto permission = EnumFromName<TSPermission>(QString(QStringLiteral("pe") + name.mid(2)));
    Q_ASSERT(permission);
    box->setProperty("tag", Ord(*permission));
    layout->addWidget(box);
    *fields[i] = box;
  }
  // Connected before the loop below, so a click on the load box updates which boxes are enabled
  // before FrameChanged runs. Boxes() can be used only from here on, once the pointers are filled.
  connect(cbLoad, &QCheckBox::clicked, this, [this] { cbLoadClick(); });
  for (QCheckBox* box : Boxes())
    connect(box, &QCheckBox::clicked, this, [this] { FrameChanged(); });
}

std::array<QCheckBox*, 7> TSPermissionsFrame::Boxes() const {
  return {cbLoad, cbPrint, cbExport, cbProtect, cbSave, cbShelfMode, cbDesign};
}

void TSPermissionsFrame::Link(const TSPermissions& APermissions, const TSPermissions& AForcedPermissions,
                              bool ACanModify) {
  FForcedPermissions = AForcedPermissions;
  FCanModify = ACanModify;
  for (QCheckBox* box : Boxes()) {
    // setChecked emits toggled, not clicked, so the handlers above would stay quiet anyway; the
    // blocker also silences whoever else listens to the box.
    const QSignalBlocker blocker(box);
    const TSPermission permission = PermissionOfBox(box);
    box->setChecked(APermissions.Contains(permission) || AForcedPermissions.Contains(permission));
  }
  // Comes after the loop because it reads the new tick of cbLoad as well as the two fields stored
  // above.
  UpdatePermissionBoxes();
}

void TSPermissionsFrame::Apply(TSPermissions& APermissions) const {
  // Starts from an empty set, so whatever the caller's set held without a ticked box is dropped.
  // Forced permissions come back as granted, since Link ticked them.
  TSPermissions permissions;
  for (const QCheckBox* box : Boxes())
    if (box->isChecked()) permissions.Include(PermissionOfBox(box));
  APermissions = permissions;
}

void TSPermissionsFrame::cbLoadClick() { UpdatePermissionBoxes(); }

// Changes only what can be clicked, never the ticks. With cbLoad unticked the other six boxes are
// disabled, yet a ticked cbPrint stays ticked and is usable again once cbLoad is ticked.
void TSPermissionsFrame::UpdatePermissionBoxes() {
  for (QCheckBox* box : Boxes())
    box->setEnabled(FCanModify && !FForcedPermissions.Contains(PermissionOfBox(box)) &&
                           (cbLoad->isChecked() || box == cbLoad));
}
