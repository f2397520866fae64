// The full-depth JPEG decode against the same formulas written out plainly,
// over every kind of file: each subsampling, grey, RGB, CMYK and YCCK,
// progressive and with restart markers, sizes that end in partial blocks.

#include "full_precision_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <numbers>
#include <string>
#include <vector>

#include "guided_upsampling.h"
#include "jpeg_failure.h"
#include "jpeg_fixtures.h"
#include "jpeg_format.h"
#include "jpeg_library.h"

namespace unveil {
namespace {

using testing::compressFixtureWith;
using testing::FixtureColour;
using testing::FixtureImage;
using testing::patternFixture;

// A photograph's kind of content: smooth shading, a sharp-edged disc of
// another colour and a little texture, so that the coefficients overshoot at
// edges and chroma differs across them.
FixtureImage sceneFixture(FixtureColour colour, int width, int height) {
  FixtureImage image = patternFixture(colour, width, height);
  const int components = testing::componentsOf(colour);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool disc = (x - width / 3) * (x - width / 3) + (y - height / 2) * (y - height / 2) <
                        (height / 3) * (height / 3);
      for (int c = 0; c < components; ++c) {
        const int shade = disc ? 40 + 60 * c : 200 - 50 * c + (x + 2 * y) % 23;
        std::uint8_t& sample = image.samples[std::size_t((y * width + x) * components + c)];
        sample = static_cast<std::uint8_t>((3 * shade + sample / 8) / 3);
      }
    }
  }
  return image;
}

struct Sampling {
  int across;
  int down;
};

// The file with luma (or the first component) at these sampling factors and
// the others at 1 × 1.
std::vector<std::uint8_t> jpegOf(const FixtureImage& image, std::optional<Sampling> luma,
                                 bool progressive = false, int restartRows = 0) {
  return compressFixtureWith(image, [&](j_compress_ptr info) {
    jpeg_set_quality(info, 80, TRUE);
    if (luma) {
      info->comp_info[0].h_samp_factor = luma->across;
      info->comp_info[0].v_samp_factor = luma->down;
      for (int c = 1; c < info->num_components; ++c) {
        info->comp_info[c].h_samp_factor = 1;
        info->comp_info[c].v_samp_factor = 1;
      }
    }
    if (progressive) jpeg_simple_progression(info);
    info->restart_in_rows = restartRows;
  });
}

// --- The reference: the formulas, one sample at a time. ---

struct PlainComponent {
  int factorAcross, factorDown;  // full-size samples per stored one
  int width, height;             // stored
  std::vector<double> samples;   // stored, width × height, 0 … 255
  double at(int x, int y) const {
    return samples[std::size_t(std::clamp(y, 0, height - 1) * width + std::clamp(x, 0, width - 1))];
  }
};

struct PlainPicture {
  int width, height;
  J_COLOR_SPACE space;
  std::vector<PlainComponent> components;
};

// The coefficients through libjpeg, each block decoded by the double sum.
PlainPicture plainlyDecoded(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(&info);
  PlainPicture picture{int(info.image_width), int(info.image_height), info.jpeg_color_space, {}};
  for (int c = 0; c < info.num_components; ++c) {
    const jpeg_component_info& component = info.comp_info[c];
    PlainComponent plane{info.max_h_samp_factor / component.h_samp_factor,
                         info.max_v_samp_factor / component.v_samp_factor,
                         int(component.downsampled_width),
                         int(component.downsampled_height),
                         {}};
    plane.samples.resize(std::size_t(plane.width * plane.height));
    for (int y = 0; y < plane.height; ++y) {
      const JBLOCKROW blocks = (*info.mem->access_virt_barray)(
          reinterpret_cast<j_common_ptr>(&info), arrays[c], JDIMENSION(y / 8), 1, FALSE)[0];
      for (int x = 0; x < plane.width; ++x) {
        const JCOEF* block = blocks[x / 8];
        double sum = 0;
        for (int v = 0; v < 8; ++v) {
          for (int u = 0; u < 8; ++u) {
            const double cu = u == 0 ? 1 / std::numbers::sqrt2 : 1;
            const double cv = v == 0 ? 1 / std::numbers::sqrt2 : 1;
            sum += cu * cv * block[8 * v + u] * component.quant_table->quantval[8 * v + u] *
                   std::cos((2 * (x % 8) + 1) * u * std::numbers::pi / 16) *
                   std::cos((2 * (y % 8) + 1) * v * std::numbers::pi / 16);
          }
        }
        plane.samples[std::size_t(y * plane.width + x)] = std::clamp(sum / 4 + 128, 0.0, 255.0);
      }
    }
    picture.components.push_back(std::move(plane));
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return picture;
}

// The stored plane at a full-size position, by the fancy weights.
double fancy(const PlainComponent& plane, const std::vector<double>& values, int x, int y) {
  const double cx = (x + 0.5) / plane.factorAcross - 0.5;
  const double cy = (y + 0.5) / plane.factorDown - 0.5;
  const int x0 = int(std::floor(cx));
  const int y0 = int(std::floor(cy));
  const auto value = [&](int sx, int sy) {
    return values[std::size_t(std::clamp(sy, 0, plane.height - 1) * plane.width +
                              std::clamp(sx, 0, plane.width - 1))];
  };
  const double wx = cx - x0;
  const double wy = cy - y0;
  return (1 - wy) * ((1 - wx) * value(x0, y0) + wx * value(x0 + 1, y0)) +
         wy * ((1 - wx) * value(x0, y0 + 1) + wx * value(x0 + 1, y0 + 1));
}

// The 3 × 3 box mean, the sample beyond an edge the edge's own.
std::vector<double> box(const std::vector<double>& values, int width, int height) {
  const auto reflect = [](int i, int n) { return i < 0 ? -i - 1 : i >= n ? 2 * n - i - 1 : i; };
  std::vector<double> out(values.size());
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double sum = 0;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          sum += values[std::size_t(reflect(y + dy, height) * width + reflect(x + dx, width))];
      out[std::size_t(y * width + x)] = sum / 9;
    }
  }
  return out;
}

