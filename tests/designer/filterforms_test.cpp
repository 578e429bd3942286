// The filter dialogs: the comparisons and controls each kind of value offers, the checked
// write of typed bounds (emptiness, malformed and misordered bounds, integer keys, text
// sizes, the user's decimal separator, whole days), the comparison change and the null
// value, pattern files with the save question, copy and paste between two dialogs, the
// launcher from the top-mode dialog, and the written filter run on every server.
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "designer/filterform.h"
#include "repository/catalog.h"
#include "repository/datamart.h"
#include "designer/filterinput.h"
#include "designer/scalarfilter.h"
#include "designer/topmodeform.h"
#include "enginetargets.h"
#include "formats/filterpattern.h"
#include "foundation/datarecord.h"
#include "foundation/datetime.h"
#include "foundation/datatable.h"
#include "foundation/dialect.h"
#include "foundation/messages.h"
#include "foundation/product.h"
#include "data/sqlwriter.h"
#include "gui/barmanager.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "query/query.h"
#include "support/filesizelimit.h"
#include "query/request.h"
#include "queryfixture.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/filter.h"
#include "repository/grant.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "repository/value.h"
#include "shell/customform.h"
#include "shell/filtercopylist.h"
#include "shell/formlaunchers.h"
#include "support/requestdesigner.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;
using namespace ulmaro::test;

namespace {

using FO = TSFilterOperator;

// Values of every kind on a small datamart of their own, and a request to filter.
class FilterForms : public testing::Test {
 protected:
  // Each test gets its own datamart with one dimension per kind of value. The copy list is reached
  // through a global function and would carry a copied filter from one test to the next, so it is
  // emptied here and again in TearDown.
  void SetUp() override {
    FilterCopyList().Clear();
    Text = Dimension(u"CITY"_s, TSDataType::dtWideVarChar);
    // The size of 2 is what the "code" case relies on: "ROM" has three characters, so it is
    // refused with a message that carries the number 2.
    Code = Dimension(u"CODE"_s, TSDataType::dtVarChar, 2);
    Integer = Dimension(u"AGENT"_s, TSDataType::dtInteger);
    Small = Dimension(u"SHOP"_s, TSDataType::dtSmallint);
    Day = Dimension(u"DAY_OF_SALE"_s, TSDataType::dtDate);
    Stamp = Dimension(u"STAMP"_s, TSDataType::dtDateTime);
    // The time part of this format decides whether the time pickers appear.
    // ADateWithoutTimeCoversWholeDays swaps it for a date-only format before preparing its dialog.
    Stamp->SetDisplayFormat(u"dd/mm/yyyy hh:nn:ss"_s);
    Flag = Dimension(u"FLAG"_s, TSDataType::dtBoolean);
    Flag->SetDisplayFormat(u"No;Sì"_s);
    Region = Dimension(u"REGION"_s, TSDataType::dtWideVarChar);
    Town = Dimension(u"TOWN"_s, TSDataType::dtWideVarChar);
    // A parent entity is what sets TOWN apart from CITY, which has the same data type. ValueOfKind
    // hands it out as the "composite" kind.
    Town->AcquireParentEntities().Add(Region);
    auto* currency = new TSMeasurement(&f.Library);
    currency->SetCode(u"CURRENCY"_s);
    Euro = new TSUnitOfMeasurement(currency);
    Euro->SetCode(u"EUR"_s);
    Euro->SetDescription(u"Euro"_s);
    // The amount needs a measurement and a unit before the dialog has any unit to offer. With both
    // the data unit and the display unit set to the euro, a dialog prepared with a request must
    // put Euro into the filter.
    f.Amount->Measurement = currency;
    f.Amount->DataUnitOfMeasurement = Euro;
    f.Amount->DisplayUnitOfMeasurement = Euro;
    query.KernelObject = f.SalesFact;
    grant.SetDatamart(&f.Datamart);
  }
  // The script is removed because the lambdas the tests install capture their local variables by
  // reference, and those are gone once a test returns.
  void TearDown() override {
    FilterCopyList().Clear();
    SetDialogFormScript(nullptr);
  }

  // Builds a dimension whose description is its code in lower case, so CITY reads "city"; the
  // window title check depends on that. A size of 0 is passed on for the types that give none.
  TSDimension* Dimension(const QString& ACode, TSDataType AType, quint16 ASize = 0) {
    TSDimension* d = f.NewDimension(ACode);
    d->SetDescription(ACode.toLower());
    d->SetDataType(AType);
    d->SetSize(ASize);
    d->States.Include(TSObjectState::osDataTyped);
    return d;
  }
  // The caller owns the filter while the forms hold it by raw pointer. The tests therefore declare
  // the filter before the form, so that the form is destroyed first.
  std::unique_ptr<TSFilter> NewFilter(TSValue* AValue) {
    auto filter = std::make_unique<TSFilter>(&f.Datamart);
    filter->SetValue(AValue);
    return filter;
  }
  // Maps the first word of a line in the operators file to a value. An unknown word gives null,
  // which the file-driven test catches with an assertion. "smallint" and "code" are not known
  // here; the typed-bounds test resolves those two itself.
  TSValue* ValueOfKind(const QString& AKind) {
    if (AKind == u"text") return Text->GetValue();
    if (AKind == u"number") return f.Amount->GetValue();
    if (AKind == u"integer") return Integer->GetValue();
    if (AKind == u"date") return Day->GetValue();
    if (AKind == u"datetime") return Stamp->GetValue();
    if (AKind == u"boolean") return Flag->GetValue();
    if (AKind == u"composite") return Town->GetValue();
    return nullptr;
  }
  // Reads column 0 of each item as text and drops the null flag, so a null item cannot be told
  // apart by this list. Tests about null read the flag directly.
  static QStringList ItemTexts(const TSFilter& AFilter) {
    QStringList items;
    bool isNull = false;
    for (int i = 0; i < AFilter.GetItemCount(); ++i) items << AFilter.AsString(0, i, isNull);
    return items;
  }
  static TDateTime Item(const TSFilter& AFilter, int AIndex) {
    bool isNull = false;
    return AFilter.AsDateTime(0, AIndex, isNull);
  }

