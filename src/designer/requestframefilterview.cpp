// How the request frame shows and opens the filters of its query nodes: the description
// beside each node (its rectangle, row height and painting), the trees' texts and pictures,
// the filter dialog opened from a menu, the node's picture or its description, the hint
// that shows a description too long for its row, and the trees' sizes that follow them.
#include "designer/requestframe.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSet>
#include <QSplitter>
#include <QStyle>
#include <QTimer>

#include <climits>
#include <functional>

#include "formats/customformfile.h"
#include "formats/optionprefs.h"
#include "formats/userprefs.h"
#include "gui/dialogform.h"
#include "gui/sectioncolors.h"
#include "query/kernel.h"
#include "query/kernelroutines.h"
#include "query/request.h"
#include "query/response.h"
#include "repository/database.h"
#include "repository/datamart.h"
#include "repository/filter.h"
#include "repository/repositorykind.h"
#include "repository/value.h"
#include "shell/formlaunchers.h"

namespace {

// Places, paints and opens the filter descriptions beside the nodes of the three request trees.
// UpdateFilterRect measures a description, stores its rectangle relative to the top of the row and
// sets the row height; painting and mouse handling then work from that stored rectangle and the
// qnoCanShowFilterItems option. Nothing is placed while FLevelsWidth is negative;
// InitVirtualTreesBounds lifts this once the trees have their sizes. Clicks on a picture or
// description lead through EditNodeFilter and CanEditFilter to EditFilter. One hint timer, shared
// by the frames, holds a plain pointer to a filter, so StopFilterHint must run before that filter
// is freed.
constexpr int ModalResultOk = 1;
// Inclusive: 100 items may still be described in full, 101 may not.
constexpr int FullFilterHintItemCount = 100;
// The pictures of the request trees.
constexpr int TargetImageIndex = 3;
constexpr int ExcludingFilterImageIndex = 37;
constexpr int IncludingFilterImageIndex = 38;
constexpr int CollapsedFolderImageIndex = 39;
constexpr int ExpandedFolderImageIndex = 40;
constexpr int QuantityImageIndex = 53;
const QColor FilteredNodeColor(24, 87, 156);

// The user's query preferences; the program's own before any are installed.
const TSQueryPrefs& FilterQueryPrefs() {
  if (const TSUserPrefs* prefs = UserPrefs()) return prefs->QueryPrefs;
  // Built on the first call without user preferences and kept from then on, so the returned
  // reference stays valid.
  static const TSQueryPrefs* defaults = [] {
    auto* prefs = new TSQueryPrefs;
    prefs->SetProgramDefaults();
    return prefs;
  }();
  return *defaults;
}

bool HasQueryPref(TSQueryPrefsOption AOption) { return FilterQueryPrefs().Options.Contains(AOption); }

// Waits before showing the description of the filter under the mouse in a window of its
// own; one for every request frame, living as long as the program.
class TSFilterHintTimer : public QTimer {
 public:
  TSFilterHintTimer() {
    setSingleShot(true);
    setInterval(500);
    FilterHintWindow = new QLabel(nullptr, Qt::ToolTip);
    FilterHintWindow->setWordWrap(true);
    // Descriptions hold the filter's items: never markup.
    FilterHintWindow->setTextFormat(Qt::PlainText);
    FilterHintWindow->setMargin(2);
    connect(this, &QTimer::timeout, this, [this] { ShowHint(); });
  }
  ~TSFilterHintTimer() override { delete FilterHintWindow; }

  // Ends both a pending wait and a visible hint, and forgets the filter, so it can be called at
  // any time.
  void Stop() {
    stop();
    FilterHintWindow->hide();
    Filter = nullptr;
  }
  void Start(const TSFilter* AFilter, QWidget* AMainWindow) {
    // Stop clears Filter, so the new one must be set after it.
    Stop();
    Filter = AFilter;
    FMainWindow = AMainWindow;
    start();
  }

  // Not owned. It is read when the wait ends, half a second after Start, so whoever deletes the
  // filter has to call StopFilterHint first.
  const TSFilter* Filter = nullptr;
  QLabel* FilterHintWindow = nullptr;

