#pragma once

// What a shell command prints on standard output, for tests that hold the
// project's files to another program's reading of them (exiftool, bash).

#include <array>
#include <cstdio>
#include <string>

namespace unveil::testing {

// With `status`, also the command's wait status (-1 when it could not be
// started).
inline std::string shellOutput(const std::string& command, int* status = nullptr) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    if (status != nullptr) *status = -1;
    return text;
  }
  std::array<char, 4096> buffer{};
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe))
    text.append(buffer.data(), read);
  const int ended = pclose(pipe);
  if (status != nullptr) *status = ended;
  return text;
}

}  // namespace unveil::testing