  // Records the messages the dialogs raise and answers them from a queue. The list grows over a
  // whole test, so loops clear it before the step they check.
  TSScriptedMessageUI ui;
  TSQueryFixture f;
  TSGrant grant;
  // The query takes the address of the grant, so the grant must stay declared above it: members
  // are built in the order of declaration.
  TSQuery query{&grant};
  TSDimension *Text = nullptr, *Code = nullptr, *Integer = nullptr, *Small = nullptr, *Day = nullptr,
              *Stamp = nullptr, *Flag = nullptr, *Region = nullptr, *Town = nullptr;
  TSUnitOfMeasurement* Euro = nullptr;
};

// Driven by a text file with one case per line: the kind, the comparison, "yes" or another word
// for whether it is offered, then the object names of the controls it shows, or "-" for none.
TEST_F(FilterForms, EachKindOffersItsComparisonsAndShowsItsControls) {
  QFile file(QStringLiteral(ULMARO_SOURCE_DIR) + u"/tests/data/designer/filteroperators.txt"_s);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  int cases = 0;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // Runs of blanks count as one separator, so the columns of the file may be aligned freely.
    // Blank lines and lines starting with # are skipped.
    const QStringList fields = line.simplified().split(u' ', Qt::SkipEmptyParts);
    if (fields.isEmpty() || fields[0].startsWith(u'#')) continue;
    SCOPED_TRACE(line.toStdString());
    ++cases;
    // A misspelt comparison in the file gives no value and stops the test here, instead of passing
    // as a comparison that is not offered.
    const auto op = EnumFromName<FO>(fields[1]);
    ASSERT_TRUE(op.has_value());
    auto filter = NewFilter(ValueOfKind(fields[0]));
    ASSERT_NE(filter->GetValue(), nullptr);
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), query.Request.get(), false);
    // The entries carry the ordinal of the comparison as their data. findData answers -1 for an
    // absent one, so the lookup does not depend on captions or positions.
    const bool offered = form.cmbFilterOperator->findData(Ord(*op)) >= 0;
    EXPECT_EQ(offered, fields[2] == u"yes");
    if (!offered) continue;
    form.SelectOperator(*op);
    // The form is never shown here, so isVisible would be false for its controls. isVisibleTo asks
    // whether a control would appear if the form did.
    QStringList shown;
    for (QWidget* w : std::initializer_list<QWidget*>{form.txtX, form.cmbX, form.dtpDateX, form.dtpTimeX,
                                                     form.txtSeeItemList, form.pbItemList, form.txtY, form.dtpDateY,
                                                     form.dtpTimeY, form.pnlUnitOfMeasurement})
      if (w->isVisibleTo(&form)) shown << w->objectName();
    // The names are compared as one joined string, so the file must list the controls in the order
    // of the loop above, with the X controls before the item list and the Y controls after it.
    EXPECT_EQ(shown.join(u' '), fields.mid(3).join(u' ') == u"-" ? QString() : fields.mid(3).join(u' '));
    // The check boxes come with a comparison.
    EXPECT_EQ(form.cbAllowNulls->isVisibleTo(&form), *op != FO::foNotDefined);
  }
  // Without this an empty file, or one with nothing but # lines, would pass without having checked
  // anything.
  EXPECT_GT(cases, 0);
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the dialog for a text, a number with its unit,
// a date with time and a Boolean value is saved there as pictures for a person to look at.
TEST_F(FilterForms, PicturesOfTheDialogForEachKind) {
  const QString folder = qEnvironmentVariable("ULMARO_SCREENSHOT_DIR");
  if (folder.isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  // An empty X or Y leaves the control as the dialog prepared it. That is how the date and Boolean
  // pictures show the dialog's own starting values.
  const struct {
    const char* Kind;
    FO Operator;
    QString X, Y;
  } shots[] = {
      {"text", FO::foEqual, u"L'Aquila"_s, {}},
      {"number", FO::foFromTo, u"1000,50"_s, u"2500"_s},
      {"datetime", FO::foBetween, {}, {}},
      {"boolean", FO::foEqual, {}, {}},
  };
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.Kind);
    auto filter = NewFilter(ValueOfKind(QString::fromLatin1(shot.Kind)));
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), query.Request.get(), false);
    form.SelectOperator(shot.Operator);
    if (!shot.X.isEmpty()) form.txtX->setText(shot.X);
    if (!shot.Y.isEmpty()) form.txtY->setText(shot.Y);
    form.show();
    // A picture taken before the window is exposed could miss its final layout, so the test waits
    // for the window system first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    EXPECT_TRUE(form.grab().save(folder + u"/scalarfilter-"_s + QString::fromLatin1(shot.Kind) + u".png"_s));
  }
}

// Checks the restriction twice: once by passing true as the last argument of Prepare, and once
// through OpenFilterForm, where no such argument is given and the visible top-mode dialog makes
// the difference.
TEST_F(FilterForms, CalledFromTheTopModeDialogOnlyEqualityIsOffered) {
  auto filter = NewFilter(Text->GetValue());
  TfrmScalarFilter form;
  form.Prepare(nullptr, filter.get(), nullptr, true);
  ASSERT_EQ(form.cmbFilterOperator->count(), 2);
  EXPECT_EQ(form.cmbFilterOperator->itemText(0), u"Non definito"_s);
  EXPECT_EQ(form.cmbFilterOperator->itemText(1), u"Uguale a X"_s);

  // Through the launcher: the top-mode dialog on screen is the caller.
  InstallFilterForms();
  TfrmTopMode topMode;
  topMode.show();
  ASSERT_TRUE(topMode.isVisible());
  QStringList captions;
  // The script sees the dialog forms as they open, so it ignores those that are not scalar
  // filters. It only collects captions and does not press OK.
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto* scalar = dynamic_cast<TfrmScalarFilter*>(&AForm);
    if (!scalar) return;
    for (int i = 0; i < scalar->cmbFilterOperator->count(); ++i) captions << scalar->cmbFilterOperator->itemText(i);
  });
  auto other = NewFilter(f.Amount->GetValue());
  OpenFilterForm(nullptr, nullptr, *other);
  EXPECT_EQ(captions, (QStringList{u"Non definito"_s, u"Uguale a X"_s}));
  // The same call is repeated with the top-mode dialog hidden. The captions are emptied first, as
  // the script appends and the two lists would otherwise run together.
  topMode.hide();
  captions.clear();
  OpenFilterForm(nullptr, nullptr, *other);
  EXPECT_EQ(captions.size(), 11);  // every comparison but "Contenente" for a number
  EXPECT_TRUE(captions.contains(u"Da X (incluso) a Y (non incluso)"_s));
  UninstallFilterForms();
}

