// The print properties frame: controls bound to the print prefs and to the printer device.
#include "shell/printpropertiesframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QVBoxLayout>

#include "formats/printerdevice.h"
#include "formats/storedranges.h"
#include "foundation/messages.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "gui/spinedit.h"

namespace {

// Stacks of numbered sheets as two copies of three pages leave the printer: 1 2 3 and
// 1 2 3 collated, else 1 1, 2 2 and 3 3.
QPixmap CollatePicture(bool ACollated) {
  const QList<QList<int>> stacks = ACollated ? QList<QList<int>>{{1, 2, 3}, {1, 2, 3}}
                                             : QList<QList<int>>{{1, 1}, {2, 2}, {3, 3}};
  QPixmap picture(100, 40);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QFont font = painter.font();
  font.setPixelSize(9);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.setBrush(Qt::white);
  // Two stacks get 50 pixels each and three get 33. A stack of three sheets is 2 * 5 + 18 = 28
  // pixels wide, plus the pen line, so neighbouring stacks do not touch.
  const int stackWidth = picture.width() / int(stacks.size());
  for (int stack = 0; stack < stacks.size(); ++stack)
    // The last sheet of a stack lies at the back, so it is drawn first.
    for (int sheet = int(stacks[stack].size()) - 1; sheet >= 0; --sheet) {
      // Each sheet further back moves 5 pixels right and 4 down, which leaves a strip of it
      // visible behind the one in front. The third sheet ends at 2 + 2 * 4 + 26 = 36, still inside
      // the picture's 40 pixels.
      const QRect rect(stack * stackWidth + sheet * 5, 2 + sheet * 4, 18, 26);
      painter.drawRect(rect);
      painter.drawText(rect, Qt::AlignCenter, QString::number(stacks[stack][sheet]));
    }
  return picture;
}

// The value of the chosen combo item, or -1 when none is chosen.
qint64 ChosenPrintItemValue(const QComboBox* ACombo) {
  // With no current item currentData() is an invalid QVariant, which toLongLong() would turn into
  // 0, a number an item might carry itself; the test keeps the two cases apart.
  const QVariant value = ACombo->currentData();
  return value.isValid() ? value.toLongLong() : -1;
}

// Rebuilds the combo with each item's value as its data and selects by that value, not by
// position. If no item carries ASelected, findData() gives -1 and the combo shows no choice; of
// several equal values the first wins.
void FillPrintItemCombo(QComboBox* ACombo, const TSStringList& AItems, qint64 ASelected) {
  const QSignalBlocker blocker(ACombo);
  ACombo->clear();
  for (int i = 0; i < AItems.Count(); ++i) ACombo->addItem(AItems.Strings(i), AItems.Values(i));
  ACombo->setCurrentIndex(ACombo->findData(ASelected));
}

// The caption has no parent at first; the grid gives it one when it is added. The buddy makes the
// letter after the ampersand in the caption a shortcut that moves the focus to the control.
QLabel* AddPrintCaption(QGridLayout* ALayout, int ARow, const QString& ACaption, QWidget* ABuddy) {
  auto* label = new QLabel(ACaption);
  label->setBuddy(ABuddy);
  ALayout->addWidget(label, ARow, 0);
  ALayout->addWidget(ABuddy, ARow, 1);
  return label;
}

}  // namespace

// The builders append their groups to layout(), so the vertical layout must exist before the first
// of them runs, and their order is the order on screen. FPrintPrefs is still null here, and the
// handlers do nothing to the prefs until Link() supplies them.
TSPrintPropertiesFrame::TSPrintPropertiesFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("framePrintProperties"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  BuildPrinterGroup();
  BuildOptionsGroup();
  BuildCopiesGroup();
  BuildIntervalGroup();
}

