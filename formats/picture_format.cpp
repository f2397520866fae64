/*
 * Carries out the steps shared by every format, on top of the virtual readers and writers each one
 * supplies. Opening goes header first, then the size check, then decoding, while peeking stops
 * after the check. Whole pictures pass through in a single call when the pixel layouts already
 * agree, and otherwise in bands of kBandRows rows converted on the way, so only one band is held
 * besides the picture.
 */
#include "picture_format.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <stdexcept>

#include "failure.h"

namespace unveil {

Picture readWholePicture(PictureReader& reader) {
  const BandLayout& from = reader.layout();
  const bool grey = from.grey();
  // Without a palette of its own, a grey file gets the one of every grey, so its 8-bit samples can
  // be stored unchanged as indexes.
  Picture picture =
      grey ? Picture::greyPalette(reader.width(), reader.height(),
                                  from.palette.empty() ? everyGreyPalette() : from.palette)
           : Picture::directColour(reader.width(), reader.height());
  // The picture's rows lie one after another, as readRows writes them; a
  // band of other rows is converted into them.
  if (from.bits == 8 && !from.alpha) {
    reader.readRows(picture.row(0), reader.height());
    return picture;
  }
  std::vector<std::uint8_t> band(reader.rowBytes() * kBandRows);
  std::int32_t top = 0;
  // A return of 0 ends the loop; the last band may be shorter, so top advances by the rows
  // actually given.
  while (const std::int32_t rows = reader.readRows(band.data(), kBandRows)) {
    convertPixels(band.data(), from, picture.row(top), picture.layout(),
                  static_cast<std::size_t>(reader.width()) * static_cast<std::size_t>(rows));
    top += rows;
  }
  return picture;
}

std::unique_ptr<PictureReader> PictureFormat::openReader(ByteSource source, ReadDepth depth) const {
  std::unique_ptr<PictureReader> reader = depth == ReadDepth::Full
                                              ? openFullDepthHeader(std::move(source))
                                              : openHeader(std::move(source));
  // Must stay ahead of startDecoding, which takes the memory for the picture; a throw here
  // releases the reader with only its header read.
  Picture::requireWithinLimit(reader->width(), reader->height());
  reader->startDecoding();
  return reader;
}

std::optional<PictureHeader> PictureFormat::peekHeader(ByteSource source, ReadDepth depth) const {
  std::optional<PictureHeader> header = depth == ReadDepth::Full
                                            ? readFullDepthHeader(std::move(source))
                                            : readHeader(std::move(source));
  if (!header) return std::nullopt;
  try {
    Picture::requireWithinLimit(header->width, header->height);
  } catch (const PictureTooLargeFailure&) {
    // A size past the limit counts as no header here, leaving openReader to throw the failure.
    return std::nullopt;
  } catch (const std::invalid_argument&) {
    return std::nullopt;
  }
  return header;
}

std::optional<std::string> PictureFormat::whyLeftOut(const MetadataItem& item) const {
  if (writes(item.kind)) return std::nullopt;
  return std::string(name()) + " has no place for it";
}

std::vector<std::uint8_t> PictureFormat::encode(const Picture& picture,
                                                const PictureMetadata& metadata) const {
  MemorySink sink;
  const BandLayout layout = withoutPalette(picture.layout());
  const std::unique_ptr<PictureWriter> writer =
      openWriter(sink, picture.width(), picture.height(), layout, metadata);
  if (picture.palette().empty()) {
    // The picture's rows lie one after another, as writeRows takes them.
    writer->writeRows(picture.row(0), picture.height());
  } else {
    std::vector<std::uint8_t> greys(layout.rowBytes(picture.width()) * kBandRows);
    for (std::int32_t top = 0; top < picture.height(); top += kBandRows) {
      // A height of 2 × kBandRows + 5 gives two full bands and then one of 5 rows.
      const std::int32_t rows = std::min(kBandRows, picture.height() - top);
      convertPixels(picture.row(top), picture.layout(), greys.data(), layout,
                    static_cast<std::size_t>(picture.width()) * static_cast<std::size_t>(rows));
      writer->writeRows(greys.data(), rows);
    }
  }
  writer->finish();
  return sink.take();
}

std::vector<std::uint8_t> firstBytesOf(ByteSource& source, std::size_t count) {
  if (!source.file) {
    const std::span<const std::uint8_t> first =
        source.memory.first(std::min(count, source.memory.size()));
    return {first.begin(), first.end()};
  }
  std::vector<std::uint8_t> bytes(count);
  // A failed fread need not set errno, so an older value is cleared first and EIO stands in when
  // none is set.
  errno = 0;
  const std::size_t read = std::fread(bytes.data(), 1, count, source.file.get());
  if (read < count && std::ferror(source.file.get()))
    throw cannotOpenFailure(source.path, errno != 0 ? errno : EIO);
  // A short read without a stream error is just a short file: 10 bytes when 16 were asked for give
  // 10.
  bytes.resize(read);
  return bytes;
}

}  // namespace unveil
