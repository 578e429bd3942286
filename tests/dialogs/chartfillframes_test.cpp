// The chart fill and symbol frames in a host dialog: backgrounds and their kinds, the
// texture's own picture from a file, gradients, bands, point symbols, and the pictures of
// their owner-drawn lists.
#include <QBuffer>
#include <QCheckBox>
#include <QPainter>
#include <QFile>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "chartframehost.h"
#include "charts/chartpictures.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartgradientform.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartelements.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/smalldialogs.h"
#include "shell/customform.h"
#include "gui/spinedit.h"
#include "support/referenceimage.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// Checks the frames by one round trip: link a chart element to a frame in a host, work the
// controls, then Apply into an element and compare its fields. Until Apply runs, edits stay in the
// frame, so the tests look at the frame and at the element separately. The host's Changes counter
// shows which steps count as an edit and which pass silently. Modal dialogs are answered by
// handlers installed before the click that opens them and removed after it, since the handlers
// refer to locals. This helper's picture is one flat colour but for its top left pixel.
QImage TestPicture(int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_RGB32);
  image.fill(QColor(10, 200, 30));
  image.setPixelColor(0, 0, QColor(250, 0, 0));
  return image;
}

// ---- background

TEST(ChartBackgroundFrameTest, TexturePictureSurvivesApplyUntilAnotherKindIsChosen) {
  TSChartFrameHost<TSChartBackgroundFrame> host;
  TSChartBackground background;
  background.Kind = TSChartBackgroundKind::cbkTexture;
  // The element holds its own picture, so the frame must show the user picture entry of the list
  // instead of a built-in texture.
  background.Texture.AcquirePicture().SetImage(TestPicture(5, 4));
  host.Frame->Link(&background);
  EXPECT_TRUE(host.Frame->rbTexture->isChecked());
  EXPECT_EQ(host.Frame->frameTexture->cmbPicture->currentIndex(), TSChartTextureFrame::UserPictureIndex());
  // Applying back into the linked element without an edit must not lose the picture: it still
  // measures 5 x 4 afterwards.
  host.Frame->Apply(background);
  ASSERT_TRUE(background.Texture.Picture);
  EXPECT_EQ(background.Texture.Picture->Image().size(), QSize(5, 4));
  EXPECT_EQ(background.Kind, TSChartBackgroundKind::cbkTexture);

  // Choosing another kind counts as one change. The next Apply then drops the picture from the
  // element, so a background of kind colour carries no leftover image.
  host.Frame->rbColor->click();
  EXPECT_EQ(host.Changes, 1);
  host.Frame->Apply(background);
  EXPECT_EQ(background.Kind, TSChartBackgroundKind::cbkColor);
  EXPECT_FALSE(background.Texture.Picture);
}

