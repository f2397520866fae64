/*
 * Turns the program's arguments into a CommandLine: a request for the help or the version, or a
 * Plan of files and settings. The arguments are first cut at "--"; CLI11 then stores each option
 * as text in the TypedOptions of its command, and planOf or applyPlanOf checks those texts and
 * fills the plan. What cannot be run is thrown as a UsageError, and a recipe that cannot be read
 * or parsed as a RecipeFileError, before a picture is opened here. The help is put together here
 * too, from fixed passages and from the defaults and format phrases that other headers supply.
 */
#include "command_line.h"

#include <fcntl.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <limits>
#include <map>

#include "file_io.h"
#include "format_phrases.h"
#include "format_registry.h"
#include "number_text.h"
#include "numeric_failure.h"
#include "output_names.h"
#include "printable_text.h"
#include "recipe.h"
#include "unveil_version.h"

namespace unveil {
namespace {

// Shared by helpText and usageReminder, so the full help and the short reminder show the same
// command forms.
const char* const kSynopsis =
    "Usage:\n"
    "  unveil-cli find           [options] INPUT...\n"
    "  unveil-cli additive       [options] INPUT OUTPUT\n"
    "  unveil-cli multiplicative [options] INPUT OUTPUT\n"
    "  unveil-cli apply          --recipe FILE [options] INPUT OUTPUT\n"
    "  unveil-cli additive|multiplicative|apply [options] --out-dir DIR INPUT...\n";

// The options' description, up to the gamma panel's defaults, which come
// from the window's initial texts.
const char* const kDescriptionHead =
    "\n"
    "Removes a uniform colour layer from photographs with the engine of the\n"
    "unveil window: an additive veil (additive) or a multiplicative filter\n"
    "(multiplicative). find prints the white and black points that the\n"
    "window's finder would fill in.\n"
    "\n"
    "Options of additive and multiplicative (each value is what you would type\n"
    "into the window's fields, with \".\" as the decimal separator):\n"
    "  --curve srgb|measured|profile\n"
    "                         the sRGB buttons, the measured-gamma buttons, or\n"
    "                         the tone curves of the input's colour profile\n"
    "                         (default srgb)\n"
    "  --white R,G,B          white point (default: found in the input picture)\n"
    "  --black R,G,B          black point (default: found in the input picture);\n"
    "                         typed points are at most 255, or 65535 in a\n"
    "                         16-bit picture\n"
    "  --gamma R,G,B          measured gammas (default ";

// Starts by closing the "(default " that the piece before leaves open; helpText puts the three
// gammas between them. The pieces therefore work only in the order in which helpText joins them.
const char* const kDescriptionAfterGamma =
    ")\n"
    "  --max-luminance R,G,B  measured maximum luminances\n"
    "                         (default ";

const char* const kDescriptionAfterMaxLuminance =
    ")\n"
    "  --passes N             presses in a row with the same fields; the effects\n"
    "                         compound (default 1, at most ";

// From here on, the entries and paragraphs that name formats come from
// format_phrases.h, between these pieces.
const char* const kDescriptionAfterPasses = ")\n";

const char* const kDescriptionAfterDepth =
    "Options of find, additive and multiplicative:\n"
    "  --clip P|auto          points found in a picture ignore the P % brightest\n"
    "                         and darkest values of each channel, P from 0 to\n"
    "                         below 50 (default 0: the window's extremes); auto:\n"
    "                         a JPEG's points are the extremes of its 8x8 block\n"
    "                         means, past the compression's overshoot at edges,\n"
    "                         and other files' the extremes of their pixels\n"
    "  --white-area X,Y,W,H   white point: the mean of each channel over the area\n"
    "                         of W by H pixels whose top-left pixel is at column\n"
    "                         X, row Y (0,0: the picture's top left), such as a\n"
    "                         white card's; not with --white\n"
    "  --black-area X,Y,W,H   black point: the mean over such an area, such as a\n"
    "                         black card's; not with --black\n"
    "Options of apply:\n"
    "  --recipe FILE          the window's actions saved as a recipe (Ctrl+E),\n"
    "                         repeated on each input at its own depth as the\n"
    "                         window did them: points found or picked in an\n"
    "                         area are found or picked again, typed ones used\n"
    "                         as typed (x 257 on a 16-bit input)\n"
    "Options of additive, multiplicative and apply:\n"
    "  --out-dir DIR          write each result as DIR/<the input's file name>,\n"
    "                         with --format's extension when it is given\n"
    "                         (a.jpg -> a.png); DIR is created when missing\n";

const char* const kDescriptionAfterQuality =
    "  --in-place             let an output replace its own input file (refused\n"
    "                         otherwise, also through links)\n"
    "  --skip-existing        leave existing outputs as they are and report the\n"
    "                         files skipped\n";

// Begins in the middle of a line: helpText puts formatOptionLabel() directly before it, and this
// text carries on in the column where that label ends.
const char* const kDescriptionAfterFormatLabel =
    "the outputs' format (upper or lower case; default:\n"
    "                         chosen by each output's name); an OUTPUT named\n"
    "                         for another format is refused\n"
    "  --strip-metadata       write none of the input's metadata (EXIF, XMP,\n"
    "                         IPTC, colour profile, comments, density)\n"
    "Options of every command:\n";

const char* const kDescriptionAfterEveryCommandDepth =
    "  --json                 one JSON object per file on standard output\n"
    "  --jobs N               files processed in parallel (default: the number\n"
    "                         of cores)\n"
    "  --memory SIZE          what the files in progress may take together, in\n"
    "                         bytes or with K, M or G (default: the memory the\n"
    "                         machine or container has); a file waits for\n"
    "                         others to finish rather than pass it\n"
    "  -h, --help             show this text\n"
    "  --version              show the version\n"
    "\n"
    "Every argument after -- is a name, even one that starts with -.\n";

const char* const kDescriptionAfterInputs =
    "The input's metadata is kept unless --strip-metadata is given; the EXIF\n"
    "thumbnail is removed. A TIFF keeps EXIF (as its own tags and its EXIF\n"
    "and GPS directories), XMP, IPTC, the ICC profile and the density.\n"
    "\n"
    "Exit status: 0 when every file succeeded; 1 when a file failed (the other\n"
    "files are still processed) or standard output could not be written (also\n"
    "when its reader closed it early); 2 for a usage error.\n";

// One subcommand's options as typed, checked after CLI11 has parsed them.
struct TypedOptions {
  // Values are kept as the texts typed, so that an error can quote them. Defaults such as "1"
  // passes, a "0" clip and "100" quality are texts too and go through the same parsers as typed
  // ones.
  std::string curve = "srgb";
  std::string white;
  std::string black;
  std::string gamma;
  std::string maxLuminance;
  std::string passes = "1";
  std::string depth;
  // The option pointers tell an option that was given from one left out, through count(); the text
  // alone cannot, as it may hold a default. They stay null until an add...Options function
  // registers the option, so a plan function may read only the pointers its own command sets:
  // whiteOption, for instance, is null for find and apply.
  CLI::Option* depthOption = nullptr;
  std::string format;
  CLI::Option* formatOption = nullptr;
  std::string jobs;
  std::string outDir;
  std::string clip = "0";
  std::string whiteArea;
  std::string blackArea;
  std::string memory;
  std::string quality = "100";
  CLI::Option* qualityOption = nullptr;
  bool json = false;
  bool stripMetadata = false;
  bool inPlace = false;
  bool skipExisting = false;
  // The names typed before "--" come from CLI11; parseCommandLine appends those after it before
  // the plan is made.
  std::vector<std::string> names;

