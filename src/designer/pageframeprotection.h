// TfrmPageFrameProtection, the dialog in which a document's author locks parts of the page
// that is showing against editing: for each protected object, the kinds of its family.
#pragma once

#include <vector>

#include "gui/designform.h"

class TSPageFrame;
class TSProtectedObject;
class TSVirtualTree;
struct TSVirtualNode;

// What a page gives its protection dialog: the objects whose locks it edits, in the order
// the dialog lists them (an object that does not exist is left out), and the help context.
class TSProtectionPage {
 public:
  virtual ~TSProtectionPage() = default;
  virtual int ProtectionHelpContext() const = 0;
  virtual std::vector<TSProtectedObject*> ProtectedObjects() const = 0;
};

// Whether the page's document lets its author lock parts of it.
bool CanProtectPage(const TSPageFrame& APageFrame);

class TfrmPageFrameProtection : public TfrmDesignForm {
  Q_OBJECT

 public:
  explicit TfrmPageFrameProtection(QWidget* AParent = nullptr);

  // Lists the page's objects and shows the dialog modally; its modal result.
  int Open(TSPageFrame& APageFrame);

  TSVirtualTree* vtvProtectionKinds = nullptr;

  // The locked kinds are written only here, so Cancel leaves every set as it was.
  void InternalApply() override;
  bool IsChangedFromBackup() override { return FIsChangedFromBackup; }
  void UpdateApplication() override;

 private:
  void Fill(const std::vector<TSProtectedObject*>& AObjects);
  void AddObjectBranch(TSVirtualNode* ARoot, TSProtectedObject* AObject);

  std::vector<TSProtectedObject*> FObjects;
  bool FIsChangedFromBackup = false;
  TSPageFrame* FPageFrame = nullptr;
};