// What Apply writes for each radio button.
TEST(ChartBackgroundFrameTest, EachKindWritesItsOwnParts) {
  // Pairs a radio button's object name with the kind Apply must write when that button is chosen.
  struct TSKindCase {
    const char* Button;
    TSChartBackgroundKind Kind;
  };
  const TSKindCase cases[] = {{"rbBrush", TSChartBackgroundKind::cbkBrush},
                              {"rbColor", TSChartBackgroundKind::cbkColor},
                              {"rbGradient", TSChartBackgroundKind::cbkGradient},
                              {"rbTexture", TSChartBackgroundKind::cbkTexture},
                              {"rbTransparent", TSChartBackgroundKind::cbkTransparent}};
  for (const TSKindCase& c : cases) {
    SCOPED_TRACE(c.Button);
    // A new host and background for each case keep one case's radio state from reaching the next.
    TSChartFrameHost<TSChartBackgroundFrame> host;
    TSChartBackground background;
    // The parts get recognisable values whatever the kind, so a part written for the wrong kind
    // shows up. With rbTexture, for example, TextureId must arrive as 5 while BrushId stays 0.
    background.Brush.BrushId = 7;
    background.Color = 0x0000FF;
    background.Gradient.Direction = TSChartGradientDirection::cgdRadial;
    background.Texture.TextureId = 5;
    host.Frame->Link(&background);
    // The button is found by its object name, so renaming a radio button in the frame makes
    // findChild return null here.
    host.Frame->findChild<QRadioButton*>(QLatin1String(c.Button))->click();
    // Apply writes into a fresh element and not the linked one, so whatever the chosen kind does
    // not write still has its default value.
    TSChartBackground applied;
    host.Frame->Apply(applied);
    EXPECT_EQ(applied.Kind, c.Kind);
    // The colour belongs to two kinds: a plain colour fill, and a brush, whose pattern is drawn
    // over it. For the other three kinds the default must remain.
    EXPECT_EQ(applied.Color, c.Kind == TSChartBackgroundKind::cbkColor || c.Kind == TSChartBackgroundKind::cbkBrush
                                 ? TColor(0x0000FF)
                                 : TSChartBackground().Color);
    EXPECT_EQ(applied.Brush.BrushId, c.Kind == TSChartBackgroundKind::cbkBrush ? 7 : 0);
    EXPECT_EQ(applied.Gradient.Direction, c.Kind == TSChartBackgroundKind::cbkGradient
                                               ? TSChartGradientDirection::cgdRadial
                                               : TSChartBackground().Gradient.Direction);
    EXPECT_EQ(applied.Texture.TextureId, c.Kind == TSChartBackgroundKind::cbkTexture ? 5 : 0);
    // Only the chosen kind's controls are usable.
    EXPECT_EQ(host.Frame->frameBrush->cmbBrush->isEnabled(), c.Kind == TSChartBackgroundKind::cbkBrush);
    // The colour picker is usable for the plain colour only, although a brush background writes
    // the colour as well.
    EXPECT_EQ(host.Frame->cpColor->isEnabled(), c.Kind == TSChartBackgroundKind::cbkColor);
    EXPECT_EQ(host.Frame->frameGradient->cmbDirection->isEnabled(), c.Kind == TSChartBackgroundKind::cbkGradient);
    EXPECT_EQ(host.Frame->frameTexture->pbPicture->isEnabled(), c.Kind == TSChartBackgroundKind::cbkTexture);
  }
}

// Two conditions decide whether a fill control is usable: the symbol must be visible, and the
// control must belong to the chosen kind. The first half switches the symbol off and expects
// everything disabled; the second switches it on and expects only the brush's controls back.
TEST(ChartBackgroundFrameTest, DisabledColourChoiceDisablesEveryFillControl) {
  // A point symbol switched off disables its fill, radio buttons included.
  TSChartFrameHost<TSChartPointerFrame> host;
  // The kind is set to brush while the symbol is hidden, so the frame has to remember it for the
  // moment the symbol is shown.
  TSChartPointer pointer;
  pointer.Visible = false;
  pointer.Background.Kind = TSChartBackgroundKind::cbkBrush;
  host.Frame->Link(&pointer);
  TSChartBackgroundFrame* background = host.Frame->frameBackground;
  EXPECT_FALSE(background->rbColor->isEnabled());
  for (QWidget* control : std::initializer_list<QWidget*>{
           background->cpColor, background->frameBrush->cmbBrush, background->frameBrush->cpColor,
           background->frameGradient->cmbDirection, background->frameGradient->pbProperties,
           background->frameTexture->cmbPicture, background->frameTexture->pbPicture, host.Frame->cmbStyle,
           host.Frame->frameBorder->cmbStyle})
    EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  // The click turns the symbol on. The brush list comes back because the kind is brush, and the
  // colour picker stays off for the same reason.
  host.Frame->cbVisible->click();
  EXPECT_TRUE(background->frameBrush->cmbBrush->isEnabled());
  EXPECT_FALSE(background->cpColor->isEnabled());
  EXPECT_TRUE(host.Frame->cmbStyle->isEnabled());
}

TEST(ChartBackgroundFrameTest, ShapesWithoutGradientFallBackToTheColour) {
  TSChartFrameHost<TSChartBackgroundFrame> host;
  TSChartBackground background;
  background.Kind = TSChartBackgroundKind::cbkGradient;
  host.Frame->Link(&background);
  // The gradient is the checked choice at this moment, so disabling it has to move the check to
  // another button, which is the colour.
  host.Frame->EnableGradientControls(false);
  EXPECT_FALSE(host.Frame->rbGradient->isEnabled());
  EXPECT_TRUE(host.Frame->rbColor->isChecked());
  // The fallback is the frame's own doing and not a user's edit, so the holder is not told of a
  // change.
  EXPECT_EQ(host.Changes, 0);
  // A later pass (relinking) keeps the gradient choice off.
  host.Frame->Link(&background);
  EXPECT_FALSE(host.Frame->rbGradient->isEnabled());
}

// ---- texture pictures

