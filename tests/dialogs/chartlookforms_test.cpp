// The chart look, paging and panel style dialogs: the wall paper's kinds and picture files,
// the preview's size, the paging choices, the look's automatic style, the series styles a
// look resets, and the panel style dialog on the demo chart.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "chartframehost.h"
#include "dialogs/chartfillframes.h"
#include "charts/teechart.h"
#include "dialogs/chartlookforms.h"
#include "formats/chartelements.h"
#include "formats/formats.h"
#include "formats/seriesoption.h"
#include "formats/userprefs.h"
#include "foundation/color.h"
#include "gui/chartview.h"
#include "gui/colorpicker.h"
#include "gui/resources.h"
#include "gui/spinedit.h"
#include "shell/customform.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

// A picture of one solid colour. The tests using it care about its size and about whether it is
// the same picture, not about what it shows.
QImage LookTestPicture(int AWidth, int AHeight) {
  QImage image(AWidth, AHeight, QImage::Format_RGB32);
  image.fill(QColor(30, 60, 200));
  return image;
}

// Returns the full path. The file is closed when the local QFile goes out of scope, so its data is
// written out before a caller opens it.
QString WriteLookFile(const QTemporaryDir& ADir, const QString& AName, const QByteArray& AData) {
  QFile file(ADir.filePath(AName));
  file.open(QIODevice::WriteOnly);
  file.write(AData);
  return file.fileName();
}

// The open dialog answers with one path and keeps the filter it was offered.
struct TSScriptedOpenDialog {
  explicit TSScriptedOpenDialog(QString APath) {
    // The handler keeps a pointer to this object, so the object must stay where it is, uncopied,
    // for as long as a dialog may ask.
    SetOpenDialogHandler([this, APath](QStringList& AFileNames, const QString&, const QString& AFilter, const QString&) {
      Filter = AFilter;
      AFileNames = {APath};
      return true;
    });
  }
  // The handler is cleared, not put back to an earlier one, so two of these objects cannot be
  // nested.
  ~TSScriptedOpenDialog() { SetOpenDialogHandler(nullptr); }
  // The filter of the last open dialog answered, empty until one was asked for.
  QString Filter;
};

// ---- wall paper

TEST(WallPaperFrameTest, PictureWithoutAFileStoresAPlainColourAndNoPicture) {
  TSChartFrameHost<TSWallPaperFrame> host;
  TSWallPaper paper;
  paper.Kind = TSWallPaperKind::wpkGradient;
  paper.Color = 0x00FF00;
  // This gives the paper a picture object with no image in it, so the test can tell a picture
  // object from a loaded picture.
  paper.AcquirePicture();
  host.Frame->Link(&paper);
  EXPECT_FALSE(host.Frame->rbCenter->isEnabled());
  host.Frame->rbPicture->click();
  EXPECT_EQ(host.Changes, 1);
  EXPECT_TRUE(host.Frame->pbPicture->isEnabled());
  EXPECT_FALSE(host.Frame->cpColor->isEnabled());
  // No picture loaded: the positions stay disabled.
  EXPECT_FALSE(host.Frame->rbStretch->isEnabled());
  host.Frame->Apply(paper);
  // With no image to store, Apply falls back from the chosen picture kind to a plain colour. It
  // keeps the paper's colour and drops the empty picture object.
  EXPECT_EQ(paper.Kind, TSWallPaperKind::wpkColor);
  EXPECT_EQ(paper.Color, 0x00FF00);
  EXPECT_FALSE(paper.Picture);
}

