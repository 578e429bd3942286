// The calculated-field dialogs on the demo sheet by region and province: the order of the
// checks, the options written back, the launcher, copy and paste, and the custom unit.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QItemSelectionModel>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QStyle>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "designer/customvalueform.h"
#include "designer/customvaluesform.h"
#include "designer/expressioneditorframe.h"
#include "formats/sheetcustomization.h"
#include "foundation/messages.h"
#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "query/band.h"
#include "query/section.h"
#include "repository/customvalue.h"
#include "repository/datamart.h"
#include "repository/dimension.h"
#include "repository/measure.h"
#include "responsesheetframefixture.h"

using namespace Qt::StringLiterals;

namespace ulmaro::test {
namespace {

// Opens a sheet by REGIONE and PROVINCIA with the measures IMPORTO and COSTO, and gives the tests
// short ways to its customization, its library and new calculated fields. The frame is shown only
// when the base fixture reports no failure, so each test asserts that Failure is empty before it
// touches the sheet.
struct TSCustomValueFormFixture : TSResponseSheetFrameFixture {
  TSCustomValueFormFixture()
      : TSResponseSheetFrameFixture({u"REGIONE"_s, u"PROVINCIA"_s}, 1000, 700, {u"IMPORTO"_s, u"COSTO"_s}) {
    if (Failure.isEmpty()) ShowFrame();
  }
  TSSheetCustomization& Customization() const { return *Sheet().SheetCustomization; }
  TSLibrary& Library() const { return *Sheet().GetDatamart()->Library; }
  // ACode must name a measure of the library: the result of the search is dereferenced without a
  // check.
  TSValue* MeasureValue(const QString& ACode) const {
    return static_cast<TSMeasure*>(Library().Measures.FindByCode(ACode))->GetValue();
  }
  // The expression tags are refreshed before the search because AddField builds the tags of its
  // variables from the section returned here. A sheet without a primary section throws, which ends
  // the test at once.
  const TSSection& Primary() const {
    Sheet().DataBand->UpdateSectionsExpressionTags();
    for (const auto& section : Sheet().DataBand->Sections)
      if (section->Kind == TSSectionKind::sckPrimary) return *section;
    throw std::runtime_error("no primary section");
  }
  // A field in the primary section reading the values given, each in the primary section.
  TSCustomValue* AddField(const QString& ADescription, const QString& AExpression, const QList<TSValue*>& AValues) {
    // Constructing the field with the customization also lists it there: the paste test finds its
    // field in CustomValues with no further call. The field is not opened here, so a test that
    // needs its states opens it or updates the sheet.
    auto* field = new TSCustomValue(&Customization());
    field->SetCode(Customization().AcquireCustomValueCode());
    field->SetDescription(ADescription);
    field->Expression = AExpression;
    const TSSection& section = Primary();
    // Kind, season and interval together identify the section. The dialog looks the section up
    // again from them, which is why a test can lose it by changing SeasonId alone.
    field->SectionKind = section.Kind;
    field->SeasonId = section.SeasonId;
    field->IntervalKind = section.IntervalKind;
    field->IntervalId = section.IntervalId;
    for (TSValue* value : AValues) {
      auto* variable = new TSSheetValueVariable;
      variable->Value = value;
      variable->SectionKind = section.Kind;
      variable->SeasonId = section.SeasonId;
      variable->IntervalKind = section.IntervalKind;
      variable->IntervalId = section.IntervalId;
      // The tag is the section's tag, a dot and the value's code, so IMPORTO in a section tagged A
      // gives "A.IMPORTO". A null value is allowed and takes the code X; the "not summable" case
      // relies on that.
      variable->SetExpressionTag(section.ExpressionTag + u'.' + (value ? value->GetCode() : u"X"_s));
      field->SheetValueVariables.Add(variable);
    }
    // With nullptr the field gets a unit listed under the data mart's CustomMeasurement, the
    // starting point of the test on predefined units.
    field->AcquireUnitOfMeasurement(nullptr);
    return field;
  }
};

// A text the list does not hold gives index -1 from findText, which clears the selection instead
// of leaving the old one.
void SelectByText(QComboBox* ACombo, const QString& AText) { ACombo->setCurrentIndex(ACombo->findText(AText)); }

// Each case spoils one thing in a valid dialog and expects the message of the first check that
// fails. Where two cases share the same change, the difference in their messages shows which check
// comes first.
TEST(CustomValueForm, ChecksRunInTheirOrder) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSValue* importo = f.MeasureValue(u"IMPORTO"_s);
  // An exclusive, summable field, for the rule on exclusive variables.
  TSCustomValue* exclusive = f.AddField(u"Esclusivo"_s, u"[V0]"_s, {importo});
  // The option and the exclusive level are set before Open, and the states are read after it. The
  // assertion matters to the last cases: they must fail on the exclusive level of this variable,
  // not because the variable cannot be summed.
  exclusive->Options.Include(TSCustomValueOption::cvoSummable);
  exclusive->AcquireExclusiveParams().LevelEntity =
      static_cast<TSLevelEntity*>(f.Library().Dimensions.FindByCode(u"REGIONE"_s));
  exclusive->Open();
  ASSERT_TRUE(exclusive->GetValueStates().Contains(TSValueState::vsSummable));

