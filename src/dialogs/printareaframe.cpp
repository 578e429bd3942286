// The page-setup frame.
#include "dialogs/printareaframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formats/printerdevice.h"
#include "formats/printoutdevice.h"
#include "formats/printprefs.h"
#include "formats/storedranges.h"
#include "gui/dialogform.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

// The preview area paints the frame's layout and passes clicks on the sheet to the frame.
class TSPrintAreaPreview : public QWidget {
 public:
  // The frame is both the Qt parent, which deletes this widget, and the source of the layout,
  // which the preview reads at each paint and keeps no copy of.
  explicit TSPrintAreaPreview(TSPrintAreaPrefsFrame* AFrame) : QWidget(AFrame), FFrame(AFrame) {
    setObjectName(QStringLiteral("pnlDesktop"));
  }
  QSize sizeHint() const override { return QSize(FFrame->ScaledPixels(161), FFrame->ScaledPixels(161)); }

 protected:
  // Paints from the layout that LayoutPreview stored last and computes no positions of its own
  // except the guide line. The sheet and its shadow are in widget coordinates, while the bands,
  // print area and body count from the sheet's top left corner.
  void paintEvent(QPaintEvent*) override {
    const TSPrintAreaLayout& layout = FFrame->Layout();
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    // With an empty sheet there is nothing to place the other parts on, so just the background is
    // painted.
    if (layout.Sheet.isEmpty()) return;
    painter.fillRect(layout.Shadow, palette().color(QPalette::Dark));
    painter.fillRect(layout.Sheet, Qt::white);
    painter.setPen(QColor(0xC0, 0xC0, 0xC0));
    // A one-pixel pen draws the right and bottom edges one pixel beyond the rectangle's size,
    // hence the -1: a sheet 100 pixels wide is outlined over its columns 0 to 99.
    painter.drawRect(layout.Sheet.adjusted(0, 0, -1, -1));
    painter.translate(layout.Sheet.topLeft());
    painter.setPen(Qt::gray);
    for (const QRect& band : {layout.Header, layout.Footer}) {
      painter.fillRect(band, QColor(0xE0, 0xE0, 0xE0));
      painter.drawRect(band.adjusted(0, 0, -1, -1));
    }
    painter.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    painter.drawRect(layout.PrintArea.adjusted(0, 0, -1, -1));
    if (FFrame->ShowBody) painter.fillRect(layout.Body, QBrush(Qt::gray, Qt::BDiagPattern));
    // The guide line is worked out from the whole layout in widget coordinates; with the
    // translation still active it would be shifted by the sheet's offset.
    painter.resetTransform();
    TSPrintAreaMargin margin;
    if (FFrame->GuideMargin(margin)) {
      painter.setPen(QPen(Qt::black, 1));
      painter.drawLine(MarginGuideLine(layout, margin, FFrame->ScaledPixels(16)));
    }
  }
  // A release outside the sheet is ignored. Inside, the point is made relative to the sheet: with
  // the sheet at (20, 16), a release at (50, 40) reaches ClickSheet as (30, 24).
  void mouseReleaseEvent(QMouseEvent* AEvent) override {
    const QRect& sheet = FFrame->Layout().Sheet;
    const QPoint point = AEvent->position().toPoint();
    if (sheet.contains(point)) FFrame->ClickSheet(point - sheet.topLeft());
  }
  // The layout is computed from the preview's width and height, so a new size calls for a refresh.
  void resizeEvent(QResizeEvent*) override { FFrame->UpdateControls(); }

 private:
  TSPrintAreaPrefsFrame* FFrame;
};

