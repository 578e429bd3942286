// The message dialog, status text, clipboard, idle drain and wait cursor of the GUI.
#include "gui/messagebox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeySequence>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QShortcut>
#include <QSpacerItem>

#include <algorithm>

#include "gui/statusbar.h"

namespace {

// What a title bar takes beside its caption: the icon, three buttons and margins.
constexpr int TitleBarRoom = 120;
// A message box wraps its lines within half the screen, at most 500 pixels, beside its icon
// and margins (this room); it cannot break a word (a long file name), which would run past
// its edge.
constexpr int IconRoom = 100;

int MaxWordWidth(const QWidget& ABox) {
  const QScreen* screen = ABox.screen() ? ABox.screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  return std::max(100, std::min(screenWidth / 2, 500) - IconRoom);
}

// The text with every word too wide for the box shortened in its middle, so that both of
// its ends (the quotes around a name) stay in sight.
QString ShortenLongWords(const QString& AText, const QFontMetrics& AMetrics, int AMaxWidth) {
  static const QRegularExpression word(QStringLiteral("\\S+"));
  QString result;
  qsizetype last = 0;
  for (auto it = word.globalMatch(AText); it.hasNext();) {
    const QRegularExpressionMatch match = it.next();
    result += AText.mid(last, match.capturedStart() - last);
    const QString text = match.captured();
    result += AMetrics.horizontalAdvance(text) > AMaxWidth ? AMetrics.elidedText(text, Qt::ElideMiddle, AMaxWidth) : text;
    last = match.capturedEnd();
  }
  return result + AText.mid(last);
}

}  // namespace

TSMsgBoxResult TSMessageBoxDialog::Result() const {
  TSMsgBoxResult result;
  result.Answer = TSMsgAnswer::Cancel;
  for (const auto& [button, answer] : Answers)
    if (button == Box->clickedButton()) result.Answer = answer;
  result.Checked = CheckBox && CheckBox->isChecked();
  return result;
}

QString TSMessageBoxUI::ClipboardText(const TSMsgBoxRequest& ARequest) {
  QString text = ARequest.Text;
  if (!ARequest.ExpandedText.isEmpty()) text += QStringLiteral("\n\n") + ARequest.ExpandedText;
  return text;
}

namespace {

// A tool window that stays on top (the find window) while the user works in it: a message
// that comes from its work belongs to it, or it would open behind it.
QWidget* ActiveStayOnTopWindow() {
  QWidget* active = QApplication::activeWindow();
  return active && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? active : nullptr;
}

}  // namespace

TSMessageBoxDialog TSMessageBoxUI::BuildDialog(const TSMsgBoxRequest& ARequest) {
  TSMessageBoxDialog dialog;
  dialog.Box = std::make_unique<QMessageBox>(ActiveStayOnTopWindow());
  QMessageBox& box = *dialog.Box;
  box.setWindowTitle(ARequest.Caption);
  box.setText(ShortenLongWords(ARequest.Text, QFontMetrics(box.font()), MaxWordWidth(box)));
  box.setTextFormat(Qt::PlainText);
  if (!ARequest.ExpandedText.isEmpty()) box.setDetailedText(ARequest.ExpandedText);
  switch (ARequest.Icon) {
    case TSMsgFlag::IconError: box.setIcon(QMessageBox::Critical); break;
    // Questions carry the warning sign, as the program's dialogs always did.
    case TSMsgFlag::IconQuestion:
    case TSMsgFlag::IconWarning: box.setIcon(QMessageBox::Warning); break;
    case TSMsgFlag::IconInformation: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  for (const TSMsgButton& button : ARequest.Buttons) {
    const QMessageBox::ButtonRole role = button.Answer == TSMsgAnswer::Cancel ? QMessageBox::RejectRole
                                         : button.Answer == TSMsgAnswer::No   ? QMessageBox::NoRole
                                         : button.Answer == TSMsgAnswer::Yes  ? QMessageBox::YesRole
                                                                              : QMessageBox::AcceptRole;
    QPushButton* pushButton = box.addButton(button.Caption, role);
    dialog.Answers.append({pushButton, button.Answer});
  }
  if (!dialog.Answers.isEmpty()) box.setDefaultButton(static_cast<QPushButton*>(dialog.Answers.first().first));
  for (const auto& [button, answer] : dialog.Answers)
    if (answer == TSMsgAnswer::Cancel) box.setEscapeButton(button);
  if (!ARequest.VerificationText.isEmpty()) {
    dialog.CheckBox = new QCheckBox(ARequest.VerificationText);
    box.setCheckBox(dialog.CheckBox);  // the box takes it over
  }
  // A short message would make the box so narrow that the window manager cuts its caption:
  // the box keeps room for the whole caption in a bold title beside the title bar's icon and
  // buttons. The layout is final here (setting the icon or the check box rebuilds it).
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    QFont title = box.font();
    title.setBold(true);
    const int width = QFontMetrics(title).horizontalAdvance(ARequest.Caption) + TitleBarRoom;
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Minimum), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
  const QString clipboard = ClipboardText(ARequest);
  auto* copy = new QShortcut(QKeySequence::Copy, &box);
  QObject::connect(copy, &QShortcut::activated, &box, [clipboard] {
    if (TSMessageUI* ui = MessageUI()) ui->SetClipboardText(clipboard);
  });
  return dialog;
}

TSMsgBoxResult TSMessageBoxUI::ShowDialog(const TSMsgBoxRequest& ARequest) {
  TSMessageBoxDialog dialog = BuildDialog(ARequest);
  // The dialog shows the ordinary cursor even inside a wait.
  QApplication::setOverrideCursor(Qt::ArrowCursor);
  struct Restore {
    ~Restore() { QApplication::restoreOverrideCursor(); }
  } restore;
  dialog.Box->exec();
  return dialog.Result();
}

void TSMessageBoxUI::SetStatusText(const QString& AText) {
  if (TSStatusBar* bar = MainStatusBar()) {
    bar->SetPanelText(1, AText);
    ArrangeStatusPanels();
    bar->repaint();
  }
}

void TSMessageBoxUI::SetClipboardText(const QString& AText) { QApplication::clipboard()->setText(AText); }

void TSMessageBoxUI::Beep() { QApplication::beep(); }

void TSMessageBoxUI::MessagesQueued() {
  // One drain per idle turn, however many messages arrive before it.
  if (FDrainQueued.exchange(true)) return;
  QMetaObject::invokeMethod(
      qApp,
      [this] {
        FDrainQueued = false;
        DrainDeferredMessages();
      },
      Qt::QueuedConnection);
}

TSOverrideCursorUI::~TSOverrideCursorUI() {
  if (FWaiting) QApplication::restoreOverrideCursor();
}

void TSOverrideCursorUI::SetWaitCursor(bool AWait) {
  if (AWait == FWaiting) return;
  FWaiting = AWait;
  if (AWait)
    QApplication::setOverrideCursor(Qt::WaitCursor);
  else
    QApplication::restoreOverrideCursor();
}

bool TSLinkConfirmationUI::ConfirmOpenLink(const QUrl& AUrl) {
  // Shown at once: the answer decides whether the link opens.
  return ShowEventMessage(7190, {AUrl.toDisplayString()}, false) == TSMsgAnswer::Yes;
}

void InstallGuiMessageServices() {
  static TSMessageBoxUI messageUI;
  static TSOverrideCursorUI cursorUI;
  static TSLinkConfirmationUI linkUI;
  SetMessageUI(&messageUI);
  SetCursorUI(&cursorUI);
  SetShellConfirmation(&linkUI);
}
