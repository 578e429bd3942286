// Fuzz target of package documents: the bytes are taken as the plain image of a document,
// packed into a temporary file (so that damage reaches the reader rather than the
// unpacking) and loaded as a package, saved again when they loaded, then opened, which
// replays the stored rows into the stacks of the engines.
#include "fuzz/querydocumenttargets.h"

#include <QTemporaryDir>

#include "foundation/messages.h"
#include "foundation/tagfile.h"
#include "query/queryfile.h"

int FuzzPackageFile(const uint8_t* AData, size_t ASize) {
  static QTemporaryDir folder;
  const QString path = folder.filePath(QStringLiteral("fuzz.spkg"));
  TSTagFile701 image;
  image.DataStream().SetBytes(QByteArray(reinterpret_cast<const char*>(AData), qsizetype(ASize)));
  if (!image.SaveToFile(path, true)) return 0;
  {
    TSPackageFile package;
    if (package.LoadFromFile(path)) {
      package.UnlockFile();
      package.SaveToFile(folder.filePath(QStringLiteral("again.spkg")));
      if (package.Open()) package.Close();
    }
  }
  DrainDeferredMessages();
  return 0;
}