TEST(ChartTextureFrameTest, PictureFilesLoadAsPngsOfTheSameSize) {
  QTemporaryDir dir;
  TestPicture(7, 3).save(dir.filePath(QStringLiteral("a.png")));
  // JPEG loses detail, so pixels can differ after the conversion. The cases therefore compare the
  // sizes and not the colours.
  TestPicture(7, 3).save(dir.filePath(QStringLiteral("b.jpg")), "JPEG");
  struct TSFileCase {
    QString Path;
    QSize Size;
  };
  const TSFileCase cases[] = {{dir.filePath(QStringLiteral("a.png")), QSize(7, 3)},
                              {dir.filePath(QStringLiteral("b.jpg")), QSize(7, 3)},
                              {TestDataPath(QStringLiteral("dialogs/picture.gif")), QSize(2, 2)}};
  for (const TSFileCase& c : cases) {
    SCOPED_TRACE(c.Path.toStdString());
    // Collects the messages that loading would show. An empty list afterwards proves that the file
    // was accepted without a word.
    TSScriptedMessageUI ui;
    TSChartFrameHost<TSChartTextureFrame> host;
    TSChartTexture texture;
    host.Frame->Link(&texture);
    ASSERT_TRUE(host.Frame->LoadPictureFile(c.Path));
    EXPECT_TRUE(ui.Dialogs.isEmpty());
    EXPECT_EQ(host.Changes, 1);
    // Whatever the file's format, the frame keeps the picture as a PNG; the JPEG and GIF cases
    // show the conversion.
    EXPECT_EQ(host.Frame->Picture().GraphicClass(), QStringLiteral("TPngImage"));
    EXPECT_EQ(host.Frame->Picture().Image().size(), c.Size);
    EXPECT_EQ(host.Frame->cmbPicture->currentIndex(), TSChartTextureFrame::UserPictureIndex());
    host.Frame->Apply(texture);
    ASSERT_TRUE(texture.Picture);
    EXPECT_EQ(*texture.Picture, host.Frame->Picture());
    // A user picture and a built-in texture exclude each other: with the picture stored, the
    // texture number is 0.
    EXPECT_EQ(texture.TextureId, 0);
    // The picture survives relinking to a texture without one, until another is loaded.
    TSChartTexture plain;
    plain.TextureId = 3;
    // Linking a texture with number 3 selects entry 3, but the loaded picture keeps its place
    // after the built-in textures, hence the count of ChartTextureCount + 1.
    host.Frame->Link(&plain);
    EXPECT_EQ(host.Frame->cmbPicture->currentIndex(), 3);
    EXPECT_EQ(host.Frame->cmbPicture->count(), ChartTextureCount + 1);
    // Going back to the user entry is enough for Apply to store the earlier picture again; the
    // file is not loaded a second time.
    host.Frame->cmbPicture->setCurrentIndex(TSChartTextureFrame::UserPictureIndex());
    host.Frame->Apply(plain);
    ASSERT_TRUE(plain.Picture);
    EXPECT_EQ(plain.Picture->Image().size(), c.Size);
  }
}

