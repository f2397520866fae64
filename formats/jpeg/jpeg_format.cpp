#include "jpeg_format.h"

#include <array>
#include <stdexcept>

#include "jpeg_row_decoder.h"

namespace unveil {
namespace {

constexpr std::string_view kExtensions[] = {".jpg", ".jpeg"};

// Rows of either kind into an encoder that takes R, G, B rows.
class JpegWriter final : public PictureWriter {
 public:
  // `memory` is null when the encoder writes to a file.
  JpegWriter(JpegRowEncoder encoder, PictureKind kind, const std::vector<PackedColor>& palette,
             std::vector<std::uint8_t>* memory)
      : encoder_(std::move(encoder)), kind_(kind), memory_(memory) {
    if (kind_ == PictureKind::GreyPalette) {
      greys_.fill(0);
      for (std::size_t index = 0; index < palette.size() && index < greys_.size(); ++index) {
        greys_[index] = static_cast<std::uint8_t>(splitColor(palette[index]).R);
      }
      rgbRow_.resize(static_cast<std::size_t>(encoder_.width()) * 3);
    }
  }

  void writeRows(const std::uint8_t* rows, std::int32_t count) override {
    if (kind_ == PictureKind::DirectColour) {
      encoder_.writeRows(rows, count);
      return;
    }
    if (count < 0 || count > encoder_.height() - encoder_.rowsWritten()) {
      throw std::invalid_argument("more rows than the picture has left");
    }
    const auto width = static_cast<std::size_t>(encoder_.width());
    for (std::int32_t row = 0; row < count; ++row) {
      const std::uint8_t* indexes = rows + static_cast<std::size_t>(row) * width;
      for (std::size_t x = 0; x < width; ++x) {
        const std::uint8_t grey = greys_[indexes[x]];
        rgbRow_[3 * x] = grey;
        rgbRow_[3 * x + 1] = grey;
        rgbRow_[3 * x + 2] = grey;
      }
      encoder_.writeRows(rgbRow_.data(), 1);
    }
  }

  void finish() override {
    encoder_.finish();
    if (memory_ == nullptr) return;
    const std::span<const std::uint8_t> bytes = encoder_.bytes();
    memory_->assign(bytes.begin(), bytes.end());
  }

 private:
  JpegRowEncoder encoder_;
  PictureKind kind_;
  std::vector<std::uint8_t>* memory_;
  // A grey palette picture: each index's grey, and the row expanded to it.
  std::array<std::uint8_t, 256> greys_{};
  std::vector<std::uint8_t> rgbRow_;
};

}  // namespace

JpegFormat::JpegFormat(const JpegEncoderSettings& settings) : settings_(settings) {}

std::string_view JpegFormat::name() const {
  return "JPEG";
}

std::span<const std::string_view> JpegFormat::extensions() const {
  return kExtensions;
}

bool JpegFormat::recognises(std::span<const std::uint8_t> firstBytes) const {
  // The start-of-image marker.
  return firstBytes.size() >= 2 && firstBytes[0] == 0xFF && firstBytes[1] == 0xD8;
}

bool JpegFormat::writes(MetadataKind kind) const {
  return kind != MetadataKind::Text && kind != MetadataKind::UnicodeText;
}

std::unique_ptr<PictureReader> JpegFormat::openReader(std::span<const std::uint8_t> bytes) const {
  return std::make_unique<JpegRowDecoder>(bytes);
}

std::unique_ptr<PictureReader> JpegFormat::openReader(StdioFile file,
                                                      const std::string& path) const {
  return std::make_unique<JpegRowDecoder>(std::move(file), path);
}

std::unique_ptr<PictureWriter> JpegFormat::openWriter(FileReplacement& destination,
                                                      std::int32_t width, std::int32_t height,
                                                      PictureKind kind,
                                                      const std::vector<PackedColor>& palette,
                                                      const PictureMetadata& metadata) const {
  JpegEncoderSettings settings = settings_;
  settings.metadata = &metadata;
  return std::make_unique<JpegWriter>(JpegRowEncoder(width, height, destination, settings), kind,
                                      palette, nullptr);
}

std::unique_ptr<PictureWriter> JpegFormat::openWriter(std::vector<std::uint8_t>& destination,
                                                      std::int32_t width, std::int32_t height,
                                                      PictureKind kind,
                                                      const std::vector<PackedColor>& palette,
                                                      const PictureMetadata& metadata) const {
  JpegEncoderSettings settings = settings_;
  settings.metadata = &metadata;
  return std::make_unique<JpegWriter>(JpegRowEncoder(width, height, settings), kind, palette,
                                      &destination);
}

std::optional<PictureHeader> JpegFormat::peekHeader(
    std::span<const std::uint8_t> firstBytes) const {
  const auto bigEndian16 = [&](std::size_t at) {
    return static_cast<std::int32_t>(firstBytes[at] << 8 | firstBytes[at + 1]);
  };
  if (!recognises(firstBytes)) return std::nullopt;
  // The marker segments up to the frame header, each FF, its code and its
  // length (which counts itself).
  std::size_t at = 2;
  while (at + 4 <= firstBytes.size()) {
    if (firstBytes[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = firstBytes[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    // SOF0 … SOF15, apart from DHT (C4), JPG (C8) and DAC (CC).
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (!frame) {
      at += 2 + static_cast<std::size_t>(bigEndian16(at + 2));
      continue;
    }
    if (at + 10 > firstBytes.size()) return std::nullopt;
    PictureHeader header;
    header.height = bigEndian16(at + 5);
    header.width = bigEndian16(at + 7);
    const int components = firstBytes[at + 9];
    header.kind = components == 1 ? PictureKind::GreyPalette : PictureKind::DirectColour;
    // A progressive file: libjpeg's coefficients of the whole picture, two
    // bytes each, at most one a sample of every component.
    const bool progressive = marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
    constexpr std::uint64_t kLibjpegBuffers = 1 << 20;
    header.readerBytes =
        kLibjpegBuffers +
        (progressive ? std::uint64_t{2} * components * static_cast<std::uint64_t>(header.width) *
                           static_cast<std::uint64_t>(header.height)
                     : 0);
    return header;
  }
  return std::nullopt;
}

std::unique_ptr<PictureFormat> JpegFormat::atQuality(int quality) const {
  JpegEncoderSettings settings = settings_;
  settings.quality = quality;
  return std::make_unique<JpegFormat>(settings);
}

const PictureFormat& jpegFormat() {
  static const JpegFormat format;
  return format;
}

}  // namespace unveil
