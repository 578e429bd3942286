// A password-protected package of the previous version opened as the user opens it: through
// the main window's open path, the password typed in the program's dialog, the package's
// sheet shown in its window. The grid shows each customer's code and amount as the package's
// result rows hold them, and the total row their sum.
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "designer/pageframehost.h"
#include "designer/queryform.h"
#include "designer/queryframe.h"
#include "designer/responseframe.h"
#include "designer/responsesheetframe.h"
#include "formats/customfile.h"
#include "gui/buttonedit.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "legacy/legacyfile.h"
#include "query/column.h"
#include "query/installdisplays.h"
#include "query/kernelobjectmodel.h"
#include "query/responsesheet.h"
#include "repository/repository.h"
#include "shell/pellam.h"
#include "support/gridreader.h"
#include "support/italiannumber.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

class LegacyPackageWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // As the program does at start-up.
    InstallKernelObjectModel();
    InstallDisplays();
    InstallDesigner();
    InstallLegacyFiles();
    Main = std::make_unique<TfrmPellam>(std::make_unique<TSRepository>());
    ASSERT_TRUE(Main->Init());
    Main->resize(1200, 800);
    Main->show();
  }
  void TearDown() override {
    SetSmallDialogScript(nullptr);
    Main.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    UninstallDesigner();
    SetLegacyFileReader({});
  }

  TSScriptedMessageUI Ui;
  QTemporaryDir Folder;
  std::unique_ptr<TfrmPellam> Main;
};

TEST_F(LegacyPackageWindow, ThePasswordPackageShowsTheCustomersCodesAndTheirTotal) {
  // The rows of the package's result block: code and amount (the fixture the package holds).
  std::map<QString, double> rows;
  QFile shot(TestDataPath(u"legacy/package_shot.txt"_s));
  ASSERT_TRUE(shot.open(QIODevice::ReadOnly | QIODevice::Text));
  for (const QString& line : QString::fromLatin1(shot.readAll()).split(u'\n', Qt::SkipEmptyParts))
    rows[line.section(u'\t', 0, 0)] = line.section(u'\t', 1, 1).toDouble();
  ASSERT_EQ(rows.size(), 2u);
  double sum = 0;
  for (const auto& [code, amount] : rows) sum += amount;

  // The user opens the file and types the password in the dialog.
  const QString path = Folder.filePath(u"mensile.zqp"_s);
  ASSERT_TRUE(QFile::copy(TestDataPath(u"legacy/package_password.zqp"_s), path));
  int prompts = 0;
  SetSmallDialogScript([&](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmFilePassword*>(&AForm);
    if (!form) return;
    ++prompts;
    QTest::keyClicks(form->txtPassword, u"segreto1"_s);
    QTest::keyClick(form->txtPassword, Qt::Key_Return);
  });
  ASSERT_TRUE(Main->OpenCustomFile(path, false, false)) << Ui.DialogTexts().join(u'\n').toStdString();
  SetSmallDialogScript(nullptr);
  EXPECT_EQ(prompts, 1);
  auto* window = dynamic_cast<TfrmPackage*>(Main->CurrentCustomForm());
  ASSERT_NE(window, nullptr) << Ui.DialogTexts().join(u'\n').toStdString();
  TSQueryFrame& frame = *window->QueryFrame;
  ASSERT_EQ(frame.PageMode(), TSPageMode::pmView);
  auto* sheetFrame = dynamic_cast<TSResponseSheetFrame*>(frame.ResponseFrame->CurrentResponseSheetFrame());
  ASSERT_NE(sheetFrame, nullptr);
  QCoreApplication::processEvents();
  TSResponseSheet& sheet = *sheetFrame->ResponseSheet();
  ASSERT_EQ(sheet.Levels.size(), 2u);
  const TSGridReader reader(*sheetFrame->grGrid, sheet);
  const auto amountOf = [](const TSGridShownRow& ARow) {
    const QStringList texts = ARow.Texts([](const TSColumn& AColumn) { return AColumn.GetKind() == TSColumnKind::ckQuantity; });
    return texts.isEmpty() ? QString() : texts.constFirst();
  };

  // The customers: each code in the code column with its amount.
  std::map<QString, QString> shown;
  for (const TSGridShownRow& row : reader.LevelRows(sheet.Levels[1].get()))
    shown[row.Text(sheet.Levels[1].get(), TSColumnKind::ckCode)] = amountOf(row);
  EXPECT_EQ(shown.size(), rows.size()) << reader.AllTexts().join(u'|').toStdString();
  for (const auto& [code, amount] : rows) {
    EXPECT_TRUE(shown.contains(code)) << code.toStdString() << " not in " << reader.AllTexts().join(u'|').toStdString();
    if (!shown.contains(code)) continue;
    EXPECT_TRUE(ItalianNumberMatches(shown[code], amount, 0)) << code.toStdString() << ": " << shown[code].toStdString();
  }

  // The total row: the sum of the customers' amounts.
  QStringList totals;
  for (const TSGridShownRowSet& set : reader.Read())
    if (set.Level == sheet.Levels[0].get())
      for (const TSGridShownRow& row : set.Rows)
        if (const QString amount = amountOf(row); !amount.isEmpty()) totals << amount;
  ASSERT_EQ(totals.size(), 1) << reader.AllTexts().join(u'|').toStdString();
  EXPECT_TRUE(ItalianNumberMatches(totals.constFirst(), sum, 0)) << "total " << totals.constFirst().toStdString();
  window->CustomFormFile()->SetModified(false);
}

}  // namespace
}  // namespace ulmaro::test
