/*
 * Stands in for the person at the screen during a random walk through the program: one object
 * registers itself for messages, logins, links, workbooks and the file, folder and colour dialogs,
 * and logs what it answers through the context. The program's own dialogs arrive at RunDialog,
 * which does a few random sub-actions and then lets FinishDialog end the form. Both steps can open
 * further dialogs that come back to RunDialog, so DialogDepth limits the nesting. FScripted holds
 * the forms being handled, and a timer cancels a modal window that is not among them. While
 * Scripted is set, messages, logins and program dialogs get fixed answers.
 */
#include "walkanswers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QToolBar>
#include <QWidgetAction>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QUrl>

#include <utility>

#include "demomodel.h"
#include "foundation/product.h"
#include "gui/colorpicker.h"
#include "gui/designform.h"
#include "gui/dialogform.h"
#include "gui/smalldialogs.h"
#include "gui/virtualtree.h"
#include "repository/datawarehouse.h"
#include "shell/customdocument.h"
#include "shell/customform.h"
#include "shell/ddehandler.h"
#include "shell/explorer.h"
#include "shell/filedialogs.h"
#include "walkcontext.h"
#include "walkwidgets.h"

namespace ulmaro::walk {

namespace {

// The words of a button's caption.
QString Caption(const QAbstractButton* AButton) { return AButton->text().remove(u'&'); }

// The dialog's button of that caption, enabled and shown; nullptr when it has none.
QPushButton* ButtonOf(QWidget& AForm, const QString& ACaption) {
  // The match is exact once the mnemonic mark is removed: a button "&Annulla" is found as
  // "Annulla". With several matches the first one is taken.
  for (QPushButton* button : AForm.findChildren<QPushButton*>())
    if (button->isVisible() && button->isEnabled() && Caption(button) == ACaption) return button;
  return nullptr;
}

// The "*.ext" patterns of a file dialog's filter ("Query (*.sqry);;Tutti i file (*.*)").
QStringList FilterPatterns(const QString& AFilter) {
  QStringList patterns;
  // A pattern ends before a space, semicolon, closing bracket or bar, so "Query (*.sqry);;Tutti i
  // file (*.*)" gives "*.sqry" and "*.*".
  static const QRegularExpression pattern(QStringLiteral("\\*\\.[^ ;)|]+"));
  for (auto it = pattern.globalMatch(AFilter); it.hasNext();) patterns << it.next().captured();
  return patterns;
}

}  // namespace

// The handlers capture this object's address, so it has to stay alive and in place until the
// destructor has withdrawn them.
TSWalkAnswers::TSWalkAnswers(TSWalkContext& AContext) : FContext(AContext) {
  SetMessageUI(this);
  SetLoginUI(this);
  SetShellOpener(this);
  SetShellConfirmation(this);
  InstallSpreadsheetOpener(this);
  SetDialogFormScript([this](TfrmDialogForm& AForm) { RunDialog(AForm); });
  // Files are saved only in the scratch folder's documents, under the name proposed.
  SetSaveDialogHandler([this](QString& AFileName, const QString&, const QString& ADefaultExt, const QString&) {
    // Scripted is tested first, so a scripted save is neither cancelled here nor draws a random
    // number.
    if (!FContext.Scripted && FContext.R().Percent(15)) {
      FContext.Say(QStringLiteral("save dialog: Annulla"));
      return false;
    }
    // Only the file name of the proposal is kept. Its folder is dropped, whatever path the program
    // suggested.
    QString name = QFileInfo(AFileName).fileName();
    if (name.isEmpty()) name = QStringLiteral("documento");
    // The extension may come with or without its dot: "report" with ".csv" or "csv" becomes
    // "report.csv". A name that already has a suffix keeps it.
    if (QFileInfo(name).suffix().isEmpty() && !ADefaultExt.isEmpty()) name += u'.' + QString(ADefaultExt).remove(u'.');
    // Now and then a name of its own, so that files pile up and get replaced.
    if (!FContext.Scripted && FContext.R().Percent(40))
      name = QStringLiteral("walk%1.%2").arg(FContext.R().Below(3)).arg(QFileInfo(name).suffix());
    AFileName = FContext.Documents() + u'/' + name;
    FContext.Say(QStringLiteral("save dialog: ") + name);
    return true;
  });
  // Files open only from the scratch folder's documents, one of the kinds asked for.
  SetOpenDialogHandler([this](QStringList& AFileNames, const QString&, const QString& AFilter, const QString&) {
    const QStringList patterns = FilterPatterns(AFilter);
    QStringList fitting;
    for (const QString& file : FContext.SavedFiles())
      if (patterns.isEmpty() || QDir::match(patterns, QFileInfo(file).fileName())) fitting << file;
    // A filter without patterns lets every saved file through. When nothing fits, the dialog is
    // cancelled, which also keeps Pick below from getting an empty list.
    if (fitting.isEmpty() || FContext.R().Percent(15)) {
      FContext.Say(QStringLiteral("open dialog: Annulla"));
      return false;
    }
    AFileNames = {FContext.R().Pick(fitting)};
    FContext.Say(QStringLiteral("open dialog: ") + QFileInfo(AFileNames.front()).fileName());
    return true;
  });
  SetFolderDialogHandler([this](QString& AFolder, const QString&) {
    if (FContext.R().Percent(20)) {
      FContext.Say(QStringLiteral("folder dialog: Annulla"));
      return false;
    }
    AFolder = FContext.Scratch + QStringLiteral("/output");
    QDir().mkpath(AFolder);
    FContext.Say(QStringLiteral("folder dialog: the scratch folder's output"));
    return true;
  });
  SetColorDialogRunner([this](QWidget*, TColor& AColor, TSCustomColorArray&) {
    if (FContext.R().Percent(30)) {
      FContext.Say(QStringLiteral("colour dialog: Annulla"));
      return false;
    }
    AColor = static_cast<TColor>(FContext.R().Below(0x1000000));
    // The colour is padded to six hexadecimal digits, so 255 is logged as 0000ff.
    FContext.Say(QStringLiteral("colour dialog: %1").arg(AColor, 6, 16, QLatin1Char('0')));
    return true;
  });
  // The timer also fires inside a modal window's own event loop, where the walk would otherwise be
  // stuck behind a window that nothing answers.
  QObject::connect(&FCloser, &QTimer::timeout, [this] { CloseUnscripted(); });
  FCloser.start(100);
}

// The timer stops first, then each registration made in the constructor is taken back, so that no
// later prompt calls into a destroyed object.
TSWalkAnswers::~TSWalkAnswers() {
  FCloser.stop();
  SetDialogFormScript(nullptr);
  SetSaveDialogHandler(nullptr);
  SetOpenDialogHandler(nullptr);
  SetFolderDialogHandler(nullptr);
  SetColorDialogRunner(nullptr);
  InstallSpreadsheetOpener(nullptr);
  SetShellConfirmation(nullptr);
  SetShellOpener(nullptr);
  SetLoginUI(nullptr);
  SetMessageUI(nullptr);
}

TSMsgBoxResult TSWalkAnswers::ShowDialog(const TSMsgBoxRequest& ARequest) {
  const QString text = OneLine(SplitMessageMarkup(ARequest.Text).Text);
  // A message without buttons asks nothing and is acknowledged at once. Past this point there is
  // at least one button, which back() and Pick below need.
  if (ARequest.Buttons.isEmpty()) {
    FContext.Say(QStringLiteral("message \"%1\"").arg(text));
    return {TSMsgAnswer::OK, false};
  }
  if (FContext.Scripted) {
    // Setting up and ending: nothing is saved, nothing is waited for.
    for (const TSMsgButton& button : ARequest.Buttons)
      if (button.Answer == TSMsgAnswer::No) return {TSMsgAnswer::No, false};
    // Reached when no button means No: the last one offered is taken instead.
    return {ARequest.Buttons.back().Answer, false};
  }
  // The file is handed over before the answer is returned, so the open command reaches the program
  // while the code that asked is still waiting.
  if (FContext.R().Percent(8)) HandOver();
  const TSMsgButton& button = FContext.R().Pick(ARequest.Buttons);
  // The box counts as ticked only if the request has a text for one.
  const bool checked = !ARequest.VerificationText.isEmpty() && FContext.R().Percent(30);
  FContext.Say(QStringLiteral("question \"%1\": %2%3")
                   .arg(text, QString(button.Caption).remove(u'&'), checked ? QStringLiteral(" (ticked)") : QString()));
  return {button.Answer, checked};
}

// The queued call lets the code that queued the messages return before they are shown. It captures
// nothing of this object, so it may still run after the object has gone.
void TSWalkAnswers::MessagesQueued() {
  // Shown at the next turn of the event loop, as the program's own message window does.
  QMetaObject::invokeMethod(qApp, [] { DrainDeferredMessages(); }, Qt::QueuedConnection);
}

// On a cancel both output strings stay as they were. The log names the user but leaves out the
// password.
bool TSWalkAnswers::InputLogin(const QString& ACaption, QString& AUserCode, QString& APassword) {
  if (!FContext.Scripted && FContext.R().Percent(10)) {
    FContext.Say(QStringLiteral("login to %1: Annulla").arg(ACaption));
    return false;
  }
  AUserCode = QString::fromUtf16(DemoAdminUser);
  APassword = TSProduct::DefaultDemoAdminPassword();
  FContext.Say(QStringLiteral("login to %1 as %2").arg(ACaption, AUserCode));
  return true;
}

// InputLogin knows a single password, so accepting a new one here could shut later logins out. The
// change is declined and the three strings stay untouched.
bool TSWalkAnswers::InputNewPassword(const QString& AUser, bool, TSPasswordField, QString&, QString&, QString&) {
  FContext.Say(QStringLiteral("password of %1: Annulla").arg(AUser));
  return false;
}

void TSWalkAnswers::OpenUrl(const QUrl& AUrl) { FContext.Say(QStringLiteral("(the desktop would open %1)").arg(AUrl.toString())); }

// The answer is drawn at random even while Scripted is set, unlike that of a login.
bool TSWalkAnswers::ConfirmOpenLink(const QUrl& AUrl) {
  const bool yes = FContext.R().Percent(50);
  FContext.Say(QStringLiteral("open the link %1: %2").arg(AUrl.toString(), yes ? QStringLiteral("Sì") : QStringLiteral("No")));
  return yes;
}

// Reporting success lets the program carry on as if the workbook had been opened.
bool TSWalkAnswers::OpenWorkbook(const QString& APath) {
  FContext.Say(QStringLiteral("(the spreadsheet application would open %1)").arg(QFileInfo(APath).fileName()));
  return true;
}

// Plays a second start of the program passing a document to this one. Without saved files it does
// nothing.
void TSWalkAnswers::HandOver() {
  const QStringList files = FContext.SavedFiles();
  if (files.isEmpty()) return;
  const QString path = FContext.R().Pick(files);
  FContext.Say(QStringLiteral("another start hands over %1").arg(QFileInfo(path).fileName()));
  // The command carries the full path in the form [open("path")], while the log shows just the
  // file name.
  DDEHandler().Execute(QStringLiteral("[open(\"%1\")]").arg(path));
}

void TSWalkAnswers::RunDialog(TfrmDialogForm& AForm) {
  const QString className = QString::fromLatin1(AForm.metaObject()->className());
  FContext.Dialogs << className;
  FContext.Say(QStringLiteral("dialog %1 \"%2\"").arg(className, OneLine(AForm.windowTitle(), 60)));
  // Buttons and commands used on a dialog can open another, which comes back here. With three
  // levels in progress a fourth dialog is cancelled at once, so the nesting ends.
  if (FContext.Scripted || FContext.DialogDepth >= 3) {
    FContext.Say(QStringLiteral("Annulla"));
    AForm.done(TSModalResult::mrCancel);
    return;
  }
  // A dialog's own buttons and commands may destroy it. The guarded pointer then turns null, and
  // the steps below test it before they touch the form again.
  const QPointer<TfrmDialogForm> form = &AForm;
  // Entered before any step runs an event loop, since CloseUnscripted would otherwise cancel the
  // form at its next tick.
  FScripted << form.data();
  if (className == u"TfrmTask") {
    // The progress window runs its task in its own loop and closes when the task ends:
    // the walk lets it, so that prints and exports are really made.
    AForm.exec();
    FScripted.removeIf([&form](const QPointer<QWidget>& AShown) { return !AShown || AShown == form.data(); });
    return;
  }
  ++FContext.DialogDepth;
  // The request is used up by the first dialog that gets this far, whatever its class. If that is
  // not the explorer, no data warehouse is closed and the flag is cleared all the same.
  if (std::exchange(FCloseWarehouse, false) && className == u"TfrmExplorer") CloseWarehouse(AForm);
  const int actions = FContext.R().Below(4);
  for (int i = 0; i < actions && form && form->isVisible(); ++i) DialogSubAction(*form);
  if (form && form->isVisible()) FinishDialog(*form);
  --FContext.DialogDepth;
  // Besides this form, the entries whose windows were destroyed meanwhile are dropped. They read
  // as null, so they could not be matched by address.
  FScripted.removeIf([&form](const QPointer<QWidget>& AShown) { return !AShown || AShown == form.data(); });
}

void TSWalkAnswers::CloseWarehouse(TfrmDialogForm& AExplorer) {
  // The cast is unchecked and relies on RunDialog having compared the class name first.
  auto& explorer = static_cast<TfrmExplorer&>(AExplorer);
  QList<TSDatawarehouse*> warehouses;
  // Several windows can belong to one data warehouse. Each is listed once, so a warehouse with
  // many windows is no likelier to be picked.
  for (TfrmCustom* window : CustomForms())
    if (TSCustomFormDocument* file = window->CustomFormFile())
      if (TSDatawarehouse* warehouse = file->GetDatawarehouse(); warehouse && !warehouses.contains(warehouse))
        warehouses << warehouse;
  if (warehouses.isEmpty()) return;
  TSDatawarehouse* warehouse = FContext.R().Pick(warehouses);
  TSVirtualNode* node = explorer.FindNode(explorer.vtvRepository, warehouse);
  if (!node) return;
  FContext.Say(QStringLiteral("select %1 in the explorer").arg(warehouse->GetCaption()));
  explorer.vtvRepository->setFocus();
  explorer.SetCurrentVirtualTree(explorer.vtvRepository);
  explorer.FocusNode(explorer.vtvRepository, node);
  // The bar is refreshed after the node has the focus and before mniClose is tested, so that the
  // test reflects the node just selected.
  explorer.UpdateBar();
  if (!explorer.mniClose->isEnabled()) {
    FContext.Say(QStringLiteral("(Strumenti → Chiudi is disabled)"));
    return;
  }
  const QString path = QStringLiteral("Strumenti \u2192 ") + ItemText(explorer.mniClose);
  FContext.Say(QStringLiteral("menu item ") + path);
  FContext.Commands << QStringLiteral("menu item ") + path;
  FContext.Triggering(explorer.mniClose, path);
  // From a loop of its own, as the explorer's modal loop runs its commands: what the
  // command leaves to be freed goes when that loop resumes.
  QEventLoop loop;
  // The action could be gone by the time the timer fires. The loop is told to quit in either case,
  // so exec returns.
  const QPointer<QAction> close = explorer.mniClose;
  QTimer::singleShot(0, &loop, [&loop, close] {
    if (close) close->trigger();
    loop.quit();
  });
  loop.exec();
}

void TSWalkAnswers::DialogSubAction(TfrmDialogForm& AForm) {
  // The weights are shares in the order of the cases, not percentages: they add up to 106, so
  // changing a control has 45 in 106, about 42%. The last share, 12, belongs to the default case.
  switch (FContext.R().Weighted({45, 20, 15, 8, 6, 12})) {
    case 0:
      ChangeControl(FContext, &AForm);
      break;
    case 1: {
      // A node of one of the dialog's trees right-clicked: the explorer's data warehouses and
      // datamarts, the lists of the control panel, the favourites.
      const QList<TSVirtualTree*> trees = VisibleOf<TSVirtualTree>(&AForm);
      // A dialog without a visible tree makes this an empty step, which still counts towards the
      // number of actions RunDialog drew.
      if (trees.isEmpty()) break;
      TSVirtualTree* tree = FContext.R().Pick(trees);
      QWidget* view = tree->viewport();
      const QPoint point = RandomPoint(FContext, view, view->width() / 2, 400);
      ContextMenuAt(FContext, view, point, QStringLiteral("right-click %1 at %2,%3").arg(tree->objectName()).arg(point.x()).arg(point.y()));
      break;
    }
    case 2: {
      const QList<TSVirtualTree*> trees = VisibleOf<TSVirtualTree>(&AForm);
      if (trees.isEmpty()) break;
      TSVirtualTree* tree = FContext.R().Pick(trees);
      QWidget* view = tree->viewport();
      const QPoint point = RandomPoint(FContext, view, view->width() / 2, 400);
      FContext.Say(QStringLiteral("click %1 at %2,%3").arg(tree->objectName()).arg(point.x()).arg(point.y()));
      ClickAt(view, point, false);
      break;
    }
    case 3: {
      // One of the dialog's other buttons: a style editor, a picker, a dialog of its own.
      QList<QPushButton*> buttons;
      for (QPushButton* button : AForm.findChildren<QPushButton*>()) {
        const QString caption = Caption(button);
        if (!button->isVisible() || !button->isEnabled() || caption.isEmpty()) continue;
        // Buttons with these captions are left to FinishDialog, so that a sub-action does not end
        // the dialog early through them.
        if (caption == u"Ok" || caption == u"Annulla" || caption == u"Applica" || caption == u"Chiudi") continue;
        buttons << button;
      }
      if (buttons.isEmpty()) break;
      QPushButton* button = FContext.R().Pick(buttons);
      FContext.Say(QStringLiteral("click \"%1\"").arg(Caption(button)));
      button->click();
      break;
    }
    case 4:
      HandOver();
      break;
    default: {
      // A command of the window's own menus and toolbars (the explorer's, the favourites').
      const QList<TSMenuItem> items = BarItems(AForm.findChild<QMenuBar*>(), AForm.findChildren<QToolBar*>());
      if (items.isEmpty()) break;
      const TSMenuItem& item = FContext.R().Pick(items);
      if (!item.Action) break;
      FContext.Say(QStringLiteral("menu item %1").arg(item.Path));
      // Recorded before the trigger, because the command may close the window or not return
      // normally, and the log should still name it.
      FContext.Commands << QStringLiteral("menu item ") + item.Path;
      FContext.Triggering(item.Action, item.Path);
      item.Action->trigger();
      break;
    }
  }
}

void TSWalkAnswers::FinishDialog(TfrmDialogForm& AForm) {
  const QPointer<TfrmDialogForm> form = &AForm;
  QPushButton* ok = ButtonOf(AForm, QStringLiteral("Ok"));
  if (!ok) ok = ButtonOf(AForm, QStringLiteral("Sì"));
  QPushButton* cancel = ButtonOf(AForm, QStringLiteral("Annulla"));
  if (!cancel) cancel = ButtonOf(AForm, QStringLiteral("Chiudi"));
  if (!cancel) cancel = ButtonOf(AForm, QStringLiteral("No"));
  QPushButton* apply = ButtonOf(AForm, QStringLiteral("Applica"));
  // A missing button gets weight 0, since cases 1 and 2 use apply and cancel without a null test.
  // With all buttons the shares add up to 100; with Ok alone they are 40 and 20, so Ok is pressed
  // in two of three endings.
  switch (FContext.R().Weighted({40, apply ? 15 : 0, cancel ? 25 : 0, 20})) {
    case 0:
      if (ok) {
        FContext.Say(QStringLiteral("%1").arg(Caption(ok)));
        ok->click();
        break;
      }
      // Without an Ok or Sì button its share goes to Esc.
      [[fallthrough]];
    case 3:
      FContext.Say(QStringLiteral("Esc"));
      QTest::keyClick(&AForm, Qt::Key_Escape);
      break;
    case 1: {
      FContext.Say(QStringLiteral("Applica, then Annulla"));
      // Applying may close the form or delete its buttons, so the cancel button is held by a
      // guarded pointer and checked again before the click.
      const QPointer<QPushButton> cancelling = cancel;
      apply->click();
      if (form && form->isVisible() && cancelling && cancelling->isEnabled()) cancelling->click();
      break;
    }
    default:
      FContext.Say(Caption(cancel));
      cancel->click();
      break;
  }
  if (form && form->isVisible()) FContext.Say(QStringLiteral("(the dialog stayed open: closed as by its window's button)"));
}

void TSWalkAnswers::CloseUnscripted() {
  // An open menu is hidden on each tick, before modal windows are looked at and even if there is
  // none. That includes a menu opened by one of the walk's own steps.
  if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) menu->hide();
  QWidget* modal = QApplication::activeModalWidget();
  if (!modal || !modal->isVisible()) return;
  // A window listed here is being worked by RunDialog further up the call stack, so it must be
  // left to finish there.
  for (const QPointer<QWidget>& scripted : FScripted)
    if (scripted == modal) return;
  FContext.Say(QStringLiteral("(a window no script answers, %1 \"%2\", cancelled)")
                   .arg(QString::fromLatin1(modal->metaObject()->className()), OneLine(modal->windowTitle(), 50)));
  // The class name is read before the window is dismissed, as dismissing may delete it.
  FContext.Dialogs << QString::fromLatin1(modal->metaObject()->className());
  // One window is dismissed per tick. If another unanswered one was waiting beneath it, the next
  // tick takes that.
  if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
  else modal->close();
}

}  // namespace ulmaro::walk
