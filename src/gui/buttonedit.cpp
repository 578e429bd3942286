// The button edit: an embedded tool button that never overlaps the text, and the
// password reveal painted over a still-masked edit.
#include "gui/buttonedit.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QToolButton>

// Keeps a square tool button inside a line edit and gives it one of two jobs. The job is fixed by
// the echo mode at the first Polish event: a normal edit passes clicks and F4 on to OnButtonClick,
// while a password edit reveals its text between press and release. The reveal is just the flag
// FShowPassword, which paintEvent reads and which release or loss of focus clears. PlaceButton
// ties the button's square to the text margins, and runs again on a resize or a change of reading
// direction.
TSButtonEdit::TSButtonEdit(QWidget* AParent) : QLineEdit(AParent), FButton(new QToolButton(this)) {
  // The button must not take the focus: focusOutEvent would then hide the password at the very
  // press that shows it.
  FButton->setFocusPolicy(Qt::NoFocus);
  FButton->setCursor(Qt::ArrowCursor);
  FButton->setText(QStringLiteral("..."));
  connect(FButton, &QToolButton::pressed, this, &TSButtonEdit::ButtonPressed);
  connect(FButton, &QToolButton::released, this, &TSButtonEdit::ButtonReleased);
  connect(FButton, &QToolButton::clicked, this, [this] {
    if (!FIsPassword) ButtonClick();
  });
  PlaceButton();
}

// F4 arrives here without passing the button's own test, so the password case is checked again. An
// empty std::function throws when called, hence the other test.
void TSButtonEdit::ButtonClick() {
  if (OnButtonClick && !FIsPassword) OnButtonClick();
}

// The side is the height inside the frame. A framed edit of 100 by 24 leaves 96 by 20 from (2, 2);
// right() is 97, the last pixel inside, so the button starts at 97 - 20 + 1 = 78.
QRect TSButtonEdit::GetButtonRect() const {
  QRect r = rect();
  if (hasFrame()) r.adjust(2, 2, -2, -2);
  const int side = r.height();
  if (layoutDirection() == Qt::RightToLeft) return QRect(r.left(), r.top(), side, side);
  return QRect(r.right() - side + 1, r.top(), side, side);
}

bool TSButtonEdit::event(QEvent* AEvent) {
  // FLoaded keeps the first decision: a later change of the echo mode alters neither the role nor
  // the caption.
  if (AEvent->type() == QEvent::Polish && !FLoaded) {
    FLoaded = true;
    FIsPassword = echoMode() != QLineEdit::Normal;
    FButton->setText(FIsPassword ? QStringLiteral("?") : QStringLiteral("..."));
  } else if (AEvent->type() == QEvent::LayoutDirectionChange) {
    PlaceButton();
  }
  return QLineEdit::event(AEvent);
}

// The focus can leave while the button is still held, for instance on a switch of windows, so the
// reveal ends here too.
void TSButtonEdit::focusOutEvent(QFocusEvent* AEvent) {
  HidePassword();
  QLineEdit::focusOutEvent(AEvent);
}

void TSButtonEdit::keyPressEvent(QKeyEvent* AEvent) {
  // Only the bare key counts; Alt+F4 and other combinations go on to the base class. A password
  // edit swallows F4 without effect.
  if (AEvent->key() == Qt::Key_F4 && AEvent->modifiers() == Qt::NoModifier) {
    ButtonClick();
    AEvent->accept();
    return;
  }
  QLineEdit::keyPressEvent(AEvent);
}

void TSButtonEdit::resizeEvent(QResizeEvent* AEvent) {
  QLineEdit::resizeEvent(AEvent);
  PlaceButton();
}

void TSButtonEdit::PlaceButton() {
  const QRect r = GetButtonRect();
  FButton->setGeometry(r);
  // The text area ends where the button begins.
  const int frame = hasFrame() ? 2 : 0;
  // A button 20 pixels wide in a framed edit reserves 22, since the button stands 2 pixels in from
  // the edge.
  const int room = r.width() + frame;
  if (layoutDirection() == Qt::RightToLeft)
    setTextMargins(room, 0, 0, 0);
  else
    setTextMargins(0, 0, room, 0);
}

void TSButtonEdit::ButtonPressed() {
  // The button's focus policy leaves the focus where it was, so the edit takes it here; without it
  // no focusOutEvent would come to end the reveal.
  if (!hasFocus()) setFocus(Qt::MouseFocusReason);
  if (!FIsPassword) return;
  FShowPassword = true;
  update();
}

void TSButtonEdit::ButtonReleased() { HidePassword(); }

void TSButtonEdit::HidePassword() {
  if (!FShowPassword) return;
  FShowPassword = false;
  update();
}

void TSButtonEdit::paintEvent(QPaintEvent* AEvent) {
  // The edit stays in password mode while the text is revealed, so copying, dragging and
  // the accessible text keep masking it; only these pixels show it.
  if (!FShowPassword || text().isEmpty()) {
    QLineEdit::paintEvent(AEvent);
    return;
  }
  // The base class paints frame and masked text first; the fill below then covers the mask.
  QLineEdit::paintEvent(AEvent);
  QStyleOptionFrame option;
  initStyleOption(&option);
  QRect r = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  const QMargins margins = textMargins();
  // Taking off the text margins keeps the fill and the text clear of the button's square.
  r = r.marginsRemoved(margins).adjusted(1, 0, -1, 0);
  QPainter painter(this);
  painter.fillRect(r, palette().brush(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base));
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.setClipRect(r);
  Qt::Alignment horizontal = alignment() & Qt::AlignHorizontal_Mask;
  painter.drawText(r, int(horizontal | Qt::AlignVCenter) | Qt::TextSingleLine, text());
}
