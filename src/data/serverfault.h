// Why a server refused or dropped a connection, as the client library's codes tell it, and
// the text that says so: an Italian sentence naming the cause, then the server's own words.
#pragma once

#include <QString>

#include "foundation/types.h"

// The causes a user can act on; sfOther for every failure the codes name no cause for (a
// statement the server refused, a missing table).
TS_ENUM(TSServerFault,
        sfOther, sfRefused, sfLost, sfTimedOut, sfLoginRefused)

// The sentence that names a cause; empty for sfOther.
QString ServerFaultSentence(TSServerFault AFault);

// A client library's text tidied to plain lines: tabs and runs of blanks become one blank,
// every line is trimmed and blank lines are dropped.
QString PlainServerText(const QString& AText);

// The text of a failure: ACause on a line of its own, when there is one, then the server's
// text (tidied) as the server's; the server's text alone when there is no cause.
QString ServerFailureText(const QString& ACause, const QString& AServerText);

// The fault a socket error code stands for (ECONNREFUSED, ETIMEDOUT, ...).
TSServerFault SocketErrorFault(int AErrno);