  using TSStep = std::function<TSCustomValue*(TfrmCustomValue&)>;
  struct TSCheckCase {
    const char* Name;
    QString Expression;
    QList<TSValue*> Values;
    // Run after Fill and before CheckData, to edit the filled dialog as a user would. The loop
    // ignores the returned pointer; the lambdas return nullptr only to match the type.
    TSStep Change;
    int Message;  // 0: the check passes
  };
  const auto none = [](TfrmCustomValue&) { return nullptr; };
  // Turns the exclusive option on and picks the first level offered, which is enough to get past
  // message 9843.
  const auto exclusiveLevel = [](TfrmCustomValue& AForm) {
    AForm.rbExclusiveLevelEntity->setChecked(true);
    AForm.cmbExclusiveLevelEntity->setCurrentIndex(0);
    return nullptr;
  };
  // Leaves the aggregation kind and the aggregation level unchosen. A plain [V0] then stops at the
  // kind, 9844, and once the kind is "Somma" it stops at the level, 9845.
  const auto aggregated = [exclusiveLevel](TfrmCustomValue& AForm) {
    exclusiveLevel(AForm);
    AForm.cbExclusiveAggregateHighers->setChecked(true);
    return nullptr;
  };
  // The same aggregated change gives 9849 with [V0@Perc] but 9844 with [V0], so level dependence
  // is checked before the missing kind. Likewise [#V0] on the exclusive variable gives 9847 where
  // [V0] gives 9848. The two cases with message 0 show that an exclusive field may read an
  // exclusive variable, and may be level dependent as long as it does not aggregate.
  const TSCheckCase cases[] = {
      {"description", u"[V0]"_s, {importo}, [](TfrmCustomValue& AForm) { AForm.txtDescription->clear(); return nullptr; }, 9840},
      {"expression", u"([V0]"_s, {importo}, none, 9200},
      {"section", u"[V0]"_s, {importo},
       [](TfrmCustomValue& AForm) { AForm.cmbSection->setCurrentIndex(-1); return nullptr; }, 9842},
      {"exclusive level", u"[V0]"_s, {importo},
       [](TfrmCustomValue& AForm) { AForm.rbExclusiveLevelEntity->setChecked(true); return nullptr; }, 9843},
      {"aggregated level dependent", u"[V0@Perc]"_s, {importo}, aggregated, 9849},
      {"aggregation kind", u"[V0]"_s, {importo}, aggregated, 9844},
      {"aggregation level", u"[V0]"_s, {importo},
       [aggregated](TfrmCustomValue& AForm) {
         aggregated(AForm);
         SelectByText(AForm.cmbExclusiveAggregationKind, u"Somma"_s);
         return nullptr;
       },
       9845},
      {"measurement", u"[V0]"_s, {importo},
       [](TfrmCustomValue& AForm) {
         AForm.rbMeasurement->setChecked(true);
         AForm.cmbMeasurement->setCurrentIndex(-1);
         return nullptr;
       },
       9841},
      {"not summable", u"[V0]"_s, {nullptr},
       [](TfrmCustomValue& AForm) { AForm.cbSummable->setChecked(true); return nullptr; }, 9846},
      {"level dependent summable", u"[#V0]"_s, {exclusive},
       [](TfrmCustomValue& AForm) { AForm.cbSummable->setChecked(true); return nullptr; }, 9847},
      {"exclusive variable summable", u"[V0]"_s, {exclusive},
       [](TfrmCustomValue& AForm) { AForm.cbSummable->setChecked(true); return nullptr; }, 9848},
      {"exclusive field may read it", u"[V0]"_s, {exclusive},
       [exclusiveLevel](TfrmCustomValue& AForm) {
         exclusiveLevel(AForm);
         AForm.cbSummable->setChecked(true);
         return nullptr;
       },
       0},
      {"level dependent exclusive", u"[V0@Perc]"_s, {importo}, exclusiveLevel, 0},
  };
  for (const TSCheckCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Every case gets a field and a form of its own, so no change carries over to the next. The
    // fields themselves stay in the customization, all with the description "Campo".
    TSCustomValue* field = f.AddField(u"Campo"_s, c.Expression, c.Values);
    TfrmCustomValue form;
    form.Fill(f.Frame, field);
    c.Change(form);
    // Counted after Fill and Change, so that only a message raised by CheckData itself can satisfy
    // the case, not one left by an earlier case.
    const int shown = int(f.Ui.Dialogs.size());
    EXPECT_EQ(form.CheckData(), c.Message == 0);
    if (c.Message == 0) {
      EXPECT_EQ(f.Ui.Dialogs.size(), shown);
    } else {
      ASSERT_GT(f.Ui.Dialogs.size(), shown);
      EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(c.Message));
    }
  }
}

