// Paper and cover preferences: linking, the effective style, records.
#include "formats/paperprefs.h"

#include "formats/paper.h"

TS_REGISTER_TAGFILE_CLASS(TSPaperPrefs);
TS_REGISTER_TAGFILE_CLASS(TSCoverPrefs);

namespace {

// These overloads give the template one name for members that are called differently in papers and
// covers.
TSPaperStyle& StyleOf(TSPaper& APaper) { return APaper.PaperStyle; }
TSCoverStyle& StyleOf(TSCover& ACover) { return ACover.CoverStyle; }

// The unnamed pointer is never read: its type alone picks the overload, as a return type cannot.
TSPaper* FindChoice(const TSPlayGroundObject& AObject, const QString& ACode, TSPaper*) {
  return FindPresentationPaper(AObject, ACode);
}
TSCover* FindChoice(const TSPlayGroundObject& AObject, const QString& ACode, TSCover*) {
  return FindPresentationCover(AObject, ACode);
}

}  // namespace

template <class TChoice, class TChoiceStyle>
TSPresentationStylePrefs<TChoice, TChoiceStyle>::TSPresentationStylePrefs(TSObject* AOwner, int AChoiceFileTag,
                                                                          int AStyleFileTag)
    : TSPlayGroundObject(AOwner),
      FChoiceFileTag(AChoiceFileTag),
      FStyleFileTag(AStyleFileTag),
      FOwnStyle(std::make_unique<TChoiceStyle>()) {}

template <class TChoice, class TChoiceStyle>
TSPresentationStylePrefs<TChoice, TChoiceStyle>::~TSPresentationStylePrefs() = default;

// The reference is to the live style: with a choice, a change made through it changes the named
// paper or cover itself. FOwnStyle exists from construction on, so there is a style to return
// without a choice too.
template <class TChoice, class TChoiceStyle>
TChoiceStyle& TSPresentationStylePrefs<TChoice, TChoiceStyle>::GetStyle() const {
  return FChoice ? StyleOf(*FChoice) : *FOwnStyle;
}

// AStyle is ignored when AChoice is given.
template <class TChoice, class TChoiceStyle>
void TSPresentationStylePrefs<TChoice, TChoiceStyle>::LinkChoice(TChoice* AChoice, const TChoiceStyle* AStyle) {
  FChoice = AChoice;
  if (AChoice)
    FOwnStyle->Clear();
  else
    FOwnStyle->Assign(AStyle);
}

template <class TChoice, class TChoiceStyle>
void TSPresentationStylePrefs<TChoice, TChoiceStyle>::Clear() {
  FChoice = nullptr;
  FOwnStyle->Clear();
}

template <class TChoice, class TChoiceStyle>
void TSPresentationStylePrefs<TChoice, TChoiceStyle>::WriteTags(TSTagFile& ATagFile) const {
  // Without a choice this record is left out, and a reader that starts with no choice stays on its
  // own style.
  if (FChoice) ATagFile.AppendObject(FChoiceFileTag, FChoice);
  ATagFile.AppendStyle(FStyleFileTag, GetStyle());
}

template <class TChoice, class TChoiceStyle>
bool TSPresentationStylePrefs<TChoice, TChoiceStyle>::ReadTag(TSTagFile& ATagFile, int AFileTag) {
  if (AFileTag == FChoiceFileTag) {
    // A code that is not found gives nullptr, so GetStyle falls back on the own style read from
    // the other record.
    FChoice = FindChoice(*this, ATagFile.NextString(), static_cast<TChoice*>(nullptr));
    return true;
  }
  // Always into the own style: a copy of the last effective style travels with the prefs
  // and serves when the chosen object is gone.
  if (AFileTag == FStyleFileTag) {
    ATagFile.NextStyle(*FOwnStyle);
    return true;
  }
  return inherited::ReadTag(ATagFile, AFileTag);
}

// The member bodies are defined in this source file, so other units can link only against the
// instantiations made here. A further pair of types needs its own line, after StyleOf and
// FindChoice overloads for it.
template class TSPresentationStylePrefs<TSPaper, TSPaperStyle>;
template class TSPresentationStylePrefs<TSCover, TSCoverStyle>;

// The choice's tag comes first, then the style's: 662 and 661 here, but 292 and 293 for covers, so
// the numeric order is no guide.
TSPaperPrefs::TSPaperPrefs(TSObject* AOwner) : TSPresentationStylePrefs(AOwner, 662, 661) {}

TSCoverPrefs::TSCoverPrefs(TSObject* AOwner) : TSPresentationStylePrefs(AOwner, 292, 293) {}