// A refused file must leave no trace: one message, no change counted, and both the frame's picture
// and the applied texture as before.
TEST(ChartTextureFrameTest, FilesThatAreNotPicturesGive9406AndChangeNothing) {
  QTemporaryDir dir;
  QByteArray png;
  {
    // The buffer lives in its own block, so it is closed before the bytes are halved and written
    // to the files below.
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    TestPicture(64, 64).save(&buffer, "PNG");
  }
  // Writes the bytes to a file in the temporary folder and returns its full path. The file is
  // closed when the lambda returns, so the loader finds it complete.
  auto write = [&](const QString& AName, const QByteArray& AData) {
    QFile file(dir.filePath(AName));
    file.open(QIODevice::WriteOnly);
    file.write(AData);
    return file.fileName();
  };
  // Beyond the limits (40000 x 40000 pixels, a file over 64 MB) the message names them.
  const QString oversized = write(QStringLiteral("grande.png"), png);
  // The file starts with a valid PNG and grows to 67108865 bytes, one more than 64 * 1024 * 1024.
  // Only its length can be the reason for the refusal.
  ASSERT_TRUE(QFile::resize(oversized, 64 * 1024 * 1024 + 1));  // sparse: no disk is filled
  // The message names the bare file name and not its path, so the expected text does not depend on
  // the temporary folder.
  const auto tooBig = [](const char* AName) {
    return GetEventMessage(9980, {QString::fromLatin1(AName), QStringLiteral("64"), QStringLiteral("67")});
  };
  // Gives each refused file the exact message it must raise. The halved PNG still begins like a
  // real one, so it can only be refused when its data is decoded.
  const struct {
    QString Path;
    QString Message;
  } files[] = {{write(QStringLiteral("truncated.png"), png.left(png.size() / 2)), GetEventMessage(9406)},
               {write(QStringLiteral("text.png"), QByteArrayLiteral("not a picture at all\n")), GetEventMessage(9406)},
               {TestDataPath(QStringLiteral("dialogs/huge-claim.png")), tooBig("huge-claim.png")},
               {oversized, tooBig("grande.png")},
               {dir.filePath(QStringLiteral("missing.png")), GetEventMessage(9406)}};
  for (const auto& [path, message] : files) {
    SCOPED_TRACE(path.toStdString());
    TSScriptedMessageUI ui;
    TSChartFrameHost<TSChartTextureFrame> host;
    TSChartTexture texture;
    // The frame starts with a picture of its own; with an empty one, a failed load that cleared it
    // would go unnoticed.
    texture.AcquirePicture().SetImage(TestPicture(5, 4));
    host.Frame->Link(&texture);
    const TSPicture before = host.Frame->Picture();
    EXPECT_FALSE(host.Frame->LoadPictureFile(path));
    EXPECT_EQ(ui.DialogTexts(), QStringList{message});
    EXPECT_EQ(host.Changes, 0);
    EXPECT_EQ(host.Frame->Picture(), before);
    host.Frame->Apply(texture);
    EXPECT_EQ(*texture.Picture, before);
  }
}

// ---- gradients, bands, pointers

TEST(ChartGradientFrameTest, DirectionAndMiddleColourReachTheStoredGradient) {
  TSChartFrameHost<TSChartGradientFrame> host;
  TSChartGradient gradient;
  gradient.StartColor = 0x0000FF;
  gradient.EndColor = 0xFF0000;
  gradient.MiddleColor = 0x00FF00;
  gradient.Balance = 30;
  host.Frame->Link(&gradient);
  // The gradient's direction was not set, so entry 9 is where the default direction stands in the
  // list. Entry 2, chosen next, is left to right.
  EXPECT_EQ(host.Frame->cmbDirection->currentIndex(), 9);
  host.Frame->cmbDirection->setCurrentIndex(2);
  EXPECT_EQ(host.Changes, 1);
  TSChartGradient applied;
  host.Frame->Apply(applied);
  EXPECT_EQ(applied.Direction, TSChartGradientDirection::cgdLeftRight);
  EXPECT_EQ(applied.Balance, 30);
  EXPECT_EQ(applied.StartColor, TColor(0x0000FF));
  EXPECT_EQ(applied.EndColor, TColor(0xFF0000));
  // Without the option the middle colour is not used; the stored one stays for a later
  // switch back, so linking and applying an untouched gradient changes nothing.
  EXPECT_FALSE(applied.Options.Contains(TSChartGradientOption::cgoUseMiddleColor));
  // The fresh gradient ends with clSilver and not with the linked gradient's green, because the
  // middle colour is switched off.
  EXPECT_EQ(applied.MiddleColor, clSilver);
  const auto before = gradient.CopyToClipboardFile();
  // Linking again also discards the direction chosen above, so the comparison is with the
  // gradient's own stored values.
  host.Frame->Link(&gradient);
  host.Frame->Apply(gradient);
  EXPECT_TRUE(gradient.CopyToClipboardFile()->IsEqual(*before));
  // With the option on, the same green that was held back before now reaches the applied gradient.
  gradient.Options.Include(TSChartGradientOption::cgoUseMiddleColor);
  host.Frame->Link(&gradient);
  host.Frame->Apply(applied);
  EXPECT_TRUE(applied.Options.Contains(TSChartGradientOption::cgoUseMiddleColor));
  EXPECT_EQ(applied.MiddleColor, TColor(0x00FF00));
}

