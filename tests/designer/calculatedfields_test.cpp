// Calculated fields entered as a user does, on the demo sheet by region with IMPORTO and
// COSTO: typed and double-clicked into the dialog, checked against the DBMS's GROUP BY;
// and what a user without rights on a level can refer to, on each database.
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>

#include "../demo/demotarget.h"
#include "designer/customvalueform.h"
#include "designer/expressioneditorframe.h"
#include "designer/expressiontext.h"
#include "designer/expressionvariableform.h"
#include "formats/sheetcustomization.h"
#include "foundation/datetime.h"
#include "foundation/messages.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/section.h"
#include "query/slice.h"
#include "repository/customvalue.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "responsesheetframefixture.h"
#include "support/responsesheetreader.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

struct TSCalculatedFieldsFixture : TSResponseSheetFrameFixture {
  explicit TSCalculatedFieldsFixture(const QString& AUser = u"Admin"_s, const TSDemoOpener& AOpenDemo = {})
      : TSResponseSheetFrameFixture({u"REGIONE"_s}, 1000, 700, {u"IMPORTO"_s, u"COSTO"_s}, AUser, false, AOpenDemo) {
    if (Failure.isEmpty()) ShowFrame();
  }

  // A new field as the "Nuovo..." launcher makes it, in the primary section.
  TSCustomValue* NewField() {
    TSSheetCustomization& customization = *Sheet().SheetCustomization;
    auto* field = new TSCustomValue(&customization);
    field->SetCode(customization.AcquireCustomValueCode());
    field->AcquireUnitOfMeasurement(nullptr);
    return field;
  }
};

void ShowExpressionPage(TfrmCustomValue& AForm) {
  AForm.resize(900, 700);
  AForm.show();
  AForm.pcCustomValue->setCurrentIndex(1);
  if (!QTest::qWaitForWindowExposed(&AForm)) ADD_FAILURE() << "the expression editor never showed";
}

// Where on a row a double click lands: the label's centre unless told.
using TSRowPoint = std::function<QPoint(TSVirtualTree&, TSVirtualNode*)>;
QPoint LabelCentre(TSVirtualTree& ATree, TSVirtualNode* ANode) { return ATree.NodeLabelRect(ANode).center(); }

// Double-clicks the variables tree's slice node of the value AValueCode.
void DoubleClickSlice(TSExpressionEditorFrame& AFrame, const QString& AValueCode, const TSRowPoint& AAt = LabelCentre) {
  TSVirtualTree& tree = *AFrame.vtvSheetObjects;
  ASSERT_TRUE(tree.isVisible());
  const TSVirtualNode* root = tree.RootNode();
  for (int i = 0; i < root->ChildCount(); ++i)
    for (int j = 0; j < root->Child(i)->ChildCount(); ++j) {
      TSVirtualNode* node = root->Child(i)->Child(j);
      const TSSlice* slice = node->DataObject<TSSlice>();
      if (!slice || !slice->Value || slice->Value->GetCode() != AValueCode) continue;
      // A real double click at the given place on the row. A scroll area's mouse events go to its
      // viewport: sent to the tree itself they are dropped.
      tree.scrollTo(tree.Model().IndexOf(node));
      const QPoint at = AAt(tree, node);
      const int before = AFrame.rvExpression->document()->characterCount();
      QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
      QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, at);
      QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
      EXPECT_EQ(AFrame.rvExpression->document()->characterCount(), before + 1) << "no item for a double click";
      return;
    }
  ADD_FAILURE() << "no node for " << AValueCode.toStdString();
}

class CalculatedFieldsDemo : public ::testing::TestWithParam<int> {
 protected:
  const TSEngineTarget& Target() const { return EngineTargets()[GetParam()]; }
  // The embedded demo by default; the server's twin, its turn held for the test.
  TSDemoOpener Opener() {
    if (Target().Name == u"SQLite"_s) return {};
    return [this](TSDemoSession& ASession, const QString& AUser) -> TSDatamart* {
      TSDemoTarget& demo = WrittenDemoTarget(Target());
      if (!demo.Claim(Turn)) return nullptr;
      return ASession.OpenDatamart(demo.Folder.path(), {}, AUser);
    };
  }
  std::optional<TSDatabaseTurn> Turn;
};

