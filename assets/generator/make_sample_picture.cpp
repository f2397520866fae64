// Makes the built-in sample picture from a photograph: the photograph resized
// to 1152 × 768 by area averaging, then seen through a uniform tinted layer,
// written as an uncompressed 24-bit BMP.
//
// The layer works per channel in linear light, the same for every pixel: it
// passes a fraction `transmitted` of the scene's light and adds light of its
// own colour, `added`:
//
//     observed = transmitted × scene + added
//
// Both are solved per channel so that the scene's darkest and brightest
// values land exactly on the channel ranges below, a strong blue veil. The
// ranges are what the point finder reports on the sample picture, so the
// program checks them on its own output.
//
// Usage: make_sample_picture <photograph.png> <sample_picture.bmp>

#include <png.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bmp_file.h"
#include "failure.h"
#include "file_io.h"
#include "picture.h"

namespace {

constexpr int kWidth = 1152;
constexpr int kHeight = 768;

struct ChannelRange {
  int lowest;
  int highest;
};
constexpr std::array<ChannelRange, 3> kTargetRanges = {{{5, 181}, {72, 128}, {179, 193}}};

// sRGB transfer curve, value in 0..1 to linear light and back.
double toLinear(double value) {
  return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}
double toEncoded(double linear) {
  return linear <= 0.0031308 ? linear * 12.92 : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

struct LinearImage {
  int width = 0;
  int height = 0;
  std::vector<double> samples;  // R, G, B per pixel, rows top to bottom
  double& at(int x, int y, int channel) {
    return samples[(static_cast<std::size_t>(y) * width + x) * 3 + channel];
  }
};

LinearImage readPng(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) {
    throw std::runtime_error("cannot read " + path + ": " + image.message);
  }
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) {
    throw std::runtime_error("cannot decode " + path + ": " + image.message);
  }
  LinearImage linear{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  linear.samples.resize(bytes.size());
  std::transform(bytes.begin(), bytes.end(), linear.samples.begin(),
                 [](png_byte value) { return toLinear(value / 255.0); });
  return linear;
}

// The weight of source cell [index, index + 1) inside [start, end).
double overlap(int index, double start, double end) {
  return std::max(0.0, std::min(end, index + 1.0) - std::max(start, static_cast<double>(index)));
}

// Each output pixel is the mean of the source area it covers, in linear
// light, so no detail aliases and no edge darkens.
LinearImage resizeByAreaAveraging(LinearImage& source, int width, int height) {
  LinearImage result{width, height,
                     std::vector<double>(static_cast<std::size_t>(width) * height * 3)};
  const double scaleX = static_cast<double>(source.width) / width;
  const double scaleY = static_cast<double>(source.height) / height;
  for (int y = 0; y < height; ++y) {
    const double top = y * scaleY;
    const double bottom = top + scaleY;
    for (int x = 0; x < width; ++x) {
      const double left = x * scaleX;
      const double right = left + scaleX;
      std::array<double, 3> sum{};
      double weightSum = 0;
      for (int sy = static_cast<int>(top); sy < std::min<int>(source.height, std::ceil(bottom));
           ++sy) {
        const double weightY = overlap(sy, top, bottom);
        for (int sx = static_cast<int>(left); sx < std::min<int>(source.width, std::ceil(right));
             ++sx) {
          const double weight = weightY * overlap(sx, left, right);
          for (int channel = 0; channel < 3; ++channel)
            sum[channel] += weight * source.at(sx, sy, channel);
          weightSum += weight;
        }
      }
      for (int channel = 0; channel < 3; ++channel)
        result.at(x, y, channel) = sum[channel] / weightSum;
    }
  }
  return result;
}

unveil::Picture layTintedLayer(LinearImage& scene) {
  unveil::Picture picture = unveil::Picture::directColour(scene.width, scene.height);
  std::array<std::array<int, 3>, 2> extremes{};  // lowest, highest channel value written
  for (int channel = 0; channel < 3; ++channel) {
    double darkest = 1;
    double brightest = 0;
    for (std::size_t index = channel; index < scene.samples.size(); index += 3) {
      darkest = std::min(darkest, scene.samples[index]);
      brightest = std::max(brightest, scene.samples[index]);
    }
    const double lowest = toLinear(kTargetRanges[channel].lowest / 255.0);
    const double highest = toLinear(kTargetRanges[channel].highest / 255.0);
    const double transmitted = (highest - lowest) / (brightest - darkest);
    const double added = lowest - transmitted * darkest;
    std::printf("channel %c: scene %.6f..%.6f, layer transmits %.4f and adds %.6f\n",
                "RGB"[channel], darkest, brightest, transmitted, added);
    if (transmitted > 1 || added < 0) {
      throw std::runtime_error("the photograph's range does not allow a physical layer");
    }
    extremes[0][channel] = 255;
    extremes[1][channel] = 0;
    for (int y = 0; y < scene.height; ++y) {
      std::uint8_t* row = picture.row(y);
      for (int x = 0; x < scene.width; ++x) {
        const double observed = transmitted * scene.at(x, y, channel) + added;
        const int value =
            std::clamp(static_cast<int>(std::lround(255 * toEncoded(observed))), 0, 255);
        row[3 * x + channel] = static_cast<std::uint8_t>(value);
        extremes[0][channel] = std::min(extremes[0][channel], value);
        extremes[1][channel] = std::max(extremes[1][channel], value);
      }
    }
    if (extremes[0][channel] != kTargetRanges[channel].lowest ||
        extremes[1][channel] != kTargetRanges[channel].highest) {
      throw std::runtime_error(std::string("channel ") + "RGB"[channel] + " misses its range");
    }
  }
  return picture;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <photograph.png> <sample_picture.bmp>\n", argv[0]);
    return 2;
  }
  try {
    LinearImage photograph = readPng(argv[1]);
    LinearImage scene = resizeByAreaAveraging(photograph, kWidth, kHeight);
    const unveil::Picture picture = layTintedLayer(scene);
    unveil::replaceFile(argv[2], unveil::encodeBmp(picture));
    std::printf("wrote %s, %d × %d\n", argv[2], picture.width(), picture.height());
    return 0;
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "make_sample_picture: %s\n", failure.what());
    return 1;
  }
}
