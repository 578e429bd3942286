// Filters on the request frame's query nodes: copying from one document and pasting into
// another with the values left as they are, deleting after questions 7211 and 7212, and
// switching filters off, filters dropped from elsewhere (merged with Ctrl), and the
// filters and time selections that other documents' drags bring; the descriptions beside
// the nodes with their hint, the filter dialog opened on a node, and the trees' sizes.
#include <QApplication>
#include <QDropEvent>
#include <QFontDatabase>
#include <QMimeData>
#include <QMouseEvent>
#include <QTest>
#include <QLabel>
#include <QSplitter>

#include <algorithm>
#include <functional>

#include "designer/querypopupmenus.h"
#include "foundation/datarecord.h"
#include "foundation/datatable.h"
#include "foundation/messages.h"
#include "gui/menus.h"
#include "gui/periodslide.h"
#include "query/hook.h"
#include "query/kernelroutines.h"
#include "repository/dataaccessui.h"
#include "repository/dimension.h"
#include "repository/filter.h"
#include "repository/layout.h"
#include "repository/presentation.h"
#include "repository/library.h"
#include "shell/filtercopylist.h"
#include "shell/formlaunchers.h"
#include "support/ctrlkeyui.h"
#include "support/requestdesigner.h"
#include "querywindowfixture.h"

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

namespace {

// A variant of the demo whose layout shows the region in a second folder too.
void RegionTwice(TSDatamart& ADatamart) {
  TSLayoutFolder* folder = ADatamart.Presentation->DimensionsLayoutRoot->AddLayoutFolder();
  folder->Folder()->SetDescription(u"Zone"_s);
  folder->AddLayoutObject(static_cast<TSLocalizedObject*>(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s)));
}

}  // namespace

// The request keeps one filter per value: replacing or deleting it through one node of an
// entity the layout shows twice leaves the other node with the filter that stands (it kept
// the freed one).
TEST(NodeFilters, EveryNodeOfAnEntityShowsItsOneFilter) {
  TSRequestDesigner designer(u"Admin"_s, RegionTwice);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  ASSERT_TRUE(designer.Frame->Open());
  TSRequestFrame& frame = *designer.Frame;
  QList<TSQueryNode*> regions;
  for (TSObject* item : frame.QueryNodes())
    if (auto* node = static_cast<TSQueryNode*>(item); !node->IsFolder() && node->LocalizedObject->GetCode() == u"REGIONE"_s)
      regions << node;
  ASSERT_EQ(regions.size(), 2);
  frame.AddFilter(frame.GetCurrentScenery(), NewRegionFilter(designer, u"Lazio"_s), regions[0], false);
  TSFilter* replacing = NewRegionFilter(designer, u"Toscana"_s);
  frame.AddFilter(frame.GetCurrentScenery(), replacing, regions[1], false);
  EXPECT_EQ(designer.Request().Filters.Count(), 1);
  for (const TSQueryNode* node : regions) EXPECT_EQ(node->Filter(TSValueKind::vkItem), replacing);
  frame.DeleteFilter(frame.GetCurrentScenery(), regions[1], TSValueKind::vkItem);
  for (const TSQueryNode* node : regions) EXPECT_EQ(node->Filter(TSValueKind::vkItem), nullptr);
  EXPECT_EQ(designer.Request().Filters.Count(), 0);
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

// The slider's header dragged with the mouse onto another document's slider: the drag
// starts there, Qt hands the drop on the slider to the frame, and the other request takes
// the time selection; a document never takes its own.
TEST(NodeFilters, ASliderDraggedOntoAnotherDocumentsSliderBringsItsTime) {
  TSRequestDesigner first(u"Admin"_s);
  ASSERT_TRUE(first.Ready()) << first.Failure.toStdString();
  ASSERT_TRUE(first.Frame->Open());
  TSRequestDesigner second(first);
  ASSERT_TRUE(second.Ready());
  ASSERT_TRUE(second.Frame->Open());
  first.Request().PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 3, 1), EncodeDate(2011, 5, 31), false);
  first.Frame->UpdatePeriodSlideSelections();
  second.Request().Hook(0)->Kind = TSHookKind::hkLinked;
  for (TSRequestDesigner* d : {&first, &second}) {
    d->CustomFrame->resize(900, 600);
    d->CustomFrame->show();
    d->Frame->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(d->CustomFrame.get()));
  }
  TSPeriodSlide& slider = *first.Frame->psTime;
  ASSERT_FALSE(slider.HeaderRect().isEmpty());

  // The platform's drag loop, replaced: the pointer enters the other slider and drops there.
  // Qt gives a drag over a control that takes no drops to its first ancestor that does.
  QMimeData mime;
  mime.setData(u"application/x-ulmaro-request"_s, {});
  int drags = 0;
  const auto dropOn = [&mime](TSRequestFrame& AFrame) {
    QWidget* target = AFrame.psTime;
    while (target && !target->acceptDrops()) target = target->parentWidget();
    EXPECT_EQ(target, &AFrame);
    if (!target) return false;
    const QPointF at = AFrame.psTime->mapTo(target, AFrame.psTime->rect().center());
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    return drop.isAccepted();
  };
  bool ownAccepted = true, otherAccepted = false;
  TSRequestFrame::PeriodSlideDragRunner() = [&](TSRequestDragObject& ADragObject) {
    ++drags;
    EXPECT_EQ(ADragObject.Request, &first.Request());
    EXPECT_EQ(TSDragObjectEx::Current(), &ADragObject);
    ownAccepted = dropOn(*first.Frame);
    otherAccepted = dropOn(*second.Frame);
  };
  // The left button held over the header, as the user starts dragging it.
  const QPoint header = slider.HeaderRect().center();
  QMouseEvent move(QEvent::MouseMove, header, slider.mapToGlobal(header), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&slider, &move);
  TSRequestFrame::PeriodSlideDragRunner() = nullptr;
  ASSERT_EQ(drags, 1);
  EXPECT_EQ(TSDragObjectEx::Current(), nullptr);
  EXPECT_FALSE(ownAccepted);
  EXPECT_TRUE(otherAccepted);
  const TSTimeSet& primary = *second.Request().PrimaryScenery()->TimeSet;
  EXPECT_EQ(second.Request().Hook(0)->Kind, TSHookKind::hkManual);
  EXPECT_EQ(primary.SelectionBeginDate(), EncodeDate(2011, 3, 1));
  EXPECT_EQ(primary.SelectionEndDate(), EncodeDate(2011, 5, 31));
  EXPECT_EQ(second.Frame->psTime->SelectionBeginDate(0), EncodeDate(2011, 3, 1));
}

