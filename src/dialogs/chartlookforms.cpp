// Chart look, paging and panel style dialogs and their frames.
#include "dialogs/chartlookforms.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/chartapply.h"
#include "charts/chartseries.h"
#include "charts/serieshelper.h"
#include "charts/teechart.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartelements.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "foundation/messages.h"
#include "gui/chartview.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/fontcombobox.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"
#include "formats/userprefs.h"
#include "query/series.h"
#include "shell/filedialogs.h"

namespace {
QRadioButton* NewLookRadio(QWidget* AParent, const char* AName, const QString& ACaption) {
  return NewNamedButton<QRadioButton>(AParent, AName, ACaption);
}

// The sample chart's bars: two series of four values.
constexpr std::array<std::array<double, 4>, 2> SampleValues{{{5, 7, 4, 6}, {3, 5, 6, 2}}};
}  // namespace

// Captions and patterns alternate between the bars, so a new format needs both parts, and its
// pattern also has to be added to the first entry, which covers all formats at once.
QString GetWallPaperFilesFilter() {
  return QStringLiteral("Immagini (*.png;*.bmp;*.jpg;*.jpeg;*.gif)|*.png;*.bmp;*.jpg;*.jpeg;*.gif|PNG (*.png)|*.png"
                        "|Bitmap (*.bmp)|*.bmp|JPEG (*.jpg;*.jpeg)|*.jpg;*.jpeg|GIF (*.gif)|*.gif");
}

// Fits a picture into the panel, centred and in proportion, with one pixel left free on each side.
// A 200 x 400 picture in a 102 x 102 panel gets scale min(1, 0.5, 0.25) = 0.25, so it becomes 50 x
// 100 at (26, 1). The limit of 1.0 keeps small pictures from being enlarged.
QRect PicturePreviewRect(QSize APictureSize, QSize APanelSize) {
  // An empty picture gives a null rectangle and never reaches the divisions below.
  if (APictureSize.width() <= 0 || APictureSize.height() <= 0) return {};
  const double scale = std::min({1.0, double(APanelSize.width() - 2) / APictureSize.width(),
                                 double(APanelSize.height() - 2) / APictureSize.height()});
  // A panel narrower than 2 pixels makes the scale negative, and the lower bound turns that into
  // an empty size.
  const int width = std::max(0, int(APictureSize.width() * scale));
  const int height = std::max(0, int(APictureSize.height() * scale));
  return {(APanelSize.width() - width) / 2, (APanelSize.height() - height) / 2, width, height};
}

// ---- chart look

TSChartLookFrame::TSChartLookFrame(QWidget* AParent)
    : TSLookFrame(AParent), FSampleChart(std::make_unique<TSTeeChart>()) {
  sbTemplate = new QWidget(this);
  sbTemplate->setObjectName(QStringLiteral("sbTemplate"));
  chartTemplate = new TSChartView(sbTemplate);
  chartTemplate->setObjectName(QStringLiteral("chartTemplate"));
  chartTemplate->setMinimumSize(ScaledPixels(260), ScaledPixels(170));
  auto* templateLayout = new QVBoxLayout(sbTemplate);
  templateLayout->setContentsMargins(0, 0, 0, 0);
  templateLayout->addWidget(chartTemplate);
  // The cast relies on TSLookFrame having installed a grid layout. The sample goes into a new row
  // below the inherited controls, across all their columns.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->addWidget(sbTemplate, grid->rowCount(), 0, 1, grid->columnCount());

  // Two bar series on a 3D canvas, the second on the right axis, titled; no legend, no
  // hover. The sample is laid out as the chart model lays a chart out: its items labelled
  // on the item axis, the value axes fitted to the values, each series in its palette
  // colour, and a title, so that every part the look styles shows.
  TSTeeChart& chart = *FSampleChart;
  chart.SetChartKind(TSChartKind::ckVertical);
  chart.Legend.Visible = false;
  chart.View3DOptions.View3D = true;
  chart.Title().Text = {QStringLiteral("Titolo")};
  chart.Title().Visible = true;
  chart.RightAxis.TitleCaption = QStringLiteral("Pezzi");
  chart.RightAxis.TitleVisible = true;
  for (int i = 0; i < 2; ++i) {
    // The second argument is true for the first series only, which is what separates the left axis
    // series from the right axis one.
    TSDrawSeries& series = chart.CreateChartSeries(TSChartSeriesStyle::cssBar, i == 0);
    // The helper hangs on the series' Tag, where UpdateTemplate later asks it for the palette
    // colour. Its ColorIndex, 0 or 1, gives the two series different places in the palette.
    TSChartSeriesHelper& helper = TSChartSeriesHelper::Create(chart);
    helper.ColorIndex = i;
    series.Tag = &helper;
    series.Title = QStringLiteral("Series%1").arg(i + 1);
    for (double value : SampleValues[i]) series.Add(value);
    SampleSerieses[i] = &series;
  }
  TSDrawAxis& items = chart.BottomAxis;
  const int count = int(SampleValues[0].size());
  // The items sit at positions 0 to 3 and are labelled 1 to 4.
  for (int i = 0; i < count; ++i) items.Items.append({double(i), QString::number(i + 1)});
  items.GridCentered = true;
  // Half a position is added at both ends, here -0.5 to 3.5, so the first and last bars have as
  // much room as the inner ones.
  items.SetMinMax(-0.5, count - 0.5);
  // With the page as large as the number of points, all four values show at once.
  chart.PointCount = chart.ChartPageSize = count;
  chart.LeftAxis.Automatic = chart.RightAxis.Automatic = true;
  // The chart and its view are tied both ways: an invalidated chart schedules a repaint of the
  // view, and the view's paint event has the chart draw itself.
  chart.OnInvalidate = [this] { chartTemplate->update(); };
  chartTemplate->OnPaint = [this](QPainter& APainter, const QRect& ARect) { FSampleChart->Draw(APainter, ARect); };
}

