// Shared repository routines: writers of children and links, field groups, conversions of
// older values, value helpers and orderings.
#include <QtCore/qstringliteral.h>

#include <random>

#include "foundation/gridcellstyle.h"
#include "repository/catalog.h"
#include "repository/connection.h"
#include "repository/datawarehouse.h"
#include "repository/dimensiontable.h"
#include "repository/tabletree.h"
#include "repository/dimension.h"
#include "repository/period.h"
#include "repository/spanning.h"
#include "repository/repositoryhelpers.h"
#include "repositoryfixture.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;
using K = TSRepositoryObjectKind;

namespace {

// Holds three templates coded A, B and C at indexes 0, 1 and 2, which the tests address by number.
// Link lists built with false refer to these objects without owning them, so this list has to
// outlive them.
class RepositoryHelpers : public RepositoryTest {
 protected:
  RepositoryHelpers() {
    for (const char16_t* code : {u"A", u"B", u"C"})
      templates.AddOwned(std::make_unique<TSTestTemplate>())->SetCode(QString::fromUtf16(code));
  }
  TSRepositoryList templates{true, K::rokTemplate};
  // Passed to the readers as the object on whose behalf references are read; a reference that
  // cannot be resolved would mark it invalid.
  TSTestTemplate reader;
};

}  // namespace

// Writes two link lists and reads them back in the same order. A list that stands for its whole
// source is stored as two flags, whereas a partial list adds the codes of its objects.
TEST_F(RepositoryHelpers, ObjectLinksRoundTrip) {
  TSRepositoryList all(false, K::rokTemplate, &templates, &templates, {TSListState::lsAllAssigned});
  TSRepositoryList some(false, K::rokTemplate, &templates, &templates, {TSListState::lsAutoSort});
  some.Add(templates[2]);
  some.Add(templates[0]);
  TSClipboardFile file;
  // Appends one record per list in the order given, so the first record belongs to the complete
  // list and the second to the partial one.
  AppendObjectLinks(file, {&all, &some});
  auto reread = Reread(file);
  EXPECT_EQ(reread->FieldCount(), 3);  // the tag and two Booleans, no codes
  TSRepositoryList readAll(false, K::rokTemplate, &templates, &templates);
  // Put in beforehand so that the empty result below proves that reading discards the old contents
  // instead of adding to them.
  readAll.Add(templates[1]);
  // Field 0 of a record is its tag. The cursor has to be moved past it by hand, or the reader
  // would take the tag for the first flag.
  reread->IncNextIndex();
  readAll.ReadObjectLinks(*reread, &reader);
  EXPECT_TRUE(readAll.IsEmpty());
  EXPECT_TRUE(readAll.States().Contains(TSListState::lsAllAssigned));
  // Moving to the next record leaves the cursor on that record's tag, so the step past field 0 is
  // needed again.
  reread->Next();
  reread->IncNextIndex();
  TSRepositoryList readSome(false, K::rokTemplate, &templates, &templates);
  readSome.ReadObjectLinks(*reread, &reader);
  EXPECT_TRUE(readSome.IsEqual(&some, true));
  EXPECT_TRUE(readSome.States().Contains(TSListState::lsAutoSort));
}

// Two writers treat an internal object differently: the child writer leaves it out, while the
// writer of explicitly named objects stores it. A null entry in the explicit list leaves no
// record. With B internal, the file holds A, C and then B, at three records an object.
TEST_F(RepositoryHelpers, ChildObjectsLeaveInternalOnesOut) {
  templates.Item(1)->States.Include(TSObjectState::osInternal);
  TSClipboardFile file;
  AppendChildObjects(file, {&templates});
  AppendTagFileObjects(file, {templates.Item(1), nullptr});
  // A and C as children, then B on its own.
  EXPECT_EQ(RecordTags(file), (QList<int>{943, 767, 9, 943, 767, 9, 943, 767, 9}));
  // Record 0 opens the first object with its kind tag, so a single step reaches record 1, which
  // carries the code in field 1.
  file.BeginOfFile();
  file.Next();
  EXPECT_EQ(file.GetString(1), u"A"_s);
  // From record 1, three steps lead over the end mark and the next opening tag to record 4, the
  // code of the second object. Finding C there shows that B was passed over.
  for (int i = 0; i < 3; ++i) file.Next();
  EXPECT_EQ(file.GetString(1), u"C"_s);
}

