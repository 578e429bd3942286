// The send-to-spreadsheet window: with no spreadsheet application under the program's
// control every send is a new workbook from A1; the rows read follow the window's choices,
// which the kept window shows again at the next send; the workbook the desktop gets holds
// exactly the marked rows of the page as the grid shows them, read by openpyxl.
#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "chartdialogfixture.h"
#include "dialogs/exportformatoptionsframe.h"
#include "dialogs/printprefsframes.h"
#include "dialogs/toexcelform.h"
#include "export/spreadsheetopener.h"
#include "formats/formats.h"
#include "foundation/messages.h"
#include "query/level.h"
#include "query/responsesheet.h"
#include "query/leveltrack.h"
#include "shell/exportlaunchers.h"
#include "shell/taskform.h"
#include "shell/singleforms.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;

class TSKeepingOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString& APath) override {
    Paths << APath;
    // Keep what the application got, whatever later sends leave in the send folder.
    QFile::copy(APath, KeptPath(Paths.size()));
    return true;
  }
  QString KeptPath(int AIndex) const { return Kept.filePath(QString::number(AIndex) + QStringLiteral(".xlsx")); }
  QStringList Paths;
  QTemporaryDir Kept;
};

QJsonObject DumpWorkbook(const QString& APath) {
  QProcess python;
  python.start(QStringLiteral("/usr/bin/python3"), {TestDataPath(QStringLiteral("export/dumpworkbook.py")), APath});
  python.waitForFinished(60000);
  return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// The texts of column 0 of the rows holding a number, in order.
QStringList RowTexts(const QJsonObject& AWorkbook) {
  std::map<int, QString> first;
  std::set<int> numbered;
  for (const QJsonValue& value : AWorkbook[QStringLiteral("cells")].toArray()) {
    const QJsonArray cell = value.toArray();
    if (cell[1].toInt() == 0 && cell[2].toString() == u"s") first[cell[0].toInt()] = cell[3].toString();
    if (cell[2].toString() == u"n") numbered.insert(cell[0].toInt());
  }
  QStringList texts;
  for (const auto& [row, text] : first)
    if (numbered.count(row)) texts << text;
  return texts;
}

class ToExcelFormTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(F.Failure.isEmpty()) << F.Failure.toStdString();
    F.Prefs.CreateObjects();
    InstallDialogs();
    F.ShowFrame();
    InstallSpreadsheetOpener(&Opener);
    // The task window runs its task as its modal loop would start it.
    Scripts.On<TfrmTask>([](TfrmTask& AForm) { QCoreApplication::sendPostedEvents(&AForm, QEvent::MetaCall); });
  }
  void TearDown() override {
    InstallSpreadsheetOpener(nullptr);
    FreeSingleForms();
  }
  TSResponseSheetFrameFixture F{{QStringLiteral("REGIONE")}, 1000, 700, {QStringLiteral("IMPORTO")}};
  TSDialogScripts Scripts;
  TSKeepingOpener Opener;
};

TEST_F(ToExcelFormTest, OnlyANewWorkbookIsOfferedAndTheSendStartsAtA1) {
  TfrmToExcel form;
  form.Link(F.Sheet());
  EXPECT_TRUE(form.gbDestination->isHidden());
  EXPECT_TRUE(form.cbActivateExcel->isHidden());
  EXPECT_TRUE(form.rbCreateNewWorkSheet->isChecked());
  EXPECT_FALSE(form.rbSelection->isEnabled());
  EXPECT_FALSE(form.rbName->isEnabled());
  for (QCheckBox* box : {form.frameExportFormatOptions->cbMultiLineHeaders, form.frameExportFormatOptions->cbMultiLineCells,
                         form.frameExportFormatOptions->cbQuoteHTMLAttributes})
    EXPECT_TRUE(box->isHidden());
  // The options start from the user's.
  TSExportFormatOptions options;
  form.frameExportFormatOptions->Apply(options);
  EXPECT_EQ(options, F.Prefs.ToExcelFormat.Options);
}