 private:
  void ShowHint() {
    stop();
    if (!Filter) return;
    const QString text = Filter->GetVirtualNodeDescription(true, true);
    if (text.isEmpty()) return;
    const int mainWidth = FMainWindow ? FMainWindow->width() : QApplication::primaryScreen()->size().width();
    FilterHintWindow->setText(text);
    // A sixth of the main window, so 1200 pixels give a hint at most 200 wide; longer text wraps.
    // The limit is set before adjustSize, which computes the height from it.
    FilterHintWindow->setMaximumWidth(std::max(mainWidth / 6, 1));
    FilterHintWindow->adjustSize();
    FilterHintWindow->move(QCursor::pos() + QPoint(0, 28));
    FilterHintWindow->show();
  }

  // A guarded pointer, as the window may close during the wait; the screen's width then takes its
  // place.
  QPointer<QWidget> FMainWindow;
};

// Gives access to the timer without creating it. The reference lets the application's end reset
// the pointer, after which CurrentFilterHint and StopFilterHint find no timer and do nothing.
TSFilterHintTimer*& FilterHintTimerSlot() {
  static TSFilterHintTimer* timer = nullptr;
  return timer;
}

TSFilterHintTimer& FilterHintTimer() {
  TSFilterHintTimer*& timer = FilterHintTimerSlot();
  if (!timer) {
    timer = new TSFilterHintTimer;
    // Goes with the application, never with a frame.
    if (QCoreApplication* app = QCoreApplication::instance())
      QObject::connect(app, &QObject::destroyed, [] {
        delete FilterHintTimerSlot();
        FilterHintTimerSlot() = nullptr;
      });
  }
  return *timer;
}

// The tree kind that shows a node's value of a kind and holds its description: the levels
// tree for items, the quantities tree for quantities, the entities tree while the node is
// in neither.
TSVirtualTreeKind FilterTreeKind(const TSQueryNode& ANode, TSValueKind AValueKind) {
  const TSVirtualTreeKind kind =
      AValueKind == TSValueKind::vkItem ? TSVirtualTreeKind::vtkLevels : TSVirtualTreeKind::vtkQuantities;
  // Falling back on the entities tree also decides which entry of FilterRects is filled, so a node
  // that moves between trees needs its rectangle updated.
  return ANode.VirtualNode(kind) ? kind : TSVirtualTreeKind::vtkEntities;
}

}  // namespace

const TSFilter* CurrentFilterHint() { return FilterHintTimerSlot() ? FilterHintTimerSlot()->Filter : nullptr; }

// Unlike the two functions around it, this creates the timer and its window when there are none
// yet.
QLabel* FilterHintWindow() { return FilterHintTimer().FilterHintWindow; }

void StopFilterHint() {
  if (FilterHintTimerSlot()) FilterHintTimerSlot()->Stop();
}

// ---- editing ---------------------------------------------------------------------------------

bool TSRequestFrame::CanEditFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, bool ACheckProtection,
                                   bool ANotify) {
  if (!Request || !Request->GetKernel()) return false;
  const TSDatamart* datamart = Request->GetKernel()->GetDatamart();
  if (!datamart || !datamart->Database || !datamart->Database->Opened()) return false;
  if (ACheckProtection && !CheckRequestProtection(TSProtectionKind::prkRequestFilters, ANotify)) return false;
  TSQueryNode* node = AQueryNode ? AQueryNode : GetCurrentSingleQueryNode();
  TSVirtualTree* tree = AVirtualTree ? AVirtualTree : CurrentVirtualTree;
  if (!node || !tree || node->IsFolder()) return false;
  const TSValue* value = node->GetValue(tree);
  return value && Request->GetKernel()->CanCreateFilterOn(value->Kind(), value->GetEntity());
}

