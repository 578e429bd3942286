// The sheet format and look dialogs on the demo sheet, opened through the frame's
// launchers: the binding of every control (the controls table), the option boxes and their
// enabling, reopen against redraw, the script texts checked before anything is written
// (the dialog stays open on a failing one), section positions, the favourites, and
// "Applica" then Annulla on every row of the controls table.
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>

#include "dialogs/chartelementframe.h"
#include "dialogs/optiondisplaykindsframe.h"
#include "dialogs/sheetcolumnforms.h"
#include "dialogs/sheetformatforms.h"
#include "dialogs/sheetstyleoptionforms.h"
#include "dialogs/textinputform.h"
#include "formats/formats.h"
#include "formats/look.h"
#include "formats/optionprefs.h"
#include "formats/sheetoptions.h"
#include "foundation/gridcellstyle.h"
#include "gui/buttonedit.h"
#include "gui/grid.h"
#include "gui/gridcell.h"
#include "gui/gridlayer.h"
#include "gui/spinedit.h"
#include "query/band.h"
#include "query/query.h"
#include "query/response.h"
#include "query/responsesheet.h"
#include "query/section.h"
#include "repository/database.h"
#include "repository/databaseengine.h"
#include "repository/datamart.h"
#include "repository/library.h"
#include "repository/measure.h"
#include "sheetdialogfixture.h"
#include "support/demohome.h"
#include "support/gridreader.h"
#include "support/responsesheetreader.h"
#include "support/testenv.h"

namespace ulmaro::test {
namespace {

using namespace Qt::StringLiterals;
using O = TSSheetFormatOption;
using K = TSDisplayKind;

// One row of the controls table.
struct TSControlRow {
  QString Dialog, Control, Action, Object, Field, Value;
  QString Text() const { return QStringList{Dialog, Control, Action, Object, Field, Value}.join(u' '); }
};

std::vector<TSControlRow> ReadControlRows() {
  std::vector<TSControlRow> rows;
  QFile file(TestDataPath(u"dialogs/controls.txt"_s));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.isEmpty() || line.startsWith(u'#')) continue;
    const QStringList f = line.split(u'\t');
    if (f.size() == 6) rows.push_back({f[0], f[1], f[2], f[3], f[4], f[5]});
    else ADD_FAILURE() << "bad row: " << line.toStdString();
  }
  return rows;
}

// Carries out a row's action on its control as a user would.
void RunControlAction(QWidget& AForm, const TSControlRow& ARow) {
  QWidget* control = AForm.findChild<QWidget*>(ARow.Control);
  ASSERT_NE(control, nullptr) << ARow.Control.toStdString();
  if (ARow.Action == u"click"_s) {
    auto* box = qobject_cast<QCheckBox*>(control);
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isEnabled()) << ARow.Text().toStdString();
    box->click();
  } else if (ARow.Action.startsWith(u"value:"_s)) {
    auto* edit = qobject_cast<TSSpinEdit*>(control);
    ASSERT_NE(edit, nullptr);
    edit->setValue(ARow.Action.mid(6).toInt());
  } else if (ARow.Action.startsWith(u"select:"_s)) {
    auto* combo = qobject_cast<QComboBox*>(control);
    ASSERT_NE(combo, nullptr);
    const QString name = ARow.Action.mid(7);
    int index = -1;
    for (int i = 0; i < combo->count(); ++i) {
      const int ordinal = combo->itemData(i).toInt();
      if (name == EnumName(static_cast<TSColumnHeaderMode>(ordinal)) && name.startsWith(u"chm"_s)) index = i;
      if (name == EnumName(static_cast<TSGridBandKind>(ordinal)) && name.startsWith(u"gbk"_s)) index = i;
    }
    ASSERT_GE(index, 0) << name.toStdString();
    combo->setCurrentIndex(index);
    Q_EMIT combo->activated(index);
  } else {
    FAIL() << "unknown action " << ARow.Action.toStdString();
  }
}

class SheetFormatFormsTest : public TSSheetDialogFixture {
 protected:
  using TSSheetDialogFixture::TSSheetDialogFixture;
  void SetUp() override {
    TSSheetDialogFixture::SetUp();
    // Every governing box on, so that each box of the table can be clicked.
    TSSheetFormat& format = Format();
    for (O option : {O::sfoAutoSectionPosition, O::sfoShowLevelHeaders, O::sfoShowLevelLabels, O::sfoMultiLineCells,
                     O::sfoMultiLineHeaders})
      format.Options.Include(option);
    format.MaxCellLinesCount = 2;
    format.MaxHeaderLinesCount = 2;
    format.MaxTopLevelsCount = 4;
  }
  TSSheetFormat& Format() { return Sheet().AcquireSheetFormat(true); }
  // The answer of the "Preferenze..." question.
  void AnswerFavorite(bool ASave) {
    Scripts.On<TfrmAsFavorite>([ASave](TfrmAsFavorite& AForm) {
      (ASave ? AForm.rbSaveToPrefs : AForm.rbRestoreFromPrefs)->click();
      AForm.pbOk->click();
    });
  }
  // The image of the same object in the query saved to a file and read again: the sheet's
  // format, or its section option at the same place.
  std::unique_ptr<TSClipboardFile> ReopenedImage(const TSTagFileObject& AObject) {
    const QString path = Saved.filePath(u"formato.sqry"_s);
    EXPECT_TRUE(F.Query->SaveToFile(path));
    TSQuery reopened(Sheet().GetDatamart()->PlayGroundGrant);
    EXPECT_TRUE(reopened.LoadFromFile(path));
    if (reopened.Response->ResponseSheets.Count() == 0) return std::make_unique<TSClipboardFile>();
    auto& sheet = *static_cast<TSResponseSheet*>(reopened.Response->ResponseSheets[0]);
    if (&AObject == Sheet().SheetFormat.get()) return Image(sheet.AcquireSheetFormat(true));
    const int index = Customization().SectionOptions.IndexOf(dynamic_cast<const TSObject*>(&AObject));
    if (index < 0 || !sheet.SheetCustomization || index >= sheet.SheetCustomization->SectionOptions.Count())
      return std::make_unique<TSClipboardFile>();
    return Image(*sheet.SheetCustomization->SectionOptions[index]);
  }
  TSSectionOption* FirstSectionOption() {
    for (TSBand* band : {Sheet().ItemBand, Sheet().DataBand})
      if (band)
        for (const auto& section : band->Sections)
          if (section->SectionOption) return section->SectionOption;
    return nullptr;
  }

