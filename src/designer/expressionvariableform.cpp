// The properties dialog of a variable item: the value kind, the level kind and the
// specific level, handed back to the expression editor frame on OK.
#include "designer/expressionvariableform.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "designer/expressioneditorframe.h"
#include "foundation/messages.h"
#include "foundation/systemstrings.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/column.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/entity.h"

namespace {

// Lets the user choose how one variable of an expression is read and passes the choice to the
// editor frame. Open calls Fill, which stores the starting values twice, as current and as backup,
// and sets the controls from them. CheckData tests the controls, InternalApply copies them into
// the current fields, and UpdateApplication sends those fields to the frame, so InternalApply has
// to run before UpdateApplication. IsChangedFromBackup compares the same fields with the backup.
constexpr int NoSpecificLevelMessage = 9839;

// The kinds the dialog offers, in its order, after the plain value.
constexpr TSDisplayKind ExpressionPropertiesKinds[] = {
    TSDisplayKind::dkPerc,      TSDisplayKind::dkPercPivot,    TSDisplayKind::dkPercTotal, TSDisplayKind::dkCum,
    TSDisplayKind::dkCumPerc,   TSDisplayKind::dkIncPrev,      TSDisplayKind::dkIncPrevPerc, TSDisplayKind::dkIncNext,
    TSDisplayKind::dkIncNextPerc, TSDisplayKind::dkDev,        TSDisplayKind::dkDevPerc,   TSDisplayKind::dkCount,
    TSDisplayKind::dkCountLower, TSDisplayKind::dkCountDetail, TSDisplayKind::dkAvg,       TSDisplayKind::dkAvgLower,
    TSDisplayKind::dkAvgDetail, TSDisplayKind::dkMax,          TSDisplayKind::dkMaxLower,  TSDisplayKind::dkMaxDetail,
    TSDisplayKind::dkMin,       TSDisplayKind::dkMinLower,     TSDisplayKind::dkMinDetail};

}  // namespace

// Builds the controls without data; Fill supplies the captions, levels and selection. The four
// radio buttons share the group box as parent, which makes Qt treat them as one exclusive choice.
TfrmExpressionVariableProperties::TfrmExpressionVariableProperties(QWidget* AParent) : TfrmDesignForm(AParent) {
  setWindowTitle(QStringLiteral("Proprietà"));
  auto* layout = new QVBoxLayout(ClientArea());
  auto* form = new QFormLayout;
  cmbDisplayKind = new QComboBox(ClientArea());
  form->addRow(QStringLiteral("&Tipo valore:"), cmbDisplayKind);
  layout->addLayout(form);
  auto* group = new QGroupBox(QStringLiteral(" Livello di riferimento "), ClientArea());
  auto* groupLayout = new QVBoxLayout(group);
  rbCurrent = new QRadioButton(QStringLiteral("&Corrente"), group);
  rbUp = new QRadioButton(QStringLiteral("&Superiore"), group);
  rbTotal = new QRadioButton(QStringLiteral("&Totale"), group);
  rbLevelEntity = new QRadioButton(QStringLiteral("S&pecifico"), group);
  vtvLevelEntities = new TSVirtualTree(group);
  vtvLevelEntities->Mode = TSVirtualTreeMode::vtmListBox;
  // The two columns take the description and the code that Fill passes for a level, in that order.
  vtvLevelEntities->Model().SetColumns({QString(), QString()});
  for (QRadioButton* button : {rbCurrent, rbUp, rbTotal, rbLevelEntity}) {
    groupLayout->addWidget(button);
    // One handler serves the four buttons. A change of choice fires it twice, for the button that
    // goes off and the one that goes on, which does no harm because it only reads the state of
    // rbLevelEntity.
    connect(button, &QRadioButton::toggled, this, [this] { rbCurrentClick(); });
  }
  groupLayout->addWidget(vtvLevelEntities);
  layout->addWidget(group);
  if (pbApply) pbApply->hide();
}

