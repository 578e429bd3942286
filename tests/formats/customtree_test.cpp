// Custom trees: the folder records, ownership through the root, look-up by code.
#include "formats/customtree.h"
#include "formatstest.h"

#include <utility>

using namespace ulmaro::test;

namespace {

// An item with a code of its own, as the favourites item has.
class CodedItem : public TSCustomTreeItem {
 public:
  CodedItem(TSCustomTreeFolder* AParent, const QString& ACode) : TSCustomTreeItem(AParent), Code(ACode) {}
  // This is the code that CustomTreeItemByCode matches, so tests can choose codes that differ only
  // in case.
  QString GetCode() const override { return Code; }
  QString Code;
};

// Lists the direct children in order as kind:description. A folder is followed by one more entry
// with its own children in brackets, built by recursion, so an empty folder gives "()". The
// starting folder itself is not listed, which is why its description is checked separately.
QStringList Shape(const TSCustomTreeFolder& AFolder) {
  QStringList result;
  for (const TSCustomTreeNode* node : AFolder.Children) {
    result.append(EnumName(node->Kind()) + u':' + node->GetDescription());
    if (const auto* folder = dynamic_cast<const TSCustomTreeFolder*>(node))
      result.append(u'(' + Shape(*folder).join(u',') + u')');
  }
  return result;
}

}  // namespace

TEST(CustomTree, FoldersWriteTheirChildrenInOrderAndReadBackTheSameShape) {
  TSCustomTreeRoot root;
  root.SetDescription(QStringLiteral("Preferiti"));
  auto* folder = new TSCustomTreeFolder(&root);
  folder->SetDescription(QStringLiteral("Vendite"));
  folder->SetState(TSObjectState::osExpanded, true);
  (new TSCustomTreeItem(folder))->SetDescription(QStringLiteral("Nord"));
  (new TSCustomTreeItem(folder))->SetDescription(QStringLiteral("Sud"));
  (new TSCustomTreeItem(&root))->SetDescription(QStringLiteral("Ultimo"));
  // The root's CustomTreeNodes holds the nodes of every depth but not the root: one folder and
  // three items make 4. Children holds only the direct ones, here two.
  EXPECT_EQ(root.CustomTreeNodes.Count(), 4);
  EXPECT_EQ(folder->GetRoot(), &root);
  EXPECT_FALSE(root.GetCanEdit());
  EXPECT_TRUE(folder->GetCanEdit());
  EXPECT_EQ(folder->GetImageIndex(), 40);

  TSTagFile701 w;
  root.WriteToTagFile(w);
  QList<int> tags;
  for (auto r = ReaderOf(w); !r->IsEOF(); r->Next()) tags.append(r->GetFileTag(0));
  // Each child is a 321 followed by its own record, and 9 closes a record. Reading along: the
  // root's 322, the folder with 322, Nord and Sud as 321, 322, 9 each, the folder's 323 and 9,
  // then Ultimo, and last the root's 323 and 9. Folders write 323 after their children.
  EXPECT_EQ(tags, (QList<int>{322, 321, 322, 321, 322, 9, 321, 322, 9, 323, 9, 321, 322, 9, 323, 9}));

  TSCustomTreeRoot read;
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w)));
  EXPECT_EQ(read.GetDescription(), QStringLiteral("Preferiti"));
  EXPECT_EQ(Shape(read), Shape(root));
  EXPECT_EQ(Shape(read), (QStringList{"ctokFolder:Vendite", "(ctokItem:Nord,ctokItem:Sud)", "ctokItem:Ultimo"}));
  EXPECT_EQ(read.CustomTreeNodes.Count(), 4);
  EXPECT_TRUE(read.Children[0]->States.Contains(TSObjectState::osExpanded));
  EXPECT_FALSE(read.States.Contains(TSObjectState::osExpanded));
  ExpectRoundTrip(root);
}

