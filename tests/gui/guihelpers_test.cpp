// GUI helpers: the busy state, the bar refresh lock, field checks with their messages,
// texts and filters, and what the desktop is asked to open.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "foundation/hourglass.h"
#include "foundation/thread.h"
#include "gui/guihelpers.h"
#include "support/scriptedui.h"

using namespace Qt::StringLiterals;

namespace {

TEST(ModalBusy, OnlyTheOutermostPairDisablesAndRestores) {
  QWidget form, other;
  form.show();
  other.show();
  QApplication::setActiveWindow(&form);
  // The checks need a real active window; a platform that does not activate one skips the test
  // instead of failing it.
  if (QApplication::activeWindow() != &form) GTEST_SKIP() << "no active window on this platform";
  BeginModalBusy(true);
  BeginModalBusy(true);
  EXPECT_FALSE(other.isEnabled());
  EXPECT_TRUE(HourglassHookInstalled());
  // Two calls to begin are open, so this first end must change nothing; the second one enables the
  // other window and removes the hook.
  EndModalBusy(false);
  EXPECT_FALSE(other.isEnabled());
  EndModalBusy(true);
  EXPECT_TRUE(other.isEnabled());
  EXPECT_FALSE(HourglassHookInstalled());
  EXPECT_FALSE(IsModalBusy());
}

TEST(UpdateBar, RequestsAreHeldWhileLocked) {
  QList<QPair<int, int>> sent;
  // The handler holds a reference to the local list, so it has to be replaced by an empty one
  // before the test returns.
  SetMainFormUpdateBarHandler([&](int AW, int AL) { sent.append({AW, AL}); });
  BeginUpdateBar();
  BeginUpdateBar();
  EndUpdateBar(true);  // another lock still open: nothing
  NotifyUpdateBar(false);
  EndUpdateBar(true);
  SetMainFormUpdateBarHandler({});
  EXPECT_EQ(sent, (QList<QPair<int, int>>{{0, 0}, {1, 1}}));
}

// A form with a labelled edit and a labelled combo box.
struct TSCheckForm {
  // Form comes first because members are initialised in order and the others take it as parent. It
  // also owns them: its destructor deletes the three controls, so the raw pointers are not deleted
  // here.
  QWidget Form;
  QLineEdit* Edit = new QLineEdit(&Form);
  QComboBox* Combo = new QComboBox(&Form);
  // Has no label as buddy, so a message about it cannot name the field.
  QLineEdit* Bare = new QLineEdit(&Form);
  TSCheckForm() {
    // The buddy link ties the caption to the control. In messages the caption appears without the
    // ampersand and the colon: "&Nome file:" becomes "Nome file".
    auto* label = new QLabel(u"&Nome file:"_s, &Form);
    label->setBuddy(Edit);
    auto* comboLabel = new QLabel(u"&Formato:"_s, &Form);
    comboLabel->setBuddy(Combo);
    Combo->setEditable(true);
  }
};

TEST(CheckControlText, FlagsAreCheckedInOrderWithTheirMessages) {
  QTemporaryDir dir;
  const QString existing = dir.path() + u"/presente.txt"_s;
  QFile file(existing);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();
  const struct {
    QString Text;
    // Bits that can be combined. In the cases below 0x100 refuses an empty text, while 0x10 lets
    // it pass but refuses "a*b"; 0x110 on an empty text gives the message of 0x100. 0x08 wants an
    // existing file, 0x80 an existing folder, and 0x40 just the folder part of the path. 0x200
    // refuses the 5 characters of "corta" and accepts the 16 of "lunga abbastanza".
    int Flags;
    int Message;  // 0: passes
    // What the message text is filled with: the caption for a missing value, the folder for 0x40,
    // otherwise the text itself. Empty means that the message takes no argument.
    QString Argument;
  } cases[] = {
      {u""_s, 0x100, 9878, u"Nome file"_s},
      {u""_s, 0x10, 0, {}},
      {u""_s, 0x110, 9878, u"Nome file"_s},
      {u"a*b"_s, 0x10, 9106, u"a*b"_s},
      {u"/non/esiste/x.txt"_s, 0x40, 9110, u"/non/esiste"_s},
      {dir.path() + u"/manca.txt"_s, 0x08, 9101, dir.path() + u"/manca.txt"_s},
      {existing, 0x08, 0, {}},
      {dir.path() + u"/nessuna"_s, 0x80, 9103, dir.path() + u"/nessuna"_s},
      {u"corta"_s, 0x200, 9151, {}},
      {u"lunga abbastanza"_s, 0x200, 0, {}},
  };
  for (const auto& c : cases) {
    // A new message recorder and form for each case, so the dialog count starts from zero.
    ulmaro::test::TSScriptedMessageUI ui;
    TSCheckForm form;
    form.Edit->setText(c.Text);
    EXPECT_EQ(CheckControlText(form.Edit, c.Flags), c.Message == 0) << c.Text.toStdString() << " " << c.Flags;
    if (c.Message == 0) {
      EXPECT_TRUE(ui.Dialogs.isEmpty());
      continue;
    }
    // An assertion, not an expectation, because the next line reads the first dialog and must not
    // run on an empty list.
    ASSERT_EQ(ui.Dialogs.size(), 1);
    EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(c.Message, c.Argument.isEmpty() ? QStringList() : QStringList{c.Argument}));
  }
}

