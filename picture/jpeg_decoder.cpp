#include "jpeg_decoder.h"

#include <cstring>

#include "failure.h"
#include "jpeg_error_manager.h"

namespace unveil {
namespace {

// One decompression. The stages below run libjpeg under setjmp and return 0
// or libjpeg's message code; each keeps only trivially destructible locals.
struct Decompression {
  jpeg_decompress_struct info;
  JpegErrorManager errors;

  Decompression() {
    std::memset(&info, 0, sizeof info);
    info.err = installJpegErrorManager(errors);
  }
  ~Decompression() { jpeg_destroy_decompress(&info); }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;
};

int readHeader(Decompression* decompression, const unsigned char* data, unsigned long size) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jpeg_create_decompress(info);
  // An empty buffer already fails here with JERR_INPUT_EMPTY.
  jpeg_mem_src(info, data, size);
  jpeg_read_header(info, TRUE);

  info->scale_num = 1;
  info->scale_denom = 1;
  info->dct_method = JDCT_FLOAT;
  info->do_fancy_upsampling = TRUE;
  info->do_block_smoothing = TRUE;
  // The output colour space stays libjpeg's default for the file: RGB for
  // three components, greyscale for one, CMYK for four (YCCK converted).
  if (info->out_color_space == JCS_GRAYSCALE) {
    // With one output component libjpeg always takes its one-pass quantiser.
    info->quantize_colors = TRUE;
    info->desired_number_of_colors = 236;
    info->dither_mode = JDITHER_FS;
  }
  return 0;
}

int startDecompression(Decompression* decompression) {
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jpeg_start_decompress(&decompression->info);
  return 0;
}

// Rows go straight into the picture's memory (rowBytes apart), except CMYK,
// which passes through a libjpeg-owned row and becomes R, G, B.
int readRows(Decompression* decompression, std::uint8_t* pixels, std::size_t rowBytes) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  const bool cmyk = info->out_color_space == JCS_CMYK;
  JSAMPARRAY cmykRow = nullptr;
  if (cmyk) {
    cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info), JPOOL_IMAGE,
                                         info->output_width * 4, 1);
  }
  while (info->output_scanline < info->output_height) {
    std::uint8_t* target = pixels + info->output_scanline * rowBytes;
    JSAMPROW row = cmyk ? cmykRow[0] : target;
    jpeg_read_scanlines(info, &row, 1);
    if (!cmyk) continue;
    // R = C × K div 255 and so on, the bytes as stored (no Adobe inversion).
    for (JDIMENSION x = 0; x < info->output_width; ++x) {
      const unsigned key = row[4 * x + 3];
      target[3 * x] = static_cast<std::uint8_t>(row[4 * x] * key / 255);
      target[3 * x + 1] = static_cast<std::uint8_t>(row[4 * x + 1] * key / 255);
      target[3 * x + 2] = static_cast<std::uint8_t>(row[4 * x + 2] * key / 255);
    }
  }
  jpeg_finish_decompress(info);
  return 0;
}

void throwOnError(int code) {
  if (code != 0) throw JpegFailure(code);
}

}  // namespace

Picture decodeJpeg(std::span<const std::uint8_t> data) {
  Decompression decompression;
  jpeg_decompress_struct& info = decompression.info;

  throwOnError(readHeader(&decompression, data.data(), data.size()));
  // Before libjpeg allocates its buffers for the whole picture.
  Picture::requireWithinLimit(info.image_width, info.image_height);
  // Two components, or more than four, have no colour interpretation here;
  // libjpeg itself gives this code when asked to convert them.
  const J_COLOR_SPACE space = info.out_color_space;
  if (space != JCS_RGB && space != JCS_GRAYSCALE && space != JCS_CMYK) {
    throw JpegFailure(JERR_CONVERSION_NOTIMPL);
  }
  throwOnError(startDecompression(&decompression));

  const auto width = static_cast<std::int32_t>(info.output_width);
  const auto height = static_cast<std::int32_t>(info.output_height);
  Picture picture;
  if (space == JCS_GRAYSCALE) {
    std::vector<PackedColor> palette;
    for (int index = 0; index < info.actual_number_of_colors; ++index) {
      const std::int32_t grey = info.colormap[0][index];
      palette.push_back(packColor(grey, grey, grey));
    }
    picture = Picture::greyPalette(width, height, std::move(palette));
  } else {
    picture = Picture::directColour(width, height);
  }
  throwOnError(readRows(&decompression, picture.row(0),
                        static_cast<std::size_t>(width) * picture.bytesPerPixel()));
  return picture;
}

}  // namespace unveil
