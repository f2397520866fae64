/*
 * Makes JPEG test files through libjpeg and takes JPEG datastreams apart again. Pictures and
 * patterns are turned into interleaved samples, which one compressing function encodes in memory,
 * leaving settings and extra markers to its caller's callbacks. The readers walk the bytes without
 * decoding them, finding segments, markers and the start of coded data. The scan bomb uses both
 * halves: it compresses a flat image, finds its last scan and appends that scan again and again.
 */
#include "jpeg_fixtures.h"

#include <functional>
#include <stdexcept>

// clang-format off
#include <stddef.h>
#include <stdio.h>
#include <jpeglib.h>
// clang-format on

namespace unveil::testing {

// YCCK counts four because its samples are handed over as CMYK and converted by libjpeg. A value
// outside the enumeration gives 0.
int componentsOf(FixtureColour colour) {
  switch (colour) {
    case FixtureColour::Grey:
      return 1;
    case FixtureColour::TwoComponents:
      return 2;
    case FixtureColour::Rgb:
      return 3;
    case FixtureColour::Cmyk:
    case FixtureColour::Ycck:
      return 4;
  }
  return 0;
}

// libjpeg's standard error manager ends the process on a fatal error, which
// for a fixture with fixed, valid settings only a broken test can cause.
std::vector<std::uint8_t> compressFixtureWith(const FixtureImage& image,
                                              const std::function<void(j_compress_ptr)>& configure,
                                              const std::function<void(j_compress_ptr)>& markers) {
  const int components = componentsOf(image.colour);
  // Rows are passed to libjpeg as pointers into the samples, so too few of them would be read past
  // their end.
  if (image.samples.size() != static_cast<std::size_t>(image.width * image.height * components)) {
    throw std::invalid_argument("fixture samples do not match its size");
  }
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the buffer and may replace it as it grows. The pointer and size are final
  // only after jpeg_finish_compress.
  jpeg_mem_dest(&info, &buffer, &size);

  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = components;
  switch (image.colour) {
    case FixtureColour::Grey:
      info.in_color_space = JCS_GRAYSCALE;
      break;
    case FixtureColour::TwoComponents:
      info.in_color_space = JCS_UNKNOWN;
      break;
    case FixtureColour::Rgb:
      info.in_color_space = JCS_RGB;
      break;
    case FixtureColour::Cmyk:
    case FixtureColour::Ycck:
      info.in_color_space = JCS_CMYK;
      break;
  }
  // Needs the input colour space set above and resets the other parameters, so it has to come
  // before `configure`.
  jpeg_set_defaults(&info);
  // By default CMYK input is stored as CMYK, so YCCK has to be asked for.
  if (image.colour == FixtureColour::Ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  if (image.colour == FixtureColour::TwoComponents) jpeg_set_colorspace(&info, JCS_UNKNOWN);
  configure(&info);
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers between the start of compression and the first row. They land
  // after any JFIF header it writes itself.
  if (markers) markers(&info);
  while (info.next_scanline < info.image_height) {
    // Rows are packed without padding: in an RGB image 8 wide, row 2 starts at sample 48.
    JSAMPROW row = const_cast<JSAMPLE*>(image.samples.data()) +
                   static_cast<std::size_t>(info.next_scanline) * image.width * components;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::vector<std::uint8_t> jpeg(buffer, buffer + size);
  // The buffer of jpeg_mem_dest belongs to the caller and comes from malloc.
  free(buffer);
  return jpeg;
}

std::vector<std::uint8_t> compressFixture(const FixtureImage& image, bool progressive,
                                          int quality) {
  return compressFixtureWith(image, [&](j_compress_ptr info) {
    jpeg_set_quality(info, quality, TRUE);
    if (progressive) jpeg_simple_progression(info);
  });
}

FixtureImage patternFixture(FixtureColour colour, int width, int height) {
  const int components = componentsOf(colour);
  FixtureImage image{width, height, colour, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int component = 0; component < components; ++component) {
        // The sum wraps at 256. The term with 64 adds a checkerboard of 4 by 4 squares. Pixel (4,
        // 0) of component 1 gives 28 + 0 + 64 + 50 = 142.
        image.samples.push_back(
            static_cast<std::uint8_t>(x * (5 + 2 * component) + y * (3 + component) * 11 +
                                      (((x / 4) ^ (y / 4)) & 1) * 64 + component * 50));
      }
    }
  }
  return image;
}

FixtureImage rgbFixtureOf(const Picture& picture) {
  FixtureImage image{picture.width(), picture.height(), FixtureColour::Rgb, {}};
  for (std::int32_t y = 0; y < picture.height(); ++y) {
    for (std::int32_t x = 0; x < picture.width(); ++x) {
      const Channels channels = splitColor(picture.readPixel(x, y));
      image.samples.push_back(static_cast<std::uint8_t>(channels.R));
      image.samples.push_back(static_cast<std::uint8_t>(channels.G));
      image.samples.push_back(static_cast<std::uint8_t>(channels.B));
    }
  }
  return image;
}

// Width and height must be at least 2, as each less one is a divisor. In a 5 by 5 picture the
// pixel (2, 2) is 127, 127, 128.
Picture gradientPicture(int width, int height) {
  Picture picture = Picture::directColour(width, height);
  for (std::int32_t y = 0; y < height; ++y) {
    for (std::int32_t x = 0; x < width; ++x) {
      picture.writePixel(x, y,
                         packColor(255 * x / (width - 1), 255 * y / (height - 1),
                                   255 - 255 * (x + y) / (width + height - 2)));
    }
  }
  return picture;
}

std::vector<MarkerSegment> splitMarkers(const std::vector<std::uint8_t>& jpeg) {
  std::vector<MarkerSegment> segments;
  std::size_t at = 0;
  while (at < jpeg.size()) {
    // Where no marker can start, the rest is kept as one segment with marker 0 instead of being
    // dropped.
    if (jpeg[at] != 0xFF || at + 1 >= jpeg.size()) {
      segments.push_back({0, std::vector<std::uint8_t>(jpeg.begin() + at, jpeg.end())});
      break;
    }
    const std::uint8_t marker = jpeg[at + 1];
    at += 2;
    MarkerSegment segment{marker, {}};
    // SOI, EOI and the restart markers have no length field.
    const bool standalone = marker == 0xD8 || marker == 0xD9 || (marker >= 0xD0 && marker <= 0xD7);
    if (!standalone) {
      if (at + 2 > jpeg.size()) throw std::runtime_error("segment length cut off");
      // The length counts its own two bytes: 00 10 means 14 bytes of payload.
      const std::size_t length = jpeg[at] * 256u + jpeg[at + 1];
      if (length < 2 || at + length > jpeg.size()) throw std::runtime_error("segment cut off");
      segment.payload.assign(jpeg.begin() + at + 2, jpeg.begin() + at + length);
      at += length;
    }
    if (marker == 0xDA || (marker >= 0xD0 && marker <= 0xD7)) {
      // Entropy-coded data runs to the next 0xFF not followed by 0x00.
      const std::size_t start = at;
      while (at + 1 < jpeg.size() && !(jpeg[at] == 0xFF && jpeg[at + 1] != 0x00)) ++at;
      // The search stops one byte short of the end, since it looks at pairs. Without a further
      // marker that last byte is coded data too.
      if (at + 1 >= jpeg.size()) at = jpeg.size();
      segment.entropyBytes = at - start;
    }
    segments.push_back(std::move(segment));
    if (marker == 0xD9 && at < jpeg.size()) {
      segments.push_back({0, std::vector<std::uint8_t>(jpeg.begin() + at, jpeg.end())});
      break;
    }
  }
  return segments;
}

std::size_t markerOffset(const std::vector<std::uint8_t>& jpeg, std::uint8_t marker) {
  for (std::size_t at = 0; at + 1 < jpeg.size(); ++at) {
    if (jpeg[at] == 0xFF && jpeg[at + 1] == marker) return at;
  }
  throw std::runtime_error("marker missing");
}

// Starts after SOI and steps from segment to segment by length, so an FF DA inside a payload is
// not taken for the scan.
std::size_t firstScanDataOffset(const std::vector<std::uint8_t>& jpeg) {
  for (std::size_t at = 2; at + 3 < jpeg.size();) {
    const std::uint8_t marker = jpeg[at + 1];
    const std::size_t length = jpeg[at + 2] * 256u + jpeg[at + 3];
    at += 2 + length;
    if (marker == 0xDA) return at;
  }
  throw std::runtime_error("no SOS segment");
}

}  // namespace unveil::testing

