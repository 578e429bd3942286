// The request frame: its trees, what they offer, and the moves of entities into and out of
// the request.
#include "designer/requestframe.h"

#include <QEvent>
#include <QHash>
#include <QKeyEvent>
#include <QApplication>
#include <QMouseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QRadioButton>
#include <QSet>
#include <QSplitter>
#include <QVBoxLayout>

#include <algorithm>

#include "designer/customvaluereaders.h"
#include "designer/querypopupmenus.h"
#include "formats/customformfile.h"
#include "foundation/messages.h"
#include "gui/gradientpaintbox.h"
#include "gui/guihelpers.h"
#include "gui/periodslide.h"
#include "query/query.h"
#include "query/kernel.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/fact.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/layout.h"
#include "repository/measure.h"
#include "repository/period.h"
#include "repository/presentation.h"
#include "repository/value.h"

namespace {

// An entity's query node can hold one tree node for each of these kinds, so asking it for a kind
// also answers whether the entity stands in that tree. A null answer for levels or quantities
// means it is not used there.
constexpr TSVirtualTreeKind rqtEntities = TSVirtualTreeKind::vtkEntities;
constexpr TSVirtualTreeKind rqtLevels = TSVirtualTreeKind::vtkLevels;
constexpr TSVirtualTreeKind rqtQuantities = TSVirtualTreeKind::vtkQuantities;

// The facts a measure draws on: a calculated one those of its operands.
void CollectMeasureFacts(const TSKernel& AKernel, const TSMeasure* AMeasure, TSList& AFacts, int ADepth = 0) {
  // Operands may be calculated measures themselves, so the walk recurses. The depth limit ends it
  // when measures refer to each other in a circle; whatever lies deeper than 32 steps adds no
  // fact.
  if (!AMeasure || ADepth > 32) return;
  if (AMeasure->GetKind() == TSMeasureKind::mkCalculated) {
    if (AMeasure->CalcParams)
      for (TSObject* operand : AMeasure->CalcParams->Measures)
        CollectMeasureFacts(AKernel, static_cast<TSMeasure*>(operand), AFacts, ADepth + 1);
    // A calculated measure is judged by its operands alone: its own family is not compared, and
    // without CalcParams it adds nothing.
    return;
  }
  for (TSObject* item : AKernel.Facts)
    if (auto* fact = static_cast<TSFact*>(item); AMeasure->Family && fact->Family == AMeasure->Family) {
      // The first fact of the measure's family ends the search. AddUnique keeps two measures of
      // one fact from counting twice, which matters because UpdateFactChecks decides by the number
      // of facts found. A measure without a family adds none.
      AFacts.AddUnique(fact);
      return;
    }
}

// The link colours of the scenery and period labels, at rest and under the mouse.
const QColor RequestLinkColor(24, 87, 156);
const QColor RequestLinkHotColor(255, 128, 64);

// The band at the top of the frame: the query's description in white.
class TSRequestCaptionBox : public QWidget {
 public:
  // The box is also a child of the frame it reads from, so the frame pointer stays good while the
  // box can be painted.
  TSRequestCaptionBox(TSRequestFrame* AFrame, QWidget* AParent) : QWidget(AParent), FFrame(AFrame) {}

 protected:
  // The request is read anew at each paint, so no copy of the description is kept here. Without a
  // request or a query the band still gets its gradient, but no text.
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    gradient.setColorAt(0, QColor(65, 142, 194));
    gradient.setColorAt(0.5, QColor(163, 193, 245));
    gradient.setColorAt(1, QColor(196, 216, 249));
    painter.fillRect(rect(), gradient);
    const TSRequest* request = FFrame->Request;
    if (!request || !request->GetQuery()) return;
    painter.setFont(font());
    painter.setPen(Qt::white);
    const int margin = FFrame->ScaledPixels(4);
    painter.drawText(rect().adjusted(margin, margin, -margin, 0), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     request->GetQuery()->GetDescription());
  }

 private:
  TSRequestFrame* FFrame;
};

// The levels tree's height once the splitter has placed both trees. The splitter resizes the
// levels tree while it places the trees: new sizes given from inside that pass would leave
// the quantities tree where the pass puts it, below an empty band.
void PostAdjustLevelsHeight(TSRequestFrame* AFrame) {
  // The queued call runs once control is back in the event loop. The frame is its context object,
  // so Qt drops the call if the frame is destroyed before then.
  QMetaObject::invokeMethod(AFrame, [AFrame] { AFrame->AdjustLevelsHeight(); }, Qt::QueuedConnection);
}

// The palette is copied and one role changed, so the label's other colours stay as they were.
void SetRequestLinkColor(QLabel* ALabel, const QColor& AColor) {
  QPalette palette = ALabel->palette();
  palette.setColor(QPalette::WindowText, AColor);
  ALabel->setPalette(palette);
}

}  // namespace

// The list is made at the first call. It holds plain pointers and owns nothing: the constructor
// and the destructor of the frame keep it in step with the frames alive.
QList<TSRequestFrame*>& RequestFrames() {
  static QList<TSRequestFrame*> frames;
  return frames;
}

// Only widgets are built here. The trees get their kinds and handlers in Init and their nodes in
// Open, so the frame is of use after those two, in that order.
TSRequestFrame::TSRequestFrame(TSCustomFrame* ACustomFrame, QWidget* AParent) : TSDesignFrame(ACustomFrame, AParent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  gpbCaption = new TSRequestCaptionBox(this, this);
  CreateSceneryControls(this);
  FSplitter = new QSplitter(Qt::Horizontal, this);
  // A widget created with a splitter as its parent joins that splitter by itself, in order of
  // creation. That is why there are no addWidget calls, and why the levels, created first, stand
  // above the quantities.
  auto* right = FRightSplitter = new QSplitter(Qt::Vertical, FSplitter);
  vtvEntities = new TSVirtualTree(FSplitter);
  // The right splitter was created first and so took the first place; inserting the entities at
  // index 0 moves them to its left.
  FSplitter->insertWidget(0, vtvEntities);
  vtvLevels = new TSVirtualTree(right);
  vtvQuantities = new TSVirtualTree(right);
  // The levels keep their height when the frame grows or shrinks: the quantities take the rest.
  right->setStretchFactor(0, 0);
  right->setStretchFactor(1, 1);
  // The splitters do not snap a tree away, and take the period panel's pale blue.
  for (QSplitter* splitter : {FSplitter, right}) {
    splitter->setChildrenCollapsible(false);
    // Handle 1 is the one between the two widgets; handle 0 belongs to the first widget and is
    // never visible. Both widgets must be in the splitter by now, or there would be no handle 1.
    QSplitterHandle* handle = splitter->handle(1);
    QPalette palette = handle->palette();
    palette.setColor(QPalette::Window, QColor(222, 234, 252));
    handle->setPalette(palette);
    handle->setAutoFillBackground(true);
  }
  for (QWidget* panel : {gpbCaption, pnlScenery, pnlRequestSceneries, pnlRequestPeriodSlide}) layout->addWidget(panel);
  // The four panels above have no stretch, so the splitter takes the height they leave.
  layout->addWidget(FSplitter, 1);
  RequestFrames().append(this);
}

TSRequestFrame::~TSRequestFrame() {
  // A drag object still running holds the query nodes and the trees.
  FTreeDragObject.reset();
  StopFilterHint();
  // The trees go with the widgets; the query nodes must not point into them meanwhile.
  CurrentQueryNodes.Clear();
  // The current nodes are taken from this list, so they are cleared before it.
  FQueryNodes.Clear();
  RequestFrames().removeOne(this);
}

