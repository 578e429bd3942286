// TSSplitter, a strip beside an attached control that resizes it by dragging, shows and
// hides together with it, can carry a caption, and has a small close button with a cross.
#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class TSSplitter : public QWidget {
  Q_OBJECT

 public:
  // AAlign: the side of the parent the splitter and its control stand on.
  explicit TSSplitter(Qt::Edge AAlign = Qt::LeftEdge, QWidget* AParent = nullptr);

  Qt::Edge Align() const { return FAlign; }
  bool AllowDrag() const { return FAllowDrag; }
  void SetAllowDrag(bool AAllowDrag);
  bool ShowButton() const { return FShowButton; }
  void SetShowButton(bool AShowButton);
  Qt::CursorShape ButtonCursor() const { return FButtonCursor; }
  void SetButtonCursor(Qt::CursorShape ACursor) { FButtonCursor = ACursor; }
  // Only top and bottom splitters carry a caption; others ignore it.
  QString Caption() const { return FCaption; }
  void SetCaption(const QString& ACaption);
  QWidget* Control() const { return FControl; }
  void SetControl(QWidget* AControl) { FControl = AControl; }
  int MinSize = 30;

  // Shows the control before the splitter and hides it after, then OnChangeVisible.
  void setVisible(bool AVisible) override;
  std::function<void()> OnChangeVisible;

  // Gives the attached control this width (left, right) or height (top, bottom).
  void SetControlSize(int ASize);
  QRect ButtonRect();
  bool IsOnButton(const QPoint& APoint);
  void CloseButtonClick() { setVisible(false); }
  bool IsHorizontal() const { return FAlign == Qt::TopEdge || FAlign == Qt::BottomEdge; }

  QSize sizeHint() const override;

 protected:
  void leaveEvent(QEvent* AEvent) override;
  void mouseMoveEvent(QMouseEvent* AEvent) override;
  void mousePressEvent(QMouseEvent* AEvent) override;
  void mouseReleaseEvent(QMouseEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  int ControlSize() const;
  void PaintButton(QPainter& APainter);

  Qt::Edge FAlign;
  bool FAllowDrag = true;
  bool FShowButton = true;
  Qt::CursorShape FButtonCursor = Qt::ArrowCursor;
  QString FCaption;
  QPointer<QWidget> FControl;
  QRect FLastKnownButtonRect;
  bool FIsOnButton = false;
  bool FIsMouseDown = false;
  bool FVisible = true;
  bool FDragging = false;
  QPoint FDragStart;
  int FDragStartSize = 0;
};
