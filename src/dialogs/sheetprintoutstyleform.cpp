// The sheet-printout style editor.
#include "dialogs/sheetprintoutstyleform.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "dialogs/gridstyleelements.h"
#include "dialogs/sheetprintoutstyleframe.h"
#include "formats/sheetstyle.h"
#include "formats/storedranges.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

namespace {
// Each number of the "Report" page: its control, caption, range and style field.
struct TSReportNumber {
  // A pointer to a data member, not to a control: it names which field of the form a row belongs
  // to, so one loop can create, read and write ten separately named fields through this->*Control.
  TSSpinEdit* TfrmSheetPrintoutStyle::*Control;
  const char* Name;
  const char* Caption;
  int Min;
  int Max;
};

// The position of a row is its identity: ReportValue and SetReportValue pick the style field by
// this index, so moving a row means moving its case in both switches too. Otherwise a number would
// appear under another's caption.
const std::array<TSReportNumber, 10>& ReportNumbers() {
  using F = TfrmSheetPrintoutStyle;
  // Built once, at the first call. The size is fixed at 10, so a row removed without lowering it
  // would leave a last entry with a null Control, which the constructor's loop would then write
  // through.
  static const std::array<TSReportNumber, 10> numbers{{
      {&F::txtBandSeparatorWidth, "txtBandSeparatorWidth", "Larghezza separatore bande &pivot:", 0, MaxPrintoutSeparator},
      {&F::txtRowSeparatorHeight, "txtRowSeparatorHeight", "Altezza separatore ri&ghe multiple:", 0, MaxPrintoutSeparator},
      {&F::txtRowLightAdjustment, "txtRowLightAdjustment", "Luminosità lettura &facilitata:", -32, 32},
      {&F::txtBodySeparatorHeight, "txtBodySeparatorHeight", "Alt&ezza separatore corpo:", 0, MaxPrintoutSeparator},
      {&F::txtBandLightAdjustment, "txtBandLightAdjustment", "Luminosità &raggruppamenti:", -32, 32},
      {&F::txtBorderWidth, "txtBorderWidth", "&Spessore bordi:", 1, 3},
      {&F::txtBlockSeparatorHeight, "txtBlockSeparatorHeight", "Altezza separatore blocc&hi:", 0, MaxPrintoutSeparator},
      {&F::txtBodyTotalSeparatorHeight, "txtBodyTotalSeparatorHeight", "Altezza separatore totali &corpo:", 0, MaxPrintoutSeparator},
      {&F::txtHeadSeparatorHeight, "txtHeadSeparatorHeight", "Altezza separatore &testate:", 0, MaxPrintoutSeparator},
      {&F::txtHeadTotalSeparatorHeight, "txtHeadTotalSeparatorHeight", "Altezza separatore t&otali testate:", 0, MaxPrintoutSeparator},
  }};
  return numbers;
}

// The style's value of number AIndex (in the order of ReportNumbers), read or written.
int ReportValue(const TSSheetPrintoutStyle& AStyle, int AIndex) {
  // Index 9, the last row of the table, is served by the default branch, and so would be an index
  // outside 0 to 9; callers keep within the table's size.
  switch (AIndex) {
    case 0: return AStyle.BandSeparatorWidth;
    case 1: return AStyle.RowSeparatorHeight;
    case 2: return AStyle.RowLightAdjustment;
    case 3: return AStyle.BodySeparatorHeight;
    case 4: return AStyle.BandLightAdjustment;
    case 5: return AStyle.BorderWidth;
    case 6: return AStyle.BlockSeparatorHeight;
    case 7: return AStyle.BodyTotalSeparatorHeight;
    case 8: return AStyle.HeadSeparatorHeight;
    default: return AStyle.HeadTotalSeparatorHeight;
  }
}

void SetReportValue(TSSheetPrintoutStyle& AStyle, int AIndex, int AValue) {
  switch (AIndex) {
    case 0: AStyle.BandSeparatorWidth = AValue; break;
    case 1: AStyle.RowSeparatorHeight = AValue; break;
    // The light adjustments are stored in 8 bits. Their controls are limited to -32 to 32, well
    // inside -128 to 127, so the cast loses nothing; a wider range in the table would have to
    // respect that limit.
    case 2: AStyle.RowLightAdjustment = static_cast<qint8>(AValue); break;
    case 3: AStyle.BodySeparatorHeight = AValue; break;
    case 4: AStyle.BandLightAdjustment = static_cast<qint8>(AValue); break;
    case 5: AStyle.BorderWidth = AValue; break;
    case 6: AStyle.BlockSeparatorHeight = AValue; break;
    case 7: AStyle.BodyTotalSeparatorHeight = AValue; break;
    case 8: AStyle.HeadSeparatorHeight = AValue; break;
    default: AStyle.HeadTotalSeparatorHeight = AValue; break;
  }
}
}  // namespace

// Delegates so that the new frame has a name: the same pointer must reach both the base class and
// the frameSheetPrintoutStyle field.
TfrmSheetPrintoutStylePreview::TfrmSheetPrintoutStylePreview(QWidget* AOwner)
    : TfrmSheetPrintoutStylePreview(AOwner, new TSSheetPrintoutStyleFrame) {}

TfrmSheetPrintoutStylePreview::TfrmSheetPrintoutStylePreview(QWidget* AOwner, TSSheetPrintoutStyleFrame* AFrame)
    : TfrmGridStylePreview(AOwner, std::make_unique<TSSheetPrintoutStyle>(), AFrame), frameSheetPrintoutStyle(AFrame) {
  frameSheetPrintoutStyle->setObjectName(QStringLiteral("frameSheetPrintoutStyle"));
}

