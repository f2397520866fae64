#include "literal_deflate.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace unveil {
namespace {

// zlib's inflate, which checks the codes, the block structure and the
// Adler-32; fails the test (and returns what it has) on any complaint.
std::vector<std::uint8_t> inflateAll(const std::vector<std::uint8_t>& stream,
                                     std::size_t expectedSize, const std::string& name) {
  std::vector<std::uint8_t> out(expectedSize + 1);
  uLongf length = static_cast<uLongf>(out.size());
  const int result = uncompress(out.data(), &length, stream.data(), stream.size());
  EXPECT_EQ(result, Z_OK) << name;
  out.resize(length);
  return out;
}

// Bytes whose frequencies follow the Fibonacci numbers: Huffman's lengths
// for them grow by one per symbol, past deflate's limit of 15 bits.
std::vector<std::uint8_t> fibonacciBytes() {
  std::vector<std::uint8_t> bytes;
  std::uint32_t previous = 1;
  std::uint32_t current = 1;
  for (std::uint8_t value = 0; value < 24; ++value) {
    bytes.insert(bytes.end(), current, value);
    const std::uint32_t next = previous + current;
    previous = current;
    current = next;
  }
  std::shuffle(bytes.begin(), bytes.end(), std::mt19937(7));
  return bytes;
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

TEST(LiteralZlibStream, InflatesBackToTheBytes) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
    // Appended in pieces of this size (0: at once).
    std::size_t piece;
  } cases[] = {
      {"nothing", {}, 0},
      {"one byte", {42}, 0},
      {"one value only, over several blocks", std::vector<std::uint8_t>(300000, 200), 0},
      {"random, in uneven pieces across blocks", randomBytes(400000), 77777},
      {"frequencies past the 15-bit limit", fibonacciBytes(), 0},
  };
  for (const auto& c : cases) {
    LiteralZlibStream stream;
    if (c.piece == 0) {
      stream.append(c.bytes);
    } else {
      for (std::size_t at = 0; at < c.bytes.size(); at += c.piece) {
        stream.append(std::span(c.bytes).subspan(at, std::min(c.piece, c.bytes.size() - at)));
      }
    }
    stream.finish();
    EXPECT_EQ(inflateAll(stream.output(), c.bytes.size(), c.name), c.bytes) << c.name;
  }
}

// The PNG writer takes the output into a chunk after each band, and its
// file must not depend on the bands' sizes.
TEST(LiteralZlibStream, TheStreamDependsOnTheBytesAloneNotOnThePieces) {
  const std::vector<std::uint8_t> bytes = randomBytes(3 * 128 * 1024);
  LiteralZlibStream whole;
  whole.append(bytes);
  whole.finish();
  // Pieces that end on a block's end, just before and after it, and at
  // the very end.
  const std::vector<std::size_t> pieceSizes[] = {
      {128 * 1024, 128 * 1024, 128 * 1024},
      {100000, 31072, 262144},
      {1, 131071, 131073, 131071},
      {9999, 9999, 9999, 9999, 9999, 343221},
  };
  for (const std::vector<std::size_t>& sizes : pieceSizes) {
    LiteralZlibStream stream;
    std::vector<std::uint8_t> joined;
    std::size_t at = 0;
    for (const std::size_t size : sizes) {
      stream.append(std::span(bytes).subspan(at, size));
      at += size;
      joined.insert(joined.end(), stream.output().begin(), stream.output().end());
      stream.output().clear();
    }
    ASSERT_EQ(at, bytes.size());
    stream.finish();
    joined.insert(joined.end(), stream.output().begin(), stream.output().end());
    EXPECT_EQ(joined, whole.output()) << "pieces from " << sizes.front();
  }
  EXPECT_EQ(inflateAll(whole.output(), bytes.size(), "whole"), bytes);
}

// The code is complete (Kraft's sum is exactly 1, which strict inflaters
// require) and within the limit.
TEST(HuffmanCodeLengths, CompleteCodesWithinTheLimit) {
  std::vector<std::uint32_t> fibonacci(30);
  fibonacci[0] = fibonacci[1] = 1;
  for (std::size_t index = 2; index < fibonacci.size(); ++index)
    fibonacci[index] = fibonacci[index - 1] + fibonacci[index - 2];
  const struct {
    const char* name;
    std::vector<std::uint32_t> frequencies;
    int limit;
  } cases[] = {
      {"no symbol occurs", std::vector<std::uint32_t>(19, 0), 7},
      {"one symbol occurs", {0, 0, 5, 0}, 7},
      {"two symbols", {3, 0, 0, 9}, 15},
      {"equal frequencies", std::vector<std::uint32_t>(257, 4), 15},
      {"Fibonacci, limit 15", fibonacci, 15},
      {"Fibonacci, limit 7", std::vector<std::uint32_t>(fibonacci.begin(), fibonacci.begin() + 19),
       7},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> lengths = huffmanCodeLengths(c.frequencies, c.limit);
    ASSERT_EQ(lengths.size(), c.frequencies.size()) << c.name;
    double kraft = 0;
    int used = 0;
    for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
      EXPECT_LE(lengths[symbol], c.limit) << c.name;
      if (c.frequencies[symbol] != 0) {
        EXPECT_NE(lengths[symbol], 0) << c.name << " " << symbol;
      }
      if (lengths[symbol] != 0) {
        kraft += 1.0 / static_cast<double>(1u << lengths[symbol]);
        ++used;
      }
    }
    EXPECT_GE(used, 2) << c.name;
    EXPECT_DOUBLE_EQ(kraft, 1.0) << c.name;
  }
}

}  // namespace
}  // namespace unveil
