#include "command_line.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>
#include <filesystem>
#include <set>

#include "picture_file.h"
#include "unveil_version.h"

namespace unveil {
namespace {

const char* const kSynopsis =
    "Usage:\n"
    "  unveil-cli find           [--json] [--jobs N] INPUT...\n"
    "  unveil-cli additive       [options] INPUT OUTPUT\n"
    "  unveil-cli multiplicative [options] INPUT OUTPUT\n"
    "  unveil-cli additive|multiplicative [options] --out-dir DIR INPUT...\n";

const char* const kDescription =
    "\n"
    "Removes a uniform colour layer from photographs with the engine of the\n"
    "unveil window: an additive veil (additive) or a multiplicative filter\n"
    "(multiplicative). find prints the white and black points that the\n"
    "window's finder would fill in.\n"
    "\n"
    "Options of additive and multiplicative (each value is what you would type\n"
    "into the window's fields, with \".\" as the decimal separator):\n"
    "  --curve srgb|measured  the sRGB buttons or the measured-gamma buttons\n"
    "                         (default srgb)\n"
    "  --white R,G,B          white point (default: found in the input picture)\n"
    "  --black R,G,B          black point (default: found in the input picture)\n"
    "  --gamma R,G,B          measured gammas (default 2.02334,2.126775,1.970057)\n"
    "  --max-luminance R,G,B  measured maximum luminances\n"
    "                         (default 61.3,147.26,11.52)\n"
    "  --passes N             presses in a row with the same fields; the effects\n"
    "                         compound (default 1)\n"
    "  --out-dir DIR          write each result as DIR/<the input's file name>\n"
    "Options of every command:\n"
    "  --json                 one JSON object per file on standard output\n"
    "  --jobs N               files processed in parallel (default: the number\n"
    "                         of cores)\n"
    "  -h, --help             show this text\n"
    "  --version              show the version\n"
    "\n"
    "Input files are JPEG or PNG, recognised by their content. The output's\n"
    "name decides its kind: .jpg or .jpeg (JPEG at quality 100, as the window\n"
    "saves) or .png (lossless). An existing output file is replaced.\n"
    "\n"
    "Exit status: 0 when every file succeeded; 1 when a file failed (the other\n"
    "files are still processed); 2 for a usage error.\n";

// One subcommand's options as typed, checked after CLI11 has parsed them.
struct TypedOptions {
  std::string curve = "srgb";
  std::string white;
  std::string black;
  std::string gamma;
  std::string maxLuminance;
  std::string passes = "1";
  std::string jobs;
  std::string outDir;
  bool json = false;
  std::vector<std::string> names;

  CLI::Option* whiteOption = nullptr;
  CLI::Option* blackOption = nullptr;
  CLI::Option* gammaOption = nullptr;
  CLI::Option* maxLuminanceOption = nullptr;
  CLI::Option* jobsOption = nullptr;
  CLI::Option* outDirOption = nullptr;
};

void addCommonOptions(CLI::App& command, TypedOptions& typed) {
  command.add_flag("--json", typed.json);
  typed.jobsOption = command.add_option("--jobs", typed.jobs);
  command.add_option("INPUT", typed.names)->required();
}

void addInversionOptions(CLI::App& command, TypedOptions& typed) {
  command.add_option("--curve", typed.curve)->check(CLI::IsMember({"srgb", "measured"}));
  typed.whiteOption = command.add_option("--white", typed.white);
  typed.blackOption = command.add_option("--black", typed.black);
  typed.gammaOption = command.add_option("--gamma", typed.gamma);
  typed.maxLuminanceOption = command.add_option("--max-luminance", typed.maxLuminance);
  command.add_option("--passes", typed.passes);
  typed.outDirOption = command.add_option("--out-dir", typed.outDir);
  addCommonOptions(command, typed);
}

// "R,G,B" split at every comma; the parts go to the fields unchanged, so the
// field parsers judge them as they judge typed texts.
std::optional<FieldTexts> fieldTexts(const CLI::Option* option, const std::string& text) {
  if (option->count() == 0) return std::nullopt;
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas != 2) {
    throw UsageError(option->get_name() +
                     ": expected three values R,G,B separated by commas, got '" + text + "'");
  }
  FieldTexts texts;
  const std::size_t first = text.find(',');
  const std::size_t second = text.find(',', first + 1);
  texts[0] = text.substr(0, first);
  texts[1] = text.substr(first + 1, second - first - 1);
  texts[2] = text.substr(second + 1);
  return texts;
}

int countOption(const std::string& name, const std::string& text) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 1) {
    throw UsageError(name + ": expected a whole number of 1 or more, got '" + text + "'");
  }
  return value;
}