  QTemporaryDir Saved;
};

// Each row of the table, through the launcher and Ok: the edited object's image equals that
// of a copy on which the row's field was set directly.
TEST_F(SheetFormatFormsTest, EveryControlWritesItsFieldAndNothingElse) {
  const std::vector<TSControlRow> rows = ReadControlRows();
  int checked = 0;
  for (const TSControlRow& row : rows) {
    if (row.Dialog != u"TfrmSheetFormat"_s && row.Dialog != u"TfrmSectionGridBandKind"_s) continue;
    SCOPED_TRACE(row.Text().toStdString());
    const bool format = row.Object == u"SheetFormat"_s;
    TSTagFileObject* object = format ? static_cast<TSTagFileObject*>(&Format()) : FirstSectionOption();
    ASSERT_NE(object, nullptr);
    const auto before = Image(*object);
    const auto script = [&row](TfrmDialogForm& AForm) {
      RunControlAction(AForm, row);
      static_cast<TfrmInputForm&>(AForm).pbOk->click();
    };
    int result = TSModalResult::mrCancel;
    if (format) {
      Scripts.On<TfrmSheetFormat>(script);
      result = F.Frame->OpenSheetFormatForm();
    } else {
      Scripts.On<TfrmSectionGridBandKind>(script);
      TSSection* section = nullptr;
      for (TSBand* band : {Sheet().ItemBand, Sheet().DataBand})
        if (band)
          for (const auto& s : band->Sections)
          if (!section && s->SectionOption == object) section = s.get();
      result = F.Frame->OpenSectionGridBandKindForm(section);
    }
    EXPECT_EQ(result, TSModalResult::mrOk);
    // The copy, with the field set directly.
    std::unique_ptr<TSTagFileObject> copy;
    if (format) {
      auto expected = std::make_unique<TSSheetFormat>(&Sheet());
      expected->PasteFromClipboardFile(*before);
      if (row.Field == u"Options"_s) {
        const auto option = EnumFromName<O>(row.Value);
        ASSERT_TRUE(option.has_value());
        expected->Options.Set(*option, !expected->Options.Contains(*option));
      } else if (row.Field == u"MaxCellLinesCount"_s) {
        expected->MaxCellLinesCount = row.Value.toInt();
      } else if (row.Field == u"MaxHeaderLinesCount"_s) {
        expected->MaxHeaderLinesCount = row.Value.toInt();
      } else if (row.Field == u"MaxTopLevelsCount"_s) {
        expected->MaxTopLevelsCount = row.Value.toInt();
      } else if (row.Field == u"DisplayColumnHeaderMode"_s) {
        expected->DisplayColumnHeaderMode = *EnumFromName<TSColumnHeaderMode>(row.Value);
      } else if (row.Field == u"LabelColumnHeaderMode"_s) {
        expected->LabelColumnHeaderMode = *EnumFromName<TSColumnHeaderMode>(row.Value);
      } else {
        FAIL() << "unknown field";
      }
      copy = std::move(expected);
    } else {
      auto expected = std::make_unique<TSSectionOption>();
      expected->PasteFromClipboardFile(*before);
      if (row.Field == u"GridBandKind"_s)
        expected->GridBandKind = *EnumFromName<TSGridBandKind>(row.Value);
      else
        expected->ApplyLightAdjustment = !expected->ApplyLightAdjustment;
      copy = std::move(expected);
    }
    EXPECT_TRUE(SameImage(*object, *Image(*copy)));
    // The query saved to a file and read again holds the same values.
    EXPECT_TRUE(SameImage(*object, *ReopenedImage(*object)));
    // Back to where the row started.
    object->PasteFromClipboardFile(*before);
    F.Frame->UpdateSheet(true);
    ++checked;
  }
  EXPECT_EQ(checked, 30);
}

// Each row of the table for "Formato foglio", then "Applica" and Annulla: the format and the
// sheet's texts in the grid come back as they were before the dialog opened.
TEST_F(SheetFormatFormsTest, ApplyThenCancelGivesBackTheFormatAndTheSheet) {
  bool any = false;
  for (const TSControlRow& row : ReadControlRows()) {
    if (row.Dialog != u"TfrmSheetFormat"_s) continue;
    SCOPED_TRACE(row.Text().toStdString());
    any = true;
    F.Frame->UpdateView();
    const auto before = Image(Format());
    const QStringList shown = TSGridReader(*F.Frame->grGrid, Sheet()).AllTexts();
    bool canApply = false, applied = false;
    Scripts.On<TfrmSheetFormat>([&](TfrmSheetFormat& AForm) {
      canApply = AForm.CanApply();
      RunControlAction(AForm, row);
      AForm.pbApply->click();
      applied = !SameImage(Format(), *before);
      AForm.pbCancel->click();
    });
    EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrCancel);
    EXPECT_TRUE(canApply) << "the dialog shows Applica";
    EXPECT_TRUE(applied) << "Applica reaches the format";
    EXPECT_TRUE(SameImage(Format(), *before));
    F.Frame->UpdateView();
    EXPECT_EQ(TSGridReader(*F.Frame->grGrid, Sheet()).AllTexts(), shown);
  }
  EXPECT_TRUE(any);
}