// Each case types its bounds and asks for a checked write. A refusal must give one message, focus
// the control at fault and leave the filter without items. A successful write must give no
// message.
TEST_F(FilterForms, TypedBoundsAreCheckedBeforeTheyReachTheFilter) {
  // The fraction is built with the user's own separator, "1,5" or "1.5" for instance, so the case
  // means the same number on a machine with other settings.
  const QChar separator = UserFormatSettings().DecimalSeparator;
  const QString half = u"1"_s + separator + u"5"_s;
  const struct {
    const char* Kind;
    FO Operator;
    QString X, Y;
    int Message;        // 0: written
    const char* Focus;  // the control the refusal focuses
    QStringList Items;  // what the filter holds when written
  } cases[] = {
      {"number", FO::foEqual, {}, {}, 9882, "txtX", {}},
      {"number", FO::foBetween, u"5"_s, {}, 9882, "txtY", {}},
      {"number", FO::foGreater, u"dieci"_s, {}, 9881, "txtX", {}},
      {"number", FO::foBetween, u"1"_s, u"x"_s, 9881, "txtY", {}},
      {"number", FO::foBetween, u"10"_s, u"2"_s, 9883, "txtX", {}},
      {"number", FO::foEqual, half, {}, 0, "", {}},
      // An integer key takes no fraction and nothing beyond its range: never cut.
      {"integer", FO::foEqual, half, {}, 9881, "txtX", {}},
      {"integer", FO::foEqual, u"3000000000"_s, {}, 9881, "txtX", {}},
      {"smallint", FO::foGreater, u"40000"_s, {}, 9881, "txtX", {}},
      {"integer", FO::foEqual, u"42"_s, {}, 0, "", {u"42"_s}},
      // A text the key cannot hold whole is refused; quotes and wildcards stay as typed.
      {"code", FO::foEqual, u"ROM"_s, {}, 9936, "txtX", {}},
      {"text", FO::foEqual, u"L'Aquila"_s, {}, 0, "", {u"L'Aquila"_s}},
      {"text", FO::foLike, u"50%_a\\b"_s, {}, 0, "", {u"50%_a\\b"_s}},
      {"text", FO::foBetween, u"b"_s, u"a"_s, 9883, "txtX", {}},
      {"text", FO::foBetween, u"B"_s, u"a"_s, 0, "", {u"B"_s, u"a"_s}},
  };
  // Order of texts is case-sensitive with capitals first: "b" to "a" is refused, while "B" to "a"
  // is written, as B (66) comes before a (97). Misordered bounds focus X, whereas an empty or
  // malformed bound focuses the control it was typed in.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.Kind) + " " + EnumName(c.Operator).toStdString() + " " + c.X.toStdString());
    const QString kind = QString::fromLatin1(c.Kind);
    // The integer limits are those of the key's type: 40000 is beyond the 32767 of a small
    // integer, and 3000000000 is beyond the 2147483647 of an integer. Both are refused as
    // malformed numbers, with the same message as a fraction.
    TSValue* value = kind == u"smallint" ? Small->GetValue() : kind == u"code" ? Code->GetValue() : ValueOfKind(kind);
    auto filter = NewFilter(value);
    TfrmScalarFilter form;
    // The form is shown because a refusal is also judged by where it puts the focus. The form's
    // own focusWidget is read below, which does not need the window to be the active one.
    form.show();
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(c.Operator);
    form.txtX->setText(c.X);
    form.txtY->setText(c.Y);
    ui.Dialogs.clear();
    const bool written = form.ApplyToFilter(*filter, true);
    EXPECT_EQ(written, c.Message == 0);
    if (c.Message != 0) {
      ASSERT_EQ(ui.Dialogs.size(), 1);
      // Message 9936 takes the key's size as its parameter, which is 2 for the code dimension. The
      // other refusals take none.
      EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(c.Message, c.Message == 9936 ? QStringList{u"2"_s} : QStringList{}));
      EXPECT_EQ(form.focusWidget() ? form.focusWidget()->objectName() : QString(),
                QString::fromLatin1(c.Focus));
      EXPECT_EQ(filter->GetItemCount(), 0);
      continue;
    }
    EXPECT_TRUE(ui.Dialogs.isEmpty());
    // The one number case that is written is the fraction. It is read back as a number, since its
    // text would depend on the decimal separator.
    if (kind == u"number") {
      bool isNull = false;
      EXPECT_DOUBLE_EQ(filter->AsNumber(0, 0, isNull), 1.5);
    } else {
      bool isNull = false;
      QStringList items;
      for (int i = 0; i < filter->GetItemCount(); ++i)
        items << (kind == u"integer" ? QString::number(filter->AsNumber(0, i, isNull)) : filter->AsString(0, i, isNull));
      EXPECT_EQ(items, c.Items);
    }
  }
}

// With the check off, a missing bound is no error: the comparison is still written and the filter
// just holds no items. The second half fills the filter and then deletes it through the menu.
TEST_F(FilterForms, WithoutTheCheckAnEmptyBoundLeavesNoItemsAndNoComparisonClearsTheFilter) {
  auto filter = NewFilter(f.Amount->GetValue());
  TfrmScalarFilter form;
  form.Prepare(nullptr, filter.get(), nullptr, false);
  form.SelectOperator(FO::foGreater);
  EXPECT_TRUE(form.ApplyToFilter(*filter, false));
  EXPECT_EQ(filter->GetItemCount(), 0);
  EXPECT_EQ(filter->FilterOperator, FO::foGreater);
  EXPECT_TRUE(ui.Dialogs.isEmpty());

  form.txtX->setText(u"7"_s);
  form.cbExcludeItems->setChecked(true);
  ASSERT_TRUE(form.ApplyToFilter(*filter, true));
  EXPECT_TRUE(filter->ExcludeItems);
  // Deleting resets the dialog; the write that follows carries this into the filter. The
  // comparison, the items and the exclusion go, while the value being filtered stays.
  form.mniFilterDeleteClick();
  ASSERT_TRUE(form.ApplyToFilter(*filter, true));
  EXPECT_EQ(filter->FilterOperator, FO::foNotDefined);
  EXPECT_EQ(filter->GetItemCount(), 0);
  EXPECT_FALSE(filter->ExcludeItems);
  EXPECT_EQ(filter->GetValue(), f.Amount->GetValue());
}

