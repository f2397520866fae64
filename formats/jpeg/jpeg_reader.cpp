#include "jpeg_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>

#include "failure.h"
#include "full_precision_decode.h"
#include "jpeg_error_manager.h"
#include "jpeg_metadata.h"

namespace unveil {
namespace {

// The most scans a file may have. libjpeg's own progressions have 6 (grey)
// to 18 (four components) scans and optimising encoders rarely pass 20, but
// every scan of a progressive file is a pass over the whole picture: a small
// file of thousands of scans takes minutes. So a picture may have at most
// 100 scans, and fewer when it is large, in proportion to its size but never
// below 20: at 16384 × 16384 a picture of 20 refinement scans, the slowest
// kind, decodes in seconds.
constexpr int kMostScans = 100;
constexpr int kFewestScansRefused = 20;
constexpr std::int64_t kScanPixelBudget = std::int64_t{kMostScans} << 25;

int maximumScansFor(std::int64_t pixels) {
  return static_cast<int>(std::clamp<std::int64_t>(
      kScanPixelBudget / std::max<std::int64_t>(pixels, 1), kFewestScansRefused, kMostScans));
}

// A code of our own, past libjpeg's last, for the monitor's stop.
constexpr int kTooManyScansCode = JMSG_LASTMSGCODE + 1;

// libjpeg's progress monitor, called between the rows of every scan while
// jpeg_start_decompress reads a multi-scan file whole; it stops a file once
// it has begun one scan too many.
struct ScanLimit {
  jpeg_progress_mgr manager{};  // first, so libjpeg's pointer to it is one to the whole
  int maximumScans = kMostScans;
};

void stopAfterTooManyScans(j_common_ptr coder) {
  const auto* info = reinterpret_cast<j_decompress_ptr>(coder);
  const auto* limit = reinterpret_cast<const ScanLimit*>(info->progress);
  if (info->input_scan_number > limit->maximumScans) raiseJpegError(coder, kTooManyScansCode);
}

// The libjpeg side of one decompression. The stages below run libjpeg under
// setjmp and return 0 or libjpeg's message code; each keeps only trivially
// destructible locals, since the longjmp skips destructors.
struct Decompression {
  jpeg_decompress_struct info;
  JpegErrorManager errors;
  // Four-component output passes through this libjpeg-owned row on its way
  // to R, G, B.
  JSAMPARRAY cmykRow = nullptr;
  // The metadata segments, kept while the header is read.
  JpegSegmentStore segments;
  ScanLimit scanLimit;

  Decompression() {
    std::memset(&info, 0, sizeof info);
    info.err = installJpegErrorManager(errors);
  }
  ~Decompression() { jpeg_destroy_decompress(&info); }
  Decompression(const Decompression&) = delete;
  Decompression& operator=(const Decompression&) = delete;
};

// From the file when there is one, else from the bytes.
int readHeader(Decompression* decompression, std::FILE* file, const unsigned char* data,
               unsigned long size) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jpeg_create_decompress(info);
  // Empty input fails with JERR_INPUT_EMPTY: the memory source at once, the
  // stdio source at its first read.
  if (file != nullptr) {
    jpeg_stdio_src(info, file);
  } else {
    jpeg_mem_src(info, data, size);
  }
  keepMetadataSegments(info, &decompression->segments);
  jpeg_read_header(info, TRUE);
  decompression->scanLimit.manager.progress_monitor = stopAfterTooManyScans;
  decompression->scanLimit.maximumScans =
      maximumScansFor(std::int64_t{info->image_width} * info->image_height);
  info->progress = &decompression->scanLimit.manager;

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

// A multi-scan file is read whole into libjpeg's coefficient buffer here.
int startDecompression(Decompression* decompression) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jpeg_start_decompress(info);
  if (info->out_color_space == JCS_CMYK) {
    decompression->cmykRow = (*info->mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(info),
                                                        JPOOL_IMAGE, info->output_width * 4, 1);
  }
  return 0;
}

// Up to maximumRows rows into destination, rowBytes apart; *rowsRead counts
// them as they come, also when libjpeg stops with an error.
int readScanlines(Decompression* decompression, std::uint8_t* destination, std::size_t rowBytes,
                  std::int32_t maximumRows, std::int32_t* rowsRead) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  const bool cmyk = info->out_color_space == JCS_CMYK;
  while (*rowsRead < maximumRows && info->output_scanline < info->output_height) {
    std::uint8_t* target = destination + static_cast<std::size_t>(*rowsRead) * rowBytes;
    JSAMPROW row = cmyk ? decompression->cmykRow[0] : target;
    if (jpeg_read_scanlines(info, &row, 1) != 1) break;  // only a suspending source stops
    ++*rowsRead;
    if (!cmyk) continue;
    // R = C × K div 255 and so on, the bytes as stored (no Adobe inversion).
    for (JDIMENSION x = 0; x < info->output_width; ++x) {
      const unsigned key = row[4 * x + 3];
      target[3 * x] = static_cast<std::uint8_t>(row[4 * x] * key / 255);
      target[3 * x + 1] = static_cast<std::uint8_t>(row[4 * x + 1] * key / 255);
      target[3 * x + 2] = static_cast<std::uint8_t>(row[4 * x + 2] * key / 255);
    }
  }
  return 0;
}

