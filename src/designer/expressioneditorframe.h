// TSExpressionEditorFrame, where the user writes the expression of a calculated field: a
// one-line rich-text editor whose variables are protected items, the tree of the sheet's
// values, and the lists of operators and functions; it checks the expression, searches for
// circular references among the sheet's fields and writes the stored form back.
#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "foundation/enumeration.h"
#include "foundation/types.h"
#include "gui/richview.h"
#include "repository/library.h"

class QLabel;
class QMenu;
class QAction;
class TSCustomValue;
class TSDatamart;
class TSLevelEntity;
class TSResponseSheet;
class TSSheetValueVariable;
class TSSlice;
struct TSVirtualNode;
class TSVirtualTree;

// Only edmCustomValue is ever linked; the measure mode has no caller.
TS_ENUM(TSExpressionEditorMode, edmCustomValue, edmMeasure)

// A variable item: one object character carrying the id of a variable in the registry of
// the frame that made it. Ids come from one counter for the whole program, so that an item
// pasted from another editor never names a variable of this one.
inline constexpr int ExpressionVariableIdProperty = QTextFormat::UserProperty + 40;
extern const QString ExpressionVariableItemTag;

// The editor of the frame: refuses line breaks, and turns every item that names no variable
// of its frame into plain text as it is pasted or dropped.
class TSExpressionRichView : public TSRichView {
  Q_OBJECT

 public:
  using TSRichView::TSRichView;
  // Whether the frame knows the variable id.
  std::function<bool(quint64 AId)> OnKnowsVariable;
  std::function<void()> OnMouseDown;
  // After a click or double click has widened the selection to whole items.
  std::function<void()> OnMouseUp;
  std::function<void()> OnDoubleClick;

 protected:
  void insertFromMimeData(const QMimeData* ASource) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
};

class TSExpressionEditorFrame : public QWidget {
  Q_OBJECT

 public:
  explicit TSExpressionEditorFrame(QWidget* AParent = nullptr);
  ~TSExpressionEditorFrame() override;

  TSExpressionEditorMode ExpressionEditorMode = TSExpressionEditorMode::edmCustomValue;
  TSExpressionRichView* rvExpression = nullptr;
  TSVirtualTree* vtvSheetObjects = nullptr;
  TSVirtualTree* vtvOperators = nullptr;
  TSVirtualTree* vtvFunctions = nullptr;
  QMenu* pmExpressionEditor = nullptr;
  QAction* mniExpressionVariableProperties = nullptr;
  // The dimensions of the request's kernel, then its periods.
  QList<TSLevelEntity*> LevelEntities;

  // Loads the custom value into the frame.
  void Link(TSResponseSheet* AResponseSheet, TSCustomValue* ACustomValue);
  // Checks the syntax; AFlags gets the expression's flags. Failures show their message on
  // the editor.
  bool CheckExpression(TSExpressionFlags& AFlags);
  // No calculated field of the sheet may read itself (message 9838 on the editor).
  bool CheckCircularReferences();
  // Writes the stored form and the variables into the custom value.
  void Apply();
  // The editor's text, items as their visible texts, trimmed.
  QString GetExpressionText() const;

  // Inserts a variable item at the caret, replacing the selection.
  void InsertExpressionVariable(TSSheetValueVariable* AVariable, const QString& ATag, TSLevelEntity* ALevelEntity,
                                TSVariableLevelKind ALevelKind, TSSectionKind ASectionKind, bool AAdvanceCaret);
  // Inserts an operator or function (AArgumentCount > 0 adds the parentheses and commas).
  void InsertOperator(const QString& AName, int AArgumentCount);
  // Inserts the variable of a slice of the variables tree.
  void InsertSliceVariable(TSSlice* ASlice);
  // Replaces the selected item with one of another kind or level (the properties dialog).
  void ModifyVariable(TSDisplayKind ADisplayKind, TSLevelEntity* ALevelEntity, TSVariableLevelKind ALevelKind);
  int OpenExpressionVariablePropertiesForm();
  void UpdateCurrentExpressionVariable();
  void UpdateSheetObjectNodes();

  // The variables the items refer to, in the order that numbers them, and those that only
  // the undo list refers to.
  QList<TSSheetValueVariable*> ExpressionVariables() const;
  QList<TSSheetValueVariable*> UndoExpressionVariables() const;
  // The variable an item of the editor names (nullptr for a foreign or plain position).
  TSSheetValueVariable* VariableAt(int APosition) const;
  TSSheetValueVariable* CurrentExpressionVariable() const { return FCurrentExpressionVariable; }
  TSDisplayKind CurrentDisplayKind() const { return FCurrentDisplayKind; }
  TSLevelEntity* CurrentLevelEntity() const { return FCurrentLevelEntity; }
  TSVariableLevelKind CurrentVariableLevelKind() const { return FCurrentVariableLevelKind; }
  TSResponseSheet* ResponseSheet() const { return FResponseSheet; }
  TSDatamart* Datamart() const { return FDatamart; }
  // The variable the slice node records (nullptr when no item names the slice's value).
  TSSheetValueVariable* SliceVariable(const TSSlice* ASlice) const;
  // The first slice node whose slice the variable reads.
  TSVirtualNode* SliceNodeOf(const TSSheetValueVariable* AVariable) const;

  static const QStringList& OperatorTags();
  // Each function with its argument count, then the period and system tags with none.
  static const QList<QPair<QString, int>>& FunctionTags();

 private:
  struct TSEditorVariable {
    quint64 Id = 0;
    std::unique_ptr<TSSheetValueVariable> Variable;
  };
  using TSEditorVariables = std::vector<TSEditorVariable>;

  TSEditorVariable* FindVariable(quint64 AId);
  TSEditorVariable* FindVariable(const TSSheetValueVariable* AVariable);
  TSSheetValueVariable* AppendVariable(std::unique_ptr<TSSheetValueVariable> AVariable);
  bool KnowsVariable(quint64 AId) const;
  // Moves variables between the two lists after a change of the text (typing, pasting,
  // undo, redo).
  void rvExpressionItemAction();
  QTextCharFormat VariableItemFormat(TSSectionKind ASectionKind, bool AInvalid) const;
  void FillSheetObjects();
  void vtvSheetObjectsNodeDblClick(TSVirtualNode* ANode);
  void rvExpressionContextPopup(const QPoint& APosition);
  void ClearExpression();

  TSDatamart* FDatamart = nullptr;
  TSResponseSheet* FResponseSheet = nullptr;
  TSCustomValue* FCustomValue = nullptr;
  TSEditorVariables FExpressionVariables;
  TSEditorVariables FUndoExpressionVariables;
  TSSheetValueVariable* FCurrentExpressionVariable = nullptr;
  TSDisplayKind FCurrentDisplayKind = TSDisplayKind::dkNone;
  TSLevelEntity* FCurrentLevelEntity = nullptr;
  TSVariableLevelKind FCurrentVariableLevelKind = TSVariableLevelKind::vlkCurrent;
  TSSectionKind FCurrentSectionKind = TSSectionKind::sckPrimary;
  bool FBusy = false;
};
