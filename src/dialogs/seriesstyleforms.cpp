// Series style frames (area, bar, line, pie, point) and their dialogs.
#include "dialogs/seriesstyleforms.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "charts/chart.h"
#include "charts/series.h"
#include "charts/teechart.h"
#include "designer/controlpanel.h"
#include "designer/responsesheetframe.h"
#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/seriescolorframe.h"
#include "formats/chartcaptions.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "formats/seriesoption.h"
#include "gui/colorpicker.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"
#include "query/series.h"

namespace {
// Creates the frame as a child of AParent, so Qt deletes it together with that parent, and gives
// it an object name. TFrame only needs a constructor that takes a parent widget.
template <class TFrame>
TFrame* NewStyleFrame(QWidget* AParent, const char* AName) {
  auto* frame = new TFrame(AParent);
  frame->setObjectName(QLatin1String(AName));
  return frame;
}

// A spin edit with its caption in a grid row.
TSSpinEdit* AddSpinRow(QGridLayout* ALayout, QWidget* AParent, const char* AName, const char* ACaption, int AMinimum,
                       int AMaximum) {
  // The limits go to the edit itself, and the ApplyStyle methods store what it holds without
  // testing ranges of their own.
  TSSpinEdit* edit = NewChartSpinEdit(AParent, AName, AMinimum, AMaximum);
  auto* label = new QLabel(QString::fromUtf8(ACaption), AParent);
  // The buddy makes the letter marked with & in the caption move the keyboard focus to the edit,
  // not to the label.
  label->setBuddy(edit);
  // An empty QGridLayout already reports one row, so the first spin row of a new group lands in
  // row 1 and row 0 stays empty. In the bar frame the combo box takes row 0, and the three edits
  // that follow get rows 1, 2 and 3.
  const int row = ALayout->rowCount();
  ALayout->addWidget(label, row, 0);
  ALayout->addWidget(edit, row, 1);
  return edit;
}

// Returns the group and hands its new grid back through ALayout, whose earlier value is
// overwritten. The group owns the grid; callers use the pointer only to add rows while they build
// the frame.
QGroupBox* NewSpinGroup(QWidget* AParent, const char* AName, const QString& ACaption, QGridLayout*& ALayout) {
  auto* group = new QGroupBox(ACaption, AParent);
  group->setObjectName(QLatin1String(AName));
  ALayout = new QGridLayout(group);
  return group;
}
}  // namespace

// ---- base

TSSeriesStyleFrame::TSSeriesStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  // The base makes the colour group but gives the frame no layout. Each subclass constructor has
  // to place gbColor, either itself or through PlacePages.
  frameSeriesColor = NewStyleFrame<TSSeriesColorFrame>(this, "frameSeriesColor");
  gbColor = NewFrameGroup(this, "gbColor", QStringLiteral(" Colore "), frameSeriesColor);
  // The colour belongs to the series: it goes there at once, and the previews follow.
  frameSeriesColor->OnChange = [this](TSPrefsFrame*) {
    // The series gets the new colour before PreviewColor is asked, because the preview is worked
    // out from the series and would otherwise show the previous colour. Until Link has supplied a
    // series there is nothing to write to.
    if (FSeries) frameSeriesColor->Apply(*FSeries);
    ShowPreviewColor(PreviewColor());
    DoChange();
  };
}

// Attaches the frame to a series: the colour frame links to the series itself, LinkStyle hands the
// parts of its style to the child frames, and the Apply methods later carry the control values
// back. ASeries may be null or have no option; then fSeriesStyle is null and no child is linked.
void TSSeriesStyleFrame::Link(TSSeries* ASeries) {
  FSeries = ASeries;
  // This points into the series' own option and is not a copy. It must not be used after that
  // option is gone, and ApplySeriesColor relies on the address to recognise the series' own style.
  fSeriesStyle = ASeries && ASeries->SeriesOption ? &ASeries->SeriesOption->SeriesStyle : nullptr;
  if (fSeriesStyle) {
    frameSeriesColor->Link(ASeries);
    LinkStyle();
  }
  UpdateControls();
}

// The overrides load their own controls first and call this last, so the preview colour is laid
// over fills that are already linked.
void TSSeriesStyleFrame::LinkControls() {
  if (fSeriesStyle) ShowPreviewColor(PreviewColor());
}