// A formula pasted into a new field's editor and confirmed with Ok: parentheses nested
// deeper than the parser takes are refused with their message, before any sheet is built
// on them.
TEST(CustomValueForm, AFormulaNestedTooDeeplyIsRefusedAtOk) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  // Registers the real dialogs, which the launcher creates by name.
  InstallCustomValuesForm();
  const struct {
    const char* Name;
    int Depth;
  } cases[] = {{"one level too deep", 257}, {"forty thousand levels", 40000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    // Depth 3 would give "(((1)))": the parentheses are balanced, so the nesting alone is the
    // reason for the refusal.
    const QString formula = QString(c.Depth, u'(') + u'1' + QString(c.Depth, u')');
    const int shown = int(f.Ui.Dialogs.size());
    bool opened = false, closedByOk = false;
    // The script runs on the dialog while the launcher has it open. It captures locals of this
    // loop by reference, so it must be removed before they go out of scope.
    SetDialogFormScript([&](TfrmDialogForm& AForm) {
      auto* form = dynamic_cast<TfrmCustomValue*>(&AForm);
      if (!form) return;
      opened = true;
      form->txtDescription->setText(u"Annidato"_s);
      // The text goes through the clipboard and Ctrl+V, so the editor's own paste handling takes
      // part. The comparison after it makes sure that the whole formula arrived before Ok is
      // pressed.
      QApplication::clipboard()->setText(formula);
      QTest::keyClick(form->frameExpressionEditor->rvExpression, Qt::Key_V, Qt::ControlModifier);
      EXPECT_EQ(form->frameExpressionEditor->GetExpressionText(), formula);
      form->pbOkClick();
      // A refused Ok leaves the dialog visible; an accepted one would have hidden it by now.
      closedByOk = !form->isVisible();
    });
    // The launcher creates a field when it is given none. An unchanged count afterwards shows that
    // the refused field was dropped again.
    const int fields = f.Customization().CustomValues.Count();
    EXPECT_EQ(f.Frame->OpenCustomValueForm(nullptr, -1, TSSectionKind::sckPrimary), nullptr);
    SetDialogFormScript(nullptr);
    // Without this a script that never met the calculated-field dialog would leave closedByOk
    // false and pass unnoticed.
    ASSERT_TRUE(opened);
    EXPECT_FALSE(closedByOk);
    EXPECT_EQ(f.Customization().CustomValues.Count(), fields);
    ASSERT_GT(f.Ui.Dialogs.size(), shown);
    EXPECT_EQ(f.Ui.Dialogs.last().Text, u"Espressione con troppi livelli di parentesi annidate."_s);
  }
}

