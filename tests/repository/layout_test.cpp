// Layout trees: building, moving, searching, and the file round trip with leaves whose
// objects no longer exist.
#include <QtCore/qstringliteral.h>

#include "repository/datamart.h"
#include "repository/layout.h"
#include "repository/presentation.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Each test gets a new instance of this class, so a template deleted in one test is still there in
// the next.
class Layout : public RepositoryTest {
 protected:
  Layout() {
    datamart.SetDefaultLocalization(datamart.AcquireLocalization(1040));
    for (const char16_t* code : {u"T1", u"T2", u"T3", u"T4"}) {
      // The list takes ownership through the unique pointer and returns a plain one, which is used
      // here just to set the code.
      auto* t = datamart.Presentation->Templates.AddOwned(std::make_unique<TSTestTemplate>(datamart.Presentation.get()));
      t->SetCode(QString::fromUtf16(code));
    }
  }
  // Indexes start at 0 while codes start at 1, so T(0) is T1 and T(3) is T4. The result follows
  // the current list: deleting an item shifts the ones behind it.
  TSLocalizedObject* T(int AIndex) { return static_cast<TSLocalizedObject*>(datamart.Presentation->Templates[AIndex]); }

  TSDatamart datamart;
};

}  // namespace

TEST_F(Layout, FoldersAndLeavesMoveAndAreFoundDepthFirst) {
  TSLayoutRoot root(&datamart);
  TSLayoutFolder* folder = root.AddLayoutFolder();
  folder->SetDescription(u"Vendite"_s);
  TSLayoutFolder* inner = folder->AddLayoutFolder();
  TSLayoutObject* deep = inner->AddLayoutObject(T(0));
  TSLayoutObject* top = root.AddLayoutObject(T(1));
  EXPECT_TRUE(top->States.Contains(TSObjectState::osAutomatic));
  // The search goes from the root down through both folders to find this leaf. An object without a
  // leaf gives null.
  EXPECT_EQ(root.GetLayoutItem(T(0)), deep);
  EXPECT_EQ(root.GetLayoutItem(T(1)), top);
  EXPECT_EQ(root.GetLayoutItem(T(2)), nullptr);
  EXPECT_EQ(folder->GetDescription(), u"Vendite"_s);
  // The templates are given codes and no descriptions, so the leaf shows the code of its object.
  EXPECT_EQ(top->GetDescription(), u"T2"_s);

  // Moving a leaf keeps it alive and puts it last.
  inner->AddLayoutObject(T(2));
  ASSERT_TRUE(top->SetParent(inner));
  // With T2 moved away the root keeps just the folder. The inner folder now holds T1, T3 and T2 in
  // that order.
  EXPECT_EQ(root.ChildCount(), 1);
  EXPECT_EQ(inner->ChildCount(), 3);
  EXPECT_EQ(inner->Child(2), top);
  EXPECT_EQ(top->GetParent(), inner);

  // A node never goes below itself.
  EXPECT_FALSE(folder->SetParent(inner));
  EXPECT_FALSE(folder->SetParent(folder));
  EXPECT_EQ(folder->GetParent(), &root);

  // The root is asked to remove an object, not a node, and reaches it two folders down. A second
  // call finds nothing and returns false.
  EXPECT_TRUE(root.RemoveChild(T(0)));
  EXPECT_FALSE(root.RemoveChild(T(0)));
  EXPECT_EQ(inner->ChildCount(), 2);
  EXPECT_EQ(root.GetLayoutItem(T(1)), top);

  // Objects the tree does not show are appended at the top.
  root.CheckLocalizedObjects(datamart.Presentation->Templates);
  // T2 and T3 are still shown in the inner folder, while T1 was removed and T4 never added. The
  // root therefore has its folder followed by T1 and T4, in list order.
  EXPECT_EQ(root.ChildCount(), 3);
  EXPECT_EQ(root.Child(1)->GetLocalizedObject(), T(0));
  EXPECT_EQ(root.Child(2)->GetLocalizedObject(), T(3));
}

