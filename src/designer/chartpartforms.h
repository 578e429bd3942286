// The chart dialogs that edit one part of the chart (an axis, a legend or one of its items,
// a series, a title, a wall): each dialog class also derives from the form of its part, so
// that the frame's launchers can hand it the part the user picked.
#pragma once

class TSResponseSheetFrame;

template <class TPart>
class TSChartPartForm {
 public:
  virtual ~TSChartPartForm() = default;
  // Opens the dialog modally on the frame and the part: the modal result.
  virtual int Open(TSResponseSheetFrame* AResponseSheetFrame, TPart APart) = 0;
};