// AName must be "cb" followed by the name of a TSPrintPrefsOption without its "ppo"; mid(2) strips
// the two letters. A renamed box or option breaks the lookup and trips the assertion.
QCheckBox* TSPrintPropertiesFrame::AddOptionCheckBox(QWidget* AParent, const QString& AName, const QString& ACaption) {
  auto* box = new QCheckBox(ACaption, AParent);
  box->setObjectName(AName);
  // The box's option is named after the box: cbColor edits ppoColor.
  const auto option = EnumFromName<TSPrintPrefsOption>(QStringLiteral("ppo") + AName.mid(2));
  Q_ASSERT(option.has_value());
  // The ordinal stored here is what OptionCheckBoxClick() casts back to the option, so one handler
  // serves all the boxes.
  box->setProperty("tag", Ord(*option));
  // clicked reports the user's clicks but not setChecked(), so showing the prefs in the boxes does
  // not write them back.
  connect(box, &QCheckBox::clicked, this, [this, box] { OptionCheckBoxClick(box); });
  return box;
}

void TSPrintPropertiesFrame::BuildPrinterGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Stampante "), this);
  auto* grid = new QGridLayout(group);
  cmbPrinterName = new QComboBox(group);
  cmbPrinterName->setObjectName(QStringLiteral("cmbPrinterName"));
  cmbPrinterName->setMaxVisibleItems(20);
  lblDriver = new QLabel(group);
  lblDriver->setObjectName(QStringLiteral("lblDriver"));
  lblPort = new QLabel(group);
  lblPort->setObjectName(QStringLiteral("lblPort"));
  lblComment = new QLabel(group);
  lblComment->setObjectName(QStringLiteral("lblComment"));
  lblComment->setWordWrap(true);
  AddPrintCaption(grid, 0, QStringLiteral("&Nome:"), cmbPrinterName);
  AddPrintCaption(grid, 1, QStringLiteral("Tipo:"), lblDriver);
  AddPrintCaption(grid, 2, QStringLiteral("Percorso:"), lblPort);
  AddPrintCaption(grid, 3, QStringLiteral("Commento:"), lblComment);
  // activated is emitted for a choice by the user, also when the same item is chosen again;
  // cmbPrinterNameChange() filters out that case.
  connect(cmbPrinterName, &QComboBox::activated, this, [this] { cmbPrinterNameChange(); });
  layout()->addWidget(group);
}

void TSPrintPropertiesFrame::BuildOptionsGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Opzioni "), this);
  auto* grid = new QGridLayout(group);
  cmbBin = new QComboBox(group);
  cmbBin->setObjectName(QStringLiteral("cmbBin"));
  cmbPrintQuality = new QComboBox(group);
  cmbPrintQuality->setObjectName(QStringLiteral("cmbPrintQuality"));
  AddPrintCaption(grid, 0, QStringLiteral("Alimenta&zione:"), cmbBin);
  AddPrintCaption(grid, 1, QStringLiteral("Qualità:"), cmbPrintQuality);
  cbColor = AddOptionCheckBox(group, QStringLiteral("cbColor"), QStringLiteral("Stampa a co&lori"));
  cbDuplex = AddOptionCheckBox(group, QStringLiteral("cbDuplex"), QStringLiteral("Stampa front&e/retro"));
  cbDuplexHorizontal =
      AddOptionCheckBox(group, QStringLiteral("cbDuplexHorizontal"), QStringLiteral("Pagine &rilegate in alto"));
  cbPersistent =
      AddOptionCheckBox(group, QStringLiteral("cbPersistent"), QStringLiteral("Salva i&mpostazioni di stampa"));
  // The two combos fill rows 0 and 1, so the four boxes take rows 2 to 5, each across both
  // columns.
  int row = 2;
  for (QCheckBox* box : {cbColor, cbDuplex, cbDuplexHorizontal, cbPersistent}) grid->addWidget(box, row++, 0, 1, 2);
  connect(cmbBin, &QComboBox::activated, this, [this] { cmbBinChange(); });
  connect(cmbPrintQuality, &QComboBox::activated, this, [this] { cmbPrintQualityChange(); });
  layout()->addWidget(group);
}

