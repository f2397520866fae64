// Decoding and encoding a 24-megapixel baseline picture band by band must
// hold only a few rows at a time: the whole picture would be 72 MB. The
// full-depth decode holds the coefficients, and no more than its header
// says.

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "file_io.h"
#include "jpeg_writer.h"
#include "peak_memory.h"
#include "picture_codecs.h"
#include "test_files.h"

namespace unveil {
namespace {

constexpr std::int32_t kWidth = 6000;
constexpr std::int32_t kHeight = 4000;
constexpr std::int32_t kBand = 16;
// Far below the 72 MB of the whole picture or the 48 MB of a whole
// coefficient buffer, and well above libjpeg's few rows.
constexpr long kMostGrowthKiB = 16 * 1024;

long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::strlen(field)));
  }
  return -1;
}

// The resident memory now, after restarting the kernel's peak record from it.
long restartPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
  return statusKiB("VmRSS:");
}

bool peakCanBeMeasured() {
  std::ofstream clear("/proc/self/clear_refs");
  return clear && (clear << "5").flush() && statusKiB("VmHWM:") > 0;
}

void fillBand(std::vector<std::uint8_t>& band, std::int32_t firstRow) {
  for (std::size_t at = 0; at < band.size(); ++at) {
    band[at] = static_cast<std::uint8_t>(at * 7 + static_cast<std::size_t>(firstRow) * 3);
  }
}

TEST(JpegBandMemory, ABaseline24MegapixelPictureNeverLiesWholeInMemory) {
  if (!peakCanBeMeasured()) GTEST_SKIP() << "the system keeps no resettable peak memory record";
  testing::TemporaryFolder folder;
  const std::string path = folder / "large.jpg";
  std::vector<std::uint8_t> band(static_cast<std::size_t>(kWidth) * 3 * kBand);

  long before = restartPeak();
  {
    FileReplacement replacement(path);
    JpegWriter encoder(replacement, kWidth, kHeight, BandLayout{}, {});
    for (std::int32_t y = 0; y < kHeight; y += kBand) {
      fillBand(band, y);
      encoder.writeRows(band.data(), kBand);
    }
    encoder.finish();
    replacement.commit();
  }
  EXPECT_LT(statusKiB("VmHWM:") - before, kMostGrowthKiB) << "encoding";

  before = restartPeak();
  {
    const std::unique_ptr<PictureReader> decoder = jpegFormat().openReader(fileSource(path));
    ASSERT_EQ(decoder->width(), kWidth);
    std::int32_t rowsRead = 0;
    while (const std::int32_t rows = decoder->readRows(band.data(), kBand)) rowsRead += rows;
    EXPECT_EQ(rowsRead, kHeight);
  }
  EXPECT_LT(statusKiB("VmHWM:") - before, kMostGrowthKiB) << "decoding";

  // What the batch's memory estimate counts for the full-depth decode: at
  // least the coefficients (4:2:0, two bytes each), and what it holds.
  const std::optional<PictureHeader> header =
      jpegFormat().peekHeader(fileSource(path), ReadDepth::Full);
  ASSERT_TRUE(header.has_value());
  const std::uint64_t coefficients = std::uint64_t{2} * kWidth * kHeight * 3 / 2;
  EXPECT_GE(header->readerBytes, coefficients);
  before = restartPeak();
  {
    const std::unique_ptr<PictureReader> decoder =
        jpegFormat().openReader(fileSource(path), ReadDepth::Full);
    std::vector<std::uint8_t> rows(decoder->rowBytes() * kBand);
    std::int32_t rowsRead = 0;
    while (const std::int32_t count = decoder->readRows(rows.data(), kBand)) rowsRead += count;
    EXPECT_EQ(rowsRead, kHeight);
  }
  const long estimateKiB =
      static_cast<long>((header->readerBytes + header->layout.rowBytes(kWidth) * kBand) >> 10);
  // AddressSanitizer's quarantine keeps every freed buffer resident, so the
  // estimate bounds the peak only without it.
  if (!testing::kUnderAddressSanitizer) {
    EXPECT_LT(statusKiB("VmHWM:") - before, estimateKiB) << "decoding at full depth";
  }
}

}  // namespace
}  // namespace unveil
