// Font, pen, shadow, tick, grid, callout and pie page frames of the chart dialogs.
#include "dialogs/chartlineframes.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "dialogs/chartpreviews.h"
#include "formats/chartelements.h"
#include "formats/formats.h"
#include "gui/colorpicker.h"
#include "gui/controlhelpers.h"
#include "gui/fontcombobox.h"
#include "gui/spinedit.h"

namespace {
// Adds one caption and control pair as the next row and returns the label, so a frame can keep it,
// as the pen frame does with lblColor. A label left without a name still works as the control's
// buddy, which lets the caption's mnemonic move the focus to the control.
QLabel* AddLabelledRow(QGridLayout* ALayout, QWidget* AParent, const QString& ACaption, QWidget* AControl,
                       const char* ALabelName = nullptr) {
  // The count is read once, before anything is added, so label and control share the row. An empty
  // QGridLayout already reports one row, so the first pair lands on row 1 whether or not row 0 has
  // been filled.
  const int row = ALayout->rowCount();
  auto* label = new QLabel(ACaption, AParent);
  if (ALabelName) label->setObjectName(QLatin1String(ALabelName));
  label->setBuddy(AControl);
  ALayout->addWidget(label, row, 0);
  ALayout->addWidget(AControl, row, 1);
  return label;
}

QCheckBox* NewCheckBox(QWidget* AParent, const char* AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(QLatin1String(AName));
  return box;
}

TSColorPicker* NewColorPicker(QWidget* AParent, const char* AName) {
  auto* picker = new TSColorPicker(AParent);
  picker->setObjectName(QLatin1String(AName));
  return picker;
}

// Pen entries: item heights are the control's own height.
int ControlItemHeight(const QWidget* ACombo, int AIndex, double AFactor) {
  // The starting height is the font height plus 4 pixels, so a 16 pixel font starts at 20 before
  // MeasureItemHeight gets it together with the factor.
  int height = ACombo->fontMetrics().height() + 4;
  MeasureItemHeight(ACombo, AIndex, height, AFactor);
  return height;
}
}  // namespace

// The range is set before the edit is handed out, so a value moved by the new minimum reaches no
// frame: callers connect valueChanged only afterwards.
TSSpinEdit* NewChartSpinEdit(QWidget* AParent, const char* AName, int AMinimum, int AMaximum) {
  auto* edit = new TSSpinEdit(AParent);
  edit->setObjectName(QLatin1String(AName));
  edit->setRange(AMinimum, AMaximum);
  return edit;
}

// ---- font

TSChartFontFrame::TSChartFontFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cmbName = new TSFontNameComboBox(this);
  cmbName->setObjectName(QStringLiteral("cmbName"));
  txtSize = NewChartSpinEdit(this, "txtSize", 4, 64);
  cmbStyle = new TSFontStyleComboBox(this);
  cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
  cbUnderline = NewCheckBox(this, "cbUnderline", QStringLiteral("S&ottolineato"));
  cpColor = NewColorPicker(this, "cpColor");
  auto* layout = new QGridLayout(this);
  AddLabelledRow(layout, this, QStringLiteral("&Tipo:"), cmbName);
  AddLabelledRow(layout, this, QStringLiteral("Di&mensione:"), txtSize);
  AddLabelledRow(layout, this, QStringLiteral("&Stile:"), cmbStyle);
  AddLabelledRow(layout, this, QStringLiteral("&Colore:"), cpColor);
  layout->addWidget(cbUnderline, layout->rowCount(), 1);
  connect(cmbName, &TSFontNameComboBox::Change, this, [this] { DoChange(); });
  connect(txtSize, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(cmbStyle, &TSFontStyleComboBox::Change, this, [this] { DoChange(); });
  // The clicked signal comes from the user's action and not from setChecked, so filling the box
  // from a font does not count as an edit.
  connect(cbUnderline, &QCheckBox::clicked, this, [this] { DoChange(); });
  cpColor->OnChange = [this] { DoChange(); };
}

// The frame keeps a plain pointer and does not take ownership. The font has to stay alive while it
// is linked, because LinkControls reads through it.
void TSChartFontFrame::Link(TSChartFont* AChartFont) {
  fChartFont = AChartFont;
  UpdateControls();
}

