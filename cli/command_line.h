#pragma once

// unveil-cli's command line, parsed with CLI11 into a Plan. Every check that
// needs no file is made here, so a usage error stops the run before any
// file is read or written.

#include <stdexcept>
#include <string>
#include <vector>

#include "plan.h"

namespace unveil {

// Bad usage: an unknown option, a missing or malformed value, a wrong number
// of names, an output name of an unknown kind. The message names the culprit.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A usage error of apply's recipe file (--recipe FILE: cannot be read, not a
// recipe, no steps, a step that cannot be replayed): the file and what is
// wrong with it say it all, so the usage text is left out.
class RecipeFileError : public UsageError {
 public:
  using UsageError::UsageError;
};

struct CommandLine {
  enum class Request { Run, Help, Version };
  Request request = Request::Run;
  // For Run.
  Plan plan;
};

// The arguments after the program's name. defaultJobs is the number of
// files run in parallel when --jobs is absent. Throws UsageError.
CommandLine parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs);

// The full text of --help, also the usage block of the README.
std::string helpText();

// The short text after a usage error's message.
std::string usageReminder();

// The version of the build, as the top-level CMakeLists.txt states it.
std::string versionText();

}  // namespace unveil