// Defined here because the unique_ptr member needs the complete TSTeeChart type to delete the
// sample chart.
TSChartLookFrame::~TSChartLookFrame() = default;

// Connects the frame to a look and, if the caller has one, to an automatic style offered beside
// it. Either may be null; both dialogs' calls in this unit pass no automatic style.
void TSChartLookFrame::Link(TSChartLook* AChartLook, TSStyle* AAutomaticChartStyle) {
  fChartLook = AChartLook;
  FAutomaticChartStyle = AAutomaticChartStyle;
  // The mark set here is what Apply later looks for on the selected style to decide whether the
  // look is automatic.
  if (AAutomaticChartStyle) AAutomaticChartStyle->SetState(TSObjectState::osAutomatic, true);
  Init(TSChartStyle(), AChartLook ? &AChartLook->ChartStyle : nullptr);
  UpdateControls();
}

void TSChartLookFrame::LinkControls() {
  if (!fChartLook) return;
  PrepareStylesList(FAutomaticChartStyle, false, nullptr);
  // The automatic style is selected only when the look asks for it and the caller supplied one.
  // Otherwise the look's own style is selected, even if the look is marked automatic.
  SelectStyle(fChartLook->IsAutomaticStyle() && FAutomaticChartStyle ? FAutomaticChartStyle : &fChartLook->ChartStyle,
              fChartLook->IsAutomaticStyle());
  SetFontSizeAdjustment(fChartLook->FontSizeAdjustment, false);
  UpdateStyle();
}

void TSChartLookFrame::Apply(TSChartLook& AChartLook) const {
  // Without a working style the look keeps the chart style it had.
  if (const TSStyle* style = WorkingStyle()) AChartLook.ChartStyle.Assign(style);
  const TSStyle* selected = GetStyle();
  // The option is written both ways, so choosing an ordinary style, or having none selected, also
  // clears an earlier automatic setting.
  AChartLook.Options.Set(TSLookOption::loAutomaticStyle,
                         selected && selected->States.Contains(TSObjectState::osAutomatic));
  AChartLook.FontSizeAdjustment = static_cast<qint8>(FontSizeAdjustment());
  AChartLook.PixelsPerInch = logicalDpiY();
  // Prepare comes last so that it sees the new style, font adjustment and resolution together.
  AChartLook.Prepare(1.0, logicalDpiY(), true);
}

// Adds the sample chart to the inherited update, so a new style shows in the preview at once.
void TSChartLookFrame::UpdateStyle() {
  TSLookFrame::UpdateStyle();
  UpdateTemplate();
}