namespace unveil::testing {

std::vector<std::uint8_t> scanBomb(FixtureColour colour, int width, int height, int scans) {
  // A flat picture: each repeated scan is a few bytes of end-of-band runs.
  FixtureImage flat{width, height, colour,
                    std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height *
                                                  static_cast<std::size_t>(componentsOf(colour)),
                                              128)};
  const std::vector<std::uint8_t> file = compressFixture(flat, true, 75);
  int scansInFile = 0;
  for (const MarkerSegment& segment : splitMarkers(file)) scansInFile += segment.marker == 0xDA;
  // The last scan runs from its SOS marker to the EOI that ends the file.
  std::size_t lastScan = file.size() - 2;
  while (!(file[lastScan] == 0xFF && file[lastScan + 1] == 0xDA)) --lastScan;
  // The end marker comes off so that more scans can follow, and goes back on at the end. The last
  // scan was searched for backwards, which works because a 0xFF in coded data is followed by 0x00.
  std::vector<std::uint8_t> bomb(file.begin(), file.end() - 2);
  // A file with 10 scans and a target of 100 gets 90 copies. One that already has enough scans is
  // left as it is.
  for (int scan = scansInFile; scan < scans; ++scan) {
    bomb.insert(bomb.end(), file.begin() + static_cast<std::ptrdiff_t>(lastScan), file.end() - 2);
  }
  bomb.insert(bomb.end(), {0xFF, 0xD9});
  return bomb;
}

}  // namespace unveil::testing