void TSRequestFrame::EditFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode) {
  if (!AVirtualTree || !AQueryNode || !Request || !Request->GetKernel()) return;
  TSWaitScope wait(true);
  TSValue* value = AQueryNode->GetValue(AVirtualTree);
  if (!value) return;
  const TSValueKind kind = value->Kind();
  // An existing filter is edited in place. A new one belongs to this method until AddFilter takes
  // it, so cancelling the dialog frees it and leaves the request as it was.
  TSFilter* existing = AQueryNode->Filter(kind);
  std::unique_ptr<TSFilter> made;
  if (!existing) {
    made = std::make_unique<TSFilter>(Request->GetKernel()->GetDatamart());
    made->SetValue(value);
  }
  TSFilter& filter = existing ? *existing : *made;
  if (OpenFilterForm(GetCustomFormFile(), Request, filter) != ModalResultOk) {
    // The dialog may have changed the filter and put it back.
    if (existing) UpdateFilter(existing, AQueryNode, kind);
    return;
  }
  // An operator left at foNotDefined means no condition. A new filter is then dropped with its
  // unique_ptr, and an existing one is deleted, after which the reference must not be read.
  if (filter.FilterOperator != TSFilterOperator::foNotDefined) {
    if (existing) UpdateFilter(existing, AQueryNode, kind);
    else AddFilter(GetCurrentScenery(), made.release(), AQueryNode, false);
  } else if (existing) {
    // Emptied in the dialog: the filter leaves the request.
    DeleteFilter(GetCurrentScenery(), AQueryNode, kind);
  }
  MarkShelvesStale();
  FrameChanged();
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) tree->viewport()->update();
}

void TSRequestFrame::EditNodeFilter(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode) {
  if (!AVirtualTree || !AQueryNode) return;
  // The row becomes the only selected and the current one before the permission check, so this
  // happens even when editing is refused.
  if (TSVirtualNode* node = AQueryNode->VirtualNode(AVirtualTree->Kind)) {
    AVirtualTree->clearSelection();
    AVirtualTree->SetSelected(node, true);
    AVirtualTree->setCurrentIndex(AVirtualTree->Model().IndexOf(node));
  }
  if (CanEditFilter(AVirtualTree, AQueryNode, true, true)) EditFilter(AVirtualTree, AQueryNode);
}

// ---- descriptions ------------------------------------------------------------------------------

void TSRequestFrame::InitVirtualTreesBounds() {
  for (TSVirtualTree* tree : {vtvEntities, vtvLevels, vtvQuantities}) {
    tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    tree->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  }
  // Zero replaces the negative value that keeps UpdateFilterRect from working; UpdateFilterRects
  // then stores the real width. The entities width is adjusted in between because moving the
  // splitter changes the viewport widths the rectangles are measured against.
  FLevelsWidth = 0;
  AdjustEntitiesWidth();
  Flags.Exclude(TSRequestFrameFlag::rffInitVirtualTreesBounds);
  UpdateFilterRects();
}

// Fits the entities pane to its widest visible row, up to half the frame. In a frame 800 wide, a
// widest row of 350 and a scroll bar of 16 give 366; a row of 500 gives 400. The space is taken
// from the neighbouring pane, so the sum of the two stays the same.
void TSRequestFrame::AdjustEntitiesWidth() {
  QFont font = vtvEntities->font();
  font.setBold(true);
  const QFontMetrics bold(font);
  const bool descriptions = HasQueryPref(TSQueryPrefsOption::qpoShowFilterDescriptions);
  int widest = 0;
  for (TSObject* item : FQueryNodes) {
    const auto* node = static_cast<TSQueryNode*>(item);
    const TSVirtualNode* treeNode = node->VirtualNode(TSVirtualTreeKind::vtkEntities);
    if (!treeNode || !treeNode->Visible) continue;
    int right = NodeTextRight(vtvEntities, treeNode);
    const TSFilter* filter = node->IsFolder() ? nullptr : node->Filter(TSValueKind::vkItem);
    // Bold is the wider assumption, as only active filters are painted bold.
    if (descriptions && filter)
      right += bold.horizontalAdvance(filter->GetItemCount() > FullFilterHintItemCount
                                          ? filter->GetItemCountDescription()
                                          : filter->GetVirtualNodeDescription(true, false));
    widest = std::max(widest, right);
  }
  const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, vtvEntities);
  const int width = std::min(this->width() / 2, widest + scrollBar);
  if (!FSplitter || width == vtvEntities->width()) return;
  QList<int> sizes = FSplitter->sizes();
  if (sizes.size() < 2) return;
  const int total = sizes[0] + sizes[1];
  FSplitter->setSizes({width, std::max(total - width, 0)});
}

