// Input and closes queued as the window system delivers them: through Qt's window-system
// queue, handed to the windows the next time an event loop runs, wherever that is (inside
// a wait of the program, say), and subject to modal windows as the user's input is.
#pragma once

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

namespace ulmaro::test {

// A click on AWidget, at its centre unless told, with the left button unless told.
inline void QueueWindowSystemClick(QWidget* AWidget, QPoint APosition = QPoint(-1, -1),
                                   Qt::MouseButton AButton = Qt::LeftButton) {
  if (APosition.x() < 0) APosition = AWidget->rect().center();
  QWidget* top = AWidget->window();
  QWindow* window = top->windowHandle();
  const QPointF local = AWidget->mapTo(top, APosition);
  const QPointF global = AWidget->mapToGlobal(APosition);
  QWindowSystemInterface::handleMouseEvent(window, local, global, AButton, AButton, QEvent::MouseButtonPress);
  QWindowSystemInterface::handleMouseEvent(window, local, global, Qt::NoButton, AButton,
                                           QEvent::MouseButtonRelease);
}

// The pointer moved onto APosition of AWidget with no button held.
inline void QueueWindowSystemMove(QWidget* AWidget, QPoint APosition) {
  QWidget* top = AWidget->window();
  QWindowSystemInterface::handleMouseEvent(top->windowHandle(), AWidget->mapTo(top, QPointF(APosition)),
                                           AWidget->mapToGlobal(QPointF(APosition)), Qt::NoButton, Qt::NoButton,
                                           QEvent::MouseMove);
}

// A turn of the wheel over APosition of AWidget: ASteps notches towards the user (down) when
// negative, away (up) when positive.
inline void QueueWindowSystemWheel(QWidget* AWidget, QPoint APosition, int ASteps) {
  QWidget* top = AWidget->window();
  QWindowSystemInterface::handleWheelEvent(top->windowHandle(), AWidget->mapTo(top, QPointF(APosition)),
                                           AWidget->mapToGlobal(QPointF(APosition)), QPoint(),
                                           QPoint(0, 120 * ASteps));
}

// A key pressed and released in AWidget's window, with the text it types (Tab types a tab).
inline void QueueWindowSystemKey(QWidget* AWidget, int AKey, Qt::KeyboardModifiers AModifiers = Qt::NoModifier) {
  QWindow* window = AWidget->window()->windowHandle();
  const QString text = AKey == Qt::Key_Tab ? QStringLiteral("\t") : QString();
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, AKey, AModifiers, text);
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, AKey, AModifiers, text);
}

// A letter or digit typed in AWidget's window.
inline void QueueWindowSystemText(QWidget* AWidget, QChar AChar) {
  QWindow* window = AWidget->window()->windowHandle();
  const int key = AChar.toUpper().unicode();
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyPress, key, Qt::NoModifier, QString(AChar));
  QWindowSystemInterface::handleKeyEvent(window, QEvent::KeyRelease, key, Qt::NoModifier, QString(AChar));
}

// The window manager's close of AWidget's window (its title bar's close button).
inline void QueueWindowSystemClose(QWidget* AWidget) {
  QWindowSystemInterface::handleCloseEvent(AWidget->window()->windowHandle());
}

}  // namespace ulmaro::test
