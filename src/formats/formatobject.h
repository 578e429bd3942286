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
