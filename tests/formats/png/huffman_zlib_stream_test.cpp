#include "huffman_zlib_stream.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "thread_start.h"

namespace unveil {
namespace {

// zlib's inflate, which checks the codes, the blocks and the Adler-32.
std::vector<std::uint8_t> inflateAll(const std::vector<std::uint8_t>& stream,
                                     std::size_t expectedSize, const std::string& name) {
  std::vector<std::uint8_t> out(expectedSize + 1);
  uLongf length = static_cast<uLongf>(out.size());
  EXPECT_EQ(uncompress(out.data(), &length, stream.data(), stream.size()), Z_OK) << name;
  out.resize(length);
  return out;
}

std::vector<std::uint8_t> randomBytes(std::size_t count) {
  std::mt19937 random(11);
  std::vector<std::uint8_t> bytes(count);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random() % 40);
  return bytes;
}

// The stream of the bytes appended in pieces of `piece` (0: at once), its
// output taken after every append as the PNG writer takes it.
std::vector<std::uint8_t> streamOf(const std::vector<std::uint8_t>& bytes, std::size_t piece) {
  HuffmanZlibStream stream;
  std::vector<std::uint8_t> taken;
  const std::size_t step = piece == 0 ? std::max<std::size_t>(bytes.size(), 1) : piece;
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    stream.append(std::span(bytes).subspan(at, std::min(step, bytes.size() - at)));
    taken.insert(taken.end(), stream.output().begin(), stream.output().end());
    stream.output().clear();
  }
  stream.finish();
  taken.insert(taken.end(), stream.output().begin(), stream.output().end());
  return taken;
}

TEST(HuffmanZlibStream, InflatesBackToTheBytesWhateverThePiecesAndThreads) {
  const struct {
    const char* name;
    std::vector<std::uint8_t> bytes;
  } cases[] = {
      {"nothing", {}},
      {"one byte", {42}},
      {"one value over several pieces", std::vector<std::uint8_t>(600000, 200)},
      {"many pieces, and part of one", randomBytes(9 * 256 * 1024 + 1234)},
  };
  for (const auto& c : cases) {
    const std::vector<std::uint8_t> atOnce = streamOf(c.bytes, 0);
    EXPECT_EQ(inflateAll(atOnce, c.bytes.size(), c.name), c.bytes) << c.name;
    // Neither the calls' sizes nor the threads that compress change a byte.
    EXPECT_EQ(streamOf(c.bytes, 77777), atOnce) << c.name;
    const ThreadStartLimit noThreads(0);
    EXPECT_EQ(streamOf(c.bytes, 4096), atOnce) << c.name << ", on the calling thread alone";
  }
}

}  // namespace
}  // namespace unveil
