// Where the sheet's objects stand: the sections renumbered in the order the sheet format
// asks (their own order, or grouped by kind and season and time), then every band, section
// and slice laid out again.
#include "formats/sheetoptions.h"
#include "query/band.h"
#include "query/section.h"
#include "query/sector.h"
#include "query/sheet.h"
#include "query/slice.h"

namespace {

// Compares key by key; the first difference decides. {1, 5} against {1, 3} gives 1. Both lists
// must have the same length, since only the end of A stops the loop.
int CompareSectionPositionKeys(std::initializer_list<double> A, std::initializer_list<double> B) {
  for (auto a = A.begin(), b = B.begin(); a != A.end(); ++a, ++b)
    if (*a != *b) return *a < *b ? -1 : 1;
  return 0;
}

// The automatic order of section options: unopened ones last, the item section first; a
// calculated field's section (negative season) keeps its place against the others.
int CompareAutoSectionOptions(const TSSectionOption& A, const TSSectionOption& B, bool AByKind, bool AFromLast) {
  const bool openedA = A.States.Contains(TSObjectState::osOpened);
  const bool openedB = B.States.Contains(TSObjectState::osOpened);
  if (openedA != openedB) return openedA ? -1 : 1;
  const bool itemA = A.SectionKind == TSSectionKind::sckItem;
  const bool itemB = B.SectionKind == TSSectionKind::sckItem;
  if (itemA != itemB) return itemA ? -1 : 1;
  // LeftPosition still holds the place from the previous numbering here, because the caller writes
  // new positions only after the sort.
  if (A.SeasonId < 0 || B.SeasonId < 0) return CompareSectionPositionKeys({double(A.LeftPosition)}, {double(B.LeftPosition)});
  const double kindA = Ord(A.SectionKind), kindB = Ord(B.SectionKind);
  const double intervalA = Ord(A.IntervalKind), intervalB = Ord(B.IntervalKind);
  // Descending keys compare negated.
  const double beginA = -A.SortTimeRange.BeginDateTime, beginB = -B.SortTimeRange.BeginDateTime;
  const double endA = A.SortTimeRange.EndDateTime, endB = B.SortTimeRange.EndDateTime;
  // From last, the lower season id and the later beginning come first; otherwise the higher season
  // id and the earlier end do. Season ids 0 and 2 give keys 0 and 2, so 0 leads, or 0 and -2, so 2
  // leads.
  if (AByKind && AFromLast)
    return CompareSectionPositionKeys({kindA, double(A.SeasonId), beginA, intervalA},
                                      {kindB, double(B.SeasonId), beginB, intervalB});
  if (AByKind)
    return CompareSectionPositionKeys({kindA, -double(A.SeasonId), endA, intervalA},
                                      {kindB, -double(B.SeasonId), endB, intervalB});
  // Without grouping by kind the same keys apply, but the kind moves to the end and only separates
  // sections of equal season, time and interval.
  if (AFromLast)
    return CompareSectionPositionKeys({double(A.SeasonId), beginA, intervalA, kindA},
                                      {double(B.SeasonId), beginB, intervalB, kindB});
  return CompareSectionPositionKeys({-double(A.SeasonId), endA, intervalA, kindA},
                                    {-double(B.SeasonId), endB, intervalB, kindB});
}

}  // namespace

void TSSheet::UpdateSheetObjectsPositions() {
  const TSSheetFormatOptions options = AcquireSheetFormat(true).Options;
  const bool automatic = options.Contains(TSSheetFormatOption::sfoAutoSectionPosition);
  const bool byKind = options.Contains(TSSheetFormatOption::sfoGroupSectionsBySectionKind);
  const bool fromLast = options.Contains(TSSheetFormatOption::sfoShowSeasonsFromLast);
  TSList& sectionOptions = SheetCustomization->SectionOptions;
  sectionOptions.Sort([&](TSObject* A, TSObject* B) {
    const auto& a = *static_cast<TSSectionOption*>(A);
    const auto& b = *static_cast<TSSectionOption*>(B);
    // In manual mode the stored positions alone decide, and the sort merely closes gaps for the
    // renumbering.
    if (!automatic) return CompareSectionPositionKeys({double(a.LeftPosition)}, {double(b.LeftPosition)});
    return CompareAutoSectionOptions(a, b, byKind, fromLast);
  });
  // Positions become dense: 0, 3, 7 turn into 0, 1, 2. The bands read these numbers next, so this
  // must come before UpdateSectionsPositions.
  for (int i = 0; i < sectionOptions.Count(); ++i) static_cast<TSSectionOption*>(sectionOptions[i])->LeftPosition = i;
  for (const auto& band : Bands) {
    band->UpdateSectionsPositions();
    for (const auto& section : band->Sections) section->UpdateSlicesPositions();
    if (band->Sector) band->Sector->UpdateColumnsSheetBounds();
  }
  // A second pass over the bands, so that column bounds are computed only when the sections and
  // slices of every band have their final places.
  for (const auto& band : Bands)
    for (const auto& section : band->Sections)
      for (const auto& slice : section->Slices) {
        slice->UpdateColumnsSheetBounds();
        slice->InvalidateGridWidth();
      }
  UpdateIndipendentHeaders();
}
