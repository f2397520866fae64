/*
 * Folds the extended XMP pieces of a picture back into its main XMP packet. The main packet names
 * a GUID; the pieces carrying it are put in order and checked for gaps, and the RDF content they
 * make is inserted before the main packet's closing RDF tag. Once there are pieces, they are
 * removed whatever happens, and a join that fails is recorded in the left-out list with its
 * reason. Metadata without pieces comes back unchanged.
 */
#include "extended_xmp.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace unveil {
namespace {

// The length is spelled out so that the closing NUL counts; a view made from the bare literal
// would stop before it.
constexpr std::string_view kSignature{"http://ns.adobe.com/xmp/extension/\0", 35};
constexpr std::size_t kGuidBytes = 32;
constexpr std::string_view kPointer = "xmpNote:HasExtendedXMP";

// Does not check bounds: the caller must know that four bytes lie at the position.
std::uint32_t bigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
  return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
         std::uint32_t{bytes[at + 2]} << 8 | bytes[at + 3];
}

// The main packet's pointer: where it stands (attribute or element) and
// the GUID it names.
struct Pointer {
  // The half-open range to erase from the packet, which covers the whole attribute or element and
  // not just the GUID.
  std::size_t begin = 0;
  std::size_t end = 0;
  std::string guid;
};

std::optional<Pointer> pointerIn(const std::string& packet) {
  const std::size_t name = packet.find(kPointer);
  // A name at position 0 has no character before it, and the next test reads that character.
  if (name == std::string::npos || name == 0) return std::nullopt;
  std::size_t at = name + kPointer.size();
  if (packet[name - 1] == '<') {
    // <xmpNote:HasExtendedXMP>GUID</xmpNote:HasExtendedXMP>
    const std::size_t valueAt = packet.find('>', at);
    const std::string closing = "</" + std::string(kPointer) + ">";
    const std::size_t closingAt = packet.find(closing, at);
    if (valueAt == std::string::npos || closingAt == std::string::npos) return std::nullopt;
    return Pointer{name - 1, closingAt + closing.size(),
                   packet.substr(valueAt + 1, closingAt - valueAt - 1)};
  }
  // xmpNote:HasExtendedXMP="GUID", with the space before it.
  while (at < packet.size() && packet[at] == ' ') ++at;
  if (at >= packet.size() || packet[at] != '=') return std::nullopt;
  ++at;
  while (at < packet.size() && packet[at] == ' ') ++at;
  if (at >= packet.size() || (packet[at] != '"' && packet[at] != '\'')) return std::nullopt;
  const std::size_t valueEnd = packet.find(packet[at], at + 1);
  if (valueEnd == std::string::npos) return std::nullopt;
  // Taking in the whitespace before the attribute lets the rest close up cleanly once it is
  // erased.
  std::size_t begin = name;
  while (begin > 0 && (packet[begin - 1] == ' ' || packet[begin - 1] == '\n' ||
                       packet[begin - 1] == '\t' || packet[begin - 1] == '\r'))
    --begin;
  return Pointer{begin, valueEnd + 1, packet.substr(at + 1, valueEnd - at - 1)};
}