// Component c at full size: as stored, guided by luma, or by the fancy
// weights.
std::vector<double> fullSize(const PlainPicture& picture, std::size_t c) {
  const PlainComponent& plane = picture.components[c];
  const PlainComponent& luma = picture.components[0];
  const int width = picture.width;
  const int height = picture.height;
  std::vector<double> out(std::size_t(width * height));
  const bool lumaGuides = (picture.space == JCS_YCbCr || picture.space == JCS_YCCK) &&
                          luma.factorAcross == 1 && luma.factorDown == 1 && c != 0 && c != 3;
  std::vector<double> slope(plane.samples.size(), 0.0);
  std::vector<double> offset = plane.samples;
  if (lumaGuides) {
    std::vector<double> yd(plane.samples.size());
    for (int y = 0; y < plane.height; ++y) {
      for (int x = 0; x < plane.width; ++x) {
        double sum = 0;
        for (int dy = 0; dy < plane.factorDown; ++dy)
          for (int dx = 0; dx < plane.factorAcross; ++dx)
            sum += luma.at(std::min(x * plane.factorAcross + dx, width - 1),
                           std::min(y * plane.factorDown + dy, height - 1));
        yd[std::size_t(y * plane.width + x)] = sum / (plane.factorAcross * plane.factorDown);
      }
    }
    std::vector<double> yc(yd.size());
    std::vector<double> yy(yd.size());
    for (std::size_t i = 0; i < yd.size(); ++i) {
      yc[i] = yd[i] * plane.samples[i];
      yy[i] = yd[i] * yd[i];
    }
    const auto b = [&](const std::vector<double>& v) { return box(v, plane.width, plane.height); };
    const std::vector<double> mY = b(yd), mC = b(plane.samples), mYC = b(yc), mYY = b(yy);
    for (std::size_t i = 0; i < yd.size(); ++i) {
      slope[i] = (mYC[i] - mY[i] * mC[i]) / (mYY[i] - mY[i] * mY[i] + 4);
      offset[i] = mC[i] - slope[i] * mY[i];
    }
    slope = b(slope);
    offset = b(offset);
  }
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double value = plane.at(x, y);
      if (plane.factorAcross != 1 || plane.factorDown != 1) {
        value = fancy(plane, offset, x, y);
        if (lumaGuides) value += fancy(plane, slope, x, y) * luma.at(x, y);
      }
      out[std::size_t(y * width + x)] = value;
    }
  }
  return out;
}

// The picture's samples at 16 bits, as the decode's formulas give them.
std::vector<std::uint16_t> referenceDecode(const std::vector<std::uint8_t>& jpeg) {
  const PlainPicture picture = plainlyDecoded(jpeg);
  std::vector<std::vector<double>> planes;
  for (std::size_t c = 0; c < picture.components.size(); ++c)
    planes.push_back(fullSize(picture, c));
  const auto code = [](double v) {
    return static_cast<std::uint16_t>(std::lround(std::clamp(v, 0.0, 255.0) * 257));
  };
  const auto clamped = [](double v) { return std::clamp(v, 0.0, 255.0); };
  std::vector<std::uint16_t> out;
  for (std::size_t i = 0; i < planes[0].size(); ++i) {
    if (planes.size() == 1) {
      out.push_back(code(planes[0][i]));
      continue;
    }
    double r = planes[0][i], g = planes[1][i], b = planes[2][i];
    if (picture.space == JCS_YCbCr || picture.space == JCS_YCCK) {
      const double y = r, cb = g - 128, cr = b - 128;
      r = clamped(y + 1.402 * cr);
      g = clamped(y - 0.344136 * cb - 0.714136 * cr);
      b = clamped(y + 1.772 * cb);
    }
    if (picture.space == JCS_YCCK) r = 255 - r, g = 255 - g, b = 255 - b;
    if (planes.size() == 4) {
      const double k = planes[3][i];
      r = r * k / 255, g = g * k / 255, b = b * k / 255;
    }
    for (const double v : {r, g, b}) out.push_back(code(v));
  }
  return out;
}