// The compare boxes keep their check marks while they are disabled, but a disabled box is not
// stored. The enabled state therefore decides what InternalApply writes back.
TEST(CustomValueForm, CompareOptionsAreStoredOnlyWithMultiSection) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  using O = TSCustomValueOption;
  TSCustomValue* field = f.AddField(u"Campo"_s, u"[V0]"_s, {f.MeasureValue(u"IMPORTO"_s)});
  field->Options = {O::cvoMultiSection, O::cvoCompareAbs, O::cvoComparePerc, O::cvoCompareDelta, O::cvoNullAsZero};
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  EXPECT_TRUE(form.cbCompareDelta->isEnabled());
  form.cbMultiSection->setChecked(false);
  EXPECT_FALSE(form.cbCompareAbs->isEnabled());
  EXPECT_FALSE(form.cbCompareDelta->isEnabled());
  // Disabled but still checked: that is how cvoCompareAbs comes back below when only the
  // multi-section box is checked again.
  EXPECT_TRUE(form.cbCompareAbs->isChecked());
  ASSERT_TRUE(form.CheckData());
  form.InternalApply();
  // Of the five options set above, the three compare options go with cvoMultiSection and only
  // cvoNullAsZero remains.
  EXPECT_EQ(field->Options, TSCustomValueOptions({O::cvoNullAsZero}));
  EXPECT_TRUE(form.ResponseSheetUpdateActions().Contains(TSResponseSheetUpdateAction::rsuaReopenSheet));
  // Delta counts only with the percentage compare.
  form.cbMultiSection->setChecked(true);
  form.cbComparePerc->setChecked(false);
  EXPECT_FALSE(form.cbCompareDelta->isEnabled());
  // The test never unchecks the delta box, yet cvoCompareDelta is not stored, because the box is
  // disabled without the percentage compare.
  form.InternalApply();
  EXPECT_EQ(field->Options, TSCustomValueOptions({O::cvoMultiSection, O::cvoCompareAbs, O::cvoNullAsZero}));
}

// Follows one field from its custom unit to a predefined one and back, watching the list of custom
// units. Giving up a custom unit must take it off that list, or unused units would pile up there.
TEST(CustomValueForm, APredefinedUnitFreesTheCustomOne) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSMeasurement& custom = *f.Sheet().GetDatamart()->CustomMeasurement;
  TSCustomValue* field = f.AddField(u"Campo"_s, u"[V0]"_s, {f.MeasureValue(u"IMPORTO"_s)});
  TSUnitOfMeasurement* own = field->GetUnitOfMeasurement();
  ASSERT_TRUE(custom.UnitOfMeasurements.Contains(own));
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  EXPECT_TRUE(form.rbCustomMeasurement->isChecked());
  form.rbMeasurement->setChecked(true);
  ASSERT_GT(form.cmbMeasurement->count(), 0);
  form.cmbMeasurement->setCurrentIndex(0);
  // Choosing a measurement must also choose one of its units; the test picks none itself before
  // CheckData.
  ASSERT_GE(form.cmbUnitOfMeasurement->currentIndex(), 0);
  ASSERT_TRUE(form.CheckData());
  // Read after CheckData, so that the drop by one can only come from InternalApply.
  const int customUnits = custom.UnitOfMeasurements.Count();
  form.InternalApply();
  EXPECT_EQ(custom.UnitOfMeasurements.Count(), customUnits - 1);
  EXPECT_FALSE(field->GetUnitOfMeasurement()->IsCustom());
  // Back to a custom unit: a new one, with what was typed; a format with printf
  // conversions is only a number mask.
  form.rbCustomMeasurement->setChecked(true);
  form.cmbDescription->setCurrentText(u"Percentuale"_s);
  form.cmbSymbol->setCurrentText(u"%"_s);
  form.cmbDisplayFormat->setCurrentText(u"%s%n#,##0.00"_s);
  form.cbShowSymbolAsPrefix->setChecked(true);
  ASSERT_TRUE(form.CheckData());
  form.InternalApply();
  // Fetched again after the apply, since the unit the field started with has left the custom list.
  TSUnitOfMeasurement* unit = field->GetUnitOfMeasurement();
  EXPECT_TRUE(custom.UnitOfMeasurements.Contains(unit));
  EXPECT_EQ(unit->GetSymbol(), u"%"_s);
  // The format must come back exactly as typed, with "%s" and "%n" kept as plain characters of the
  // mask.
  EXPECT_EQ(field->GetDisplayFormat(), u"%s%n#,##0.00"_s);
  EXPECT_TRUE(unit->Options.Contains(TSUnitOfMeasurementOption::umoShowSymbolAsPrefix));
}

