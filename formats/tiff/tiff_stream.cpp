/*
 * Lets libtiff read and write through callbacks whose client handle is a TiffStream. openTiff
 * hands them to libtiff together with the message handlers; the callbacks then work on the
 * stream's file or sink where one is set, and on its memory otherwise. Exceptions from a sink and
 * read errors are stored in the TiffStream, because nothing may be thrown through libtiff's C
 * code, and libtiff itself sees only -1. The TiffStream must therefore outlive the TIFF handle.
 * tiffFailureFrom later turns the kept reason into an exception, and storedEntriesInFile uses the
 * same callbacks to read a directory's raw bytes.
 */
#include "tiff_stream.h"

#include <sys/types.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "printable_text.h"

namespace unveil {
namespace {

tmsize_t readFromStream(thandle_t handle, void* destination, tmsize_t size) {
  auto* stream = static_cast<TiffStream*>(handle);
  const auto wanted = static_cast<std::size_t>(size);
  if (stream->file != nullptr) {
    errno = 0;
    const std::size_t read = std::fread(destination, 1, wanted, stream->file);
    // A short count at the end of the file is returned as it is; only a stream error gives -1.
    // errno is cleared beforehand so that an older value isn't kept, and EIO stands in when fread
    // sets none, so readError is nonzero after a failure.
    if (read < wanted && std::ferror(stream->file)) {
      stream->readError = errno != 0 ? errno : EIO;
      return -1;
    }
    return static_cast<tmsize_t>(read);
  }
  if (stream->sink != nullptr) return -1;
  const std::uint64_t end = stream->memory.size();
  // seekInStream accepts places past the end, so the offset is compared before subtracting: at
  // offset 120 of 100 bytes this gives 0, where the unsigned difference would wrap to a huge
  // count.
  const std::size_t available =
      stream->offset >= end ? 0 : static_cast<std::size_t>(end - stream->offset);
  const std::size_t read = std::min(wanted, available);
  if (read > 0) std::memcpy(destination, stream->memory.data() + stream->offset, read);
  stream->offset += read;
  return static_cast<tmsize_t>(read);
}

tmsize_t writeToStream(thandle_t handle, void* source, tmsize_t size) {
  auto* stream = static_cast<TiffStream*>(handle);
  // After a first failure the sink gets no more bytes, even if libtiff goes on writing while
  // closing, and the first exception stays the one kept.
  if (stream->sink == nullptr || stream->sinkFailure) return -1;
  try {
    stream->sink->write({static_cast<const std::uint8_t*>(source), static_cast<std::size_t>(size)});
    return size;
  } catch (...) {
    stream->sinkFailure = std::current_exception();
    return -1;
  }
}

toff_t seekInStream(thandle_t handle, toff_t offset, int whence) {
  auto* stream = static_cast<TiffStream*>(handle);
  // toff_t is unsigned, so a step back arrives wrapped around; the cast makes it negative again,
  // and -8 from position 20 gives 12.
  const auto signedOffset = static_cast<std::int64_t>(offset);
  if (stream->file != nullptr) {
    if (fseeko(stream->file, static_cast<off_t>(signedOffset), whence) != 0) {
      stream->readError = errno != 0 ? errno : EIO;
      return static_cast<toff_t>(-1);
    }
    return static_cast<toff_t>(ftello(stream->file));
  }
  if (stream->sink != nullptr) {
    if (stream->sinkFailure) return static_cast<toff_t>(-1);
    std::int64_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<std::int64_t>(stream->sink->position());
    if (whence == SEEK_END) base = static_cast<std::int64_t>(stream->sink->size());
    if (base + signedOffset < 0) return static_cast<toff_t>(-1);
    const auto position = static_cast<std::uint64_t>(base + signedOffset);
    // libtiff asks where it is as a seek to where it is, also of a sink
    // that cannot go back.
    if (position == stream->sink->position()) return position;
    try {
      stream->sink->seek(position);
    } catch (...) {
      stream->sinkFailure = std::current_exception();
      return static_cast<toff_t>(-1);
    }
    return position;
  }
  std::int64_t base = 0;
  if (whence == SEEK_CUR) base = static_cast<std::int64_t>(stream->offset);
  if (whence == SEEK_END) base = static_cast<std::int64_t>(stream->memory.size());
  if (base + signedOffset < 0) return static_cast<toff_t>(-1);
  stream->offset = static_cast<std::uint64_t>(base + signedOffset);
  return stream->offset;
}

// The file, memory or sink belongs to whoever filled the TiffStream, so TIFFClose leaves it open.
int closeNothing(thandle_t) {
  return 0;
}

toff_t sizeOfStream(thandle_t handle) {
  auto* stream = static_cast<TiffStream*>(handle);
  if (stream->sink != nullptr) return stream->sink->size();
  if (stream->file == nullptr) return stream->memory.size();
  // Measuring moves the file's position, so it is put back for the next read. A failed ftello at
  // the end counts as size 0.
  const off_t here = ftello(stream->file);
  fseeko(stream->file, 0, SEEK_END);
  const off_t end = ftello(stream->file);
  fseeko(stream->file, here, SEEK_SET);
  return end < 0 ? 0 : static_cast<toff_t>(end);
}

// 0 tells libtiff that there is no mapping, so it fetches its data through readFromStream.
int mapNothing(thandle_t, void**, toff_t*) {
  return 0;
}

void unmapNothing(thandle_t, void*, toff_t) {}

// Later messages are often only consequences of the first, so they are dropped. The text is cut to
// 255 characters, and returning 1 keeps libtiff from passing the message on to its global handler.
int keepFirstError(TIFF*, void* handle, const char*, const char* format, va_list arguments) {
  auto* stream = static_cast<TiffStream*>(handle);
  if (stream->reason.empty()) {
    char reason[256];
    std::vsnprintf(reason, sizeof reason, format, arguments);
    // No exception may pass through libtiff.
    try {
      stream->reason = reason;
    } catch (const std::bad_alloc&) {
      stream->outOfMemory = true;
    }
  }
  return 1;
}

// Unknown tags and the like never stop a file.
int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

}  // namespace

TIFF* openTiff(const char* mode, TiffStream* stream, std::uint64_t largestAllocation) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw std::bad_alloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, keepFirstError, stream);
  TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, stream);
  // The limit applies to reading only; in write mode largestAllocation has no effect.
  if (mode[0] == 'r')
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(largestAllocation));
  TIFF* tiff = TIFFClientOpenExt("TIFF", mode, stream, readFromStream, writeToStream, seekInStream,
                                 closeNothing, sizeOfStream, mapNothing, unmapNothing, options);
  TIFFOpenOptionsFree(options);
  return tiff;
}

