#include "picture_format.h"

#include <stdexcept>

namespace unveil {

namespace {

// A format's row writer given samples: the colour samples of 8 bits, as
// picture rows.
class RowWriterOfSamples final : public SampleWriter {
 public:
  RowWriterOfSamples(std::unique_ptr<PictureWriter> writer, std::int32_t width,
                     const SampleLayout& layout)
      : writer_(std::move(writer)),
        width_(static_cast<std::size_t>(width)),
        layout_(layout),
        rows_(width_ * static_cast<std::size_t>(layout.colourChannels)) {}

  void writeSamples(const std::uint16_t* rows, std::int32_t count) override {
    const std::size_t rowSamples = width_ * layout_.samplesPerPixel();
    for (std::int32_t row = 0; row < count; ++row) {
      samplesToPictureRows(rows + static_cast<std::size_t>(row) * rowSamples, width_, layout_,
                           rows_.data());
      writer_->writeRows(rows_.data(), 1);
    }
  }
  void finish() override { writer_->finish(); }

 private:
  std::unique_ptr<PictureWriter> writer_;
  std::size_t width_;
  SampleLayout layout_;
  std::vector<std::uint8_t> rows_;
};

}  // namespace

SampleLayout PictureReader::sampleLayout() const {
  return SampleLayout{kind() == PictureKind::GreyPalette ? 1 : 3, false, 8};
}

std::int32_t PictureReader::readSamples(std::uint16_t* destination, std::int32_t maximumRows) {
  std::vector<std::uint8_t> rows(rowBytes() * static_cast<std::size_t>(maximumRows));
  const std::int32_t count = readRows(rows.data(), maximumRows);
  pictureRowsToSamples(rows.data(), static_cast<std::size_t>(width()) * count, kind(), palette(),
                       destination);
  return count;
}

std::unique_ptr<SampleWriter> PictureFormat::openSampleWriter(
    FileReplacement& destination, std::int32_t width, std::int32_t height,
    const SampleLayout& layout, const PictureMetadata& metadata) const {
  if (layout.bits > deepestBits())
    throw std::invalid_argument("samples deeper than the format stores");
  const bool grey = layout.colourChannels == 1;
  return std::make_unique<RowWriterOfSamples>(
      openWriter(destination, width, height,
                 grey ? PictureKind::GreyPalette : PictureKind::DirectColour,
                 grey ? everyGreyPalette() : std::vector<PackedColor>{}, metadata),
      width, layout);
}

Picture pictureForRowsOf(const PictureReader& reader, std::int32_t rows) {
  return reader.kind() == PictureKind::GreyPalette
             ? Picture::greyPalette(reader.width(), rows, reader.palette())
             : Picture::directColour(reader.width(), rows);
}

Picture readWholePicture(PictureReader& reader) {
  Picture picture = pictureForRowsOf(reader, reader.height());
  // The picture's rows lie one after another, as readRows writes them.
  reader.readRows(picture.row(0), reader.height());
  return picture;
}

std::unique_ptr<PictureReader> PictureFormat::openReader(const std::string& path) const {
  return openReader(openFileForReading(path), path);
}

Picture PictureFormat::decode(std::span<const std::uint8_t> bytes) const {
  return readWholePicture(*openReader(bytes));
}

std::vector<std::uint8_t> PictureFormat::encode(const Picture& picture,
                                                const PictureMetadata& metadata) const {
  std::vector<std::uint8_t> bytes;
  const std::unique_ptr<PictureWriter> writer = openWriter(
      bytes, picture.width(), picture.height(), picture.kind(), picture.palette(), metadata);
  // The picture's rows lie one after another, as writeRows takes them.
  writer->writeRows(picture.row(0), picture.height());
  writer->finish();
  return bytes;
}

}  // namespace unveil
