// TfrmBlankLevelEntities ("Livelli di visualizzazione"): the levels at which a column of a
// response sheet shows its cells, the others left blank; the choice can be copied to the
// same column in the other sections and in the other sheets of the response.
#pragma once

#include "designer/responsesheetforms.h"

class QCheckBox;
class QRadioButton;
class TSColumnOption;
struct TSVirtualNode;
class TSVirtualTree;

class TfrmBlankLevelEntities : public TfrmSheetObjectForm {
  Q_OBJECT

 public:
  explicit TfrmBlankLevelEntities(QWidget* AParent = nullptr);

  QRadioButton* rbIsNotBlanked = nullptr;
  QRadioButton* rbIsBlanked = nullptr;
  TSVirtualTree* vtvLevelEntities = nullptr;
  QCheckBox* cbUpdateAllSheets = nullptr;
  QCheckBox* cbUpdateAllSections = nullptr;

  TSColumnOption* ColumnOption() const { return FColumnOption; }
  bool CanCloseWith(int AModalResult) override;
  void InternalApply() override;

 protected:
  void InternalOpenSheetObject(TSResponseSheetFrame* AResponseSheetFrame, TSSheetObject* ASheetObject) override;

 private:
  void rbIsNotBlankedClick();
  QString vtvLevelEntitiesGetText(const TSVirtualNode* ANode) const;
  // Gives AOption the blank choice of the edited option (registered for Cancel first).
  void CopyBlankLevelEntities(TSColumnOption* AOption);

  TSColumnOption* FColumnOption = nullptr;
};

// Registers the dialog with the frame's launchers.
void InstallBlankLevelEntitiesForm();
