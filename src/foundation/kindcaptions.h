// The captions of the document kinds and of the pattern kinds, fixed tables that the
// file dialogs' filters read, and of the text alignments, which the style dialogs offer.
#pragma once

#include <QString>

#include <array>

#include "foundation/types.h"

const std::array<QString, EnumCount<TSCustomFileKind>()>& CustomFileKindCaptions();
const std::array<QString, EnumCount<TSPatternObjectKind>()>& PatternObjectKindCaptions();
const std::array<QString, EnumCount<TSHorizontalAlignment>()>& HorizontalAlignmentCaptions();
const std::array<QString, EnumCount<TSVerticalAlignment>()>& VerticalAlignmentCaptions();
