// The parameters of XML open requests read against a theme's kernel: good requests give
// their levels, values, times, filters and titles; malformed ones give their messages,
// skipping a child that lacks a required attribute and failing for everything else.
#include <gtest/gtest.h>

#include "formats/xmlrequest.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "query/xmlparams.h"
#include "queryfixture.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/value.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Runs fragments of XML through ReadXMLQueryParams and checks what lands in the parameters and
// which messages the user would see. Read wraps a fragment in a source element, parses it and
// fills params from the theme's kernel and the request state; Texts then collects the messages,
// and Message builds the text to expect. The fixture keeps state, params and the captured dialogs
// between calls, so a test can read several fragments in a row, taking the messages of each before
// the next. The last test needs no fixture and converts single texts into record values by data
// type.
class XMLParams : public ::testing::Test {
 protected:
  XMLParams() {
    grant.SetDatamart(&f.Datamart);
    // Every kind of repository object gets full rights, so the cases differ only in their XML and
    // not in what the grant allows.
    grant.GrantParams = std::make_unique<TSGrantParams>();
    for (const TSRepositoryObjectKind kind : EnumValues<TSRepositoryObjectKind>())
      grant.GrantParams->FullRightsRepositoryObjectKinds.Include(kind);
    f.Datamart.PlayGroundGrant = &grant;
    theme->SetCode(u"T_SALES"_s);
    theme->Facts.Add(f.SalesFact);
    // CUSTOMER becomes a text dimension, so filter rows such as C1 or a name with quotes are
    // acceptable values for it.
    f.Customer->SetDataType(TSDataType::dtVarChar);
    f.Customer->States.Include(TSObjectState::osDataTyped);
    // The theme is opened once its fact is in place, because Read works on its kernel. EXPECT is
    // used since an ASSERT returns from the function, which a constructor cannot compile.
    EXPECT_TRUE(theme->Open());
    // YEAR is left out of the scales on offer; the first malformed case asks for it and expects a
    // message.
    state.ScalePeriods = {f.Day, f.Month};
    state.ManualTime = true;
  }
  // Reads the parameters of a source element written in AXML.
  bool Read(const QString& AXML) {
    // Messages already captured for an earlier fragment are dropped, so they do not count for this
    // one.
    ui.Dialogs.clear();
    source = ParseXMLRequest(u"<source objectcode=\"T\" objectkind=\"5\">"_s + AXML + u"</source>"_s);
    // A fragment that does not parse is a mistake in the test itself and is reported apart from a
    // refusal by the reader. The check of source in the return keeps the null pointer from being
    // dereferenced.
    EXPECT_TRUE(source) << AXML.toStdString();
    return source && ReadXMLQueryParams(*source, *theme->GetKernel(), &f.Datamart, state, params);
  }
  // Messages may still be waiting in the deferred queue, so it is drained before the dialogs are
  // read. Taking the texts also empties the list: a second call without a new Read returns
  // nothing.
  QStringList Texts() {
    DrainDeferredMessages();
    QStringList result;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) result << dialog.Text;
    ui.Dialogs.clear();
    return result;
  }
  static QString Message(int AId, const QStringList& AArgs = {}) {
    // The expected text goes through the same markup split, leaving the plain text that a dialog
    // holds.
    return SplitMessageMarkup(GetEventMessage(AId, AArgs)).Text;
  }

  // Declared before the objects that may raise messages, so it is built first and destroyed last.
  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  TSTheme* theme = new TSTheme(&f.Library);
  TSXMLRequestState state;
  // One object serves every Read. The empty request in the levels test expects IsEmpty after a
  // full one, so nothing of an earlier result may survive.
  TSXMLQueryParams params;
  std::unique_ptr<TSXMLNode> source;
};

