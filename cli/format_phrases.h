#pragma once

// The formats as unveil-cli's texts name them (the help, the usage messages,
// the --quality warning), made from the registry's rows, so that a format
// added to the registry is named everywhere without an edit here.

#include <string>
#include <string_view>
#include <vector>

namespace unveil {

// "a", "a or b", "a, b or c" (with "and" likewise).
std::string listedInWords(const std::vector<std::string>& items, std::string_view lastJoin);

// The names --format takes, lower case: "jpeg|png|tiff".
std::string formatChoices();
// Every extension an output's name may end in: ".jpg, .jpeg, .png, .tif or
// .tiff".
std::string outputNameEndings();
// The --format options that can write to standard output: "--format jpeg or
// --format png".
std::string standardOutputFormatOptions();
// The lossy formats' names, which --quality sets: "JPEG".
std::string lossyFormatNames();

// The help's entries and paragraphs that name formats, laid out as the rest
// of the help: an option's text from column 26, wrapped at 76 columns, a
// paragraph wrapped at 72.
std::string depthOptionHelp();
std::string qualityOptionHelp();
// "  --format jpeg|png|tiff ", up to the column where the option's text
// begins (on a line of its own when the choices reach past it).
std::string formatOptionLabel();
std::string standardStreamsHelp();
std::string inputsAndOutputsHelp();

}  // namespace unveil
