// Where a drawing puts its texts: a paint device that keeps each text drawn on it with the
// box of its line (its advance by the font's ascent and descent) where the painter's
// transform puts it, and each straight line drawn, and draws nothing else. The outside
// measure of the tests that check that no text covers another or leaves its picture, and
// that no line strikes a text out.
#pragma once

#include <QPaintDevice>
#include <QLineF>
#include <QPaintEngine>
#include <QRectF>
#include <QString>
#include <QTextItem>
#include <QTransform>

#include <memory>
#include <vector>

namespace ulmaro::test {

struct TSRecordedText {
  QString Text;
  QRectF Rect;  // in the device's pixels, turned text as its bounding box
};

class TSTextRecorder : public QPaintDevice {
 public:
  explicit TSTextRecorder(QSize ASize) : FSize(ASize), FEngine(std::make_unique<TSEngine>(*this)) {}

  std::vector<TSRecordedText> Texts;
  std::vector<QLineF> Lines;

  QPaintEngine* paintEngine() const override { return FEngine.get(); }

 protected:
  int metric(PaintDeviceMetric AMetric) const override {
    switch (AMetric) {
      case PdmWidth: return FSize.width();
      case PdmHeight: return FSize.height();
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmWidthMM: return FSize.width() * 254 / 960;
      case PdmHeightMM: return FSize.height() * 254 / 960;
      case PdmNumColors: return 16777216;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
    }
    return 0;
  }

 private:
  class TSEngine : public QPaintEngine {
   public:
    explicit TSEngine(TSTextRecorder& ADevice) : QPaintEngine(AllFeatures), FDevice(ADevice) {}
    bool begin(QPaintDevice*) override {
      FDevice.Texts.clear();
      FDevice.Lines.clear();
      FTransform = QTransform();
      return true;
    }
    bool end() override { return true; }
    Type type() const override { return User; }
    void updateState(const QPaintEngineState& AState) override {
      if (AState.state() & DirtyTransform) FTransform = AState.transform();
    }
    void drawTextItem(const QPointF& APoint, const QTextItem& AItem) override {
      if (AItem.text().trimmed().isEmpty()) return;
      const QRectF box(APoint.x(), APoint.y() - AItem.ascent(), AItem.width(), AItem.ascent() + AItem.descent());
      FDevice.Texts.push_back({AItem.text(), FTransform.mapRect(box)});
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPath(const QPainterPath&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawLines(const QLineF* ALines, int ACount) override {
      for (int i = 0; i < ACount; ++i) FDevice.Lines.push_back(FTransform.map(ALines[i]));
    }
    void drawEllipse(const QRectF&) override {}
    void drawPoints(const QPointF*, int) override {}
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override {}
    void drawTiledPixmap(const QRectF&, const QPixmap&, const QPointF&) override {}

   private:
    TSTextRecorder& FDevice;
    QTransform FTransform;
  };

  QSize FSize;
  std::unique_ptr<TSEngine> FEngine;
};

}  // namespace ulmaro::test
