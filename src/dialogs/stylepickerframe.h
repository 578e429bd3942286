// The style picker of the settings dialogs: the styles of one class (the user's registered
// styles and, for covers and papers, the datamart's), an optional "Automatico" entry, an
// unsaved custom style as "Personalizzato", and new, edit, rename and delete of style
// files. TSLookFrame adds the relative font size of a look.
#pragma once

#include <QComboBox>

#include <memory>

#include "gui/frame.h"

class QLabel;
class QPushButton;
class TfrmStyle;
class TSDatamart;
class TSPrintAreaPrefs;
class TSStyle;

// The picker's list of styles: as wide as a usual name, whatever names the user gave, so
// that it keeps its dialog's size; a longer name shows shortened with an ellipsis, whole in
// the open list's tip.
class TSStyleComboBox : public QComboBox {
  Q_OBJECT

 public:
  explicit TSStyleComboBox(QWidget* AParent = nullptr);
  // The current entry's text as the box shows it in its room.
  QString ShownText() const;

 protected:
  void paintEvent(QPaintEvent* AEvent) override;
};

class TSStyleFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSStyleFrame(QWidget* AParent = nullptr);
  ~TSStyleFrame() override;

  // Called by the embedding frame's link before the list is prepared: the class offered
  // (given by an object of it) and the custom style's content (class defaults for none).
  void Init(const TSStyle& AStyleClass, const TSStyle* AStyle);
  // Fills the list: the registered styles of the class (and the datamart's covers or
  // papers) sorted by caption, with "Automatico" first when a parent or automatic style
  // is offered.
  void PrepareStylesList(TSStyle* AAutomaticStyle, bool AAddParent, TSStyle* AParentStyle);
  // Selects the entry of a style, or one equal in content, else "Personalizzato"; the
  // custom entry is present only while it is selected.
  void SelectStyle(TSStyle* AStyle, bool AIsAutomatic);
  // The object of the selected entry; none without a selection or for a parent entry.
  TSStyle* GetStyle() const;
  // The registered style that stands for a file-based style, registered when needed.
  TSStyle* AcquireStyle(const TSStyle& AStyle);
  // The four button actions; each answers whether something changed.
  bool AddStyle();
  bool EditStyle();
  bool RenameStyle();
  bool DeleteStyle();
  // Copies the shown style into the working style and sets the buttons.
  virtual void UpdateStyle();
  void UpdatePixelsPerInch(int AOldPixelsPerInch, int ANewPixelsPerInch) override;
  // The editor of the working style's kind; none for a kind without one.
  virtual std::unique_ptr<TfrmStyle> CreateStyleForm() const;

  // A copy of the style shown (the selected one, or the parent style).
  TSStyle* WorkingStyle() const { return fStyle.get(); }
  TSStyle* CustomStyle() const { return FCustomStyle.get(); }
  TSStyle* AutomaticStyle() const { return FAutomaticStyle; }

  bool CanEdit = true;
  const TSDatamart* Datamart = nullptr;
  TSPrintAreaPrefs* PrintAreaPrefs = nullptr;

  QLabel* lblStyle;
  TSStyleComboBox* cmbStyles;
  QPushButton* pbNew;
  QPushButton* pbEdit;
  QPushButton* pbRename;
  QPushButton* pbDelete;

 private:
  int IndexOfObject(const TSStyle* AStyle) const;
  TSStyle* EntryObject(int AIndex) const;
  void AppendEntry(const QString& ACaption, TSStyle* AStyle);
  void RemoveEntry(int AIndex);
  std::unique_ptr<TSStyle> NewStyle() const;
  // An editor with the picker listening for its saves.
  std::unique_ptr<TfrmStyle> OpenEditor() const;
  // Selects what an editor closed with OK: the registered style of a saved one, else the
  // custom entry holding it.
  void SelectEditedStyle(const TSStyle& AEdited);
  // A button's action followed by the refresh and, for all but rename, the change event.
  void RunAction(bool (TSStyleFrame::*AAction)(), bool ANotify);

  std::unique_ptr<TSStyle> FStyleClass;
  std::unique_ptr<TSStyle> fStyle;
  std::unique_ptr<TSStyle> FCustomStyle;
  TSStyle* FAutomaticStyle = nullptr;
  TSStyle* FParentStyle = nullptr;
};

class TSLookFrame : public TSStyleFrame {
  Q_OBJECT

 public:
  explicit TSLookFrame(QWidget* AParent = nullptr);
  // Stores the adjustment (0..6, 3 normal; -1 automatic) and whether "Automatici" is
  // offered, and selects its entry.
  void SetFontSizeAdjustment(int AFontSizeAdjustment, bool AHasAutomatic);
  int FontSizeAdjustment() const { return FFontSizeAdjustment; }

  QLabel* lblFontSizeAdjustment;
  QComboBox* cmbFontSizeAdjustments;

 private:
  void cmbFontSizeAdjustmentsChange();
  qint8 FFontSizeAdjustment = 3;
  bool FHasAutomaticFontSizeAdjustment = false;
};
