#pragma once

// PNG files chunk by chunk, for tests of what a reader makes of chunks that
// no writer would write: damaged, oversized, many. Link zlib.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace unveil::testing {

inline void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8)
    bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

// A chunk with its CRC; its length field says `claimedLength` when given.
inline void appendChunk(std::vector<std::uint8_t>& bytes, const char* type,
                        const std::vector<std::uint8_t>& data, std::uint32_t claimedLength = 0) {
  appendBigEndian(bytes,
                  claimedLength != 0 ? claimedLength : static_cast<std::uint32_t>(data.size()));
  const std::size_t start = bytes.size();
  bytes.insert(bytes.end(), type, type + 4);
  bytes.insert(bytes.end(), data.begin(), data.end());
  appendBigEndian(bytes, static_cast<std::uint32_t>(crc32(
                             0, bytes.data() + start, static_cast<uInt>(bytes.size() - start))));
}

inline std::vector<std::uint8_t> compressed(const std::vector<std::uint8_t>& data) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::vector<std::uint8_t> out(size);
  compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
  out.resize(size);
  return out;
}

inline std::vector<std::uint8_t> textOf(const std::string& text) {
  return {text.begin(), text.end()};
}

// A tEXt chunk's data.
inline std::vector<std::uint8_t> plainText(const std::string& keyword, const std::string& text) {
  return textOf(keyword + '\0' + text);
}

// An iTXt chunk's data: keyword, then compressed or not, no language.
inline std::vector<std::uint8_t> itxt(const std::string& keyword,
                                      const std::vector<std::uint8_t>& text,
                                      bool compressedText = false) {
  std::vector<std::uint8_t> data = textOf(keyword);
  data.insert(data.end(), {0, static_cast<std::uint8_t>(compressedText ? 1 : 0), 0, 0, 0});
  data.insert(data.end(), text.begin(), text.end());
  return data;
}

// The signature and the header of a 4 × 4 8-bit grey picture.
inline std::vector<std::uint8_t> pngStart() {
  std::vector<std::uint8_t> bytes = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  appendBigEndian(header, 4);
  appendBigEndian(header, 4);
  header.insert(header.end(), {8, 0, 0, 0, 0});
  appendChunk(bytes, "IHDR", header);
  return bytes;
}

// Its pixels (rows of 100, filter type 0) and the end.
inline void appendPixels(std::vector<std::uint8_t>& bytes) {
  std::vector<std::uint8_t> rows(4 * 5, 100);
  for (std::size_t row = 0; row < 4; ++row) rows[row * 5] = 0;
  appendChunk(bytes, "IDAT", compressed(rows));
  appendChunk(bytes, "IEND", {});
}

}  // namespace unveil::testing
