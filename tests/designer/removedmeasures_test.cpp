// A measure taken out of a query whose sheet has calculated fields reading it: the removal
// names the fields it leaves without a value, those reading it through another field too,
// and names none when no field reads the measure.
#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "designer/queryframe.h"
#include "designer/requestframe.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "query/kernel.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "querywindowfixture.h"
#include "requestframedriver.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// A field of the sheet reading the given measures or fields ("@" before a field's code).
TSCustomValue* AddFieldReading(TSResponseSheet& ASheet, const QString& ADescription, const QStringList& AReads) {
  TSSheetCustomization& customization = *ASheet.SheetCustomization;
  auto* field = new TSCustomValue(&customization);
  field->SetCode(customization.AcquireCustomValueCode());
  field->SetDescription(ADescription);
  QStringList operands;
  for (const QString& read : AReads) {
    auto* variable = new TSSheetValueVariable;
    if (read.startsWith(u'@')) {
      variable->Value = static_cast<TSCustomValue*>(FindObjectByCode(&customization.CustomValues, read.mid(1)));
    } else {
      auto* measure = static_cast<TSMeasure*>(ASheet.GetDatamart()->Library->Measures.FindByCode(read));
      variable->Value = measure ? measure->GetValue() : nullptr;
    }
    EXPECT_NE(variable->Value, nullptr) << read.toStdString();
    variable->SetExpressionTag(u"A."_s + read);
    operands << u'[' + variable->GetExpressionTag() + u']';
    field->SheetValueVariables.Add(variable);
  }
  field->Expression = operands.join(u" + "_s);
  return field;
}

TEST(RemovedMeasures, TheRemovalNamesTheCalculatedFieldsItLeavesWithoutAValue) {
  TSQueryWindowFixture f(u"Admin"_s, [](TSQueryFile& AFile) {
    TSRequest& request = *AFile.GetQuery()->Request;
    TSLibrary& library = *request.GetKernel()->GetDatamart()->Library;
    for (const QString& code : {u"COSTO"_s, u"NUM_DOCUMENTI"_s}) request.QuantityEntities.Add(library.Measures.FindByCode(code));
  });
  ASSERT_TRUE(f.Ready()) << f.Designer.Failure.toStdString();
  TSQueryFrame& frame = f.Frame();
  frame.SetPageMode(TSPageMode::pmView);
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView) << f.Designer.Ui.DialogTexts().join(u'\n').toStdString();
  TSResponseSheet* sheet = f.Response().CurrentResponseSheet;
  ASSERT_NE(sheet, nullptr);
  TSCustomValue* margin = AddFieldReading(*sheet, u"Margine"_s, {u"IMPORTO"_s, u"COSTO"_s});
  AddFieldReading(*sheet, u"Quota del margine"_s, {u"@"_s + margin->GetCode(), u"IMPORTO"_s});
  AddFieldReading(*sheet, u"Doppio importo"_s, {u"IMPORTO"_s, u"IMPORTO"_s});
  frame.SetPageMode(TSPageMode::pmDesign);
  ASSERT_TRUE(f.OnDesignPage());
  f.Designer.Ui.TakeShownTexts();

  TSRequestFrameDriver hands(*frame.RequestFrame);
  constexpr TSVirtualTreeKind Quantities = TSVirtualTreeKind::vtkQuantities;
  TSVirtualTree& quantities = hands.Tree(Quantities);
  const auto removeByKey = [&](const QString& ACode) {
    quantities.setFocus();
    quantities.clearSelection();
    TSVirtualNode* node = hands.Node(ACode) ? hands.Node(ACode)->VirtualNode(Quantities) : nullptr;
    ASSERT_NE(node, nullptr) << ACode.toStdString();
    quantities.SetSelected(node, true);
    quantities.setCurrentIndex(quantities.Model().IndexOf(node));
    QTest::keyClick(&quantities, Qt::Key_Delete);
    QCoreApplication::processEvents();
    EXPECT_FALSE(hands.Codes(Quantities).contains(ACode)) << "the measure left the query";
  };
  const auto notice = [](const QString& AFields) {
    return SplitMessageMarkup(GetEventMessage(9984, {AFields})).Text;
  };

  // No field reads the documents' count: nothing to say.
  removeByKey(u"NUM_DOCUMENTI"_s);
  EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), QStringList());
  // The margin reads the cost, its share reads the margin; the double amount reads neither.
  removeByKey(u"COSTO"_s);
  EXPECT_EQ(f.Designer.Ui.TakeShownTexts(), QStringList{notice(u"Margine', 'Quota del margine"_s)});
  // Dragged back to the entities tree: the amount, which every field reads.
  ASSERT_TRUE(hands.Drag(Quantities, {u"IMPORTO"_s}, TSVirtualTreeKind::vtkEntities));
  EXPECT_EQ(f.Designer.Ui.TakeShownTexts(),
            QStringList{notice(u"Margine', 'Quota del margine', 'Doppio importo"_s)});
}

}  // namespace
}  // namespace ulmaro::test