  CLI::Option* whiteOption = nullptr;
  CLI::Option* blackOption = nullptr;
  CLI::Option* gammaOption = nullptr;
  CLI::Option* maxLuminanceOption = nullptr;
  CLI::Option* jobsOption = nullptr;
  CLI::Option* outDirOption = nullptr;
  CLI::Option* memoryOption = nullptr;
  CLI::Option* whiteAreaOption = nullptr;
  CLI::Option* blackAreaOption = nullptr;
  std::string recipe;
  CLI::Option* recipeOption = nullptr;
};

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // The cast to unsigned char is needed because std::tolower is undefined for a negative char,
  // which a byte above 127 can be.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void addCommonOptions(CLI::App& command, TypedOptions& typed) {
  // --version after a command too, as the help lists it among every
  // command's options.
  command.set_version_flag("--version", versionText());
  command.add_flag("--json", typed.json);
  typed.jobsOption = command.add_option("--jobs", typed.jobs);
  typed.memoryOption = command.add_option("--memory", typed.memory);
  // The depth is held to "8" or "16" here, which is what lets setDepth convert the text without a
  // check of its own.
  typed.depthOption = command.add_option("--depth", typed.depth)->check(CLI::IsMember({"8", "16"}));
  // Required, but checked once the names after "--" have joined them.
  command.add_option("INPUT", typed.names);
}

// Of the commands that find points.
void addPointOptions(CLI::App& command, TypedOptions& typed) {
  // Taken as plain text, without a CLI11 check, because the value may be either a percentage or
  // the word "auto"; planOf tells them apart.
  command.add_option("--clip", typed.clip);
  typed.whiteAreaOption = command.add_option("--white-area", typed.whiteArea);
  typed.blackAreaOption = command.add_option("--black-area", typed.blackArea);
}

// Of the commands that write outputs.
void addOutputOptions(CLI::App& command, TypedOptions& typed) {
  // The names come from the registry, so a format added there is accepted here without a change.
  // formatOption later searches the same list for the name that was let through.
  std::vector<std::string> formatNames;
  for (const PictureFormat* format : pictureFormats()) {
    formatNames.push_back(lowerCase(format->name()));
  }
  // In any case (PNG, Jpeg); the value becomes the lower-case name.
  typed.formatOption = command.add_option("--format", typed.format)
                           ->transform(CLI::IsMember(formatNames, CLI::ignore_case));
  typed.outDirOption = command.add_option("--out-dir", typed.outDir);
  typed.qualityOption = command.add_option("--quality", typed.quality);
  command.add_flag("--in-place", typed.inPlace);
  command.add_flag("--skip-existing", typed.skipExisting);
  command.add_flag("--strip-metadata", typed.stripMetadata);
}

void addInversionOptions(CLI::App& command, TypedOptions& typed) {
  std::vector<std::string> curveNames;
  // The accepted names come from kCurveNames, the table in which planOf looks the chosen one up
  // again, so a name that passes this check has a curve there.
  for (const CurveName& curve : kCurveNames) curveNames.emplace_back(curve.name);
  command.add_option("--curve", typed.curve)->check(CLI::IsMember(curveNames));
  typed.whiteOption = command.add_option("--white", typed.white);
  typed.blackOption = command.add_option("--black", typed.black);
  typed.gammaOption = command.add_option("--gamma", typed.gamma);
  typed.maxLuminanceOption = command.add_option("--max-luminance", typed.maxLuminance);
  command.add_option("--passes", typed.passes);
  addOutputOptions(command, typed);
  addPointOptions(command, typed);
  addCommonOptions(command, typed);
}

void addApplyOptions(CLI::App& command, TypedOptions& typed) {
  // Not marked as required for CLI11; applyPlanOf checks the count and words the error itself.
  typed.recipeOption = command.add_option("--recipe", typed.recipe);
  addOutputOptions(command, typed);
  addCommonOptions(command, typed);
}

std::string listed(const RowInitialTexts& texts) {
  return std::string(texts[0]) + "," + texts[1] + "," + texts[2];
}

// "R,G,B" split at every comma; the parts go to the fields unchanged, so the
// field parsers judge them as they judge typed texts.
std::optional<RowTexts> rowTexts(const CLI::Option* option, const std::string& text) {
  // An option left out gives no texts at all, which is different from three empty ones: "--white
  // ,," passes the comma count and hands three empty texts on to the field parsers.
  if (option->count() == 0) return std::nullopt;
  const auto commas = std::count(text.begin(), text.end(), ',');
  if (commas != 2) {
    throw UsageError(option->get_name() +
                     ": expected three values R,G,B separated by commas, got '" + text + "'");
  }
  RowTexts texts;
  // With two commas assured, both searches succeed. For "200,190,180" first is 3 and second is 7,
  // so the parts are the 3 characters from 0, the 7 - 3 - 1 = 3 characters from 4, and the rest
  // from 8.
  const std::size_t first = text.find(',');
  const std::size_t second = text.find(',', first + 1);
  texts[0] = text.substr(0, first);
  texts[1] = text.substr(first + 1, second - first - 1);
  texts[2] = text.substr(second + 1);
  return texts;
}

// The largest sample of the deepest pictures read (16 bits per channel).
constexpr std::int32_t kDeepestMaximum = 65535;

// A typed point above every picture's largest sample fits no file. A text
// that is no integer is left to the press, which fails the file with the
// window's message, as the window's press does.
void requireFitsSomeDepth(const CLI::Option* option, const std::optional<RowTexts>& texts) {
  // Without typed texts there is nothing to check, as the point is then not given by this option.
  if (!texts) return;
  for (const std::string& text : *texts) {
    std::int32_t value = 0;
    try {
      value = StrToInt(text);
    } catch (const EConvertError&) {
      continue;
    }
    // Compares with the deepest limit alone, since the pictures' depths are not known yet: 70000
    // is refused here for the whole run, while 300 passes, although it is above the 255 of an
    // 8-bit picture.
    if (value > kDeepestMaximum) {
      throw UsageError(option->get_name() + " " + (*texts)[0] + "," + (*texts)[1] + "," +
                       (*texts)[2] + ": " + std::to_string(value) + " is above " +
                       std::to_string(kDeepestMaximum) +
                       ", the largest value of the deepest pictures (16 bits per channel)");
    }
  }
}

// "X,Y,W,H" → the area of W × H pixels from column X, row Y: four whole
// numbers written in digits alone, the width and height at least 1.
std::optional<PictureArea> areaOption(const CLI::Option* option, const std::string& text) {
  if (option->count() == 0) return std::nullopt;
  const std::string name = option->get_name();
  std::array<std::int32_t, 4> values{};
  const char* next = text.data();
  const char* const end = text.data() + text.size();
  // Each round reads one number and then demands what must follow it: a comma after the first
  // three, the end of the text after the fourth. "10,20,300" fails in the third round, where the
  // text ends instead of going on with a comma, and "1,2,3,4,5" fails in the fourth, where a comma
  // stands at the place of the end.
  for (std::size_t index = 0; index < values.size(); ++index) {
    // from_chars takes a minus sign, which no part may have.
    const bool digit = next != end && *next >= '0' && *next <= '9';
    // Skips no spaces and takes no plus sign, so " 5" and "+5" are refused. A number above
    // 2147483647 sets error instead of wrapping round.
    const auto [stop, error] = std::from_chars(next, end, values[index]);
    const bool last = index + 1 == values.size();
    const bool followed = last ? stop == end : stop != end && *stop == ',';
    if (!digit || error != std::errc() || !followed) {
      throw UsageError(
          name +
          ": expected X,Y,W,H, four whole numbers of 0 or more (the column and row of the "
          "area's top-left pixel, its width and its height in pixels), got '" +
          text + "'");
    }
    // Steps over the comma just checked, to the first character of the next part.
    next = last ? stop : stop + 1;
  }
  const PictureArea area{values[0], values[1], values[2], values[3]};
  // Reached with four well-formed numbers, so that "10,20,0,5" is told that its area is empty
  // rather than that its form is wrong.
  if (area.empty()) {
    throw UsageError(name + ": the area '" + text +
                     "' holds no pixel; its width W and height H must be 1 or more");
  }
  return area;
}

// A point is given by its area or typed, never both.
void requireOneSource(const CLI::Option* area, const CLI::Option* typed, const char* point) {
  // Both counts are needed, as either option may be given alone, and neither when the point is to
  // be found in the picture.
  if (area->count() != 0 && typed->count() != 0) {
    throw UsageError(area->get_name() + " and " + typed->get_name() + " both give the " + point +
                     " point; give one of them");
  }
}

// A whole number from 1 to maximum.
int countOption(const std::string& name, const std::string& text, int maximum) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // True when the whole text was read as a number, even one too large for an int: from_chars still
  // moves stop past all its digits. "12x" stops at the x and an empty text has nothing to read, so
  // both are false.
  const bool digits = !text.empty() && stop == end;
  // Tested before value < 1, because from_chars leaves value at 0 when the number is out of range.
  // For 99999999999 the second test would otherwise ask for "1 or more", when the number is in
  // fact too large.
  if (digits && (error == std::errc::result_out_of_range || value > maximum)) {
    throw UsageError(name + ": expected at most " + std::to_string(maximum) + ", got '" + text +
                     "'");
  }
  if (!digits || error != std::errc() || value < 1) {
    throw UsageError(name + ": expected a whole number of 1 or more, got '" + text + "'");
  }
  return value;
}

