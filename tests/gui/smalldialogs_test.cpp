// The package password, object reference and favourite dialogs, driven while "open".
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/hourglass.h"
#include "gui/buttonedit.h"
#include "gui/smalldialogs.h"
#include "repository/datamart.h"
#include "repository/repositorylist.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

// Runs small modal dialogs without a user: a script set beforehand is called while the dialog is
// open, fills in its fields and clicks its buttons, and Open then returns the result to check.
// Message boxes are collected in UI.Dialogs instead of waiting for an answer. The script and the
// "save alias" choice are shared by all dialogs and outlive a test, so TearDown resets both;
// scripts also capture locals by reference and must not stay set once a test ends.
class SmallDialogsTest : public testing::Test {
 protected:
  void TearDown() override {
    SetSmallDialogScript({});
    TfrmObjectRefInput::SaveAliasCode() = false;
  }
  TSScriptedMessageUI UI;
};

// Case counts, and a text that is only the beginning of the other is refused whichever side it is
// on. Two empty texts are equal, so a caller that needs a password must rule out the empty one
// itself.
TEST(SecretsEqualTest, ComparesWholeTexts) {
  EXPECT_TRUE(SecretsEqual(QStringLiteral("Pàssword"), QStringLiteral("Pàssword")));
  EXPECT_TRUE(SecretsEqual(QString(), QString()));
  EXPECT_FALSE(SecretsEqual(QStringLiteral("password"), QStringLiteral("Password")));
  EXPECT_FALSE(SecretsEqual(QStringLiteral("pass"), QStringLiteral("password")));
  EXPECT_FALSE(SecretsEqual(QStringLiteral("password"), QStringLiteral("pass")));
  EXPECT_FALSE(SecretsEqual(QStringLiteral("a"), QString()));
}

