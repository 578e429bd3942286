// The marks buffer over a small level sheet: the saved tree's shapes, restoring after the
// data changed, the tag-file form byte for byte, and damaged buffers read inside a
// document that still reads the rest of itself.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "foundation/tagfile.h"
#include "levelfixture.h"
#include "query/marksbuffer.h"
#include "repository/tagfilerecords.h"
#include "repositoryfixture.h"

namespace ulmaro::test {
namespace {

// Masters 1, 2, 3; details a, b under 1, c, d under 2, e under 3.
std::vector<TSLevelRow> ThreeMasters() {
  // Each row is master key, detail key and value. The tests mark by record index: masters 1, 2, 3
  // are records 0, 1, 2 of the first block, and details a to e are records 0 to 4 of the second.
  return {{1, QStringLiteral("a"), 1}, {1, QStringLiteral("b"), 2}, {2, QStringLiteral("c"), 3},
          {2, QStringLiteral("d"), 4}, {3, QStringLiteral("e"), 5}};
}

// Marks the master of a record and, under it, detail records (indexes into the blocks).
void MarkRows(TSLevelSheet& ASheet, const std::vector<int>& AMasters, const std::vector<int>& ADetails) {
  // The two lists are independent: marking a detail does not mark its master here, so a test has
  // to name both.
  for (int r : AMasters) ASheet.Level(1)->LevelTrack->MarkBits.SetBit(r, true);
  for (int r : ADetails) ASheet.Level(2)->LevelTrack->MarkBits.SetBit(r, true);
  // The bits are set straight on the tracks, so the sheet's own flag has to be set by hand.
  ASheet.Sheet.IsMarked = true;
}

// Lists the keys of the marked records in record order, so the expected lists in the tests have to
// follow that order too.
QStringList MarkedKeys(TSLevelSheet& ASheet, int ALevel) {
  TSLevelTrack& track = *ASheet.Level(ALevel)->LevelTrack;
  TSDataBlock* block = ASheet.Stack->DataBlock(ALevel);
  QStringList keys;
  for (int r = 0; r < block->RecordCount; ++r) {
    if (!track.MarkBits.GetBit(r)) continue;
    const quint8* key = block->GetKeyAddress(block->GetRecordAddress(r));
    // Keys of level 1 are 4-byte integers, copied out because their address need not be aligned.
    // Keys of level 2 start with a length byte: "d" is stored as 1 and then the letter.
    if (ALevel == 1) {
      qint32 v;
      std::memcpy(&v, key, 4);
      keys << QString::number(v);
    } else {
      keys << QString::fromLatin1(reinterpret_cast<const char*>(key) + 1, key[0]);
    }
  }
  return keys;
}

// SaveMarks does nothing on a buffer that is not modified, so the state is set first.
void Save(TSMarksBuffer& ABuffer) {
  ABuffer.SetState(TSObjectState::osModified, true);
  ABuffer.SaveMarks();
}

QByteArray Image(const TSTagFileObject& AObject) { return AObject.CopyToClipboardFile()->Image(); }

TEST(MarksBuffer, UnmarkedSheetSavesNothingAndRestoresNothing) {
  TSLevelSheet s(ThreeMasters());
  ASSERT_TRUE(s.Loaded);
  s.Refresh();
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  // The save counts as done even when there was nothing to keep: the modified state goes, and no
  // root is made.
  EXPECT_FALSE(buffer.States.Contains(TSObjectState::osModified));
  EXPECT_EQ(buffer.RootMark(), nullptr);
  EXPECT_FALSE(buffer.RestoreMarks());
  EXPECT_TRUE(MarkedKeys(s, 1).isEmpty());
}

TEST(MarksBuffer, SavesOnlyWhenModified) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  MarkRows(s, {0}, {});
  TSMarksBuffer buffer(&s.Sheet);
  // The sheet has a mark, but the buffer is not in the modified state, so this first call must
  // leave it without a tree.
  buffer.SaveMarks();
  EXPECT_EQ(buffer.RootMark(), nullptr);
  Save(buffer);
  ASSERT_NE(buffer.RootMark(), nullptr);
  EXPECT_EQ(buffer.RootMark()->BufferCount(), 1);
}

TEST(MarksBuffer, TwoMarkedRowsTheSecondWithOneMarkedChild) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  s.Level(2)->LevelTrack->PackRowMarkBits.SetBit(1, false);
  MarkRows(s, {0, 1}, {3});
  // This bit belongs to master record 1. It comes back below as IsPackRowMarked of Child(1), the
  // node for the details of that master, while Child(0) stays unmarked.
  s.Level(1)->LevelTrack->PackRowMarkBits.SetBit(1, true);
  const int currentMaster = s.Level(1)->LevelTrack->CurrentRowIndex();
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  const TSMark* root = buffer.RootMark();
  ASSERT_NE(root, nullptr);
  // One key type for each level, from the top: integer masters, then text details.
  EXPECT_EQ(buffer.DataTypes(), (std::vector<TSDataType>{TSDataType::dtInteger, TSDataType::dtVarChar}));
  // A node holds the marked keys of one pack, and one child for each of those keys in the same
  // order. The root holds 1 and 2. Child 0 belongs to master 1 and is empty, as neither a nor b is
  // marked, and child 1 belongs to master 2 and holds d. An empty child is still there, which
  // keeps the positions matched.
  ASSERT_EQ(root->BufferCount(), 2);
  EXPECT_EQ(root->GetInteger(0), 1);
  EXPECT_EQ(root->GetInteger(1), 2);
  ASSERT_EQ(root->Children().Count(), 2);
  EXPECT_EQ(root->Child(0)->BufferCount(), 0);
  EXPECT_FALSE(root->Child(0)->IsPackRowMarked);
  ASSERT_EQ(root->Child(1)->BufferCount(), 1);
  EXPECT_EQ(root->Child(1)->GetShortString(0), QByteArray("d"));
  EXPECT_TRUE(root->Child(1)->IsPackRowMarked);
  EXPECT_EQ(root->Child(1)->Children().Count(), 0);
  // Saving walks the records but leaves the levels where they stood.
  EXPECT_EQ(s.Level(1)->LevelTrack->CurrentRowIndex(), currentMaster);
  EXPECT_EQ(s.KeyText(1), QStringLiteral("1"));
}

