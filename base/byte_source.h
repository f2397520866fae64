#pragma once

// Where a reader's bytes come from: memory, or a stdio stream read in
// pieces as the reader asks (a file, never whole in memory), named by its
// path in messages about reading it.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace unveil {

struct StdioFileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using StdioFile = std::unique_ptr<std::FILE, StdioFileCloser>;

struct ByteSource {
  // From memory, which must stay alive and unchanged while it is read.
  ByteSource(std::span<const std::uint8_t> bytes) : memory(bytes) {}
  ByteSource(const std::vector<std::uint8_t>& bytes) : memory(bytes) {}
  // Bytes that would be gone before the reader is done with them.
  ByteSource(std::vector<std::uint8_t>&& temporary) = delete;
  // From the stream, which the reader then owns.
  ByteSource(StdioFile stream, std::string name) : file(std::move(stream)), path(std::move(name)) {}

  std::span<const std::uint8_t> memory;
  StdioFile file;
  std::string path;
};

}  // namespace unveil
