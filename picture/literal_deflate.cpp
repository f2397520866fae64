#include "literal_deflate.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <queue>
#include <stdexcept>
#include <utility>

namespace unveil {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the bit writer stores its buffer's low bytes first");

// Bytes per block: a code fitted to each stretch of a picture, for a
// header of about a hundred bytes each.
constexpr std::size_t kBlockBytes = 128 * 1024;

constexpr int kLongestLiteralCode = 15;
constexpr int kLongestLengthCode = 7;
constexpr std::uint32_t kEndOfBlock = 256;
constexpr std::size_t kLiteralSymbols = 257;
// Two distance codes of one bit, unused: a complete code, as zlib writes.
constexpr std::size_t kDistanceCodes = 2;

// The order in which a block's header gives the code-length code's lengths.
constexpr std::array<std::uint8_t, 19> kLengthCodeOrder = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                                           11, 4,  12, 3, 13, 2, 14, 1, 15};

// Huffman's construction without a limit on the lengths.
std::vector<std::uint8_t> unlimitedLengths(const std::vector<std::uint64_t>& weights) {
  const std::size_t symbols = weights.size();
  // Nodes 0 … symbols-1 are the leaves, the rest their joins.
  std::vector<std::size_t> parent(symbols * 2, 0);
  using Entry = std::pair<std::uint64_t, std::size_t>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> queue;
  for (std::size_t symbol = 0; symbol < symbols; ++symbol) {
    if (weights[symbol] != 0) queue.emplace(weights[symbol], symbol);
  }
  std::size_t next = symbols;
  while (queue.size() > 1) {
    const Entry first = queue.top();
    queue.pop();
    const Entry second = queue.top();
    queue.pop();
    parent[first.second] = parent[second.second] = next;
    queue.emplace(first.first + second.first, next);
    ++next;
  }
  const std::size_t root = next - 1;
  std::vector<std::uint8_t> depth(next, 0);
  // Every join is numbered after its children, so walking down from the
  // root finds each parent's depth before its children's.
  for (std::size_t node = root; node-- > 0;) {
    if (node >= symbols || weights[node] != 0) depth[node] = depth[parent[node]] + 1;
  }
  depth.resize(symbols);
  return depth;
}

// Canonical codes (RFC 1951, 3.2.2) for the lengths, bit-reversed because
// deflate sends a code's first bit first and the bit writer fills from the
// lowest bit.
std::vector<std::uint16_t> canonicalCodes(const std::vector<std::uint8_t>& lengths) {
  std::array<std::uint16_t, 16> lengthCount{};
  for (const std::uint8_t length : lengths) ++lengthCount[length];
  lengthCount[0] = 0;
  std::array<std::uint16_t, 16> nextCode{};
  std::uint16_t code = 0;
  for (std::size_t bits = 1; bits < nextCode.size(); ++bits) {
    code = static_cast<std::uint16_t>((code + lengthCount[bits - 1]) << 1);
    nextCode[bits] = code;
  }
  std::vector<std::uint16_t> codes(lengths.size(), 0);
  for (std::size_t symbol = 0; symbol < lengths.size(); ++symbol) {
    const int length = lengths[symbol];
    if (length == 0) continue;
    const std::uint16_t canonical = nextCode[length]++;
    std::uint16_t reversed = 0;
    for (int bit = 0; bit < length; ++bit)
      reversed |= ((canonical >> bit) & 1) << (length - 1 - bit);
    codes[symbol] = reversed;
  }
  return codes;
}

// One symbol of the code-length alphabet with its extra bits.
struct LengthSymbol {
  std::uint8_t symbol;
  std::uint8_t extra;
  std::uint8_t extraBits;
};

