// The print dialog and its frame over two scripted printers: what the frame shows of each
// driver, the option and interval boxes, printer changes, and the dialog's results.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include <functional>

#include "formats/printerdevice.h"
#include "gui/spinedit.h"
#include "notedocument.h"
#include "platform/printers.h"
#include "shell/printpropertiesform.h"
#include "shell/printpropertiesframe.h"

using namespace ulmaro::test;

namespace {

// An office printer with duplex, colour, bins and resolutions, and a label printer with
// none of them.
class TSDialogPrinters : public TSPrinterQuery {
 public:
  // Tests read these descriptions back as expected values, for example Office's default resolution
  // in the Cancel test, so a changed value here carries over to them.
  TSPrinterDescription Office, Labels;
  // Mutable because Describe is const. It counts each call, also for a name no printer has, so a
  // test can tell whether the driver was read again.
  mutable int DescribeCount = 0;

  TSDialogPrinters() {
    Office.Name = QStringLiteral("Ufficio");
    Office.CanPrint = Office.Collation = Office.Color = Office.Copies = Office.Duplex = Office.Orientation = true;
    Office.Papers = {{9, QStringLiteral("A4"), 210, 297, {}}};
    Office.DefaultPaperId = 9;
    // The order matters: the frame test expects the first bin to be shown at the start, then picks
    // index 1 and expects the bin's id, 4, in the prefs.
    Office.Bins = {{7, QStringLiteral("Automatico"), QStringLiteral("auto")},
                   {4, QStringLiteral("Manuale"), QStringLiteral("manual")}};
    Office.Resolutions = {{300, 300}, {600, 600}};
    // The default is the second resolution in the list, so a quality box that merely took its
    // first entry would show 300 x 300 dpi and fail.
    Office.DefaultPrintQuality = Office.DefaultYResolution = 600;
    Office.DriverName = QStringLiteral("Laser Colore");
    Office.PortName = QStringLiteral("socket://ufficio");
    Office.Comment = QStringLiteral("Secondo piano");
    Labels.Name = QStringLiteral("Etichette");
    // Driver name, port, comment, bins and resolutions are left unset, which is why the frame must
    // end with an empty driver label and no bins after a change to this printer.
    Labels.CanPrint = Labels.Copies = true;
    Labels.Papers = {{1, QStringLiteral("Letter"), 215.9, 279.4, {}}};
    Labels.DefaultPaperId = 1;
    // With this value and no resolutions listed, the quality box is expected to read "Bozza".
    Labels.DefaultPrintQuality = -1;
  }
  // Office comes first on purpose: the frame shows "Etichette" at index 0 only if it sorts the
  // names itself.
  QStringList PrinterNames() const override { return {Office.Name, Labels.Name}; }
  QString DefaultPrinterName() const override { return Office.Name; }
  std::optional<TSPrinterDescription> Describe(const QString& AName) const override {
    ++DescribeCount;
    if (AName == Office.Name) return Office;
    if (AName == Labels.Name) return Labels;
    return std::nullopt;
  }
  QMarginsF MinimumMargins(const QString&, int, bool) const override { return {}; }
};

// Replaces the modal loop with a script, so a test can click the dialog's buttons in plain
// sequence without blocking.
class TfrmScriptedPrintProperties : public TfrmPrintProperties {
 public:
  std::function<void(TfrmScriptedPrintProperties&)> Script;

