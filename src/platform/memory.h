// Memory status of the machine.
#pragma once

#include <cstdint>

// Physical memory available to a new allocation without swapping, in bytes.
std::uint64_t FreePhysicalMemory();