TEST_P(CalculatedFieldsDemo, TypedFieldsEqualTheGroupBy) {
  ULMARO_REQUIRE_TARGET(Target());
  TSCalculatedFieldsFixture f(u"Admin"_s, Opener());
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  struct TSTyping {
    QString Description;
    std::function<void(TSExpressionEditorFrame&)> Enter;
  };
  const TSTyping typings[] = {
      {u"Margine %"_s,
       [](TSExpressionEditorFrame& AFrame) {
         QTextEdit* editor = AFrame.rvExpression;
         QTest::keyClicks(editor, u"("_s);
         DoubleClickSlice(AFrame, u"IMPORTO"_s);
         QTest::keyClicks(editor, u"-"_s);
         DoubleClickSlice(AFrame, u"COSTO"_s);
         QTest::keyClicks(editor, u")/"_s);
         DoubleClickSlice(AFrame, u"IMPORTO"_s);
         QTest::keyClicks(editor, u"*100"_s);
       }},
      {u"Quota"_s,
       [](TSExpressionEditorFrame& AFrame) {
         DoubleClickSlice(AFrame, u"IMPORTO"_s);
         QTest::keyClicks(AFrame.rvExpression, u"/[##A.IMPORTO]"_s);
       }},
      // A level reference binds against the query's kernel when the sheet opens.
      {u"Regione"_s,
       [](TSExpressionEditorFrame& AFrame) {
         DoubleClickSlice(AFrame, u"IMPORTO"_s);
         QTest::keyClicks(AFrame.rvExpression, u"*0+[#dREGIONE#A.IMPORTO]"_s);
       }},
  };
  std::vector<TSCustomValue*> fields;
  for (const TSTyping& typing : typings) {
    TSCustomValue* field = f.NewField();
    TfrmCustomValue form;
    form.Fill(f.Frame, field);
    form.show();
    QTest::keyClicks(form.txtDescription, typing.Description);
    form.cmbSection->setCurrentIndex(0);
    ShowExpressionPage(form);
    typing.Enter(*form.frameExpressionEditor);
    form.pbOkClick();
    ASSERT_TRUE(f.Ui.Dialogs.isEmpty()) << typing.Description.toStdString() << ": "
                                        << form.frameExpressionEditor->GetExpressionText().toStdString() << ": "
                                        << f.Ui.DialogTexts().join(u'\n').toStdString();
    fields.push_back(field);
  }
  EXPECT_EQ(fields[0]->Expression, u"([V0]-[V1])/[V0]*100"_s);
  EXPECT_EQ(fields[1]->Expression, u"[V0]/[##V0]"_s);
  ASSERT_TRUE(f.Sheet().Opened());
  for (const TSCustomValue* field : fields) {
    EXPECT_TRUE(field->ExpressionError.isEmpty()) << field->ExpressionError.toStdString();
    EXPECT_FALSE(field->States.Contains(TSObjectState::osInvalid)) << field->GetDescription().toStdString();
  }

  // The DBMS's sums by region and in all, over the days of the sheet's primary section.
  const TSSection* primary = nullptr;
  for (const auto& section : f.Sheet().DataBand->Sections)
    if (!primary && section->Kind == TSSectionKind::sckPrimary) primary = section.get();
  ASSERT_NE(primary, nullptr);
  const QString first = ToQDate(primary->TimeRange.BeginDateTime).toString(u"yyyy-MM-dd"_s);
  const QString after = ToQDate(primary->TimeRange.EndDateTime).addDays(1).toString(u"yyyy-MM-dd"_s);
  TSDatabaseEngine& engine = *f.Sheet().GetDatamart()->Database->DatabaseEngine();
  const QString rows = uR"(from "VENDITE" V join "CLIENTI" C on C."COD_CLIENTE" = V."COD_CLIENTE"
  join "PROVINCE" P on P."COD_PROVINCIA" = C."COD_PROVINCIA" where V."GIORNO" >= '%1' and V."GIORNO" < '%2')"_s
                           .arg(first, after);
  const QString select = u"select P.\"COD_REGIONE\", sum(V.\"IMPORTO\"), sum(V.\"COSTO\") "_s + rows +
                         u" group by P.\"COD_REGIONE\" union all select null, sum(V.\"IMPORTO\"), sum(V.\"COSTO\") "_s +
                         rows;
  ASSERT_TRUE(engine.ExecSelect(select, false)) << engine.ErrorMessage.toStdString();
  std::map<QString, std::pair<double, double>> sums;
  for (; !engine.Eof; engine.NextRecord()) {
    bool totalRow = false, isNull = false;
    const QString region = engine.GetString(0, totalRow);
    const double importo = engine.GetDouble(1, isNull, false);
    const double costo = engine.GetDouble(2, isNull, false);
    sums[totalRow ? QString() : region] = {importo, costo};
  }
  ASSERT_GT(sums.size(), 2u);
  const double total = sums[QString()].first;

  std::map<QString, std::map<QString, double>> shown;  // field code -> row key -> number
  for (const auto& [key, entry] : TSResponseSheetReader(f.Sheet()).Read(false)) {
    const auto& [cellKey, cell] = entry;
    if (cellKey.Band != TSBandKind::bkData || cell.Blank()) continue;
    shown[cellKey.Value][cellKey.Row.isEmpty() ? QString() : cellKey.Row.first()] = cell.Number;
  }
  for (const auto& [region, pair] : sums) {
    SCOPED_TRACE(region.toStdString());
    const auto& [importo, costo] = pair;
    ASSERT_TRUE(shown[fields[0]->GetCode()].count(region));
    EXPECT_NEAR(shown[fields[0]->GetCode()][region], (importo - costo) / importo * 100, 0.005);
    EXPECT_NEAR(shown[fields[1]->GetCode()][region], importo / total, 0.00005);
    if (!region.isEmpty()) EXPECT_NEAR(shown[fields[2]->GetCode()][region], importo, 0.005);
  }
}