// The two field groups share one record and have no tags of their own. They must therefore be read
// in the order in which they were written: kind and type first, then section, season, interval
// kind and interval.
TEST(RepositoryFieldGroups, DisplayKindTypeAndSectionIntervalRoundTrip) {
  TSClipboardFile file;
  file.AppendFileTag(500);
  AddDisplayKindAndType(file, TSDisplayKind::dkCumPerc, TSDisplayType::dtStat);
  AddSectionInterval(file, TSSectionKind::sckCompare, -2, TSIntervalKind::ik3Months, 7);
  auto reread = Reread(file);
  reread->IncNextIndex();
  // Both variables start with values other than the expected ones, so a reader that left them
  // untouched would fail the comparison. The section group below is prepared in the same way.
  TSDisplayKind kind = TSDisplayKind::dkNone;
  TSDisplayType type = TSDisplayType::dtNone;
  NextDisplayKindAndType(*reread, kind, type);
  EXPECT_EQ(kind, TSDisplayKind::dkCumPerc);
  EXPECT_EQ(type, TSDisplayType::dtStat);
  TSSectionKind section = TSSectionKind::sckItem;
  // The season goes through the file as -2, which shows that its sign survives.
  qint32 season = 0, interval = 0;
  TSIntervalKind intervalKind = TSIntervalKind::ikRequest;
  NextSectionInterval(*reread, section, season, intervalKind, interval);
  EXPECT_EQ(section, TSSectionKind::sckCompare);
  EXPECT_EQ(season, -2);
  EXPECT_EQ(intervalKind, TSIntervalKind::ik3Months);
  EXPECT_EQ(interval, 7);
}

// Reads the same bytes under two format versions. An older file may use rkLookupSheet, which
// becomes rkListSheet; a name known to neither version gives an empty result and no exception.
TEST(RepositoryFieldGroups, ReportKindsOfOlderFiles) {
  TSClipboardFile file;
  file.AppendFileTag(370);
  file.AddAnsiString(u"rkLookupSheet"_s);
  file.AddAnsiString(u"rkChart"_s);
  file.AddAnsiString(u"rkNothing"_s);
  auto old = Reread(file, 6000000);
  old->IncNextIndex();
  // The three calls consume one field each, including the unknown name, so an unreadable kind does
  // not stop the reading of what follows it.
  EXPECT_EQ(NextReportKind(*old), TSReportKind::rkListSheet);
  EXPECT_EQ(NextReportKind(*old), TSReportKind::rkChart);
  EXPECT_EQ(NextReportKind(*old), std::nullopt);
  // A second copy starts again at the first field, so the call below meets rkLookupSheet, this
  // time without the translation for older files.
  auto current = Reread(file);
  current->IncNextIndex();
  EXPECT_EQ(NextReportKind(*current), std::nullopt);  // no such name in the current files
}

