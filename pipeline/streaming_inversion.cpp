#include "streaming_inversion.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core_share.h"
#include "file_io.h"
#include "pixel_allocator.h"
#include "thread_start.h"

namespace unveil {
namespace {

// Rows per band: enough to keep the coders' calls few, small enough that a
// camera picture's bands stay a few megabytes.
constexpr std::int32_t kBandRows = 64;
constexpr std::size_t kBandsInFlight = 4;

}  // namespace

std::uint64_t memoryByBands(const PictureHeader& header) {
  // The writer's own buffers, a few rows of each codec.
  constexpr std::uint64_t kCoderBuffers = 2 << 20;
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(header.width) * 3;
  return rowBytes * kBandRows * (kBandsInFlight + 1) + header.readerBytes + kCoderBuffers;
}

FoundPoints measureByBands(PictureReader& reader, ClipShare clip) {
  Picture band = pictureForRowsOf(reader, kBandRows);
  PointMeasure measure(clip);
  while (const std::int32_t rows = reader.readRows(band.row(0), kBandRows))
    measure.include(band, 0, rows);
  return measure.points();
}

namespace {

// Bands handed from the reading thread to the writing thread. Either side
// may stop the other by failing.
class BandQueue {
 public:
  struct Band {
    std::uint8_t* rows = nullptr;
    std::int32_t count = 0;
  };

  // The bands lie in one block of picture memory, left as it comes: on huge
  // pages it costs a few page faults instead of a thousand zeroed pages.
  explicit BandQueue(std::size_t rowBytes) : memory_(rowBytes * kBandRows * kBandsInFlight) {
    for (std::size_t band = 0; band < kBandsInFlight; ++band) {
      free_.push_back(Band{memory_.data() + band * rowBytes * kBandRows, 0});
    }
  }

  // Null once the other side has failed.
  std::optional<Band> takeFree() { return take(free_); }
  std::optional<Band> takeFilled() { return take(filled_); }
  void giveFree(Band band) { give(free_, std::move(band)); }
  // A band of no rows marks the end.
  void giveFilled(Band band) { give(filled_, std::move(band)); }

  void fail() {
    std::lock_guard lock(mutex_);
    failed_ = true;
    changed_.notify_all();
  }

 private:
  std::optional<Band> take(std::deque<Band>& from) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || !from.empty(); });
    if (failed_) return std::nullopt;
    Band band = std::move(from.front());
    from.pop_front();
    return band;
  }

  void give(std::deque<Band>& to, Band band) {
    std::lock_guard lock(mutex_);
    to.push_back(std::move(band));
    changed_.notify_all();
  }

  PixelMemory memory_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Band> free_;
  std::deque<Band> filled_;
  bool failed_ = false;
};

}  // namespace

void invertByBands(PictureReader& reader, const PressMapping& mapping,
                   const PictureFormat& outputFormat, const std::string& output,
                   const PictureMetadata& metadata) {
  const std::size_t pixelsPerRow = static_cast<std::size_t>(reader.width());
  BandQueue queue(reader.rowBytes());
  FileReplacement replacement(output);
  const std::unique_ptr<PictureWriter> writer = outputFormat.openWriter(
      replacement, reader.width(), reader.height(), reader.kind(), reader.palette(), metadata);

  std::exception_ptr writerFailure;
  const auto writeQueuedBands = [&] {
    try {
      while (std::optional<BandQueue::Band> band = queue.takeFilled()) {
        if (band->count == 0) break;
        writer->writeRows(band->rows, band->count);
        queue.giveFree(std::move(*band));
      }
      writer->finish();
    } catch (...) {
      writerFailure = std::current_exception();
      queue.fail();
    }
  };
  // Until a core is free for the writing thread (and where no thread can be
  // started), this thread writes each band itself after mapping it.
  CoreShare::Claim writingCore;
  std::jthread writing;
  bool threadRefused = false;
  std::exception_ptr readerFailure;
  try {
    for (;;) {
      if (!writing.joinable() && !threadRefused) {
        writingCore = processCores().takeIfFree();
        if (writingCore) {
          writing = tryStartThread(writeQueuedBands);
          threadRefused = !writing.joinable();
          if (threadRefused) writingCore = {};
        }
      }
      std::optional<BandQueue::Band> band = queue.takeFree();
      if (!band) break;
      band->count = reader.readRows(band->rows, kBandRows);
      mapping.mapPixels(band->rows, band->rows,
                        pixelsPerRow * static_cast<std::size_t>(band->count));
      const bool last = band->count == 0;
      if (writing.joinable()) {
        queue.giveFilled(std::move(*band));
      } else {
        if (last) {
          writer->finish();
        } else {
          writer->writeRows(band->rows, band->count);
        }
        queue.giveFree(std::move(*band));
      }
      if (last) break;
    }
  } catch (...) {
    readerFailure = std::current_exception();
    queue.fail();
  }
  if (writing.joinable()) writing.join();
  if (readerFailure) std::rethrow_exception(readerFailure);
  if (writerFailure) std::rethrow_exception(writerFailure);
  replacement.commit();
}

}  // namespace unveil
