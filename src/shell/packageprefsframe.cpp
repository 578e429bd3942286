// The package settings frame: permissions, password and localization of new packages.
#include "shell/packageprefsframe.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

#include "formats/packageprefs.h"
#include "foundation/messages.h"
#include "gui/buttonedit.h"
#include "gui/controlhelpers.h"
#include "gui/guihelpers.h"
#include "query/query.h"
#include "repository/datamart.h"
#include "repository/localization.h"
#include "repository/presentation.h"
#include "shell/permissionsframe.h"

namespace {

// Applies only to a newly typed password: CheckData lets an empty edit pass when a hash is already
// held, whatever length that password had.
constexpr int MinPasswordLength = 8;

// Reads back the ordinal the constructor stored in "tag". A box without that property would answer
// 0 and pass for the first option, so each box given here must have gone through the constructor's
// loop.
TSPackagePrefsOption OptionOfBox(const QCheckBox* ABox) {
  return static_cast<TSPackagePrefsOption>(ABox->property("tag").toInt());
}

// The box's caption as a message names it: "Imposta pass&word:" is "password".
QString OptionCaption(const QCheckBox* ABox) {
  // text() returns a copy, so the removals leave the box's own caption alone. "Imposta
  // &localizzazione:" becomes "localizzazione" for message 9879.
  return ABox->text().remove(u'&').remove(u':').remove(QStringLiteral("Imposta ")).trimmed();
}

}  // namespace

