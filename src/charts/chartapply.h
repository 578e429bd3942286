// Applying the stored chart elements, styles and formats to the drawing objects of a
// chart. Every stored length is scaled by the chart's resolution (halves to even); font
// sizes are truncated; patterns are never scaled.
#pragma once

#include "charts/drawparts.h"
#include "formats/chartparts.h"

class TSGridBandTool;
class TSTeeChart;

void Apply(const TSChartBrush& AElement, TSDrawBrush& ABrush);
void Apply(const TSChartTexture& AElement, TSDrawBrush& ABrush, double AResolution);
// The texture as the panel's back image, tiled.
void ApplyBackImage(const TSChartTexture& AElement, TSDrawPanel& APanel, double AResolution);
void Apply(const TSChartGradient& AElement, TSDrawGradient& AGradient);
void Apply(const TSChartBackground& AElement, TSDrawBrush& ABrush, double AResolution);
void Apply(const TSChartBackground& AElement, TSDrawGradient& AGradient);
// A background on anything with a brush, a colour and a gradient (shapes, walls).
void ApplyBackground(const TSChartBackground& AElement, TSDrawBrush& ABrush, TColor& AColor,
                     TSDrawGradient& AGradient, double AResolution);
void Apply(const TSChartBackground& AElement, TSDrawShape& AShape, double AResolution);
void Apply(const TSWallPaper& AElement, TSDrawPanel& APanel, double AResolution);
void Apply(const TSChartPen& AElement, TSDrawPen& APen, double AResolution, bool DoVisible);
void Apply(const TSChartCallout& AElement, TSDrawCallout& ACallout, double AResolution);
void Apply(const TSChartPointer& AElement, TSDrawPointer& APointer, double AResolution, bool DoVisible);
void Apply(const TSChartShadow& AElement, TSDrawShadow& AShadow, double AResolution, bool DoVisible);
void Apply(const TSChartFont& AElement, TSDrawFont& AFont, double AResolution, qint8 AFontSizeAdjustment);
void Apply(const TSChartShape& AElement, TSDrawShape& AShape, double AResolution);
void Apply(const TSChartBand& AElement, TSDrawBrush& ABandBrush, TSDrawGradient& ABandGradient);
// Records the axis' orientation in the grid band (turning its gradients when it changed).
void Apply(TSChartGridBand& AElement, const TSDrawAxis& AAxis, TSGridBandTool& ATool);
void Apply(const TSChartTitle& AElement, TSDrawShape& AShape, double AResolution, qint8 AFontSizeAdjustment);

void Apply(TSAxisStyle& AStyle, TSDrawAxis& AAxis, TSGridBandTool* ATool, double AResolution,
           qint8 AFontSizeAdjustment);
void Apply(const TSAxisHeaderStyle& AStyle, TSDrawAxis& AAxis, double AResolution, qint8 AFontSizeAdjustment);
void Apply(const TSChartPanelStyle& AStyle, TSDrawPanel& APanel, double AResolution);
void Apply(const TSChartTitleStyle& AStyle, TSDrawTitle& ATitle, double AResolution, qint8 AFontSizeAdjustment);
void Apply(const TSChartTitleFormat& AFormat, TSDrawTitle& ATitle);
void Apply(const TSLegendFormat& AFormat, TSDrawLegend& ALegend);
void Apply(const TSLegendStyle& AStyle, TSDrawShape& AShape, double AResolution);
void Apply(const TSWallStyle& AStyle, TSDrawWall& AWall, double AResolution);
void Apply(const TSSeriesMarkStyle& AStyle, TSDrawMarks& AMarks, double AResolution, qint8 AFontSizeAdjustment);