// All rows first; then the page shown, its marked rows only, panes frozen: the second
// workbook holds the two marked regions the first one listed, and the window opened again
// shows the same choices.
TEST_F(ToExcelFormTest, TheMarkedRowsOfThePageReachTheWorkbookAndTheChoicesStay) {
  TSResponseSheet& sheet = F.Sheet();
  Scripts.On<TfrmToExcel>([](TfrmToExcel& AForm) {
    AForm.frameReadPrefs->rbAllLevels->click();
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenSendToSpreadsheetForm(nullptr, sheet), TSModalResult::mrOk) << F.Ui.DialogTexts().join(u'|').toStdString();
  ASSERT_EQ(Opener.Paths.size(), 1);
  const QStringList all = RowTexts(DumpWorkbook(Opener.KeptPath(1)));
  ASSERT_GT(all.size(), 3);

  TSLayer* root = nullptr;
  TSLayer* body = nullptr;
  bool markedOnly = false;
  sheet.GetReadParams(TSReadMode::rmAllLevels, {}, root, body, markedOnly);
  ASSERT_NE(body, nullptr);
  TSLevel& regions = *body->RightLevel();
  sheet.SetIsMarked(true);
  for (int row : {1, 3}) {
    regions.GotoRow(row, false, false);
    regions.MarkLevelTrack()->SetMarkBit(regions.MarkLevelTrack()->MarkBits, true);
  }
  Scripts.On<TfrmToExcel>([](TfrmToExcel& AForm) {
    AForm.frameReadPrefs->rbCurrentPage->click();
    AForm.frameReadPrefs->cbMarkedOnly->setChecked(true);
    AForm.frameExportFormatOptions->cbFreezePanes->setChecked(true);
    AForm.pbOk->click();
  });
  ASSERT_EQ(OpenSendToSpreadsheetForm(nullptr, sheet), TSModalResult::mrOk) << F.Ui.DialogTexts().join(u'|').toStdString();
  ASSERT_EQ(Opener.Paths.size(), 2);
  const QJsonObject marked = DumpWorkbook(Opener.KeptPath(2));
  EXPECT_EQ(RowTexts(marked), (QStringList{all[1], all[3]}));
  const QJsonArray frozen = marked[QStringLiteral("frozen")].toArray();
  EXPECT_TRUE(frozen[0].toInt() > 0 || frozen[1].toInt() > 0);

  bool pageChecked = false, markedChecked = false, freezeChecked = false;
  Scripts.On<TfrmToExcel>([&](TfrmToExcel& AForm) {
    pageChecked = AForm.frameReadPrefs->rbCurrentPage->isChecked();
    markedChecked = AForm.frameReadPrefs->cbMarkedOnly->isChecked();
    freezeChecked = AForm.frameExportFormatOptions->cbFreezePanes->isChecked();
    AForm.pbCancel->click();
  });
  EXPECT_NE(OpenSendToSpreadsheetForm(nullptr, sheet), TSModalResult::mrOk);
  EXPECT_TRUE(pageChecked);
  EXPECT_TRUE(markedChecked);
  EXPECT_TRUE(freezeChecked);
  EXPECT_EQ(Opener.Paths.size(), 2);
}


// Ages a file as if written ADays ago.
void AgeFile(const QString& APath, int ADays) {
  QFile file(APath);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTime().addDays(-ADays), QFileDevice::FileModificationTime));
}

