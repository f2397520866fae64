/*
 * Measures a JPEG and inverts it into another without holding the whole picture. For inverting,
 * the calling thread decodes and maps bands while a second thread encodes them; a fixed set of
 * buffers circulates between the two through a queue, free ones one way and filled ones the other.
 * A failure on either side wakes and stops the other, and the output is committed only after both
 * have ended without one. If the second thread cannot start, the caller does all the work in turn.
 */
#include "streaming_inversion.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include "file_io.h"
#include "jpeg_row_encoder.h"
#include "thread_start.h"

namespace unveil {
namespace {

// Rows per band: enough to keep the coders' calls few, small enough that a
// camera picture's bands stay a few megabytes.
constexpr std::int32_t kBandRows = 64;
// This caps both memory and how far decoding may run ahead: at 6000 pixels wide a band is
// 1,152,000 bytes, so four take about 4.6 MB.
constexpr std::size_t kBandsInFlight = 4;

}  // namespace

ChannelExtremes measureJpegByBands(const std::string& path) {
  JpegRowDecoder decoder(path);
  Picture band = decoder.kind() == PictureKind::GreyPalette
                     ? Picture::greyPalette(decoder.width(), kBandRows, decoder.palette())
                     : Picture::directColour(decoder.width(), kBandRows);
  ChannelExtremes extremes;
  // Only the rows just read are included, since a short last band leaves older rows below them in
  // the buffer.
  while (const std::int32_t rows = decoder.readRows(band.row(0), kBandRows))
    extremes.include(band, 0, rows);
  return extremes;
}

namespace {

// Bands handed from the decoding thread to the encoding thread. Either side
// may stop the other by failing.
class BandQueue {
 public:
  struct Band {
    std::vector<std::uint8_t> rgb;
    std::int32_t rows = 0;
  };

  explicit BandQueue(std::size_t rowBytes) {
    for (std::size_t band = 0; band < kBandsInFlight; ++band) {
      free_.push_back(Band{std::vector<std::uint8_t>(rowBytes * kBandRows), 0});
    }
  }

  // Null once the other side has failed.
  std::optional<Band> takeFree() { return take(free_); }
  std::optional<Band> takeFilled() { return take(filled_); }
  void giveFree(Band band) { give(free_, std::move(band)); }
  // A band of no rows marks the end.
  void giveFilled(Band band) { give(filled_, std::move(band)); }

  // Failure is permanent: every later take returns null, even when bands are still queued.
  void fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

 private:
  std::optional<Band> take(std::deque<Band>& from) {
    std::unique_lock lock(mutex_);
    // The predicate is checked under the lock before sleeping, so a band given or a failure set
    // earlier is not missed.
    changed_.wait(lock, [&] { return failed_ || !from.empty(); });
    if (failed_) return std::nullopt;
    Band band = std::move(from.front());
    from.pop_front();
    return band;
  }

  void give(std::deque<Band>& to, Band band) {
    std::lock_guard lock(mutex_);
    to.push_back(std::move(band));
    // One condition variable serves both queues, so a woken side checks its own queue again.
    changed_.notify_all();
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Band> free_;
  std::deque<Band> filled_;
  bool failed_ = false;
};

}  // namespace

namespace {

// Decodes, maps and encodes one band after another on the calling thread,
// for when the encoding thread cannot be started.
void invertOnThisThread(JpegRowDecoder& decoder, const PressMapping& mapping,
                        JpegRowEncoder& encoder) {
  const std::size_t pixelsPerRow = static_cast<std::size_t>(decoder.width());
  // Three bytes per pixel leave room for the RGB result, as mapping and conversion both write back
  // into this buffer.
  std::vector<std::uint8_t> rgb(pixelsPerRow * 3 * kBandRows);
  while (const std::int32_t rows = decoder.readRows(rgb.data(), kBandRows)) {
    const std::size_t pixels = pixelsPerRow * static_cast<std::size_t>(rows);
    mapping.mapPixels(rgb.data(), rgb.data(), pixels);
    mapping.toRgb(rgb.data(), rgb.data(), pixels);
    encoder.writeRows(rgb.data(), rows);
  }
  encoder.finish();
}

}  // namespace

void invertJpegByBands(JpegRowDecoder& decoder, const PressMapping& mapping,
                       const std::string& output) {
  const std::int32_t width = decoder.width();
  const std::size_t pixelsPerRow = static_cast<std::size_t>(width);
  BandQueue queue(pixelsPerRow * 3);
  FileReplacement replacement(output);
  JpegRowEncoder encoder(width, decoder.height(), replacement);

  // Written by the encoding thread and read only after the join, so it needs no lock.
  std::exception_ptr encoderFailure;
  std::jthread encoding = tryStartThread([&] {
    try {
      // A null band means the decoding side failed; finish() still runs then, but the rethrow
      // below keeps the file from being committed.
      while (std::optional<BandQueue::Band> band = queue.takeFilled()) {
        if (band->rows == 0) break;
        encoder.writeRows(band->rgb.data(), band->rows);
        queue.giveFree(std::move(*band));
      }
      encoder.finish();
    } catch (...) {
      encoderFailure = std::current_exception();
      queue.fail();
    }
  });
  if (!encoding.joinable()) {
    invertOnThisThread(decoder, mapping, encoder);
    replacement.commit();
    return;
  }

  std::exception_ptr decoderFailure;
  try {
    while (std::optional<BandQueue::Band> band = queue.takeFree()) {
      band->rows = decoder.readRows(band->rgb.data(), kBandRows);
      const std::size_t pixels = pixelsPerRow * static_cast<std::size_t>(band->rows);
      mapping.mapPixels(band->rgb.data(), band->rgb.data(), pixels);
      mapping.toRgb(band->rgb.data(), band->rgb.data(), pixels);
      // An empty band is still handed over, as the end mark. With full reads, 130 rows travel as
      // bands of 64, 64, 2 and 0 rows.
      const bool last = band->rows == 0;
      queue.giveFilled(std::move(*band));
      if (last) break;
    }
  } catch (...) {
    decoderFailure = std::current_exception();
    queue.fail();
  }
  encoding.join();
  // The decoder's failure goes first, because an encoder error may merely follow from the rows
  // having stopped early.
  if (decoderFailure) std::rethrow_exception(decoderFailure);
  if (encoderFailure) std::rethrow_exception(encoderFailure);
  replacement.commit();
}

}  // namespace unveil