TEST(CheckControlText, ComboAndUnlabelledControls) {
  ulmaro::test::TSScriptedMessageUI ui;
  TSCheckForm form;
  EXPECT_FALSE(CheckControlText(form.Combo, 0x100));
  EXPECT_FALSE(CheckControlText(form.Bare, 0x100));
  QWidget other;
  // A plain widget has no text to check, so it passes even with 0x100 and adds no dialog: the two
  // below come from the combo box and the bare edit.
  EXPECT_TRUE(CheckControlText(&other, 0x100));
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(9879, {u"Formato"_s}));
  EXPECT_EQ(ui.Dialogs[1].Text, GetEventMessage(9882));
}

TEST(Texts, CaptionsAndFilters) {
  EXPECT_EQ(GetSeparatorCaption(u';'), u";"_s);
  EXPECT_EQ(GetSeparatorCaption(QChar(0)), u"{nessuno}"_s);
  EXPECT_EQ(GetSeparatorCaption(u'\t'), u"{tabulatore}"_s);
  EXPECT_EQ(GetSeparatorCaption(u' '), u"{spazio}"_s);
  EXPECT_EQ(GetCustomFileFilter(TSCustomFileKind::cfkWorkArea), u"File area di lavoro (*.swrk)|*.swrk"_s);
  EXPECT_EQ(GetCustomFilesFilter(),
            u"File Tolvar Ulmaro (*.sqry;*.spkg;*.swrk)|*.sqry;*.spkg;*.swrk|File query (*.sqry)|*.sqry"
            "|File package (*.spkg)|*.spkg|File area di lavoro (*.swrk)|*.swrk"_s);
  EXPECT_TRUE(GetPictureFilesFilter().endsWith(u"|Tutti i file (*.*)|*.*"_s));
  // Qt's dialogs read the patterns from the parentheses, separated by spaces.
  EXPECT_EQ(ToNameFilters(u"File query (*.sqry)|*.sqry|Tutti (*.*)|*.*"_s),
            QStringList({u"File query (*.sqry)"_s, u"Tutti (*)"_s}));
  // Parentheses inside the name stay; the last group is the one rewritten from the patterns, so
  // "*.a;*.b" becomes "*.a *.b".
  EXPECT_EQ(ToNameFilters(u"File GIF (Graphics Interchange Format) (*.gif)|*.gif|File (*.a;*.b)|*.a;*.b"_s),
            QStringList({u"File GIF (Graphics Interchange Format) (*.gif)"_s, u"File (*.a *.b)"_s}));
  EXPECT_EQ(GetPageCaption(3, 1200), u"Pagina 3 di 1.200"_s);
  // An empty description adds no parentheses.
  EXPECT_EQ(GetCaptionWithDescription(u"Vendite"_s, {}), u"Vendite"_s);
  EXPECT_EQ(GetCaptionWithDescription(u"Vendite"_s, u"2024"_s), u"Vendite (2024)"_s);
  EXPECT_EQ(GetCustomFileImageIndex(TSCustomFileKind::cfkPackage), 57);
  // Comparing the first letter with its own upper case checks the capital without fixing the name
  // of the day.
  EXPECT_EQ(GetLongDayName(1).left(1), GetLongDayName(1).left(1).toUpper());
  QChar key(u'x');
  // The key is passed by reference: a refused character comes back as QChar(0), an accepted one
  // still returns true.
  EXPECT_FALSE(FilterNumericKey(key, true));
  EXPECT_EQ(key, QChar(0));
  key = u'7';
  EXPECT_TRUE(FilterNumericKey(key, false));
  // The quote before "ore" is not closed, which makes the format invalid; an empty format is
  // accepted.
  EXPECT_FALSE(IsValidDateTimeFormat(u"dd/mm 'ore"_s, {}, true));
  EXPECT_TRUE(IsValidDateTimeFormat({}, {}, true));
}