// Reads a classic directory: a 2-byte count, then 12 bytes per entry (tag, type, value count, and
// a value or its offset). It moves the handle's position and doesn't restore it.
std::vector<StoredEntry> storedEntriesInFile(TIFF* tiff, std::uint64_t directory) {
  if (TIFFIsBigTIFF(tiff)) return {};
  const thandle_t handle = TIFFClientdata(tiff);
  const TIFFSeekProc seek = TIFFGetSeekProc(tiff);
  const TIFFReadWriteProc read = TIFFGetReadProc(tiff);
  std::vector<std::uint8_t> stored(2);
  if (seek(handle, directory, SEEK_SET) != directory || read(handle, stored.data(), 2) != 2)
    return {};
  const bool bigEndian = TIFFIsBigEndian(tiff) != 0;
  const std::uint16_t count = StoredTiffStream::inOrder(stored, bigEndian).u16(0).value_or(0);
  // Checked before the buffer grows, so a damaged count can't ask for more than the file holds: 10
  // entries at offset 8 need a file of at least 130 bytes.
  if (directory + 2 + std::uint64_t{12} * count > TIFFGetSizeProc(tiff)(handle)) return {};
  stored.resize(2 + std::size_t{12} * count);
  const auto entryBytes = static_cast<tmsize_t>(stored.size() - 2);
  if (read(handle, stored.data() + 2, entryBytes) != entryBytes) return {};
  const StoredTiffStream entries = StoredTiffStream::inOrder(stored, bigEndian);
  std::vector<StoredEntry> found;
  for (std::uint32_t index = 0; index < count; ++index) {
    const std::uint64_t at = 2 + 12 * std::uint64_t{index};
    // The optionals can be dereferenced unchecked because the buffer holds exactly 2 + 12 * count
    // bytes, so the last entry still lies inside it.
    StoredEntry entry{*entries.u16(at), *entries.u16(at + 2), *entries.u32(at + 4), 0, 0};
    entry.valueBytes = std::uint64_t{tiffTypeBytes(entry.type)} * entry.count;
    // A value of up to 4 bytes sits in the entry itself, a longer one at the offset stored there.
    // With the directory at 8, entry 1 starts at 14 within it, so its inline value is at 8 + 14 +
    // 8 = 30 in the file.
    entry.valueAt = entry.valueBytes > 4 ? *entries.u32(at + 8)
                                         : static_cast<std::uint32_t>(directory + at + 8);
    found.push_back(entry);
  }
  return found;
}

// The TiffFailure is returned for the caller to throw, while std::bad_alloc is thrown from in
// here, so "throw tiffFailureFrom(stream)" raises whichever fits.
TiffFailure tiffFailureFrom(const TiffStream& stream) {
  // libtiff's words for an allocation the system refused (not for one
  // beyond kLargestTiffAllocation, which names the limit).
  if (stream.outOfMemory || stream.reason.rfind("No space for", 0) == 0 ||
      stream.reason.find("Out of memory") != std::string::npos)
    throw std::bad_alloc();
  return TiffFailure("TIFF エラー: " + (stream.reason.empty() ? std::string("the file is damaged")
                                                              : printableText(stream.reason)));
}

}  // namespace unveil
