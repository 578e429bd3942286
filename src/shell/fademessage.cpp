// The fading hint window.
#include "shell/fademessage.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <QScreen>
#include <QTimer>

#include "gui/controlhelpers.h"

// Runs the hint on two timers: Open sizes the window to its text, resets the opacity and starts
// tmrShow, whose single shot hands over to tmrHide, which lowers the opacity at each tick, then
// hides the window and stops itself. The window appears without taking the focus.
TfrmFadeMessage::TfrmFadeMessage(QWidget* AParent) : QWidget(AParent) {
  setObjectName(QStringLiteral("frmFadeMessage"));
  // Its own top-level window even when owned by another.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAutoFillBackground(true);
  lblMessage = new QLabel(this);
  lblMessage->setObjectName(QStringLiteral("lblMessage"));
  lblMessage->setTextFormat(Qt::PlainText);
  tmrShow = new QTimer(this);
  tmrShow->setInterval(1000);
  tmrShow->setSingleShot(true);
  tmrHide = new QTimer(this);
  tmrHide->setInterval(10);
  connect(tmrShow, &QTimer::timeout, this, [this] { tmrShowTimer(); });
  connect(tmrHide, &QTimer::timeout, this, [this] { tmrHideTimer(); });
}

void TfrmFadeMessage::Open(const QString& AMessage) {
  QFont font;
  DefaultFont().ApplyTo(&font, ControlPixelsPerInch(lblMessage));
  font.setPixelSize(font.pixelSize() * 3 / 2);
  lblMessage->setFont(font);
  lblMessage->setText(AMessage);
  lblMessage->adjustSize();
  const int h = lblMessage->height();
  lblMessage->move(h, h);
  // The label's height is the margin on every side: a label of 200 by 20 sits at (20, 20) in a
  // window of 240 by 60.
  resize(2 * h + lblMessage->width(), 3 * h);
  QPainterPath outline;
  outline.addRoundedRect(QRectF(rect()), h, h);
  setMask(QRegion(outline.toFillPolygon().toPolygon()));
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
  FOpacity = StartOpacity;
  setWindowOpacity(FOpacity / 255.0);
  // A second Open during the fade must stop it, or the new message would start fading at once.
  tmrHide->stop();
  show();
  tmrShow->start();
}

void TfrmFadeMessage::tmrShowTimer() {
  tmrShow->stop();
  tmrHide->start();
}

void TfrmFadeMessage::tmrHideTimer() {
  // From 220 in steps of 2 this takes 110 ticks, about 1.1 seconds.
  FOpacity = std::max(0, FOpacity - OpacityStep);
  setWindowOpacity(FOpacity / 255.0);
  if (FOpacity > 0) return;
  hide();
  tmrHide->stop();
}
