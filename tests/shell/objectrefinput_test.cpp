// Documents whose data warehouse or datamart must be chosen, opened through the main window
// on the demo with the object-selection dialog the program installs at start-up: a code no
// longer there re-bound, a document opened with Alt, documents saved to ask; and a cancelled
// choice, which opens nothing and changes nothing. A reopened query runs on the database
// chosen and shows its GROUP BY; on the embedded database and the PostgreSQL twin.
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "demomodel.h"
#include "gui/smalldialogs.h"
#include "maindemofixture.h"
#include "query/installdisplays.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/library.h"
#include "repository/period.h"
#include "support/demosalessums.h"
#include "support/responsesheetreader.h"
#include "shell/customform.h"
#include "shell/objectrefinput.h"
#include "shell/recentfilelist.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

// What one object-selection dialog showed.
struct TSShownObjectRef {
  QString Caption;
  QString Prompt;
  QString Current;
};

// The reopened query asked for the amounts of 2011 by region and run: each region shows the
// database's own sum.
void ExpectReopenedQueryRunsAsTheDatabase(TSCustomFormFile& AFile) {
  InstallDisplays();
  TSQuery* query = static_cast<TSQueryFile&>(AFile).GetQuery();
  ASSERT_NE(query, nullptr);
  TSLibrary& library = *AFile.GetDatamart()->Library;
  TSRequest& request = *query->Request;
  request.LevelEntities.Clear();
  request.QuantityEntities.Clear();
  request.LevelEntities.Add(library.Dimensions.FindByCode(u"REGIONE"_s));
  request.QuantityEntities.Add(library.Measures.FindByCode(u"IMPORTO"_s));
  request.SetScalePeriod(static_cast<TSPeriod*>(library.Periods.FindByCode(u"GIORNO"_s)));
  request.IntervalPeriod = static_cast<TSPeriod*>(library.Periods.FindByCode(u"ANNO"_s));
  request.IntervalCount = 1;
  request.PrimaryScenery()->TimeSet->SetSelection(EncodeDate(2011, 1, 1), EncodeDate(2011, 12, 31) + 0.99999, true);
  query->Response->CheckHasResponseSheets();
  ASSERT_TRUE(request.Check(false));
  ASSERT_TRUE(query->Execute());
  ASSERT_GT(query->Response->ResponseSheets.Count(), 0);
  auto& sheet = *static_cast<TSResponseSheet*>(query->Response->ResponseSheets[0]);
  std::map<QString, double> shown;
  for (const auto& [text, entry] : TSResponseSheetReader(sheet).Read(false)) {
    const auto& [key, cell] = entry;
    if (key.Row.size() == 1 && key.Value == u"IMPORTO"_s && key.DisplayKind == TSDisplayKind::dkDataCell &&
        key.Band == TSBandKind::bkData && !cell.Blank())
      shown[key.Row[0].trimmed()] = cell.Number;
  }
  const std::map<QString, double> expected =
      DemoSalesSums(*AFile.GetDatamart()->Database->DatabaseEngine(), u"P.\"COD_REGIONE\""_s, DemoSales2011);
  ASSERT_GT(expected.size(), 10u);
  ASSERT_EQ(shown.size(), expected.size());
  for (const auto& [region, sum] : expected) EXPECT_NEAR(shown[region], sum, 0.005) << region.toStdString();
}

