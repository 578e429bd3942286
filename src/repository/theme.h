// TSTheme, a kernel object that merges facts and measures of the library into one view, and
// TSTemplate, a theme narrowed to chosen dimensions and measures, with a stored query.
#pragma once

#include "repository/kernelobject.h"
#include "repository/repositorylist.h"

class TSTagFileRecords;

inline constexpr int TemplateDimensionsFileTag = 386;
inline constexpr int ThemeFactsFileTag = 456;
inline constexpr int KernelObjectMeasuresFileTag = 615;
inline constexpr int TemplateQueryFileTag = 944;
inline constexpr int TemplateThemeFileTag = 945;
inline constexpr int TemplateUseInHTTPServiceFileTag = 946;
inline constexpr int ThemeDataRangeKindFileTag = 948;
inline constexpr int KernelObjectLegacyHiddenFileTag = 5650100;

class TSTheme : public TSKernelObject {
  TS_TAGFILE_CLASS(TSTheme, TSKernelObject)

 public:
  // With the library as owner the theme joins (and belongs to) its Themes.
  explicit TSTheme(TSObject* AOwner = nullptr);
  ~TSTheme() override;

  TSDataRangeKind FDataRangeKind = TSDataRangeKind::drkMaximumRange;
  // Explicit lists of the library's facts and measures.
  TSRepositoryList Facts{false, TSRepositoryObjectKind::rokFact};
  TSRepositoryList Measures{false, TSRepositoryObjectKind::rokMeasure};

  TSDataRangeKind GetDataRangeKind() const override { return FDataRangeKind; }
  void SetDataRangeKind(TSDataRangeKind AKind) override { FDataRangeKind = AKind; }
  // The latest load of the facts' batch families; the current time when every family is live.
  TDateTime GetDataUpdateDateTime() const override;
  // Live only when every fact's family is (no fact counts as live).
  TSDataUpdateKind GetDataUpdateKind() const override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokTheme; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

class TSTemplate : public TSKernelObject {
  TS_TAGFILE_CLASS(TSTemplate, TSKernelObject)

 public:
  // With the presentation as owner the template joins (and belongs to) its Templates.
  explicit TSTemplate(TSObject* AOwner = nullptr);
  ~TSTemplate() override;

  // By default each list stands for every object of the library's list.
  TSRepositoryList Dimensions{false, TSRepositoryObjectKind::rokDimension, nullptr, nullptr,
                              {TSListState::lsAllAssigned, TSListState::lsCanAssignAll}};
  TSRepositoryList Measures{false, TSRepositoryObjectKind::rokMeasure, nullptr, nullptr,
                            {TSListState::lsAllAssigned, TSListState::lsCanAssignAll}};
  // Not owned: the theme the template narrows.
  TSTheme* Theme = nullptr;
  // Kept for the HTTP service; the query model does not read it.
  bool UseInHTTPService = false;
  // The stored query as read, while the query model cannot read it (written back unchanged).
  std::unique_ptr<TSTagFileRecords> QueryRecords;

  // The theme's range, which the theme keeps and frees.
  TSDataRange* AcquireDataRange() override;
  void ReleaseDataRange() override;
  TSDataRangeKind GetDataRangeKind() const override;
  void SetDataRangeKind(TSDataRangeKind AKind) override { Q_UNUSED(AKind); }
  TDateTime GetDataUpdateDateTime() const override;
  TSDataUpdateKind GetDataUpdateKind() const override;
  bool UpdateDataRange() override;

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokTemplate; }
  void Clear() override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;
};

// Makes the repository factory create facts and themes in a library and templates in a
// presentation (readers of older files and the presentation's reading use it).
void RegisterKernelObjectKinds();