// Table of old display types against the pair of type and kind that replaces them. The section can
// decide the outcome: dtPerc becomes dtCompare with dkCompPerc in a comparison section, but dtStat
// with dkPerc in a primary one.
TEST(RepositoryConversions, LegacyDisplayTypesAndGroupKinds) {
  using L = TSDisplayType6XXXXXX;
  using T = TSDisplayType;
  using D = TSDisplayKind;
  // One row: the old type, whether it stands in a comparison section, and the expected new pair.
  struct TSCase {
    L Legacy;
    bool Compare;
    T Type;
    D Kind;
  };
  const TSCase cases[] = {
      {L::dtAvg, false, T::dtStat, D::dkAvg},          {L::dtCounter, false, T::dtCounter, D::dkNone},
      {L::dtFiller, false, T::dtNone, D::dkNone},      {L::dtPerc, true, T::dtCompare, D::dkCompPerc},
      {L::dtPerc, false, T::dtStat, D::dkPerc},        {L::dtPivotPerc, false, T::dtStat, D::dkPercPivot},
      {L::dtProgAbs, false, T::dtStat, D::dkCum},      {L::dtProgPerc, true, T::dtStat, D::dkCumPerc},
      {L::dtSystem, false, T::dtSystem, D::dkNone},    {L::dtTotalPerc, false, T::dtStat, D::dkPercTotal},
      {L::dtValue, true, T::dtCompare, D::dkComp},     {L::dtValue, false, T::dtValue, D::dkNone},
  };
  for (const TSCase& c : cases) {
    // Names the row in a failure message, since the expectations in the loop are the same lines
    // for all rows.
    SCOPED_TRACE(EnumName(c.Legacy).toStdString() + (c.Compare ? " compare" : ""));
    T type = T::dtSystem;
    // dkSeek is the result of no row, so a conversion that forgot to set the kind would be
    // noticed.
    D kind = D::dkSeek;
    ConvertLegacyDisplayType(c.Compare ? TSSectionKind::sckCompare : TSSectionKind::sckPrimary, c.Legacy, type, kind);
    EXPECT_EQ(type, c.Type);
    EXPECT_EQ(kind, c.Kind);
  }
  // An old group kind of none turns into ikRequest and not into an empty value; the two kinds
  // after it keep their meaning.
  EXPECT_EQ(ConvertLegacyGroupKind(TSGroupKind6XXXXXX::gkNone), TSIntervalKind::ikRequest);
  EXPECT_EQ(ConvertLegacyGroupKind(TSGroupKind6XXXXXX::gk15Days), TSIntervalKind::ik15Days);
  EXPECT_EQ(ConvertLegacyGroupKind(TSGroupKind6XXXXXX::gkTotal), TSIntervalKind::ikTotal);
}

// Fixed-size types report their bytes, and a text of variable length reports 0, so a caller cannot
// use the result as a length for such a type. Display kinds and units are translated to their
// counterparts, with years becoming a scale of twelve months.
TEST(RepositoryValues, SizesScalesAndFormatTypes) {
  EXPECT_EQ(GetDataTypeSize(TSDataType::dtBoolean), 1);
  EXPECT_EQ(GetDataTypeSize(TSDataType::dtDate), 4);
  EXPECT_EQ(GetDataTypeSize(TSDataType::dtDateTime), 8);
  EXPECT_EQ(GetDataTypeSize(TSDataType::dtSmallint), 2);
  EXPECT_EQ(GetDataTypeSize(TSDataType::dtVarChar), 0);
  EXPECT_EQ(PeriodDisplayKindToPeriodScale(TSPeriodDisplayKind::pdkYears), TSPeriodScale::ps12Months);
  EXPECT_EQ(PeriodDisplayKindToPeriodScale(TSPeriodDisplayKind::pdkWeeks), TSPeriodScale::psWeek);
  EXPECT_EQ(UnitKindToDataFormatType(TSUnitOfMeasurementKind::umkGeneric), TSDataFormatType::dftFloat);
  EXPECT_EQ(UnitKindToDataFormatType(TSUnitOfMeasurementKind::umkHundredthsOfAnHour),
            TSDataFormatType::dftHundredthsOfAnHour);
}

