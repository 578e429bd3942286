// A query whose dimension is no longer in the datamart, opened with File > Apri on the demo:
// the user refuses to choose a replacement (No to 7183), and the read ends with one message
// 9373 in the user's words; no document window stays open, none is added to the recent files.
#include <QFile>

#include <gtest/gtest.h>

#include "maindemofixture.h"
#include "query/query.h"
#include "query/queryfile.h"
#include "query/request.h"
#include "repository/dimension.h"
#include "repository/library.h"
#include "shell/customform.h"
#include "shell/recentfilelist.h"

namespace {

using namespace ulmaro::test;
using namespace Qt::StringLiterals;

class RefusedObjectRef : public TSMainWindowOnTheDemo {
 protected:
  void TearDown() override {
    SetOpenDialogHandler({});
    TSMainWindowOnTheDemo::TearDown();
  }
  QStringList ShownTexts() {
    DrainDeferredMessages();
    QStringList texts;
    // The text with its details, as the box shows them expanded.
    for (const TSMsgBoxRequest& request : Ui.Dialogs) {
      const TSMessageMarkup markup = SplitMessageMarkup(request.Text);
      texts << markup.Text + u'|' + markup.Details + u'|' + request.ExpandedText;
    }
    return texts;
  }
  // A query on the sales template by region, saved while the region had the code AGoneCode:
  // the file names a dimension the datamart does not hold.
  QString WriteQueryOnAGoneDimension(const QString& AName, const QString& AGoneCode) {
    const QString path = WriteQuery(AName);
    TSQueryFile query;
    EXPECT_TRUE(query.LoadFromFile(path));
    TSLibrary& library = *Sales()->Library;
    auto* region = static_cast<TSDimension*>(library.Dimensions.FindByCode(u"REGIONE"_s));
    EXPECT_NE(region, nullptr);
    if (!region) return path;
    query.GetQuery()->Request->LevelEntities.Add(region);
    region->SetCode(AGoneCode);
    EXPECT_TRUE(query.SaveToFile(path));
    region->SetCode(u"REGIONE"_s);
    query.UnlockFile();
    EXPECT_EQ(library.Dimensions.FindByCode(u"REGIONE"_s), region);
    Ui.Dialogs.clear();
    return path;
  }
};

}  // namespace

TEST_F(RefusedObjectRef, NoToTheReplacementEndsTheOpeningWithOneItalianMessage) {
  const QString path = WriteQueryOnAGoneDimension(u"regione.sqry"_s, u"REGIONE_SCOMPARSA"_s);
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray written = file.readAll();
  file.close();
  int asked = 0;
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString& ATitle) {
    ++asked;
    EXPECT_EQ(ATitle, u"Apri"_s);
    AFileNames = {path};
    return true;
  });
  Ui.QueueAnswer(TSMsgAnswer::No);

  ASSERT_NE(Form->mniFileOpen, nullptr);
  Form->mniFileOpen->trigger();

  EXPECT_EQ(asked, 1);
  const QStringList shown = ShownTexts();
  ASSERT_EQ(shown.size(), 2) << shown.join(u'\n').toStdString();
  EXPECT_EQ(shown[0].section(u'|', 0, 0),
            u"L'oggetto di tipo dimensione salvato con codice 'REGIONE_SCOMPARSA' non esiste; probabilmente è stato "
            "eliminato o rinominato. Vuoi procedere selezionando un oggetto sostitutivo?"_s);
  // The read error names the file and the user's refusal, in Italian.
  EXPECT_TRUE(shown[1].startsWith(u"Errore in lettura file 'regione.sqry'."_s)) << shown[1].toStdString();
  EXPECT_TRUE(shown[1].contains(u"Messaggio: 'Lettura annullata dall'utente.'."_s)) << shown[1].toStdString();
  EXPECT_FALSE(shown[1].contains(u"aborted"_s, Qt::CaseInsensitive)) << shown[1].toStdString();
  EXPECT_TRUE(CustomForms().isEmpty());
  EXPECT_EQ(Form->RecentFiles().IndexOf(path), -1);
  // The file stays as it was written.
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), written);
}