void TSPrintPropertiesFrame::BuildCopiesGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Copie "), this);
  auto* grid = new QGridLayout(group);
  txtCopies = new TSSpinEdit(group);
  txtCopies->setObjectName(QStringLiteral("txtCopies"));
  txtCopies->SetValues(1, MaxPrintCopies, 1);
  AddPrintCaption(grid, 0, QStringLiteral("N&umero di copie:"), txtCopies);
  cbCollate = AddOptionCheckBox(group, QStringLiteral("cbCollate"), QStringLiteral("&Fascicola"));
  imgCollateOn = new QLabel(group);
  imgCollateOn->setObjectName(QStringLiteral("imgCollateOn"));
  imgCollateOn->setPixmap(CollatePicture(true));
  imgCollateOff = new QLabel(group);
  imgCollateOff->setObjectName(QStringLiteral("imgCollateOff"));
  imgCollateOff->setPixmap(CollatePicture(false));
  // Both pictures share one grid cell, so only one of them may be visible at a time;
  // UpdateOptions() swaps them. The collated one shows until then.
  imgCollateOff->setVisible(false);
  grid->addWidget(cbCollate, 1, 0);
  grid->addWidget(imgCollateOn, 1, 1);
  grid->addWidget(imgCollateOff, 1, 1);
  // Unlike activated and clicked, valueChanged also fires when code changes the value, which can
  // happen before Link() has supplied any prefs.
  connect(txtCopies, &QDoubleSpinBox::valueChanged, this, [this] {
    if (FPrintPrefs) FPrintPrefs->SetCopies(txtCopies->AsInteger());
  });
  layout()->addWidget(group);
}

void TSPrintPropertiesFrame::BuildIntervalGroup() {
  auto* group = new QGroupBox(QStringLiteral(" Intervallo "), this);
  auto* grid = new QGridLayout(group);
  rbPrintAll = new QRadioButton(QStringLiteral("&Tutto"), group);
  rbPrintAll->setObjectName(QStringLiteral("rbPrintAll"));
  rbPrintPages = new QRadioButton(QStringLiteral("&Pagine"), group);
  rbPrintPages->setObjectName(QStringLiteral("rbPrintPages"));
  txtPrintPageFrom = new TSSpinEdit(group);
  txtPrintPageFrom->setObjectName(QStringLiteral("txtPrintPageFrom"));
  txtPrintPageTo = new TSSpinEdit(group);
  txtPrintPageTo->setObjectName(QStringLiteral("txtPrintPageTo"));
  for (TSSpinEdit* edit : {txtPrintPageFrom, txtPrintPageTo}) edit->SetValues(1, MaxPrintPage, 1);
  // Each box is told about the other, so the value of one limits the range of the other. Link()
  // has to undo these limits before it loads another pair of pages.
  txtPrintPageFrom->SetUpperSpinEdit(txtPrintPageTo);
  txtPrintPageTo->SetLowerSpinEdit(txtPrintPageFrom);
  cbPrintFolder = AddOptionCheckBox(group, QStringLiteral("cbPrintFolder"), QStringLiteral("&Stampa tutti i fogli"));
  grid->addWidget(rbPrintAll, 0, 0, 1, 4);
  grid->addWidget(rbPrintPages, 1, 0);
  auto* from = new QLabel(QStringLiteral("&da:"), group);
  from->setBuddy(txtPrintPageFrom);
  auto* to = new QLabel(QStringLiteral("&a:"), group);
  to->setBuddy(txtPrintPageTo);
  grid->addWidget(from, 1, 1);
  grid->addWidget(txtPrintPageFrom, 1, 2);
  grid->addWidget(to, 1, 3);
  grid->addWidget(txtPrintPageTo, 1, 4);
  grid->addWidget(cbPrintFolder, 2, 0, 1, 5);
  for (QRadioButton* button : {rbPrintAll, rbPrintPages})
    connect(button, &QRadioButton::clicked, this, [this] { rbPrintAllClick(); });
  connect(txtPrintPageFrom, &QDoubleSpinBox::valueChanged, this, [this] {
    if (FPrintPrefs) FPrintPrefs->SetPrintPageFrom(txtPrintPageFrom->AsInteger());
  });
  connect(txtPrintPageTo, &QDoubleSpinBox::valueChanged, this, [this] {
    if (FPrintPrefs) FPrintPrefs->SetPrintPageTo(txtPrintPageTo->AsInteger());
  });
  layout()->addWidget(group);
}