// The dialog turns dates into moments so that a bound takes in or leaves out a whole day. An
// included upper day and an excluded lower day both move to the day's last second. An included
// lower day and an excluded upper day stay at midnight.
TEST_F(FilterForms, ADateWithoutTimeCoversWholeDays) {
  const TDateTime first = EncodeDate(2011, 3, 1), third = EncodeDate(2011, 3, 3);
  const struct {
    FO Operator;
    TDateTime X, Y;
  } cases[] = {
      {FO::foBetween, first, third + FilterLastSecondOfDay},
      {FO::foFromEqualTo, first, third},
      {FO::foFromToEqual, first + FilterLastSecondOfDay, third + FilterLastSecondOfDay},
      {FO::foFromTo, first + FilterLastSecondOfDay, third},
  };
  // For foFromTo on 1 and 3 March, X becomes the last second of the 1st and Y midnight of the 3rd,
  // which leaves the 2nd. For foBetween, X is midnight of the 1st and Y the last second of the
  // 3rd.
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Operator).toStdString());
    auto filter = NewFilter(Stamp->GetValue());
    // A date-time key without a time in its format: the pickers of time stay hidden.
    Stamp->SetDisplayFormat(u"dd/mm/yyyy"_s);
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    ASSERT_FALSE(form.HasTimePart());
    form.SelectOperator(c.Operator);
    form.dtpDateX->setDate(QDate(2011, 3, 1));
    form.dtpDateY->setDate(QDate(2011, 3, 3));
    ASSERT_TRUE(form.ApplyToFilter(*filter, true));
    ASSERT_EQ(filter->GetItemCount(), 2);
    // Dates count in days, so 1e-7 is about 0.009 seconds. That absorbs rounding, while a bound
    // off by one second, about 1.2e-5, would still fail.
    EXPECT_NEAR(Item(*filter, 0), c.X, 1e-7);
    EXPECT_NEAR(Item(*filter, 1), c.Y, 1e-7);
  }
  Stamp->SetDisplayFormat(u"dd/mm/yyyy hh:nn:ss"_s);

  // A later X than Y is refused on the X date.
  auto filter = NewFilter(Day->GetValue());
  TfrmScalarFilter form;
  form.show();
  form.Prepare(nullptr, filter.get(), nullptr, false);
  form.SelectOperator(FO::foFromEqualTo);
  form.dtpDateX->setDate(QDate(2011, 3, 4));
  form.dtpDateY->setDate(QDate(2011, 3, 3));
  EXPECT_FALSE(form.ApplyToFilter(*filter, true));
  // The whole list of messages is compared, so this also shows that the four writes above raised
  // none.
  EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(9883)});
  EXPECT_EQ(form.focusWidget(), form.dtpDateX);
}

// The items are put into the filter before the dialog sees it, as if they had been chosen from a
// list. The changes of comparison then act on the filter itself, with no ApplyToFilter in between.
TEST_F(FilterForms, ChangingTheComparisonKeepsOnlyTheItemsItCanTake) {
  auto filter = NewFilter(Text->GetValue());
  filter->FilterOperator = FO::foEqual;
  // The value table has to exist before rows can be added to it, so this call must come before the
  // loop.
  filter->CheckValueTable();
  for (const QString& city : {u"Roma"_s, u"Milano"_s, u"Napoli"_s}) {
    auto* row = new TSDataRecord(true);
    row->AddString(city, TSDataType::dtWideVarChar);
    filter->ValueTable->DataTable->DataRecords().Add(row);
  }
  TfrmScalarFilter form;
  form.Prepare(nullptr, filter.get(), nullptr, false);
  // Three items do not fit in one edit, so the dialog treats them as an item list and disables the
  // X edit.
  EXPECT_TRUE(form.HasItemList());
  EXPECT_FALSE(form.txtX->isEnabled());
  // foLike takes several items, so the three cities survive. foGreater takes a single bound, so
  // the list is dropped and the edit comes back enabled and empty, not filled with one of the
  // cities.
  form.SelectOperator(FO::foLike);
  EXPECT_EQ(filter->GetItemCount(), 3);
  form.SelectOperator(FO::foGreater);
  EXPECT_EQ(filter->GetItemCount(), 0);
  EXPECT_FALSE(form.HasItemList());
  EXPECT_TRUE(form.txtX->isEnabled());
  EXPECT_TRUE(form.txtX->text().isEmpty());
}

