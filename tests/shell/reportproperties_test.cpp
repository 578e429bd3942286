// The base of the report settings dialogs, through a dialog of the tests' own: pages tied
// to protected parts are disabled and tell why once per part and opening, the merge-tag
// texts come from the document and the report, and Apply is offered, and the preview
// refreshed, only when the print preview opened the dialog.
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "gui/pagecontrol.h"
#include "gui/smalldialogs.h"
#include "notedocument.h"
#include "printing/printout.h"
#include "printing/report.h"
#include "shell/paperpatternframe.h"
#include "shell/reportproperties.h"
#include "support/scripteddocumenthost.h"
#include "support/scriptedui.h"

namespace ulmaro::test {
namespace {

class TSPropertiesTestReport : public TSReport {
  TS_TAGFILE_CLASS(TSPropertiesTestReport, TSReport)

 public:
  using TSReport::TSReport;
  QString GetAutomaticTitle() const override { return QStringLiteral("Vendite per agente"); }
  TSReportKind Kind() const override { return TSReportKind::rkResponseSheet; }
  int ProtectionImageIndex() const override { return 0; }

 protected:
  // These dialogs never print.
  std::unique_ptr<TSPrintout> AcquirePrintout() override { return nullptr; }
};

// Parameters (tied), cover (tied) and a general page tied to nothing, each with a box.
class TfrmTestReportProperties : public TfrmReportProperties {
 public:
  using TfrmReportProperties::TfrmReportProperties;
  TSPageControl* Pages = nullptr;
  QList<QCheckBox*> Boxes;