TEST(WallPaperFrameTest, ALoadedPictureIsStoredWithItsPositionUntilAnotherKindIsChosen) {
  QTemporaryDir dir;
  const QString path = WriteLookFile(dir, QStringLiteral("small.png"), PngBytes(LookTestPicture(20, 10)));
  TSScriptedOpenDialog open(path);
  // Message boxes are caught here instead of opening, so an empty list of dialogs means the file
  // was accepted without complaint.
  TSScriptedMessageUI ui;
  TSChartFrameHost<TSWallPaperFrame> host;
  TSWallPaper paper;
  host.Frame->Link(&paper);
  host.Frame->rbPicture->click();
  host.Frame->pbPicture->click();
  EXPECT_TRUE(ui.Dialogs.isEmpty());
  EXPECT_EQ(host.Frame->FImageFilePath, path);
  // Only the formats a stored picture decodes are offered.
  for (const char* offered : {"*.png", "*.bmp", "*.jpg", "*.gif"}) EXPECT_TRUE(open.Filter.contains(QLatin1String(offered)));
  for (const char* refused : {"emf", "wmf", "ico"}) EXPECT_FALSE(open.Filter.contains(QLatin1String(refused)));
  // One change for choosing the picture kind and one for the loaded file.
  EXPECT_EQ(host.Changes, 2);
  EXPECT_TRUE(host.Frame->rbTile->isEnabled());
  // Smaller than the panel: its own size, centred.
  const QSize panel = host.Frame->pnlPicture->size();
  EXPECT_EQ(host.Frame->imgPicture->geometry(),
            QRect((panel.width() - 20) / 2, (panel.height() - 10) / 2, 20, 10));
  host.Frame->rbTile->click();
  host.Frame->Apply(paper);
  EXPECT_EQ(paper.Kind, TSWallPaperKind::wpkPicture);
  EXPECT_EQ(paper.PicturePosition, TSPicturePosition::ppTile);
  ASSERT_TRUE(paper.Picture);
  EXPECT_EQ(paper.Picture->GraphicClass(), QStringLiteral("TPngImage"));
  EXPECT_EQ(paper.Picture->Image().size(), QSize(20, 10));

  // Relinked, the stored picture shows again; another kind drops it.
  TSChartFrameHost<TSWallPaperFrame> again;
  again.Frame->Link(&paper);
  EXPECT_TRUE(again.Frame->rbPicture->isChecked());
  EXPECT_TRUE(again.Frame->rbTile->isChecked());
  // The host is not shown, so visibility is asked relative to the frame: would the image show if
  // the frame did?
  EXPECT_TRUE(again.Frame->imgPicture->isVisibleTo(again.Frame));
  again.Frame->rbTexture->click();
  EXPECT_FALSE(again.Frame->imgPicture->isVisibleTo(again.Frame));
  // Choosing another kind hides the image at once, but the paper keeps its picture until this
  // Apply.
  again.Frame->Apply(paper);
  EXPECT_EQ(paper.Kind, TSWallPaperKind::wpkTexture);
  EXPECT_FALSE(paper.Picture);
}

// Files that are not pictures give 9406; pictures beyond the limits (40000 x 40000 pixels,
// a file over 64 MB) are refused by a message that names the limits.
TEST(WallPaperFrameTest, FilesThatAreNotPicturesGive9406AndKeepTheOldPicture) {
  QTemporaryDir dir;
  const QByteArray png = PngBytes(LookTestPicture(64, 64));
  const QString oversized = WriteLookFile(dir, QStringLiteral("grande.png"), png);
  // One byte over the limit, with a valid PNG at the start of the file. It is the size that gets
  // it refused, not its content.
  ASSERT_TRUE(QFile::resize(oversized, 64 * 1024 * 1024 + 1));  // sparse: no disk is filled
  const auto tooBig = [](const char* AName) {
    return GetEventMessage(9980, {QString::fromLatin1(AName), QStringLiteral("64"), QStringLiteral("67")});
  };
  const struct {
    QString Path;
    // The message expected for this file, compared as the whole list of texts, so exactly one box
    // may appear.
    QString Message;
  } files[] = {{WriteLookFile(dir, QStringLiteral("truncated.png"), png.left(png.size() / 2)), GetEventMessage(9406)},
               {WriteLookFile(dir, QStringLiteral("notes.txt"), QByteArrayLiteral("just some text\n")),
                GetEventMessage(9406)},
               {TestDataPath(QStringLiteral("dialogs/huge-claim.png")), tooBig("huge-claim.png")},
               {oversized, tooBig("grande.png")}};
  for (const auto& [path, message] : files) {
    SCOPED_TRACE(path.toStdString());
    TSScriptedOpenDialog open(path);
    TSScriptedMessageUI ui;
    TSChartFrameHost<TSWallPaperFrame> host;
    TSWallPaper paper;
    paper.Kind = TSWallPaperKind::wpkPicture;
    // The old picture is 5 x 4, unlike the 64 x 64 one in the files, so a wrongly accepted file
    // would show up in the comparison.
    paper.AcquirePicture().SetImage(LookTestPicture(5, 4));
    host.Frame->Link(&paper);
    // Taken after Link and before the file is chosen. It is the frame's picture that must outlive
    // the refusal.
    const TSPicture before = host.Frame->Picture();
    host.Frame->pbPicture->click();
    EXPECT_EQ(ui.DialogTexts(), QStringList{message});
    // A refused file is no change, so the owner of the frame is not told to apply anything.
    EXPECT_EQ(host.Changes, 0);
    EXPECT_EQ(host.Frame->Picture(), before);
    // Apply after the refusal must still store the old picture, and not fall back to a plain
    // colour as it does when nothing is loaded.
    host.Frame->Apply(paper);
    ASSERT_TRUE(paper.Picture);
    EXPECT_EQ(*paper.Picture, before);
  }
}