// Asks the chart code for the colour the series is drawn in, which gives clNone without a series.
// The bar frame replaces this with the style's custom colour.
TColor TSSeriesStyleFrame::PreviewColor() const {
  return FSeries ? GetChartSeriesColor(*FSeries, nullptr, nullptr) : clNone;
}

// Gives the brush background and the gradient end the same colour, so both kinds of fill preview
// the series colour. AInverted is true for the area, bar and pie fills, and false for the line's
// ribbon and for pointer symbols.
void TSSeriesStyleFrame::ShowFillColor(TSChartBackgroundFrame& ABackground, TColor AColor, bool AInverted) {
  ABackground.frameBrush->Inverted = AInverted;
  ABackground.frameBrush->SetBackgroundColor(AColor);
  ABackground.frameGradient->SetEndColor(AColor);
}

// Tells the two uses of Apply apart by address. When a dialog applies to the series, the argument
// is the linked style itself and the colour is written; when it saves a favourite, the argument is
// the preferences' style and the colour step is skipped.
void TSSeriesStyleFrame::ApplySeriesColor(const TSSeriesStyle& ASeriesStyle) const {
  // A preference copy never takes the series' colour kind.
  if (FSeries && &ASeriesStyle == fSeriesStyle) frameSeriesColor->Apply(*FSeries);
}