// The whole file's coefficients, read into libjpeg's arrays, and each
// component's rows of blocks in them. The arrays are libjpeg's memory
// throughout (it never swaps them out to a file here), so the rows stay
// where they are until the decompression finishes.
int readCoefficients(Decompression* decompression, std::vector<CoefficientPlane>* planes) {
  jpeg_decompress_struct* info = &decompression->info;
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jvirt_barray_ptr* arrays = jpeg_read_coefficients(info);
  for (int index = 0; index < info->num_components; ++index) {
    const jpeg_component_info& component = info->comp_info[index];
    CoefficientPlane& plane = (*planes)[static_cast<std::size_t>(index)];
    plane.width = static_cast<std::int32_t>(component.downsampled_width);
    plane.height = static_cast<std::int32_t>(component.downsampled_height);
    plane.widthInBlocks = static_cast<std::int32_t>(component.width_in_blocks);
    // A component no scan reached has no table latched, and only zeros,
    // which any quantiser leaves zero; its table number was never checked,
    // so it is not looked up.
    const JQUANT_TBL* table = component.quant_table;
    for (std::size_t k = 0; k < 64; ++k) plane.quantisers[k] = table ? table->quantval[k] : 0;
    for (JDIMENSION row = 0; row < component.height_in_blocks; ++row) {
      JBLOCKARRAY blocks = (*info->mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(info),
                                                            arrays[index], row, 1, FALSE);
      plane.blockRows.push_back(blocks[0][0]);
    }
  }
  return 0;
}

int finishDecompression(Decompression* decompression) {
  if (setjmp(decompression->errors.jump)) return decompression->errors.code;
  jpeg_finish_decompress(&decompression->info);
  return 0;
}

// How the full-depth decode reads the file's components; nothing for a kind
// it has no colours for.
std::optional<JpegColourModel> colourModelOf(const jpeg_decompress_struct& info) {
  switch (info.jpeg_color_space) {
    case JCS_GRAYSCALE:
      return JpegColourModel::Grey;
    case JCS_YCbCr:
      return info.num_components == 3 ? std::optional(JpegColourModel::YCbCr) : std::nullopt;
    case JCS_RGB:
      return info.num_components == 3 ? std::optional(JpegColourModel::Rgb) : std::nullopt;
    case JCS_CMYK:
      return JpegColourModel::Cmyk;
    case JCS_YCCK:
      return JpegColourModel::Ycck;
    default:
      return std::nullopt;
  }
}

// Full-size samples per stored sample of each component; libjpeg refuses a
// factor that does not divide the largest, and so does this.
std::vector<CoefficientPlane> planesOf(const jpeg_decompress_struct& info) {
  std::vector<CoefficientPlane> planes(static_cast<std::size_t>(info.num_components));
  for (int index = 0; index < info.num_components; ++index) {
    const jpeg_component_info& component = info.comp_info[index];
    if (info.max_h_samp_factor % component.h_samp_factor != 0 ||
        info.max_v_samp_factor % component.v_samp_factor != 0)
      throw JpegFailure(JERR_FRACT_SAMPLE_NOTIMPL);
    planes[std::size_t(index)].factorAcross = info.max_h_samp_factor / component.h_samp_factor;
    planes[std::size_t(index)].factorDown = info.max_v_samp_factor / component.v_samp_factor;
  }
  return planes;
}

}  // namespace

struct JpegReader::State {
  // Declared before the decompression, so libjpeg lets go of it first.
  StdioFile file;
  std::string path;
  Decompression decompression;
  ReadDepth depth = ReadDepth::Stored;
  // The full-depth decode: its picture, its band of rows made and how many
  // of them are handed out.
  std::unique_ptr<FullPrecisionPicture> fullDepth;
  std::vector<std::uint16_t> band;
  std::int32_t bandFirstRow = 0;
  std::int32_t bandRows = 0;
  std::int32_t rowsHanded = 0;
  BandLayout layout;
  PictureMetadata metadata;
  bool finished = false;
  std::exception_ptr failure;

  // Throws for what a stage met: a read error of the file (which libjpeg's
  // stdio source cannot tell from the end of the file) before libjpeg's own.
  void check(int code) const {
    if (file && std::ferror(file.get())) throw cannotOpenFailure(path, errno != 0 ? errno : EIO);
    if (code == JERR_OUT_OF_MEMORY) throw std::bad_alloc();
    if (code == kTooManyScansCode) {
      throw JpegTooManyScansFailure(decompression.scanLimit.maximumScans);
    }
    if (code != 0) throw JpegFailure(code);
  }

