// The report settings frames that choose a style: the paper (header and footer) and the
// cover (header, footer and body) of a report, each previewed as its patterns print, and
// the printout look of a sheet report (its style, "Automatico" standing for the style
// derived from the sheet's look, and the printed font size). None applies on its own.
#pragma once

#include "dialogs/stylepickerframe.h"

class TSCoverPrefs;
class TSPaperPatternFrame;
class TSPaperPatternHelperFrame;
class TSPaperPrefs;
class TSPaperStyle;
class TSSheetPrintoutLook;
class TSSheetPrintoutStyleFrame;

class TSPaperPrefsFrame : public TSStyleFrame {
  Q_OBJECT

 public:
  explicit TSPaperPrefsFrame(QWidget* AParent = nullptr);

  // The previews' helper is the report dialog's; APrintAreaPrefs gives the previews' page.
  void Link(TSPaperPrefs* APaperPrefs, TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper);
  void Apply(TSPaperPrefs& APaperPrefs) const;
  void UpdateStyle() override;

  TSPaperPatternFrame* frameHeaderPattern = nullptr;
  TSPaperPatternFrame* frameFooterPattern = nullptr;

 protected:
  void LinkControls() override;
  // A preview below the others, its edit button hidden.
  TSPaperPatternFrame* AddPatternFrame(const char* AName, const QString& ACaption);
  // Takes what both kinds share; AStyle is the preferences' current style.
  void LinkStyle(const TSPaperStyle& AStyleClass, TSPaperStyle* AStyle, const TSDatamart* ADatamart,
                 TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper);
  // The selected style, or the working copy for an unsaved one.
  const TSPaperStyle* SelectedPaperStyle() const;

  TSPaperPatternHelperFrame* fPaperPatternHelper = nullptr;

 private:
  TSPaperStyle* FLinkedStyle = nullptr;
  TSPaperPrefs* fPaperPrefs = nullptr;
};

class TSCoverPrefsFrame : public TSPaperPrefsFrame {
  Q_OBJECT

 public:
  explicit TSCoverPrefsFrame(QWidget* AParent = nullptr);

  void Link(TSCoverPrefs* ACoverPrefs, TSPrintAreaPrefs* APrintAreaPrefs, TSPaperPatternHelperFrame* APaperPatternHelper);
  void Apply(TSCoverPrefs& ACoverPrefs) const;
  void UpdateStyle() override;

  TSPaperPatternFrame* frameBodyPattern = nullptr;

 private:
  TSCoverPrefs* fCoverPrefs = nullptr;
};

class TSSheetPrintoutLookFrame : public TSLookFrame {
  Q_OBJECT

 public:
  explicit TSSheetPrintoutLookFrame(QWidget* AParent = nullptr);

  void Link(TSSheetPrintoutLook* ASheetPrintoutLook);
  void Apply(TSSheetPrintoutLook& ASheetPrintoutLook) const;
  void UpdateStyle() override;
  // Whether "Automatico" is selected.
  bool IsAutomaticSelected() const;

  TSSheetPrintoutStyleFrame* frameSheetPrintoutStyle = nullptr;

 protected:
  void LinkControls() override;

 private:
  TSSheetPrintoutLook* fSheetPrintoutLook = nullptr;
};