// Sends real key events to the controls, since the null value is entered by a shortcut that the
// dialog handles while the edit has the key press.
TEST_F(FilterForms, CtrlZeroEntersTheNullValueOnlyForEquality) {
  auto filter = NewFilter(f.Amount->GetValue());
  TfrmScalarFilter form;
  form.Prepare(nullptr, filter.get(), nullptr, false);
  form.SelectOperator(FO::foGreater);
  QTest::keyClick(form.txtX, Qt::Key_0, Qt::ControlModifier);
  EXPECT_FALSE(form.IsNullValue());
  EXPECT_NE(form.txtX->text(), u"#NULL#"_s);

  form.SelectOperator(FO::foEqual);
  QTest::keyClick(form.txtX, Qt::Key_0, Qt::ControlModifier);
  EXPECT_TRUE(form.IsNullValue());
  EXPECT_EQ(form.txtX->text(), u"#NULL#"_s);
  ASSERT_TRUE(form.ApplyToFilter(*filter, true));
  // The null value is written as one item whose null flag is set, which differs from a filter with
  // no items. The number returned below is ignored; only the flag matters.
  ASSERT_EQ(filter->GetItemCount(), 1);
  bool isNull = false;
  filter->AsNumber(0, 0, isNull);
  EXPECT_TRUE(isNull);
  // Letters never reach a number's edit; a digit ends the null value.
  QTest::keyClick(form.txtX, Qt::Key_A);
  EXPECT_TRUE(form.IsNullValue());
  // Delete also leaves the null value, so the user is not held to it until a digit is typed.
  QTest::keyClick(form.txtX, Qt::Key_Delete);
  EXPECT_FALSE(form.IsNullValue());

  // The date pickers show the null value as "#NULL#".
  auto dated = NewFilter(Day->GetValue());
  TfrmScalarFilter dateForm;
  dateForm.Prepare(nullptr, dated.get(), nullptr, false);
  dateForm.SelectOperator(FO::foEqual);
  QTest::keyClick(dateForm.dtpDateX, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(dateForm.dtpDateX->text(), u"#NULL#"_s);
  ASSERT_TRUE(dateForm.ApplyToFilter(*dated, true));
  dated->AsDateTime(0, 0, isNull);
  EXPECT_TRUE(isNull);
}

// The date pickers show dates in the program's short date format, whatever the platform's
// locale: Italian day first, English (US) month first, each with the settings' separator.
TEST_F(FilterForms, DatePickersShowTheProgramsDateFormat) {
  // The format settings belong to the program as a whole, so they are put back at the end. The
  // checks in the loop are EXPECTs and do not return early; an ASSERT there would skip the
  // restoring line.
  const TFormatSettings saved = Product().FormatSettings;
  struct TSCase {
    int Locale;
    QString Text;
  };
  for (const TSCase& c : {TSCase{LocaleItalian, u"15/12/2026"_s}, TSCase{LocaleEnglishUS, u"12/15/2026"_s}}) {
    SCOPED_TRACE(c.Locale);
    // The settings must be in place before Prepare, where the pickers are set up for the new form.
    Product().FormatSettings = GetLocaleFormatSettings(c.Locale);
    auto filter = NewFilter(Day->GetValue());
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(FO::foBetween);
    // The 15th cannot be taken for a month, so the text shows which part comes first: 15/12/2026
    // or 12/15/2026.
    form.dtpDateX->setDate(QDate(2026, 12, 15));
    form.dtpDateY->setDate(QDate(2026, 12, 15));
    EXPECT_EQ(form.dtpDateX->text(), c.Text);
    EXPECT_EQ(form.dtpDateY->text(), c.Text);
  }
  Product().FormatSettings = saved;
}

// The date pickers' calendars start their weeks on the datamart's first day of the week.
TEST_F(FilterForms, DatePickersStartTheWeekOnTheDatamartsFirstDay) {
  if (!f.Datamart.Catalog) f.Datamart.Catalog = std::make_unique<TSCatalog>();
  const quint8 saved = f.Datamart.Catalog->BeginOfWeek;
  // The catalog numbers the days as Qt does, from 1 for Monday to 7 for Sunday. Wednesday is
  // included because it is no usual start of a week, so a default of the platform could not pass
  // for it.
  for (const auto& [begin, day] : {std::pair{7, Qt::Sunday}, std::pair{3, Qt::Wednesday}, std::pair{1, Qt::Monday}}) {
    f.Datamart.Catalog->BeginOfWeek = quint8(begin);
    auto filter = NewFilter(Day->GetValue());
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    for (QDateEdit* date : {form.dtpDateX, form.dtpDateY}) {
      ASSERT_NE(date->calendarWidget(), nullptr);
      EXPECT_EQ(date->calendarWidget()->firstDayOfWeek(), day) << begin;
    }
  }
  f.Datamart.Catalog->BeginOfWeek = saved;
}

// One dialog saves a pattern, a second one on the same value opens it, and a third on another
// value refuses it. The file lives in a temporary folder that is removed with its object.
TEST_F(FilterForms, APatternIsSavedOpenedAndRefusedForAnotherValue) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"rome.sflt"_s);
  auto filter = NewFilter(Text->GetValue());
  {
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(FO::foEqual);
    form.txtX->setText(u"Roma"_s);
    form.cbAllowNulls->setChecked(true);
    // Saving writes what the controls hold and remembers the path. The form then counts as
    // unchanged, which is what keeps OK from asking about the pattern.
    ASSERT_TRUE(form.SaveFilterPattern(path));
    EXPECT_FALSE(form.FormChanged());
    EXPECT_TRUE(form.windowTitle().startsWith(u"Impostazione filtro: city ("_s));
  }
  QString chosen = path;
  // Stands in for the file dialog: returning true means that a file was chosen. It refers to the
  // local variable above, so it must be removed before the test returns.
  SetOpenDialogHandler([&](QStringList& AFileNames, const QString&, const QString&, const QString&) {
    AFileNames = {chosen};
    return true;
  });
  // Opened in a dialog of a second filter on the same value.
  auto second = NewFilter(Text->GetValue());
  {
    TfrmScalarFilter form;
    form.Prepare(nullptr, second.get(), nullptr, false);
    // Opening a pattern fills the filter at once as well as the controls, so the filter is checked
    // here without an ApplyToFilter.
    form.mniOpenClick();
    EXPECT_EQ(second->FilterOperator, FO::foEqual);
    EXPECT_EQ(ItemTexts(*second), QStringList{u"Roma"_s});
    EXPECT_TRUE(second->AllowNulls);
    EXPECT_EQ(form.txtX->text(), u"Roma"_s);
    EXPECT_EQ(form.FilterPattern().FilePath, path);
  }
  // A dialog on another value refuses it and keeps its filter.
  auto other = NewFilter(Integer->GetValue());
  {
    TfrmScalarFilter form;
    form.Prepare(nullptr, other.get(), nullptr, false);
    form.mniOpenClick();
    EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(9381)});
    EXPECT_EQ(other->FilterOperator, FO::foNotDefined);
    // The refused file must not become the dialog's pattern, or a later save would go to a file
    // made for another value.
    EXPECT_TRUE(form.FilterPattern().FilePath.isEmpty());
  }
  SetOpenDialogHandler(nullptr);
}

// Each case saves a pattern with the bound 1, types 2 and closes with OK. Cancel keeps the dialog
// open and the file at 1. No closes and lets go of the path, leaving 1 in the file. Yes writes 2
// and keeps the path.
TEST_F(FilterForms, OkAsksToSaveAChangedPattern) {
  QTemporaryDir folder;
  const QString path = folder.filePath(u"agents.sflt"_s);
  const struct {
    int Answer;
    bool Closes;
    bool KeepsPath;
    const char* Saved;  // the bound the file holds afterwards
  } cases[] = {
      {TSMsgAnswer::Cancel, false, true, "1"},
      {TSMsgAnswer::No, true, false, "1"},
      {TSMsgAnswer::Yes, true, true, "2"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Answer);
    auto filter = NewFilter(Integer->GetValue());
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(FO::foEqual);
    form.txtX->setText(u"1"_s);
    ASSERT_TRUE(form.SaveFilterPattern(path));
    form.txtX->setText(u"2"_s);
    form.SetFormChanged(true);
    ui.Dialogs.clear();
    // The answer must be queued before CanCloseWith runs, as that is where the question is asked.
    // Apply comes first, in the order the OK path needs: the filter is written, then the pattern
    // is dealt with.
    ui.QueueAnswer(c.Answer);
    ASSERT_TRUE(form.Apply());
    EXPECT_EQ(form.CanCloseWith(TSModalResult::mrOk), c.Closes);
    EXPECT_EQ(ui.DialogTexts(), QStringList{GetEventMessage(7902, {u"agents.sflt"_s})});
    EXPECT_EQ(form.FilterPattern().FilePath.isEmpty(), !c.KeepsPath);
    // The file is read into a separate pattern, so the check sees what is stored on disk and not
    // what the dialog remembers. The datamart is set before loading, since the pattern refers to a
    // value in it.
    TSFilterPattern stored;
    stored.Datamart = &f.Datamart;
    ASSERT_TRUE(stored.LoadFromFile(path));
    bool isNull = false;
    EXPECT_EQ(QString::number(stored.Filter->AsNumber(0, 0, isNull)), QString::fromLatin1(c.Saved));
  }
}

