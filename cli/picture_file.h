#pragma once

// Picture files of the command-line program. Input is recognised by content:
// a PNG signature reads as PNG, anything else goes to the JPEG decoder
// exactly as the window's load does (so a file of another kind fails with
// "JPEG エラー #53"). Output is chosen by the name's extension, and is
// written through the safe replace (a temporary file renamed over the
// name), so no output is ever left half-written.

#include <optional>
#include <string>

#include "picture.h"

namespace unveil {

enum class OutputFormat { Jpeg, Png };

// Whether the file starts with the PNG signature; false when it cannot be
// read, for the decoder to report.
bool startsAsPng(const std::string& path);

// .jpg and .jpeg give JPEG, .png gives PNG, in any mix of cases; any other
// name gives nothing.
std::optional<OutputFormat> outputFormatFor(const std::string& path);

// Throws the Failure the window's load would show, or a PngFailure.
Picture readPictureFile(const std::string& path);

// JPEG as the window saves it (at the quality given, the window's 100 by
// default), or lossless PNG. The format must be one that outputFormatFor
// accepts for the name.
void writePictureFile(const std::string& path, OutputFormat format, const Picture& picture,
                      int jpegQuality = 100);

}  // namespace unveil
