// The built-in chart patterns and textures. Each is a small formula over the pixel grid,
// so that they need no image files and always look the same.
#include "charts/chartpictures.h"

#include <QColor>

#include <cmath>

#include "charts/drawelements.h"

namespace {

// A pattern bit at (x, y) of the 16 by 16 tile.
bool ChartPatternBit(int ANumber, int x, int y) {
  switch (ANumber) {
    case 0: return y % 4 == 0;                       // horizontal lines
    case 1: return x % 4 == 0;                       // vertical lines
    case 2: return (x + y) % 4 == 0;                 // falling diagonals
    case 3: return (x - y + 16) % 4 == 0;            // rising diagonals
    case 4: return y % 4 == 0 || x % 4 == 0;         // cross
    case 5: return (x + y) % 4 == 0 || (x - y + 16) % 4 == 0;  // diagonal cross
    case 6: return (x + y) % 2 == 0;                 // 50 % dots
    case 7: return x % 2 == 0 && y % 2 == 0;         // 25 % dots
    case 8: return x % 4 == 0 && y % 4 == 0;         // sparse dots
    case 9: return y % 8 < 2;                        // wide horizontal bands
    case 10: return x % 8 < 2;                       // wide vertical bands
    case 11: return ((x / 4) + (y / 4)) % 2 == 0;    // small checks
    case 12: return ((x / 8) + (y / 8)) % 2 == 0;    // large checks
    case 13: return (x + y) % 8 < 2;                 // wide falling diagonals
    case 14: return (x - y + 16) % 8 < 2;            // wide rising diagonals
    case 15: return y % 8 == 0 || (y / 8 % 2 == 0 ? x % 8 == 0 : x % 8 == 4);  // bricks
    case 16: return std::abs(x % 8 - 4) == y % 8 % 5;  // zig-zag
    case 17: return (x % 8 - 4) * (x % 8 - 4) + (y % 8 - 4) * (y % 8 - 4) <= 4;  // circles
    case 18: return y % 8 == 0 || x % 8 == 0 || (x % 8 == 4 && y % 8 == 4);  // grid with dots
    case 19: return std::abs(x % 8 - 4) + std::abs(y % 8 - 4) == 3;  // diamonds
    case 20: return (x * 7 + y * 13) % 11 == 0;      // scattered dots
    case 21: return y % 3 == 0;                      // dense horizontal lines
    case 22: return x % 3 == 0;                      // dense vertical lines
    case 23: return (x % 4 == 0) != (y % 4 == 0);    // weave
  }
  return false;
}

// Base colours and the formula of each texture: a smooth value field over the picture.
struct TSChartTextureRecipe {
  QRgb Dark;
  QRgb Light;
  int Size;
};
constexpr TSChartTextureRecipe ChartTextureRecipes[ChartTextureCount] = {
    {0x8B5A2B, 0xD2A679, 128}, {0x556B2F, 0xA9C27A, 128}, {0x2F4F6F, 0x8CB4D8, 128}, {0x6B6B6B, 0xD8D8D8, 96},
    {0x7A3B2E, 0xE0A890, 128}, {0x3C5A3C, 0x9CCB9C, 160}, {0x4B3C6B, 0xB2A4D8, 128}, {0x6F5A2F, 0xE8D49C, 96},
    {0x2E4A4A, 0x8FD0D0, 128}, {0x5A2E4A, 0xD88FBE, 128}, {0x404040, 0xA0A0A0, 69},  {0x705030, 0xF0D0A0, 210},
    {0x203860, 0x6090D0, 128}, {0x386020, 0x90D060, 128}, {0x603820, 0xD09060, 128}, {0x505050, 0xF0F0F0, 128}};

double ChartTextureField(int ANumber, int x, int y, int ASize) {
  const double u = 2 * M_PI * x / ASize, v = 2 * M_PI * y / ASize;
  switch (ANumber % 4) {
    case 0: return 0.5 + 0.5 * std::sin(u * 3 + std::sin(v * 2) * 2);        // wood grain
    case 1: return 0.5 + 0.25 * std::sin(u * 5) + 0.25 * std::cos(v * 7);     // weave
    case 2: return 0.5 + 0.5 * std::sin((u + v) * 4 + std::cos(u * 2));       // marble
    default: return 0.5 + 0.5 * std::sin(u * 2) * std::sin(v * 3 + ANumber);  // cloth
  }
}

}  // namespace

QImage LoadChartBrushBitmap(int ANumber) {
  if (ANumber < 0 || ANumber >= ChartBrushCount) return {};
  QImage image(16, 16, QImage::Format_Mono);
  image.setColorCount(2);
  image.setColor(0, qRgb(255, 255, 255));
  image.setColor(1, qRgb(0, 0, 0));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) image.setPixel(x, y, ChartPatternBit(ANumber, x, y) ? 1 : 0);
  return image;
}

QImage LoadChartTextureBitmap(int ANumber) {
  if (ANumber < 0 || ANumber >= ChartTextureCount) return {};
  const TSChartTextureRecipe& r = ChartTextureRecipes[ANumber];
  QImage image(r.Size, r.Size, QImage::Format_RGB32);
  for (int y = 0; y < r.Size; ++y)
    for (int x = 0; x < r.Size; ++x) {
      const double t = std::clamp(ChartTextureField(ANumber, x, y, r.Size), 0.0, 1.0);
      auto mix = [&](int AShift) {
        return static_cast<int>(((r.Dark >> AShift) & 0xFF) * (1 - t) + ((r.Light >> AShift) & 0xFF) * t);
      };
      image.setPixel(x, y, qRgb(mix(16), mix(8), mix(0)));
    }
  return image;
}

QImage ScaleChartBitmap(const QImage& ABitmap, double AFactor) {
  if (AFactor == 1 || ABitmap.isNull()) return ABitmap;
  return ABitmap.scaled(RoundLength(ABitmap.width() * AFactor), RoundLength(ABitmap.height() * AFactor),
                        Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(ABitmap.format());
}
