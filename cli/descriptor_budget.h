#pragma once

// The open files a batch may hold together. Each running file holds a few
// descriptors (its input, a duplicate for each reader of it, its new output,
// the output's folder at the commit), and a process may open only so many
// (ulimit -n); a --jobs beyond them would fail files with "Too many open
// files", so a batch runs no more files at once than the descriptors left
// hold. The files and the order of their results stay the same.

#include <cstdint>

namespace unveil {

// What one running file holds at most, twice what was measured (3 for a
// JPEG, PNG or TIFF file, its points found then inverted: the input, a
// reader's duplicate of it, the new output), for what a library may open
// on its own.
inline constexpr std::uint64_t kDescriptorsPerFile = 6;
// Kept free for the program itself: reports, the progress line, a library's
// configuration files.
inline constexpr std::uint64_t kDescriptorsSpare = 16;

// Raises the soft limit of open descriptors to the hard one, as far as the
// system allows, as a program that opens many files does.
void raiseDescriptorLimit();

// The soft limit of open descriptors; UINT64_MAX when there is none.
std::uint64_t descriptorLimit();

// The descriptors open now (a guess of the three standard streams where
// /proc cannot say).
std::uint64_t descriptorsOpen();

// How many files run at once: jobs, or as many as the descriptors left
// under `limit` with `open` taken hold, and at least one.
unsigned filesAtOnce(unsigned jobs, std::uint64_t limit, std::uint64_t open);

}  // namespace unveil