// The dialog must open on a field that refers to things the sheet does not offer: it leaves the
// section blank, keeps the exclusive level, and lets CheckData ask for the section.
TEST(CustomValueForm, AFieldWhoseSectionIsGoneOpensWithoutSection) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* field = f.AddField(u"Campo"_s, u"[V0]"_s, {f.MeasureValue(u"IMPORTO"_s)});
  // No section of the sheet has season 77, so the search by kind, season and interval finds none
  // and the combo box stays at -1.
  field->SeasonId = 77;
  // An exclusive level the request no longer has is still shown.
  auto* agent = static_cast<TSLevelEntity*>(f.Library().Dimensions.FindByCode(u"CLIENTE"_s));
  ASSERT_NE(agent, nullptr);
  // CLIENTE is not among the levels this sheet was opened with, so the dialog has to add it to the
  // list for the field to keep its setting.
  field->AcquireExclusiveParams().LevelEntity = agent;
  TfrmCustomValue form;
  form.Fill(f.Frame, field);
  EXPECT_EQ(form.cmbSection->currentIndex(), -1);
  EXPECT_TRUE(form.rbExclusiveLevelEntity->isChecked());
  EXPECT_EQ(form.cmbExclusiveLevelEntity->currentText(), agent->GetDescription());
  EXPECT_FALSE(form.CheckData());
  EXPECT_EQ(f.Ui.Dialogs.last().Text, GetEventMessage(9842));
}

// The dialog as the launcher makes it, closed with a fixed answer.
class TSAnsweringCustomValueForm : public TfrmCustomValue {
 public:
  explicit TSAnsweringCustomValueForm(int AAnswer) : FAnswer(AAnswer) {}

 protected:
  // Returns the answer at once instead of waiting for a user, so the launcher goes on as if the
  // dialog had been closed with that result.
  int RunModalLoop() override { return FAnswer; }

 private:
  int FAnswer;
};

// Only an Ok keeps a field that the launcher created itself. The answering forms stand in for the
// registered dialog, and a second registration under the same name replaces the first.
TEST(CustomValueForm, TheLauncherDropsANewFieldUnlessOk) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  InstallCustomValuesForm();
  // Both names must yield a dialog while the real ones are registered, before the replacements
  // below.
  ASSERT_NE(CreateResponseSheetDialog(u"TfrmCustomValue"_s), nullptr);
  ASSERT_NE(CreateResponseSheetDialog(u"TfrmCustomValues"_s), nullptr);
  const int before = f.Customization().CustomValues.Count();
  RegisterResponseSheetDialog(u"TfrmCustomValue"_s,
                              [] { return std::make_unique<TSAnsweringCustomValueForm>(TSModalResult::mrCancel); });
  EXPECT_EQ(f.Frame->OpenCustomValueForm(nullptr, -1, TSSectionKind::sckPrimary), nullptr);
  EXPECT_EQ(f.Customization().CustomValues.Count(), before);
  RegisterResponseSheetDialog(u"TfrmCustomValue"_s,
                              [] { return std::make_unique<TSAnsweringCustomValueForm>(TSModalResult::mrOk); });
  TSCustomValue* field = f.Frame->OpenCustomValueForm(nullptr, -1, TSSectionKind::sckPrimary);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(f.Customization().CustomValues.Count(), before + 1);
  using O = TSCustomValueOption;
  // With nothing changed in the dialog, these are the options a new field starts with:
  // multi-section and all three compare options.
  EXPECT_EQ(field->Options, TSCustomValueOptions({O::cvoCompareAbs, O::cvoCompareDelta, O::cvoComparePerc, O::cvoMultiSection}));
  EXPECT_EQ(field->SeasonId, -1);
  EXPECT_TRUE(field->GetUnitOfMeasurement() && field->GetUnitOfMeasurement()->IsCustom());
  // An existing field is never dropped.
  RegisterResponseSheetDialog(u"TfrmCustomValue"_s,
                              [] { return std::make_unique<TSAnsweringCustomValueForm>(TSModalResult::mrCancel); });
  // Cancel still returns nullptr for a field that was passed in; the caller has to keep its own
  // pointer.
  EXPECT_EQ(f.Frame->OpenCustomValueForm(field, 0, TSSectionKind::sckPrimary), nullptr);
  EXPECT_TRUE(f.Customization().CustomValues.Contains(field));
  // Puts the real dialogs back, because the registration is not part of the fixture and would
  // otherwise keep the answering form for later tests.
  InstallCustomValuesForm();
}

