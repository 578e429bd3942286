// Filters on the request frame's query nodes: copying from one document and pasting into
// another with the values left as they are, deleting after questions 7211 and 7212, and
// switching filters off, filters dropped from elsewhere (merged with Ctrl), and the
// filters and time selections that other documents' drags bring.
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "gui/periodslide.h"
#include "query/hook.h"
#include "repository/dataaccessui.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/library.h"
#include "shell/filtercopylist.h"
#include "support/ctrlkeyui.h"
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
  if (filter->ValueTable->DataTable->DataTypes().empty())
    filter->ValueTable->DataTable->AddDataType(TSDataType::dtWideVarChar);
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

namespace {

QStringList FilterItems(const TSFilter& AFilter) {
  QStringList items;
  for (int i = 0; i < AFilter.GetItemCount(); ++i) {
    bool isNull = false;
    items << AFilter.AsString(0, i, isNull);
  }
  items.sort();
  return items;
}

}  // namespace

TEST(NodeFilters, ADroppedFilterReplacesOrWithCtrlMergesTheNodesFilter) {
  TSRequestDesigner designer(u"Admin"_s);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  designer.Request().LevelEntities.Add(designer.Datamart->Library->Dimensions.FindByCode(u"REGIONE"_s));
  ASSERT_TRUE(designer.Frame->Open());
  TSCtrlKeyUI keys;
  TSRequestFrame& frame = *designer.Frame;
  TSQueryNode* region = designer.Node(u"REGIONE"_s);
  const TSList& sceneryFilters = frame.GetCurrentScenery()->Filters;
  const auto current = [&] { return region->Filter(TSValueKind::vkItem); };
  const auto twoItems = [&](const QString& A, const QString& B) {
    TSFilter* filter = NewRegionFilter(designer, A);
    auto* row = new TSDataRecord(true);
    row->AddString(B, TSDataType::dtWideVarChar);
    filter->ValueTable->DataTable->DataRecords().Add(row);
    return filter;
  };
  frame.AddFilter(frame.GetCurrentScenery(), NewRegionFilter(designer, u"Lombardia"_s), region, false);

  // Without Ctrl the dropped filter takes the place of the node's filter.
  TSFilter* dropped = NewRegionFilter(designer, u"Piemonte"_s);
  frame.ApplyDroppedFilter(dropped, region, true);
  EXPECT_EQ(current(), dropped);
  EXPECT_EQ(FilterItems(*current()), QStringList{u"Piemonte"_s});
  EXPECT_EQ(sceneryFilters.Count(), 1);

  // With Ctrl, equal comparisons merge without duplicates and keep the nulls allowed.
  keys.Ctrl = true;
  current()->AllowNulls = true;
  frame.ApplyDroppedFilter(twoItems(u"Piemonte"_s, u"Veneto"_s), region, false);
  EXPECT_EQ(FilterItems(*current()), (QStringList{u"Piemonte"_s, u"Veneto"_s}));
  EXPECT_TRUE(current()->AllowNulls);
  EXPECT_EQ(sceneryFilters.Count(), 1);

  // Another comparison or exclusion is never merged, Ctrl or not.
  TSFilter* excluding = NewRegionFilter(designer, u"Sicilia"_s);
  excluding->ExcludeItems = true;
  frame.ApplyDroppedFilter(excluding, region, false);
  EXPECT_EQ(FilterItems(*current()), QStringList{u"Sicilia"_s});

  // An empty filter changes nothing.
  TSFilter* empty = NewRegionFilter(designer, u"Sardegna"_s);
  empty->ValueTable->DataTable->DataRecords().Clear();
  frame.ApplyDroppedFilter(empty, region, false);
  EXPECT_EQ(FilterItems(*current()), QStringList{u"Sicilia"_s});
}

