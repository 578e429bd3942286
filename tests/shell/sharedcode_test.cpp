// Two data warehouses with one code: the demo and a second connection ("pgdemo") to the
// same home folder, whose data warehouse is also DEMO. A query opens through File > Apri on
// the connection it was saved through; one whose connection is gone asks which; the
// explorer and the choice tell the two apart by the connection's name.
#include <QComboBox>
#include <QFile>
#include <QPushButton>

#include <gtest/gtest.h>

#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "maindemofixture.h"
#include "foundation/identity.h"
#include "query/queryfile.h"
#include "shell/customform.h"
#include "shell/explorer.h"
#include "shell/login.h"
#include "shell/objectrefinput.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class SharedCodeOnTheDemo : public TSMainWindowOnTheDemo {
 protected:
  // The second connection, as its first opening left it: the data warehouse's code and name.
  QString DemoHome() override {
    const QString home = TSMainWindowOnTheDemo::DemoHome();
    TSConnection connection;
    connection.SetCode(u"DEMO"_s);
    connection.SetName(u"Demo"_s);
    connection.SetFileName(u"pgdemo.conn"_s);
    connection.HomePath = home + u"/Demo"_s;
    connection.ConnectionModes = TSConnectionModes{TSConnectionMode::cmLan};
    connection.Options.Include(TSConnectionOption::coUserHomePath);
    EXPECT_TRUE(connection.SaveToProductFile(TSProductFileKind::pfkConnection));
    FConnectionFile = connection.GetProductFilePath();
    return home;
  }
  void SetUp() override {
    TSMainWindowOnTheDemo::SetUp();
    if (HasFatalFailure()) return;
    for (TSDatawarehouse* datawarehouse : Form->Datawarehouses())
      if (datawarehouse->ConnectionName() == u"pgdemo"_s) Copy = datawarehouse;
    ASSERT_NE(Copy, nullptr);
    ASSERT_EQ(Copy->GetCode(), Demo->GetCode());
    InstallObjectRefInput();
    SetSmallDialogScript([this](TfrmDialogForm& AForm) {
      auto* form = qobject_cast<TfrmObjectRefInput*>(&AForm);
      ASSERT_NE(form, nullptr);
      QStringList entries;
      for (int i = 0; i < form->cmbRepositoryObject->count(); ++i) entries << form->cmbRepositoryObject->itemText(i);
      Offered << entries;
      TSRepositoryObject* choice = Choices.isEmpty() ? nullptr : Choices.takeFirst();
      if (!choice) return form->pbCancel->click();
      form->cmbRepositoryObject->setCurrentIndex(form->cmbRepositoryObject->findData(QVariant::fromValue<void*>(choice)));
      form->pbOk->click();
    });
  }
  void TearDown() override {
    SetSmallDialogScript({});
    SetObjectRefInput(nullptr);
    TSMainWindowOnTheDemo::TearDown();
    QFile::remove(FConnectionFile);
  }
  // A query on the sales template of ADatawarehouse, saved through it.
  QString SaveQueryOn(TSDatawarehouse* ADatawarehouse, const QString& AName) {
    Login(u"Admin"_s);
    EXPECT_TRUE(DocumentHost().OpenDatawarehouse(ADatawarehouse, {}, {}));
    auto* sales = static_cast<TSDatamart*>(ADatawarehouse->Datamarts.FindByCode(QString::fromUtf16(DemoDatamart)));
    EXPECT_TRUE(sales && DocumentHost().OpenDatamart(sales));
    auto* salesTemplate =
        sales ? static_cast<TSTemplate*>(sales->Presentation->Templates.FindByCode(u"VENDITE_REGIONE"_s)) : nullptr;
    const QString path = Dir.filePath(AName);
    TSQueryFile query;
    EXPECT_TRUE(salesTemplate && query.LoadFromKernelObject(salesTemplate));
    EXPECT_TRUE(query.SaveToFile(path));
    query.UnlockFile();
    return path;
  }
  // The data warehouse of the query that File > Apri opened from APath; closes it again.
  TSDatawarehouse* OpenedOn(const QString& APath) {
    SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
      AFileNames = {APath};
      return true;
    });
    Form->mniFileOpen->trigger();
    SetOpenDialogHandler({});
    if (CustomForms().size() != 1) return nullptr;
    TSDatawarehouse* result = static_cast<TfrmNoteWindow*>(CustomForms().first())->File().GetDatawarehouse();
    CustomForms().first()->CustomFormFile()->SetModified(false);
    EXPECT_TRUE(Form->CloseCustomForms(CustomForms()));
    FlushDeletes();
    return result;
  }

  TSDatawarehouse* Copy = nullptr;
  QList<TSRepositoryObject*> Choices;
  QList<QStringList> Offered;

 private:
  QString FConnectionFile;
};

}  // namespace

TEST_F(SharedCodeOnTheDemo, AQueryReopensThroughTheConnectionItWasSavedThrough) {
  const QString onDemo = SaveQueryOn(Demo, u"demo.sqry"_s);
  const QString onCopy = SaveQueryOn(Copy, u"copia.sqry"_s);
  EXPECT_EQ(OpenedOn(onDemo), Demo);
  EXPECT_EQ(OpenedOn(onCopy), Copy);
  EXPECT_TRUE(Offered.isEmpty());

  // The copy's connection renamed since: the file names none of the two, the user chooses.
  Copy->Connection->SetFileName(u"rinominata.conn"_s);
  const QStringList both = {u"Demo (DEMO)"_s, u"Demo (DEMO, rinominata)"_s};
  Choices = {Copy};
  EXPECT_EQ(OpenedOn(onCopy), Copy);
  ASSERT_EQ(Offered.size(), 1);
  EXPECT_EQ(Offered[0], both);
  Choices = {nullptr};
  EXPECT_EQ(OpenedOn(onCopy), nullptr);  // cancelled: nothing opens, nothing else is said
  EXPECT_TRUE(CustomForms().isEmpty());
  DrainDeferredMessages();
  EXPECT_TRUE(Ui.Dialogs.isEmpty()) << SplitMessageMarkup(Ui.Dialogs.first().Text).Text.toStdString();
}

TEST_F(SharedCodeOnTheDemo, TheExplorerNamesEachConnection) {
  QStringList shown;
  TfrmExplorer explorer(Form.get());
  SetShellDialogScript([&](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmExplorer*>(&AForm);
    ASSERT_NE(form, nullptr);
    for (const auto& node : form->vtvRepository->RootNode()->Children)
      shown << form->vtvRepository->Model().Text(node.get(), 0);
    form->pbCancel->click();
  });
  explorer.Open();
  SetShellDialogScript(nullptr);
  shown.sort();
  EXPECT_EQ(shown, (QStringList{u"Demo (DEMO)"_s, u"Demo (DEMO, pgdemo)"_s}));
}