void TSChartLookFrame::UpdateTemplate() {
  // The downcast holds because Link initialises the frame with a TSChartStyle as its kind of
  // style.
  const auto* style = static_cast<const TSChartStyle*>(WorkingStyle());
  if (!style) return;
  TSTeeChart& chart = *FSampleChart;
  // One repaint at the end, also when a step fails.
  chart.BeginUpdate();
  // The guard below ends the update in its destructor, which also runs when an exception leaves
  // the method. EndUpdate precedes Invalidate there, so the repaint is requested once the update
  // is closed.
  struct TSEndUpdate {
    TSTeeChart& Chart;
    ~TSEndUpdate() {
      Chart.EndUpdate();
      Chart.Invalidate();
    }
  } endUpdate{chart};
  const double resolution = 1.0;
  const qint8 fontSize = static_cast<qint8>(FontSizeAdjustment());
  ::Apply(style->ChartTitleStyles[Ord(TSChartTitleKind::ctkTitle)], chart.Title(), resolution, fontSize);
  // Pairs each axis kind of the style with the sample's axis. In this vertical chart the items run
  // along the bottom, the primary values on the left and the secondary ones on the right.
  const std::array<std::pair<TSAxisKind, TSDrawAxis*>, 3> axes = {
      {{TSAxisKind::akItem, &chart.BottomAxis}, {TSAxisKind::akPrimary, &chart.LeftAxis},
       {TSAxisKind::akSecondary, &chart.RightAxis}}};
  for (const auto& [kind, axis] : axes) {
    // Applying an axis style may adjust it; the working style stays as chosen.
    TSAxisStyle axisStyle;
    axisStyle.Assign(&style->AxisStyles[Ord(kind)]);
    ::Apply(axisStyle, *axis, nullptr, resolution, fontSize);
    ::Apply(style->AxisHeaderStyles[Ord(kind)], *axis, resolution, fontSize);
  }
  const std::array<std::pair<TSWallKind, TSDrawWall*>, 3> walls = {{{TSWallKind::wkBack, &chart.BackWall},
                                                                   {TSWallKind::wkBottom, &chart.BottomWall},
                                                                   {TSWallKind::wkLeft, &chart.LeftWall}}};
  for (const auto& [kind, wall] : walls) ::Apply(style->WallStyles[Ord(kind)], *wall, resolution);
  ::Apply(style->ChartPanelStyle, chart.Panel, resolution);
  // The sample holds bars only, so just the bar entry of the series styles can be previewed.
  const TSSeriesStyle& seriesStyle = style->SeriesStyles[Ord(TSChartSeriesKind::cskBar)];
  for (TSDrawSeries* series : SampleSerieses) {
    // The gradient is switched off explicitly for other backgrounds, since the same series are
    // restyled each time and would otherwise keep the gradient of the previous style.
    series->Gradient.Visible = seriesStyle.Background.Kind == TSChartBackgroundKind::cbkGradient;
    if (series->Gradient.Visible) ::Apply(seriesStyle.Background.Gradient, series->Gradient);
    series->Transparency = seriesStyle.Transparency;
    ::Apply(seriesStyle.BorderPen, series->BorderPen, resolution, true);
    ::Apply(seriesStyle.Background, series->Brush, resolution);
    ::Apply(style->SeriesMarkStyles[Ord(TSChartSeriesFamily::csfAxis)], series->Marks, resolution, fontSize);
  }
  // The palette has to be in place before the loop below, because GetPaletteColor is given the
  // chart to work from.
  chart.ColorPalette = style->ColorPalette.Colors;
  // An empty palette leaves the series at clNone. Otherwise the helper stored in Tag supplies the
  // colour for its ColorIndex.
  for (TSDrawSeries* series : SampleSerieses)
    series->Color = chart.ColorPalette.isEmpty() ? clNone : series->Tag->GetPaletteColor(chart);
}

// ---- paging

TSChartPagingFrame::TSChartPagingFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  rbAutomatic = NewLookRadio(this, "rbAutomatic", QStringLiteral("&Automatica"));
  cbBestChartPageSize =
      NewNamedButton<QCheckBox>(this, "cbBestChartPageSize", QStringLiteral("&Visualizza le descrizioni di tutti gli item"));
  rbCustom = NewLookRadio(this, "rbCustom", QStringLiteral("&Personalizzata"));
  lblChartPageSize = new QLabel(QStringLiteral("&Item per pagina:"), this);
  txtChartPageSize = NewChartSpinEdit(this, "txtChartPageSize", 1, 100);
  txtChartPageSize->setValue(1);
  lblChartPageSize->setBuddy(txtChartPageSize);
  auto* layout = new QGridLayout(this);
  layout->addWidget(rbAutomatic, 0, 0, 1, 3);
  layout->addWidget(cbBestChartPageSize, 1, 1, 1, 2);
  layout->addWidget(rbCustom, 2, 0, 1, 3);
  layout->addWidget(lblChartPageSize, 3, 1);
  layout->addWidget(txtChartPageSize, 3, 2, Qt::AlignLeft);
  layout->setColumnMinimumWidth(0, ScaledPixels(16));
  // The three buttons share one handler: choosing a mode changes which controls are usable, so the
  // states are refreshed before the change is reported.
  for (QAbstractButton* button : std::initializer_list<QAbstractButton*>{rbAutomatic, rbCustom, cbBestChartPageSize})
    connect(button, &QAbstractButton::clicked, this, [this] {
      UpdateControlsState();
      DoChange();
    });
  connect(txtChartPageSize, &QDoubleSpinBox::valueChanged, this, [this] {
    // LinkControls fills the edit with setValue, which emits this signal too. The test keeps that
    // from being reported as a user change.
    if (!UpdatingControls()) DoChange();
  });
}

void TSChartPagingFrame::Link(TSChartLayout* AChartLayout) {
  FChartLayout = AChartLayout;
  UpdateControls();
}

