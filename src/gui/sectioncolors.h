// The colour of each kind of sheet section: one table for the request frame, the control
// panel and the expression editor, so that a scenery looks the same everywhere.
#pragma once

#include <QColor>

#include "foundation/types.h"

QColor SectionKindColor(TSSectionKind AKind);
// The colour of a scenery whose selection has no data.
inline QColor NoDataSceneryColor() { return QColor(128, 128, 128); }