// The order is decided step by step: code, opened state, connection, and finally a tie-break that
// keeps two distinct objects from comparing as equal. Only an object compared with itself gives 0.
TEST(RepositoryOrderings, DataWarehousesByCodeThenOpenedAndNeverEqual) {
  TSDatawarehouse a, b, c, d;
  a.SetCode(u"B"_s);
  b.SetCode(u"B"_s);
  c.SetCode(u"A"_s);
  d.SetCode(u"b"_s);
  // Gives b the same code as a but an opened state, so the second criterion alone separates them.
  b.States.Include(TSObjectState::osOpened);
  EXPECT_LT(CompareDatawarehouses(&c, &a), 0);  // code first
  // Upper-case B precedes lower-case b by character value; a comparison that ignored case would
  // have found a tie here.
  EXPECT_LT(CompareDatawarehouses(&a, &d), 0);  // case-sensitive
  EXPECT_LT(CompareDatawarehouses(&b, &a), 0);  // then opened ones first
  EXPECT_GT(CompareDatawarehouses(&a, &b), 0);
  EXPECT_EQ(CompareDatawarehouses(&a, &a), 0);
  TSDatawarehouse e, f;
  e.SetCode(u"X"_s);
  f.SetCode(u"X"_s);
  // These two agree in code, state and connection. Which one comes first is left open, so the test
  // asks just for a result other than 0 and for the opposite result when the arguments are
  // swapped, as sorting requires.
  EXPECT_NE(CompareDatawarehouses(&e, &f), 0);
  EXPECT_EQ(CompareDatawarehouses(&e, &f), -CompareDatawarehouses(&f, &e));
  // Then those whose connection allows LAN mode first.
  e.Connection->ConnectionModes = TSConnectionModes{TSConnectionMode::cmSocket};
  // With e restricted to sockets and f keeping its initial modes, the connection now decides, and
  // the direction is fixed whatever the tie-break said before.
  EXPECT_GT(CompareDatawarehouses(&e, &f), 0);
  EXPECT_LT(CompareDatawarehouses(&f, &e), 0);
}

// Knots sort by join level, then key fields before others, then field position, then the key count
// of the table. The pairs below agree in the earlier criteria, so that a later one has to decide.
TEST(KnotOrder, ByLevelKeyPositionAndKeyCount) {
  TSCatalog catalog;
  TSDimensionTable* narrow = catalog.AddDimensionTable();
  TSDimensionTable* wide = catalog.AddDimensionTable();
  for (TSDimensionTable* table : {narrow, wide})
    for (int i = 0; i < 3; ++i) table->AddField()->SetCode(u"F"_s + QString::number(i));
  // The fields below this index form the key: F0 in the narrow table, F0 and F1 in the wide one.
  // The field F1 is thus a key field in one table and not in the other.
  narrow->KeyCount = 1;
  wide->KeyCount = 2;
  // Both branches are declared before the list of knots, which points to them, and so they outlive
  // it.
  TSBranch root, joined;
  joined.JoinLevel = 1;
  // Returns a bare pointer that each caller wraps at once, handing ownership to the list; branch
  // and field are merely referred to.
  const auto knot = [](TSBranch* ABranch, TSField* AField) {
    auto* result = new TSKnot;
    result->Branch = ABranch;
    result->Field = AField;
    return result;
  };
  // Listed from the last to the first in the expected order.
  TSListOf<TSKnot> knots{true};
  // A key field at position 0, which would come first on any other criterion, yet its join level
  // of 1 puts it last.
  TSKnot* deeper = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&joined, narrow->Field(0))));
  TSKnot* wideNonKey = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&root, wide->Field(2))));
  TSKnot* narrowNonKey = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&root, narrow->Field(2))));
  TSKnot* narrowSecond = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&root, narrow->Field(1))));
  TSKnot* wideKey = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&root, wide->Field(1))));
  TSKnot* narrowKey = knots.AddOwned(std::unique_ptr<TSKnot>(knot(&root, narrow->Field(0))));
  knots.Sort(CompareKnots);
  // Worked through: at position 1 the wide table's F1 precedes the narrow table's F1 because it is
  // a key field. At position 2 neither is a key, so the table with one key field precedes the
  // table with two.
  const QList<TSKnot*> expected{narrowKey, wideKey, narrowSecond, narrowNonKey, wideNonKey, deeper};
  for (int i = 0; i < expected.size(); ++i) EXPECT_EQ(knots.GetObject(i), expected[i]) << i;
  EXPECT_EQ(CompareKnots(narrowNonKey, narrowNonKey), 0);
}