// Kinds other than the three of this frame give null, which callers have to expect.
TSVirtualTree* TSRequestFrame::VirtualTree(TSVirtualTreeKind AKind) const {
  switch (AKind) {
    case TSVirtualTreeKind::vtkEntities: return vtvEntities;
    case TSVirtualTreeKind::vtkLevels: return vtvLevels;
    case TSVirtualTreeKind::vtkQuantities: return vtvQuantities;
    default: return nullptr;
  }
}

// Gives a tree its kind and wires it to the frame. The handlers capture the tree's address, since
// most of them are shared by the three trees and tell them apart by it.
void TSRequestFrame::InitVirtualTree(TSVirtualTree& ATree, TSVirtualTreeKind AKind) {
  ATree.Kind = AKind;
  ATree.Mode = TSVirtualTreeMode::vtmTreeView;
  ATree.Init();
  ATree.setHeaderHidden(true);
  ATree.setSelectionMode(QAbstractItemView::ExtendedSelection);
  ATree.AlwaysSelected = true;
  ATree.Flags.Exclude(TSVirtualTreeFlag::vtfDrawDropTargetSelection);
  if (AKind != rqtEntities) ATree.Flags.Include(TSVirtualTreeFlag::vtfHideDropMark);
  ATree.OnGetText = [this, tree = &ATree](const TSVirtualNode* ANode, int AColumn) {
    return AColumn == 0 ? NodeText(tree, ANode) : QStringLiteral(" ");
  };
  ATree.OnNodeDblClick = [this](TSVirtualTree* ASender, TSVirtualNode* ANode, bool& AHandled) {
    TreeDoubleClicked(ASender, ANode, AHandled);
  };
  ATree.OnGetTextBold = [this, tree = &ATree](const TSVirtualNode* ANode, int) { return IsNodeTextBold(tree, ANode); };
  ATree.OnGetTextColor = [this, tree = &ATree](const TSVirtualNode* ANode, int) { return NodeTextColor(tree, ANode); };
  ATree.OnGetImageIndex = [this, tree = &ATree](const TSVirtualNode* ANode, int AColumn, bool& AGhosted) {
    return AColumn == 0 ? NodeImageIndex(tree, ANode, AGhosted) : -1;
  };
  ATree.OnAfterCellPaint = [this, tree = &ATree](QPainter& APainter, const TSVirtualNode* ANode, int AColumn,
                                                 const QRect&) {
    if (AColumn == 0) PaintFilterDescription(APainter, tree, ANode);
  };
  ATree.OnImageClick = [this](TSVirtualTree* ASender, TSVirtualNode* ANode) { FilterImageClick(ASender, ANode); };
  ATree.setDragEnabled(true);
  ATree.setAcceptDrops(true);
  ATree.viewport()->setAcceptDrops(true);
  ATree.setDragDropMode(QAbstractItemView::DragDrop);
  ATree.OnStartDrag = [this](TSVirtualTree* ASender, bool& AAllowed) { AAllowed = StartTreeDrag(ASender); };
  ATree.OnDragOver = [this](TSVirtualTree* ASender, TSVirtualNode*, TSDropMode AMode, bool& AAccept) {
    AAccept = TreeDragOver(ASender, AMode);
  };
  ATree.OnDragDrop = [this](TSVirtualTree* ASender, TSVirtualNode*, TSDropMode AMode) { TreeDragDrop(ASender, AMode); };
  ATree.OnEndDrag = [this](TSVirtualTree*) { EndTreeDrag(); };
  ATree.OnGetCursor = [this, tree = &ATree](const QPoint& APoint) { return FilterCursor(tree, APoint); };
  // Both objects are watched because Qt sends them different events: focus, keys and the tree's
  // own resize come to the tree, the mouse over the rows comes to the viewport. The eventFilter
  // method handles them in separate branches.
  ATree.installEventFilter(this);
  ATree.viewport()->installEventFilter(this);
  // The hand over a description and its hint follow the mouse without a button down.
  ATree.viewport()->setMouseTracking(true);
  ATree.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&ATree, &QWidget::customContextMenuRequested, this,
          [this, tree = &ATree](const QPoint& APos) { QueryPopupMenus().PopupRequestTreeMenu(this, tree, APos); });
  // The connection is to the selection model the view has at this moment. A view given another
  // model later would have a new selection model, and its selections would no longer reach
  // UpdateCurrentQueryNodes.
  connect(ATree.selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this, tree = &ATree] { UpdateCurrentQueryNodes(tree); });
}

void TSRequestFrame::Init() {
  for (QLabel* label : {lblScenery, lblPeriodSlide}) {
    label->setCursor(Qt::PointingHandCursor);
    QFont font = label->font();
    font.setBold(true);
    font.setUnderline(true);
    label->setFont(font);
    SetRequestLinkColor(label, RequestLinkColor);
    // The filter supplies what makes a plain label act as a link: the change of colour under the
    // mouse and the form opened on release.
    label->installEventFilter(this);
  }
  pnlRequestPeriodSlide->installEventFilter(this);
  InitPeriodSlide();
  // A multiple selection of entities holds one kind, and neither folders nor attributes.
  vtvEntities->OnFocusChanging = [](TSVirtualTree* ASender, TSVirtualNode* AOldNode, TSVirtualNode* ANewNode,
                                    bool& AAllowed) {
    const TSQueryNode* oldNode = GetQueryNode(ASender, AOldNode);
    const TSQueryNode* newNode = GetQueryNode(ASender, ANewNode);
    // With nothing focused before, or a row without a query node, AAllowed keeps the value the
    // tree passed in.
    if (!oldNode || !newNode) return;
    const TSRepositoryObjectKind kind = oldNode->RepositoryObjectKind();
    // From one dimension to another is allowed, from a dimension to a period is not. The kinds are
    // equal by the time the attribute test is reached, so testing the old node's kind covers both
    // nodes.
    AAllowed = kind == newNode->RepositoryObjectKind() && !oldNode->IsFolder() && !newNode->IsFolder() &&
               kind != TSRepositoryObjectKind::rokDimensionAttribute;
  };
  vtvEntities->setStyleSheet(QStringLiteral("QTreeView { background: rgb(249,250,255); }"));
  InitVirtualTree(*vtvEntities, rqtEntities);
  InitVirtualTree(*vtvLevels, rqtLevels);
  InitVirtualTree(*vtvQuantities, rqtQuantities);
}

// The text comes from the first source that applies: the node's own text, the object's description
// in the entities tree and for folders, then the value the node stands for in this tree.
QString TSRequestFrame::NodeText(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const {
  const TSQueryNode* node = GetQueryNode(ATree, ANode);
  if (!node) return {};
  // A top-level folder shows its layout root's caption.
  if (!ANode->Texts.isEmpty()) return ANode->Texts.constFirst();
  if (ATree->Kind == rqtEntities || node->IsFolder())
    return node->LocalizedObject ? node->LocalizedObject->GetDescription() : QString();
  const TSValue* value = node->GetValue(ATree);
  // Without a value the object's own description serves. The object is read unchecked:
  // AddLayoutChildren makes no query node for a layout item without one.
  return value ? value->GetDescription() : node->LocalizedObject->GetDescription();
}

// The calls nest: Open holds the trees in an update while UpdateTreeViews opens and closes one of
// its own. Each call needs its EndUpdateTrees, also on early exits.
void TSRequestFrame::BeginUpdateTrees() {
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) tree->BeginUpdate();
}

void TSRequestFrame::EndUpdateTrees() {
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) tree->EndUpdate();
}

