// The widest texts of displays, with a scripted measurer and with the fixed font offscreen.
#include <QFont>

#include <gtest/gtest.h>

#include "displayfixture.h"
#include "foundation/dataformatter.h"
#include "foundation/formatsettings.h"
#include "foundation/textmeasure.h"
#include "query/textextents.h"

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

namespace {

// Ten units per character; counts the texts it measures.
class TSCharMeasurer : public TSTextMeasurer {
 public:
  int TextWidth(const QString& AText) const override {
    ++Measured;
    return 10 * int(AText.size());
  }
  int FontHeight() const override { return 12; }
  // Mutable because TextWidth is const and the tests hold the measurer as a const object; the
  // count runs on across calls and is never reset.
  mutable int Measured = 0;
};

// The value set on the key displays: a text of up to 20 characters, matching the length given to
// the stack's level, with no display format.
class TSTextValue : public TSValue {
  TS_TAGFILE_CLASS(TSTextValue, TSValue)

 public:
  int GetDataLength() const override { return 20; }
  TSDataType GetDataType() const override { return TSDataType::dtVarChar; }
  QString GetDisplayFormat() const override { return {}; }
  TSValueKind Kind() const override { return TSValueKind::vkItem; }
};

// A one-level stack loaded from memory, with a key display that already asks for its text extent.
// The texts are sorted before they are added, so a record index in a test refers to the sorted
// order, not to the order of the list passed in.
struct TSTextStack {
  explicit TSTextStack(const QStringList& ATexts) : Level(TSDataType::dtVarChar, 20) {
    TSStackBuilder builder(DataEngine, {&Level}, false);
    builder.AddMeasure(TSFunctionKind::fkSum);
    // The builder is local to the constructor, so the stack is moved out of it to outlive it.
    Stack = std::move(builder.Stack);
    DataEngine.DataStack = Stack.get();
    Engine.AddColumn(TSDataType::dtVarChar);
    Engine.AddColumn(TSDataType::dtDouble);
    double n = 0;
    QStringList sorted = ATexts;
    sorted.sort();
    for (const QString& t : sorted) {
      Engine.AddText(0, t);
      // The measure is the row's position after sorting: 0, 1, 2 and so on.
      Engine.Add(1, n++);
    }
    Engine.Start();
    // Kept for the test to check, because the fatal gtest assertions cannot be used in a
    // constructor.
    Loaded = Stack->Load(&Engine);
    InstallDisplays();
    TSDataBlock* block = Stack->DataBlock(0);
    Key = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
    Key->SetValue(&Value);
    Key->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
  }
  // The display factory is set through a free function and not held by the stack, so it is cleared
  // here rather than left set for later tests.
  ~TSTextStack() { SetDataBlockDisplayFactory(nullptr); }

  // Members are destroyed in reverse order, so the stack goes before the memory engine, data
  // engine and level it was built and loaded with.
  TSTestLevel Level;
  TSDataEngine DataEngine;
  TSMemoryEngine Engine;
  std::unique_ptr<TSDataStack> Stack;
  TSTextValue Value;
  TSItemDisplay* Key = nullptr;
  bool Loaded = false;
};

}  // namespace

TEST(TextExtentsTest, WidestTextOfTheRecordsMeasured) {
  const TSCharMeasurer measurer;
  // One measurer serves whatever style is asked for. The explicit return type keeps it a
  // reference; a deduced one would be a value.
  const auto of = [&](const TSGridCellStyle*) -> const TSTextMeasurer& { return measurer; };
  const auto d = TSTextDeviceKind::dkScreen;
  const struct {
    int Limit;
    bool Wrap;
    std::vector<int> Hits;  // empty: every record counts
    QString MaxText;
    int Extent, MultiLineExtent;
  } cases[] = {
      {0, false, {}, u"ab cdefg"_s, 80, 80},
      {0, true, {}, u"ab cdefg"_s, 80, 60},  // the widest word of the widest texts: "xyzzyx"
      {2, false, {}, u"aaa"_s, 30, 30},      // the first two records only
      {0, false, {0, 3}, u"xyzzyx x"_s, 80, 80},
  };
  for (const auto& c : cases) {
    // Sorted, the records are 0 "a", 1 "aaa", 2 "ab cdefg" and 3 "xyzzyx x". The last two tie at 8
    // characters, 80 units, and the earlier one stays MaxText. When wrapping, the tied text still
    // counts: "xyzzyx" gives 60 against 50 for "cdefg". Hits 0 and 3 leave "a" and "xyzzyx x".
    TSTextStack s({u"aaa"_s, u"ab cdefg"_s, u"a"_s, u"xyzzyx x"_s});
    ASSERT_TRUE(s.Loaded);
    TSDataBlock* block = s.Stack->DataBlock(0);
    block->RecordHits.SetSize(block->RecordCount);
    for (int hit : c.Hits) block->RecordHits.SetBit(hit, true);
    // Switched on only when a case lists hits; otherwise no bit is set, although every record must
    // count.
    s.Stack->UseRecordHits = !c.Hits.empty();
    // Record 1 rather than 0, so that a block left at its first record would fail the position
    // check below.
    block->GotoRecord(1, true);
    CalcDisplayTextExtents(*s.Stack, of, d, c.Wrap, c.Limit);
    const TSFetcher& f = *s.Key->Fetcher;
    EXPECT_EQ(f.MaxText, c.MaxText) << c.Limit;
    EXPECT_EQ(f.TextExtents[Ord(d)], c.Extent) << c.Limit;
    EXPECT_EQ(f.MultiLineExtents[Ord(d)], c.MultiLineExtent) << c.Limit;
    // The flag is a request that the call uses up, so another calculation needs it set again.
    EXPECT_FALSE(s.Key->DisplayFlags.Contains(TSDisplayFlag::dfCalcTextExtent));
    EXPECT_TRUE(s.Key->DisplayFlags.Contains(TSDisplayFlag::dfHasMaxText));
    // The block is back where it stood.
    EXPECT_EQ(block->CurrentRecordIndex, 1);
  }
}

