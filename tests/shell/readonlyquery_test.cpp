// A query file that cannot be written opens read-only and says so; a file whose lock
// another holder has asks, as before, whether to open it read-only.
#include <QFile>

#include <gtest/gtest.h>

#include "maindemofixture.h"
#include "platform/filelock.h"
#include "shell/customform.h"
#include "support/nodacoverride.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class ReadOnlyQuery : public TSMainWindowOnTheDemo {
 protected:
  QStringList DialogTexts() {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& request : Ui.Dialogs) texts << SplitMessageMarkup(request.Text).Text;
    Ui.Dialogs.clear();
    return texts;
  }
  void CloseAll() {
    const QList<TfrmCustom*> windows = CustomForms();
    for (TfrmCustom* window : windows) window->CustomFormFile()->SetModified(false);
    EXPECT_TRUE(Form->CloseCustomForms(windows));
    FlushDeletes();
  }
};

}  // namespace

TEST_F(ReadOnlyQuery, AFileThatCannotBeWrittenOpensReadOnlyAndSaysWhy) {
  const QString path = WriteQuery(u"sola lettura.sqry"_s);
  DialogTexts();
  ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadGroup));
  {
    const TSNoDacOverride noOverride;
    if (!noOverride.Binds()) GTEST_SKIP() << "root keeps its right to write any file here: a read-only file cannot be made";
    ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  }
  EXPECT_EQ(DialogTexts(), QStringList{Message(9979, {u"sola lettura.sqry"_s})});
  ASSERT_EQ(CustomForms().size(), 1);
  EXPECT_TRUE(CustomForms().first()->CustomFormFile()->Readonly());
  CloseAll();
  QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

  // A lock another holder has: the question of a file in use, and No opens nothing.
  TSFileLock other;
  ASSERT_TRUE(other.Lock(path));
  Ui.QueueAnswer(TSMsgAnswer::No);
  EXPECT_FALSE(Form->OpenCustomFile(path, false, false));
  EXPECT_EQ(DialogTexts(), QStringList{Message(7112, {u"sola lettura.sqry"_s})});
  EXPECT_TRUE(CustomForms().isEmpty());
}
