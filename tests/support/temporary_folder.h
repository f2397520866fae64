#pragma once

// A fresh folder for one test, removed with everything in it at the end.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace unveil::testing {

class TemporaryFolder {
 public:
  TemporaryFolder() {
    // mkdtemp makes the name unique across the test programs CTest runs in
    // parallel and across the tests of one program.
    std::string pattern = (std::filesystem::temp_directory_path() / "unveil-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "no temporary folder";
    path_ = pattern;
  }
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  // A name in the folder as text, the form the programs' file functions and
  // command lines take.
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

  // Sorted; shows any temporary file a save left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace unveil::testing
