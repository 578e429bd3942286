// The document tab strip.
#include "gui/chrometabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolButton>
#include <QToolTip>

#include <algorithm>

TSChromeTabs::TSChromeTabs(QWidget* AParent) : QTabBar(AParent), FAddButton(new QToolButton(this)) {
  setExpanding(false);
  setElideMode(Qt::ElideRight);
  setDocumentMode(true);
  setUsesScrollButtons(true);
  FAddButton->setText(QStringLiteral("+"));
  FAddButton->setAutoRaise(true);
  FAddButton->setFocusPolicy(Qt::NoFocus);
  connect(FAddButton, &QToolButton::clicked, this, &TSChromeTabs::AddButtonClick);
  connect(this, &QTabBar::currentChanged, this, [this] { UpdateCloseButtons(); });
}

int TSChromeTabs::AddChromeTab(const QString& ACaption, const QVariant& AData, int AImageIndex) {
  const int index = addTab(ACaption);
  setTabData(index, AData);
  if (Images && AImageIndex >= 0) setTabIcon(index, Images(AImageIndex));
  UpdateCloseButtons();
  return index;
}

void TSChromeTabs::DeleteChromeTab(int AIndex) {
  if (AIndex < 0 || AIndex >= count()) return;
  removeTab(AIndex);
  PlaceAddButton();
}

void TSChromeTabs::Init() {
  setFont(QApplication::font());
  PlaceAddButton();
}

namespace {

// The side of a tab where the style puts its close button.
QTabBar::ButtonPosition ChromeTabsCloseSide(const QTabBar& ATabs) {
  return static_cast<QTabBar::ButtonPosition>(
      ATabs.style()->styleHint(QStyle::SH_TabBar_CloseButtonPosition, nullptr, &ATabs));
}

}  // namespace

namespace {

// The row of a strip and its add button; the strip's base line runs on under the button to
// the row's end.
class TSChromeTabsRow : public QWidget {
 public:
  TSChromeTabsRow(QWidget* AParent, const TSChromeTabs& ATabs) : QWidget(AParent), FTabs(ATabs) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!FTabs.BaseLineColor.isValid() || FTabs.isHidden()) return;
    QPainter painter(this);
    painter.setPen(FTabs.BaseLineColor);
    const QRect strip = FTabs.geometry();
    const int y = FTabs.BottomUp() ? strip.top() : strip.bottom();
    painter.drawLine(strip.right() + 1, y, width() - 1, y);
  }

 private:
  const TSChromeTabs& FTabs;
};

}  // namespace

QWidget* TSChromeTabs::MakeRow(QWidget* AParent) {
  // A new parent hides a widget: each keeps whether it was hidden.
  const bool shown = !isHidden(), addShown = !FAddButton->isHidden();
  FRow = new TSChromeTabsRow(AParent, *this);
  FRow->setVisible(shown);
  auto* layout = new QHBoxLayout(FRow);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  setParent(FRow);
  QTabBar::setVisible(shown);
  FAddButton->setParent(FRow);
  FAddButton->setVisible(addShown);
  // The strip asks for the width of its tabs and gives it up down to its arrows; the
  // stretch takes what is left over.
  layout->addWidget(this);
  layout->addWidget(FAddButton, 0, Qt::AlignVCenter);
  layout->addStretch(1);
  PlaceAddButton();
  return FRow;
}

void TSChromeTabs::setVisible(bool AVisible) {
  if (FRow && AVisible) FRow->setVisible(true);
  QTabBar::setVisible(AVisible);
  if (FRow && !AVisible) FRow->setVisible(false);
}

QSize TSChromeTabs::NaturalTabSize(int AIndex) const { return QTabBar::tabSizeHint(AIndex); }

QSize TSChromeTabs::tabSizeHint(int AIndex) const {
  QSize size = NaturalTabSize(AIndex);
  size.setWidth(AdjustToContent ? std::max(MinTabWidth, std::min(size.width() + ExtraTabWidth, MaxTabWidth))
                                : MaxTabWidth);
  return size;
}

void TSChromeTabs::SetBottomUp(bool AValue) {
  setShape(AValue ? QTabBar::RoundedSouth : QTabBar::RoundedNorth);
  PlaceAddButton();
}

void TSChromeTabs::SetCloseButtonVisibility(TSCloseButtonVisibility AValue) {
  FCloseButtonVisibility = AValue;
  setTabsClosable(AValue != TSCloseButtonVisibility::bvNever);
  UpdateCloseButtons();
}

void TSChromeTabs::SetAddButtonVisibility(TSAddButtonVisibility AValue) {
  FAddButtonVisibility = AValue;
  FAddButton->setVisible(AValue == TSAddButtonVisibility::avRightFloating);
  PlaceAddButton();
}