// ---- descriptions beside the nodes, and the filter dialog opened on a node -------------------

namespace {

// The query node of an entity in a frame.
TSQueryNode* FrameNode(const TSRequestFrame& AFrame, const QString& ACode) {
  for (TSObject* item : AFrame.QueryNodes()) {
    auto* node = static_cast<TSQueryNode*>(item);
    if (node->LocalizedObject && !node->IsFolder() && node->LocalizedObject->GetCode() == ACode) return node;
  }
  return nullptr;
}

QStringList NumberedItems(const QString& APrefix, int ACount) {
  QStringList items;
  for (int i = 1; i <= ACount; ++i) items << APrefix + QString::number(i);
  return items;
}

// The trees drawn with one font wherever the tests run.
QFont NodeFiltersFont() {
  static const bool loaded = [] {
    return QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"_s) >= 0 &&
           QFontDatabase::addApplicationFont(u"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"_s) >= 0;
  }();
  EXPECT_TRUE(loaded) << "DejaVu Sans is needed by the description tests";
  QFont font(u"DejaVu Sans"_s);
  font.setPixelSize(12);
  return font;
}

}  // namespace

// Each description is laid out right of its node's text, as wide as the row allows: one line
// centred in a row of the default height, several lines in a row grown to hold them, or the
// item count when the items do not fit in the lines allowed; an inactive filter says so on
// one line. The view lays the rows out at the heights the frame gave them.
TEST(NodeFilters, DescriptionsTakeTheirPlaceBesideTheNodeText) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready());
  f.Prefs.QueryPrefs.SetProgramDefaults();
  TSRequestFrame& frame = *f.Frame().RequestFrame;
  TSVirtualTree& levels = *frame.vtvLevels;
  for (TSVirtualTree* tree : {frame.vtvEntities, frame.vtvLevels, frame.vtvQuantities}) tree->setFont(NodeFiltersFont());
  frame.UpdateContent();
  ASSERT_GE(frame.LevelsWidth(), 0) << "the shown frame has laid its trees out";
  levels.setFixedWidth(420);
  QApplication::processEvents();
  const QFontMetrics plain(levels.font());
  QFont boldFont = levels.font();
  boldFont.setBold(true);
  const QFontMetrics bold(boldFont);
  EXPECT_EQ(frame.FilterLineHeight(), bold.boundingRect(u"fg"_s).height());

  TSQueryNode* region = FrameNode(frame, u"REGIONE"_s);
  ASSERT_NE(region, nullptr);
  TSVirtualNode* row = region->VirtualNode(NodeFiltersLevels);
  ASSERT_NE(row, nullptr);
  const int defaultHeight = levels.DefaultNodeHeight();
  const struct {
    const char* Name;
    QStringList Items;
    bool Active;
    bool ShowsItems;  // the description, not the count
    bool Grows;       // the row grows to hold several lines
    QString Text;     // when known beforehand
  } cases[] = {
      {"one item", {u"Lazio"_s}, true, true, false, {}},
      {"several lines", NumberedItems(u"Regione "_s, 6), true, true, true, {}},
      {"beyond the lines allowed", NumberedItems(u"Regione con un nome lungo "_s, 40), true, false, false,
       u"<40 item>"_s},
      // Past a hundred items the description is the count, which fits.
      {"more than a hundred items", NumberedItems(u"R"_s, 150), true, true, false, u"<150 item>"_s},
      {"inactive", NumberedItems(u"Regione "_s, 6), false, true, false, u"Non attivo"_s},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    auto* filter = new TSFilter(f.Designer.Datamart);
    filter->SetValue(region->GetCurrentValue(TSValueKind::vkItem));
    SetFilterItems(*filter, c.Items);
    filter->Active = c.Active;
    frame.DeleteFilter(frame.GetCurrentScenery(), region, TSValueKind::vkItem);
    frame.AddFilter(frame.GetCurrentScenery(), filter, region, false);
    QApplication::processEvents();
    const QRect rect = region->FilterRects[std::size_t(Ord(NodeFiltersLevels))];
    ASSERT_FALSE(rect.isEmpty());
    const QFontMetrics& metrics = c.Active ? bold : plain;
    const QString text = filter->GetVirtualNodeDescription(region->HasOption(TSQueryNodeOption::qnoCanShowFilterItems), false);
    if (!c.Text.isEmpty()) EXPECT_EQ(text, c.Text);
    // Right of the text by 20 pixels at least, never left of the edge shared by all rows,
    // 3 pixels short of the row's end.
    EXPECT_GE(rect.left(), levels.NodeLabelRect(row).right() + 1 + 20);
    EXPECT_GE(rect.left(), frame.FilterRectLeft());
    EXPECT_LE(rect.right(), levels.viewport()->width() - 1 - 3);
    EXPECT_EQ(region->HasOption(TSQueryNodeOption::qnoCanShowFilterItems), c.ShowsItems || !c.Active);
    int rowHeight = defaultHeight;
    if (c.Grows) {
      EXPECT_GT(rect.height(), metrics.height());
      EXPECT_LE(rect.height(), frame.FilterLineHeight() * f.Prefs.QueryPrefs.MaxFilterDescriptionLineCount);
      rowHeight = rect.height() + 2;
    } else {
      EXPECT_EQ(rect.height(), metrics.height()) << "one line";
      EXPECT_LE(metrics.horizontalAdvance(text), rect.width());
    }
    EXPECT_EQ(levels.NodeHeight(row), rowHeight);
    EXPECT_EQ(levels.visualRect(levels.Model().IndexOf(row)).height(), rowHeight) << "the view keeps the row's height";
    EXPECT_EQ(rect.top(), (rowHeight - rect.height()) / 2);
    // The description is where the mouse finds it.
    const QRect onScreen = rect.translated(0, levels.visualRect(levels.Model().IndexOf(row)).top());
    EXPECT_TRUE(frame.IsOnFilterRect(&levels, region, onScreen.center()));
    EXPECT_FALSE(frame.IsOnFilterRect(&levels, region, levels.NodeLabelRect(row).center()));
  }

  // The hint: a description shown in full needs none; the count offers the full text, or
  // asks to open the filter past a hundred items.
  const struct {
    int Items;
    bool Hint;
    QString Text;
  } hints[] = {
      {1, false, {}},
      {40, true, {}},
      {150, true, u"Aprire il filtro per visualizzare gli item selezionati."_s},
  };
  for (const auto& h : hints) {
    SCOPED_TRACE(h.Items);
    frame.DeleteFilter(frame.GetCurrentScenery(), region, TSValueKind::vkItem);
    auto* filter = new TSFilter(f.Designer.Datamart);
    filter->SetValue(region->GetCurrentValue(TSValueKind::vkItem));
    SetFilterItems(*filter, h.Items == 1 ? QStringList{u"Lazio"_s} : NumberedItems(u"Regione con un nome lungo "_s, h.Items));
    frame.AddFilter(frame.GetCurrentScenery(), filter, region, false);
    QApplication::processEvents();
    const QRect rect = region->FilterRects[std::size_t(Ord(NodeFiltersLevels))].translated(
        0, levels.visualRect(levels.Model().IndexOf(row)).top());
    StopFilterHint();
    QTest::mouseMove(levels.viewport(), rect.center());
    QApplication::processEvents();
    EXPECT_EQ(CurrentFilterHint() == filter, h.Hint);
    EXPECT_EQ(levels.viewport()->cursor().shape(), Qt::PointingHandCursor) << "a click opens the filter";
    if (h.Hint) {
      QTRY_VERIFY_WITH_TIMEOUT(FilterHintWindow()->isVisible(), 3000);
      EXPECT_EQ(FilterHintWindow()->text(), h.Text.isEmpty() ? filter->GetDescription() + filter->ExtendedDescription : h.Text);
    }
    // Over the node's text there is no hint, and a click there opens nothing.
    QTest::mouseMove(levels.viewport(), levels.NodeLabelRect(row).center());
    EXPECT_EQ(CurrentFilterHint(), nullptr);
    EXPECT_EQ(levels.viewport()->cursor().shape(), Qt::ArrowCursor);
  }
  // A filter deleted while its hint waits takes the hint with it.
  const QRect waiting = region->FilterRects[std::size_t(Ord(NodeFiltersLevels))].translated(
      0, levels.visualRect(levels.Model().IndexOf(row)).top());
  QTest::mouseMove(levels.viewport(), waiting.center());
  ASSERT_NE(CurrentFilterHint(), nullptr);
  frame.DeleteFilter(frame.GetCurrentScenery(), region, TSValueKind::vkItem);
  EXPECT_EQ(CurrentFilterHint(), nullptr);
  QTest::qWait(600);
  EXPECT_FALSE(FilterHintWindow()->isVisible());
  StopFilterHint();

  // Without descriptions: no rectangle, rows of the default height.
  f.Prefs.QueryPrefs.Options.Exclude(TSQueryPrefsOption::qpoShowFilterDescriptions);
  frame.UpdateFilterRects();
  EXPECT_TRUE(region->FilterRects[std::size_t(Ord(NodeFiltersLevels))].isEmpty());
  EXPECT_EQ(levels.NodeHeight(row), defaultHeight);
}

