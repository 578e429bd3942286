// TSChartRoom: the room a chart view is shown in. A chart is never laid out smaller than its
// least size, or its plot and labels would have no room: a room smaller than that shows the
// chart in part and its own bars scroll it. The room takes no focus, so that Tab goes from
// the chart to the controls beside it, and it shows and hides with its chart.
#pragma once

#include <QScrollArea>

class TSChartRoom : public QScrollArea {
 public:
  explicit TSChartRoom(QWidget* AParent = nullptr);

  // Shows AView, which the room then owns.
  void SetView(QWidget* AView);
  // The size of the chart in a room of ARoom: the room less the bars the chart then needs,
  // never below ALeast.
  QSize CanvasSize(QSize ARoom, QSize ALeast) const;

 protected:
  bool eventFilter(QObject* AObject, QEvent* AEvent) override;
};