// The cast is unchecked and holds because the constructor hands the base a TSSheetPrintoutStyle.
// This instance is the preview's own, separate from the one being edited.
TSSheetPrintoutStyle* TfrmSheetPrintoutStylePreview::SheetPrintoutStyle() const {
  return static_cast<TSSheetPrintoutStyle*>(GridStyle());
}

TfrmSheetPrintoutStyle::TfrmSheetPrintoutStyle(QWidget* AParent) : TfrmGridStyle(AParent) {
  setProperty("helpContext", 4600);
  tcGridStyle->setTabText(0, QStringLiteral("Cella"));
  tcGridStyle->setTabText(1, QStringLiteral("Report"));
  // Until this assignment GridStyleFrame() returns null, so the frame is created before
  // InitGridStyleFrame runs.
  frameSheetPrintoutStyle = new TSSheetPrintoutStyleFrame;
  frameSheetPrintoutStyle->setObjectName(QStringLiteral("frameSheetPrintoutStyle"));
  InitGridStyleFrame();
  FSheetPrintoutStylePreviewForm = new TfrmSheetPrintoutStylePreview(this);

  gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), pnlOptions);
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  auto* options = new QFormLayout(gbOptions);
  for (const TSReportNumber& number : ReportNumbers()) {
    auto* edit = new TSSpinEdit(gbOptions);
    edit->setObjectName(QLatin1String(number.Name));
    // The range is set before valueChanged is connected. Border width, for one, can't hold 0 in
    // its range of 1 to 3, and a value moved by setRange would otherwise call NumbersChanged,
    // which reads all ten controls while later ones are not yet created.
    edit->setRange(number.Min, number.Max);
    // Captions hold accented letters and so are decoded as UTF-8, while the object names are plain
    // ASCII. The form layout makes each edit the buddy of its label, so the letter after & jumps
    // to it.
    options->addRow(QString::fromUtf8(number.Caption), edit);
    this->*number.Control = edit;
    connect(edit, &TSSpinEdit::valueChanged, this, [this] { NumbersChanged(); });
  }
  cbCollapseBorders = new QCheckBox(QStringLiteral("Sovrapponi &bordi"), gbOptions);
  cbCollapseBorders->setObjectName(QStringLiteral("cbCollapseBorders"));
  options->addRow(cbCollapseBorders);
  (new QVBoxLayout(pnlOptions))->addWidget(gbOptions);
  // Listens to clicked, which setChecked doesn't emit, so loading a style into the box isn't taken
  // for an edit by the user.
  connect(cbCollapseBorders, &QCheckBox::clicked, this, [this](bool AChecked) {
    SheetPrintoutStyle()->Options.Set(TSSheetPrintoutStyleOption::rsoCollapseBorders, AChecked);
    PrepareGridStyle();
    StyleChanged();
  });
}

TfrmSheetPrintoutStyle::~TfrmSheetPrintoutStyle() = default;

std::unique_ptr<TSStyle> TfrmSheetPrintoutStyle::StyleClass() const {
  return std::make_unique<TSSheetPrintoutStyle>();
}

// Unchecked as well: it relies on the edited style being of the type StyleClass creates.
TSSheetPrintoutStyle* TfrmSheetPrintoutStyle::SheetPrintoutStyle() const {
  return static_cast<TSSheetPrintoutStyle*>(Style());
}

TSGridStyleFrame* TfrmSheetPrintoutStyle::GridStyleFrame() const { return frameSheetPrintoutStyle; }

void TfrmSheetPrintoutStyle::FillGridCellStyles(const std::vector<TSGridCellStyle*>& AGridCellStyles) {
  for (const TSGridStyleElement& element : SheetPrintoutStyleElements(*SheetPrintoutStyle(), AGridCellStyles))
    AddGridCellStyleEntry(element.Caption, element.GridCellStyle);
}

// Table row i and case i of ReportValue must mean the same number: i = 5 puts BorderWidth into
// txtBorderWidth.
void TfrmSheetPrintoutStyle::ReadNumbers() {
  for (int i = 0; i < static_cast<int>(ReportNumbers().size()); ++i)
    (this->*ReportNumbers()[static_cast<std::size_t>(i)].Control)->InitValue(ReportValue(*SheetPrintoutStyle(), i));
}

// One handler serves all ten edits and writes every number back, whichever changed. That is
// harmless only while the other nine still show the style's values, so ReadNumbers must have run
// for the current style before the user edits.
void TfrmSheetPrintoutStyle::NumbersChanged() {
  for (int i = 0; i < static_cast<int>(ReportNumbers().size()); ++i)
    SetReportValue(*SheetPrintoutStyle(), i,
                   (this->*ReportNumbers()[static_cast<std::size_t>(i)].Control)->AsInteger());
  StyleChanged();
}

// Needs a current style, since it is dereferenced at once. The box and numbers of this form are
// loaded before the base class updates its own controls.
void TfrmSheetPrintoutStyle::UpdateStyleControls() {
  SetCheckedSilent(cbCollapseBorders,
                   SheetPrintoutStyle()->Options.Contains(TSSheetPrintoutStyleOption::rsoCollapseBorders));
  ReadNumbers();
  TfrmGridStyle::UpdateStyleControls();
}