// The lengths as the code-length alphabet gives them (RFC 1951, 3.2.7):
// 16 repeats the previous length 3 to 6 times, 17 and 18 give 3 to 10 and
// 11 to 138 zeros.
std::vector<LengthSymbol> runLengths(const std::vector<std::uint8_t>& lengths) {
  std::vector<LengthSymbol> symbols;
  std::size_t at = 0;
  while (at < lengths.size()) {
    const std::uint8_t length = lengths[at];
    std::size_t run = 1;
    while (at + run < lengths.size() && lengths[at + run] == length) ++run;
    at += run;
    if (length == 0) {
      while (run >= 11) {
        const std::size_t taken = std::min<std::size_t>(run, 138);
        symbols.push_back({18, static_cast<std::uint8_t>(taken - 11), 7});
        run -= taken;
      }
      if (run >= 3) {
        symbols.push_back({17, static_cast<std::uint8_t>(run - 3), 3});
        run = 0;
      }
    } else {
      symbols.push_back({length, 0, 0});
      --run;
      while (run >= 3) {
        const std::size_t taken = std::min<std::size_t>(run, 6);
        symbols.push_back({16, static_cast<std::uint8_t>(taken - 3), 2});
        run -= taken;
      }
    }
    for (; run > 0; --run) symbols.push_back({length, 0, 0});
  }
  return symbols;
}

}  // namespace

std::vector<std::uint8_t> huffmanCodeLengths(std::span<const std::uint32_t> frequencies,
                                             int maximumLength) {
  if (frequencies.size() < 2) throw std::invalid_argument("a code needs two symbols");
  std::vector<std::uint64_t> weights(frequencies.begin(), frequencies.end());
  // A lone symbol would get a code of no bits: give it a partner.
  for (std::size_t symbol = 0;
       std::count_if(weights.begin(), weights.end(), [](auto w) { return w != 0; }) < 2; ++symbol) {
    if (weights[symbol] == 0) weights[symbol] = 1;
  }
  for (;;) {
    std::vector<std::uint8_t> lengths = unlimitedLengths(weights);
    if (*std::max_element(lengths.begin(), lengths.end()) <= maximumLength) return lengths;
    // Flattening the weights shortens the longest codes; all equal, the
    // code is balanced, which fits any limit deflate sets.
    for (std::uint64_t& weight : weights) {
      if (weight != 0) weight = (weight >> 1) | 1;
    }
  }
}

LiteralZlibStream::LiteralZlibStream() {
  // Deflate with a 32 KiB window, "fastest" level; 0x7801 is a multiple of
  // 31, as the header's check requires.
  output_ = {0x78, 0x01};
}

void LiteralZlibStream::append(std::span<const std::uint8_t> data) {
  if (finished_) throw std::logic_error("the stream is already finished");
  adler_ = static_cast<std::uint32_t>(adler32_z(adler_, data.data(), data.size()));
  if (!pending_.empty()) {
    const std::size_t taken = std::min(kBlockBytes - pending_.size(), data.size());
    pending_.insert(pending_.end(), data.begin(),
                    data.begin() + static_cast<std::ptrdiff_t>(taken));
    data = data.subspan(taken);
    // A full block waits too while nothing follows it.
    if (pending_.size() < kBlockBytes || data.empty()) return;
    appendBlock(pending_, false);
    pending_.clear();
  }
  for (; data.size() > kBlockBytes; data = data.subspan(kBlockBytes)) {
    appendBlock(data.first(kBlockBytes), false);
  }
  // The last bytes wait: they may be the final block.
  pending_.assign(data.begin(), data.end());
}

void LiteralZlibStream::finish() {
  if (finished_) return;
  if (pending_.empty()) {
    // A final block of fixed codes (type 1) holding only its end: 7 zero
    // bits.
    putBits(0b011, 3);
    putBits(0, 7);
  } else {
    appendBlock(pending_, true);
    pending_.clear();
  }
  flushWholeBytes();
  if (bitCount_ > 0) output_.push_back(static_cast<std::uint8_t>(bitBuffer_));
  bitBuffer_ = 0;
  bitCount_ = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    output_.push_back(static_cast<std::uint8_t>(adler_ >> shift));
  }
  finished_ = true;
}

void LiteralZlibStream::putBits(std::uint32_t bits, int count) {
  bitBuffer_ |= std::uint64_t{bits} << bitCount_;
  bitCount_ += count;
  if (bitCount_ >= 32) flushWholeBytes();
}

void LiteralZlibStream::flushWholeBytes() {
  while (bitCount_ >= 8) {
    output_.push_back(static_cast<std::uint8_t>(bitBuffer_));
    bitBuffer_ >>= 8;
    bitCount_ -= 8;
  }
}

