/*
 * Checks the object list and its variant with look-up by code: who frees the items, which indexes
 * are allowed, how lists are combined, and when a list counts as sorted. The items count how many
 * of them are alive, which makes a missing or doubled release visible as a wrong number. The
 * sorted mark ties the two list types together: changes to the order clear it, and the look-up by
 * code trusts it to choose a binary search.
 */
#include "foundation/codeobject.h"
#include "foundation/list.h"

namespace {

// A caption object that counts how many of its kind are alive.
class TItem : public TSCaptionObject {
 public:
  explicit TItem(QString ACode, QString ADescription = {}) : FCode(std::move(ACode)), FDescription(std::move(ADescription)) {
    ++Alive;
  }
  ~TItem() override { --Alive; }
  QString GetCode() const override { return FCode; }
  void SetCode(const QString& ACode) override { FCode = ACode; }
  QString GetDescription() const override { return FDescription; }
  void SetDescription(const QString& ADescription) override { FDescription = ADescription; }
  QString ClassCaption() const override { return QStringLiteral("Elemento"); }
  // Shared by all items of the program, so a test that counts must first set it to zero.
  static inline int Alive = 0;

 private:
  QString FCode;
  QString FDescription;
};

// The cast is unchecked: the list may hold nothing but TItem objects.
QStringList Codes(const TSList& AList) {
  QStringList codes;
  for (TSObject* o : AList) codes << static_cast<TItem*>(o)->GetCode();
  return codes;
}

TEST(List, OwningListFreesWhatItDeletesReplacesAndClears) {
  TItem::Alive = 0;
  {
    // The inner block destroys the list before the last count is taken.
    TSList list(true);
    for (const char* c : {"a", "b", "c", "d"}) list.AddOwned(std::make_unique<TItem>(QString::fromLatin1(c)));
    EXPECT_EQ(TItem::Alive, 4);
    list.Delete(0);
    EXPECT_EQ(TItem::Alive, 3);
    TSObject* b = list.FirstObject();
    // Extract passes ownership to the caller: four were made and one deleted, so three live on
    // although the list now holds two.
    std::unique_ptr<TSObject> extracted(list.Extract(b));
    EXPECT_EQ(TItem::Alive, 3);
    EXPECT_EQ(list.Count(), 2);
    list.SetObject(0, new TItem("x"));
    EXPECT_EQ(TItem::Alive, 3);  // "c" freed, "x" taken over
    // Remove returns the index the object had; the list was "x", "d", so the last one stood at 1.
    // Alive are then "x" and the extracted "b".
    EXPECT_EQ(list.Remove(list.LastObject()), 1);
    EXPECT_EQ(TItem::Alive, 2);
  }
  EXPECT_EQ(TItem::Alive, 0);
  // This item lives on the stack, so a borrowing list that freed it would corrupt memory; the
  // count must stay at 1.
  TItem kept("k");
  {
    TSList borrowed(false);
    borrowed.Add(&kept);
    borrowed.Clear();
  }
  EXPECT_EQ(TItem::Alive, 1);
}

TEST(List, BoundsAreChecked) {
  TSList list(false);
  TItem a("a");
  // An empty list answers nullptr here, whereas access by index throws.
  EXPECT_EQ(list.FirstObject(), nullptr);
  EXPECT_THROW(list.GetObject(0), std::out_of_range);
  list.Add(&a);
  EXPECT_THROW(list.GetObject(-1), std::out_of_range);
  EXPECT_THROW(list.Insert(2, &a), std::out_of_range);
  // The same object may stand in the list twice.
  list.Insert(1, &a);  // at the end is allowed
  EXPECT_EQ(list.Count(), 2);
}

TEST(List, EveryReorderingForgetsTheSortedByCodeState) {
  TItem a("a"), b("b");
  // Each operation gets a new list holding "a" and "b", so the indexes 0 and 1 are valid for it.
  const std::vector<std::function<void(TSList&)>> operations = {
      [&](TSList& l) { l.Add(&a); },
      [&](TSList& l) { l.Insert(0, &b); },
      [](TSList& l) { l.Exchange(0, 1); },
      [](TSList& l) { l.Move(0, 1); },
      [](TSList& l) { l.Sort(CompareObjectCodes); },
      [](TSList& l) { l.Assign(&l, TListAssignOp::laOr); },
      [](TSList& l) { l.Clear(); },
  };
  for (std::size_t i = 0; i < operations.size(); ++i) {
    TSList list(false);
    list.Add(&a);
    list.Add(&b);
    // The mark is set by hand, without sorting, so that its loss can be put down to the operation
    // alone.
    list.States().Include(TSListState::lsSortedByCode);
    // Even a change that leaves the same items in place, such as assigning the list to itself with
    // laOr, has to clear the mark.
    operations[i](list);
    EXPECT_FALSE(list.States().Contains(TSListState::lsSortedByCode)) << "operation " << i;
  }
  TSList list(false);
  list.Add(&a);
  list.States().Include(TSListState::lsSortedByCode);
  list.SetObject(0, &b);  // in place: the owner sorts again when it renames
  EXPECT_TRUE(list.States().Contains(TSListState::lsSortedByCode));
}

TEST(List, AssignOperators) {
  std::vector<std::unique_ptr<TItem>> pool;
  // The pool owns the items and the lists borrow them; item n stands at index n - 1. Sharing the
  // same objects matters because the operators are tested on lists with common members.
  for (int i = 1; i <= 6; ++i) pool.push_back(std::make_unique<TItem>(QString::number(i)));
  const auto make = [&](std::initializer_list<int> numbers) {
    auto list = std::make_unique<TSList>(false);
    for (int n : numbers) list->Add(pool[static_cast<std::size_t>(n - 1)].get());
    return list;
  };
  const auto source = make({3, 4, 6});
  // The list starts as 1 to 5 and the source is 3, 4, 6. Common to both are 3 and 4; laSrcUnique
  // keeps what the list alone had (1, 2, 5), laDestUnique what the source alone has (6), and laXor
  // joins those two results.
  const struct {
    TListAssignOp Op;
    QStringList Expected;
  } cases[] = {
      {TListAssignOp::laCopy, {"3", "4", "6"}},
      {TListAssignOp::laAnd, {"3", "4"}},
      {TListAssignOp::laOr, {"1", "2", "3", "4", "5", "6"}},
      {TListAssignOp::laXor, {"1", "2", "5", "6"}},
      {TListAssignOp::laSrcUnique, {"1", "2", "5"}},
      {TListAssignOp::laDestUnique, {"6"}},
  };
  for (const auto& c : cases) {
    auto list = make({1, 2, 3, 4, 5});
    list->Assign(source.get(), c.Op);
    EXPECT_EQ(Codes(*list), c.Expected) << EnumName(c.Op).toStdString();
  }
  // With a second list: a copy of the first, then the operator with the second.
  auto list = make({5});
  // The former content 5 is replaced by 1, 2, 3, of which the second list shares 2 and 3.
  list->Assign(make({1, 2, 3}).get(), TListAssignOp::laAnd, make({2, 3, 4}).get());
  EXPECT_EQ(Codes(*list), (QStringList{"2", "3"}));
}

TEST(List, IncludesIntersectsAndIsEqual) {
  TItem a("a"), b("b"), c("c");
  TSList ab(false), ba(false), empty(false), c1(false);
  ab.Add(&a), ab.Add(&b), ba.Add(&b), ba.Add(&a), c1.Add(&c);
  EXPECT_FALSE(ab.Includes(nullptr, true));
  // The second argument decides whether an empty list counts as included.
  EXPECT_TRUE(ab.Includes(&empty, true));
  EXPECT_FALSE(ab.Includes(&empty, false));
  EXPECT_TRUE(ab.Includes(&ba, false));
  EXPECT_FALSE(ab.Includes(&c1, false));
  EXPECT_FALSE(ab.Intersects(nullptr));
  EXPECT_FALSE(ab.Intersects(&c1));
  EXPECT_TRUE(ba.Intersects(&ab));
  // The second argument asks for the same order as well as the same members.
  EXPECT_TRUE(ab.IsEqual(&ba, false));
  EXPECT_FALSE(ab.IsEqual(&ba, true));
  EXPECT_FALSE(ab.IsEqual(&c1, false));
  // The result tells whether the object was added; a duplicate or nullptr is refused quietly.
  EXPECT_TRUE(ab.AddNotNilAndUnique(&c));
  EXPECT_FALSE(ab.AddNotNilAndUnique(&c));
  EXPECT_FALSE(ab.AddNotNilAndUnique(nullptr));
  EXPECT_EQ(ab.Count(), 3);
}

TEST(List, AcquireAndRelease) {
  std::unique_ptr<TSList> list;
  TSList* made = AcquireList(list, false);
  EXPECT_FALSE(made->OwnsObjects());
  // Once the list exists, the ownership argument has no effect: the same list comes back even
  // though true is now asked for.
  EXPECT_EQ(AcquireList(list, true), made);
  ReleaseList(list);
  EXPECT_EQ(list, nullptr);
}

TEST(CaptionObject, CaptionFallsBackToCodeThenClassCaption) {
  TItem item("", "");
  EXPECT_EQ(item.GetCaption(), u"Elemento");
  item.SetCode("C1");
  EXPECT_EQ(item.GetCaption(), u"C1");
  item.SetDescription("Clienti");
  EXPECT_EQ(item.GetCaption(), u"Clienti");
  EXPECT_EQ(item.GetImageIndex(), -1);
}

// Each test gets its own fixture and thus a new list, which owns the items put into it.
class CodeObjectListTest : public testing::Test {
 protected:
  void Fill(std::initializer_list<const char*> codes) {
    for (const char* c : codes) List.AddOwned(std::make_unique<TItem>(QString::fromUtf8(c)));
  }
  TSCodeObjectList List{true};
};

// A free code is returned as it is; a taken one gets a number, beginning with 2 for "X". An empty
// code starts from "OBJ_", and since "OBJ_" and "OBJ_1" are both taken later, "OBJ_2" follows. The
// last argument decides whether "x" and "X" are different codes.
TEST_F(CodeObjectListTest, UniqueCodes) {
  EXPECT_EQ(List.GetUniqueCode(""), u"OBJ_");
  EXPECT_EQ(List.GetUniqueCode("", true, true), u"OBJ_1");
  EXPECT_EQ(List.GetUniqueCode("X", false, true), u"X");
  Fill({"X", "OBJ_", "OBJ_1"});
  EXPECT_EQ(List.GetUniqueCode("X", false, true), u"X2");
  EXPECT_EQ(List.GetUniqueCode("", true), u"OBJ_2");
  EXPECT_EQ(List.GetUniqueCode("x", false, false, true), u"x");
  EXPECT_EQ(List.GetUniqueCode("x", false, false, false), u"x2");
}

// The second argument asks for an exact match, the third allows a further try that ignores case.
// FindObjectByCode does neither: it wants the exact code.
TEST_F(CodeObjectListTest, LookUpFallsBackToIgnoringCase) {
  Fill({"ABC", "b"});
  EXPECT_EQ(List.ObjectByCode("abc", true, true, false)->GetCode(), u"ABC");
  EXPECT_EQ(List.ObjectByCode("abc", true, false, false), nullptr);
  EXPECT_EQ(List.ObjectByCode("abc", false, false, false)->GetCode(), u"ABC");
  EXPECT_EQ(FindObjectByCode(&List, "abc"), nullptr);
  EXPECT_EQ(FindObjectByCode(&List, "b"), List.LastObject());
}

TEST_F(CodeObjectListTest, SortedLookUpIsBinaryOnlyWhileTheListIsMarkedSorted) {
  Fill({"f", "B", "d", "a", "E", "c"});
  // Found through a sort that the look-up does by itself.
  ASSERT_NE(List.ObjectByCode("d"), nullptr);
  EXPECT_TRUE(List.States().Contains(TSListState::lsSortedByCode));
  // Codes are ordered by character value, so capitals come before small letters.
  EXPECT_EQ(Codes(List), (QStringList{"B", "E", "a", "c", "d", "f"}));
  // Appending unmarks it: a code that sorts first but stands last is still found.
  List.AddOwned(std::make_unique<TItem>("A"));
  EXPECT_FALSE(List.States().Contains(TSListState::lsSortedByCode));
  EXPECT_NE(List.ObjectByCode("A", true, false, false), nullptr);
  // A stale mark would hide an item that a rename moved out of order.
  List.SortByCode(false);
  static_cast<TItem*>(List.GetObject(0))->SetCode("z");
  // The renamed item still stands first while its code belongs last; a binary search for "z" moves
  // right and misses it.
  EXPECT_EQ(List.ObjectByCode("z", true, false, false), nullptr);
  // With true the list is sorted again although it is still marked as sorted.
  List.SortByCode(true);
  EXPECT_NE(List.ObjectByCode("z", true, false, false), nullptr);
}

// Without a description the caption is the code. The underscore has the value 0x5F, between "Z"
// (0x5A) and "a" (0x61), so folding to small letters would put it first instead of last.
TEST_F(CodeObjectListTest, CaptionsCompareIgnoringAsciiCaseOnly) {
  Fill({"b", "A", "_", "a"});
  List.Sort(CompareObjectCaptions);
  // '_' sorts after the letters folded to upper case; equal captions keep their order.
  EXPECT_EQ(Codes(List), (QStringList{"A", "a", "b", "_"}));
  EXPECT_EQ(CompareObjectCaptions(List.FirstObject(), List.FirstObject()), 0);
}

}  // namespace
