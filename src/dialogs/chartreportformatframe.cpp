// The chart report's format frame.
#include "dialogs/chartreportformatframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "dialogs/chartelementframe.h"
#include "dialogs/chartlineframes.h"
#include "dialogs/chartlookforms.h"
#include "dialogs/printprefsframes.h"
#include "formats/formats.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

namespace {
// The sheet printout options a chart report prints; the frame's other boxes are hidden
// and keep their stored values.
const QStringList& ChartReportSheetPrintoutBoxes() {
  // Entries are compared with each box's objectName, so they have to match it exactly. A misspelt
  // entry raises no error; the box it was meant for simply stays hidden.
  static const QStringList names = {
      QStringLiteral("cbMultiLineHeaders"), QStringLiteral("cbMultiLineCells"),    QStringLiteral("cbPrintRowNumbers"),
      QStringLiteral("cbSkipRedundantNulls"), QStringLiteral("cbPrintTitle"),      QStringLiteral("cbPrintSliceHeaders"),
      QStringLiteral("cbPrintColumnHeaders")};
  return names;
}

}  // namespace

// Builds and wires the controls but loads no format values; those come through Link. The child
// frames are created first, then placed in the grid, and are hooked to this frame at the end.
TSChartReportFormatFrame::TSChartReportFormatFrame(QWidget* AParent) : TSPrefsFrame(AParent) {
  auto* pages = new QLabel(QStringLiteral("Grafici per pagina:"), this);
  txtGraphPagingSizeX = NewChartSpinEdit(this, "txtGraphPagingSizeX", 1, 3);
  txtGraphPagingSizeY = NewChartSpinEdit(this, "txtGraphPagingSizeY", 1, 3);
  pages->setBuddy(txtGraphPagingSizeX);
  frameChartPaging = new TSChartPagingFrame(this);
  frameChartPaging->setObjectName(QStringLiteral("frameChartPaging"));
  gbChartPaging = NewFrameGroup(this, "gbChartPaging", QStringLiteral(" Disposizione item "), frameChartPaging);
  frameChartPiePaging = new TSChartPiePaging(this);
  frameChartPiePaging->setObjectName(QStringLiteral("frameChartPiePaging"));
  gbChartPiePaging =
      NewFrameGroup(this, "gbChartPiePaging", QStringLiteral(" Disposizione torte "), frameChartPiePaging);
  // No inner frame is passed here, so the group receives its own vertical layout below, holding
  // the three check boxes.
  gbChartLayout = NewFrameGroup(this, "gbChartLayout", QStringLiteral(" Disposizione grafici "), nullptr);
  cbUniformAxisScale = NewNamedButton<QCheckBox>(gbChartLayout, "cbUniformAxisScale", QStringLiteral("Scala uni&forme"));
  cbUniformItemSize =
      NewNamedButton<QCheckBox>(gbChartLayout, "cbUniformItemSize", QStringLiteral("Dimensione item &uniforme"));
  cbUniformChartRect =
      NewNamedButton<QCheckBox>(gbChartLayout, "cbUniformChartRect", QStringLiteral("Dimensione &grafici uniforme"));
  auto* layoutBoxes = new QVBoxLayout(gbChartLayout);
  for (QCheckBox* box : {cbUniformAxisScale, cbUniformItemSize, cbUniformChartRect}) {
    layoutBoxes->addWidget(box);
    // The clicked signal comes from the user and not from setChecked, so loading stored options
    // into the boxes does not report a change.
    connect(box, &QCheckBox::clicked, this, [this] { DoChange(); });
  }

  gbOptions = NewFrameGroup(this, "gbOptions", QStringLiteral(" Opzioni "), nullptr);
  cmbFontSizeAdjustments = new QComboBox(gbOptions);
  cmbFontSizeAdjustments->setObjectName(QStringLiteral("cmbFontSizeAdjustments"));
  FillFontSizeComboBox(cmbFontSizeAdjustments, true);
  auto* fontLabel = new QLabel(QStringLiteral("Dimen&sione caratteri:"), gbOptions);
  fontLabel->setBuddy(cmbFontSizeAdjustments);
  cmbBitmapPrintQuality = new QComboBox(gbOptions);
  cmbBitmapPrintQuality->setObjectName(QStringLiteral("cmbBitmapPrintQuality"));
  // Each entry carries its quality number as item data, counted from 1: "Bozza" is 1 and "Ottima"
  // is 4. Loading and applying go through this data and not the list index, which is one lower.
  int quality = 1;
  for (const char* caption : {"Bozza", "Media", "Buona", "Ottima"})
    cmbBitmapPrintQuality->addItem(QString::fromUtf8(caption), quality++);
  auto* qualityLabel = new QLabel(QStringLiteral("&Qualità di stampa:"), gbOptions);
  qualityLabel->setBuddy(cmbBitmapPrintQuality);
  frameSheetPrintoutFormat = new TSSheetPrintoutFormatFrame(gbOptions);
  frameSheetPrintoutFormat->setObjectName(QStringLiteral("frameSheetPrintoutFormat"));
  for (QCheckBox* box : OptionCheckBoxes(frameSheetPrintoutFormat))
    if (!ChartReportSheetPrintoutBoxes().contains(box->objectName())) box->hide();
  // Set once the child frame is built, so that this caption replaces the one the box had.
  frameSheetPrintoutFormat->cbSkipRedundantNulls->setText(QStringLiteral("Ignora va&lori nulli ridondanti"));
  auto* options = new QGridLayout(gbOptions);
  options->addWidget(fontLabel, 0, 0);
  options->addWidget(cmbFontSizeAdjustments, 0, 1);
  options->addWidget(qualityLabel, 1, 0);
  options->addWidget(cmbBitmapPrintQuality, 1, 1);
  options->addWidget(frameSheetPrintoutFormat, 2, 0, 1, 2);
  // The activated signal is sent only for a user's choice, so setCurrentIndex in LinkControls
  // needs no guard here.
  for (QComboBox* combo : {cmbFontSizeAdjustments, cmbBitmapPrintQuality})
    connect(combo, &QComboBox::activated, this, [this] { DoChange(); });
  // Unlike the signals above, valueChanged is also sent when setValue changes the number from
  // code. Without the UpdatingControls test, loading a format would count as an edit by the user.
  for (TSSpinEdit* edit : {txtGraphPagingSizeX, txtGraphPagingSizeY})
    connect(edit, &QDoubleSpinBox::valueChanged, this, [this] {
      if (!UpdatingControls()) DoChange();
    });

  auto* grid = new QGridLayout(this);
  grid->addWidget(pages, 0, 0);
  grid->addWidget(txtGraphPagingSizeX, 0, 1);
  grid->addWidget(txtGraphPagingSizeY, 0, 2);
  grid->addWidget(gbChartPaging, 1, 0, 1, 3);
  grid->addWidget(gbChartPiePaging, 2, 0, 1, 3);
  grid->addWidget(gbChartLayout, 3, 0, 1, 3);
  grid->addWidget(gbOptions, 0, 3, 4, 1);
  // The list type is spelled out because the three pointers have different classes, and a bare
  // braced list could not deduce a common one.
  for (TSPrefsFrame* frame :
       std::initializer_list<TSPrefsFrame*>{frameChartPaging, frameChartPiePaging, frameSheetPrintoutFormat})
    LinkChildFrame(frame);
}

