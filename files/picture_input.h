#pragma once

// An input picture file, opened once, from which every pass over the
// picture reads: recognising its format, reading its header, measuring its
// points, decoding it. A regular file is read through its one open
// descriptor, each reader from the file's start with a position of its own,
// so the file never has to be found by name again. Anything else (standard
// input as "-", a pipe, a FIFO, a terminal, a device) cannot be read twice:
// it is read once into memory, as far as a size limit, and every reader
// reads that copy.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "file_io.h"
#include "format_registry.h"
#include "picture.h"
#include "picture_format.h"

namespace unveil {

// Whether opening and reading may wait for an input that has nothing yet
// (a FIFO without a writer, a pipe whose writer is slow): a batch may, but a
// window must not stop answering for it. Without waiting, such an input
// reads as what it holds at once (a FIFO without a writer as empty), and
// one that would make a read wait fails with EAGAIN.
enum class InputWait { UntilReady, Never };

class PictureInput {
 public:
  // Throws cannotOpenFailure, with EFBIG for an input that cannot be read
  // twice and holds more than byteLimit bytes. An input whose first bytes
  // none of the formats recognises fails at once with the failure the first
  // format's reader gives for them, before anything more is read.
  explicit PictureInput(const std::string& path,
                        std::span<const PictureFormat* const> formats = pictureFormats(),
                        std::size_t byteLimit = largestReadableFile(),
                        InputWait wait = InputWait::UntilReady);
  PictureInput(const PictureInput&) = delete;
  PictureInput& operator=(const PictureInput&) = delete;

  // As given, for messages.
  const std::string& path() const { return path_; }
  // Recognised by content, whatever the name (see format_registry.h).
  const PictureFormat& format() const { return *format_; }
  // Read from wherever the format keeps it, for a reader of that depth;
  // nothing when the input holds no header the format can read (its reader
  // then says why).
  std::optional<PictureHeader> header(ReadDepth depth = ReadDepth::Stored) const;
  // What the input holds in memory: all of an input that cannot be read
  // twice, nothing of a file.
  std::size_t heldBytes() const;

  // A reader from the picture's start, independent of any other; it must not
  // outlive the input.
  std::unique_ptr<PictureReader> openReader(ReadDepth depth = ReadDepth::Stored) const;
  // The whole picture, as the picture model holds it.
  Picture readPicture() const;

 private:
  ByteSource source() const;

  std::string path_;
  Descriptor file_;  // a regular file's; closed when its bytes are in memory
  std::int64_t start_ = 0;
  std::vector<std::uint8_t> bytes_;  // all of them, when not a regular file
  const PictureFormat* format_ = nullptr;
};

}  // namespace unveil
