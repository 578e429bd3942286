// Styles: the cached image and the registered styles.
#include "foundation/style.h"

namespace {
// Holds one process-wide pointer to the registered styles, which a style asks by its class name,
// and makes a style's image when it is first wanted.
const TSRegisteredStyles* GRegisteredStyles = nullptr;
}

void SetRegisteredStyles(const TSRegisteredStyles* ARegisteredStyles) { GRegisteredStyles = ARegisteredStyles; }

const TSRegisteredStyles* RegisteredStyles() { return GRegisteredStyles; }

QList<TSStyle*> TSStyle::UserPrefsList() const {
  return GRegisteredStyles ? GRegisteredStyles->StylesOfClass(ClassName()) : QList<TSStyle*>();
}

TSClipboardFile& TSStyle::AcquireCacheClipboardFile() const {
  if (!FCacheClipboardFile) FCacheClipboardFile = CopyToClipboardFile();
  // An earlier reader may have left the kept image at its end.
  FCacheClipboardFile->BeginOfFile();
  return *FCacheClipboardFile;
}
