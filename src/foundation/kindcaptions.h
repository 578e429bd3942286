// The captions of the document kinds and of the pattern kinds, fixed tables that the
// file dialogs' filters read.
#pragma once

#include <QString>

#include <array>

#include "foundation/types.h"

const std::array<QString, EnumCount<TSCustomFileKind>()>& CustomFileKindCaptions();
const std::array<QString, EnumCount<TSPatternObjectKind>()>& PatternObjectKindCaptions();