// Shared by the area and line frames: adds the frame's own page and then a symbol page, and stacks
// the colour group above the tabs. It installs the layout of the whole frame, so it may run once
// per frame and the caller must not set another. The returned pointer frame still has to be linked
// for changes by the caller.
TSChartPointerFrame* TSSeriesStyleFrame::PlacePages(QTabWidget* APages, QWidget* APage, const QString& ACaption) {
  APages->addTab(APage, ACaption);
  auto* pointer = NewStyleFrame<TSChartPointerFrame>(APages, "framePointer");
  APages->addTab(pointer, QStringLiteral("Simbolo"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbColor);
  layout->addWidget(APages);
  return pointer;
}

// The public way to store the controls: the subclass's ApplyStyle does the writing, then the
// control panel is repainted if there is one. The target may be a style other than the linked one.
void TSSeriesStyleFrame::Apply(TSSeriesStyle& ASeriesStyle) const {
  ApplyStyle(ASeriesStyle);
  // The panel's series symbols show the new look.
  if (TfrmControlPanel* panel = ControlPanelIfMade()) panel->update();
}

// ---- area

TSAreaSeriesStyleFrame::TSAreaSeriesStyleFrame(QWidget* AParent) : TSSeriesStyleFrame(AParent) {
  pcSeriesStyle = new QTabWidget(this);
  pcSeriesStyle->setObjectName(QStringLiteral("pcSeriesStyle"));
  SetControlTag(pcSeriesStyle, 1);
  auto* areaPage = new QWidget(pcSeriesStyle);
  frameBorderPen = NewStyleFrame<TSChartPenFrame>(areaPage, "frameBorderPen");
  gbBorder = NewFrameGroup(areaPage, "gbBorder", QStringLiteral(" Bordo "), frameBorderPen);
  frameBackground = NewStyleFrame<TSChartBackgroundFrame>(areaPage, "frameBackground");
  gbBackground = NewFrameGroup(areaPage, "gbBackground", QStringLiteral(" Riempimento "), frameBackground);
  QGridLayout* effects = nullptr;
  // NewSpinGroup fills in effects, so this call has to come before the spin row is added to it.
  gbEffects = NewSpinGroup(areaPage, "gbEffects", QStringLiteral(" Effetti "), effects);
  txtTransparency = AddSpinRow(effects, gbEffects, "txtTransparency", "Trasparen&za:", 0, 100);
  frameLinePen = NewStyleFrame<TSChartPenFrame>(areaPage, "frameLinePen");
  gbLine = NewFrameGroup(areaPage, "gbLine", QStringLiteral(" Linea "), frameLinePen);
  auto* areaLayout = new QGridLayout(areaPage);
  areaLayout->addWidget(gbBackground, 0, 0, 2, 1);
  areaLayout->addWidget(gbBorder, 0, 1);
  areaLayout->addWidget(gbLine, 1, 1);
  areaLayout->addWidget(gbEffects, 2, 0);
  framePointer = PlacePages(pcSeriesStyle, areaPage, QStringLiteral("Area"));
  // frameSeriesColor is left out because the base constructor has already given it its own change
  // handler, which also refreshes the previews.
  for (TSPrefsFrame* frame :
       std::initializer_list<TSPrefsFrame*>{frameBorderPen, frameBackground, frameLinePen, framePointer})
    LinkChildFrame(frame);
  connect(txtTransparency, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

// Link calls this only once fSeriesStyle is set, so the pointer is used without a test. Plain
// numbers such as the transparency are loaded in LinkControls instead.
void TSAreaSeriesStyleFrame::LinkStyle() {
  frameBorderPen->Link(&fSeriesStyle->BorderPen);
  frameBackground->Link(&fSeriesStyle->Background);
  frameLinePen->Link(&fSeriesStyle->LinePen);
  framePointer->Link(&fSeriesStyle->Pointer);
}

// Loads the transparency, returns to the first tab and lets the base paint the preview colour.
// Without a style the controls keep what they show.
void TSAreaSeriesStyleFrame::LinkControls() {
  if (!fSeriesStyle) return;
  txtTransparency->InitValue(fSeriesStyle->Transparency);
  pcSeriesStyle->setCurrentIndex(0);
  TSSeriesStyleFrame::LinkControls();
}

// The area fill and the symbol fill share the series colour and differ only in the inverted flag.
void TSAreaSeriesStyleFrame::ShowPreviewColor(TColor APreviewColor) {
  ShowFillColor(*frameBackground, APreviewColor, true);
  ShowFillColor(*framePointer->frameBackground, APreviewColor, false);
}

// Writes to the style passed in, which may be the series' own or the preferred one. Fields this
// frame has no control for, such as the margins or the bar width, keep their values in the target.
void TSAreaSeriesStyleFrame::ApplyStyle(TSSeriesStyle& ASeriesStyle) const {
  ApplySeriesColor(ASeriesStyle);
  frameBorderPen->Apply(ASeriesStyle.BorderPen);
  frameBackground->Apply(ASeriesStyle.Background);
  ASeriesStyle.Transparency = txtTransparency->AsInteger();
  frameLinePen->Apply(ASeriesStyle.LinePen);
  framePointer->Apply(ASeriesStyle.Pointer);
}

// ---- bar

TSBarSeriesStyleFrame::TSBarSeriesStyleFrame(QWidget* AParent) : TSSeriesStyleFrame(AParent) {
  frameBackground = NewStyleFrame<TSChartBackgroundFrame>(this, "frameBackground");
  gbBackground = NewFrameGroup(this, "gbBackground", QStringLiteral(" Riempimento "), frameBackground);
  frameBorderPen = NewStyleFrame<TSChartPenFrame>(this, "frameBorderPen");
  gbBorder = NewFrameGroup(this, "gbBorder", QStringLiteral(" Bordo "), frameBorderPen);
  QGridLayout* style = nullptr;
  gbStyle = NewSpinGroup(this, "gbStyle", QStringLiteral(" Stile "), style);
  cmbBarSeriesStyle = new QComboBox(gbStyle);
  cmbBarSeriesStyle->setObjectName(QStringLiteral("cmbBarSeriesStyle"));
  // Inside this loop style means the enum value and hides the grid pointer of the same name, which
  // is in use again after it. The ordinal is stored as item data, and the selection is later found
  // and read through that data, not through the row number.
  for (TSBarSeriesStyle style : EnumValues<TSBarSeriesStyle>())
    cmbBarSeriesStyle->addItem(BarSeriesStyleCaptions()[Ord(style)], Ord(style));
  auto* shapeLabel = new QLabel(QStringLiteral("T&ipo:"), gbStyle);
  shapeLabel->setBuddy(cmbBarSeriesStyle);
  style->addWidget(shapeLabel, 0, 0);
  style->addWidget(cmbBarSeriesStyle, 0, 1);
  txtBarWidthPercent = AddSpinRow(style, gbStyle, "txtBarWidthPercent", "Larg&hezza:", 1, 100);
  txtBarDepthPercent = AddSpinRow(style, gbStyle, "txtBarDepthPercent", "Sp&essore:", 1, 100);
  // The offset can be negative, so it runs from -100 to 100, while width and depth start at 1 and
  // cannot be zero.
  txtBarOffsetPercent = AddSpinRow(style, gbStyle, "txtBarOffsetPercent", "Posi&zione:", -100, 100);
  QGridLayout* effects = nullptr;
  gbEffects = NewSpinGroup(this, "gbEffects", QStringLiteral(" Effetti "), effects);
  txtTransparency = AddSpinRow(effects, gbEffects, "txtTransparency", "Tra&sparenza:", 0, 100);
  auto* layout = new QGridLayout(this);
  layout->addWidget(gbColor, 0, 0);
  // The fill group covers rows 1 and 2 of the left column and the style group rows 0 and 1 of the
  // right one, which leaves row 2 for the border and row 3 for the effects.
  layout->addWidget(gbBackground, 1, 0, 2, 1);
  layout->addWidget(gbStyle, 0, 1, 2, 1);
  layout->addWidget(gbBorder, 2, 1);
  layout->addWidget(gbEffects, 3, 1);
  LinkChildFrame(frameBackground);
  // A border change, like a shape change, re-evaluates what the fill may be.
  frameBorderPen->OnChange = [this](TSPrefsFrame*) {
    UpdateGradientControls();
    DoChange();
  };
  // The activated signal comes from a choice by the user and not from setCurrentIndex, so loading
  // a style in LinkControls does not count as a change.
  connect(cmbBarSeriesStyle, &QComboBox::activated, this, [this] {
    UpdateGradientControls();
    DoChange();
  });
  for (TSSpinEdit* edit : {txtBarWidthPercent, txtBarDepthPercent, txtBarOffsetPercent, txtTransparency})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSBarSeriesStyleFrame::LinkStyle() {
  frameBackground->Link(&fSeriesStyle->Background);
  frameBorderPen->Link(&fSeriesStyle->BorderPen);
}

void TSBarSeriesStyleFrame::LinkControls() {
  if (!fSeriesStyle) return;
  // If the stored shape is not in the list, findData gives -1 and the box is left with no
  // selection. ApplyStyle then finds no valid data and keeps the stored shape instead of
  // overwriting it.
  cmbBarSeriesStyle->setCurrentIndex(cmbBarSeriesStyle->findData(Ord(fSeriesStyle->BarSeriesStyle)));
  txtBarWidthPercent->InitValue(fSeriesStyle->BarWidthPercent);
  txtBarDepthPercent->InitValue(fSeriesStyle->BarDepthPercent);
  txtBarOffsetPercent->InitValue(fSeriesStyle->BarOffsetPercent);
  txtTransparency->InitValue(fSeriesStyle->Transparency);
  TSSeriesStyleFrame::LinkControls();
}

// Gradient controls are enabled for the plain bar shape and also when nothing is selected. It runs
// when the shape or the border changes and whenever the controls' state is updated, so a newly
// linked style does not depend on a click to get the right state.
void TSBarSeriesStyleFrame::UpdateGradientControls() {
  const QVariant shape = cmbBarSeriesStyle->currentData();
  frameBackground->EnableGradientControls(!shape.isValid() || shape.toInt() == Ord(TSBarSeriesStyle::bssBar));
}

void TSBarSeriesStyleFrame::UpdateControlsState() { UpdateGradientControls(); }

// Reads the colour straight from the linked style, where the base would ask GetChartSeriesColor,
// and gives clNone while no style is linked.
TColor TSBarSeriesStyleFrame::PreviewColor() const { return fSeriesStyle ? fSeriesStyle->CustomColor : clNone; }

void TSBarSeriesStyleFrame::ShowPreviewColor(TColor APreviewColor) {
  ShowFillColor(*frameBackground, APreviewColor, true);
}

// The colour goes first and is skipped for a preference copy; the rest is written to whichever
// style was passed in.
void TSBarSeriesStyleFrame::ApplyStyle(TSSeriesStyle& ASeriesStyle) const {
  ApplySeriesColor(ASeriesStyle);
  frameBackground->Apply(ASeriesStyle.Background);
  frameBorderPen->Apply(ASeriesStyle.BorderPen);
  // With no selection currentData is invalid, and converting it would give 0 and so store the
  // shape with ordinal 0. The test keeps the target's shape instead.
  if (const QVariant shape = cmbBarSeriesStyle->currentData(); shape.isValid())
    ASeriesStyle.BarSeriesStyle = static_cast<TSBarSeriesStyle>(shape.toInt());
  ASeriesStyle.BarWidthPercent = txtBarWidthPercent->AsInteger();
  ASeriesStyle.BarDepthPercent = txtBarDepthPercent->AsInteger();
  ASeriesStyle.BarOffsetPercent = txtBarOffsetPercent->AsInteger();
  ASeriesStyle.Transparency = txtTransparency->AsInteger();
}

// ---- line

TSLineSeriesStyleFrame::TSLineSeriesStyleFrame(QWidget* AParent) : TSSeriesStyleFrame(AParent) {
  pcSeriesStyle = new QTabWidget(this);
  pcSeriesStyle->setObjectName(QStringLiteral("pcSeriesStyle"));
  SetControlTag(pcSeriesStyle, 1);
  auto* linePage = new QWidget(pcSeriesStyle);
  frameBackground = NewStyleFrame<TSChartBackgroundFrame>(linePage, "frameBackground");
  // A ribbon is filled with a plain colour or not at all.
  for (QWidget* control : std::initializer_list<QWidget*>{
           frameBackground->rbBrush, frameBackground->rbGradient, frameBackground->rbTexture,
           frameBackground->frameBrush, frameBackground->frameGradient, frameBackground->frameTexture})
    control->hide();
  gbBackground = NewFrameGroup(linePage, "gbBackground", QStringLiteral(" Riempimento "), frameBackground);
  frameLinePen = NewStyleFrame<TSChartPenFrame>(linePage, "frameLinePen");
  // The line takes the series colour; it is always drawn.
  frameLinePen->cpColor->hide();
  // Hidden controls still exist and belong to the pen frame: ShowPreviewColor goes on setting the
  // pen colour although the user cannot pick one here.
  frameLinePen->lblColor->hide();
  frameLinePen->cbVisible->hide();
  gbLine = NewFrameGroup(linePage, "gbLine", QStringLiteral(" Linea "), frameLinePen);
  frameBorderPen = NewStyleFrame<TSChartPenFrame>(linePage, "frameBorderPen");
  gbBorder = NewFrameGroup(linePage, "gbBorder", QStringLiteral(" Bordo "), frameBorderPen);
  auto* lineLayout = new QVBoxLayout(linePage);
  lineLayout->addWidget(gbBackground);
  lineLayout->addWidget(gbLine);
  lineLayout->addWidget(gbBorder);
  framePointer = PlacePages(pcSeriesStyle, linePage, QStringLiteral("Linea"));
  for (TSPrefsFrame* frame :
       std::initializer_list<TSPrefsFrame*>{frameBackground, frameLinePen, frameBorderPen, framePointer})
    LinkChildFrame(frame);
  // Starts in the flat view, with the line group shown and the ribbon fill hidden. The line dialog
  // sets the real mode when it opens and finds a chart control.
  SetShow3D(false);
}

// Shows exactly one of the two groups: the ribbon fill for a 3D chart, the line pen for a flat
// one. The border group is shown in both. This changes visibility only; ApplyStyle stores the
// hidden group's settings too, so they are not lost when the view mode changes.
void TSLineSeriesStyleFrame::SetShow3D(bool AValue) {
  FShow3D = AValue;
  gbBackground->setVisible(AValue);
  gbLine->setVisible(!AValue);
}

void TSLineSeriesStyleFrame::LinkStyle() {
  frameBackground->Link(&fSeriesStyle->Background);
  frameLinePen->Link(&fSeriesStyle->LinePen);
  frameBorderPen->Link(&fSeriesStyle->BorderPen);
  framePointer->Link(&fSeriesStyle->Pointer);
}

// The border pen's choices are trimmed and the first tab selected before the base paints the
// preview colour. Nothing happens without a style.
void TSLineSeriesStyleFrame::LinkControls() {
  if (!fSeriesStyle) return;
  frameBorderPen->RemoveSmallDots();
  pcSeriesStyle->setCurrentIndex(0);
  TSSeriesStyleFrame::LinkControls();
}

// Sends one colour to three places: the ribbon fill, the line pen and the symbol fill. The ribbon
// is set even while the chart is flat, so it is right if SetShow3D shows it later.
void TSLineSeriesStyleFrame::ShowPreviewColor(TColor APreviewColor) {
  ShowFillColor(*frameBackground, APreviewColor, false);
  frameLinePen->SetColor(APreviewColor);
  ShowFillColor(*framePointer->frameBackground, APreviewColor, false);
}

// Does not look at FShow3D: the ribbon fill and the line pen are both stored, whichever of them is
// visible.
void TSLineSeriesStyleFrame::ApplyStyle(TSSeriesStyle& ASeriesStyle) const {
  ApplySeriesColor(ASeriesStyle);
  frameBackground->Apply(ASeriesStyle.Background);
  frameLinePen->Apply(ASeriesStyle.LinePen);
  frameBorderPen->Apply(ASeriesStyle.BorderPen);
  framePointer->Apply(ASeriesStyle.Pointer);
}

// ---- pie

TSPieSeriesStyleFrame::TSPieSeriesStyleFrame(QWidget* AParent) : TSSeriesStyleFrame(AParent) {
  frameBackground = NewStyleFrame<TSChartBackgroundFrame>(this, "frameBackground");
  // Each slice takes its colour from the series; a slice is never see-through or textured.
  for (QWidget* control : std::initializer_list<QWidget*>{frameBackground->cpColor, frameBackground->rbTransparent,
                                                          frameBackground->rbTexture, frameBackground->frameTexture,
                                                          frameBackground->frameBrush->cmbBrush})
    control->hide();
  gbBackground = NewFrameGroup(this, "gbBackground", QStringLiteral(" Riempimento "), frameBackground);
  frameBorderPen = NewStyleFrame<TSChartPenFrame>(this, "frameBorderPen");
  gbBorder = NewFrameGroup(this, "gbBorder", QStringLiteral(" Bordo "), frameBorderPen);
  frameShadow = NewStyleFrame<TSChartShadowFrame>(this, "frameShadow");
  gbShadow = NewFrameGroup(this, "gbShadow", QStringLiteral(" Ombra "), frameShadow);
  QGridLayout* margins = nullptr;
  // The four margins share the range 0 to 100. Their values are copied by LinkControls and
  // ApplyStyle, while the three child frames are linked to their style parts in LinkStyle.
  gbMargins = NewSpinGroup(this, "gbMargins", QStringLiteral(" Margini "), margins);
  txtLeftMargin = AddSpinRow(margins, gbMargins, "txtLeftMargin", "&Sinistro:", 0, 100);
  txtTopMargin = AddSpinRow(margins, gbMargins, "txtTopMargin", "S&uperiore:", 0, 100);
  txtRightMargin = AddSpinRow(margins, gbMargins, "txtRightMargin", "D&estro:", 0, 100);
  txtBottomMargin = AddSpinRow(margins, gbMargins, "txtBottomMargin", "Inferio&re:", 0, 100);
  auto* layout = new QGridLayout(this);
  layout->addWidget(gbColor, 0, 0);
  layout->addWidget(gbBackground, 1, 0, 2, 1);
  layout->addWidget(gbBorder, 0, 1);
  layout->addWidget(gbShadow, 1, 1);
  layout->addWidget(gbMargins, 2, 1);
  // The three child frames report changes through LinkChildFrame; the margin edits are plain spin
  // edits and are connected one by one below.
  for (TSPrefsFrame* frame : std::initializer_list<TSPrefsFrame*>{frameBackground, frameBorderPen, frameShadow})
    LinkChildFrame(frame);
  for (TSSpinEdit* edit : {txtLeftMargin, txtTopMargin, txtRightMargin, txtBottomMargin})
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSPieSeriesStyleFrame::LinkStyle() {
  frameBackground->Link(&fSeriesStyle->Background);
  frameBorderPen->Link(&fSeriesStyle->BorderPen);
  frameShadow->Link(&fSeriesStyle->Shadow);
}

// Copies the four margins into their edits and then has the base show the preview colour; without
// a linked style it leaves the edits alone.
void TSPieSeriesStyleFrame::LinkControls() {
  if (!fSeriesStyle) return;
  const TSMargins& margins = fSeriesStyle->Margins;
  txtLeftMargin->InitValue(margins.Left);
  txtTopMargin->InitValue(margins.Top);
  txtRightMargin->InitValue(margins.Right);
  txtBottomMargin->InitValue(margins.Bottom);
  TSSeriesStyleFrame::LinkControls();
}

// A pie has no symbols, so the slice fill is the one place that shows the colour.
void TSPieSeriesStyleFrame::ShowPreviewColor(TColor APreviewColor) {
  ShowFillColor(*frameBackground, APreviewColor, true);
}

void TSPieSeriesStyleFrame::ApplyStyle(TSSeriesStyle& ASeriesStyle) const {
  ApplySeriesColor(ASeriesStyle);
  frameBackground->Apply(ASeriesStyle.Background);
  frameBorderPen->Apply(ASeriesStyle.BorderPen);
  frameShadow->Apply(ASeriesStyle.Shadow);
  // The values are matched by position: left, top, right, bottom. Edits holding 5, 10, 15 and 20
  // store Left 5, Top 10, Right 15 and Bottom 20, so swapping two entries would swap margins
  // without a compile error.
  ASeriesStyle.Margins = {txtLeftMargin->AsInteger(), txtTopMargin->AsInteger(), txtRightMargin->AsInteger(),
                          txtBottomMargin->AsInteger()};
}

// ---- point

TSPointSeriesStyleFrame::TSPointSeriesStyleFrame(QWidget* AParent) : TSSeriesStyleFrame(AParent) {
  framePointer = NewStyleFrame<TSChartPointerFrame>(this, "framePointer");
  // Points are always drawn.
  framePointer->cbVisible->hide();
  SetControlTag(framePointer->cbVisible, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbColor);
  layout->addWidget(framePointer);
  LinkChildFrame(framePointer);
}

// The symbol is all this frame links besides the colour. With no numbers of its own to load, it
// uses the base LinkControls unchanged.
void TSPointSeriesStyleFrame::LinkStyle() { framePointer->Link(&fSeriesStyle->Pointer); }

void TSPointSeriesStyleFrame::ShowPreviewColor(TColor APreviewColor) {
  ShowFillColor(*framePointer->frameBackground, APreviewColor, false);
}

// As in the other frames, the colour reaches the series only when the target is the linked style,
// while the symbol settings go to any target.
void TSPointSeriesStyleFrame::ApplyStyle(TSSeriesStyle& ASeriesStyle) const {
  ApplySeriesColor(ASeriesStyle);
  framePointer->Apply(ASeriesStyle.Pointer);
}

// ---- dialogs

TfrmSeriesStyleForm::TfrmSeriesStyleForm(QWidget* AParent) : TfrmSeriesForm(AParent) {
  setWindowTitle(QStringLiteral("Aspetto serie"));
}

// Puts the style frame into the dialog and connects it to the live preview. It has to run before
// the dialog opens, because InternalOpen and ApplySeriesStyle use FSeriesStyleFrame without
// testing it. An AHelpContext of 0 means that no help property is set.
void TfrmSeriesStyleForm::SetSeriesStyleFrame(TSSeriesStyleFrame* AFrame, int AHelpContext) {
  if (AHelpContext) setProperty("helpContext", AHelpContext);
  FSeriesStyleFrame = AFrame;
  AFrame->setObjectName(QStringLiteral("frameSeriesStyle"));
  FillClientArea(*this, AFrame);
  LinkLivePreview(AFrame);
}

void TfrmSeriesStyleForm::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  Q_UNUSED(AResponseSheetFrame);
  TSChart* chart = Chart();
  // Leaving here on the first open keeps FSeriesStyle null, which turns InternalApply and
  // RestoreFavorite into no-ops.
  if (!FSeries || !FSeries->SeriesOption || !chart) return;
  TSSeriesOption& option = *FSeries->SeriesOption;
  FSeriesStyle = &option.SeriesStyle;
  // The chart style holds one default per series kind, indexed by the ordinal of the kind. This is
  // a pointer into that table, so assigning through it changes the chart's default directly.
  FFamilySeriesStyle = &chart->AcquireChartLook(true)->ChartStyle.SeriesStyles[std::size_t(Ord(option.ChartSeriesKind()))];
  // A second registration keeps the first backup: a restore from the preferences reopens.
  BackupObjects({&option, FFamilySeriesStyle});
  // Linking comes after the backup, so the backup holds the state from before any edit in the
  // frame. InternalApply compares against it.
  FSeriesStyleFrame->Link(FSeries);
}

// This member hides the global function of the same name inside the class, which is why
// UpdateChart has to write ::ApplySeriesStyle to reach the one that works on a chart.
void TfrmSeriesStyleForm::ApplySeriesStyle(TSSeriesStyle& ASeriesStyle) { FSeriesStyleFrame->Apply(ASeriesStyle); }

// Writes the controls to the series first and only then compares its option with the backup, since
// the comparison has to see the new values. If the transparency was 0 at opening and is now 30,
// the option differs and the whole style becomes the default for its kind.
void TfrmSeriesStyleForm::InternalApply() {
  if (!FSeriesStyle) return;
  ApplySeriesStyle(*FSeriesStyle);
  // Series of the same kind shown later start from the look set here; a dialog that set
  // nothing leaves the default as it was.
  if (!IsBackupEqual(FSeries->SeriesOption)) FFamilySeriesStyle->Assign(FSeriesStyle);
}

// Pushes the stored style to the chart control, for this series and then its slaves, and then
// requests a new chart rectangle and new legend items. It reads the series and not the controls,
// so InternalApply has to have run for an edit to show.
void TfrmSeriesStyleForm::UpdateChart(TSTeeChart& ATeeChart) {
  if (!FSeries) return;
  ::ApplySeriesStyle(*FSeries, ATeeChart);
  // The slave list may hold null entries, which are skipped.
  for (TSSeries* slave : FSeries->SlaveSerieses)
    if (slave) ::ApplySeriesStyle(*slave, ATeeChart);
  AddUpdateActions(ATeeChart, {TSChartUpdateAction::cuaChartRect, TSChartUpdateAction::cuaLegendItems});
}

// Finds the preferences' style for the kind of the open series, using the same index as the chart
// default in InternalOpen. Null means there are no preferences, no series or no option, and both
// callers test for it.
TSSeriesStyle* TfrmSeriesStyleForm::PreferredSeriesStyle() const {
  TSChartStyle* style = PreferredChartStyle();
  if (!style || !FSeries || !FSeries->SeriesOption) return nullptr;
  return &style->SeriesStyles[std::size_t(Ord(FSeries->SeriesOption->ChartSeriesKind()))];
}

// Saves what the controls show now, not what the series holds. The target is not the linked style,
// so the series' colour is left alone.
void TfrmSeriesStyleForm::SaveFavorite() {
  if (TSSeriesStyle* preferred = PreferredSeriesStyle()) ApplySeriesStyle(*preferred);
}

// The opposite way to SaveFavorite: the whole preferred style is copied over the series' own.
// FSeriesStyle is null if the dialog did not open on a usable series, and then nothing is
// restored.
void TfrmSeriesStyleForm::RestoreFavorite() {
  TSSeriesStyle* preferred = PreferredSeriesStyle();
  if (!preferred || !FSeriesStyle) return;
  FSeriesStyle->Assign(preferred);
  // Reopening links the frame again so that the controls show the restored values. The call is
  // virtual, so the line dialog also reads its 3D mode again.
  InternalOpen(FResponseSheetFrame);
}

// The base links the frame first, then the chart's current 3D setting decides which group is
// visible. Without a chart control the frame keeps its present mode.
void TfrmLineSeriesStyle::InternalOpen(TSResponseSheetFrame* AResponseSheetFrame) {
  TfrmSeriesStyleForm::InternalOpen(AResponseSheetFrame);
  if (TSTeeChart* control = TeeChart()) frameSeriesStyle->SetShow3D(control->View3DOptions.View3D);
}

// Ties each dialog's class name to a function that builds a new dialog on every call and passes
// ownership to the caller. No dialog is made here, and a name can be looked up only after this has
// run.
void InstallSeriesStyleForms() {
  RegisterResponseSheetDialog(QStringLiteral("TfrmAreaSeriesStyle"),
                              [] { return std::make_unique<TfrmAreaSeriesStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmBarSeriesStyle"),
                              [] { return std::make_unique<TfrmBarSeriesStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmLineSeriesStyle"),
                              [] { return std::make_unique<TfrmLineSeriesStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmPieSeriesStyle"),
                              [] { return std::make_unique<TfrmPieSeriesStyle>(); });
  RegisterResponseSheetDialog(QStringLiteral("TfrmPointSeriesStyle"),
                              [] { return std::make_unique<TfrmPointSeriesStyle>(); });
}