// As the salesman, on each database: a level his grant hides cannot be referred to.
TEST_P(CalculatedFieldsDemo, ALevelWithoutRightsCannotBeReferred) {
  ULMARO_REQUIRE_TARGET(Target());
  TSCalculatedFieldsFixture f(u"Commerciale"_s, Opener());
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  auto* agent = static_cast<TSLevelEntity*>(f.Sheet().GetDatamart()->Library->Dimensions.FindByCode(u"AGENTE"_s));
  TSCustomValue* field = f.NewField();
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  ShowExpressionPage(form);
  TSExpressionEditorFrame& frame = *form.frameExpressionEditor;
  DoubleClickSlice(frame, u"IMPORTO"_s);
  QTest::keyClicks(frame.rvExpression, u"/[#dAGENTE#A.IMPORTO]"_s);
  TSExpressionFlags flags;
  EXPECT_FALSE(frame.CheckExpression(flags));
  ASSERT_FALSE(f.Ui.Dialogs.isEmpty());
  EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(9203));
  // The properties of the variable list the levels of the request, never the hidden one.
  if (agent) EXPECT_FALSE(frame.LevelEntities.contains(agent));
  QTextCursor cursor(frame.rvExpression->document());
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  frame.rvExpression->setTextCursor(cursor);
  ASSERT_NE(frame.CurrentExpressionVariable(), nullptr);
  TfrmExpressionVariableProperties properties;
  properties.Fill(&frame, frame.CurrentDisplayKind(), frame.CurrentLevelEntity(), frame.CurrentVariableLevelKind());
  QStringList listed;
  const TSVirtualNode* root = properties.vtvLevelEntities->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i) listed << root->Child(i)->DataObject<TSLevelEntity>()->GetCode();
  EXPECT_TRUE(listed.contains(u"REGIONE"_s));
  EXPECT_FALSE(listed.contains(u"AGENTE"_s));
  // The item of the hidden level, had it been made, is not read as a variable.
  TSDisplayKind kind;
  TSLevelEntity* entity = nullptr;
  TSVariableLevelKind level;
  EXPECT_FALSE(ParseExpressionVariableText(u"[#dAGENTE#A.IMPORTO]"_s, f.Sheet().GetDatamart(), kind, entity, level));
  EXPECT_TRUE(ParseExpressionVariableText(u"[#dREGIONE#A.IMPORTO@PercTotal]"_s, f.Sheet().GetDatamart(), kind, entity,
                                          level));
  EXPECT_EQ(kind, TSDisplayKind::dkPercTotal);
  EXPECT_EQ(level, TSVariableLevelKind::vlkLevelEntity);
}

