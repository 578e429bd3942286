// Cell border widths on a device.
#pragma once

#include <cmath>

// A border width given in screen pixels, in device pixels of a device with AResolution
// device pixels per screen pixel: the width times half the resolution, rounded up, so
// that a border never vanishes on a fine printer and stays one pixel on screen.
inline int ScaleBorderWidth(int ABorderWidth, double AResolution) {
  return ABorderWidth * static_cast<int>(std::ceil(AResolution / 2));
}
