// Pattern, texture, gradient, background, shape, band, grid band and point symbol frames
// of the chart dialogs.
#include "dialogs/chartfillframes.h"

#include <QBuffer>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QFileInfo>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charts/chartapply.h"
#include "charts/chartpictures.h"
#include "dialogs/chartgradientform.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/chartpreviews.h"
#include "foundation/messages.h"
#include "formats/chartelements.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/dialogform.h"
#include "gui/fontcombobox.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "shell/filedialogs.h"

namespace {
// Picture files are read whole before decoding; none the program can use is this large.
constexpr qint64 MaxPictureFileSize = 64 * 1024 * 1024;

// The caller supplies OnDrawItem. The height is worked out anew at each call from the combo's
// current font, the text height plus 4 pixels being the value handed to MeasureItemHeight. The
// function holds a plain pointer to the combo that stores it, so the two end together.
TSOwnerDrawComboBox* NewOwnerDrawCombo(QWidget* AParent, const char* AName, double AHeightFactor) {
  auto* combo = new TSOwnerDrawComboBox(AParent);
  combo->setObjectName(QLatin1String(AName));
  combo->OnMeasureItem = [combo, AHeightFactor](int AIndex) {
    int height = combo->fontMetrics().height() + 4;
    MeasureItemHeight(combo, AIndex, height, AHeightFactor);
    return height;
  };
  return combo;
}

QRadioButton* NewRadioButton(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* button = new QRadioButton(ACaption, AParent);
  button->setObjectName(QLatin1String(AName));
  return button;
}

TSColorPicker* NewFillColorPicker(QWidget* AParent, const char* AName) {
  auto* picker = new TSColorPicker(AParent);
  picker->setObjectName(QLatin1String(AName));
  return picker;
}

QGroupBox* NewGroup(QWidget* AParent, const char* AName, const QString& ACaption, QWidget*& AContent,
                    QWidget* AFrame) {
  auto* group = new QGroupBox(ACaption, AParent);
  group->setObjectName(QLatin1String(AName));
  // The frame may arrive without a parent. From here on the group box owns it and deletes it.
  AFrame->setParent(group);
  (new QVBoxLayout(group))->addWidget(AFrame);
  AContent = AFrame;
  return group;
}

// The graphic class that stores a decoded picture of a reader's format.
QString GraphicClassOfFormat(const QByteArray& AFormat) {
  if (AFormat == "png") return QStringLiteral("TPngImage");
  if (AFormat == "jpeg" || AFormat == "jpg") return QStringLiteral("TJPEGImage");
  if (AFormat == "gif") return QStringLiteral("TGIFImage");
  if (AFormat == "bmp") return QStringLiteral("TBitmap");
  // An empty name means that the format cannot be stored; ReadPictureFile then fails without
  // calling SetGraphic.
  return {};
}

// The file's image, decoded as one of the stored picture formats within their limits;
// a null image when the file is not one.
QImage DecodePictureFile(const QString& APath) {
  TSPicture picture;
  return ReadPictureFile(APath, picture) ? picture.Image() : QImage();
}

const std::array<TSChartGradientDirection, 10>& GradientDirections() {
  using enum TSChartGradientDirection;
  // The position in this array is also the item index in cmbDirection: the painter and the change
  // handler both index it with the combo's index. The enumeration's ordinal is kept apart, as the
  // item's data, so the two orders may differ.
  static const std::array<TSChartGradientDirection, 10> directions = {
      cgdTopBottom, cgdBottomTop,      cgdLeftRight, cgdRightLeft,  cgdFromCenter,
      cgdFromTopLeft, cgdFromBottomLeft, cgdRadial,  cgdDiagonalUp, cgdDiagonalDown};
  return directions;
}

// The point symbols offered: the shapes that take a size and a fill.
const std::array<TSeriesPointerStyle, 10>& PointerStyles() {
  using enum TSeriesPointerStyle;
  // As with the directions, the position here is the item index in cmbStyle, while the item's data
  // holds the ordinal that is linked and applied.
  static const std::array<TSeriesPointerStyle, 10> styles = {psRectangle,     psCircle,     psTriangle,
                                                             psDownTriangle,  psDiamond,    psLeftTriangle,
                                                             psRightTriangle, psHexagon,    psDonut,
                                                             psArrow};
  return styles;
}

// Items are drawn on the window colour, inset a little in the drop-down list.
QRect PreviewRect(const QRect& ARect, int AInset) { return ARect.adjusted(AInset, AInset, -AInset, -AInset); }
}  // namespace