TEST(WallPaperFrameTest, PreviewRectangleIsNeverEnlargedAndLeavesABorder) {
  struct TSPreviewCase {
    QSize Picture;
    QSize Panel;
    QRect Expected;
  };
  // The second case traced: 238 is scaled to 120 - 2 = 118, the height becomes 78 * 118 / 238 =
  // 38.67, cut to 38, and the rectangle starts at ((120 - 118) / 2, (80 - 38) / 2) = (1, 21). In
  // the third, the width is 100 * 78 / 400 = 19.5, cut to 19, and the left edge (120 - 19) / 2 is
  // cut to 50.
  const TSPreviewCase cases[] = {
      {{20, 10}, {120, 80}, {50, 35, 20, 10}},     // smaller: own size, centred
      {{238, 78}, {120, 80}, {1, 21, 118, 38}},    // wider: scaled to width - 2, truncated
      {{100, 400}, {120, 80}, {50, 1, 19, 78}},    // taller: scaled to height - 2
      {{118, 78}, {120, 80}, {1, 1, 118, 78}},     // exactly fits inside the border
      {{0, 10}, {120, 80}, {}},                    // no picture
  };
  for (const TSPreviewCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.Picture.width() << "x" << c.Picture.height());
    EXPECT_EQ(PicturePreviewRect(c.Picture, c.Panel), c.Expected);
  }
}

// ---- paging

TEST(ChartPagingFrameTest, CustomPageSizeEnablesTheSpinAndDropsTheBestSizeOption) {
  TSChartFrameHost<TSChartPagingFrame> host;
  TSChartLayout layout;
  layout.Options = {TSChartLayoutOption::cloBestChartPageSize};
  layout.ChartPageSize = 0;
  host.Frame->Link(&layout);
  TSChartPagingFrame& frame = *host.Frame;
  EXPECT_TRUE(frame.rbAutomatic->isChecked());
  EXPECT_TRUE(frame.cbBestChartPageSize->isChecked());
  EXPECT_TRUE(frame.cbBestChartPageSize->isEnabled());
  EXPECT_FALSE(frame.txtChartPageSize->isEnabled());
  // The stored size 0 lies below what the edit accepts, so the edit shows 1.
  EXPECT_EQ(frame.txtChartPageSize->value(), 1);

  frame.rbCustom->click();
  EXPECT_EQ(host.Changes, 1);
  EXPECT_TRUE(frame.txtChartPageSize->isEnabled());
  EXPECT_TRUE(frame.lblChartPageSize->isEnabled());
  EXPECT_FALSE(frame.cbBestChartPageSize->isEnabled());
  frame.txtChartPageSize->setValue(12);
  EXPECT_EQ(host.Changes, 2);
  frame.Apply(layout);
  // The best size box is still ticked but disabled. Apply leaves its option out and stores the
  // custom one alone.
  EXPECT_EQ(layout.Options, TSChartLayoutOptions{TSChartLayoutOption::cloCustomChartPageSize});
  EXPECT_EQ(layout.ChartPageSize, 12);

  frame.rbAutomatic->click();
  // The box kept its tick while it was disabled, so this click unticks it, and no option is left
  // to store.
  frame.cbBestChartPageSize->click();
  frame.Apply(layout);
  EXPECT_TRUE(layout.Options.IsEmpty());
  // Going back to automatic does not reset the page size. The 12 stays in the layout, where the
  // missing custom option marks it as not chosen.
  EXPECT_EQ(layout.ChartPageSize, 12);
}