void TSChartFontFrame::LinkControls() {
  // Without a linked font the controls keep the values they last showed.
  if (!fChartFont) return;
  const TSFontParams& font = fChartFont->FontParams;
  cmbName->SetFontName(font.Name);
  txtSize->InitValue(font.Size);
  cmbStyle->SetFontStyle(font.Style);
  SetCheckedSilent(cbUnderline, font.Style.Contains(TFontStyle::fsUnderline));
  cpColor->SetSelectedColor(font.Color);
}

// Writes the controls into the font passed in, not into the linked one, so the same settings can
// be stored in another object. The other frames' Apply methods work the same way.
void TSChartFontFrame::Apply(TSChartFont& AChartFont) const {
  TSFontParams& font = AChartFont.FontParams;
  font.Name = cmbName->FontName();
  font.Size = static_cast<qint16>(txtSize->AsInteger());
  // This replaces the whole style set, so underline has to be included afterwards. In the reverse
  // order the assignment would drop it again.
  font.Style = cmbStyle->FontStyle();
  if (cbUnderline->isChecked()) font.Style.Include(TFontStyle::fsUnderline);
  font.Color = cpColor->SelectedColor();
}

// ---- pen

TSChartPenFrame::TSChartPenFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cbVisible = NewCheckBox(this, "cbVisible", QStringLiteral("&Visibile"));
  cmbStyle = new TSOwnerDrawComboBox(this);
  cmbStyle->setObjectName(QStringLiteral("cmbStyle"));
  // Each entry carries its pen style's ordinal as item data. Loading and applying go by that data
  // and not by the position in the list.
  for (TPenStyle style : {TPenStyle::psSolid, TPenStyle::psDash, TPenStyle::psDot, TPenStyle::psDashDot,
                          TPenStyle::psDashDotDot})
    cmbStyle->addItem(EnumName(style), Ord(style));
  // Small dots is not a pen style but a separate flag of the pen, so its entry carries -1. The
  // drawing and Apply code recognise it by the negative sign.
  cmbStyle->addItem(QStringLiteral("SmallDots"), -1);
  cmbStyle->OnMeasureItem = [this](int AIndex) { return ControlItemHeight(cmbStyle, AIndex, 1.0); };
  cmbStyle->OnDrawItem = [this](QPainter& APainter, int AIndex, const QRect& ARect, bool) {
    DrawStyleItem(APainter, AIndex, ARect);
  };
  cpColor = NewColorPicker(this, "cpColor");
  txtWidth = NewChartSpinEdit(this, "txtWidth", 1, 32);
  auto* layout = new QGridLayout(this);
  layout->addWidget(cbVisible, 0, 0, 1, 2);
  AddLabelledRow(layout, this, QStringLiteral("&Stile:"), cmbStyle, "lblStyle");
  lblColor = AddLabelledRow(layout, this, QStringLiteral("&Colore:"), cpColor, "lblColor");
  AddLabelledRow(layout, this, QStringLiteral("S&pessore:"), txtWidth, "lblWidth");
  // Visibility goes through VisibleChanged, which reruns the enable pass. The other controls here
  // only report the change.
  connect(cbVisible, &QCheckBox::clicked, this, [this] { VisibleChanged(); });
  connect(cmbStyle, &QComboBox::currentIndexChanged, this, [this] { DoChange(); });
  connect(txtWidth, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  // The style entries are drawn in the picker's colour, so the list has to repaint before the
  // change is reported.
  cpColor->OnChange = [this] {
    cmbStyle->update();
    DoChange();
  };
}

void TSChartPenFrame::DrawStyleItem(QPainter& APainter, int AIndex, const QRect& ARect) {
  // A combo box without a selection has index -1, and a disabled one should show no pen, so both
  // get the empty item.
  if (!cmbStyle->isEnabled() || AIndex < 0 || AIndex >= cmbStyle->count()) {
    DrawEmptyChartItem(APainter, ARect);
    return;
  }
  const int data = cmbStyle->itemData(AIndex).toInt();
  const bool smallDots = data < 0;
  // The -1 of small dots must not be cast to a pen style. It is drawn as psSolid with the
  // small-dots flag set, while other data is cast back to its style.
  DrawChartPenItem(APainter, ARect, cpColor->SelectedColor(), smallDots ? TPenStyle::psSolid : TPenStyle(data),
                   smallDots, ScaledPixels(2), ScaledPixels(2));
}

