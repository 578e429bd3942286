// TSButtonEdit, a single-line edit with a square button inside its right end (left end
// when it reads right to left): "..." runs the form's action, "?" on a password edit
// shows the password while it is held down.
#pragma once

#include <QLineEdit>

#include <functional>

class QToolButton;

class TSButtonEdit : public QLineEdit {
  Q_OBJECT

 public:
  explicit TSButtonEdit(QWidget* AParent = nullptr);

  std::function<void()> OnButtonClick;

  // Raises OnButtonClick; a password edit has no action, its button only reveals.
  void ButtonClick();
  // The button square in widget coordinates.
  QRect GetButtonRect() const;
  // The button's role follows the echo mode the form gave the edit before it was first
  // shown, as a form decides it once when it has loaded.
  bool IsPassword() const { return FIsPassword; }
  bool ShowsPassword() const { return FShowPassword; }
  QToolButton* Button() const { return FButton; }

 protected:
  bool event(QEvent* AEvent) override;
  void focusOutEvent(QFocusEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;
  void resizeEvent(QResizeEvent* AEvent) override;

 private:
  void ButtonPressed();
  void ButtonReleased();
  void HidePassword();
  void PlaceButton();

  QToolButton* FButton;
  bool FIsPassword = false;
  bool FLoaded = false;
  bool FShowPassword = false;
};