void TfrmExpressionVariableProperties::Fill(TSExpressionEditorFrame* AExpressionEditorFrame,
                                            TSDisplayKind ADisplayKind, TSLevelEntity* ALevelEntity,
                                            TSVariableLevelKind AVariableLevelKind) {
  FExpressionEditorFrame = AExpressionEditorFrame;
  // Current and backup values start equal, so the dialog counts as unchanged until InternalApply
  // stores something different.
  FDisplayKind = FBackupDisplayKind = ADisplayKind;
  FLevelEntity = FBackupLevelEntity = ALevelEntity;
  FVariableLevelKind = FBackupVariableLevelKind = AVariableLevelKind;

  // The captions come from the first section of the sheet's data band. With no frame, sheet, band
  // or section the defaults are used; they live in this local array, so strings must not be kept
  // after Fill returns.
  TSSystemStringArray defaults;
  const TSSystemStringArray* strings = nullptr;
  const TSResponseSheet* sheet = AExpressionEditorFrame ? AExpressionEditorFrame->ResponseSheet() : nullptr;
  if (sheet && sheet->DataBand && !sheet->DataBand->Sections.empty())
    strings = &SheetSystemStrings(sheet->DataBand->Sections.front().get());
  if (!strings) {
    GetDefaultSystemStrings(defaults, 1040);
    strings = &defaults;
  }
  cmbDisplayKind->clear();
  // The kind is stored as the item's data, and both findData below and InternalApply go by it. The
  // order of the items can therefore change without touching either.
  cmbDisplayKind->addItem(SystemString(*strings, TSSystemStringKind::sskQuantityMain), int(TSDisplayKind::dkNone));
  for (const TSDisplayKind kind : ExpressionPropertiesKinds)
    cmbDisplayKind->addItem(GetDisplayKindCaption(*strings, kind, true), int(kind));
  // findData gives -1 for a kind that was not added, and then no item is selected. A kind that
  // this dialog has to show needs an entry in ExpressionPropertiesKinds.
  cmbDisplayKind->setCurrentIndex(cmbDisplayKind->findData(int(ADisplayKind)));

  QRadioButton* checked = rbCurrent;
  switch (AVariableLevelKind) {
    case TSVariableLevelKind::vlkUp: checked = rbUp; break;
    case TSVariableLevelKind::vlkTotal: checked = rbTotal; break;
    case TSVariableLevelKind::vlkLevelEntity: checked = rbLevelEntity; break;
    default: break;
  }
  SetCheckedSilent(checked, true);

  // Emptied first, so that filling the dialog again does not double the rows.
  vtvLevelEntities->Clear();
  if (AExpressionEditorFrame)
    for (TSLevelEntity* entity : AExpressionEditorFrame->LevelEntities) {
      TSVirtualNode* node = vtvLevelEntities->AddChild(nullptr, {entity->GetDescription(), entity->GetCode()});
      node->CheckType = TSCheckType::ctRadioButton;
      node->ImageIndex = entity->GetImageIndex();
      // The row keeps the entity's pointer, which InternalApply hands back. The starting level is
      // also found by pointer, so ALevelEntity must be the very object listed by the frame.
      node->SetDataObject(entity);
      if (entity == ALevelEntity) vtvLevelEntities->SetChecked(node, true);
    }
  vtvLevelEntities->AdjustColumnsWidth();
  // Called directly because toggled is not sent when the right button was already checked, and the
  // tree's state must fit in that case too.
  rbCurrentClick();
}

int TfrmExpressionVariableProperties::Open(TSExpressionEditorFrame* AExpressionEditorFrame, TSDisplayKind ADisplayKind,
                                           TSLevelEntity* ALevelEntity, TSVariableLevelKind AVariableLevelKind) {
  Fill(AExpressionEditorFrame, ADisplayKind, ALevelEntity, AVariableLevelKind);
  return ShowModal();
}

void TfrmExpressionVariableProperties::rbCurrentClick() {
  EnableControls({vtvLevelEntities}, rbLevelEntity->isChecked());
}

// Only a specific level needs a further choice. An empty tree gives no checked row, so it ends in
// the message and false as well.
bool TfrmExpressionVariableProperties::CheckData() {
  if (!rbLevelEntity->isChecked()) return true;
  const TSVirtualNode* root = vtvLevelEntities->RootNode();
  for (int i = 0; i < root->ChildCount(); ++i)
    if (root->Child(i)->CheckState == Qt::Checked) return true;
  NotifyControlMessage(vtvLevelEntities, NoSpecificLevelMessage);
  return false;
}

void TfrmExpressionVariableProperties::InternalApply() {
  FDisplayKind = TSDisplayKind(cmbDisplayKind->currentData().toInt());
  // Cleared first so that leaving the specific level drops the old entity. If the dialog opened on
  // an entity and the user picks "Totale", the result is null with vlkTotal, even if a row in the
  // tree is still checked.
  FLevelEntity = nullptr;
  if (rbLevelEntity->isChecked()) {
    const TSVirtualNode* root = vtvLevelEntities->RootNode();
    for (int i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i)->CheckState == Qt::Checked) FLevelEntity = root->Child(i)->DataObject<TSLevelEntity>();
    FVariableLevelKind = TSVariableLevelKind::vlkLevelEntity;
  } else {
    // The current level is the fallback when neither of the other two buttons is checked.
    FVariableLevelKind = rbUp->isChecked()      ? TSVariableLevelKind::vlkUp
                         : rbTotal->isChecked() ? TSVariableLevelKind::vlkTotal
                                                : TSVariableLevelKind::vlkCurrent;
  }
}

// Sends the stored fields, not the controls, so edits reach the frame only after InternalApply.
void TfrmExpressionVariableProperties::UpdateApplication() {
  if (FExpressionEditorFrame) FExpressionEditorFrame->ModifyVariable(FDisplayKind, FLevelEntity, FVariableLevelKind);
}

// Sees an edit only once InternalApply has stored it. Levels are compared by pointer.
bool TfrmExpressionVariableProperties::IsChangedFromBackup() {
  return FDisplayKind != FBackupDisplayKind || FLevelEntity != FBackupLevelEntity ||
         FVariableLevelKind != FBackupVariableLevelKind;
}
