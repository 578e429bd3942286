// The protection dialog: the page's objects with the kinds of their families, the tri-state
// checks of "Completa" and of each object, and what Ok and Cancel write.
#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include "designer/pageframehost.h"
#include "designer/pageframeprotection.h"
#include "gui/frame.h"
#include "gui/virtualtree.h"
#include "query/protectedobject.h"
#include "query/request.h"

namespace {

// A lockable part of a chosen family, named by its caption: a request standing in for the
// parts of a view page.
class TSTestPart : public TSRequest {
 public:
  TSTestPart(TSProtectionFamily AFamily, const QString& ACaption) : Family(AFamily), Caption(ACaption) {}
  TSProtectionFamily ProtectionFamily() const override { return Family; }
  QString ClassCaption() const override { return Caption; }

  TSProtectionFamily Family;
  QString Caption;
};

// Stands in for the page's document: the right to protect can be switched off, and the last value
// passed to SetModified is kept for the tests to read.
class TSProtectionTestDocument : public TSFrameDocument {
 public:
  bool CanDesign() const override { return true; }
  bool CanProtect() const override { return Protectable; }
  void SetModified(bool AValue) override { Modified = AValue; }
  bool Protectable = true;
  bool Modified = false;
};

// A page offering its parts, counting the protection updates it is asked for.
class TSProtectionTestPage : public TSDesignFrame, public TSProtectionPage {
 public:
  explicit TSProtectionTestPage(TSCustomFrame* AFrame) : TSDesignFrame(AFrame) {}
  void UpdateContent() override {}
  int ProtectionHelpContext() const override { return 900; }
  // Hands out the list exactly as the test filled it, null entries included, so a test can check
  // how the dialog copes with a gap.
  std::vector<TSProtectedObject*> ProtectedObjects() const override { return Parts; }
  void UpdateProtection() override { ++ProtectionUpdates; }

  // Points at parts the fixture owns; the page neither creates nor deletes them.
  std::vector<TSProtectedObject*> Parts;
  int ProtectionUpdates = 0;
};

// The dialog with its modal loop replaced by the test's actions.
class TfrmScriptedProtection : public TfrmPageFrameProtection {
 public:
  // Must be set before Open: RunModalLoop calls it unconditionally, and an empty std::function
  // throws std::bad_function_call.
  std::function<int(TfrmScriptedProtection&)> Loop;
  // The single top node, "Completa". The tests ask for it inside Loop, when Open has already
  // filled the tree.
  TSVirtualNode* Complete() const { return vtvProtectionKinds->RootNode()->Child(0); }
  // Counts the branches shown, not the entries of Parts. A null entry gets no branch, so with
  // {&Sheet, nullptr, &Report, &Response} index 1 is the report.
  TSVirtualNode* Branch(int AIndex) const { return Complete()->Child(AIndex); }

 protected:
  // Shows the form but runs no event loop: Loop acts on it synchronously, and its return value
  // takes the place of the modal result.
  int RunModalLoop() override {
    show();
    return Loop(*this);
  }
};

// Returns the result the dialog holds after its own Ok handler, so a test sees whether Ok ended as
// mrOk or as mrIgnore instead of dictating it.
int ClickOk(TfrmScriptedProtection& AForm) {
  AForm.pbOkClick();
  return AForm.result();
}

class PageFrameProtection : public ::testing::Test {
 protected:
  // Tying the frame to Document is what lets a test steer the right to protect and observe the
  // modified mark.
  PageFrameProtection() : Page(&Frame) { Frame.CustomFormFile = &Document; }

