/*
 * Picks the codec for a picture file, by its first bytes when reading and by the caller's format
 * when writing. Both directions hold the whole encoded file in memory, so the codecs never touch
 * the file system.
 */
#include "picture_file.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "file_io.h"
#include "jpeg_decoder.h"
#include "jpeg_encoder.h"
#include "png_codec.h"

namespace unveil {
namespace {

bool endsWithIgnoringCase(const std::string& text, const std::string& lowerSuffix) {
  // The backward comparison below is bounded by the suffix alone, so a shorter text must be turned
  // away first.
  if (text.size() < lowerSuffix.size()) return false;
  return std::equal(
      lowerSuffix.rbegin(), lowerSuffix.rend(), text.rbegin(),
      [](char suffix, char c) { return suffix == std::tolower(static_cast<unsigned char>(c)); });
}

}  // namespace

std::optional<OutputFormat> outputFormatFor(const std::string& path) {
  if (endsWithIgnoringCase(path, ".jpg") || endsWithIgnoringCase(path, ".jpeg")) {
    return OutputFormat::Jpeg;
  }
  if (endsWithIgnoringCase(path, ".png")) return OutputFormat::Png;
  return std::nullopt;
}

bool startsAsPng(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  std::uint8_t signature[8] = {};
  const std::size_t read = std::fread(signature, 1, sizeof signature, file);
  std::fclose(file);
  // Only the bytes really read are passed on, so a file shorter than eight bytes is not taken for
  // PNG.
  return isPng(std::span<const std::uint8_t>(signature, read));
}

Picture readPictureFile(const std::string& path) {
  const std::vector<std::uint8_t> data = readWholeFile(path);
  if (isPng(data)) return decodePng(data);
  return decodeJpeg(data);
}

void writePictureFile(const std::string& path, OutputFormat format, const Picture& picture,
                      int jpegQuality) {
  // Encoding finishes before replaceFile is called, so an encoder that throws leaves the existing
  // file untouched. PNG ignores jpegQuality.
  const std::vector<std::uint8_t> bytes =
      format == OutputFormat::Jpeg ? encodeJpeg(picture, jpegQuality) : encodePng(picture);
  replaceFile(path, bytes);
}

}  // namespace unveil
