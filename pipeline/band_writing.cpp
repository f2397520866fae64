#include "band_writing.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <optional>

#include "file_io.h"
#include "pixel_allocator.h"
#include "thread_start.h"

namespace unveil {
namespace {

constexpr std::size_t kBandsInFlight = 4;

// Bands handed from the thread that makes them to the thread that writes
// them. Either side may stop the other by failing. A side that waits runs
// the work shared with it meanwhile.
class BandQueue {
 public:
  struct Band {
    std::uint8_t* rows = nullptr;
    std::int32_t count = 0;
  };

  // The bands lie in one block of picture memory, left as it comes: on huge
  // pages it costs a few page faults instead of a thousand zeroed pages.
  BandQueue(std::size_t bandBytes, SharedWork& work)
      : memory_(bandBytes * kBandsInFlight), work_(work) {
    for (std::size_t band = 0; band < kBandsInFlight; ++band)
      free_.push_back(Band{memory_.data() + band * bandBytes, 0});
  }

  // Null once the other side has failed.
  std::optional<Band> takeFree() { return take(free_); }
  std::optional<Band> takeFilled() { return take(filled_); }
  void giveFree(Band band) { give(free_, band); }
  // A band of no rows marks the end.
  void giveFilled(Band band) { give(filled_, band); }

  void fail() {
    SharedWork::Lock lock = work_.lock();
    failed_ = true;
    work_.notifyAll();
  }
  // The writing side is done, with the file or with a failure.
  void end() {
    SharedWork::Lock lock = work_.lock();
    ended_ = true;
    work_.notifyAll();
  }
  void waitForEnd() {
    SharedWork::Lock lock = work_.lock();
    work_.waitHelping(lock, [&] { return ended_; });
  }

 private:
  std::optional<Band> take(std::deque<Band>& from) {
    SharedWork::Lock lock = work_.lock();
    work_.waitHelping(lock, [&] { return failed_ || !from.empty(); });
    if (failed_) return std::nullopt;
    const Band band = from.front();
    from.pop_front();
    return band;
  }

  void give(std::deque<Band>& to, Band band) {
    SharedWork::Lock lock = work_.lock();
    to.push_back(band);
    work_.notifyAll();
  }

  PixelMemory memory_;
  SharedWork& work_;
  // Guarded by the work's lock.
  std::deque<Band> free_;
  std::deque<Band> filled_;
  bool failed_ = false;
  bool ended_ = false;
};

}  // namespace

void writeBands(const OutputFile& output, std::int32_t width, std::int32_t height,
                const BandLayout& layout, const BandSource& source) {
  const bool converted = !layout.palette.empty() || layout != output.layout;
  const std::size_t pixelsPerRow = static_cast<std::size_t>(width);
  FileReplacement replacement(output.path, output.existing);
  const std::unique_ptr<PictureWriter> writer =
      output.format->openWriter(replacement, width, height, output.layout, output.metadata);
  SharedWork ownWork;
  SharedWork& work = writer->sharedWork() != nullptr ? *writer->sharedWork() : ownWork;
  // A band is converted where it lies, so it has room for the larger rows.
  BandQueue queue(std::max(layout.rowBytes(width), output.layout.rowBytes(width)) * kBandRows,
                  work);

  const auto write = [&](const BandQueue::Band& band) {
    if (converted) {
      convertPixels(band.rows, layout, band.rows, output.layout,
                    pixelsPerRow * static_cast<std::size_t>(band.count));
    }
    writer->writeRows(band.rows, band.count);
  };
  std::exception_ptr writerFailure;
  const auto writeQueuedBands = [&] {
    try {
      while (std::optional<BandQueue::Band> band = queue.takeFilled()) {
        if (band->count == 0) break;
        write(*band);
        queue.giveFree(*band);
      }
      writer->finish();
    } catch (...) {
      writerFailure = std::current_exception();
      queue.fail();
    }
    queue.end();
  };
  // Until a core is free for the writing thread (and where no thread can be
  // started), this thread writes each band itself after making it.
  HelperThread writing;
  std::exception_ptr sourceFailure;
  try {
    for (;;) {
      if (!writing.running()) writing = startHelperThread(writeQueuedBands);
      std::optional<BandQueue::Band> band = queue.takeFree();
      if (!band) break;
      band->count = source(band->rows, kBandRows);
      const bool last = band->count == 0;
      if (writing.running()) {
        queue.giveFilled(*band);
      } else {
        if (last) {
          writer->finish();
        } else {
          write(*band);
        }
        queue.giveFree(*band);
      }
      if (last) break;
    }
  } catch (...) {
    sourceFailure = std::current_exception();
    queue.fail();
  }
  // The writer's last work (a compressor's last pieces) is shared until it
  // is done.
  if (writing.running()) queue.waitForEnd();
  writing.join();
  if (sourceFailure) std::rethrow_exception(sourceFailure);
  if (writerFailure) std::rethrow_exception(writerFailure);
  replacement.commit();
}

void writeWhole(const OutputFile& output, const BandView& picture) {
  const std::size_t rowBytes = picture.layout.rowBytes(picture.width);
  std::int32_t written = 0;
  writeBands(output, picture.width, picture.height, picture.layout,
             [&](std::uint8_t* rows, std::int32_t maximumRows) {
               const std::int32_t count = std::min(maximumRows, picture.height - written);
               std::copy_n(picture.row(written), rowBytes * static_cast<std::size_t>(count), rows);
               written += count;
               return count;
             });
}

}  // namespace unveil
