// TSRequestFrame, the design page of a query document: the datamart's entities narrowed by
// the user's grant, the levels and the quantities of the request in three trees, the moves
// between them (toggling, dragging, moves by command) and the modes that change what the
// entities tree offers.
#pragma once

#include <functional>

#include "designer/querynodesdragobject.h"
#include "foundation/list.h"
#include "gui/frame.h"
#include "query/protectedobject.h"
#include "query/scenery.h"

class QSplitter;
class TSLayoutItem;
class TSRequest;
class TSScenery;

TS_ENUM(TSRequestFrameFlag, rffInitVirtualTreesBounds, rffUpdateDataRange)
using TSRequestFrameFlags = TSSet<TSRequestFrameFlag>;

class TSRequestFrame : public TSDesignFrame {
  Q_OBJECT

 public:
  explicit TSRequestFrame(TSCustomFrame* ACustomFrame, QWidget* AParent = nullptr);
  ~TSRequestFrame() override;

  // Not owning: the query nodes selected in the tree that has the focus.
  TSList CurrentQueryNodes{false};
  TSVirtualTree* CurrentVirtualTree = nullptr;
  TSRequestFrameFlags Flags;
  TSRequest* Request = nullptr;  // not owned; set by the query frame before Open
  TSVirtualTree* vtvEntities = nullptr;
  TSVirtualTree* vtvLevels = nullptr;
  TSVirtualTree* vtvQuantities = nullptr;
  // Called after every change of the request made in the frame (the query frame's hook).
  std::function<void()> OnRequestChanged;

  const TSList& QueryNodes() const { return FQueryNodes; }
  TSVirtualTree* VirtualTree(TSVirtualTreeKind AKind) const;

  void Init();
  // Builds the trees for Request; false when the building failed (the frame stays empty).
  bool Open();
  void Close();
  void ClearQueryNodes();
  void BeginUpdateTrees();
  void EndUpdateTrees();

  TSQueryNode* GetCurrentQueryNode() const;
  TSQueryNode* GetCurrentSingleQueryNode() const;
  TSScenery* GetCurrentScenery() const;
  TSSceneryKind CurrentSceneryKind() const { return FCurrentSceneryKind; }

  // Which entities the trees show and which are in the request.
  void UpdateTreeViews();
  // Writes the levels and quantities of the trees back into the request.
  void UpdateRequestEntities();
  // Check boxes on the quantities while two or more facts are involved.
  void UpdateFactChecks();
  void UpdateCurrentQueryNodes(TSVirtualTree* AVirtualTree);
  void SetExtendedMode(bool AValue);
  void SetFreeMode(bool AValue);

  // Whether the node may enter or leave the request; a refusal by protection is notified
  // unless asked for a menu.
  bool CanToggle(TSVirtualTree* AVirtualTree, TSQueryNode* AQueryNode, bool AIsDragging, bool AIsPopup);
  // Moves the selected nodes of the tree to the opposite tree.
  void ToggleVirtualTreeSelection(TSVirtualTree* AVirtualTree);
  // Moves the query nodes of the entities from one tree to another by command.
  void MoveQueryNodes(const TSList& AEntities, TSVirtualTree* ASourceVirtualTree, TSVirtualTree* ADestVirtualTree);
  void DropQueryNodesOnTree(TSQueryNodesDragObject& ADragObject, TSVirtualTree* ADestVirtualTree);
  // Completes a move inside the frame.
  void ProcessTreeDrop(TSQueryNodesDragObject& ADragObject, TSDropMode ADropMode);

  void UpdateContent() override {}
  bool IsProtected() const override;
  void FrameChanged() override;

 private:
  void InitVirtualTree(TSVirtualTree& ATree, TSVirtualTreeKind AKind);
  void AddLayoutChildren(const TSLayoutItem& AItem, TSVirtualNode* AParent, const TSList& ACandidates,
                         const TSList& AExtended);
  // The document's protection check for the request; notified when asked.
  bool CheckRequestProtection(TSProtectionKind AKind, bool ANotify) const;
  bool IsNodeAllowed(const TSQueryNode& ANode) const;
  void RemoveFromRequest(TSQueryNode& ANode);
  QString NodeText(const TSVirtualTree* ATree, const TSVirtualNode* ANode) const;
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
  void TreeDoubleClicked(TSVirtualTree* ATree, TSVirtualNode* ANode, bool& AHandled);

  TSSceneryKind FCurrentSceneryKind = TSSceneryKind::scPrimary;
  // Owning: every query node of the frame, in the order they were made.
  TSList FQueryNodes{true};
  QSplitter* FSplitter = nullptr;
  // The quantities show check boxes (two or more facts are involved).
  bool FFactChecks = false;
};

// Every request frame that exists, in the order they were made.
QList<TSRequestFrame*>& RequestFrames();
