#pragma once

// Pictures given as their samples, of any layout and depth, written to and
// read from files through a format's writer and reader. Link unveil_files.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "band_layout.h"
#include "band_rows.h"
#include "file_io.h"
#include "picture_codecs.h"

namespace unveil::testing {

// Row after row, each pixel's samples in the layout's order.
struct Samples {
  std::int32_t width = 0;
  std::int32_t height = 0;
  BandLayout layout;
  std::vector<std::uint16_t> values;
};

inline void writeSamples(const std::string& path, const PictureFormat& format,
                         const Samples& samples, const PictureMetadata& metadata = {}) {
  FileReplacement replacement(path);
  const std::unique_ptr<PictureWriter> writer =
      format.openWriter(replacement, samples.width, samples.height, samples.layout, metadata);
  writer->writeRows(rowsOfSamples(samples.values, samples.layout).data(), samples.height);
  writer->finish();
  replacement.commit();
}

inline Samples readSamples(const std::string& path, const PictureFormat& format) {
  const std::unique_ptr<PictureReader> reader = readerOfFile(format, path);
  Samples samples{reader->width(), reader->height(), reader->layout(), {}};
  std::vector<std::uint8_t> rows(reader->rowBytes() * static_cast<std::size_t>(samples.height));
  reader->readRows(rows.data(), samples.height);
  samples.values = samplesOfRows(rows, samples.layout);
  return samples;
}

}  // namespace unveil::testing
