// Papers and covers in their presentation: the default, the lookup of preferences by code.
#include "formats/paper.h"
#include "formats/paperprefs.h"
#include "repository/datamart.h"
#include "repository/presentation.h"
#include "formatstest.h"

using namespace ulmaro::test;

TEST(Papers, PapersJoinTheirPresentationAndMarkItsDefault) {
  TSDatamart datamart;
  TSPresentation& presentation = *datamart.Presentation;
  auto* letterhead = new TSPaper(&presentation);
  letterhead->SetCode("LETTERHEAD");
  auto* plain = new TSPaper(&presentation);
  plain->SetCode("PLAIN");
  ASSERT_EQ(presentation.Papers.Count(), 2);
  EXPECT_FALSE(letterhead->GetIsDefault());
  letterhead->SetIsDefault(true);
  EXPECT_EQ(presentation.GetDefaultPaper(), letterhead);
  // False on a paper that is not the default leaves the default alone.
  plain->SetIsDefault(false);
  EXPECT_EQ(presentation.GetDefaultPaper(), letterhead);
  letterhead->SetIsDefault(false);
  EXPECT_EQ(presentation.GetDefaultPaper(), nullptr);
  auto* front = new TSCover(&presentation);
  front->SetCode("FRONT");
  front->SetIsDefault(true);
  EXPECT_EQ(presentation.GetDefaultCover(), front);
  EXPECT_EQ(presentation.Covers.Count(), 1);

  // Preferences of the datamart find the paper and cover by code; a missing one is none.
  letterhead->PaperStyle.HeaderPattern.DataStream = "carta";
  TSPaperPrefs prefs(&datamart);
  prefs.Link(letterhead, nullptr);
  TSPaperPrefs read(&datamart);
  auto image = prefs.CopyToClipboardFile();
  image->BeginOfFile();
  ASSERT_TRUE(read.ReadFromTagFile(*image));
  EXPECT_EQ(read.GetPaper(), letterhead);
  EXPECT_EQ(read.OwnPaperStyle().HeaderPattern.DataStream, "carta");
  letterhead->SetCode("GONE");
  TSPaperPrefs missing(&datamart);
  image->BeginOfFile();
  ASSERT_TRUE(missing.ReadFromTagFile(*image));
  EXPECT_EQ(missing.GetPaper(), nullptr);
  EXPECT_EQ(missing.GetPaperStyle().HeaderPattern.DataStream, "carta");
  TSCoverPrefs coverPrefs(&datamart);
  coverPrefs.Link(front, nullptr);
  EXPECT_EQ(RoundTrip(coverPrefs)->GetCover(), nullptr);  // no datamart: nothing to find in
  TSCoverPrefs readCover(&datamart);
  auto coverImage = coverPrefs.CopyToClipboardFile();
  coverImage->BeginOfFile();
  ASSERT_TRUE(readCover.ReadFromTagFile(*coverImage));
  EXPECT_EQ(readCover.GetCover(), front);
}
