// Layout trees: building, searching, moving, reading and writing.
#include "repository/layout.h"

#include "foundation/exceptiontext.h"
#include "foundation/tagfile.h"
#include "repository/datamart.h"
#include "repository/repositorykind.h"

namespace {
// Builds and edits a tree of nodes that own their children, finds nodes by the datamart object
// they show, and stores the tree in a tag file. A node is linked to its parent before its contents
// are read, because the datamart is found by walking up the parents to the root, and leaves need
// it to resolve their object references. Writing and reading mirror each other: WriteToTagFile
// recurses through the children, and ReadFromTagFile hands each child tag to ReadChild, which
// attaches a node and reads into it. The legacy tags are accepted on reading but not written.
constexpr int LayoutLegacyStatesFileTag = 20;
constexpr int LayoutLegacyCodeFileTag = 40;
constexpr int LayoutLegacySkippedFileTag = 491;
}  // namespace

TSLayoutItem::TSLayoutItem() { States.Include(TSObjectState::osAutomatic); }

TSLayoutItem::~TSLayoutItem() = default;

// The answer comes from the nearest ancestor that overrides this, such as the root; a branch not
// attached to one gets nullptr.
TSDatamart* TSLayoutItem::GetDatamart() const { return FParent ? FParent->GetDatamart() : nullptr; }

// Takes ownership of AChild but does not detach it from a former parent, so the node passed must
// be new or already extracted.
void TSLayoutItem::AppendChild(TSLayoutItem* AChild) {
  if (!Children) Children = std::make_unique<TSListOf<TSLayoutItem>>(true);
  AChild->FParent = this;
  Children->Add(AChild);
}

TSLayoutFolder* TSLayoutItem::AddLayoutFolder() {
  auto* folder = new TSLayoutFolder;
  AppendChild(folder);  // the children own it from here
  folder->Folder()->Owner = GetDatamart();
  return folder;
}

// Does not look for an existing leaf of the same object; CheckLocalizedObjects makes that test
// before calling.
TSLayoutObject* TSLayoutItem::AddLayoutObject(TSLocalizedObject* ALocalizedObject) {
  auto* leaf = new TSLayoutObject;
  AppendChild(leaf);
  leaf->SetLocalizedObject(ALocalizedObject);
  return leaf;
}

bool TSLayoutItem::SetParent(TSLayoutItem* ANewParent) {
  // Walking up from the new parent meets this node exactly when the parent is the node itself or
  // lies below it.
  for (const TSLayoutItem* node = ANewParent; node; node = node->FParent)
    if (node == this) return false;
  if (FParent == ANewParent) {
    // Under the same parent only the order changes: with children A, B, C, moving A calls Move(0,
    // 2) and gives B, C, A.
    if (FParent) FParent->Children->Move(FParent->Children->IndexOf(this), FParent->Children->Count() - 1);
    return true;
  }
  // Extract gives the node up without freeing it, whereas Remove would destroy it. With a null
  // ANewParent nobody owns the node afterwards, so the caller must.
  if (FParent) FParent->Children->Extract(this);
  FParent = nullptr;
  if (ANewParent) ANewParent->AppendChild(this);
  return true;
}

TSLayoutItem* TSLayoutItem::GetLayoutItem(const TSLocalizedObject* ALocalizedObject) const {
  if (!Children) return nullptr;
  for (TSLayoutItem* child : *Children) {
    // Folders match too, through their own TSFolder. A child is tested before its descendants.
    if (child->GetLocalizedObject() == ALocalizedObject) return child;
    if (TSLayoutItem* found = child->GetLayoutItem(ALocalizedObject)) return found;
  }
  return nullptr;
}

bool TSLayoutItem::RemoveChild(const TSLocalizedObject* ALocalizedObject) {
  TSLayoutItem* found = GetLayoutItem(ALocalizedObject);
  if (!found) return false;
  // Frees the node with its whole branch. FParent is set here, since the search returns only nodes
  // below this one.
  found->FParent->Children->Remove(found);
  return true;
}

// Items that are not localized objects are passed over. As each new leaf is found by the next
// search, an object listed twice gets one leaf.
void TSLayoutItem::CheckLocalizedObjects(const TSList& AList) {
  for (TSObject* item : AList) {
    auto* object = dynamic_cast<TSLocalizedObject*>(item);
    if (object && !GetLayoutItem(object)) AddLayoutObject(object);
  }
}

QString TSLayoutItem::GetCode() const {
  const TSLocalizedObject* object = GetLocalizedObject();
  return object ? object->GetCode() : QString();
}

QString TSLayoutItem::GetDescription() const {
  const TSLocalizedObject* object = GetLocalizedObject();
  return object ? object->GetDescription() : QString();
}

// On a leaf this changes the datamart object itself, not just its text in the tree.
void TSLayoutItem::SetDescription(const QString& ADescription) {
  if (TSLocalizedObject* object = GetLocalizedObject()) object->SetDescription(ADescription);
}

void TSLayoutItem::Clear() {
  if (Children) Children->Clear();
}

