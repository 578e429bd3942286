// Warnings of the request check.
#include "repository/warning.h"

#include "foundation/messages.h"

TSWarning::TSWarning(quint16 AEventId, const QStringList& AArgs)
    : EventId(AEventId), EventKind(GetEventKind(AEventId)), Text(GetEventMessage(AEventId, AArgs, false)) {}