// The order matters because tree nodes and query nodes point at each other. The current selection
// is dropped first, then the tree nodes, and the query nodes go last, so that no tree still shows
// a row whose query node is gone.
void TSRequestFrame::ClearQueryNodes() {
  CurrentVirtualTree = nullptr;
  CurrentQueryNodes.Clear();
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) tree->Clear();
  FQueryNodes.Clear();
}

// Working data for one run of Open, passed down through the recursion of AddLayoutChildren and
// gone when Open returns.
struct TSRequestFrame::TSEntitiesBuild {
  const TSGrant* Grant = nullptr;
  // The kernel's entities, and those only extended mode shows.
  QSet<const TSObject*> Candidates;
  QSet<const TSObject*> Extended;
  // An entity placed in many folders is asked for its right once.
  QHash<const TSRepositoryObject*, bool> Rights;
  // The view forgets hidden rows and expanded nodes at the end of a rebuild: they are set after it.
  std::vector<TSVirtualNode*> Hidden;
  std::vector<TSVirtualNode*> Expanded;

  bool Allowed(const TSRepositoryObject* AObject) {
    // No grant means no restriction: each object asked for is allowed, and the cache stays empty.
    if (!Grant) return true;
    auto right = Rights.constFind(AObject);
    if (right == Rights.constEnd()) right = Rights.insert(AObject, Grant->HasRightOn(AObject));
    return *right;
  }
  // Whether an entity or an attribute gets a node, and whether only extended mode shows it.
  bool Shows(const TSLocalizedObject& AObject, bool& AExtendedOnly) {
    // An attribute is not in the kernel's lists, so it is not looked up among the candidates. It
    // shows when its column is optional and the right is there, and it is marked as extended when
    // its dimension is.
    if (AObject.RepositoryObjectKind() == TSRepositoryObjectKind::rokDimensionAttribute) {
      const auto& attribute = static_cast<const TSDimensionAttribute&>(AObject);
      AExtendedOnly = Extended.contains(attribute.GetDimension());
      return attribute.GetColumnKind() == TSColumnKind::ckOptional && Allowed(&attribute);
    }
    AExtendedOnly = Extended.contains(&AObject);
    // Being in the extended set is not enough for a node: the entity must be a candidate too. The
    // extended set merely adds the mark that IsNodeAllowed tests later.
    return Candidates.contains(&AObject) && Allowed(&AObject);
  }
};

// Adds the nodes for one layout item's children and calls itself for folders. The result tells
// whether anything stayed below AParent, and the calling level uses it to take an empty folder out
// again.
bool TSRequestFrame::AddLayoutChildren(const TSLayoutItem& AItem, TSVirtualNode* AParent, TSEntitiesBuild& ABuild) {
  // An automatic folder lists its children by caption: they are added in that order, since
  // moving nodes already in the tree costs a model move each.
  QList<const TSLayoutItem*> children;
  children.reserve(AItem.ChildCount());
  // Items without a localized object are dropped here, so the loops below can use the object
  // without asking.
  for (int i = 0; i < AItem.ChildCount(); ++i)
    if (AItem.Child(i)->GetLocalizedObject()) children.append(AItem.Child(i));
  if (AItem.States.Contains(TSObjectState::osAutomatic) && children.size() > 1) {
    // Each caption is fetched once and sorted along with its item, instead of being asked for
    // again at each comparison.
    QList<QPair<QString, const TSLayoutItem*>> captions;
    captions.reserve(children.size());
    for (const TSLayoutItem* child : children) captions.append({child->GetLocalizedObject()->GetDescription(), child});
    // Case is ignored, so "Sales", "region", "Area" become "Area", "region", "Sales". The stable
    // sort leaves items with equal captions in layout order.
    std::stable_sort(captions.begin(), captions.end(), [](const auto& A, const auto& B) {
      return A.first.compare(B.first, Qt::CaseInsensitive) < 0;
    });
    for (int i = 0; i < captions.size(); ++i) children[i] = captions[i].second;
  }
  AParent->Children.reserve(AParent->Children.size() + std::size_t(children.size()));
  bool added = false;
  for (const TSLayoutItem* child : children) {
    TSLocalizedObject* object = child->GetLocalizedObject();
    const bool folder = object->RepositoryObjectKind() == TSRepositoryObjectKind::rokFolder;
    bool extended = false;
    // An entity is judged before a node is made for it. A folder cannot be judged yet: that
    // depends on what its branch adds, so its node is made first and removed below if need be.
    if (!folder && !ABuild.Shows(*object, extended)) continue;
    TSVirtualNode* node = vtvEntities->AddChild(AParent);
    auto* queryNode = new TSQueryNode;
    queryNode->Kernel = Request->GetKernel();
    queryNode->LocalizedObject = object;
    FQueryNodes.Add(queryNode);
    node->SetDataObject(queryNode);
    queryNode->SetVirtualNode(rqtEntities, node, vtvEntities, false);
    // A folder gets a node when an entity below it does: one without stays hidden for the
    // frame's life. Its branch added nothing, so its query node is the last one.
    if (folder && !AddLayoutChildren(*child, node, ABuild)) {
      // The last place is certain because inner folders clean up first. If A holds only B and B
      // holds nothing to show, the list grows by A and B; B is deleted in the inner call, and A is
      // last again when its own turn comes.
      Q_ASSERT(FQueryNodes.Count() > 0 && FQueryNodes[FQueryNodes.Count() - 1] == queryNode);
      FQueryNodes.Delete(FQueryNodes.Count() - 1);
      vtvEntities->Model().DeleteNode(node);
      continue;
    }
    // A hidden entity counts as well, so its folder keeps a node. UpdateTreeViews then hides that
    // folder if no other entity shows it.
    added = true;
    if (extended) queryNode->States.Include(TSQueryNodeState::qnsExtendedMode);
    if (object->States.Contains(TSObjectState::osHidden)) {
      // The mark lasts as long as the query node: UpdateTreeViews passes such a node over and
      // MoveQueryNodes does not put it into the request.
      queryNode->States.Include(TSQueryNodeState::qnsHidden);
      node->Visible = false;
      ABuild.Hidden.push_back(node);
    }
    if (child->States.Contains(TSObjectState::osExpanded)) ABuild.Expanded.push_back(node);
  }
  return added;
}

