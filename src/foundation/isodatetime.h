// Date-times written as ISO text ("YYYY-MM-DD", "HH:MM:SS[.fff]" or both), as database
// clients and the remote access service may deliver them.
#pragma once

#include <QtGlobal>

#include "foundation/datetime.h"

// An ISO date, date-time ("T" or blank between) or time text as a date-time; the
// null date when the text is none of them.
TDateTime IsoTextToDateTime(const char* AText, qsizetype ALength);
