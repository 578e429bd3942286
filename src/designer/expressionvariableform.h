// TfrmExpressionVariableProperties ("Proprietà"): the value kind and the level at which a
// variable item of the expression editor reads its value.
#pragma once

#include "foundation/types.h"
#include "gui/designform.h"
#include "repository/library.h"

// Declares a modal dialog that keeps its choice in three fields, with a backup copy of each to
// detect changes. Fill sets both sets, InternalApply rewrites the current one from the controls,
// and the accessors read that one.
class QComboBox;
class QRadioButton;
class TSExpressionEditorFrame;
class TSLevelEntity;
class TSVirtualTree;

class TfrmExpressionVariableProperties : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmExpressionVariableProperties(QWidget* AParent = nullptr);

  QComboBox* cmbDisplayKind = nullptr;
  QRadioButton* rbCurrent = nullptr;
  QRadioButton* rbUp = nullptr;
  QRadioButton* rbTotal = nullptr;
  QRadioButton* rbLevelEntity = nullptr;
  TSVirtualTree* vtvLevelEntities = nullptr;

  // Fills the dialog (Fill) and shows it modally.
  int Open(TSExpressionEditorFrame* AExpressionEditorFrame, TSDisplayKind ADisplayKind, TSLevelEntity* ALevelEntity,
           TSVariableLevelKind AVariableLevelKind);
  void Fill(TSExpressionEditorFrame* AExpressionEditorFrame, TSDisplayKind ADisplayKind, TSLevelEntity* ALevelEntity,
            TSVariableLevelKind AVariableLevelKind);

  bool CheckData() override;
  void InternalApply() override;
  void UpdateApplication() override;
  bool IsChangedFromBackup() override;

  // These return the stored choice, not what the controls show at the moment; until InternalApply
  // runs they give the values passed to Fill.
  TSDisplayKind DisplayKind() const { return FDisplayKind; }
  TSLevelEntity* LevelEntity() const { return FLevelEntity; }
  TSVariableLevelKind VariableLevelKind() const { return FVariableLevelKind; }

 private:
  void rbCurrentClick();

  // Not owned. It may be null, and UpdateApplication then does nothing; otherwise the frame must
  // still exist when the choice is applied.
  TSExpressionEditorFrame* FExpressionEditorFrame = nullptr;
  TSDisplayKind FDisplayKind = TSDisplayKind::dkNone;
  TSLevelEntity* FLevelEntity = nullptr;
  TSVariableLevelKind FVariableLevelKind = TSVariableLevelKind::vlkCurrent;
  // Written only by Fill, so they keep the starting values while the dialog is open.
  TSDisplayKind FBackupDisplayKind = TSDisplayKind::dkNone;
  TSLevelEntity* FBackupLevelEntity = nullptr;
  TSVariableLevelKind FBackupVariableLevelKind = TSVariableLevelKind::vlkCurrent;
};
