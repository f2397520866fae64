#pragma once

// The metadata segments of a JPEG as the decoder meets them, kept by marker
// processors of ours rather than libjpeg's, which keeps every segment of
// the kinds it is asked for without a bound on their sum: a file of
// thousands of APP1 segments would be held whole, and then copied.
//
// A segment is kept only when it is of a kind the metadata takes (COM, APP1
// Exif, XMP or extended XMP, APP2 ICC_PROFILE, APP13 Photoshop 3.0), told by
// its first bytes; the others are skipped unread. The kept segments hold at
// most kJpegMetadataBytes together (the bound PNG's metadata has); one that
// would pass it is skipped before anything is allocated for it, and its kind
// is named as left out.

#include <cstddef>
#include <vector>

#include "jpeg_library.h"
#include "picture_metadata.h"

namespace unveil {

inline constexpr std::size_t kJpegMetadataBytes = std::size_t{32} << 20;

// The markers whose segments may be metadata: COM, APP1, APP2, APP13.
inline constexpr int kJpegMetadataMarkers[] = {JPEG_COM, JPEG_APP0 + 1, JPEG_APP0 + 2,
                                               JPEG_APP0 + 13};

struct JpegSegmentStore {
  // In the file's order.
  std::vector<JpegSegment> segments;
  std::size_t heldBytes = 0;
  // The kinds of which a segment was skipped for the bound, once each.
  std::vector<MetadataKind> skippedKinds;
};

// Before jpeg_read_header: the segments read go to `store`, which must
// outlive the reading of the header. The processors run under the caller's
// setjmp; an allocation that fails raises libjpeg's out-of-memory error.
void keepMetadataSegments(j_decompress_ptr info, JpegSegmentStore* store);

// The ICC profile assembled from the store's ICC_PROFILE segments, each
// numbered 1 to their count; empty when they do not fit together (a number
// missing, repeated or beyond the count, counts that differ) or hold
// nothing.
std::vector<std::uint8_t> assembledIccProfile(const std::vector<JpegSegment>& segments);

}  // namespace unveil