TEST_F(Layout, ATreeComesBackFromItsFileWithoutTheObjectsThatAreGone) {
  TSLayoutRoot root(&datamart);
  root.States.Include(TSObjectState::osStructural);
  TSLayoutFolder* folder = root.AddLayoutFolder();
  folder->Folder()->SetDescriptionText(u"Vendite"_s, 1040);
  folder->Folder()->SetDescriptionText(u"Sales"_s, 2057);
  folder->States.Include(TSObjectState::osExpanded);
  // Leaves start out automatic. Clearing the state on one of the two shows that the file carries
  // it for each leaf.
  folder->AddLayoutObject(T(0))->States.Exclude(TSObjectState::osAutomatic);
  folder->AddLayoutObject(T(1));
  root.AddLayoutObject(T(2));
  TSClipboardFile file;
  root.WriteToTagFile(file);
  // The structural root writes no description; the folder does.
  EXPECT_EQ(RecordTags(file).mid(0, 4), (QList<int>{489, 1124, 490, 608}));

  TSLayoutRoot copy(&datamart);
  ASSERT_TRUE(copy.ReadFromTagFile(*Reread(file)));
  // The comparison covers the tree as a whole, and the checks below it tell which part went wrong.
  EXPECT_TRUE(copy.IsEqual(&root));
  ASSERT_EQ(copy.ChildCount(), 2);
  auto* copiedFolder = dynamic_cast<TSLayoutFolder*>(copy.Child(0));
  ASSERT_NE(copiedFolder, nullptr);
  EXPECT_TRUE(copiedFolder->States.Contains(TSObjectState::osExpanded));
  EXPECT_EQ(copiedFolder->Folder()->GetDescription(), u"Vendite"_s);
  EXPECT_EQ(copiedFolder->Folder()->DescriptionPlayGroundString->GetString(2057), u"Sales"_s);
  ASSERT_EQ(copiedFolder->ChildCount(), 2);
  EXPECT_FALSE(copiedFolder->Child(0)->States.Contains(TSObjectState::osAutomatic));
  EXPECT_EQ(copiedFolder->Child(1)->GetLocalizedObject(), T(1));

  // A leaf whose object is gone disappears, and the rest of the tree still reads.
  datamart.Presentation->Templates.Delete(0);
  TSLayoutRoot pruned(&datamart);
  const auto reread = Reread(file);
  ASSERT_TRUE(pruned.ReadFromTagFile(*reread));
  // Reading succeeds, and the flag on the file is what tells that something was dropped. The
  // folder is left with one child, and the root still has two.
  EXPECT_TRUE(reread->Flags.Contains(TSTagFileFlag::tffInvalid));
  ASSERT_EQ(pruned.ChildCount(), 2);
  EXPECT_EQ(pruned.Child(0)->ChildCount(), 1);
  EXPECT_EQ(pruned.Child(0)->Child(0)->GetCode(), u"T2"_s);
  EXPECT_EQ(pruned.Child(1)->GetCode(), u"T3"_s);
}

TEST_F(Layout, OlderRecordsAndAnUnfinishedFile) {
  TSClipboardFile file;
  file.AppendFileTag(20);
  file.AddAnsiString(u"osExpanded"_s);
  file.AppendString(40, u"OLD"_s);
  file.AppendFileTag(61);
  file.AddInteger(1040);
  file.AddString(u"Radice"_s);
  // A tag the reader does not know is passed over together with its field, and the end tag after
  // it is still found.
  file.AppendString(5555, u"ignored"_s);
  file.AppendFileTag(9);
  TSLayoutRoot root(&datamart);
  // The number passed to Reread makes the image count as an older file.
  ASSERT_TRUE(root.ReadFromTagFile(*Reread(file, 6000000)));
  EXPECT_TRUE(root.States.Contains(TSObjectState::osExpanded));
  EXPECT_EQ(root.GetDescription(), u"Radice"_s);

  TSClipboardFile unfinished;
  unfinished.AppendBoolean(489, false);
  TSLayoutRoot other(&datamart);
  // The image has a record but no end tag, so the read reports failure.
  EXPECT_FALSE(other.ReadFromTagFile(*Reread(unfinished)));
  EXPECT_FALSE(other.States.Contains(TSObjectState::osAutomatic));
}