class ObjectRefInputOnTheDemo : public TSMainWindowOnTheDemoTarget {
 protected:
  void SetUp() override {
    TSMainWindowOnTheDemoTarget::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    InstallObjectRefInput();
    // Each dialog: note what it shows, then choose (the object's entry) or cancel (none).
    SetSmallDialogScript([this](TfrmDialogForm& AForm) {
      auto* form = qobject_cast<TfrmObjectRefInput*>(&AForm);
      ASSERT_NE(form, nullptr);
      Shown.append({form->windowTitle(), form->lblMessage->text(), form->cmbRepositoryObject->currentText()});
      TSRepositoryObject* choice = Choices.isEmpty() ? nullptr : Choices.takeFirst();
      if (!choice) {
        form->pbCancel->click();
        return;
      }
      const int index = form->cmbRepositoryObject->findData(QVariant::fromValue<void*>(choice));
      ASSERT_GE(index, 0);
      form->cmbRepositoryObject->setCurrentIndex(index);
      form->pbOk->click();
    });
  }
  void TearDown() override {
    SetSmallDialogScript({});
    SetObjectRefInput(nullptr);
    TfrmObjectRefInput::SaveAliasCode() = false;
    TSMainWindowOnTheDemoTarget::TearDown();
  }
  QStringList DialogTexts() {
    DrainDeferredMessages();
    QStringList texts;
    for (const TSMsgBoxRequest& request : Ui.Dialogs) texts << SplitMessageMarkup(request.Text).Text;
    return texts;
  }
  // A query on the sales template saved with the options, its data warehouse's code
  // written as ADatawarehouseCode.
  QString WriteAskingQuery(const QString& AName, TSCustomFormFilePrefsOptions AOptions,
                           const QString& ADatawarehouseCode = {}) {
    const QString path = WriteQuery(AName);
    TSQueryFile query;
    EXPECT_TRUE(query.LoadFromFile(path));
    for (TSCustomFormFilePrefsOption option : EnumValues<TSCustomFormFilePrefsOption>())
      if (AOptions.Contains(option)) query.CustomFormFilePrefs->Options.Include(option);
    const QString code = Demo->GetCode();
    if (!ADatawarehouseCode.isEmpty()) Demo->SetCode(ADatawarehouseCode);
    EXPECT_TRUE(query.SaveToFile(path));
    Demo->SetCode(code);
    query.UnlockFile();
    Ui.Dialogs.clear();
    return path;
  }
  static QByteArray Bytes(const QString& APath) {
    QFile file(APath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  TSCustomFormFile* OpenedFile() const {
    return CustomForms().size() == 1 ? &static_cast<TfrmNoteWindow*>(CustomForms().first())->File() : nullptr;
  }
  void CloseAll() {
    const QList<TfrmCustom*> windows = CustomForms();
    for (TfrmCustom* window : windows) window->CustomFormFile()->SetModified(false);
    EXPECT_TRUE(Form->CloseCustomForms(windows));
    FlushDeletes();
  }

  QList<TSRepositoryObject*> Choices;
  QList<TSShownObjectRef> Shown;
};

TEST_P(ObjectRefInputOnTheDemo, AnUnknownDataWarehouseIsReboundToTheOneChosen) {
  const QString path = WriteAskingQuery(u"altrove.sqry"_s, {}, u"SCOMPARSO"_s);
  const QByteArray written = Bytes(path);
  const QString question =
      u"Il datawarehouse salvato con codice 'SCOMPARSO' non esiste; probabilmente è stato eliminato o rinominato. "
      "Vuoi aprire la query su un altro datawarehouse?"_s;

  // No to the question, then Yes and Cancel in the dialog: nothing opens, nothing changes.
  const struct {
    const char* Name;
    int Answer;
    int Dialogs;
  } refusals[] = {{"question refused", TSMsgAnswer::No, 0}, {"dialog cancelled", TSMsgAnswer::Yes, 1}};
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.Name);
    Ui.Dialogs.clear();
    Shown.clear();
    Ui.QueueAnswer(r.Answer);
    EXPECT_FALSE(Form->OpenCustomFile(path, false, false));
    EXPECT_EQ(DialogTexts(), QStringList{question});  // no read error on top
    EXPECT_EQ(Shown.size(), r.Dialogs);
    EXPECT_TRUE(CustomForms().isEmpty());
    EXPECT_EQ(Form->RecentFiles().IndexOf(path), -1);
    EXPECT_EQ(Bytes(path), written);
  }

  // Yes and the demo chosen: the query opens on the demo's sales, to be saved with its code.
  Ui.Dialogs.clear();
  Shown.clear();
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Choices = {Demo};
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(Shown.size(), 1);
  EXPECT_EQ(Shown[0].Caption, u"Selezione Datawarehouse"_s);
  EXPECT_EQ(Shown[0].Prompt, u"Datawarehouse disponibili:"_s);
  EXPECT_EQ(Shown[0].Current, Demo->GetUniqueDescription(&Form->Repository().Datawarehouses));
  TSCustomFormFile* file = OpenedFile();
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->GetDatamart(), Sales());
  EXPECT_TRUE(file->Modified());
  ASSERT_TRUE(file->SaveToFile(path));
  ExpectReopenedQueryRunsAsTheDatabase(*file);
  CloseAll();
  // Saved again, it names the demo and opens without asking.
  Ui.Dialogs.clear();
  Shown.clear();
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(Shown.isEmpty());
  CloseAll();
}

TEST_P(ObjectRefInputOnTheDemo, AChoiceKeptForTheSessionIsNotAskedAgain) {
  const QString path = WriteAskingQuery(u"ricordata.sqry"_s, {}, u"SCOMPARSO"_s);
  Ui.QueueAnswer(TSMsgAnswer::Yes);
  Choices = {Demo};
  TfrmObjectRefInput::SaveAliasCode() = true;  // the box ticked
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
  CloseAll();
  Ui.Dialogs.clear();
  Shown.clear();
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
  EXPECT_TRUE(DialogTexts().isEmpty());
  EXPECT_TRUE(Shown.isEmpty());
  ASSERT_NE(OpenedFile(), nullptr);
  EXPECT_EQ(OpenedFile()->GetDatamart(), Sales());
  CloseAll();
}

