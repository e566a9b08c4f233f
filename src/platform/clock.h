// Milliseconds since an arbitrary start, wrapping at 2^32 like the platform's tick counter.
#pragma once

#include <cstdint>

std::uint32_t GetTickCount();
