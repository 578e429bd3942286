// TSWarning, one finding of the check a query runs on its request before executing it: a
// numbered message with its kind and its text, kept so that all findings show together.
#pragma once

#include <QString>
#include <QStringList>

#include "foundation/object.h"
#include "foundation/types.h"

class TSWarning : public TSObject {
 public:
  // The text is the message's, formatted with AArgs as they stand (no escaping).
  TSWarning(quint16 AEventId, const QStringList& AArgs);

  quint16 EventId = 0;
  TSEventKind EventKind = TSEventKind::ekError;
  QString Text;
};