TEST_P(ObjectRefInputOnTheDemo, OpenedWithAltTheUserChoosesBothAndMayCancelEither) {
  const QString path = WriteAskingQuery(u"scelta.sqry"_s, {});
  const QByteArray written = Bytes(path);
  // Cancelled at the data warehouse, then at the datamart: nothing opens.
  for (const QList<TSRepositoryObject*>& choices : {QList<TSRepositoryObject*>{nullptr},
                                                     QList<TSRepositoryObject*>{Demo, nullptr}}) {
    SCOPED_TRACE(choices.size());
    Shown.clear();
    Ui.Dialogs.clear();
    Choices = choices;
    EXPECT_FALSE(Form->OpenCustomFile(path, true, false));
    EXPECT_EQ(Shown.size(), choices.size());
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'\n').toStdString();
    EXPECT_TRUE(CustomForms().isEmpty());
    EXPECT_EQ(Bytes(path), written);
  }
  Shown.clear();
  Choices = {Demo, Sales()};
  ASSERT_TRUE(Form->OpenCustomFile(path, true, false)) << DialogTexts().join(u'\n').toStdString();
  ASSERT_EQ(Shown.size(), 2);
  EXPECT_EQ(Shown[0].Caption, u"Selezione Datawarehouse"_s);
  EXPECT_EQ(Shown[0].Prompt, u"Selezionare il Datawarehouse da utilizzare:"_s);
  EXPECT_EQ(Shown[1].Caption, u"Selezione Datamart"_s);
  EXPECT_EQ(Shown[1].Prompt, u"Selezionare il Datamart da utilizzare:"_s);
  ASSERT_NE(OpenedFile(), nullptr);
  EXPECT_EQ(OpenedFile()->GetDatamart(), Sales());
  CloseAll();
  // Without Alt the same file opens without asking.
  Shown.clear();
  ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
  EXPECT_TRUE(Shown.isEmpty());
  CloseAll();
}

TEST_P(ObjectRefInputOnTheDemo, DocumentsSavedToAskAreReopenedAfterTheChoice) {
  using O = TSCustomFormFilePrefsOption;
  const struct {
    const char* Name;
    TSCustomFormFilePrefsOptions Options;
    int Asked;  // dialogs: the data warehouse's, then the datamart's
  } cases[] = {
      {"data warehouse", {O::cffpoForceDatawarehouseInput}, 1},
      {"datamart", {O::cffpoForceDatamartInput}, 1},
      {"both", {O::cffpoForceDatawarehouseInput, O::cffpoForceDatamartInput}, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString path = WriteAskingQuery(QString::fromLatin1(c.Name) + u".sqry"_s, c.Options);
    const QByteArray written = Bytes(path);
    // Cancelled: nothing opens, the file stays as it was.
    Shown.clear();
    Choices = {nullptr};
    EXPECT_FALSE(Form->OpenCustomFile(path, false, false));
    EXPECT_EQ(Shown.size(), 1);
    EXPECT_TRUE(CustomForms().isEmpty());
    EXPECT_EQ(Bytes(path), written);
    EXPECT_TRUE(DialogTexts().isEmpty()) << DialogTexts().join(u'\n').toStdString();
    // Chosen: it opens on the choice, and keeps asking once saved again.
    Shown.clear();
    Choices.clear();
    if (c.Options.Contains(O::cffpoForceDatawarehouseInput)) Choices << Demo;
    if (c.Options.Contains(O::cffpoForceDatamartInput)) Choices << Sales();
    ASSERT_TRUE(Form->OpenCustomFile(path, false, false)) << DialogTexts().join(u'\n').toStdString();
    EXPECT_EQ(Shown.size(), c.Asked);
    TSCustomFormFile* file = OpenedFile();
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->GetDatamart(), Sales());
    EXPECT_EQ(file->CustomFormFilePrefs->Options.Contains(O::cffpoForceDatamartInput),
              c.Options.Contains(O::cffpoForceDatamartInput));
    ASSERT_TRUE(file->SaveToFile(path));
    ExpectReopenedQueryRunsAsTheDatabase(*file);
    CloseAll();
    Shown.clear();
    Choices = {Demo, Sales()};
    if (!c.Options.Contains(O::cffpoForceDatawarehouseInput)) Choices.removeFirst();
    ASSERT_TRUE(Form->OpenCustomFile(path, false, false));
    EXPECT_EQ(Shown.size(), c.Asked);
    CloseAll();
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, ObjectRefInputOnTheDemo, testing::Values(0, 1), DemoTargetName);

}  // namespace