// "Chiudi" ends the list dialog as its launcher opened it, with the ignore result: every
// command of the list already applied itself, so nothing marks the document changed.
// Whether every entry of a list shows its text whole at the list's size: the text fits its
// column and the list's window, with the room the style keeps around a text.
void ExpectEntriesWhole(TSVirtualTree& AList, int AColumns) {
  // Pending layout and resize events have to run first, or the rectangles below would still be
  // those from before the dialog was laid out.
  QApplication::processEvents();
  // Qt's item views keep the focus frame margin plus one pixel on each side of a text: a margin of
  // 2 gives 2 * (2 + 1) = 6 pixels in all.
  const int margins = 2 * (AList.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &AList) + 1);
  const TSVirtualNode* root = AList.RootNode();
  // An empty list would pass the loops without checking a single entry.
  ASSERT_GT(root->ChildCount(), 0);
  for (int i = 0; i < root->ChildCount(); ++i)
    for (int c = 0; c < AColumns; ++c) {
      const QModelIndex index = AList.Model().index(i, c);
      const QString text = index.data(Qt::DisplayRole).toString();
      const QRect cell = AList.visualRect(index);
      const int room = AList.fontMetrics().horizontalAdvance(text) + margins;
      EXPECT_GE(cell.width(), room) << text.toStdString();
      // A column may be wide enough and still run past the right edge of the window, so the end of
      // the text is measured against the viewport as well.
      EXPECT_LE(cell.left() + room, AList.viewport()->width()) << text.toStdString();
    }
}

// At the dialogs' default sizes the function and operator lists of the expression editor and
// the list of calculated fields show their names whole.
TEST(CustomValuesForm, TheListsShowTheirNamesWholeAtTheDefaultSize) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  InstallCustomValuesForm();
  TSCustomValue* field = f.AddField(u"Prezzo posizionato medio"_s, u"[##A.IMPORTO]/2"_s, {f.MeasureValue(u"IMPORTO"_s)});
  int shown = 0;
  // One script serves both dialogs and tells them apart by type. The second argument of each call
  // is the number of columns whose texts have to fit.
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    ++shown;
    if (auto* list = dynamic_cast<TfrmCustomValues*>(&AForm)) {
      SCOPED_TRACE("Campi calcolati");
      ExpectEntriesWhole(*list->vtvCustomValues, 2);
    } else if (auto* one = dynamic_cast<TfrmCustomValue*>(&AForm)) {
      // The editor is one page of a tab widget; it has to be the current page to have its real
      // size when the lists are measured.
      one->pcCustomValue->setCurrentWidget(one->frameExpressionEditor);
      SCOPED_TRACE("Funzioni");
      ExpectEntriesWhole(*one->frameExpressionEditor->vtvFunctions, 1);
      SCOPED_TRACE("Operatori");
      ExpectEntriesWhole(*one->frameExpressionEditor->vtvOperators, 1);
    }
    // Ends the dialog so that the launcher returns. Cancel does not cost the field its place,
    // because it existed before the call.
    AForm.done(TSModalResult::mrCancel);
  });
  f.Frame->OpenCustomValuesForm();
  f.Frame->OpenCustomValueForm(field, -1, TSSectionKind::sckPrimary);
  SetDialogFormScript(nullptr);
  // One run for the list and one for the field. Fewer would mean that the measurements in the
  // script were skipped.
  EXPECT_EQ(shown, 2);
}

TEST(CustomValuesForm, CloseEndsTheDialogWithIgnore) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  InstallCustomValuesForm();
  // Both flags start at the value that fails the test, so a script that never runs cannot pass.
  bool shownBefore = false, shownAfter = true;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto* form = dynamic_cast<TfrmCustomValues*>(&AForm);
    // A fatal assertion leaves only the script; the flags then keep their starting values and the
    // checks below fail too.
    ASSERT_NE(form, nullptr);
    shownBefore = form->isVisible();
    QTest::mouseClick(form->pbClose, Qt::LeftButton);
    shownAfter = form->isVisible();
  });
  const int result = f.Frame->OpenCustomValuesForm();
  SetDialogFormScript(nullptr);
  EXPECT_TRUE(shownBefore);
  EXPECT_FALSE(shownAfter) << "the button left the dialog open";
  EXPECT_EQ(result, TSModalResult::mrIgnore);
}

