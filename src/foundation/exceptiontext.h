// The text a caught exception shows the user.
#pragma once

#include <QString>

#include <exception>

// An abort (the user refused to go on) in the user's words; any other exception its own
// message.
QString ExceptionText(const std::exception& AException);