TEST(MarksBuffer, RestoresWhatIsLeftAfterAMarkedItemIsGone) {
  TSLevelSheet before(ThreeMasters());
  before.Refresh();
  MarkRows(before, {0, 1, 2}, {0, 3, 4});
  // This flag is the level's own, apart from the bits kept for each master record, and it has to
  // survive the change of sheet as well.
  before.Level(1)->LevelTrack->IsPackRowMarked = true;
  TSMarksBuffer buffer(&before.Sheet);
  Save(buffer);
  // Run again: master 1 and detail d are gone, a new master 5 came.
  TSLevelSheet after({{2, QStringLiteral("c"), 3}, {3, QStringLiteral("e"), 5}, {5, QStringLiteral("f"), 6}});
  after.Refresh();
  // The tree holds keys and not record numbers, so it can be taken to another sheet. Master 2 was
  // record 1 before and is the first one now.
  buffer.Sheet = &after.Sheet;
  EXPECT_TRUE(buffer.RestoreMarks());
  // Of the saved masters 1, 2 and 3, the first is gone and takes its detail a with it. Master 2
  // stays marked although its only marked detail, d, is gone, and c under it is not marked in its
  // place. Master 3 keeps e, and the new master 5 gets nothing.
  EXPECT_EQ(MarkedKeys(after, 1), (QStringList{"2", "3"}));
  EXPECT_EQ(MarkedKeys(after, 2), (QStringList{"e"}));
  EXPECT_TRUE(after.Level(1)->LevelTrack->IsPackRowMarked);
  EXPECT_EQ(after.KeyText(1), QStringLiteral("2"));
}

