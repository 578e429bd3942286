// TSPackagePrefsFrame, the settings of a package: the permissions its readers get, an
// optional password and an optional localization.
#pragma once

#include <QString>

#include "foundation/types.h"
#include "gui/frame.h"

class QCheckBox;
class QComboBox;
class TSButtonEdit;
class TSPackagePrefs;
class TSPermissionsFrame;
class TSQuery;

class TSPackagePrefsFrame : public TSFrame {
  Q_OBJECT

 public:
  explicit TSPackagePrefsFrame(QWidget* AParent = nullptr);

  // " Abilitazioni utente ": the load box hidden and ticked, the design box hidden.
  TSPermissionsFrame* framePermissions = nullptr;
  // " Opzioni ": each box stands for the option "ppo" + its name less "cb", kept in its "tag".
  QCheckBox* cbPassword = nullptr;
  TSButtonEdit* txtPassword = nullptr;
  QCheckBox* cbLocalization = nullptr;
  QComboBox* cmbLocalizations = nullptr;

  // Fills the controls; the forced permissions are ticked and locked. A password is never
  // shown: with one set the box is ticked and the edit stays empty.
  void Link(TSQuery* AQuery, const TSPackagePrefs& APackagePrefs, const TSPermissions& AForcedPermissions);
  // A new password needs 8 characters at least (9151); with no password set one is
  // required; a localization must be chosen when asked for.
  bool CheckData();
  // Writes the controls: an empty edit keeps the password set, a typed one replaces it,
  // an unticked box clears it. False when writing failed.
  bool Apply(TSPackagePrefs& APackagePrefs);

  void cbPasswordClick();
  void cbLocalizationClick();

 private:
  void UpdatePassword();
  void UpdateLocalization();

  TSQuery* FQuery = nullptr;
  TSPermissions FForcedPermissions;
  // The hash of the password the linked settings had, kept while the edit is empty.
  QString FPasswordHash;
};