  // Declaration order matters here: Page takes the address of Frame, and Frame points to Document,
  // so each is built after what it refers to and destroyed before it.
  TSProtectionTestDocument Document;
  TSCustomFrame Frame;
  TSProtectionTestPage Page;
  // The parts start with no kinds locked, and each test gets fresh ones because the fixture is
  // rebuilt for every test.
  TSTestPart Sheet{TSProtectionFamily::prfResponseSheet, QStringLiteral("Foglio")};
  TSTestPart Report{TSProtectionFamily::prfPrintout, QStringLiteral("Stampa")};
  TSTestPart Response{TSProtectionFamily::prfResponse, QStringLiteral("Cartella di lavoro")};
};

TEST_F(PageFrameProtection, ListsEachObjectWithTheKindsOfItsFamily) {
  // A sheet without a chart: its report and the response follow it, nothing else.
  Sheet.ProtectionKinds = {TSProtectionKind::prkResponseSheetSort};
  Page.Parts = {&Sheet, nullptr, &Report, &Response};
  TfrmScriptedProtection form;
  QStringList texts;
  QList<Qt::CheckState> states;
  // Captions and states are gathered while the form is open and compared after Open returns. The
  // texts run top node, three branches, then the 11 kinds of the first branch: 15 in all.
  form.Loop = [&](TfrmScriptedProtection& AForm) {
    const TSVirtualNode* complete = AForm.Complete();
    texts << complete->Texts.value(0);
    states << complete->CheckState;
    for (const auto& branch : complete->Children) {
      texts << branch->Texts.value(0) + QStringLiteral(":") + QString::number(branch->ChildCount());
      states << branch->CheckState;
    }
    for (const auto& node : AForm.Branch(0)->Children) texts << node->Texts.value(0);
    return TSModalResult::mrCancel;
  };
  EXPECT_EQ(form.Open(Page), TSModalResult::mrCancel);
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Protezione"));
  EXPECT_EQ(form.property("helpContext").toInt(), 900);
  EXPECT_EQ(texts, (QStringList{QStringLiteral("Completa"), QStringLiteral("Foglio:11"), QStringLiteral("Stampa:5"),
                                QStringLiteral("Cartella di lavoro:1"), QStringLiteral("Livelli"),
                                QStringLiteral("Colonne"), QStringLiteral("Allarmi"), QStringLiteral("Ordinamento"),
                                QStringLiteral("Limitazione item"), QStringLiteral("Modalità virtuale"),
                                QStringLiteral("Campi calcolati"), QStringLiteral("Grafico"), QStringLiteral("Nome"),
                                QStringLiteral("Formato"), QStringLiteral("Aspetto")}));
  // One of the sheet's 11 kinds is locked, so its branch is mixed, and that alone makes "Completa"
  // mixed. The other two objects have no locks and stay unchecked.
  EXPECT_EQ(states, (QList<Qt::CheckState>{Qt::PartiallyChecked, Qt::PartiallyChecked, Qt::Unchecked, Qt::Unchecked}));
}

TEST_F(PageFrameProtection, CompletaChecksEverythingAndOneKindLessMakesItsBranchMixed) {
  Page.Parts = {&Sheet, &Report, &Response};
  TfrmScriptedProtection form;
  form.Loop = [](TfrmScriptedProtection& AForm) {
    TSVirtualTreeModel& model = AForm.vtvProtectionKinds->Model();
    // Checking the top node has to reach every kind below it; the report's branch, never touched
    // directly, is expected to be checked.
    model.SetCheckState(AForm.Complete(), Qt::Checked);
    // The second kind of a sheet, "Colonne", which the expected set below leaves out as
    // prkResponseSheetColumns. Reordering the kinds would break this index.
    TSVirtualNode* columns = AForm.Branch(0)->Child(1);
    model.SetCheckState(columns, Qt::Unchecked);
    EXPECT_EQ(AForm.Branch(0)->CheckState, Qt::PartiallyChecked);
    EXPECT_EQ(AForm.Complete()->CheckState, Qt::PartiallyChecked);
    EXPECT_EQ(AForm.Branch(1)->CheckState, Qt::Checked);
    return ClickOk(AForm);
  };
  EXPECT_EQ(form.Open(Page), TSModalResult::mrOk);
  // Built from the enumeration rather than listed: the 11 sheet kinds less the columns leave 10.
  TSProtectionKinds sheetKinds;
  for (TSProtectionKind kind : EnumValues<TSProtectionKind>())
    if (ProtectionFamilyOf(kind) == TSProtectionFamily::prfResponseSheet &&
        kind != TSProtectionKind::prkResponseSheetColumns)
      sheetKinds.Include(kind);
  EXPECT_EQ(Sheet.ProtectionKinds, sheetKinds);
  EXPECT_TRUE(Report.ProtectionKinds.Contains(TSProtectionKind::prkReportPaperPrefs));
  EXPECT_EQ(Response.ProtectionKinds, TSProtectionKinds{TSProtectionKind::prkResponseSheets});
  // Three parts change, yet the page is asked to update only once.
  EXPECT_EQ(Page.ProtectionUpdates, 1);
}

// Like every design form's: the page is told of no change, so its document stays unmodified.
TEST_F(PageFrameProtection, OkWithoutAChangeWritesNothingAndAnswersIgnore) {
  // Starting from a lock already set shows that Ok keeps it, which an empty set could not prove.
  Sheet.ProtectionKinds = {TSProtectionKind::prkResponseSheetName};
  Page.Parts = {&Sheet};
  TfrmScriptedProtection form;
  form.Loop = ClickOk;
  EXPECT_EQ(form.Open(Page), TSModalResult::mrIgnore);
  EXPECT_FALSE(form.IsChangedFromBackup());
  EXPECT_EQ(Sheet.ProtectionKinds, TSProtectionKinds{TSProtectionKind::prkResponseSheetName});
  EXPECT_EQ(Page.ProtectionUpdates, 0);
}

TEST_F(PageFrameProtection, CancelLeavesEverySetAsItWas) {
  Report.ProtectionKinds = {TSProtectionKind::prkReportLook};
  Page.Parts = {&Report};
  TfrmScriptedProtection form;
  form.Loop = [](TfrmScriptedProtection& AForm) {
    // Clears the one lock in the tree, so the set would end up empty if edits were written before
    // Ok.
    AForm.vtvProtectionKinds->Model().SetCheckState(AForm.Complete(), Qt::Unchecked);
    AForm.reject();
    return TSModalResult::mrCancel;
  };
  EXPECT_EQ(form.Open(Page), TSModalResult::mrCancel);
  EXPECT_EQ(Report.ProtectionKinds, TSProtectionKinds{TSProtectionKind::prkReportLook});
}

// The page's command opens the dialog through the designer; a change on Ok marks the
// document, Cancel does not.
TEST_F(PageFrameProtection, ThePagesCommandMarksTheDocumentOnlyForAChange) {
  InstallDesigner();
  Page.Parts = {&Response};
  // Cancel goes first because Modified is not reset between passes; after an Ok it would already
  // be true.
  for (const bool ok : {false, true}) {
    // Queued before the dialog opens, since the call below blocks in the real modal loop. The
    // timer fires inside that loop and closes the form.
    QTimer::singleShot(0, [ok] {
      auto* form = qobject_cast<TfrmPageFrameProtection*>(QApplication::activeModalWidget());
      ASSERT_NE(form, nullptr);
      TSVirtualTreeModel& model = form->vtvProtectionKinds->Model();
      model.SetCheckState(model.Root()->Child(0), Qt::Checked);
      ok ? form->pbOkClick() : form->reject();
    });
    Page.OpenPageFrameProtectionForm();
    EXPECT_EQ(Document.Modified, ok);
    // A response has a single kind, so checking "Completa" locks exactly that one, and the set
    // stays empty only on the cancelled pass.
    EXPECT_EQ(Response.ProtectionKinds.IsEmpty(), !ok);
  }
  UninstallDesigner();
}

// The locks are the author's: without the document's right the dialog writes nothing.
TEST_F(PageFrameProtection, ADocumentWithoutTheRightKeepsItsLocks) {
  Document.Protectable = false;
  Page.Parts = {&Sheet};
  TfrmScriptedProtection form;
  form.Loop = [](TfrmScriptedProtection& AForm) {
    // The test does not care whether the tree refuses the check or Ok discards it; only the
    // outcome counts.
    AForm.vtvProtectionKinds->Model().SetCheckState(AForm.Complete(), Qt::Checked);
    return ClickOk(AForm);
  };
  EXPECT_EQ(form.Open(Page), TSModalResult::mrIgnore);
  EXPECT_TRUE(Sheet.ProtectionKinds.IsEmpty());
  EXPECT_EQ(Page.ProtectionUpdates, 0);
}

TEST(ProtectionFamilies, EveryFamilyHoldsTheKindsItsPartsOffer) {
  QMap<TSProtectionFamily, int> counts;
  // QMap's operator[] inserts a zero for a family not seen yet, so counting needs no setup.
  for (TSProtectionKind kind : EnumValues<TSProtectionKind>()) ++counts[ProtectionFamilyOf(kind)];
  // These totals change whenever a kind is added to a family. The 5 and the 11 also appear in the
  // branch texts expected by the listing test, "Stampa:5" and "Foglio:11".
  EXPECT_EQ(counts[TSProtectionFamily::prfChart], 3);
  EXPECT_EQ(counts[TSProtectionFamily::prfPrintout], 5);
  EXPECT_EQ(counts[TSProtectionFamily::prfRequest], 6);
  EXPECT_EQ(counts[TSProtectionFamily::prfResponse], 1);
  EXPECT_EQ(counts[TSProtectionFamily::prfResponseSheet], 11);
  EXPECT_EQ(ProtectionFamilyOf(TSProtectionKind::prkRequestTime), TSProtectionFamily::prfRequest);
  EXPECT_EQ(ProtectionFamilyOf(TSProtectionKind::prkResponseSheets), TSProtectionFamily::prfResponse);
}

}  // namespace
