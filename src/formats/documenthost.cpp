// The installed document host, and the default one that knows nothing.
#include "formats/documenthost.h"

namespace {
TSDocumentHost* InstalledHost = nullptr;
}

void SetDocumentHost(TSDocumentHost* AHost) { InstalledHost = AHost; }

TSDocumentHost& DocumentHost() {
  static TSDocumentHost defaultHost;
  return InstalledHost ? *InstalledHost : defaultHost;
}
