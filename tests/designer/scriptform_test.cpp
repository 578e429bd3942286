// The text-setting dialog: automatic or custom text, the check of a custom text, the check
// boxes it offers and what they write into the user's preferences, and the sheet frames'
// header editor it installs.
#include <QCheckBox>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "designer/scriptform.h"
#include "designer/sheetframeseams.h"
#include "formats/userprefs.h"
#include "gui/buttonedit.h"
#include "repository/script.h"
#include "support/scriptedui.h"

using namespace ulmaro::test;

namespace {

// A dialog whose modal loop runs the test's steps, then presses Ok or Cancel.
class TfrmScriptedScript : public TfrmScript {
 public:
  std::function<void(TfrmScriptedScript&)> Steps;
  bool PressOk = true;
  bool VisibleSame = false, VisibleAll = false;
  int HeightAtOpen = 0;

 protected:
  int RunModalLoop() override {
    VisibleSame = cbUpdateSameScripts->isVisibleTo(this);
    VisibleAll = cbUpdateAllSheets->isVisibleTo(this);
    HeightAtOpen = height();
    if (Steps) Steps(*this);
    if (!PressOk) {
      SetModalResult(TSModalResult::mrCancel);
      return TSModalResult::mrCancel;
    }
    pbOkClick();
    // A check that failed keeps the dialog open; the test's loop then gives up.
    return result() == 0 ? TSModalResult::mrCancel : result();
  }
};

class ScriptFormTest : public ::testing::Test {
 protected:
  ScriptFormTest() { InstallUserPrefs(&Prefs); }
  ~ScriptFormTest() override { InstallUserPrefs(nullptr); }
  TSUserPrefs Prefs;
  TSScriptedMessageUI Ui;
  TSScriptStack Stack;
};

TEST_F(ScriptFormTest, TheFrameShowsAScriptAsCustomTextAndNoScriptAsTheAutomaticOne) {
  TSScript script;
  TSScriptFrame frame;
  frame.Link(&script, &Stack, nullptr);
  EXPECT_TRUE(frame.rbAutomatic->isChecked());
  EXPECT_FALSE(frame.txtCustom->isEnabled());
  EXPECT_EQ(frame.GetSourceCode(), QString());
  script.SetSourceCode(QStringLiteral("Vendite & resi"));
  frame.Link(&script, &Stack, nullptr);
  EXPECT_TRUE(frame.rbCustom->isChecked());
  EXPECT_FALSE(frame.rbAutomatic->isChecked());
  EXPECT_TRUE(frame.txtCustom->isEnabled());
  EXPECT_EQ(frame.GetSourceCode(), QStringLiteral("Vendite & resi"));
  // Back to the automatic text: whatever the edit holds is not the source.
  frame.rbAutomatic->click();
  EXPECT_FALSE(frame.txtCustom->isEnabled());
  EXPECT_EQ(frame.GetSourceCode(), QString());
  EXPECT_TRUE(frame.CheckData());
}

// Only the options the command offers get a check box; the rest of the dialog closes up.
TEST_F(ScriptFormTest, TheCheckBoxesFollowTheOptionsOffered) {
  struct Case {
    TSGUIPrefsOptions Offered;
    bool Same, All;
  };
  const Case cases[] = {
      {{}, false, false},
      {{TSGUIPrefsOption::gpoUpdateSameScripts}, true, false},
      {{TSGUIPrefsOption::gpoUpdateAllSheets}, false, true},
      {{TSGUIPrefsOption::gpoUpdateSameScripts, TSGUIPrefsOption::gpoUpdateAllSheets}, true, true},
  };
  int heightNone = 0, heightBoth = 0;
  for (const Case& c : cases) {
    TSScript script;
    TfrmScriptedScript form;
    form.PressOk = false;
    form.Open(&Stack, &script, nullptr, c.Offered);
    EXPECT_EQ(form.VisibleSame, c.Same);
    EXPECT_EQ(form.VisibleAll, c.All);
    if (!c.Same && !c.All) heightNone = form.HeightAtOpen;
    if (c.Same && c.All) heightBoth = form.HeightAtOpen;
  }
  EXPECT_LT(heightNone, heightBoth);
}

// The boxes start from the user's last choice only when the user keeps it.
TEST_F(ScriptFormTest, TheCheckBoxesStartFromThePreferencesOnlyWhenTheUserKeepsThem) {
  Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoUpdateAllSheets);
  const TSGUIPrefsOptions both{TSGUIPrefsOption::gpoUpdateSameScripts, TSGUIPrefsOption::gpoUpdateAllSheets};
  for (bool keep : {false, true}) {
    SetSheetPrefsOption(Prefs.SheetPrefs.Options, TSSheetPrefsOption::spoKeepMultipleUpdateOptions, keep ? 1 : 0);
    TSScript script;
    TfrmScriptedScript form;
    form.PressOk = false;
    bool all = false, same = true;
    form.Steps = [&](TfrmScriptedScript& AForm) {
      all = AForm.cbUpdateAllSheets->isChecked();
      same = AForm.cbUpdateSameScripts->isChecked();
    };
    form.Open(&Stack, &script, nullptr, both);
    EXPECT_EQ(all, keep);
    EXPECT_FALSE(same);
  }
}