TEST(CustomTree, UnknownAndUnmadeKindsCreateNoNode) {
  // Without a factory, whatever another test of the program installed.
  const auto installed = std::exchange(TSCustomTreeFolder::FavoritesItemFactory, nullptr);
  TSCustomTreeItem favourite;
  favourite.SetDescription(QStringLiteral("aside"));
  TSCustomTreeRoot other;
  auto* nested = new TSCustomTreeFolder(&other);
  // The folder inside the skipped one has an item too, so the record contains several end tags.
  // Stopping at the first of them would leave the reader in the middle of the data.
  new TSCustomTreeItem(new TSCustomTreeFolder(nested));
  TSTagFile701 w;
  w.AppendFileTag(321);
  w.AddAnsiString(u"ctokShortcut");
  nested->WriteToTagFile(w);
  w.AppendEnum(321, TSCustomTreeNodeKind::ctokFavoritesItem);  // no factory installed
  favourite.WriteToTagFile(w);
  w.AppendBoolean(323, true);
  w.AppendFileTag(EndFileTag);
  TSCustomTreeRoot root;
  const auto reader = ReaderOf(w);
  ASSERT_TRUE(root.ReadFromTagFile(*reader));
  EXPECT_FALSE(reader->HasErrors());
  EXPECT_EQ(root.CustomTreeNodes.Count(), 0);
  EXPECT_EQ(root.Children.Count(), 0);
  // The expanded state was written after both skipped records, so finding it set shows that the
  // reader was back in step with the root's own tags.
  EXPECT_TRUE(root.States.Contains(TSObjectState::osExpanded));

  // With a factory, favourites items are made by it.
  TSCustomTreeFolder::FavoritesItemFactory = [](TSCustomTreeFolder* AParent) {
    return new CodedItem(AParent, QStringLiteral("Q1"));
  };
  TSCustomTreeRoot withFavourites;
  ASSERT_TRUE(withFavourites.ReadFromTagFile(*ReaderOf(w)));
  // Restored before the next assertion, because a failing ASSERT leaves the function at once and
  // would skip it.
  TSCustomTreeFolder::FavoritesItemFactory = installed;
  ASSERT_EQ(withFavourites.Children.Count(), 1);
  EXPECT_EQ(withFavourites.Children[0]->GetDescription(), QStringLiteral("aside"));
}

TEST(CustomTree, ItemsByCodeAndDeletingThroughTheRoot) {
  TSCustomTreeRoot root;
  auto* folder = new TSCustomTreeFolder(&root);
  auto* first = new CodedItem(folder, QStringLiteral("Vendite"));
  auto* second = new CodedItem(folder, QStringLiteral("VENDITE"));
  // The two codes differ only in case and both match "vendite", so the look-up ignores case and
  // returns the earlier item.
  EXPECT_EQ(root.CustomTreeItemByCode(QStringLiteral("vendite")), first);
  EXPECT_EQ(root.CustomTreeItemByCode(QStringLiteral("acquisti")), nullptr);
  EXPECT_EQ(root.CustomTreeItemByCode(QString()), nullptr);  // folders have no code to match

  // Deepest first, last child first.
  root.CustomTreeNodes.Remove(second);
  root.CustomTreeNodes.Remove(first);
  root.CustomTreeNodes.Remove(folder);
  // Nodes are removed from the root's list alone, yet the folder also disappears from Children, so
  // removal has to unlink a node from its parent too.
  EXPECT_EQ(root.Children.Count(), 0);
  EXPECT_EQ(root.CustomTreeNodes.Count(), 0);

  // A folder freed before its children leaves them without a parent, not dangling.
  auto* lone = new TSCustomTreeFolder(&root);
  auto* orphan = new TSCustomTreeItem(lone);
  root.CustomTreeNodes.Remove(lone);
  EXPECT_EQ(orphan->Parent(), nullptr);
  // Clear has to cope with the item that no longer has a parent.
  root.Clear();
  EXPECT_EQ(root.CustomTreeNodes.Count(), 0);
}
