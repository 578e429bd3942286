// The pointer as the user moves it: on a private X server through xdotool, so that menus that
// grab the pointer see each press and release through the window system; on the headless
// platform through QTest's events.
#pragma once

#include <QCursor>
#include <QGuiApplication>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <QWidget>

namespace ulmaro::test {

class TSDisplayPointer {
 public:
  static bool OnX() { return QGuiApplication::platformName() == QStringLiteral("xcb"); }
  static bool MoveTo(QWidget* AWidget, QPoint APosition) {
    if (!OnX()) {
      QTest::mouseMove(AWidget, APosition);
      return true;
    }
    const QPoint at = AWidget->mapToGlobal(APosition);
    // A synchronous move waits for the pointer to move: it must not stand there already.
    if (QCursor::pos() == at) return true;
    // The X server counts in device pixels.
    const QPoint pixel = (QPointF(at) * AWidget->devicePixelRatioF()).toPoint();
    return XDoTool({QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(pixel.x()),
                    QString::number(pixel.y())});
  }
  static bool Click(QWidget* AWidget, QPoint APosition, Qt::MouseButton AButton) {
    if (!OnX()) {
      QTest::mouseClick(AWidget, AButton, {}, APosition);
      return true;
    }
    return MoveTo(AWidget, APosition) &&
           XDoTool({QStringLiteral("click"), AButton == Qt::RightButton ? QStringLiteral("3") : QStringLiteral("1")});
  }

 private:
  static bool XDoTool(const QStringList& AArguments) {
    QProcess tool;
    tool.start(QStringLiteral("xdotool"), AArguments);
    return tool.waitForFinished(10000) && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0;
  }
};

}  // namespace ulmaro::test