// The extended packet the pieces of `guid` make; nothing when one is
// missing or they disagree on the length, and *why.
std::optional<std::string> extendedPacket(const PictureMetadata& metadata, const std::string& guid,
                                          std::string* why) {
  std::optional<std::uint32_t> length;
  std::map<std::uint32_t, std::string_view> pieces;
  // A piece starts with the signature (35 bytes), the GUID (32), the full length (4) and its own
  // offset (4), so its data begins at byte 75.
  constexpr std::size_t kHead = kSignature.size() + kGuidBytes + 8;
  for (const MetadataItem& item : metadata.items) {
    if (item.kind != MetadataKind::ExtendedXmp || item.bytes.size() < kHead) continue;
    const std::string_view bytes(reinterpret_cast<const char*>(item.bytes.data()),
                                 item.bytes.size());
    if (bytes.substr(kSignature.size(), kGuidBytes) != guid) continue;
    const std::uint32_t full = bigEndian32(item.bytes, kSignature.size() + kGuidBytes);
    if (length && *length != full) {
      *why = "its pieces disagree on its length";
      return std::nullopt;
    }
    length = full;
    // The map sorts by offset, so the order of the items does not matter; of two pieces with the
    // same offset, the later one stays. The views point into the items, which must not change
    // until the packet is built.
    pieces[bigEndian32(item.bytes, kSignature.size() + kGuidBytes + 4)] = bytes.substr(kHead);
  }
  if (!length) {
    *why = "no piece is of the packet the XMP names";
    return std::nullopt;
  }
  std::string packet;
  for (const auto& [offset, piece] : pieces) {
    // Each piece must start where the last one ended: after 100 bytes, offset 100 fits, 120 leaves
    // a gap and 80 overlaps.
    if (offset != packet.size()) {
      *why = offset > packet.size() ? "a piece is missing" : "its pieces overlap";
      return std::nullopt;
    }
    packet.append(piece);
  }
  // The loop cannot notice a missing tail, as no later piece reveals it; the stated length does.
  if (packet.size() != *length) {
    *why = packet.size() < *length ? "its last piece is missing" : "it is longer than it says";
    return std::nullopt;
  }
  return packet;
}

// What lies inside the packet's rdf:RDF element.
std::optional<std::string> rdfContent(const std::string& packet) {
  const std::size_t open = packet.find("<rdf:RDF");
  if (open == std::string::npos) return std::nullopt;
  const std::size_t openEnd = packet.find('>', open);
  // Searches from the end, so that the content runs to the last closing tag.
  const std::size_t close = packet.rfind("</rdf:RDF>");
  if (openEnd == std::string::npos || close == std::string::npos || close < openEnd)
    return std::nullopt;
  return packet.substr(openEnd + 1, close - openEnd - 1);
}

}  // namespace

PictureMetadata withExtendedXmpJoined(PictureMetadata metadata) {
  const auto isExtended = [](const MetadataItem& item) {
    return item.kind == MetadataKind::ExtendedXmp;
  };
  if (std::none_of(metadata.items.begin(), metadata.items.end(), isExtended)) return metadata;
  const auto main =
      std::find_if(metadata.items.begin(), metadata.items.end(),
                   [](const MetadataItem& item) { return item.kind == MetadataKind::Xmp; });
  // The pieces go whether joined or not; the report says why they were not.
  const auto dropPieces = [&](const std::string& why) {
    // Erasing moves the items and can leave the iterator to the main XMP invalid, so this must
    // come after its last use. An empty reason means the pieces were joined, and nothing is
    // reported.
    std::erase_if(metadata.items, isExtended);
    if (!why.empty())
      metadata.leftOut.push_back({MetadataKind::ExtendedXmp, "extended XMP (" + why + ")"});
  };
  if (main == metadata.items.end()) {
    dropPieces("there is no main XMP to name it");
    return metadata;
  }
  std::string packet(main->bytes.begin(), main->bytes.end());
  const std::optional<Pointer> pointer = pointerIn(packet);
  if (!pointer) {
    dropPieces("the main XMP does not name it");
    return metadata;
  }
  std::string why;
  const std::optional<std::string> extended = extendedPacket(metadata, pointer->guid, &why);
  const std::optional<std::string> descriptions = extended ? rdfContent(*extended) : std::nullopt;
  if (extended && !descriptions) why = "it holds no RDF to join";
  // Erased before anything else changes the packet, because the range was measured on the text as
  // found. It goes even when the join fails, since the pieces it names go too.
  packet.erase(pointer->begin, pointer->end - pointer->begin);
  // Looked up after the erasing, which shifts the positions behind it.
  const std::size_t close = packet.rfind("</rdf:RDF>");
  const bool join = descriptions && close != std::string::npos;
  if (join) packet.insert(close, *descriptions);
  if (descriptions && !join) why = "the main XMP holds no RDF to join it to";
  main->bytes.assign(packet.begin(), packet.end());
  main->jpegSegments.clear();
  dropPieces(join ? "" : why);
  return metadata;
}

}  // namespace unveil