TEST(MarksBuffer, NothingLeftToMarkRestoresFalse) {
  TSLevelSheet before(ThreeMasters());
  before.Refresh();
  MarkRows(before, {0}, {});
  TSMarksBuffer buffer(&before.Sheet);
  Save(buffer);
  TSLevelSheet after({{7, QStringLiteral("c"), 3}});
  after.Refresh();
  buffer.Sheet = &after.Sheet;
  // The buffer does have a tree, with key 1, but the sheet holds only master 7: the result tells
  // whether something was marked, not whether there was something to restore.
  EXPECT_FALSE(buffer.RestoreMarks());
  EXPECT_TRUE(MarkedKeys(after, 1).isEmpty());
}

TEST(MarksBuffer, NullKeysAreSavedAndRestored) {
  TSLevelSheet s({{1, QStringLiteral("a"), 1}, {NullKey, QString(), 2}});
  s.Refresh();
  TSDataBlock* masters = s.Stack->DataBlock(1);
  ASSERT_EQ(masters->RecordCount, 2);
  // The null key may stand at either end of the block. With two records, if it is not the first it
  // is the second.
  const int nullRecord = masters->IsNullKey(masters->GetRecordAddress(0)) ? 0 : 1;
  MarkRows(s, {nullRecord}, {});
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  // A null key takes a place in the node like another key, and is told apart only by IsNull.
  ASSERT_EQ(buffer.RootMark()->BufferCount(), 1);
  EXPECT_TRUE(buffer.RootMark()->IsNull(0));
  // Cleared first, so that the bit found afterwards can only come from the buffer.
  s.Level(1)->LevelTrack->MarkBits.SetBits(false);
  EXPECT_TRUE(buffer.RestoreMarks());
  EXPECT_TRUE(s.Level(1)->LevelTrack->MarkBits.GetBit(nullRecord));
}

TEST(MarksBuffer, KeysOfAnotherTypeAreNotSought) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  MarkRows(s, {0}, {0});
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  // The same tree read for levels whose keys are texts at the top.
  TSClipboardFile image;
  // The image is written by hand: the key types of the two levels under 611, then under 614 one
  // node with its flag, a child count of 0 and the text key "1".
  image.AppendFileTag(611);
  image.AddEnum(TSDataType::dtVarChar);
  image.AddEnum(TSDataType::dtVarChar);
  image.AppendFileTag(614);
  image.Append();
  image.AddBoolean(false);
  image.AddInteger(0);
  image.AddShortString(u"1");
  image.AppendFileTag(EndFileTag);
  TSMarksBuffer other(&s.Sheet);
  ASSERT_TRUE(other.PasteFromClipboardFile(image));
  s.Level(1)->LevelTrack->MarkBits.SetBits(false);
  // The text "1" reads like master 1, but the sheet's top level has integer keys. A difference of
  // type has to stop the search, or the bytes of a text would be compared as a number.
  EXPECT_FALSE(other.RestoreMarks());
  EXPECT_TRUE(MarkedKeys(s, 1).isEmpty());
}

TEST(MarksBuffer, TagFileRoundTripIsByteForByteAndRestores) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  MarkRows(s, {0, 1}, {1, 3});
  // Two different flags are set here, one for master record 0 and one for the level itself. Each
  // must come back in its own place.
  s.Level(1)->LevelTrack->PackRowMarkBits.SetBit(0, true);
  s.Level(1)->LevelTrack->IsPackRowMarked = true;
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  const QByteArray image = Image(buffer);
  TSMarksBuffer read(&s.Sheet);
  std::unique_ptr<TSClipboardFile> file = buffer.CopyToClipboardFile();
  ASSERT_TRUE(read.PasteFromClipboardFile(*file));
  EXPECT_FALSE(read.States.Contains(TSObjectState::osInvalid));
  EXPECT_EQ(Image(read), image);
  EXPECT_TRUE(read.IsPackRowMarked);
  // The sheet still carries the marks that were saved. All are cleared, so that the checks below
  // see only what the read buffer restores.
  for (int level : {1, 2}) {
    s.Level(level)->LevelTrack->MarkBits.SetBits(false);
    s.Level(level)->LevelTrack->PackRowMarkBits.SetBits(false);
  }
  s.Level(1)->LevelTrack->IsPackRowMarked = false;
  EXPECT_TRUE(read.RestoreMarks());
  EXPECT_EQ(MarkedKeys(s, 1), (QStringList{"1", "2"}));
  EXPECT_EQ(MarkedKeys(s, 2), (QStringList{"b", "d"}));
  EXPECT_TRUE(s.Level(1)->LevelTrack->PackRowMarkBits.GetBit(0));
  EXPECT_TRUE(s.Level(1)->LevelTrack->IsPackRowMarked);
}

