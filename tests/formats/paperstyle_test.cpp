// Paper and cover styles and preferences: records, names taken from their paper, linking.
#include "formats/paper.h"
#include "formats/paperprefs.h"
#include "formatstest.h"

using namespace ulmaro::test;

namespace {

// The image is stepped record by record, so the tags of nested objects and the closing tags appear
// in the list beside the object's own.
QList<int> TagsOf(const TSTagFileObject& AObject) {
  QList<int> tags;
  auto image = AObject.CopyToClipboardFile();
  image->BeginOfFile();
  while (!image->IsEOF()) {
    tags << image->NextFileTag();
    image->Next();
  }
  return tags;
}

// Each pattern gets a different text, so a reader that swapped two of them would fail the
// comparisons.
void FillCover(TSCoverStyle& AStyle) {
  AStyle.SetCode("BLUE");
  AStyle.SetDescription("Blu");
  AStyle.HeaderPattern.DataStream = "header";
  AStyle.FooterPattern.DataStream = "footer";
  AStyle.BodyPattern.DataStream = "body";
}

}  // namespace

TEST(PaperStyles, StylesRoundTripWithTheirPatternsInTheirRecordOrder) {
  TSCoverStyle cover;
  FillCover(cover);
  // Three patterns, each written as its own tag, a 660 and a closing 9; the last 9 closes the
  // style itself. A change in the writing order shows up here even if reading still works.
  EXPECT_EQ(TagsOf(cover), (QList<int>{294, 660, 9, 663, 660, 9, 664, 660, 9, 9}));
  const auto read = RoundTrip(cover);
  EXPECT_TRUE(read->IsEqual(&cover));
  EXPECT_EQ(read->BodyPattern.DataStream, "body");
  EXPECT_EQ(read->HeaderPattern.DataStream, "header");
  EXPECT_EQ(read->FooterPattern.DataStream, "footer");
  // Clearing has to reach the patterns inside the style, while the kind checked below stays the
  // same.
  read->Clear();
  EXPECT_TRUE(read->BodyPattern.DataStream.isEmpty());
  EXPECT_TRUE(read->FooterPattern.DataStream.isEmpty());
  EXPECT_EQ(read->PatternObjectKind(), TSPatternObjectKind::pokCoverStyle);
  EXPECT_EQ(TSPaperStyle().PatternObjectKind(), TSPatternObjectKind::pokPaperStyle);
}

TEST(PaperStyles, AStyleOwnedByAPaperAnswersThePapersCodeAndDescription) {
  TSPaper paper;
  paper.SetCode("LETTERHEAD");
  paper.SetDescription("Carta intestata");
  // Set after the paper's code, yet the style still answers LETTERHEAD: the code of a style inside
  // a paper comes from the paper.
  paper.PaperStyle.SetCode("OWN");
  EXPECT_EQ(paper.PaperStyle.GetCode(), "LETTERHEAD");
  EXPECT_EQ(paper.PaperStyle.GetCaption(), "Carta intestata");
  // With no paper around it, a style answers the code and description it was given.
  TSPaperStyle free;
  free.SetCode("OWN");
  free.SetDescription("Propria");
  EXPECT_EQ(free.GetCode(), "OWN");
  EXPECT_EQ(free.GetCaption(), "Propria");
  TSCover cover;
  cover.SetCode("FRONT");
  EXPECT_EQ(cover.CoverStyle.GetCode(), "FRONT");
  EXPECT_EQ(cover.RepositoryObjectKind(), TSRepositoryObjectKind::rokCover);
}

TEST(PaperStyles, PrefsCarryTheChosenOrTheirOwnStyle) {
  TSCoverStyle defaultStyle;
  FillCover(defaultStyle);
  TSCoverPrefs prefs;
  prefs.Link(nullptr, &defaultStyle);
  EXPECT_EQ(prefs.GetCover(), nullptr);
  EXPECT_TRUE(prefs.GetCoverStyle().IsEqual(&defaultStyle));
  // With no cover chosen there is no 292 record, so the image opens directly with the style.
  EXPECT_EQ(TagsOf(prefs).first(), 293);
  const auto read = RoundTrip(prefs);
  EXPECT_TRUE(read->GetCoverStyle().IsEqual(&defaultStyle));

  // With a cover chosen, its style is the one written, and the own style is cleared.
  TSCover cover;
  cover.SetCode("FRONT");
  cover.CoverStyle.BodyPattern.DataStream = "cover body";
  prefs.Link(&cover, &defaultStyle);
  // Addresses are compared: the prefs hand out the cover's style itself, not a copy with equal
  // content.
  EXPECT_EQ(&prefs.GetCoverStyle(), &cover.CoverStyle);
  EXPECT_TRUE(prefs.OwnCoverStyle().BodyPattern.DataStream.isEmpty());
  EXPECT_EQ(TagsOf(prefs).mid(0, 2), (QList<int>{292, 293}));
  // A cover missing from the presentation reads as none, with the style written in 293.
  const auto readChosen = RoundTrip(prefs);
  EXPECT_EQ(readChosen->GetCover(), nullptr);
  EXPECT_EQ(readChosen->GetCoverStyle().BodyPattern.DataStream, "cover body");

  prefs.Clear();
  EXPECT_EQ(prefs.GetCover(), nullptr);
  EXPECT_TRUE(prefs.GetCoverStyle().BodyPattern.DataStream.isEmpty());

  TSPaperPrefs paperPrefs;
  TSPaperStyle paperStyle;
  paperStyle.HeaderPattern.DataStream = "h";
  paperPrefs.Link(nullptr, &paperStyle);
  // The paper prefs follow the same rule as the cover prefs when no paper is chosen.
  EXPECT_EQ(RoundTrip(paperPrefs)->GetPaperStyle().HeaderPattern.DataStream, "h");
}
