// Filters on the request frame's query nodes: copying from one document and pasting into
// another with the values left as they are, deleting after questions 7211 and 7212, and
// switching filters off.
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "shell/filtercopylist.h"
#include "support/requestdesigner.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

// An equality filter on a region, with a value that holds a quote.
TSFilter* NewRegionFilter(TSRequestDesigner& ADesigner, const QString& AItem) {
  auto* region = static_cast<TSDimension*>(ADesigner.Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  auto* filter = new TSFilter(ADesigner.Datamart);
  filter->SetValue(region->GetValue());
  filter->FilterOperator = TSFilterOperator::foEqual;
  auto* row = new TSDataRecord(true);
  row->AddString(AItem, TSDataType::dtWideVarChar);
  filter->ValueTable->DataTable->DataRecords().Add(row);
  return filter;
}

QString FirstItem(const TSFilter& AFilter) {
  bool isNull = false;
  return AFilter.AsString(0, 0, isNull);
}

constexpr TSVirtualTreeKind NodeFiltersLevels = TSVirtualTreeKind::vtkLevels;

}  // namespace

TEST(NodeFilters, ACopyIsPastedIntoASecondDocumentWithItsValueUnchanged) {
  TSRequestDesigner first(u"Admin"_s);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  TSLibrary& library = *first.Datamart->Library;
  first.Request().LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_TRUE(first.Frame->Open());
  TSQueryNode* region = first.Node(u"REGIONE"_s);
  first.Frame->AddFilter(first.Frame->GetCurrentScenery(), NewRegionFilter(first, u"Valle d'Aosta"_s), region, true);
  ASSERT_NE(region->Filter(TSValueKind::vkItem), nullptr);
  EXPECT_TRUE(first.Frame->GetCurrentScenery()->Filters.Contains(region->Filter(TSValueKind::vkItem)));

  // Copy on the current node of the levels tree.
  first.Frame->CurrentVirtualTree = &first.Tree(NodeFiltersLevels);
  first.Select(NodeFiltersLevels, {u"REGIONE"_s});
  first.Frame->UpdateCurrentQueryNodes(&first.Tree(NodeFiltersLevels));
  ASSERT_TRUE(first.Frame->CanCopyFilters(true));
  first.Frame->CopyFilters(true);
  ASSERT_EQ(FilterCopyList().Count(), 1);

  // Paste on every node of a second document on the same template: the region gets the
  // filter, with the quote as it was, and nothing else gets one.
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready()) << second.Failure.toStdString();
  ASSERT_TRUE(second.Frame->Open());
  EXPECT_TRUE(second.Frame->CanPasteFilters(false));
  second.Frame->PasteFilters(false);
  TSFilter* pasted = second.Node(u"REGIONE"_s)->Filter(TSValueKind::vkItem);
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(FirstItem(*pasted), u"Valle d'Aosta"_s);
  EXPECT_EQ(second.Request().Filters.Count(), 1);
  EXPECT_TRUE(second.Frame->GetCurrentScenery()->Filters.Contains(pasted));
  // Pasting again replaces the filter instead of adding a second one.
  second.Frame->PasteFilters(false);
  EXPECT_EQ(second.Request().Filters.Count(), 1);
  FilterCopyList().Clear();
}

TEST(NodeFilters, DeletingAllFiltersAsksFirst) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.Request().LevelEntities.Add(designer.Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_TRUE(designer.Frame->Open());
  TSQueryNode* region = designer.Node(u"REGIONE"_s);
  designer.Frame->AddFilter(designer.Frame->GetCurrentScenery(), NewRegionFilter(designer, u"Lazio"_s), region, false);
  EXPECT_EQ(designer.Frame->GetHasFilters(false, true), TSFilterStates{TSFilterState::fsActive});

  // Switching off on the whole query, then on again.
  designer.Frame->ActivateFilters(false, false, false);
  EXPECT_FALSE(region->Filter(TSValueKind::vkItem)->Active);
  EXPECT_EQ(designer.Frame->GetHasFilters(false, false), TSFilterStates{TSFilterState::fsInactive});
  designer.Frame->ActivateFilters(true, false, false);

  const struct {
    bool OnScenery;
    int Answer;
    int Message;
    bool Deleted;
  } cases[] = {
      {true, TSMsgAnswer::No, 7211, false},
      {false, TSMsgAnswer::No, 7212, false},
      {true, TSMsgAnswer::Yes, 7211, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Message);
    designer.Ui.Dialogs.clear();
    designer.Ui.QueueAnswer(c.Answer);
    designer.Frame->DeleteFilters(false, c.OnScenery);
    ASSERT_EQ(designer.Ui.Dialogs.size(), 1);
    EXPECT_EQ(designer.Ui.Dialogs[0].Text, GetEventMessage(c.Message));
    EXPECT_EQ(region->Filter(TSValueKind::vkItem) == nullptr, c.Deleted);
    EXPECT_EQ(designer.Request().Filters.Count() == 0, c.Deleted);
  }

  // The whole query: every filter of the request goes.
  designer.Frame->AddFilter(designer.Frame->GetCurrentScenery(), NewRegionFilter(designer, u"Lazio"_s), region, false);
  designer.Ui.QueueAnswer(TSMsgAnswer::Yes);
  designer.Frame->DeleteFilters(false, false);
  EXPECT_EQ(region->Filter(TSValueKind::vkItem), nullptr);
  EXPECT_EQ(designer.Request().Filters.Count(), 0);
  EXPECT_EQ(designer.Request().PrimaryScenery()->Filters.Count(), 0);
}