// Every row through the reader at full depth, in bands of `band` rows.
std::vector<std::uint16_t> readerDecode(const std::vector<std::uint8_t>& jpeg,
                                        std::int32_t band = 64) {
  const std::unique_ptr<PictureReader> reader = jpegFormat().openReader(jpeg, ReadDepth::Full);
  EXPECT_EQ(reader->layout().bits, 16);
  EXPECT_EQ(reader->storedBits(), 8);
  std::vector<std::uint16_t> out(reader->rowBytes() / 2 * std::size_t(reader->height()));
  std::int32_t rows = 0;
  while (const std::int32_t read = reader->readRows(
             reinterpret_cast<std::uint8_t*>(out.data()) + std::size_t(rows) * reader->rowBytes(),
             std::min(band, reader->height() - rows + 1)))
    rows += read;
  EXPECT_EQ(rows, reader->height());
  return out;
}

struct DecodeCase {
  const char* name;
  std::vector<std::uint8_t> jpeg;
  std::int32_t band = 64;
};

// The reader sums the same terms in another order (the DCT separably, the
// box means by rows then columns), which moves a value by about 1e-12 of a
// code; rounded to 16 bits, only a value within that of a half step can come
// out one step apart.
TEST(FullPrecisionDecode, EveryKindOfFileDecodesByTheFormulas) {
  const FixtureImage colour = sceneFixture(FixtureColour::Rgb, 53, 45);
  const std::vector<DecodeCase> cases = {
      {"4:4:4", jpegOf(colour, Sampling{1, 1})},
      {"4:2:2", jpegOf(colour, Sampling{2, 1})},
      {"4:2:0", jpegOf(colour, Sampling{2, 2})},
      {"4:4:0", jpegOf(colour, Sampling{1, 2})},
      {"4:1:1", jpegOf(colour, Sampling{4, 1})},
      {"4:2:0 taller than one band",
       jpegOf(sceneFixture(FixtureColour::Rgb, 21, 301), Sampling{2, 2})},
      {"4:2:0 read a row at a time", jpegOf(colour, Sampling{2, 2}), 1},
      {"grey", jpegOf(sceneFixture(FixtureColour::Grey, 37, 29), std::nullopt)},
      {"progressive 4:2:0", jpegOf(colour, Sampling{2, 2}, true)},
      {"progressive grey", jpegOf(sceneFixture(FixtureColour::Grey, 37, 29), std::nullopt, true)},
      {"restart markers", jpegOf(colour, Sampling{2, 2}, false, 1)},
      {"RGB stored", compressFixtureWith(
                         colour, [](j_compress_ptr info) { jpeg_set_colorspace(info, JCS_RGB); })},
      {"CMYK", jpegOf(sceneFixture(FixtureColour::Cmyk, 29, 23), std::nullopt)},
      {"YCCK", jpegOf(sceneFixture(FixtureColour::Ycck, 31, 19), std::nullopt)},
  };
  for (const DecodeCase& file : cases) {
    const std::vector<std::uint16_t> expected = referenceDecode(file.jpeg);
    const std::vector<std::uint16_t> decoded = readerDecode(file.jpeg, file.band);
    ASSERT_EQ(decoded.size(), expected.size()) << file.name;
    int worst = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
      worst = std::max(worst, std::abs(int(decoded[i]) - int(expected[i])));
    EXPECT_LE(worst, 1) << file.name;
  }
}

// libjpeg's own decode with its floating-point DCT, to 8 bits.
std::vector<std::uint8_t> libjpegFloatDecode(const std::vector<std::uint8_t>& jpeg) {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, jpeg.data(), static_cast<unsigned long>(jpeg.size()));
  jpeg_read_header(&info, TRUE);
  info.dct_method = JDCT_FLOAT;
  jpeg_start_decompress(&info);
  const std::size_t rowBytes = std::size_t(info.output_width) * std::size_t(info.output_components);
  std::vector<std::uint8_t> samples(rowBytes * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = samples.data() + info.output_scanline * rowBytes;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return samples;
}

