#pragma once

// What one run of unveil-cli is asked to do, as parsed from its command line:
// the operation with the texts to type into the window's fields, and the
// files to process.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "actions.h"

namespace unveil {

enum class Operation { Find, Additive, Multiplicative };

// Three texts for the R, G and B fields of one row, exactly as given.
using FieldTexts = std::array<std::string, 3>;

// Everything a file's processing needs besides its names. A field row left
// empty keeps the window's initial texts (gamma, maximum luminance) or is
// filled by the finder (white and black points).
struct Settings {
  Operation operation = Operation::Find;
  CurveKind curve = CurveKind::Srgb;
  std::optional<FieldTexts> white;
  std::optional<FieldTexts> black;
  std::optional<FieldTexts> gamma;
  std::optional<FieldTexts> maxLuminance;
  int passes = 1;
};

// One input and, for the inversions, the file its result goes to.
struct FileTask {
  std::string input;
  std::string output;
};

struct Plan {
  Settings settings;
  std::vector<FileTask> files;
  bool json = false;
  unsigned jobs = 1;
};

}  // namespace unveil