// The boxes bind by name: every box names a member of its own enumeration, and together
// they are the enumeration less the omissis, which keeps its value through the dialog.
TEST_F(SheetFormatFormsTest, TheBoxesAreTheOptionsLessTheOmissis) {
  for (bool omissis : {false, true}) {
    Format().Options.Set(O::sfoShowOmissis, omissis);
    Scripts.On<TfrmSheetFormat>([](TfrmSheetFormat& AForm) {
      TSSheetFormatOptions bound;
      for (QWidget* page : {AForm.frameSheetFormat->tabData, AForm.frameSheetFormat->tabHeaders,
                            AForm.frameSheetFormat->tabLevels})
        for (QCheckBox* box : OptionCheckBoxes(page)) {
          const int tag = ControlTag(box);
          ASSERT_GE(tag, 0) << box->objectName().toStdString();
          EXPECT_FALSE(bound.Contains(static_cast<O>(tag)));
          bound.Include(static_cast<O>(tag));
        }
      TSSheetFormatOptions all;
      for (O option : EnumValues<O>()) all.Include(option);
      EXPECT_EQ(bound, all.Exclude(O::sfoShowOmissis));
      AForm.frameSheetFormat->cbShowZeros->click();
      AForm.pbOk->click();
    });
    EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrOk);
    EXPECT_EQ(Format().Options.Contains(O::sfoShowOmissis), omissis);
  }
}

// A governed box is greyed with its governor off but keeps, and writes, its state.
TEST_F(SheetFormatFormsTest, GreyedBoxesKeepTheirState) {
  Format().Options.Include(O::sfoShowSeasonsFromLast);
  Scripts.On<TfrmSheetFormat>([](TfrmSheetFormat& AForm) {
    TSSheetFormatFrame& frame = *AForm.frameSheetFormat;
    frame.cbAutoSectionPosition->click();
    EXPECT_FALSE(frame.cbShowSeasonsFromLast->isEnabled());
    EXPECT_FALSE(frame.cbGroupSectionsBySectionKind->isEnabled());
    EXPECT_TRUE(frame.cbShowSeasonsFromLast->isChecked());
    frame.cbMultiLineCells->click();
    EXPECT_FALSE(frame.txtMaxCellLinesCount->isEnabled());
    frame.cbShowLevelLabels->click();
    EXPECT_FALSE(frame.cbShowTopModeCaptions->isEnabled());
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrOk);
  EXPECT_FALSE(Format().Options.Contains(O::sfoAutoSectionPosition));
  EXPECT_TRUE(Format().Options.Contains(O::sfoShowSeasonsFromLast));
}

// Hiding extended rows or unavailable groups reopens the sheet; other options redraw it.
TEST_F(SheetFormatFormsTest, OnlyTheHidingOptionsReopenTheSheet) {
  struct TSCase {
    const char* Box;
    bool Reopen;
  };
  for (const TSCase& c : {TSCase{"cbHideExtendedRow", true}, TSCase{"cbHideNotAvailableGroups", true},
                          TSCase{"cbShowZeros", false}, TSCase{"cbShowTitle", false}}) {
    SCOPED_TRACE(c.Box);
    Scripts.On<TfrmSheetFormat>([&c](TfrmSheetFormat& AForm) {
      AForm.findChild<QCheckBox*>(QLatin1String(c.Box))->click();
      EXPECT_EQ(AForm.ResponseSheetUpdateActions().Contains(TSResponseSheetUpdateAction::rsuaReopenSheet), c.Reopen);
      AForm.pbCancel->click();
    });
    EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrCancel);
  }
}

// Fault: a failing text used to be reported and dropped while Ok closed the dialog. Now Ok,
// a live apply and saving to the preferences all stop at it: the dialog stays open with
// the edit focused and neither the format nor the preferences change.
TEST_F(SheetFormatFormsTest, AFailingTextKeepsTheDialogOpenAndWritesNothing) {
  TSSheetFormat& favorite = *F.Prefs.SheetPrefs.SheetFormat;
  const auto formatBefore = Image(Format());
  const auto favoriteBefore = Image(favorite);
  for (const char* edit : {"txtNotAvailableText", "txtAggregateText"}) {
    SCOPED_TRACE(edit);
    F.Ui.Dialogs.clear();
    bool stayed = false;
    Scripts.On<TfrmSheetFormat>([&](TfrmSheetFormat& AForm) {
      AForm.show();
      auto* text = AForm.findChild<TSButtonEdit*>(QLatin1String(edit));
      text->setText(u"=Nessuno.Campo"_s);
      AForm.frameSheetFormat->cbShowZeros->click();  // a live apply
      AForm.pbOk->click();
      stayed = AForm.ModalResult() == TSModalResult::mrNone;
      AnswerFavorite(true);  // "Salva nelle preferenze"
      AForm.pbAsFavoriteClick();
      AForm.pbCancel->click();
    });
    EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrCancel);
    EXPECT_TRUE(stayed);
    // The live apply, Ok and the save each reported the error.
    EXPECT_GE(F.Ui.Dialogs.size(), 3) << F.Ui.DialogTexts().join(u"; "_s).toStdString();
    EXPECT_TRUE(SameImage(Format(), *formatBefore));
    EXPECT_TRUE(SameImage(favorite, *favoriteBefore));
  }
  // An empty text is refused with 9210.
  F.Ui.Dialogs.clear();
  Scripts.On<TfrmSheetFormat>([](TfrmSheetFormat& AForm) {
    AForm.frameSheetFormat->txtNotAvailableText->clear();
    AForm.pbOk->click();
    EXPECT_EQ(AForm.ModalResult(), TSModalResult::mrNone);
    AForm.pbCancel->click();
  });
  F.Frame->OpenSheetFormatForm();
  EXPECT_TRUE(F.Ui.DialogTexts().contains(u"E' necessario inserire una stringa o uno script."_s))
      << F.Ui.DialogTexts().join(u"; "_s).toStdString();
}