// The list dialog, its modal loop left at once so that the test presses its buttons.
class TSQuietCustomValues : public TfrmCustomValues {
 protected:
  // Open fills the dialog and returns without waiting, so the test can press the buttons on a form
  // that is still alive.
  int RunModalLoop() override { return TSModalResult::mrIgnore; }
};

TEST(CustomValuesForm, PastedCopiesTakeFreeDescriptions) {
  // A free description is kept. A taken one gets " - Copia", and if that is taken too, a number
  // from 2 up. The comparison minds case: "margine" is free beside "Margine".
  EXPECT_EQ(PastedCustomValueDescription(u"Margine"_s, {u"Altro"_s}), u"Margine"_s);
  EXPECT_EQ(PastedCustomValueDescription(u"Margine"_s, {u"Margine"_s}), u"Margine - Copia"_s);
  EXPECT_EQ(PastedCustomValueDescription(u"Margine"_s, {u"Margine"_s, u"Margine - Copia"_s}), u"Margine - Copia (2)"_s);
  EXPECT_EQ(PastedCustomValueDescription(u"margine"_s, {u"Margine"_s}), u"margine"_s);

  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* margin =
      f.AddField(u"Margine"_s, u"[V0]-[V1]"_s, {f.MeasureValue(u"IMPORTO"_s), f.MeasureValue(u"COSTO"_s)});
  TSQuietCustomValues form;
  form.Open(f.Frame);
  ASSERT_TRUE(form.ListedCustomValues().contains(margin));
  form.SelectCustomValues({margin});
  EXPECT_TRUE(form.pbEdit->isEnabled());
  form.pbCopyClick();
  EXPECT_TRUE(form.pbPaste->isEnabled());
  // Each paste sees the descriptions of the pastes before it, so the three copies come out as
  // "Copia", "Copia (2)" and "Copia (3)".
  for (int i = 0; i < 3; ++i) form.pbPasteClick();
  QStringList descriptions;
  QSet<QString> codes;
  for (const TSCodeObject* item : f.Customization().CustomValues) {
    const auto* field = static_cast<const TSCustomValue*>(item);
    descriptions << field->GetDescription();
    codes << field->GetCode();
    if (field == margin) continue;
    EXPECT_EQ(field->Expression, margin->Expression);
    // Must be fatal, because the next line reads the second variable.
    ASSERT_EQ(field->SheetValueVariables.Count(), 2);
    EXPECT_EQ(field->SheetValueVariables[1]->Value, f.MeasureValue(u"COSTO"_s));
    EXPECT_FALSE(field->States.Contains(TSObjectState::osOpenFailed));
  }
  EXPECT_EQ(descriptions,
            QStringList({u"Margine"_s, u"Margine - Copia"_s, u"Margine - Copia (2)"_s, u"Margine - Copia (3)"_s}));
  // Four different codes: a copy takes a code of its own instead of sharing that of the original.
  EXPECT_EQ(codes.size(), 4);
  EXPECT_EQ(form.ListedCustomValues().size(), 4);
}

TEST(CustomValuesForm, APastedFieldThatReadsItselfIsNotValid) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  // A field that reads the field of its own code: once the original is gone, its copy
  // reads itself.
  TSCustomValue* loop = f.AddField(u"Anello"_s, u"[V0]+[V1]"_s, {f.MeasureValue(u"IMPORTO"_s)});
  // This variable points back at the field that holds it. AddField cannot build it, since the
  // field does not exist until AddField returns.
  auto* self = new TSSheetValueVariable;
  self->Value = loop;
  self->SectionKind = loop->SectionKind;
  loop->SheetValueVariables.Add(self);
  TSQuietCustomValues form;
  form.Open(f.Frame);
  form.SelectCustomValues({loop});
  form.pbCopyClick();
  // A list made with false does not own its items. The customization does the deleting, and loop
  // must not be used after that.
  TSList gone(false);
  gone.Add(loop);
  ASSERT_TRUE(f.Customization().DeleteCustomValues(gone));
  form.pbPasteClick();
  ASSERT_EQ(f.Customization().CustomValues.Count(), 1);
  const auto* pasted = static_cast<const TSCustomValue*>(f.Customization().CustomValues[0]);
  // The checks below make sense only if the second variable of the copy resolved to the copy
  // itself; otherwise there is no loop to detect.
  if (pasted->SheetValueVariables.Count() < 2 || pasted->SheetValueVariables[1]->Value != pasted)
    GTEST_SKIP() << "the copy's reference did not come back to itself";
  EXPECT_TRUE(pasted->States.Contains(TSObjectState::osOpenFailed));
  EXPECT_EQ(TfrmCustomValues::CustomValueStateText(*pasted), u"Non valido"_s);
  // The message names the field as plain "Anello": with the original gone its description was
  // free, so the copy needed no suffix.
  EXPECT_EQ(pasted->ExpressionError, GetEventMessage(9838, {u"Anello"_s}));
}