// A document kept record by record (a template's stored query) holds a marked sheet: the
// kept records end with the buffer, the record after it stays the document's, and written
// back they are the buffer's bytes as they were.
TEST(MarksBuffer, RecordsKeptAsReadEndWithTheBuffer) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  MarkRows(s, {0, 1}, {1, 3});
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  // The order counts: Clear empties the buffer for good, so the marked case has to come first.
  for (const bool withTypes : {true, false}) {
    SCOPED_TRACE(withTypes ? "marked" : "empty");
    if (!withTypes) buffer.Clear();
    TSClipboardFile document;
    document.AppendTagFileObject(850, &buffer);
    document.AppendInteger(845, 7);
    document.AppendFileTag(EndFileTag);
    const auto read = Reread(document);
    // Reading starts on the buffer's first record. ReadFromTagFile stops on the buffer's last one,
    // so a single Next must land on 845: one record too many would swallow the document's integer,
    // one too few would leave the buffer's end to be read as the document's.
    ASSERT_EQ(read->GetFileTag(0), 850);
    TSTagFileRecords records;
    ASSERT_TRUE(records.ReadFromTagFile(*read));
    read->Next();
    ASSERT_FALSE(read->IsEOF());
    EXPECT_EQ(read->GetFileTag(0), 845);
    TSClipboardFile copy;
    // The kept records are given the tag 850 again on writing, and the rest of the document is
    // added by hand, so the whole images can be compared.
    records.WriteToTagFile(copy, 850);
    copy.AppendInteger(845, 7);
    copy.AppendFileTag(EndFileTag);
    EXPECT_EQ(copy.Image(), document.Image());
  }
}

// Every key type through the tag-file form: written, read, written again alike.
TEST(MarksBuffer, EveryKeyTypeRoundTrips) {
  struct TSCase {
    TSDataType Type;
    std::function<void(TSDataRecord&)> Add;
  };
  // Several values sit at an edge: the lowest small integer, an integer one above the lowest of 32
  // bits, a day with a fraction (.25 is six in the morning), a letter outside ASCII, and
  // characters that need wide text.
  const std::vector<TSCase> cases = {
      {TSDataType::dtBoolean, [](TSDataRecord& r) { r.AddBoolean(true); }},
      {TSDataType::dtDate, [](TSDataRecord& r) { r.AddDate(45000); }},
      {TSDataType::dtDateTime, [](TSDataRecord& r) { r.AddDateTime(45000.25); }},
      {TSDataType::dtDouble, [](TSDataRecord& r) { r.AddDouble(-1.5); }},
      {TSDataType::dtInteger, [](TSDataRecord& r) { r.AddInteger(-2147483647); }},
      {TSDataType::dtSmallint, [](TSDataRecord& r) { r.AddSmallInt(-32768); }},
      {TSDataType::dtLongVarChar, [](TSDataRecord& r) { r.AddAnsiString("caff\xe8", TSDataType::dtLongVarChar); }},
      {TSDataType::dtWideVarChar, [](TSDataRecord& r) { r.AddString(u"\u00e8\u4e2d", TSDataType::dtWideVarChar); }},
      {TSDataType::dtVarChar, [](TSDataRecord& r) { r.AddAnsiString("O'Brien", TSDataType::dtVarChar); }},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Type).toStdString());
    TSDataRecord value;
    c.Add(value);
    // This buffer has no sheet to take its key types from, so it gets them by reading an image
    // that holds just the type record.
    TSMarksBuffer first;
    TSClipboardFile typed;
    typed.AppendFileTag(611);
    typed.AddEnum(c.Type);
    typed.AppendFileTag(EndFileTag);
    ASSERT_TRUE(first.PasteFromClipboardFile(typed));
    first.Marks.Add(new TSMark);
    first.RootMark()->IsPackRowMarked = true;
    first.RootMark()->AddData(value.Buffer(0), c.Type);
    // A null pointer adds a null key, so each type is also tried with a null next to a value, and
    // both have to be counted after reading.
    first.RootMark()->AddData(nullptr, c.Type);
    const QByteArray written = Image(first);
    TSMarksBuffer second;
    std::unique_ptr<TSClipboardFile> file = first.CopyToClipboardFile();
    ASSERT_TRUE(second.PasteFromClipboardFile(*file));
    ASSERT_NE(second.RootMark(), nullptr);
    ASSERT_EQ(second.RootMark()->BufferCount(), 2);
    EXPECT_EQ(CompareDataValues(second.RootMark()->Buffer(0), value.Buffer(0), c.Type), 0);
    EXPECT_TRUE(second.RootMark()->IsNull(1));
    EXPECT_EQ(Image(second), written);
  }
}

