// How deeply a formula or a caption script may nest.
#pragma once

// Parentheses, calls and operators nest at most this deep in a formula or a script: a deeper
// text is refused with its message before it is compiled, so that neither the recursion of
// the compilers nor their rescans of the text grow without bound.
inline constexpr int MaxExpressionNesting = 256;