// Shares the right side between levels and quantities by the height of their rows. With 400
// available, rows of 20 and a margin of 4, levels rows of 300 ask for 304. Quantities of 60 fit
// beside that; quantities of 150 do not, but levels keep 304 as the minimum of 40 still fits, and
// quantities scroll in 96. Levels rows of 390 are cut to 360.
void TSRequestFrame::AdjustLevelsHeight() {
  if (FQueryNodes.Count() == 0 || !FRightSplitter) return;
  const auto rowsHeight = [](TSVirtualTree* ATree) {
    int height = 0;
    const std::function<void(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
      for (const auto& child : AParent->Children) {
        // A hidden row takes no height, and neither do its children; a collapsed one counts
        // without them.
        if (!child->Visible) continue;
        height += ATree->NodeHeight(child.get());
        if (ATree->IsExpanded(child.get())) walk(child.get());
      }
    };
    walk(ATree->RootNode());
    return height;
  };
  const int minSize = 2 * vtvLevels->DefaultNodeHeight();
  const int available = FRightSplitter->height() - FRightSplitter->handleWidth();
  int levels = std::max(4 * vtvLevels->DefaultNodeHeight(), rowsHeight(vtvLevels)) + FMargin;
  const int quantities = std::max(minSize, rowsHeight(vtvQuantities));
  if (available < levels + quantities) {
    if (available < levels + minSize) levels = std::max(minSize, available - minSize);
  } else if (vtvLevels->height() < levels) {
    levels = std::min(levels, available - quantities);
  }
  if (levels == vtvLevels->height()) return;
  FRightSplitter->setSizes({levels, std::max(available - levels, 0)});
}

// Call after a change of font or captions. The line height is taken from the bold font, in which
// active descriptions are painted.
void TSRequestFrame::UpdateFilterMetrics() {
  QFont font = vtvEntities->font();
  font.setBold(true);
  const int lineHeight = QFontMetrics(font).boundingRect(QStringLiteral("fg")).height();
  // The captions may have changed. Measuring them is most of what a large layout costs, and
  // a request without filters never needs them: the left edge is measured again when a
  // description asks for it, and at once only when descriptions were placed with it.
  const int oldLeft = FFilterRectLeft;
  FFilterRectLeft = -1;
  if (oldLeft < 0 || FLevelsWidth < 0) {
    FFilterLineHeight = lineHeight;
    return;
  }
  // Rows are laid out again only if the left edge or the line height really changed.
  if (FilterRectLeft() == oldLeft && lineHeight == FFilterLineHeight) return;
  FFilterLineHeight = lineHeight;
  UpdateFilterRects();
}

int TSRequestFrame::FilterRectLeft() const {
  // A negative value means not measured. The result stays until UpdateFilterMetrics resets it, so
  // captions changed without that call leave the old edge in use.
  if (FFilterRectLeft < 0) FFilterRectLeft = MeasureFilterRectLeft();
  return FFilterRectLeft;
}

int TSRequestFrame::MeasureFilterRectLeft() const {
  const QFontMetrics metrics(vtvEntities->font());
  // The edge never goes past the width of 24 letters X. At 8 pixels each the limit is 192: a
  // widest text of 150 gives 150, one of 230 gives 192.
  const int limit = metrics.horizontalAdvance(QString(24, u'X'));
  int widest = 0;
  // An entity placed in many folders repeats its text: each text is measured once.
  QSet<QString> measured;
  // Only texts that can ever show count: a folder with no entity below it stays hidden for
  // the frame's life. Nothing is measured once the limit is reached.
  const std::function<bool(const TSVirtualNode*)> walk = [&](const TSVirtualNode* AParent) {
    bool entities = false;
    for (const auto& child : AParent->Children) {
      const TSQueryNode* node = GetQueryNode(vtvEntities, child.get());
      // The walk stands first on purpose: with the operands swapped, an entity's own children
      // would never be visited.
      const bool shows = walk(child.get()) || (node && !node->IsFolder());
      if (shows && widest < limit) {
        const QString text = vtvEntities->Model().Text(child.get(), 0);
        if (!measured.contains(text)) {
          measured.insert(text);
          widest = std::max(widest, metrics.horizontalAdvance(text));
        }
      }
      entities = entities || shows;
    }
    return entities;
  };
  walk(vtvEntities->RootNode());
  return std::min(widest, limit);
}