// APrintPrefs must not be null and must stay alive while the frame is linked to it. The pointer is
// set before the update calls, since UpdateOptions() and UpdatePrintInterval() return at once
// without it. The printer, bin and quality shown come from the global printer device; options,
// copies and pages come from the prefs.
void TSPrintPropertiesFrame::Link(TSPrintPrefs* APrintPrefs) {
  BeginWait();
  FPrintPrefs = APrintPrefs;
  {
    // Filling an empty combo makes its first item current, which is not a choice of printer. The
    // signals stay blocked meanwhile, and UpdatePrinter() then selects the device's own printer.
    const QSignalBlocker blocker(cmbPrinterName);
    QStringList names = PrinterQuery().PrinterNames();
    names.sort(Qt::CaseInsensitive);
    cmbPrinterName->clear();
    cmbPrinterName->addItems(names);
  }
  UpdatePrinter();
  txtCopies->InitValue(FPrintPrefs->GetCopies());
  SetCheckedSilent(cbCollate, FPrintPrefs->Options.Contains(TSPrintPrefsOption::ppoCollate));
  UpdatePrintInterval();
  // Both bounds open first, so that stored pages are shown as they are, then linked.
  txtPrintPageFrom->setMaximum(MaxPrintPage);
  txtPrintPageTo->setMinimum(1);
  // The last page goes in before the first, so that it is already the upper limit when the first
  // arrives. Had earlier prefs left pages 2 to 3, a first page still capped at 3 would cut a
  // stored 5 to 8; with the bounds open, 8 is set and then 5 fits under it.
  txtPrintPageTo->InitValue(FPrintPrefs->GetPrintPageTo());
  txtPrintPageFrom->InitValue(FPrintPrefs->GetPrintPageFrom());
  EndWait();
}

void TSPrintPropertiesFrame::UpdatePrinter() {
  const TSPrinter& printer = GlobalPrinterDevice().Printer;
  {
    const QSignalBlocker blocker(cmbPrinterName);
    // A printer that is not in the list gives index -1, so the combo shows no name while the
    // labels below still describe the device's printer.
    cmbPrinterName->setCurrentIndex(cmbPrinterName->findText(printer.PrinterName()));
  }
  lblDriver->setText(printer.DriverName());
  lblPort->setText(printer.PortName());
  lblComment->setText(printer.Comment());
  FillPrintItemCombo(cmbBin, printer.Bins(), printer.Bin());
  FillPrintItemCombo(cmbPrintQuality, printer.PrintQualities(), printer.PrintQuality());
  // The option boxes depend on what this printer can do, so they are refreshed after every change
  // of printer.
  UpdateOptions();
}

// Shows an option as ticked only when it is stored and the printer supports it. The prefs are only
// read: with ppoDuplex stored and a printer without pcDuplex, cbDuplex is disabled and unticked
// while the option stays in the prefs.
void TSPrintPropertiesFrame::UpdateOptions() {
  if (!FPrintPrefs) return;
  const TSPrinterCapabilities capabilities = GlobalPrinterDevice().Printer.PrinterCapabilities();
  const TSPrintPrefsOptions& options = FPrintPrefs->Options;
  const auto show = [&](QCheckBox* ABox, TSPrinterCapability ACapability, TSPrintPrefsOption AOption) {
    ABox->setEnabled(capabilities.Contains(ACapability));
    return SetCheckedSilent(ABox, capabilities.Contains(ACapability) && options.Contains(AOption));
  };
  const bool collated = show(cbCollate, TSPrinterCapability::pcCollation, TSPrintPrefsOption::ppoCollate);
  // The picture follows the state shown, not the stored option, so a printer that cannot collate
  // gets the uncollated picture.
  imgCollateOn->setVisible(collated);
  imgCollateOff->setVisible(!collated);
  SetCheckedSilent(cbPrintFolder, options.Contains(TSPrintPrefsOption::ppoPrintFolder));
  show(cbColor, TSPrinterCapability::pcColor, TSPrintPrefsOption::ppoColor);
  const bool duplex = show(cbDuplex, TSPrinterCapability::pcDuplex, TSPrintPrefsOption::ppoDuplex);
  // The binding edge matters only for two-sided printing. Unticking cbDuplex clears and disables
  // this box but leaves ppoDuplexHorizontal stored, so ticking cbDuplex again brings the former
  // choice back.
  cbDuplexHorizontal->setEnabled(duplex);
  SetCheckedSilent(cbDuplexHorizontal, duplex && options.Contains(TSPrintPrefsOption::ppoDuplexHorizontal));
  SetCheckedSilent(cbPersistent, options.Contains(TSPrintPrefsOption::ppoPersistent));
}