void TSChartPagingFrame::LinkControls() {
  if (!FChartLayout) return;
  const bool custom = FChartLayout->Options.Contains(TSChartLayoutOption::cloCustomChartPageSize);
  SetCheckedSilent(custom ? rbCustom : rbAutomatic, true);
  SetCheckedSilent(cbBestChartPageSize, FChartLayout->Options.Contains(TSChartLayoutOption::cloBestChartPageSize));
  // The edit accepts 1 to 100, so a stored size of 0 shows as 1 and one of 250 as 100. In custom
  // mode Apply then writes back the number shown.
  txtChartPageSize->setValue(std::clamp(FChartLayout->ChartPageSize, 1, 100));
}

// The descriptions box belongs to the automatic mode and the page size to the custom one, so at
// most one of them is enabled. When the frame itself is disabled, both are off.
void TSChartPagingFrame::UpdateControlsState() {
  const bool custom = rbCustom->isChecked();
  EnableControl(cbBestChartPageSize, isEnabled() && !custom);
  EnableControl(lblChartPageSize, isEnabled() && custom);
  EnableControl(txtChartPageSize, isEnabled() && custom);
}

void TSChartPagingFrame::Apply(TSChartLayout& AChartLayout) const {
  using enum TSChartLayoutOption;
  // Both options are cleared first and at most one is set again, so the two can never stand
  // together.
  AChartLayout.Options.Exclude(cloBestChartPageSize);
  AChartLayout.Options.Exclude(cloCustomChartPageSize);
  if (rbCustom->isChecked()) {
    AChartLayout.Options.Include(cloCustomChartPageSize);
    // The size is written in custom mode only, so switching to automatic keeps the layout's
    // earlier number.
    AChartLayout.ChartPageSize = static_cast<qint32>(txtChartPageSize->value());
  } else if (cbBestChartPageSize->isChecked()) {
    AChartLayout.Options.Include(cloBestChartPageSize);
  }
  // The labels are set up after the options and page size have their new values.
  AChartLayout.InitAxesLabels();
}

// ---- wall paper

TSWallPaperFrame::TSWallPaperFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  rbColor = NewLookRadio(this, "rbColor", QStringLiteral("Ti&nta unita:"));
  cpColor = new TSColorPicker(this);
  cpColor->setObjectName(QStringLiteral("cpColor"));
  rbGradient = NewLookRadio(this, "rbGradient", QStringLiteral("S&fumatura:"));
  frameGradient = new TSChartGradientFrame(this);
  frameGradient->setObjectName(QStringLiteral("frameGradient"));
  rbPicture = NewLookRadio(this, "rbPicture", QStringLiteral("&Immagine:"));
  pbPicture = new QPushButton(QStringLiteral("Sfog&lia..."), this);
  pbPicture->setObjectName(QStringLiteral("pbPicture"));
  pnlPicture = new QWidget(this);
  pnlPicture->setObjectName(QStringLiteral("pnlPicture"));
  pnlPicture->setFixedSize(ScaledPixels(120), ScaledPixels(80));
  imgPicture = new QLabel(pnlPicture);
  imgPicture->setObjectName(QStringLiteral("imgPicture"));
  // The label stretches its pixmap to its own size, so UpdatePicture can hand over the full image
  // and control proportions through the label's geometry alone.
  imgPicture->setScaledContents(true);
  rbCenter = NewLookRadio(this, "rbCenter", QStringLiteral("&Centrata"));
  rbStretch = NewLookRadio(this, "rbStretch", QStringLiteral("&Estesa"));
  rbTile = NewLookRadio(this, "rbTile", QStringLiteral("&Affiancata"));
  rbTexture = NewLookRadio(this, "rbTexture", QStringLiteral("&Trama:"));
  frameTexture = new TSChartTextureFrame(this);
  frameTexture->setObjectName(QStringLiteral("frameTexture"));
  frameTexture->pbPicture->setText(QStringLiteral("Sfo&glia..."));

  // The positions are a group of their own, apart from the kind buttons.
  auto* positions = new QWidget(this);
  auto* positionLayout = new QVBoxLayout(positions);
  positionLayout->setContentsMargins(0, 0, 0, 0);
  for (QRadioButton* button : {rbCenter, rbStretch, rbTile}) {
    // Radio buttons exclude each other among the children of one parent. Left in the frame, a
    // click on a position would uncheck the picture kind itself.
    button->setParent(positions);
    positionLayout->addWidget(button);
  }
  auto* kinds = new QGridLayout(this);
  kinds->addWidget(rbColor, 0, 0);
  kinds->addWidget(cpColor, 0, 1, Qt::AlignLeft);
  kinds->addWidget(rbGradient, 1, 0);
  kinds->addWidget(frameGradient, 1, 1, 1, 2);
  kinds->addWidget(rbPicture, 2, 0, Qt::AlignTop);
  kinds->addWidget(pbPicture, 2, 1, Qt::AlignTop | Qt::AlignLeft);
  kinds->addWidget(pnlPicture, 3, 1);
  kinds->addWidget(positions, 3, 2);
  kinds->addWidget(rbTexture, 4, 0);
  kinds->addWidget(frameTexture, 4, 1, 1, 2);
  LinkChildFrame(frameGradient);
  LinkChildFrame(frameTexture);
  // A new kind changes both the usable controls and the preview, so both are refreshed before the
  // owner hears of it. The position buttons change neither and only report.
  for (QRadioButton* button : {rbColor, rbGradient, rbPicture, rbTexture})
    connect(button, &QRadioButton::clicked, this, [this] {
      UpdateControlsState();
      UpdatePicture();
      DoChange();
    });
  for (QRadioButton* button : {rbCenter, rbStretch, rbTile})
    connect(button, &QRadioButton::clicked, this, [this] { DoChange(); });
  cpColor->OnChange = [this] { DoChange(); };
  connect(pbPicture, &QPushButton::clicked, this, &TSWallPaperFrame::pbPictureClick);
}