// Tells the user about a file that is too large, so callers only have to stop when this returns
// false. A missing file has size 0 and no header, passes here and fails later when it is opened.
bool PictureFileWithinLimits(const QString& APath) {
  const QFileInfo info(APath);
  // The header tells the size without decoding; each pixel takes four bytes decoded.
  const QSize size = QImageReader(APath).size();
  // One factor is widened before multiplying: 100000 by 100000 is 10000000000 pixels, too much for
  // an int. A header that gives no size counts as 0 pixels, which leaves the decision to the
  // decoder.
  const qint64 pixels = size.isValid() ? qint64(size.width()) * size.height() : 0;
  // The decoder's limit in megabytes becomes a number of pixels. A limit of 256, for instance,
  // would give 256 * 1024 * 1024 / 4 = 67108864 pixels, which the message below would show as 67
  // million.
  const qint64 maxPixels = qint64(TSPicture::AllocationLimitMB) * 1024 * 1024 / 4;
  if (info.size() <= MaxPictureFileSize && pixels <= maxPixels) return true;
  NotifyEvent(9980, {info.fileName(), QString::number(MaxPictureFileSize / (1024 * 1024)),
                     QString::number(maxPixels / 1000000)}, false);
  return false;
}

// Reads the whole file and hands its undecoded bytes to the picture together with the class that
// fits them. It reports nothing itself; a false result covers a file that does not open, is too
// large, has another format or is refused by SetGraphic.
bool ReadPictureFile(const QString& APath, TSPicture& APicture) {
  QFile file(APath);
  // The size is tested again on the opened file, since this function can be called without
  // PictureFileWithinLimits.
  if (!file.open(QIODevice::ReadOnly) || file.size() > MaxPictureFileSize) return false;
  const QByteArray data = file.readAll();
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  // The format is recognised from the content and not from the extension, so a JPEG saved with the
  // ending .png still becomes a TJPEGImage. The buffer must be open by now for the reader to look
  // into it.
  const QString graphicClass = GraphicClassOfFormat(QImageReader::imageFormat(&buffer));
  return !graphicClass.isEmpty() && APicture.SetGraphic(graphicClass, data);
}

// ---- pattern

TSChartBrushFrame::TSChartBrushFrame(QWidget* AParent) : TSChartElementFrame(AParent), FBackgroundColor(clWindow) {
  cmbBrush = NewOwnerDrawCombo(this, "cmbBrush", 1.2);
  // A pattern's id is both its item's index and its data, from 0 to ChartBrushCount - 1.
  for (int id = 0; id < ChartBrushCount; ++id) cmbBrush->addItem(QString::number(id), id);
  // This runs when the combo is painted, after the constructor has finished, so it may use cpColor
  // although that is created further down.
  cmbBrush->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    if (!cmbBrush->isEnabled() || AIndex < 0) {
      DrawEmptyChartItem(APainter, ARect);
      return;
    }
    const TColor color = cpColor->SelectedColor();
    // Inverted swaps the pattern and background colours in the preview alone. Apply stores the
    // picked colour in the same field either way.
    DrawChartBrushItem(APainter, PreviewRect(ARect, ScaledPixels(2)), cmbBrush->itemData(AIndex).toInt(),
                       Inverted ? FBackgroundColor : color, Inverted ? color : FBackgroundColor);
  };
  cpColor = NewFillColorPicker(this, "cpColor");
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(cmbBrush, 1);
  layout->addWidget(cpColor);
  // The items are drawn in the picked colour, so a new colour must repaint the combo too, even
  // though its index has not changed.
  auto changed = [this] {
    cmbBrush->update();
    DoChange();
  };
  connect(cmbBrush, &QComboBox::currentIndexChanged, this, changed);
  cpColor->OnChange = changed;
}

// The background serves the preview and is not part of what Apply writes, so setting it raises no
// change.
void TSChartBrushFrame::SetBackgroundColor(TColor AColor) {
  FBackgroundColor = AColor;
  cmbBrush->update();
}

void TSChartBrushFrame::Link(TSChartBrush* AChartBrush) {
  fChartBrush = AChartBrush;
  // Every link resets the preview background to the window colour. An owner with a colour of its
  // own has to call SetBackgroundColor after linking, as TSChartBackgroundFrame does.
  FBackgroundColor = clWindow;
  UpdateControls();
}

void TSChartBrushFrame::LinkControls() {
  if (!fChartBrush) return;
  // Without the blocker, selecting the stored pattern would raise a change the user did not make.
  // An id that is not in the list selects nothing.
  const QSignalBlocker blocker(cmbBrush);
  cmbBrush->setCurrentIndex(cmbBrush->findData(fChartBrush->BrushId));
  cpColor->SetSelectedColor(fChartBrush->Color);
  cmbBrush->update();
}

void TSChartBrushFrame::Apply(TSChartBrush& AChartBrush) const {
  // With nothing selected the stored id stays, so a pattern the list does not offer survives an
  // Apply.
  if (cmbBrush->currentIndex() >= 0) AChartBrush.BrushId = cmbBrush->currentData().toInt();
  AChartBrush.Color = cpColor->SelectedColor();
}

