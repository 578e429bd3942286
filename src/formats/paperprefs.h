// Paper and cover preferences: which named paper or cover of the datamart's presentation
// a printout uses, or the style of its own it carries when none is chosen.
#pragma once

#include <memory>

#include "formats/paperstyle.h"
#include "repository/playgroundobject.h"

class TSCover;
class TSPaper;

class TSPaperPrefs : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSPaperPrefs, TSPlayGroundObject)

 public:
  explicit TSPaperPrefs(TSObject* AOwner = nullptr);
  ~TSPaperPrefs() override;

  // Not owned: the chosen paper, or nullptr.
  TSPaper* GetPaper() const { return FPaper; }
  // The chosen paper's style, else the own one.
  TSPaperStyle& GetPaperStyle() const;
  TSPaperStyle& OwnPaperStyle() const { return *FPaperStyle; }
  // With a paper, the own style is cleared; without, it becomes a copy of AStyle.
  void Link(TSPaper* APaper, const TSPaperStyle* APaperStyle);

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  // No paper, and the own style cleared.
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSPaper* FPaper = nullptr;
  std::unique_ptr<TSPaperStyle> FPaperStyle;
};

class TSCoverPrefs : public TSPlayGroundObject {
  TS_TAGFILE_CLASS(TSCoverPrefs, TSPlayGroundObject)

 public:
  explicit TSCoverPrefs(TSObject* AOwner = nullptr);
  ~TSCoverPrefs() override;

  TSCover* GetCover() const { return FCover; }
  TSCoverStyle& GetCoverStyle() const;
  TSCoverStyle& OwnCoverStyle() const { return *FCoverStyle; }
  void Link(TSCover* ACover, const TSCoverStyle* ACoverStyle);

  QString GetCode() const override { return {}; }
  void SetCode(const QString&) override {}
  void SetDescription(const QString&) override {}
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  TSCover* FCover = nullptr;
  std::unique_ptr<TSCoverStyle> FCoverStyle;
};