ClipShare clipShare(const std::string& text) {
  // An empty result means that the text is no share in the allowed range. The word "auto" does not
  // get here, as planOf handles it first.
  const std::optional<ClipShare> share = parseClipShare(text);
  if (!share) {
    throw UsageError(
        "--clip: expected a percentage from 0 to below 50 with at most four decimals, got '" +
        text + "'");
  }
  return *share;
}

// "512M" → 512 × 2²⁰: whole bytes, or K, M, G or T (powers of 1024).
std::uint64_t memorySize(const std::string& text) {
  constexpr std::string_view kUnits = "KMGT";
  std::string digits = text;
  std::uint64_t unit = 1;
  if (!digits.empty()) {
    // The last character is looked up in upper case, so "512m" and "512M" mean the same. When it
    // is a digit, find gives npos and the text is read as plain bytes.
    const std::size_t index =
        kUnits.find(static_cast<char>(std::toupper(static_cast<unsigned char>(digits.back()))));
    if (index != std::string_view::npos) {
      // The unit's place in "KMGT" gives its power of 1024. For "2G" index is 2, the shift is 10 ×
      // 3 = 30, and the result is 2 × 1073741824 = 2147483648 bytes.
      unit = std::uint64_t{1} << (10 * (index + 1));
      digits.pop_back();
    }
  }
  std::uint64_t value = 0;
  const char* end = digits.data() + digits.size();
  const auto [stop, error] = std::from_chars(digits.data(), end, value);
  // A unit alone, such as "M", leaves digits empty and is refused, and so is a size of 0. Dividing
  // UINT64_MAX by the unit tests for overflow before the product is formed: with T the largest
  // value is 16777215, and "16777216T" would wrap round to 0.
  if (digits.empty() || error != std::errc() || stop != end || value == 0 ||
      value > UINT64_MAX / unit) {
    throw UsageError(
        "--memory: expected a size in bytes, or with K, M, G or T, such as 512M, "
        "got '" +
        text + "'");
  }
  return value * unit;
}