// The single option ppoPrintPages decides both radio buttons and whether the page boxes can be
// edited. Printing all sheets is offered only without a page interval.
void TSPrintPropertiesFrame::UpdatePrintInterval() {
  if (!FPrintPrefs) return;
  const bool pages = FPrintPrefs->Options.Contains(TSPrintPrefsOption::ppoPrintPages);
  SetCheckedSilent(rbPrintAll, !pages);
  SetCheckedSilent(rbPrintPages, pages);
  cbPrintFolder->setEnabled(!pages);
  if (pages) SetCheckedSilent(cbPrintFolder, false);
  EnableControls({txtPrintPageFrom, txtPrintPageTo}, pages);
}

// Stores the click and then refreshes all the boxes, because one option can affect other controls:
// a click on cbDuplex also enables or disables cbDuplexHorizontal, and one on cbCollate swaps the
// pictures.
void TSPrintPropertiesFrame::OptionCheckBoxClick(QCheckBox* ACheckBox) {
  if (!FPrintPrefs) return;
  const auto option = static_cast<TSPrintPrefsOption>(ACheckBox->property("tag").toInt());
  FPrintPrefs->Options.Set(option, ACheckBox->isChecked());
  UpdateOptions();
}

// Serves both radio buttons. They exclude each other within their group, so reading rbPrintAll is
// enough: when it is not checked, the page interval is the choice.
void TSPrintPropertiesFrame::rbPrintAllClick() {
  if (!FPrintPrefs) return;
  FPrintPrefs->Options.Set(TSPrintPrefsOption::ppoPrintPages, !rbPrintAll->isChecked());
  UpdatePrintInterval();
}

void TSPrintPropertiesFrame::cmbPrinterNameChange() {
  // Choosing the same printer again must stop here, as going on would replace the user's settings
  // with the driver's defaults.
  if (!FPrintPrefs || cmbPrinterName->currentText() == FPrintPrefs->GetPrinterName()) return;
  BeginWait();
  // The name goes into the prefs before they are linked to the device, and the controls are read
  // back only after that, since UpdatePrinter() shows what the device holds.
  FPrintPrefs->SetPrinterName(cmbPrinterName->currentText());
  // The new driver's defaults replace bin, quality, collation, colour, duplex and copies.
  GlobalPrinterDevice().LinkPrintPrefs(FPrintPrefs, true);
  UpdatePrinter();
  // UpdatePrinter() does not touch the number of copies, which the link may have replaced, so it
  // is reloaded here.
  txtCopies->InitValue(FPrintPrefs->GetCopies());
  EndWait();
}

void TSPrintPropertiesFrame::cmbBinChange() {
  // Stores the value the driver's list gave for the bin, not the row in the combo.
  if (FPrintPrefs) FPrintPrefs->SetBin(qint32(ChosenPrintItemValue(cmbBin)));
}

void TSPrintPropertiesFrame::cmbPrintQualityChange() {
  if (FPrintPrefs) FPrintPrefs->SetPrintQuality(qint32(ChosenPrintItemValue(cmbPrintQuality)));
}
