// TSPresentation, the part of a datamart that is not its model but how it is shown: the
// localizations, covers, papers and query templates, two display switches, and the five
// layout trees that arrange dimensions, measures, periods, themes and templates in folders.
#pragma once

#include <memory>

#include "repository/repositorylist.h"
#include "repository/repositoryobject.h"

class TSCover;
class TSLayoutRoot;
class TSLocalization;
class TSPaper;

inline constexpr int PresentationAddMeasurementDescriptionFileTag = 683;
inline constexpr int PresentationDimensionsLayoutFileTag = 684;
inline constexpr int PresentationMeasuresLayoutFileTag = 686;
inline constexpr int PresentationPeriodsLayoutFileTag = 687;
inline constexpr int PresentationShowCodeSliceFileTag = 688;
inline constexpr int PresentationTemplatesLayoutFileTag = 689;
inline constexpr int PresentationThemesLayoutFileTag = 690;
inline constexpr int PresentationLegacyLocalizationFileTag = 4200250;

class TSPresentation : public TSDatamartObject {
  TS_TAGFILE_CLASS(TSPresentation, TSDatamartObject)

 public:
  explicit TSPresentation(TSObject* AOwner = nullptr);
  ~TSPresentation() override;

  // Show the measurement's description next to values.
  bool AddMeasurementDescription = false;
  // Owned: made by the class that the printing preferences register for the kind.
  TSRepositoryList Covers{true, TSRepositoryObjectKind::rokCover};
  std::unique_ptr<TSLayoutRoot> DimensionsLayoutRoot;
  // The localizations, each coded by its decimal locale id.
  TSRepositoryList Localizations{true, TSRepositoryObjectKind::rokLocalization};
  std::unique_ptr<TSLayoutRoot> MeasuresLayoutRoot;
  std::unique_ptr<TSLayoutRoot> PeriodsLayoutRoot;
  TSRepositoryList Papers{true, TSRepositoryObjectKind::rokPaper};
  bool ShowCodeSlice = false;
  TSRepositoryList Templates{true, TSRepositoryObjectKind::rokTemplate};
  std::unique_ptr<TSLayoutRoot> TemplatesLayoutRoot;
  std::unique_ptr<TSLayoutRoot> ThemesLayoutRoot;

  TSCover* GetDefaultCover() const { return FDefaultCover; }
  void SetDefaultCover(TSCover* ACover) { FDefaultCover = ACover; }
  TSPaper* GetDefaultPaper() const { return FDefaultPaper; }
  void SetDefaultPaper(TSPaper* APaper) { FDefaultPaper = APaper; }

  // The localization of a locale, or nullptr.
  TSLocalization* GetLocalization(quint32 ALocaleId);
  // Each layout tree gets a leaf for every object of its list that it does not show yet;
  // the dimensions then order their attributes as their nodes do.
  void CheckLayoutTrees();

  TSRepositoryObjectKind RepositoryObjectKind() const override { return TSRepositoryObjectKind::rokPresentation; }
  // Frees covers, papers and templates and empties the layout trees; the localizations
  // are kept.
  void Clear() override;
  bool ReadFromTagFile(TSTagFile& ATagFile) override;
  bool ReadPropertyFromFile(TSTagFile& ATagFile, int AFileTag) override;
  // Covers, papers and templates; every layout tree with the properties, so that a
  // dictionary written back loses nothing.
  void WriteChildrenToFile(TSTagFile& ATagFile) const override;
  void WritePropertiesToFile(TSTagFile& ATagFile) const override;

 private:
  // The list each layout tree arranges.
  const TSList* LayoutList(const TSLayoutRoot* ARoot) const;

  TSCover* FDefaultCover = nullptr;
  TSPaper* FDefaultPaper = nullptr;
};
