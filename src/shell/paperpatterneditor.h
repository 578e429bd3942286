// TfrmPaperPatternEditor, the window in which a header, footer or body pattern is written:
// a rich-text editor under a ruler as wide as the page, the formatting, paragraph, table
// and picture commands, the merge-tag field buttons and script fields. Ok writes the
// document back into the pattern in our pattern-document form; Cancel restores it.
#pragma once

#include <QString>

#include <array>

#include "formats/mergetags.h"
#include "gui/designform.h"

class QMenu;
class QMenuBar;
class QToolBar;
class TSBarButton;
class TSBarControlContainerItem;
class TSBarManager;
class TSFontNameComboBox;
class TSFontSizeComboBox;
class TSPaperPattern;
class TSPrintAreaPrefs;
class TSRichView;
class TSRichViewRuler;
class TSTableSizeFrame;

class TfrmPaperPatternEditor : public TfrmWorkForm {
  Q_OBJECT

 public:
  explicit TfrmPaperPatternEditor(QWidget* AParent = nullptr);
  ~TfrmPaperPatternEditor() override;

  TSRichViewRuler* rvrPaperPattern = nullptr;
  TSRichView* rvPaperPattern = nullptr;
  TSBarManager* bmPaperPattern = nullptr;
  QMenuBar* mnbPaperPattern = nullptr;
  QMenu* mniFile = nullptr;
  QMenu* mniEdit = nullptr;
  QMenu* mniFormat = nullptr;
  QMenu* mniInsert = nullptr;
  QMenu* mniParagraph = nullptr;
  QMenu* mniTable = nullptr;
  QMenu* mniTableInsert = nullptr;
  QMenu* mniTableDelete = nullptr;
  QMenu* mniTableSelect = nullptr;
  QToolBar* tbStandard = nullptr;
  QToolBar* tbFormat = nullptr;
  QToolBar* tbFields = nullptr;
  TSFontNameComboBox* mniFontName = nullptr;
  TSFontSizeComboBox* mniFontSize = nullptr;
  // The field buttons, in the order of the merge-tag kinds.
  std::array<TSBarButton*, EnumCount<TSMergeTagKind>()> FieldButtons{};
  TSBarButton* mniEditScript = nullptr;
  TSBarButton* mniInsertTable = nullptr;
  // The text background colour button, whose drop-down is a colour picker.
  TSBarButton* mniFontBackgroundColor = nullptr;
  QMenu* pmFontBackgroundColor = nullptr;
  QMenu* pmTableSize = nullptr;
  TSBarControlContainerItem* mniTableSize = nullptr;
  QMenu* pmPaperPattern = nullptr;

  int Open(TSPaperPattern* APaperPattern, TSPrintAreaPrefs* APrintAreaPrefs);
  void InternalApply() override;
  TSTableSizeFrame* TableSizeFrame() const { return FTableSizeFrame; }

  // The font combos show the font of the caret's text.
  void UpdateBar() override;
  void FieldButtonClick(TSMergeTagKind AKind);
  // The position of the selected script field, or -1.
  int GetSelectedScriptItem() const;
  // The script editor on the selected script field; on cancel the field is removed when
  // ARemoveOnCancel (a field just inserted).
  void EditScript(bool ARemoveOnCancel);
  void mniFontNameChange();
  void mniFontSizeChange();
  void pmTableSizePopup();
  void pmTableSizeCloseUp();
  void pmPaperPatternPopup();
  void mniEditPopup();
  // Reads or writes a pattern file; false (and a message) when it fails.
  bool CustomFileOperation(const QString& AFileName, bool AOpen);

 protected:
  void DoClose(int AResult) override;
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;

 private:
  void BuildBars();
  // The three bars show their commands as pictures alone, at the preferences' icon size.
  void ShowPictureBars();
  void FileAction(bool AOpen, bool AAskName);

  TSPaperPattern* FPaperPattern = nullptr;
  TSPrintAreaPrefs* FPrintAreaPrefs = nullptr;
  bool FUpdatingBar = false;
  TSTableSizeFrame* FTableSizeFrame = nullptr;
  QString FFileName;
};

// The editor's caption for the pattern's kind: "Corpo", "Piè di pagina" or "Intestazione".
QString PaperPatternEditorCaption(const TSPaperPattern& APattern);