// Builds the controls first and connects their signals last, so filling in ranges and captions
// here can't run a handler. The paper row and the margins span both columns; the preview stands
// right of the orientation and position groups.
TSPrintAreaPrefsFrame::TSPrintAreaPrefsFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  setObjectName(QStringLiteral("framePrintAreaPrefs"));
  auto* layout = new QGridLayout(this);
  auto* paper = new QWidget(this);
  auto* paperLayout = new QGridLayout(paper);
  paperLayout->setContentsMargins(0, 0, 0, 0);
  cmbPaperSize = new QComboBox(paper);
  cmbPaperSize->setObjectName(QStringLiteral("cmbPaperSize"));
  cmbPaperSize->setMaxVisibleItems(16);
  auto* lblPaperSize = new QLabel(QStringLiteral("&Formato foglio:"), paper);
  lblPaperSize->setBuddy(cmbPaperSize);
  cbUseVirtualDevice = new QCheckBox(QStringLiteral("Uti&lizza formati stampante generica"), paper);
  cbUseVirtualDevice->setObjectName(QStringLiteral("cbUseVirtualDevice"));
  paperLayout->addWidget(lblPaperSize, 0, 0);
  paperLayout->addWidget(cmbPaperSize, 0, 1);
  paperLayout->addWidget(cbUseVirtualDevice, 1, 0, 1, 2);
  layout->addWidget(paper, 0, 0, 1, 2);

  // Returns the control with its own type, so creating, naming and assigning it fit in one
  // statement.
  const auto named = [](auto* AControl, const char* AName) {
    AControl->setObjectName(QString::fromLatin1(AName));
    return AControl;
  };
  auto* gbOrientation = new QGroupBox(QStringLiteral(" Orientamento "), this);
  auto* orientation = new QVBoxLayout(gbOrientation);
  rbAutoOrientation = named(new QRadioButton(QStringLiteral("&Automatico"), gbOrientation), "rbAutoOrientation");
  rbLandscape = named(new QRadioButton(QStringLiteral("&Orizzontale"), gbOrientation), "rbLandscape");
  rbPortrait = named(new QRadioButton(QStringLiteral("&Verticale"), gbOrientation), "rbPortrait");
  for (QRadioButton* button : {rbAutoOrientation, rbLandscape, rbPortrait}) orientation->addWidget(button);
  layout->addWidget(gbOrientation, 1, 0);

  gbPosition = new QGroupBox(QStringLiteral(" Posizione "), this);
  auto* position = new QVBoxLayout(gbPosition);
  cbCenterHorizontally =
      named(new QCheckBox(QStringLiteral("&Centra orizzontalmente"), gbPosition), "cbCenterHorizontally");
  cbCenterPageHorizontally =
      named(new QCheckBox(QStringLiteral("Ogni &singola pagina"), gbPosition), "cbCenterPageHorizontally");
  cbCenterVertically = named(new QCheckBox(QStringLiteral("C&entra verticalmente"), gbPosition), "cbCenterVertically");
  cbCenterPageVertically =
      named(new QCheckBox(QStringLiteral("Ogni singola &pagina"), gbPosition), "cbCenterPageVertically");
  for (QCheckBox* box : {cbCenterHorizontally, cbCenterPageHorizontally, cbCenterVertically, cbCenterPageVertically})
    position->addWidget(box);
  layout->addWidget(gbPosition, 2, 0);

  auto* gbMargins = new QGroupBox(QStringLiteral(" Margini "), this);
  auto* margins = new QGridLayout(gbMargins);
  // Creates one margin edit with its label. AColumn counts label and edit pairs: pair 1 puts the
  // label in grid column 2 and the edit in column 3.
  const auto margin = [&](TSSpinEdit*& AEdit, const char* AName, const QString& ACaption, TSPrintAreaMargin AMargin,
                          int ARow, int AColumn) {
    AEdit = named(new TSSpinEdit(gbMargins), AName);
    AEdit->setDecimals(0);
    // This range is just a start; UpdateMargins narrows it to what the device and the opposite
    // margins allow.
    AEdit->setRange(0, MaxPrintMargin);
    // The frame sees the edit's focus events through this filter, which is how the guide line
    // follows the keyboard focus.
    AEdit->installEventFilter(this);
    auto* label = new QLabel(ACaption, gbMargins);
    label->setBuddy(AEdit);
    margins->addWidget(label, ARow, AColumn * 2);
    margins->addWidget(AEdit, ARow, AColumn * 2 + 1);
    // The slot is the margin's ordinal. GuideMargin casts the slot number back to the margin, so
    // the two must stay in step.
    FMarginEdits[Ord(AMargin)] = AEdit;
  };
  margin(txtTopMargin, "txtTopMargin", QStringLiteral("S&uperiore:"), TSPrintAreaMargin::pamTop, 0, 0);
  margin(txtBottomMargin, "txtBottomMargin", QStringLiteral("&Inferiore:"), TSPrintAreaMargin::pamBottom, 1, 0);
  margin(txtLeftMargin, "txtLeftMargin", QStringLiteral("Si&nistro:"), TSPrintAreaMargin::pamLeft, 2, 0);
  margin(txtRightMargin, "txtRightMargin", QStringLiteral("&Destro:"), TSPrintAreaMargin::pamRight, 0, 1);
  margin(txtHeaderMargin, "txtHeaderMargin", QStringLiteral("In&testazione:"), TSPrintAreaMargin::pamHeader, 1, 1);
  margin(txtFooterMargin, "txtFooterMargin", QStringLiteral("Piè di pa&gina:"), TSPrintAreaMargin::pamFooter, 2, 1);
  layout->addWidget(gbMargins, 3, 0, 1, 2);

  pnlDesktop = new TSPrintAreaPreview(this);
  pnlDesktop->setMinimumSize(ScaledPixels(161), ScaledPixels(161));
  layout->addWidget(pnlDesktop, 1, 1, 2, 1);

  // This signal also fires when code changes the index, so the handler has to check
  // UpdatingControls; the clicked signals below come from the user and not from setChecked.
  connect(cmbPaperSize, &QComboBox::currentIndexChanged, this, [this] { cmbPaperSizeChange(); });
  for (QRadioButton* button : {rbAutoOrientation, rbLandscape, rbPortrait})
    connect(button, &QRadioButton::clicked, this, [this] { rbOrientationClick(); });
  for (QCheckBox* box : {cbCenterHorizontally, cbCenterPageHorizontally, cbCenterVertically, cbCenterPageVertically})
    connect(box, &QCheckBox::clicked, this, [this] { cbCenterClick(); });
  // Needs every slot filled by the calls above. The edit is captured so that the handler knows
  // which one is being changed.
  for (TSSpinEdit* edit : FMarginEdits)
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this, edit] { txtMarginChange(edit); });
  connect(cbUseVirtualDevice, &QCheckBox::clicked, this, [this] { cbUseVirtualDeviceClick(); });
}

