#include "picture_downscale.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "row_bands.h"

namespace unveil {

namespace {

// First picture column (or row) of each block, and one past the last block.
// With at least as many picture pixels as blocks, every block holds one.
std::vector<std::int32_t> blockStarts(std::int32_t pictureExtent, std::int32_t blocks) {
  std::vector<std::int32_t> starts(static_cast<std::size_t>(blocks) + 1);
  for (std::int32_t block = 0; block <= blocks; ++block) {
    starts[static_cast<std::size_t>(block)] =
        static_cast<std::int32_t>(static_cast<std::int64_t>(block) * pictureExtent / blocks);
  }
  return starts;
}

// `Sum` holds a block's column of values: 16 bits while a block has at most
// 257 rows (257 × 255 < 2^16), which doubles the width of the vector adds.
template <typename Sum>
struct Reduction {
  const Picture& picture;
  const std::vector<std::int32_t>& columns;
  const std::vector<std::int32_t>& rows;
  QImage& image;

  // Output rows [firstRow, endRow). Each block's rows are first added up
  // straight down, a whole picture row at a time (which the compiler turns
  // into vector additions), then the column sums of each block are added
  // across and divided once.
  void run(std::int32_t firstRow, std::int32_t endRow) const {
    const bool direct = picture.kind() == PictureKind::DirectColour;
    const std::size_t channels = direct ? 3 : 1;
    const std::size_t rowValues = static_cast<std::size_t>(picture.width()) * channels;
    const std::array<std::uint8_t, 256> greys = greysOf(picture.palette());
    std::vector<Sum> columnSums(rowValues);
    std::vector<std::uint8_t> greyRow(direct ? 0 : rowValues);
    for (std::int32_t y = firstRow; y < endRow; ++y) {
      std::fill(columnSums.begin(), columnSums.end(), Sum{0});
      const std::int32_t top = rows[static_cast<std::size_t>(y)];
      const std::int32_t bottom = rows[static_cast<std::size_t>(y) + 1];
      for (std::int32_t pictureRow = top; pictureRow < bottom; ++pictureRow) {
        const std::uint8_t* source = picture.row(pictureRow);
        if (!direct) {
          for (std::size_t x = 0; x < rowValues; ++x) greyRow[x] = greys[source[x]];
          source = greyRow.data();
        }
        Sum* sums = columnSums.data();
        for (std::size_t value = 0; value < rowValues; ++value) {
          sums[value] = static_cast<Sum>(sums[value] + source[value]);
        }
      }
      auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
      const auto blockRows = static_cast<std::uint32_t>(bottom - top);
      for (std::int32_t x = 0; x < image.width(); ++x) {
        const std::int32_t left = columns[static_cast<std::size_t>(x)];
        const std::int32_t right = columns[static_cast<std::size_t>(x) + 1];
        const std::uint32_t count = blockRows * static_cast<std::uint32_t>(right - left);
        std::uint32_t sum[3] = {0, 0, 0};
        const Sum* column = columnSums.data() + static_cast<std::size_t>(left) * channels;
        for (std::int32_t pictureColumn = left; pictureColumn < right; ++pictureColumn) {
          for (std::size_t channel = 0; channel < channels; ++channel)
            sum[channel] += column[channel];
          column += channels;
        }
        if (!direct) sum[1] = sum[2] = sum[0];
        // Rounded to the nearest value.
        target[x] = qRgb(static_cast<int>((sum[0] + count / 2) / count),
                         static_cast<int>((sum[1] + count / 2) / count),
                         static_cast<int>((sum[2] + count / 2) / count));
      }
    }
  }
};

// The image's rows in bands on the cores that are free (row_bands.h), as
// many as the picture's pixels are worth.
template <typename Sum>
void reduceOnCores(const Reduction<Sum>& reduction) {
  const Picture& picture = reduction.picture;
  forRowBands(
      reduction.image.height(), std::int64_t{picture.width()} * picture.height(),
      [&](std::int32_t firstRow, std::int32_t endRow, int) { reduction.run(firstRow, endRow); });
}

}  // namespace

QImage downscaledImage(const Picture& picture, QSize size) {
  if (size.width() < 1 || size.height() < 1 || size.width() > picture.width() ||
      size.height() > picture.height()) {
    throw std::invalid_argument("downscaledImage: the size must lie between 1 and the picture's");
  }
  QImage image(size, QImage::Format_RGB32);
  const auto columns = blockStarts(picture.width(), size.width());
  const auto rows = blockStarts(picture.height(), size.height());
  const std::int32_t tallestBlock = (picture.height() + size.height() - 1) / size.height();
  if (tallestBlock <= 257) {
    reduceOnCores(Reduction<std::uint16_t>{picture, columns, rows, image});
  } else {
    reduceOnCores(Reduction<std::uint32_t>{picture, columns, rows, image});
  }
  return image;
}

}  // namespace unveil
