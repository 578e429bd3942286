// Who runs the program and on which machine, as the system tells it.
#pragma once

#include <QString>

namespace ulmaro::platform {

// The login name of the effective user (from the password database, else $USER).
QString UserName();
QString HostName();
// The machine's identity (/etc/machine-id, else the D-Bus copy of it); empty when unreadable.
QString MachineId();

}  // namespace ulmaro::platform