// The filter dialog opened on a node from its menu, its picture or its description: a new
// filter joins the request only on Ok with a comparison, an emptied one leaves it, Cancel
// changes nothing, and a request that protects its filters opens no dialog.
TEST(NodeFilters, TheFilterDialogOpensOnANodeAndItsAnswerDecides) {
  TSScriptedFilterForms forms;
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready());
  f.Prefs.QueryPrefs.SetProgramDefaults();
  SetFilterFormLauncher(&forms);
  TSRequestFrame& frame = *f.Frame().RequestFrame;
  TSVirtualTree& levels = *frame.vtvLevels;
  TSQueryNode* region = FrameNode(frame, u"REGIONE"_s);
  ASSERT_NE(region, nullptr);
  const auto regionFilter = [&] { return region->Filter(TSValueKind::vkItem); };
  const auto filterCount = [&] { return frame.Request->Filters.Count(); };

  const struct {
    const char* Name;
    bool HadFilter;
    int Answer;
    TSFilterOperator Operator;
    bool HasFilter;
  } cases[] = {
      {"new, cancelled", false, 2, TSFilterOperator::foEqual, false},
      {"new, Ok", false, 1, TSFilterOperator::foEqual, true},
      {"changed, Ok", true, 1, TSFilterOperator::foNotEqual, true},
      {"changed, cancelled", true, 2, TSFilterOperator::foEqual, true},
      {"emptied, Ok", true, 1, TSFilterOperator::foNotDefined, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    ASSERT_EQ(regionFilter() != nullptr, c.HadFilter);
    const TSFilter* before = regionFilter();
    forms.Opened.clear();
    forms.Step = [&](TSFilter& AFilter) {
      SetFilterItems(AFilter, {u"Valle d'Aosta"_s}, c.Operator);
      return c.Answer;
    };
    levels.clearSelection();
    levels.SetSelected(region->VirtualNode(NodeFiltersLevels), true);
    frame.EditFilter(&levels, region);
    ASSERT_EQ(forms.Opened.size(), 1);
    if (c.HadFilter) EXPECT_EQ(forms.Opened[0], before) << "the node's own filter is edited";
    EXPECT_EQ(regionFilter() != nullptr, c.HasFilter);
    EXPECT_EQ(filterCount(), c.HasFilter ? 1 : 0);
    if (c.HasFilter) {
      EXPECT_TRUE(frame.GetCurrentScenery()->Filters.Contains(regionFilter()));
      bool isNull = false;
      EXPECT_EQ(regionFilter()->AsString(0, 0, isNull), u"Valle d'Aosta"_s) << "the quote stays as typed";
    }
  }

  // The menu's "&Imposta..." opens it on the single current node.
  TSVirtualNode* row = region->VirtualNode(NodeFiltersLevels);
  TfrmQueryPopupMenus& menus = QueryPopupMenus();
  const auto savedShowMenu = Menus().ShowMenu;
  QMenu* shown = nullptr;
  Menus().ShowMenu = [&](QMenu* AMenu, const QPoint&) { shown = AMenu; };
  const auto popUp = [&] {
    shown = nullptr;
    menus.PopupRequestTreeMenu(&frame, &levels, levels.NodeLabelRect(row).center());
    return shown == menus.pmQueryNode;
  };
  ASSERT_TRUE(popUp());
  ASSERT_TRUE(menus.mniEditFilter->isVisible());
  ASSERT_TRUE(menus.mniEditFilter->isEnabled());
  forms.Opened.clear();
  forms.Step = [](TSFilter& AFilter) {
    SetFilterItems(AFilter, {u"Lazio"_s});
    return 1;
  };
  menus.mniEditFilter->trigger();
  EXPECT_EQ(forms.Opened.size(), 1);
  ASSERT_NE(regionFilter(), nullptr);

  // A click on the node's picture or on its description opens it too; on its text it does not.
  QApplication::processEvents();
  const QRect rowRect = levels.visualRect(levels.Model().IndexOf(row));
  const QPoint points[] = {levels.NodeImageRect(row).center(),
                           region->FilterRects[std::size_t(Ord(NodeFiltersLevels))].translated(0, rowRect.top()).center()};
  for (const QPoint& point : points) {
    forms.Opened.clear();
    QTest::mouseClick(levels.viewport(), Qt::LeftButton, {}, point);
    EXPECT_EQ(forms.Opened.size(), 1) << point.x();
  }
  forms.Opened.clear();
  QTest::mouseClick(levels.viewport(), Qt::LeftButton, {}, levels.NodeLabelRect(row).center());
  EXPECT_TRUE(forms.Opened.isEmpty());
  // Without the fast edit, neither opens it.
  f.Prefs.QueryPrefs.Options.Exclude(TSQueryPrefsOption::qpoFastFilterEdit);
  QTest::mouseClick(levels.viewport(), Qt::LeftButton, {}, points[0]);
  EXPECT_TRUE(forms.Opened.isEmpty());
  f.Prefs.QueryPrefs.Options.Include(TSQueryPrefsOption::qpoFastFilterEdit);

  // A request protecting its filters: the menu item is off, a click tells why, no dialog.
  frame.Request->ProtectionKinds.Include(TSProtectionKind::prkRequestFilters);
  ASSERT_TRUE(popUp());
  EXPECT_TRUE(menus.mniEditFilter->isVisible());
  EXPECT_FALSE(menus.mniEditFilter->isEnabled());
  Menus().ShowMenu = savedShowMenu;
  f.Designer.Ui.Dialogs.clear();
  f.Host.Notify = true;
  frame.EditNodeFilter(&levels, region);
  EXPECT_TRUE(forms.Opened.isEmpty());
  EXPECT_EQ(f.Designer.Ui.TakeShownTexts().size(), 1) << "8411 or 8412";
  frame.Request->ProtectionKinds.Exclude(TSProtectionKind::prkRequestFilters);
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the design page with filters on a level, on
// two entities (one excluding its items, one switched off) and on a quantity is saved there
// as a picture for a person to look at.
TEST(NodeFilters, PictureOfTheDescriptions) {
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready());
  f.Prefs.QueryPrefs.SetProgramDefaults();
  TSRequestFrame& frame = *f.Frame().RequestFrame;
  const struct {
    const char* Code;
    TSValueKind Kind;
    QStringList Items;
    TSFilterOperator Operator;
    bool Exclude, Active;
  } filters[] = {
      {"REGIONE", TSValueKind::vkItem, {u"Lazio"_s, u"Toscana"_s, u"Valle d'Aosta"_s}, TSFilterOperator::foEqual, false,
       true},
      {"CATEGORIA", TSValueKind::vkItem, {u"Bevande"_s, u"Dolci"_s}, TSFilterOperator::foEqual, true, true},
      {"SOTTOCATEGORIA", TSValueKind::vkItem, {u"Caffè"_s}, TSFilterOperator::foEqual, false, false},
  };
  for (const auto& c : filters) {
    TSQueryNode* node = FrameNode(frame, QString::fromLatin1(c.Code));
    ASSERT_NE(node, nullptr) << c.Code;
    auto* filter = new TSFilter(f.Designer.Datamart);
    filter->SetValue(node->GetCurrentValue(c.Kind));
    SetFilterItems(*filter, c.Items, c.Operator);
    filter->ExcludeItems = c.Exclude;
    filter->Active = c.Active;
    frame.AddFilter(frame.GetCurrentScenery(), filter, node, false);
  }
  // More than 1,000 of the amount.
  TSQueryNode* amount = FrameNode(frame, u"IMPORTO"_s);
  ASSERT_NE(amount, nullptr);
  auto* above = new TSFilter(f.Designer.Datamart);
  above->SetValue(amount->GetCurrentValue(TSValueKind::vkQuantity));
  above->FilterOperator = TSFilterOperator::foGreater;
  auto* row = new TSDataRecord(true);
  row->AddDouble(1000);
  above->ValueTable->DataTable->DataRecords().Add(row);
  frame.AddFilter(frame.GetCurrentScenery(), above, amount, false);
  f.Window->resize(1000, 640);
  QApplication::processEvents();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(f.Window));
  EXPECT_TRUE(frame.grab().save(folder + u"/requestfilters.png"_s));
}

