// Sheet customizations: shared sheet styles stored once, per-object options read back into
// their lists, older files' style copies merged, changes marked modified.
#include "formats/sheetoptions.h"
#include "formatstest.h"
#include "repository/repositoryhelpers.h"

using namespace ulmaro::test;

namespace {

// Each call builds a new style with the same content at a different address, so the tests can tell
// sharing by equality from sharing by pointer. The caller owns the result. The colour keeps red in
// its low byte, as 0x0000FF here; the blue used further down is 0xFF0000.
std::unique_ptr<TSSheetStyle> RedStyle() {
  auto style = std::make_unique<TSSheetStyle>();
  style->SetColor(TSSheetStyleColor::sscBackground, 0x0000FF);
  return style;
}

}  // namespace

TEST(SheetCustomization, EqualStylesAreSharedAndStoredOnce) {
  TSSheetCustomization customization;
  customization.IsResponseSheet = true;
  // The constructor enters the option in the customization's own list, which then owns it, so
  // nothing here deletes it.
  auto* first = new TSItemOption(&customization);
  auto* second = new TSItemOption(&customization);
  // Adding options leaves the customization unmodified. Without this check, the one after
  // SetSheetStyle would prove nothing.
  EXPECT_FALSE(customization.States.Contains(TSObjectState::osModified));
  const auto redStyle = RedStyle();
  const TSSheetStyle& red = *redStyle;
  first->SetSheetStyle(&red);
  EXPECT_TRUE(customization.States.Contains(TSObjectState::osModified));
  // This style is a temporary that dies at the end of the statement, so the option cannot go on
  // pointing to it. It has to be matched by content with the entry the first option made, which
  // leaves one style with two clients.
  second->SetSheetStyle(RedStyle().get());
  ASSERT_EQ(customization.SheetStyles.Count(), 1);
  EXPECT_EQ(customization.SheetStyles[0]->ClientCounter, 2);
  EXPECT_EQ(first->GetSheetStyle(), second->GetSheetStyle());
  // A style option nested in an item option counts as a client of its own: two item options and
  // this one make 3.
  auto* sheetOption = new TSItemSheetStyleOption(second);
  sheetOption->SetSheetStyle(&red);
  sheetOption->SectionKind = TSSectionKind::sckCompare;
  sheetOption->SheetObjectKind = TSSheetObjectKind::sokColumn;
  EXPECT_EQ(customization.SheetStyles[0]->ClientCounter, 3);

  TSTagFile701 w;
  customization.WriteToTagFile(w);
  int styleRecords = 0;
  // The comparison adds 1 for each record with tag 863 and 0 for the others, so three clients must
  // still give one style record.
  for (auto r = ReaderOf(w); !r->IsEOF(); r->Next()) styleRecords += r->GetFileTag(0) == 863;
  EXPECT_EQ(styleRecords, 1);

  TSSheetCustomization read;
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w)));
  ASSERT_EQ(read.SheetStyles.Count(), 1);
  ASSERT_EQ(read.ItemOptions.Count(), 2);
  // The counter is built up again from the references read: item option 0, item option 1 and the
  // nested option.
  EXPECT_EQ(read.SheetStyles[0]->ClientCounter, 3);
  EXPECT_EQ(read.ItemOptions[0]->GetSheetStyle(), read.SheetStyles[0]);
  ASSERT_EQ(read.ItemOptions[1]->ItemSheetStyleOptions.Count(), 1);
  const TSItemSheetStyleOption* readOption = read.ItemOptions[1]->ItemSheetStyleOptions[0];
  EXPECT_EQ(readOption->SectionKind, TSSectionKind::sckCompare);
  EXPECT_EQ(readOption->GetSheetStyle(), read.SheetStyles[0]);
  // The nested option reaches its customization through the item option that owns it, so this also
  // checks the new chain of owners.
  EXPECT_EQ(readOption->GetSheetCustomization(), &read);
  EXPECT_EQ(read.SheetStyles[0]->Color(TSSheetStyleColor::sscBackground), 0x0000FF);

  // Released by every option, the style goes at the next write of a response sheet.
  first->SetSheetStyle(nullptr);
  second->SetSheetStyle(nullptr);
  sheetOption->SetSheetStyle(nullptr);
  // A style without clients stays listed until the customization is written. Writing therefore
  // changes the list, and a style pointer kept across a write may be stale.
  EXPECT_EQ(customization.SheetStyles.Count(), 1);
  TSTagFile701 again;
  customization.WriteToTagFile(again);
  EXPECT_EQ(customization.SheetStyles.Count(), 0);

  // Freeing an option gives its style back.
  TSSheetCustomization other;
  auto* option = new TSItemOption(&other);
  option->SetSheetStyle(&red);
  // Remove also frees the option, so the pointer must not be used afterwards. The style remains in
  // the list with counter 0, because no write follows.
  other.ItemOptions.Remove(option);
  EXPECT_EQ(other.SheetStyles[0]->ClientCounter, 0);
}