TSPackagePrefsFrame::TSPackagePrefsFrame(QWidget* AParent) : TSFrame(AParent) {
  setObjectName(QStringLiteral("framePackagePrefs"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  auto* gbPermissions = new QGroupBox(QStringLiteral(" Abilitazioni utente "), this);
  gbPermissions->setObjectName(QStringLiteral("gbPermissions"));
  framePermissions = new TSPermissionsFrame(gbPermissions);
  (new QVBoxLayout(gbPermissions))->addWidget(framePermissions);
  // A package is always for others to load, and never to design.
  framePermissions->cbLoad->hide();
  framePermissions->cbDesign->hide();
  framePermissions->cbSave->setText(QStringLiteral("S&alvataggio"));
  layout->addWidget(gbPermissions);

  auto* gbOptions = new QGroupBox(QStringLiteral(" Opzioni "), this);
  gbOptions->setObjectName(QStringLiteral("gbOptions"));
  auto* options = new QGridLayout(gbOptions);
  cbPassword = new QCheckBox(QStringLiteral("Imposta pass&word:"), gbOptions);
  cbPassword->setObjectName(QStringLiteral("cbPassword"));
  txtPassword = new TSButtonEdit(gbOptions);
  txtPassword->setObjectName(QStringLiteral("txtPassword"));
  txtPassword->setEchoMode(QLineEdit::Password);
  cbLocalization = new QCheckBox(QStringLiteral("Imposta &localizzazione:"), gbOptions);
  cbLocalization->setObjectName(QStringLiteral("cbLocalization"));
  cmbLocalizations = new QComboBox(gbOptions);
  cmbLocalizations->setObjectName(QStringLiteral("cmbLocalizations"));
  cmbLocalizations->setMaxVisibleItems(16);
  options->addWidget(cbPassword, 0, 0);
  options->addWidget(txtPassword, 0, 1);
  options->addWidget(cbLocalization, 1, 0);
  options->addWidget(cmbLocalizations, 1, 1);
  layout->addWidget(gbOptions);

  // Object names and enumerator names are tied here: "cbPassword" loses its first two characters
  // and becomes "ppoPassword", which is looked up in the enumeration. Renaming a box or an
  // enumerator alone breaks the lookup, and with it the reading and writing of the option.
  for (QCheckBox* box : {cbPassword, cbLocalization}) {
    const auto option = EnumFromName<TSPackagePrefsOption>(QStringLiteral("ppo") + box->objectName().mid(2));
    Q_ASSERT(option);
    box->setProperty("tag", Ord(*option));
  }
  // clicked comes from the user's clicks and not from setChecked, so Link can tick the boxes
  // without clearing the hash, moving the focus or reporting a change.
  connect(cbPassword, &QCheckBox::clicked, this, [this] { cbPasswordClick(); });
  connect(cbLocalization, &QCheckBox::clicked, this, [this] { cbLocalizationClick(); });
}

void TSPackagePrefsFrame::Link(TSQuery* AQuery, const TSPackagePrefs& APackagePrefs,
                               const TSPermissions& AForcedPermissions) {
  FQuery = AQuery;
  FForcedPermissions = AForcedPermissions;
  framePermissions->Link(APackagePrefs.Permissions, AForcedPermissions, true);
  // Whatever the settings say, a package grants loading.
  framePermissions->cbLoad->setChecked(true);

  for (QCheckBox* box : {cbPassword, cbLocalization}) {
    const QSignalBlocker blocker(box);
    box->setChecked(APackagePrefs.Options.Contains(OptionOfBox(box)));
  }
  FPasswordHash = APackagePrefs.PasswordHash;
  // A password option without a stored hash is shown unticked; otherwise CheckData would demand a
  // password from a user who asked for none.
  if (FPasswordHash.isEmpty()) cbPassword->setChecked(false);
  txtPassword->clear();
  UpdatePassword();

  // Holds to the end of the method, so the clearing, the filling and the index chosen inside
  // UpdateLocalization all pass without signals from the list.
  const QSignalBlocker blocker(cmbLocalizations);
  cmbLocalizations->clear();
  TSDatamart* datamart = AQuery ? AQuery->GetDatamart() : nullptr;
  // Without a datamart or a presentation the list stays empty, and ticking the localization box
  // then fails in CheckData.
  if (datamart && datamart->Presentation) {
    std::vector<std::pair<QString, quint32>> items;
    for (TSObject* item : datamart->Presentation->Localizations) {
      const auto* localization = static_cast<TSLocalization*>(item);
      items.emplace_back(localization->GetCaption(), localization->GetLocaleId());
    }
    std::sort(items.begin(), items.end(), [](const auto& a, const auto& b) {
      return QString::localeAwareCompare(a.first, b.first) < 0;
    });
    for (const auto& [caption, localeId] : items) cmbLocalizations->addItem(caption, localeId);
  }
  // findData answers -1 for a locale that is not in the list, which leaves nothing selected.
  // UpdateLocalization then chooses the datamart's default if the box is ticked.
  cmbLocalizations->setCurrentIndex(cmbLocalizations->findData(APackagePrefs.LocalizationLocaleId));
  UpdateLocalization();
}

// Called after each change of the box or the hash. The placeholder is the only sign that a
// password is set, since the edit itself stays empty.
void TSPackagePrefsFrame::UpdatePassword() {
  EnableControl(txtPassword, cbPassword->isChecked());
  txtPassword->setPlaceholderText(cbPassword->isChecked() && !FPasswordHash.isEmpty()
                                      ? QStringLiteral("Password impostata")
                                      : QString());
}

void TSPackagePrefsFrame::UpdateLocalization() {
  const bool on = cbLocalization->isChecked();
  EnableControl(cmbLocalizations, on);
  // The default localization fills an empty choice only; one that Link found or the user made is
  // kept. If the default is not in the list either, the index stays -1 and CheckData refuses.
  if (on && cmbLocalizations->currentIndex() < 0 && FQuery) {
    const TSDatamart* datamart = FQuery->GetDatamart();
    const TSLocalization* fallback = datamart ? datamart->GetDefaultLocalization() : nullptr;
    if (fallback) cmbLocalizations->setCurrentIndex(cmbLocalizations->findData(fallback->GetLocaleId()));
  } else if (!on) {
    // Clearing the choice matters for Apply as well: with no current item it writes 0 as the
    // locale.
    cmbLocalizations->setCurrentIndex(-1);
  }
}

void TSPackagePrefsFrame::cbPasswordClick() {
  // Unticking forgets the password set: ticking again asks for a new one.
  if (!cbPassword->isChecked()) FPasswordHash.clear();
  UpdatePassword();
  if (cbPassword->isChecked()) TrySetFocus(txtPassword);
  FrameChanged();
}

void TSPackagePrefsFrame::cbLocalizationClick() {
  UpdateLocalization();
  FrameChanged();
}

bool TSPackagePrefsFrame::CheckData() {
  if (cbPassword->isChecked()) {
    const QString password = txtPassword->text();
    // An empty edit is an error only when no hash is held. With a hash it means "keep the
    // password", while a typed one of 7 characters is refused and one of 8 passes.
    if (password.isEmpty() && FPasswordHash.isEmpty()) {
      NotifyControlMessage(txtPassword, 9878, {OptionCaption(cbPassword)});
      return false;
    }
    if (!password.isEmpty() && password.size() < MinPasswordLength) {
      NotifyControlMessage(txtPassword, 9151);
      return false;
    }
  }
  if (cbLocalization->isChecked() && cmbLocalizations->currentIndex() < 0) {
    NotifyControlMessage(cmbLocalizations, 9879, {OptionCaption(cbLocalization)});
    return false;
  }
  return true;
}

// Checks nothing itself, so CheckData must have succeeded first; a short password would be stored
// as typed. Settings written before an exception stay written.
bool TSPackagePrefsFrame::Apply(TSPackagePrefs& APackagePrefs) {
  try {
    framePermissions->Apply(APackagePrefs.Permissions);
    for (QCheckBox* box : {cbPassword, cbLocalization})
      SetPackagePrefsOption(APackagePrefs.Options, OptionOfBox(box), box->isChecked() ? 1 : 0);
    if (!cbPassword->isChecked())
      APackagePrefs.PasswordHash.clear();
    else if (!txtPassword->text().isEmpty())
      APackagePrefs.SetPassword(txtPassword->text());
    else
      APackagePrefs.PasswordHash = FPasswordHash;
    // With no item selected currentData is an invalid QVariant, stored as 0.
    const QVariant localeId = cmbLocalizations->currentData();
    APackagePrefs.LocalizationLocaleId = localeId.isValid() ? localeId.toUInt() : 0;
    return true;
  } catch (const std::exception& e) {
    NotifyException(e);
    return false;
  }
}
