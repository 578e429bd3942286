// TSFormatObject: the base of the persistent parts of formats, looks and styles that are
// known by their owner's field, never by a code or a description of their own.
#pragma once

#include "foundation/tagfileobject.h"

class TSFormatObject : public TSTagFileObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSFormatObject, TSTagFileObject)

 public:
  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
};

// An enumeration field that keeps the old value for a name this build does not know.
template <TSEnumeration E>
void NextEnumInto(TSTagFile& ATagFile, E& AValue) {
  if (const auto value = ATagFile.NextEnum<E>()) AValue = *value;
}
