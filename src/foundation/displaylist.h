// TSDisplayList, a page recorded once as the painter's own calls and states (pens,
// brushes, fonts, transforms, clips, shapes, pictures and texts, kept as values) and
// replayed onto any painter: a preview, a printer, a PDF or an image.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>

#include <memory>
#include <vector>

class QPainter;

// The engine type a display list reports, so that drawing code can tell a recorded page
// from a screen or a printer (as it tells a QPicture).
inline constexpr QPaintEngine::Type DisplayListPaintEngineType = QPaintEngine::User;

class TSDisplayList : public QPaintDevice {
 public:
  // The resolution the list reports to a painter over it: fonts set in points take their
  // pixel sizes at that resolution, as they will be measured.
  explicit TSDisplayList(int APixelsPerInchX = 96, int APixelsPerInchY = 0);
  ~TSDisplayList() override;
  TSDisplayList(const TSDisplayList&) = delete;
  TSDisplayList& operator=(const TSDisplayList&) = delete;

  int PixelsPerInchX() const { return FPixelsPerInchX; }
  int PixelsPerInchY() const { return FPixelsPerInchY; }
  // A painter begun on the list starts it anew.
  bool IsEmpty() const;
  // Replays the recorded calls onto APainter in its current coordinates, one recorded pixel
  // to one of the painter's units; the painter's state is as it was afterwards.
  void Play(QPainter& APainter) const;

  QPaintEngine* paintEngine() const override;

  struct TSRecord;

 protected:
  int metric(PaintDeviceMetric AMetric) const override;

 private:
  friend class TSDisplayListEngine;
  int FPixelsPerInchX;
  int FPixelsPerInchY;
  std::vector<TSRecord> FRecords;
  mutable std::unique_ptr<QPaintEngine> FEngine;
};