INSTANTIATE_TEST_SUITE_P(Targets, CalculatedFieldsDemo, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& AInfo) {
                           return EngineTargets()[AInfo.param].Name.toStdString();
                         });

// A properties dialog change replaces the item and keeps its variable.
TEST(CalculatedFields, ThePropertiesDialogChangesTheSelectedItem) {
  TSCalculatedFieldsFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* field = f.NewField();
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  ShowExpressionPage(form);
  TSExpressionEditorFrame& frame = *form.frameExpressionEditor;
  DoubleClickSlice(frame, u"IMPORTO"_s);
  ASSERT_EQ(frame.ExpressionVariables().size(), 1);
  TSSheetValueVariable* variable = frame.ExpressionVariables().first();
  QTextCursor cursor(frame.rvExpression->document());
  cursor.setPosition(0);
  cursor.setPosition(1, QTextCursor::KeepAnchor);
  frame.rvExpression->setTextCursor(cursor);
  TfrmExpressionVariableProperties properties;
  properties.Fill(&frame, frame.CurrentDisplayKind(), frame.CurrentLevelEntity(), frame.CurrentVariableLevelKind());
  properties.rbLevelEntity->setChecked(true);
  EXPECT_FALSE(properties.CheckData());
  EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(9839));
  const TSVirtualNode* entities = properties.vtvLevelEntities->RootNode();
  for (int i = 0; i < entities->ChildCount(); ++i)
    if (entities->Child(i)->DataObject<TSLevelEntity>()->GetCode() == u"REGIONE"_s)
      properties.vtvLevelEntities->SetChecked(entities->Child(i), true);
  properties.cmbDisplayKind->setCurrentIndex(properties.cmbDisplayKind->findData(int(TSDisplayKind::dkPercTotal)));
  ASSERT_TRUE(properties.Apply());
  EXPECT_EQ(frame.GetExpressionText(), u"[#dREGIONE#A.IMPORTO@PercTotal]"_s);
  EXPECT_EQ(frame.ExpressionVariables(), QList<TSSheetValueVariable*>({variable}));
}

// A short name leaves most of its row empty: a double click there, beside the name or beside
// its tag, inserts the variable as one on the name does.
TEST(CalculatedFields, ADoubleClickAnywhereOnAVariablesRowInsertsIt) {
  TSCalculatedFieldsFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* field = f.NewField();
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  ShowExpressionPage(form);
  TSExpressionEditorFrame& frame = *form.frameExpressionEditor;
  // The names' column widened as the user drags its header, so that a name has room beside it.
  QHeaderView& header = *frame.vtvSheetObjects->header();
  header.resizeSection(0, header.sectionSize(0) + 60);
  // Halfway between the end of the column's text and the end of its cell in sight.
  const auto beside = [](int AColumn) {
    return [AColumn](TSVirtualTree& ATree, TSVirtualNode* ANode) {
      const QRect label = ATree.NodeLabelRect(ANode, AColumn);
      const int end = std::min(ATree.visualRect(ATree.Model().IndexOf(ANode, AColumn)).right(),
                               ATree.viewport()->width() - 1);
      EXPECT_GT(end - label.right(), 8) << "the text leaves room on its row";
      return QPoint((label.right() + end) / 2, label.center().y());
    };
  };
  const std::vector<std::pair<const char*, TSRowPoint>> places = {{"right of the name", beside(0)},
                                                                   {"right of the tag", beside(1)}};
  for (const auto& [where, at] : places) {
    SCOPED_TRACE(where);
    DoubleClickSlice(frame, u"COSTO"_s, at);
    EXPECT_EQ(frame.ExpressionVariables().size(), 1) << "the same slice reuses its variable";
  }
}

}  // namespace
}  // namespace ulmaro::test
