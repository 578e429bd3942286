// TfrmExplorer ("Esplora"), the work window that browses the repository: data warehouses
// and their datamarts on the left, opened and closed through their nodes; on the right the
// properties of the focused data warehouse or datamart, or the folder tree of a datamart's
// templates or themes, from which the user picks documents to open. The window lives from
// its first opening to the end of the program and keeps its tree between openings.
#pragma once

#include <QList>

#include <deque>

#include "foundation/list.h"
#include "foundation/types.h"
#include "gui/designform.h"
#include "repository/repositoryobject.h"

class QAction;
class QMenu;
class QMenuBar;
class QSplitter;
class QToolBar;
class TSBarManager;
class TSDatamart;
class TSDatawarehouse;
class TSGuideObject;
class TSInspector;
class TSInspectorMemoRow;
class TSInspectorRow;
class TSLayoutItem;
struct TSVirtualNode;
class TSVirtualTree;
class TfrmPellam;

// What a node of the explorer's trees stands for: an object, or a group of the object's
// children of one kind (a closed data warehouse's placeholder, "Temi", "Modelli").
struct TSExplorerNode : TSRepositoryObjectNode {
  TSRepositoryObject* Data = nullptr;
  bool OwningList = false;
  TSRepositoryObjectKind Kind = TSRepositoryObjectKind::rokFolder;
  // For a folder of the templates or themes trees: the layout node that keeps its state.
  TSLayoutItem* LayoutItem = nullptr;
};

class TfrmExplorer : public TfrmWorkForm {
  Q_OBJECT

 public:
  // The command bits of the visible and enabled masks.
  enum : int { CloseBit = 1, LoginAsBit = 2, OpenBit = 4, SetPasswordBit = 8 };

  explicit TfrmExplorer(TfrmPellam* AMainForm, QWidget* AParent = nullptr);
  ~TfrmExplorer() override;

  QSplitter* splExplorer = nullptr;
  TSVirtualTree* vtvRepository = nullptr;
  TSVirtualTree* vtvTemplates = nullptr;
  TSVirtualTree* vtvThemes = nullptr;
  TSInspector* iDatawarehouse = nullptr;
  TSInspector* iDatamart = nullptr;
  TSInspectorRow* txtDatawarehouseDescription = nullptr;
  TSInspectorRow* txtHomePath = nullptr;
  TSInspectorRow* txtLoginUser = nullptr;
  TSInspectorRow* txtClientKind = nullptr;
  TSInspectorRow* txtDatawarehouseCode = nullptr;
  TSInspectorRow* txtDatamartDescription = nullptr;
  TSInspectorRow* txtDatamartCode = nullptr;
  TSInspectorMemoRow* txtGuide = nullptr;
  TSBarManager* bmExplorer = nullptr;
  QMenuBar* mnbExplorer = nullptr;
  QMenu* mniTools = nullptr;
  QMenu* mniOptions = nullptr;
  QToolBar* tbStandard = nullptr;
  QAction* mniOpen = nullptr;
  QAction* mniClose = nullptr;
  QAction* mniSetPassword = nullptr;
  QAction* mniLoginAs = nullptr;
  QAction* mniShowGuide = nullptr;
  QAction* mniShowDataUpdateDescriptions = nullptr;
  QMenu* pmRepository = nullptr;
  QMenu* pmKernelObject = nullptr;
  QMenu* pmKernelObjectsOptions = nullptr;

  // The result: the templates and themes selected when the window closed with Ok.
  TSList SelectedRepositoryObjects{false};

  // Builds the tree on the first opening (or after the connections changed), refreshes it
  // and shows the window modally.
  int Open();
  // Whether the repository tree was built; the main window clears it after the connections
  // changed, so that the next opening builds it again.
  static bool& RepositoryTreeBuilt();

  void UpdateBar() override;
  void InternalApply() override;
  bool IsChangedFromBackup() override { return SelectedRepositoryObjects.Count() > 0; }
  bool NeedsApplication() override { return false; }

