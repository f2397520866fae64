#pragma once

// Picture files in any known format (see format_registry.h). Input is
// recognised by content, whatever the name; output is written through the
// safe replace (a new file renamed over the name), so no output is ever left
// half-written and a failure leaves an earlier file as it was.

#include <optional>
#include <string>

#include "picture.h"
#include "picture_format.h"

namespace unveil {

// The format of the file's first bytes. Throws cannotOpenFailure for a file
// that cannot be opened or read.
const PictureFormat& formatOfFile(const std::string& path);

// The file's header, from its first kBytesToPeek bytes, in the format of
// its content; nothing when the file cannot be read or holds no header its
// format can read (its reader then says why).
std::optional<PictureHeader> readPictureHeader(const std::string& path);

// The whole file read into memory and decoded in its format. Throws what
// reading the file or its format's decoder throws.
Picture readPictureFile(const std::string& path);

// The picture in the given format, typically formatForOutputName(path),
// with the metadata the format has a place for. Throws cannotCreateFailure,
// or what the format's writer throws.
void writePictureFile(const std::string& path, const PictureFormat& format, const Picture& picture,
                      const PictureMetadata& metadata = {});

}  // namespace unveil