TEST(SheetCustomization, OlderFilesMergeEqualStyleCopies) {
  const auto redStyle = RedStyle();
  const TSSheetStyle& red = *redStyle;
  TSSheetStyle blue;
  blue.SetColor(TSSheetStyleColor::sscBackground, 0xFF0000);
  TSTagFile701 w;
  // The positions become red 0, blue 1, red 2 and red 3. The item options below refer to these
  // numbers.
  for (const TSSheetStyle* style : std::initializer_list<const TSSheetStyle*>{&red, &blue, &red, &red})
    w.AppendStyle(863, *style);
  // Each pass writes one complete item option: tag 858 opens it, 899 holds the style's position
  // and the end tag closes it.
  for (int position : {0, 2, 3, 9, -1}) {
    w.AppendFileTag(858);
    w.AppendEnum(553, TSBandKind::bkData);
    w.AppendInteger(899, position);
    w.AppendFileTag(EndFileTag);
  }
  // This last end tag closes the customization itself.
  w.AppendFileTag(EndFileTag);

  TSSheetCustomization read;
  // The second argument is the version the reader reports. The same bytes are read again below
  // under a later one, so only the version decides whether equal styles are merged.
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w, 7001000)));
  ASSERT_EQ(read.SheetStyles.Count(), 1);  // the blue style and the red copies were unused
  // Positions 0, 2 and 3 all lead to the one red style. Nothing refers to position 1, so blue is
  // dropped.
  EXPECT_EQ(read.SheetStyles[0]->ClientCounter, 3);
  ASSERT_EQ(read.ItemOptions.Count(), 5);
  EXPECT_EQ(read.ItemOptions[2]->GetSheetStyle(), read.SheetStyles[0]);
  EXPECT_EQ(read.ItemOptions[3]->GetSheetStyle(), nullptr);  // beyond the list
  EXPECT_EQ(read.ItemOptions[4]->GetSheetStyle(), nullptr);  // negative
  EXPECT_EQ(read.ItemOptions[0]->BandKind, TSBandKind::bkData);
  EXPECT_TRUE(read.SheetStylesIndexArray.empty());

  // A newer file refers to positions as they stand.
  TSSheetCustomization newer;
  ASSERT_TRUE(newer.ReadFromTagFile(*ReaderOf(w, 7001004)));
  EXPECT_EQ(newer.SheetStyles.Count(), 4);
  // Position 2 is the second red copy. It stays separate from the equal style at 0, and the unused
  // blue one is kept too.
  EXPECT_EQ(newer.ItemOptions[1]->GetSheetStyle(), newer.SheetStyles[2]);
}

TEST(SheetCustomization, CustomValuesAreReadBackWithTheCustomizationAsOwner) {
  TSSheetCustomization customization;
  customization.IsResponseSheet = true;
  auto* value = new TSCustomValue(&customization);
  value->SetCode(QStringLiteral("@FIELD_1"));
  value->Expression = QStringLiteral("1+2");
  TSTagFile701 w;
  customization.WriteToTagFile(w);
  TSSheetCustomization read;
  ASSERT_TRUE(read.ReadFromTagFile(*ReaderOf(w)));
  ASSERT_EQ(read.CustomValues.Count(), 1);
  const auto* readValue = dynamic_cast<TSCustomValue*>(read.CustomValues[0]);
  ASSERT_NE(readValue, nullptr);
  EXPECT_EQ(readValue->Expression, QStringLiteral("1+2"));
  // The owner must be the customization being read into, not the one that was written.
  EXPECT_EQ(readValue->Owner, &read);

  // New codes skip those taken, whatever their case.
  (new TSCustomValue(&customization))->SetCode(QStringLiteral("@field_2"));
  // @FIELD_1 and @field_2 are both taken, so the first free number is 3.
  EXPECT_EQ(customization.AcquireCustomValueCode(), QStringLiteral("@FIELD_3"));
}