// Keeps a pointer to the format, not a copy, so the format must outlive its use by this frame. A
// null format skips both paging frames, while the sheet printout frame is linked in either case.
void TSChartReportFormatFrame::Link(TSChartReportFormat* AChartReportFormat,
                                    TSSheetPrintoutFormat* ASheetPrintoutFormat, TSSheet* ASheet) {
  FChartReportFormat = AChartReportFormat;
  if (AChartReportFormat) {
    // Both paging frames work on the same ChartLayout, each on its own part of it.
    frameChartPaging->Link(&AChartReportFormat->ChartLayout);
    frameChartPiePaging->Link(&AChartReportFormat->ChartLayout);
  }
  frameSheetPrintoutFormat->Link(ASheetPrintoutFormat, ASheet);
  // Comes last, when this frame and its children already hold the new pointers.
  UpdateControls();
}

void TSChartReportFormatFrame::LinkControls() {
  if (!FChartReportFormat) return;
  txtGraphPagingSizeX->setValue(FChartReportFormat->GraphPageSize.width());
  txtGraphPagingSizeY->setValue(FChartReportFormat->GraphPageSize.height());
  LinkOptionCheckBoxes(gbChartLayout, QStringLiteral("clo"), FChartReportFormat->ChartLayout.Options);
  // The list index is the adjustment plus one, as the first entry stands for -1: an adjustment of
  // 0 selects index 1, and 2 selects index 3. Apply subtracts the one again.
  cmbFontSizeAdjustments->setCurrentIndex(FChartReportFormat->FontSizeAdjustment + 1);
  // findData gives -1 for a quality that is not in the list, which leaves the combo box with no
  // selection.
  cmbBitmapPrintQuality->setCurrentIndex(cmbBitmapPrintQuality->findData(FChartReportFormat->BitmapPrintQuality));
}

// Only the sheet printout frame has input to check here, and its answer is returned unchanged.
bool TSChartReportFormatFrame::ValidateInput() { return frameSheetPrintoutFormat->ValidateInput(); }

// Writes into the objects passed in, not the linked format, so the caller decides which copy
// receives the values.
void TSChartReportFormatFrame::Apply(TSChartReportFormat& AChartReportFormat,
                                     TSSheetPrintoutFormat& ASheetPrintoutFormat) const {
  // The spin boxes return doubles, so the casts turn a value such as 3.0 into the integer page
  // size 3.
  AChartReportFormat.GraphPageSize = {static_cast<int>(txtGraphPagingSizeX->value()),
                                      static_cast<int>(txtGraphPagingSizeY->value())};
  // One layout is filled in turn by the two paging frames and the boxes below. Options are set one
  // by one, since assigning the whole set would wipe what the paging frames wrote. A box with a
  // negative tag has no option and is skipped.
  TSChartLayout& layout = AChartReportFormat.ChartLayout;
  frameChartPaging->Apply(layout);
  frameChartPiePaging->Apply(layout);
  // Each box sets its own option only: the paging options belong to the paging frame.
  for (QCheckBox* box : {cbUniformAxisScale, cbUniformItemSize, cbUniformChartRect})
    if (const int tag = ControlTag(box); tag >= 0)
      layout.Options.Set(static_cast<TSChartLayoutOption>(tag), box->isChecked());
  // Reverses the shift made in LinkControls: index 0 is stored as -1 and index 3 as 2.
  AChartReportFormat.FontSizeAdjustment = static_cast<qint8>(cmbFontSizeAdjustments->currentIndex() - 1);
  // With nothing selected, as after loading an unlisted quality, the stored number is left as it
  // was instead of becoming 0.
  if (cmbBitmapPrintQuality->currentIndex() >= 0)
    AChartReportFormat.BitmapPrintQuality = cmbBitmapPrintQuality->currentData().toInt();
  frameSheetPrintoutFormat->Apply(ASheetPrintoutFormat);
}
