#include "huffman_zlib_stream.h"

#include <zlib.h>

#include <new>
#include <stdexcept>

#include "thread_start.h"

namespace unveil {
namespace {

// Large enough that zlib's block headers and the joins are a small share,
// small enough that a band of a camera picture makes several.
constexpr std::size_t kPieceBytes = 256 * 1024;
// Pieces waiting or being compressed before the caller stops to help.
constexpr std::size_t kPiecesInFlight = 4;

// The piece as raw deflate blocks, Huffman coding alone; every piece but the
// last ends with a full flush, on a byte boundary with nothing to refer
// back to.
std::vector<std::uint8_t> deflatePiece(std::span<const std::uint8_t> input, bool final) {
  z_stream stream{};
  // Raw deflate (negative window bits): the zlib header and check are the
  // whole stream's. Level and window take no part in Huffman-only coding.
  const int started = deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, -15, 8, Z_HUFFMAN_ONLY);
  if (started == Z_MEM_ERROR) throw std::bad_alloc();
  if (started != Z_OK) throw std::logic_error("deflateInit2 refused its settings");
  std::vector<std::uint8_t> output(deflateBound(&stream, input.size()) + 16);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  const int result = deflate(&stream, final ? Z_FINISH : Z_FULL_FLUSH);
  const std::size_t written = output.size() - stream.avail_out;
  deflateEnd(&stream);
  if (result != (final ? Z_STREAM_END : Z_OK) || stream.avail_in != 0) {
    throw std::logic_error("deflate left a piece unfinished");
  }
  output.resize(written);
  return output;
}

}  // namespace

struct HuffmanZlibStream::Piece {
  std::vector<std::uint8_t> input;
  bool final = false;
  bool taken = false;
  bool done = false;
  std::vector<std::uint8_t> output;
  std::uint32_t adler = 1;
  std::exception_ptr failure;
};

HuffmanZlibStream::HuffmanZlibStream() {
  // Deflate with a 32 KiB window, the fastest level; a multiple of 31.
  output_ = {0x78, 0x01};
  pending_.reserve(kPieceBytes);
}

HuffmanZlibStream::~HuffmanZlibStream() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  if (worker_.joinable()) worker_.join();
}

void HuffmanZlibStream::append(std::span<const std::uint8_t> data) {
  while (!data.empty()) {
    const std::size_t room = kPieceBytes - pending_.size();
    const std::size_t taken = std::min(room, data.size());
    pending_.insert(pending_.end(), data.begin(),
                    data.begin() + static_cast<std::ptrdiff_t>(taken));
    data = data.subspan(taken);
    if (pending_.size() == kPieceBytes) submit(false);
  }
}

void HuffmanZlibStream::finish() {
  submit(true);
  std::unique_lock lock(mutex_);
  while (compressOne(lock)) {
  }
  changed_.wait(lock, [&] {
    for (const auto& piece : pieces_) {
      if (!piece->done) return false;
    }
    return true;
  });
  collect(lock);
  for (int shift = 24; shift >= 0; shift -= 8) {
    output_.push_back(static_cast<std::uint8_t>(adler_ >> shift));
  }
}

void HuffmanZlibStream::submit(bool final) {
  auto piece = std::make_unique<Piece>();
  piece->input.swap(pending_);
  piece->final = final;
  pending_.reserve(kPieceBytes);
  if (!workerTried_) {
    workerTried_ = true;
    worker_ = tryStartThread([this] { work(); });
  }
  std::unique_lock lock(mutex_);
  pieces_.push_back(std::move(piece));
  changed_.notify_all();
  // The caller compresses too: every piece without a worker, else whenever
  // more than kPiecesInFlight wait, which also bounds their memory.
  while (!pieces_.empty() && (!worker_.joinable() || pieces_.size() > kPiecesInFlight)) {
    if (!compressOne(lock)) changed_.wait(lock, [&] { return pieces_.front()->done; });
    collect(lock);
  }
  collect(lock);
}

bool HuffmanZlibStream::compressOne(std::unique_lock<std::mutex>& lock) {
  Piece* piece = nullptr;
  for (const auto& candidate : pieces_) {
    if (!candidate->taken) {
      piece = candidate.get();
      break;
    }
  }
  if (piece == nullptr) return false;
  piece->taken = true;
  lock.unlock();
  try {
    piece->output = deflatePiece(piece->input, piece->final);
    piece->adler = static_cast<std::uint32_t>(
        adler32(1, piece->input.data(), static_cast<uInt>(piece->input.size())));
  } catch (...) {
    piece->failure = std::current_exception();
  }
  lock.lock();
  piece->done = true;
  changed_.notify_all();
  return true;
}

void HuffmanZlibStream::collect(std::unique_lock<std::mutex>&) {
  while (!pieces_.empty() && pieces_.front()->done) {
    const std::unique_ptr<Piece> piece = std::move(pieces_.front());
    pieces_.pop_front();
    if (piece->failure) std::rethrow_exception(piece->failure);
    output_.insert(output_.end(), piece->output.begin(), piece->output.end());
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, piece->adler, static_cast<z_off_t>(piece->input.size())));
  }
}

void HuffmanZlibStream::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] {
      if (stopping_) return true;
      for (const auto& piece : pieces_) {
        if (!piece->taken) return true;
      }
      return false;
    });
    if (stopping_) return;
    compressOne(lock);
  }
}

}  // namespace unveil
