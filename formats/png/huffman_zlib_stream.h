#pragma once

// A zlib stream (RFC 1950) of deflate blocks that code bytes alone, without
// string matching: zlib's Huffman-only strategy. As no block then refers
// back to earlier bytes, the bytes are compressed in pieces of a fixed size
// side by side, by the calling thread and one worker, and the pieces are
// joined in order: each but the last ends on a byte boundary (zlib's full
// flush), and the stream's Adler-32 is combined from the pieces'. Where the
// worker cannot be started, the calling thread compresses every piece.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

namespace unveil {

class HuffmanZlibStream {
 public:
  // Starts the stream with the zlib header.
  HuffmanZlibStream();
  ~HuffmanZlibStream();
  HuffmanZlibStream(const HuffmanZlibStream&) = delete;
  HuffmanZlibStream& operator=(const HuffmanZlibStream&) = delete;

  // Takes the bytes in pieces of a fixed size, whatever the calls, so that
  // the stream depends on the bytes alone. Throws std::bad_alloc when zlib
  // runs out of memory.
  void append(std::span<const std::uint8_t> data);
  // Ends the stream: the last piece, then the Adler-32 of every byte.
  void finish();

  // The stream's bytes ready so far, in order; the caller may clear it once
  // it has kept them.
  std::vector<std::uint8_t>& output() { return output_; }

 private:
  struct Piece;

  void submit(bool final);
  // Compresses the earliest piece no thread has taken; false when none is
  // left. Called with the lock held; compresses without it.
  bool compressOne(std::unique_lock<std::mutex>& lock);
  // Moves the finished pieces at the front into the output.
  void collect(std::unique_lock<std::mutex>& lock);
  void work();

  std::vector<std::uint8_t> output_;
  std::vector<std::uint8_t> pending_;
  std::uint32_t adler_ = 1;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::unique_ptr<Piece>> pieces_;
  bool stopping_ = false;
  std::jthread worker_;
  bool workerTried_ = false;
};

}  // namespace unveil
