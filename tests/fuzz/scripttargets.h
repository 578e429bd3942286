// The fuzz target of caption scripts: any bytes, as UTF-8 text after "=", compiled and run
// on a context with objects bound, outside and in check mode. A run must end within its
// budgets, give a caption outside check mode and leave the scripters as it found them.
#pragma once

#include <cstddef>
#include <cstdint>

int FuzzScript(const uint8_t* AData, size_t ASize);
