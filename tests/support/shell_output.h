#pragma once

// What a shell command prints on standard output, for tests that hold the
// project's files to another program's reading of them (exiftool).

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace unveil::testing {

inline std::string shellOutput(const std::string& command) {
  std::unique_ptr<FILE, decltype(&pclose)> pipe(popen(command.c_str(), "r"), &pclose);
  std::string text;
  if (!pipe) return text;
  std::array<char, 4096> buffer{};
  while (const std::size_t read = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
    text.append(buffer.data(), read);
  return text;
}

}  // namespace unveil::testing
