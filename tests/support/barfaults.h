// What is wrong with a toolbar as its window shows it: the bar hidden or reaching past its
// window, the extension arrow showing, a command hidden, outside the bar or without a
// picture. Empty when every command shows whole as a picture.
#pragma once

#include <QAction>
#include <QString>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>

namespace ulmaro::test {

inline QStringList WindowBarFaults(QToolBar& ABar) {
  QStringList faults;
  QWidget* window = ABar.window();
  if (!ABar.isVisible()) return {QStringLiteral("the bar is hidden")};
  const QRect barInWindow(ABar.mapTo(window, QPoint()), ABar.size());
  if (!window->rect().contains(barInWindow)) faults << QStringLiteral("the bar reaches past its window");
  if (auto* extension = ABar.findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
      extension && extension->isVisible())
    faults << QStringLiteral("the extension arrow shows");
  for (QAction* action : ABar.actions()) {
    if (action->isSeparator() || !action->isVisible()) continue;
    const QString name = action->text().remove(u'&');
    QWidget* button = ABar.widgetForAction(action);
    if (!button || !button->isVisible())
      faults << name + QStringLiteral(" is hidden");
    else if (!ABar.rect().contains(button->geometry()))
      faults << name + QStringLiteral(" lies outside the bar");
    // A control on the bar (a font box) is no command to draw.
    if (!qobject_cast<QToolButton*>(button)) continue;
    if (action->icon().isNull()) faults << name + QStringLiteral(" has no picture");
  }
  return faults;
}

}  // namespace ulmaro::test
