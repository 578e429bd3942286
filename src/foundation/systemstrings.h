// The built-in captions of the system's enumerations and the small word helpers that
// build them.
#pragma once

#include <QString>

#include "foundation/types.h"

// The built-in caption of a kind; every locale gets the Italian captions.
QString GetDefaultSystemString(int ALocaleId, TSSystemStringKind AKind);
void GetDefaultSystemStrings(TSSystemStringArray& AStrings, int ALocaleId);
inline const QString& SystemString(const TSSystemStringArray& AStrings, TSSystemStringKind AKind) {
  return AStrings[static_cast<std::size_t>(Ord(AKind))];
}

// The caption of a display kind from a language's strings, with its qualifier when asked.
QString GetDisplayKindCaption(const TSSystemStringArray& AStrings, TSDisplayKind AKind, bool AWithQualifier);
QString GetDisplayKindQualifier(const TSSystemStringArray& AStrings, TSDisplayKind AKind);
QString GetPeriodScaleCaption(int ALocaleId, TSPeriodScale AScale, bool AFiscal);
// The scale's caption for a count of its periods: singular for one, plural otherwise.
QString GetPeriodScaleCountCaption(TSPeriodScale AScale, int ACount);

// Two words joined by a blank: Italian keeps the order, other languages put ASecond first.
QString JoinWords(const QString& AFirst, const QString& ASecond, int ALocaleId);
// The first character upper-cased; with ALowerRest the rest lower-cased.
QString Capitalize(const QString& AText, bool ALowerRest);