// A document part holding a marks buffer and a text after it: damage in the buffer
// must not cost the text.
class TSMarksHolder : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSMarksHolder, TSTagFileObject)

 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  TSMarksBuffer Marks;
  QString After;

 protected:
  // Returns true for the two tags it reads itself and leaves the others to the base class. The
  // buffer reads its own records up to its end, and only then can tag 852 reach this method.
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    if (AFileTag == 850) return ATagFile.NextTagFileObject(Marks), true;
    if (AFileTag == 852) return After = ATagFile.NextString(), true;
    return inherited::ReadTag(ATagFile, AFileTag);
  }
};

// The holder's image around a buffer image given record by record.
std::unique_ptr<TSClipboardFile> HolderImage(const std::function<void(TSTagFile&)>& AMarks) {
  // Two end tags are written: the first closes the buffer, the second the holder. The text between
  // them is what has to survive the damage.
  auto file = std::make_unique<TSClipboardFile>();
  file->AppendFileTag(850);
  AMarks(*file);
  file->AppendFileTag(EndFileTag);
  file->AppendString(852, u"kept");
  file->AppendFileTag(EndFileTag);
  return file;
}

// One integer type for each level, so the count is also the depth that the tree may have.
void MarkTypes(TSTagFile& AFile, int ACount) {
  AFile.AppendFileTag(611);
  for (int i = 0; i < ACount; ++i) AFile.AddEnum(TSDataType::dtInteger);
}

// Writes one node: its flag, its number of children, then its keys. The children follow as nodes
// of their own. The count is written as given and not checked against the keys, which lets a case
// state a wrong one.
void MarkNode(TSTagFile& AFile, int AChildren, const std::vector<int>& AKeys) {
  AFile.Append();
  AFile.AddBoolean(false);
  AFile.AddInteger(AChildren);
  for (int key : AKeys) AFile.AddInteger(key);
}