// Returns the first pixel after the text. QRect::right() is the last pixel inside, hence the 1
// added for a visible row.
int TSRequestFrame::NodeTextRight(TSVirtualTree* ATree, const TSVirtualNode* ANode) const {
  const QModelIndex index = ATree->Model().IndexOf(ANode);
  if (ATree->visualRect(index).isValid()) return ATree->NodeLabelRect(ANode).right() + 1;
  // A row out of view: where its text would end.
  QFont font = ATree->font();
  if (ATree->OnGetTextBold && ATree->OnGetTextBold(ANode, 0)) font.setBold(true);
  // A decorated root indents the top rows one step more. With a depth of 2, indentation 20, an
  // image of 16 and a text 50 wide, the end is at 40 + 16 + 12 + 50 = 118.
  const int depth = ANode->Level() + (ATree->rootIsDecorated() ? 1 : 0);
  return depth * ATree->indentation() + ATree->ImageSize() + 3 * 4 +
         QFontMetrics(font).horizontalAdvance(ATree->Model().Text(ANode, 0));
}

// Places the description of one node and sizes its row. Without a filter, or with descriptions
// switched off, the empty rectangle is stored and the row returns to its default height, so an old
// description cannot be painted or clicked.
void TSRequestFrame::UpdateFilterRect(TSQueryNode* AQueryNode, TSValueKind AValueKind, bool ARepaint) {
  if (FLevelsWidth < 0 || !AQueryNode || AQueryNode->IsFolder() ||
      AQueryNode->States.Contains(TSQueryNodeState::qnsHidden) || !AQueryNode->GetCurrentValue(AValueKind))
    return;
  const TSVirtualTreeKind treeKind = FilterTreeKind(*AQueryNode, AValueKind);
  TSVirtualTree* tree = VirtualTree(treeKind);
  TSVirtualNode* treeNode = AQueryNode->VirtualNode(treeKind);
  if (!tree || !treeNode) return;
  const int defaultHeight = tree->DefaultNodeHeight();
  int rowHeight = defaultHeight;
  if (ARepaint) tree->Model().NodeChanged(treeNode);
  QRect stored;
  const TSFilter* filter = AQueryNode->Filter(AValueKind);
  if (filter && HasQueryPref(TSQueryPrefsOption::qpoShowFilterDescriptions)) {
    QRect rect(0, 0, tree->viewport()->width(), defaultHeight);
    // Descriptions line up at the common left edge unless the node's own text reaches further.
    // With the edge at 90 and a text ending at 120, the description starts at 140 at normal
    // scaling.
    rect.setLeft(std::max(FilterRectLeft(), NodeTextRight(tree, treeNode) + ScaledPixels(20)));
    rect.setRight(rect.right() - ScaledPixels(3));
    QFont font = tree->font();
    font.setBold(filter->Active);
    const QFontMetrics metrics(font);
    const auto measure = [&](const QString& AText) {
      // The height is practically unlimited, so only the width makes the text wrap. A width of at
      // least 1 covers a tree too narrow for the description.
      return metrics.boundingRect(QRect(rect.left(), 0, std::max(rect.width(), 1), INT_MAX / 2),
                                  Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, AText);
    };
    QRect measured = measure(filter->GetVirtualNodeDescription(true, false));
    // Only an active filter may raise its row or switch to the item count. An inactive one keeps
    // the default height and is painted on a single line, cut off where it does not fit.
    if (filter->Active) {
      const int maxLines = std::max(FilterQueryPrefs().MaxFilterDescriptionLineCount, 1);
      // A word too long to wrap makes the text wider than its space, and too many lines make it
      // too high; either way the item count is shown instead. With lines of 16 and at most 3 of
      // them, a height of 48 still passes and 49 does not. The option records the choice, so
      // PaintFilterDescription draws the text that was measured.
      if (measured.width() > rect.width() || measured.height() > FFilterLineHeight * maxLines) {
        AQueryNode->SetOption(TSQueryNodeOption::qnoCanShowFilterItems, false);
        measured = measure(filter->GetItemCountDescription());
      } else {
        AQueryNode->SetOption(TSQueryNodeOption::qnoCanShowFilterItems, true);
      }
      if (measured.height() > defaultHeight) rowHeight = measured.height() + ScaledPixels(2);
    }
    // Centres the text in the row: a text 34 high in a row of 36 gets a top of 1. The top counts
    // from the row, not the viewport, so scrolling does not make it stale.
    measured.moveTop((rowHeight - measured.height()) / 2);
    stored = measured;
  }
  AQueryNode->FilterRects[std::size_t(Ord(treeKind))] = stored;
  if (tree->NodeHeight(treeNode) != rowHeight) tree->SetNodeHeight(treeNode, rowHeight == defaultHeight ? 0 : rowHeight);
  if (ARepaint) {
    tree->Model().NodeChanged(treeNode);
    tree->viewport()->update();
  }
}