 protected:
  void InternalOpen() override {
    Pages = new TSPageControl(ClientArea());
    ClientArea()->setLayout(new QVBoxLayout);
    ClientArea()->layout()->addWidget(Pages);
    int help = 100;
    for (const QString& caption : {QStringLiteral("Parametri"), QStringLiteral("Copertina"), QStringLiteral("Generale")}) {
      auto* page = new QWidget;
      page->setProperty("helpContext", help++);
      auto* layout = new QVBoxLayout(page);
      Boxes << new QCheckBox(caption, page);
      layout->addWidget(Boxes.last());
      Pages->addTab(page, caption);
    }
    InitProtectionPage(Pages->widget(0), TSProtectionKind::prkReportParams);
    InitProtectionPage(Pages->widget(1), TSProtectionKind::prkReportCoverPrefs);
    SetPageControl(Pages);
  }
};

class ReportPropertiesTest : public testing::Test {
 protected:
  void SetUp() override { Host.Notify = true; }
  void TearDown() override {
    SetDialogFormScript(nullptr);
    SetPrintPreviewHost(nullptr);
  }
  int Run(const std::function<void(TfrmTestReportProperties&)>& AScript) {
    SetDialogFormScript([&](TfrmDialogForm& AForm) { AScript(dynamic_cast<TfrmTestReportProperties&>(AForm)); });
    TfrmTestReportProperties dialog;
    return dialog.Open(&File, &Report);
  }
  TSScriptedDocumentHost Host;
  TSScriptedMessageUI UI;
  TSNoteFile File;
  TSPropertiesTestReport Report;
};

TEST_F(ReportPropertiesTest, ProtectedPageDisabledAndToldOncePerOpening) {
  Report.ProtectionKinds.Include(TSProtectionKind::prkReportCoverPrefs);
  for (int opening = 0; opening < 2; ++opening) {
    const qsizetype before = UI.Dialogs.size();
    Run([&](TfrmTestReportProperties& AForm) {
      EXPECT_EQ(AForm.Pages->currentIndex(), 0);
      EXPECT_TRUE(AForm.Boxes[0]->isEnabled());
      EXPECT_FALSE(AForm.Boxes[1]->isEnabled());
      EXPECT_TRUE(AForm.Boxes[2]->isEnabled());
      AForm.Activate();
      EXPECT_EQ(UI.Dialogs.size(), before);
      AForm.Pages->setCurrentIndex(1);
      EXPECT_EQ(UI.Dialogs.size(), before + 1);
      AForm.Pages->setCurrentIndex(2);
      AForm.Pages->setCurrentIndex(1);
      AForm.Activate();
      EXPECT_EQ(UI.Dialogs.size(), before + 1);
    });
  }
  EXPECT_EQ(UI.Dialogs.size(), 2);
}

TEST_F(ReportPropertiesTest, FirstPageProtectedToldAtActivation) {
  Report.ProtectionKinds.Include(TSProtectionKind::prkReportParams);
  Report.ProtectionKinds.Include(TSProtectionKind::prkReportFormat);
  Run([&](TfrmTestReportProperties& AForm) {
    AForm.Activate();
    EXPECT_EQ(UI.Dialogs.size(), 1);
    // A page tied to nothing never tells, the report's other protections notwithstanding.
    AForm.Pages->setCurrentIndex(2);
    EXPECT_EQ(UI.Dialogs.size(), 1);
  });
}

TEST_F(ReportPropertiesTest, HelpContextFollowsTheActivePage) {
  Run([&](TfrmTestReportProperties& AForm) {
    AForm.Pages->setCurrentIndex(2);
    EXPECT_EQ(AForm.Pages->property("helpContext").toInt(), 102);
    // A sub-dialog changed it; the next activation brings it back.
    AForm.Pages->setProperty("helpContext", 7);
    AForm.Activate();
    EXPECT_EQ(AForm.Pages->property("helpContext").toInt(), 102);
  });
}

TEST_F(ReportPropertiesTest, MergeTagTextsFromTheReportBeforeThePages) {
  Run([&](TfrmTestReportProperties& AForm) {
    EXPECT_EQ(AForm.MergeTagStringProvider().TagString(TSMergeTagKind::mtkTitle), QStringLiteral("Vendite per agente"));
    EXPECT_TRUE(AForm.framePaperPatternHelper->isHidden());
  });
  // Every settings object the pages edit exists.
  EXPECT_NE(Report.CoverPrefs, nullptr);
  EXPECT_NE(Report.PaperPrefs, nullptr);
}

class ScriptedPreview : public TSPrintPreviewHost {
 public:
  QWidget Form;
  int Updates = 0;
  QWidget* PreviewForm() override { return &Form; }
  void UpdatePreview() override { ++Updates; }
};

TEST_F(ReportPropertiesTest, ApplyOnlyFromThePreviewWhichIsRefreshed) {
  ScriptedPreview preview;
  SetPrintPreviewHost(&preview);
  // Opened from elsewhere: no Apply, Ok with a change answers mrOk, nothing refreshed.
  int result = Run([&](TfrmTestReportProperties& AForm) {
    EXPECT_FALSE(AForm.CanApply());
    Report.Options.Include(TSReportOption::roCustomTitle);
    AForm.pbOk->click();
  });
  EXPECT_EQ(result, TSModalResult::mrOk);
  EXPECT_EQ(preview.Updates, 0);
  // Opened from the preview: Apply refreshes it, Cancel after it too, and restores.
  preview.Form.show();
  QApplication::setActiveWindow(&preview.Form);
  ASSERT_EQ(QApplication::activeWindow(), &preview.Form);
  const bool before = Report.Options.Contains(TSReportOption::roCustomTitle);
  result = Run([&](TfrmTestReportProperties& AForm) {
    EXPECT_TRUE(AForm.CanApply());
    Report.Options.Exclude(TSReportOption::roCustomTitle);
    AForm.pbApply->click();
    EXPECT_EQ(preview.Updates, 1);
    AForm.pbCancel->click();
  });
  EXPECT_EQ(result, TSModalResult::mrCancel);
  EXPECT_EQ(preview.Updates, 2);
  EXPECT_EQ(Report.Options.Contains(TSReportOption::roCustomTitle), before);
  // Ok without a change answers mrIgnore.
  result = Run([&](TfrmTestReportProperties& AForm) { AForm.pbOk->click(); });
  EXPECT_EQ(result, TSModalResult::mrIgnore);
}

}  // namespace
}  // namespace ulmaro::test
