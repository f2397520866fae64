// XMP for formats without JPEG's segment limit: the extended packet's
// descriptions join the main packet, or the main packet at least stops
// pointing at pieces that are not there.

#include "extended_xmp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace unveil {
namespace {

// The GUID is 32 characters with no terminator of its own in a piece, so the length and offset
// follow directly after it.
const std::string kGuid = "0123456789ABCDEF0123456789ABCDEF";

// The main packet, with its pointer to the extended one as an attribute beside a rating that must
// survive the edit. The one-byte segment under marker 0xE1 is there so that a test can see whether
// stored segments were dropped or kept.
MetadataItem xmpItem(const std::string& pointer) {
  const std::string packet =
      "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='r'><rdf:Description "
      "xmpNote:HasExtendedXMP='" +
      pointer + "' xmp:Rating='4'/></rdf:RDF></x:xmpmeta>";
  return {MetadataKind::Xmp, {packet.begin(), packet.end()}, "", {{0xE1, {1}}}};
}

// One APP1 payload of the extended packet: signature, GUID, full length,
// offset, piece.
MetadataItem piece(const std::string& guid, const std::string& packet, std::size_t offset,
                   std::size_t length) {
  // The length 35 is given so that the zero byte ending the signature is kept; without it the
  // string would stop before that byte.
  std::string bytes("http://ns.adobe.com/xmp/extension/\0", 35);
  bytes += guid;
  for (const std::size_t number : {packet.size(), offset}) {
    // Each number is written as four bytes, highest first, so an offset of 40 becomes 0, 0, 0, 40.
    for (int shift = 24; shift >= 0; shift -= 8) bytes += static_cast<char>(number >> shift);
  }
  // substr stops at the packet's end, so a length of 1000 means the rest of the packet. An offset
  // beyond the end would throw.
  bytes += packet.substr(offset, length);
  return {MetadataKind::ExtendedXmp, {bytes.begin(), bytes.end()}, "", {}};
}

const std::string kExtended =
    "<x:xmpmeta xmlns:x='adobe:ns:meta/'><rdf:RDF xmlns:rdf='r'><rdf:Description "
    "xmlns:dc='d'><dc:description>fog</dc:description></rdf:Description></rdf:RDF></x:xmpmeta>";

std::string textOf(const MetadataItem& item) {
  return {item.bytes.begin(), item.bytes.end()};
}

TEST(ExtendedXmp, ThePiecesJoinTheMainPacketOrItsPointerGoes) {
  const struct {
    const char* name;
    std::vector<MetadataItem> pieces;
    bool joined;
    const char* leftOut;
  } cases[] = {
      {"two pieces, in reverse order",
       {piece(kGuid, kExtended, 40, 1000), piece(kGuid, kExtended, 0, 40)},
       true,
       ""},
      {"the last piece missing",
       {piece(kGuid, kExtended, 0, 40)},
       false,
       "extended XMP (its last piece is missing)"},
      {"a piece between missing",
       {piece(kGuid, kExtended, 0, 40), piece(kGuid, kExtended, 80, 1000)},
       false,
       "extended XMP (a piece is missing)"},
      {"another packet's pieces",
       {piece(std::string(32, 'F'), kExtended, 0, 1000)},
       false,
       "extended XMP (no piece is of the packet the XMP names)"},
  };
  for (const auto& c : cases) {
    PictureMetadata metadata;
    metadata.items = c.pieces;
    // The main packet goes in after its pieces, so joining cannot depend on meeting it first.
    metadata.items.push_back(xmpItem(kGuid));
    const PictureMetadata result = withExtendedXmpJoined(metadata);
    const MetadataItem* xmp = result.find(MetadataKind::Xmp);
    ASSERT_NE(xmp, nullptr) << c.name;
    // The pointer must go in every case: once joined it is no longer needed, and with pieces
    // missing it would name something absent.
    EXPECT_EQ(textOf(*xmp).find("HasExtendedXMP"), std::string::npos) << c.name;
    // The segments hold the packet as it was before the change, so keeping them would let a JPEG
    // writer bring the old bytes back.
    EXPECT_TRUE(xmp->jpegSegments.empty()) << c.name;
    EXPECT_NE(textOf(*xmp).find("xmp:Rating='4'"), std::string::npos) << c.name;
    // The extended description must appear whole when the pieces are complete and not at all
    // otherwise; a partial join fails here.
    EXPECT_EQ(
        textOf(*xmp).find("<rdf:Description xmlns:dc='d'><dc:description>fog") != std::string::npos,
        c.joined)
        << c.name;
    EXPECT_EQ(result.find(MetadataKind::ExtendedXmp), nullptr) << c.name;
    std::string leftOut;
    // Joining all the reasons into one string also catches a surplus entry, since the text would
    // then be longer than expected.
    for (const PartLeftOut& part : result.leftOut) leftOut += part.what;
    EXPECT_EQ(leftOut, c.leftOut) << c.name;
  }
}

// With no extended piece among the items, even the pointer stays in the packet, and the segments
// stay with it because the bytes they hold are still right.
TEST(ExtendedXmp, MetadataWithoutAnExtendedPartIsUntouched) {
  PictureMetadata metadata;
  metadata.items = {xmpItem(kGuid)};
  const PictureMetadata result = withExtendedXmpJoined(metadata);
  EXPECT_EQ(result.items[0].bytes, metadata.items[0].bytes);
  EXPECT_EQ(result.items[0].jpegSegments, metadata.items[0].jpegSegments);
}

}  // namespace
}  // namespace unveil
