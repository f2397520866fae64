#pragma once

// A zlib stream (RFC 1950, 1951) that codes every byte as a literal: no
// string matching, each block with Huffman codes made for its own bytes.
// This is what zlib's Z_HUFFMAN_ONLY strategy writes, in a few times less
// processor time: grainy photographs leave string matching little to find,
// and without it the coding is a table lookup and a shift per byte.
//
// Every block's codes are complete (no unused code space), with lengths of
// at most 15 bits, and each block carries two distance codes of one bit
// although none is used, as zlib's own encoder writes them, so every
// inflater reads the stream.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace unveil {

class LiteralZlibStream {
 public:
  // Starts the stream with the zlib header (deflate, 32 KiB window).
  LiteralZlibStream();

  // Codes the bytes in blocks of a fixed size, whatever pieces they come
  // in, so that the stream depends on the bytes alone; the last block's
  // bytes wait for more or for finish().
  void append(std::span<const std::uint8_t> data);

  // Ends the stream: the last block, then the Adler-32 of every byte
  // appended. Nothing is appended after.
  void finish();

  // The stream's bytes written so far and not yet taken; the caller may
  // clear it (or swap it out) once it has kept them.
  std::vector<std::uint8_t>& output() { return output_; }

 private:
  void appendBlock(std::span<const std::uint8_t> data, bool final);
  void putBits(std::uint32_t bits, int count);
  void flushWholeBytes();

  std::vector<std::uint8_t> output_;
  // Bytes appended and not yet coded: less than a block.
  std::vector<std::uint8_t> pending_;
  // Bits not yet in output_, the first in the lowest bit.
  std::uint64_t bitBuffer_ = 0;
  int bitCount_ = 0;
  std::uint32_t adler_ = 1;
  bool finished_ = false;
};

// The lengths of a Huffman code for the frequencies, none longer than
// maximumLength: 0 for an absent symbol. A code of at least two symbols is
// always made (a symbol is added when fewer occur), so it is complete.
// Exposed for its test.
std::vector<std::uint8_t> huffmanCodeLengths(std::span<const std::uint32_t> frequencies,
                                             int maximumLength);

}  // namespace unveil