// ---- texture

TSChartTextureFrame::TSChartTextureFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cmbPicture = NewOwnerDrawCombo(this, "cmbPicture", 1.2);
  // The built-in textures have equal index and data. A picture loaded by the user becomes one more
  // item after them, added when it is first needed.
  for (int id = 0; id < ChartTextureCount; ++id) cmbPicture->addItem(QString::number(id), id);
  cmbPicture->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    if (!cmbPicture->isEnabled() || AIndex < 0) {
      DrawEmptyChartItem(APainter, ARect);
      return;
    }
    const QImage image = AIndex == UserPictureIndex() ? FPicture.Image() : LoadChartTextureBitmap(AIndex);
    DrawChartTextureItem(APainter, PreviewRect(ARect, ScaledPixels(2)), image);
  };
  pbPicture = new QPushButton(QStringLiteral("Sfog&lia..."), this);
  pbPicture->setObjectName(QStringLiteral("pbPicture"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(cmbPicture, 1);
  layout->addWidget(pbPicture);
  connect(cmbPicture, &QComboBox::currentIndexChanged, this, [this] {
    cmbPicture->update();
    DoChange();
  });
  connect(pbPicture, &QPushButton::clicked, this, &TSChartTextureFrame::pbPictureClick);
}

// The first index after the built-in textures: with 20 of them, 0 to 19 would be textures and 20
// the user's picture.
int TSChartTextureFrame::UserPictureIndex() { return ChartTextureCount; }

void TSChartTextureFrame::SelectUserEntry() {
  // The entry is added once. Until then the count equals UserPictureIndex, afterwards it is one
  // higher and the test fails. Its data of -1 keeps it apart from the texture ids that findData
  // looks for.
  if (cmbPicture->count() <= UserPictureIndex()) cmbPicture->addItem(QStringLiteral("Immagine"), -1);
  const QSignalBlocker blocker(cmbPicture);
  cmbPicture->setCurrentIndex(UserPictureIndex());
}

void TSChartTextureFrame::Link(TSChartTexture* AChartTexture) {
  fChartTexture = AChartTexture;
  UpdateControls();
}

void TSChartTextureFrame::LinkControls() {
  if (!fChartTexture) return;
  // A stored picture wins over the texture id, so the id matters only when there is no graphic.
  if (fChartTexture->Picture && fChartTexture->Picture->HasGraphic()) {
    // FPicture is what the frame draws and applies. Loading another file replaces it here, and a
    // texture receives it in Apply.
    FPicture = *fChartTexture->Picture;
    SelectUserEntry();
  } else {
    // The user's picture stays offered until another one is loaded.
    const QSignalBlocker blocker(cmbPicture);
    cmbPicture->setCurrentIndex(cmbPicture->findData(fChartTexture->TextureId));
  }
  cmbPicture->update();
}

// Writes either the user's picture or a built-in texture, and leaves the texture holding one of
// the two, not both.
void TSChartTextureFrame::Apply(TSChartTexture& AChartTexture) const {
  if (cmbPicture->currentIndex() == UserPictureIndex() && FPicture.HasGraphic()) {
    AChartTexture.AcquirePicture() = FPicture;
    // The id has no meaning beside a picture, as linking looks at the picture first; 0 gives it a
    // defined value.
    AChartTexture.TextureId = 0;
    return;
  }
  // A picture left behind would win over the id at the next link, and the chosen texture would not
  // show.
  AChartTexture.ReleasePicture();
  // For the built-in items the index is the id. No selection, index -1, is stored as texture 0.
  AChartTexture.TextureId = std::max(0, cmbPicture->currentIndex());
}

// The limits are checked before any decoding. When the file is refused or cannot be decoded, the
// user is told and the frame keeps its picture and selection; on success the picture is selected
// and the change raised.
bool TSChartTextureFrame::LoadPictureFile(const QString& APath) {
  if (!PictureFileWithinLimits(APath)) return false;
  const QImage image = [&] {
    // The wait scope sits inside the lambda so that it has ended before a message can come up
    // below.
    TSWaitScope wait(true);
    return DecodePictureFile(APath);
  }();
  if (image.isNull()) {
    NotifyEvent(9406, {}, false);
    return false;
  }
  // Kept as a PNG of the same size, whatever the file's format.
  FPicture.SetImage(image);
  // The picture is in place before its entry is selected, because painting that entry reads
  // FPicture.
  SelectUserEntry();
  cmbPicture->update();
  // SelectUserEntry blocks the combo's signal, so the change is raised here. That also covers a
  // second picture loaded while the entry is already selected, when the index would not change at
  // all.
  DoChange();
  return true;
}

void TSChartTextureFrame::pbPictureClick() {
  // The dialog works on a local path, so cancelling leaves the remembered one as it was.
  QString path = FImageFilePath;
  // The kinds a stored picture decodes, as for wall papers: metafiles and icons never load.
  if (!ExecuteOpenDialog(path, QString(), GetWallPaperFilesFilter(), QString())) return;
  // Remembered before loading, so the next dialog starts from this file even when it turns out to
  // be unusable.
  FImageFilePath = path;
  LoadPictureFile(path);
}

// ---- gradient

TSChartGradientFrame::TSChartGradientFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  cmbDirection = NewOwnerDrawCombo(this, "cmbDirection", 1.2);
  for (TSChartGradientDirection direction : GradientDirections()) cmbDirection->addItem(EnumName(direction), Ord(direction));
  cmbDirection->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    if (!cmbDirection->isEnabled() || AIndex < 0) {
      DrawEmptyChartItem(APainter, ARect);
      return;
    }
    APainter.fillRect(ARect, ColorToQColor(clWindow));
    // Each item shows its own direction with the colours currently being edited, so the list
    // previews the real gradient and not a fixed sample.
    DrawChartGradientItem(APainter, PreviewRect(ARect, 2), FCustomTeeGradient, GradientDirections()[AIndex]);
  };
  pbProperties = new QPushButton(QStringLiteral("&Imposta..."), this);
  pbProperties->setObjectName(QStringLiteral("pbProperties"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(cmbDirection, 1);
  layout->addWidget(pbProperties);
  connect(cmbDirection, &QComboBox::currentIndexChanged, this, [this](int AIndex) {
    // Index -1, no selection, must not reach the array; the direction then stays as it is.
    if (AIndex >= 0) FCustomTeeGradient.Direction = GradientDirections()[AIndex];
    DoChange();
  });
  connect(pbProperties, &QPushButton::clicked, this, [this] { pbPropertiesClick(); });
}

void TSChartGradientFrame::pbPropertiesClick() {
  // The form is declared outside the inner block so that the wait ends once it is built, before it
  // opens. It is destroyed when this method returns, so it must not be needed after Open.
  std::unique_ptr<TfrmChartGradient> form;
  {
    const TSWaitScope wait(true);
    form = std::make_unique<TfrmChartGradient>(window());
  }
  form->Open(this);
}

void TSChartGradientFrame::Link(TSChartGradient* AChartGradient) {
  fChartGradient = AChartGradient;
  // The gradient is turned into FCustomTeeGradient, the working gradient that the preview and
  // Apply use from then on. The leading colons are needed because the frame's own Apply hides the
  // function of the same name.
  if (AChartGradient) ::Apply(*AChartGradient, FCustomTeeGradient);
  UpdateControls();
}

void TSChartGradientFrame::LinkControls() {
  const QSignalBlocker blocker(cmbDirection);
  // Reads the working gradient and not the linked one, so RefreshControls can show edits that have
  // not been applied yet.
  cmbDirection->setCurrentIndex(cmbDirection->findData(Ord(FCustomTeeGradient.Direction)));
  cmbDirection->update();
}

// For edits made directly to the working gradient. Calling Link instead would load the linked
// gradient again and lose them.
void TSChartGradientFrame::RefreshControls() {
  UpdateControls();
  DoChange();
}

// Repaints the preview but raises no change, so the caller decides whether the new colour counts
// as an edit.
void TSChartGradientFrame::SetEndColor(TColor AColor) {
  FCustomTeeGradient.EndColor = AColor;
  cmbDirection->update();
}

void TSChartGradientFrame::Apply(TSChartGradient& AChartGradient) const {
  AChartGradient.Balance = FCustomTeeGradient.Balance;
  AChartGradient.Direction = FCustomTeeGradient.Direction;
  AChartGradient.StartColor = FCustomTeeGradient.StartColor;
  // Without a middle colour the stored one stays for a later switch back, so an untouched
  // gradient applies unchanged.
  if (FCustomTeeGradient.MidColor != clNone) AChartGradient.MiddleColor = FCustomTeeGradient.MidColor;
  AChartGradient.EndColor = FCustomTeeGradient.EndColor;
  // The option records whether the middle colour counts. With clNone it is cleared while the old
  // MiddleColor stays stored; with a real colour both are written.
  AChartGradient.Options.Set(TSChartGradientOption::cgoUseMiddleColor, FCustomTeeGradient.MidColor != clNone);
}

// ---- background

TSChartBackgroundFrame::TSChartBackgroundFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  // The five radio buttons share this frame as their parent, which makes Qt treat them as one
  // exclusive group: checking one clears the others.
  rbBrush = NewRadioButton(this, "rbBrush", QStringLiteral("&Motivo:"));
  rbColor = NewRadioButton(this, "rbColor", QStringLiteral("Ti&nta unita:"));
  rbGradient = NewRadioButton(this, "rbGradient", QStringLiteral("S&fumatura:"));
  rbTexture = NewRadioButton(this, "rbTexture", QStringLiteral("&Trama:"));
  rbTransparent = NewRadioButton(this, "rbTransparent", QStringLiteral("T&rasparente"));
  cpColor = NewFillColorPicker(this, "cpColor");
  frameBrush = new TSChartBrushFrame(this);
  frameBrush->setObjectName(QStringLiteral("frameBrush"));
  frameGradient = new TSChartGradientFrame(this);
  frameGradient->setObjectName(QStringLiteral("frameGradient"));
  frameTexture = new TSChartTextureFrame(this);
  frameTexture->setObjectName(QStringLiteral("frameTexture"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(rbBrush, 0, 0);
  layout->addWidget(frameBrush, 0, 1);
  layout->addWidget(rbColor, 1, 0);
  layout->addWidget(cpColor, 1, 1, Qt::AlignLeft);
  layout->addWidget(rbGradient, 2, 0);
  layout->addWidget(frameGradient, 2, 1);
  layout->addWidget(rbTexture, 3, 0);
  layout->addWidget(frameTexture, 3, 1);
  layout->addWidget(rbTransparent, 4, 0);
  LinkChildFrame(frameBrush);
  LinkChildFrame(frameGradient);
  LinkChildFrame(frameTexture);
  for (QRadioButton* button : {rbBrush, rbColor, rbGradient, rbTexture, rbTransparent})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateControlsState();
      DoChange();
    });
  cpColor->OnChange = [this] {
    // A pattern is drawn over the plain colour, so the pattern preview has to follow it. That call
    // raises no change, which leaves one for the whole step.
    frameBrush->SetBackgroundColor(cpColor->SelectedColor());
    DoChange();
  };
}