namespace {

// Items with a key and the items they must follow.
struct TSNode : TSObject {
  // Keeps bare pointers to the items that must come first, so those nodes have to live as long as
  // this one.
  TSNode(int AKey, std::vector<const TSNode*> AAfter = {}) : Key(AKey), After(std::move(AAfter)) {}
  int Key;
  std::vector<const TSNode*> After;
};

// Knows direct predecessors only. That a grandchild also comes after its grandparent has to result
// from the sort itself.
bool MustFollow(TSObject* A, TSObject* B) {
  const auto& after = static_cast<TSNode*>(A)->After;
  return std::find(after.begin(), after.end(), static_cast<TSNode*>(B)) != after.end();
}
// Negative when A has the smaller key. The keys used here are small and not negative, so the
// difference cannot overflow.
int ByKey(TSObject* A, TSObject* B) { return static_cast<TSNode*>(A)->Key - static_cast<TSNode*>(B)->Key; }

// Reduces a list to its keys, so that a whole order can be compared in one expectation.
QList<int> Keys(const TSList& AList) {
  QList<int> keys;
  for (TSObject* item : AList) keys << static_cast<TSNode*>(item)->Key;
  return keys;
}

}  // namespace

TEST(RepositoryOrderings, PrecedenceComesBeforeTheKey) {
  // Child 1 of parent 9; 5 unrelated; 3 follows 1 (a grandchild of 9).
  TSNode parent(9), child(1, {&parent}), other(5), grandchild(3, {&child});
  TSList list(false);
  // Added with followers ahead of the items they depend on, so the input order cannot satisfy the
  // rule by chance.
  for (TSNode* node : {&grandchild, &other, &child, &parent}) list.Add(node);
  // Keys alone would give 1, 3, 5, 9. At the start only 5 and 9 wait for nothing, and 5 is
  // smaller; 9 then releases 1, and 1 releases 3, which makes 5, 9, 1, 3.
  SortByPrecedence(list, MustFollow, ByKey);
  EXPECT_EQ(Keys(list), (QList<int>{5, 9, 1, 3}));

  // A cycle does not stop the sort: its items follow in key order.
  TSNode x(2), y(1, {&x});
  // Closes the cycle afterwards, because each node needs the address of the other. No order can
  // satisfy both, so the keys decide.
  x.After = {&y};
  TSList cycle(false);
  cycle.Add(&x);
  cycle.Add(&y);
  SortByPrecedence(cycle, MustFollow, ByKey);
  EXPECT_EQ(Keys(cycle), (QList<int>{1, 2}));
}

// Compares no fixed order but tests the rule itself on 300 items: whatever an item must follow
// stands before it in the result.
TEST(RepositoryOrderings, EveryPrecedenceHoldsInALargeRandomForest) {
  // The constant seed builds the same forest on every run, so a failure can be repeated.
  std::mt19937 random(7);
  std::vector<std::unique_ptr<TSNode>> nodes;
  for (int i = 0; i < 300; ++i) {
    // Only 50 different keys for 300 nodes, so many are equal and the sort has to cope with
    // duplicates.
    auto node = std::make_unique<TSNode>(int(random() % 50));
    // About two nodes in three get a predecessor. It is picked from those already stored, before
    // the new one is added, which rules out cycles. The test for i > 0 also prevents a division by
    // zero while the vector is empty.
    if (i > 0 && random() % 3) node->After.push_back(nodes[random() % nodes.size()].get());
    nodes.push_back(std::move(node));
  }
  TSList list(false);
  // Filled backwards, so that each dependent node enters ahead of its predecessor and the sort has
  // real work to do.
  for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) list.Add(it->get());
  SortByPrecedence(list, MustFollow, ByKey);
  // Stops here if items were lost or doubled, since the positions compared below would then mean
  // little.
  ASSERT_EQ(list.Count(), 300);
  for (const auto& node : nodes)
    for (const TSNode* before : node->After) EXPECT_LT(list.IndexOf(before), list.IndexOf(node.get()));
}

