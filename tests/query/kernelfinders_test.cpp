// The finders of options by their identifying keys, and the orders of custom values, data
// parsers and warnings.
#include <set>

#include "data/dataengine.h"
#include "formats/leveloption.h"
#include "formats/seriesoption.h"
#include "formats/sheetcustomization.h"
#include "formats/sheetoptions.h"
#include "foundation/datatable.h"
#include "queryfixture.h"
#include "repository/warning.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using SK = TSSectionKind;
using IK = TSIntervalKind;

// A value that names the values its formula reads.
class TSTestValue : public TSValue {
  TS_TAGFILE_CLASS(TSTestValue, TSValue)

 public:
  // Keeps the addresses it is given, not copies, so the values listed in AReads must outlive this
  // one.
  explicit TSTestValue(QString ACode = {}, std::vector<const TSValue*> AReads = {})
      : Reads(std::move(AReads)), FCode(std::move(ACode)) {}
  // Open to change after construction, since a value cannot be built reading one that does not
  // exist yet. The parser test replaces it to close a cycle.
  std::vector<const TSValue*> Reads;
  QString GetCode() const override { return FCode; }
  // Compares addresses and looks at direct reads alone. When A reads B and B reads C, A answers
  // false for C, so a chain has to be followed by the caller. Two values with the same code are
  // still told apart.
  bool HasAsVariable(const TSValue* AValue) const override {
    return std::find(Reads.begin(), Reads.end(), AValue) != Reads.end();
  }
  int GetDataLength() const override { return 8; }
  TSDataType GetDataType() const override { return TSDataType::dtDouble; }
  QString GetDisplayFormat() const override { return {}; }
  TSValueKind Kind() const override { return TSValueKind::vkQuantity; }

 private:
  QString FCode;
};

}  // namespace