void TSChartBackgroundFrame::Link(TSChartBackground* AChartBackground) {
  fChartBackground = AChartBackground;
  if (AChartBackground) {
    // The embedded frames are linked before this frame's own controls are filled. Linking
    // frameBrush resets its background to the window colour, and LinkControls then sets the right
    // one; in the opposite order it would be lost.
    frameBrush->Link(&AChartBackground->Brush);
    frameGradient->Link(&AChartBackground->Gradient);
    frameTexture->Link(&AChartBackground->Texture);
  }
  UpdateControls();
}

void TSChartBackgroundFrame::LinkControls() {
  if (!fChartBackground) return;
  using enum TSChartBackgroundKind;
  // The kind's ordinal is the index, so the buttons must stand in the order of the enumeration:
  // cbkBrush, 0, gives rbBrush and cbkTransparent, 4, gives rbTransparent. The assertion checks
  // these two ends when compiling, not the three between.
  const std::array<QRadioButton*, 5> buttons = {rbBrush, rbColor, rbGradient, rbTexture, rbTransparent};
  static_assert(Ord(cbkBrush) == 0 && Ord(cbkTransparent) == 4);
  SetCheckedSilent(buttons[Ord(fChartBackground->Kind)], true);
  cpColor->SetSelectedColor(fChartBackground->Color);
  frameBrush->SetBackgroundColor(fChartBackground->Color);
}