void TSChartPenFrame::Link(TSChartPen* AChartPen) {
  fChartPen = AChartPen;
  UpdateControls();
}

void TSChartPenFrame::LinkControls() {
  if (!fChartPen) return;
  SetCheckedSilent(cbVisible, fChartPen->Visible);
  // The small-dots flag wins over Style: a pen with SmallDots set selects the -1 entry whatever
  // its Style holds.
  const int data = fChartPen->SmallDots ? -1 : Ord(fChartPen->Style);
  // Selecting an entry emits currentIndexChanged, which is connected to DoChange. Without the
  // blocker, merely showing a pen would be reported as a user change.
  const QSignalBlocker blocker(cmbStyle);
  // If RemoveSmallDots has taken the entry out, findData gives -1 and the selection is cleared.
  // The combo box then draws the empty item, and Apply falls back to psSolid.
  cmbStyle->setCurrentIndex(cmbStyle->findData(data));
  cpColor->SetSelectedColor(fChartPen->Color);
  txtWidth->InitValue(fChartPen->Width);
  cmbStyle->update();
}

void TSChartPenFrame::Apply(TSChartPen& AChartPen) const {
  // isHidden tells whether the box itself was hidden, not whether its dialog is on screen. Frames
  // that hide the box therefore leave the pen's Visible as it was, while a dialog not yet shown
  // still writes it.
  if (!cbVisible->isHidden()) AChartPen.Visible = cbVisible->isChecked();
  const int data = cmbStyle->currentData().toInt();
  // With no selection the data converts to 0, which looks like a valid style, so the index is
  // tested as well. The next line depends on SmallDots already being set here.
  AChartPen.SmallDots = cmbStyle->currentIndex() >= 0 && data < 0;
  AChartPen.Style = AChartPen.SmallDots || cmbStyle->currentIndex() < 0 ? TPenStyle::psSolid : TPenStyle(data);
  AChartPen.Color = cpColor->SelectedColor();
  AChartPen.Width = txtWidth->AsInteger();
}

TColor TSChartPenFrame::Color() const { return cpColor->SelectedColor(); }

void TSChartPenFrame::SetColor(TColor AColor) {
  cpColor->SetSelectedColor(AColor);
  cmbStyle->update();
}

// Call this before linking a pen: if the small-dots entry is the current one, removing it moves
// the selection and the live connection reports a change. A second call finds nothing and does
// nothing.
void TSChartPenFrame::RemoveSmallDots() {
  const int index = cmbStyle->findData(-1);
  if (index >= 0) cmbStyle->removeItem(index);
}

// ---- shadow

