// The paper and cover style editors: the header and footer patterns of a report's pages,
// and for a cover its body too, each shown as it prints and edited in the pattern editor.
#pragma once

#include "dialogs/styleform.h"

class TSPaperPatternFrame;
class TSPaperPatternHelperFrame;
class TSPaperStyle;
class TSPrintAreaPrefs;

class TfrmPaperStyle : public TfrmStyle {
  Q_OBJECT

 public:
  explicit TfrmPaperStyle(QWidget* AParent = nullptr);
  ~TfrmPaperStyle() override;

  std::unique_ptr<TSStyle> StyleClass() const override;
  TSPaperStyle* PaperStyle() const;
  void UpdateStyleControls() override;

  // Set by the style picker before opening: the print area the patterns are shown in.
  TSPrintAreaPrefs* PrintAreaPrefs = nullptr;

  TSPaperPatternFrame* frameHeaderPattern = nullptr;
  TSPaperPatternFrame* frameFooterPattern = nullptr;
  TSPaperPatternHelperFrame* framePaperPatternHelper = nullptr;

 protected:
  // A pattern frame placed below the previous ones, before the footer; each change of its
  // pattern (already made in the working copy) is recorded for undo.
  TSPaperPatternFrame* AddPatternFrame(const char* AName, const QString& ACaption);
};

class TfrmCoverStyle : public TfrmPaperStyle {
  Q_OBJECT

 public:
  explicit TfrmCoverStyle(QWidget* AParent = nullptr);

  std::unique_ptr<TSStyle> StyleClass() const override;
  void UpdateStyleControls() override;

  TSPaperPatternFrame* frameBodyPattern = nullptr;
};