// A pattern that cannot be written says so, naming the file; the dialog stays changed and
// open, and a file already there keeps what it held.
TEST_F(FilterForms, AFailedPatternWriteIsReportedAndNothingIsLost) {
  QTemporaryDir folder;
  // A plain file with the name of a folder makes any path below it impossible to open, without
  // relying on permissions.
  QFile blocker(folder.filePath(u"not-a-folder"_s));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString existing = folder.filePath(u"kept.sflt"_s);
  const struct {
    const char* Name;
    QString Path;
    bool Full;  // the disk is full: the file is there and must stay as it was
  } cases[] = {
      {"a folder that is a file", folder.filePath(u"not-a-folder/x.sflt"_s), false},
      {"a full disk", existing, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Name);
    const QString expected = u"Impossibile accedere a '"_s + c.Path + u"'. Il file potrebbe essere aperto da un altro utente."_s;
    auto filter = NewFilter(Integer->GetValue());
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(FO::foEqual);
    form.txtX->setText(u"1"_s);
    // In the full-disk case the file first receives the bound 1 under normal conditions. The later
    // failed writes must leave that 1 in place although the dialog now holds 2.
    if (c.Full) ASSERT_TRUE(form.SaveFilterPattern(c.Path));
    form.txtX->setText(u"2"_s);
    form.SetFormChanged(true);
    ui.Dialogs.clear();
    {
      // The limit lasts as long as its object. Being optional, it is created only for the
      // full-disk case, and the inner block ends it before the file is read again.
      std::optional<TSFileSizeLimit> full;
      if (c.Full) full.emplace(1);
      EXPECT_FALSE(form.SaveFilterPattern(c.Path));
    }
    EXPECT_EQ(ui.DialogTexts(), QStringList{expected});
    EXPECT_TRUE(form.FormChanged());
    if (c.Full) {
      // OK, answered Yes to saving the changed pattern, keeps the dialog open.
      ui.Dialogs.clear();
      ui.QueueAnswer(TSMsgAnswer::Yes);
      ASSERT_TRUE(form.Apply());
      {
        TSFileSizeLimit full(1);
        EXPECT_FALSE(form.CanCloseWith(TSModalResult::mrOk));
      }
      // Both messages are expected in this order: the question whether to save, then the failure
      // that follows the answer Yes. The failed save is what makes CanCloseWith answer false.
      EXPECT_EQ(ui.DialogTexts(), (QStringList{GetEventMessage(7902, {u"kept.sflt"_s}), expected}));
      TSFilterPattern stored;
      stored.Datamart = &f.Datamart;
      ASSERT_TRUE(stored.LoadFromFile(c.Path));
      bool isNull = false;
      EXPECT_EQ(stored.Filter->AsNumber(0, 0, isNull), 1);
    } else {
      EXPECT_FALSE(QFileInfo::exists(c.Path));
    }
  }
}

// The copy is made from the controls of the first dialog, without writing its filter, and pasted
// into a second dialog on the same value. The apostrophe in the text must come through unchanged.
TEST_F(FilterForms, CopyAndPasteBetweenDialogsOfTheSameValue) {
  auto source = NewFilter(Text->GetValue());
  TfrmScalarFilter copying;
  copying.Prepare(nullptr, source.get(), nullptr, false);
  copying.SelectOperator(FO::foNotEqual);
  copying.txtX->setText(u"Sant'Angelo"_s);
  copying.cbAllowNulls->setChecked(true);
  copying.cbExcludeItems->setChecked(true);
  copying.mniFilterCopyClick();
  ASSERT_EQ(FilterCopyList().Count(), 1);
  // The copy does not change the dialog's own filter.
  EXPECT_EQ(source->GetItemCount(), 0);

  auto target = NewFilter(Text->GetValue());
  TfrmScalarFilter pasting;
  pasting.Prepare(nullptr, target.get(), nullptr, false);
  EXPECT_TRUE(pasting.mniFilterPaste->isEnabled());
  pasting.mniFilterPasteClick();
  // Pasting fills the controls and marks the form changed. The target filter is then written by
  // ApplyToFilter, as it would be for typed values.
  EXPECT_TRUE(pasting.FormChanged());
  EXPECT_EQ(pasting.SelectedOperator(), FO::foNotEqual);
  EXPECT_EQ(pasting.txtX->text(), u"Sant'Angelo"_s);
  EXPECT_TRUE(pasting.cbAllowNulls->isChecked());
  EXPECT_TRUE(pasting.cbExcludeItems->isChecked());
  ASSERT_TRUE(pasting.ApplyToFilter(*target, true));
  EXPECT_EQ(ItemTexts(*target), QStringList{u"Sant'Angelo"_s});

  auto other = NewFilter(Code->GetValue());
  TfrmScalarFilter elsewhere;
  elsewhere.Prepare(nullptr, other.get(), nullptr, false);
  // The copied filter is on the city value, so a dialog on the code value has nothing it can
  // paste, even though both are texts.
  EXPECT_FALSE(elsewhere.mniFilterPaste->isEnabled());

  // A copy that fails its check leaves the list as it was.
  copying.SelectOperator(FO::foBetween);
  copying.txtX->setText(u"z"_s);
  copying.txtY->setText(u"a"_s);
  // The entry's address is kept, so the test notices a replaced entry as well as an added one. The
  // bounds "z" to "a" are misordered, which makes the copy fail its check.
  const TSFilter* before = static_cast<TSFilter*>(FilterCopyList()[0]);
  copying.mniFilterCopyClick();
  ASSERT_EQ(FilterCopyList().Count(), 1);
  EXPECT_EQ(FilterCopyList()[0], before);
}

// Both rounds use the same filter, and the order matters: the cancelled round comes first and must
// leave the filter undefined. After the round with OK it would already hold "Bari".
TEST_F(FilterForms, CancelRestoresTheFilterAndOkKeepsTheWrittenOne) {
  auto filter = NewFilter(Text->GetValue());
  for (const bool ok : {false, true}) {
    SCOPED_TRACE(ok);
    // Types the values while the dialog is open. When the script does not press OK, the dialog
    // ends with mrCancel.
    SetDialogFormScript([ok](TfrmDialogForm& AForm) {
      auto& form = dynamic_cast<TfrmScalarFilter&>(AForm);
      form.SelectOperator(FO::foEqual);
      form.txtX->setText(u"Bari"_s);
      if (ok) form.pbOkClick();
    });
    TfrmScalarFilter form;
    const int result = form.Open(nullptr, filter.get(), nullptr);
    EXPECT_EQ(result, ok ? TSModalResult::mrOk : TSModalResult::mrCancel);
    EXPECT_EQ(filter->FilterOperator, ok ? FO::foEqual : FO::foNotDefined);
    EXPECT_EQ(ItemTexts(*filter), ok ? QStringList{u"Bari"_s} : QStringList{});
  }
}

