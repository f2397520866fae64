#pragma once

// Picture files in any known format (see format_registry.h). Input is
// recognised by content, whatever the name; output is written through the
// safe replace (a new file renamed over the name), so no output is ever left
// half-written and a failure leaves an earlier file as it was.

#include <string>

#include "picture.h"
#include "picture_format.h"

namespace unveil {

// The whole picture of the file, in the format of its content (see
// picture_input.h). Throws what reading the file or its format's reader
// throws.
Picture readPictureFile(const std::string& path);

// The picture in the given format, typically formatForOutputName(path),
// with the metadata the format has a place for. Throws cannotCreateFailure,
// or what the format's writer throws.
void writePictureFile(const std::string& path, const PictureFormat& format, const Picture& picture,
                      const PictureMetadata& metadata = {});

}  // namespace unveil