TEST(KernelFinders, SectionSliceAndColumnOptionsByAllTheirKeys) {
  TSQueryFixture f;
  TSValue* amount = f.Amount->GetValue();
  TSValue* pieces = f.Pieces->GetValue();
  TSList sections(true);
  // The keys are narrowed to 8 bits here, so the numbers passed must fit a qint8. The options are
  // made with new and handed to the list, and the test never deletes them itself.
  const auto section = [&](SK AKind, int ASeason, IK AInterval, int AId) {
    auto* option = new TSSectionOption;
    option->SectionKind = AKind;
    option->SeasonId = qint8(ASeason);
    option->IntervalKind = AInterval;
    option->IntervalId = qint8(AId);
    sections.Add(option);
    return option;
  };
  TSSectionOption* primary = section(SK::sckPrimary, 0, IK::ikRequest, 0);
  // Differs from the first option in the season alone, so a finder that ignored the season would
  // return primary for it.
  TSSectionOption* lastSeason = section(SK::sckPrimary, 1, IK::ikRequest, 0);
  TSSectionOption* month = section(SK::sckPrimary, 0, IK::ikMonth, 2);
  section(SK::sckPrimary, 0, IK::ikRequest, 0);  // a second with the same keys is never found
  EXPECT_EQ(FindSectionOption(&sections, SK::sckPrimary, 0, IK::ikRequest, 0), primary);
  EXPECT_EQ(FindSectionOption(&sections, SK::sckPrimary, 1, IK::ikRequest, 0), lastSeason);
  EXPECT_EQ(FindSectionOption(&sections, SK::sckPrimary, 0, IK::ikMonth, 2), month);
  // The month section has interval id 2. Asking for 1 with all other keys equal must miss, which
  // shows that the id counts and not just the interval kind.
  EXPECT_EQ(FindSectionOption(&sections, SK::sckPrimary, 0, IK::ikMonth, 1), nullptr);
  EXPECT_EQ(FindSectionOption(&sections, SK::sckSecondary, 0, IK::ikRequest, 0), nullptr);
  // A null list is valid input and means that nothing is found.
  EXPECT_EQ(FindSectionOption(nullptr, SK::sckPrimary, 0, IK::ikRequest, 0), nullptr);

  // A code slice is found whatever its value; a quantity slice by value and section.
  TSList slices(true);
  auto* code = new TSSliceOption;
  code->SliceKind = TSSliceKind::slkCode;
  code->Value = amount;
  slices.Add(code);
  auto* quantity = new TSSliceOption;
  quantity->SliceKind = TSSliceKind::slkQuantity;
  quantity->Value = amount;
  // Season and interval are left at their defaults; the search that must find this slice passes 0,
  // ikRequest and 0 for them.
  quantity->SectionKind = SK::sckPrimary;
  slices.Add(quantity);
  // Not only the value but also the section, season and interval differ from anything set on the
  // code slice, and it is still found: its kind is enough.
  EXPECT_EQ(FindSliceOption(&slices, TSSliceKind::slkCode, pieces, SK::sckSecondary, 3, IK::ikWeek, 1), code);
  EXPECT_EQ(FindSliceOption(&slices, TSSliceKind::slkQuantity, amount, SK::sckPrimary, 0, IK::ikRequest, 0), quantity);
  // This miss and the next each change one key of the search that succeeded, first the value, then
  // the section.
  EXPECT_EQ(FindSliceOption(&slices, TSSliceKind::slkQuantity, pieces, SK::sckPrimary, 0, IK::ikRequest, 0), nullptr);
  EXPECT_EQ(FindSliceOption(&slices, TSSliceKind::slkQuantity, amount, SK::sckSecondary, 0, IK::ikRequest, 0),
            nullptr);
  // The value and section match the quantity slice, but no slice of this kind is listed, so
  // neither of the other two may answer for it.
  EXPECT_EQ(FindSliceOption(&slices, TSSliceKind::slkDescription, amount, SK::sckPrimary, 0, IK::ikRequest, 0),
            nullptr);

  // Columns also tell their level, display and whether they are labels.
  TSList columns(true);
  // Value, section and display type are the same for all columns here, so the finder has only the
  // level and the label flag to tell them apart.
  const auto column = [&](TSLevelEntity* ALevel, TSDisplayKind AKind, bool ALabel) {
    auto* option = new TSColumnOption;
    option->Value = amount;
    option->LevelEntity = ALevel;
    option->SectionKind = SK::sckPrimary;
    option->DisplayType = TSDisplayType::dtValue;
    option->DisplayKind = AKind;
    option->IsLabel = ALabel;
    columns.Add(option);
    return option;
  };
  // This column and the next differ in the label flag alone. The label is added first, so a finder
  // that skipped the flag would return it for both searches.
  TSColumnOption* label = column(f.Customer, TSDisplayKind::dkNone, true);
  TSColumnOption* data = column(f.Customer, TSDisplayKind::dkNone, false);
  TSColumnOption* product = column(f.Product, TSDisplayKind::dkNone, false);
  const auto find = [&](TSLevelEntity* ALevel, bool ALabel) {
    return FindColumnOption(&columns, amount, ALevel, SK::sckPrimary, 0, IK::ikRequest, 0, TSDisplayType::dtValue,
                            TSDisplayKind::dkNone, ALabel);
  };
  EXPECT_EQ(find(f.Customer, true), label);
  EXPECT_EQ(find(f.Customer, false), data);
  EXPECT_EQ(find(f.Product, false), product);
  // No column was added for this level, so equal remaining keys must not be enough.
  EXPECT_EQ(find(f.Date, false), nullptr);
  // The reverse case: level, section and flag fit the second column, and only the value is another
  // one.
  EXPECT_EQ(FindColumnOption(&columns, pieces, f.Customer, SK::sckPrimary, 0, IK::ikRequest, 0,
                             TSDisplayType::dtValue, TSDisplayKind::dkNone, false),
            nullptr);
}