void TSChartBackgroundFrame::Apply(TSChartBackground& AChartBackground) const {
  using enum TSChartBackgroundKind;
  // Only the chosen kind's settings are written. The others keep their stored values, so a
  // gradient is still there after a switch to a plain colour and back.
  if (rbColor->isChecked()) {
    AChartBackground.Kind = cbkColor;
    AChartBackground.Color = cpColor->SelectedColor();
  } else if (rbBrush->isChecked()) {
    AChartBackground.Kind = cbkBrush;
    // A pattern needs the plain colour as well, as the background behind it.
    AChartBackground.Color = cpColor->SelectedColor();
    frameBrush->Apply(AChartBackground.Brush);
  } else if (rbGradient->isChecked()) {
    AChartBackground.Kind = cbkGradient;
    frameGradient->Apply(AChartBackground.Gradient);
  } else if (rbTexture->isChecked()) {
    AChartBackground.Kind = cbkTexture;
    frameTexture->Apply(AChartBackground.Texture);
  } else {
    AChartBackground.Kind = cbkTransparent;
  }
  // A picture is kept only while the texture is in use; the texture id stays for a later switch
  // back.
  if (AChartBackground.Kind != cbkTexture) AChartBackground.Texture.ReleasePicture();
}

void TSChartBackgroundFrame::UpdateControlsState() {
  // The walk enables every control alike; the gradient choice stays off where the
  // owner cannot show one.
  if (!FGradientEnabled) EnableControl(rbGradient, false);
  // rbColor stands for the state of the whole frame, because no rule here disables it by itself.
  // rbGradient could not serve, as it may be off in an enabled frame.
  const bool active = rbColor->isEnabled();
  EnableControl(cpColor, active && rbColor->isChecked());
  // The inner controls are set one by one because the pass has already enabled them along with the
  // frame. Only those beside the checked button stay usable.
  EnableControls({frameBrush->cmbBrush, frameBrush->cpColor}, active && rbBrush->isChecked());
  EnableControls({frameGradient->cmbDirection, frameGradient->pbProperties}, active && rbGradient->isChecked());
  EnableControls({frameTexture->cmbPicture, frameTexture->pbPicture}, active && rbTexture->isChecked());
}

