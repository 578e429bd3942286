// An axis's title as the chart draws it.
#pragma once

#include <QString>

class TSDrawAxis;

// The title shortened with an ellipsis to the axis's length, line by line, as the sheet's
// titles are: centred and whole, a long one would run off the chart.
QString AxisTitleText(const TSDrawAxis& AAxis);
