#include "jpeg_segment_store.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "jpeg_error_manager.h"
#include "jpeg_metadata.h"

namespace unveil {
namespace {

constexpr std::size_t kMetadataKinds = static_cast<std::size_t>(MetadataKind::UnicodeText) + 1;

// libjpeg's own sources never suspend (at the end of the input they give a
// fake end-of-image marker), so one that does is an input that ended.
void requireBytes(j_decompress_ptr info) {
  jpeg_source_mgr* source = info->src;
  if (source->bytes_in_buffer == 0 && !source->fill_input_buffer(info))
    raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_INPUT_EOF);
}

void readBytes(j_decompress_ptr info, std::uint8_t* to, std::size_t count) {
  while (count > 0) {
    requireBytes(info);
    jpeg_source_mgr* source = info->src;
    const std::size_t taken = std::min(count, source->bytes_in_buffer);
    std::memcpy(to, source->next_input_byte, taken);
    source->next_input_byte += taken;
    source->bytes_in_buffer -= taken;
    to += taken;
    count -= taken;
  }
}

// A new segment of `bytes` bytes at the store's end; false when there is no
// memory for it (the exception caught here, before any longjmp).
bool appendSegment(JpegSegmentStore* store, int marker, std::size_t bytes) noexcept {
  try {
    store->segments.push_back({marker, std::vector<std::uint8_t>(bytes)});
    return true;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

// The processor of every marker the store keeps; under the reader's setjmp,
// so it keeps no object with a destructor across a call that may longjmp.
boolean keepSegment(j_decompress_ptr info) {
  auto* store = static_cast<JpegSegmentStore*>(info->client_data);
  const int marker = info->unread_marker;
  std::uint8_t lengthBytes[2];
  readBytes(info, lengthBytes, 2);
  const std::size_t length = static_cast<std::size_t>(lengthBytes[0] << 8 | lengthBytes[1]);
  if (length < 2) raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_BAD_LENGTH);
  const std::size_t payload = length - 2;
  std::uint8_t first[kLongestJpegSignature];
  const std::size_t firstCount = std::min(payload, sizeof first);
  readBytes(info, first, firstCount);
  const std::optional<JpegSegmentKind> kind = jpegSegmentKind(marker, {first, firstCount});
  if (!kind || store->heldBytes + payload > kJpegMetadataBytes) {
    // Within the room reserved for every kind, so never allocating.
    if (kind && std::find(store->skippedKinds.begin(), store->skippedKinds.end(), kind->kind) ==
                    store->skippedKinds.end())
      store->skippedKinds.push_back(kind->kind);
    if (payload > firstCount)
      info->src->skip_input_data(info, static_cast<long>(payload - firstCount));
    return TRUE;
  }
  if (!appendSegment(store, marker, payload))
    raiseJpegError(reinterpret_cast<j_common_ptr>(info), JERR_OUT_OF_MEMORY);
  store->heldBytes += payload;
  if (payload == 0) return TRUE;  // an empty comment: its vector holds no bytes to copy into
  std::uint8_t* bytes = store->segments.back().payload.data();
  std::memcpy(bytes, first, firstCount);
  readBytes(info, bytes + firstCount, payload - firstCount);
  return TRUE;
}

}  // namespace

void keepMetadataSegments(j_decompress_ptr info, JpegSegmentStore* store) {
  store->skippedKinds.reserve(kMetadataKinds);
  info->client_data = store;
  for (const int marker : kJpegMetadataMarkers)
    jpeg_set_marker_processor(info, marker, keepSegment);
}

std::vector<std::uint8_t> assembledIccProfile(const std::vector<JpegSegment>& segments) {
  // Each chunk: the signature, its number, the count, then its share.
  constexpr std::size_t kChunkHeader = 14;
  std::vector<const JpegSegment*> chunks;
  int count = 0;
  for (const JpegSegment& segment : segments) {
    const std::optional<JpegSegmentKind> kind = jpegSegmentKind(segment.marker, segment.payload);
    // A chunk too short for its header is no chunk, as libjpeg-turbo reads it.
    if (!kind || kind->kind != MetadataKind::IccProfile || segment.payload.size() < kChunkHeader)
      continue;
    const int number = segment.payload[12];
    const int chunksStated = segment.payload[13];
    if (count == 0) {
      count = chunksStated;
      if (count == 0) return {};
      chunks.assign(static_cast<std::size_t>(count), nullptr);
    }
    if (chunksStated != count || number < 1 || number > count) return {};
    const JpegSegment*& place = chunks[static_cast<std::size_t>(number - 1)];
    if (place != nullptr) return {};
    place = &segment;
  }
  std::vector<std::uint8_t> profile;
  for (const JpegSegment* chunk : chunks) {
    if (chunk == nullptr) return {};
    profile.insert(profile.end(), chunk->payload.begin() + kChunkHeader, chunk->payload.end());
  }
  return profile;
}

}  // namespace unveil
