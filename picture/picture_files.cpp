/*
 * Picks a format from a file's leading bytes, then lets that format peek at the header or decode
 * the whole file. Writing encodes into memory first, so a failing encoder never touches the file.
 */
#include "picture_files.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "file_io.h"
#include "format_registry.h"

namespace unveil {

const PictureFormat& formatOfFile(const std::string& path) {
  const StdioFile file = openFileForReading(path);
  std::uint8_t firstBytes[kBytesToRecognise] = {};
  // Cleared so a stale error is not reported; EIO stands in when the failed read sets none.
  errno = 0;
  const std::size_t read = std::fread(firstBytes, 1, sizeof firstBytes, file.get());
  if (std::ferror(file.get())) throw cannotOpenFailure(path, errno != 0 ? errno : EIO);
  return formatByContent(std::span<const std::uint8_t>(firstBytes, read));
}

std::optional<PictureHeader> readPictureHeader(const std::string& path) {
  std::vector<std::uint8_t> firstBytes(kBytesToPeek);
  try {
    const StdioFile file = openFileForReading(path);
    // Cut to the bytes read, so a short file is not parsed with trailing zeros.
    firstBytes.resize(std::fread(firstBytes.data(), 1, firstBytes.size(), file.get()));
  } catch (const Failure&) {
    return std::nullopt;
  }
  return formatByContent(firstBytes).peekHeader(firstBytes);
}

Picture readPictureFile(const std::string& path) {
  const std::vector<std::uint8_t> data = readWholeFile(path);
  return formatByContent(data).decode(data);
}

void writePictureFile(const std::string& path, const PictureFormat& format, const Picture& picture,
                      const PictureMetadata& metadata) {
  replaceFile(path, format.encode(picture, metadata));
}

}  // namespace unveil