// Where libjpeg rounds once, at the end of its DCT (grey; colour stored as
// R, G, B, with no conversion after it), the full decode rounded to 8 bits
// is its decode within a code, and mostly exactly. (Converted colour is not
// comparable so: libjpeg rounds Y, Cb and Cr before converting, which can
// move blue by 0.5 + 1.772 × 0.5 codes before its own rounding.)
TEST(FullPrecisionDecode, RoundedTo8BitsItIsLibjpegsFloatDecodeWithinACode) {
  const std::vector<DecodeCase> cases = {
      {"grey", jpegOf(sceneFixture(FixtureColour::Grey, 61, 35), std::nullopt)},
      {"RGB stored", compressFixtureWith(sceneFixture(FixtureColour::Rgb, 61, 35),
                                         [](j_compress_ptr info) {
                                           jpeg_set_quality(info, 80, TRUE);
                                           jpeg_set_colorspace(info, JCS_RGB);
                                         })},
  };
  for (const DecodeCase& file : cases) {
    const std::vector<std::uint16_t> full = readerDecode(file.jpeg);
    const std::vector<std::uint8_t> stored = libjpegFloatDecode(file.jpeg);
    ASSERT_EQ(full.size(), stored.size()) << file.name;
    int worst = 0;
    int differing = 0;
    for (std::size_t i = 0; i < stored.size(); ++i) {
      const int rounded = (full[i] + 128) / 257;
      worst = std::max(worst, std::abs(rounded - int(stored[i])));
      differing += rounded != stored[i];
    }
    EXPECT_LE(worst, 1) << file.name;
    EXPECT_LT(differing * 20, int(stored.size())) << file.name;
  }
}

// Chroma stored at half size across a sharp luma edge: the guided filter
// gives each side of the edge its own colour, where the fancy weights smear
// the colour of one side over the other.
TEST(GuidedUpsampling, ChromaFollowsTheLumaEdge) {
  constexpr std::int32_t kWidth = 24;
  constexpr std::int32_t kHeight = 8;
  constexpr std::int32_t kEdge = 11;  // inside a 2 × 2 cell of chroma
  const auto trueLuma = [](std::int32_t x) { return x < kEdge ? 50.0 : 200.0; };
  const auto trueChroma = [](std::int32_t x) { return x < kEdge ? 190.0 : 70.0; };
  PlaneStrip luma;
  luma.reset(kWidth, kHeight, kWidth, 0, kHeight);
  for (std::int32_t y = 0; y < kHeight; ++y)
    for (std::int32_t x = 0; x < kWidth; ++x) luma.row(y)[x] = trueLuma(x);
  PlaneStrip chroma;
  chroma.reset(kWidth / 2, kHeight / 2, kWidth / 2, 0, kHeight / 2);
  for (std::int32_t y = 0; y < kHeight / 2; ++y)
    for (std::int32_t x = 0; x < kWidth / 2; ++x)
      chroma.row(y)[x] = (trueChroma(2 * x) + trueChroma(2 * x + 1)) / 2;

  std::vector<double> guided(kWidth * kHeight);
  std::vector<double> fancy(kWidth * kHeight);
  UpsamplingWorkspace workspace;
  upsampleBand({2, 2, &chroma}, &luma, kWidth, kHeight, 0, kHeight, guided.data(), workspace);
  upsampleBand({2, 2, &chroma}, nullptr, kWidth, kHeight, 0, kHeight, fancy.data(), workspace);
  for (std::int32_t x = kEdge - 2; x <= kEdge + 1; ++x) {
    const double guidedError = std::abs(guided[std::size_t(3 * kWidth + x)] - trueChroma(x));
    const double fancyError = std::abs(fancy[std::size_t(3 * kWidth + x)] - trueChroma(x));
    EXPECT_LT(guidedError, 8.0) << "column " << x;
    EXPECT_LT(guidedError * 3, fancyError) << "column " << x;
  }
  // Far from the edge, both give the flat colour.
  EXPECT_NEAR(guided[3 * kWidth + 2], 190.0, 1e-9);
  EXPECT_NEAR(guided[3 * kWidth + 21], 70.0, 1e-9);
}

TEST(FullPrecisionDecode, TwoComponentsFailAsInTheStoredDecode) {
  const std::vector<std::uint8_t> jpeg = compressFixtureWith(
      patternFixture(FixtureColour::TwoComponents, 16, 16), [](j_compress_ptr) {});
  for (const ReadDepth depth : {ReadDepth::Stored, ReadDepth::Full}) {
    try {
      jpegFormat().openReader(jpeg, depth);
      ADD_FAILURE() << "opened";
    } catch (const JpegFailure& failure) {
      EXPECT_EQ(failure.code(), JERR_CONVERSION_NOTIMPL);
    }
  }
}

}  // namespace
}  // namespace unveil
