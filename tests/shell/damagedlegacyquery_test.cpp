// Damaged query files of the previous version opened with File > Apri on the demo, as the
// user opens them: each read ends with the one message that says why, and nothing after it;
// no document window stays open.
#include <QFile>

#include <gtest/gtest.h>

#include "legacy/legacyfile.h"
#include "maindemofixture.h"
#include "shell/customform.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class DamagedLegacyQuery : public TSMainWindowOnTheDemo {
 protected:
  void SetUp() override {
    // As the program does at start-up.
    InstallLegacyFiles();
    TSMainWindowOnTheDemo::SetUp();
  }
  void TearDown() override {
    SetOpenDialogHandler({});
    TSMainWindowOnTheDemo::TearDown();
    SetLegacyFileReader({});
  }
};

}  // namespace

TEST_F(DamagedLegacyQuery, FileOpenShowsTheReasonAloneAndOpensNothing) {
  Login(QString::fromUtf16(DemoAdminUser));
  ASSERT_TRUE(DocumentHost().OpenDatawarehouse(Demo, {}, {}));
  ASSERT_TRUE(DocumentHost().OpenDatamart(Sales()));
  Ui.TakeShownTexts();
  const struct {
    const char* Fixture;
    int Message;
    QString Argument;  // the file's path when empty
  } cases[] = {
      // A template the datamart does not have.
      {"query_damaged_template", 9454, u"NESSUNO"_s},
      // Levels before the template.
      {"query_damaged_levels", 9359, {}},
      // Sheet levels before any sheet.
      {"query_damaged_sheetlevels", 9359, {}},
      // A statistic without its quantity.
      {"query_damaged_statistic", 9359, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Fixture);
    const QString path = Dir.filePath(QString::fromLatin1(c.Fixture) + u".zqf"_s);
    ASSERT_TRUE(QFile::copy(TestDataPath(u"legacy/"_s + QString::fromLatin1(c.Fixture) + u".zqf"_s), path));
    SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
      AFileNames = {path};
      return true;
    });
    Form->mniFileOpen->trigger();
    EXPECT_EQ(Ui.TakeShownTexts(), QStringList{Message(c.Message, {c.Argument.isEmpty() ? path : c.Argument})});
    EXPECT_TRUE(CustomForms().isEmpty());
  }
}
