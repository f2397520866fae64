/*
 * Reads and writes whole pictures by path, keeping no state between calls.
 */
#include "picture_files.h"

#include "file_io.h"
#include "picture_input.h"

namespace unveil {

Picture readPictureFile(const std::string& path) {
  return PictureInput(path).readPicture();
}

void writePictureFile(const std::string& path, const PictureFormat& format, const Picture& picture,
                      const PictureMetadata& metadata) {
  // Encoding finishes first, so if it throws, replaceFile never starts.
  replaceFile(path, format.encode(picture, metadata));
}

}  // namespace unveil
