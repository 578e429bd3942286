// TSFamily, a group of measure tables that are loaded together.
#pragma once

#include "repository/repositoryobject.h"

class TSFamily : public TSDatamartNameObject {
  TS_TAGFILE_CLASS(TSFamily, TSDatamartNameObject)

 public:
  // With the library as owner the family joins (and belongs to) its Families.
  explicit TSFamily(TSObject* AOwner = nullptr);

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokFamily; }
};
