// Axis format, axis style and axis header style frames.
#include "dialogs/axisframes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/chartfillframes.h"
#include "dialogs/chartlineframes.h"
#include "formats/chartparts.h"
#include "formats/formats.h"
#include "gui/controlhelpers.h"
#include "gui/spinedit.h"

namespace {
// The object name is more than a label: LinkOptionCheckBoxes drops its "cb" and puts "afo" in
// front, so "cbShowAxis" looks for a member named afoShowAxis. A box renamed without its member
// gets Tag -1, shows unchecked and no longer changes the options.
QCheckBox* NewAxisOptionBox(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(QLatin1String(AName));
  return box;
}

QWidget* NewAxisStylePage(QTabWidget* APages, const char* AName, const QString& ACaption) {
  auto* page = new QWidget(APages);
  page->setObjectName(QLatin1String(AName));
  APages->addTab(page, ACaption);
  return page;
}

// The tab is found through its page, so the order of the tabs can change without touching the
// callers. A hidden tab keeps its page and the controls on it.
void SetAxisStylePageVisible(QTabWidget* APages, QWidget* APage, bool AVisible) {
  APages->setTabVisible(APages->indexOf(APage), AVisible);
}
}  // namespace

// ---- format

TSAxisFormatFrame::TSAxisFormatFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cbShowAxis = NewAxisOptionBox(this, "cbShowAxis", QStringLiteral("&Asse"));
  cbShowTitle = NewAxisOptionBox(this, "cbShowTitle", QStringLiteral("In&testazione"));
  cbShowLabels = NewAxisOptionBox(this, "cbShowLabels", QStringLiteral("&Etichette"));
  cbShowGrid = NewAxisOptionBox(this, "cbShowGrid", QStringLiteral("&Griglia principale"));
  cbShowMinorGrid = NewAxisOptionBox(this, "cbShowMinorGrid", QStringLiteral("Griglia &secondaria"));
  cbHideLabelOnAxis = NewAxisOptionBox(this, "cbHideLabelOnAxis", QStringLiteral("&Nascondi etichetta all'origine"));
  cbShowGridBand = NewAxisOptionBox(this, "cbShowGridBand", QStringLiteral("&Bande"));
  txtMinorGridInterval = NewChartSpinEdit(this, "txtMinorGridInterval", 2, 10);
  lblMinorGridInterval = new QLabel(QStringLiteral("Numero &intervalli:"), this);
  lblMinorGridInterval->setObjectName(QStringLiteral("lblMinorGridInterval"));
  lblMinorGridInterval->setBuddy(txtMinorGridInterval);
  auto* layout = new QGridLayout(this);
  int row = 0;
  // The six boxes take rows 0 to 5. The interval label and its edit then share row 6, because only
  // the edit's line advances the counter, and the band box ends in row 7.
  for (QCheckBox* box : {cbShowAxis, cbShowTitle, cbShowLabels, cbHideLabelOnAxis, cbShowGrid, cbShowMinorGrid})
    layout->addWidget(box, row++, 0, 1, 2);
  layout->addWidget(lblMinorGridInterval, row, 0);
  layout->addWidget(txtMinorGridInterval, row++, 1);
  layout->addWidget(cbShowGridBand, row, 0, 1, 2);
  // The boxes are found by their "cb" names, so a new option box is connected here without further
  // code. The signal is clicked and not toggled, because setting a check mark from code, as
  // linking does, must not count as a user's change.
  for (QCheckBox* box : OptionCheckBoxes(this))
    connect(box, &QCheckBox::clicked, this, [this] {
      // Dependent controls are brought up to date first, so whoever handles the change finds the
      // frame in its final state.
      UpdateControlsState();
      DoChange();
    });
  connect(txtMinorGridInterval, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

// Nothing in this frame shows these controls again, so a frame set up for the item axis stays that
// way. With the minor grid gone there is one grid left, and its caption no longer needs to say
// which.
void TSAxisFormatFrame::SetItemAxis() {
  for (QWidget* control : std::initializer_list<QWidget*>{lblMinorGridInterval, txtMinorGridInterval, cbShowMinorGrid,
                                                          cbHideLabelOnAxis, cbShowGridBand})
    control->hide();
  cbShowGrid->setText(QStringLiteral("&Griglia"));
}

// The frame keeps the pointer, so the format must live as long as it is linked. Edits stay in the
// controls until Apply writes them into the format it is given. A null format leaves the previous
// values showing.
void TSAxisFormatFrame::Link(TSAxisFormat* AAxisFormat) {
  fAxisFormat = AAxisFormat;
  UpdateControls();
}

void TSAxisFormatFrame::LinkControls() {
  if (!fAxisFormat) return;
  // Linking also stores each member's ordinal as the Tag of its box, and Apply relies on those
  // Tags. Before the first link every Tag reads 0, so a checked box would count as the member with
  // ordinal 0.
  LinkOptionCheckBoxes(this, QStringLiteral("afo"), fAxisFormat->Options);
  txtMinorGridInterval->InitValue(fAxisFormat->MinorGridInterval);
}

// The enable pass treats all controls alike and calls this last, so the narrower rules win. With
// cbShowLabels clear, for example, cbHideLabelOnAxis turns grey but keeps its check mark, and
// Apply still stores it.
void TSAxisFormatFrame::UpdateControlsState() {
  const bool enabled = isEnabled();
  EnableControl(cbHideLabelOnAxis, enabled && cbShowLabels->isChecked());
  EnableControl(txtMinorGridInterval, enabled && cbShowMinorGrid->isChecked());
  EnableControl(lblMinorGridInterval, enabled && cbShowMinorGrid->isChecked());
}

// The options are cleared and rebuilt from the checked boxes, so a member without a box here is
// lost. The cast is needed because the search for boxes takes a non-const container; the boxes are
// only read.
void TSAxisFormatFrame::Apply(TSAxisFormat& AAxisFormat) const {
  // Hidden boxes still hold what was linked, so their options survive.
  ApplyOptionCheckBoxes(const_cast<TSAxisFormatFrame*>(this), AAxisFormat.Options);
  AAxisFormat.MinorGridInterval = txtMinorGridInterval->AsInteger();
}

// ---- style

TSAxisStyleFrame::TSAxisStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  pcAxisStyle = new QTabWidget(this);
  pcAxisStyle->setObjectName(QStringLiteral("pcAxisStyle"));
  // The tabs stay usable whatever the frame's state.
  SetControlTag(pcAxisStyle, 1);
  tsAxis = NewAxisStylePage(pcAxisStyle, "tsAxis", QStringLiteral("Asse"));
  tsGrid = NewAxisStylePage(pcAxisStyle, "tsGrid", QStringLiteral("Griglia principale"));
  tsMinorGrid = NewAxisStylePage(pcAxisStyle, "tsMinorGrid", QStringLiteral("Griglia secondaria"));
  tsGridBand = NewAxisStylePage(pcAxisStyle, "tsGridBand", QStringLiteral("Bande"));

  auto* gbLabels = new QGroupBox(QStringLiteral(" Etichette  "), tsAxis);
  gbLabels->setObjectName(QStringLiteral("gbLabels"));
  frameLabelsFont = new TSChartFontFrame(gbLabels);
  frameLabelsFont->setObjectName(QStringLiteral("frameLabelsFont"));
  txtLabelsMargin = NewChartSpinEdit(gbLabels, "txtLabelsMargin", 0, 32);
  auto* lblLabelsMargin = new QLabel(QStringLiteral("Mar&gine:"), gbLabels);
  lblLabelsMargin->setObjectName(QStringLiteral("lblLabelsMargin"));
  lblLabelsMargin->setBuddy(txtLabelsMargin);
  auto* labelsLayout = new QGridLayout(gbLabels);
  labelsLayout->addWidget(frameLabelsFont, 0, 0, 1, 2);
  labelsLayout->addWidget(lblLabelsMargin, 1, 0);
  labelsLayout->addWidget(txtLabelsMargin, 1, 1);
  auto* gbLine = new QGroupBox(QStringLiteral(" Linea "), tsAxis);
  gbLine->setObjectName(QStringLiteral("gbLine"));
  frameAxisPen = new TSChartPenFrame(gbLine);
  frameAxisPen->setObjectName(QStringLiteral("frameAxisPen"));
  // TSChartElementFrame::GetVisibleCheckBox passes over a hidden box, so a clear mark in it does
  // not count as a reason to grey out a frame's content.
  frameAxisPen->cbVisible->hide();
  (new QVBoxLayout(gbLine))->addWidget(frameAxisPen);
  auto* axisLayout = new QVBoxLayout(tsAxis);
  axisLayout->addWidget(gbLabels);
  axisLayout->addWidget(gbLine);

  frameGrid = new TSChartGridFrame(tsGrid);
  frameGrid->setObjectName(QStringLiteral("frameGrid"));
  (new QVBoxLayout(tsGrid))->addWidget(frameGrid);
  frameMinorGrid = new TSChartGridFrame(tsMinorGrid);
  frameMinorGrid->setObjectName(QStringLiteral("frameMinorGrid"));
  (new QVBoxLayout(tsMinorGrid))->addWidget(frameMinorGrid);
  frameGridBand = new TSChartGridBandFrame(tsGridBand);
  frameGridBand->setObjectName(QStringLiteral("frameGridBand"));
  (new QVBoxLayout(tsGridBand))->addWidget(frameGridBand);
  (new QVBoxLayout(this))->addWidget(pcAxisStyle);

  // The frames are of different classes, so the list names their common base; a plain braced list
  // of mixed pointer types would not compile in this loop.
  for (TSPrefsFrame* frame : std::initializer_list<TSPrefsFrame*>{frameLabelsFont, frameAxisPen, frameGrid,
                                                                 frameMinorGrid, frameGridBand})
    LinkChildFrame(frame);
  connect(txtLabelsMargin, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

// The kind is stored before anything else because IsValueAxis depends on it, here and in
// LinkControls. For an item axis the band and minor grid frames keep whatever they were linked to
// earlier, which is why Apply must not read them.
void TSAxisStyleFrame::Link(TSAxisStyle* AAxisStyle, TSAxisKind AAxisKind) {
  fAxisStyle = AAxisStyle;
  FAxisKind = AAxisKind;
  if (AAxisStyle) {
    frameAxisPen->Link(&AAxisStyle->AxisPen);
    frameLabelsFont->Link(&AAxisStyle->LabelsFont);
    frameGrid->Link(&AAxisStyle->Grid);
    if (IsValueAxis()) {
      frameGridBand->Link(&AAxisStyle->GridBand);
      frameMinorGrid->Link(&AAxisStyle->MinorGrid);
    }
  }
  UpdateControls();
}

void TSAxisStyleFrame::LinkControls() {
  if (!fAxisStyle) return;
  txtLabelsMargin->InitValue(fAxisStyle->LabelsMargin);
  // Both pages are set on every link, shown as well as hidden, so the same frame can go from an
  // item axis to a value axis and back.
  SetAxisStylePageVisible(pcAxisStyle, tsGridBand, IsValueAxis());
  SetAxisStylePageVisible(pcAxisStyle, tsMinorGrid, IsValueAxis());
  // The page left open by the previous link may just have been hidden. The first page exists for
  // both kinds of axis.
  pcAxisStyle->setCurrentIndex(0);
}

// The axis kind comes from the last Link and not from the argument, so the style passed must
// belong to an axis of that kind.
void TSAxisStyleFrame::Apply(TSAxisStyle& AAxisStyle) const {
  frameAxisPen->Apply(AAxisStyle.AxisPen);
  frameLabelsFont->Apply(AAxisStyle.LabelsFont);
  AAxisStyle.LabelsMargin = txtLabelsMargin->AsInteger();
  frameGrid->Apply(AAxisStyle.Grid);
  // An item axis style keeps its stored band and minor grid: the frames for them were not linked
  // to it and may show another axis's values.
  if (!IsValueAxis()) return;
  frameGridBand->Apply(AAxisStyle.GridBand);
  frameMinorGrid->Apply(AAxisStyle.MinorGrid);
}

// ---- header style

TSAxisHeaderStyleFrame::TSAxisHeaderStyleFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  gbFont = new QGroupBox(QStringLiteral(" Carattere "), this);
  gbFont->setObjectName(QStringLiteral("gbFont"));
  frameHeaderFont = new TSChartFontFrame(gbFont);
  frameHeaderFont->setObjectName(QStringLiteral("frameHeaderFont"));
  (new QVBoxLayout(gbFont))->addWidget(frameHeaderFont);
  (new QVBoxLayout(this))->addWidget(gbFont);
  LinkChildFrame(frameHeaderFont);
}

// No pointer is kept here, as the font is the one part edited and its frame holds the link. A null
// style leaves that frame linked as before.
void TSAxisHeaderStyleFrame::Link(TSAxisHeaderStyle* AAxisHeaderStyle) {
  if (AAxisHeaderStyle) frameHeaderFont->Link(&AAxisHeaderStyle->TitleFont);
  UpdateControls();
}

void TSAxisHeaderStyleFrame::Apply(TSAxisHeaderStyle& AAxisHeaderStyle) const {
  frameHeaderFont->Apply(AAxisHeaderStyle.TitleFont);
}
