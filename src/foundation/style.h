// TSStyle: a pattern object that documents share; it keeps an image of itself so that
// equal styles are written once per file and registered styles are referred to by code.
#pragma once

#include <QList>

#include "foundation/patternobject.h"

class TSStyle;

// What the user preferences register of each kind of style; they install it when they
// start, and tests script it.
class TSRegisteredStyles {
 public:
  virtual ~TSRegisteredStyles() = default;
  // The registered styles of the class named, in order.
  virtual QList<TSStyle*> StylesOfClass(const QString& AClassName) const = 0;
};
// Installs the registered styles (not owned); nullptr for none.
void SetRegisteredStyles(const TSRegisteredStyles* ARegisteredStyles);
// The installed registered styles; nullptr for none.
const TSRegisteredStyles* RegisteredStyles();

class TSStyle : public TSPatternObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSStyle, TSPatternObject)

 public:
  bool CanHaveTagFileCache() const override { return true; }
  // The registered styles of the same kind (those of the user preferences).
  virtual QList<TSStyle*> UserPrefsList() const;
  // The style's image, written on the first call and kept (a registered style is not
  // changed after it has been compared); each call positions it at its first record.
  TSClipboardFile& AcquireCacheClipboardFile() const;
  // Drops the kept image: for a registered style that is changed in place after all (the
  // style picker registering what an editor saved), so that readers get the new content.
  void ForgetCacheClipboardFile() const { FCacheClipboardFile.reset(); }

 private:
  mutable std::unique_ptr<TSClipboardFile> FCacheClipboardFile;
};