void TSRequestFrame::UpdateFilterRects() {
  if (FLevelsWidth < 0) return;
  BeginUpdateTrees();
  for (TSObject* item : FQueryNodes)
    for (const TSValueKind kind : EnumValues<TSValueKind>())
      UpdateFilterRect(static_cast<TSQueryNode*>(item), kind, false);
  // Remembers the levels width these rectangles were placed for, and keeps the value from being
  // negative.
  FLevelsWidth = vtvLevels->width();
  EndUpdateTrees();
}

bool TSRequestFrame::IsOnFilterRect(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, const QPoint& APoint) const {
  if (!AVirtualTree || !AQueryNode || !IsQueryTreeKind(AVirtualTree->Kind)) return false;
  const TSVirtualNode* treeNode = AQueryNode->VirtualNode(AVirtualTree->Kind);
  if (!treeNode) return false;
  const QRect row = AVirtualTree->visualRect(AVirtualTree->Model().IndexOf(treeNode));
  const QRect rect = AQueryNode->FilterRects[std::size_t(Ord(AVirtualTree->Kind))];
  // The stored rectangle moves down by the row's top: a top of 1 in a row at 60 is tested at 61. A
  // row out of view has no valid rectangle and never matches.
  return row.isValid() && !rect.isEmpty() && rect.translated(0, row.top()).contains(APoint);
}

// ---- painting ----------------------------------------------------------------------------------

