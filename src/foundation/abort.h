// The silent abort: cancels a task without a message; callers treat it as a user cancel.
#pragma once

#include "foundation/messages.h"

[[noreturn]] inline void Abort() { throw EAbort(); }