void TSWallPaperFrame::Link(TSWallPaper* AWallPaper) {
  fWallPaper = AWallPaper;
  // The gradient and texture are members of the wall paper, so the child frames are linked only
  // when there is one.
  if (AWallPaper) {
    frameGradient->Link(&AWallPaper->Gradient);
    frameTexture->Link(&AWallPaper->Texture);
  }
  UpdateControls();
}

void TSWallPaperFrame::LinkControls() {
  if (!fWallPaper) return;
  using enum TSWallPaperKind;
  // The buttons stand in the order of the enumeration, so the kind serves as index. The assertion
  // stops the build if the enumeration is reordered.
  const std::array<QRadioButton*, 4> kinds = {rbColor, rbGradient, rbPicture, rbTexture};
  static_assert(Ord(wpkColor) == 0 && Ord(wpkGradient) == 1 && Ord(wpkPicture) == 2 && Ord(wpkTexture) == 3);
  SetCheckedSilent(kinds[Ord(fWallPaper->Kind)], true);
  cpColor->SetSelectedColor(fWallPaper->Color);
  // The frame works on its own picture object, so loading another file leaves the linked wall
  // paper alone until Apply copies the picture over.
  if (fWallPaper->Picture) FPicture = *fWallPaper->Picture;
  const std::array<QRadioButton*, 3> positions = {rbCenter, rbStretch, rbTile};
  // Centre at 0 and tile at 2 leave 1 for stretch, which matches the order of the buttons.
  static_assert(Ord(TSPicturePosition::ppCenter) == 0 && Ord(TSPicturePosition::ppTile) == 2);
  SetCheckedSilent(positions[Ord(fWallPaper->PicturePosition)], true);
  UpdatePicture();
}

void TSWallPaperFrame::UpdateControlsState() {
  const bool enabled = isEnabled();
  EnableControl(cpColor, enabled && rbColor->isChecked());
  const bool gradient = enabled && rbGradient->isChecked();
  // The child frame's controls are switched one by one, following the kind chosen here as well as
  // the state of the whole frame.
  EnableControl(frameGradient->cmbDirection, gradient);
  EnableControl(frameGradient->pbProperties, gradient);
  frameGradient->cmbDirection->update();
  const bool texture = enabled && rbTexture->isChecked();
  EnableControl(frameTexture->cmbPicture, texture);
  EnableControl(frameTexture->pbPicture, texture);
  frameTexture->cmbPicture->update();
  const bool picture = enabled && rbPicture->isChecked();
  EnableControl(pbPicture, picture);
  // The positions need a loaded picture as well. With the picture kind chosen but nothing loaded,
  // only the browse button is usable.
  for (QRadioButton* button : {rbCenter, rbStretch, rbTile}) EnableControl(button, picture && FPicture.HasGraphic());
}

void TSWallPaperFrame::UpdatePicture() {
  // The preview is emptied when another kind is chosen, but FPicture stays, so going back to the
  // picture kind shows it again without loading the file a second time.
  if (!rbPicture->isChecked() || !FPicture.HasGraphic()) {
    imgPicture->clear();
    imgPicture->hide();
    return;
  }
  const QImage& image = FPicture.Image();
  const QRect rect = PicturePreviewRect(image.size(), pnlPicture->size());
  imgPicture->setGeometry(rect);
  imgPicture->setPixmap(QPixmap::fromImage(image));
  imgPicture->show();
}

// Loads a file into the frame's picture and reports the change; returns false if the file exceeds
// the limits or cannot be read. The limits are checked before any reading starts.
bool TSWallPaperFrame::LoadPictureFile(const QString& APath) {
  if (!PictureFileWithinLimits(APath)) return false;
  bool loaded = false;
  {
    // The wait scope covers the reading only and has ended before a failure is notified.
    TSWaitScope wait(true);
    loaded = ReadPictureFile(APath, FPicture);
  }
  if (!loaded) {
    NotifyEvent(9406, {}, false);
    return false;
  }
  UpdatePicture();
  DoChange();
  // The first loaded picture makes the position buttons usable, so the states are worked out
  // again.
  UpdateControlsState();
  return true;
}

