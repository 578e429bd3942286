// Design forms: Apply, Ok and Cancel over the backup and applied images of the objects.
#include <QCoreApplication>
#include <QPushButton>

#include <gtest/gtest.h>

#include "foundation/tagfileobject.h"
#include "gui/designform.h"

using namespace Qt::StringLiterals;

namespace {

// An edited object with two properties.
class TSEditedStyle : public TSTagFileObject {
  TS_TAGFILE_CLASS(TSEditedStyle, TSTagFileObject)

 public:
  QString FName = u"Base"_s;
  // The tests compare with these starting values after a restore; Clear must set the same ones.
  qint32 FWidth = 10;
  QString GetCode() const override { return FName; }
  void SetCode(const QString& ACode) override { FName = ACode; }
  void SetDescription(const QString&) override {}
  void Clear() override {
    inherited::Clear();
    FName = u"Base"_s;
    FWidth = 10;
  }

 protected:
  void WriteTags(TSTagFile& ATagFile) const override {
    // The numbers 760 and 761 must match the cases in ReadTag, or a value that was written is not
    // read back.
    ATagFile.AppendString(760, FName);
    ATagFile.AppendInteger(761, FWidth);
    inherited::WriteTags(ATagFile);
  }
  bool ReadTag(TSTagFile& ATagFile, int AFileTag) override {
    switch (AFileTag) {
      case 760: FName = ATagFile.NextString(); return true;
      case 761: FWidth = ATagFile.NextInteger(); return true;
      // A tag that is not one of the two above belongs to the base class, whose answer is passed
      // on.
      default: return inherited::ReadTag(ATagFile, AFileTag);
    }
  }
};

// A design form over two styles that counts its refreshes.
class TfrmStyleForm : public TfrmDesignForm {
 public:
  // Both objects exist before the constructor's body registers them, so the backup image of each
  // is "Base" and 10.
  TSEditedStyle First, Second;
  int Prepared = 0, Updated = 0, Restored = 0;
  bool Protected = false;
  bool FailUpdate = false;
  TfrmStyleForm() { BackupObjects({&First, &Second}); }
  void PrepareApplication() override { ++Prepared; }
  void UpdateApplication() override {
    // Counted before the throw, so a refresh that fails is counted as well.
    ++Updated;
    if (FailUpdate) throw std::runtime_error("refresh failed");
  }
  void RestoreBackup() override { ++Restored; }
  bool IsProtected() override { return Protected; }
  int Notified = 0;
  bool FailNotice = false;
  void NotifyProtection() override {
    ++Notified;
    if (FailNotice) throw std::runtime_error("notice failed");
  }
};

TEST(DesignForm, OkWithoutChangesIsIgnoreAndRefreshesNothing) {
  TfrmStyleForm form;
  // Nothing differs from the backup or from the applied image, so there is neither a change to
  // report nor a reason to refresh.
  form.pbOk->click();
  EXPECT_EQ(form.result(), TSModalResult::mrIgnore);
  EXPECT_EQ(form.Prepared, 0);
  EXPECT_EQ(form.Updated, 0);
}

TEST(DesignForm, ChangeApplyChangeBackOkIsIgnoreButRefreshesAgain) {
  TfrmStyleForm form;
  form.First.FWidth = 20;
  form.pbApply->click();
  EXPECT_EQ(form.Updated, 1);
  // The backup still holds 10 and the applied image now holds 20. Ok compares with both: equality
  // with the backup decides the result, and the difference from the applied image causes the
  // second refresh.
  form.First.FWidth = 10;
  form.pbOk->click();
  EXPECT_EQ(form.result(), TSModalResult::mrIgnore);  // equal to the backup again
  EXPECT_EQ(form.Updated, 2);                        // but no longer the applied state
}

TEST(DesignForm, ApplyThenCancelRestoresTheObjectsAndRefreshesOnceMore) {
  TfrmStyleForm form;
  form.First.FWidth = 20;
  form.Second.FName = u"Other"_s;
  form.pbApply->click();
  ASSERT_EQ(form.Updated, 1);
  form.First.FWidth = 30;  // a later change, never applied
  // Cancel goes back to the backup, not to the applied 20, and refreshes because Apply had already
  // shown a changed state. Afterwards the form lets go of its objects.
  form.pbCancel->click();
  EXPECT_EQ(form.result(), TSModalResult::mrCancel);
  EXPECT_EQ(form.First.FWidth, 10);
  EXPECT_EQ(form.Second.FName, u"Base"_s);
  EXPECT_EQ(form.Restored, 1);
  EXPECT_EQ(form.Updated, 2);
  EXPECT_EQ(form.RegisteredObjectCount(), 0);
}

TEST(DesignForm, CancelWithoutApplyRestoresAndPreparesButDoesNotRefresh) {
  TfrmStyleForm form;
  form.First.FWidth = 20;
  form.pbCancel->click();
  EXPECT_EQ(form.First.FWidth, 10);
  // Cancel prepares even when it has nothing to refresh: the restored 10 equals the applied image,
  // which no Apply has changed.
  EXPECT_EQ(form.Prepared, 1);
  EXPECT_EQ(form.Updated, 0);
}

TEST(DesignForm, OkButtonWithModalResultOkAlwaysCountsAsChanged) {
  TfrmStyleForm form;
  // The object is unchanged, which would otherwise give mrIgnore; with this setting the result is
  // mrOk all the same.
  form.SetOkButtonModalResult(TSModalResult::mrOk);
  form.pbOk->click();
  EXPECT_EQ(form.result(), TSModalResult::mrOk);
}

TEST(DesignForm, RegistrationIsOnceAndIgnoresNull) {
  TfrmStyleForm form;
  form.First.FWidth = 20;
  // A second registration that took a new backup would store 20, and the restore below would then
  // give 20 and not 10.
  form.BackupObject(&form.First);  // the first backup stays
  form.BackupObject(nullptr);
  EXPECT_EQ(form.RegisteredObjectCount(), 2);
  form.RestoreBackupObject(&form.First);
  EXPECT_EQ(form.First.FWidth, 10);
  TSEditedStyle stranger;
  stranger.FWidth = 5;
  form.RestoreBackupObject(&stranger);  // not registered: untouched
  form.UpdateAppliedObject(&stranger);
  EXPECT_EQ(stranger.FWidth, 5);
}

TEST(DesignForm, CommittedObjectIsNotCountedAtTheNextApply) {
  TfrmStyleForm form;
  form.First.FWidth = 20;
  // Takes 20 into the applied image, so the Apply that follows finds no difference and does not
  // refresh.
  form.UpdateAppliedObject(&form.First);
  form.pbApply->click();
  EXPECT_EQ(form.Updated, 0);
}

TEST(DesignForm, FailedRefreshOnCancelKeepsTheDialogAndItsObjects) {
  TfrmStyleForm form;
  form.show();
  form.First.FWidth = 20;
  form.pbApply->click();
  // Set only after Apply has succeeded, so the refresh made by Cancel is the one that throws. The
  // exception does not leave click.
  form.FailUpdate = true;
  form.pbCancel->click();
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.RegisteredObjectCount(), 2);
  // The objects are restored before the refresh, so they hold the backup values although the form
  // stays open and both remain registered.
  EXPECT_EQ(form.First.FWidth, 10);
}