// The entities tree takes the width of its widest text, a filter's description included,
// never more than half the frame; the levels tree the height of its rows (four at least)
// while the quantities keep room for theirs.
TEST(RequestFrameSizing, TheTreesFollowTheirRows) {
  TSQueryWindowFixture f;
  ASSERT_TRUE(f.Ready());
  f.Prefs.QueryPrefs.SetProgramDefaults();
  f.Window->resize(1000, 700);
  QApplication::processEvents();
  TSRequestFrame& frame = *f.Frame().RequestFrame;
  TSVirtualTree& entities = *frame.vtvEntities;
  TSVirtualTree& levels = *frame.vtvLevels;
  const auto widestLabel = [&] {
    int widest = 0;
    const std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
      for (const auto& child : AParent->Children) {
        if (!child->Visible) continue;
        widest = std::max(widest, entities.NodeLabelRect(child.get()).right());
        walk(child.get());
      }
    };
    walk(entities.RootNode());
    return widest;
  };
  frame.AdjustEntitiesWidth();
  QApplication::processEvents();
  const int plainWidth = entities.width();
  EXPECT_LE(plainWidth, frame.width() / 2);
  EXPECT_LE(widestLabel(), entities.viewport()->width()) << "no entity's text is cut";

  // A filter on an entity of the tree widens it by its description, up to half the frame.
  TSQueryNode* category = FrameNode(frame, u"CATEGORIA"_s);
  ASSERT_NE(category, nullptr);
  auto* filter = new TSFilter(f.Designer.Datamart);
  filter->SetValue(category->GetCurrentValue(TSValueKind::vkItem));
  SetFilterItems(*filter, {u"Bevande"_s, u"Dolci"_s});
  frame.AddFilter(frame.GetCurrentScenery(), filter, category, false);
  frame.AdjustEntitiesWidth();
  QApplication::processEvents();
  EXPECT_GT(entities.width(), plainWidth);
  EXPECT_LE(entities.width(), frame.width() / 2);

  // One level: four rows' height. More levels than four: their rows.
  const int row = levels.DefaultNodeHeight();
  frame.AdjustLevelsHeight();
  QApplication::processEvents();
  EXPECT_EQ(levels.height(), 4 * row + frame.Margin());
  for (const QString& code : {u"CATEGORIA"_s, u"SOTTOCATEGORIA"_s, u"MESE"_s, u"ANNO_FISCALE"_s}) {
    levels.clearSelection();
    f.Designer.Ui.Dialogs.clear();
    TSQueryNode* node = FrameNode(frame, code);
    ASSERT_NE(node, nullptr) << code.toStdString();
    entities.clearSelection();
    entities.SetSelected(node->VirtualNode(TSVirtualTreeKind::vtkEntities), true);
    frame.UpdateCurrentQueryNodes(&entities);
    frame.ToggleVirtualTreeSelection(&entities);
  }
  QApplication::processEvents();
  const int levelRows = levels.RootNode()->ChildCount();
  ASSERT_GT(levelRows, 4);
  EXPECT_EQ(levels.height(), levelRows * row + frame.Margin());

  // Too little room once the levels' filters grow their rows: the quantities keep two rows.
  for (const QString& code : {u"REGIONE"_s, u"CATEGORIA"_s, u"SOTTOCATEGORIA"_s}) {
    TSQueryNode* node = FrameNode(frame, code);
    auto* grown = new TSFilter(f.Designer.Datamart);
    grown->SetValue(node->GetCurrentValue(TSValueKind::vkItem));
    SetFilterItems(*grown, NumberedItems(u"Voce con un nome lungo "_s, 6));
    frame.AddFilter(frame.GetCurrentScenery(), grown, node, false);
    ASSERT_GT(levels.NodeHeight(node->VirtualNode(TSVirtualTreeKind::vtkLevels)), row) << code.toStdString();
  }
  f.Window->resize(1000, 330);
  QApplication::processEvents();
  frame.AdjustLevelsHeight();
  QApplication::processEvents();
  int rowsHeight = 0;
  for (const auto& child : levels.RootNode()->Children) rowsHeight += levels.NodeHeight(child.get());
  const int available = frame.RightSplitter()->height() - frame.RightSplitter()->handleWidth();
  ASSERT_LT(available, rowsHeight + frame.Margin() + 2 * row);
  EXPECT_EQ(levels.height(), std::max(2 * row, available - 2 * row));
}

