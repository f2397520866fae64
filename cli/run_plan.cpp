#include "run_plan.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "batch.h"
#include "descriptor_budget.h"
#include "file_io.h"
#include "file_processing.h"
#include "memory_budget.h"
#include "memory_size.h"
#include "report.h"

namespace unveil {
namespace {

// A line redrawn in place with a carriage return; anything else printed to
// the terminal first erases it, so it never mixes with a result.
class ProgressLine {
 public:
  ProgressLine(std::ostream& terminal, std::size_t total, bool enabled)
      : terminal_(terminal), total_(total), enabled_(enabled && total > 1) {}

  void show(std::size_t done) {
    if (!enabled_) return;
    done_ = done;
    terminal_ << "\runveil-cli: " << done_ << "/" << total_ << " files" << std::flush;
    shown_ = true;
  }
  void erase() {
    if (!shown_) return;
    terminal_ << "\r\x1b[K" << std::flush;
    shown_ = false;
  }
  void showAgain() {
    if (enabled_ && done_ < total_) show(done_);
  }

 private:
  std::ostream& terminal_;
  std::size_t total_;
  bool enabled_;
  bool shown_ = false;
  std::size_t done_ = 0;
};

}  // namespace

int runPlan(const Plan& plan, std::ostream& out, std::ostream& err, bool showProgress) {
  for (const std::string& warning : plan.warnings) {
    err << "unveil-cli: warning: " << warning << std::endl;
  }
  if (!plan.outDir.empty()) {
    std::error_code error;
    std::filesystem::create_directories(plan.outDir, error);
    if (error) {
      err << "unveil-cli: cannot create the folder '" << plan.outDir
          << "' for the outputs: " << error.message() << "; no file was processed" << std::endl;
      return 1;
    }
  }
  std::vector<FileOutcome> outcomes(plan.files.size());
  const std::uint64_t usable = usableMemoryBytes();
  MemoryBudget memory(plan.memoryLimit != 0 ? plan.memoryLimit : usable != 0 ? usable : UINT64_MAX);
  ProgressLine progress(err, plan.files.size(), showProgress);
  // A result written to standard output leaves it to the picture's bytes.
  const bool resultToStandardOutput =
      std::any_of(plan.files.begin(), plan.files.end(),
                  [](const FileTask& file) { return namesStandardStream(file.output); });
  std::ostream& reports = resultToStandardOutput ? err : out;
  bool anyFailed = false;

  // Fewer files at once than --jobs asks where the descriptors would not
  // hold them all.
  const unsigned filesRunning = filesAtOnce(plan.jobs, descriptorLimit(), descriptorsOpen());
  runInOrder(
      plan.files.size(), filesRunning,
      [&](std::size_t index) {
        // On a worker holding a core; the file's helpers run only on a core
        // left over.
        outcomes[index] = processFile(plan.files[index], plan.settings, &memory);
      },
      [&](std::size_t index) {
        const FileTask& file = plan.files[index];
        const FileOutcome& outcome = outcomes[index];
        progress.erase();
        if (outcome.skipped) {
          reports << (plan.json ? skippedJsonLine(file) : skippedReadableLine(file)) << std::endl;
        } else if (outcome.succeeded) {
          if (!outcome.warning.empty()) err << warningLine(file, outcome.warning) << std::endl;
          reports << (plan.json ? jsonLine(file, plan.settings, outcome)
                                : readableLine(file, plan.settings, outcome))
                  << std::endl;
        } else {
          anyFailed = true;
          err << failureLine(file, outcome.failureText) << std::endl;
          if (plan.json) reports << jsonFailureLine(file, outcome.failureText) << std::endl;
        }
        progress.showAgain();
      },
      [&](std::size_t done) { progress.show(done); });

  progress.erase();
  return anyFailed ? 1 : 0;
}

}  // namespace unveil