// The flag is kept because each later enable pass would otherwise turn the gradient button on
// again.
void TSChartBackgroundFrame::EnableGradientControls(bool AEnabled) {
  FGradientEnabled = AEnabled;
  EnableControl(rbGradient, AEnabled);
  // A choice that is no longer offered falls back to the plain colour. No change is raised, but
  // the next Apply stores cbkColor.
  if (!AEnabled && rbGradient->isChecked()) SetCheckedSilent(rbColor, true);
  UpdateControlsState();
}

// ---- shape

TSChartShapeFrame::TSChartShapeFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  QWidget* content = nullptr;
  // The three frames are created without a parent and pass to their group boxes in NewGroup.
  frameBackground = new TSChartBackgroundFrame;
  frameBackground->setObjectName(QStringLiteral("frameBackground"));
  auto* gbBackground = NewGroup(this, "gbBackground", QStringLiteral(" Sfondo "), content, frameBackground);
  frameBorder = new TSChartPenFrame;
  frameBorder->setObjectName(QStringLiteral("frameBorder"));
  auto* gbBorder = NewGroup(this, "gbBorder", QStringLiteral(" Bordo "), content, frameBorder);
  frameShadow = new TSChartShadowFrame;
  frameShadow->setObjectName(QStringLiteral("frameShadow"));
  auto* gbShadow = NewGroup(this, "gbShadow", QStringLiteral(" Ombra "), content, frameShadow);
  txtTransparency = NewChartSpinEdit(this, "txtTransparency", 0, 100);
  cbRounded = new QCheckBox(QStringLiteral("&Angoli arrotondati"), this);
  cbRounded->setObjectName(QStringLiteral("cbRounded"));
  auto* layout = new QGridLayout(this);
  // The background group spans two rows, beside the border above and the shadow below.
  layout->addWidget(gbBackground, 0, 0, 2, 1);
  layout->addWidget(gbBorder, 0, 1);
  layout->addWidget(gbShadow, 1, 1);
  auto* lblTransparency = new QLabel(QStringLiteral("Tra&sparenza (%):"), this);
  lblTransparency->setObjectName(QStringLiteral("lblTransparency"));
  lblTransparency->setBuddy(txtTransparency);
  auto* row = new QHBoxLayout;
  row->addWidget(lblTransparency);
  row->addWidget(txtTransparency);
  row->addWidget(cbRounded);
  row->addStretch(1);
  layout->addLayout(row, 2, 0, 1, 2);
  LinkChildFrame(frameBackground);
  LinkChildFrame(frameBorder);
  LinkChildFrame(frameShadow);
  connect(txtTransparency, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(cbRounded, &QCheckBox::clicked, this, [this] { DoChange(); });
}

void TSChartShapeFrame::Link(TSChartShape* AChartShape) {
  fChartShape = AChartShape;
  if (AChartShape) {
    // Each embedded frame keeps its own link to its part of the shape; this frame fills only the
    // transparency and the rounded corners.
    frameBackground->Link(&AChartShape->Background);
    frameBorder->Link(&AChartShape->Border);
    frameShadow->Link(&AChartShape->Shadow);
  }
  UpdateControls();
}

void TSChartShapeFrame::LinkControls() {
  if (!fChartShape) return;
  txtTransparency->InitValue(fChartShape->Transparency);
  SetCheckedSilent(cbRounded, fChartShape->Options.Contains(TSChartShapeOption::csoRounded));
}

void TSChartShapeFrame::Apply(TSChartShape& AChartShape) const {
  frameBackground->Apply(AChartShape.Background);
  frameBorder->Apply(AChartShape.Border);
  frameShadow->Apply(AChartShape.Shadow);
  AChartShape.Transparency = txtTransparency->AsInteger();
  // The options are rebuilt from the one box shown here, so any option other than csoRounded is
  // cleared.
  AChartShape.Options.Clear();
  if (cbRounded->isChecked()) AChartShape.Options.Include(TSChartShapeOption::csoRounded);
}

// ---- band

