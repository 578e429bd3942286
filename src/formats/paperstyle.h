// Paper and cover styles: TSPaperStyle, a header and a footer pattern drawn on every page
// of a printout, and TSCoverStyle, which adds the body of a cover page. A style belongs to
// a named paper or cover of a presentation, or stands free in a file or the preferences.
#pragma once

#include "foundation/style.h"
#include "formats/paperpattern.h"

class TSCaptionObject;

class TSPaperStyle : public TSStyle {
  TS_TAGFILE_CLASS(TSPaperStyle, TSStyle)

 public:
  TSFooterPattern FooterPattern;
  TSHeaderPattern HeaderPattern;
  // Not owned: the paper or cover whose style this is; nullptr for a free-standing style.
  TSCaptionObject* LocalizedObject = nullptr;

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokPaperStyle; }
  // Those of the paper or cover while the style belongs to one.
  QString GetCode() const override;
  QString GetCaption() const override;
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSCoverStyle : public TSPaperStyle {
  TS_TAGFILE_CLASS(TSCoverStyle, TSPaperStyle)

 public:
  TSBodyPattern BodyPattern;

  TSPatternObjectKind PatternObjectKind() const override { return TSPatternObjectKind::pokCoverStyle; }
  void Clear() override;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};
