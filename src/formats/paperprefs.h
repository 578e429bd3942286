// Paper and cover preferences: which named paper or cover of the datamart's presentation
// a printout uses, or the style of its own it carries when none is chosen.
#pragma once

#include <memory>

#include "formats/paperstyle.h"
#include "repository/playgroundobject.h"

class TSCover;
class TSPaper;

// What paper and cover preferences share: a chosen object of the presentation (TChoice,
// written by code under AChoiceFileTag) or an own style (TChoiceStyle), and the effective
// style written as a shared style under AStyleFileTag.
template <class TChoice, class TChoiceStyle>
class TSPresentationStylePrefs : public TSPlayGroundObject {
 public:
  using inherited = TSPlayGroundObject;
  ~TSPresentationStylePrefs() override;

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // Nothing chosen, and the own style cleared.
  void Clear() override;

 protected:
  TSPresentationStylePrefs(TSObject* AOwner, int AChoiceFileTag, int AStyleFileTag);

  // Not owned: the chosen object, or nullptr.
  TChoice* GetChoice() const { return FChoice; }
  // The chosen object's style, else the own one.
  TChoiceStyle& GetStyle() const;
  TChoiceStyle& OwnStyle() const { return *FOwnStyle; }
  // With a choice, the own style is cleared; without, it becomes a copy of AStyle.
  void LinkChoice(TChoice* AChoice, const TChoiceStyle* AStyle);

  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  const int FChoiceFileTag;
  const int FStyleFileTag;
  TChoice* FChoice = nullptr;
  std::unique_ptr<TChoiceStyle> FOwnStyle;
};

class TSPaperPrefs : public TSPresentationStylePrefs<TSPaper, TSPaperStyle> {
  TS_TAGFILE_CLASS(TSPaperPrefs, TSPresentationStylePrefs)

 public:
  explicit TSPaperPrefs(TSObject* AOwner = nullptr);

  TSPaper* GetPaper() const { return GetChoice(); }
  TSPaperStyle& GetPaperStyle() const { return GetStyle(); }
  TSPaperStyle& OwnPaperStyle() const { return OwnStyle(); }
  void Link(TSPaper* APaper, const TSPaperStyle* APaperStyle) { LinkChoice(APaper, APaperStyle); }
};

class TSCoverPrefs : public TSPresentationStylePrefs<TSCover, TSCoverStyle> {
  TS_TAGFILE_CLASS(TSCoverPrefs, TSPresentationStylePrefs)

 public:
  explicit TSCoverPrefs(TSObject* AOwner = nullptr);

  TSCover* GetCover() const { return GetChoice(); }
  TSCoverStyle& GetCoverStyle() const { return GetStyle(); }
  TSCoverStyle& OwnCoverStyle() const { return OwnStyle(); }
  void Link(TSCover* ACover, const TSCoverStyle* ACoverStyle) { LinkChoice(ACover, ACoverStyle); }
};
