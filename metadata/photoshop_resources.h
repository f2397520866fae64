#pragma once

// The IPTC record inside Photoshop's image resources. An Iptc item holds the
// resources as JPEG's APP13 and TIFF's Photoshop tag store them: blocks of
// "8BIM", a 2-byte id, a padded Pascal name, a 4-byte length and the data,
// padded to an even length, all big-endian. The IPTC-IIM record is the
// block of id 0x0404; TIFF also stores that record alone, in its IPTC tag.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace unveil {

// The data of the first 0x0404 block; nothing when there is none or the
// blocks before it are damaged.
std::optional<std::vector<std::uint8_t>> iptcRecordOf(std::span<const std::uint8_t> resources);

// The resources without their IPTC record, for TIFF, which keeps the record
// in a tag of its own; nothing when a block is damaged.
std::optional<std::vector<std::uint8_t>> resourcesWithoutIptc(
    std::span<const std::uint8_t> resources);

// Resources holding only the record, as one unnamed 0x0404 block.
std::vector<std::uint8_t> resourcesOfIptcRecord(std::span<const std::uint8_t> record);

}  // namespace unveil