namespace {

// The demo's layout with the region in many folders, more than a tree shows at once, one of
// them under a caption wider than any other.
constexpr int RegionFolderCount = 40;
const QString WideRegionCaption = u"Zona di una descrizione larga"_s;

void RegionInManyFolders(TSDatamart& ADatamart) {
  auto* region = static_cast<TSLocalizedObject*>(ADatamart.Library->Dimensions.FindByCode(u"REGIONE"_s));
  TSLayoutFolder* zones = ADatamart.Presentation->DimensionsLayoutRoot->AddLayoutFolder();
  zones->Folder()->SetDescription(u"Zone"_s);
  for (int i = 1; i <= RegionFolderCount; ++i) {
    TSLayoutFolder* folder = zones->AddLayoutFolder();
    folder->Folder()->SetDescription(i == RegionFolderCount ? WideRegionCaption : u"Zona %1"_s.arg(i));
    folder->AddLayoutObject(region);
  }
}

// The widest text of the entities tree, measured caption by caption, up to the width of 24
// letters X: where the descriptions start at the least.
int EagerFilterRectLeft(const TSVirtualTree& AEntities) {
  const QFontMetrics metrics(AEntities.font());
  int widest = 0;
  const std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
    for (const auto& child : AParent->Children) {
      widest = std::max(widest, metrics.horizontalAdvance(AEntities.Model().Text(child.get(), 0)));
      walk(child.get());
    }
  };
  walk(AEntities.RootNode());
  return std::min(widest, metrics.horizontalAdvance(QString(24, u'X')));
}

}  // namespace