// The function takes the kept style by reference and replaces it only if the candidate needs more
// room in the given direction. A sequence of calls thus leaves the largest one, and each step
// below builds on the result of the previous one.
TEST(RepositoryValues, TheStyleThatNeedsMorePrinterRoomIsKept) {
  TSGridCellStyle small, tall, wide;
  small.FontParams = {0, u"Arial"_s, 8, {}};
  tall.FontParams = {0, u"Arial"_s, 8, {}};
  tall.VerticalMargin = 12;
  wide.FontParams = {0, u"Arial"_s, 8, {}};
  wide.HorizontalMargin = 20;
  // Prepares the measurements that the comparison relies on, so it has to run before the first
  // call. The margins set above must already be in place.
  for (TSGridCellStyle* style : {&small, &tall, &wide}) style->AcquirePainter(1.0, 96, -1, 0, 0, 1, false, false, false);
  const TSGridCellStyle* kept = &small;
  MaxPrinterExtentStyle(kept, &tall, TSExtentKind::ekHeight);
  EXPECT_EQ(kept, &tall);
  // The wide style differs from the small one in its horizontal margin alone, so by height it
  // cannot displace the tall one; by width, in the next call, it can.
  MaxPrinterExtentStyle(kept, &wide, TSExtentKind::ekHeight);
  EXPECT_EQ(kept, &tall);
  MaxPrinterExtentStyle(kept, &wide, TSExtentKind::ekWidth);
  EXPECT_EQ(kept, &wide);
  MaxPrinterExtentStyle(kept, &small, TSExtentKind::ekWidth);  // needs less: stays
  EXPECT_EQ(kept, &wide);
  MaxPrinterExtentStyle(kept, nullptr, TSExtentKind::ekWidth);
  EXPECT_EQ(kept, &wide);
  TSGridCellStyle unprepared;
  // This margin is ten times the widest one above, but the style was never prepared, and so it
  // does not replace the kept one.
  unprepared.HorizontalMargin = 200;
  MaxPrinterExtentStyle(kept, &unprepared, TSExtentKind::ekWidth);
  EXPECT_EQ(kept, &wide);
  const TSGridCellStyle* none = nullptr;
  // Without a style to start from nothing is chosen, so a caller has to supply a first one.
  MaxPrinterExtentStyle(none, &tall, TSExtentKind::ekHeight);
  EXPECT_EQ(none, nullptr);
}

// Parenthood is no sort order: dimensions and periods are placed after those they depend
// on, then by the key; calendars and periods of a kernel sort by their keys.
TEST(RepositoryOrderings, ParentsFirstThenTheKey) {
  TSDimension child, parent, other;
  child.SetCode(QStringLiteral("a"));
  parent.SetCode(QStringLiteral("B"));
  other.SetCode(QStringLiteral("c"));
  // Ignoring case the codes run a, B, c. This link demands that B come before a, while c has no
  // such tie.
  child.AcquireParentEntities().Add(&parent);
  TSList dimensions(false);
  for (TSObject* item : std::initializer_list<TSObject*>{&other, &child, &parent}) dimensions.Add(item);
  SortDimensions(dimensions);
  EXPECT_EQ(dimensions[0], &parent);
  EXPECT_EQ(dimensions[1], &child);
  EXPECT_EQ(dimensions[2], &other);

  TSPeriod day, month, year;
  day.PeriodScale = TSPeriodScale::psDay;
  month.PeriodScale = TSPeriodScale::psMonth;
  year.PeriodScale = TSPeriodScale::ps12Months;
  TSList periods(false);
  for (TSObject* item : std::initializer_list<TSObject*>{&day, &month, &year}) periods.Add(item);
  // The longest period comes first here: twelve months, month, day. ComparePeriods, further down,
  // puts the shorter scale first, so the two cannot replace each other.
  SortPeriodsByScale(periods);
  EXPECT_EQ(periods[0], &year);
  EXPECT_EQ(periods[1], &month);
  EXPECT_EQ(periods[2], &day);

  TSCalendar solar, fiscal;
  fiscal.BeginMonth = 7;
  EXPECT_LT(CompareCalendars(&solar, &fiscal), 0);
  EXPECT_EQ(CompareCalendars(&solar, &solar), 0);
  // Periods of a kernel: first month, then scale, then description ignoring case.
  TSPeriod fiscalDay;
  fiscalDay.Calendar = &fiscal;
  // By scale alone the day would precede the year. It comes second because its calendar begins in
  // month 7, and the first month is compared before the scale.
  EXPECT_LT(ComparePeriods(&year, &fiscalDay), 0);
  EXPECT_LT(ComparePeriods(&day, &month), 0);
  TSPeriod monthA, monthB;
  monthA.PeriodScale = monthB.PeriodScale = TSPeriodScale::psMonth;
  monthA.SetDescription(QStringLiteral("mese"));
  monthB.SetDescription(QStringLiteral("Mese fiscale"));
  // Ignoring case, the first text is the beginning of the second and so precedes it. By character
  // value the capital M would have reversed the order.
  EXPECT_LT(ComparePeriods(&monthA, &monthB), 0);
  EXPECT_EQ(ComparePeriods(&monthA, &monthA), 0);
}