// ---- the dialogs on the demo chart

using ChartLookFormsTest = TSChartDialogFixture;

TEST_F(ChartLookFormsTest, AutomaticLookStylePutsACopyOfTheAutomaticStyleIntoTheLook) {
  TfrmDialogForm host;
  // The host dialog is the frame's parent and deletes it.
  auto* frame = new TSChartLookFrame(&host);
  TSChartStyle automatic;
  automatic.ChartPanelStyle.Margins = {1, 2, 3, 4};
  TSChartLook look;
  // The margins differ from the automatic style's in all four places, so the copy is recognisable
  // once it arrives.
  look.ChartStyle.ChartPanelStyle.Margins = {9, 9, 9, 9};
  look.FontSizeAdjustment = 2;
  frame->Link(&look, &automatic);
  ASSERT_GE(frame->cmbStyles->count(), 2);
  EXPECT_EQ(frame->cmbStyles->itemText(0), QStringLiteral("Automatico"));
  // The look starts with a style of its own, so entry 0 is a real change further down.
  EXPECT_NE(frame->cmbStyles->currentIndex(), 0);
  EXPECT_EQ(frame->cmbFontSizeAdjustments->currentIndex(), 2);
  frame->cmbStyles->setCurrentIndex(0);
  // QComboBox emits activated when a user picks an entry, not when setCurrentIndex is called, so
  // the test has to emit it for the choice to count as the user's.
  Q_EMIT frame->cmbStyles->activated(0);
  frame->Apply(look);
  EXPECT_TRUE(look.IsAutomaticStyle());
  // The look receives the automatic style's values besides being marked automatic, so it can be
  // drawn without asking for that style again.
  EXPECT_EQ(look.ChartStyle.ChartPanelStyle.Margins, (TSMargins{1, 2, 3, 4}));
  EXPECT_EQ(look.FontSizeAdjustment, 2);
  // The sample chart shows the working style's panel.
  EXPECT_EQ(frame->SampleChart().Panel.MarginLeft, 1);
}

// The pixels of AImage within ARect whose colour is within ATolerance (summed over the
// channels) of AColor.
int PixelsNear(const QImage& AImage, const QRect& ARect, QColor AColor, int ATolerance) {
  int count = 0;
  // Clipping keeps pixelColor inside the image. If nothing is left, the bottom lies above the top,
  // the loops do not run and the count is 0.
  const QRect area = ARect.intersected(AImage.rect());
  // QRect's bottom and right are the last row and column inside the rectangle, hence the <=.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor c = AImage.pixelColor(x, y);
      // The three channel differences are added up: (10, 200, 50) against (0, 190, 50) gives 20,
      // which is within a tolerance of 24.
      if (std::abs(c.red() - AColor.red()) + std::abs(c.green() - AColor.green()) +
              std::abs(c.blue() - AColor.blue()) <= ATolerance)
        ++count;
    }
  return count;
}

// The pixels of AImage within ARect that differ clearly from the colour of its first pixel:
// text drawn on a plain band.
int InkedPixels(const QImage& AImage, const QRect& ARect) {
  const QRect area = ARect.intersected(AImage.rect());
  // An empty band has no first pixel to take the background from.
  if (area.isEmpty()) return 0;
  // The count relies on the band's corner being background. If text covered that pixel, the
  // background would be counted as ink.
  const QColor back = AImage.pixelColor(area.topLeft());
  // Everything that is not near the background counts as ink. The wide tolerance of 90 leaves out
  // faint shades around the letters.
  return area.width() * area.height() - PixelsNear(AImage, area, back, 90);
}

// What the sample of Grafico → Aspetto... shows, as the dialog paints it.
struct TSLookSample {
  QImage Image;
  QList<TColor> Palette;
  // Rectangles in the chart's own coordinates, used directly as pixel positions in the image
  // above.
  QRect Chart, ItemLabels, ValueLabels, RightTitle, Title;
};

