// TRect, the rectangle of the grid's layout: left and top inside, right and bottom
// outside, so that widths are Right - Left and adjacent items share an edge value.
#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>

struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;

  constexpr TRect() = default;
  constexpr TRect(int ALeft, int ATop, int ARight, int ABottom)
      : Left(ALeft), Top(ATop), Right(ARight), Bottom(ABottom) {}
  static TRect FromQRect(const QRect& ARect) {
    return {ARect.x(), ARect.y(), ARect.x() + ARect.width(), ARect.y() + ARect.height()};
  }

  constexpr int Width() const { return Right - Left; }
  constexpr int Height() const { return Bottom - Top; }
  constexpr bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
  constexpr bool Contains(int AX, int AY) const {
    return AX >= Left && AX < Right && AY >= Top && AY < Bottom;
  }
  bool Contains(const QPoint& APoint) const { return Contains(APoint.x(), APoint.y()); }
  QRect ToQRect() const { return IsEmpty() ? QRect() : QRect(Left, Top, Right - Left, Bottom - Top); }

  // Empty when the two do not overlap, as the platform's intersection answers.
  constexpr TRect Intersected(const TRect& A) const {
    const TRect r{std::max(Left, A.Left), std::max(Top, A.Top), std::min(Right, A.Right),
                  std::min(Bottom, A.Bottom)};
    return r.IsEmpty() ? TRect() : r;
  }
  // An empty operand adds nothing.
  constexpr TRect United(const TRect& A) const {
    if (A.IsEmpty()) return *this;
    if (IsEmpty()) return A;
    return {std::min(Left, A.Left), std::min(Top, A.Top), std::max(Right, A.Right),
            std::max(Bottom, A.Bottom)};
  }
  constexpr TRect Offset(int ADX, int ADY) const {
    return {Left + ADX, Top + ADY, Right + ADX, Bottom + ADY};
  }
  constexpr TRect Inflated(int ADX, int ADY) const {
    return {Left - ADX, Top - ADY, Right + ADX, Bottom + ADY};
  }
  constexpr bool operator==(const TRect&) const = default;
};

// The platform's rectangle subtraction: ASource less ACut, which only cuts when ACut
// covers ASource wholly along one axis; otherwise ASource stays as it is.
constexpr TRect SubtractRect(const TRect& ASource, const TRect& ACut) {
  const TRect i = ASource.Intersected(ACut);
  if (i.IsEmpty()) return ASource;
  if (i == ASource) return TRect();
  TRect r = ASource;
  if (i.Top == r.Top && i.Bottom == r.Bottom) {
    if (i.Left == r.Left) r.Left = i.Right;
    else if (i.Right == r.Right) r.Right = i.Left;
  } else if (i.Left == r.Left && i.Right == r.Right) {
    if (i.Top == r.Top) r.Top = i.Bottom;
    else if (i.Bottom == r.Bottom) r.Bottom = i.Top;
  }
  return r;
}
