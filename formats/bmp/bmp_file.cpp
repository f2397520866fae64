/*
 * Turns BMP bytes into a Picture and back. Decoding checks the header, the size and the amount of
 * pixel data before it copies a pixel, throwing Failure where a check does not hold, so the
 * copying loop needs no bounds checks of its own. Encoding appends to the end of one vector, so
 * its calls must stay in the order of the file's fields. Both directions take the padded row
 * length from the same function.
 */
#include "bmp_file.h"

#include <cstdint>
#include <string>

#include "failure.h"

namespace unveil {
namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

// Goes from the last byte to the first, so the last weighs most: 54, 1, 0, 0 builds up 0, 0, 1 and
// then 1 × 256 + 54 = 310. More than 4 bytes would not fit the result, and the caller makes sure
// that they lie inside the data.
std::uint32_t readLittleEndian(std::span<const std::uint8_t> data, std::size_t offset,
                               std::size_t byteCount) {
  std::uint32_t value = 0;
  for (std::size_t index = byteCount; index-- > 0;) value = value * 256 + data[offset + index];
  return value;
}

void writeLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, std::size_t byteCount) {
  for (std::size_t index = 0; index < byteCount; ++index) {
    out.push_back(static_cast<std::uint8_t>(value & 255u));
    value /= 256;
  }
}

[[noreturn]] void failUnreadable(const std::string& reason) {
  throw Failure("BMP data not readable: " + reason + ".");
}

// Rounds 3 bytes a pixel up to a multiple of 4: width 5 gives 15, and (15 + 3) / 4 is 4 in
// integers, so 16. The 64-bit width keeps the product from overflowing.
std::size_t paddedRowBytes(std::int64_t width) {
  return static_cast<std::size_t>((width * 3 + 3) / 4 * 4);
}

}  // namespace

Picture decodeBmp(std::span<const std::uint8_t> data) {
  // The size is tested first, because the fields read below reach up to byte 33.
  if (data.size() < kFileHeaderBytes + kInfoHeaderBytes || data[0] != 'B' || data[1] != 'M') {
    failUnreadable("no BMP header");
  }
  const std::size_t pixelOffset = readLittleEndian(data, 10, 4);
  const std::uint32_t infoBytes = readLittleEndian(data, 14, 4);
  const auto width = static_cast<std::int32_t>(readLittleEndian(data, 18, 4));
  const auto signedHeight = static_cast<std::int32_t>(readLittleEndian(data, 22, 4));
  const std::uint32_t bitsPerPixel = readLittleEndian(data, 28, 2);
  const std::uint32_t compression = readLittleEndian(data, 30, 4);
  if (infoBytes < kInfoHeaderBytes || bitsPerPixel != 24 || compression != 0) {
    failUnreadable("only uncompressed 24-bit pictures are supported");
  }
  // INT32_MIN has no positive counterpart, so negating it below would overflow.
  if (width < 1 || signedHeight == 0 || signedHeight == INT32_MIN) failUnreadable("bad size");
  const bool bottomUp = signedHeight > 0;
  const std::int32_t height = bottomUp ? signedHeight : -signedHeight;

  Picture::requireWithinLimit(width, height);
  const std::size_t rowBytes = paddedRowBytes(width);
  // The first test keeps the subtraction from wrapping round, and dividing avoids a product of
  // file-given sizes. The last row must have its padding too.
  if (pixelOffset > data.size() ||
      (data.size() - pixelOffset) / rowBytes < static_cast<std::size_t>(height)) {
    failUnreadable("pixel data cut short");
  }

  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    // With 3 rows stored bottom-up, y = 0 reads stored row 2.
    const std::int32_t storedRow = bottomUp ? height - 1 - y : y;
    const std::uint8_t* in =
        data.data() + pixelOffset + static_cast<std::size_t>(storedRow) * rowBytes;
    std::uint8_t* out = picture.row(y);
    for (std::int32_t x = 0; x < width; ++x, in += 3, out += 3) {
      out[0] = in[2];
      out[1] = in[1];
      out[2] = in[0];
    }
  }
  return picture;
}

std::vector<std::uint8_t> encodeBmp(const Picture& picture) {
  const std::size_t rowBytes = paddedRowBytes(picture.width());
  const std::size_t pixelBytes = rowBytes * static_cast<std::size_t>(picture.height());
  const std::size_t headerBytes = kFileHeaderBytes + kInfoHeaderBytes;

  std::vector<std::uint8_t> out;
  out.reserve(headerBytes + pixelBytes);
  out.push_back('B');
  out.push_back('M');
  writeLittleEndian(out, static_cast<std::uint32_t>(headerBytes + pixelBytes), 4);
  writeLittleEndian(out, 0, 4);  // reserved
  writeLittleEndian(out, static_cast<std::uint32_t>(headerBytes), 4);
  writeLittleEndian(out, kInfoHeaderBytes, 4);
  writeLittleEndian(out, static_cast<std::uint32_t>(picture.width()), 4);
  writeLittleEndian(out, static_cast<std::uint32_t>(picture.height()), 4);
  writeLittleEndian(out, 1, 2);   // planes
  writeLittleEndian(out, 24, 2);  // bits per pixel
  writeLittleEndian(out, 0, 4);   // uncompressed
  writeLittleEndian(out, static_cast<std::uint32_t>(pixelBytes), 4);
  writeLittleEndian(out, 0, 4);  // no horizontal resolution
  writeLittleEndian(out, 0, 4);  // no vertical resolution
  writeLittleEndian(out, 0, 4);  // no palette
  writeLittleEndian(out, 0, 4);  // all colours important

  for (std::int32_t y = picture.height() - 1; y >= 0; --y) {
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      const Channels channels = splitColor(picture.readPixel(x, y));
      out.push_back(static_cast<std::uint8_t>(channels.B));
      out.push_back(static_cast<std::uint8_t>(channels.G));
      out.push_back(static_cast<std::uint8_t>(channels.R));
    }
    // Adds the 0 to 3 zero bytes that paddedRowBytes counted, 1 for a width of 5.
    out.insert(out.end(), rowBytes - static_cast<std::size_t>(picture.width()) * 3, 0);
  }
  return out;
}

}  // namespace unveil