TSLookSample ShownLookSample(TSChartLookFrame& AFrame) {
  TSLookSample sample;
  // Both samples are brought to one pixel format, so that they can be compared with each other as
  // whole images.
  sample.Image = AFrame.chartTemplate->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const TSTeeChart& chart = AFrame.SampleChart();
  sample.Palette = chart.ColorPalette;
  sample.Chart = chart.ChartRect();
  sample.ItemLabels = chart.BottomAxis.LabelsRect;
  sample.ValueLabels = chart.LeftAxis.LabelsRect;
  sample.RightTitle = chart.RightAxis.TitleRect;
  sample.Title = chart.Titles[0].ShapeBounds;
  return sample;
}

// The sample shows two series of bars in the look's first two palette colours, the item
// and value axes' labels, the right axis' title and the chart title; another look chosen
// in the list paints the sample otherwise.
TEST_F(ChartLookFormsTest, TheSampleShowsBarsLabelsAndTitlesInTheChosenLook) {
  // The samples outlive the dialog, so they can be examined after it has closed.
  std::vector<TSLookSample> samples;
  Scripts.On<TfrmChartLook>([&](TfrmChartLook& AForm) {
    TSChartLookFrame& frame = *AForm.frameChartLook;
    // The dialog takes its preferred size before the first picture, so both samples are painted at
    // the same size.
    AForm.resize(AForm.sizeHint());
    samples.push_back(ShownLookSample(frame));
    QComboBox* styles = frame.cmbStyles;
    ASSERT_GE(styles->count(), 2);
    // Picks an entry that is surely not the current one: the last, or the first if the last is
    // current. With five entries, 2 leads to 4 and 4 leads to 0.
    const int other = styles->currentIndex() == styles->count() - 1 ? 0 : styles->count() - 1;
    styles->setCurrentIndex(other);
    Q_EMIT styles->activated(other);
    samples.push_back(ShownLookSample(frame));
    AForm.pbCancel->click();
  });
  F.Frame->OpenChartLookForm();
  // An ASSERT that fails in the script returns from the script alone, so the number of samples is
  // checked here before they are indexed.
  ASSERT_EQ(samples.size(), 2u);
  for (const TSLookSample& sample : samples) {
    ASSERT_GE(sample.Palette.size(), 2);
    // More than 100 pixels near the palette colour stand for a filled bar. A few stray pixels,
    // such as blended edges, do not reach that.
    for (int series = 0; series < 2; ++series)
      EXPECT_GT(PixelsNear(sample.Image, sample.Chart, ColorToQColor(sample.Palette[series]), 24), 100)
          << "series " << series + 1;
    EXPECT_GT(InkedPixels(sample.Image, sample.ItemLabels), 10);
    EXPECT_GT(InkedPixels(sample.Image, sample.ValueLabels), 10);
    EXPECT_GT(InkedPixels(sample.Image, sample.RightTitle), 10);
    EXPECT_GT(InkedPixels(sample.Image, sample.Title), 10);
  }
  EXPECT_NE(samples[0].Image, samples[1].Image);
}