// Loads the request into the trees: nodes are built from the layout, the request's entities are
// moved to the levels and quantities, then filters and check boxes follow. False comes back when
// there is no request or kernel, or when a step throws.
bool TSRequestFrame::Open() {
  if (!Request || !Request->GetKernel()) return false;
  FCurrentSceneryKind = TSSceneryKind::scPrimary;
  TSKernel& kernel = *Request->GetKernel();
  const bool historical = kernel.IsHistorical();
  if (historical) {
    // Held until the matching EndUpdate near the end, which is reached after a failure too, since
    // the exception is caught in between.
    psTime->BeginUpdate();
    UpdatePeriodSlideDataRange();
    UpdatePeriodSlideScale();
  }
  pnlRequestPeriodSlide->setVisible(historical);
  QStringList timeDescriptions;
  for (TSObject* item : kernel.Facts)
    if (const auto* fact = static_cast<TSFact*>(item); fact->TimeDimension)
      timeDescriptions << fact->TimeDimension->GetDescription();
  // Facts may share a time dimension. "Sales date", "Order date", "Sales date" end up as "Order
  // date, Sales date".
  timeDescriptions.sort();
  timeDescriptions.removeDuplicates();
  lblPeriodSlide->setText(timeDescriptions.join(QStringLiteral(", ")));
  lblPeriodSlide->adjustSize();
  TSEntitiesBuild build;
  build.Grant = Request->GetGrant();
  for (const TSList* list : {&kernel.Dimensions, &kernel.Periods, &kernel.Measures})
    for (const TSObject* item : *list) build.Candidates.insert(item);
  // These lists are pointers and may be null, unlike the three above.
  for (const TSList* list : {kernel.ExtendedDimensions, kernel.ExtendedPeriods, kernel.ExtendedMeasures})
    if (list)
      for (const TSObject* item : *list) build.Extended.insert(item);
  BeginUpdateTrees();
  ClearQueryNodes();
  bool result = true;
  try {
    // Without a datamart or a presentation there is no layout to follow, so the trees stay empty
    // and no error is raised.
    const TSPresentation* presentation = kernel.GetDatamart() ? kernel.GetDatamart()->Presentation.get() : nullptr;
    // The whole tree reaches the view at once.
    struct Rebuild {
      TSVirtualTreeModel& Model;
      // Closes the rebuild when building the nodes throws. On the normal path EndRebuild is called
      // by hand further down and once more from here at the end of the block, so it has to bear a
      // second call.
      ~Rebuild() { Model.EndRebuild(); }
    } rebuild{vtvEntities->Model()};
    rebuild.Model.BeginRebuild();
    if (presentation)
      for (const TSLayoutRoot* root : {presentation->DimensionsLayoutRoot.get(), presentation->PeriodsLayoutRoot.get(),
                                       presentation->MeasuresLayoutRoot.get()}) {
        if (!root) continue;
        auto* queryNode = new TSQueryNode;
        queryNode->Kernel = &kernel;
        queryNode->LocalizedObject = root->GetLocalizedObject();
        FQueryNodes.Add(queryNode);
        // The root's caption is stored in the node itself, and NodeText returns it before it looks
        // at the localized object.
        TSVirtualNode* node = vtvEntities->AddChild(nullptr, {root->GetDescription()});
        node->SetDataObject(queryNode);
        queryNode->SetVirtualNode(rqtEntities, node, vtvEntities, false);
        // The result is not used: a root keeps its node even when its branch added nothing.
        AddLayoutChildren(*root, node, build);
        build.Expanded.push_back(node);
      }
    // The rebuild ends here and not with the block, because the row states set next would be lost
    // if the view were reset after them.
    rebuild.Model.EndRebuild();
    for (TSVirtualNode* node : build.Hidden) vtvEntities->SetVisible(node, false);
    for (TSVirtualNode* node : build.Expanded) vtvEntities->SetExpanded(node, true);
    // The entities start in the left tree and are moved from there by the same drop code a user's
    // move runs through, so a loaded request and one built by hand are placed alike.
    MoveQueryNodes(Request->LevelEntities, vtvEntities, vtvLevels);
    MoveQueryNodes(Request->QuantityEntities, vtvEntities, vtvQuantities);
    // Unchecked stands for a slave quantity. The list has to be read at this point:
    // UpdateTreeViews below ends in UpdateRequestEntities, which empties it.
    for (auto& child : vtvQuantities->RootNode()->Children) {
      const TSQueryNode* node = GetQueryNode(vtvQuantities, child.get());
      child->CheckState =
          node && Request->SlaveQuantityEntities.Contains(node->LocalizedObject) ? Qt::Unchecked : Qt::Checked;
    }
    // Filters are bound before the view is updated, since RemoveFromRequest finds the filters of
    // entities that are no longer allowed through their query nodes.
    BindSceneryFilters();
    UpdateTreeViews();
    UpdateFactChecks();
    UpdateRequestMode();
  } catch (...) {
    // The exception goes no further. The code below still runs, so the slider and the trees leave
    // their update state, and the caller learns of the failure from the result.
    result = false;
  }
  if (historical) {
    if (!psTime->Active()) {
      psTime->ShowLast();
      psTime->ShowSelected();
      psTime->SetActive(true);
    }
    psTime->EndUpdate();
  }
  // The user sees the filtered nodes, also those of a build that stopped half-way: each is
  // scrolled into view in the trees that show it.
  for (TSObject* item : FQueryNodes) {
    const auto* node = static_cast<TSQueryNode*>(item);
    if (node->IsFolder() || node->States.Contains(TSQueryNodeState::qnsHidden)) continue;
    for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) {
      TSVirtualNode* treeNode = node->VirtualNode(tree->Kind);
      if (treeNode && tree->IsVisible(treeNode) && node->Filter(VirtualTreeKindToValueKind(tree->Kind)))
        tree->scrollTo(tree->Model().IndexOf(treeNode));
    }
  }
  UpdateSceneryLabel();
  UpdateContent();
  EndUpdateTrees();
  // AfterShow reads this flag and then sets the trees' bounds, so a failed Open leaves them alone.
  if (result) Flags.Include(TSRequestFrameFlag::rffInitVirtualTreesBounds);
  return result;
}

void TSRequestFrame::Close() {
  StopFilterHint();
  // The nodes go while the request is still set. The request itself is only let go of, not
  // deleted.
  ClearQueryNodes();
  Request = nullptr;
}

TSQueryNode* TSRequestFrame::GetCurrentQueryNode() const {
  // The list is in tree order, so this is the topmost of the selected nodes.
  return CurrentQueryNodes.Count() > 0 ? static_cast<TSQueryNode*>(CurrentQueryNodes[0]) : nullptr;
}

TSQueryNode* TSRequestFrame::GetCurrentSingleQueryNode() const {
  // Null stands for no selection and for several. With three nodes selected, GetCurrentQueryNode
  // gives the first and this gives null.
  return CurrentQueryNodes.Count() == 1 ? GetCurrentQueryNode() : nullptr;
}

TSScenery* TSRequestFrame::GetCurrentScenery() const {
  return Request ? Request->Scenery(FCurrentSceneryKind) : nullptr;
}

bool TSRequestFrame::IsProtected() const { return Request && !Request->ProtectionKinds.IsEmpty(); }

// True means the action may go ahead, the opposite sense of IsProtected. Without a request nothing
// may.
bool TSRequestFrame::CheckRequestProtection(TSProtectionKind AKind, bool ANotify) const {
  if (!Request) return false;
  // The window's document holds its file: the file asks and tells.
  const TSCustomFormFile* document = GetCustomFormFile();
  // With no document there is nobody to tell the user, so ANotify has no effect on this path.
  if (!document) return !Request->IsProtected(AKind);
  return document->CheckProtection(Request, Request->ProtectionKinds, AKind, ANotify);
}

// Decides whether the request's present mode admits an entity. UpdateTreeViews acts on a refusal
// by taking the entity out of the request and hiding its row.
bool TSRequestFrame::IsNodeAllowed(const TSQueryNode& ANode) const {
  if (ANode.States.Contains(TSQueryNodeState::qnsExtendedMode) &&
      !Request->Options.Contains(TSRequestOption::roExtendedMode))
    return false;
  const auto* period = dynamic_cast<const TSPeriod*>(ANode.LocalizedObject);
  // The tests below concern concrete periods. Dimensions, measures and abstract periods pass
  // whatever the period mode.
  if (!period || period->IsAbstract()) return true;
  switch (Request->PeriodMode) {
    case TSPeriodMode::pmSimple:
    case TSPeriodMode::pmLastYear: break;
    // In any other period mode no concrete period is admitted.
    default: return false;
  }
  if (Request->Calendar && !Request->Calendar->Includes(period)) return false;
  // In last-year mode the answer also depends on the database system behind the datamart: the same
  // period can pass with one and fail with another.
  return Request->PeriodMode != TSPeriodMode::pmLastYear ||
         period->CanLastYear(GetDatamartDBMSKind(Request->GetKernel()->GetDatamart()));
}