TEST_F(ScriptFormTest, AnEmptyCustomTextKeepsTheDialogOpenWith9210) {
  TSScript script;
  TfrmScriptedScript form;
  form.Steps = [](TfrmScriptedScript& AForm) {
    AForm.frameScript->rbCustom->click();
    AForm.frameScript->txtCustom->clear();
  };
  EXPECT_NE(form.Open(&Stack, &script, nullptr, {}), TSModalResult::mrOk);
  ASSERT_EQ(Ui.Dialogs.size(), 1);
  EXPECT_EQ(Ui.Dialogs[0].Text, QStringLiteral("E' necessario inserire una stringa o uno script."));
  EXPECT_TRUE(form.SourceCode.isEmpty());
}

// Ok writes the text and the choices of the boxes shown; the options of hidden boxes stay
// as they were.
TEST_F(ScriptFormTest, OkGivesTheTextAndWritesTheShownOptions) {
  TSScript script;
  Prefs.GUIPrefs.Options.Include(TSGUIPrefsOption::gpoUpdateSameScripts);
  TfrmScriptedScript form;
  form.Steps = [](TfrmScriptedScript& AForm) {
    AForm.frameScript->rbCustom->click();
    AForm.frameScript->txtCustom->setText(QStringLiteral("Fatturato"));
    AForm.cbUpdateAllSheets->setChecked(true);
  };
  EXPECT_EQ(form.Open(&Stack, &script, nullptr, {TSGUIPrefsOption::gpoUpdateAllSheets}), TSModalResult::mrOk);
  EXPECT_EQ(form.SourceCode, QStringLiteral("Fatturato"));
  EXPECT_TRUE(Prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoUpdateAllSheets));
  EXPECT_TRUE(Prefs.GUIPrefs.Options.Contains(TSGUIPrefsOption::gpoUpdateSameScripts));
}

TEST_F(ScriptFormTest, OkWithNothingChangedIsNotAnEdit) {
  TSScript script;
  script.SetSourceCode(QStringLiteral("Fatturato"));
  TfrmScriptedScript form;
  EXPECT_NE(form.Open(&Stack, &script, nullptr, {TSGUIPrefsOption::gpoUpdateAllSheets}), TSModalResult::mrOk);
}

// The list sheets' header editor is the dialog without its check boxes.
TEST_F(ScriptFormTest, TheInstalledHeaderEditorOpensTheDialogWithoutCheckBoxes) {
  int opened = 0;
  bool boxShown = true;
  SetScriptFormMaker([&] {
    auto form = std::make_unique<TfrmScriptedScript>();
    form->Steps = [&](TfrmScriptedScript& AForm) {
      ++opened;
      boxShown = AForm.VisibleSame || AForm.VisibleAll;
      AForm.frameScript->rbCustom->click();
      AForm.frameScript->txtCustom->setText(QStringLiteral("Codice"));
    };
    return form;
  });
  InstallScriptForm();
  TSScript script;
  QString source;
  ASSERT_TRUE(SheetScriptEditor());
  EXPECT_TRUE(SheetScriptEditor()(&script, &Stack, nullptr, QStringLiteral("Impostazione testo"), source));
  EXPECT_EQ(source, QStringLiteral("Codice"));
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(boxShown);
  UninstallScriptForm();
  SetScriptFormMaker(nullptr);
  EXPECT_FALSE(SheetScriptEditor());
}

}  // namespace
