#pragma once

// The picture file formats the programs know, and the choice among them: by
// content for input, by the name's extension for output. Adding a format is
// one row in format_registry.cpp (with its folder's name in
// formats/CMakeLists.txt); unveil-cli's help, usage messages and output
// names come from these rows (cli/format_phrases.h).

#include <cstdint>
#include <span>
#include <string>

#include "picture_format.h"

namespace unveil {

// Every format, each once.
std::span<const PictureFormat* const> pictureFormats();

// The format among `formats` whose recognises() accepts the file's first
// bytes (see kBytesToRecognise). A file none recognises goes to the first of
// them, whose reader then says what is wrong with it: by default JPEG, whose
// decoder says "JPEG エラー #53" for a file of another kind and #42 for an
// empty one, as the window's load does.
const PictureFormat& formatByContent(
    std::span<const std::uint8_t> firstBytes,
    std::span<const PictureFormat* const> formats = pictureFormats());

// The format one of whose extensions ends the name, in any mix of cases;
// null for any other name.
const PictureFormat* formatForOutputName(const std::string& path);

}  // namespace unveil
