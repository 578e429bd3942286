// Comparing a drawn picture with a reference image in tests/data within a tolerance.
#pragma once

#include <QImage>
#include <QString>

namespace ulmaro::test {

// Compares with tests/data/<AName>.png ("gui/grid-plain"): a pixel differs when a channel
// is off by more than 48 (font rasterisers differ a little between builds); at most 0.5 %
// may. ULMARO_UPDATE_REFERENCES=1 writes the reference instead.
void ExpectLooksLike(const QImage& AImage, const QString& AName);

}  // namespace ulmaro::test