TEST_F(SmallDialogsTest, PasswordDialogAsksUntilTheCheckAccepts) {
  TfrmFilePassword form;
  QStringList tried;
  // The script looks at the dialog after a refused entry and again enters one, all within a single
  // Open. A failed ASSERT in here leaves only the lambda, not the test.
  SetSmallDialogScript([&](TfrmDialogForm&) {
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Inserire password"));
    EXPECT_EQ(form.txtPassword->echoMode(), QLineEdit::Password);
    QTest::keyClicks(form.txtPassword, QStringLiteral("segreto"));
    form.pbOk->click();
    EXPECT_EQ(form.result(), TSModalResult::mrNone);  // still open
    ASSERT_EQ(UI.Dialogs.size(), 1);
    EXPECT_EQ(UI.Dialogs[0].Text, QStringLiteral("Password non valida."));
    // Replaces the whole refused entry; typing again could add to what the field still holds.
    form.txtPassword->setText(QStringLiteral("Segreto"));
    form.pbOk->click();
  });
  const int result = form.Open([&](const QString& AEntry) {
    tried << AEntry;
    return SecretsEqual(AEntry, QStringLiteral("Segreto"));
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  // Both entries reach the check, in order: OK asks it anew on each press and closes only when it
  // returns true.
  EXPECT_EQ(tried, QStringList({QStringLiteral("segreto"), QStringLiteral("Segreto")}));

  TfrmFilePassword cancelled;
  SetSmallDialogScript([&](TfrmDialogForm&) { cancelled.pbCancel->click(); });
  // The check would accept anything, so mrCancel shows that cancelling does not depend on it.
  EXPECT_EQ(cancelled.Open([](const QString&) { return true; }), TSModalResult::mrCancel);
}

class ObjectRefTest : public SmallDialogsTest {
 protected:
  // The list owns the object and the returned pointer is only borrowed, valid as long as the list
  // keeps it. The objects are datamarts whatever kind the list is declared with.
  TSDatamart* Add(TSRepositoryList& AList, const QString& ACode, const QString& ADescription) {
    auto* object = AList.AddOwned(std::make_unique<TSDatamart>());
    object->SetCode(ACode);
    object->SetDescription(ADescription);
    return object;
  }
  QStringList Entries(const TfrmObjectRefInput& AForm) {
    QStringList result;
    for (int i = 0; i < AForm.cmbRepositoryObject->count(); ++i) result << AForm.cmbRepositoryObject->itemText(i);
    return result;
  }
};

// Passing true as the last argument leaves out the "<nessun oggetto>" entry. The legacy object is
// left out as well, and "Acquisti" comes before "Vendite" although it was added later.
TEST_F(ObjectRefTest, DatamartsWithoutNoneEntryAndTheCurrentOneChosen) {
  TSRepositoryList list(false, TSRepositoryObjectKind::rokDatamart);
  TSRepositoryList owner(true, TSRepositoryObjectKind::rokDatamart);
  Add(owner, QStringLiteral("V"), QStringLiteral("Vendite"));
  TSDatamart* current = Add(owner, QStringLiteral("A"), QStringLiteral("Acquisti"));
  Add(owner, QStringLiteral("O"), QStringLiteral("Vecchio"))->States.Include(TSObjectState::osLegacy);
  // The same objects are put into a second list that does not own them; the dialog is opened on
  // that one.
  for (int i = 0; i < owner.Count(); ++i) list.Add(owner.Item(i));
  TfrmObjectRefInput form;
  SetSmallDialogScript([&](TfrmDialogForm&) {
    EXPECT_EQ(Entries(form), QStringList({QStringLiteral("Acquisti"), QStringLiteral("Vendite")}));
    EXPECT_EQ(form.cmbRepositoryObject->currentText(), QStringLiteral("Acquisti"));
    EXPECT_EQ(form.property("helpContext").toInt(), 216000);
    EXPECT_TRUE(form.lblMessage->text().endsWith(QStringLiteral(" da utilizzare:")));
    form.pbOk->click();
  });
  EXPECT_EQ(form.Open(QStringLiteral("X"), &list, current, true), TSModalResult::mrOk);
  EXPECT_EQ(form.RepositoryObject, current);
  // The box was not ticked, so no alias for "X" may be stored; the alias list may not exist at
  // all, hence the test for null first.
  EXPECT_FALSE(list.Aliases && list.Aliases->Count() > 0);
}

TEST_F(ObjectRefTest, OtherKindsMustBeChosenAndCanBeRemembered) {
  TSRepositoryList list(true, TSRepositoryObjectKind::rokTemplate);
  TSDatamart* chosen = Add(list, QStringLiteral("B"), QStringLiteral("Budget"));
  Add(list, QStringLiteral("R"), QStringLiteral("Rendiconto"));
  TfrmObjectRefInput form;
  SetSmallDialogScript([&](TfrmDialogForm&) {
    EXPECT_EQ(Entries(form), QStringList({QStringLiteral("<nessun oggetto>"), QStringLiteral("Budget"),
                                          QStringLiteral("Rendiconto")}));
    // No object was passed as current, so nothing is preselected and OK has to be refused until
    // the user picks an entry.
    EXPECT_EQ(form.cmbRepositoryObject->currentIndex(), -1);
    EXPECT_EQ(form.property("helpContext").toInt(), 216010);
    EXPECT_TRUE(form.lblMessage->text().endsWith(QStringLiteral(" disponibili:")));
    EXPECT_FALSE(form.cbSaveAliasCode->isChecked());
    form.pbOk->click();
    ASSERT_EQ(UI.Dialogs.size(), 1);
    EXPECT_EQ(UI.Dialogs[0].Text, QStringLiteral("Selezionare l'oggetto dalla lista o premere Annulla."));
    EXPECT_EQ(form.result(), TSModalResult::mrNone);
    // Index 0 is "<nessun oggetto>", so 1 is "Budget", the first real object.
    form.cmbRepositoryObject->setCurrentIndex(1);
    form.cbSaveAliasCode->setChecked(true);
    form.pbOk->click();
  });
  ASSERT_EQ(form.Open(QStringLiteral("OLD"), &list, nullptr, false), TSModalResult::mrOk);
  EXPECT_EQ(form.RepositoryObject, chosen);
  ASSERT_TRUE(list.Aliases);
  // The code asked for becomes the alias name and the chosen object is stored beside it at the
  // same index.
  ASSERT_EQ(list.Aliases->IndexOf(QStringLiteral("OLD")), 0);
  EXPECT_EQ(list.Aliases->Objects(0), chosen);

  // The box starts ticked from now on; "<nessun oggetto>" answers no object.
  TfrmObjectRefInput again;
  SetSmallDialogScript([&](TfrmDialogForm&) {
    EXPECT_TRUE(again.cbSaveAliasCode->isChecked());
    again.cmbRepositoryObject->setCurrentIndex(0);
    again.pbOk->click();
  });
  ASSERT_EQ(again.Open(QStringLiteral("OLD"), &list, nullptr, false), TSModalResult::mrOk);
  EXPECT_EQ(again.RepositoryObject, nullptr);
  // Answering again for "OLD" overwrites its alias instead of adding a second one; the entry
  // remains, now with a null object, so a found alias does not guarantee an object.
  EXPECT_EQ(list.Aliases->Count(), 1);
  EXPECT_EQ(list.Aliases->Objects(0), nullptr);
}

TEST_F(SmallDialogsTest, FavouriteNeedsAChoice) {
  int hourglassWhileOpen = -1;
  SetSmallDialogScript([&](TfrmDialogForm& AForm) {
    // OpenAsFavoriteForm creates the form itself, so the script can reach it only through its
    // argument. The cast is unchecked and holds because this is the dialog opened while the script
    // is set.
    auto& form = static_cast<TfrmAsFavorite&>(AForm);
    hourglassWhileOpen = HourGlassCount();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Preferenze"));
    EXPECT_FALSE(form.pbOk->isEnabled());
    EXPECT_FALSE(form.rbSaveToPrefs->isChecked() || form.rbRestoreFromPrefs->isChecked());
    form.rbRestoreFromPrefs->click();
    EXPECT_TRUE(form.pbOk->isEnabled());
    form.pbOk->click();
  });
  // The two choices are told apart by the result alone: restoring answers mrRetry and saving
  // answers mrOk, so a caller must not take mrRetry for a failure.
  EXPECT_EQ(OpenAsFavoriteForm(), TSModalResult::mrRetry);
  SetSmallDialogScript([](TfrmDialogForm& AForm) {
    auto& form = static_cast<TfrmAsFavorite&>(AForm);
    form.rbSaveToPrefs->click();
    form.pbOk->click();
  });
  EXPECT_EQ(OpenAsFavoriteForm(), TSModalResult::mrOk);
  SetSmallDialogScript([](TfrmDialogForm& AForm) { static_cast<TfrmAsFavorite&>(AForm).pbCancel->click(); });
  EXPECT_EQ(OpenAsFavoriteForm(), TSModalResult::mrCancel);
  // After three runs, one of them cancelled, the hourglass count must be level again.
  EXPECT_EQ(HourGlassCount(), 0);
}

}  // namespace
}  // namespace ulmaro::test