bool TSRequestFrame::IsNodeTextBold(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const {
  const TSQueryNode* node = GetQueryNode(ATree, ANode);
  if (!node) return false;
  // In the levels and quantities trees each query node is bold; in the entities tree only one with
  // a filter on the value it shows there, active or not.
  if (ATree->Kind != TSVirtualTreeKind::vtkEntities) return true;
  const TSValue* value = node->GetValue(ATree);
  return !node->IsFolder() && value && node->Filter(value->Kind());
}

QColor TSRequestFrame::NodeTextColor(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const {
  if (!IsNodeTextBold(ATree, ANode)) return {};
  // Selected rows keep the selection's text colour.
  return FilteredNodeColor;
}

// The first matching case wins: folder, target, filter, then the plain picture. A filter thus
// hides the picture of the object's kind, but never that of a target. AGhosted is set before the
// folder case, so a dragged folder is ghosted too, and it is left as it was when there is no node.
int TSRequestFrame::NodeImageIndex(const TSVirtualTree* ATree, const TSVirtualNode* ANode, bool& AGhosted) const {
  const TSQueryNode* node = GetQueryNode(ATree, ANode);
  if (!node) return -1;
  AGhosted = IsQueryTreeKind(ATree->Kind) && node->IsDragged[std::size_t(Ord(ATree->Kind))];
  if (node->IsFolder()) return ATree->IsExpanded(ANode) ? ExpandedFolderImageIndex : CollapsedFolderImageIndex;
  if (node->States.Contains(TSQueryNodeState::qnsIsTarget)) return TargetImageIndex;
  // A measure is filtered as a quantity in the entities tree as well, so its filter must be looked
  // up under that kind there.
  const bool quantity = ATree->Kind == TSVirtualTreeKind::vtkQuantities ||
                        node->RepositoryObjectKind() == TSRepositoryObjectKind::rokMeasure;
  if (const TSFilter* filter = node->Filter(quantity ? TSValueKind::vkQuantity : TSValueKind::vkItem)) {
    AGhosted = AGhosted || !filter->Active;
    return filter->ExcludeItems ? ExcludingFilterImageIndex : IncludingFilterImageIndex;
  }
  if (ATree->Kind == TSVirtualTreeKind::vtkQuantities) return QuantityImageIndex;
  return GetRepositoryObjectKindImageIndex(node->RepositoryObjectKind());
}

void TSRequestFrame::PaintFilterDescription(QPainter& APainter, const TSVirtualTree* ATree,
                                            const TSVirtualNode* ANode) const {
  const TSQueryNode* node = GetQueryNode(ATree, ANode);
  if (!node || node->IsFolder() || !IsQueryTreeKind(ATree->Kind) ||
      !HasQueryPref(TSQueryPrefsOption::qpoShowFilterDescriptions))
    return;
  const TSValue* value = node->GetValue(ATree);
  const TSFilter* filter = value ? node->Filter(value->Kind()) : nullptr;
  const QRect rect = node->FilterRects[std::size_t(Ord(ATree->Kind))];
  // An empty rectangle means UpdateFilterRect placed nothing, and nothing is drawn.
  if (!filter || rect.isEmpty()) return;
  const QRect row = ATree->visualRect(ATree->Model().IndexOf(ANode));
  const QRect target = rect.translated(0, row.top());
  QFont font = ATree->font();
  font.setBold(filter->Active);
  // Inactive is tested first, so an excluding filter that is switched off looks disabled and not
  // red.
  const QColor color = !filter->Active     ? ATree->palette().color(QPalette::Disabled, QPalette::Text)
                       : filter->ExcludeItems ? QColor(Qt::red)
                                              : SectionKindColor(TSSectionKind::sckPrimary);
  const QString text = filter->GetVirtualNodeDescription(node->HasOption(TSQueryNodeOption::qnoCanShowFilterItems), false);
  APainter.save();
  APainter.setFont(font);
  APainter.setPen(QPen(color, 1));
  const int lineX = target.left() - ScaledPixels(3);
  APainter.drawLine(lineX, target.top(), lineX, target.bottom());
  const QFontMetrics metrics(font);
  // The row height tells how the text was placed: a default row holds one line, shortened with an
  // ellipsis, and a raised row holds wrapped text. The font must match the one used for measuring,
  // or the lines would break elsewhere.
  if (ATree->NodeHeight(ANode) == ATree->DefaultNodeHeight()) {
    APainter.drawText(target, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                      metrics.elidedText(text, Qt::ElideRight, target.width()));
  } else {
    APainter.drawText(target, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
  }
  if (node->IsDragged[std::size_t(Ord(ATree->Kind))]) ATree->PaintGhostedRect(APainter, target);
  APainter.restore();
}

// ---- the mouse over a tree ---------------------------------------------------------------------

// Whether the point is on the node's picture, or right of its text inside its description.
bool TSRequestFrame::IsOnFilterEditPoint(TSVirtualTree* ATree, TSQueryNode* ANode, const QPoint& APoint) const {
  const TSVirtualNode* treeNode = ANode->VirtualNode(ATree->Kind);
  if (!treeNode) return false;
  if (ATree->NodeImageRect(treeNode).contains(APoint)) return true;
  // The part of the description's rectangle that the node's text covers does not count, so the
  // text can still be pressed to select or drag.
  return APoint.x() > NodeTextRight(ATree, treeNode) && IsOnFilterRect(ATree, ANode, APoint);
}

// The query node under a viewport point, folders left out.
TSQueryNode* TSRequestFrame::FilterNodeAt(TSVirtualTree* ATree, const QPoint& APoint) const {
  TSQueryNode* node = GetQueryNode(ATree, ATree->Model().NodeOf(ATree->indexAt(APoint)));
  return node && !node->IsFolder() ? node : nullptr;
}

// The shape also steers dragging: StartTreeDrag refuses to start while a tree shows anything but
// the arrow. The cheaper tests come first, as this depends on the mouse position.
Qt::CursorShape TSRequestFrame::FilterCursor(TSVirtualTree* ATree, const QPoint& APoint) {
  TSQueryNode* node = FilterNodeAt(ATree, APoint);
  // The hand offers the filter dialog, also where the user wants to hear why it is refused.
  if (HasQueryPref(TSQueryPrefsOption::qpoFastFilterEdit) && node && Request &&
      (!Request->IsProtected(TSProtectionKind::prkRequestFilters) ||
       Request->CanIgnoreProtection(TSProtectionKind::prkRequestFilters)) &&
      IsOnFilterEditPoint(ATree, node, APoint) && CanEditFilter(ATree, node, false, false))
    return Qt::PointingHandCursor;
  return Qt::ArrowCursor;
}

void TSRequestFrame::FilterMouseMove(TSVirtualTree* ATree, const QPoint& APoint) {
  if (!HasQueryPref(TSQueryPrefsOption::qpoShowFilterDescriptions)) return StopFilterHint();
  TSQueryNode* node = FilterNodeAt(ATree, APoint);
  const TSFilter* hint = nullptr;
  if (node && APoint.x() > NodeTextRight(ATree, node->VirtualNode(ATree->Kind))) {
    const TSValue* value = node->GetValue(ATree);
    const TSFilter* filter = value ? node->Filter(value->Kind()) : nullptr;
    // Mirrors what the row shows: only an active filter with its items painted needs no hint. An
    // inactive one gets it always, since its single line may be cut off.
    const bool shownInFull = filter && filter->Active && node->HasOption(TSQueryNodeOption::qnoCanShowFilterItems) &&
                             filter->GetItemCount() <= FullFilterHintItemCount;
    if (filter && IsOnFilterRect(ATree, node, APoint) && !shownInFull) hint = filter;
  }
  TSFilterHintTimer& timer = FilterHintTimer();
  if (!hint) timer.Stop();
  else if (hint != timer.Filter) timer.Start(hint, window());
}

void TSRequestFrame::FilterMouseUp(TSVirtualTree* ATree, const QPoint& APoint, Qt::MouseButton AButton,
                                   Qt::KeyboardModifiers AModifiers) {
  // A release that ends a drag is not a click, and modifier keys are left to selecting rows.
  if (AButton != Qt::LeftButton || (AModifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) ||
      !HasQueryPref(TSQueryPrefsOption::qpoFastFilterEdit) || TSQueryNodesDragObject::CurrentQueryNodesDragObject())
    return;
  TSVirtualNode* treeNode = ATree->Model().NodeOf(ATree->indexAt(APoint));
  TSQueryNode* node = GetQueryNode(ATree, treeNode);
  // Tests the description only; a click on the picture arrives through FilterImageClick, so the
  // dialog does not open twice.
  if (node && !node->IsFolder() && IsOnFilterRect(ATree, node, APoint)) EditNodeFilter(ATree, node);
}

void TSRequestFrame::FilterImageClick(TSVirtualTree* ATree, TSVirtualNode* ANode) {
  TSQueryNode* node = GetQueryNode(ATree, ANode);
  // Folders are passed over here, as in FilterMouseUp; protection is checked, with a message, in
  // EditNodeFilter.
  if (node && !node->IsFolder() && HasQueryPref(TSQueryPrefsOption::qpoFastFilterEdit)) EditNodeFilter(ATree, node);
}
