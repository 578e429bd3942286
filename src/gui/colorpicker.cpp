// The colour picker and the colour dialog with the shared custom colours.
#include "gui/colorpicker.h"

#include <QApplication>
#include <QColorDialog>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionButton>

#include "foundation/color.h"
#include "foundation/guiservices.h"

namespace {
// Lets the user choose a colour, either through ExecuteColorDialog or by clicking the swatch
// button. Both go through RunColorDialog, which calls the installed runner or, without one, Qt's
// dialog. The sixteen custom colours travel as an array while a dialog runs and rest as text lines
// in the shared list between dialogs. The swatch loads that list before it opens the dialog,
// ExecuteColorDialog starts from the fixed set, and both write the list back only on OK.
constexpr QStringView FixedColorDigits =
    u"8080FF00EC00FFAD5B5097A9B0B00080FFFFFF4AA50000F49DFF9DFFFF00004080FF80FF800080F7D1B30080FF00FFFF";
constexpr TColor clWhite = 0xFFFFFF;

// Qt's dialog keeps its custom colours for the whole process: they are set from ours
// every time, so that only the program decides what it shows.
bool RunQtColorDialog(QWidget* AOwner, TColor& AColor, TSCustomColorArray& ACustomColors) {
  for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ColorToQColor(ACustomColors[i]));
  QColorDialog dialog(ColorToQColor(AColor), AOwner);
  // Cancelling returns before either reference is written, so the caller keeps its colour and its
  // custom colours.
  if (dialog.exec() != QDialog::Accepted) return false;
  for (int i = 0; i < 16; ++i) ACustomColors[i] = QColorToColor(QColorDialog::customColor(i));
  AColor = QColorToColor(dialog.selectedColor());
  return true;
}

// The static is built on first use, so a runner can be installed however early. It starts empty,
// which sends RunColorDialog to Qt's dialog.
TSColorDialogRunner& Runner() {
  static TSColorDialogRunner runner;
  return runner;
}
}  // namespace

QStringList& CustomColors() { return SharedCustomColors(); }

TSCustomColorArray CustomColorsFromLines(const QStringList& ALines) {
  TSCustomColorArray result;
  result.fill(clWhite);
  for (const QString& line : ALines) {
    // "ColorX=RRGGBB" in the dialog's digit order, which is the stored value's.
    if (line.size() != 13 || !line.startsWith(u"Color") || line[6] != u'=') continue;
    // "ColorB=8080FF" gives index 1. Letters outside A to P, lower case among them, miss the range
    // 0 to 15 and are dropped below; of two lines with the same letter the later wins.
    const int index = line[5].unicode() - u'A';
    bool ok = false;
    const uint value = QStringView(line).mid(7).toUInt(&ok, 16);
    if (ok && index >= 0 && index < 16) result[index] = TColor(value);
  }
  return result;
}

QStringList CustomColorsToLines(const TSCustomColorArray& AColors) {
  QStringList lines;
  // The mask and the padding keep each value at exactly six digits, as CustomColorsFromLines skips
  // a line that is not 13 characters long: 0xFF at index 0 becomes "ColorA=0000FF".
  for (int i = 0; i < 16; ++i)
    lines << QStringLiteral("Color%1=%2")
                 .arg(QChar(u'A' + i))
                 .arg(QString::number(uint(AColors[i]) & 0xFFFFFF, 16).toUpper().rightJustified(6, u'0'));
  return lines;
}

TSCustomColorArray FixedCustomColors() {
  TSCustomColorArray result;
  for (int i = 0; i < 16; ++i) result[i] = TColor(FixedColorDigits.mid(6 * i, 6).toUInt(nullptr, 16));
  return result;
}

void SetColorDialogRunner(TSColorDialogRunner ARunner) { Runner() = std::move(ARunner); }

bool RunColorDialog(QWidget* AOwner, TColor& AColor, TSCustomColorArray& ACustomColors) {
  if (Runner()) return Runner()(AOwner, AColor, ACustomColors);
  return RunQtColorDialog(AOwner, AColor, ACustomColors);
}

bool ExecuteColorDialog(TColor& AColor) {
  TSCustomColorArray colors = FixedCustomColors();
  // The runner gets copies, so AColor stays as it was on Cancel whatever the runner wrote.
  TColor color = AColor;
  if (!RunColorDialog(QApplication::activeWindow(), color, colors)) return false;
  CustomColors() = CustomColorsToLines(colors);
  AColor = color;
  return true;
}

TSColorPicker::TSColorPicker(QWidget* AParent) : QAbstractButton(AParent) {
  setFocusPolicy(Qt::StrongFocus);
  resize(18, 15);
  setAttribute(Qt::WA_Hover);
  connect(this, &QAbstractButton::clicked, this, &TSColorPicker::PickColor);
}

void TSColorPicker::SetSelectedColor(TColor AColor) {
  if (AColor == FSelectedColor) return;
  FSelectedColor = AColor;
  update();
}

void TSColorPicker::PickColor() {
  if (!isEnabled()) return;
  // The button is already released when clicked arrives; it is set down again to look pressed
  // while the dialog is open.
  setDown(true);
  TSCustomColorArray colors = CustomColorsFromLines(CustomColors());
  TColor color = FSelectedColor;
  if (RunColorDialog(QApplication::activeWindow(), color, colors)) {
    CustomColors() = CustomColorsToLines(colors);
    // OK with the same colour still keeps the custom colours but raises no OnChange. The new
    // colour is stored first, so a handler can read it from SelectedColor.
    if (color != FSelectedColor) {
      FSelectedColor = color;
      update();
      if (OnChange) OnChange();
    }
  }
  setDown(false);
}

void TSColorPicker::keyPressEvent(QKeyEvent* AEvent) {
  if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter || AEvent->key() == Qt::Key_Space) {
    // A held key repeats its press; only the first one may open the dialog.
    if (!AEvent->isAutoRepeat()) click();
    AEvent->accept();
    return;
  }
  // The swatch has no text: every other key stops here too.
  AEvent->accept();
}

void TSColorPicker::enterEvent(QEnterEvent* AEvent) {
  FIsHot = true;
  update();
  QAbstractButton::enterEvent(AEvent);
}

void TSColorPicker::leaveEvent(QEvent* AEvent) {
  FIsHot = false;
  update();
  QAbstractButton::leaveEvent(AEvent);
}

void TSColorPicker::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QStyleOptionButton option;
  option.initFrom(this);
  if (isDown()) option.state |= QStyle::State_Sunken;
  // Keyboard focus borrows the hover look.
  if (FIsHot || hasFocus()) option.state |= QStyle::State_MouseOver;
  option.rect = rect();
  style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
  if (!isEnabled()) return;
  // At the default 18 by 15 pixels this leaves a swatch of 12 by 9. A disabled picker returned
  // above with its bevel alone.
  const QRect swatch = rect().adjusted(3, 3, -3, -3);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ColorToQColor(FSelectedColor));
  painter.drawRoundedRect(swatch, 2, 2);
}
