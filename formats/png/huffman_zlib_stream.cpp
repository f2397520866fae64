#include "huffman_zlib_stream.h"

#include <zlib.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>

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
  bool done = false;
  std::vector<std::uint8_t> output;
  std::uint32_t adler = 1;
  std::exception_ptr failure;

  // A task of the work: never throws, keeps its failure.
  void compress() {
    try {
      output = deflatePiece(input, final);
      adler = static_cast<std::uint32_t>(adler32(1, input.data(), static_cast<uInt>(input.size())));
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

HuffmanZlibStream::HuffmanZlibStream() {
  // Deflate with a 32 KiB window, the fastest level; a multiple of 31.
  output_ = {0x78, 0x01};
  pending_.reserve(kPieceBytes);
}

HuffmanZlibStream::~HuffmanZlibStream() = default;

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
  SharedWork::Lock lock = work_.lock();
  work_.waitHelping(lock, [&] {
    return std::all_of(pieces_.begin(), pieces_.end(),
                       [](const auto& piece) { return piece->done; });
  });
  collect();
  for (int shift = 24; shift >= 0; shift -= 8) {
    output_.push_back(static_cast<std::uint8_t>(adler_ >> shift));
  }
}

void HuffmanZlibStream::submit(bool final) {
  auto piece = std::make_unique<Piece>();
  piece->input.swap(pending_);
  piece->final = final;
  pending_.reserve(kPieceBytes);
  work_.startHelperIfCoreFree();
  SharedWork::Lock lock = work_.lock();
  Piece* posted = piece.get();
  pieces_.push_back(std::move(piece));
  work_.post(lock, [this, posted] {
    posted->compress();
    const SharedWork::Lock done = work_.lock();
    posted->done = true;
  });
  // The caller compresses too whenever more than kPiecesInFlight wait,
  // which also bounds their memory.
  work_.waitHelping(lock, [&] {
    collect();
    return pieces_.size() <= kPiecesInFlight;
  });
}

void HuffmanZlibStream::collect() {
  while (!pieces_.empty() && pieces_.front()->done) {
    const std::unique_ptr<Piece> piece = std::move(pieces_.front());
    pieces_.pop_front();
    if (piece->failure) std::rethrow_exception(piece->failure);
    output_.insert(output_.end(), piece->output.begin(), piece->output.end());
    adler_ = static_cast<std::uint32_t>(
        adler32_combine(adler_, piece->adler, static_cast<z_off_t>(piece->input.size())));
  }
}

}  // namespace unveil
