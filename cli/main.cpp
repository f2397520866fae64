// unveil-cli: parses the command line, runs the plan, and turns the outcome
// into the exit status (0 all files done, 1 a file failed or the report could
// not be written, 2 bad usage).

#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "checked_output.h"
#include "command_line.h"
#include "descriptor_budget.h"
#include "file_io.h"
#include "run_plan.h"
#include "temporary_names.h"

namespace {

// Runs the request, writing to out; the status before out is closed.
int run(const unveil::CommandLine& commandLine, std::ostream& out) {
  switch (commandLine.request) {
    case unveil::CommandLine::Request::Help:
      out << unveil::helpText();
      return 0;
    case unveil::CommandLine::Request::Version:
      out << unveil::versionText() << "\n";
      return 0;
    case unveil::CommandLine::Request::Run:
      break;
  }
  return unveil::runPlan(commandLine.plan, out, std::cerr, isatty(STDERR_FILENO) == 1);
}

}  // namespace

int main(int argc, char** argv) {
  // A reader that closes its end early (unveil-cli find *.jpg | head -1)
  // makes a write fail with EPIPE instead of ending the program by a signal,
  // so the failure is said and the status is 1, as for any output that
  // cannot be written.
  std::signal(SIGPIPE, SIG_IGN);
  // A save ended by Ctrl-C, SIGTERM or SIGHUP leaves no hidden file where
  // the file system has no unnamed ones.
  unveil::removeTemporariesOnTermination();
  // Every new file hidden under a name from the start, as where the file
  // system has no unnamed files: for the tests of that way.
  if (std::getenv("UNVEIL_NO_UNNAMED_FILES") != nullptr) unveil::avoidUnnamedFiles(true);
  unveil::raiseDescriptorLimit();
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  unveil::CommandLine commandLine;
  try {
    commandLine = unveil::parseCommandLine(arguments, std::thread::hardware_concurrency());
  } catch (const unveil::RecipeFileError& error) {
    std::cerr << "unveil-cli: " << error.what() << "\n";
    return 2;
  } catch (const unveil::UsageError& error) {
    std::cerr << "unveil-cli: " << error.what() << "\n" << unveil::usageReminder();
    return 2;
  }
  unveil::CheckedOutput standardOutput(STDOUT_FILENO);
  std::ostream out(&standardOutput);
  const int status = run(commandLine, out);
  if (const int error = standardOutput.close()) {
    std::cerr << "unveil-cli: cannot write to standard output: " << std::strerror(error) << "\n";
    return 1;
  }
  return status;
}