TSChartBandFrame::TSChartBandFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  rbColor = NewRadioButton(this, "rbColor", QStringLiteral("Ti&nta unita:"));
  rbGradient = NewRadioButton(this, "rbGradient", QStringLiteral("S&fumatura:"));
  cpColor = NewFillColorPicker(this, "cpColor");
  frameGradient = new TSChartGradientFrame(this);
  frameGradient->setObjectName(QStringLiteral("frameGradient"));
  txtTransparency = NewChartSpinEdit(this, "txtTransparency", 0, 100);
  auto* lblTransparency = new QLabel(QStringLiteral("Tra&sparenza (%):"), this);
  lblTransparency->setObjectName(QStringLiteral("lblTransparency"));
  lblTransparency->setBuddy(txtTransparency);
  auto* layout = new QGridLayout(this);
  layout->addWidget(rbColor, 0, 0);
  layout->addWidget(cpColor, 0, 1, Qt::AlignLeft);
  layout->addWidget(rbGradient, 1, 0);
  layout->addWidget(frameGradient, 1, 1);
  layout->addWidget(lblTransparency, 2, 0);
  layout->addWidget(txtTransparency, 2, 1, Qt::AlignLeft);
  LinkChildFrame(frameGradient);
  for (QRadioButton* button : {rbColor, rbGradient})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateControlsState();
      DoChange();
    });
  cpColor->OnChange = [this] { DoChange(); };
  connect(txtTransparency, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSChartBandFrame::Link(TSChartBand* AChartBand) {
  fChartBand = AChartBand;
  if (AChartBand) frameGradient->Link(&AChartBand->Gradient);
  UpdateControls();
}

void TSChartBandFrame::LinkControls() {
  if (!fChartBand) return;
  // Every kind other than the gradient is shown as a plain colour.
  SetCheckedSilent(fChartBand->Kind == TSChartBandKind::cbnkGradient ? rbGradient : rbColor, true);
  cpColor->SetSelectedColor(fChartBand->Color);
  txtTransparency->InitValue(fChartBand->Transparency);
}

// Unlike the background frame, this writes the colour and the gradient whichever is chosen, so
// edits to the unused one are stored too.
void TSChartBandFrame::Apply(TSChartBand& AChartBand) const {
  AChartBand.Kind = rbGradient->isChecked() ? TSChartBandKind::cbnkGradient : TSChartBandKind::cbnkColor;
  AChartBand.Color = cpColor->SelectedColor();
  frameGradient->Apply(AChartBand.Gradient);
  AChartBand.Transparency = txtTransparency->AsInteger();
}

void TSChartBandFrame::UpdateControlsState() {
  // The pass has run by now, so each button's enabled state tells whether the frame is active, and
  // its check mark decides about the controls beside it.
  EnableControl(cpColor, rbColor->isEnabled() && rbColor->isChecked());
  EnableControls({frameGradient->cmbDirection, frameGradient->pbProperties},
                 rbGradient->isEnabled() && rbGradient->isChecked());
}

// ---- grid bands

TSChartGridBandFrame::TSChartGridBandFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  QWidget* content = nullptr;
  // Each band has a frame of its own, so its radio buttons form a separate group and the two bands
  // can differ in kind.
  frameChartBand1 = new TSChartBandFrame;
  frameChartBand1->setObjectName(QStringLiteral("frameChartBand1"));
  gbBand1 = NewGroup(this, "gbBand1", QStringLiteral(" Banda 1 "), content, frameChartBand1);
  frameChartBand2 = new TSChartBandFrame;
  frameChartBand2->setObjectName(QStringLiteral("frameChartBand2"));
  gbBand2 = NewGroup(this, "gbBand2", QStringLiteral(" Banda 2 "), content, frameChartBand2);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(gbBand1);
  layout->addWidget(gbBand2);
  LinkChildFrame(frameChartBand1);
  LinkChildFrame(frameChartBand2);
}

// No pointer to the grid band is kept, since each band frame holds the link to its own half. Null
// leaves both links as they were.
void TSChartGridBandFrame::Link(TSChartGridBand* AChartGridBand) {
  if (AChartGridBand) {
    frameChartBand1->Link(&AChartGridBand->ChartBand1);
    frameChartBand2->Link(&AChartGridBand->ChartBand2);
  }
  UpdateControls();
}

void TSChartGridBandFrame::Apply(TSChartGridBand& AChartGridBand) const {
  frameChartBand1->Apply(AChartGridBand.ChartBand1);
  frameChartBand2->Apply(AChartGridBand.ChartBand2);
}

// ---- point symbol

