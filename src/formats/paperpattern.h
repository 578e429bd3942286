// Paper patterns: the small rich-text documents printed as the header, the footer or the
// body of a page (TSHeaderPattern, TSFooterPattern, TSBodyPattern), which may hold merge
// tags; kept as an image of our own pattern-document form and laid out for an output device.
#pragma once

#include <QByteArray>

#include "formats/formatobject.h"

TS_ENUM(TSPaperPatternKind, pfkBody, pfkFooter, pfkHeader)

class TSPaperPattern : public TSFormatObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSPaperPattern, TSFormatObject)

 public:
  // The pattern's document in the pattern-document form (patterndocument.h).
  QByteArray DataStream;
  // Device pixels; meaningful while the pattern is prepared.
  TSPrintArea PrintArea;

  virtual TSPaperPatternKind Kind() const = 0;
  void Clear() override { DataStream.clear(); }

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;
};

class TSBodyPattern : public TSPaperPattern {
  TS_TAGFILE_CLASS(TSBodyPattern, TSPaperPattern)

 public:
  TSPaperPatternKind Kind() const override { return TSPaperPatternKind::pfkBody; }
};

class TSFooterPattern : public TSPaperPattern {
  TS_TAGFILE_CLASS(TSFooterPattern, TSPaperPattern)

 public:
  TSPaperPatternKind Kind() const override { return TSPaperPatternKind::pfkFooter; }
};

class TSHeaderPattern : public TSPaperPattern {
  TS_TAGFILE_CLASS(TSHeaderPattern, TSPaperPattern)

 public:
  TSPaperPatternKind Kind() const override { return TSPaperPatternKind::pfkHeader; }
};
