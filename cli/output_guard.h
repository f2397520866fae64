#pragma once

// What an output's name means for the files already there: a name that is
// the input file itself (the same name, a symbolic link to it, or another
// hard link of it) would replace the photograph being read.

#include <string>

namespace unveil {

// Whether both names lead, after following symbolic links, to one file (the
// same device and inode). False when either does not exist or is "-" (a
// standard stream, which has no name to protect).
bool sameFile(const std::string& first, const std::string& second);

// Whether anything has that name: a file, a folder, or a symbolic link,
// also one leading nowhere. "-" (standard output) never is.
bool nameTaken(const std::string& path);

}  // namespace unveil