TEST(KernelFinders, ValueLevelSeriesAndItemOptions) {
  TSQueryFixture f;
  TSValue* amount = f.Amount->GetValue();
  TSValue* pieces = f.Pieces->GetValue();
  TSList values(true);
  auto* value = new TSValueOption;
  value->Value = pieces;
  values.Add(value);
  EXPECT_EQ(FindValueOption(&values, pieces), value);
  EXPECT_EQ(FindValueOption(&values, amount), nullptr);
  EXPECT_EQ(FindValueOption(nullptr, pieces), nullptr);

  TSList levels(true);
  auto* level = new TSLevelOption;
  level->LevelEntity = f.Product;
  levels.Add(level);
  EXPECT_EQ(FindLevelOption(&levels, f.Product), level);
  EXPECT_EQ(FindLevelOption(&levels, f.Customer), nullptr);

  TSList series(true);
  // Only value and kind are set. The search below finds the option with the primary section,
  // season 0 and the request interval, and must miss it once the season is 1.
  auto* line = new TSSeriesOption;
  line->Value = amount;
  line->SeriesKind = TSSeriesKind::skData;
  series.Add(line);
  EXPECT_EQ(FindSeriesOption(&series, amount, TSSeriesKind::skData, SK::sckPrimary, 0, IK::ikRequest, 0), line);
  EXPECT_EQ(FindSeriesOption(&series, amount, TSSeriesKind::skData, SK::sckPrimary, 1, IK::ikRequest, 0), nullptr);

  // Items by band and equal keys.
  TSList items(true);
  // Each call builds a new array holding one integer key. The temporary pointer lives until the
  // whole expression ends, so the dereferenced array stays valid during the search.
  const auto keys = [](qint32 ACode) {
    auto array = std::make_unique<TSDataArray>();
    array->AddData(&ACode, TSDataType::dtInteger);
    return array;
  };
  auto* item = new TSItemOption;
  item->BandKind = TSBandKind::bkData;
  // A named constant is needed because AddData takes an address, and a literal has none.
  const qint32 seven = 7;
  item->DataArray.AddData(&seven, TSDataType::dtInteger);
  items.Add(item);
  EXPECT_EQ(FindItemOption(&items, TSBandKind::bkData, *keys(7)), item);
  // Same band but another key, then the same key in another band: both parts must agree.
  EXPECT_EQ(FindItemOption(&items, TSBandKind::bkData, *keys(8)), nullptr);
  EXPECT_EQ(FindItemOption(&items, TSBandKind::bkTotal, *keys(7)), nullptr);

  TSList styles(true);
  auto* style = new TSItemSheetStyleOption;
  style->Value = amount;
  style->SheetObjectKind = TSSheetObjectKind::sokColumn;
  style->SectionKind = SK::sckPrimary;
  styles.Add(style);
  EXPECT_EQ(FindItemSheetStyleOption(&styles, amount, TSSheetObjectKind::sokColumn, SK::sckPrimary, 0, IK::ikRequest, 0,
                                     TSDisplayType::dtNone, TSDisplayKind::dkNone),
            style);
  // Only the kind of sheet object differs from the search before it, so that key alone must make
  // it miss.
  EXPECT_EQ(FindItemSheetStyleOption(&styles, amount, TSSheetObjectKind::sokSlice, SK::sckPrimary, 0, IK::ikRequest, 0,
                                     TSDisplayType::dtNone, TSDisplayKind::dkNone),
            nullptr);
}

// Operands first, else by code; the given order decides among codes that are equal, and a
// cycle still gives every item once.
TEST(KernelFinders, DataParsersComeAfterTheValuesTheyRead) {
  // Declared from the operand upwards, as each value takes the address of the one it reads.
  TSTestValue c(u"C"_s);
  TSTestValue b(u"B"_s, {&c});
  TSTestValue a(u"A"_s, {&b});
  TSTestValue d(u"D"_s);
  // Shares the code of the value above but reads nothing, so it is free to come out first.
  TSTestValue a2(u"A"_s);
  // Owns the parsers while the plain pointers beside it are sorted. Growing this vector moves the
  // owning pointers, not the parsers, so the addresses already taken stay valid.
  std::vector<std::unique_ptr<TSDataParser>> owned;
  std::vector<TSDataParser*> parsers;
  for (TSValue* value : {static_cast<TSValue*>(&d), static_cast<TSValue*>(&a), static_cast<TSValue*>(&a2),
                         static_cast<TSValue*>(&c), static_cast<TSValue*>(&b)}) {
    owned.push_back(std::make_unique<TSDataParser>());
    owned.back()->Value = value;
    parsers.push_back(owned.back().get());
  }
  SortDataParsers(parsers);
  std::vector<const TSValue*> order;
  for (const TSDataParser* parser : parsers) order.push_back(parser->Value);
  // Given as D, A, A2, C, B. At the start D, A2 and C wait for nothing, and A2 has the lowest
  // code. C follows, which frees B, and B frees A; both precede D by code. A was given before A2
  // but comes later, because operands outrank the given order.
  EXPECT_EQ(order, (std::vector<const TSValue*>{&a2, &c, &b, &a, &d}));

  // A reads Y, which reads X, which reads A.
  TSTestValue x(u"X"_s, {&a});
  TSTestValue y(u"Y"_s, {&x});
  // Replaces the earlier operand B, so the three values now form a closed ring in which none is
  // free to start.
  a.Reads = {&y};
  // Drops only the plain pointers; the parsers of the first part stay alive in the owning vector.
  parsers.clear();
  for (TSValue* value : {static_cast<TSValue*>(&y), static_cast<TSValue*>(&x), static_cast<TSValue*>(&a)}) {
    owned.push_back(std::make_unique<TSDataParser>());
    owned.back()->Value = value;
    parsers.push_back(owned.back().get());
  }
  SortDataParsers(parsers);
  // The set below would hide a duplicate, so the count is checked as well. Three parsers with
  // three different values mean that none was lost or repeated. Their order within the cycle is
  // not tested.
  ASSERT_EQ(parsers.size(), 3u);
  std::set<const TSValue*> seen;
  for (const TSDataParser* parser : parsers) seen.insert(parser->Value);
  EXPECT_EQ(seen.size(), 3u);
}

