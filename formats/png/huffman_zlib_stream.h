#pragma once

// A zlib stream (RFC 1950) of deflate blocks that code bytes alone, without
// string matching: zlib's Huffman-only strategy. As no block then refers
// back to earlier bytes, the bytes are compressed in pieces of a fixed size
// side by side and the pieces joined in order: each but the last ends on a
// byte boundary (zlib's full flush), and the stream's Adler-32 is combined
// from the pieces'. The pieces are tasks of the stream's SharedWork: the
// calling thread compresses them when too many wait and at the end, any
// other thread of the job that waits on the work meanwhile, and a helper
// thread where a core is free.

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <vector>

#include "shared_work.h"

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
  // The pieces waiting to be compressed, for other threads of the job.
  SharedWork& work() { return work_; }

 private:
  struct Piece;

  void submit(bool final);
  // With the work's lock held: moves the finished pieces at the front into
  // the output.
  void collect();

  std::vector<std::uint8_t> output_;
  std::vector<std::uint8_t> pending_;
  std::uint32_t adler_ = 1;
  // Guarded by the work's lock.
  std::deque<std::unique_ptr<Piece>> pieces_;
  // Last, so that it is gone, with any helper that might still compress a
  // piece, before the pieces are.
  SharedWork work_;
};

}  // namespace unveil