  void readHeaderAndMetadata(const unsigned char* data, unsigned long size) {
    errno = 0;
    check(readHeader(&decompression, file.get(), data, size));
    metadata = metadataFromSegments(std::move(decompression.segments), &decompression.info);
    decompression.segments = {};
  }

  void startFullDepth() {
    jpeg_decompress_struct& info = decompression.info;
    const std::optional<JpegColourModel> model = colourModelOf(info);
    if (!model) throw JpegFailure(JERR_CONVERSION_NOTIMPL);
    std::vector<CoefficientPlane> planes = planesOf(info);
    errno = 0;
    check(readCoefficients(&decompression, &planes));
    fullDepth = std::make_unique<FullPrecisionPicture>(static_cast<std::int32_t>(info.image_width),
                                                       static_cast<std::int32_t>(info.image_height),
                                                       *model, std::move(planes));
    layout.colourChannels = fullDepth->colourChannels();
    layout.bits = 16;
  }

  // Up to maximumRows of the full-depth rows into destination.
  std::int32_t readFullDepthRows(std::uint8_t* destination, std::int32_t maximumRows,
                                 std::int32_t height, std::size_t rowBytes) {
    std::int32_t rows = 0;
    while (rows < maximumRows && rowsHanded < height) {
      if (rowsHanded == bandFirstRow + bandRows) {
        bandFirstRow = rowsHanded;
        bandRows = std::min(kFullPrecisionBandRows, height - bandFirstRow);
        band.resize(rowBytes / sizeof(std::uint16_t) * std::size_t(bandRows));
        fullDepth->decodeRows(bandFirstRow, bandRows, band.data());
      }
      const std::int32_t count = std::min(maximumRows - rows, bandFirstRow + bandRows - rowsHanded);
      std::memcpy(destination + std::size_t(rows) * rowBytes,
                  reinterpret_cast<const std::uint8_t*>(band.data()) +
                      std::size_t(rowsHanded - bandFirstRow) * rowBytes,
                  std::size_t(count) * rowBytes);
      rows += count;
      rowsHanded += count;
    }
    return rows;
  }

  void start() {
    if (depth == ReadDepth::Full) return startFullDepth();
    jpeg_decompress_struct& info = decompression.info;
    // Two components, or more than four, have no colour interpretation here;
    // libjpeg itself gives this code when asked to convert them.
    const J_COLOR_SPACE space = info.out_color_space;
    if (space != JCS_RGB && space != JCS_GRAYSCALE && space != JCS_CMYK) {
      throw JpegFailure(JERR_CONVERSION_NOTIMPL);
    }
    errno = 0;
    check(startDecompression(&decompression));

    if (space == JCS_GRAYSCALE) {
      layout.colourChannels = 1;
      for (int index = 0; index < info.actual_number_of_colors; ++index) {
        const std::int32_t grey = info.colormap[0][index];
        layout.palette.push_back(packColor(grey, grey, grey));
      }
    }
  }
};

JpegReader::JpegReader(ByteSource source, ReadDepth depth) : state_(std::make_unique<State>()) {
  state_->depth = depth;
  state_->path = std::move(source.path);
  state_->file = std::move(source.file);
  state_->readHeaderAndMetadata(source.memory.data(),
                                static_cast<unsigned long>(source.memory.size()));
}

void JpegReader::startDecoding() {
  state_->start();
}

JpegReader::~JpegReader() = default;
JpegReader::JpegReader(JpegReader&&) noexcept = default;
JpegReader& JpegReader::operator=(JpegReader&&) noexcept = default;

// The header's sides, which decoding at full size keeps.
std::int32_t JpegReader::width() const {
  return static_cast<std::int32_t>(state_->decompression.info.image_width);
}

std::int32_t JpegReader::height() const {
  return static_cast<std::int32_t>(state_->decompression.info.image_height);
}

const BandLayout& JpegReader::layout() const {
  return state_->layout;
}

const PictureMetadata& JpegReader::metadata() const {
  return state_->metadata;
}

int JpegReader::storedBits() const {
  return 8;
}

std::int32_t JpegReader::rowsRead() const {
  if (state_->fullDepth) return state_->rowsHanded;
  return static_cast<std::int32_t>(state_->decompression.info.output_scanline);
}

std::int32_t JpegReader::readRows(std::uint8_t* destination, std::int32_t maximumRows) {
  if (maximumRows < 1) throw std::invalid_argument("readRows needs room for at least one row");
  State& state = *state_;
  if (state.failure) std::rethrow_exception(state.failure);
  if (state.finished) return 0;
  std::int32_t rows = 0;
  try {
    errno = 0;
    if (state.fullDepth) {
      rows = state.readFullDepthRows(destination, maximumRows, height(), rowBytes());
    } else {
      state.check(readScanlines(&state.decompression, destination, rowBytes(), maximumRows, &rows));
    }
    if (rowsRead() == height()) {
      errno = 0;
      state.check(finishDecompression(&state.decompression));
      state.finished = true;
    }
  } catch (...) {
    state.failure = std::current_exception();
    throw;
  }
  return rows;
}

}  // namespace unveil