// The gradient dialog of "&Imposta...": each change reaches the frame's gradient and the
// frame's holder at once; Ok keeps them, Cancel gives back the gradient of the opening.
struct TSGradientDialogCase : TSChartFrameHost<TSChartGradientFrame> {
  // Gives the gradient values that differ from one another, so a test can tell which colour was
  // changed or restored. Direction, balance and middle colour are what the dialog tests expect to
  // find on opening.
  TSGradientDialogCase() {
    Gradient.StartColor = 0x0000FF;
    Gradient.EndColor = 0xFF0000;
    Gradient.MiddleColor = 0x00FF00;
    Gradient.Options.Include(TSChartGradientOption::cgoUseMiddleColor);
    Gradient.Balance = 30;
    Gradient.Direction = TSChartGradientDirection::cgdTopBottom;
    Frame->Link(&Gradient);
  }
  // Runs the dialog through AScript from "&Imposta...".
  void Run(const std::function<void(TfrmChartGradient&)>& AScript) {
    // The script runs in place of the modal loop, inside the click below. The captured references
    // are therefore still valid, and when click returns the dialog has been answered.
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto* form = dynamic_cast<TfrmChartGradient*>(&AForm);
      // A fatal assertion leaves only this lambda, not the test that called Run, so the checks
      // after Run still execute.
      ASSERT_NE(form, nullptr);
      AScript(*form);
    });
    Frame->pbProperties->click();
    // The script holds a reference to AScript, which ends with the caller's statement, so it must
    // not stay installed.
    SetDialogFormScript(nullptr);
  }
  // The stored gradient. The dialog works on the frame's copy, and this one changes only when a
  // test calls Apply with it.
  TSChartGradient Gradient;
};

TEST(ChartGradientDialogTest, ChangesReachTheFrameAtOnceAndOkKeepsThem) {
  TSGradientDialogCase host;
  host.Run([&](TfrmChartGradient& AForm) {
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Sfumatura"));
    EXPECT_TRUE(AForm.CanApply());
    EXPECT_TRUE(AForm.btnDirections[0]->isChecked());
    EXPECT_TRUE(AForm.cbUseMiddleColor->isChecked());
    EXPECT_EQ(AForm.cpMiddleColor->SelectedColor(), TColor(0x00FF00));
    EXPECT_EQ(AForm.txtBalance->AsInteger(), 30);
    // Button 4, entry 4 of the frame's list and cgdFromCenter are the same direction, so the
    // button order and the list order must stay in step.
    AForm.btnDirections[4]->click();
    EXPECT_EQ(host.Frame->CustomGradient().Direction, TSChartGradientDirection::cgdFromCenter);
    EXPECT_EQ(host.Frame->cmbDirection->currentIndex(), 4);
    // At least one change is asked for, not an exact number, so a single click may notify the
    // holder more than once.
    EXPECT_GE(host.Changes, 1) << "the frame's holder applies at once";
    AForm.cbUseMiddleColor->click();
    EXPECT_FALSE(AForm.cpMiddleColor->isEnabled());
    // In the gradient used for drawing, a switched off middle colour is written as clNone instead
    // of a separate flag.
    EXPECT_EQ(host.Frame->CustomGradient().MidColor, clNone);
    AForm.txtBalance->setValue(70);
    AForm.cpStartColor->SetSelectedColor(0x123456);
    // The test calls OnChange itself after setting the colour, in place of the notification that
    // follows a user's pick.
    AForm.cpStartColor->OnChange();
    AForm.pbOk->click();
  });
  // Ok leaves the edits in the frame; they reach the stored gradient only through this Apply.
  host.Frame->Apply(host.Gradient);
  EXPECT_EQ(host.Gradient.Direction, TSChartGradientDirection::cgdFromCenter);
  EXPECT_EQ(host.Gradient.Balance, 70);
  EXPECT_EQ(host.Gradient.StartColor, TColor(0x123456));
  EXPECT_FALSE(host.Gradient.Options.Contains(TSChartGradientOption::cgoUseMiddleColor));
}

