// The chart report's format frame: how many charts a page holds, the item and pie paging
// of each chart, the uniform layout options, the printed font size and bitmap quality, and
// the sheet printout options that a chart report prints.
#pragma once

#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class TSChartPagingFrame;
class TSChartPiePaging;
class TSChartReportFormat;
class TSSheet;
class TSSheetPrintoutFormat;
class TSSheetPrintoutFormatFrame;
class TSSpinEdit;

class TSChartReportFormatFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSChartReportFormatFrame(QWidget* AParent = nullptr);
  void Link(TSChartReportFormat* AChartReportFormat, TSSheetPrintoutFormat* ASheetPrintoutFormat, TSSheet* ASheet);
  // False, with the sheet printout frame's message, when its input is refused.
  bool ValidateInput();
  void Apply(TSChartReportFormat& AChartReportFormat, TSSheetPrintoutFormat& ASheetPrintoutFormat) const;

  TSSpinEdit* txtGraphPagingSizeX;
  TSSpinEdit* txtGraphPagingSizeY;
  QGroupBox* gbChartPaging;
  TSChartPagingFrame* frameChartPaging;
  QGroupBox* gbChartPiePaging;
  TSChartPiePaging* frameChartPiePaging;
  QGroupBox* gbChartLayout;
  QCheckBox* cbUniformAxisScale;
  QCheckBox* cbUniformItemSize;
  QCheckBox* cbUniformChartRect;
  QGroupBox* gbOptions;
  QComboBox* cmbFontSizeAdjustments;
  QComboBox* cmbBitmapPrintQuality;
  TSSheetPrintoutFormatFrame* frameSheetPrintoutFormat;

 protected:
  void LinkControls() override;

 private:
  TSChartReportFormat* FChartReportFormat = nullptr;
};
