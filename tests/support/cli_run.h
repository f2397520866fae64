#pragma once

// One file's unveil-cli command line, parsed and run in the test's own
// process as the program runs it, with the report lines it gives. Link
// unveil_cli_core.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "additive_inversion.h"
#include "command_line.h"
#include "file_bytes.h"
#include "file_processing.h"
#include "report.h"

namespace unveil::testing {

// The settings of `additive --white W --black B`.
inline Settings additiveWithPoints(const RowTexts& white, const RowTexts& black) {
  Settings settings;
  settings.inversion = &kAdditiveInversion;
  settings.white = white;
  settings.black = black;
  return settings;
}

struct CliRun {
  Plan plan;
  FileOutcome outcome;

  std::string json() const { return jsonLine(plan.files.at(0), plan.settings, outcome); }
  std::string readable() const { return readableLine(plan.files.at(0), plan.settings, outcome); }
};

// Standard error without the warnings about results (estimate_doubts.h):
// the failures alone, for tests of what fails.
inline std::string failuresOf(const std::string& err) {
  std::string failures;
  std::size_t start = 0;
  while (start < err.size()) {
    const std::size_t end = err.find('\n', start);
    const std::string line = err.substr(start, end == std::string::npos ? end : end - start + 1);
    if (line.rfind("unveil-cli: warning: ", 0) != 0) failures += line;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return failures;
}

inline CliRun runCli(const std::vector<std::string>& arguments) {
  CliRun run{parseCommandLine(arguments, 1).plan, {}};
  run.outcome = processFile(run.plan.files.at(0), run.plan.settings);
  return run;
}

// The run of a command line that must succeed: a failure fails the test.
inline CliRun succeedingRun(const std::vector<std::string>& arguments) {
  CliRun run = runCli(arguments);
  EXPECT_TRUE(run.outcome.succeeded) << run.outcome.failureText;
  return run;
}

// The file written by a command line that must succeed.
inline std::vector<std::uint8_t> outputOf(const std::vector<std::string>& arguments) {
  return contentsOf(succeedingRun(arguments).plan.files.at(0).output);
}

}  // namespace unveil::testing