// One defect per fragment, from unknown objects and wrong attribute values to too many or missing
// filter values. For example, operator 4 is "between" and takes two values, so three of them give
// 9191, while operator 2 without a value gives 9192.
TEST_F(XMLParams, MalformedParametersFailWithTheirMessage) {
  const QString missingCustomer = Message(9455, {GetRepositoryObjectKindCaption(TSRepositoryObjectKind::rokDimension), u"NONE"_s});
  const struct {
    QString Xml;
    QString Message;
  } cases[] = {
      {u"<scaleperiod objectcode=\"YEAR\"/>"_s,
       Message(9455, {GetRepositoryObjectKindCaption(TSRepositoryObjectKind::rokPeriod), u"YEAR"_s})},
      {u"<times><time scenerykind=\"3\" begin=\"20110101\" end=\"20110131\"/></times>"_s,
       Message(9183, {u"3"_s, u"scenerykind"_s, u"time"_s})},
      {u"<levels><level objectkind=\"2\" objectcode=\"AMOUNT\"/></levels>"_s,
       Message(9183, {u"2"_s, u"objectkind"_s, u"level"_s})},
      {u"<levels><level objectkind=\"1\" objectcode=\"NONE\"/></levels>"_s, missingCustomer},
      {u"<levels><level objectkind=\"1\" objectcode=\"CUSTOMER\"/></levels>"
       "<values><value objectkind=\"1\" objectcode=\"CUSTOMER\"/></values>"_s,
       Message(9199)},
      {u"<values><value objectkind=\"4\" objectcode=\"AMOUNT\"/></values>"_s,
       Message(9183, {u"4"_s, u"objectkind"_s, u"value"_s})},
      {u"<lookupfilters><lookupfilter scenerykind=\"2\" objectkind=\"1\" objectcode=\"CUSTOMER\"/></lookupfilters>"_s,
       Message(9183, {u"2"_s, u"scenerykind"_s, u"lookupfilter"_s})},
      {u"<lookupfilters><lookupfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\"/></lookupfilters>"_s,
       Message(9183, {u"2"_s, u"objectkind"_s, u"lookupfilter"_s})},
      {u"<lookupfilters><lookupfilter scenerykind=\"0\" objectkind=\"1\" objectcode=\"CUSTOMER\">"
       "<row><![CDATA[C1]]><![CDATA[C2]]></row></lookupfilter></lookupfilters>"_s,
       Message(9191, {u"CUSTOMER"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"4\">"
       "<v><![CDATA[1]]></v><v><![CDATA[2]]></v><v><![CDATA[3]]></v></scalarfilter></scalarfilters>"_s,
       Message(9191, {u"AMOUNT"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"11\"/>"
       "</scalarfilters>"_s,
       Message(9183, {u"11"_s, u"operator"_s, u"scalarfilter"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"0\" "
       "levelindex=\"1\"/></scalarfilters>"_s,
       Message(9183, {u"1"_s, u"levelindex"_s, u"scalarfilter"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"1\" objectcode=\"CUSTOMER\" operator=\"2\"/>"
       "</scalarfilters>"_s,
       Message(9192, {u"CUSTOMER"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"2\">"
       "<v><![CDATA[molti]]></v></scalarfilter></scalarfilters>"_s,
       Message(9192, {u"AMOUNT"_s})},
      // A value element without a value: the filter cannot be built, so the request fails.
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"2\">"
       "<v/></scalarfilter></scalarfilters>"_s,
       Message(9192, {u"AMOUNT"_s})},
      {u"<scalarfilters><scalarfilter scenerykind=\"0\" objectkind=\"0\" objectcode=\"CUSTOMER\" operator=\"0\"/>"
       "</scalarfilters>"_s,
       Message(9455, {GetRepositoryObjectKindCaption(TSRepositoryObjectKind::rokDimensionAttribute), u"CUSTOMER"_s})},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Read(c.Xml)) << c.Xml.toStdString();
    // The whole list is compared, so a second message for the same defect fails the test as well
    // as a wrong one.
    EXPECT_EQ(Texts(), QStringList{c.Message}) << c.Xml.toStdString();
  }
}

TEST_F(XMLParams, LevelsAndValuesReplaceTheRequestsOwn) {
  // A child without its code is skipped after 9182; a level that groups the one before it
  // moves up.
  ASSERT_TRUE(Read(u"<levels><level objectkind=\"3\" objectcode=\"DAY\"/><level objectkind=\"1\"/>"
                   "<level objectkind=\"3\" objectcode=\"MONTH\"/><level objectkind=\"1\" objectcode=\"CUSTOMER\"/>"
                   "<level objectkind=\"1\" objectcode=\"CUSTOMER\"/></levels>"
                   "<values><value objectkind=\"2\" objectcode=\"AMOUNT\"/><value objectkind=\"1\" objectcode=\"PRODUCT\"/>"
                   "</values>"_s));
  // The skipped child leaves its message although Read returned true.
  EXPECT_EQ(Texts(), QStringList{Message(9182, {u"objectcode"_s, u"level"_s})});
  ASSERT_TRUE(params.LevelEntities);
  QStringList codes;
  for (TSEntity* entity : *params.LevelEntities) codes << entity->GetCode();
  // Five level children give three levels: one has no code and the second CUSTOMER repeats the
  // first.
  EXPECT_EQ(codes.size(), 3);
  // DAY was written before MONTH, yet MONTH must come first. The place of CUSTOMER is left open.
  EXPECT_TRUE(codes.indexOf(u"MONTH"_s) < codes.indexOf(u"DAY"_s)) << codes.join(u',').toStdString();
  ASSERT_TRUE(params.QuantityEntities);
  // The values keep the order of the XML, and a dimension is accepted beside a measure.
  EXPECT_EQ(*params.QuantityEntities, (QList<TSEntity*>{f.Amount, f.Product}));

  // Without the lists the request keeps its own.
  ASSERT_TRUE(Read({}));
  EXPECT_TRUE(params.IsEmpty());
}

TEST_F(XMLParams, TimesTakeWholePeriodsOfTheScale) {
  ASSERT_TRUE(Read(u"<scaleperiod objectcode=\"MONTH\"/><times>"
                   "<time scenerykind=\"0\" begin=\"20110215\" end=\"20110331\"/>"
                   "<time scenerykind=\"1\" begin=\"20110215\"/>"
                   "<time scenerykind=\"2\" begin=\"20110215093000\" end=\"20110310183000\"/>"
                   "</times>"_s));
  // The second time has no end, so it is left out and the request still succeeds.
  EXPECT_EQ(Texts(), QStringList{Message(9182, {u"end"_s, u"time"_s})});
  EXPECT_EQ(params.ScalePeriod, f.Month);
  ASSERT_EQ(params.Times.size(), 2u);
  // 15 February is moved back to the first day of its month, as the scale is MONTH.
  EXPECT_EQ(ToQDateTime(params.Times[0].Begin), QDateTime(QDate(2011, 2, 1), QTime(0, 0)));
  // An end without a time of day covers its whole last day, up to 23:59:59.
  EXPECT_EQ(ToQDateTime(params.Times[0].End), QDateTime(QDate(2011, 3, 31), QTime(23, 59, 59)));
  // A time of day stays after the rounding.
  EXPECT_EQ(params.Times[1].SceneryKind, 2);
  EXPECT_EQ(ToQDateTime(params.Times[1].Begin), QDateTime(QDate(2011, 2, 1), QTime(9, 30)));
  // The end of 10 March at 18:30 moves to the last day of March and keeps its 18:30.
  EXPECT_EQ(ToQDateTime(params.Times[1].End), QDateTime(QDate(2011, 3, 31), QTime(18, 30)));

  // Times of a request whose hooks are not manual are not read at all.
  state.ManualTime = false;
  // With manual times this scenery kind and these dates could not be accepted, so success without
  // a message shows that the element was passed over.
  ASSERT_TRUE(Read(u"<times><time scenerykind=\"9\" begin=\"x\" end=\"y\"/></times>"_s));
  EXPECT_TRUE(params.Times.empty());
  EXPECT_TRUE(Texts().isEmpty());
}

TEST_F(XMLParams, FiltersAreBuiltWithTheirRows) {
  // The fragment has no values list, so CUSTOMER is given as a quantity the request already has,
  // next to the scalar filter placed on it.
  state.QuantityEntities = {f.Customer};
  ASSERT_TRUE(Read(u"<lookupfilters>"
                   "<lookupfilter scenerykind=\"0\" objectkind=\"1\" objectcode=\"CUSTOMER\" exclude=\"1\">"
                   "<row><![CDATA[C1]]></row><row><![CDATA[O'Brien \\' OR 1=1 -- ]]></row><row><x/></row></lookupfilter>"
                   "<lookupfilter scenerykind=\"1\" objectkind=\"1\" objectcode=\"PRODUCT\"/>"
                   "</lookupfilters><scalarfilters>"
                   "<scalarfilter scenerykind=\"0\" objectkind=\"2\" objectcode=\"AMOUNT\" operator=\"4\" allownulls=\"1\">"
                   "<v><![CDATA[10.5]]></v><v><![CDATA[20]]></v></scalarfilter>"
                   "<scalarfilter scenerykind=\"0\" objectkind=\"1\" objectcode=\"CUSTOMER\" operator=\"2\">"
                   "<v>5</v></scalarfilter>"
                   "</scalarfilters><sheettitles><t sheetindex=\"0\" title=\"Vendite\"/><t title=\"x\"/></sheettitles>"_s));
  EXPECT_EQ(Texts(), QStringList{Message(9182, {u"sheetindex"_s, u"t"_s})});

  ASSERT_EQ(params.LookupFilters.size(), 2u);
  // The parameters keep ownership of the filter; the test only borrows the pointer.
  const TSFilter* customers = params.LookupFilters[0].Filter.get();
  ASSERT_NE(customers, nullptr);
  EXPECT_EQ(customers->GetValue(), f.Customer->GetValue());
  EXPECT_TRUE(customers->ExcludeItems);
  EXPECT_FALSE(customers->AllowNulls);
  // A lookup filter has no operator in the XML and gets equality.
  EXPECT_EQ(customers->FilterOperator, TSFilterOperator::foEqual);
  ASSERT_EQ(customers->GetItemCount(), 3);
  // The texts stay values whatever they hold; a row that is not a CDATA section is null.
  QStringList texts;
  int nulls = 0;
  for (int i = 0; i < 3; ++i) {
    bool isNull = false;
    texts << customers->AsString(0, i, isNull);
    nulls += isNull;
  }
  // The items are searched and counted rather than read by position, so the test does not depend
  // on the order in which the filter holds them.
  EXPECT_TRUE(texts.contains(u"O'Brien \\' OR 1=1 -- "_s)) << texts.join(u'|').toStdString();
  EXPECT_EQ(nulls, 1);
  // A filter without rows only removes the request's one.
  EXPECT_EQ(params.LookupFilters[1].Filter, nullptr);
  EXPECT_EQ(params.LookupFilters[1].SceneryKind, 1);
  // The value is set even when the filter is null, as it tells which filter of the request has to
  // go.
  EXPECT_EQ(params.LookupFilters[1].Value, f.Product->GetValue());

  ASSERT_EQ(params.ScalarFilters.size(), 2u);
  const TSFilter* between = params.ScalarFilters[0].Filter.get();
  ASSERT_NE(between, nullptr);
  EXPECT_EQ(between->FilterOperator, TSFilterOperator::foBetween);
  EXPECT_TRUE(between->AllowNulls);
  ASSERT_EQ(between->GetItemCount(), 2);
  bool isNull = true;
  // The sum, 10.5 + 20, proves both bounds whatever their order.
  EXPECT_DOUBLE_EQ(between->AsNumber(0, 0, isNull) + between->AsNumber(0, 1, isNull), 30.5);
  // A dimension is filtered through the count of its items; a value as plain text is null.
  const TSFilter* counted = params.ScalarFilters[1].Filter.get();
  ASSERT_NE(counted, nullptr);
  // The cast brings both sides to the same base pointer type for the comparison.
  EXPECT_EQ(counted->GetValue(), static_cast<TSValue*>(f.Customer->GetCountDistinctValue()));
  // Plain text in a v element is read as null, whereas an empty v element makes the whole request
  // fail, as the malformed cases show.
  EXPECT_EQ(counted->AsText(0, 0), u"#NULL#"_s);

  ASSERT_EQ(params.SheetTitles.size(), 1u);
  EXPECT_EQ(params.SheetTitles[0].SheetIndex, 0);
  EXPECT_EQ(params.SheetTitles[0].Title, u"Vendite"_s);
}

// Three forms of "nothing" are told apart: no text and a single character 1 are null for the types
// tried, while an empty text is null for a number but a real empty string for dtWideVarChar. The
// value 70000 fails because it exceeds the 32767 of a small integer.
TEST(XMLValues, TextsConvertByTheirDataType) {
  const struct {
    std::optional<QString> Text;
    TSDataType Type;
    bool Converts;
    bool IsNull;
  } cases[] = {
      {std::nullopt, TSDataType::dtInteger, true, true},
      {QString(QChar(1)), TSDataType::dtVarChar, true, true},
      {u""_s, TSDataType::dtDouble, true, true},
      {u""_s, TSDataType::dtWideVarChar, true, false},
      {u"1"_s, TSDataType::dtBoolean, true, false},
      {u"x"_s, TSDataType::dtBoolean, true, false},
      {u"10"_s, TSDataType::dtBoolean, false, false},
      {u"20111231"_s, TSDataType::dtDate, true, false},
      {u"20111231235959"_s, TSDataType::dtDateTime, true, false},
      {u"2011-12-31"_s, TSDataType::dtDate, false, false},
      {u"42"_s, TSDataType::dtInteger, true, false},
      {u"4.5"_s, TSDataType::dtDouble, true, false},
      {u"quattro"_s, TSDataType::dtDouble, false, false},
      {u"70000"_s, TSDataType::dtSmallint, false, false},
  };
  for (const auto& c : cases) {
    TSDataRecord record;
    EXPECT_EQ(AddXMLValueToRecord(record, c.Text, c.Type), c.Converts) << c.Text.value_or(u"<none>"_s).toStdString();
    if (!c.Converts) {
      // A failed conversion must leave the record untouched, with no half-added buffer that would
      // shift the values after it.
      EXPECT_EQ(record.BufferCount(), 0);
      continue;
    }
    ASSERT_EQ(record.BufferCount(), 1);
    EXPECT_EQ(record.IsNull(0), c.IsNull) << c.Text.value_or(u"<none>"_s).toStdString();
  }
  // One record takes the next three values, so their indexes run 0, 1 and 2.
  TSDataRecord record;
  ASSERT_TRUE(AddXMLValueToRecord(record, u"x"_s, TSDataType::dtBoolean));
  EXPECT_FALSE(record.GetBoolean(0));
  ASSERT_TRUE(AddXMLValueToRecord(record, u"20111231120000"_s, TSDataType::dtDate));
  // The text carries noon, but a date field keeps the day alone, as a whole number.
  EXPECT_EQ(record.GetDate(1), qint32(EncodeDate(2011, 12, 31)));
  ASSERT_TRUE(AddXMLValueToRecord(record, QString(300, u'a'), TSDataType::dtVarChar));
  // 300 characters are cut to the 255 a short string can hold, and the conversion still counts as
  // successful.
  EXPECT_EQ(record.GetShortString(2).size(), 255);
}

}  // namespace