TSChartShadowFrame::TSChartShadowFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  cbVisible = NewCheckBox(this, "cbVisible", QStringLiteral("Visi&bile"));
  txtSize = NewChartSpinEdit(this, "txtSize", 1, 32);
  cpColor = NewColorPicker(this, "cpColor");
  // Transparency is a percentage, so the range stops at 100.
  txtTransparency = NewChartSpinEdit(this, "txtTransparency", 0, 100);
  cbSmooth = NewCheckBox(this, "cbSmooth", QStringLiteral("Sfu&mata"));
  auto* layout = new QGridLayout(this);
  layout->addWidget(cbVisible, 0, 0, 1, 2);
  AddLabelledRow(layout, this, QStringLiteral("&Dimensione:"), txtSize, "lblSize");
  AddLabelledRow(layout, this, QStringLiteral("&Colore:"), cpColor, "lblColor");
  AddLabelledRow(layout, this, QStringLiteral("&Trasparenza (%):"), txtTransparency, "lblTransparency");
  layout->addWidget(cbSmooth, layout->rowCount(), 1);
  connect(cbVisible, &QCheckBox::clicked, this, [this] { VisibleChanged(); });
  connect(txtSize, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(txtTransparency, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(cbSmooth, &QCheckBox::clicked, this, [this] { DoChange(); });
  cpColor->OnChange = [this] { DoChange(); };
}

void TSChartShadowFrame::Link(TSChartShadow* AChartShadow) {
  fChartShadow = AChartShadow;
  UpdateControls();
}

void TSChartShadowFrame::LinkControls() {
  if (!fChartShadow) return;
  SetCheckedSilent(cbVisible, fChartShadow->Visible);
  txtSize->InitValue(fChartShadow->Size);
  cpColor->SetSelectedColor(fChartShadow->Color);
  txtTransparency->InitValue(fChartShadow->Transparency);
  SetCheckedSilent(cbSmooth, fChartShadow->Smooth);
}

void TSChartShadowFrame::Apply(TSChartShadow& AChartShadow) const {
  // As with the pen, an owner that hides the box keeps the shadow's Visible out of this frame's
  // reach.
  if (!cbVisible->isHidden()) AChartShadow.Visible = cbVisible->isChecked();
  AChartShadow.Size = txtSize->AsInteger();
  AChartShadow.Color = cpColor->SelectedColor();
  AChartShadow.Transparency = txtTransparency->AsInteger();
  AChartShadow.Smooth = cbSmooth->isChecked();
}

// ---- tick

TSChartTickFrame::TSChartTickFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  framePen = new TSChartPenFrame(this);
  framePen->setObjectName(QStringLiteral("framePen"));
  // Hiding the box also stops the pen frame's Apply from writing the pen's Visible flag. The box
  // still exists and is still filled from the pen.
  framePen->cbVisible->hide();
  txtLength = NewChartSpinEdit(this, "txtLength", 0, 16);
  auto* layout = new QGridLayout(this);
  layout->addWidget(framePen, 0, 0, 1, 2);
  AddLabelledRow(layout, this, QStringLiteral("&Lunghezza:"), txtLength, "lblLength");
  // Every change may switch the tick on or off, so each one reruns the enable pass.
  framePen->OnChange = [this](TSPrefsFrame*) { VisibleChanged(); };
  connect(txtLength, &TSSpinEdit::valueChanged, this, [this] { VisibleChanged(); });
}

// The hidden box keeps the checked state that the pen frame loaded from Pen.Visible, so it can
// still answer whether the tick is on.
QCheckBox* TSChartTickFrame::GetVisibleCheckBox() const { return framePen->cbVisible; }

void TSChartTickFrame::Link(TSChartTick* AChartTick) {
  fChartTick = AChartTick;
  // The pen is a member of the tick, so its address may only be formed when there is a tick; on
  // null the pen frame stays on its earlier pen. It is linked before UpdateControls so that the
  // visible box is already current.
  if (AChartTick) framePen->Link(&AChartTick->Pen);
  UpdateControls();
}

void TSChartTickFrame::LinkControls() {
  if (fChartTick) txtLength->InitValue(fChartTick->Length);
}

void TSChartTickFrame::Apply(TSChartTick& AChartTick) const {
  framePen->Apply(AChartTick.Pen);
  AChartTick.Length = txtLength->AsInteger();
}

// ---- grid

TSChartGridFrame::TSChartGridFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  gbLine = new QGroupBox(QStringLiteral(" Linea "), this);
  gbLine->setObjectName(QStringLiteral("gbLine"));
  framePen = new TSChartPenFrame(gbLine);
  framePen->setObjectName(QStringLiteral("framePen"));
  framePen->cbVisible->hide();
  (new QVBoxLayout(gbLine))->addWidget(framePen);
  gbTicks = new QGroupBox(QStringLiteral(" Segni di gradazione "), this);
  gbTicks->setObjectName(QStringLiteral("gbTicks"));
  frameTicks = new TSChartTickFrame(gbTicks);
  frameTicks->setObjectName(QStringLiteral("frameTicks"));
  (new QVBoxLayout(gbTicks))->addWidget(frameTicks);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(gbLine);
  layout->addWidget(gbTicks);
  LinkChildFrame(framePen);
  LinkChildFrame(frameTicks);
}

// The grid frame stores no pointer of its own. Its two child frames hold the addresses of the
// grid's members, so the grid must outlive their links.
void TSChartGridFrame::Link(TSChartGrid* AChartGrid) {
  if (AChartGrid) {
    framePen->Link(&AChartGrid->Pen);
    frameTicks->Link(&AChartGrid->Ticks);
  }
  UpdateControls();
}

// Both child pens have their visible box hidden from the start, so while that holds, applying
// leaves the Visible flags of the line and of the ticks unchanged.
void TSChartGridFrame::Apply(TSChartGrid& AChartGrid) const {
  framePen->Apply(AChartGrid.Pen);
  frameTicks->Apply(AChartGrid.Ticks);
}

