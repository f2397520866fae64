// unveil-cli: parses the command line, runs the plan, and turns the outcome
// into the exit status (0 all files done, 1 a file failed, 2 bad usage).

#include <unistd.h>

#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "command_line.h"
#include "run_plan.h"

int main(int argc, char** argv) {
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  unveil::CommandLine commandLine;
  try {
    commandLine = unveil::parseCommandLine(arguments, std::thread::hardware_concurrency());
  } catch (const unveil::UsageError& error) {
    std::cerr << "unveil-cli: " << error.what() << "\n" << unveil::usageReminder();
    return 2;
  }
  switch (commandLine.request) {
    case unveil::CommandLine::Request::Help:
      std::cout << unveil::helpText();
      return 0;
    case unveil::CommandLine::Request::Version:
      std::cout << unveil::versionText() << "\n";
      return 0;
    case unveil::CommandLine::Request::Run:
      break;
  }
  const unveil::Plan& plan = commandLine.plan;
  return unveil::runPlan(plan, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
