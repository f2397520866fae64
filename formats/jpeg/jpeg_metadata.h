#pragma once

// PictureMetadata in a JPEG datastream: which segments the decoder keeps
// (jpeg_segment_store.h), how they become items, and how an encoder writes
// items back through libjpeg's marker interface (see picture_metadata.h
// for the table of kinds).
//
// Read: APP1 Exif, XMP and extended XMP, APP2 ICC_PROFILE (all chunks, one
// item), APP13 Photoshop 3.0 and COM, in their order, and the JFIF density.
// Not read, because they describe the old encoding rather than the picture:
// Adobe APP14, JFXX thumbnails, MPF and other APP2 segments, and every
// other application segment.
//
// Written: an item read from JPEG as its segments, byte for byte; any other
// as its kind's segment (a profile in chunks by libjpeg-turbo's
// jpeg_write_icc_profile). An EXIF or XMP item too long for one segment, and
// the kinds JPEG has no place for (texts), are left out.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "jpeg_library.h"
#include "jpeg_segment_store.h"
#include "picture_metadata.h"

namespace unveil {

// The largest payload of one segment: 65535 less the two length bytes.
inline constexpr std::size_t kLargestJpegPayload = 65533;

// The payload of the one segment an item of its kind is written as (its
// signature and bytes); a profile, written in chunks, is not measured.
std::size_t jpegPayloadBytes(const MetadataItem& item);

// A segment's kind of metadata, told by its marker and first bytes (at
// least kLongestJpegSignature of them, or all it has), and where the item's
// bytes start in its payload; none for a segment the metadata does not take.
struct JpegSegmentKind {
  MetadataKind kind;
  std::size_t offset;
};
inline constexpr std::size_t kLongestJpegSignature = 35;
std::optional<JpegSegmentKind> jpegSegmentKind(int marker,
                                               std::span<const std::uint8_t> firstBytes);

// After jpeg_read_header: the kept segments, moved out of the store, as
// items (the profile's chunks as one, its bytes assembled), their kinds
// skipped for the bound named as left out, and the JFIF density unless it
// is unit 0 at 1:1.
PictureMetadata metadataFromSegments(JpegSegmentStore&& store, j_decompress_ptr info);

// After jpeg_set_defaults, before jpeg_start_compress: the JFIF density.
void setJpegDensity(j_compress_ptr info, const PictureMetadata& metadata);

// After jpeg_start_compress, before the first row, under the caller's
// setjmp: keeps no object with a destructor, so a libjpeg error's longjmp
// skips nothing.
void writeMetadataMarkers(j_compress_ptr info, const PictureMetadata& metadata);

}  // namespace unveil
