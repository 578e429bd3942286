// Who runs the program and on which machine, as the system tells it.
#pragma once

#include <QString>

namespace ulmaro::platform {

// The login name of the effective user (from the password database, else $USER).
QString UserName();
QString HostName();
// The machine's identity (/etc/machine-id, else the D-Bus copy of it); empty when unreadable.
QString MachineId();

// Whether AFolder can be a home folder: absolute, and not the root of the file system.
bool IsUsableHomeFolder(const QString& AFolder);
// The home folder to use: AEnvironmentHome when usable, else AAccountHome when usable,
// else none (empty).
QString ChooseHomeFolder(const QString& AEnvironmentHome, const QString& AAccountHome);
// The effective user's home folder from the password database; empty when it has none.
QString AccountHomeFolder();
// Points HOME at the account's home when it is unset, empty, relative or "/", so that
// settings and documents never land below "/"; answers the home in use (empty: none).
QString SettleHomeFolder();

}  // namespace ulmaro::platform