// Takes an entity out of the levels and the quantities together with its filters in the current
// scenery. Its place in the entities tree stays, and hiding that row is left to the caller.
void TSRequestFrame::RemoveFromRequest(TSQueryNode& ANode) {
  if (TSScenery* scenery = GetCurrentScenery())
    for (const TSValueKind kind : EnumValues<TSValueKind>())
      if (TSFilter* filter = ANode.Filter(kind)) {
        // The filter is let go of by the node, by the hint showing it and by its binding before
        // DeleteFilter is called, so none of them is left holding it afterwards. A node can have
        // one filter for each value kind, hence the loop.
        ANode.SetFilter(kind, nullptr);
        if (CurrentFilterHint() == filter) StopFilterHint();
        RebindFilter(filter, nullptr, kind);
        Request->DeleteFilter(scenery, filter);
      }
  for (const TSVirtualTreeKind kind : {rqtLevels, rqtQuantities})
    if (ANode.VirtualNode(kind)) ANode.SetVirtualNode(kind, nullptr, nullptr, false);
}

void TSRequestFrame::UpdateTreeViews() {
  if (!Request) return;
  BeginUpdateTrees();
  struct Done {
    TSRequestFrame* Frame;
    // Runs on the way out however the method ends. The request's lists are rebuilt from the trees
    // while these are still in their update, so the view is refreshed once, with both in
    // agreement.
    ~Done() {
      Frame->UpdateRequestEntities();
      Frame->EndUpdateTrees();
    }
  } done{this};
  // Hiding or showing a row costs the view work even when nothing changes: each node's
  // state is decided first and set only where it differs.
  const auto show = [this](TSVirtualNode* ANode, bool AValue) {
    if (ANode && ANode->Visible != AValue) vtvEntities->SetVisible(ANode, AValue);
  };
  // A folder shows through the entities below it.
  QSet<TSVirtualNode*> shownFolders;
  QList<TSVirtualNode*> folders;
  for (TSObject* item : FQueryNodes) {
    auto* node = static_cast<TSQueryNode*>(item);
    if (node->States.Contains(TSQueryNodeState::qnsHidden)) continue;
    TSVirtualNode* entities = node->VirtualNode(rqtEntities);
    if (node->IsFolder()) {
      if (entities) folders.append(entities);
      continue;
    }
    // This is where a change of mode takes effect: an entity that has just become disallowed loses
    // its filters and its places in the request, not merely its row.
    if (!IsNodeAllowed(*node)) {
      RemoveFromRequest(*node);
      show(entities, false);
      continue;
    }
    const TSRepositoryObjectKind kind = node->RepositoryObjectKind();
    // The folders are marked before asking whether the entity is in the request. A folder
    // therefore stays visible even when its last entity has moved to the levels. Attributes do not
    // keep a folder visible.
    if (entities && (kind == TSRepositoryObjectKind::rokDimension || kind == TSRepositoryObjectKind::rokMeasure ||
                     kind == TSRepositoryObjectKind::rokPeriod))
      for (TSVirtualNode* parent = entities->Parent; parent && parent != vtvEntities->RootNode(); parent = parent->Parent) {
        // The folders above one already shown are shown too.
        if (shownFolders.contains(parent)) break;
        shownFolders.insert(parent);
      }
    if (entities) {
      // A measure counts as used when it is in the quantities, anything else when it is in the
      // levels. A dimension placed only among the quantities thus keeps its row and can still be
      // added to the levels.
      const bool inRequest = kind == TSRepositoryObjectKind::rokMeasure ? node->VirtualNode(rqtQuantities) != nullptr
                                                                        : node->VirtualNode(rqtLevels) != nullptr;
      show(entities, !inRequest);
    }
  }
  for (TSVirtualNode* folder : folders) show(folder, shownFolders.contains(folder));
  // This reaches folders the list above lacks: one marked hidden was passed over when the folders
  // were gathered, but it shows here if an allowed entity below it marked it.
  for (TSVirtualNode* folder : shownFolders) show(folder, true);
}

// The trees are the source and the request's lists are the copy: the lists are emptied and
// refilled in row order. A change made only to the lists is lost at the next call.
void TSRequestFrame::UpdateRequestEntities() {
  if (!Request) return;
  UpdateFilterRects();
  Request->LevelEntities.Clear();
  Request->QuantityEntities.Clear();
  Request->SlaveQuantityEntities.Clear();
  for (auto& child : vtvLevels->RootNode()->Children)
    if (const TSQueryNode* node = GetQueryNode(vtvLevels, child.get())) Request->LevelEntities.Add(node->LocalizedObject);
  // Check states count only while check boxes are on display. The first row speaks for the rest,
  // as UpdateFactChecks gives the same check type to each row.
  const bool checks = vtvQuantities->RootNode()->ChildCount() > 0 &&
                      vtvQuantities->RootNode()->Child(0)->CheckType == TSCheckType::ctCheckBox && FFactChecks;
  for (auto& child : vtvQuantities->RootNode()->Children)
    if (const TSQueryNode* node = GetQueryNode(vtvQuantities, child.get())) {
      Request->QuantityEntities.Add(node->LocalizedObject);
      if (checks && child->CheckState == Qt::Unchecked) Request->SlaveQuantityEntities.Add(node->LocalizedObject);
    }
  for (TSObject* item : Request->Filters) {
    auto* filter = static_cast<TSFilter*>(item);
    // A filter may refer to a level that has just left the request. The reference is cleared and
    // the filter updated, but the filter itself stays.
    if (filter->LevelEntity && !Request->CheckFilterLevelEntity(filter, filter->LevelEntity)) {
      filter->LevelEntity = nullptr;
      if (TSQueryNode* node = FindQueryNodeByFilter(FQueryNodes, filter))
        UpdateFilter(filter, node, filter->GetValue()->Kind());
    }
  }
}

// Turns the check boxes of the quantities on when their measures draw on two or more facts, and
// off otherwise.
void TSRequestFrame::UpdateFactChecks() {
  if (!Request || !Request->GetKernel()) return;
  const TSKernel& kernel = *Request->GetKernel();
  TSList facts(false);
  // With a single fact in the kernel the count cannot reach two, so there is no need to look
  // through the measures.
  if (kernel.Facts.Count() == 1) {
    facts.Add(kernel.Facts[0]);
  } else {
    for (auto& child : vtvQuantities->RootNode()->Children) {
      const TSQueryNode* node = GetQueryNode(vtvQuantities, child.get());
      if (const auto* measure = node ? dynamic_cast<const TSMeasure*>(node->LocalizedObject) : nullptr)
        CollectMeasureFacts(kernel, measure, facts);
    }
  }
  // Two measures of one fact count as 1 and get no boxes; a calculated measure with operands from
  // two facts counts as 2 and brings them on by itself.
  FFactChecks = facts.Count() >= 2;
  vtvQuantities->BeginUpdate();
  for (auto& child : vtvQuantities->RootNode()->Children) {
    child->CheckType = FFactChecks ? TSCheckType::ctCheckBox : TSCheckType::ctNone;
    // Without a box the user could not undo an unchecked state, so it is reset. While the boxes
    // stay, the states are kept.
    if (!FFactChecks) child->CheckState = Qt::Checked;
    vtvQuantities->Model().NodeChanged(child.get());
  }
  vtvQuantities->EndUpdate();
}

