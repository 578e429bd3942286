// The chart element frames for fills and symbols: pattern, texture, gradient, background,
// shape, band, grid bands and point symbol.
#pragma once

#include <memory>

#include "charts/drawelements.h"
#include "dialogs/chartelementframe.h"
#include "foundation/picture.h"

class QGroupBox;
class QPushButton;
class QRadioButton;
class TSChartBackground;
class TSChartBand;
class TSChartBrush;
class TSChartGradient;
class TSChartGridBand;
class TSChartPenFrame;
class TSChartPointer;
class TSChartShadowFrame;
class TSChartShape;
class TSChartTexture;
class TSColorPicker;
class TSOwnerDrawComboBox;
class TSSpinEdit;

// Reads a picture file of a stored format (PNG, BMP, JPEG, GIF) within the picture's
// allocation limit into APicture, which keeps its graphic when the file is not one.
bool ReadPictureFile(const QString& APath, TSPicture& APicture);
// Whether a picture file is within the limits ReadPictureFile keeps to (file size, and
// pixels decoded); beyond them message 9980 names the limits and the answer is false.
bool PictureFileWithinLimits(const QString& APath);

class TSChartBrushFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartBrushFrame(QWidget* AParent = nullptr);
  void Link(TSChartBrush* AChartBrush);
  void Apply(TSChartBrush& AChartBrush) const;
  // The colour behind the pattern in the previews; the window colour after every Link.
  void SetBackgroundColor(TColor AColor);
  // Swaps pattern and background colours in the previews, where the picker's colour is
  // the fill behind the pattern.
  bool Inverted = false;

  TSOwnerDrawComboBox* cmbBrush;
  TSColorPicker* cpColor;

 protected:
  void LinkControls() override;

 private:
  TSChartBrush* fChartBrush = nullptr;
  TColor FBackgroundColor;
};

class TSChartTextureFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartTextureFrame(QWidget* AParent = nullptr);
  void Link(TSChartTexture* AChartTexture);
  void Apply(TSChartTexture& AChartTexture) const;
  // "Sfog&lia...": a picture file from the open dialog.
  void pbPictureClick();
  // Loads a picture file as the user entry; false with message 9406 and nothing changed
  // when it is not a picture this program decodes.
  bool LoadPictureFile(const QString& APath);
  const TSPicture& Picture() const { return FPicture; }
  // The index of the user picture's entry, after the built-in textures.
  static int UserPictureIndex();

  TSOwnerDrawComboBox* cmbPicture;
  QPushButton* pbPicture;
  QString FImageFilePath;

 protected:
  void LinkControls() override;

 private:
  void SelectUserEntry();
  TSChartTexture* fChartTexture = nullptr;
  TSPicture FPicture;
};

class TSChartGradientFrame : public TSPrefsFrame {
  Q_OBJECT

 public:
  explicit TSChartGradientFrame(QWidget* AParent = nullptr);
  void Link(TSChartGradient* AChartGradient);
  void Apply(TSChartGradient& AChartGradient) const;
  // The end colour that the owner gives the gradient (a series colour), in the previews.
  void SetEndColor(TColor AColor);
  // The renderer's gradient that the previews and the gradient dialog work on.
  TSDrawGradient& CustomGradient() { return FCustomTeeGradient; }
  const TSChartGradient* ChartGradient() const { return fChartGradient; }
  // Shows the private gradient again and raises OnChange, so the owner applies it.
  void RefreshControls();
  // "&Imposta...": the gradient dialog on this frame.
  void pbPropertiesClick();

  TSOwnerDrawComboBox* cmbDirection;
  QPushButton* pbProperties;

 protected:
  void LinkControls() override;

 private:
  TSChartGradient* fChartGradient = nullptr;
  TSDrawGradient FCustomTeeGradient;
};

class TSChartBackgroundFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartBackgroundFrame(QWidget* AParent = nullptr);
  void Link(TSChartBackground* AChartBackground);
  // A kind other than texture drops the texture's own picture.
  void Apply(TSChartBackground& AChartBackground) const;
  void UpdateControlsState() override;
  // False turns the gradient choice off (shapes that cannot show one), falling back to
  // the plain colour.
  void EnableGradientControls(bool AEnabled);

  QRadioButton* rbBrush;
  QRadioButton* rbColor;
  QRadioButton* rbGradient;
  QRadioButton* rbTexture;
  QRadioButton* rbTransparent;
  TSColorPicker* cpColor;
  TSChartBrushFrame* frameBrush;
  TSChartGradientFrame* frameGradient;
  TSChartTextureFrame* frameTexture;

 protected:
  void LinkControls() override;

 private:
  TSChartBackground* fChartBackground = nullptr;
  bool FGradientEnabled = true;
};

class TSChartShapeFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartShapeFrame(QWidget* AParent = nullptr);
  void Link(TSChartShape* AChartShape);
  void Apply(TSChartShape& AChartShape) const;

  TSChartBackgroundFrame* frameBackground;
  TSChartPenFrame* frameBorder;
  TSChartShadowFrame* frameShadow;
  TSSpinEdit* txtTransparency;
  QCheckBox* cbRounded;

 protected:
  void LinkControls() override;

 private:
  TSChartShape* fChartShape = nullptr;
};

class TSChartBandFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartBandFrame(QWidget* AParent = nullptr);
  void Link(TSChartBand* AChartBand);
  void Apply(TSChartBand& AChartBand) const;
  void UpdateControlsState() override;

  QRadioButton* rbColor;
  QRadioButton* rbGradient;
  TSColorPicker* cpColor;
  TSChartGradientFrame* frameGradient;
  TSSpinEdit* txtTransparency;

 protected:
  void LinkControls() override;

 private:
  TSChartBand* fChartBand = nullptr;
};

class TSChartGridBandFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartGridBandFrame(QWidget* AParent = nullptr);
  void Link(TSChartGridBand* AChartGridBand);
  void Apply(TSChartGridBand& AChartGridBand) const;

  QGroupBox* gbBand1;
  TSChartBandFrame* frameChartBand1;
  QGroupBox* gbBand2;
  TSChartBandFrame* frameChartBand2;
};

class TSChartPointerFrame : public TSChartElementFrame {
  Q_OBJECT

 public:
  explicit TSChartPointerFrame(QWidget* AParent = nullptr);
  void Link(TSChartPointer* AChartPointer);
  void Apply(TSChartPointer& AChartPointer) const;

  QCheckBox* cbVisible;
  TSOwnerDrawComboBox* cmbStyle;
  TSSpinEdit* txtWidth;
  TSSpinEdit* txtHeight;
  TSSpinEdit* txtTransparency;
  QGroupBox* gbBackground;
  TSChartBackgroundFrame* frameBackground;
  QGroupBox* gbBorder;
  TSChartPenFrame* frameBorder;

 protected:
  void LinkControls() override;

 private:
  TSChartPointer* fChartPointer = nullptr;
};