// Keeps the pointers, so later edits go straight into the caller's object, which must outlive its
// use here. The device is prepared before the controls because LinkControls reads the paper list
// from it and returns at once without one.
void TSPrintAreaPrefsFrame::Link(TSPrintPrefs* APrintPrefs, TSPrintAreaPrefs* APrintAreaPrefs) {
  FPrintPrefs = APrintPrefs;
  fPrintAreaPrefs = APrintAreaPrefs;
  PrepareDevice();
  UpdateControls();
  PrepareDevice();
}

// The linked object already holds every edit, so a copy is needed just for a different target;
// null is ignored.
void TSPrintAreaPrefsFrame::Apply(TSPrintAreaPrefs* APrintAreaPrefs) const {
  if (APrintAreaPrefs && APrintAreaPrefs != fPrintAreaPrefs) APrintAreaPrefs->Assign(fPrintAreaPrefs);
}

// Takes the preview device from the linked preferences and links both preference objects to it.
// Call it after a change of paper, orientation or device option and before UpdateMargins, which
// asks this device for limits and paper size. It does nothing while the controls are being
// updated.
void TSPrintAreaPrefsFrame::PrepareDevice() {
  if (UpdatingControls() || !fPrintAreaPrefs) return;
  FPreviewDevice = &fPrintAreaPrefs->PreviewDevice();
  FPreviewDevice->LinkPrintPrefs(FPrintPrefs, false);
  FPreviewDevice->LinkPrintAreaPrefs(fPrintAreaPrefs);
}