TEST(SheetCustomization, ClosingTakesTheNewMarkOffTheOptions) {
  TSSheetCustomization customization;
  auto* band = new TSBandOption(&customization);
  auto* slice = new TSSliceOption(&customization);
  slice->ScreenTextExtent = 80;
  band->OptionFlags.Include(TSOptionFlag::ofNew);
  ASSERT_TRUE(band->Open());
  customization.Open();
  customization.Close();
  EXPECT_FALSE(band->OptionFlags.Contains(TSOptionFlag::ofNew));
  // An extent of 0 means not measured, so the 80 set above must not survive.
  customization.InvalidateScreenTextExtents();
  EXPECT_EQ(slice->ScreenTextExtent, 0);
}

TEST(SheetCustomization, ListSheetsStoreNoStyles) {
  TSSheetCustomization customization;  // not a response sheet
  auto* option = new TSItemOption(&customization);
  const auto redStyle = RedStyle();
  const TSSheetStyle& red = *redStyle;
  option->SetSheetStyle(&red);
  TSTagFile701 w;
  customization.WriteToTagFile(w);
  QList<int> tags;
  // Tags are gathered at every depth, so the missing 863 holds for the whole file, while 858 shows
  // that the option itself was still written.
  for (auto r = ReaderOf(w); !r->IsEOF(); r->Next()) tags.append(r->GetFileTag(0));
  EXPECT_FALSE(tags.contains(863));
  EXPECT_TRUE(tags.contains(858));
}

TEST(SheetCustomization, ItemStyleOptionsOfOlderFilesConvertTheirDisplay) {
  for (const auto kind : {TSSheetObjectKind::sokColumn, TSSheetObjectKind::sokSlice}) {
    TSTagFile701 w;
    w.AppendEnum(15850100, TSDisplayType6XXXXXX::dtPerc);
    w.AppendEnum(15850300, TSGroupKind6XXXXXX::gkMonth);
    w.AppendInteger(15850400, 5);  // taken only for the request interval
    w.AppendInteger(15850500, 2);
    w.AppendEnum(15850600, TSSectionKind::sckPrimary);
    w.AppendEnum(558, kind);
    w.AppendFileTag(EndFileTag);
    TSSheetCustomization customization;
    // The customization owns the item option made here, but the style option is on the stack and
    // still enters that item option's list. It has to be taken out again before the end of the
    // pass.
    TSItemSheetStyleOption option(new TSItemOption(&customization));
    ASSERT_TRUE(option.ReadFromTagFile(*ReaderOf(w, 6000000)));
    EXPECT_EQ(option.IntervalKind, TSIntervalKind::ikMonth);
    // The 5 written above is ignored, because the group kind is a month and not the request
    // interval.
    EXPECT_EQ(option.IntervalId, 0);
    EXPECT_EQ(option.SeasonId, 2);
    EXPECT_EQ(option.SectionKind, TSSectionKind::sckPrimary);
    // For a slice both expected values stay at none; only a column converts its old display type.
    TSDisplayType type = TSDisplayType::dtNone;
    TSDisplayKind display = TSDisplayKind::dkNone;
    if (kind == TSSheetObjectKind::sokColumn)
      ConvertLegacyDisplayType(TSSectionKind::sckPrimary, TSDisplayType6XXXXXX::dtPerc, type, display);
    EXPECT_EQ(option.DisplayType, type);
    EXPECT_EQ(option.DisplayKind, display);
    option.Owner = nullptr;  // the stack object is not the item option's to free
    // Extract takes the option out of the list without freeing it, unlike Remove. Otherwise the
    // customization, destroyed after the option, would still find it there.
    static_cast<TSItemOption*>(customization.ItemOptions[0])->ItemSheetStyleOptions.Extract(&option);
  }
}