TSChartPointerFrame::TSChartPointerFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cbVisible = new QCheckBox(QStringLiteral("&Visibile"), this);
  // GetVisibleCheckBox searches for exactly this name, and through it the box governs all the
  // other controls of the frame.
  cbVisible->setObjectName(QStringLiteral("cbVisible"));
  cmbStyle = NewOwnerDrawCombo(this, "cmbStyle", 1.0);
  for (TSeriesPointerStyle style : PointerStyles()) cmbStyle->addItem(EnumName(style), Ord(style));
  cmbStyle->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    if (!cmbStyle->isEnabled() || AIndex < 0) {
      DrawEmptyChartItem(APainter, ARect);
      return;
    }
    APainter.fillRect(ARect, ColorToQColor(clWindow));
    DrawChartPointerItem(APainter, ARect, PointerStyles()[AIndex], 4);
  };
  txtWidth = NewChartSpinEdit(this, "txtWidth", 1, 100);
  txtHeight = NewChartSpinEdit(this, "txtHeight", 1, 100);
  txtTransparency = NewChartSpinEdit(this, "txtTransparency", 0, 100);
  QWidget* content = nullptr;
  frameBackground = new TSChartBackgroundFrame;
  frameBackground->setObjectName(QStringLiteral("frameBackground"));
  gbBackground = NewGroup(this, "gbBackground", QStringLiteral(" Riempimento "), content, frameBackground);
  frameBorder = new TSChartPenFrame;
  frameBorder->setObjectName(QStringLiteral("frameBorder"));
  gbBorder = NewGroup(this, "gbBorder", QStringLiteral(" Bordo "), content, frameBorder);
  auto* layout = new QGridLayout(this);
  layout->addWidget(cbVisible, 0, 0, 1, 2);
  int row = 1;
  // The controls are cast to QWidget so that all the tuples have one type, as the list requires.
  // They take rows 1 to 4; the counter ends at 5, which puts the fill in row 5 and the border in
  // row 6.
  for (auto [caption, edit, name] :
       {std::tuple{QStringLiteral("&Stile:"), static_cast<QWidget*>(cmbStyle), "lblStyle"},
        std::tuple{QStringLiteral("&Larghezza:"), static_cast<QWidget*>(txtWidth), "lblWidth"},
        std::tuple{QStringLiteral("&Altezza:"), static_cast<QWidget*>(txtHeight), "lblHeight"},
        std::tuple{QStringLiteral("&Trasparenza (%):"), static_cast<QWidget*>(txtTransparency), "lblTransparency"}}) {
    auto* label = new QLabel(caption, this);
    label->setObjectName(QLatin1String(name));
    label->setBuddy(edit);
    layout->addWidget(label, row, 0);
    layout->addWidget(edit, row++, 1);
  }
  layout->addWidget(gbBackground, row, 0, 1, 2);
  layout->addWidget(gbBorder, row + 1, 0, 1, 2);
  LinkChildFrame(frameBackground);
  LinkChildFrame(frameBorder);
  // VisibleChanged reruns the enable pass before raising the change: clearing the box greys out
  // everything but the box itself.
  connect(cbVisible, &QCheckBox::clicked, this, [this] { VisibleChanged(); });
  connect(cmbStyle, &QComboBox::currentIndexChanged, this, [this] { DoChange(); });
  for (TSSpinEdit* edit : {txtWidth, txtHeight, txtTransparency})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSChartPointerFrame::Link(TSChartPointer* AChartPointer) {
  fChartPointer = AChartPointer;
  if (AChartPointer) {
    frameBackground->Link(&AChartPointer->Background);
    frameBorder->Link(&AChartPointer->Border);
  }
  UpdateControls();
}

void TSChartPointerFrame::LinkControls() {
  if (!fChartPointer) return;
  // The check mark must be set before the enable pass that follows the filling, because that pass
  // reads it.
  SetCheckedSilent(cbVisible, fChartPointer->Visible);
  {
    const QSignalBlocker blocker(cmbStyle);
    // A stored style outside the ten offered selects nothing, and Apply then leaves it as it is.
    cmbStyle->setCurrentIndex(cmbStyle->findData(Ord(fChartPointer->Style)));
  }
  txtWidth->InitValue(fChartPointer->Width);
  txtHeight->InitValue(fChartPointer->Height);
  txtTransparency->InitValue(fChartPointer->Transparency);
}

void TSChartPointerFrame::Apply(TSChartPointer& AChartPointer) const {
  // Where the owner has hidden the box, the stored visibility is kept. The test is isHidden
  // because isVisible would also be false while the dialog or the tab around the frame is not
  // showing.
  if (!cbVisible->isHidden()) AChartPointer.Visible = cbVisible->isChecked();
  if (cmbStyle->currentIndex() >= 0) AChartPointer.Style = TSeriesPointerStyle(cmbStyle->currentData().toInt());
  AChartPointer.Width = txtWidth->AsInteger();
  AChartPointer.Height = txtHeight->AsInteger();
  AChartPointer.Transparency = txtTransparency->AsInteger();
  frameBackground->Apply(AChartPointer.Background);
  frameBorder->Apply(AChartPointer.Border);
}
