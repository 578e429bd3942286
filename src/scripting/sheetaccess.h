// What the time functions of scripts read of sections and response sheets, which the sheet
// model's script bindings provide when they register; without them a section gives no time
// frame of its own and TimeRange finds no section.
#pragma once

#include <QString>

#include "foundation/types.h"

class TSCaptionObject;
class TSResponseSheet;

struct TSScriptSheetAccess {
  // The time frame of a section (TSSection.GetTimeFrame); false when the object is none.
  bool (*SectionTimeFrame)(const TSCaptionObject& ASection, const QString& AFormat, const QString& ASeparator,
                           QString& ATimeFrame) = nullptr;
  // The time range of the section of the sheet's data band with these keys; false for none.
  bool (*FindSectionTimeRange)(const TSResponseSheet& ASheet, TSSectionKind AKind, int ASeasonId,
                               TSIntervalKind AIntervalKind, int AIntervalId, TSTimeRange& ARange) = nullptr;
  // Whether the sheet shows the interval kind.
  bool (*HasIntervalKind)(const TSResponseSheet& ASheet, TSIntervalKind AIntervalKind) = nullptr;
};

TSScriptSheetAccess& ScriptSheetAccess();