TEST(MarksBuffer, DamagedBuffersAreClearedAndTheDocumentReadsOn) {
  struct TSCase {
    const char* Name;
    std::function<void(TSTagFile&)> Marks;
  };
  const std::vector<TSCase> cases = {
      {"huge child count",
       [](TSTagFile& f) {
         // The root has one key but claims two billion children, and a single one follows.
         // Reserving room by the count would exhaust the memory before the lack of records was
         // noticed.
         MarkTypes(f, 2);
         f.AppendFileTag(614);
         MarkNode(f, 2000000000, {1});
         MarkNode(f, 0, {});
         f.AppendBoolean(612, true);
       }},
      {"negative child count",
       [](TSTagFile& f) {
         MarkTypes(f, 2);
         f.AppendFileTag(614);
         MarkNode(f, -1, {1});
         f.AppendBoolean(612, true);
       }},
      {"children below the deepest type",
       [](TSTagFile& f) {
         // One type means one level, so the root's child has no type by which its key could be
         // read.
         MarkTypes(f, 1);
         f.AppendFileTag(614);
         MarkNode(f, 1, {1});
         MarkNode(f, 0, {2});
         f.AppendBoolean(612, true);
       }},
      {"fewer child records than counted",
       [](TSTagFile& f) {
         // Three keys and three children are announced, but after one child comes the buffer's end
         // tag.
         MarkTypes(f, 2);
         f.AppendFileTag(614);
         MarkNode(f, 3, {1, 2, 3});
         MarkNode(f, 0, {4});
       }},
      {"unknown type",
       [](TSTagFile& f) {
         f.AppendFileTag(611);
         f.AddAnsiString(u"dtNoSuchType");
         f.AppendFileTag(614);
         MarkNode(f, 0, {1});
       }},
      {"a date beyond every calendar",
       [](TSTagFile& f) {
         // The type is a valid one. It is the value, 1e300 days, that no date can hold.
         f.AppendFileTag(611);
         f.AddEnum(TSDataType::dtDate);
         f.AppendFileTag(614);
         f.Append();
         f.AddBoolean(false);
         f.AddInteger(0);
         f.AddDateTime(1e300);
       }},
      {"small integer out of range",
       [](TSTagFile& f) {
         // A small integer ends at 32767, so 70000 has to be refused and not cut down to 16 bits.
         f.AppendFileTag(611);
         f.AddEnum(TSDataType::dtSmallint);
         f.AppendFileTag(614);
         MarkNode(f, 0, {70000});
       }},
      {"tree without types",
       [](TSTagFile& f) {
         // Without the type record nothing tells how to read the key.
         f.AppendFileTag(614);
         MarkNode(f, 0, {1});
       }},
  };
  for (const TSCase& c : cases) {
    SCOPED_TRACE(c.Name);
    std::unique_ptr<TSClipboardFile> file = HolderImage(c.Marks);
    TSMarksHolder holder;
    // The file was just written, so it is taken back to its first record before reading.
    file->BeginOfFile();
    // Damage inside the buffer does not make the document's reading fail. It shows only in the
    // buffer's own invalid state and in the file's list of errors.
    EXPECT_TRUE(holder.ReadFromTagFile(*file));
    EXPECT_EQ(holder.After, QStringLiteral("kept"));
    EXPECT_TRUE(holder.Marks.States.Contains(TSObjectState::osInvalid));
    EXPECT_EQ(holder.Marks.RootMark(), nullptr);
    // Types that were read correctly before the damage are dropped too: the buffer is left empty,
    // not half filled.
    EXPECT_TRUE(holder.Marks.DataTypes().empty());
    EXPECT_FALSE(holder.Marks.IsPackRowMarked);
    // One failure recorded, for the one message of the document's reading.
    EXPECT_EQ(file->ErrorFileTags, QStringList{QStringLiteral("614")});
  }
}

TEST(MarksBuffer, TruncatedImagesNeverReadPastTheirEnd) {
  TSLevelSheet s(ThreeMasters());
  s.Refresh();
  // Everything is marked, so the image holds a root with three keys and a child with details for
  // each of them, and the cuts fall within nodes of both levels.
  MarkRows(s, {0, 1, 2}, {0, 1, 2, 3, 4});
  TSMarksBuffer buffer(&s.Sheet);
  Save(buffer);
  std::unique_ptr<TSTagFile> whole = TSTagFile::CreateTagFile({});
  whole->AppendFileTag(850);
  buffer.WriteToTagFile(*whole);
  whole->AppendString(852, u"kept");
  whole->AppendFileTag(EndFileTag);
  QByteArray image;
  ASSERT_TRUE(whole->SaveToStream(image, false));
  // Every cut of the image is read: the sanitizers catch a read past its end, and a tree
  // is only kept by a buffer that read whole.
  for (qsizetype cut = 1; cut < image.size(); ++cut) {
    TSMarksHolder holder;
    std::unique_ptr<TSTagFile> file = TSTagFile::CreateTagFileFromStream(image.left(cut), false);
    if (!file) continue;
    // Reading a cut image may end in an exception, which is an accepted result. What counts is the
    // state in which the holder is left.
    try {
      holder.ReadFromTagFile(*file);
    } catch (const TSTagFileAbort&) {
    } catch (const std::exception&) {
    }
    // A tree may rightly be there when the cut falls after the buffer, for example inside the text
    // that follows. Then the buffer must not be marked invalid.
    if (holder.Marks.RootMark()) {
      EXPECT_FALSE(holder.Marks.States.Contains(TSObjectState::osInvalid));
    }
  }
}

}  // namespace
}  // namespace ulmaro::test