// Copies preferences into controls. The centering boxes come before UpdateMargins because the
// layout it triggers reads them, not the options.
void TSPrintAreaPrefsFrame::LinkControls() {
  if (!fPrintAreaPrefs || !FPreviewDevice) return;
  TSPrintAreaPrefs& prefs = *fPrintAreaPrefs;
  const bool canPrint = GlobalPrinterDevice().Printer.CanPrint();
  cbUseVirtualDevice->setEnabled(canPrint);
  // Without a usable printer the box shows checked and is disabled, but the stored option is left
  // as it is.
  cbUseVirtualDevice->setChecked(!canPrint || prefs.Options.Contains(TSPrintAreaPrefsOption::ppoUseVirtualDevice));
  const TSStringList& papers = FPreviewDevice->GetPapers();
  // An empty paper list keeps the items already in the box.
  if (papers.Count() > 0) {
    cmbPaperSize->clear();
    for (int i = 0; i < papers.Count(); ++i) cmbPaperSize->addItem(papers.Strings(i), qint64(papers.Values(i)));
  }
  // Papers are matched by their value, not their position. An unlisted paper gives index -1, so
  // nothing is selected and the stored size stays.
  cmbPaperSize->setCurrentIndex(cmbPaperSize->findData(qint64(prefs.PaperSize)));
  // The automatic option is tested first, since it overrides whatever orientation is stored beside
  // it.
  if (prefs.Options.Contains(TSPrintAreaPrefsOption::ppoAutoOrientation))
    rbAutoOrientation->setChecked(true);
  else if (prefs.PrinterOrientation == TPrinterOrientation::poLandscape)
    rbLandscape->setChecked(true);
  else
    rbPortrait->setChecked(true);
  cbCenterHorizontally->setChecked(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterHorizontally));
  cbCenterPageHorizontally->setChecked(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterPageHorizontally));
  cbCenterVertically->setChecked(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterVertically));
  cbCenterPageVertically->setChecked(prefs.Options.Contains(TSPrintAreaPrefsOption::ppoCenterPageVertically));
  ApplyCenteringRule();
  UpdateMargins(nullptr);
}

// A per-page box can be ticked only while the box above it is: unticking horizontal centering both
// disables and clears its page box. Clearing emits no clicked signal, so cbCenterClick isn't
// entered again.
void TSPrintAreaPrefsFrame::ApplyCenteringRule() {
  cbCenterPageHorizontally->setEnabled(cbCenterHorizontally->isChecked());
  if (!cbCenterHorizontally->isChecked()) cbCenterPageHorizontally->setChecked(false);
  cbCenterPageVertically->setEnabled(cbCenterVertically->isChecked());
  if (!cbCenterVertically->isChecked()) cbCenterPageVertically->setChecked(false);
}

// Refreshes limits and values of the margin edits, then the preview. ASender is the edit the user
// is changing; it is skipped so that its text isn't rewritten during typing. Null refreshes all
// six.
void TSPrintAreaPrefsFrame::UpdateMargins(TSSpinEdit* ASender) {
  if (!fPrintAreaPrefs || !FPreviewDevice) return;
  TSPrintAreaPrefs& prefs = *fPrintAreaPrefs;
  int minHorizontal = 0, maxHorizontal = 0, minVertical = 0, maxVertical = 0;
  FPreviewDevice->CheckPrintAreaPrefsMargins(prefs, minHorizontal, maxHorizontal, minVertical, maxVertical);
  FUpdatingMargins = true;
  // Header and top share one vertical limit, as do footer and bottom. With a maximum of 200, a
  // header of 30 and a top of 50, the header may go up to 150 and the top up to 170.
  const auto set = [ASender](TSSpinEdit* AEdit, int AMin, int AMax, int AValue) {
    if (AEdit == ASender) return;
    AEdit->blockSignals(true);
    // Keeps the range from turning around: a minimum of 5 with a maximum of 2 becomes 5 to 5.
    AEdit->setRange(AMin, std::max(AMin, AMax));
    AEdit->setValue(AValue);
    AEdit->blockSignals(false);
  };
  set(txtHeaderMargin, minVertical, maxVertical - prefs.TopMargin, prefs.HeaderMargin);
  set(txtLeftMargin, minHorizontal, maxHorizontal, prefs.LeftMargin);
  set(txtRightMargin, minHorizontal, maxHorizontal, prefs.RightMargin);
  set(txtFooterMargin, minVertical, maxVertical - prefs.BottomMargin, prefs.FooterMargin);
  set(txtTopMargin, 0, maxVertical - prefs.HeaderMargin, prefs.TopMargin);
  set(txtBottomMargin, 0, maxVertical - prefs.FooterMargin, prefs.BottomMargin);
  FUpdatingMargins = false;
  LayoutPreview();
}

