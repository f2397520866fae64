#pragma once

// Whole pictures to and from files in memory, through the formats' readers
// and writers, for tests that need a file of a picture or the picture of a
// file. Link unveil_files.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "jpeg_format.h"
#include "picture_input.h"
#include "png_format.h"

namespace unveil {

inline Picture decodeJpeg(std::span<const std::uint8_t> bytes) {
  return readWholePicture(*jpegFormat().openReader(bytes));
}

// At a quality of 1 to 100, 100 as the window saves.
inline std::vector<std::uint8_t> encodeJpeg(const Picture& picture, int quality = 100) {
  return jpegFormat().atQuality(quality)->encode(picture);
}

inline Picture decodePng(std::span<const std::uint8_t> bytes) {
  return readWholePicture(*pngFormat().openReader(bytes));
}

inline std::vector<std::uint8_t> encodePng(const Picture& picture) {
  return pngFormat().encode(picture);
}

// The file as a stream, read in pieces as a PictureInput's readers read it.
inline ByteSource fileSource(const std::string& path) {
  StdioFile file(std::fopen(path.c_str(), "rb"));
  if (!file) throw cannotOpenFailure(path, errno);
  return ByteSource(std::move(file), path);
}

// A reader of the file in that format.
inline std::unique_ptr<PictureReader> readerOfFile(const PictureFormat& format,
                                                   const std::string& path) {
  return format.openReader(fileSource(path));
}

inline Picture readPictureFile(const std::string& path) {
  return PictureInput(path).readPicture();
}

}  // namespace unveil