TEST(TextExtentsTest, NumbersAreSizedByTheirRangeWithTheFixedFont) {
  QFont font(u"DejaVu Sans"_s);
  font.setPointSize(10);
  const TSFontMeasurer measurer(font);
  const auto of = [&](const TSGridCellStyle*) -> const TSTextMeasurer& { return measurer; };
  // The shorter text is the wider one in this font; a count of characters would choose "iiiiii".
  TSTextStack s({u"WWW"_s, u"iiiiii"_s});
  TSDataBlock* block = s.Stack->DataBlock(0);
  CalcDisplayTextExtents(*s.Stack, of, TSTextDeviceKind::dkPrinter, false, 0);
  // Pixels, not characters, choose the widest text.
  EXPECT_EQ(s.Key->Fetcher->MaxText, u"WWW"_s);
  EXPECT_EQ(s.Key->Fetcher->TextExtents[Ord(TSTextDeviceKind::dkPrinter)], measurer.TextWidth(u"WWW"_s));
  // A number column takes the wider of its smallest and largest value.
  auto* amount = static_cast<TSQuantityDisplay*>(block->CreateQuantityDisplay(block->DataCell(1)));
  const TFormatSettings& settings = GetLocaleFormatSettings(LocaleItalian);
  TSNumberFormatter numbers(u"#,##0.00"_s, &settings);
  auto* f = static_cast<TSTextExtentFetcher*>(amount->Fetcher.get());
  f->DataFormatter = &numbers;
  // The loaded amounts are only 0 and 1, so the expected text can come only from this range:
  // "-5,00" is narrower than "1.234.567,00".
  f->MinDouble = -5;
  f->MaxDouble = 1234567;
  amount->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
  CalcDisplayTextExtents(*s.Stack, of, TSTextDeviceKind::dkScreen, true, 0);
  EXPECT_EQ(f->MaxText, u"1.234.567,00"_s);
  EXPECT_EQ(f->TextExtents[Ord(TSTextDeviceKind::dkScreen)], measurer.TextWidth(u"1.234.567,00"_s));
  // The formatted number has no space to wrap at, so its widest word is the whole text.
  EXPECT_EQ(f->MultiLineExtents[Ord(TSTextDeviceKind::dkScreen)], f->TextExtents[Ord(TSTextDeviceKind::dkScreen)]);
}

// A text shown by several displays, or in several records, is measured once in a call; the
// widest text and its extent are those of measuring every one.
TEST(TextExtentsTest, EachTextIsMeasuredOncePerCall) {
  TSTextStack s({u"aaa"_s, u"bb"_s, u"c"_s, u"dddd"_s});
  ASSERT_TRUE(s.Loaded);
  TSDataBlock* block = s.Stack->DataBlock(0);
  // A second display on the same key cell, so both show the same four texts.
  auto* second = static_cast<TSItemDisplay*>(block->CreateItemDisplay(block->KeyDataCell));
  second->SetValue(&s.Value);
  second->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
  const TSCharMeasurer measurer;
  const auto of = [&](const TSGridCellStyle*) -> const TSTextMeasurer& { return measurer; };
  CalcDisplayTextExtents(*s.Stack, of, TSTextDeviceKind::dkScreen, false, 0);
  EXPECT_EQ(measurer.Measured, 4) << "four texts, two displays";
  for (const TSDisplay* display : {static_cast<TSDisplay*>(s.Key), static_cast<TSDisplay*>(second)}) {
    EXPECT_EQ(display->Fetcher->MaxText, u"dddd"_s);
    EXPECT_EQ(display->Fetcher->TextExtents[Ord(TSTextDeviceKind::dkScreen)], 40);
  }
  // Another call measures again: the font or the device may have changed since.
  for (TSDisplay* display : {static_cast<TSDisplay*>(s.Key), static_cast<TSDisplay*>(second)})
    display->DisplayFlags.Include(TSDisplayFlag::dfCalcTextExtent);
  CalcDisplayTextExtents(*s.Stack, of, TSTextDeviceKind::dkScreen, true, 0);
  // The count continues from the 4 of the first call. Wrapping adds 4 texts and 4 words, 12 in
  // all, as a word is measured separately even when it is the whole text; the second display adds
  // nothing.
  EXPECT_EQ(measurer.Measured, 4 + 4 + 4) << "the texts, and their widest words apart";
}
