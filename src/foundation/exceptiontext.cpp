// The text a caught exception shows the user.
#include "foundation/exceptiontext.h"

#include "foundation/messages.h"

QString ExceptionText(const std::exception& AException) {
  if (dynamic_cast<const EAbort*>(&AException)) return GetEventMessage(9989);
  return QString::fromStdString(AException.what());
}
