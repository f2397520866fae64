#pragma once

// What unveil-cli prints for each file: one JSON object or one readable line
// on standard output for a file that succeeded, one message line on standard
// error for a file that failed. Lines carry no newline.

#include <string>

#include "file_processing.h"
#include "plan.h"

namespace unveil {

// find: {"input", "white", "black"}; the inversions: {"input", "output", "op",
// "curve", "white", "black", "transparency", "colour", "passes", "metadata"
// (the kinds kept)}, keys in that order, "transparency" a whole number (it
// may exceed 100), with "found_on" after "black" when
// --clip auto found the points, and "warning" last when the
// estimate removes nothing or the outcome has a warning (both joined by
// "; "). Names that are not valid UTF-8 have their bad bytes replaced by
// U+FFFD instead of failing.
std::string jsonLine(const FileTask& task, const Settings& settings, const FileOutcome& outcome);

// A file that failed: {"input", "output", "error"}, the error being the
// failure text; "output" for the commands that write one.
std::string jsonFailureLine(const FileTask& task, const std::string& failureText);

// A file that --skip-existing left alone: {"input", "output", "skipped":
// true}, or "in.jpg -> out.jpg: skipped, the output exists".
std::string skippedJsonLine(const FileTask& task);
std::string skippedReadableLine(const FileTask& task);

// "in.jpg: white 181,128,193, black 5,72,179" for find (with " found on 8x8
// block means" or " found on pixels" after --clip auto);
// "in.jpg -> out.jpg: transparency 77, colour 86,104,123 (additive, srgb,
// white …, black …, passes 1)" for the inversions, followed by "; warning:
// …" when the estimate removes nothing; "in.jpg -> out.jpg: the recipe's 3
// steps applied; press 1: transparency 40, colour … (additive, srgb, white
// …, black …)" for apply, a press after another.
std::string readableLine(const FileTask& task, const Settings& settings,
                         const FileOutcome& outcome);

// "unveil-cli: <input>: <failure text>".
std::string failureLine(const FileTask& task, const std::string& failureText);

// "unveil-cli: warning: <input>: <warning>".
std::string warningLine(const FileTask& task, const std::string& warning);

}  // namespace unveil
