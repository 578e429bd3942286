// Columns: texts, default headers, capabilities, shared options and their placement.
#include <gtest/gtest.h>

#include "formats/formats.h"
#include "formats/userprefs.h"
#include "query/fetcher.h"
#include "foundation/systemstrings.h"
#include "levelfixture.h"
#include "query/displayfinders.h"
#include "repository/measure.h"
#include "sheetfixture.h"

namespace ulmaro::test {
namespace {

// Masters 1 (0), 2 (5) and 3 (null).
std::vector<TSLevelRow> ZeroFiveNull() {
  return {{1, QStringLiteral("a"), 0}, {2, QStringLiteral("b"), 5}, {3, QStringLiteral("c"), NullKey}};
}

struct TSColumnSheet : TSLevelSheet {
  TSColumnSheet() : TSLevelSheet(ZeroFiveNull()) {
    Quantities[1]->Fetcher->DataFormatter = &Own;
    Format = &Sheet.AcquireSheetFormat(false);
    Format->Options.Clear();
    Refresh();
  }
  // The master level's texts in row order.
  QString Texts() {
    QStringList texts;
    TSLevel* level = Level(1);
    for (int r = 0; r < level->RowCount(); ++r) {
      level->GotoRow(r, false, false);
      texts << u'[' + QuantityColumns[1]->GetText() + u']';
    }
    return texts.join(u' ');
  }
  // The master level's percentage display, made to stand for a display of AKind.
  TSDisplay* OptionDisplay(TSDisplayKind AKind) {
    TSDataBlock* block = Stack->DataBlock(1);
    block->CreateStatDisplays(Quantities[1]);
    TSDisplay* option = FindDisplay(block, nullptr, Value.get(), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0,
                                    TSDisplayKind::dkPerc);
    if (option) option->Kind = AKind;
    return option;
  }
  TSTaggedFormatter Own{QStringLiteral("#")};
  TSSheetFormat* Format = nullptr;
};

TEST(ColumnTextTest, QuantityTexts) {
  TSUnitOfMeasurement kg;
  kg.SetSymbol(QStringLiteral("kg"));
  struct Case {
    TSSheetFormatOptions Options;
    bool NullAsZero;
    const char* Texts;
  };
  using F = TSSheetFormatOption;
  for (const Case& c : {Case{{}, false, "[] [#5] []"}, Case{{F::sfoShowZeros}, false, "[#0] [#5] []"},
                        Case{{}, true, "[] [#5] []"}, Case{{F::sfoShowZeros}, true, "[#0] [#5] [#0]"},
                        Case{{F::sfoShowUnitOfMeasurements}, false, "[] [#5kg] []"}}) {
    TSColumnSheet s;
    s.Value->Unit = &kg;
    s.QuantityColumns[1]->AcquireBandObjectOption(true, false);
    s.Quantities[1]->Fetcher->DataFormatter = &s.Own;
    s.Format->Options = c.Options;
    s.Quantities[1]->DisplayStates.Set(TSDisplayState::dsNullAsZero, c.NullAsZero);
    EXPECT_EQ(s.Texts(), QString::fromLatin1(c.Texts)) << c.NullAsZero;
  }
}

// Gives a display the value another display reads (or its own fetcher, kept inside),
// adds fetch flags of its own, and records the format its formatter was asked for: a
// display of any kind over the master rows, shared or not.
class TSBorrowingFetcher : public TSFetcher {
 public:
  TSBorrowingFetcher(TSDisplay* ADisplay, TSDisplay* ASource) : TSFetcher(ADisplay), Source(ASource) {}
  TSBorrowingFetcher(TSDisplay* ADisplay, std::unique_ptr<TSFetcher> AInner)
      : TSFetcher(ADisplay), Inner(std::move(AInner)) {}
  void Fetch(bool AIsPackRow, bool AIsPackPivot, bool AIsInternal) override {
    if (Inner) {
      Inner->FetchFlags.Clear();
      Inner->Fetch(AIsPackRow, AIsPackPivot, AIsInternal);
      Address = Inner->Address;
      FetchFlags = Inner->FetchFlags;
    } else {
      Source->Unfetch();
      Source->Fetch(AIsPackRow, AIsPackPivot, false);
      Address = Source->Fetcher->Address;
      FetchFlags = Source->FetchFlags();
    }
    for (TSFetchFlag flag : Added) FetchFlags.Include(flag);
  }
  void AcquireDataFormatter(const TSUnitOfMeasurement*, const QString& ADisplayFormat) override {
    AcquiredFormat = ADisplayFormat;
  }
  TSDisplay* Source = nullptr;
  std::unique_ptr<TSFetcher> Inner;
  std::vector<TSFetchFlag> Added;
  QString AcquiredFormat;
};

// Compare and increment kinds show a zero even without sfoShowZeros; a shared value is put
// in brackets, after the unit's symbol is added.
TEST(ColumnTextTest, ZerosOfCompareKindsAndBracketsOfSharedValues) {
  TSUnitOfMeasurement kg;
  kg.SetSymbol(QStringLiteral("kg"));
  using K = TSDisplayKind;
  using F = TSSheetFormatOption;
  struct Case {
    K Kind;
    bool Shared;
    TSSheetFormatOptions Options;
    const char* Texts;  // masters 0, 5 and null
  };
  const Case cases[] = {
      {K::dkPerc, false, {}, "[] [#5] []"},
      {K::dkDev, false, {}, "[] [#5] []"},
      {K::dkComp, false, {}, "[#0] [#5] []"},
      {K::dkCompPerc, false, {}, "[#0] [#5] []"},
      {K::dkIncNext, false, {}, "[#0] [#5] []"},
      {K::dkIncNextPerc, false, {}, "[#0] [#5] []"},
      {K::dkIncPrev, false, {}, "[#0] [#5] []"},
      {K::dkIncPrevPerc, false, {}, "[#0] [#5] []"},
      {K::dkPerc, false, {F::sfoShowZeros}, "[#0] [#5] []"},
      {K::dkPerc, true, {}, "[] [(#5)] []"},
      {K::dkComp, true, {}, "[(#0)] [(#5)] []"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + (c.Shared ? " shared" : ""));
    TSColumnSheet s;
    s.Value->Unit = &kg;
    TSDisplay* option = s.OptionDisplay(c.Kind);
    ASSERT_NE(option, nullptr);
    auto fetcher = std::make_unique<TSBorrowingFetcher>(option, s.Quantities[1]);
    if (c.Shared) fetcher->Added.push_back(TSFetchFlag::ffShared);
    fetcher->DataFormatter = &s.Own;
    option->Fetcher = std::move(fetcher);
    TSDisplayColumn* column = s.AddColumn(1, option);
    column->AcquireBandObjectOption(true, false);
    column->UpdateGetText();
    s.Format->Options = c.Options;
    QStringList texts;
    for (int r = 0; r < s.Level(1)->RowCount(); ++r) {
      s.Level(1)->GotoRow(r, false, false);
      texts << u'[' + column->GetText() + u']';
    }
    EXPECT_EQ(texts.join(u' ').toStdString(), c.Texts);
  }
  // A shared quantity with its unit: the brackets go around the symbol too.
  TSColumnSheet s;
  s.Value->Unit = &kg;
  TSQuantityDisplay* quantity = s.Quantities[1];
  auto fetcher = std::make_unique<TSBorrowingFetcher>(quantity, std::move(quantity->Fetcher));
  fetcher->Added.push_back(TSFetchFlag::ffShared);
  fetcher->DataFormatter = &s.Own;
  quantity->Fetcher = std::move(fetcher);
  s.QuantityColumns[1]->AcquireBandObjectOption(true, false);
  s.Format->Options = {F::sfoShowUnitOfMeasurements};
  EXPECT_EQ(s.Texts().toStdString(), "[] [(#5kg)] []");
}

// A default format without a pattern of its own gets the sign pattern for the kinds that
// show a difference and for a compare delta; a format of the option's own stays as it is.
TEST(ColumnOptionTest, SignPatternsOfTheFormatters) {
  using K = TSDisplayKind;
  struct Case {
    K Kind;
    bool CompareDelta;
    const char* OwnFormat;
    const char* Format;
  };
  const Case cases[] = {
      {K::dkPerc, false, "", "0.0"},           {K::dkComp, false, "", "+0.0;-0.0"},
      {K::dkDev, false, "", "+0.0;-0.0"},      {K::dkIncNext, false, "", "+0.0;-0.0"},
      {K::dkIncPrev, false, "", "+0.0;-0.0"},  {K::dkIncNextPerc, false, "", "0.0"},
      {K::dkCompPerc, false, "", "0.0"},       {K::dkPerc, true, "", "+0.0;-0.0"},
      {K::dkComp, false, "#,##0", "#,##0"},    {K::dkComp, true, "0;(0)", "0;(0)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + (c.CompareDelta ? " delta " : " ") + c.OwnFormat);
    TSColumnSheet s;
    TSUnitOfMeasurement unit;
    unit.SetDisplayFormat(QStringLiteral("0.0"));
    s.Value->Unit = &unit;
    TSDisplay* option = s.OptionDisplay(c.Kind);
    ASSERT_NE(option, nullptr);
    option->DisplayFlags.Set(TSDisplayFlag::dfCompareDelta, c.CompareDelta);
    TSDisplayColumn* column = s.AddColumn(1, option);
    column->AcquireBandObjectOption(true, false);
    column->ColumnOption->DisplayFormat = QString::fromLatin1(c.OwnFormat);
    auto fetcher = std::make_unique<TSBorrowingFetcher>(option, s.Quantities[1]);
    TSBorrowingFetcher* recorder = fetcher.get();
    option->Fetcher = std::move(fetcher);
    UpdateColumnOptionFormatters(*column);
    EXPECT_EQ(recorder->AcquiredFormat.toStdString(), c.Format);
  }
}

TEST(ColumnTextTest, BlankedAndNotAvailableDisplays) {
  TSColumnSheet s;
  s.Quantities[1]->DisplayFlags.Include(TSDisplayFlag::dfBlanked);
  s.QuantityColumns[1]->UpdateGetText();
  EXPECT_EQ(s.Texts(), QStringLiteral("[] [] []"));
  // Until the scripting engine is installed an "=" text answers the error result.
  s.Quantities[1]->DisplayFlags.Exclude(TSDisplayFlag::dfBlanked);
  s.Quantities[1]->DisplayFlags.Include(TSDisplayFlag::dfNotAvailable);
  s.QuantityColumns[1]->UpdateGetText();
  s.Format->NotAvailableTextScript->SetSourceCode(QStringLiteral("n.d."));
  EXPECT_EQ(s.Texts(), QStringLiteral("[n.d.] [n.d.] [n.d.]"));
  s.Quantities[1]->DisplayFlags.Exclude(TSDisplayFlag::dfNotAvailable);
  s.QuantityColumns[1]->UpdateGetText();
  EXPECT_EQ(s.Texts(), QStringLiteral("[] [#5] []"));
}

TEST(ColumnHeaderTest, QuantityHeadersInEveryMode) {
  TSColumnSheet s;
  TSUnitOfMeasurement kg;
  kg.SetDescription(QStringLiteral("Chilogrammi"));
  s.Value->Unit = &kg;
  auto* column = static_cast<TSQuantityColumn*>(s.QuantityColumns[1]);
  column->AcquireBandObjectOption(true, false);
  const QString value = s.Value->GetDescription();
  const QString display = column->GetDefaultColumnHeader(TSColumnHeaderMode::chmDisplay);
  using M = TSColumnHeaderMode;
  struct Case {
    M Mode;
    QString Off, On;  // off and on the side
  };
  for (const Case& c : {Case{M::chmDisplay, display, value + u' ' + display},
                        Case{M::chmDisplayAndUnitOfMeasurement, display + QStringLiteral(" (Chilogrammi)"),
                             value + u' ' + display + QStringLiteral(" (Chilogrammi)")},
                        Case{M::chmUnitOfMeasurement, QStringLiteral("Chilogrammi"), value + QStringLiteral(" Chilogrammi")},
                        Case{M::chmValue, value, value},
                        Case{M::chmValueAndDisplay, value + QStringLiteral(" (") + display + u')',
                             value + QStringLiteral(" (") + display + u')'}}) {
    column->GetSector()->SectorFlags.Exclude(TSSectorFlag::sfSideMode);
    EXPECT_EQ(column->GetDefaultColumnHeader(c.Mode), c.Off) << Ord(c.Mode);
    column->GetSector()->SectorFlags.Include(TSSectorFlag::sfSideMode);
    EXPECT_EQ(column->GetDefaultColumnHeader(c.Mode), c.On) << Ord(c.Mode);
  }
  // Without a unit the unit part is empty and no brackets are added.
  s.Value->Unit = nullptr;
  column->GetSector()->SectorFlags.Exclude(TSSectorFlag::sfSideMode);
  EXPECT_EQ(column->GetDefaultColumnHeader(M::chmDisplayAndUnitOfMeasurement), display);
  EXPECT_FALSE(display.isEmpty());
  // A unit named as the display is not said twice ("Percentuale", not "Percentuale (Percentuale)").
  TSUnitOfMeasurement same;
  same.SetDescription(display.toUpper());
  s.Value->Unit = &same;
  EXPECT_EQ(column->GetDefaultColumnHeader(M::chmDisplayAndUnitOfMeasurement), display);
  s.Value->Unit = nullptr;
}

TEST(ColumnHeaderTest, ItemHeaders) {
  TSColumnSheet s;
  TSDisplayColumn* code = s.Level(1)->ItemColumn;
  ASSERT_NE(code, nullptr);
  const QString itemCode = GetDefaultSystemString(1040, TSSystemStringKind::sskItemCode);
  EXPECT_EQ(code->GetDefaultColumnHeader(TSColumnHeaderMode::chmDisplay), itemCode);
  code->GetSector()->SectorFlags.Include(TSSectorFlag::sfSideMode);
  const QString side = code->GetDefaultColumnHeader(TSColumnHeaderMode::chmDisplay);
  EXPECT_TRUE(side.startsWith(itemCode)) << side.toStdString();
}

// One visible display column of a slice cannot be hidden; with a second, either can.
TEST(ColumnCapabilityTest, LastVisibleColumnOfASliceStays) {
  TSColumnSheet s;
  TSDataBlock* block = s.Stack->DataBlock(1);
  block->CreateStatDisplays(s.Quantities[1]);
  TSDisplay* perc = FindDisplay(block, nullptr, s.Value.get(), TSSectionKind::sckItem, 0, TSIntervalKind::ikRequest, 0,
                                TSDisplayKind::dkPerc);
  ASSERT_NE(perc, nullptr);
  TSDisplayColumn* sum = s.QuantityColumns[1];
  TSDisplayColumn* share = s.AddColumn(1, perc);
  sum->AcquireBandObjectOption(true, false);
  share->AcquireBandObjectOption(true, false);
  ASSERT_NE(sum->ColumnOption, share->ColumnOption);
  SetColumnVisible(*sum, true);
  sum->GetSector()->UpdateVisibleColumns();
  EXPECT_FALSE(sum->CanHide());
  SetColumnVisible(*share, true);
  sum->GetSector()->UpdateVisibleColumns();
  EXPECT_TRUE(sum->CanHide());
  EXPECT_TRUE(share->CanHide());
  // Shown in turn, each goes to the right of the others, its label just before it.
  EXPECT_EQ(sum->ColumnOption->LeftPosition, 1);
  EXPECT_EQ(sum->GetLabelColumn()->ColumnOption->LeftPosition, 0);
  EXPECT_EQ(share->ColumnOption->LeftPosition, 3);
  EXPECT_EQ(share->GetLabelColumn()->ColumnOption->LeftPosition, 2);
  EXPECT_EQ(share->ColumnOption->TopPosition, 0);
  EXPECT_FALSE(share->ColumnOption->OptionFlags.Contains(TSOptionFlag::ofVisiblePending));
  // A label column of a hidden display column is hidden even with its own option visible.
  share->GetLabelColumn()->ColumnOption->SetVisible(true);
  EXPECT_TRUE(share->GetLabelColumn()->GetVisible());
  SetColumnVisible(*share, false);
  EXPECT_FALSE(share->GetLabelColumn()->GetVisible());
  sum->GetSector()->UpdateVisibleColumns();
  EXPECT_FALSE(sum->CanHide());
}

// The quantity columns of a slice at every level share one option; a label gets its own.
TEST(ColumnOptionTest, SharedAcrossTheSliceAndFoundAgain) {
  TSColumnSheet s;
  s.QuantityColumns[1]->AcquireBandObjectOption(true, false);
  TSColumnOption* option = s.QuantityColumns[1]->ColumnOption;
  ASSERT_NE(option, nullptr);
  EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofNew));
  EXPECT_TRUE(option->OptionFlags.Contains(TSOptionFlag::ofVisiblePending));
  EXPECT_EQ(option->Columns.size(), 3u);
  for (TSDisplayColumn* column : s.QuantityColumns) EXPECT_EQ(column->ColumnOption, option);
  TSColumnOption* label = s.QuantityColumns[0]->GetLabelColumn()->ColumnOption;
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(label->IsLabel);
  EXPECT_FALSE(label->OptionFlags.Contains(TSOptionFlag::ofHeaderVisible));
  EXPECT_EQ(s.Sheet.SheetCustomization->ColumnOptions.Count(), 2);
  // A stored option is found, not made again.
  TSColumnSheet again;
  auto* stored = new TSColumnOption(again.Sheet.SheetCustomization.get());
  stored->Value = again.Value.get();
  stored->DisplayType = TSDisplayType::dtValue;
  stored->DisplayKind = again.Quantities[1]->OptionDisplayKind();
  again.QuantityColumns[1]->AcquireBandObjectOption(false, false);
  EXPECT_EQ(again.QuantityColumns[1]->ColumnOption, stored);
  EXPECT_EQ(stored->ColumnKind, TSColumnKind::ckQuantity);
}

// A column can be listed when its display is no option display or it is shown; a hidden
// option column only for the compares or for the option kinds the user chose.
TEST(ColumnCapabilityTest, ListingHiddenOptionColumns) {
  using K = TSDisplayKind;
  struct Case {
    K Kind;
    bool Visible;
    bool Chosen;  // the kind is among the user's option display kinds
    bool CanList;
  };
  const Case cases[] = {{K::dkPerc, true, false, true},  {K::dkPerc, false, false, false},
                        {K::dkPerc, false, true, true},  {K::dkComp, false, false, true},
                        {K::dkCompPerc, false, false, true}, {K::dkDev, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString() + (c.Visible ? " shown" : "") + (c.Chosen ? " chosen" : ""));
    TSUserPrefs user;
    if (c.Chosen) user.SheetPrefs.OptionDisplayKinds.Include(c.Kind);
    InstallUserPrefs(&user);
    TSColumnSheet s;
    TSDisplay* option = s.OptionDisplay(c.Kind);
    ASSERT_NE(option, nullptr);
    TSDisplayColumn* column = s.AddColumn(1, option);
    column->AcquireBandObjectOption(true, false);
    SetColumnVisible(*column, c.Visible);
    EXPECT_EQ(column->CanList(), c.CanList);
    // A plain quantity column lists whether shown or not.
    s.QuantityColumns[1]->AcquireBandObjectOption(true, false);
    SetColumnVisible(*s.QuantityColumns[1], false);
    EXPECT_TRUE(s.QuantityColumns[1]->CanList());
    InstallUserPrefs(nullptr);
  }
}

TEST(ColumnCapabilityTest, SortingAtTheTotalLevel) {
  TSColumnSheet s;
  EXPECT_FALSE(s.QuantityColumns[0]->CanSort()) << "the grand total";
  EXPECT_EQ(s.QuantityColumns[1]->CanSort(), s.Quantities[1]->CanSort());
  EXPECT_TRUE(s.QuantityColumns[1]->CanSort());
}

}  // namespace
}  // namespace ulmaro::test