// Prepare itself writes the unit into the filter, before the user does anything. With a request
// the unit is the one the amount is displayed in; with none, both the unit and the level are
// cleared.
TEST_F(FilterForms, TheUnitAndTheLevelComeFromTheRequest) {
  auto filter = NewFilter(f.Amount->GetValue());
  TfrmScalarFilter form;
  form.Prepare(nullptr, filter.get(), query.Request.get(), false);
  EXPECT_EQ(filter->UnitOfMeasurement, Euro);
  ASSERT_GE(form.cmbLevelEntity->count(), 1);
  EXPECT_EQ(form.cmbLevelEntity->itemText(0), u"ultimo livello"_s);
  EXPECT_TRUE(form.cmbUnitOfMeasurements->isEnabled());

  // Without a request the unit and the level go.
  filter->LevelEntity = Text;
  TfrmScalarFilter alone;
  alone.Prepare(nullptr, filter.get(), nullptr, false);
  EXPECT_EQ(filter->UnitOfMeasurement, nullptr);
  EXPECT_EQ(filter->LevelEntity, nullptr);
}

// On the demo: an amount is filtered in the unit the request shows it in, at one of the
// request's levels, through the dialog the shell's filter routine opens.
TEST(FilterFormsOnTheDemo, AnAmountFilterTakesItsUnitAndTheRequestsLevels) {
  // The amount is shown in its euros.
  TSRequestDesigner designer(u"Admin"_s, [](TSDatamart& ADatamart) {
    auto* measure = static_cast<TSMeasure*>(ADatamart.Library->Measures.FindByCode(u"IMPORTO"_s));
    measure->DisplayUnitOfMeasurement = measure->DataUnitOfMeasurement;
  });
  ASSERT_TRUE(designer.Ready()) << designer.Failure.toStdString();
  TSLibrary& library = *designer.Datamart->Library;
  // Keeps the descriptions in the order the levels are added to the request, as the dialog is
  // expected to offer them in that same order.
  QStringList levels;
  for (const QString& code : {u"REGIONE"_s, u"PROVINCIA"_s}) {
    auto* level = static_cast<TSLevelEntity*>(library.Dimensions.FindByCode(code));
    designer.Request().LevelEntities.Add(level);
    levels << level->GetDescription();
  }
  auto* amount = static_cast<TSMeasure*>(library.Measures.FindByCode(u"IMPORTO"_s));
  ASSERT_NE(amount, nullptr);
  TSFilter filter(designer.Datamart);
  filter.SetValue(amount->GetValue());

  InstallFilterForms();
  QString caption;
  QStringList offered;
  SetDialogFormScript([&](TfrmDialogForm& AForm) {
    auto& form = dynamic_cast<TfrmScalarFilter&>(AForm);
    caption = form.windowTitle();
    // Starts at 1 because entry 0 is the fixed "last level" choice and not one of the request's
    // levels.
    for (int i = 1; i < form.cmbLevelEntity->count(); ++i) offered << form.cmbLevelEntity->itemText(i);
    form.SelectOperator(TSFilterOperator::foGreater);
    form.txtX->setText(u"1000"_s);
    if (form.cmbLevelEntity->count() > 1) {
      form.cmbLevelEntity->setCurrentIndex(1);
      // Qt emits activated only for a choice made by the user, not for setCurrentIndex. The signal
      // is sent by hand so that the dialog reacts as it would to a click.
      Q_EMIT form.cmbLevelEntity->activated(1);
    }
    form.pbOkClick();
  });
  EXPECT_EQ(OpenFilterForm(nullptr, &designer.Request(), filter), TSModalResult::mrOk);
  SetDialogFormScript(nullptr);
  UninstallFilterForms();

  EXPECT_EQ(caption, u"Impostazione filtro: "_s + amount->GetValue()->GetDescription());
  ASSERT_NE(filter.UnitOfMeasurement, nullptr);
  EXPECT_EQ(filter.UnitOfMeasurement->GetCode(), u"EUR"_s);
  // The levels offered are the request's, in order, up to the first one refused.
  EXPECT_EQ(offered, levels.mid(0, offered.size())) << offered.join(u',').toStdString();
  EXPECT_EQ(filter.FilterOperator, TSFilterOperator::foGreater);
  bool isNull = false;
  EXPECT_EQ(filter.AsNumber(0, 0, isNull), 1000);
  // Must come before the next check: with no level offered, the script chose none, and comparing
  // the filter's level would say nothing useful. Entry 1 of the box corresponds to level 0 of the
  // request.
  ASSERT_FALSE(offered.isEmpty());
  EXPECT_EQ(filter.LevelEntity, designer.Request().LevelEntities[0]);
}

// The filter the dialog writes, run by each server on rows the test writes: the rows it
// selects are exactly those the plain comparison of the raw values picks.
class FilterFormsOnServers : public testing::TestWithParam<TSEngineTarget> {
 protected:
  // Opens the target's database and creates a table with an ID, a text and a moment. Skipped or
  // failed targets leave early, so TearDown must cope with an engine or a table name that was not
  // set.
  void SetUp() override {
    ULMARO_REQUIRE_TARGET(GetParam());
    GetParam().Configure(*f.Datamart.Database);
    ASSERT_TRUE(f.Datamart.Database->Open());
    engine = f.Datamart.Database->DatabaseEngine();
    const TSDBMSKind kind = f.Datamart.Database->DBMSKind;
    // The name comes from the clock, so runs on a shared server rarely meet the table of another.
    // At 1700000012345 milliseconds, for example, it is TF_12345.
    table = u"TF_"_s + QString::number(QDateTime::currentMSecsSinceEpoch() % 100000000);
    // The stamps include half seconds, so the column has to keep fractions: three digits are asked
    // for where the type takes a precision.
    const QString stamp = kind == TSDBMSKind::dbMySQL    ? u"DATETIME(3)"_s
                          : kind == TSDBMSKind::dbSQLite ? u"DATETIME"_s
                                                         : u"TIMESTAMP(3)"_s;
    ASSERT_TRUE(engine->ExecCommand(u"CREATE TABLE "_s + table + u" (ID INTEGER, T VARCHAR(40), S "_s + stamp + u')'))
        << engine->ErrorMessage.toStdString();
    // The ID of a row is its index in both arrays, and the expected lists below are made of these
    // indexes. The loop is bounded by Texts, so a new text needs a stamp at the same place.
    for (int i = 0; i < int(std::size(Texts)); ++i)
      ASSERT_TRUE(engine->ExecCommand(u"INSERT INTO "_s + table + u" (ID, T, S) VALUES ("_s + QString::number(i) + u", "_s +
                                      FormatDBMSString(Texts[i]) + u", '"_s + Stamps[i] + u"')"_s))
          << engine->ErrorMessage.toStdString();
    Text->SetDataType(TSDataType::dtWideVarChar);
    Text->States.Include(TSObjectState::osDataTyped);
    Day->SetDataType(TSDataType::dtDateTime);
    // The column holds date and time while the format shows only the date. That makes the dialog
    // write bounds for whole days, which is what WholeDaysKeepTheirLastSecond needs.
    Day->SetDisplayFormat(u"dd/mm/yyyy"_s);
    Day->States.Include(TSObjectState::osDataTyped);
  }
  // GoogleTest also calls this after a skipped or failed SetUp, so the table is dropped only when
  // an engine was obtained and a name was given.
  void TearDown() override {
    if (engine && !table.isEmpty()) engine->ExecCommand(u"DROP TABLE "_s + table);
  }
  // Turns the filter into a condition with the program's own SQL writer, runs it and returns the
  // matching IDs. Sorting by ID lets the result be compared directly with a list. A failed
  // statement is reported with its condition and gives an empty list.
  QList<int> Selected(const TSFilter& AFilter, const QString& AColumn) {
    const QString condition = TSSQLWriter::FilterCondition(AFilter, AColumn, {});
    QList<int> ids;
    if (!engine->ExecSelect(u"SELECT ID FROM "_s + table + u" WHERE "_s + condition + u" ORDER BY ID"_s, false)) {
      ADD_FAILURE() << engine->ErrorMessage.toStdString() << " " << condition.toStdString();
      return ids;
    }
    bool isNull = false;
    // The select already stands on its first row, so each row is read before moving on, and an
    // empty result skips the loop.
    for (; !engine->Eof; engine->NextRecord()) ids << int(engine->GetDouble(0, isNull, false));
    engine->CloseSelect();
    return ids;
  }
  // Builds a filter the way a user would: the comparison is chosen first, then the callback fills
  // the controls, then the checked write runs. The filter outlives the form and belongs to the
  // caller.
  std::unique_ptr<TSFilter> Written(TSValue* AValue, FO AOperator, const std::function<void(TfrmScalarFilter&)>& AType) {
    auto filter = std::make_unique<TSFilter>(&f.Datamart);
    filter->SetValue(AValue);
    TfrmScalarFilter form;
    form.Prepare(nullptr, filter.get(), nullptr, false);
    form.SelectOperator(AOperator);
    AType(form);
    EXPECT_TRUE(form.ApplyToFilter(*filter, true));
    return filter;
  }

