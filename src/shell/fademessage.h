// TfrmFadeMessage, a hint of one line of large text in a rounded, semi-transparent,
// always-on-top window that fades out by itself: shown for a second, then made 2 of 255
// more transparent every 10 ms until it is gone. Where the window system cannot change a
// window's opacity it shows opaque and goes after the same time.
#pragma once

#include <QWidget>

class QLabel;
class QTimer;

class TfrmFadeMessage : public QWidget {
  Q_OBJECT

 public:
  static constexpr int StartOpacity = 220;
  static constexpr int OpacityStep = 2;

  explicit TfrmFadeMessage(QWidget* AParent = nullptr);

  QLabel* lblMessage = nullptr;
  QTimer* tmrShow = nullptr;
  QTimer* tmrHide = nullptr;

  // Shows the message centred on the desktop and starts the countdown.
  void Open(const QString& AMessage);
  void tmrShowTimer();
  void tmrHideTimer();
  // Out of 255.
  int Opacity() const { return FOpacity; }

 private:
  int FOpacity = StartOpacity;
};
