// The named papers and covers of a datamart's presentation (TSPaper, TSCover), each with
// a style of its own that answers the paper's or cover's code and description.
#pragma once

#include "formats/paperstyle.h"
#include "repository/localizedobject.h"

class TSPaper : public TSLocalizedObject {
  TS_TAGFILE_CLASS(TSPaper, TSLocalizedObject)

 public:
  explicit TSPaper(TSObject* AOwner = nullptr);

  TSPaperStyle PaperStyle;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPaper; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

class TSCover : public TSLocalizedObject {
  TS_TAGFILE_CLASS(TSCover, TSLocalizedObject)

 public:
  explicit TSCover(TSObject* AOwner = nullptr);

  TSCoverStyle CoverStyle;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokCover; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// The paper or cover of that code in the presentation of AObject's datamart; nullptr for
// an empty code, a code that is not there, or no presentation.
TSPaper* FindPresentationPaper(const TSPlayGroundObject& AObject, const QString& ACode);
TSCover* FindPresentationCover(const TSPlayGroundObject& AObject, const QString& ACode);