TEST_F(ChartLookFormsTest, ApplyingTheLookResetsTheSeriesStylesAndKeepsCustomColours) {
  ASSERT_GE(Chart().VisibleSeriesOptions.Count(), 1);
  auto* option = static_cast<TSSeriesOption*>(Chart().VisibleSeriesOptions[0]);
  struct TSColorCase {
    TSSeriesColorKind Kind;
    TColor CustomColor;
    TColor AutomaticColor;
  };
  // Automatic takes the default colour value; custom keeps the option's own colour.
  const TSColorCase cases[] = {{TSSeriesColorKind::sckAutomatic, clNone, clNone},
                               {TSSeriesColorKind::sckCustom, 0x123456, 0x654321}};
  // Raised before use, so the rounds choose the entries 2 and 3. Each round therefore picks a
  // different font size from the one before and gives the dialog a real change to apply.
  int size = 1;
  for (const TSColorCase& c : cases) {
    SCOPED_TRACE(EnumName(c.Kind).toStdString());
    option->SeriesColorKind = c.Kind;
    // The planted values are recognisable, so a field the look failed to reset shows up below.
    option->SeriesStyle.CustomColor = 0x123456;
    option->SeriesStyle.AutomaticColor = 0x654321;
    option->SeriesStyle.Transparency = 77;
    option->SeriesMarkStyle.CustomColor = 0x111111;
    ++size;
    Scripts.On<TfrmChartLook>([size](TfrmChartLook& AForm) {
      QComboBox* sizes = AForm.frameChartLook->cmbFontSizeAdjustments;
      sizes->setCurrentIndex(size);
      Q_EMIT sizes->activated(size);
      AForm.pbOk->click();
    });
    EXPECT_EQ(F.Frame->OpenChartLookForm(), TSModalResult::mrOk);
    const TSChartStyle& style = Chart().ChartLook->ChartStyle;
    EXPECT_EQ(Chart().ChartLook->FontSizeAdjustment, size);
    // The series style is looked up by the series' kind, the mark style further down by its
    // family. They are separate enumerations indexing separate lists.
    const TSSeriesStyle& kindStyle = style.SeriesStyles[Ord(option->ChartSeriesKind())];
    EXPECT_EQ(option->SeriesStyle.Transparency, kindStyle.Transparency);
    EXPECT_EQ(option->SeriesMarkStyle.CustomColor,
              style.SeriesMarkStyles[Ord(option->ChartSeriesFamily())].CustomColor);
    // In the custom round the option's 0x123456 survives. In the automatic round the same planted
    // colour gives way to the look's own for this kind.
    EXPECT_EQ(option->SeriesStyle.CustomColor, c.Kind == TSSeriesColorKind::sckCustom ? c.CustomColor
                                                                                      : kindStyle.CustomColor);
    // The planted 0x654321 survives in neither round: automatic resets the colour to clNone, and
    // custom takes the look's.
    EXPECT_EQ(option->SeriesStyle.AutomaticColor,
              c.Kind == TSSeriesColorKind::sckAutomatic ? clNone : kindStyle.AutomaticColor);
  }
}

