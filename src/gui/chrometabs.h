// TSChromeTabs, the strip of document tabs under the menu bar and of the sheet tabs of a
// result page: an add button beside the last tab, the default interface font, and hints
// only for tabs whose caption is cut.
#pragma once

#include <QColor>
#include <QIcon>
#include <QTabBar>
#include <QVariant>

#include <functional>

class QToolButton;

class TSChromeTabs : public QTabBar {
  Q_OBJECT

 public:
  explicit TSChromeTabs(QWidget* AParent = nullptr);

  // The widest a tab grows; longer captions are cut with an ellipsis.
  int MaxTabWidth = 240;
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
  QToolButton* AddButton() const { return FAddButton; }
  // The tab's hint: its caption when it is cut, else nothing.
  QString TabHint(int AIndex) const;
  bool IsTabTruncated(int AIndex) const;
  void SendMouseLeave();

 Q_SIGNALS:
  void AddButtonClick();

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void tabLayoutChange() override;
  QSize tabSizeHint(int AIndex) const override;

 private:
  QSize NaturalTabSize(int AIndex) const;
  void PlaceAddButton();

  QToolButton* FAddButton;
};
