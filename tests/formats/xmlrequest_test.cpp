// The XML open request: the reader refuses malformed text, document types, over-long and
// over-deep input; the root-name check; the access functions' messages; and the request's
// walk to its data warehouse, datamart and source.
#include <gtest/gtest.h>

#include "formats/customformfile.h"
#include "formats/documenthost.h"
#include "formats/xmlrequest.h"
#include "foundation/messages.h"
#include "repository/datamart.h"
#include "repository/datawarehouse.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// Gives each test a fresh scripted dialog recorder, since gtest builds a new fixture per test.
// Assertions on messages go through Texts(), which empties the record as it reads it.
class XMLRequest : public ::testing::Test {
 protected:
  // Draining comes first so that messages queued but not yet shown are counted too. Clearing
  // afterwards means each call returns only what was raised since the previous one, and a second
  // call in a row returns an empty list.
  QStringList Texts() {
    DrainDeferredMessages();
    QStringList result;
    for (const TSMsgBoxRequest& dialog : ui.Dialogs) result << dialog.Text;
    ui.Dialogs.clear();
    return result;
  }
  TSScriptedMessageUI ui;
};

TEST_F(XMLRequest, ReaderRefusesWhatIsNotAPlainRequest) {
  // The depth case is well formed and goes just one level past the limit, so its depth alone can
  // get it refused. The length case puts MaxXMLRequestLength characters inside tags that add seven
  // more.
  const struct {
    QString Text;
    bool Good;
  } cases[] = {
      {u"<r name=\"tolvar.query\"><a x=\"1\"/></r>"_s, true},
      {u"<r name=\"tolvar.query\"><a></r>"_s, false},
      {u"<r name=\"tolvar.query\"/><r/>"_s, false},
      {u"<!DOCTYPE r [<!ENTITY e \"x\">]><r name=\"tolvar.query\">&e;</r>"_s, false},
      {u"<!DOCTYPE r SYSTEM \"file:///etc/passwd\"><r name=\"tolvar.query\"/>"_s, false},
      {u""_s, false},
      {QString(u"<a>"_s).repeated(MaxXMLRequestDepth + 1) + QString(u"</a>"_s).repeated(MaxXMLRequestDepth + 1), false},
      {u"<r>"_s + QString(MaxXMLRequestLength, u'x') + u"</r>"_s, false},
  };
  // Cutting the text to 80 characters keeps a failure readable when the over-long case is the one
  // that fails.
  for (const auto& c : cases) EXPECT_EQ(ParseXMLRequest(c.Text) != nullptr, c.Good) << c.Text.left(80).toStdString();

  const auto root = ParseXMLRequest(u"<r a=\"\"><v><![CDATA[uno]]></v><v>due</v></r>"_s);
  ASSERT_TRUE(root);
  EXPECT_EQ(root->Attribute(u"a"_s), QString());  // present and empty
  EXPECT_FALSE(root->Attribute(u"b"_s));          // missing
  const auto values = root->ChildElements();
  ASSERT_EQ(values.size(), 2);
  // A CDATA section keeps its own node kind instead of being merged into plain text, so code
  // reading a value has to accept both kinds.
  EXPECT_EQ(values[0]->Children[0]->Kind, TSXMLNode::TSKind::xnCData);
  EXPECT_EQ(values[1]->Children[0]->Kind, TSXMLNode::TSKind::xnText);
}

// The name attribute is compared with case, so "Tolvar.Query" is refused. A wrong name, a missing
// name and text that does not parse all end in the same single message.
TEST_F(XMLRequest, RootNameIsCheckedExactly) {
  EXPECT_TRUE(CheckXMLRequestRoot(u"<request name=\"tolvar.query\"/>"_s));
  EXPECT_TRUE(Texts().isEmpty());
  for (const QString& text : {u"<request name=\"Tolvar.Query\"/>"_s, u"<request/>"_s, u"not xml"_s}) {
    EXPECT_FALSE(CheckXMLRequestRoot(text));
    EXPECT_EQ(Texts(), QStringList{GetEventMessage(9180)});
  }
}

// Each failure of a required item raises one message whose arguments run from the inside out: the
// value, then the attribute, then the element holding it.
TEST_F(XMLRequest, AccessFunctionsNameWhatIsMissingOrWrong) {
  const auto root = ParseXMLRequest(
      u"<time scenerykind=\"x\" begin=\"20110215\" end=\"20110228235958\" bad=\"20110230\" short=\"2011\"/>"_s);
  ASSERT_TRUE(root);
  int number = 0;
  EXPECT_FALSE(ReadXMLInteger(*root, u"scenerykind"_s, true, number));
  EXPECT_EQ(Texts(), QStringList{GetEventMessage(9183, {u"x"_s, u"scenerykind"_s, u"time"_s})});
  QString text;
  EXPECT_FALSE(ReadXMLString(*root, u"missing"_s, true, text));
  EXPECT_EQ(Texts(), QStringList{GetEventMessage(9182, {u"missing"_s, u"time"_s})});
  // An optional attribute that is missing also returns false, but silently. The return value
  // therefore does not separate absence from an error; the message does.
  EXPECT_FALSE(ReadXMLString(*root, u"missing"_s, false, text));
  EXPECT_TRUE(Texts().isEmpty());
  const TSXMLNode* child = nullptr;
  EXPECT_FALSE(FindXMLChild(*root, u"datamart"_s, true, child));
  EXPECT_EQ(Texts(), QStringList{GetEventMessage(9181, {u"datamart"_s})});

  TDateTime date = 0;
  // Starts at the opposite of the expected result, so the check below proves that the reader
  // writes the flag even when there is no time part.
  bool hasTime = true;
  ASSERT_TRUE(ReadXMLDateTime(*root, u"begin"_s, true, date, hasTime));
  EXPECT_FALSE(hasTime);
  EXPECT_EQ(ToQDateTime(date), QDateTime(QDate(2011, 2, 15), QTime(0, 0)));
  ASSERT_TRUE(ReadXMLDateTime(*root, u"end"_s, true, date, hasTime));
  EXPECT_TRUE(hasTime);
  EXPECT_EQ(ToQDateTime(date).time(), QTime(23, 59, 58));
  // The first value has the right length but names 30 February; the second stops after the year.
  // Both must be reported, not rounded to a nearby date.
  for (const QString& name : {u"bad"_s, u"short"_s}) {
    EXPECT_FALSE(ReadXMLDateTime(*root, name, true, date, hasTime));
    EXPECT_EQ(Texts().size(), 1);
  }
}