TEST(ChartGradientDialogTest, CancelAfterSeveralChangesGivesBackTheOpeningGradient) {
  TSGradientDialogCase host;
  // The stored form of the gradient is taken before the dialog opens, so the last check covers all
  // its stored fields and not just the ones edited here.
  const auto before = host.Gradient.CopyToClipboardFile();
  int changesBeforeCancel = 0;
  host.Run([&](TfrmChartGradient& AForm) {
    AForm.btnDirections[7]->click();
    AForm.txtBalance->setValue(90);
    AForm.cpEndColor->SetSelectedColor(0x00FFFF);
    AForm.cpEndColor->OnChange();
    AForm.cbUseMiddleColor->click();
    // The count is taken just before Cancel, so a higher one afterwards can only come from the
    // restore. Without that notification the holder would go on showing the last edit.
    changesBeforeCancel = host.Changes;
    AForm.pbCancel->click();
  });
  EXPECT_GT(host.Changes, changesBeforeCancel) << "the holder applies the restored gradient";
  // Entry 0 is top to bottom, the direction of the opening, after button 7 had been clicked.
  EXPECT_EQ(host.Frame->cmbDirection->currentIndex(), 0);
  const TSDrawGradient& restored = host.Frame->CustomGradient();
  EXPECT_EQ(restored.Balance, 30);
  EXPECT_EQ(restored.EndColor, TColor(0xFF0000));
  // The middle colour is back too, although its box was cleared: the restore covers the option as
  // well as the colour.
  EXPECT_EQ(restored.MidColor, TColor(0x00FF00));
  host.Frame->Apply(host.Gradient);
  EXPECT_TRUE(host.Gradient.CopyToClipboardFile()->IsEqual(*before));
}

// An end colour that the owner gives (a series colour) is not the dialog's to change.
TEST(ChartGradientDialogTest, AnAutomaticEndColourLocksTheEndAndMiddleColours) {
  TSGradientDialogCase host;
  host.Gradient.AutomaticEndColor = true;
  // The frame was already linked in the constructor, so the changed setting has to be linked again
  // before the dialog opens.
  host.Frame->Link(&host.Gradient);
  host.Run([](TfrmChartGradient& AForm) {
    EXPECT_FALSE(AForm.cpEndColor->isEnabled());
    // The middle colour is locked along with the end colour even though its option is on; only the
    // start colour remains for the user.
    EXPECT_FALSE(AForm.cbUseMiddleColor->isEnabled());
    EXPECT_FALSE(AForm.cpMiddleColor->isEnabled());
    EXPECT_TRUE(AForm.cpStartColor->isEnabled());
    AForm.pbCancel->click();
  });
}

TEST(ChartBandFrameTest, ColourAndGradientControlsFollowTheKind) {
  TSChartFrameHost<TSChartGridBandFrame> host;
  // The first band keeps its default kind, a plain colour, and the second is a gradient. This
  // shows that the two band frames enable their controls independently.
  TSChartGridBand bands;
  bands.ChartBand2.Kind = TSChartBandKind::cbnkGradient;
  bands.ChartBand2.Transparency = 40;
  host.Frame->Link(&bands);
  EXPECT_TRUE(host.Frame->frameChartBand1->cpColor->isEnabled());
  EXPECT_FALSE(host.Frame->frameChartBand1->frameGradient->cmbDirection->isEnabled());
  EXPECT_FALSE(host.Frame->frameChartBand2->cpColor->isEnabled());
  EXPECT_TRUE(host.Frame->frameChartBand2->frameGradient->pbProperties->isEnabled());
  // Switching the first band must count once and must not disturb the second, whose transparency
  // of 40 is checked after Apply.
  host.Frame->frameChartBand1->rbGradient->click();
  EXPECT_EQ(host.Changes, 1);
  EXPECT_FALSE(host.Frame->frameChartBand1->cpColor->isEnabled());
  TSChartGridBand applied;
  host.Frame->Apply(applied);
  EXPECT_EQ(applied.ChartBand1.Kind, TSChartBandKind::cbnkGradient);
  EXPECT_EQ(applied.ChartBand2.Kind, TSChartBandKind::cbnkGradient);
  EXPECT_EQ(applied.ChartBand2.Transparency, 40);
  EXPECT_EQ(applied.ChartBand2.Color, bands.ChartBand2.Color);
}

TEST(ChartShapeFrameTest, LinkThenApplyGivesTheSameShapeAndRoundedComesFromTheBox) {
  TSChartFrameHost<TSChartShapeFrame> host;
  TSChartShape shape;
  // The fields get unusual values, including a hidden border that still has a width. The copy
  // starts from defaults, so a field the frame failed to carry over would make the two shapes
  // unequal.
  shape.Background.Kind = TSChartBackgroundKind::cbkBrush;
  shape.Background.Brush.BrushId = 11;
  shape.Background.Brush.Color = 0x336699;
  shape.Background.Color = 0x00FFFF;
  shape.Border.Width = 4;
  shape.Border.Visible = false;
  shape.Shadow.Visible = true;
  shape.Shadow.Size = 6;
  shape.Transparency = 25;
  shape.Options.Include(TSChartShapeOption::csoRounded);
  host.Frame->Link(&shape);
  TSChartShape copy;
  host.Frame->Apply(copy);
  EXPECT_TRUE(copy.IsEqual(&shape));
  // The box was checked by the link, so the click clears it. Rounded was the only option set,
  // which leaves the set empty.
  host.Frame->cbRounded->click();
  host.Frame->Apply(copy);
  EXPECT_TRUE(copy.Options.IsEmpty());
}

