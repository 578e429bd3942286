// The bindings of the settings dialogs' controls, read from tests/data/dialogs/controls.txt:
// after a control's action and Ok the edited object's tag-file image equals, byte for byte,
// that of a copy whose field the test set directly; every option box names a value of its
// own enumeration, and together they bind the whole enumeration less the values no box
// stands for; what the export format dialogs and the print frames wrote, put into the demo's
// query document, is read back the same from the saved file.
#include <QAbstractButton>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScopeGuard>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "dialogs/chartlookforms.h"
#include "dialogs/exportformatforms.h"
#include "dialogs/printareaframe.h"
#include "dialogs/printprefsframes.h"
#include "formats/exportformat.h"
#include "formats/formats.h"
#include "formats/printerdevice.h"
#include "formats/printoutprefs.h"
#include "formats/printprefs.h"
#include "charts/chart.h"
#include "charts/chartservices.h"
#include "formats/chartparts.h"
#include "formats/chartstyle.h"
#include "formats/look.h"
#include "formats/exportprefs.h"
#include "foundation/tagfile.h"
#include "printing/gridreport.h"
#include "printing/sheetreportservices.h"
#include "query/query.h"
#include "query/responsesheet.h"
#include "query/sheetservices.h"
#include "repository/script.h"
#include "responsesheetframefixture.h"
#include "support/scriptedui.h"
#include "support/testenv.h"