// A repository of one data warehouse with one datamart, both opening without a database.
class TSOneDatamartHost : public TSDocumentHost {
 public:
  // The datamart is added only if it is not in the list already, so it cannot appear twice. The
  // host registers itself last, once its data warehouse is ready to be searched.
  TSOneDatamartHost() {
    Datawarehouse.SetCode(u"DW"_s);
    Datamart = new TSDatamart(&Datawarehouse);
    Datamart->SetCode(u"DM"_s);
    if (Datawarehouse.Datamarts.IndexOf(Datamart) < 0) Datawarehouse.Datamarts.Add(Datamart);
    SetDocumentHost(this);
  }
  // Unregisters the host, so that later tests do not reach a destroyed object through the global
  // pointer.
  ~TSOneDatamartHost() override { SetDocumentHost(nullptr); }
  QList<TSDatawarehouse*> Datawarehouses() const override { return {const_cast<TSDatawarehouse*>(&Datawarehouse)}; }
  // Opening succeeds for whatever code arrives and records it, which lets a test see the
  // credentials that came out of the request.
  bool OpenDatawarehouse(TSDatawarehouse*, const QString& AUserCode, const QString&) override {
    UserCodes << AUserCode;
    return true;
  }
  bool OpenDatamart(TSDatamart*) override { return true; }
  TSDatawarehouse Datawarehouse;
  TSDatamart* Datamart = nullptr;
  QStringList UserCodes;
};

// Supplies just the two answers a concrete file class needs here, so that the tests exercise the
// inherited loading.
class TSXMLTestFile : public TSCustomFormFile {
  TS_TAGFILE_CLASS(TSXMLTestFile, TSCustomFormFile)
 public:
  TSCustomFileKind Kind() const override { return TSCustomFileKind::cfkQuery; }
  bool CanDesign() const override { return true; }
};

// The cases break the request at different depths: no datamart, no data warehouse code, an unknown
// source kind, then a valid kind whose source does not exist.
TEST_F(XMLRequest, RequestWalksToItsSource) {
  TSOneDatamartHost host;
  const struct {
    QString Xml;
    // Empty means that only the failure is checked, not the wording.
    QString Message;
  } cases[] = {
      {u"<q name=\"tolvar.query\"><datawarehouse objectcode=\"DW\"/></q>"_s, GetEventMessage(9181, {u"datamart"_s})},
      {u"<q name=\"tolvar.query\"><datawarehouse/></q>"_s,
       GetEventMessage(9182, {u"objectcode"_s, u"datawarehouse"_s})},
      {u"<q name=\"tolvar.query\"><datawarehouse objectcode=\"DW\"><datamart objectcode=\"DM\">"
       "<source objectcode=\"T\" objectkind=\"7\"/></datamart></datawarehouse></q>"_s,
       GetEventMessage(9183, {u"7"_s, u"objectkind"_s, u"source"_s})},
      {u"<q name=\"tolvar.query\"><datawarehouse objectcode=\"DW\"><datamart objectcode=\"DM\">"
       "<source objectcode=\"NONE\" objectkind=\"5\"/></datamart></datawarehouse></q>"_s,
       {}},
      {u"<q name=\"tolvar.query\"><datawarehouse objectcode=\"DW\"><user objectcode=\"mario\"/></datawarehouse></q>"_s,
       {}},
  };
  for (const auto& c : cases) {
    TSXMLTestFile document;
    EXPECT_FALSE(document.LoadFromXML(c.Xml)) << c.Xml.toStdString();
    // Read even when no message is compared, because this also clears the record before the next
    // case.
    const QStringList texts = Texts();
    if (!c.Message.isEmpty()) EXPECT_EQ(texts, QStringList{c.Message}) << c.Xml.toStdString();
  }
  // A missing theme is named; the credentials reached the data warehouse.
  TSXMLTestFile document;
  // The code is written "dw" while the host holds "DW". The walk still gets as far as the source,
  // so the lookup ignores case.
  EXPECT_FALSE(document.LoadFromXML(
      u"<q name=\"tolvar.query\"><datawarehouse objectcode=\"dw\"><user objectcode=\"mario\" password=\"p\"/>"
      "<datamart objectcode=\"DM\"><source objectcode=\"NONE\" objectkind=\"5\"/></datamart></datawarehouse></q>"_s));
  const QStringList texts = Texts();
  ASSERT_EQ(texts.size(), 1);
  EXPECT_TRUE(texts[0].contains(u"NONE"_s));
  EXPECT_EQ(host.UserCodes.last(), u"mario"_s);
}

}  // namespace