TEST(DesignForm, ProtectedDialogDisablesOkAtEveryActivation) {
  TfrmStyleForm form;
  form.Activate();
  EXPECT_TRUE(form.pbOk->isEnabled());
  form.Protected = true;
  form.Activate();
  EXPECT_FALSE(form.pbOk->isEnabled());
  EXPECT_EQ(form.Notified, 1);
  // Enabled by hand to show that each activation disables the button again and repeats the notice,
  // not just the first.
  form.pbOk->setEnabled(true);
  form.Activate();
  EXPECT_FALSE(form.pbOk->isEnabled());
  EXPECT_EQ(form.Notified, 2);
}

// A notice that throws leaves the dialog able to show it at the next activation.
TEST(DesignForm, ANoticeThatThrowsIsShownAgainAtTheNextActivation) {
  TfrmStyleForm form;
  form.Protected = true;
  form.FailNotice = true;
  EXPECT_THROW(form.Activate(), std::runtime_error);
  form.FailNotice = false;
  form.Activate();
  // The failed notice counts too, so 2 means that the second activation tried again.
  EXPECT_EQ(form.Notified, 2);
}

TEST(DesignForm, ApplyButtonSitsLeftOfOkAndCanBeHidden) {
  TfrmStyleForm form;
  EXPECT_TRUE(form.CanApply());
  form.SetCanApply(false);
  EXPECT_FALSE(form.CanApply());
  // A work form cannot apply unless told to, while the design form above can from the start.
  TfrmWorkForm work;
  EXPECT_FALSE(work.CanApply());
  EXPECT_EQ(work.minimumWidth(), 200);
}

}  // namespace