TEST(ChartPointerFrameTest, OffersOnlyShapedSymbolsAndWritesThem) {
  TSChartFrameHost<TSChartPointerFrame> host;
  // The list entries carry the style number as item data, because an entry's position need not be
  // the number of its style.
  QList<TSeriesPointerStyle> offered;
  for (int i = 0; i < host.Frame->cmbStyle->count(); ++i)
    offered << TSeriesPointerStyle(host.Frame->cmbStyle->itemData(i).toInt());
  using enum TSeriesPointerStyle;
  EXPECT_EQ(offered, (QList<TSeriesPointerStyle>{psRectangle, psCircle, psTriangle, psDownTriangle, psDiamond,
                                                 psLeftTriangle, psRightTriangle, psHexagon, psDonut, psArrow}));
  TSChartPointer pointer;
  pointer.Visible = true;
  pointer.Style = psHexagon;
  pointer.Width = 12;
  host.Frame->Link(&pointer);
  // Counting from 0 in the list above, the hexagon is entry 7; entry 1, chosen next, is the
  // circle.
  EXPECT_EQ(host.Frame->cmbStyle->currentIndex(), 7);
  host.Frame->cmbStyle->setCurrentIndex(1);
  // The height field stops at 100, so 150 is stored as 100. The untouched width keeps its 12.
  host.Frame->txtHeight->setValue(150);
  TSChartPointer applied;
  host.Frame->Apply(applied);
  EXPECT_TRUE(applied.Visible);
  EXPECT_EQ(applied.Style, psCircle);
  EXPECT_EQ(applied.Width, 12);
  EXPECT_EQ(applied.Height, 100);
}

// ---- list pictures