// Rebuilds the list of current nodes from one tree's selection. It runs on each change of
// selection, on focus changes and after a toggle; the last tree to call it determines the list.
void TSRequestFrame::UpdateCurrentQueryNodes(TSVirtualTree* AVirtualTree) {
  if (FQueryNodes.Count() == 0 || !AVirtualTree) return;
  QList<TSVirtualNode*> selected = AVirtualTree->SelectedNodes();
  if (selected.size() > 1) {
    // Deselecting a folder would emit selectionChanged, which is connected to this very method,
    // and so run it again in the middle of the loop.
    const QSignalBlocker blocker(AVirtualTree->selectionModel());
    for (TSVirtualNode* node : selected)
      if (const TSQueryNode* queryNode = GetQueryNode(AVirtualTree, node); queryNode && queryNode->IsFolder())
        AVirtualTree->SetSelected(node, false);
  }
  CurrentQueryNodes.Clear();
  // In tree order.
  const std::function<void(TSVirtualNode*)> walk = [&](TSVirtualNode* AParent) {
    for (auto& child : AParent->Children) {
      // A row that is selected but hidden is left out, yet its children are still visited. Without
      // this test, entities just moved out of sight could be acted on again.
      if (child->Visible && AVirtualTree->IsSelected(child.get()))
        if (TSQueryNode* node = GetQueryNode(AVirtualTree, child.get())) CurrentQueryNodes.AddUnique(node);
      walk(child.get());
    }
  };
  walk(AVirtualTree->RootNode());
}

namespace {
// The main window's bars wait for the end of a change of mode: one refresh, not one a step.
struct TSRequestModeBarLock {
  TSRequestModeBarLock() { BeginUpdateBar(); }
  ~TSRequestModeBarLock() { EndUpdateBar(true); }
  // A copy would end the bar's update twice for one beginning.
  TSRequestModeBarLock(const TSRequestModeBarLock&) = delete;
  TSRequestModeBarLock& operator=(const TSRequestModeBarLock&) = delete;
};
}  // namespace

void TSRequestFrame::SetExtendedMode(bool AValue) {
  if (!Request || !CheckRequestProtection(TSProtectionKind::prkRequestExtendedMode, true)) return;
  const TSRequestModeBarLock bars;
  if (AValue)
    Request->Options.Include(TSRequestOption::roExtendedMode);
  else
    Request->Options.Exclude(TSRequestOption::roExtendedMode);
  // Turning the mode off makes IsNodeAllowed refuse the nodes marked as extended, so this call
  // also removes them and their filters from the request.
  UpdateTreeViews();
  UpdateRequestEntities();
  FrameChanged();
}

void TSRequestFrame::SetFreeMode(bool AValue) {
  // Protection is asked about first, so on a protected request the user gets the notice even when
  // the value would not change.
  if (!Request || !CheckRequestProtection(TSProtectionKind::prkRequestLevelEntities, true) ||
      Request->Options.Contains(TSRequestOption::roFreeMode) == AValue)
    return;
  const TSRequestModeBarLock bars;
  if (AValue) {
    Request->Options.Include(TSRequestOption::roFreeMode);
  } else {
    Request->Options.Exclude(TSRequestOption::roFreeMode);
    BeginUpdateTrees();
    // A copy is needed because the request's own list is rebuilt from the trees and must not
    // change under the two moves that read it.
    TSList levels(false);
    levels.Assign(&Request->LevelEntities);
    // The levels go back to the entities and return in the same order. As free mode is already off
    // in the options, the drop code places them anew under the stricter mode.
    MoveQueryNodes(levels, vtvLevels, vtvEntities);
    MoveQueryNodes(levels, vtvEntities, vtvLevels);
    UpdateRequestEntities();
    EndUpdateTrees();
    if (Request->GetResponse())
      for (TSObject* item : Request->GetResponse()->ResponseSheets) {
        auto* sheet = static_cast<TSResponseSheet*>(item);
        // Sheets whose levels still fit the hierarchy keep their own arrangement; the others fall
        // back to the request's levels.
        if (Request->CheckHierarchy(sheet->RequestLevelEntities)) continue;
        sheet->LevelEntities.Assign(&Request->LevelEntities);
        sheet->RequestLevelEntities.Assign(&Request->LevelEntities);
      }
  }
  FrameChanged();
}

// Answers whether the selection may move, without moving it. A popup menu asks silently, since it
// only needs to enable its items; a key or a double click lets the user hear why not.
bool TSRequestFrame::CanToggle(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, bool AIsDragging, bool AIsPopup) {
  if (!Request || !AVirtualTree || !AQueryNode) return false;
  const bool notify = !AIsPopup;
  // A folder moves by dragging or from the menu. A double click is left to open or close it.
  if (AQueryNode->IsFolder() && !AIsDragging && !AIsPopup) return false;
  switch (AVirtualTree->Kind) {
    case TSVirtualTreeKind::vtkLevels:
      // An attribute in the levels cannot be taken out on its own.
      if (AQueryNode->RepositoryObjectKind() == TSRepositoryObjectKind::rokDimensionAttribute) return false;
      return CheckRequestProtection(TSProtectionKind::prkRequestLevelEntities, notify);
    case TSVirtualTreeKind::vtkQuantities:
      return CheckRequestProtection(TSProtectionKind::prkRequestQuantityEntities, notify);
    case TSVirtualTreeKind::vtkEntities: {
      TSVirtualNode* node = AQueryNode->VirtualNode(rqtEntities);
      TSRepositoryObjectKind kind = AQueryNode->RepositoryObjectKind();
      if (AQueryNode->IsFolder()) {
        // A folder whose contents are all hidden, for instance because they are in the request
        // already, has nothing to move.
        if (!node || !AVirtualTree->HasVisibleChildren(node)) return false;
        // A folder stands for the kind of its branch's layout root.
        TSVirtualNode* top = node;
        while (top->Parent && top->Parent != AVirtualTree->RootNode()) top = top->Parent;
        const TSQueryNode* topNode = GetQueryNode(AVirtualTree, top);
        const auto rootKind = EnumFromName<TSRepositoryObjectKind>(
            topNode && topNode->LocalizedObject ? topNode->LocalizedObject->GetCode() : QString());
        // The root's code has to be the name of an object kind. Any other code, or a root without
        // an object, refuses the move.
        if (!rootKind) return false;
        kind = *rootKind;
      }
      switch (kind) {
        case TSRepositoryObjectKind::rokDimension:
        case TSRepositoryObjectKind::rokPeriod:
          // A dragged dimension or period may land in the levels or the quantities, and the target
          // is not yet known. The drag is refused only when both are protected, and without a
          // notice.
          if (AIsDragging)
            return !(Request->IsProtected(TSProtectionKind::prkRequestLevelEntities) &&
                     Request->IsProtected(TSProtectionKind::prkRequestQuantityEntities));
          return CheckRequestProtection(TSProtectionKind::prkRequestLevelEntities, notify);
        case TSRepositoryObjectKind::rokMeasure:
          return CheckRequestProtection(TSProtectionKind::prkRequestQuantityEntities, notify);
        default: return false;
      }
    }
    default: return false;
  }
}

