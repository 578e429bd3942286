// TSChromeTabs, the strip of document tabs under the menu bar and of the sheet tabs of a
// result page: an add button beside the last tab, the default interface font, hints only
// for tabs whose caption is cut, and for the sheet tabs the shape drawn bottom-up, close
// buttons on no tab, the active one or all, and tabs the user may move.
#pragma once

#include <QColor>
#include <QIcon>
#include <QTabBar>
#include <QVariant>

#include <functional>

class QToolButton;

// Which tabs show a close button.
enum class TSCloseButtonVisibility { bvNever, bvActive, bvAll };
// Whether the add button shows, right of the last tab.
enum class TSAddButtonVisibility { avNone, avRightFloating };
// Whether the user may drag tabs to another place in the strip.
enum class TSTabDragType { dtNone, dtWithinContainer };

class TSChromeTabs : public QTabBar {
  Q_OBJECT

 public:
  explicit TSChromeTabs(QWidget* AParent = nullptr);

  // The widest a tab grows; longer captions are cut with an ellipsis.
  int MaxTabWidth = 240;
  // The narrowest a tab gets.
  int MinTabWidth = 0;
  // Tabs as wide as their captions (up to MaxTabWidth); otherwise every tab takes MaxTabWidth.
  bool AdjustToContent = true;
  // Pixels added to the width a caption asks for.
  int ExtraTabWidth = 0;
  // The picture of an image index.
  std::function<QIcon(int AImageIndex)> Images;
  // The outline of the active tab, of the other tabs, and the line under the strip; an
  // invalid colour leaves the style's own drawing.
  QColor ActiveOutlineColor;
  QColor InactiveOutlineColor;
  QColor BaseLineColor;

  int AddChromeTab(const QString& ACaption, const QVariant& AData, int AImageIndex);
  void DeleteChromeTab(int AIndex);
  // Takes the default interface font and places the add button.
  void Init();
  // Puts the strip into a row of AParent with the add button beside it, outside the strip:
  // the button follows the last tab while the tabs fit, and stays whole at the row's end,
  // clear of the scroll arrows, when they do not. The row shows and hides with the strip.
  QWidget* MakeRow(QWidget* AParent);
  void setVisible(bool AVisible) override;
  QToolButton* AddButton() const { return FAddButton; }
  // The tab's hint: its caption when it is cut, else nothing.
  QString TabHint(int AIndex) const;
  bool IsTabTruncated(int AIndex) const;
  void SendMouseLeave();

  // Tabs drawn bottom-up, for a strip below its document.
  void SetBottomUp(bool AValue);
  bool BottomUp() const { return shape() == QTabBar::RoundedSouth; }
  TSCloseButtonVisibility CloseButtonVisibility() const { return FCloseButtonVisibility; }
  void SetCloseButtonVisibility(TSCloseButtonVisibility AValue);
  TSAddButtonVisibility AddButtonVisibility() const { return FAddButtonVisibility; }
  void SetAddButtonVisibility(TSAddButtonVisibility AValue);
  TSTabDragType DragType() const { return isMovable() ? TSTabDragType::dtWithinContainer : TSTabDragType::dtNone; }
  void SetDragType(TSTabDragType AValue) { setMovable(AValue == TSTabDragType::dtWithinContainer); }
  // Whether the tab shows its close button now.
  bool HasVisibleCloseButton(int AIndex) const;
  // Changes inside one update repaint once, at the outermost end.
  void BeginUpdate();
  void EndUpdate();

 Q_SIGNALS:
  void AddButtonClick();

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void tabLayoutChange() override;
  void tabInserted(int AIndex) override;
  void tabRemoved(int AIndex) override;
  QSize tabSizeHint(int AIndex) const override;

 private:
  QSize NaturalTabSize(int AIndex) const;
  void PlaceAddButton();
  void FitRow();
  void UpdateCloseButtons();

  QToolButton* FAddButton;
  QWidget* FRow = nullptr;
  TSCloseButtonVisibility FCloseButtonVisibility = TSCloseButtonVisibility::bvNever;
  TSAddButtonVisibility FAddButtonVisibility = TSAddButtonVisibility::avRightFloating;
  int FUpdateCount = 0;
};
