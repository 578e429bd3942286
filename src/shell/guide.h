// TfrmGuide ("Guida dizionario"), the dictionary guide of one repository object: code,
// description, guide text and, where they apply, the data update time frame and the
// calculation expression. The windows that offer the guide command set the object.
#pragma once

#include "gui/dialogform.h"

class QPushButton;
class TSGuideObject;
class TSInspector;
class TSInspectorMemoRow;
class TSInspectorRow;

// The object the guide shows (not owned); nullptr for none.
TSGuideObject* CurrentGuideObject();
void SetCurrentGuideObject(TSGuideObject* AObject);

class TfrmGuide : public TfrmDialogForm {
  Q_OBJECT

 public:
  explicit TfrmGuide(QWidget* AParent = nullptr);

  TSInspector* iGuide = nullptr;
  TSInspectorRow* txtDescription = nullptr;
  TSInspectorRow* txtCode = nullptr;
  TSInspectorMemoRow* txtGuide = nullptr;
  TSInspectorRow* txtDataUpdateTimeFrame = nullptr;
  TSInspectorMemoRow* txtExpression = nullptr;
  QPushButton* pbOk = nullptr;

  // Fills the rows from the current guide object and shows the window; nothing without one.
  int Open();
  // Open's first half: false without a guide object.
  bool Link();
  // The guide row takes the height the other visible rows leave.
  void FormResize();
  int RowsHeight() const { return FRowsHeight; }

 protected:
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  int FRowsHeight = 0;
};

// The guide command: the window under the wait cursor, for one showing.
void OpenGuideForm();