int qualityOption(const std::string& text) {
  // Also run on the default "100" when --quality is not given. Out-of-range and malformed texts
  // share one message, so value needs no separate test for overflow.
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (text.empty() || error != std::errc() || stop != end || value < 1 || value > 100) {
    throw UsageError("--quality: expected a whole number from 1 to 100, got '" + text + "'");
  }
  return value;
}

void requireKnownOutputKind(const std::string& output) {
  // Used when no --format is given, where the name's ending alone has to choose the format.
  if (formatForOutputName(output) == nullptr) {
    throw UsageError("'" + output + "': an output's name must end in " + outputNameEndings());
  }
}

// The format --format names; null without it.
const PictureFormat* formatOption(const TypedOptions& typed) {
  // Without --format the caller gets null, which means that each output's name decides its own
  // format.
  if (typed.formatOption->count() == 0) return nullptr;
  for (const PictureFormat* format : pictureFormats()) {
    if (lowerCase(format->name()) == lowerCase(typed.format)) return format;
  }
  // CLI11 let through only names from this same list, so a format that was given is normally found
  // above.
  return nullptr;
}

// Standard input can be read by one input only; standard output takes one
// output, of a format that is written from start to end without seeking.
void requireStandardStreamsUsable(const std::vector<FileTask>& files, bool outDir,
                                  const PictureFormat* format) {
  // Counts the inputs that name standard input. A second reader would find the stream already used
  // up, so more than one is refused.
  const auto fromInput = std::count_if(files.begin(), files.end(), [](const FileTask& file) {
    return namesStandardStream(file.input);
  });
  if (fromInput > 1) throw UsageError("standard input ('-') can be read as one input only");
  if (fromInput == 1 && outDir) {
    throw UsageError(
        "with --out-dir the input's name is the output's, and standard input ('-') "
        "has none");
  }
  const bool toOutput = std::any_of(files.begin(), files.end(), [](const FileTask& file) {
    return namesStandardStream(file.output);
  });
  if (!toOutput) return;
  // The name "-" has no ending from which a format could be chosen, so --format has to say it.
  if (format == nullptr) {
    throw UsageError("writing to standard output ('-') needs " + standardOutputFormatOptions());
  }
  if (format->writesOnlyToFiles()) {
    throw UsageError(std::string(format->name()) +
                     " cannot be written to standard output ('-'): its writer needs a file it "
                     "can go back in; use " +
                     standardOutputFormatOptions() + ", or name a file");
  }
}

