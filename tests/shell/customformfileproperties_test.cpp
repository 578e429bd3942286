// The document properties dialog over a note document whose rights each test sets: what
// the user may change, the report kind list, what OK stores and what Cancel restores.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <functional>

#include "notedocument.h"
#include "shell/customformfileproperties.h"
#include "shell/permissionsframe.h"

using namespace ulmaro::test;

namespace {

using enum TSPermission;

// Stands in for a document whose user's standing is two plain fields. Both start false, so a test
// that sets neither opens the dialog with just what `Permissions` grants.
class TSRightsNoteFile : public TSNoteFile {
 public:
  bool Administrator = false;
  bool Creator = false;
  bool IsAdministrator() const override { return Administrator; }
  bool IsCreator() const override { return Creator; }
  // Offers each kind but `rkChart`, so any other kind absent from the dialog's list was ruled out
  // by the data warehouse's side.
  bool HasReportKind(TSReportKind AKind) const override { return AKind != TSReportKind::rkChart; }
};

// Puts a script where the user would act: the modal loop runs it once and ends at once, so `Open`
// goes through its steps without waiting for input.
class TfrmScriptedFileProperties : public TfrmCustomFormFileProperties {
 public:
  std::function<void(TfrmScriptedFileProperties&)> Script;

 protected:
  int RunModalLoop() override {
    if (Script) Script(*this);
    // Read after the script, so the button it clicked decides what `Open` returns.
    return result();
  }
};

class FileProperties : public testing::Test {
 protected:
  TSRightsNoteFile File;
  // Each call builds a new form over the same `File`. What one dialog stored, or the test changed
  // in between, is what the next one shows; the form is gone once this returns.
  int RunDialog(std::function<void(TfrmScriptedFileProperties&)> AScript) {
    TfrmScriptedFileProperties form;
    form.Script = std::move(AScript);
    return form.Open(File);
  }
};

TEST_F(FileProperties, AReaderWhoMayNotSaveChangesNothingButOkIsIgnored) {
  File.CustomFormFilePrefs->Permissions = {peLoad, pePrint};
  const int result = RunDialog([](TfrmScriptedFileProperties& AForm) {
    // The element type is spelled out because radio buttons and check boxes have different pointer
    // types, from which a bare braced list could not deduce one.
    for (QWidget* control : std::initializer_list<QWidget*>{AForm.rbDesign, AForm.rbView, AForm.rbPrint,
                                                            AForm.cbForceDatamartInput,
                                                            AForm.cbForceDatawarehouseInput})
      EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
    for (QCheckBox* box : AForm.framePermissions->findChildren<QCheckBox*>()) EXPECT_FALSE(box->isEnabled());
    // `click()` does nothing on a disabled button, so OK has to stay enabled even for this reader.
    AForm.pbOk->click();
  });
  EXPECT_EQ(result, TSModalResult::mrIgnore);
}

TEST_F(FileProperties, PrintModeOpensTheReportKindsBothSidesOffer) {
  // Being the creator is enough to edit here; `Administrator` stays false.
  File.Creator = true;
  const int result = RunDialog([](TfrmScriptedFileProperties& AForm) {
    EXPECT_FALSE(AForm.cmbReportKind->isEnabled());
    // The chart report is the data warehouse's but not this document's; the list report
    // is the document's but not the data warehouse's.
    ASSERT_EQ(AForm.cmbReportKind->count(), 1);
    EXPECT_EQ(AForm.cmbReportKind->itemText(0), QStringLiteral("Report"));
    AForm.rbPrint->click();
    EXPECT_TRUE(AForm.cmbReportKind->isEnabled());
    EXPECT_TRUE(AForm.lblReportKind->isEnabled());
    // Leaving print mode and coming back checks that the list follows the mode both ways. The
    // second return also leaves print as the mode that OK stores.
    AForm.rbView->click();
    EXPECT_FALSE(AForm.cmbReportKind->isEnabled());
    AForm.rbPrint->click();
    AForm.cbForceDatamartInput->click();
    AForm.framePermissions->cbLoad->click();
    AForm.pbOk->click();
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  const TSCustomFormFilePrefs& prefs = *File.CustomFormFilePrefs;
  EXPECT_EQ(prefs.OpenMode, TSOpenMode::omPrint);
  EXPECT_EQ(prefs.OpenModeReportKind, TSReportKind::rkResponseSheet);
  // Compares the whole set, so the data warehouse option, never clicked, must be absent too.
  EXPECT_EQ(prefs.Options, TSCustomFormFilePrefsOptions{TSCustomFormFilePrefsOption::cffpoForceDatamartInput});
  // The other permissions were locked by the load box, not lost.
  EXPECT_EQ(prefs.Permissions, AllPermissions() - TSPermissions{peLoad});
}

TEST_F(FileProperties, CancelRestoresThePreferences) {
  File.Administrator = true;
  RunDialog([](TfrmScriptedFileProperties& AForm) {
    AForm.rbView->click();
    AForm.framePermissions->cbExport->click();
    AForm.pbCancel->click();
  });
  // A new `File` starts in design mode with all permissions, and the test sets neither, so both
  // clicks must have left no trace.
  EXPECT_EQ(File.CustomFormFilePrefs->OpenMode, TSOpenMode::omDesign);
  EXPECT_EQ(File.CustomFormFilePrefs->Permissions, AllPermissions());
}

// One `File` passes through four dialogs and gains data between them. The order matters: the first
// needs it without path, date or user.
TEST_F(FileProperties, InformationOfANeverSavedAndOfAStampedDocument) {
  File.ProductRelease = 0;  // a file written before releases were stamped
  RunDialog([](TfrmScriptedFileProperties& AForm) {
    EXPECT_TRUE(AForm.lblFilePath->text().isEmpty());
    EXPECT_TRUE(AForm.lblCreationDateTime->text().isEmpty());
    EXPECT_TRUE(AForm.lblCreationUser->text().isEmpty());
    EXPECT_TRUE(AForm.lblExecutionDateTime->text().isEmpty());
    // A zero release is put into words, while a missing path, date or user leaves its label empty.
    EXPECT_EQ(AForm.lblProductRelease->text(), QStringLiteral("Non disponibile"));
  });
  File.CreationDateTime = 40909.5;  // 1 January 2012, noon
  File.SetStoredCreationUser(QStringLiteral("x"), QStringLiteral("Admin"), QStringLiteral("<b>x</b>"));
  RunDialog([](TfrmScriptedFileProperties& AForm) {
    EXPECT_FALSE(AForm.lblCreationDateTime->text().isEmpty());
    // Comparing the text with its own lower-case form avoids spelling out a date format here.
    EXPECT_EQ(AForm.lblCreationDateTime->text(), AForm.lblCreationDateTime->text().toLower());
    EXPECT_EQ(AForm.lblCreationUser->text(), QStringLiteral("Admin (<b>x</b>)"));
    // `text()` returns the tags in either format. Under the default automatic format the label
    // would take them for markup and show a bold x.
    EXPECT_EQ(AForm.lblCreationUser->textFormat(), Qt::PlainText);
  });
  File.SetFilePath(QStringLiteral("/tmp/a.qry"));
  RunDialog([](TfrmScriptedFileProperties& AForm) {
    EXPECT_EQ(AForm.lblFilePath->text(), QStringLiteral("/tmp/a.qry"));
    EXPECT_TRUE(AForm.lblFilePath->toolTip().isEmpty());
  });
  // 5 + 400 + 4 = 409 characters, too long for the label: the text is shortened and the hint
  // carries the whole path.
  const QString longPath = QStringLiteral("/tmp/") + QString(400, QLatin1Char('c')) + QStringLiteral(".qry");
  File.SetFilePath(longPath);
  RunDialog([&](TfrmScriptedFileProperties& AForm) {
    EXPECT_NE(AForm.lblFilePath->text(), longPath);
    EXPECT_EQ(AForm.lblFilePath->toolTip(), longPath);
  });
}

// "Informazioni" at the dialog's own size: a short path whole, without a hint, and every date
// and user whole in its label.
TEST_F(FileProperties, EveryInformationShowsWholeAtTheDialogsSize) {
  // Paths of 20 and 40 characters, as the File menu's documents have: each shows whole.
  for (const QString& path : {QStringLiteral("/tmp/ulmaro/a-b.sqry"), QStringLiteral("/home/rossi/Documents/Tolvar/q2mwim.sqry")}) {
  SCOPED_TRACE(path.toStdString());
  File.SetFilePath(path);
  File.CreationDateTime = 40894.5;  // 17 December 2011, noon
  // Day 40895 is 18 December 2011 and .75 of a day is 18:00.
  File.LastEditDateTime = 40895.75;
  File.SetStoredCreationUser(QStringLiteral("Admin"), QStringLiteral("Admin"), QStringLiteral("Amministratore"));
  File.SetStoredLastEditUser(QStringLiteral("Rossi"), QStringLiteral("Rossi"), QStringLiteral("Responsabile vendite"));
  RunDialog([&](TfrmScriptedFileProperties& AForm) {
    AForm.show();
    // Pages count from 0. Labels on a page that is not current are hidden, and `isVisible()` would
    // fail for them.
    AForm.pcCustomFormFileProperties->setCurrentIndex(1);
    // Lets pending layout events run, so the widths measured below are the final ones.
    QApplication::processEvents();
    EXPECT_EQ(AForm.lblFilePath->text(), path);
    EXPECT_TRUE(AForm.lblFilePath->toolTip().isEmpty());
    EXPECT_EQ(AForm.lblCreationUser->text(), QStringLiteral("Admin (Amministratore)"));
    const QLabel* const labels[] = {AForm.lblFilePath,         AForm.lblCreationDateTime, AForm.lblCreationUser,
                                    AForm.lblLastEditDateTime, AForm.lblLastEditUser,     AForm.lblProductRelease};
    for (const QLabel* label : labels) {
      SCOPED_TRACE(label->objectName().toStdString());
      // An empty text has zero width and would pass the width check unnoticed.
      EXPECT_FALSE(label->text().isEmpty());
      EXPECT_TRUE(label->isVisible());
      // A label cuts off what does not fit without changing `text()`, so only measuring in its own
      // font shows whether the end is lost. An exact fit passes.
      EXPECT_GE(label->contentsRect().width(), label->fontMetrics().horizontalAdvance(label->text()))
          << label->text().toStdString();
    }
    AForm.pbCancel->click();
  });
  }
}

}  // namespace
