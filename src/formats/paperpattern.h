// Paper patterns: the small rich-text documents printed as the header, the footer or the
// body of a page (TSHeaderPattern, TSFooterPattern, TSBodyPattern), which may hold merge
// tags; kept as an image of our own pattern-document form and laid out for an output device.
#pragma once

#include <QByteArray>

#include <memory>

#include "formats/formatobject.h"

class QPainter;
class QTextDocument;
class TSMergeTagStringProvider;
class TSPrintoutDevice;

TS_ENUM(TSPaperPatternKind, pfkBody, pfkFooter, pfkHeader)

class TSPaperPattern : public TSFormatObject {
  TS_TAGFILE_ABSTRACT_CLASS(TSPaperPattern, TSFormatObject)

 public:
  // The pattern's document in the pattern-document form (patterndocument.h).
  QByteArray DataStream;
  // Device pixels; meaningful while the pattern is prepared.
  TSPrintArea PrintArea;

  TSPaperPattern();
  ~TSPaperPattern() override;

  virtual TSPaperPatternKind Kind() const = 0;
  void Clear() override { DataStream.clear(); }

  // Lays the pattern out for the device's print area, with the texts of the provider at
  // the start of the document, and places it: a header at ATop, a footer at ABottom, a
  // body centred between them (-1: the print area's own top or bottom). Nothing happens
  // to a prepared pattern.
  void Prepare(TSPrintoutDevice& ADevice, const TSMergeTagStringProvider& AProvider, int ATop = -1, int ABottom = -1);
  void Unprepare();
  bool IsPrepared() const { return States.Contains(TSObjectState::osPrepared); }
  // The laid-out document while prepared; nullptr otherwise.
  QTextDocument* ReportHelper() const;
  // Draws the prepared pattern at its place, after writing the provider's page numbers
  // into it (the other tags keep the texts of the start of the document).
  void Draw(QPainter& APainter, const TSMergeTagStringProvider& AProvider) const;

 protected:
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override;
  void WriteTags(TSTagFile& ATagFile) const override;

 private:
  std::unique_ptr<QTextDocument> FPrintoutHelper;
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