void LiteralZlibStream::appendBlock(std::span<const std::uint8_t> data, bool final) {
  // Four histograms, so that runs of one byte value do not wait on one
  // counter.
  std::array<std::array<std::uint32_t, 256>, 4> counts{};
  std::size_t at = 0;
  for (; at + 4 <= data.size(); at += 4) {
    ++counts[0][data[at]];
    ++counts[1][data[at + 1]];
    ++counts[2][data[at + 2]];
    ++counts[3][data[at + 3]];
  }
  for (; at < data.size(); ++at) ++counts[0][data[at]];
  std::array<std::uint32_t, kLiteralSymbols> frequencies{};
  for (std::size_t value = 0; value < 256; ++value) {
    frequencies[value] = counts[0][value] + counts[1][value] + counts[2][value] + counts[3][value];
  }
  frequencies[kEndOfBlock] = 1;

  std::vector<std::uint8_t> lengths = huffmanCodeLengths(frequencies, kLongestLiteralCode);
  const std::vector<std::uint16_t> codes = canonicalCodes(lengths);

  // The header: final or not, dynamic codes (type 2), 257 literal and length
  // codes, 2 distance codes, then the code-length code and the lengths.
  std::vector<std::uint8_t> allLengths = lengths;
  allLengths.insert(allLengths.end(), kDistanceCodes, 1);
  const std::vector<LengthSymbol> lengthSymbols = runLengths(allLengths);
  std::array<std::uint32_t, 19> lengthFrequencies{};
  for (const LengthSymbol& symbol : lengthSymbols) ++lengthFrequencies[symbol.symbol];
  const std::vector<std::uint8_t> lengthLengths =
      huffmanCodeLengths(lengthFrequencies, kLongestLengthCode);
  const std::vector<std::uint16_t> lengthCodes = canonicalCodes(lengthLengths);
  std::size_t lengthCodeCount = kLengthCodeOrder.size();
  while (lengthCodeCount > 4 && lengthLengths[kLengthCodeOrder[lengthCodeCount - 1]] == 0) {
    --lengthCodeCount;
  }
  putBits(0b100 | (final ? 1u : 0u), 3);
  putBits(static_cast<std::uint32_t>(kLiteralSymbols - 257), 5);
  putBits(static_cast<std::uint32_t>(kDistanceCodes - 1), 5);
  putBits(static_cast<std::uint32_t>(lengthCodeCount - 4), 4);
  for (std::size_t index = 0; index < lengthCodeCount; ++index) {
    putBits(lengthLengths[kLengthCodeOrder[index]], 3);
  }
  for (const LengthSymbol& symbol : lengthSymbols) {
    putBits(lengthCodes[symbol.symbol], lengthLengths[symbol.symbol]);
    if (symbol.extraBits != 0) putBits(symbol.extra, symbol.extraBits);
  }

  // The bytes: each code and its length in one word, three codes (at most
  // 45 bits) gathered before the whole bytes are stored at once.
  std::array<std::uint32_t, 256> entries{};
  for (std::size_t value = 0; value < 256; ++value) {
    entries[value] = std::uint32_t{lengths[value]} << 16 | codes[value];
  }
  flushWholeBytes();
  const std::size_t used = output_.size();
  // Each byte takes at most 15 bits; 8 bytes of room for the last store.
  output_.resize(used + data.size() * 2 + 8);
  std::uint8_t* out = output_.data() + used;
  std::uint64_t buffer = bitBuffer_;
  int count = bitCount_;
  const auto add = [&](std::uint8_t value) {
    const std::uint32_t entry = entries[value];
    buffer |= std::uint64_t{entry & 0xFFFF} << count;
    count += static_cast<int>(entry >> 16);
  };
  const auto store = [&] {
    std::memcpy(out, &buffer, sizeof buffer);
    out += count >> 3;
    buffer >>= count & ~7;
    count &= 7;
  };
  at = 0;
  for (; at + 3 <= data.size(); at += 3) {
    add(data[at]);
    add(data[at + 1]);
    add(data[at + 2]);
    store();
  }
  for (; at < data.size(); ++at) {
    add(data[at]);
    store();
  }
  output_.resize(static_cast<std::size_t>(out - output_.data()));
  bitBuffer_ = buffer;
  bitCount_ = count;
  putBits(codes[kEndOfBlock], lengths[kEndOfBlock]);
}

}  // namespace unveil