TEST(NodeFilters, NodesDraggedFromAnotherDocumentBringTheirFilters) {
  TSRequestDesigner first(u"Admin"_s);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  TSLibrary& library = *first.Datamart->Library;
  first.Request().LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  first.Request().QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_TRUE(first.Frame->Open());
  first.Frame->AddFilter(first.Frame->GetCurrentScenery(), NewRegionFilter(first, u"Valle d'Aosta"_s),
                         first.Node(u"REGIONE"_s), false);
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(second.Frame->Open());

  // The levels of the first document as a drag: the region carries a filter, the amount none.
  first.Select(NodeFiltersLevels, {u"REGIONE"_s});
  TSQueryNodesDragObject drag(&first.Tree(NodeFiltersLevels));
  drag.Link(&first.Request(), &first.Frame->QueryNodes(), &first.Tree(TSVirtualTreeKind::vtkEntities),
            &first.Tree(NodeFiltersLevels), &first.Tree(TSVirtualTreeKind::vtkQuantities), true, false);
  ASSERT_EQ(drag.DragQueryNodes.Count(), 1);
  EXPECT_FALSE(first.Frame->ProcessDragOver(&drag)) << "a document never takes its own nodes";

  // Refused while the second protects its filters.
  second.Request().ProtectionKinds.Include(TSProtectionKind::prkRequestFilters);
  EXPECT_FALSE(second.Frame->ProcessDragOver(&drag));
  second.Request().ProtectionKinds.Exclude(TSProtectionKind::prkRequestFilters);
  ASSERT_TRUE(second.Frame->ProcessDragOver(&drag));
  second.Frame->ProcessDragDrop(&drag);
  const TSFilter* copied = second.Node(u"REGIONE"_s)->Filter(TSValueKind::vkItem);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(copied, first.Node(u"REGIONE"_s)->Filter(TSValueKind::vkItem));
  EXPECT_EQ(FirstItem(*copied), u"Valle d'Aosta"_s) << "the item keeps its quote";
  EXPECT_TRUE(second.Frame->GetCurrentScenery()->Filters.Contains(const_cast<TSFilter*>(copied)));
  EXPECT_TRUE(RequestDesignerCodes(second.Request().LevelEntities).isEmpty())
      << "the filter comes, the level does not";
}

TEST(NodeFilters, ThePeriodSliderOfAnotherDocumentBringsItsTime) {
  TSRequestDesigner first(u"Admin"_s);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  ASSERT_TRUE(first.Frame->Open());
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(second.Request().UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr));
  ASSERT_TRUE(second.Frame->Open());
  ASSERT_TRUE(first.Request().UpdateRequestMode(TSFilterMode::fmSimple, TSPeriodMode::pmCustom, nullptr));
  first.Request().PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 6, 30), false);
  first.Request().SecondaryScenery()->TimeSet->SetSelection(EncodeDate(2010, 1, 1), EncodeDate(2010, 6, 30), false);
  second.Request().Hook(0)->Kind = TSHookKind::hkLinked;

  TSRequestDragObject drag(first.Frame->psTime);
  drag.Request = &first.Request();
  ASSERT_TRUE(second.Frame->ProcessDragOver(&drag));
  second.Frame->ProcessDragDrop(&drag);
  const TSTimeSet& primary = *second.Request().PrimaryScenery()->TimeSet;
  const TSTimeSet& secondary = *second.Request().SecondaryScenery()->TimeSet;
  EXPECT_EQ(second.Request().Hook(0)->Kind, TSHookKind::hkManual);
  EXPECT_EQ(primary.SelectionBeginDate(), EncodeDate(2011, 1, 1));
  EXPECT_EQ(primary.SelectionEndDate(), EncodeDate(2011, 6, 30));
  EXPECT_EQ(secondary.SelectionBeginDate(), EncodeDate(2010, 1, 1)) << "the custom mode takes both";
  EXPECT_EQ(second.Frame->psTime->SelectionBeginDate(0), EncodeDate(2011, 1, 1));

  // Protected time refuses the drop.
  second.Request().ProtectionKinds.Include(TSProtectionKind::prkRequestTime);
  EXPECT_FALSE(second.Frame->ProcessDragOver(&drag));
}