// Collects paper size, preview size, margins and centering, and stores the result in FLayout.
// Painting and clicking both use that result, so a click finds the margin where it was drawn.
void TSPrintAreaPrefsFrame::LayoutPreview() {
  if (!fPrintAreaPrefs || !FPreviewDevice) return;
  const TSPrintAreaPrefs& prefs = *fPrintAreaPrefs;
  TSPrintAreaLayoutInput input;
  float width = 0, height = 0;
  // The size is asked for the device's current orientation, so the device must already know the
  // latest preferences.
  FPreviewDevice->GetPhysicalPaperSizes(FPreviewDevice->GetOrientation(), width, height);
  input.PaperWidth = width;
  input.PaperHeight = height;
  input.DesktopWidth = pnlDesktop->width();
  input.DesktopHeight = pnlDesktop->height();
  input.HeaderMargin = prefs.HeaderMargin;
  input.TopMargin = prefs.TopMargin;
  input.LeftMargin = prefs.LeftMargin;
  input.RightMargin = prefs.RightMargin;
  input.BottomMargin = prefs.BottomMargin;
  input.FooterMargin = prefs.FooterMargin;
  input.CenterHorizontally = cbCenterHorizontally->isChecked();
  input.CenterVertically = cbCenterVertically->isChecked();
  input.Border = ScaledPixels(16);
  input.ShadowOffset = ScaledPixels(4);
  input.MinBandHeight = ScaledPixels(4);
  FLayout = LayoutPrintArea(input);
  pnlDesktop->update();
}

// A negative FFocusedMargin means no guide; AMargin is then left untouched.
bool TSPrintAreaPrefsFrame::GuideMargin(TSPrintAreaMargin& AMargin) const {
  if (FFocusedMargin < 0) return false;
  AMargin = static_cast<TSPrintAreaMargin>(FFocusedMargin);
  return true;
}

// Sets the guide when a margin edit gains focus and removes it on loss, but only if the guide
// still belongs to that edit. A late focus loss thus can't erase a guide that ClickSheet has moved
// elsewhere. The event is passed on in either case.
bool TSPrintAreaPrefsFrame::eventFilter(QObject* AWatched, QEvent* AEvent) {
  if (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut) {
    for (int i = 0; i < int(FMarginEdits.size()); ++i)
      if (FMarginEdits[i] == AWatched) {
        if (AEvent->type() == QEvent::FocusIn)
          FFocusedMargin = i;
        else if (FFocusedMargin == i)
          FFocusedMargin = -1;
        LayoutPreview();
      }
  }
  return TSPrefsFrame::eventFilter(AWatched, AEvent);
}

// APoint is relative to the sheet, as the preview sends it.
void TSPrintAreaPrefsFrame::ClickSheet(QPoint APoint) {
  const TSPrintAreaMargin margin = SheetMarginAt(FLayout, APoint);
  TSSpinEdit* edit = MarginEdit(margin);
  edit->setFocus(Qt::MouseFocusReason);
  // The guide follows the click also where the window is not active and takes no focus.
  FFocusedMargin = Ord(margin);
  // Needed because the focus events that normally refresh the preview may not arrive.
  LayoutPreview();
}

