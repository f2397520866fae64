#include "picture_downscale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <thread>
#include <vector>

namespace unveil {

namespace {

// First picture column (or row) of each block, and one past the last block.
std::vector<std::int32_t> blockStarts(std::int32_t pictureExtent, std::int32_t blocks) {
  std::vector<std::int32_t> starts(static_cast<std::size_t>(blocks) + 1);
  for (std::int32_t block = 0; block <= blocks; ++block) {
    starts[static_cast<std::size_t>(block)] =
        static_cast<std::int32_t>(static_cast<std::int64_t>(block) * pictureExtent / blocks);
  }
  return starts;
}

// The three channel values of every palette index; direct colour reads its
// bytes as they are.
using ChannelTable = std::array<std::array<std::uint8_t, 3>, 256>;

ChannelTable channelTableOf(const Picture& picture) {
  ChannelTable table{};
  const auto& palette = picture.palette();
  for (std::size_t index = 0; index < palette.size(); ++index) {
    const Channels channels = splitColor(palette[index]);
    table[index] = {static_cast<std::uint8_t>(channels.R), static_cast<std::uint8_t>(channels.G),
                    static_cast<std::uint8_t>(channels.B)};
  }
  return table;
}

struct Reduction {
  const Picture& picture;
  const ChannelTable& channels;
  const std::vector<std::int32_t>& columns;
  const std::vector<std::int32_t>& rows;
  QImage& image;

  // Output rows [firstRow, endRow): the sums of each block's rows are
  // gathered per output column, then divided once.
  void run(std::int32_t firstRow, std::int32_t endRow) const {
    const std::int32_t width = image.width();
    std::vector<std::uint32_t> sums(static_cast<std::size_t>(width) * 3);
    const bool direct = picture.kind() == PictureKind::DirectColour;
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      std::fill(sums.begin(), sums.end(), 0u);
      const std::int32_t top = rows[static_cast<std::size_t>(y)];
      const std::int32_t bottom = std::max(rows[static_cast<std::size_t>(y) + 1], top + 1);
      for (std::int32_t pictureRow = top; pictureRow < bottom; ++pictureRow) {
        const std::uint8_t* source = picture.row(pictureRow);
        for (std::int32_t x = 0; x < width; ++x) {
          const std::int32_t left = columns[static_cast<std::size_t>(x)];
          const std::int32_t right = std::max(columns[static_cast<std::size_t>(x) + 1], left + 1);
          std::uint32_t red = 0, green = 0, blue = 0;
          if (direct) {
            for (const std::uint8_t* pixel = source + static_cast<std::ptrdiff_t>(left) * 3;
                 pixel < source + static_cast<std::ptrdiff_t>(right) * 3; pixel += 3) {
              red += pixel[0];
              green += pixel[1];
              blue += pixel[2];
            }
          } else {
            for (std::int32_t column = left; column < right; ++column) {
              const auto& value = channels[source[column]];
              red += value[0];
              green += value[1];
              blue += value[2];
            }
          }
          std::uint32_t* sum = sums.data() + static_cast<std::size_t>(x) * 3;
          sum[0] += red;
          sum[1] += green;
          sum[2] += blue;
        }
      }
      auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
      const std::uint32_t blockRows = static_cast<std::uint32_t>(bottom - top);
      for (std::int32_t x = 0; x < width; ++x) {
        const std::int32_t left = columns[static_cast<std::size_t>(x)];
        const std::int32_t right = std::max(columns[static_cast<std::size_t>(x) + 1], left + 1);
        const std::uint32_t count = blockRows * static_cast<std::uint32_t>(right - left);
        const std::uint32_t* sum = sums.data() + static_cast<std::size_t>(x) * 3;
        // Rounded to the nearest value.
        target[x] = qRgb(static_cast<int>((sum[0] + count / 2) / count),
                         static_cast<int>((sum[1] + count / 2) / count),
                         static_cast<int>((sum[2] + count / 2) / count));
      }
    }
  }
};

}  // namespace

QImage downscaledImage(const Picture& picture, QSize size) {
  if (size.width() < 1 || size.height() < 1 || size.width() > picture.width() ||
      size.height() > picture.height()) {
    throw std::invalid_argument("downscaledImage: the size must lie between 1 and the picture's");
  }
  QImage image(size, QImage::Format_RGB32);
  const auto columns = blockStarts(picture.width(), size.width());
  const auto rows = blockStarts(picture.height(), size.height());
  const ChannelTable channels = channelTableOf(picture);
  const Reduction reduction{picture, channels, columns, rows, image};

  // Threads pay off only once a band holds a few megapixels to read.
  const std::int64_t pixels = static_cast<std::int64_t>(picture.width()) * picture.height();
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const auto bands = static_cast<std::int32_t>(std::min<std::int64_t>(
      {cores, std::max<std::int64_t>(1, pixels / 2'000'000), size.height()}));
  std::vector<std::thread> helpers;
  for (std::int32_t band = 1; band < bands; ++band) {
    helpers.emplace_back([&reduction, band, bands, &size] {
      reduction.run(size.height() * band / bands, size.height() * (band + 1) / bands);
    });
  }
  reduction.run(0, size.height() / bands);
  for (std::thread& helper : helpers) helper.join();
  return image;
}

}  // namespace unveil