void TSWallPaperFrame::pbPictureClick() {
  QString path = FImageFilePath;
  {
    TSWaitScope wait(true);
    // Cancelling returns before the remembered path is touched, so the next call starts from the
    // last file chosen.
    if (!ExecuteOpenDialog(path, QString(), GetWallPaperFilesFilter(), QString())) return;
  }
  FImageFilePath = path;
  // The wait scope of the dialog has closed by now; loading opens its own.
  LoadPictureFile(path);
}

// Writes the chosen kind and only the values belonging to it, so choosing a gradient, for
// instance, leaves the stored colour as it was.
void TSWallPaperFrame::Apply(TSWallPaper& AWallPaper) const {
  using enum TSWallPaperKind;
  if (rbGradient->isChecked()) {
    AWallPaper.Kind = wpkGradient;
    frameGradient->Apply(AWallPaper.Gradient);
  } else if (rbPicture->isChecked() && FPicture.HasGraphic()) {
    AWallPaper.Kind = wpkPicture;
    // AcquirePicture supplies the wall paper's picture object, which then receives the frame's
    // picture.
    AWallPaper.AcquirePicture() = FPicture;
    // Stretch is the fallback when neither centre nor tile is checked.
    AWallPaper.PicturePosition = rbCenter->isChecked() ? TSPicturePosition::ppCenter
                                 : rbTile->isChecked() ? TSPicturePosition::ppTile
                                                       : TSPicturePosition::ppStretch;
  } else if (rbTexture->isChecked()) {
    AWallPaper.Kind = wpkTexture;
    frameTexture->Apply(AWallPaper.Texture);
  } else {
    // Also "Immagine" without a picture: a plain colour.
    AWallPaper.Kind = wpkColor;
    AWallPaper.Color = cpColor->SelectedColor();
  }
  // Each branch above has set Kind by now, so this tests the new kind. A wall paper that turned
  // into a colour, gradient or texture does not hold on to its old picture.
  if (AWallPaper.Kind != wpkPicture) AWallPaper.ReleasePicture();
}

// ---- panel style

TSChartPanelStyleFrame::TSChartPanelStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  frameWallPaper = new TSWallPaperFrame(this);
  frameWallPaper->setObjectName(QStringLiteral("frameWallPaper"));
  // In this frame the lower margin's caption uses F as its mnemonic, so the gradient button moves
  // to U.
  frameWallPaper->rbGradient->setText(QStringLiteral("Sf&umatura:"));
  gbWallPaper = NewFrameGroup(this, "gbWallPaper", QStringLiteral(" Sfondo "), frameWallPaper);
  frameBorder = new TSChartPenFrame(this);
  frameBorder->setObjectName(QStringLiteral("frameBorder"));
  gbBorder = NewFrameGroup(this, "gbBorder", QStringLiteral(" Bordo "), frameBorder);
  frameShadow = new TSChartShadowFrame(this);
  frameShadow->setObjectName(QStringLiteral("frameShadow"));
  gbShadow = NewFrameGroup(this, "gbShadow", QStringLiteral(" Ombra "), frameShadow);
  gbMargins = new QGroupBox(QStringLiteral(" Margini "), this);
  gbMargins->setObjectName(QStringLiteral("gbMargins"));
  auto* margins = new QGridLayout(gbMargins);
  struct TSMarginControl {
    // A reference to the frame's own pointer member, so the assignment in the loop below sets
    // txtLeftMargin and the others directly.
    TSSpinEdit*& Edit;
    const char* Name;
    const char* Caption;
  };
  const TSMarginControl controls[] = {{txtLeftMargin, "txtLeftMargin", "&Sinistro:"},
                                      {txtTopMargin, "txtTopMargin", "Su&periore:"},
                                      {txtRightMargin, "txtRightMargin", "Dest&ro:"},
                                      {txtBottomMargin, "txtBottomMargin", "In&feriore:"}};
  int index = 0;
  for (const TSMarginControl& control : controls) {
    control.Edit = NewChartSpinEdit(gbMargins, control.Name, 0, 100);
    auto* label = new QLabel(QString::fromUtf8(control.Caption), gbMargins);
    label->setBuddy(control.Edit);
    // Two margins share a row, each taking a label and an edit column. Index 3, the bottom margin,
    // goes to row 3 / 2 = 1, with its label in column 2 and its edit in column 3.
    margins->addWidget(label, index / 2, (index % 2) * 2);
    margins->addWidget(control.Edit, index / 2, (index % 2) * 2 + 1);
    connect(control.Edit, &QDoubleSpinBox::valueChanged, this, [this] {
      // LinkControls loads the margins through setValue, which also lands here; only edits made
      // outside that update are reported.
      if (!UpdatingControls()) DoChange();
    });
    ++index;
  }
  auto* layout = new QGridLayout(this);
  layout->addWidget(gbWallPaper, 0, 0, 1, 2);
  layout->addWidget(gbBorder, 1, 0);
  layout->addWidget(gbShadow, 1, 1);
  layout->addWidget(gbMargins, 2, 0, 1, 2);
  for (TSPrefsFrame* frame : std::initializer_list<TSPrefsFrame*>{frameWallPaper, frameBorder, frameShadow})
    LinkChildFrame(frame);
}

