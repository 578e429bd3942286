// Remembered main-window position and accelerator letter order.
#include "foundation/guiservices.h"

#include "foundation/formatsettings.h"

namespace {

QString GAcceleratorLetters;
int GAcceleratorLocale = 0;

}  // namespace

TSMainFormPosition& RememberedMainFormPosition() {
  static TSMainFormPosition position;
  return position;
}

void InitAcceleratorLetters(int ALocaleId) {
  if (ALocaleId == GAcceleratorLocale && !GAcceleratorLetters.isEmpty()) return;
  GAcceleratorLocale = ALocaleId;
  // The rarest letters of the language first, so that common ones stay free for captions
  // that have nothing else.
  GAcceleratorLetters = ALocaleId == LocaleItalian ? QStringLiteral("YXWKJZQBFHGVMPUDCSLTRNOIAE")
                                                   : QStringLiteral("ZXJQKVBGPWYUCFMLDSHRINOATE");
}

const QString& AcceleratorLetters() { return GAcceleratorLetters; }

int AcceleratorLocale() { return GAcceleratorLocale; }

QStringList& SharedCustomColors() {
  static QStringList colors;
  return colors;
}

namespace {
int GMinColumnWidth = 16;
}

int MinColumnWidth() { return GMinColumnWidth; }
void SetMinColumnWidth(int AWidth) { GMinColumnWidth = AWidth; }
