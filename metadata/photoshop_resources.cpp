/*
 * Splits Photoshop's image resources into their blocks to lift the IPTC record out or to drop it,
 * and wraps a bare record as a block of its own. Both functions that take resources first run the
 * same walk, which checks each length against the input and notes positions only; bytes are copied
 * once the whole input has been accepted. One damaged block, even after the record, therefore
 * makes both give nothing rather than a partial result.
 */
#include "photoshop_resources.h"

#include <algorithm>
#include <array>

namespace unveil {
namespace {

constexpr std::array<std::uint8_t, 4> kSignature = {'8', 'B', 'I', 'M'};
constexpr std::uint16_t kIptcRecordId = 0x0404;

std::uint32_t bigEndian(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t index = 0; index < size; ++index) value = value << 8 | bytes[at + index];
  return value;
}

struct ResourceBlock {
  std::uint16_t id = 0;
  // The whole block, padding included, and its data.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t dataAt = 0;
  std::size_t size = 0;
};

// The blocks in order; nothing when one is damaged.
std::optional<std::vector<ResourceBlock>> blocksOf(std::span<const std::uint8_t> resources) {
  std::vector<ResourceBlock> blocks;
  // Fewer than seven bytes left end the walk without an error, so empty input gives an empty list,
  // not nothing.
  std::size_t at = 0;
  // Signature and id, then the name's length byte.
  while (at + 7 <= resources.size()) {
    if (!std::equal(kSignature.begin(), kSignature.end(), resources.begin() + at))
      return std::nullopt;
    ResourceBlock block;
    block.begin = at;
    block.id = static_cast<std::uint16_t>(bigEndian(resources, at + 4, 2));
    // The length byte and the name, padded to an even size.
    std::size_t name = 1 + static_cast<std::size_t>(resources[at + 6]);
    // The length byte counts towards the padding: an empty name takes 1 + 1 = 2 bytes, a name of
    // three takes 4 and no pad.
    name += name % 2;
    const std::size_t sizeAt = at + 6 + name;
    if (sizeAt + 4 > resources.size()) return std::nullopt;
    block.size = bigEndian(resources, sizeAt, 4);
    block.dataAt = sizeAt + 4;
    // The check above keeps dataAt within the input, so this subtraction cannot wrap, whereas
    // dataAt plus a size near 2^32 could where std::size_t has 32 bits.
    if (block.size > resources.size() - block.dataAt) return std::nullopt;
    // The last block may lack its pad byte: 5 bytes of data at 12 in a 17-byte input end at 17,
    // not 18.
    block.end = std::min(resources.size(), block.dataAt + block.size + block.size % 2);
    blocks.push_back(block);
    at = block.end;
  }
  return blocks;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> iptcRecordOf(std::span<const std::uint8_t> resources) {
  const std::optional<std::vector<ResourceBlock>> blocks = blocksOf(resources);
  if (!blocks) return std::nullopt;
  for (const ResourceBlock& block : *blocks) {
    if (block.id == kIptcRecordId)
      return std::vector<std::uint8_t>(
          resources.begin() + static_cast<std::ptrdiff_t>(block.dataAt),
          resources.begin() + static_cast<std::ptrdiff_t>(block.dataAt + block.size));
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> resourcesWithoutIptc(
    std::span<const std::uint8_t> resources) {
  // Drops every block with the record's id, though iptcRecordOf returns just the first; the others
  // are copied whole, header and padding included.
  const std::optional<std::vector<ResourceBlock>> blocks = blocksOf(resources);
  if (!blocks) return std::nullopt;
  std::vector<std::uint8_t> kept;
  for (const ResourceBlock& block : *blocks) {
    if (block.id != kIptcRecordId)
      kept.insert(kept.end(), resources.begin() + static_cast<std::ptrdiff_t>(block.begin),
                  resources.begin() + static_cast<std::ptrdiff_t>(block.end));
  }
  return kept;
}

std::vector<std::uint8_t> resourcesOfIptcRecord(std::span<const std::uint8_t> record) {
  const auto size = static_cast<std::uint32_t>(record.size());
  // The signature, the id, an empty name padded to two bytes, the size.
  const std::array<std::uint8_t, 12> head = {kSignature[0],
                                             kSignature[1],
                                             kSignature[2],
                                             kSignature[3],
                                             kIptcRecordId >> 8,
                                             kIptcRecordId & 0xFF,
                                             0,
                                             0,
                                             static_cast<std::uint8_t>(size >> 24),
                                             static_cast<std::uint8_t>(size >> 16),
                                             static_cast<std::uint8_t>(size >> 8),
                                             static_cast<std::uint8_t>(size)};
  // The zero fill supplies the pad byte, which the stored length leaves out: a 5-byte record gives
  // 12 + 5 + 1 = 18 bytes and a length of 5.
  std::vector<std::uint8_t> resources(head.size() + size + size % 2, 0);
  std::copy(head.begin(), head.end(), resources.begin());
  std::copy(record.begin(), record.end(), resources.begin() + head.size());
  return resources;
}

}  // namespace unveil