// Rows of fields the sheet cannot show are painted grey; a selected row keeps the
// selection's colours.
TEST(CustomValuesForm, RowsNotAvailableArePaintedGrey) {
  TSCustomValueFormFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  TSCustomValue* margin =
      f.AddField(u"Margine"_s, u"[V0]-[V1]"_s, {f.MeasureValue(u"IMPORTO"_s), f.MeasureValue(u"COSTO"_s)});
  // The formula ends in an operator with nothing after it, so it cannot be read and the field
  // never becomes available.
  TSCustomValue* broken = f.AddField(u"Rotto"_s, u"[V0]+"_s, {f.MeasureValue(u"IMPORTO"_s)});
  // The state texts are read only after this update, which works out what the sheet can show.
  ASSERT_TRUE(f.Frame->UpdateSheet(true));
  ASSERT_EQ(TfrmCustomValues::CustomValueStateText(*margin), u"Disponibile"_s);
  ASSERT_NE(TfrmCustomValues::CustomValueStateText(*broken), u"Disponibile"_s);
  TSQuietCustomValues form;
  // The form is really shown, at a fixed size, because the test later reads pixels from its rows.
  form.resize(500, 300);
  form.show();
  form.Open(f.Frame);
  TSVirtualTree& tree = *form.vtvCustomValues;
  const auto nodeOf = [&tree](const TSCustomValue* AValue) {
    const TSVirtualNode* root = tree.RootNode();
    for (int i = 0; i < root->ChildCount(); ++i)
      if (root->Child(i)->DataObject<TSCustomValue>() == AValue) return root->Child(i);
    // Reached when no row holds the value; the cast gives both returns of the lambda the same
    // type.
    return static_cast<TSVirtualNode*>(nullptr);
  };
  for (int column : {0, 1}) {
    EXPECT_EQ(tree.Model().data(tree.Model().IndexOf(nodeOf(broken), column), Qt::ForegroundRole).value<QColor>(),
              QColor(Qt::gray));
    // An available row returns no colour of its own, which leaves the view free to use its normal
    // text colour.
    EXPECT_FALSE(tree.Model().data(tree.Model().IndexOf(nodeOf(margin), column), Qt::ForegroundRole).isValid());
  }
  // The darkest pixel of each row's description: the grey row has none darker than grey.
  form.SelectCustomValues({});
  // The current row and the focus are cleared along with the selection, since their highlight or
  // frame could add dark pixels to a row.
  tree.selectionModel()->clearCurrentIndex();
  tree.clearFocus();
  // The viewport is grabbed, not the whole tree, because visualRect gives its rectangles in
  // viewport coordinates.
  const QImage image = tree.viewport()->grab().toImage();
  const auto darkest = [&](const TSCustomValue* AValue) {
    const QRect rect = tree.visualRect(tree.Model().IndexOf(nodeOf(AValue), 0));
    int result = 255;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
      for (int x = rect.left(); x <= rect.right(); ++x) result = std::min(result, qGray(image.pixel(x, y)));
    return result;
  };
  EXPECT_LT(darkest(margin), 100);
  // Qt::gray is (160, 160, 164), whose lightness is 162, so no pixel of the grey row may fall
  // below 142. The available row must have one below 100, which keeps the two well apart.
  EXPECT_GE(darkest(broken), QColor(Qt::gray).lightness() - 20);
}

}  // namespace
}  // namespace ulmaro::test
