// The about window.
#include "shell/about.h"

#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/datetime.h"
#include "foundation/helpers.h"
#include "foundation/perioddate.h"
#include "foundation/product.h"
#include "gui/guihelpers.h"

#ifndef ULMARO_RELEASE_DATE
// Shows the about window with product, release, platform, release date and an address that can be
// clicked. ProgramAboutInfo gathers the program's data, the constructor builds empty labels, and
// Link fills them. Open calls Link before it shows the form, so the labels are set by the time the
// user sees them. The build may define the two macros; the definitions here apply only when it
// does not.
#define ULMARO_RELEASE_DATE ""
#endif
#ifndef ULMARO_INFO_ADDRESS
#define ULMARO_INFO_ADDRESS ""
#endif

TSAboutInfo ProgramAboutInfo() {
  // The values follow the field order of TSAboutInfo. QStringLiteral needs literals, so both
  // macros have to expand to quoted strings.
  return {QStringLiteral("Ulmaro"), ProgramRelease(), QStringLiteral(ULMARO_RELEASE_DATE),
          QStringLiteral(ULMARO_INFO_ADDRESS)};
}

TfrmAbout::TfrmAbout(QWidget* AParent) : TfrmDialogForm(AParent) {
  setObjectName(QStringLiteral("frmAbout"));
  setWindowTitle(QStringLiteral("Informazioni"));
  auto* layout = new QVBoxLayout(this);
  auto* rows = new QFormLayout;
  // Each row holds the address of a label member, so the loop can create the label and store it in
  // the form.
  const std::tuple<QLabel**, const char*, const char*> fields[] = {
      {&lblProduct, "lblProduct", "Prodotto:"},
      {&lblRelease, "lblRelease", "Release:"},
      {&lblPlatform, "lblPlatform", "Versione:"},
      {&lblReleaseDate, "lblReleaseDate", "Data rilascio:"},
      {&lblInfo, "lblInfo", "Informazioni:"}};
  for (const auto& [field, name, caption] : fields) {
    *field = new QLabel(this);
    (*field)->setObjectName(QString::fromLatin1(name));
    (*field)->setTextFormat(Qt::PlainText);
    rows->addRow(QString::fromUtf8(caption), *field);
  }
  lblInfo->setCursor(Qt::PointingHandCursor);
  QPalette palette = lblInfo->palette();
  palette.setColor(QPalette::WindowText, QColor::fromRgb(LinkColor));
  lblInfo->setPalette(palette);
  // QLabel has no signal for a plain click, so the form watches the label's events and handles the
  // mouse in eventFilter.
  lblInfo->installEventFilter(this);
  layout->addLayout(rows);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  pbOk = new QPushButton(QStringLiteral("Ok"), this);
  pbOk->setObjectName(QStringLiteral("pbOk"));
  pbOk->setDefault(true);
  buttons->addWidget(pbOk);
  layout->addLayout(buttons);
  connect(pbOk, &QPushButton::clicked, this, [this] { done(TSModalResult::mrOk); });
}

void TfrmAbout::Link(const TSAboutInfo& AInfo) {
  // Integer division keeps the leading part of the release number: 12003004 gives 12.
  lblProduct->setText(AInfo.ProductName + u' ' + QString::number(AInfo.Release / 1000000));
  lblRelease->setText(FormatRelease(AInfo.Release));
  lblPlatform->setText(TSProduct::PlatformDescription());
  // Text that is no ISO date, such as an empty one, gives an invalid date, and the label is then
  // left empty.
  const QDate date = QDate::fromString(AInfo.ReleaseDate, Qt::ISODate);
  const TFormatSettings& settings = UserFormatSettings();
  lblReleaseDate->setText(date.isValid() ? FormatPeriodDate(settings.LongDateFormat,
                                                            EncodeDate(date.year(), date.month(), date.day()),
                                                            TSPeriodScale::psDay, 1, 1, settings)
                                         : QString());
  // Kept apart from the label because lblInfoClick opens this value.
  FInfoAddress = AInfo.InfoAddress;
  lblInfo->setText(FInfoAddress);
  // Without an address the "Informazioni:" line would stand empty: it goes.
  if (auto* rows = findChild<QFormLayout*>()) rows->setRowVisible(lblInfo, !FInfoAddress.isEmpty());
}

int TfrmAbout::Open(const TSAboutInfo& AInfo) {
  Link(AInfo);
  return ShowModal();
}

void TfrmAbout::lblInfoClick() {
  // A click can arrive without an address, and then nothing is opened.
  if (!FInfoAddress.isEmpty()) OpenExternalLink(FInfoAddress);
}

bool TfrmAbout::eventFilter(QObject* AWatched, QEvent* AEvent) {
  // Testing the event's type first is what makes the cast to QMouseEvent valid.
  if (AWatched == lblInfo && AEvent->type() == QEvent::MouseButtonRelease &&
      static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
    lblInfoClick();
  // The click is passed on as well, so the base form still sees every event.
  return TfrmDialogForm::eventFilter(AWatched, AEvent);
}

void OpenAboutForm() {
  // Declared before the form, so it is destroyed after it and covers the form's whole life.
  const TSWaitScope wait(true);
  TfrmAbout form;
  form.Open();
}
