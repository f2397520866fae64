#pragma once

// Where a writer's bytes go: a file (files/file_io.h's FileReplacement), a
// pipe, or memory. One writer serves them all through this interface.

#include <cstdint>
#include <span>
#include <vector>

namespace unveil {

class ByteSink {
 public:
  virtual ~ByteSink() = default;

  // Appends at the position; a failing write throws the sink's failure
  // (a file's cannotCreateFailure, with the system's reason).
  virtual void write(std::span<const std::uint8_t> bytes) = 0;
  // Whether the position can go back, as a TIFF writer needs: a file and
  // memory can, a pipe cannot.
  virtual bool seekable() const = 0;
  // The position for the next write; past the end, the gap reads as zeros.
  // Only where seekable().
  virtual void seek(std::uint64_t position) = 0;
  virtual std::uint64_t position() const = 0;
  // The bytes written so far, up to the farthest position reached.
  virtual std::uint64_t size() const = 0;

 protected:
  ByteSink() = default;
  ByteSink(const ByteSink&) = default;
  ByteSink& operator=(const ByteSink&) = default;
};

// A sink into memory; a failing allocation throws std::bad_alloc.
class MemorySink final : public ByteSink {
 public:
  void write(std::span<const std::uint8_t> bytes) override;
  bool seekable() const override { return true; }
  void seek(std::uint64_t position) override { position_ = position; }
  std::uint64_t position() const override { return position_; }
  std::uint64_t size() const override { return bytes_.size(); }

  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::vector<std::uint8_t> take() { return std::move(bytes_); }

 private:
  std::vector<std::uint8_t> bytes_;
  std::uint64_t position_ = 0;
};

}  // namespace unveil
