// TSPresentation, the part of a datamart that holds its localizations and query templates.
#pragma once

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSLocalization;

class TSPresentation : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSPresentation, TSDatamartObject)

 public:
  explicit TSPresentation(TSObject* AOwner = nullptr);
  ~TSPresentation() override;

  // The localizations, each coded by its decimal locale id.
  TSRepositoryList Localizations{true, TSRepositoryObjectKind::rokLocalization};
  TSRepositoryList Templates{true, TSRepositoryObjectKind::rokTemplate};

  // The localization of a locale, or nullptr.
  TSLocalization* GetLocalization(quint32 ALocaleId);
  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPresentation; }
  // Frees the templates; the localizations are kept.
  void Clear() override;
};