// A name that says one kind while --format writes another would hold what
// its name denies: an out.jpg of PNG bytes, or a photograph replaced in
// place by another format.
void requireNameAgreesWithFormat(const std::string& output, const PictureFormat& format,
                                 const std::string& formatText) {
  // A null result means that the name does not contradict the format. The message quotes --format
  // as it was stored and suggests the first of the format's extensions, so a format must have at
  // least one.
  if (const PictureFormat* named = disagreeingFormat(output, format)) {
    throw UsageError("the output '" + output + "' is named as a " + std::string(named->name()) +
                     " file, but --format " + formatText + " writes " + std::string(format.name()) +
                     "; name it for " + std::string(format.name()) + " (" +
                     std::string(format.extensions().front()) + ") or leave --format out");
  }
}

std::vector<FileTask> inversionFiles(const TypedOptions& typed, const PictureFormat* format) {
  std::vector<FileTask> files;
  // The form of the command line depends on --out-dir: without it the two names are one input and
  // its output, with it every name is an input and the outputs' names are derived.
  const bool outDir = typed.outDirOption->count() != 0;
  if (!outDir) {
    if (typed.names.size() != 2) {
      throw UsageError("expected INPUT OUTPUT (or --out-dir DIR INPUT...), got " +
                       std::to_string(typed.names.size()) + " names");
    }
    files.push_back({typed.names[0], typed.names[1]});
  } else {
    for (const std::string& input : typed.names) {
      files.push_back({input, outDirOutput(typed.outDir, input, format)});
    }
  }
  // Comes before the checks of the names, so that an output "-" without --format is told that
  // standard output needs a format, and not that its name has the wrong ending.
  requireStandardStreamsUsable(files, outDir, format);
  // The first input of each output, so that no result is written over another's.
  std::map<std::string, const std::string*> inputOfOutput;
  for (const FileTask& file : files) {
    // With --format a name must not contradict the format; without it the name must have a known
    // ending. Under --out-dir the error names the input, because that is what the user typed and
    // the output's name was derived from it.
    if (format != nullptr) {
      requireNameAgreesWithFormat(file.output, *format, typed.format);
    } else if (outDir && formatForOutputName(file.output) == nullptr) {
      throw UsageError("'" + file.input +
                       "': with --out-dir the input's name is the output's, and an output's name "
                       "must end in " +
                       outputNameEndings() + " (or give --format)");
    } else {
      requireKnownOutputKind(file.output);
    }
    // For a/x.jpg and b/x.jpg with --out-dir out, both outputs are out/x.jpg: the second emplace
    // adds nothing, and taken then points at the entry of a/x.jpg, so the message can name both
    // inputs. The stored pointers stay valid because files does not grow any more in this loop.
    const auto [taken, added] = inputOfOutput.emplace(file.output, &file.input);
    if (!added) {
      throw UsageError("two inputs, '" + *taken->second + "' and '" + file.input +
                       "', would be written to the same output '" + file.output +
                       "'; process them in separate runs or to separate folders");
    }
  }
  return files;
}

