// Input and closes queued as the window system delivers them: through Qt's window-system
// queue, handed to the windows the next time an event loop runs, wherever that is (inside
// a wait of the program, say), and subject to modal windows as the user's input is.
#pragma once

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace ulmaro::test {

// A left click on AWidget, at its centre unless told.
inline void QueueWindowSystemClick(QWidget* AWidget, QPoint APosition = QPoint(-1, -1)) {
  if (APosition.x() < 0) APosition = AWidget->rect().center();
  QWidget* top = AWidget->window();
  QWindow* window = top->windowHandle();
  const QPointF local = AWidget->mapTo(top, APosition);
  const QPointF global = AWidget->mapToGlobal(APosition);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::LeftButton, Qt::LeftButton,
                                           QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, Qt::LeftButton,
                                           QEvent::MouseButtonRelease);
}

// A key pressed and released in AWidget's window.
inline void QueueWindowSystemKey(QWidget* AWidget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
  QWindow* window = AWidget->window()->windowHandle();
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, AKey, AModifiers);
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, AKey, AModifiers);
}

// The window manager's close of AWidget's window (its title bar's close button).
inline void QueueWindowSystemClose(QWidget* AWidget) {
  QWindowSystemInterface::handleCloseEvent(AWidget->window()->windowHandle());
}

}  // namespace ulmaro::test
