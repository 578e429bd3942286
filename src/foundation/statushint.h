// The hint that status texts carry while a piece of work runs that the user can stop.
#pragma once

#include <QString>

// A hint added to every status text but "Pronto" while it is set (how to stop the work
// that runs); empty for none. A text that holds the hint's first word gets no hint.
void SetStatusHint(const QString& AHint);
