// The captions of the chart vocabulary's enumerations, one table each indexed by the
// value's ordinal, which every chart dialog reads.
#pragma once

#include <QString>

#include <array>

#include "formats/formattypes.h"

const std::array<QString, EnumCount<TSChartKind>()>& ChartKindCaptions();
const std::array<QString, EnumCount<TSChartSeriesStyle>()>& ChartSeriesStyleCaptions();
const std::array<QString, EnumCount<TSBarSeriesStyle>()>& BarSeriesStyleCaptions();
const std::array<QString, EnumCount<TSLegendItemDataKind>()>& LegendItemDataKindCaptions();
const std::array<QString, EnumCount<TSLegendAlignment>()>& LegendAlignmentCaptions();
const std::array<QString, EnumCount<TSSeriesMarkKind>()>& SeriesMarkKindCaptions();