void TSRequestFrame::ToggleVirtualTreeSelection(TSVirtualTree* AVirtualTree) {
  if (!Request || !AVirtualTree) return;
  std::unique_ptr<TSQueryNodesDragObject> own;
  // A drag under way already has its object and that one is used; a double click, key or menu
  // command gets a temporary one holding the tree's selection.
  TSQueryNodesDragObject* dragObject = TSQueryNodesDragObject::CurrentQueryNodesDragObject();
  if (!dragObject) {
    own = std::make_unique<TSQueryNodesDragObject>(AVirtualTree);
    dragObject = own.get();
  }
  struct Done {
    TSRequestFrame* Frame;
    TSVirtualTree* Tree;
    // The drop changes which rows are visible and selected, so the current nodes are read again
    // afterwards, also when nothing was moved.
    ~Done() { Frame->UpdateCurrentQueryNodes(Tree); }
  } done{this, AVirtualTree};
  dragObject->Link(Request, &FQueryNodes, vtvEntities, vtvLevels, vtvQuantities, false, false);
  if (dragObject->DragQueryNodes.Count() == 0) return;
  TSVirtualTree* dest = vtvEntities;
  // One tree is chosen for the whole selection: a single dimension or period among it sends it to
  // the levels, otherwise it goes to the quantities. From the levels or quantities the way is back
  // to the entities.
  if (AVirtualTree->Kind == rqtEntities)
    dest = dragObject->RepositoryObjectKinds.Contains(TSRepositoryObjectKind::rokDimension) ||
                   dragObject->RepositoryObjectKinds.Contains(TSRepositoryObjectKind::rokPeriod)
               ? vtvLevels
               : vtvQuantities;
  if (dragObject->SetDestVirtualTree(dest, nullptr, TSDropMode::dmNowhere))
    ProcessTreeDrop(*dragObject, TSDropMode::dmNowhere);
}

// Moves entities by code and not by hand. Those without a query node, or with a hidden one, are
// passed over silently, so a request may name entities its layout does not show.
void TSRequestFrame::MoveQueryNodes(const TSList& AEntities, TSVirtualTree* ASourceVirtualTree,
                                    TSVirtualTree* ADestVirtualTree) {
  TSQueryNodesDragObject dragObject(ASourceVirtualTree);
  for (TSObject* entity : AEntities) {
    TSQueryNode* node = FindQueryNodeByObject(FQueryNodes, static_cast<TSRepositoryObject*>(entity));
    if (node && !node->States.Contains(TSQueryNodeState::qnsHidden)) dragObject.DragQueryNodes.Add(node);
  }
  DropQueryNodesOnTree(dragObject, ADestVirtualTree);
}

// This performs the bare move: unlike ProcessTreeDrop it neither updates the request's lists nor
// announces a change. The callers, Open and SetFreeMode, do so themselves.
void TSRequestFrame::DropQueryNodesOnTree(TSQueryNodesDragObject& ADragObject, TSVirtualTree* ADestVirtualTree) {
  ADragObject.Link(Request, &FQueryNodes, vtvEntities, vtvLevels, vtvQuantities, false, false);
  if (ADragObject.SetDestVirtualTree(ADestVirtualTree, nullptr, TSDropMode::dmNowhere))
    ADragObject.Drop(nullptr, TSDropMode::dmNowhere, false, false);
}

// Carries out a move by the user and everything that follows from it. The drag object must be
// linked and have accepted its destination before the call.
void TSRequestFrame::ProcessTreeDrop(TSQueryNodesDragObject& ADragObject, TSDropMode ADropMode) {
  // A copy of the quantities is kept, because UpdateRequestEntities rewrites the list and the last
  // step needs to compare the two.
  const QList<TSObject*> quantitiesBefore(Request->QuantityEntities.begin(), Request->QuantityEntities.end());
  // A dimension that leaves the quantities loses its quantity filter.
  if (ADragObject.SourceVirtualTreeKind == rqtQuantities && ADragObject.DestVirtualTreeKind != rqtQuantities)
    if (TSScenery* scenery = GetCurrentScenery())
      for (TSObject* item : ADragObject.DropQueryNodes) {
        auto* node = static_cast<TSQueryNode*>(item);
        TSFilter* filter = node->Filter(TSValueKind::vkQuantity);
        // A measure keeps its quantity filter when it leaves, for the cast lets only level
        // entities through.
        if (!filter || !dynamic_cast<TSLevelEntity*>(node->LocalizedObject)) continue;
        node->SetFilter(TSValueKind::vkQuantity, nullptr);
        if (CurrentFilterHint() == filter) StopFilterHint();
        RebindFilter(filter, nullptr, TSValueKind::vkQuantity);
        Request->DeleteFilter(scenery, filter);
      }
  ADragObject.Drop(nullptr, ADropMode, false,
                   Request->Options.Contains(TSRequestOption::roExtendedMode) && !ADragObject.IsDragMode);
  // The lists are brought up to date first, since the steps below read them or depend on them.
  UpdateRequestEntities();
  if ((ADragObject.SourceVirtualTreeKind == rqtLevels || ADragObject.DestVirtualTreeKind == rqtLevels) &&
      Request->GetResponse()) {
    Request->GetResponse()->ResponseStates.Include(TSResponseState::rsClearShelves);
    Request->GetResponse()->ResponseStates.Include(TSResponseState::rsResetLevelEntities);
  }
  // The check boxes are settled before UpdateTreeViews because that call rebuilds the list of
  // slave quantities, and it reads them only from rows that already have boxes.
  UpdateFactChecks();
  UpdateTreeViews();
  AdjustLevelsHeight();
  FrameChanged();
  SayCustomValuesLeftWithoutValue(quantitiesBefore);
}

void TSRequestFrame::SayCustomValuesLeftWithoutValue(const QList<TSObject*>& AQuantitiesBefore) {
  // Custom fields belong to the response, so without one there is nobody to warn.
  if (!Request->GetResponse()) return;
  QList<const TSValue*> gone;
  for (TSObject* entity : AQuantitiesBefore)
    if (!Request->QuantityEntities.Contains(entity))
      if (const auto* valueEntity = dynamic_cast<const TSValueEntity*>(entity))
        if (const TSValue* value = valueEntity->GetExistingValue()) gone << value;
  // The fields keep their formulas and are computed again once the values come back: the
  // user is told, so that a column of "-" is no surprise. The notice waits for the next idle
  // turn, since a drop may still be under way.
  const QStringList fields = CustomValuesReading(*Request->GetResponse(), gone);
  if (!fields.isEmpty()) ShowEventMessage(9984, {fields.join(QStringLiteral("', '"))});
}

void TSRequestFrame::TreeDoubleClicked(TSVirtualTree* ATree, TSVirtualNode* ANode, bool& AHandled) {
  TSQueryNode* node = GetQueryNode(ATree, ANode);
  if (!node || node->IsFolder()) return;
  // The click counts as handled even if the move is then refused, so the tree does not go on to
  // its own action. For a folder the flag is left alone.
  AHandled = true;
  if (CanToggle(ATree, node, false, false)) ToggleVirtualTreeSelection(ATree);
  if (ATree == vtvEntities) AdjustEntitiesWidth();
  else AdjustLevelsHeight();
}

void TSRequestFrame::AfterShow() {
  TSDesignFrame::AfterShow();
  if (Flags.Contains(TSRequestFrameFlag::rffInitVirtualTreesBounds)) {
    InitVirtualTreesBounds();
    // The page shows for the first time: the levels take their height once the splitter
    // has its own.
    PostAdjustLevelsHeight(this);
  }
  // The scenery buttons and the slider can be under another parent meanwhile. They are brought
  // back to this frame's panels before UpdateContent measures and places them.
  SetSceneryRadionButtonsParent(pnlRequestSceneries);
  UpdatePeriodSlideParent(pnlRequestPeriodSlide);
  UpdateContent();
}

