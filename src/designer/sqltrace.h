// TfrmTrace ("Analizza SQL"): before a traced data engine runs, the SQL it is about to send,
// or, for the query's main engine, the table tree each union reads, to choose another. The
// data engine asks it through its trace hook and goes on only on Ok.
#pragma once

#include <QPointer>

#include "data/dataengine.h"
#include "gui/designform.h"
#include "repository/repositorykind.h"

class QMenu;
class QAction;
class TSSQLEditorFrame;
struct TSVirtualNode;
class TSVirtualTree;

// Adds the kind to TracedDataEngineKinds when absent, removes it when present.
void ToggleTraceDataEngineKind(TSDataEngineKind AKind);

// The text with every password it holds blanked out: a whole literal, quoted name or word
// equal to one of ASecrets or to a password typed at login, and the value of a password key
// ("password=", "pwd=", "IDENTIFIED BY", "PASSWORD '…'").
QString MaskSQLSecrets(const QString& AText, const QStringList& ASecrets);
inline constexpr char16_t SQLSecretMask[] = u"********";

// What a node of the trace tree stands for.
struct TSTraceNodeData {
  void* Object = nullptr;
  bool IsFolder = false;
  TSRepositoryObjectKind Kind = TSRepositoryObjectKind::rokCatalog;
};

class TfrmTrace : public TfrmWorkForm, public TSDataEngineTrace {
  Q_OBJECT

 public:
  explicit TfrmTrace(QWidget* AParent = nullptr);
  ~TfrmTrace() override;

  TSVirtualTree* vtvDictionary = nullptr;
  TSSQLEditorFrame* frameSQLEditor = nullptr;
  QMenu* pmSQLEditor = nullptr;
  QAction* mniSQLCopy = nullptr;
  QAction* mniSQLSelectAll = nullptr;

  int Open(TSDataEngine& ADataEngine, bool AShowTrees) override;
  TSDataEngineKind DataEngineKind() const { return FDataEngineKind; }
  bool ShowTrees() const { return FShowTrees; }

  void pbApplyClick();
  void pmSQLEditorPopup();
  void mniSQLCopyClick();
  void mniSQLSelectAllClick();
  void InternalApply() override;
  bool IsChangedFromBackup() override { return true; }

  QString vtvDictionaryGetText(const TSVirtualNode* ANode, int AColumn) const;
  int vtvDictionaryGetImageIndex(const TSVirtualNode* ANode) const;
  static const TSTraceNodeData& NodeData(const TSVirtualNode* ANode);

 protected:
  void hideEvent(QHideEvent* AEvent) override;

 private:
  TSVirtualNode* AddTraceNode(TSVirtualNode* AParent, void* AObject, bool AIsFolder, TSRepositoryObjectKind AKind);
  void FillTrees(TSDataEngine& ADataEngine);
  void FillSQL(TSDataEngine& ADataEngine);
  TSDataEngineKind FDataEngineKind = TSDataEngineKind::dekShot;
  bool FShowTrees = false;
};

// The window (made on first use, kept for the program) behind the data engine's trace hook.
TfrmTrace* TraceForm();
void InstallTraceForm();
void UninstallTraceForm();
