// TSChartView: the widget that shows a chart. It knows nothing of the chart itself: its
// owner paints the chart and answers the mouse and the keyboard through the callbacks, so
// that the same chart also draws on images, pictures and PDF files without a widget.
#pragma once

#include <QWidget>

#include <functional>

class TSChartView : public QWidget {
 public:
  explicit TSChartView(QWidget* AParent = nullptr);

  std::function<void(QPainter& APainter, const QRect& ARect)> OnPaint;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseDown;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnMouseUp;
  std::function<void(Qt::KeyboardModifiers, int X, int Y)> OnMouseMove;
  std::function<void(Qt::MouseButton, Qt::KeyboardModifiers, int X, int Y)> OnDoubleClick;
  std::function<void()> OnMouseLeave;
  // Keys, the wheel's Up and Down and Tab among them; true when the key was used.
  std::function<bool(int AKey, Qt::KeyboardModifiers)> OnKeyDown;
  std::function<void()> OnResize;
  // The keyboard focus came in or went out.
  std::function<void()> OnEnter;
  std::function<void()> OnExit;
  // Drags of other controls over the chart: whether a drop would be taken, and the drop.
  std::function<bool(int X, int Y)> OnDragOver;
  std::function<void(int X, int Y)> OnDragDrop;

 protected:
  bool event(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void wheelEvent(QWheelEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;
  void focusInEvent(QFocusEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void dragEnterEvent(QDragEnterEvent* AEvent) override;
  void dragMoveEvent(QDragMoveEvent* AEvent) override;
  void dropEvent(QDropEvent* AEvent) override;
};