TEST(KernelFinders, WarningsByKindThenNumberKeepingEqualsInPlace) {
  TSList warnings(true);
  const auto warning = [&](TSEventKind AKind, quint16 AId) {
    auto* result = new TSWarning(AId, {});
    result->EventKind = AKind;
    warnings.Add(result);
    return result;
  };
  TSWarning* w1 = warning(TSEventKind::ekWarning, 9700);
  TSWarning* e2 = warning(TSEventKind::ekError, 9710);
  TSWarning* e1 = warning(TSEventKind::ekError, 9705);
  // Equal to the first warning in kind and number, so only its place in the list sets it apart.
  TSWarning* w2 = warning(TSEventKind::ekWarning, 9700);
  SortWarnings(warnings);
  // Kind outranks number: both errors precede the warnings although 9700 is the lowest number.
  // Among the errors 9705 passes 9710, which was added before it. The comparison is by address, so
  // swapping the two equal warnings would fail.
  EXPECT_EQ(std::vector<TSObject*>(warnings.begin(), warnings.end()), (std::vector<TSObject*>{e1, e2, w1, w2}));
}

TEST(KernelFinders, ColumnOptionsByRowThenPlace) {
  TSList columns(true);
  // The right edge is not stored but follows from left plus width. The four columns below span 0
  // to 300, 100 to 200, 0 to 100 and 300 to 350, in the order they are made.
  const auto column = [&](int ATop, int ALeftPosition, int AGridLeft, int AWidth, bool ARightAligned = false) {
    auto* option = new TSColumnOption;
    option->TopPosition = ATop;
    option->LeftPosition = ALeftPosition;
    option->GridLeft = AGridLeft;
    option->ColumnGridLeft = AGridLeft;
    option->ColumnGridWidth = AWidth;
    if (ARightAligned) option->OptionFlags.Include(TSOptionFlag::ofRightAligned);
    columns.Add(option);
    return option;
  };
  TSColumnOption* lowerFirst = column(1, 0, 0, 300);
  TSColumnOption* upperSecond = column(0, 1, 100, 100);
  TSColumnOption* upperFirst = column(0, 0, 0, 100);
  TSColumnOption* lowerSecond = column(1, 1, 300, 50, true);
  // Each order starts again from the same unsorted columns. The working list is made with false,
  // unlike the one it copies from, because the options must survive it for the next call.
  const auto sorted = [&](TSListSortCompare ACompare) {
    TSList list(false);
    list.Assign(&columns);
    list.Sort(ACompare);
    return std::vector<TSObject*>(list.begin(), list.end());
  };
  // The row comes first, then the position within it, so the upper column starting at 100 precedes
  // the lower one starting at 0.
  EXPECT_EQ(sorted(CompareColumnOptions), (std::vector<TSObject*>{upperFirst, upperSecond, lowerFirst, lowerSecond}));
  // Across rows the left edges decide, then the right edges, then the row.
  EXPECT_EQ(sorted(CompareColumnOptionsByGridLeft),
            (std::vector<TSObject*>{upperFirst, lowerFirst, upperSecond, lowerSecond}));
  // Two columns start at 0; the one ending at 100 precedes the one ending at 300, and the column
  // starting at 100 follows both.
  EXPECT_EQ(sorted(CompareColumnOptionsByGridBounds),
            (std::vector<TSObject*>{upperFirst, lowerFirst, upperSecond, lowerSecond}));
  // By right edge the order is 100, 200, 300, 350, so the wide lower column now falls behind the
  // second upper one.
  EXPECT_EQ(sorted(CompareColumnOptionsByGridRight),
            (std::vector<TSObject*>{upperFirst, upperSecond, lowerFirst, lowerSecond}));
  // A missing option sorts after every other.
  EXPECT_GT(CompareColumnOptions(nullptr, upperFirst), 0);
  // Swapping the arguments must flip the sign, and an option must equal itself, or a sort using
  // this comparison would have no consistent order.
  EXPECT_LT(CompareColumnOptions(upperFirst, nullptr), 0);
  EXPECT_EQ(CompareColumnOptions(upperFirst, upperFirst), 0);

  TSList series(true);
  auto* second = new TSSeriesOption;
  second->Position = 2;
  auto* first = new TSSeriesOption;
  first->Position = 1;
  // Added in the wrong order on purpose, so the check fails if the sort does nothing.
  series.Add(second);
  series.Add(first);
  series.Sort(CompareSeriesOptionsByPosition);
  EXPECT_EQ(series[0], first);
}
