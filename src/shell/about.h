// TfrmAbout ("Informazioni"): the program's name, release, platform and release date, and
// the link where to learn more about it.
#pragma once

#include <QString>

#include "gui/dialogform.h"

class QLabel;
class QPushButton;

// What the about window tells: the release date and the information address are set when
// the program is configured (an empty address shows no link).
struct TSAboutInfo {
  QString ProductName;
  int Release = 0;
  QString ReleaseDate;  // ISO 8601, empty when unknown
  QString InfoAddress;
};
// This program's.
TSAboutInfo ProgramAboutInfo();

class TfrmAbout : public TfrmDialogForm {
  Q_OBJECT

 public:
  // The colour of the link: red 24, green 87, blue 156.
  static constexpr unsigned LinkColor = 0x18579C;

  explicit TfrmAbout(QWidget* AParent = nullptr);

  QLabel* lblProduct = nullptr;
  QLabel* lblRelease = nullptr;
  QLabel* lblPlatform = nullptr;
  QLabel* lblReleaseDate = nullptr;
  QLabel* lblInfo = nullptr;
  QPushButton* pbOk = nullptr;

  // Fills the rows and shows the window modally.
  int Open(const TSAboutInfo& AInfo = ProgramAboutInfo());
  void Link(const TSAboutInfo& AInfo);
  // Opens the information address with the desktop.
  void lblInfoClick();

 protected:
  bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

 private:
  QString FInfoAddress;
};

// The about command: the window under the wait cursor, for one showing.
void OpenAboutForm();
