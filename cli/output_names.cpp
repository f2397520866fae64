/*
 * Derives an output's name and format from the names and options given, and words the --quality
 * warning from the result. An explicit format wins throughout; without one, the output name's
 * extension decides through formatForOutputName. The warning asks formatOfOutput about each file
 * in turn, so it follows the same choice.
 */
#include "output_names.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "file_io.h"
#include "format_phrases.h"
#include "format_registry.h"

namespace unveil {
namespace {

// Only text is lowered, so lower must already be in lower case.
bool sameIgnoringCase(std::string_view text, std::string_view lower) {
  // The sizes are compared first because std::equal is given no end for text and would read past a
  // shorter one.
  return text.size() == lower.size() &&
         std::equal(lower.begin(), lower.end(), text.begin(), [](char expected, char c) {
           // tolower is undefined for negative values other than EOF, which a plain char above 127
           // can be, hence the cast.
           return expected == std::tolower(static_cast<unsigned char>(c));
         });
}

bool hasExtensionOf(const std::string& extension, const PictureFormat& format) {
  const auto extensions = format.extensions();
  return std::any_of(extensions.begin(), extensions.end(),
                     [&](std::string_view known) { return sameIgnoringCase(extension, known); });
}

}  // namespace

std::string outDirOutput(const std::string& outDir, const std::string& input,
                         const PictureFormat* format) {
  // The input's folders are dropped, so x/a.jpg and y/a.jpg get the same output name.
  std::filesystem::path name = std::filesystem::path(input).filename();
  // Only the part from the last dot is the extension: scan.v2.JPG for PNG becomes scan.v2.png.
  if (format != nullptr && !hasExtensionOf(name.extension().string(), *format)) {
    // The first extension is the format's usual one (".jpg", ".png", ".tif").
    name.replace_extension(std::string(format->extensions().front()));
  }
  return (std::filesystem::path(outDir) / name).string();
}

const PictureFormat* disagreeingFormat(const std::string& output, const PictureFormat& format) {
  if (namesStandardStream(output)) return nullptr;
  const PictureFormat* named = formatForOutputName(output);
  // Formats are compared by address, so this relies on format being the same object that
  // formatForOutputName returns for its kind.
  return named != nullptr && named != &format ? named : nullptr;
}

const PictureFormat* formatOfOutput(const std::string& output, const PictureFormat* format) {
  return format != nullptr ? format : formatForOutputName(output);
}

std::optional<std::string> qualityWarning(const std::vector<FileTask>& files,
                                          const PictureFormat* format, int quality) {
  std::vector<const FileTask*> lossless;
  std::vector<std::string> formatNames;
  for (const FileTask& file : files) {
    const PictureFormat* written = formatOfOutput(file.output, format);
    // --quality chooses what a lossy format loses; the others write the
    // same bytes at every quality.
    if (written == nullptr || written->lossy()) continue;
    lossless.push_back(&file);
    // Each format is named once, in order of first appearance; the size of this list later chooses
    // between "is" and "are".
    if (std::find(formatNames.begin(), formatNames.end(), written->name()) == formatNames.end())
      formatNames.emplace_back(written->name());
  }
  if (lossless.empty()) return std::nullopt;
  const std::string kinds = listedInWords(formatNames, "or");
  const std::string first = "'" + lossless.front()->output + "'";
  const std::string count = std::to_string(lossless.size());
  // With a.png the only lossless output this gives "'a.png' is"; with two of three, "2 of the 3
  // outputs (the first 'a.png') are". The count of one is tested first, so a run of a single file
  // does not read "the 1 outputs".
  const std::string which = lossless.size() == 1 ? first + " is"
                            : lossless.size() == files.size()
                                ? "the " + count + " outputs (the first " + first + ") are"
                                : count + " of the " + std::to_string(files.size()) +
                                      " outputs (the first " + first + ") are";
  return "--quality " + std::to_string(quality) + " sets the quality of " + lossyFormatNames() +
         " outputs only; " + which + " written as " + kinds + ", which " +
         (formatNames.size() == 1 ? "is" : "are") + " lossless";
}

}  // namespace unveil