QByteArray FileContent(const QString& APath) {
  QFile file(APath);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Sends through the window as the user does, Ok at once: the workbook the application got.
QString SendOnce(TSDialogScripts& AScripts, TSKeepingOpener& AOpener, TSResponseSheet& ASheet) {
  AScripts.On<TfrmToExcel>([](TfrmToExcel& AForm) { AForm.pbOk->click(); });
  const qsizetype before = AOpener.Paths.size();
  if (OpenSendToSpreadsheetForm(nullptr, ASheet) != TSModalResult::mrOk || AOpener.Paths.size() != before + 1)
    return {};
  return AOpener.Paths.last();
}

// Every send is a workbook of its own; what the user saved, what a spreadsheet application
// holds open and what the program did not write stay in the folder; only a workbook the
// program wrote, unchanged, unopened and older than a day goes at a later send.
TEST_F(ToExcelFormTest, SendsNeverReplaceOrRemoveTheUsersWorkbooks) {
  TSResponseSheet& sheet = F.Sheet();
  const QString first = SendOnce(Scripts, Opener, sheet);
  ASSERT_FALSE(first.isEmpty()) << F.Ui.DialogTexts().join(u'|').toStdString();
  const QDir folder = QFileInfo(first).dir();
  // The user edits and saves the first workbook, and keeps a file of their own beside it.
  {
    QFile edited(first);
    ASSERT_TRUE(edited.open(QIODevice::Append));
    edited.write("edited by the user");
  }
  AgeFile(first, 2);
  const QByteArray editedContent = FileContent(first);
  const QString own = folder.filePath(QStringLiteral("budget.xlsx"));
  {
    QFile file(own);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("the user's own workbook");
  }
  AgeFile(own, 2);

  const QString second = SendOnce(Scripts, Opener, sheet);
  ASSERT_FALSE(second.isEmpty());
  EXPECT_NE(second, first);
  EXPECT_EQ(QFileInfo(second).dir(), folder);
  // The second workbook, old and open in a spreadsheet application, survives a third send.
  AgeFile(second, 2);
  const QString lock = folder.filePath(QStringLiteral(".~lock.") + QFileInfo(second).fileName() + u'#');
  {
    QFile file(lock);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  const QString third = SendOnce(Scripts, Opener, sheet);
  ASSERT_FALSE(third.isEmpty());
  EXPECT_EQ(QStringList({first, second, third}).removeDuplicates(), 0);
  EXPECT_TRUE(QFileInfo::exists(second));
  EXPECT_TRUE(QFileInfo::exists(lock));

  // Closed by the application, the second is the program's own, unchanged and old: the next
  // send removes it, and only it, and takes the first free name, its own, for a new workbook.
  ASSERT_TRUE(QFile::remove(lock));
  const QString fourth = SendOnce(Scripts, Opener, sheet);
  EXPECT_EQ(fourth, second);
  EXPECT_GT(QFileInfo(fourth).lastModified(), QDateTime::currentDateTime().addSecs(-3600));
  EXPECT_TRUE(QFileInfo::exists(third));
  EXPECT_EQ(FileContent(first), editedContent);
  EXPECT_EQ(FileContent(own), QByteArray("the user's own workbook"));
}

class TSMissingSpreadsheetOpener : public TSSpreadsheetOpener {
 public:
  bool OpenWorkbook(const QString&) override { return false; }
  bool IsInstalled() const override { return false; }
};

// Without an application for workbooks the send is refused with 9861 before its window
// opens: the user fills in nothing for a send that cannot happen.
TEST_F(ToExcelFormTest, NoSpreadsheetApplicationIsToldBeforeTheWindowOpens) {
  TSMissingSpreadsheetOpener missing;
  InstallSpreadsheetOpener(&missing);
  bool opened = false;
  Scripts.On<TfrmToExcel>([&](TfrmToExcel& AForm) {
    opened = true;
    AForm.pbOk->click();
  });
  EXPECT_NE(OpenSendToSpreadsheetForm(nullptr, F.Sheet()), TSModalResult::mrOk);
  EXPECT_FALSE(opened);
  EXPECT_EQ(F.Ui.DialogTexts(), QStringList{GetEventMessage(9861)});
}

}  // namespace
