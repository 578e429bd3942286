// TSColorPicker, a colour swatch button that opens the colour dialog, ExecuteColorDialog,
// and the process-wide custom colours of the dialog that the user preferences keep.
#pragma once

#include <QAbstractButton>
#include <QStringList>

#include <array>
#include <functional>

#include "foundation/types.h"

// The dialog's 16 custom colours.
using TSCustomColorArray = std::array<TColor, 16>;

// The custom colours, one line per colour: "ColorA=8080FF" up to "ColorP=…", six hex
// digits of the stored colour value (blue, green, red).
QStringList& CustomColors();
// The 16 colours of a list of lines; a missing or unreadable line gives white.
TSCustomColorArray CustomColorsFromLines(const QStringList& ALines);
QStringList CustomColorsToLines(const TSCustomColorArray& AColors);
// The fixed colours ExecuteColorDialog always starts from.
TSCustomColorArray FixedCustomColors();

// Runs a colour dialog on AColor with ACustomColors; on OK both hold what the user chose.
// The program's runner shows Qt's dialog; tests install a script.
using TSColorDialogRunner = std::function<bool(QWidget* AOwner, TColor& AColor, TSCustomColorArray& ACustomColors)>;
void SetColorDialogRunner(TSColorDialogRunner ARunner);
bool RunColorDialog(QWidget* AOwner, TColor& AColor, TSCustomColorArray& ACustomColors);

// Opens the dialog with the fixed custom colours; on OK the dialog's custom colours
// replace CustomColors and AColor takes the choice.
bool ExecuteColorDialog(TColor& AColor);

class TSColorPicker : public QAbstractButton {
  Q_OBJECT

 public:
  explicit TSColorPicker(QWidget* AParent = nullptr);

  TColor SelectedColor() const { return FSelectedColor; }
  // Stores the colour without raising OnChange.
  void SetSelectedColor(TColor AColor);
  QSize sizeHint() const override { return QSize(18, 15); }

  std::function<void()> OnChange;

 protected:
  void enterEvent(QEnterEvent* AEvent) override;
  void keyPressEvent(QKeyEvent* AEvent) override;
  void leaveEvent(QEvent* AEvent) override;
  void paintEvent(QPaintEvent* AEvent) override;

 private:
  void PickColor();

  TColor FSelectedColor = 0xFFFFFF;
  bool FIsHot = false;
};
