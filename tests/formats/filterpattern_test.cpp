// Filter patterns: a filter of the datamart saved as a pattern file and loaded again, and
// patterns whose filter no longer fits the datamart, which do not load and say nothing.
#include <QTemporaryDir>

#include "dimensionalfixture.h"
#include "formats/filterpattern.h"
#include "formatstest.h"
#include "repository/value.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

struct FilterPatternFixture : DimensionalFixture {
  TSFilter Filter{&Datamart};
  QTemporaryDir Folder;

  FilterPatternFixture() {
    City->SetDataType(TSDataType::dtInteger);
    Filter.SetValue(City->GetValue());
    Filter.ExcludeItems = true;
    Filter.LevelEntity = Region;
    for (const qint32 member : {3, 7}) {
      auto* row = new TSDataRecord(true);
      row->AddInteger(member);
      Filter.ValueTable->DataTable->DataRecords().Add(row);
    }
  }
  QString Saved() {
    TSFilterPattern pattern;
    pattern.Link(Filter);
    const QString path = Folder.filePath(u"Clienti del nord.sflt"_s);
    EXPECT_TRUE(pattern.SaveToFile(path));
    return path;
  }
};

}  // namespace

TEST(FilterPatterns, ALinkedFilterIsSavedAndLoadedAgain) {
  FilterPatternFixture f;
  TSFilterPattern pattern;
  pattern.Link(f.Filter);
  EXPECT_EQ(pattern.Datamart, &f.Datamart);
  ASSERT_TRUE(pattern.Filter);
  EXPECT_NE(pattern.Filter.get(), &f.Filter);
  EXPECT_TRUE(pattern.Filter->IsEqual(&f.Filter));

  // The filter record comes first.
  TSTagFile701 writer;
  pattern.WriteToTagFile(writer);
  EXPECT_EQ(ReaderOf(writer)->GetFileTag(0), FilterPatternFilterFileTag);

  const QString path = f.Saved();
  TSFilterPattern loaded;
  loaded.Datamart = &f.Datamart;
  ASSERT_TRUE(loaded.LoadFromFile(path));
  EXPECT_EQ(loaded.FilePath, path);
  EXPECT_EQ(loaded.GetCode(), u"@CLIENTI DEL NORD"_s);
  EXPECT_EQ(loaded.PatternObjectKind(), TSPatternObjectKind::pokFilter);
  ASSERT_TRUE(loaded.Filter);
  EXPECT_EQ(loaded.Filter->GetDatamart(), &f.Datamart);
  EXPECT_EQ(loaded.Filter->GetValue(), f.City->GetValue());
  EXPECT_EQ(loaded.Filter->LevelEntity, f.Region);
  EXPECT_EQ(loaded.Filter->GetItemCount(), 2);
  EXPECT_TRUE(loaded.Filter->IsEqual(&f.Filter));

  // Clearing keeps the filter object and empties it.
  loaded.Clear();
  EXPECT_TRUE(loaded.FilePath.isEmpty());
  ASSERT_TRUE(loaded.Filter);
  EXPECT_EQ(loaded.Filter->GetItemCount(), 0);
}

TEST(FilterPatterns, AFilterThatNoLongerFitsDoesNotLoadAndSaysNothing) {
  FilterPatternFixture f;
  const QString path = f.Saved();
  // The city now has a parent: its value has other key values than the stored items.
  f.City->AcquireParentEntities().Add(f.Country);

  TSScriptedMessageUI messages;
  TSFilterPattern pattern;
  pattern.Datamart = &f.Datamart;
  TSFilter& current = pattern.AcquireFilter();
  current.SetValue(f.Measure(u"M_SUM"_s)->GetValue());
  EXPECT_FALSE(pattern.LoadFromFile(path));
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  EXPECT_EQ(messages.QueuedSignals, 0);
  // Nothing of the file is taken: the filter the pattern held stays, and so does its path.
  EXPECT_EQ(pattern.Filter.get(), &current);
  EXPECT_TRUE(pattern.FilePath.isEmpty());
}

TEST(FilterPatterns, AFilterOfAValueThatIsGoneDoesNotLoad) {
  FilterPatternFixture f;
  TSFilterPattern pattern;
  f.Filter.SetValue(f.Measure(u"M_SUM"_s)->GetValue());
  f.Filter.ValueTable->DataTable->DataRecords().Clear();
  pattern.Link(f.Filter);
  QByteArray image;
  ASSERT_TRUE(pattern.SaveToStream(image));
  f.Library.Measures.Remove(f.Measure(u"M_SUM"_s));

  TSScriptedMessageUI messages;
  TSFilterPattern loaded;
  loaded.Datamart = &f.Datamart;
  EXPECT_FALSE(loaded.LoadFromStream(image));
  EXPECT_FALSE(loaded.Filter);
  EXPECT_TRUE(messages.Dialogs.isEmpty());
  // Without a datamart no filter can be read at all.
  TSFilterPattern orphan;
  EXPECT_FALSE(orphan.LoadFromStream(image));
  EXPECT_FALSE(orphan.Filter);
}

TEST(FilterPatterns, APatternWithoutFilterRoundTrips) {
  TSFilterPattern empty;
  TSTagFile701 writer;
  empty.WriteToTagFile(writer);
  const auto reader = ReaderOf(writer);
  EXPECT_EQ(reader->GetFileTag(0), EndFileTag);
  TSFilterPattern read;
  EXPECT_TRUE(read.ReadFromTagFile(*reader));
  EXPECT_FALSE(read.Filter);
}