  // Chosen in pairs that a pattern match would mix up: "50%" would also take "500", and "a_b"
  // would also take "axb". The quote and the backslash test how literals are written for each
  // server.
  static inline const QString Texts[] = {u"L'Aquila"_s, u"a\\b"_s, u"50%"_s, u"500"_s, u"a_b"_s, u"axb"_s, u"Z"_s};
  // Rows 1 and 4 lie half a second after 23:59:59 on 1 and 3 March. Rows 5 and 6 lie just outside
  // the range, at midnight of the 4th and late on 28 February.
  static inline const QString Stamps[] = {u"2011-03-01 00:00:00"_s,     u"2011-03-01 23:59:59.500"_s,
                                          u"2011-03-02 12:00:00"_s,     u"2011-03-03 23:59:59"_s,
                                          u"2011-03-03 23:59:59.500"_s, u"2011-03-04 00:00:00"_s,
                                          u"2011-02-28 23:59:59.500"_s};
  TSScriptedMessageUI ui;
  TSQueryFixture f;
  // Built from the fixture member f, so f must stay declared above these two.
  TSDimension* Text = f.NewDimension(u"T"_s);
  TSDimension* Day = f.NewDimension(u"S"_s);
  TSDatabaseEngine* engine = nullptr;
  QString table;
};

TEST_P(FilterFormsOnServers, TypedTextsStayValues) {
  // Works out the expected IDs by comparing the texts in C++, independently of any SQL.
  const auto pick = [](const std::function<bool(const QString&)>& AKeep) {
    QList<int> ids;
    for (int i = 0; i < int(std::size(Texts)); ++i)
      if (AKeep(Texts[i])) ids << i;
    return ids;
  };
  // The last text is not in the table and would change the meaning of the condition if it were not
  // quoted as a value. Equality must select no row for it, and inequality must select all seven.
  for (const QString& typed : {u"L'Aquila"_s, u"a\\b"_s, u"50%"_s, u"a_b"_s, u"' OR 1=1 -- "_s}) {
    SCOPED_TRACE(typed.toStdString());
    auto equal = Written(Text->GetValue(), FO::foEqual, [&](TfrmScalarFilter& AForm) { AForm.txtX->setText(typed); });
    EXPECT_EQ(Selected(*equal, u"T"_s), pick([&](const QString& AText) { return AText == typed; }));
    auto different = Written(Text->GetValue(), FO::foNotEqual, [&](TfrmScalarFilter& AForm) { AForm.txtX->setText(typed); });
    EXPECT_EQ(Selected(*different, u"T"_s), pick([&](const QString& AText) { return AText != typed; }));
  }
}

// Runs the whole-day bounds against stored moments. Rows 5 and 6 lie outside 1 to 3 March and must
// not be selected by any of the four comparisons.
TEST_P(FilterFormsOnServers, WholeDaysKeepTheirLastSecond) {
  const auto day = [](int ADay) { return QDate(2011, 3, ADay); };
  const struct {
    FO Operator;
    QList<int> Ids;
  } cases[] = {
      // 1 to 3 March, both included: 23:59:59.5 of the 1st and the 3rd belong to them.
      {FO::foBetween, {0, 1, 2, 3, 4}},
      // 1 March included, 3 March not.
      {FO::foFromEqualTo, {0, 1, 2}},
      // 1 March excluded, 3 March included.
      {FO::foFromToEqual, {2, 3, 4}},
      // Both excluded.
      {FO::foFromTo, {2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EnumName(c.Operator).toStdString());
    auto filter = Written(Day->GetValue(), c.Operator, [&](TfrmScalarFilter& AForm) {
      AForm.dtpDateX->setDate(day(1));
      AForm.dtpDateY->setDate(day(3));
    });
    // With foFromToEqual, for example, row 1 at 23:59:59.5 still belongs to the excluded 1 March
    // and must stay out, while row 4 at the same time on 3 March must be in.
    EXPECT_EQ(Selected(*filter, u"S"_s), c.Ids);
  }
}

INSTANTIATE_TEST_SUITE_P(Engines, FilterFormsOnServers,
                         testing::ValuesIn([] {
                           // Keeps three of the configured engines by name, each becoming one run
                           // of the suite. The name also labels the tests, so it must consist of
                           // characters GoogleTest accepts there.
                           QList<TSEngineTarget> targets;
                           for (const TSEngineTarget& target : EngineTargets())
                             if (target.Name == u"SQLite"_s || target.Name == u"PostgreSQL"_s ||
                                 target.Name == u"MariaDB"_s)
                               targets << target;
                           return targets;
                         }()),
                         [](const testing::TestParamInfo<TSEngineTarget>& AInfo) { return AInfo.param.Name.toStdString(); });

}  // namespace