unsigned jobsOf(const TypedOptions& typed, unsigned defaultJobs) {
  // A default of 0 counts as one job. The limit for a typed number is the largest int, so the
  // conversion to unsigned keeps its value.
  return typed.jobsOption->count() == 0
             ? std::max(defaultJobs, 1u)
             : static_cast<unsigned>(
                   countOption("--jobs", typed.jobs, std::numeric_limits<int>::max()));
}

// The outputs and how they are written, for the commands that write them.
void setOutputs(Plan& plan, const TypedOptions& typed) {
  plan.settings.stripMetadata = typed.stripMetadata;
  plan.settings.quality = qualityOption(typed.quality);
  plan.settings.inPlace = typed.inPlace;
  plan.settings.skipExisting = typed.skipExisting;
  if (typed.outDirOption->count() != 0) plan.outDir = typed.outDir;
  // The format has to be set before the two steps that follow: inversionFiles derives and checks
  // the outputs' names with it, and qualityWarning looks at the format and the finished list of
  // files.
  plan.settings.outputFormat = formatOption(typed);
  plan.files = inversionFiles(typed, plan.settings.outputFormat);
  // Asks for a warning only when --quality was typed, so the default of 100 does not cause one.
  if (typed.qualityOption->count() != 0) {
    if (auto warning =
            qualityWarning(plan.files, plan.settings.outputFormat, plan.settings.quality)) {
      plan.warnings.push_back(std::move(*warning));
    }
  }
}

