// The user's and the machine's identity and standard folders, and the network forms of
// paths. Paths here have no network form of their own (no shares or server names), so
// both conversions answer the path as it is.
#pragma once

#include <QList>
#include <QString>

// A system user account as the user administration lists it.
struct TSWinUser {
  QString Description;
  QString Name;
  QString SID;
  bool Valid = false;
};
using TSWinUserArray = QList<TSWinUser>;

// The machine's host name; empty when it cannot be read.
QString GetComputerNameText();
// The user's home folder.
QString GetUserHomePath();
// The program's folder for all users: "Tolvar" under the first folder of
// $XDG_CONFIG_DIRS (/etc/xdg when unset), which only the administrator can write.
QString GetAllUsersProfilePath();
// The folder of a special-folder number (5: documents and the few others the program
// asks for); empty for a number without a folder here.
QString GetSpecialFolderPath(int ACSIDL);
bool FileOrFolderExists(const QString& APath);
QString UNCPathToLocalPath(const QString& APath);
QString LocalPathToUNCPath(const QString& APath, bool ACheck);
// ADefault for an empty name; else whether the file (folder) exists.
bool NetFileExists(const QString& AFileName, bool ADefault);
bool NetDirectoryExists(const QString& APath, bool ADefault);
// The account's identifier: the user name with the machine's identity ("user@machine"),
// which unlike a bare user number does not repeat across machines; empty when the
// user name cannot be read.
QString GetCurrentUserSID();
// There are no separately administered system accounts to log on to: always false.
bool ValidateWindowsLogin(const QString& AUserName, const QString& APassword);
