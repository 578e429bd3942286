// The protection dialog: a tree of "Completa", the page's protected objects and the kinds
// of each object's family, whose checks become the objects' locked kinds on Ok.
#include "designer/pageframeprotection.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "formats/customformfile.h"
#include "gui/frame.h"
#include "gui/menus.h"
#include "gui/virtualtree.h"
#include "query/protectedobject.h"

// Shows a page's protected objects as a tree of check boxes and writes the checks back as each
// object's locked kinds. Open stores the page and lets Fill build the tree and FObjects together;
// InternalApply walks the same tree, finding each object by the index in its branch, and
// UpdateApplication then has the page refresh its protection. The dialog holds plain pointers to
// the page and its objects, so they must outlive its use. The right to protect needs a frame with
// a form file that grants it; a missing one counts as no.
bool CanProtectPage(const TSPageFrame& APageFrame) {
  const TSCustomFrame* frame = APageFrame.CustomFrame();
  return frame && frame->CustomFormFile && frame->CustomFormFile->CanProtect();
}

TfrmPageFrameProtection::TfrmPageFrameProtection(QWidget* AParent) : TfrmDesignForm(AParent) {
  setObjectName(QStringLiteral("frmPageFrameProtection"));
  setWindowTitle(QStringLiteral("Protezione"));
  vtvProtectionKinds = new TSVirtualTree(ClientArea());
  vtvProtectionKinds->setObjectName(QStringLiteral("vtvProtectionKinds"));
  vtvProtectionKinds->ShowImages = false;
  vtvProtectionKinds->setHeaderHidden(true);
  vtvProtectionKinds->setContextMenuPolicy(Qt::CustomContextMenu);
  auto* layout = new QHBoxLayout(ClientArea());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(vtvProtectionKinds);
  pbApply->setVisible(false);
  pbApply->setText({});
  resize(395, 471);
  // Over a node, the shared include/exclude menu; the request counts as handled anyway.
  connect(vtvProtectionKinds, &QWidget::customContextMenuRequested, this, [this](const QPoint& APos) {
    if (vtvProtectionKinds->IsOnNode(APos)) Menus().PopupBarMenu(vtvProtectionKinds, Menus().pmIncludeExclude);
  });
}

int TfrmPageFrameProtection::Open(TSPageFrame& APageFrame) {
  FPageFrame = &APageFrame;
  // A page that is not a TSProtectionPage still opens the dialog, with help context 0 and a tree
  // of the root alone.
  const auto* page = dynamic_cast<const TSProtectionPage*>(&APageFrame);
  setProperty("helpContext", page ? page->ProtectionHelpContext() : 0);
  Fill(page ? page->ProtectedObjects() : std::vector<TSProtectedObject*>{});
  return ShowModal();
}

void TfrmPageFrameProtection::Fill(const std::vector<TSProtectedObject*>& AObjects) {
  // Cleared along with the tree, because the branches' data are indexes into this list.
  FObjects.clear();
  vtvProtectionKinds->setUpdatesEnabled(false);
  vtvProtectionKinds->Clear();
  TSVirtualNode* root = vtvProtectionKinds->AddChild(nullptr, {QStringLiteral("Completa")});
  root->CheckType = TSCheckType::ctTriStateCheckBox;
  for (TSProtectedObject* object : AObjects)
    if (object) AddObjectBranch(root, object);
  // Runs after the branches are added, since the root's state is derived from theirs.
  vtvProtectionKinds->CheckTriState(root);
  vtvProtectionKinds->FullExpand();
  vtvProtectionKinds->setUpdatesEnabled(true);
}

void TfrmPageFrameProtection::AddObjectBranch(TSVirtualNode* ARoot, TSProtectedObject* AObject) {
  // A branch's data is its object's index in FObjects; a kind node's, its kind.
  TSVirtualNode* branch = vtvProtectionKinds->AddChild(ARoot, {AObject->ClassCaption()});
  branch->CheckType = TSCheckType::ctTriStateCheckBox;
  // The size before the push is the new object's index: the first object gets 0, the second 1.
  // Null objects never get here, so they leave no gap.
  branch->Data = static_cast<int>(FObjects.size());
  FObjects.push_back(AObject);
  for (TSProtectionKind kind : EnumValues<TSProtectionKind>()) {
    // Only kinds of the object's own family get a node.
    if (ProtectionFamilyOf(kind) != AObject->ProtectionFamily()) continue;
    TSVirtualNode* node = vtvProtectionKinds->AddChild(branch, {ProtectionKindCaption(kind)});
    node->CheckType = TSCheckType::ctCheckBox;
    node->CheckState = AObject->ProtectionKinds.Contains(kind) ? Qt::Checked : Qt::Unchecked;
    node->Data = Ord(kind);
  }
  vtvProtectionKinds->CheckTriState(branch);
}

void TfrmPageFrameProtection::InternalApply() {
  // Reset first, so that the early returns below report no change.
  FIsChangedFromBackup = false;
  // Asked again here: Open can be reached without the command's check.
  if (!FPageFrame || !CanProtectPage(*FPageFrame)) return;
  // The tree's RootNode is the parent of the visible top node, so its first child is the
  // "Completa" node made by Fill.
  const TSVirtualNode* root = vtvProtectionKinds->RootNode()->ChildCount() ? vtvProtectionKinds->RootNode()->Child(0) : nullptr;
  if (!root) return;
  for (const auto& branch : root->Children) {
    TSProtectedObject* object = FObjects[branch->Data.toInt()];
    // Starts empty and takes in the checked kinds only, so unticking a node removes its lock.
    TSProtectionKinds kinds;
    for (const auto& node : branch->Children)
      if (node->CheckState == Qt::Checked && node->Data.toInt() < 32)
        kinds.Include(static_cast<TSProtectionKind>(node->Data.toInt()));
    // Objects whose set is unchanged are skipped; one changed object out of three is enough to set
    // the flag.
    if (kinds == object->ProtectionKinds) continue;
    object->ProtectionKinds = kinds;
    FIsChangedFromBackup = true;
  }
}

void TfrmPageFrameProtection::UpdateApplication() {
  // The page is null until Open has run.
  if (FPageFrame) FPageFrame->UpdateProtection();
}