// The two codes differ in case alone, so a search by code finds the right entry only if it
// compares exactly. The entry without an attribute stands first in the list, and a search has to
// get past it.
TEST(RepositoryLookups, DimensionAttributesByAttributeAndExactCode) {
  TSAttribute colour, size, missing;
  colour.SetCode(QStringLiteral("Colore"));
  size.SetCode(QStringLiteral("COLORE"));
  TSDimensionAttribute none, first, second;
  first.Attribute = &colour;
  second.Attribute = &size;
  TSList list(false);
  for (TSObject* item : std::initializer_list<TSObject*>{&none, &first, &second}) list.Add(item);
  EXPECT_EQ(FindDimensionAttribute(list, &size), &second);
  EXPECT_EQ(FindDimensionAttribute(list, &missing), nullptr);
  EXPECT_EQ(FindDimensionAttributeByCode(list, QStringLiteral("COLORE")), &second);
  EXPECT_EQ(FindDimensionAttributeByCode(list, QStringLiteral("colore")), nullptr);
  // An empty code finds nothing, not even the entry that has no attribute.
  EXPECT_EQ(FindDimensionAttributeByCode(list, QString()), nullptr);
}

// Spannings are grouped by the code of their dimension, ignoring case, and sorted within a
// dimension from short to long.
TEST(RepositoryOrderings, SpanningsByDimensionCodeThenShortestFirst) {
  TSDimension date, year, twin;
  date.SetCode(QStringLiteral("Data"));
  year.SetCode(QStringLiteral("anno"));
  twin.SetCode(QStringLiteral("DATA"));
  // The last day counts, hence the minus one: 7 days from 45000 end at 45006.
  const auto make = [](TSDimension* ADimension, int ADays) {
    auto spanning = std::make_unique<TSSpanning>();
    spanning->Dimension = ADimension;
    spanning->BeginDateTime = 45000;
    spanning->EndDateTime = 45000 + ADays - 1;
    return spanning;
  };
  TSListOf<TSSpanning> list(true);
  TSSpanning* month = list.AddOwned(make(&date, 30));
  TSSpanning* twinWeek = list.AddOwned(make(&twin, 7));
  TSSpanning* whole = list.AddOwned(make(&year, 365));
  TSSpanning* week = list.AddOwned(make(&date, 7));
  list.Sort(CompareSpannings);
  // By character value the capital D would precede the small a, so anno comes first only because
  // case is ignored.
  EXPECT_EQ(list[0], whole);
  // Two dimensions of the same code never mix their spannings.
  const bool dateFirst = list[1] == week;
  EXPECT_EQ(list[1], dateFirst ? week : twinWeek);
  EXPECT_EQ(list[2], dateFirst ? month : week);
  EXPECT_EQ(list[3], dateFirst ? twinWeek : month);
  EXPECT_EQ(CompareSpannings(week, week), 0);
  EXPECT_NE(CompareSpannings(week, twinWeek), 0);
  // Swapping the arguments must reverse the sign, otherwise the result of the sort would depend on
  // the input order.
  EXPECT_EQ(CompareSpannings(week, twinWeek), -CompareSpannings(twinWeek, week));
}