bool TSChromeTabs::HasVisibleCloseButton(int AIndex) const {
  if (!tabsClosable() || AIndex < 0 || AIndex >= count()) return false;
  const QWidget* button = tabButton(AIndex, ChromeTabsCloseSide(*this));
  return button && !button->isHidden();
}

void TSChromeTabs::UpdateCloseButtons() {
  // bvNever leaves a strip whose owner sets tabsClosable itself as Qt made it.
  if (!tabsClosable() || FCloseButtonVisibility == TSCloseButtonVisibility::bvNever) return;
  const QTabBar::ButtonPosition side = ChromeTabsCloseSide(*this);
  for (int i = 0; i < count(); ++i)
    if (QWidget* button = tabButton(i, side))
      button->setVisible(FCloseButtonVisibility == TSCloseButtonVisibility::bvAll || i == currentIndex());
}

void TSChromeTabs::BeginUpdate() {
  if (FUpdateCount++ == 0) setUpdatesEnabled(false);
}

void TSChromeTabs::EndUpdate() {
  if (FUpdateCount == 0 || --FUpdateCount > 0) return;
  UpdateCloseButtons();
  PlaceAddButton();
  setUpdatesEnabled(true);
}

bool TSChromeTabs::IsTabTruncated(int AIndex) const {
  if (AIndex < 0 || AIndex >= count()) return false;
  const QRect r = tabRect(AIndex);
  return NaturalTabSize(AIndex).width() > MaxTabWidth || r.right() > rect().right() ||
         r.width() < NaturalTabSize(AIndex).width();
}

QString TSChromeTabs::TabHint(int AIndex) const {
  if (!IsTabTruncated(AIndex)) return QString();
  return tabToolTip(AIndex).isEmpty() ? tabText(AIndex) : tabToolTip(AIndex);
}

bool TSChromeTabs::event(QEvent* AEvent) {
  if (AEvent->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(AEvent);
    const QString hint = TabHint(tabAt(help->pos()));
    if (hint.isEmpty())
      QToolTip::hideText();
    else
      QToolTip::showText(help->globalPos(), hint, this);
    return true;
  }
  return QTabBar::event(AEvent);
}

void TSChromeTabs::paintEvent(QPaintEvent* AEvent) {
  QTabBar::paintEvent(AEvent);
  QPainter painter(this);
  if (BaseLineColor.isValid()) {
    painter.setPen(BaseLineColor);
    const int y = BottomUp() ? 0 : height() - 1;
    painter.drawLine(0, y, width() - 1, y);
  }
  for (int i = 0; i < count(); ++i) {
    const QColor& color = i == currentIndex() ? ActiveOutlineColor : InactiveOutlineColor;
    if (!color.isValid() || !isTabVisible(i)) continue;
    // Open towards the document: the active tab joins the page it stands for.
    const QRect r = tabRect(i).adjusted(0, 0, -1, 0);
    painter.setPen(color);
    if (BottomUp())
      painter.drawPolyline(QPolygon({r.topLeft(), r.bottomLeft(), r.bottomRight(), r.topRight()}));
    else
      painter.drawPolyline(QPolygon({r.bottomLeft(), r.topLeft(), r.topRight(), r.bottomRight()}));
  }
}

void TSChromeTabs::SendMouseLeave() {
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(this, &leave);
}

void TSChromeTabs::resizeEvent(QResizeEvent* AEvent) {
  QTabBar::resizeEvent(AEvent);
  // No tab stays hot after the strip changed its size under the mouse.
  SendMouseLeave();
  PlaceAddButton();
}

void TSChromeTabs::tabLayoutChange() {
  QTabBar::tabLayoutChange();
  UpdateCloseButtons();
  PlaceAddButton();
}

void TSChromeTabs::tabInserted(int AIndex) {
  QTabBar::tabInserted(AIndex);
  FitRow();
}

void TSChromeTabs::tabRemoved(int AIndex) {
  QTabBar::tabRemoved(AIndex);
  FitRow();
}

void TSChromeTabs::FitRow() {
  // The strip takes the width of its new tabs at once, not only at the row's next layout:
  // until then its tabs would scroll though there is room.
  if (!FRow || !FRow->layout()) return;
  updateGeometry();
  FRow->layout()->activate();
}

void TSChromeTabs::PlaceAddButton() {
  const int side = std::max(16, height() - 8);
  if (FRow) {
    // The row's layout places it.
    FAddButton->setFixedSize(side, side);
    FRow->update();
    return;
  }
  int x = count() > 0 ? tabRect(count() - 1).right() + 4 : 4;
  x = std::min(x, width() - side);
  FAddButton->setGeometry(x, (height() - side) / 2, side, side);
}