TEST(ChartFillListTest, PatternEntriesSwapTheirColoursWhenInverted) {
  // Finds a pattern with both set and unset bits, then compares one pixel of each sort in the
  // list's own drawing.
  TSChartFrameHost<TSChartBrushFrame> host;
  // Pixels where a pattern has its bit set and where it has not, in the item's picture
  // (the pattern starts at the entry's inset corner).
  int id = 0;
  QPoint set(-1, -1), unset(-1, -1);
  for (; id < ChartBrushCount && (set.x() < 0 || unset.x() < 0); ++id) {
    // Both points start over for each pattern, so the pair left at the end belongs to a single
    // pattern.
    set = unset = QPoint(-1, -1);
    // Only in a one bit image is the pixel index the bit itself. A bit at (3, 5) is looked for at
    // (5, 7) in the item, because of the inset of 2.
    const QImage bits = LoadChartBrushBitmap(id).convertToFormat(QImage::Format_Mono);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) (bits.pixelIndex(x, y) == 1 ? set : unset) = QPoint(x + 2, y + 2);
  }
  ASSERT_GE(set.x(), 0);
  ASSERT_GE(unset.x(), 0);
  // The loop raises the number once more before it sees that both points were found, so one step
  // back gives the pattern they came from.
  --id;
  TSChartBrush brush;
  brush.BrushId = id;
  brush.Color = 0x0000FF;
  host.Frame->Link(&brush);
  host.Frame->SetBackgroundColor(0x00FF00);
  const QImage plain = host.Frame->cmbBrush->ItemImage(id, QSize(40, 24));
  // Stored colours keep red in the lowest byte and Qt's pixels keep it in the third, so 0x0000FF
  // is drawn as 0xFF0000. The mask drops the alpha byte.
  EXPECT_EQ(plain.pixel(set) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(plain.pixel(unset) & 0xFFFFFF, 0x00FF00u);
  // Inverting changes only the drawing: the brush keeps its colour, and the two pixels trade
  // theirs.
  host.Frame->Inverted = true;
  const QImage inverted = host.Frame->cmbBrush->ItemImage(id, QSize(40, 24));
  EXPECT_EQ(inverted.pixel(set) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(inverted.pixel(unset) & 0xFFFFFF, 0xFF0000u);
  // A disabled list draws only the empty background.
  host.Frame->cmbBrush->setEnabled(false);
  const QImage disabled = host.Frame->cmbBrush->ItemImage(id, QSize(40, 24));
  // The two points differ whenever the pattern is drawn, so equal pixels mean it was left out.
  EXPECT_EQ(disabled.pixel(set), disabled.pixel(unset));
}

TEST(ChartFillListTest, OwnerDrawnListsLookAsTheirReferences) {
  TSChartFrameHost<TSChartBackgroundFrame> background;
  TSChartBackground element;
  element.Brush.Color = 0x800000;
  element.Color = 0xFFFFFF;
  element.Gradient.StartColor = 0x00FFFF;
  element.Gradient.EndColor = 0x800080;
  background.Frame->Link(&element);
  // Choosing the brush enables only its list; the others are enabled in the strip helper.
  for (auto* radio : {background.Frame->rbBrush}) radio->click();
  TSChartFrameHost<TSChartPointerFrame> pointer;
  TSChartPointer symbol;
  symbol.Visible = true;
  pointer.Frame->Link(&symbol);
  TSChartFrameHost<TSChartPenFrame> pen;
  TSChartPen line;
  line.Color = 0x000080;
  pen.Frame->Link(&line);
  // Each list as one strip of its entries, enabled whatever the kind chosen.
  auto strip = [](TSOwnerDrawComboBox* ACombo, QSize AItem) {
    // A disabled list draws its entries empty, so without this the strips of the kinds not chosen
    // would show nothing.
    ACombo->setEnabled(true);
    // The strip is one entry wide and as tall as all of them: ten symbols of 24 x 16 make 24 x
    // 160. A new entry changes the size and calls for a new reference picture.
    QImage image(AItem.width(), AItem.height() * ACombo->count(), QImage::Format_RGB32);
    QPainter painter(&image);
    for (int i = 0; i < ACombo->count(); ++i)
      painter.drawImage(0, i * AItem.height(), ACombo->ItemImage(i, AItem));
    return image;
  };
  ExpectLooksLike(strip(background.Frame->frameBrush->cmbBrush, QSize(48, 20)), QStringLiteral("dialogs/patterns"));
  ExpectLooksLike(strip(background.Frame->frameTexture->cmbPicture, QSize(48, 20)), QStringLiteral("dialogs/textures"));
  ExpectLooksLike(strip(background.Frame->frameGradient->cmbDirection, QSize(48, 20)),
                  QStringLiteral("dialogs/gradients"));
  ExpectLooksLike(strip(pointer.Frame->cmbStyle, QSize(24, 16)), QStringLiteral("dialogs/pointers"));
  ExpectLooksLike(strip(pen.Frame->cmbStyle, QSize(60, 12)), QStringLiteral("dialogs/pens"));
}


// The texture's file dialog offers the kinds a stored picture decodes, as the wall paper's
// does; metafiles and icons, which always end in 9406, are not offered. The file chosen loads.
TEST(ChartTextureFrameTest, TheFileDialogOffersOnlyKindsThatLoad) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("trama.png"));
  ASSERT_TRUE(TestPicture(6, 5).save(path));
  QString filter;
  // Stands in for the system's file dialog: it records the filter offered, names the file and
  // returns true, as if the user had confirmed.
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString& AFilter, const QString&) {
    filter = AFilter;
    AFileNames = {path};
    return true;
  });
  TSScriptedMessageUI ui;
  TSChartFrameHost<TSChartTextureFrame> host;
  TSChartTexture texture;
  host.Frame->Link(&texture);
  host.Frame->pbPicture->click();
  // The handler writes to this test's locals, so it is removed as soon as the click has returned.
  SetOpenDialogHandler(nullptr);
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_EQ(host.Frame->Picture().Image().size(), QSize(6, 5));
  for (const char* offered : {"*.png", "*.bmp", "*.jpg", "*.jpeg", "*.gif"})
    EXPECT_TRUE(filter.contains(QLatin1String(offered))) << offered;
  // The search is for plain text anywhere in the filter, so a description that merely mentions one
  // of these would fail too. An entry for all files is ruled out as well.
  for (const char* refused : {"emf", "wmf", "ico", "*.*"}) EXPECT_FALSE(filter.contains(QLatin1String(refused))) << refused;
}

}  // namespace
}  // namespace ulmaro::test