namespace {

using namespace ulmaro::test;

// One line of the table. The rows drive all three tests, so a new column or a changed order has to
// be carried into ReadControlRows and the places that use these fields.
struct TSControlRow {
  // Counted from 1 over the whole file, comments and blank lines included, so that a failure's
  // trace points at the line an editor shows.
  int Line = 0;
  // The six columns in file order. Dialog picks the editor in MakeEditor, Control is the widget's
  // object name, Action goes to Act, and Field and Value go to SetField. Object is read by the
  // option box test alone, as the key that groups the boxes.
  QString Dialog, Control, Action, Object, Field, Value;
};

// Gives an empty list when the file can't be opened, without a failure of its own. The callers
// notice it by what they demand afterwards: a minimum number of rows, a fixed number of editors,
// or complete sets of names.
QList<TSControlRow> ReadControlRows() {
  QList<TSControlRow> rows;
  QFile file(TestDataPath(QStringLiteral("dialogs/controls.txt")));
  if (!file.open(QIODevice::ReadOnly)) return rows;
  int line = 0;
  for (const QString& text : QString::fromUtf8(file.readAll()).split(u'\n')) {
    // Counted before the skip below, otherwise comments and blank lines would shift the reported
    // numbers.
    ++line;
    if (text.isEmpty() || text.startsWith(u'#')) continue;
    // Empty parts are kept, so a row that ends in a tab still has six fields, the last being an
    // empty value. This is how a row can ask for an empty text.
    const QStringList f = text.split(u'\t');
    if (f.size() != 6) {
      // A malformed row fails the test but doesn't stop the reading; the remaining rows are still
      // returned and run.
      ADD_FAILURE() << "controls.txt line " << line << " has " << f.size() << " fields";
      continue;
    }
    rows.append({line, f[0], f[1], f[2], f[3], f[4], f[5]});
  }
  return rows;
}

// Sets an option of the copy by name in the enumeration E alone; "-" first excludes it.
template <class E>
bool SetOptionByName(TSSet<E>& AOptions, const QString& AValue) {
  // For example "-ppoAutoOrientation" looks up "ppoAutoOrientation" and excludes it, while the
  // same name without the dash includes it.
  const bool exclude = AValue.startsWith(u'-');
  const std::optional<E> value = EnumFromName<E>(exclude ? AValue.mid(1) : AValue);
  // A name that belongs to another enumeration ends here, and the false travels through SetField
  // to the test's assertion instead of leaving the copy silently unchanged.
  if (!value) return false;
  AOptions.Set(*value, !exclude);
  return true;
}

// Looks a value up by name for the fields that hold a single enumeration value. An unknown name
// records a failure and yields E{}, since a function that returns a value can't use the fatal
// ASSERT macros; the caller goes on with that default.
template <class E>
E EnumValue(const QString& AName) {
  const std::optional<E> value = EnumFromName<E>(AName);
  EXPECT_TRUE(value) << AName.toStdString();
  return value.value_or(E{});
}

// Sets the row's field on the copy directly; false for a field or value the test does not
// know (a fault of the table).
bool SetField(TSTagFileObject& ACopy, const TSControlRow& ARow) {
  // The casts below try the object's type one after another. A type that matches but doesn't know
  // the field falls through to the false at the end, so a misspelt field name is reported rather
  // than skipped.
  const QString& f = ARow.Field;
  const QString& v = ARow.Value;
  // Handles Options for every format derived from TSExportFormat, which is why the blocks for the
  // single formats below don't mention it.
  if (auto* format = dynamic_cast<TSExportFormat*>(&ACopy); format && f == u"Options")
    return SetOptionByName(format->Options, v);
  // The comma operator makes the assignment first and then returns true; the same form is used for
  // the plain fields below.
  if (auto* xls = dynamic_cast<TSXLSExportFormat*>(&ACopy); xls && f == u"XLSVersion")
    return xls->XLSVersion = EnumValue<TSXLSVersion>(v), true;
  if (auto* htm = dynamic_cast<TSHTMExportFormat*>(&ACopy); htm && f == u"EntryPageName")
    return htm->EntryPageName = v, true;
  if (auto* csv = dynamic_cast<TSCSVExportFormat*>(&ACopy)) {
    // The separators go through setters whose result is returned, so a character the setter turns
    // down fails the row. Only the first character of the value is used.
    if (f == u"ListSeparator") return csv->SetListSeparator(v[0]);
    if (f == u"DecimalSeparator") return csv->SetDecimalSeparator(v[0]);
    if (f == u"TextQualifier") return csv->SetTextQualifier(v[0]);
    if (f == u"DateSeparator") return csv->SetDateSeparator(v[0]);
    if (f == u"TimeSeparator") return csv->SetTimeSeparator(v[0]);
    if (f == u"DateTimeFormat") return csv->DateTimeFormat = v, true;
    if (f == u"BooleanFormat") return csv->BooleanFormat = v, true;
    // Anything but the exact text "true" sets the field to false.
    if (f == u"UnicodeText") return csv->UnicodeText = v == u"true", true;
  }
  if (auto* pdf = dynamic_cast<TSPDFExportFormat*>(&ACopy)) {
    if (f == u"Title") return pdf->Title = v, true;
    if (f == u"Author") return pdf->Author = v, true;
    if (f == u"Subject") return pdf->Subject = v, true;
    if (f == u"Keywords") return pdf->Keywords = v, true;
    if (f == u"PDFFormat") return pdf->PDFFormat = EnumValue<TSPDFFormat>(v), true;
    if (f == u"PDFFontMode") return pdf->PDFFontMode = EnumValue<TSPDFFontMode>(v), true;
  }
  if (auto* img = dynamic_cast<TSIMGExportFormat*>(&ACopy)) {
    if (f == u"ImageSize.Width") return img->ImageSize.setWidth(v.toInt()), true;
    if (f == u"ImageSize.Height") return img->ImageSize.setHeight(v.toInt()), true;
    if (f == u"CompressionFactor") return img->CompressionFactor = v.toInt(), true;
  }
  if (auto* printout = dynamic_cast<TSPrintoutPrefs*>(&ACopy); printout && f == u"Options")
    return SetOptionByName(printout->Options, v);
  if (auto* sheet = dynamic_cast<TSSheetPrintoutFormat*>(&ACopy)) {
    if (f == u"Options") return SetOptionByName(sheet->Options, v);
    if (f == u"LevelHeaderIndent") return sheet->LevelHeaderIndent = v.toInt(), true;
    // The text is stored in a script, so it is written for the script's own active locale; a text
    // under another locale would make the two images differ.
    if (f == u"OmissisText")
      return sheet->OmissisTextScript->SetString(v, sheet->OmissisTextScript->GetActiveLocaleId()), true;
  }
  if (auto* read = dynamic_cast<TSReadPrefs*>(&ACopy)) {
    if (f == u"Mode") return read->Mode = EnumValue<TSReadMode>(v), true;
    if (f == u"Options") return SetOptionByName(read->Options, v);
  }
  if (auto* layout = dynamic_cast<TSChartLayout*>(&ACopy)) {
    if (f == u"Options") return SetOptionByName(layout->Options, v);
    if (f == u"ChartPageSize") return layout->ChartPageSize = v.toInt(), true;
  }
  if (auto* panel = dynamic_cast<TSChartPanelStyle*>(&ACopy)) {
    // The pointers and the names are matched by index, so both arrays must keep the same order.
    // The same holds for the print margins further down.
    qint32* margins[] = {&panel->Margins.Left, &panel->Margins.Top, &panel->Margins.Right, &panel->Margins.Bottom};
    const char16_t* names[] = {u"Margins.Left", u"Margins.Top", u"Margins.Right", u"Margins.Bottom"};
    for (int i = 0; i < 4; ++i)
      if (f == QStringView(names[i])) return *margins[i] = v.toInt(), true;
  }
  if (auto* area = dynamic_cast<TSPrintAreaPrefs*>(&ACopy)) {
    if (f == u"Options") return SetOptionByName(area->Options, v);
    if (f == u"PrinterOrientation") {
      // Choosing an orientation also ends the automatic one, so the copy needs both changes for
      // one row to match what the frame leaves in the object.
      area->Options.Exclude(TSPrintAreaPrefsOption::ppoAutoOrientation);
      return area->PrinterOrientation = EnumValue<TPrinterOrientation>(v), true;
    }
    qint32* margins[] = {&area->TopMargin, &area->BottomMargin, &area->LeftMargin,
                         &area->RightMargin, &area->HeaderMargin, &area->FooterMargin};
    const char16_t* names[] = {u"TopMargin", u"BottomMargin", u"LeftMargin", u"RightMargin", u"HeaderMargin", u"FooterMargin"};
    for (int i = 0; i < 6; ++i)
      if (f == QStringView(names[i])) return *margins[i] = v.toInt(), true;
  }
  return false;
}

// Carries out the row's action on the control. Returns false when the action doesn't fit the kind
// of widget, which the tests treat as a fatal failure of the row.
bool Act(QWidget* AControl, const QString& AAction) {
  if (auto* button = qobject_cast<QAbstractButton*>(AControl)) {
    // Clicks only when the state has to change, because a click toggles a check box. A box already
    // in the wanted state counts as done, and click() sends the same signals as a user's click.
    if (AAction == u"check" && !button->isChecked()) button->click();
    else if (AAction == u"uncheck" && button->isChecked()) button->click();
    return AAction == u"check" || AAction == u"uncheck";
  }
  // Splits at the first colon only: "index:2" gives "index" and "2", and "text:a:b" gives "text"
  // and "a:b". Without a colon the whole action becomes the kind and matches nothing below.
  const qsizetype colon = AAction.indexOf(u':');
  const QString kind = AAction.left(colon), argument = AAction.mid(colon + 1);
  if (auto* combo = qobject_cast<QComboBox*>(AControl)) {
    // Setting the index from code emits currentIndexChanged but not activated, so a binding that
    // listens to activated alone wouldn't notice this action.
    if (kind == u"index") return combo->setCurrentIndex(argument.toInt()), true;
    if (kind == u"text") return combo->setEditText(argument), true;
  }
  // setText emits textChanged but not textEdited, so a dialog that reacts to typing alone isn't
  // driven by this.
  if (auto* edit = qobject_cast<QLineEdit*>(AControl); edit && kind == u"text") return edit->setText(argument), true;
  if (auto* memo = qobject_cast<QPlainTextEdit*>(AControl); memo && kind == u"text")
    return memo->setPlainText(argument), true;
  // The argument is read as a whole number even though the box takes decimals, and the box clamps
  // it to its range. A row should therefore use a value within the range, or the copy gets a
  // different number.
  if (auto* spin = qobject_cast<QDoubleSpinBox*>(AControl); spin && kind == u"value")
    return spin->setValue(argument.toInt()), true;
  if (auto* slider = qobject_cast<QSlider*>(AControl); slider && kind == u"value")
    return slider->setValue(argument.toInt()), true;
  return false;
}

// One row's editor: the edited object and the dialog or frame over it.
struct TSControlEditor {
  // The object the dialog is linked to. It is declared before Widget so that it is destroyed after
  // it, as the widget was given a plain pointer to it.
  std::unique_ptr<TSTagFileObject> Object;
  // The expected result: it starts equal to Object, and the first test changes one field of it
  // through SetField.
  std::unique_ptr<TSTagFileObject> Copy;
  std::unique_ptr<QWidget> Widget;
  // Stands for pressing Ok. The lambdas capture plain pointers to the widget and the object, which
  // stay valid when the owning pointers are moved into this struct, but not beyond the life of the
  // editor.
  std::function<bool()> Apply;
  // Used by the print area frame alone, which is linked to this member by address; the editor
  // therefore has to stay in place once MakeEditor has filled it.
  TSPrintPrefs PrintPrefs;
};

// Serves the export dialogs whose Link takes only the object, a null second argument and the kind.
// The image dialog needs a size as well and is set up by hand in MakeEditor. Copy is left at its
// defaults here and is brought in line with Object by the first test.
template <class TForm, class TFormat>
void MakeFormatEditor(TSControlEditor& AEditor, TSExportKind AKind) {
  auto object = std::make_unique<TFormat>();
  AEditor.Copy = std::make_unique<TFormat>();
  auto form = std::make_unique<TForm>();
  form->Link(object.get(), nullptr, AKind);
  AEditor.Object = std::move(object);
  TForm* shown = form.get();
  AEditor.Apply = [shown] { return shown->Apply(); };
  AEditor.Widget = std::move(form);
}

// Builds the object and the widget for a dialog name and links them. Returns false for a name it
// doesn't know, so a new dialog in the table needs a branch here and, to be tested in the saved
// query, one in DocumentObject.
bool MakeEditor(TSControlEditor& AEditor, const QString& ADialog) {
  if (ADialog == u"TfrmXLSExportFormat") MakeFormatEditor<TfrmXLSExportFormat, TSXLSExportFormat>(AEditor, TSExportKind::ekXLS);
  else if (ADialog == u"TfrmHTMExportFormat") MakeFormatEditor<TfrmHTMExportFormat, TSHTMExportFormat>(AEditor, TSExportKind::ekHTM);
  else if (ADialog == u"TfrmCSVExportFormat") MakeFormatEditor<TfrmCSVExportFormat, TSCSVExportFormat>(AEditor, TSExportKind::ekCSV);
  else if (ADialog == u"TfrmPDFExportFormat") MakeFormatEditor<TfrmPDFExportFormat, TSPDFExportFormat>(AEditor, TSExportKind::ekPDF);
  else if (ADialog == u"TfrmIMGExportFormat") {
    auto object = std::make_unique<TSIMGExportFormat>();
    // The image starts with a custom size of 400 by 300, and the same size is handed to Link as
    // the picture's rectangle.
    object->Options = {TSExportFormatOption::efoCustomImageSize};
    object->ImageSize = QSize(400, 300);
    AEditor.Copy = std::make_unique<TSIMGExportFormat>();
    // Taken before Link, unlike the other dialogs, so a change that Link itself made to the object
    // would show up as a difference.
    AEditor.Copy->Assign(object.get());
    auto form = std::make_unique<TfrmIMGExportFormat>();
    form->Link(object.get(), nullptr, TSExportKind::ekPNG, QRect(QPoint(), object->ImageSize));
    TfrmIMGExportFormat* shown = form.get();
    AEditor.Apply = [shown] { return shown->Apply(); };
    AEditor.Object = std::move(object);
    AEditor.Widget = std::move(form);
  } else if (ADialog == u"TSPrintoutPrefsFrame") {
    auto object = std::make_unique<TSPrintoutPrefs>();
    auto frame = std::make_unique<TSPrintoutPrefsFrame>();
    frame->Link(object.get());
    TSPrintoutPrefsFrame* shown = frame.get();
    TSPrintoutPrefs* edited = object.get();
    // The frames' Apply is told which object to write to, while the export forms remember theirs
    // from Link.
    AEditor.Apply = [shown, edited] { return shown->Apply(*edited); };
    AEditor.Object = std::move(object);
    AEditor.Copy = std::make_unique<TSPrintoutPrefs>();
    AEditor.Widget = std::move(frame);
  } else if (ADialog == u"TSSheetPrintoutFormatFrame") {
    auto object = std::make_unique<TSSheetPrintoutFormat>();
    auto frame = std::make_unique<TSSheetPrintoutFormatFrame>();
    frame->Link(object.get(), nullptr);
    TSSheetPrintoutFormatFrame* shown = frame.get();
    TSSheetPrintoutFormat* edited = object.get();
    // The input is validated first, and a refusal stops the writing and fails the row.
    AEditor.Apply = [shown, edited] { return shown->ValidateInput() && shown->Apply(*edited); };
    AEditor.Object = std::move(object);
    AEditor.Copy = std::make_unique<TSSheetPrintoutFormat>();
    AEditor.Widget = std::move(frame);
  } else if (ADialog == u"TSReadPrefsFrame") {
    auto object = std::make_unique<TSReadPrefs>();
    auto frame = std::make_unique<TSReadPrefsFrame>();
    frame->Link(*object);
    TSReadPrefsFrame* shown = frame.get();
    TSReadPrefs* edited = object.get();
    // The result of Apply isn't used here; the comma makes the lambda report success, as the chart
    // frames below do too.
    AEditor.Apply = [shown, edited] { return shown->Apply(*edited), true; };
    AEditor.Object = std::move(object);
    AEditor.Copy = std::make_unique<TSReadPrefs>();
    AEditor.Widget = std::move(frame);
  } else if (ADialog == u"TSChartPagingFrame") {
    auto object = std::make_unique<TSChartLayout>();
    // Set before Link, so that the frame opens on a page size of 1 instead of the default.
    object->ChartPageSize = 1;
    auto frame = std::make_unique<TSChartPagingFrame>();
    frame->Link(object.get());
    TSChartPagingFrame* shown = frame.get();
    TSChartLayout* edited = object.get();
    AEditor.Apply = [shown, edited] { return shown->Apply(*edited), true; };
    AEditor.Object = std::move(object);
    AEditor.Copy = std::make_unique<TSChartLayout>();
    AEditor.Widget = std::move(frame);
  } else if (ADialog == u"TSChartPanelStyleFrame") {
    auto object = std::make_unique<TSChartPanelStyle>();
    auto frame = std::make_unique<TSChartPanelStyleFrame>();
    frame->Link(object.get());
    TSChartPanelStyleFrame* shown = frame.get();
    TSChartPanelStyle* edited = object.get();
    AEditor.Apply = [shown, edited] { return shown->Apply(*edited), true; };
    AEditor.Object = std::move(object);
    AEditor.Copy = std::make_unique<TSChartPanelStyle>();
    AEditor.Widget = std::move(frame);
  } else if (ADialog == u"TSPrintAreaPrefsFrame") {
    auto object = std::make_unique<TSPrintAreaPrefs>();
    object->PaperSize = PaperSizeA4;
    auto frame = std::make_unique<TSPrintAreaPrefsFrame>();
    frame->Link(&AEditor.PrintPrefs, object.get());
    // The copy starts from the object as the device left it (margins within its limits).
    AEditor.Copy = std::make_unique<TSPrintAreaPrefs>();
    // Must come after Link, because Link may already have moved the margins.
    AEditor.Copy->Assign(object.get());
    // Nothing is left to write: this frame is expected to change its object as soon as the control
    // changes, so the comparison can follow directly.
    AEditor.Apply = [] { return true; };
    AEditor.Object = std::move(object);
    AEditor.Widget = std::move(frame);
  } else {
    return false;
  }
  return true;
}

// Every row gets a new editor, so rows can't influence each other and their order in the table
// doesn't matter here.
TEST(DialogControlsTest, EachControlWritesItsFieldAndNothingElse) {
  TSScriptedMessageUI ui;
  ResetGlobalPrintoutDevices();
  const QList<TSControlRow> rows = ReadControlRows();
  // Without this an unreadable or emptied table would run no rows and the test would pass.
  ASSERT_GT(rows.size(), 50);
  for (const TSControlRow& row : rows) {
    SCOPED_TRACE(QStringLiteral("controls.txt line %1: %2.%3").arg(row.Line).arg(row.Dialog, row.Control).toStdString());
    // The sheet format tests open these through the response-sheet frame.
    if (row.Dialog == u"TfrmSheetFormat" || row.Dialog == u"TfrmSectionGridBandKind") continue;
    TSControlEditor editor;
    ASSERT_TRUE(MakeEditor(editor, row.Dialog));
    // Copied after Link, so whatever linking changed belongs to the starting state and only the
    // control's effect is compared. The two dialogs named here got their copy in MakeEditor, each
    // at its own moment.
    if (row.Dialog != u"TfrmIMGExportFormat" && row.Dialog != u"TSPrintAreaPrefsFrame")
      editor.Copy->Assign(editor.Object.get());
    auto* control = editor.Widget->findChild<QWidget*>(row.Control);
    ASSERT_NE(control, nullptr);
    // The widget is never shown, so isVisible would be false for every control; isHidden tells
    // only whether the control itself was hidden explicitly.
    EXPECT_FALSE(control->isHidden());
    ASSERT_TRUE(Act(control, row.Action));
    ASSERT_TRUE(editor.Apply());
    ASSERT_TRUE(SetField(*editor.Copy, row));
    // Comparing the whole images also catches a control that writes its own field correctly but
    // disturbs another one.
    EXPECT_TRUE(editor.Object->CopyToClipboardFile()->IsEqual(*editor.Copy->CopyToClipboardFile()));
  }
  ResetGlobalPrintoutDevices();
}

// The object of the demo's query document that a dialog's rows edit: the sheet's export
// formats, its report's print settings and its chart's paging and panel style; none for the
// dialogs of other documents' parts.
TSTagFileObject* DocumentObject(TSResponseSheet& ASheet, const QString& ADialog) {
  // Returns a pointer into the sheet's chart, export settings or report, which stay the owners;
  // the caller must not delete it. The test calls this for the edited sheet and for the reopened
  // one, so both sides are found the same way.
  if (ADialog == u"TSChartPagingFrame" || ADialog == u"TSChartPanelStyleFrame") {
    auto* chart = static_cast<TSChart*>(ASheet.AcquireChart());
    if (!chart) return nullptr;
    if (ADialog == u"TSChartPagingFrame") return chart->AcquireChartLayout(true);
    return &chart->AcquireChartLook(true)->ChartStyle.ChartPanelStyle;
  }
  TSExportPrefs& exports = ASheet.AcquireExportPrefs(true);
  if (ADialog == u"TfrmXLSExportFormat") return &exports.XLSExportFormat;
  if (ADialog == u"TfrmHTMExportFormat") return &exports.HTMExportFormat;
  if (ADialog == u"TfrmCSVExportFormat") return &exports.CSVExportFormat;
  if (ADialog == u"TfrmPDFExportFormat") return &exports.PDFExportFormat;
  if (ADialog == u"TfrmIMGExportFormat") return &exports.IMGExportFormat;
  auto* report = static_cast<TSResponseSheetReport*>(SheetReportServices()->AcquireSheetReport(ASheet));
  if (!report) return nullptr;
  report->AcquireObjects();
  if (ADialog == u"TSPrintoutPrefsFrame") return report->PrintoutPrefs.get();
  if (ADialog == u"TSSheetPrintoutFormatFrame") return report->SheetPrintoutFormat.get();
  if (ADialog == u"TSReadPrefsFrame") return report->ReadPrefs.get();
  if (ADialog == u"TSPrintAreaPrefsFrame") return report->PrintAreaPrefs.get();
  // Reached for the dialogs of other documents' parts; the saved query test leaves out their rows
  // on this result.
  return nullptr;
}

// Every row of a dialog carried out in turn on one object, which then goes into the demo's
// query document: the saved file, reopened, holds each object as the dialogs left it.
TEST(DialogControlsTest, WhatTheExportAndPrintDialogsWroteSurvivesTheSavedQuery) {
  TSResponseSheetFrameFixture f;
  ASSERT_TRUE(f.Failure.isEmpty()) << f.Failure.toStdString();
  InstallSheetReportServices();
  InstallChartServices();
  // Declared after the fixture and before the editors and the reopened query, so on every way out,
  // a failed assertion included, those are destroyed first, then the services are removed, then
  // the fixture goes.
  const auto uninstall = qScopeGuard([] {
    UninstallChartServices();
    UninstallSheetReportServices();
    ResetGlobalPrintoutDevices();
  });
  ResetGlobalPrintoutDevices();
  // A sheet keeps its chart in the file only in chart mode.
  f.Sheet().SheetModes.Include(TSSheetMode::smChart);
  // One editor for each dialog, kept over all its rows, so that the settings pile up on a single
  // object. This differs from the first test, where each row starts afresh.
  std::map<QString, std::unique_ptr<TSControlEditor>> editors;
  for (const TSControlRow& row : ReadControlRows()) {
    if (!DocumentObject(f.Sheet(), row.Dialog)) continue;
    SCOPED_TRACE(QStringLiteral("controls.txt line %1: %2.%3").arg(row.Line).arg(row.Dialog, row.Control).toStdString());
    // The lookup creates an empty slot for a dialog met for the first time, and the reference lets
    // the block below fill it in place.
    std::unique_ptr<TSControlEditor>& editor = editors[row.Dialog];
    if (!editor) {
      editor = std::make_unique<TSControlEditor>();
      ASSERT_TRUE(MakeEditor(*editor, row.Dialog));
    }
    auto* control = editor->Widget->findChild<QWidget*>(row.Control);
    ASSERT_NE(control, nullptr);
    ASSERT_TRUE(Act(control, row.Action));
    // Applied after each row, so a combination of settings that the dialog refuses is reported at
    // the row that caused it.
    ASSERT_TRUE(editor->Apply());
  }
  // Guards against a dialog dropping out unnoticed, through missing rows or a null from
  // DocumentObject. A new dialog that edits a part of the query raises this number.
  ASSERT_EQ(editors.size(), 11u) << "five export formats, four print frames, the chart's paging and panel style";
  for (const auto& [dialog, editor] : editors) {
    TSTagFileObject* object = DocumentObject(f.Sheet(), dialog);
    // The dialogs changed something, so that the file has something to carry.
    EXPECT_FALSE(object->CopyToClipboardFile()->IsEqual(*editor->Object->CopyToClipboardFile()))
        << dialog.toStdString();
    // Comes after the comparison above, which would otherwise always find the two equal.
    object->Assign(editor->Object.get());
  }
  QTemporaryDir saved;
  const QString path = saved.filePath(QStringLiteral("impostazioni.sqry"));
  ASSERT_TRUE(f.Query->SaveToFile(path));
  TSQuery reopened(f.Sheet().GetDatamart()->PlayGroundGrant);
  ASSERT_TRUE(reopened.LoadFromFile(path));
  ASSERT_GT(reopened.Response->ResponseSheets.Count(), 0);
  // The first sheet of the reopened query is the one compared, so the edited sheet has to be first
  // in the document.
  auto& sheet = *static_cast<TSResponseSheet*>(reopened.Response->ResponseSheets[0]);
  for (const auto& [dialog, editor] : editors) {
    TSTagFileObject* object = DocumentObject(sheet, dialog);
    ASSERT_NE(object, nullptr);
    // Compared with the dialogs' own objects rather than with the first query, so a setting lost
    // in Assign is caught as well as one lost in the file.
    EXPECT_TRUE(object->CopyToClipboardFile()->IsEqual(*editor->Object->CopyToClipboardFile())) << dialog.toStdString();
  }
}

// The option boxes of a frame bind its whole enumeration less the values the dialogs set
// another way; no box may name a value of another enumeration with the same prefix.
TEST(DialogControlsTest, OptionBoxesBindTheirEnumerationLessTheExceptions) {
  // The option names found in the table, grouped by the Object column, whose spelling must match
  // the keys used below.
  std::map<QString, std::set<QString>> named;
  // Turns a set into one line of text, so a failure prints both lists of names. The set keeps them
  // sorted, which makes the order of the rows irrelevant.
  const auto list = [](const std::set<QString>& ANames) { return QStringList(ANames.begin(), ANames.end()).join(u' ').toStdString(); };
  for (const TSControlRow& row : ReadControlRows())
    if (row.Control.startsWith(u"cb") && row.Field == u"Options") named[row.Object].insert(row.Value);
  // All names of an enumeration less the exceptions. Adding a value to an enumeration therefore
  // fails this test until a box binds it or it is listed as an exception.
  const auto all = [](auto AValues, std::initializer_list<QString> AExceptions) {
    std::set<QString> names;
    for (auto value : AValues) names.insert(EnumName(value));
    for (const QString& exception : AExceptions) names.erase(exception);
    return names;
  };
  // The three dialogs share one enumeration and each may offer only a part of it, so their boxes
  // are joined before the comparison. An object without rows adds an empty set, and its missing
  // names then show up in the difference.
  std::set<QString> exportOptions;
  for (const char* object : {"XLSExportFormat", "HTMExportFormat", "CSVExportFormat"})
    exportOptions.insert(named[QString::fromLatin1(object)].begin(), named[QString::fromLatin1(object)].end());
  EXPECT_EQ(list(exportOptions), list(all(EnumValues<TSExportFormatOption>(), {QStringLiteral("efoCustomImageSize"),
                                                                               QStringLiteral("efoKeepImageSizeRatio")})));
  EXPECT_EQ(list(named[QStringLiteral("PrintoutPrefs")]),
            list(all(EnumValues<TSPrintoutPrefsOption>(), {QStringLiteral("ppoPrintUpperLevels")})));
  EXPECT_EQ(list(named[QStringLiteral("SheetPrintoutFormat")]),
            list(all(EnumValues<TSSheetPrintoutFormatOption>(), {QStringLiteral("spfoAutoLevelHeaderIndent")})));
  // No exceptions here: every read option needs a box of its own in the table.
  EXPECT_EQ(list(named[QStringLiteral("ReadPrefs")]), list(all(EnumValues<TSReadOption>(), {})));
}

}  // namespace
