#pragma once

// The inputs of the metadata targets: the first byte chooses the container,
// the fuzzer's bytes as a whole PNG or TIFF file, or a 1 × 1 PNG whose
// metadata chunks (tEXt, zTXt, iTXt, iCCP, eXIf, sPLT, pHYs) hold them, or a
// 1 × 1 TIFF whose metadata tags (XMP, profile, Photoshop, IPTC, EXIF
// directory) hold them, so that the readers reach the chunks and tags rather
// than stopping at the header.

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <new>
#include <span>
#include <vector>

#include "extended_xmp.h"
#include "failure.h"
#include "fuzz_input.h"
#include "jpeg_format.h"
#include "picture_format.h"
#include "picture_metadata.h"
#include "png_format.h"
#include "tiff_format.h"

namespace unveil::fuzzing {

inline void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void appendChunk(std::vector<std::uint8_t>& bytes, const char* type,
                        std::span<const std::uint8_t> data) {
  appendBigEndian(bytes, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  appendBigEndian(bytes, static_cast<std::uint32_t>(crc32(
                             0, bytes.data() + start, static_cast<uInt>(bytes.size() - start))));
}

// A 1 × 1 grey PNG; each chunk's type from a byte, its data up to the next
// 0xFF 0x00 pair or the end, compressed by zlib when the byte asks.
inline std::vector<std::uint8_t> pngAround(FuzzInput& input) {
  static constexpr std::array<const char*, 7> kTypes = {"tEXt", "zTXt", "iTXt", "iCCP",
                                                        "eXIf", "sPLT", "pHYs"};
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  appendChunk(bytes, "IHDR", std::vector<std::uint8_t>{0, 0, 0, 1, 0, 0, 0, 1, 8, 0, 0, 0, 0});
  while (input.remaining() > 0) {
    const std::uint8_t choice = input.byte();
    std::span<const std::uint8_t> rest = input.rest();
    std::size_t length = 0;
    while (length < rest.size() &&
           !(rest[length] == 0xFF && length + 1 < rest.size() && rest[length + 1] == 0x00))
      ++length;
    std::vector<std::uint8_t> data(rest.begin(),
                                   rest.begin() + static_cast<std::ptrdiff_t>(length));
    for (std::size_t skip = 0; skip < length + 2; ++skip) input.byte();
    // The keyword's end, then a compressed remainder, as zTXt, iTXt and
    // iCCP hold it.
    if ((choice & 0x80) != 0) {
      const auto end = std::find(data.begin(), data.end(), 0);
      const std::size_t header = std::min<std::size_t>(
          data.size(), static_cast<std::size_t>(end - data.begin()) + (choice & 0x40 ? 5 : 2));
      std::vector<std::uint8_t> compressed(compressBound(static_cast<uLong>(data.size() - header)));
      uLongf size = compressed.size();
      if (compress(compressed.data(), &size, data.data() + header,
                   static_cast<uLong>(data.size() - header)) == Z_OK) {
        data.resize(header);
        data.insert(data.end(), compressed.begin(),
                    compressed.begin() + static_cast<std::ptrdiff_t>(size));
      }
    }
    appendChunk(bytes, kTypes[choice % kTypes.size()], data);
  }
  appendChunk(
      bytes, "IDAT",
      std::vector<std::uint8_t>{0x78, 0x9C, 0x63, 0x60, 0x00, 0x00, 0x00, 0x02, 0x00, 0x01});
  appendChunk(bytes, "IEND", {});
  return bytes;
}

inline void appendLittleEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value, int size) {
  for (int index = 0; index < size; ++index)
    bytes.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
}

// A little-endian 1 × 1 grey TIFF whose metadata tags each hold a share of
// the bytes; the EXIF directory's offset points into the last share.
inline std::vector<std::uint8_t> tiffAround(FuzzInput& input) {
  struct Tag {
    std::uint16_t tag, type;
  };
  static constexpr Tag kTags[] = {{270, 2},   {305, 2},   {700, 1},  {33723, 7},
                                  {34377, 7}, {34665, 4}, {34675, 7}};
  const std::span<const std::uint8_t> data = input.rest();
  const std::size_t share = data.size() / std::size(kTags) + 1;
  std::vector<std::uint8_t> bytes = {'I', 'I', 42, 0};
  appendLittleEndian(bytes, 8, 4);
  // The directory: 9 entries of the picture, the metadata tags, then the
  // pixel and the shares.
  constexpr std::uint16_t kPictureTags = 9;
  const std::uint16_t count = kPictureTags + std::size(kTags);
  const std::uint32_t dataStart = 8 + 2 + 12u * count + 4;
  appendLittleEndian(bytes, count, 2);
  const auto entry = [&](std::uint16_t tag, std::uint16_t type, std::uint32_t n,
                         std::uint32_t value) {
    appendLittleEndian(bytes, tag, 2);
    appendLittleEndian(bytes, type, 2);
    appendLittleEndian(bytes, n, 4);
    appendLittleEndian(bytes, value, 4);
  };
  entry(256, 4, 1, 1);
  entry(257, 4, 1, 1);
  entry(258, 3, 1, 8);
  entry(259, 3, 1, 1);
  entry(262, 3, 1, 1);
  entry(273, 4, 1, dataStart);
  entry(277, 3, 1, 1);
  entry(278, 4, 1, 1);
  entry(279, 4, 1, 1);
  std::uint32_t at = dataStart + 1;
  for (std::size_t index = 0; index < std::size(kTags); ++index) {
    const std::size_t first = std::min(data.size(), index * share);
    const std::size_t length = std::min(data.size() - first, share);
    if (kTags[index].tag == 34665) {
      entry(kTags[index].tag, kTags[index].type, 1, at);
    } else {
      entry(kTags[index].tag, kTags[index].type,
            static_cast<std::uint32_t>(std::max<std::size_t>(length, 1)), at);
    }
    at += static_cast<std::uint32_t>(std::max<std::size_t>(length, 1));
  }
  appendLittleEndian(bytes, 0, 4);
  bytes.push_back(0x80);
  for (std::size_t index = 0; index < std::size(kTags); ++index) {
    const std::size_t first = std::min(data.size(), index * share);
    const std::size_t length = std::min(data.size() - first, share);
    bytes.insert(bytes.end(), data.begin() + static_cast<std::ptrdiff_t>(first),
                 data.begin() + static_cast<std::ptrdiff_t>(first + length));
    if (length == 0) bytes.push_back(0);
  }
  return bytes;
}

struct MetadataFile {
  const PictureFormat* format;
  std::vector<std::uint8_t> bytes;
};

inline MetadataFile metadataFile(FuzzInput& input) {
  switch (input.byte() % 4) {
    case 0: {
      const std::span<const std::uint8_t> rest = input.rest();
      return {&pngFormat(), {rest.begin(), rest.end()}};
    }
    case 1: {
      const std::span<const std::uint8_t> rest = input.rest();
      return {&tiffFormat(), {rest.begin(), rest.end()}};
    }
    case 2:
      return {&pngFormat(), pngAround(input)};
    default:
      return {&tiffFormat(), tiffAround(input)};
  }
}

// Reads the file and gives each output format the metadata it would be
// given: made true of a result, and its XMP joined for PNG and TIFF, which
// hold no extended part. The failures the programs report, and memory
// running out, are expected outcomes; anything else is a finding.
inline void forEachOutput(
    const MetadataFile& file,
    const std::function<void(const PictureFormat& output, const PictureMetadata& metadata)>& each) {
  try {
    const auto reader = file.format->openReader(file.bytes);
    const PictureMetadata result =
        metadataForResult(reader->metadata(), reader->width(), reader->height());
    const PictureMetadata joined = withExtendedXmpJoined(result);
    each(pngFormat(), joined);
    each(tiffFormat(), joined);
    each(jpegFormat(), result);
  } catch (const Failure&) {
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace unveil::fuzzing