void TSChartPanelStyleFrame::Link(TSChartPanelStyle* AChartPanelStyle) {
  fChartPanelStyle = AChartPanelStyle;
  // The child frames are linked to members of the style before this frame updates its own
  // controls. On null they keep their earlier links.
  if (AChartPanelStyle) {
    frameWallPaper->Link(&AChartPanelStyle->WallPaper);
    frameBorder->Link(&AChartPanelStyle->Border);
    frameShadow->Link(&AChartPanelStyle->Shadow);
  }
  UpdateControls();
}

void TSChartPanelStyleFrame::LinkControls() {
  if (!fChartPanelStyle) return;
  const TSMargins& margins = fChartPanelStyle->Margins;
  txtLeftMargin->setValue(margins.Left);
  txtTopMargin->setValue(margins.Top);
  txtRightMargin->setValue(margins.Right);
  txtBottomMargin->setValue(margins.Bottom);
}

void TSChartPanelStyleFrame::Apply(TSChartPanelStyle& AChartPanelStyle) const {
  frameWallPaper->Apply(AChartPanelStyle.WallPaper);
  frameBorder->Apply(AChartPanelStyle.Border);
  frameShadow->Apply(AChartPanelStyle.Shadow);
  // The margins are given by position: left, top, right, bottom. The edits hold doubles, hence the
  // casts.
  AChartPanelStyle.Margins = {static_cast<qint32>(txtLeftMargin->value()), static_cast<qint32>(txtTopMargin->value()),
                              static_cast<qint32>(txtRightMargin->value()),
                              static_cast<qint32>(txtBottomMargin->value())};
}

// ---- dialogs

TfrmChartLook::TfrmChartLook(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto grafico"));
  setProperty("helpContext", 2900);
  pbAsFavorite->setText(QStringLiteral("&Preferenze..."));
  frameChartLook = new TSChartLookFrame(ClientArea());
  frameChartLook->setObjectName(QStringLiteral("frameChartLook"));
  FillClientArea(*this, frameChartLook);
  LinkLivePreview(frameChartLook);
}

void TfrmChartLook::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  if (!chart) return;
  // The list is rebuilt at each opening, so options of a chart shown earlier do not receive the
  // new look.
  FSeriesOptions.clear();
  for (TSObject* object : chart->VisibleSeriesOptions) {
    auto* option = static_cast<TSSeriesOption*>(object);
    // Options without a series, or whose series has nothing drawn in the chart, are left out and
    // keep their style.
    if (!option->Series || !option->Series->HasChartSerieses()) continue;
    // InternalApply overwrites these two styles, so they are backed up before the first change can
    // be applied.
    BackupObjects({&option->SeriesMarkStyle, &option->SeriesStyle});
    FSeriesOptions.push_back(option);
  }
  TSChartLook* look = chart->AcquireChartLook(true);
  BackupObject(look);
  frameChartLook->Link(look, nullptr);
}

// Writes the frame into the chart's look and then copies the matching parts of its style into the
// series options gathered at opening, so that they follow the new look as well.
void TfrmChartLook::InternalApply() {
  TSChart* chart = Chart();
  if (!chart || !chart->ChartLook) return;
  TSChartLook& look = *chart->ChartLook;
  frameChartLook->Apply(look);
  for (TSSeriesOption* option : FSeriesOptions) {
    option->SeriesMarkStyle.Assign(&look.ChartStyle.SeriesMarkStyles[Ord(option->ChartSeriesFamily())]);
    // Assign replaces the whole series style including this colour, so it is saved first. An
    // option with its own red gets the look's style and then its red back.
    const TColor customColor = option->SeriesStyle.CustomColor;
    option->SeriesStyle.Assign(&look.ChartStyle.SeriesStyles[Ord(option->ChartSeriesKind())]);
    switch (option->SeriesColorKind) {
      // An automatic colour is cleared after the copy, so the one that came with the look's style
      // does not stick to the series.
      case TSSeriesColorKind::sckAutomatic: option->SeriesStyle.AutomaticColor = clNone; break;
      case TSSeriesColorKind::sckCustom: option->SeriesStyle.CustomColor = customColor; break;
      default: break;
    }
  }
}

void TfrmChartLook::PrepareApplication() {
  TSChart* chart = Chart();
  TSTeeChart* control = TeeChart();
  if (!chart || !control) return;
  // The sheet look goes first, so where both set the same property the chart's own look has the
  // last word.
  chart->ApplySheetLook(*control);
  chart->ApplyChartLook(*control);
}

