#pragma once

// How much memory this process may use at most, for limits that must fail
// with a message before the system's out-of-memory handling ends the program.

#include <cstdint>

namespace unveil {

// The smaller of the installed physical memory and the control group's memory
// limit, in bytes; 0 when neither can be read.
std::uint64_t usableMemoryBytes();

}  // namespace unveil
