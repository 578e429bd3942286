// The password of a protected package asked by the program's password dialog: typed by
// the user until the package's check accepts it, or cancelled.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/smalldialogs.h"
#include "query/packagefixture.h"
#include "query/queryfile.h"
#include "shellfixture.h"

namespace {

using namespace ulmaro::test;

// Drives the password dialog from a script while a package loads, then compares the window titles
// and messages that were recorded. A test calls Type before LoadFromFile, because the script has
// to be in place when the load brings up the dialog. The script adds one title per dialog to
// Titles, and refusals are read back through DialogTexts.
class FilePassword : public testing::Test {
 protected:
  void SetUp() override {
    Form = std::make_unique<TfrmTestPellam>(&Log);
    ASSERT_TRUE(Form->Init());
    Path = Dir.filePath("protetto.spkg");
    ASSERT_TRUE(PackageImage(true, QStringLiteral("Segreto-1"))->SaveToFile(Path, true));
  }
  // The script captures this fixture, so it must not outlive it.
  void TearDown() override { SetSmallDialogScript(nullptr); }
  // The user types each entry and presses Ok; with no entry left, Annulla.
  void Type(QStringList AEntries) {
    // The entries are captured by value because the script runs after Type has returned.
    SetSmallDialogScript([this, AEntries](TfrmDialogForm& AForm) mutable {
      auto& form = dynamic_cast<TfrmFilePassword&>(AForm);
      Titles << form.windowTitle();
      for (const QString& entry : AEntries) {
        form.txtPassword->clear();
        QTest::keyClicks(form.txtPassword, entry);
        QTest::keyClick(form.txtPassword, Qt::Key_Return);
        // A refused entry leaves the result at mrNone and the loop goes on; any other result ends
        // the script before Annulla is clicked.
        if (form.result() != TSModalResult::mrNone) return;
      }
      QTest::mouseClick(form.pbCancel, Qt::LeftButton);
    });
  }
  QStringList DialogTexts() {
    // Deferred messages must be delivered before the texts are read; clearing afterwards makes
    // each call return only new ones.
    DrainDeferredMessages();
    const QStringList texts = Ui.DialogTexts();
    Ui.Dialogs.clear();
    return texts;
  }

  TSScriptedMessageUI Ui;
  QStringList Log;
  QTemporaryDir Dir;
  QString Path;
  QStringList Titles;
  std::unique_ptr<TfrmTestPellam> Form;
};

TEST_F(FilePassword, AWrongEntryIsRefusedUntilTheRightOneOpensThePackage) {
  // The first entry differs in case, the second by a trailing blank: two refusals, then the match.
  Type({QStringLiteral("segreto-1"), QStringLiteral("Segreto-1 "), QStringLiteral("Segreto-1")});
  TSPackageFile package;
  ASSERT_TRUE(package.LoadFromFile(Path));
  EXPECT_EQ(Titles, QStringList({"Inserire password"}));  // one dialog, kept open
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9021), GetEventMessage(9021)}));
  EXPECT_EQ(package.PackageDatamartCode(), u"DM");
}

TEST_F(FilePassword, CancellingTheDialogLeavesThePackageClosedWithoutAnotherMessage) {
  Type({QStringLiteral("sbagliata")});
  TSPackageFile package;
  EXPECT_FALSE(package.LoadFromFile(Path));
  EXPECT_EQ(DialogTexts(), QStringList({GetEventMessage(9021)}));
  // An unprotected package asks nothing.
  Titles.clear();
  const QString open = Dir.filePath("aperto.spkg");
  ASSERT_TRUE(PackageImage(false, {})->SaveToFile(open, true));
  TSPackageFile plain;
  EXPECT_TRUE(plain.LoadFromFile(open));
  // The script is still installed, so a dialog would have left its title here.
  EXPECT_TRUE(Titles.isEmpty());
}

}  // namespace