// A scripted text reaches the cells; a default text leaves the script's source as it was.
TEST_F(SheetFormatFormsTest, TextsAreWrittenUnlessTheyAreTheDefault) {
  TSScript& notAvailable = *Format().NotAvailableTextScript;
  const QString defaultSource = notAvailable.GetSourceCode();
  Scripts.On<TfrmSheetFormat>([](TfrmSheetFormat& AForm) {
    AForm.frameSheetFormat->cbShowZeros->click();
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrOk);
  EXPECT_EQ(notAvailable.GetSourceCode(), defaultSource);
  Scripts.On<TfrmSheetFormat>([](TfrmSheetFormat& AForm) {
    AForm.frameSheetFormat->txtNotAvailableText->setText(u"='n.d.'"_s);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrOk);
  EXPECT_EQ(notAvailable.GetSourceCode(), u"='n.d.'"_s);
}

// Automatic positions tried and dropped again while the dialog is open give the sections
// back the places they had.
TEST_F(SheetFormatFormsTest, ManualSectionPositionsSurviveAnAutomaticTry) {
  Format().Options.Exclude(O::sfoAutoSectionPosition);
  F.Frame->UpdateSheet(true);
  std::vector<std::pair<TSSectionOption*, qint32>> positions;
  for (TSSheetObjectOption* option : Customization().SectionOptions)
    if (auto* section = dynamic_cast<TSSectionOption*>(option)) positions.emplace_back(section, section->LeftPosition);
  ASSERT_FALSE(positions.empty());
  Scripts.On<TfrmSheetFormat>([&](TfrmSheetFormat& AForm) {
    AForm.frameSheetFormat->cbAutoSectionPosition->click();
    // What an arrangement in between would leave.
    for (auto& [section, position] : positions) section->LeftPosition = position + 5;
    AForm.frameSheetFormat->cbAutoSectionPosition->click();
    AForm.pbOk->click();
  });
  F.Frame->OpenSheetFormatForm();
  for (const auto& [section, position] : positions) EXPECT_EQ(section->LeftPosition, position);
}

// "Preferenze...": saved, the favourite is what a fresh preferences object reads back from
// the settings store; restored, the sheet takes it.
TEST_F(SheetFormatFormsTest, TheFavouriteIsSavedAndRestored) {
  QTemporaryDir home;
  PointEnvironmentAt(home.path());
  Scripts.On<TfrmSheetFormat>([this](TfrmSheetFormat& AForm) {
    AForm.frameSheetFormat->txtMaxTopLevelsCount->setValue(11);
    AnswerFavorite(true);
    AForm.pbAsFavoriteClick();
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrCancel);
  EXPECT_EQ(Format().MaxTopLevelsCount, 4);
  EXPECT_EQ(F.Prefs.SheetPrefs.SheetFormat->MaxTopLevelsCount, 11);
  F.Prefs.SaveToRegistry();
  TSUserPrefs fresh;
  fresh.CreateObjects();
  fresh.LoadFromRegistry();
  EXPECT_EQ(fresh.SheetPrefs.SheetFormat->MaxTopLevelsCount, 11);

  Scripts.On<TfrmSheetFormat>([this](TfrmSheetFormat& AForm) {
    AnswerFavorite(false);
    AForm.pbAsFavoriteClick();
    EXPECT_EQ(AForm.frameSheetFormat->txtMaxTopLevelsCount->AsInteger(), 11);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetFormatForm(), TSModalResult::mrOk);
  EXPECT_EQ(Format().MaxTopLevelsCount, 11);
}

// The look dialog: the picked style and font size reach the sheet's look at once, Cancel
// gives the look back, and the pivot styles open on the same look.
TEST_F(SheetFormatFormsTest, TheLookTakesTheStyleAndCancelGivesItBack) {
  TSSheetStyle* wide = AddStyleFile(u"largo"_s, 3);
  TSSheetLook& look = Sheet().AcquireSheetLook(true);
  const auto before = Image(look);
  Scripts.On<TfrmSheetLook>([&](TfrmSheetLook& AForm) {
    EXPECT_FALSE(AForm.CanApply());
    QComboBox* styles = AForm.frameSheetLook->cmbStyles;
    const int index = styles->findText(u"largo"_s);
    ASSERT_GE(index, 0);
    styles->setCurrentIndex(index);
    Q_EMIT styles->activated(index);
    EXPECT_EQ(look.SheetStyle(TSBandKind::bkItem)->BorderWidth, wide->BorderWidth) << "applied at once";
    AForm.pbCancel->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetLookForm(), TSModalResult::mrCancel);
  EXPECT_TRUE(SameImage(look, *before));

  Scripts.On<TfrmSheetLook>([&](TfrmSheetLook& AForm) {
    QComboBox* sizes = AForm.frameSheetLook->cmbFontSizeAdjustments;
    sizes->setCurrentIndex(5);
    Q_EMIT sizes->activated(5);
    AForm.pbOk->click();
  });
  EXPECT_EQ(F.Frame->OpenSheetLookForm(), TSModalResult::mrOk);
  EXPECT_EQ(look.FontSizeAdjustment, 5);
}

// A style renamed in the picker to a long name (the rename takes up to 255 characters)
// leaves the look dialog as wide as it was, its buttons on the screen; the picker shows the
// name shortened, whole in its list entry.
TEST_F(SheetFormatFormsTest, ALongStyleNameKeepsTheLookDialogsSize) {
  AddStyleFile(u"largo"_s, 3);
  const QString longName = QString(u"Stile aziendale per le presentazioni al consiglio "_s).repeated(4).trimmed();
  ASSERT_EQ(longName.size(), 199);
  int opened = 0;
  Scripts.On<TfrmTextInput>([&](TfrmTextInput& AForm) {
    AForm.txtInput->setText(longName);
    AForm.pbOk->click();
  });
  Scripts.On<TfrmSheetLook>([&](TfrmSheetLook& AForm) {
    opened = AForm.width();
    QComboBox* styles = AForm.frameSheetLook->cmbStyles;
    const int index = styles->findText(u"largo"_s);
    ASSERT_GE(index, 0);
    styles->setCurrentIndex(index);
    Q_EMIT styles->activated(index);
    AForm.frameSheetLook->pbRename->click();
    ASSERT_EQ(styles->currentText(), longName);
    AForm.pbOk->click();
  });
  ASSERT_EQ(F.Frame->OpenSheetLookForm(), TSModalResult::mrOk);
  ASSERT_GT(opened, 0);
  Scripts.On<TfrmSheetLook>([&](TfrmSheetLook& AForm) {
    EXPECT_EQ(AForm.width(), opened);
    const QRect screen = AForm.screen()->availableGeometry();
    EXPECT_LE(AForm.frameGeometry().width(), screen.width());
    for (QPushButton* button : {AForm.pbOk, AForm.pbCancel, AForm.frameSheetLook->pbDelete})
      EXPECT_LE(button->mapTo(&AForm, QPoint(button->width(), 0)).x(), AForm.width()) << button->text().toStdString();
    auto* styles = AForm.frameSheetLook->cmbStyles;
    ASSERT_EQ(styles->currentText(), longName) << "the renamed style is the look's";
    EXPECT_LE(styles->width(), AForm.width());
    // The name is shown shortened with an ellipsis in the room of the box.
    QStyleOptionComboBox option;
    option.initFrom(styles);
    const QRect room = styles->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, styles);
    const QString shown = styles->ShownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(longName.startsWith(shown.chopped(1)));
    EXPECT_LE(styles->fontMetrics().horizontalAdvance(shown), room.width());
    AForm.pbCancel->click();
  });
  F.Frame->OpenSheetLookForm();
}

// With ULMARO_SCREENSHOT_DIR set (under Xvfb) the three pages of the format dialog and the
// look dialog are saved there for a person to look at.
TEST_F(SheetFormatFormsTest, PicturesOfTheFormatAndLookDialogs) {
  if (DialogPictureFolder().isEmpty()) GTEST_SKIP() << "ULMARO_SCREENSHOT_DIR is not set";
  QStringList saved;
  Scripts.On<TfrmSheetFormat>([&saved](TfrmSheetFormat& AForm) {
    QTabWidget* pages = AForm.frameSheetFormat->pcSheetFormat;
    for (int page = 0; page < pages->count(); ++page) {
      pages->setCurrentIndex(page);
      const QString name = u"formato-foglio-"_s + pages->tabText(page).toLower();
      if (SaveDialogPicture(AForm, name)) saved << name;
    }
    AForm.pbCancel->click();
  });
  F.Frame->OpenSheetFormatForm();
  Scripts.On<TfrmSheetLook>([&saved](TfrmSheetLook& AForm) {
    if (SaveDialogPicture(AForm, u"aspetto-foglio"_s)) saved << u"aspetto-foglio"_s;
    AForm.pbCancel->click();
  });
  F.Frame->OpenSheetLookForm();
  EXPECT_EQ(saved.size(), 4) << saved.join(u',').toStdString();
}

// ---- the format as the grid shows it

// Every cell of the frame's grid, in the order of its rows.
void CollectFormatGridCells(const TSGridLayer& ALayer, std::vector<TSGridCell*>& ACells) {
  if (auto* row = dynamic_cast<const TSGridRow*>(&ALayer))
    for (const auto& sector : row->GridSectors)
      for (const auto& cell : sector->GridCells) ACells.push_back(cell.get());
  for (const auto& child : ALayer.Children) CollectFormatGridCells(*child, ACells);
}

class SheetFormatOnTheGridTest : public SheetFormatFormsTest {
 protected:
  using SheetFormatFormsTest::SheetFormatFormsTest;
  void SetUp() override {
    SheetFormatFormsTest::SetUp();
    Format().Options.Include(O::sfoShowColumnHeaders);
    // The amounts in euro, so that the header modes have a unit to show.
    Amounts = static_cast<TSMeasure*>(Sheet().GetDatamart()->Library->Measures.FindByCode(u"IMPORTO"_s));
    ASSERT_NE(Amounts, nullptr);
    Amounts->DisplayUnitOfMeasurement = Amounts->DataUnitOfMeasurement;
    F.Frame->UpdateSheet(true);
  }
  void TearDown() override {
    if (Amounts) Amounts->DisplayUnitOfMeasurement = nullptr;
    SheetFormatFormsTest::TearDown();
  }

  std::vector<TSGridCell*> Cells() const {
    std::vector<TSGridCell*> cells;
    CollectFormatGridCells(*F.Frame->grGrid->GridStrip, cells);
    return cells;
  }
  // The texts the grid shows.
  QStringList Texts() const {
    QStringList texts;
    for (TSGridCell* cell : Cells())
      if (auto* text = dynamic_cast<TSTextGridCell*>(cell)) texts << text->Text();
    return texts;
  }
  // The texts of the numeric cells that show no sheet object: the row numbers.
  QStringList RowNumbers() const {
    QStringList texts;
    for (TSGridCell* cell : Cells())
      if (auto* number = dynamic_cast<TSNumericTextGridCell*>(cell); number && !number->Data) texts << number->Text();
    return texts;
  }
  // The format dialog through the frame's launcher: AEdit sets the controls, then Ok.
  void Edit(const std::function<void(TSSheetFormatFrame&)>& AEdit) {
    Scripts.On<TfrmSheetFormat>([&AEdit](TfrmSheetFormat& AForm) {
      AEdit(*AForm.frameSheetFormat);
      AForm.pbOk->click();
    });
    const int result = F.Frame->OpenSheetFormatForm();
    ASSERT_TRUE(result == TSModalResult::mrOk || result == TSModalResult::mrIgnore) << result;
  }
  static void SetBox(TSSheetFormatFrame& AFrame, const char* ABox, bool AChecked) {
    auto* box = AFrame.findChild<QCheckBox*>(QLatin1String(ABox));
    ASSERT_NE(box, nullptr) << ABox;
    if (box->isChecked() != AChecked) box->click();
  }
  // One more display kind of the amounts shown, through the columns dialog.
  void ShowAmountKind(TSDisplayKind AKind) {
    auto [sector, value] = AmountSector();
    ASSERT_NE(sector, nullptr);
    Scripts.On<TfrmOptionDisplayKinds>([AKind](TfrmOptionDisplayKinds& AForm) {
      QCheckBox* box = AForm.frameOptionDisplayKinds->CheckBox(AKind);
      ASSERT_FALSE(box->isHidden()) << EnumName(AKind).toStdString();
      if (!box->isChecked()) box->click();
      AForm.pbOk->click();
    });
    ASSERT_EQ(F.Frame->OpenOptionDisplayKindsForm(sector, value), TSModalResult::mrOk);
  }
  // The reader's cells of the amounts of one display kind: on the totals row (ATotals) or
  // on every other row.
  std::vector<TSSheetCell> AmountCells(TSDisplayKind AKind, bool ATotals) {
    std::vector<TSSheetCell> cells;
    for (const auto& [text, cell] : TSResponseSheetReader(Sheet()).Read())
      if (cell.first.Value == u"IMPORTO"_s && cell.first.DisplayKind == AKind && cell.first.Row.isEmpty() == ATotals)
        cells.push_back(cell.second);
    return cells;
  }
  // The header cells of the amounts' columns of one display kind.
  std::vector<TSHeaderGridCell*> AmountHeaders(TSDisplayKind AKind) const {
    std::vector<TSHeaderGridCell*> headers;
    for (TSGridCell* cell : Cells()) {
      auto* header = dynamic_cast<TSHeaderGridCell*>(cell);
      auto* object = header && header->Data ? static_cast<TSSheetObject*>(header->Data) : nullptr;
      auto* column = object ? dynamic_cast<TSDisplayColumn*>(object) : nullptr;
      const TSDisplay* display = column ? column->Display : nullptr;
      if (display && display->Kind == AKind && display->GetValue() && display->GetValue()->GetCode() == u"IMPORTO"_s)
        headers.push_back(header);
    }
    return headers;
  }
  double SqlNumber(const QString& ASql) {
    TSDatabaseEngine& engine = *Sheet().GetDatamart()->Database->DatabaseEngine();
    EXPECT_TRUE(engine.ExecSelect(ASql, false)) << engine.ErrorMessage.toStdString();
    bool isNull = false;
    const double result = engine.Eof ? 0 : engine.GetString(0, isNull).toDouble();
    engine.CloseSelect();
    return result;
  }

  TSMeasure* Amounts = nullptr;
};

// Totals and row numbers, each with its box on and off, read off the grid.
TEST_F(SheetFormatOnTheGridTest, TotalsAndRowNumbersFollowTheirBoxes) {
  const auto edit = [this](bool ATotals, bool ARowNumbers) {
    Edit([ATotals, ARowNumbers](TSSheetFormatFrame& AFrame) {
      SetBox(AFrame, "cbShowTotals", ATotals);
      SetBox(AFrame, "cbShowRowNumbers", ARowNumbers);
    });
  };
  edit(true, false);
  // The totals row's amounts: each is SQLite's sum of 2011 or of one of its months.
  std::vector<double> sums{SqlNumber(u"SELECT SUM(IMPORTO) FROM VENDITE WHERE GIORNO LIKE '2011%'"_s)};
  for (int month = 1; month <= 12; ++month)
    sums.push_back(SqlNumber(u"SELECT SUM(IMPORTO) FROM VENDITE WHERE GIORNO LIKE '2011-%1%'"_s.arg(month, 2, 10, QChar(u'0'))));
  QStringList totals;
  for (const TSSheetCell& cell : AmountCells(K::dkDataCell, true)) {
    totals << cell.Text;
    EXPECT_TRUE(std::any_of(sums.begin(), sums.end(), [&cell](double ASum) { return std::abs(cell.Number - ASum) < 0.005; }))
        << cell.Number;
  }
  ASSERT_FALSE(totals.isEmpty());
  const auto showsAny = [this](const QStringList& AWanted) {
    const QStringList texts = Texts();
    return std::any_of(AWanted.begin(), AWanted.end(), [&texts](const QString& A) { return texts.contains(A); });
  };
  EXPECT_TRUE(showsAny(totals));
  EXPECT_TRUE(RowNumbers().isEmpty());


  edit(false, true);
  EXPECT_FALSE(showsAny(totals));
  // One number a row, from 1 down the rows shown.
  const QStringList numbers = RowNumbers();
  ASSERT_GE(numbers.size(), 3);
  for (const QString& number : {u"1"_s, u"2"_s, u"3"_s}) EXPECT_TRUE(numbers.contains(number)) << number.toStdString();
}

// A copy of the demo whose amounts of January 2011 are all zero, in the sales table and in
// the year's own table the kernel reads 2011 from (the sales stay, so the sums are zeros,
// not missing values).
TSDemoOpener ZeroJanuaryDemo() {
  return [](TSDemoSession& ASession, const QString& AUser) -> TSDatamart* {
    static TSDemoHome home(ConfigureDemoSQLite);
    static const bool filled = home.Written && PutDemoDatabase(home.Demo(), home.Error);
    if (!filled) return nullptr;
    TSDatamart* datamart = ASession.OpenDatamart(home.Folder.path(), {}, AUser);
    if (datamart && !datamart->Database->DatabaseEngine()->ExecCommands(
                        {u"UPDATE VENDITE SET IMPORTO = 0 WHERE GIORNO LIKE '2011-01%'"_s,
                         u"UPDATE VENDITE_2011 SET IMPORTO = 0 WHERE GIORNO LIKE '2011-01%'"_s}))
      return nullptr;
    return datamart;
  };
}

class SheetFormatZerosTest : public SheetFormatOnTheGridTest {
 protected:
  SheetFormatZerosTest() : SheetFormatOnTheGridTest(ZeroJanuaryDemo()) {}
};

// The zero sums of January, on every region's row and on the totals row, read off the grid:
// shown with "cbShowZeros", empty without it; the other amounts stay as they were.
TEST_F(SheetFormatZerosTest, ZeroAmountsShowOnlyWithTheirBox) {
  for (const QString& table : {u"VENDITE"_s, u"VENDITE_2011"_s}) {
    ASSERT_GT(SqlNumber(u"SELECT COUNT(*) FROM %1 WHERE GIORNO LIKE '2011-01%'"_s.arg(table)), 0);
    ASSERT_EQ(SqlNumber(u"SELECT SUM(ABS(IMPORTO)) FROM %1 WHERE GIORNO LIKE '2011-01%'"_s.arg(table)), 0);
  }
  const auto amounts = [this] {
    std::map<QString, TSSheetCell> cells;
    for (const auto& [text, cell] : TSResponseSheetReader(Sheet()).Read())
      if (cell.first.Value == u"IMPORTO"_s && cell.first.DisplayKind == K::dkDataCell) cells[text] = cell.second;
    return cells;
  };
  Edit([](TSSheetFormatFrame& AFrame) {
    SetBox(AFrame, "cbShowTotals", true);
    SetBox(AFrame, "cbShowZeros", true);
  });
  const std::map<QString, TSSheetCell> shown = amounts();
  std::set<QString> zeros;
  QString zeroText;
  for (const auto& [key, cell] : shown)
    if (cell.Number == 0) {
      zeros.insert(key);
      zeroText = cell.Text;
      EXPECT_FALSE(cell.Text.isEmpty()) << key.toStdString();
    }
  ASSERT_GE(zeros.size(), 2u) << "a region's January and the totals' January";
  ASSERT_LT(zeros.size(), shown.size());
  EXPECT_TRUE(Texts().contains(zeroText)) << zeroText.toStdString();

  Edit([](TSSheetFormatFrame& AFrame) { SetBox(AFrame, "cbShowZeros", false); });
  const std::map<QString, TSSheetCell> hidden = amounts();
  ASSERT_EQ(hidden.size(), shown.size());
  for (const auto& [key, cell] : hidden) {
    SCOPED_TRACE(key.toStdString());
    if (zeros.count(key)) {
      EXPECT_TRUE(cell.Text.isEmpty());
    } else {
      EXPECT_EQ(cell.Text, shown.at(key).Text);
    }
  }
  EXPECT_FALSE(Texts().contains(zeroText));
}

// A scripted not-available text shows where a value cannot be computed: the percentage of
// the totals row, which has no parent to be a part of.
TEST_F(SheetFormatOnTheGridTest, AScriptedNotAvailableTextIsShown) {
  ShowAmountKind(K::dkPerc);
  Edit([](TSSheetFormatFrame& AFrame) { SetBox(AFrame, "cbShowTotals", true); });
  std::vector<TSSheetCell> cells = AmountCells(K::dkPerc, true);
  ASSERT_FALSE(cells.empty());
  for (const TSSheetCell& cell : cells) EXPECT_EQ(cell.Text, u"-"_s);
  EXPECT_FALSE(Texts().contains(u"N.D."_s));
  Edit([](TSSheetFormatFrame& AFrame) { AFrame.txtNotAvailableText->setText(u"=UpperCase('n.d.')"_s); });
  for (const TSSheetCell& cell : AmountCells(K::dkPerc, true)) EXPECT_EQ(cell.Text, u"N.D."_s);
  EXPECT_TRUE(Texts().contains(u"N.D."_s));
}

// The five header modes of the value columns, each picked in its list: the value's
// description, its display caption, its unit, and the pairs.
TEST_F(SheetFormatOnTheGridTest, EachHeaderModeNamesTheColumnsAsItSays) {
  const auto headerFor = [this](TSColumnHeaderMode AMode) {
    Edit([AMode](TSSheetFormatFrame& AFrame) {
      QComboBox* modes = AFrame.cmbDisplayColumnHeaderMode;
      int index = -1;
      for (int i = 0; i < modes->count(); ++i)
        if (modes->itemData(i).toInt() == int(Ord(AMode))) index = i;
      EXPECT_GE(index, 0);
      modes->setCurrentIndex(index);
      Q_EMIT modes->activated(index);
    });
    const std::vector<TSHeaderGridCell*> headers = AmountHeaders(K::dkDataCell);
    return headers.empty() ? u"(none)"_s : headers.front()->Text();
  };
  const QString caption = headerFor(TSColumnHeaderMode::chmDisplay);
  const QString value = Amounts->GetDescription();
  const QString unit = Amounts->DataUnitOfMeasurement->GetDescription();
  ASSERT_FALSE(unit.isEmpty());
  EXPECT_FALSE(caption.isEmpty());
  EXPECT_NE(caption, value);
  struct TSCase {
    TSColumnHeaderMode Mode;
    QString Expected;
  };
  for (const TSCase& c : {TSCase{TSColumnHeaderMode::chmDisplayAndUnitOfMeasurement, caption + u" ("_s + unit + u')'},
                          TSCase{TSColumnHeaderMode::chmUnitOfMeasurement, unit},
                          TSCase{TSColumnHeaderMode::chmValue, value},
                          TSCase{TSColumnHeaderMode::chmValueAndDisplay, value + u" ("_s + caption + u')'},
                          TSCase{TSColumnHeaderMode::chmDisplay, caption}})
    EXPECT_EQ(headerFor(c.Mode), c.Expected) << EnumName(c.Mode).toStdString() << " caption " << caption.toStdString();
}

// A long header wraps to at most the chosen number of lines, and to one without
// multi-line headers.
TEST_F(SheetFormatOnTheGridTest, HeadersWrapToTheLineLimit) {
  std::vector<TSHeaderGridCell*> headers = AmountHeaders(K::dkDataCell);
  ASSERT_FALSE(headers.empty());
  auto* column = static_cast<TSDisplayColumn*>(static_cast<TSSheetObject*>(headers.front()->Data));
  ASSERT_NE(column->ColumnOption, nullptr);
  QStringList words;
  for (int i = 0; i < 60; ++i) words << u"fatturato"_s;
  Sheet().AcquireScript(column->ColumnOption->HeaderScript)->SetSourceCode(words.join(u' '));
  F.Frame->UpdateSheet(true);
  struct TSCase {
    bool MultiLine;
    int Limit, Lines;
  };
  for (const TSCase& c : {TSCase{true, 2, 2}, TSCase{true, 5, 5}, TSCase{true, 8, 8}, TSCase{false, 8, 1}}) {
    SCOPED_TRACE(c.Limit);
    Edit([&c](TSSheetFormatFrame& AFrame) {
      SetBox(AFrame, "cbMultiLineHeaders", true);
      AFrame.txtMaxHeaderLinesCount->setValue(c.Limit);
      SetBox(AFrame, "cbMultiLineHeaders", c.MultiLine);
    });
    EXPECT_EQ(Format().MaxHeaderLinesCount, c.Limit);
    headers = AmountHeaders(K::dkDataCell);
    ASSERT_FALSE(headers.empty());
    TSHeaderGridCell& header = *headers.front();
    ASSERT_NE(header.Painter(), nullptr);
    EXPECT_TRUE(header.Text().startsWith(u"fatturato fatturato"_s)) << header.Text().toStdString();
    EXPECT_EQ(header.ContentHeight() / header.Painter()->GridFont->FontHeight(), c.Lines);
  }
}

// Item texts wrap with multi-line cells, within the chosen number of lines that the grid
// takes, and stay on one line without: "Pesaro e Urbino" needs two lines of its column (the
// regions drilled into Marche, the tenth, so that its provinces have rows).
TEST_F(SheetFormatOnTheGridTest, ItemTextsWrapToTheCellLineLimit) {
  const auto pesaro = [this]() -> TSAlphaNumericTextGridCell* {
    for (TSGridCell* cell : Cells())
      if (auto* text = dynamic_cast<TSAlphaNumericTextGridCell*>(cell); text && text->Text() == u"Pesaro e Urbino"_s)
        return text;
    return nullptr;
  };
  const auto marche = [this] {
    F.Frame->GridLevel(1)->FocusedRowIndex = 9;
    F.Frame->DrillDown(F.Frame->GridLevel(1), true, false, true);
    F.Frame->UpdateView();
  };
  marche();
  TSAlphaNumericTextGridCell* cell = pesaro();
  ASSERT_NE(cell, nullptr);
  // The provinces' column narrowed by the user, so that "Pesaro e Urbino" takes two lines: the
  // slice of the levels' descriptions narrowed as the user narrows it, to widths of the user's
  // that measuring the texts again at each drill leaves as they are.
  auto* column = static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data));
  ASSERT_TRUE(column && column->GetSector() && column->GetSector()->GetSlice() && cell->Painter());
  const TSGridFont& font = *cell->Painter()->GridFont;
  const QFontMetrics metrics(font.Font);
  const int padding = column->GetGridWidth() - cell->ContentRect().Width() +
                      (font.UseDrawTextParams ? font.DrawTextParams.LeftMargin + font.DrawTextParams.RightMargin : 0);
  const int narrow = padding + metrics.horizontalAdvance(u"Pesaro e"_s) + metrics.averageCharWidth();
  ASSERT_LT(narrow, padding + metrics.horizontalAdvance(u"Pesaro e Urbino"_s));
  column->GetSector()->GetSlice()->SetGridWidth(column->GetGridLeft() + narrow);
  F.Frame->UpdateView();
  const auto lines = [&](bool AMultiLine, int ALimit) {
    Edit([&](TSSheetFormatFrame& AFrame) {
      SetBox(AFrame, "cbMultiLineCells", true);
      AFrame.txtMaxCellLinesCount->setValue(ALimit);
      SetBox(AFrame, "cbMultiLineCells", AMultiLine);
    });
    EXPECT_EQ(Format().MaxCellLinesCount, ALimit);
    EXPECT_EQ(F.Frame->grGrid->MaxCellLinesCount, ALimit);
    marche();
    cell = pesaro();
    if (!cell || !cell->Painter()) return -1;
    EXPECT_EQ(static_cast<TSColumn*>(static_cast<TSSheetObject*>(cell->Data))->GetGridWidth(), narrow);
    return cell->ContentHeight() / cell->Painter()->GridFont->FontHeight();
  };
  struct TSCase {
    bool MultiLine;
    int Limit, Lines;
  };
  for (const TSCase& c : {TSCase{true, 8, 2}, TSCase{false, 8, 1}, TSCase{true, 2, 2}, TSCase{false, 2, 1}}) {
    SCOPED_TRACE(c.Limit);
    EXPECT_EQ(lines(c.MultiLine, c.Limit), c.Lines);
  }
}

}  // namespace
}  // namespace ulmaro::test
