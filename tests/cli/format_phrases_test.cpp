#include "format_phrases.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "format_registry.h"

// The formats' names and extensions in unveil-cli's texts come from the
// registry; the installed documents that cannot be made from it (the man
// page, the bash completion) are held to it here, so that a new format that
// they do not name fails.

namespace unveil {
namespace {

std::string textOf(const std::string& path) {
  std::ifstream file(path);
  return {std::istreambuf_iterator<char>(file), {}};
}

std::vector<std::string> lowerNames() {
  std::vector<std::string> names;
  for (const PictureFormat* format : pictureFormats()) {
    std::string name(format->name());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    names.push_back(name);
  }
  return names;
}

TEST(FormatPhrases, ListsReadAsSentences) {
  const struct {
    std::vector<std::string> items;
    const char* listed;
  } cases[] = {
      {{}, ""},
      {{"JPEG"}, "JPEG"},
      {{"PNG", "TIFF"}, "PNG or TIFF"},
      {{"JPEG", "PNG", "TIFF"}, "JPEG, PNG or TIFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(listedInWords(c.items, "or"), c.listed);
}

TEST(FormatPhrases, TheManPageNamesEveryRegisteredFormat) {
  const std::string page = textOf(UNVEIL_CLI_MAN_PAGE_PATH);
  ASSERT_FALSE(page.empty()) << UNVEIL_CLI_MAN_PAGE_PATH;
  std::vector<std::string> upper;
  for (const PictureFormat* format : pictureFormats()) upper.emplace_back(format->name());
  EXPECT_NE(page.find("Input files are " + listedInWords(upper, "or") + ", recognised by"),
            std::string::npos);

  std::string choices;
  for (const std::string& name : lowerNames()) choices += (choices.empty() ? "" : " | ") + name;
  EXPECT_NE(page.find(".BR \\-\\-format \" \" " + choices + "\n"), std::string::npos)
      << "the --format tag should list " << choices;

  // --out-dir's list of the names an input may end in, one roff line each.
  std::vector<std::string> extensions;
  for (const PictureFormat* format : pictureFormats()) {
    for (std::string_view extension : format->extensions()) extensions.emplace_back(extension);
  }
  std::string endings;
  for (std::size_t index = 0; index < extensions.size(); ++index) {
    const bool last = index + 1 == extensions.size();
    const bool beforeLast = index + 2 == extensions.size();
    endings += (last || beforeLast ? ".I " : ".IR ") + extensions[index] +
               (last         ? "\n"
                : beforeLast ? "\nor\n"
                             : " ,\n");
  }
  EXPECT_NE(page.find("must then end in\n" + endings), std::string::npos)
      << "--out-dir should list\n"
      << endings;
}

TEST(FormatPhrases, TheCompletionOffersEveryRegisteredFormat) {
  const std::string completion = textOf(UNVEIL_CLI_COMPLETION_PATH);
  std::string words;
  for (const std::string& name : lowerNames()) words += (words.empty() ? "" : " ") + name;
  EXPECT_NE(
      completion.find("--format)\n      mapfile -t COMPREPLY < <(compgen -W \"" + words + "\""),
      std::string::npos)
      << "--format should complete to " << words;
}

}  // namespace
}  // namespace unveil