// ---- callout

TSChartCalloutFrame::TSChartCalloutFrame(QWidget* AParent) : TSChartElementFrame(AParent) {
  framePen = new TSChartPenFrame(this);
  framePen->setObjectName(QStringLiteral("framePen"));
  framePen->cbVisible->hide();
  txtLength = NewChartSpinEdit(this, "txtLength", 0, 16);
  // Unlike the length, the distance may be negative.
  txtDistance = NewChartSpinEdit(this, "txtDistance", -100, 100);
  auto* layout = new QGridLayout(this);
  layout->addWidget(framePen, 0, 0, 1, 2);
  AddLabelledRow(layout, this, QStringLiteral("&Lunghezza:"), txtLength, "lblLength");
  lblDistance = AddLabelledRow(layout, this, QStringLiteral("&Distanza:"), txtDistance, "lblDistance");
  // The distance places the mark, which shows also without its callout line.
  SetControlTag(lblDistance, 1);
  SetControlTag(txtDistance, 1);
  // The box that governs the callout sits inside the pen frame, so a pen change has to rerun this
  // frame's enable pass. Length and distance do not affect it and only report.
  framePen->OnChange = [this](TSPrefsFrame*) { VisibleChanged(); };
  connect(txtLength, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(txtDistance, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

QCheckBox* TSChartCalloutFrame::GetVisibleCheckBox() const { return framePen->cbVisible; }

void TSChartCalloutFrame::Link(TSChartCallout* AChartCallout) {
  fChartCallout = AChartCallout;
  // Linked ahead of UpdateControls for the same reason as in the tick frame: the governing box
  // belongs to the pen frame.
  if (AChartCallout) framePen->Link(&AChartCallout->Pen);
  UpdateControls();
}

void TSChartCalloutFrame::LinkControls() {
  if (!fChartCallout) return;
  txtLength->InitValue(fChartCallout->Length);
  txtDistance->InitValue(fChartCallout->Distance);
}

void TSChartCalloutFrame::Apply(TSChartCallout& AChartCallout) const {
  framePen->Apply(AChartCallout.Pen);
  AChartCallout.Length = txtLength->AsInteger();
  AChartCallout.Distance = txtDistance->AsInteger();
}

// ---- pie paging

TSChartPiePaging::TSChartPiePaging(QWidget* AParent) : TSChartElementFrame(AParent) {
  // Columns and rows are both at least 1, so a page holds from 1 pie to 5 x 4 = 20.
  txtChartPiePagingSizeX = NewChartSpinEdit(this, "txtChartPiePagingSizeX", 1, 5);
  txtChartPiePagingSizeY = NewChartSpinEdit(this, "txtChartPiePagingSizeY", 1, 4);
  auto* layout = new QGridLayout(this);
  AddLabelledRow(layout, this, QStringLiteral("&Colonne:"), txtChartPiePagingSizeX, "lblChartPiePagingSizeX");
  AddLabelledRow(layout, this, QStringLiteral("Rig&he:"), txtChartPiePagingSizeY, "lblChartPiePagingSizeY");
  connect(txtChartPiePagingSizeX, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
  connect(txtChartPiePagingSizeY, &TSSpinEdit::valueChanged, this, [this] { DoChange(); });
}

void TSChartPiePaging::Link(TSChartLayout* AChartLayout) {
  fChartLayout = AChartLayout;
  UpdateControls();
}

void TSChartPiePaging::LinkControls() {
  if (!fChartLayout) return;
  // The page size is kept as a QSize with columns as width and rows as height: 3 x 2 shows 3
  // columns and 2 rows.
  txtChartPiePagingSizeX->InitValue(fChartLayout->PiesPageSize.width());
  txtChartPiePagingSizeY->InitValue(fChartLayout->PiesPageSize.height());
}

void TSChartPiePaging::Apply(TSChartLayout& AChartLayout) const {
  // The layout takes both numbers in one call instead of having its page size field written from
  // here. The order is columns, then rows.
  AChartLayout.UpdatePiesPage(txtChartPiePagingSizeX->AsInteger(), txtChartPiePagingSizeY->AsInteger());
}