TEST_F(ChartLookFormsTest, ACancelledLookGivesTheSeriesStylesBack) {
  auto* option = static_cast<TSSeriesOption*>(Chart().VisibleSeriesOptions[0]);
  option->SeriesStyle.Transparency = 77;
  // Images of the style and of the whole look are taken before the dialog opens, so the comparison
  // covers all they record and not just the planted transparency.
  const auto styleBefore = Image(option->SeriesStyle);
  const auto lookBefore = Image(*Chart().ChartLook);
  Scripts.On<TfrmChartLook>([&](TfrmChartLook& AForm) {
    QComboBox* sizes = AForm.frameChartLook->cmbFontSizeAdjustments;
    sizes->setCurrentIndex(5);
    Q_EMIT sizes->activated(5);
    // The look acts on the chart while the dialog is still open. Without this check the test would
    // pass even if there were nothing for Cancel to undo.
    EXPECT_NE(option->SeriesStyle.Transparency, 77);
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenChartLookForm(), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(option->SeriesStyle, *styleBefore));
  EXPECT_TRUE(SameImage(*Chart().ChartLook, *lookBefore));
}

TEST_F(ChartLookFormsTest, PagingDialogStoresTheCustomPageSize) {
  Scripts.On<TfrmChartPaging>([](TfrmChartPaging& AForm) {
    // This dialog offers no favourites, so the button is hidden within the form, whether or not
    // the form itself is on the screen.
    EXPECT_FALSE(AForm.pbAsFavorite->isVisibleTo(&AForm));
    AForm.frameChartPaging->rbCustom->click();
    AForm.frameChartPaging->txtChartPageSize->setValue(3);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenChartPagingForm(), TSModalResult::mrOk);
  // The values are read from the chart's own layout, which proves that Ok carried them beyond the
  // dialog's frame.
  EXPECT_TRUE(Chart().ChartLayout->Options.Contains(TSChartLayoutOption::cloCustomChartPageSize));
  EXPECT_EQ(Chart().ChartLayout->ChartPageSize, 3);
}

TEST_F(ChartLookFormsTest, PanelStyleMarginsInOrderShowAtOnceAndCancelRestores) {
  // The reference is used throughout both dialogs, so it relies on the look being changed and
  // restored in place and not replaced by a new object.
  TSChartPanelStyle& panel = Chart().ChartLook->ChartStyle.ChartPanelStyle;
  const auto before = Image(panel);
  Scripts.On<TfrmChartPanelStyle>([&](TfrmChartPanelStyle& AForm) {
    EXPECT_EQ(AForm.windowTitle(), QStringLiteral("Aspetto sfondo"));
    TSChartPanelStyleFrame& frame = *AForm.frameChartPanelStyle;
    frame.txtLeftMargin->setValue(11);
    frame.txtTopMargin->setValue(12);
    frame.txtRightMargin->setValue(13);
    frame.txtBottomMargin->setValue(14);
    // Four different numbers, so that two swapped margins would be noticed: the order is left,
    // top, right, bottom. The chart has them before any button is pressed.
    EXPECT_EQ(panel.Margins, (TSMargins{11, 12, 13, 14}));
    frame.frameWallPaper->rbGradient->click();
    // A change in the nested wall paper frame reaches the chart the same way as one in the
    // margins.
    EXPECT_EQ(panel.WallPaper.Kind, TSWallPaperKind::wpkGradient);
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenChartPanelStyleForm(), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(panel, *before));

  // The second opening gets a script of its own and ends with Ok, to show that the value stays
  // when it is not cancelled.
  Scripts.On<TfrmChartPanelStyle>([](TfrmChartPanelStyle& AForm) {
    AForm.frameChartPanelStyle->txtLeftMargin->setValue(30);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenChartPanelStyleForm(), TSModalResult::mrOk);
  EXPECT_EQ(panel.Margins.Left, 30);
}

TEST_F(ChartLookFormsTest, PanelStyleFavouriteRestoreLinksThePreferenceCopyAndApplies) {
  TSChartPanelStyle& preferred = F.Prefs.ChartPrefs.ChartLook.ChartStyle.ChartPanelStyle;
  // Margins in falling order, unlike the rising ones elsewhere, and a plain colour make the
  // preferred style easy to tell from the chart's present one.
  preferred.Margins = {4, 3, 2, 1};
  preferred.WallPaper.Kind = TSWallPaperKind::wpkColor;
  preferred.WallPaper.Color = 0x0000FF;
  // Registered before the panel style dialog opens, because the favourite dialog comes up inside
  // that dialog's script.
  Scripts.On<TfrmAsFavorite>([](TfrmAsFavorite& AForm) {
    AForm.rbRestoreFromPrefs->click();
    AForm.pbOk->click();
  });
  Scripts.On<TfrmChartPanelStyle>([](TfrmChartPanelStyle& AForm) {
    // The click returns when the favourite dialog has closed, so the restored style is already
    // linked when Ok is pressed.
    AForm.pbAsFavorite->click();
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenChartPanelStyleForm(), TSModalResult::mrOk);
  const TSChartPanelStyle& panel = Chart().ChartLook->ChartStyle.ChartPanelStyle;
  EXPECT_EQ(panel.Margins, (TSMargins{4, 3, 2, 1}));
  EXPECT_EQ(panel.WallPaper.Color, 0x0000FF);
  // The colour must also have reached the chart control that paints, and not just the stored look.
  EXPECT_EQ(Control().Panel.Color, 0x0000FF);
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the panel style dialog is saved there for a
// person to look at.
TEST_F(ChartLookFormsTest, PictureOfThePanelStyleDialog) {
  if (DialogPictureFolder().isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  bool saved = false;
  Scripts.On<TfrmChartPanelStyle>([&saved](TfrmChartPanelStyle& AForm) {
    // The picture is taken while the dialog is open, and the result is kept for the check after it
    // has closed, since Cancel would otherwise end the test without a verdict.
    saved = SaveDialogPicture(AForm, QStringLiteral("aspetto-sfondo"));
    AForm.pbCancel->click();
  });
  F.Frame->OpenChartPanelStyleForm();
  EXPECT_TRUE(saved);
}

}  // namespace
}  // namespace ulmaro::test