void TSLayoutItem::WriteToTagFile(TSTagFile& ATagFile) const {
  const TSLocalizedObject* object = GetLocalizedObject();
  if (dynamic_cast<const TSLayoutFolder*>(this) && !States.Contains(TSObjectState::osStructural) && object)
    ATagFile.AppendLocaleString(DescriptionFileTag, object->DescriptionPlayGroundString.get());
  ATagFile.AppendBoolean(LayoutAutomaticFileTag, States.Contains(TSObjectState::osAutomatic));
  ATagFile.AppendBoolean(LayoutExpandedFileTag, States.Contains(TSObjectState::osExpanded));
  if (Children) {
    const TSDatamart* datamart = GetDatamart();
    for (const TSLayoutItem* child : *Children) {
      const bool isFolder = dynamic_cast<const TSLayoutFolder*>(child) != nullptr;
      // Each child is written as the folder flag, an object reference for leaves only, then its
      // contents up to an end tag. ReadChild depends on this order.
      ATagFile.AppendBoolean(LayoutChildFileTag, isFolder);
      if (!isFolder) {
        if (datamart) datamart->WriteDatamartObjectToFile(ATagFile, child->GetLocalizedObject());
        else ATagFile.AddInteger(NullObjectRefFileTag);
      }
      child->WriteToTagFile(ATagFile);
    }
  }
  ATagFile.AppendFileTag(EndFileTag);
}

void TSLayoutItem::ReadChild(TSTagFile& ATagFile) {
  if (ATagFile.NextBoolean()) {
    // The folder is attached before it is read, so that leaves nested in it can reach the
    // datamart.
    ATagFile.NextTagFileObject(*AddLayoutFolder());
    return;
  }
  TSDatamart* datamart = GetDatamart();
  TSRepositoryObject* object = datamart ? datamart->ReadDatamartObjectFromFile(ATagFile, this) : nullptr;
  auto* localized = dynamic_cast<TSLocalizedObject*>(object);
  if (localized) ATagFile.NextTagFileObject(*AddLayoutObject(localized));
  else ATagFile.SkipObject();  // a leaf of an object that no longer exists disappears
}

bool TSLayoutItem::ReadFromTagFile(TSTagFile& ATagFile) {
  while (!ATagFile.IsEOF()) {
    int fileTag = -1;
    // An exception in one property is recorded with its tag and the loop goes on; the tag stays -1
    // if reading the tag itself failed.
    try {
      fileTag = ATagFile.NextFileTag();
      switch (fileTag) {
        case EndFileTag:
          return true;
        case LayoutLegacyStatesFileTag:
        case StatesFileTag:
          // The presence of either states tag marks the node as expanded; no value is read here.
          States.Include(TSObjectState::osExpanded);
          break;
        case LayoutLegacyCodeFileTag:
        case LayoutLegacySkippedFileTag:
          ATagFile.IncNextIndex();
          break;
        case LegacyDescriptionFileTag6:
        case DescriptionFileTag:
          if (TSLocalizedObject* object = GetLocalizedObject()) {
            TSPlayGroundString* text = object->AcquirePlayGroundString(object->DescriptionPlayGroundString);
            if (fileTag == DescriptionFileTag) text->ReadFromTagFile(ATagFile);
            else ReadLegacyLocaleString(ATagFile, *text);
            object->ReleasePlayGroundString(object->DescriptionPlayGroundString, true);
          }
          break;
        case LayoutAutomaticFileTag:
          States.Set(TSObjectState::osAutomatic, ATagFile.NextBoolean());
          break;
        case LayoutChildFileTag:
          ReadChild(ATagFile);
          break;
        case LayoutExpandedFileTag:
          States.Set(TSObjectState::osExpanded, ATagFile.NextBoolean());
          break;
        default:
          break;
      }
      ATagFile.Next();
    } catch (const TSTagFileAbort&) {
      ATagFile.AddException({}, fileTag);
    } catch (const std::exception& e) {
      ATagFile.AddException(ExceptionText(e), fileTag);
    }
  }
  // The entries ran out before an end tag; what was read until then stays in the tree.
  return false;
}

// ---- folders and roots --------------------------------------------------------------------

TSLayoutFolder::TSLayoutFolder() : FFolder(std::make_unique<TSFolder>()) {}

// Without the reset, FFolder, a member of this class, would be destroyed before Children, which
// belongs to the base.
TSLayoutFolder::~TSLayoutFolder() {
  // The children go before the folder whose datamart their texts may refer to.
  Children.reset();
}

TSLayoutRoot::TSLayoutRoot(TSDatamart* ADatamart, TSRepositoryObjectKind AListKind)
    : FDatamart(ADatamart), FListKind(AListKind) {
  FFolder->Owner = ADatamart;
  // The root is named by its kind; its caption is never stored.
  if (AListKind != TSRepositoryObjectKind::rokFolder) FFolder->SetCode(EnumName(AListKind));
}

QString TSLayoutRoot::GetDescription() const {
  // The root's own description wins; without one, a root of kind rokFolder falls back to the
  // inherited text and the others to the plural caption.
  const QString own = FFolder->GetTreeDescription();
  if (!own.isEmpty() || FListKind == TSRepositoryObjectKind::rokFolder) return own.isEmpty() ? inherited::GetDescription() : own;
  return GetRepositoryObjectKindPluralCaption(FListKind);
}