  // The tree that last had the focus; nullptr while an inspector has it.
  TSVirtualTree* CurrentVirtualTree() const { return FCurrentVirtualTree; }
  void SetCurrentVirtualTree(TSVirtualTree* ATree);
  // The masks UpdateBar computed last.
  int VisibleMask() const { return FVisibleMask; }
  int EnabledMask() const { return FEnabledMask; }

  static TSExplorerNode* NodeRecord(const TSVirtualNode* ANode);
  // The node of an object in a tree (depth first); nullptr when absent.
  TSVirtualNode* FindNode(const TSVirtualTree* ATree, const TSRepositoryObject* AObject) const;
  // The node of a group of a datamart ("Temi": rokTheme, "Modelli": rokTemplate).
  TSVirtualNode* FindGroupNode(const TSDatamart* ADatamart, TSRepositoryObjectKind AKind) const;

  // Opens the object of a closed data warehouse or datamart node; the node expands only
  // when this answers true.
  bool OpenRepositoryNode(TSVirtualNode* ANode);
  // Closes the documents of the node's object, then the object.
  void CloseRepositoryNode(TSVirtualNode* ANode);
  void FillDatawarehouseNode(TSVirtualNode* ANode, bool AOpened);
  // Shows the body of the focused node of the tree (the active one when nullptr).
  void UpdateBody(TSVirtualTree* ATree = nullptr);
  // Selects and focuses a node of a tree, alone.
  void FocusNode(TSVirtualTree* ATree, TSVirtualNode* ANode);

  void mniOpenClick();
  void mniCloseClick();
  void mniSetPasswordClick();
  void mniLoginAsClick();
  void mniShowGuideClick();
  void mniShowDataUpdateDescriptionsClick();

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  // The repository tree takes its width once the window has its own.
  void DoShow() override;

 private:
  void BuildBars();
  TSVirtualTree* NewTree(const char* AName, bool AMultiSelect);
  TSExplorerNode* NewRecord(TSRepositoryObject* AData, TSRepositoryObjectKind AKind, bool AOwningList);
  TSVirtualNode* AddNode(TSVirtualTree* ATree, TSVirtualNode* AParent, TSExplorerNode* ARecord);
  QString NodeText(const TSVirtualNode* ANode, int AColumn) const;
  void SortChildren(TSVirtualTree* ATree, TSVirtualNode* AParent);
  void SetGroupVisibility(TSVirtualNode* ADatamartNode);
  bool OpenDatamartNode(TSVirtualNode* ANode);
  void FitRepositoryWidth();
  void ShowBody(QWidget* AControl);
  void FillKernelObjectsTree(TSVirtualTree* ATree, TSDatamart* ADatamart, TSRepositoryObjectKind AKind);
  bool AddLayoutChildren(TSVirtualTree* ATree, const TSLayoutItem& AItem, TSVirtualNode* AParent,
                         const TSDatamart& ADatamart);
  void NodeExpansion(TSVirtualTree* ATree, TSVirtualNode* ANode, bool AExpanded);
  void KernelTreeSelectionChanged(TSVirtualTree* ATree);
  void ResizeGuideRow();
  // The data warehouse of the node selected in the repository tree.
  TSDatawarehouse* SelectedDatawarehouse() const;
  TSVirtualNode* SelectedRepositoryNode() const;
  void Expand(TSVirtualTree* ATree, TSVirtualNode* ANode, bool AExpanded);

  TfrmPellam* FMainForm;
  TSVirtualTree* FCurrentVirtualTree = nullptr;
  bool FUpdating = false;
  // Set while the trees are changed by the window itself: expansions then only follow.
  int FFilling = 0;
  bool FBuilding = false;
  bool FDeselecting = false;
  int FVisibleMask = 0;
  int FEnabledMask = 0;
  // The node records, kept while the window lives (nodes point at them).
  std::deque<TSExplorerNode> FRecords;
};
