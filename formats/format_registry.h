#pragma once

// The picture file formats the programs know, and the choice among them: by
// content for input, by the name's extension for output. Adding a format is
// one row in format_registry.cpp.

#include <cstdint>
#include <span>
#include <string>

#include "picture_format.h"

namespace unveil {

// Every format, each once.
std::span<const PictureFormat* const> pictureFormats();

// The format whose recognises() accepts the file's first bytes (see
// kBytesToRecognise). A file no format recognises goes to JPEG, whose
// decoder then says what is wrong with it ("JPEG エラー #53" for a file of
// another kind, #42 for an empty one), as the window's load does.
const PictureFormat& formatByContent(std::span<const std::uint8_t> firstBytes);

// The format one of whose extensions ends the name, in any mix of cases;
// null for any other name.
const PictureFormat* formatForOutputName(const std::string& path);

}  // namespace unveil