 protected:
  // The script runs to its end before the result is read, so the value returned is the one left by
  // the buttons it clicked.
  int RunModalLoop() override {
    if (Script) Script(*this);
    return result();
  }
};

class PrintProperties : public testing::Test {
 protected:
  TSDialogPrinters Printers;
  TSNoteFile File;
  // The scripted printers go in before the reset, so that whatever the devices read afterwards
  // comes from them and not from the machine's own printers.
  void SetUp() override {
    SetPrinterQuery(&Printers);
    ResetGlobalPrintoutDevices();
  }
  // Printers is a member of the fixture and was handed over by pointer; it has to be withdrawn
  // here, before the fixture is destroyed.
  void TearDown() override {
    SetPrinterQuery(nullptr);
    ResetGlobalPrintoutDevices();
  }
  TSPrintPrefs& Prefs() { return File.GetPrintPrefs(TSReportKind::rkResponseSheet); }
  // Each run builds a new dialog over the same File, so the prefs one run leaves behind are the
  // starting point of the next.
  int RunDialog(const std::function<void(TfrmScriptedPrintProperties&)>& AScript) {
    TfrmScriptedPrintProperties dialog;
    dialog.Script = AScript;
    return dialog.Open(File, TSReportKind::rkResponseSheet);
  }
};

TEST_F(PrintProperties, FrameShowsThePrinterAndWhatItsDriverOffers) {
  TSPrintPropertiesFrame frame;
  TSPrintPrefs& prefs = Prefs();
  prefs.Options = {TSPrintPrefsOption::ppoColor, TSPrintPrefsOption::ppoDuplex, TSPrintPrefsOption::ppoCollate};
  // The device is linked before the frame, since the frame shows the device's printer as the
  // chosen one.
  GlobalPrinterDevice().LinkPrintPrefs(&prefs, false);
  frame.Link(&prefs);
  // Sorted names; the printer device's printer chosen.
  EXPECT_EQ(frame.cmbPrinterName->itemText(0), "Etichette");
  EXPECT_EQ(frame.cmbPrinterName->currentText(), "Ufficio");
  EXPECT_EQ(frame.lblDriver->text(), "Laser Colore");
  EXPECT_EQ(frame.lblPort->text(), "socket://ufficio");
  EXPECT_EQ(frame.lblComment->text(), "Secondo piano");
  EXPECT_EQ(frame.cmbBin->count(), 2);
  EXPECT_EQ(frame.cmbBin->currentText(), "Automatico");
  EXPECT_EQ(frame.cmbPrintQuality->currentText(), "600 x 600 dpi");
  EXPECT_TRUE(frame.cbColor->isChecked());
  EXPECT_TRUE(frame.cbDuplex->isChecked());
  EXPECT_TRUE(frame.cbDuplexHorizontal->isEnabled());
  EXPECT_TRUE(frame.cbCollate->isChecked());
  // The frame is never shown, so isVisible would be false for both images; isHidden tells which
  // one was hidden explicitly.
  EXPECT_FALSE(frame.imgCollateOn->isHidden());
  EXPECT_TRUE(frame.imgCollateOff->isHidden());

  // Each option box edits its own option.
  frame.cbCollate->click();
  EXPECT_FALSE(prefs.Options.Contains(TSPrintPrefsOption::ppoCollate));
  EXPECT_TRUE(frame.imgCollateOn->isHidden());
  frame.cbDuplexHorizontal->click();
  EXPECT_TRUE(prefs.Options.Contains(TSPrintPrefsOption::ppoDuplexHorizontal));
  // Unticking duplex must also clear the horizontal box, which was ticked just above, and not only
  // disable it.
  frame.cbDuplex->click();
  EXPECT_FALSE(frame.cbDuplexHorizontal->isEnabled());
  EXPECT_FALSE(frame.cbDuplexHorizontal->isChecked());
  frame.cmbBin->setCurrentIndex(1);
  // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test emits
  // it by hand.
  Q_EMIT frame.cmbBin->activated(1);
  EXPECT_EQ(prefs.CustomBin(), 4);
  frame.cmbPrintQuality->setCurrentIndex(0);
  Q_EMIT frame.cmbPrintQuality->activated(0);
  // Both resolutions are packed in one integer, one in the high 16 bits and one in the low: 300 *
  // 65536 + 300 = 19661100.
  EXPECT_EQ(prefs.CustomPrintQuality(), 300 * 65536 + 300);
  frame.txtCopies->setValue(4);
  EXPECT_EQ(prefs.GetCopies(), 4);
}

TEST_F(PrintProperties, PageIntervalBoxesFollowTheChoiceAndStayOrdered) {
  TSPrintPropertiesFrame frame;
  TSPrintPrefs& prefs = Prefs();
  prefs.Options = {TSPrintPrefsOption::ppoPersistent, TSPrintPrefsOption::ppoPrintFolder};
  prefs.SetPrintPageFrom(3);
  // The interval is set while all pages are chosen, to show that the boxes keep 3 and 9 even when
  // disabled.
  prefs.SetPrintPageTo(9);
  frame.Link(&prefs);
  EXPECT_TRUE(frame.rbPrintAll->isChecked());
  EXPECT_FALSE(frame.txtPrintPageFrom->isEnabled());
  EXPECT_TRUE(frame.cbPrintFolder->isChecked());
  EXPECT_EQ(frame.txtPrintPageFrom->AsInteger(), 3);
  EXPECT_EQ(frame.txtPrintPageTo->AsInteger(), 9);
  frame.rbPrintPages->click();
  EXPECT_TRUE(prefs.Options.Contains(TSPrintPrefsOption::ppoPrintPages));
  EXPECT_TRUE(frame.txtPrintPageFrom->isEnabled());
  EXPECT_TRUE(frame.txtPrintPageTo->isEnabled());
  EXPECT_FALSE(frame.cbPrintFolder->isEnabled());
  EXPECT_FALSE(frame.cbPrintFolder->isChecked());
  // The first page never passes the last, nor the last the first.
  frame.txtPrintPageFrom->setValue(20);
  // 20 is above the last page, 9, so it is cut to 9. The interval is now 9 to 9, and the 2 entered
  // next as last page is raised to 9 as well.
  EXPECT_EQ(prefs.GetPrintPageFrom(), 9);
  frame.txtPrintPageTo->setValue(2);
  EXPECT_EQ(prefs.GetPrintPageTo(), 9);
  frame.rbPrintAll->click();
  EXPECT_FALSE(prefs.Options.Contains(TSPrintPrefsOption::ppoPrintPages));
  EXPECT_FALSE(frame.txtPrintPageTo->isEnabled());
  EXPECT_TRUE(frame.cbPrintFolder->isEnabled());
}

TEST_F(PrintProperties, ChangingThePrinterTakesTheNewDriversDefaults) {
  TSPrintPropertiesFrame frame;
  TSPrintPrefs& prefs = Prefs();
  prefs.Options = {TSPrintPrefsOption::ppoPersistent, TSPrintPrefsOption::ppoDuplex, TSPrintPrefsOption::ppoColor};
  // A count other than 1, so that the return to 1 after the printer change can be seen.
  prefs.SetCopies(3);
  GlobalPrinterDevice().LinkPrintPrefs(&prefs, false);
  frame.Link(&prefs);
  // The printer already chosen changes nothing.
  const int reads = Printers.DescribeCount;
  Q_EMIT frame.cmbPrinterName->activated(frame.cmbPrinterName->currentIndex());
  // An unchanged count proves that choosing the same printer again does not even read its driver.
  EXPECT_EQ(Printers.DescribeCount, reads);
  EXPECT_EQ(prefs.GetCopies(), 3);

  frame.cmbPrinterName->setCurrentIndex(frame.cmbPrinterName->findText("Etichette"));
  Q_EMIT frame.cmbPrinterName->activated(frame.cmbPrinterName->currentIndex());
  // The choice has to reach both the shared printer device and the prefs.
  EXPECT_EQ(GlobalPrinterDevice().Printer.PrinterName(), "Etichette");
  EXPECT_EQ(prefs.GetPrinterName(), "Etichette");
  EXPECT_EQ(prefs.GetCopies(), 1);
  EXPECT_EQ(frame.txtCopies->AsInteger(), 1);
  EXPECT_TRUE(frame.lblDriver->text().isEmpty());
  EXPECT_EQ(frame.cmbBin->count(), 0);
  EXPECT_EQ(frame.cmbPrintQuality->currentText(), "Bozza");
  // No duplex and no colour: the boxes are off and cannot be set.
  for (QCheckBox* box : {frame.cbDuplex, frame.cbDuplexHorizontal, frame.cbColor, frame.cbCollate}) {
    EXPECT_FALSE(box->isEnabled()) << box->objectName().toStdString();
    EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
  }
}

// Prefs nobody set show the driver's values while the dialog is open; Cancel gives them
// back as they were, without the driver's values.
TEST_F(PrintProperties, CancelGivesBackThePrefsWithoutTheDriversValues) {
  // The test means something only if the prefs start out unset; otherwise the driver's values
  // would not be the ones shown.
  ASSERT_FALSE(Prefs().IsCustom());
  const auto before = Prefs().CopyToClipboardFile();
  int shownQuality = 0;
  EXPECT_EQ(RunDialog([&](auto& AForm) {
              // Read inside the script, because Cancel takes the driver's values away again.
              // Office's 600 x 600 gives 600 * 65536 + 600 = 39322200.
              shownQuality = Prefs().GetPrintQuality();
              AForm.pbCancel->click();
            }),
            TSModalResult::mrCancel);
  // The driver's default resolution was shown.
  EXPECT_EQ(shownQuality, (Printers.Office.DefaultYResolution << 16) | Printers.Office.DefaultPrintQuality);
  EXPECT_TRUE(Prefs().CopyToClipboardFile()->IsEqual(*before));
}

// The runs build on each other: the second sets 2 copies, the third must return to that 2 and not
// to the driver's value, and the last makes the prefs persistent.
TEST_F(PrintProperties, DialogResultsTellTheCallerWhetherToPrint) {
  // Ok without a change still prints.
  EXPECT_EQ(RunDialog([](auto& AForm) { AForm.pbOk->click(); }), TSModalResult::mrIgnore);
  EXPECT_FALSE(File.Modified());
  // A change prints and counts as set, but leaves a document whose prefs are not kept
  // unmodified.
  EXPECT_EQ(RunDialog([](auto& AForm) {
              AForm.framePrintProperties->txtCopies->setValue(2);
              AForm.pbOk->click();
            }),
            TSModalResult::mrOk);
  EXPECT_EQ(Prefs().GetCopies(), 2);
  EXPECT_TRUE(Prefs().IsCustom());
  EXPECT_FALSE(File.Modified());
  // Cancel gives the prefs back as they were.
  const auto custom = Prefs().CopyToClipboardFile();
  EXPECT_EQ(RunDialog([](auto& AForm) {
              AForm.framePrintProperties->txtCopies->setValue(7);
              AForm.pbCancel->click();
            }),
            TSModalResult::mrCancel);
  EXPECT_EQ(Prefs().GetCopies(), 2);
  EXPECT_TRUE(Prefs().CopyToClipboardFile()->IsEqual(*custom));
  // Keeping the settings with the document marks it modified; Applica keeps the change
  // and never prints.
  EXPECT_EQ(RunDialog([](auto& AForm) {
              AForm.framePrintProperties->cbPersistent->click();
              AForm.pbApply->click();
            }),
            TSModalResult::mrClose);
  EXPECT_TRUE(Prefs().IsPersistent());
  EXPECT_TRUE(File.Modified());
}

}  // namespace
