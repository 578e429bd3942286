// Menu effects of the toolbar preferences.
#include "gui/menueffects.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QRandomGenerator>

namespace {
// A menu rolls open (Qt's menu animation) or fades in; both need Qt's general effects.
void SetMenuEffect(bool ARoll, bool AFade) {
  QApplication::setEffectEnabled(Qt::UI_General, ARoll || AFade);
  QApplication::setEffectEnabled(Qt::UI_AnimateMenu, ARoll);
  QApplication::setEffectEnabled(Qt::UI_FadeMenu, AFade);
}

void DrawMenuEffect() {
  const bool fade = QRandomGenerator::global()->bounded(2) == 1;
  SetMenuEffect(!fade, fade);
}

// With random effects, each menu that closes draws the effect of the next one to open.
class TSRandomMenuEffect : public QObject {
 public:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
    if (AEvent->type() == QEvent::Hide && qobject_cast<QMenu*>(AWatched)) DrawMenuEffect();
    return false;
  }
};

TSRandomMenuEffect*& RandomMenuEffect() {
  static TSRandomMenuEffect* filter = nullptr;
  return filter;
}
}  // namespace

void ApplyMenuAnimation(TSBarMenuAnimation AAnimation) {
  using enum TSBarMenuAnimation;
  TSRandomMenuEffect*& filter = RandomMenuEffect();
  if (AAnimation != maRandom && filter) {
    delete filter;
    filter = nullptr;
  }
  switch (AAnimation) {
    case maNone: SetMenuEffect(false, false); break;
    case maUnfold:
    case maSlide: SetMenuEffect(true, false); break;
    case maFade: SetMenuEffect(false, true); break;
    case maRandom:
      if (!filter && qApp) {
        filter = new TSRandomMenuEffect;
        filter->setParent(qApp);
        qApp->installEventFilter(filter);
      }
      DrawMenuEffect();
      break;
  }
}