// The captions are measured for the descriptions' left edge only when a description needs
// it, and that edge, the descriptions and the rows are those of captions measured at once:
// on a tree expanded and scrolled to its bottom, every node of the region (the first in the
// levels, the others in the entities tree) has its description where the widest caption
// puts it, and every shown row the height the frame gave it. A caption changed after the
// measuring moves the descriptions when the page is updated.
TEST(NodeFilters, CaptionsMeasuredWhenFirstNeededPlaceTheDescriptionsAsMeasuredAtOnce) {
  TSRequestDesigner designer(u"Admin"_s, RegionInManyFolders);
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSRequestFrame& frame = *designer.Frame;
  for (TSVirtualTree* tree : {frame.vtvEntities, frame.vtvLevels, frame.vtvQuantities}) tree->setFont(NodeFiltersFont());
  ASSERT_TRUE(frame.Open());
  designer.CustomFrame->resize(900, 600);
  designer.CustomFrame->show();
  QApplication::processEvents();
  frame.InitVirtualTreesBounds();
  TSVirtualTree& entities = *frame.vtvEntities;
  QList<TSQueryNode*> regions;
  for (TSObject* item : frame.QueryNodes())
    if (auto* node = static_cast<TSQueryNode*>(item); !node->IsFolder() && node->LocalizedObject->GetCode() == u"REGIONE"_s)
      regions << node;
  ASSERT_GT(regions.size(), RegionFolderCount);
  // One filter for the region: each node added to replaces the last, and every node shows it.
  for (TSQueryNode* node : regions) {
    auto* filter = new TSFilter(designer.Datamart);
    filter->SetValue(node->GetCurrentValue(TSValueKind::vkItem));
    SetFilterItems(*filter, NumberedItems(u"Regione "_s, 6));
    frame.AddFilter(frame.GetCurrentScenery(), filter, node, false);
  }
  entities.FullExpand();
  entities.scrollToBottom();
  QApplication::processEvents();
  frame.UpdateFilterRects();
  QApplication::processEvents();

  const auto expectPlacedAsMeasuredAtOnce = [&](const char* AStage) {
    SCOPED_TRACE(AStage);
    const int left = EagerFilterRectLeft(entities);
    EXPECT_EQ(frame.FilterRectLeft(), left);
    bool byCaption = false;
    for (TSQueryNode* node : regions) {
      const TSVirtualTreeKind kind =
          node->VirtualNode(TSVirtualTreeKind::vtkLevels) ? TSVirtualTreeKind::vtkLevels : TSVirtualTreeKind::vtkEntities;
      TSVirtualTree& tree = *frame.VirtualTree(kind);
      TSVirtualNode* row = node->VirtualNode(kind);
      ASSERT_NE(row, nullptr);
      const int textRight = tree.NodeLabelRect(row).right() + 1 + 20;
      EXPECT_EQ(node->FilterRects[std::size_t(Ord(kind))].left(), std::max(left, textRight));
      byCaption = byCaption || left > textRight;
    }
    EXPECT_TRUE(byCaption) << "the widest caption places some description";
    const std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
      for (const auto& child : AParent->Children) {
        if (!child->Visible) continue;
        EXPECT_EQ(entities.visualRect(entities.Model().IndexOf(child.get())).height(), entities.NodeHeight(child.get()));
        walk(child.get());
      }
    };
    walk(entities.RootNode());
  };
  expectPlacedAsMeasuredAtOnce("measured");
  int grown = 0;
  for (const TSQueryNode* node : regions)
    if (const TSVirtualNode* row = node->VirtualNode(TSVirtualTreeKind::vtkEntities);
        row && !node->VirtualNode(TSVirtualTreeKind::vtkLevels) && entities.NodeHeight(row) > entities.DefaultNodeHeight())
      ++grown;
  EXPECT_GT(grown, 0) << "rows of several heights";

  // The widest caption shrinks, then grows past the limit.
  const TSLayoutItem& root = *designer.Datamart->Presentation->DimensionsLayoutRoot;
  const TSLayoutItem* zones = root.Child(root.ChildCount() - 1);
  auto* wide = static_cast<TSLayoutFolder*>(zones->Child(zones->ChildCount() - 1));
  ASSERT_EQ(wide->GetDescription(), WideRegionCaption);
  for (const QString& caption : {u"Z"_s, u"Zona di una descrizione molto, molto, molto larga"_s}) {
    wide->Folder()->SetDescription(caption);
    frame.UpdateContent();
    QApplication::processEvents();
    expectPlacedAsMeasuredAtOnce(caption.toUtf8().constData());
  }
}