void TSRequestFrame::UpdateContent() {
  FMargin = ScaledPixels(4);
  QFont caption = font();
  // The caption's pixel size is the height of the normal font plus the margin: a height of 16 and
  // a margin of 4 give 20. The box then takes the height of that larger font plus a margin above
  // and below.
  caption.setPixelSize(QFontMetrics(caption).height() + FMargin);
  gpbCaption->setFont(caption);
  gpbCaption->setFixedHeight(QFontMetrics(caption).height() + 2 * FMargin);
  lblScenery->move(FMargin, 0);
  lblScenery->adjustSize();
  // The bottom of a QRect is its last row, not the one after it: a label 18 high at 0 has its
  // bottom at 17, hence the 1 added here and below.
  pnlScenery->setFixedHeight(lblScenery->geometry().bottom() + 1);
  UpdateSceneryRadioButtons();
  // The panel ends one margin below the buttons, line included: with a button bottom of 19, a
  // margin of 4 and a line of 2 it is 19 + 1 + 4 - 2 = 22 high.
  if (IsDesigning) {
    // The gradient line takes its row out of the margin below the buttons.
    pnlRequestSceneries->setFixedHeight(rbPrimaryScenery->geometry().bottom() + 1 + FMargin - gpbGradient->height());
    // Label, slider and panel are placed from top to bottom, each measured from the one before, so
    // the order cannot be changed. The width is held at 0 or more for a panel narrower than its
    // margins.
    lblPeriodSlide->move(lblPeriodSlide->x(), FMargin);
    psTime->setGeometry(FMargin, lblPeriodSlide->geometry().bottom() + 1 + FMargin,
                        std::max(pnlRequestPeriodSlide->width() - 2 * FMargin, 0), psTime->height());
    pnlRequestPeriodSlide->setFixedHeight(psTime->geometry().bottom() + 1 + FMargin);
  }
  // This runs at each call, which does no harm: Qt keeps one entry when the same filter is
  // installed again.
  imgPeriodSlide->installEventFilter(this);
  UpdatePeriodSlideImage();
  // Two rows each at least, whatever the views would ask for themselves.
  for (TSVirtualTree* tree : {vtvLevels, vtvQuantities}) tree->setMinimumHeight(2 * vtvLevels->DefaultNodeHeight());
  UpdateFilterMetrics();
}

// One filter serves all watched objects. The branches go from the image and labels over the panels
// and the viewports to the trees, and most of them end by passing the event to the base class;
// returning true keeps it from its target.
bool TSRequestFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AWatched == imgPeriodSlide && AEvent->type() == QEvent::MouseButtonRelease) {
    OpenHookForm();
    return true;
  }
  if (auto* label = qobject_cast<QLabel*>(AWatched); label && (label == lblScenery || label == lblPeriodSlide)) {
    switch (AEvent->type()) {
      case QEvent::Enter: SetRequestLinkColor(label, RequestLinkHotColor); break;
      case QEvent::Leave: SetRequestLinkColor(label, RequestLinkColor); break;
      case QEvent::MouseButtonRelease:
        if (label == lblScenery) OpenSceneryForm();
        else OpenHookForm();
        break;
      default: break;
    }
    return TSDesignFrame::eventFilter(AWatched, AEvent);
  }
  // The gradient line keeps to the bottom edge of the scenery panel.
  if (AWatched == pnlRequestSceneries) {
    if (AEvent->type() == QEvent::Resize) {
      gpbGradient->setGeometry(0, pnlRequestSceneries->height() - gpbGradient->height(), pnlRequestSceneries->width(),
                               gpbGradient->height());
      gpbGradient->raise();
    }
    return TSDesignFrame::eventFilter(AWatched, AEvent);
  }
  // The slider spans the period panel.
  if (AWatched == pnlRequestPeriodSlide && AEvent->type() == QEvent::Resize && psTime->parentWidget() == pnlRequestPeriodSlide)
    psTime->setGeometry(FMargin, psTime->y(), std::max(pnlRequestPeriodSlide->width() - 2 * FMargin, 0), psTime->height());
  // The period panel dragged with the left button, as the slider's header.
  if (AWatched == pnlRequestPeriodSlide) {
    // The cast is valid for mouse events alone, so other events of the panel give null and are
    // passed over by both tests.
    const auto* mouse = AEvent->type() == QEvent::MouseButtonPress || AEvent->type() == QEvent::MouseMove
                            ? static_cast<QMouseEvent*>(AEvent)
                            : nullptr;
    if (mouse && AEvent->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton)
      FPanelPressPos = mouse->position().toPoint();
    else if (mouse && (mouse->buttons() & Qt::LeftButton) && FPanelPressPos &&
             (mouse->position().toPoint() - *FPanelPressPos).manhattanLength() >= QApplication::startDragDistance()) {
      // The press is forgotten before the drag starts, so one press starts one drag. With a start
      // distance of 10, a press at (5, 5) and a move to (9, 12) make 4 + 7 = 11 and start it.
      FPanelPressPos.reset();
      StartPeriodSlideDrag(pnlRequestPeriodSlide);
    }
  }
  // The mouse over a tree's rows: the filter descriptions' cursor, hint and dialog.
  for (TSVirtualTree* viewTree : {vtvEntities, vtvLevels, vtvQuantities}) {
    if (AWatched != viewTree->viewport()) continue;
    switch (AEvent->type()) {
      case QEvent::MouseMove:
        FilterMouseMove(viewTree, static_cast<QMouseEvent*>(AEvent)->position().toPoint());
        break;
      case QEvent::MouseButtonPress:
      // A press shares this case: the hint must be gone before a click or a drag begins.
      case QEvent::Leave: StopFilterHint(); break;
      case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        FilterMouseUp(viewTree, mouse->position().toPoint(), mouse->button(), mouse->modifiers());
        break;
      }
      default: break;
    }
    // The event goes on to the tree, which still needs it for selecting and dragging.
    return TSDesignFrame::eventFilter(AWatched, AEvent);
  }
  // A levels tree of another width lays the descriptions out again.
  if (AWatched == vtvLevels && AEvent->type() == QEvent::Resize && FLevelsWidth >= 0 && FLevelsWidth != vtvLevels->width()) {
    // A change of height alone does not get here, nor does a resize while FLevelsWidth is
    // negative.
    UpdateFilterRects();
    // The splitter is still placing the trees during this resize event, so the new height has to
    // wait for the event loop.
    PostAdjustLevelsHeight(this);
  }
  auto* tree = qobject_cast<TSVirtualTree*>(AWatched);
  // Watched objects that are not trees, such as the period panel, leave here.
  if (!tree || tree->parentWidget() == nullptr) return TSDesignFrame::eventFilter(AWatched, AEvent);
  switch (AEvent->type()) {
    case QEvent::FocusIn:
      CurrentVirtualTree = tree;
      // The selection may not change when a tree gains the focus, so no signal would come; the
      // list is therefore read again by hand.
      UpdateCurrentQueryNodes(tree);
      break;
    case QEvent::FocusOut: {
      // Leaving for another control clears the tree's selection; a menu opened on the tree
      // or another window taking the focus leaves it as it is.
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(AEvent)->reason();
      if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason) break;
      tree->clearSelection();
      // Another tree may have become the current one meanwhile, and then it stays so.
      if (CurrentVirtualTree == tree) CurrentVirtualTree = nullptr;
      UpdateCurrentQueryNodes(tree);
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(AEvent)->key();
      const bool toggleKey = (tree == vtvEntities && key == Qt::Key_Insert) ||
                             (tree != vtvEntities && key == Qt::Key_Delete);
      if (!toggleKey) break;
      // The list may stem from another tree, so it is taken from this one before its first node is
      // asked whether the selection may move.
      UpdateCurrentQueryNodes(tree);
      if (TSQueryNode* node = GetCurrentQueryNode(); node && CanToggle(tree, node, false, false))
        ToggleVirtualTreeSelection(tree);
      // The key is used up even when the move was refused or nothing was selected, so the view
      // does not act on it as well.
      return true;
    }
    default: break;
  }
  return TSDesignFrame::eventFilter(AWatched, AEvent);
}