// The new size has to reach the device before the margins are checked against it. An index below
// 0, as after clearing the list, is no choice and must not overwrite the stored paper.
void TSPrintAreaPrefsFrame::cmbPaperSizeChange() {
  if (UpdatingControls() || !fPrintAreaPrefs || cmbPaperSize->currentIndex() < 0) return;
  const TSWaitScope wait(true);
  fPrintAreaPrefs->PaperSize = static_cast<qint32>(cmbPaperSize->currentData().toLongLong());
  PrepareDevice();
  UpdateMargins(nullptr);
  NotifyChange();
}

void TSPrintAreaPrefsFrame::rbOrientationClick() {
  if (UpdatingControls() || !fPrintAreaPrefs) return;
  const TSWaitScope wait(true);
  TSPrintAreaPrefs& prefs = *fPrintAreaPrefs;
  if (rbAutoOrientation->isChecked()) {
    prefs.Options.Include(TSPrintAreaPrefsOption::ppoAutoOrientation);
    // Automatic mode resets the stored orientation to portrait, so a previous landscape choice
    // doesn't linger behind it.
    prefs.PrinterOrientation = TPrinterOrientation::poPortrait;
  } else {
    prefs.Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
    prefs.PrinterOrientation =
        rbPortrait->isChecked() ? TPrinterOrientation::poPortrait : TPrinterOrientation::poLandscape;
  }
  PrepareDevice();
  UpdateMargins(nullptr);
  NotifyChange();
}

// The rule runs before the options are written, so a page box it clears is stored as off too.
// Centering leaves the margin limits alone, and a new layout is enough.
void TSPrintAreaPrefsFrame::cbCenterClick() {
  if (UpdatingControls() || !fPrintAreaPrefs) return;
  ApplyCenteringRule();
  TSPrintAreaPrefsOptions& options = fPrintAreaPrefs->Options;
  options.Set(TSPrintAreaPrefsOption::ppoCenterHorizontally, cbCenterHorizontally->isChecked());
  options.Set(TSPrintAreaPrefsOption::ppoCenterPageHorizontally, cbCenterPageHorizontally->isChecked());
  options.Set(TSPrintAreaPrefsOption::ppoCenterVertically, cbCenterVertically->isChecked());
  options.Set(TSPrintAreaPrefsOption::ppoCenterPageVertically, cbCenterPageVertically->isChecked());
  LayoutPreview();
  NotifyChange();
}

// Stores all six values whichever edit changed. FUpdatingMargins keeps out changes made by
// UpdateMargins itself.
void TSPrintAreaPrefsFrame::txtMarginChange(TSSpinEdit* ASender) {
  if (UpdatingControls() || FUpdatingMargins || !fPrintAreaPrefs) return;
  TSPrintAreaPrefs& prefs = *fPrintAreaPrefs;
  prefs.TopMargin = txtTopMargin->AsInteger();
  prefs.BottomMargin = txtBottomMargin->AsInteger();
  prefs.LeftMargin = txtLeftMargin->AsInteger();
  prefs.RightMargin = txtRightMargin->AsInteger();
  prefs.HeaderMargin = txtHeaderMargin->AsInteger();
  prefs.FooterMargin = txtFooterMargin->AsInteger();
  // The other limits follow: with a maximum of 200, raising the top from 50 to 60 lowers the
  // header's limit from 150 to 140.
  UpdateMargins(ASender);
  NotifyChange();
}

// The option is stored first and the device prepared next, so that the refresh of the controls
// reads papers and limits under the new setting.
void TSPrintAreaPrefsFrame::cbUseVirtualDeviceClick() {
  if (UpdatingControls() || !fPrintAreaPrefs) return;
  fPrintAreaPrefs->Options.Set(TSPrintAreaPrefsOption::ppoUseVirtualDevice, cbUseVirtualDevice->isChecked());
  PrepareDevice();
  UpdateControls();
  PrepareDevice();
  NotifyChange();
}
