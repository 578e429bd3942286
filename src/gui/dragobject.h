// The drag objects of internal drag and drop: the shared base, which tells its source
// control how the drag ended, and the grid's own, which carries the dragged cell.
#pragma once

#include <QObject>

class QWidget;
class TSGrid;
class TSGridCell;

// What a control that starts drags answers at the end of one.
class TSDragSource {
 public:
  virtual ~TSDragSource() = default;
  virtual void DragCanceled() {}
  // ATarget is nil when the drop was refused.
  virtual void DoEndDrag(QObject* ATarget, int AX, int AY) = 0;
};

class TSDragObjectEx {
 public:
  explicit TSDragObjectEx(QWidget* AControl) : FControl(AControl) {}
  virtual ~TSDragObjectEx() = default;
  TSDragObjectEx(const TSDragObjectEx&) = delete;
  TSDragObjectEx& operator=(const TSDragObjectEx&) = delete;

  QWidget* Control() const { return FControl; }
  // The end of the drag: a refused drop cancels at the source and reaches it with no target.
  virtual void EndDrag(QObject* ATarget, int AX, int AY, bool AAccepted);
  // The screen cursor for the target under the pointer.
  virtual int GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY);

  // The drag object of the drag now running, nil when none: Qt's drag events carry no
  // object, so the targets of our own drags look it up here.
  static TSDragObjectEx* Current();
  static void SetCurrent(TSDragObjectEx* AObject);

 private:
  QWidget* FControl;
};

class TSGridDragObject : public TSDragObjectEx {
 public:
  TSGridDragObject(TSGrid* AGrid, TSGridCell* ASourceGridCell);
  ~TSGridDragObject() override;
  int GetDragCursor(bool AAccepted, QObject* ATarget, int AX, int AY) override;
  TSGrid* Grid() const;

  TSGridCell* SourceGridCell;
};