void TfrmChartLook::UpdateChart(TSTeeChart& ATeeChart) {
  ATeeChart.UpdateLabels(false);
  // The series are updated before the chart area and the legend are queued for renewal.
  if (TSChart* chart = Chart()) chart->UpdateChartSerieses(ATeeChart);
  using enum TSChartUpdateAction;
  AddUpdateActions(ATeeChart, {cuaChartRect, cuaLegendItems, cuaLegendRect});
}

void TfrmChartLook::SaveFavorite() {
  // Stores what the controls show in the user's preferences; the chart is not touched.
  if (TSUserPrefs* prefs = UserPrefs()) frameChartLook->Apply(prefs->ChartPrefs.ChartLook);
}

void TfrmChartLook::RestoreFavorite() {
  // Links the frame to the preferences themselves, which only fills the controls. InternalApply
  // still writes to the chart's look, because Apply goes by its argument and not by the link.
  if (TSUserPrefs* prefs = UserPrefs()) frameChartLook->Link(&prefs->ChartPrefs.ChartLook, nullptr);
}

TfrmChartPaging::TfrmChartPaging(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Disposizione item"));
  // This dialog has no favourite to save or restore, so the button is hidden.
  pbAsFavorite->hide();
  frameChartPaging = new TSChartPagingFrame(ClientArea());
  frameChartPaging->setObjectName(QStringLiteral("frameChartPaging"));
  FillClientArea(*this, frameChartPaging);
  LinkLivePreview(frameChartPaging);
}

void TfrmChartPaging::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  if (!chart) return;
  // The pointer stays null when there is no chart, and the methods that use it test for that.
  FChartLayout = chart->AcquireChartLayout(true);
  BackupObject(FChartLayout);
  frameChartPaging->Link(FChartLayout);
}

void TfrmChartPaging::InternalApply() {
  if (FChartLayout) frameChartPaging->Apply(*FChartLayout);
}

void TfrmChartPaging::PrepareApplication() {
  if (FChartLayout) FChartLayout->InitAxesLabels();
}

void TfrmChartPaging::UpdateChart(TSTeeChart& ATeeChart) {
  using enum TSChartUpdateAction;
  // Another page size also changes which values are on view, so the scale is renewed along with
  // the areas that the look dialog asks for.
  AddUpdateActions(ATeeChart, {cuaChartRect, cuaLegendItems, cuaLegendRect, cuaScale});
}

TfrmChartPanelStyle::TfrmChartPanelStyle(QWidget* AParent) : TfrmChartForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto sfondo"));
  setProperty("helpContext", 3100);
  pbAsFavorite->setText(QStringLiteral("Preferenze..."));
  frameChartPanelStyle = new TSChartPanelStyleFrame(ClientArea());
  frameChartPanelStyle->setObjectName(QStringLiteral("frameChartPanelStyle"));
  FillClientArea(*this, frameChartPanelStyle);
  LinkLivePreview(frameChartPanelStyle);
  // RestoreFavorite only relinks the frame and leaves the chart as it was, so applying is named as
  // the step to follow.
  FAfterRestore = TSFavoriteFollowUp::ffuApply;
}

void TfrmChartPanelStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  if (!chart) return;
  // Points into the chart's look, which has to stay in place while the dialog is open. Only the
  // panel style is backed up and edited here, not the rest of the look.
  fChartPanelStyle = &chart->AcquireChartLook(true)->ChartStyle.ChartPanelStyle;
  BackupObject(fChartPanelStyle);
  frameChartPanelStyle->Link(fChartPanelStyle);
}

void TfrmChartPanelStyle::InternalApply() {
  if (fChartPanelStyle) frameChartPanelStyle->Apply(*fChartPanelStyle);
}

// The panel is drawn at the real chart's resolution, unlike the sample chart of the look dialog,
// which uses a fixed 1.0.
void TfrmChartPanelStyle::UpdateChart(TSTeeChart& ATeeChart) {
  if (!fChartPanelStyle) return;
  ::Apply(*fChartPanelStyle, ATeeChart.Panel, ATeeChart.Resolution());
  if (TSChart* chart = Chart()) chart->UpdateChartSerieses(ATeeChart);
}

void TfrmChartPanelStyle::SaveFavorite() {
  // The favourite is the panel style within the preferred chart style; without a preferred style
  // nothing is saved.
  if (TSChartStyle* style = PreferredChartStyle()) frameChartPanelStyle->Apply(style->ChartPanelStyle);
}

void TfrmChartPanelStyle::RestoreFavorite() {
  if (TSChartStyle* style = PreferredChartStyle()) frameChartPanelStyle->Link(&style->ChartPanelStyle);
}

// Registers the three dialogs by name with functions that build a new instance per call. It has to
// run before a dialog is requested by one of these names.
void InstallChartLookForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartLook"), [] { return std::make_unique<TfrmChartLook>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartPaging"), [] { return std::make_unique<TfrmChartPaging>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmChartPanelStyle"),
                              [] { return std::make_unique<TfrmChartPanelStyle>(); });
}
