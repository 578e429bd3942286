// The menus' opening effect of the user's toolbar preferences, through Qt's menu effects:
// none, rolling open (unfold and slide alike: Qt has one), fading in, or one of the two
// drawn again for every menu that opens.
#pragma once

#include "foundation/types.h"

void ApplyMenuAnimation(TSBarMenuAnimation AAnimation);
