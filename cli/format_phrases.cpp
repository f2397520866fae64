/*
 * Builds the format-dependent parts of the help and the messages from what the registry says of
 * each format. A public function picks formats by a property, turns them into names or endings and
 * joins these in words; the help's entries and paragraphs then go through wrapped. Lists keep the
 * registry's order, and nothing is stored between calls.
 */
#include "format_phrases.h"

#include <cctype>
#include <functional>

#include "format_registry.h"

namespace unveil {
namespace {

// Where an option's text begins, and the help's widths.
constexpr std::size_t kOptionTextColumn = 25;
constexpr std::size_t kOptionWidth = 76;
constexpr std::size_t kParagraphWidth = 72;

std::string lowerCase(std::string_view text) {
  std::string lower(text);
  // std::tolower is defined only for EOF and values an unsigned char can hold, so a plain char,
  // which may be negative, is cast first.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The result holds the registry's own pointers in the registry's order; the caller must not delete
// them.
std::vector<const PictureFormat*> formatsWhere(
    const std::function<bool(const PictureFormat&)>& chosen) {
  std::vector<const PictureFormat*> formats;
  for (const PictureFormat* format : pictureFormats()) {
    if (chosen(*format)) formats.push_back(format);
  }
  return formats;
}

std::vector<std::string> namesOf(const std::vector<const PictureFormat*>& formats) {
  std::vector<std::string> names;
  for (const PictureFormat* format : formats) names.emplace_back(format->name());
  return names;
}

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string text;
  // The separator is added once text holds something, so the first item gets none before it, and
  // no items give an empty string.
  for (const std::string& item : items) text += (text.empty() ? "" : std::string(separator)) + item;
  return text;
}

std::vector<std::string> extensionsOf(const PictureFormat& format) {
  // The two iterators come from separate calls of extensions(), so both calls must refer to the
  // same sequence.
  return {format.extensions().begin(), format.extensions().end()};
}

// The names that choose these formats for an output: ".jpg or .jpeg" for
// one format, ".png or .tif/.tiff" for several, each format's among
// themselves with "/".
std::string endingsOf(const std::vector<const PictureFormat*>& formats) {
  // A single format has its extensions listed in words, since no other format's names need to be
  // told apart from them. No formats at all give an empty string by the path below.
  if (formats.size() == 1) return listedInWords(extensionsOf(*formats.front()), "or");
  std::vector<std::string> each;
  for (const PictureFormat* format : formats) each.push_back(joined(extensionsOf(*format), "/"));
  return listedInWords(each, "or");
}

// The words of the text, each line as long as `width` allows, every line
// after the first indented by `indent`; the first goes on from `start`
// characters already on its line.
std::string wrapped(std::string_view text, std::size_t width, std::size_t indent,
                    std::size_t start) {
  std::string result;
  std::size_t column = start;
  // True even when start is above 0: the label already ends in its padding, so the first word
  // needs neither a space before it nor a line break.
  bool lineEmpty = true;
  std::size_t from = 0;
  while (from < text.size()) {
    // Words end at single spaces only, so two spaces in a row would yield an empty word and keep
    // the extra space.
    std::size_t end = text.find(' ', from);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view word = text.substr(from, end - from);
    from = end + 1;
    // The 1 is the space before the word. At width 76 and column 70 a word of 5 characters still
    // fits, and one of 6 moves to the next line. A word longer than a whole line is not split and
    // runs past the width.
    if (!lineEmpty && column + 1 + word.size() > width) {
      result += '\n';
      result.append(indent, ' ');
      column = indent;
      lineEmpty = true;
    }
    if (!lineEmpty) {
      result += ' ';
      ++column;
    }
    result += word;
    column += word.size();
    lineEmpty = false;
  }
  // The newline is added to empty text too, so entries and paragraphs can be put one after another
  // as they are.
  return result + "\n";
}

std::string optionLabel(std::string_view label) {
  const std::string text = "  " + std::string(label);
  // The 1 keeps at least one space between label and text. A label of 22 characters makes 24 with
  // its indent and gets one space; one of 23 puts the text on the next line. Either way the last
  // line ends at kOptionTextColumn characters, the start that optionHelp hands to wrapped.
  if (text.size() + 1 <= kOptionTextColumn)
    return text + std::string(kOptionTextColumn - text.size(), ' ');
  return text + "\n" + std::string(kOptionTextColumn, ' ');
}

std::string optionHelp(std::string_view label, std::string_view text) {
  return optionLabel(label) + wrapped(text, kOptionWidth, kOptionTextColumn, kOptionTextColumn);
}

std::string paragraph(std::string_view text) {
  return wrapped(text, kParagraphWidth, 0, 0);
}

// This and lossless below are exact opposites, so a format falls into one of the two groups and
// never into both.
bool lossy(const PictureFormat& format) {
  return format.lossy();
}

bool lossless(const PictureFormat& format) {
  return !format.lossy();
}

}  // namespace

std::string listedInWords(const std::vector<std::string>& items, std::string_view lastJoin) {
  std::string text;
  for (std::size_t index = 0; index < items.size(); ++index) {
    // Of three items, index 1 gets the comma and index 2 the joining word. Of two, index 1 is
    // already the last, so there is no comma; a single item stands alone.
    if (index > 0 && index + 1 < items.size()) {
      text += ", ";
    } else if (index > 0) {
      text += ' ';
      text += lastJoin;
      text += ' ';
    }
    text += items[index];
  }
  return text;
}

std::string formatChoices() {
  std::vector<std::string> names;
  for (const PictureFormat* format : pictureFormats()) names.push_back(lowerCase(format->name()));
  return joined(names, "|");
}

std::string outputNameEndings() {
  std::vector<std::string> endings;
  for (const PictureFormat* format : pictureFormats()) {
    for (const std::string& extension : extensionsOf(*format)) endings.push_back(extension);
  }
  return listedInWords(endings, "or");
}

std::string standardOutputFormatOptions() {
  std::vector<std::string> options;
  for (const PictureFormat* format : pictureFormats()) {
    // The same test as in standardStreamsHelp, so the usage message and the help name the same
    // formats.
    if (!format->writesOnlyToFiles()) options.push_back("--format " + lowerCase(format->name()));
  }
  return listedInWords(options, "or");
}

std::string lossyFormatNames() {
  return listedInWords(namesOf(formatsWhere(lossy)), "and");
}

std::string depthOptionHelp() {
  const std::vector<std::string> shallow =
      namesOf(formatsWhere([](const PictureFormat& format) { return format.deepestBits() == 8; }));
  // The semicolon belongs to the optional clause, so with no 8-bit format the bracket closes right
  // after "the input's". If JPEG were the only one, the clause would read "; JPEG holds 8".
  const std::string holds = shallow.empty() ? ""
                                            : "; " + listedInWords(shallow, "and") +
                                                  (shallow.size() == 1 ? " holds 8" : " hold 8");
  return optionHelp("--depth 8|16", "bits per channel of the output (default: the input's" + holds +
                                        "); 16 reads a " + lossyFormatNames() +
                                        " at its full depth, also for find");
}

std::string qualityOptionHelp() {
  const std::vector<std::string> lossyNames = namesOf(formatsWhere(lossy));
  const std::vector<std::string> losslessNames = namesOf(formatsWhere(lossless));
  // The noun and the verb follow the number of formats in each group, so the sentence stays
  // grammatical when the registry grows.
  return optionHelp("--quality Q",
                    listedInWords(lossyNames, "and") +
                        (lossyNames.size() == 1 ? " output's" : " outputs'") +
                        " quality, 1 to 100 (default 100, as the window saves); " +
                        listedInWords(losslessNames, "and") +
                        (losslessNames.size() == 1 ? " is lossless" : " are lossless"));
}

std::string formatOptionLabel() {
  // Only the label with its padding, without a closing newline: the caller adds the option's text,
  // which starts at kOptionTextColumn.
  return optionLabel("--format " + formatChoices());
}

std::string standardStreamsHelp() {
  std::vector<std::string> streamed;
  for (const PictureFormat* format :
       formatsWhere([](const PictureFormat& format) { return !format.writesOnlyToFiles(); }))
    streamed.push_back(lowerCase(format->name()));
  return paragraph(
      "An INPUT of - is standard input; an OUTPUT of - is standard output, with --format " +
      listedInWords(streamed, "or") +
      ", and the report then goes to standard error. Each input is read once, so pipes work as "
      "files do.");
}

std::string inputsAndOutputsHelp() {
  const std::vector<const PictureFormat*> lossyFormats = formatsWhere(lossy);
  const std::vector<const PictureFormat*> losslessFormats = formatsWhere(lossless);
  const std::vector<std::string> deep =
      namesOf(formatsWhere([](const PictureFormat& format) { return format.deepestBits() == 16; }));
  // One phrase for each group that has formats. An empty group is left out whole, so its bracketed
  // remark does not appear without any names before it.
  std::vector<std::string> kinds;
  if (!lossyFormats.empty())
    kinds.push_back(endingsOf(lossyFormats) + " (" + listedInWords(namesOf(lossyFormats), "and") +
                    ", by default at quality 100 as the window saves)");
  if (!losslessFormats.empty())
    kinds.push_back(endingsOf(losslessFormats) + " (lossless, at the input's depth)");
  // The braces copy the registry's pointers into the vector that namesOf takes. begin and end come
  // from two calls, which must refer to the same sequence.
  const std::vector<std::string> every =
      namesOf({pictureFormats().begin(), pictureFormats().end()});
  return paragraph("Input files are " + listedInWords(every, "or") +
                   ", recognised by their content; " + listedInWords(deep, "and") +
                   " of 16 bits are inverted at 16 bits (points and colours 0..65535), and alpha "
                   "is carried through unchanged. The output's name decides its kind: " +
                   joined(kinds, ", ") +
                   ", unless --format is given. An existing output file is replaced, unless it "
                   "is the input file itself or --skip-existing is given.");
}

}  // namespace unveil
