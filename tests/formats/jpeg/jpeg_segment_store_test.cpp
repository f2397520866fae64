#include "jpeg_segment_store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "jpeg_format.h"
#include "metadata_fixtures.h"
#include "picture_codecs.h"
#include "temporary_folder.h"
#include "test_files.h"

namespace unveil {
namespace {

using namespace unveil::testing;

// A segment: FF, its code, its length, then the payload.
std::vector<std::uint8_t> segmentBytes(std::uint8_t marker,
                                       const std::vector<std::uint8_t>& payload) {
  const std::size_t length = payload.size() + 2;
  std::vector<std::uint8_t> bytes(2 + length);
  bytes[0] = 0xFF;
  bytes[1] = marker;
  bytes[2] = static_cast<std::uint8_t>(length >> 8);
  bytes[3] = static_cast<std::uint8_t>(length & 0xFF);
  std::copy(payload.begin(), payload.end(), bytes.begin() + 4);
  return bytes;
}

std::vector<std::uint8_t> payloadOf(std::string_view signature, std::size_t size,
                                    std::uint8_t filler) {
  std::vector<std::uint8_t> payload(signature.begin(), signature.end());
  payload.resize(size, filler);
  return payload;
}

// 600 full XMP segments (39 MB) among 100 of other kinds, ahead of a
// camera's own: what the bound lets through is held, in order, each kind it
// stops is named once, the others (an APP1 of no known kind, an APP3) are
// passed over without being held, and the picture is read all the same.
TEST(JpegSegments, SegmentsBeyondTheBoundAreSkippedAndNamedOnce) {
  const Picture picture = gradientPicture(16, 8);
  const std::vector<std::uint8_t> camera = cameraJpeg(picture).bytes;
  std::vector<std::uint8_t> file(camera.begin(), camera.begin() + 2);
  constexpr std::size_t kFull = 65533;
  const std::vector<std::uint8_t> xmp =
      payloadOf(std::string_view("http://ns.adobe.com/xap/1.0/\0", 29), kFull, 'x');
  const std::vector<std::uint8_t> other = payloadOf("Other", kFull, 'o');
  for (int index = 0; index < 700; ++index) {
    const std::vector<std::uint8_t> segment =
        index % 7 != 0 ? segmentBytes(0xE1, xmp)
                       : segmentBytes(index % 2 == 0 ? 0xE1 : 0xE3, other);
    file.insert(file.end(), segment.begin(), segment.end());
  }
  file.insert(file.end(), camera.begin() + 2, camera.end());

  const auto reader = jpegFormat().openReader(file);
  const PictureMetadata& metadata = reader->metadata();
  std::size_t held = 0;
  for (const MetadataItem& item : metadata.items) {
    for (const JpegSegment& segment : item.jpegSegments) held += segment.payload.size();
  }
  EXPECT_LE(held, kJpegMetadataBytes);
  EXPECT_GT(held, kJpegMetadataBytes - kFull);
  ASSERT_FALSE(metadata.items.empty());
  EXPECT_EQ(metadata.items.front().kind, MetadataKind::Xmp);
  std::vector<MetadataKind> named;
  for (const PartLeftOut& part : metadata.leftOut) named.push_back(part.kind);
  ASSERT_FALSE(named.empty());
  EXPECT_EQ(named.front(), MetadataKind::Xmp);
  // The camera's profile, in three large chunks, comes too late.
  for (const MetadataKind kind : {MetadataKind::Xmp, MetadataKind::IccProfile})
    EXPECT_EQ(std::count(named.begin(), named.end(), kind), 1);
  EXPECT_EQ(metadata.leftOut.front().what, "segments beyond the 32 MiB a JPEG's metadata may take");
  std::vector<std::uint8_t> rows(16 * 8 * 3);
  EXPECT_EQ(reader->readRows(rows.data(), 8), 8);
}

// The frame header is found however many segments come first (a file
// whose frame lay beyond the first 256 KiB counted nothing in the batch's
// memory estimate), from memory and from a file; the segments it passes
// are counted in what the reader holds.
TEST(JpegSegments, ThePeekFindsTheFrameBeyondAnyLengthOfSegments) {
  const std::vector<std::uint8_t> plain = jpegFormat().encode(gradientPicture(24, 16));
  std::vector<std::uint8_t> file(plain.begin(), plain.begin() + 2);
  const std::vector<std::uint8_t> comment = segmentBytes(0xFE, payloadOf("note", 65533, 'n'));
  for (int index = 0; index < 8; ++index) file.insert(file.end(), comment.begin(), comment.end());
  file.insert(file.end(), plain.begin() + 2, plain.end());
  const std::optional<PictureHeader> plainHeader = jpegFormat().peekHeader(plain);
  ASSERT_TRUE(plainHeader);
  TemporaryFolder folder;
  const std::string path = folder / "long.jpg";
  writeFile(path, file);
  for (const bool fromFile : {false, true}) {
    const std::optional<PictureHeader> header =
        fromFile ? jpegFormat().peekHeader(fileSource(path)) : jpegFormat().peekHeader(file);
    ASSERT_TRUE(header) << fromFile;
    EXPECT_EQ(header->width, 24);
    EXPECT_EQ(header->height, 16);
    EXPECT_EQ(header->readerBytes, plainHeader->readerBytes + kMetadataCopies * 8 * 65533)
        << fromFile;
  }
}

// A profile's chunks are joined by their numbers, whatever their order;
// chunks that do not fit together give no profile, as libjpeg-turbo's
// reader gives none.
TEST(JpegSegments, AProfilesChunksAreJoinedByTheirNumbers) {
  const auto chunk = [](int number, int count, std::vector<std::uint8_t> share) {
    std::vector<std::uint8_t> payload = {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0};
    payload.push_back(static_cast<std::uint8_t>(number));
    payload.push_back(static_cast<std::uint8_t>(count));
    payload.insert(payload.end(), share.begin(), share.end());
    return JpegSegment{JPEG_APP0 + 2, payload};
  };
  const JpegSegment notIcc{JPEG_APP0 + 1, {'E', 'x', 'i', 'f', 0, 0}};
  const JpegSegment tooShort{JPEG_APP0 + 2,
                             {'I', 'C', 'C', '_', 'P', 'R', 'O', 'F', 'I', 'L', 'E', 0}};
  const struct {
    const char* name;
    std::vector<JpegSegment> segments;
    std::vector<std::uint8_t> profile;
  } cases[] = {
      {"in order", {chunk(1, 2, {1, 2}), notIcc, chunk(2, 2, {3})}, {1, 2, 3}},
      {"out of order", {chunk(2, 3, {3}), chunk(3, 3, {4}), chunk(1, 3, {1, 2})}, {1, 2, 3, 4}},
      {"a short chunk passed over", {tooShort, chunk(1, 1, {5})}, {5}},
      {"a number twice", {chunk(1, 2, {1}), chunk(1, 2, {2})}, {}},
      {"a number missing", {chunk(1, 3, {1}), chunk(3, 3, {3})}, {}},
      {"a number beyond the count", {chunk(1, 1, {1}), chunk(2, 1, {2})}, {}},
      {"counts that differ", {chunk(1, 2, {1}), chunk(2, 3, {2})}, {}},
      {"a count of none", {chunk(0, 0, {1})}, {}},
      {"no chunk", {notIcc}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(assembledIccProfile(c.segments), c.profile) << c.name;
}

}  // namespace
}  // namespace unveil