void requireKnownOutputKind(const std::string& output) {
  if (!outputFormatFor(output)) {
    throw UsageError("'" + output + "': an output's name must end in .jpg, .jpeg or .png");
  }
}

std::vector<FileTask> inversionFiles(const TypedOptions& typed) {
  std::vector<FileTask> files;
  if (typed.outDirOption->count() == 0) {
    if (typed.names.size() != 2) {
      throw UsageError("expected INPUT OUTPUT (or --out-dir DIR INPUT...), got " +
                       std::to_string(typed.names.size()) + " names");
    }
    files.push_back({typed.names[0], typed.names[1]});
  } else {
    for (const std::string& input : typed.names) {
      const std::filesystem::path output =
          std::filesystem::path(typed.outDir) / std::filesystem::path(input).filename();
      files.push_back({input, output.string()});
    }
  }
  std::set<std::string> outputs;
  for (const FileTask& file : files) {
    if (typed.outDirOption->count() != 0 && !outputFormatFor(file.output)) {
      throw UsageError("'" + file.input +
                       "': with --out-dir the input's name is the output's, and an output's name "
                       "must end in .jpg, .jpeg or .png");
    }
    requireKnownOutputKind(file.output);
    if (!outputs.insert(file.output).second) {
      throw UsageError("two inputs would be written to the same output '" + file.output + "'");
    }
  }
  return files;
}

Plan planOf(Operation operation, const TypedOptions& typed, unsigned defaultJobs) {
  Plan plan;
  plan.settings.operation = operation;
  plan.json = typed.json;
  plan.jobs = typed.jobsOption->count() == 0
                  ? std::max(defaultJobs, 1u)
                  : static_cast<unsigned>(countOption("--jobs", typed.jobs));
  if (operation == Operation::Find) {
    for (const std::string& input : typed.names) plan.files.push_back({input, ""});
    return plan;
  }
  plan.settings.curve = typed.curve == "measured" ? CurveKind::Measured : CurveKind::Srgb;
  plan.settings.white = fieldTexts(typed.whiteOption, typed.white);
  plan.settings.black = fieldTexts(typed.blackOption, typed.black);
  plan.settings.gamma = fieldTexts(typed.gammaOption, typed.gamma);
  plan.settings.maxLuminance = fieldTexts(typed.maxLuminanceOption, typed.maxLuminance);
  plan.settings.passes = countOption("--passes", typed.passes);
  plan.files = inversionFiles(typed);
  return plan;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments, unsigned defaultJobs) {
  // CLI11 would only say that a subcommand is required.
  const std::string commands = "find, additive or multiplicative";
  if (arguments.empty()) throw UsageError("no command given; expected " + commands);
  const std::string& first = arguments.front();
  if (!first.starts_with("-") && first != "find" && first != "additive" &&
      first != "multiplicative") {
    throw UsageError("unknown command '" + first + "'; expected " + commands);
  }

  CLI::App app("", "unveil-cli");
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", versionText());
  app.require_subcommand(1);

  TypedOptions findOptions;
  TypedOptions additiveOptions;
  TypedOptions multiplicativeOptions;
  CLI::App* find = app.add_subcommand("find");
  addCommonOptions(*find, findOptions);
  CLI::App* additive = app.add_subcommand("additive");
  addInversionOptions(*additive, additiveOptions);
  CLI::App* multiplicative = app.add_subcommand("multiplicative");
  addInversionOptions(*multiplicative, multiplicativeOptions);

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  CommandLine commandLine;
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    commandLine.request = CommandLine::Request::Help;
    return commandLine;
  } catch (const CLI::CallForVersion&) {
    commandLine.request = CommandLine::Request::Version;
    return commandLine;
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }

  if (find->parsed()) {
    commandLine.plan = planOf(Operation::Find, findOptions, defaultJobs);
  } else if (additive->parsed()) {
    commandLine.plan = planOf(Operation::Additive, additiveOptions, defaultJobs);
  } else {
    commandLine.plan = planOf(Operation::Multiplicative, multiplicativeOptions, defaultJobs);
  }
  return commandLine;
}

std::string helpText() {
  return std::string(kSynopsis) + kDescription;
}

std::string usageReminder() {
  return std::string(kSynopsis) + "Run 'unveil-cli --help' for the options.\n";
}

std::string versionText() {
  return unveilVersion;
}

}  // namespace unveil