// Records what the desktop was asked to open.
class TSRecordingOpener : public TSShellOpener {
 public:
  // Takes the place of the real opener, so the test starts no program and can look at what was
  // requested.
  void OpenUrl(const QUrl& AUrl) override { Opened.append(AUrl); }
  QList<QUrl> Opened;
};
class TSConsent : public TSShellConfirmation {
 public:
  bool ConfirmOpenLink(const QUrl&) override { return Answer; }
  bool Answer = true;
};

TEST(OpenExternalLink, ProgramWithArgumentsIsNeverSplitOrRun) {
  ulmaro::test::TSScriptedMessageUI ui;
  TSRecordingOpener opener;
  SetShellOpener(&opener);
  OpenExternalLink(u"/bin/sh?-c rm -rf ~"_s);
  OpenExternalLink(u"/bin/sh"_s);
  // The opener is a local object, so it is unregistered before it goes out of scope.
  SetShellOpener(nullptr);
  EXPECT_TRUE(opener.Opened.isEmpty());
  ASSERT_EQ(ui.Dialogs.size(), 2);
  // The message carries the whole text, arguments included, which shows that it was not split at
  // the question mark. With value(0) a missing status text gives an empty string and a failed
  // comparison, not an access out of range.
  EXPECT_EQ(ui.StatusTexts.value(0), GetEventMessage(6531, {u"/bin/sh?-c rm -rf ~"_s}));
}

TEST(OpenExternalLink, DeclinedLinkOpensNothingSilently) {
  ulmaro::test::TSScriptedMessageUI ui;
  TSConsent consent;
  consent.Answer = false;
  SetShellConfirmation(&consent);
  OpenExternalLink(u"https://example.org/?q=1"_s);
  SetShellConfirmation(nullptr);
  // Declining is an answer, not a failure, so no message may appear.
  EXPECT_TRUE(ui.Dialogs.isEmpty());
}

TEST(Files, DeleteAndMoveReportTheirFailures) {
  ulmaro::test::TSScriptedMessageUI ui;
  QTemporaryDir dir;
  EXPECT_FALSE(DeleteFileOrNotify(dir.path() + u"/manca"_s));
  EXPECT_FALSE(MoveFileOrNotify(dir.path() + u"/manca"_s, dir.path() + u"/altro"_s));
  ASSERT_EQ(ui.Dialogs.size(), 2);
  EXPECT_EQ(ui.Dialogs[0].Text, GetEventMessage(9116, {dir.path() + u"/manca"_s}));
  // A failed move names the source, not the target.
  EXPECT_EQ(ui.Dialogs[1].Text, GetEventMessage(9117, {dir.path() + u"/manca"_s}));
  EXPECT_EQ(UNCToDrivePath(u"//server/share/x"_s), u"//server/share/x"_s);
}

TEST(SilentSetters, ChangeWithoutFiringTheirEvents) {
  QLineEdit edit;
  int changes = 0;
  QObject::connect(&edit, &QLineEdit::textChanged, [&] { ++changes; });
  SetEditTextSilent(&edit, u"quiet"_s);
  EXPECT_EQ(edit.text(), u"quiet"_s);
  EXPECT_EQ(changes, 0);
  QComboBox combo;
  combo.setEditable(true);
  combo.addItems({u"a"_s, u"b"_s});
  combo.setEditText(u"b"_s);
  // "b" is already the second item: it moves to the top instead of being added again, so the count
  // stays 2.
  AddComboBoxHistory(&combo);
  EXPECT_EQ(combo.itemText(0), u"b"_s);
  EXPECT_EQ(combo.count(), 2);
  FillFontSizeComboBox(&combo, true);
  EXPECT_EQ(combo.count(), 8);
  EXPECT_EQ(combo.itemText(0), u"Automatici"_s);
}

}  // namespace

namespace {

TEST(KeyState, CtrlAndTheLetterAsTheWindowsSawThem) {
  QLineEdit edit;
  edit.show();
  EXPECT_FALSE(IsCtrlKeyPressed(u'c'));
  QTest::keyPress(&edit, Qt::Key_C, Qt::ControlModifier);
  // The modifier state comes from the platform, which the offscreen one does not follow;
  // the tracked key itself must be down.
  if (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) {
    EXPECT_TRUE(IsCtrlKeyPressed(u'c'));
  }
  // The release has to clear the tracked key, so the last check holds on every platform, whatever
  // the modifier state says.
  QTest::keyRelease(&edit, Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(IsCtrlKeyPressed(u'c'));
}

}  // namespace