// The recipe of --recipe FILE; a file that cannot be read or replayed is a
// RecipeFileError that names it and says why, in English.
Recipe recipeFile(const std::string& path) {
  // A recipe is a few hundred bytes; a megabyte is no recipe.
  constexpr std::size_t kLargestRecipe = 1 << 20;
  // Put in front of each error below. The path goes through printableText because it is shown to
  // the user as part of the message.
  const std::string culprit = "--recipe " + printableText(path) + ": ";
  std::vector<std::uint8_t> bytes;
  try {
    if (namesStandardStream(path)) {
      // The size limit applies to standard input as well, where the length cannot be asked for
      // beforehand.
      bytes = readToEnd(STDIN_FILENO, path, kLargestRecipe);
    } else {
      const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
      if (file.get() < 0) throw cannotOpenFailure(path, errno);
      bytes = readToEnd(file.get(), path, kLargestRecipe);
    }
  } catch (const FileFailure& failure) {
    // The failure's own text is the window's, in Japanese.
    if (failure.error() == EFBIG)
      throw RecipeFileError(culprit + "over 1 MiB, too large to be a recipe");
    // Builds the reason anew from the error number, which keeps the message in the language of the
    // command line.
    throw RecipeFileError(culprit + "cannot be read: " + std::strerror(failure.error()));
  }
  try {
    // The view covers exactly the bytes read, which need not end in a zero byte. A parse error is
    // turned into a RecipeFileError below, so that the message also names the file.
    return parseRecipe(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  } catch (const RecipeError& error) {
    throw RecipeFileError(culprit + error.what());
  }
}

// inversion is null for find.
// The outputs' depth; 16 also reads a JPEG at its full depth, for every
// command (find's points are then found at 16 bits).
void setDepth(Plan& plan, const TypedOptions& typed) {
  // std::stoi cannot fail here, since CLI11 accepted only "8" or "16". Without --depth the plan
  // keeps the default of its settings.
  if (typed.depthOption->count() != 0) plan.settings.depth = std::stoi(typed.depth);
  if (plan.settings.depth == 16) plan.settings.readDepth = ReadDepth::Full;
}

Plan planOf(const Inversion* inversion, const TypedOptions& typed, unsigned defaultJobs) {
  Plan plan;
  plan.settings.inversion = inversion;
  plan.json = typed.json;
  plan.jobs = jobsOf(typed, defaultJobs);
  // Checked here and not by CLI11, which does not see the names after "--": "find -- -a.jpg" has
  // an input, although none stands before the "--".
  if (typed.names.empty()) throw UsageError("INPUT is required");
  // "auto" sets a flag and leaves clip at its default; any other text has to be a percentage,
  // including the default "0".
  if (typed.clip == "auto") {
    plan.settings.automaticClip = true;
  } else {
    plan.settings.clip = clipShare(typed.clip);
  }
  if (typed.memoryOption->count() != 0) plan.memoryLimit = memorySize(typed.memory);
  plan.settings.whiteArea = areaOption(typed.whiteAreaOption, typed.whiteArea);
  plan.settings.blackArea = areaOption(typed.blackAreaOption, typed.blackArea);
  setDepth(plan, typed);
  // find ends here: it has no outputs, and the options read below are not registered for it, so
  // their pointers are null and must not be reached.
  if (inversion == nullptr) {
    for (const std::string& input : typed.names) plan.files.push_back({input, ""});
    requireStandardStreamsUsable(plan.files, false, nullptr);
    return plan;
  }
  // CLI11 has checked the name against this table, so one entry matches.
  for (const CurveName& curve : kCurveNames) {
    if (curve.name == typed.curve) plan.settings.curve = curve.curve;
  }
  // Refuses a point given twice before either is parsed as texts, so that this conflict is
  // reported ahead of a mistake in the typed values.
  requireOneSource(typed.whiteAreaOption, typed.whiteOption, "white");
  requireOneSource(typed.blackAreaOption, typed.blackOption, "black");
  plan.settings.white = rowTexts(typed.whiteOption, typed.white);
  plan.settings.black = rowTexts(typed.blackOption, typed.black);
  // The points alone are checked against the samples' range. Gammas and maximum luminances are not
  // samples, so they go on as typed.
  requireFitsSomeDepth(typed.whiteOption, plan.settings.white);
  requireFitsSomeDepth(typed.blackOption, plan.settings.black);
  plan.settings.gamma = rowTexts(typed.gammaOption, typed.gamma);
  plan.settings.maxLuminance = rowTexts(typed.maxLuminanceOption, typed.maxLuminance);
  plan.settings.passes = countOption("--passes", typed.passes, kMaximumPasses);
  setOutputs(plan, typed);
  return plan;
}

Plan applyPlanOf(const TypedOptions& typed, unsigned defaultJobs) {
  Plan plan;
  plan.json = typed.json;
  plan.jobs = jobsOf(typed, defaultJobs);
  // Comes before anything uses typed.recipe, which is empty when the option is left out.
  if (typed.recipeOption->count() == 0) throw UsageError("apply needs --recipe FILE");
  if (typed.names.empty()) throw UsageError("INPUT is required");
  if (typed.memoryOption->count() != 0) plan.memoryLimit = memorySize(typed.memory);
  setDepth(plan, typed);
  // A recipe on standard input is read once the inputs are known not to
  // need it.
  const bool recipeFromInput = namesStandardStream(typed.recipe);
  // A recipe in a file is read before the outputs are checked, so of two mistakes the one in the
  // recipe is reported first.
  if (!recipeFromInput)
    plan.settings.recipe = std::make_shared<const Recipe>(recipeFile(typed.recipe));
  setOutputs(plan, typed);
  if (recipeFromInput) {
    // setOutputs has filled plan.files by now. Reading the recipe first would use up the standard
    // input that one of these files asks for, so the conflict has to be found before recipeFile is
    // called.
    if (std::any_of(plan.files.begin(), plan.files.end(),
                    [](const FileTask& file) { return namesStandardStream(file.input); }))
      throw UsageError("standard input ('-') can give the recipe or an input, not both");
    plan.settings.recipe = std::make_shared<const Recipe>(recipeFile(typed.recipe));
  }
  return plan;
}

// The arguments split at the first "--", which ends the options as in POSIX
// tools: every argument after it is a name, even one that starts with "-".
// Before the command, "--" leaves the command as the first argument after it.
struct SplitArguments {
  // The part CLI11 parses, with the command as its first argument when there is one.
  std::vector<std::string> withOptions;
  std::vector<std::string> namesOnly;
};

SplitArguments splitAtOptionsEnd(const std::vector<std::string>& arguments) {
  // Only the first "--" ends the options; a later one is a name like the others. "find --json --
  // -a.jpg" becomes {find, --json} and {-a.jpg}.
  const auto end = std::find(arguments.begin(), arguments.end(), "--");
  if (end == arguments.end()) return {arguments, {}};
  SplitArguments split{{arguments.begin(), end}, {end + 1, arguments.end()}};
  // For "-- find x.jpg" nothing stands before the "--", so find is moved over as the command and
  // x.jpg stays a name. A lone "--" leaves both parts empty, which parseCommandLine reports as a
  // missing command.
  if (split.withOptions.empty() && !split.namesOnly.empty()) {
    split.withOptions.push_back(split.namesOnly.front());
    split.namesOnly.erase(split.namesOnly.begin());
  }
  return split;
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& allArguments, unsigned defaultJobs) {
  // CLI11 would only say that a subcommand is required.
  std::string commands = "find, apply";
  // Joins the names for the messages below, with " or " before the last: two inversions named
  // additive and multiplicative give "find, apply, additive or multiplicative".
  for (std::size_t index = 0; index < inversions().size(); ++index) {
    commands += index + 1 < inversions().size() ? ", " : " or ";
    commands += inversions()[index]->name;
  }
  const auto [arguments, namesAfterOptionsEnd] = splitAtOptionsEnd(allArguments);
  if (arguments.empty()) throw UsageError("no command given; expected " + commands);
  const std::string& first = arguments.front();
  // After "--" an argument is no option, so "-- --help" is an unknown command and not a request
  // for help. Without the "--", a first argument that starts with "-" is left to CLI11, which
  // knows -h and --version.
  const bool commandAfterOptionsEnd = allArguments.front() == "--";
  if ((commandAfterOptionsEnd || !first.starts_with("-")) && first != "find" && first != "apply" &&
      inversionNamed(first) == nullptr) {
    throw UsageError("unknown command '" + first + "'; expected " + commands);
  }

  CLI::App app("", "unveil-cli");
  app.set_help_flag("-h,--help");
  app.set_version_flag("--version", versionText());
  // Exactly one command must be parsed, so one of the branches after the parse makes the plan.
  app.require_subcommand(1);

  // Each command has its own TypedOptions, because CLI11 writes through references to the fields,
  // and commands sharing one would overwrite each other's option pointers. They have to live until
  // the plan is made.
  TypedOptions findOptions;
  CLI::App* find = app.add_subcommand("find");
  addPointOptions(*find, findOptions);
  addCommonOptions(*find, findOptions);
  TypedOptions applyOptions;
  CLI::App* apply = app.add_subcommand("apply");
  addApplyOptions(*apply, applyOptions);
  // One subcommand per inversion; CLI11 keeps pointers into the options, so
  // the vector never grows after this.
  std::vector<TypedOptions> inversionOptions(inversions().size());
  std::vector<CLI::App*> inversionCommands;
  for (std::size_t index = 0; index < inversions().size(); ++index) {
    // Commands, options and inversions() share one index, which the loop at the end relies on to
    // pair a parsed command with its texts and its inversion.
    inversionCommands.push_back(app.add_subcommand(std::string(inversions()[index]->name)));
    addInversionOptions(*inversionCommands.back(), inversionOptions[index]);
  }

  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(arguments.rbegin(), arguments.rend());
  CommandLine commandLine;
  try {
    // The order of the handlers matters: CLI11 reports help and version by exceptions that also
    // derive from ParseError, so a handler for ParseError placed first would turn both into usage
    // errors.
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    commandLine.request = CommandLine::Request::Help;
    // Returns before a plan is made, so help works without an input or a recipe.
    return commandLine;
  } catch (const CLI::CallForVersion&) {
    commandLine.request = CommandLine::Request::Version;
    return commandLine;
  } catch (const CLI::ParseError& error) {
    throw UsageError(error.what());
  }

  if (find->parsed()) {
    // The names after "--" join those CLI11 found, in the order typed, before planOf checks that
    // there is an input at all.
    findOptions.names.insert(findOptions.names.end(), namesAfterOptionsEnd.begin(),
                             namesAfterOptionsEnd.end());
    commandLine.plan = planOf(nullptr, findOptions, defaultJobs);
    return commandLine;
  }
  if (apply->parsed()) {
    applyOptions.names.insert(applyOptions.names.end(), namesAfterOptionsEnd.begin(),
                              namesAfterOptionsEnd.end());
    commandLine.plan = applyPlanOf(applyOptions, defaultJobs);
    return commandLine;
  }
  for (std::size_t index = 0; index < inversions().size(); ++index) {
    // Skips the commands not used. Their TypedOptions hold nothing but defaults, and a plan made
    // from them would fail for want of an input.
    if (!inversionCommands[index]->parsed()) continue;
    TypedOptions& typed = inversionOptions[index];
    typed.names.insert(typed.names.end(), namesAfterOptionsEnd.begin(), namesAfterOptionsEnd.end());
    commandLine.plan = planOf(inversions()[index], typed, defaultJobs);
  }
  return commandLine;
}

std::string helpText() {
  // Starts with a std::string because two plain character pointers cannot be added. The defaults
  // and the limit on passes are taken from the constants that the program uses, so the help
  // follows when they change.
  return std::string(kSynopsis) + kDescriptionHead + listed(kInitialGamma) +
         kDescriptionAfterGamma + listed(kInitialMaxLuminance) + kDescriptionAfterMaxLuminance +
         std::to_string(kMaximumPasses) + kDescriptionAfterPasses + kDescriptionAfterDepth +
         qualityOptionHelp() + kDescriptionAfterQuality + formatOptionLabel() +
         kDescriptionAfterFormatLabel + depthOptionHelp() + kDescriptionAfterEveryCommandDepth +
         standardStreamsHelp() + "\n" + inputsAndOutputsHelp() + kDescriptionAfterInputs;
}

std::string usageReminder() {
  return std::string(kSynopsis) + "Run 'unveil-cli --help' for the options.\n";
}

std::string versionText() {
  return unveilVersion;
}

}  // namespace unveil
